// The DECIMAL normaliser and the operations that only rearrange digits:
// comparison, rounding and truncation, integers, the packed storage form and
// precision words.
#include <algorithm>
#include <climits>
#include <cstring>

#include "types/decimal.h"
#include "types/decimal_internal.h"
#include "types/decimal_words.h"

namespace tarnwick::types {

using detail::DecView;
using detail::view_of;

DecStatus load_decimal(decimal_t &out, int sign, int exponent, const unsigned char *digits,
                       int count) noexcept {
    if (sign == kDecSignNull) {
        set_decimal_null(out);
        return DecStatus::kOk;
    }
    if (count <= 0 || digits == nullptr) {
        set_decimal_zero(out);
        return DecStatus::kOk;
    }
    const auto n = static_cast<std::size_t>(count);
    uint64_t invalid = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) invalid |= detail::invalid_lanes(detail::load_word(digits + i));
    for (; i < n; ++i) invalid |= digits[i] > 99 ? 1 : 0;
    if (invalid != 0) return detail::not_a_number(out);
    std::size_t first = 0;
    while (first < n && digits[first] == 0) ++first;
    if (first == n) {
        set_decimal_zero(out);
        return DecStatus::kOk;
    }
    // Seventeen digits decide the result; the buffer is copied before out is
    // written, as digits may be out's own.
    unsigned char window[24] = {};
    std::memcpy(window, digits + first, std::min<std::size_t>(n - first, 17));
    const long long exp = static_cast<long long>(exponent) - static_cast<long long>(first);
    const int clamped = exp < -0x8000 ? -0x8000 : (exp > 0x7FFF ? 0x7FFF : static_cast<int>(exp));
    return detail::finish_words(detail::load_word(window), detail::load_word(window + 8),
                                detail::load_word(window + 16), 0, clamped, sign == kDecSignNegative, out);
}

DecStatus decimal_from_int64(int64_t value, decimal_t &out) noexcept {
    uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    unsigned char digits[10];
    for (int i = 9; i >= 0; --i) {
        digits[i] = static_cast<unsigned char>(mag % 100);
        mag /= 100;
    }
    return load_decimal(out, value < 0 ? kDecSignNegative : kDecSignPositive, 10, digits, 10);
}

int compare_decimals(const decimal_t &x, const decimal_t &y) noexcept {
    if (decimal_is_null(x) || decimal_is_null(y)) return -2;
    detail::DigitWords a;
    detail::DigitWords b;
    (void)detail::read_digit_words(x, a);  // digits above 99 compare as bytes
    (void)detail::read_digit_words(y, b);
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    const int c = detail::compare_words(a, b);
    return a.negative ? -c : c;
}

void decimal_truncate(decimal_t &d, int places) noexcept {
    if (decimal_is_null(d)) return;
    const DecView v = view_of(d);
    if (!v.valid) {
        (void)detail::not_a_number(d);
        return;
    }
    // Digits kept: those above 100^-(places rounded up to even / 2).
    const long long keep = static_cast<long long>(v.exponent) + (((static_cast<long long>(places) + 1) & ~1LL) / 2);
    if (keep > v.count) return;
    unsigned char digits[kDecMaxDigits] = {};
    const int n = keep > 0 ? static_cast<int>(keep) : 0;
    std::memcpy(digits, v.digits, static_cast<std::size_t>(n));
    if ((places & 1) != 0 && n > 0) digits[n - 1] = static_cast<unsigned char>(digits[n - 1] / 10 * 10);
    (void)load_decimal(d, v.negative ? kDecSignNegative : kDecSignPositive, v.exponent, digits, n);
}

