// DECIMAL text: reading number text in the client locale's conventions, the
// digit strings of the ecvt/fcvt family, and fixed and exponent notation in
// a blank-filled field. Text of any length is read in place: nothing here
// allocates.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "glsenv/conventions.h"
#include "tarnwick/tcb.h"
#include "types/decimal.h"
#include "types/decimal_internal.h"
#include "types/decimal_words.h"

namespace tarnwick::types {

namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Length of a conventions string, bounded by its array.
template <std::size_t N>
std::string_view conv_text(const char (&s)[N], int len) noexcept {
    return {s, static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(N) - 1))};
}

bool starts_with(std::string_view text, std::size_t at, std::string_view what) noexcept {
    return !what.empty() && text.size() - at >= what.size() && text[at] == what[0] &&
           (what.size() == 1 || std::memcmp(text.data() + at + 1, what.data() + 1, what.size() - 1) == 0);
}

// Mask with the high bit of every byte that is not '0'..'9' (exact per
// byte: no carry crosses a byte).
inline uint64_t non_digit_bytes(uint64_t v) noexcept {
    const uint64_t low7 = v & 0x7F7F7F7F7F7F7F7FULL;
    return (v | (low7 + 0x4646464646464646ULL) | ~(low7 + 0x5050505050505050ULL)) & 0x8080808080808080ULL;
}

inline uint64_t load_le(const char *p) noexcept {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Copies the decimal digits at p[0, n) to dst while room lasts and returns
// how many there are; `before` bytes of the text precede p and may be read.
// Eight bytes at a time: dst needs 8 bytes of slack past room, and bytes
// written there beyond the digits are set back to '0'.
std::size_t copy_digit_run(const char *p, std::size_t n, std::size_t before, char *dst, int room) noexcept {
    std::size_t i = 0;
    for (;;) {
        uint64_t v;
        std::size_t avail = n - i;
        if (avail >= 8) {
            v = load_le(p + i);
        } else if (avail != 0 && avail + before + i >= 8) {
            // The last bytes of the text, read as the 8 ending there.
            v = load_le(p + n - 8) >> (8 * (8 - avail));
        } else {
            break;
        }
        uint64_t other = non_digit_bytes(v);
        if (avail < 8) other |= ~0ULL << (8 * avail);
        const std::size_t digits = other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other)) / 8;
        if (static_cast<long long>(i) < room) std::memcpy(dst + i, &v, 8);
        i += digits;
        if (digits < 8 || avail == 8) break;
    }
    if (i < n && n - i < 8 && n + before < 8) {
        // Short text: byte by byte.
        while (i < n && is_digit(p[i])) {
            if (static_cast<long long>(i) < room) dst[i] = p[i];
            ++i;
        }
    }
    if (static_cast<long long>(i) < room) std::memcpy(dst + i, "00000000", 8);
    return i;
}

// Digits in use of a pair of digit words (no trailing zero digits).
int digit_count(const detail::DigitWords &w) noexcept {
    if (w.lo != 0) return 16 - std::countr_zero(w.lo) / 8;
    return w.hi != 0 ? 8 - std::countr_zero(w.hi) / 8 : 0;
}

// Sixteen decimal characters of a digit word, two per digit.
void expand_digit_word(uint64_t w, char *out) noexcept {
    // Bytes (first digit in the high byte) to 16-bit lanes, first digit in
    // the low lane; then tens = d * 103 >> 10 (exact below 179) and units.
    auto spread = [](uint64_t x) {  // four bytes, first in the low byte, to four lanes
        x = (x | x << 16) & 0x0000FFFF0000FFFFULL;
        return (x | x << 8) & 0x00FF00FF00FF00FFULL;
    };
    auto chars = [](uint64_t lanes) {
        const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000FULL;
        const uint64_t units = lanes - tens * 10;
        return (tens | units << 8) + 0x3030303030303030ULL;  // tens character first
    };
    const uint64_t first_to_low = __builtin_bswap64(w);  // digit k in byte k
    uint64_t a = chars(spread(first_to_low & 0xFFFFFFFF));
    uint64_t b = chars(spread(first_to_low >> 32));
    if constexpr (std::endian::native == std::endian::big) {
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
    }
    std::memcpy(out, &a, 8);
    std::memcpy(out + 8, &b, 8);
}

