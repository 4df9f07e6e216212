// INT8 text: reading decimal and hexadecimal text, writing it.
//
// The reader works on a view bounded by the caller's length and the first
// NUL; it never writes into the caller's text. Digits are accumulated from
// the most significant end with exact overflow tests, so the whole range up
// to 2^63 - 1 (2^64 - 1 in hexadecimal) reads, and only a digit that really
// takes the value beyond it is an overflow.
#include <cstring>
#include <string_view>

#include "glsenv/conventions.h"
#include "types/float_scan.h"
#include "types/int8.h"
#include "types/money_conventions.h"
#include "types/readers.h"

namespace tarnwick::types::int8 {
namespace {

// Digit value of a byte in bases up to 16; kNotDigit for anything else.
constexpr unsigned char kNotDigit = 0xFF;
constexpr auto kDigitValues = [] {
    struct Table {
        unsigned char v[256];
    } t{};
    for (int i = 0; i < 256; ++i) t.v[i] = kNotDigit;
    for (int i = 0; i < 10; ++i) t.v['0' + i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 6; ++i) {
        t.v['a' + i] = static_cast<unsigned char>(10 + i);
        t.v['A' + i] = static_cast<unsigned char>(10 + i);
    }
    return t;
}();

// Two decimal digits of each value 0..99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Accumulates the digits of number (the integer part) in Base, skipping the
// thousands separator wherever it stands. The first kUnchecked significant
// digits cannot overflow, so only later ones are tested.
template <unsigned Base>
int accumulate(std::string_view number, std::string_view separator, std::uint64_t &value) noexcept {
    constexpr std::uint64_t kLimit = Base == 16 ? ~std::uint64_t{0} : kMaxMagnitude;
    constexpr int kUnchecked = Base == 16 ? 15 : 18;
    std::uint64_t v = 0;
    int digits = 0;  // counted from the first nonzero one
    bool overflow = false;
    std::size_t pos = 0;
    while (pos < number.size()) {
        const auto c = static_cast<unsigned char>(number[pos]);
        const unsigned d = kDigitValues.v[c];
        if (d >= Base) {
            if (!separator.empty() && c == static_cast<unsigned char>(separator[0]) &&
                number.compare(pos, separator.size(), separator) == 0) {
                pos += separator.size();
                continue;
            }
            return TW_E_NOTNUMBER;
        }
        ++pos;
        if (digits < kUnchecked) {
            v = v * Base + d;
            digits += v != 0;
            continue;
        }
        if (overflow) continue;  // the rest must still be digits
        std::uint64_t next;
        if (__builtin_mul_overflow(v, Base, &next) || __builtin_add_overflow(next, d, &next) ||
            next > kLimit) {
            overflow = true;
            continue;
        }
        v = next;
    }
    if (overflow) return TW_E_INT8_OVERFLOW;
    value = v;
    return 0;
}

// Scales value by 10^exponent: multiplications checked for overflow,
// divisions truncating. Stops as soon as the value is 0, so the work is at
// most 20 steps whatever the exponent.
int apply_exponent(std::int64_t exponent, std::uint64_t &value) noexcept {
    for (; exponent > 0 && value != 0; --exponent) {
        if (value > kMaxMagnitude / 10) return TW_E_INT8_OVERFLOW;
        value *= 10;
    }
    for (; exponent < 0 && value != 0; ++exponent) value /= 10;
    return 0;
}

}  // namespace

int read_text(const char *text, int len, int8val_t &out) noexcept {
    const std::size_t n = len > 0 ? ::strnlen(text, static_cast<std::size_t>(len)) : 0;
    const std::string_view t(text, n);
    if (t.empty()) {
        store_null(out);
        return 0;
    }
    const NumericConventions &conv = number_conventions();
    const std::string_view point = decimal_point_of(conv);
    const std::string_view separator = thousands_sep_of(conv);

    std::size_t pos = skip_white(t, 0);
    bool negative = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) {
        negative = t[pos] == '-';
        ++pos;
    }
    if (pos == t.size() ||
        (kDigitValues.v[static_cast<unsigned char>(t[pos])] > 9 && t[pos] != point[0])) {
        return TW_E_NOTNUMBER;
    }

    // Fast path: up to 19 plain decimal digits (which cannot wrap 64 bits),
    // then the end or white space only.
    {
        std::size_t p = pos;
        std::uint64_t v = 0;
        while (p < t.size() && p - pos < 19 && static_cast<unsigned>(t[p] - '0') < 10) {
            v = v * 10 + static_cast<unsigned>(t[p] - '0');
            ++p;
        }
        if (p > pos && v <= kMaxMagnitude && skip_white(t, p) == t.size()) {
            store(v, negative, out);
            return 0;
        }
    }

    const bool hex =
        t[pos] == '0' && pos + 1 < t.size() && (t[pos + 1] == 'x' || t[pos + 1] == 'X');
    std::string_view number = t.substr(hex ? pos + 2 : pos);
    std::int64_t exponent = 0;
    if (!hex) {
        std::size_t e = 0;
        while (e < number.size() && number[e] != 'e' && number[e] != 'E') ++e;
        if (e < number.size()) {
            // An exponent without digits is not a number (rather than the
            // NULL long the integer reader makes of blank text).
            bool is_null = false;
            if (read_integer(number.substr(e + 1), INT32_MAX, TW_E_NOTNUMBER, exponent, is_null) !=
                    0 ||
                is_null) {
                return TW_E_NOTNUMBER;
            }
            number = number.substr(0, e);
        }
    }
    while (!number.empty() && is_white(number.back())) number.remove_suffix(1);
    for (std::size_t i = number.size(); i-- > 0;) {
        if (number[i] == point[0] && number.compare(i, point.size(), point) == 0) {
            number = number.substr(0, i);
            break;
        }
    }

    // "0x" must be followed by digits; a lone decimal point reads as zero.
    if (hex && number.empty()) return TW_E_NOTNUMBER;
    std::uint64_t value = 0;
    int rc =
        hex ? accumulate<16>(number, separator, value) : accumulate<10>(number, separator, value);
    if (rc != 0) return rc;
    if (hex) {
        // The 64 bits are two's complement; the sign read above does not apply.
        negative = (value & kBit63) != 0;
        if (negative) value = ~value + 1;
        if (value > kMaxMagnitude) return TW_E_INT8_OVERFLOW;
    }
    rc = apply_exponent(exponent, value);
    if (rc != 0) return rc;
    store(value, negative, out);
    return 0;
}

int format_text(const int8val_t &v, int base, char *buf) noexcept {
    const Int8 a = load(v);
    if (base == 16) {
        std::uint64_t bits = a.magnitude;
        if (a.negative) bits = ~bits + 1;
        buf[0] = '0';
        buf[1] = 'x';
        for (int i = 17; i >= 2; --i) {
            buf[i] = "0123456789abcdef"[bits & 0xF];
            bits >>= 4;
        }
        buf[18] = '\0';
        return 18;
    }
    char digits[20];
    char *p = digits + sizeof digits;
    std::uint64_t m = a.magnitude;
    while (m >= 100) {
        const auto pair = static_cast<unsigned>(m % 100) * 2;
        m /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (m >= 10) {
        const auto pair = static_cast<unsigned>(m) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + m);
    }
    int n = 0;
    if (a.negative && a.magnitude != 0) buf[n++] = '-';
    const auto count = static_cast<std::size_t>(digits + sizeof digits - p);
    std::memcpy(buf + n, p, count);
    n += static_cast<int>(count);
    buf[n] = '\0';
    return n;
}

}  // namespace tarnwick::types::int8
