// DECIMAL text: reading number text in the client locale's conventions, the
// digit strings of the ecvt/fcvt family, and fixed and exponent notation in
// a blank-filled field. Text of any length is read in place: nothing here
// allocates.
#include <algorithm>
#include <climits>
#include <cstring>

#include "glsenv/conventions.h"
#include "tarnwick/tcb.h"
#include "types/decimal.h"
#include "types/decimal_internal.h"

namespace tarnwick::types {

using detail::DecView;
using detail::view_of;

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
    return !what.empty() && text.size() - at >= what.size() &&
           std::memcmp(text.data() + at, what.data(), what.size()) == 0;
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
    if (i < text.size() && text[i] != '\n') return false;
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
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i == n) {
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
    char kept[kDecMaxDecimalChars];
    int nkept = 0;
    long long position = 0;  // decimal position of the digits kept
    bool seen_point = false;
    bool seen_sep = false;
    bool significant = false;
    while (i < n) {
        const char c = text[i];
        if (is_digit(c)) {
            if (c == '0' && !significant) {
                if (seen_point) --position;
            } else {
                significant = true;
                // Digits beyond 32 are dropped, not rounded, but still count.
                if (nkept < kDecMaxDecimalChars) kept[nkept++] = c;
                if (!seen_point) ++position;
            }
            ++i;
            continue;
        }
        if (starts_with(text, i, point)) {
            if (seen_point) return detail::not_a_number(out);
            seen_point = true;
            i += point.size();
            continue;
        }
        if (starts_with(text, i, sep)) {
            // A blank separator that no digit follows is a trailing blank.
            if (blank_sep && !(i + 1 < n && is_digit(text[i + 1]))) break;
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
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        position += read_signed_integer(text, i);
        if (position < -129 || position > 125) return detail::not_a_number(out);
    }
    while (i < n && text[i] == ' ') ++i;
    if (i < n && text[i] != '\n') return detail::not_a_number(out);

    unsigned char digits[kDecMaxDigits];
    const int count = pack_decimal_chars(kept, static_cast<std::size_t>(nkept), digits,
                                         static_cast<int>(position & 1));
    const long long exponent = ((position + 1) & ~1LL) / 2;
    const DecStatus st = load_decimal(out, negative ? kDecSignNegative : kDecSignPositive,
                                      static_cast<int>(exponent), digits, count);
    // 1e124 is the one text whose clamped exponent is accepted.
    if (st == DecStatus::kOverflow && position == 125) return DecStatus::kOk;
    return st;
}

DecStatus decimal_from_text(std::string_view text, decimal_t &out) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) {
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
    DecView v = view_of(d);
    if (!v.valid) v.count = 0;
    out.negative = v.negative;
    int avail = 2 * v.count;
    long long position = v.count == 0 ? 0 : 2LL * v.exponent;
    for (int k = 0; k < v.count; ++k) std::memcpy(out.chars + 2 * k, &detail::kDigitPairs[2 * v.digits[k]], 2);
    int skip = 0;
    if (avail > 0 && out.chars[0] == '0') {
        skip = 1;
        --avail;
        --position;
        std::memmove(out.chars, out.chars + 1, static_cast<std::size_t>(avail));
    }
    (void)skip;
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

int default_places(const DecView &v) noexcept {
    if (v.count == 0) return 1;
    long long r = 2LL * (v.count - v.exponent);
    if (v.digits[v.count - 1] % 10 == 0) --r;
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
    DecView v = view_of(d);
    if (!v.valid) v.count = 0;
    const std::string_view point = conv_text(conv.decimal_point, conv.decimal_point_len);
    const std::string_view minus = double_style ? conv_text(conv.negative_sign, conv.negative_sign_len)
                                                : std::string_view("-");
    long long r = places < 0 ? default_places(v) : places;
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
        const long long pos = t.position;
        // Integer characters t[0, pos), fraction characters: -pos zeros, then
        // t[max(pos, 0) ...), r of them in all.
        bool all_zero = true;
        for (long long k = 0; k < (pos > 0 ? pos : 0) + r && all_zero; ++k) {
            const long long idx = pos >= 0 ? k : k + pos;  // index into t, negative: a leading zero
            if (idx >= 0 && text_char(t, idx) != '0') all_zero = false;
        }
        FieldWriter w{out, len};
        if (t.negative && (double_style || !all_zero)) w.put(minus);
        if (pos > 0) {
            for (long long k = 0; k < pos; ++k) w.put(text_char(t, k));
        } else {
            w.put('0');
        }
        if (r > 0) {
            w.put(point);
            const int fraction_start = w.at;
            long long running = pos;
            long long idx = pos > 0 ? pos : 0;
            for (long long k = 0; k < r; ++k) {
                if (running < 0) {
                    w.put('0');
                    ++running;
                } else {
                    w.put(text_char(t, idx++));
                }
            }
            if (double_style && pos <= 0) {
                // Trailing fraction zeros become NUL bytes; one stays.
                for (int k = w.at - 1; k > fraction_start && out[k] == '0'; --k) out[k] = '\0';
            }
        }
        w.fill_rest(' ');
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