// Eight base-100 digits from sixteen decimal characters, as a digit word.
uint64_t pack_eight_pairs(const char *chars) noexcept {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, chars, 8);
    std::memcpy(&b, chars + 8, 8);
    if constexpr (std::endian::native == std::endian::big) {
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
    }
    // Little-endian: character k in byte k. Pairs to 16-bit lanes holding
    // tens * 10 + units, then the lanes' low bytes gathered.
    auto pairs = [](uint64_t v) {
        v -= 0x3030303030303030ULL;
        v = (v & 0x00FF00FF00FF00FFULL) * 10 + ((v >> 8) & 0x00FF00FF00FF00FFULL);
        const uint64_t t = v | v >> 8;
        return (t & 0xFFFF) | ((t >> 16) & 0xFFFF0000);  // four digits, first in the low byte
    };
    const uint64_t digits = pairs(a) | pairs(b) << 32;  // digit k in byte k
    return __builtin_bswap64(digits);                    // digit 0 in the high byte
}

// Optionally signed decimal integer at text[i]; no digits read as 0. The
// magnitude saturates far beyond any valid exponent.
long long read_signed_integer(std::string_view text, std::size_t &i) noexcept {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && is_digit(text[i])) {
        if (value < 1000000000LL) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

// Hexadecimal digits modulo 2^32, then blanks, then the end or a newline.
bool read_hex(std::string_view text, std::size_t i, uint32_t &out) noexcept {
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned v;
        if (is_digit(c)) {
            v = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            v = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            v = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        value = value << 4 | v;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] != '\n' && text[i] != '\0') return false;
    out = value;
    return true;
}

}  // namespace

const NumericConventions *text_conventions(int *status) noexcept {
    const int rc = chkglsinit();
    if (rc < 0) {
        if (status != nullptr) *status = rc;
        return nullptr;
    }
    if (status != nullptr) *status = 0;
    return &glsenv::conventions();
}

// ---- Reading ----------------------------------------------------------------------

bool thousands_separators_valid(std::string_view text, const NumericConventions &conv) noexcept {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '-' || text[begin] == '+')) {
        ++begin;
    }
    // The integer part ends at the decimal point, an exponent or a newline;
    // trailing blanks are no part of its last group.
    const char point = conv.decimal_point_len > 0 ? conv.decimal_point[0] : '\0';
    std::size_t end = begin;
    while (end < text.size()) {
        const char c = text[end];
        if ((point != '\0' && c == point) || c == 'e' || c == 'E' || c == '\n' || c == '\0') break;
        ++end;
    }
    while (end > begin && text[end - 1] == ' ') --end;
    const int group = conv.grouping[0];
    if (group <= 0) return false;
    const std::string_view sep = conv_text(conv.thousands_sep, conv.thousands_sep_len);
    std::size_t left = end - begin;
    std::size_t pos = end;
    const auto g = static_cast<std::size_t>(group);
    while (left > g) {
        pos -= g;
        left -= g;
        if (left < sep.size() || std::memcmp(text.data() + pos - sep.size(), sep.data(), sep.size()) != 0) {
            return false;
        }
        pos -= sep.size();
        left -= sep.size();
    }
    return true;
}