void decimal_round(decimal_t &d, int places) noexcept {
    if (decimal_is_null(d)) return;
    const DecView v = view_of(d);
    if (!v.valid) {
        (void)detail::not_a_number(d);
        return;
    }
    const long long shown = 2LL * (v.count - v.exponent);
    if (v.count == 0 || places >= shown) return;
    // Half a unit of the last place kept, with the value's sign: 5 one
    // decimal place below it (odd places) or 50 (even places).
    decimal_t half;
    half.sign = static_cast<int16_t>(v.negative ? kDecSignNegative : kDecSignPositive);
    half.ndigits = 1;
    half.digits[0] = (places & 1) != 0 ? 5 : 50;
    const long long half_exp = -((static_cast<long long>(places) & ~1LL) / 2);
    if (half_exp > kDecClampedExponent || half_exp < kDecMinExponent) return;
    half.exponent = static_cast<int16_t>(half_exp);
    (void)decimal_add(d, half, d);
    decimal_truncate(d, places);
}

DecStatus decimal_to_int32(const decimal_t &d, int32_t &out) noexcept {
    if (decimal_is_null(d)) {
        out = INT32_MIN;
        return DecStatus::kOk;
    }
    const DecView v = view_of(d);
    if (!v.valid) return DecStatus::kNotNumber;
    if (v.count == 0 || v.exponent < 1) {
        out = 0;
        return DecStatus::kOk;
    }
    if (v.exponent > 5) return DecStatus::kOverflow;
    long long mag = 0;
    for (int i = 0; i < v.exponent; ++i) mag = mag * 100 + (i < v.count ? v.digits[i] : 0);
    // At exponent 5 the fraction counts: 2147483647.5 is out of range.
    const bool has_fraction = v.count > v.exponent;
    if (mag > INT32_MAX || (mag == INT32_MAX && has_fraction)) return DecStatus::kOverflow;
    out = static_cast<int32_t>(v.negative ? -mag : mag);
    return DecStatus::kOk;
}

void complement_digits(unsigned char *digits, int count) noexcept {
    int i = count - 1;
    while (i >= 0 && digits[i] == 0) --i;
    if (i < 0) return;
    digits[i] = static_cast<unsigned char>(100 - digits[i]);
    while (--i >= 0) digits[i] = static_cast<unsigned char>(99 - digits[i]);
}

void store_packed_decimal(const decimal_t &d, unsigned char *out, int len) noexcept {
    if (len <= 0) return;
    if (decimal_is_null(d)) {
        std::memset(out, 0, static_cast<std::size_t>(len));
        return;
    }
    const int n = std::clamp<int>(d.ndigits, 0, kDecMaxDigits);
    unsigned head = static_cast<unsigned>(d.exponent + 64) & 0x7F;
    const int room = len - 1;
    unsigned char *digits = out + 1;
    const int copied = std::min(n, room);
    std::memcpy(digits, d.digits, static_cast<std::size_t>(copied));
    if (room > copied) std::memset(digits + copied, 0, static_cast<std::size_t>(room - copied));
    if (n > room && d.digits[room] >= 50) {
        int i = room - 1;
        while (i >= 0 && digits[i] >= 99) --i;
        if (i >= 0) {
            ++digits[i];
            std::memset(digits + i + 1, 0, static_cast<std::size_t>(room - 1 - i));
        } else if (head < 0x7F) {
            // The carry runs out of the first digit: one digit 1, one
            // exponent up. At the largest exponent byte the value is kept
            // truncated instead of wrapping into the sign bit.
            if (room > 0) {
                std::memset(digits, 0, static_cast<std::size_t>(room));
                digits[0] = 1;
            }
            ++head;
        }
    }
    if (d.sign == kDecSignNegative && n > 0) {
        complement_digits(digits, room);
        head ^= 0x7F;
    } else {
        head |= 0x80;
    }
    out[0] = static_cast<unsigned char>(head);
}