DecStatus decimal_from_text(std::string_view text, const NumericConventions &conv,
                            decimal_t &out) noexcept {
    // The text ends at its length or at a NUL, whichever comes first.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i == n || text[i] == '\0') {
        set_decimal_null(out);
        return DecStatus::kOk;
    }
    const std::string_view minus = conv_text(conv.negative_sign, conv.negative_sign_len);
    const std::string_view plus = conv_text(conv.positive_sign, conv.positive_sign_len);
    const std::string_view point = conv_text(conv.decimal_point, conv.decimal_point_len);
    const std::string_view sep = conv_text(conv.thousands_sep, conv.thousands_sep_len);
    const bool blank_sep = sep == " ";

    bool negative = false;
    if (starts_with(text, i, minus)) {
        negative = true;
        i += minus.size();
    } else if (!plus.empty()) {
        if (starts_with(text, i, plus)) {
            i += plus.size();
        } else if (text[i] == '-') {
            negative = true;
            ++i;
        }
    } else if (text[i] == '+') {
        ++i;
    } else if (text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= n || (!is_digit(text[i]) && !starts_with(text, i, point))) {
        return detail::not_a_number(out);
    }
    if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        uint32_t value;
        if (!read_hex(text, i + 2, value)) return detail::not_a_number(out);
        if (negative) value = 0u - value;
        const auto v = static_cast<int32_t>(value);
        if (v == INT32_MIN) {
            set_decimal_null(out);
            return DecStatus::kOk;
        }
        return decimal_from_int64(v, out);
    }

    const std::string_view number = text.substr(i);
    // Significant digits go to kept[1..32]; kept[0] is the '0' that stands
    // before them when the decimal position is odd, so that packing always
    // starts on a pair.
    char kept[1 + kDecMaxDecimalChars + 8 + 8];
    std::memset(kept, '0', sizeof kept);
    int nkept = 0;
    long long position = 0;  // decimal position of the digits kept
    bool seen_point = false;
    bool seen_sep = false;
    const char *p = text.data();
    // Leading zeros: before the point they count for nothing, after it they
    // lower the position.
    for (;;) {
        while (i < n && p[i] == '0') {
            if (seen_point) --position;
            ++i;
        }
        if (i < n && p[i] >= '1' && p[i] <= '9') break;
        if (i < n && starts_with(text, i, point)) {
            if (seen_point) return detail::not_a_number(out);
            seen_point = true;
            i += point.size();
            continue;
        }
        if (i < n && starts_with(text, i, sep) && !(blank_sep && !(i + 1 < n && is_digit(p[i + 1])))) {
            if (!blank_sep && seen_point) return detail::not_a_number(out);
            if (!seen_sep) {
                seen_sep = true;
                if (!thousands_separators_valid(number, conv)) return detail::not_a_number(out);
            }
            i += sep.size();
            continue;
        }
        break;
    }
    // Runs of significant digits: 32 are kept, later ones dropped (not
    // rounded) but counted in the position while before the point.
    for (;;) {
        const int room = kDecMaxDecimalChars - nkept;
        const std::size_t run = copy_digit_run(p + i, n - i, i, kept + 1 + nkept, room);
        if (run != 0) {
            nkept += run < static_cast<std::size_t>(room) ? static_cast<int>(run) : room;
            if (!seen_point) position += static_cast<long long>(run);
            i += run;
        }
        if (i >= n) break;
        if (starts_with(text, i, point)) {
            if (seen_point) return detail::not_a_number(out);
            seen_point = true;
            i += point.size();
            continue;
        }
        if (starts_with(text, i, sep)) {
            // A blank separator that no digit follows is a trailing blank.
            if (blank_sep && !(i + 1 < n && is_digit(p[i + 1]))) break;
            if (!blank_sep && seen_point) return detail::not_a_number(out);
            if (!seen_sep) {
                seen_sep = true;
                if (!thousands_separators_valid(number, conv)) return detail::not_a_number(out);
            }
            i += sep.size();
            continue;
        }
        break;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        position += read_signed_integer(text, i);
        if (position < -129 || position > 125) return detail::not_a_number(out);
    }
    while (i < n && p[i] == ' ') ++i;
    if (i < n && p[i] != '\n' && p[i] != '\0') return detail::not_a_number(out);

    if (nkept == 0) {
        set_decimal_zero(out);
        return DecStatus::kOk;
    }
    const int odd = static_cast<int>(position & 1);
    // Pairs of characters from kept[1 - odd]: at most 32 positions.
    const int count = std::min((nkept + odd + 1) / 2, kDecMaxDigits);
    const char *from = kept + 1 - odd;
    const uint64_t w0 = pack_eight_pairs(from);
    const uint64_t w1 = count > 8 ? pack_eight_pairs(from + 16) : 0;
    const long long exponent = ((position + 1) & ~1LL) / 2;
    // Characters past the kept ones are '0': the words need no mask.
    const uint64_t hi = w0;
    const uint64_t lo = w1;
    const int clamped = exponent < -0x8000 ? -0x8000 : (exponent > 0x7FFF ? 0x7FFF : static_cast<int>(exponent));
    const DecStatus st = detail::store_digits(hi, lo, clamped, negative, out);
    // 1e124 is the one text whose clamped exponent is accepted.
    if (st == DecStatus::kOverflow && position == 125) return DecStatus::kOk;
    return st;
}

DecStatus decimal_from_text(std::string_view text, decimal_t &out) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size() || text[i] == '\0') {
        set_decimal_null(out);
        return DecStatus::kOk;
    }
    int status = 0;
    const NumericConventions *conv = text_conventions(&status);
    if (conv == nullptr) {
        set_decimal_zero(out);
        return static_cast<DecStatus>(status);
    }
    return decimal_from_text(text, *conv, out);
}

// ---- Digit strings ------------------------------------------------------------------

void decimal_digit_text(const decimal_t &d, int count_in, DigitMode mode, DigitText &out) noexcept {
    long long count = count_in < 0 ? 0 : count_in;
    out.len = 0;
    out.position = 0;
    out.negative = false;
    out.is_null = decimal_is_null(d);
    if (out.is_null) {
        out.count = static_cast<int>(count);
        return;
    }
    detail::DigitWords w;
    if (detail::read_digit_words(d, w) != 0) w.hi = w.lo = 0;  // unusable: shown as zero
    const int ndigits = digit_count(w);
    out.negative = w.negative && ndigits != 0;
    // The digits as 32 characters; the first is dropped when it is '0'.
    char chars[2 * kDecMaxDigits + 1];
    expand_digit_word(w.hi, chars);
    expand_digit_word(w.lo, chars + 16);
    chars[2 * kDecMaxDigits] = '0';
    long long position = ndigits == 0 ? 0 : 2LL * w.exponent;
    const int lead = ndigits != 0 && chars[0] == '0' ? 1 : 0;
    int avail = 2 * ndigits - lead;
    position -= lead;
    std::memcpy(out.chars, chars + lead, 2 * kDecMaxDigits);
    switch (mode) {
        case DigitMode::kSignificant:
            break;
        case DigitMode::kFraction:
            count += position;
            break;
        case DigitMode::kFixed:
            count = count + position >= 0 ? count + position : count - position;
            break;
        case DigitMode::kFixedBuffered:
            count += position >= 1 ? position : -position;
            break;
    }
    if (count < 0) {
        out.chars[0] = '0';
        out.len = 1;
        out.count = 1;
        out.position = 0;
        return;
    }
    const bool fixed = mode == DigitMode::kFixed || mode == DigitMode::kFixedBuffered;
    if (count >= avail) {
        out.len = avail;
    } else {
        const int cut = static_cast<int>(count);
        out.len = cut;
        if (out.chars[cut] >= '5') {
            int k = cut - 1;
            while (k >= 0 && out.chars[k] == '9') out.chars[k--] = '0';
            if (k >= 0) {
                ++out.chars[k];
            } else {
                // Carry out of the first character: 99.96 -> 100.0.
                out.chars[0] = '1';
                ++position;
                if (mode != DigitMode::kSignificant) {
                    ++count;
                    if (cut > 0) out.chars[cut] = '0';
                    out.len = cut + 1;
                }
            }
        }
    }
    if (fixed && count == 0) {
        out.chars[0] = '0';
        out.len = 1;
        count = 1;
    }
    out.count = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    out.position = static_cast<int>(position);
}