DecStatus load_packed_decimal(const unsigned char *in, int len, decimal_t &out) noexcept {
    if (len <= 0 || (in[0] == 0 && (len < 2 || in[1] == 0))) {
        set_decimal_null(out);
        return DecStatus::kOk;
    }
    unsigned head = in[0];
    const int m = std::min(len, kDecMaxPackedLength) - 1;
    // The digits right-aligned in three words, so that the last one is the
    // lowest lane of the third.
    unsigned char window[24] = {};
    std::memcpy(window + 24 - m, in + 1, static_cast<std::size_t>(m));
    uint64_t w0 = detail::load_word(window);
    uint64_t w1 = detail::load_word(window + 8);
    uint64_t w2 = detail::load_word(window + 16);
    if ((detail::invalid_lanes(w0) | detail::invalid_lanes(w1) | detail::invalid_lanes(w2)) != 0) {
        return detail::not_a_number(out);
    }
    const bool positive = (head & 0x80) != 0;
    if (!positive) {
        // 100's complement of the m digits: 99...9 - digits + 1, the lanes
        // left of them kept zero.
        constexpr uint64_t kNines = 0x6363636363636363ULL;
        const uint64_t mask0 = m > 16 ? ~0ULL >> (8 * (24 - m)) : 0;
        const uint64_t mask1 = m > 8 ? (m >= 16 ? ~0ULL : ~0ULL >> (8 * (16 - m))) : 0;
        const uint64_t mask2 = m >= 8 ? ~0ULL : (m == 0 ? 0 : ~0ULL >> (8 * (8 - m)));
        unsigned carry = m > 0 ? 1 : 0;
        w2 = detail::increment_lanes((kNines & mask2) - w2, carry) & mask2;
        w1 = detail::increment_lanes((kNines & mask1) - w1, carry) & mask1;
        w0 = detail::increment_lanes((kNines & mask0) - w0, carry) & mask0;
        head ^= 0x7F;
    }
    const int exponent = static_cast<int>(head & 0x7F) - 64;
    return detail::finish_words(w0, w1, w2, 0, exponent + (24 - m), !positive, out);
}

namespace {

struct PrecisionScale {
    int precision;
    int scale;
};

// Precision and scale in decimal digits of a nonzero valid view.
PrecisionScale precision_scale(const DecView &v) noexcept {
    int scale = 2 * (v.count - v.exponent);
    int precision = 2 * v.count;
    if (v.digits[v.count - 1] % 10 == 0) {
        --scale;
        --precision;
    }
    if (v.digits[0] < 10) --precision;
    return {precision, scale};
}

}  // namespace

int decimal_precision_word(const decimal_t &d) noexcept {
    if (decimal_is_null(d)) return 0;
    const DecView v = view_of(d);
    if (v.count == 0 || !v.valid) return 0;
    const PrecisionScale ps = precision_scale(v);
    if (ps.scale >= 0) return ps.precision * 256 + ps.scale;
    return (ps.precision - ps.scale) * 256;
}

int decimal_precision_atleast_scale(const decimal_t &d) noexcept {
    if (decimal_is_null(d)) return 0;
    const DecView v = view_of(d);
    if (v.count == 0 || !v.valid) return 0;
    const PrecisionScale ps = precision_scale(v);
    // An integer with trailing zeros takes them into its precision with
    // scale 0, as the type length of such a column does.
    if (ps.scale < 0) return (ps.precision - ps.scale) * 256;
    return std::max(ps.precision, ps.scale) * 256 + ps.scale;
}

int pack_decimal_chars(const char *chars, std::size_t n, unsigned char *out, int parity) noexcept {
    // Position p holds the tens (even p) or the units (odd p) of digit p / 2.
    int position = parity & 1;
    std::size_t i = 0;
    unsigned acc = 0;
    while (position < 2 * kDecMaxDigits) {
        if (i >= n || chars[i] == '\0') {
            // A lone last character is the tens of its digit.
            if (acc != 0) {
                out[position / 2] = static_cast<unsigned char>(acc);
                ++position;
            }
            break;
        }
        const unsigned c = static_cast<unsigned>(static_cast<unsigned char>(chars[i++]) - '0');
        if ((position & 1) == 0) {
            acc = c * 10;
        } else {
            out[position / 2] = static_cast<unsigned char>(acc + c);
            acc = 0;
        }
        ++position;
    }
    return position / 2;
}

}  // namespace tarnwick::types