// ---- Writing ------------------------------------------------------------------------

namespace {

// Bounded writer into a field.
struct FieldWriter {
    char *out;
    int len;
    int at = 0;
    void put(char c) noexcept {
        if (at < len) out[at] = c;
        ++at;
    }
    void put(std::string_view s) noexcept {
        for (char c : s) put(c);
    }
    void fill_rest(char c) noexcept {
        if (at < len) std::memset(out + at, c, static_cast<std::size_t>(len - at));
    }
};

char text_char(const DigitText &t, long long k) noexcept {
    return k < t.len ? t.chars[k] : '0';
}

int default_places(const detail::DigitWords &w) noexcept {
    const int n = digit_count(w);
    if (n == 0) return 1;
    long long r = 2LL * (n - w.exponent);
    const unsigned last = static_cast<unsigned>((n > 8 ? w.lo >> (8 * (16 - n)) : w.hi >> (8 * (8 - n))) & 0xFF);
    if (last % 10 == 0) --r;
    return r < 1 ? 1 : static_cast<int>(std::min<long long>(r, INT_MAX));
}

}  // namespace

int decimal_to_exponent_text(const decimal_t &d, const NumericConventions &conv, char *out, int len,
                             int position, bool negative) noexcept {
    if (len <= 0) return 1;
    if (decimal_is_null(d)) {
        std::memset(out, ' ', static_cast<std::size_t>(len));
        return 0;
    }
    const std::string_view sign = negative ? conv_text(conv.negative_sign, conv.negative_sign_len) : std::string_view{};
    const std::string_view point = conv_text(conv.decimal_point, conv.decimal_point_len);
    auto exponent_len = [](long long e) { return (e < 0 ? 1 : 0) + (e < -99 || e > 99 ? 3 : 2); };
    long long e = static_cast<long long>(position) - 1;
    const long long overhead = static_cast<long long>(sign.size()) + 2 + exponent_len(e);
    if (overhead >= len) return 1;
    long long ndigits = len - overhead;
    // A longer decimal point takes room from the digits; a rounding carry
    // that lengthens the exponent is checked against the field as well.
    for (;;) {
        DigitText t;
        decimal_digit_text(d, static_cast<int>(std::max(1LL, ndigits)), DigitMode::kSignificant, t);
        long long shown = std::min<long long>(t.count, 40);
        while (shown > 1 && text_char(t, shown - 1) == '0') --shown;
        e = static_cast<long long>(t.position) - 1;
        const long long width = static_cast<long long>(sign.size()) + 1 +
                                (shown > 1 ? static_cast<long long>(point.size()) + shown - 1 : 0) + 1 +
                                exponent_len(e);
        if (width > len) {
            if (ndigits <= 1) return 1;
            ndigits = std::min(ndigits, shown) - 1;
            continue;
        }
        FieldWriter w{out, len};
        w.put(sign);
        w.put(text_char(t, 0));
        if (shown > 1) {
            w.put(point);
            for (long long k = 1; k < shown; ++k) w.put(text_char(t, k));
        }
        w.put('e');
        if (e < 0) w.put('-');
        const long long mag = e < 0 ? -e : e;
        if (mag >= 100) w.put(static_cast<char>('0' + mag / 100));
        w.put(static_cast<char>('0' + mag / 10 % 10));
        w.put(static_cast<char>('0' + mag % 10));
        w.fill_rest(' ');
        return 0;
    }
}

int decimal_to_text(const decimal_t &d, const NumericConventions &conv, char *out, int len, int places,
                    bool double_style) noexcept {
    if (len <= 0) return decimal_is_null(d) ? 0 : -1;
    if (decimal_is_null(d)) {
        std::memset(out, ' ', static_cast<std::size_t>(len));
        return 0;
    }
    detail::DigitWords w;
    if (detail::read_digit_words(d, w) != 0) w.hi = w.lo = 0;
    const std::string_view point = conv_text(conv.decimal_point, conv.decimal_point_len);
    const std::string_view minus = double_style ? conv_text(conv.negative_sign, conv.negative_sign_len)
                                                : std::string_view("-");
    long long r = places < 0 ? default_places(w) : places;
    DigitText t;
    for (;;) {
        decimal_digit_text(d, static_cast<int>(r), DigitMode::kFixed, t);
        const long long pos = t.position;
        const long long width = (t.negative ? static_cast<long long>(minus.size()) : 0) +
                                (r > 0 ? static_cast<long long>(point.size()) : 0) + r + 1 + (pos > 0 ? pos - 1 : 0);
        if (width <= len) break;
        if (pos < -3 || pos <= -r) goto exponent_form;
        {
            const long long excess = width - len;
            if (r < excess) {
                if (r == excess - 1 && r != 0) {
                    r = 0;
                } else {
                    goto exponent_form;
                }
            } else {
                r -= excess;
            }
        }
    }
    {
        // The text fits: integer characters t[0, pos) (or "0"), then the
        // point and r fraction characters: -pos zeros, then t from max(pos, 0).
        const long long pos = t.position;
        const long long int_chars = pos > 0 ? pos : 0;
        const long long lead_zeros = pos < 0 ? std::min(-pos, r) : 0;
        const long long from_text = int_chars + r - lead_zeros;  // characters of t shown
        const long long shown_real = std::min<long long>(from_text, t.len);
        bool all_zero = true;
        for (long long k = 0; k < shown_real; ++k) {
            if (t.chars[k] != '0') {
                all_zero = false;
                break;
            }
        }
        char *o = out;
        auto put_text = [&](long long from, long long count) {
            // count characters of t from index from: real ones, then '0'.
            const long long real = std::max<long long>(0, std::min<long long>(count, t.len - from));
            if (real > 0) std::memcpy(o, t.chars + from, static_cast<std::size_t>(real));
            if (count > real) std::memset(o + real, '0', static_cast<std::size_t>(count - real));
            o += count;
        };
        if (t.negative && (double_style || !all_zero)) {
            std::memcpy(o, minus.data(), minus.size());
            o += minus.size();
        }
        if (int_chars > 0) {
            put_text(0, int_chars);
        } else {
            *o++ = '0';
        }
        if (r > 0) {
            std::memcpy(o, point.data(), point.size());
            o += point.size();
            char *fraction = o;
            std::memset(o, '0', static_cast<std::size_t>(lead_zeros));
            o += lead_zeros;
            put_text(int_chars, r - lead_zeros);
            if (double_style && pos <= 0) {
                // Trailing fraction zeros become NUL bytes; one stays.
                for (char *k = o - 1; k > fraction && *k == '0'; --k) *k = '\0';
            }
        }
        std::memset(o, ' ', static_cast<std::size_t>(out + len - o));
        return 0;
    }
exponent_form:
    if (decimal_to_exponent_text(d, conv, out, len, t.position, t.negative) != 0) {
        std::memset(out, '*', static_cast<std::size_t>(len));
        return -1;
    }
    return 0;
}

int decimal_to_text(const decimal_t &d, char *out, int len, int places) noexcept {
    if (decimal_is_null(d)) {
        if (len > 0) std::memset(out, ' ', static_cast<std::size_t>(len));
        return 0;
    }
    int status = 0;
    const NumericConventions *conv = text_conventions(&status);
    if (conv == nullptr) return status;
    return decimal_to_text(d, *conv, out, len, places, false);
}

int decimal_to_double_text(const decimal_t &d, char *out, int len, int places) noexcept {
    if (decimal_is_null(d)) {
        if (len > 0) std::memset(out, ' ', static_cast<std::size_t>(len));
        return 0;
    }
    int status = 0;
    const NumericConventions *conv = text_conventions(&status);
    if (conv == nullptr) return status;
    return decimal_to_text(d, *conv, out, len, places, true);
}

}  // namespace tarnwick::types
