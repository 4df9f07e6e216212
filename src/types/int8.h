// INT8 values worked on as a 64-bit magnitude and a sign.
//
// int8val_t holds sign and magnitude (not two's complement): sign 1 positive
// or zero, -1 negative, 0 NULL. A valid magnitude is at most 2^63 - 1; the
// unchecked forms (hexadecimal text) allow all 64 bits. Every zero result
// carries sign 1. Inputs are read leniently: any negative sign counts as -1,
// any positive one as 1, so loaded bytes cannot lead astray.
//
// The arithmetic uses the native 64-bit operations with overflow detection;
// nothing here allocates.
#pragma once

#include <cstdint>

#include "tarnwick/errors.h"
#include "tarnwick/types.h"

namespace tarnwick::types::int8 {

inline constexpr std::uint64_t kMaxMagnitude = 0x7FFFFFFFFFFFFFFFull;
inline constexpr std::uint64_t kBit63 = 0x8000000000000000ull;

struct Int8 {
    std::uint64_t magnitude;
    bool negative;
};

inline bool is_null(const int8val_t &v) noexcept {
    return v.sign == 0;
}
inline std::uint64_t magnitude_of(const int8val_t &v) noexcept {
    return static_cast<std::uint64_t>(v.high) << 32 | v.low;
}
inline Int8 load(const int8val_t &v) noexcept {
    return {magnitude_of(v), v.sign < 0};
}
// Stores a value; zero is always positive. Branch-free: signs of random
// operands would defeat the branch predictor.
inline void store(std::uint64_t magnitude, bool negative, int8val_t &out) noexcept {
    out.low = static_cast<std::uint32_t>(magnitude);
    out.high = static_cast<std::uint32_t>(magnitude >> 32);
    const int minus = static_cast<int>(negative & (magnitude != 0));
    out.sign = static_cast<std::int16_t>(1 - 2 * minus);
}
inline void store_null(int8val_t &out) noexcept {
    out.low = 0;
    out.high = 0;
    out.sign = 0;
}

// Out of line and (GCC) not cloned with its arguments split into scalars,
// which would have the common case load them for it.
#if defined(__clang__)
#define TW_INT8_OUT_OF_LINE [[gnu::noinline]]
#else
#define TW_INT8_OUT_OF_LINE [[gnu::noipa]]
#endif

// add for NULL operands, magnitudes with bit 63 set and the unchecked form;
// kept out of line so that the common case needs few registers.
TW_INT8_OUT_OF_LINE inline int add_general(const int8val_t &x, const int8val_t &y, int8val_t &out, bool subtract,
                                         bool checked) noexcept {
    if (is_null(x) || is_null(y)) {
        store_null(out);
        return 0;
    }
    const Int8 a = load(x);
    Int8 b = load(y);
    if (subtract) b.negative = !b.negative;
    std::uint64_t m;
    bool negative;
    if (a.negative == b.negative) {
        if (__builtin_add_overflow(a.magnitude, b.magnitude, &m)) return TW_E_INT8_OVERFLOW;
        negative = a.negative;
    } else if (a.magnitude >= b.magnitude) {
        m = a.magnitude - b.magnitude;
        negative = a.negative;
    } else {
        m = b.magnitude - a.magnitude;
        negative = b.negative;
    }
    if (checked && m > kMaxMagnitude) return TW_E_INT8_OVERFLOW;
    store(m, negative, out);
    return 0;
}

// x + y (subtract: x - y) into out. 0, or TW_E_INT8_OVERFLOW when the
// magnitude needs more than 64 bits, or (checked) more than 63. out may
// alias either operand; it is written only on success.
inline int add(const int8val_t &x, const int8val_t &y, int8val_t &out, bool subtract,
               bool checked) noexcept {
    const int sx = x.sign;
    const int sy = y.sign;
    const std::uint64_t mx = magnitude_of(x);
    const std::uint64_t my = magnitude_of(y);
    if (checked && ((sx * sy != 0) & ((mx | my) < kBit63))) {
        // Neither NULL and both magnitudes signed 64-bit values: x's
        // magnitude plus y's, negated when the effective signs differ, in one
        // signed addition; the sum's sign turns x's. Signs of random operands
        // would defeat a branch on them.
        const std::int64_t differ = static_cast<std::int64_t>((sx ^ sy) >> 31) ^ (subtract ? -1 : 0);
        const std::int64_t t = (static_cast<std::int64_t>(my) ^ differ) - differ;
        std::int64_t r;
        if (__builtin_add_overflow(static_cast<std::int64_t>(mx), t, &r)) return TW_E_INT8_OVERFLOW;
        const std::int64_t rm = r >> 63;  // |r| < 2^63: no INT64_MIN here
        const auto m = static_cast<std::uint64_t>((r ^ rm) - rm);
        const int negative = (sx >> 31) ^ static_cast<int>(rm);
        out.low = static_cast<std::uint32_t>(m);
        out.high = static_cast<std::uint32_t>(m >> 32);
        out.sign = static_cast<std::int16_t>(r == 0 ? 1 : (negative | 1));
        return 0;
    }
    return add_general(x, y, out, subtract, checked);
}

// mul for NULL operands, magnitudes with bit 63 set and the unchecked form.
TW_INT8_OUT_OF_LINE inline int mul_general(const int8val_t &x, const int8val_t &y, int8val_t &out,
                                         bool checked) noexcept {
    if (is_null(x) || is_null(y)) {
        store_null(out);
        return 0;
    }
    const Int8 a = load(x);
    const Int8 b = load(y);
    std::uint64_t m;
    if (__builtin_mul_overflow(a.magnitude, b.magnitude, &m)) return TW_E_INT8_OVERFLOW;
    if (checked && m > kMaxMagnitude) return TW_E_INT8_OVERFLOW;
    store(m, a.negative != b.negative, out);
    return 0;
}

// x * y into out; as add.
inline int mul(const int8val_t &x, const int8val_t &y, int8val_t &out, bool checked) noexcept {
    const int sx = x.sign;
    const int sy = y.sign;
    const std::uint64_t mx = magnitude_of(x);
    const std::uint64_t my = magnitude_of(y);
    if (checked && ((sx * sy != 0) & ((mx | my) < kBit63))) {
        // Neither NULL and both magnitudes below 2^63: a signed multiply
        // whose overflow test is the range test.
        std::int64_t p;
        if (__builtin_mul_overflow(static_cast<std::int64_t>(mx), static_cast<std::int64_t>(my), &p)) {
            return TW_E_INT8_OVERFLOW;
        }
        const auto m = static_cast<std::uint64_t>(p);
        out.low = static_cast<std::uint32_t>(m);
        out.high = static_cast<std::uint32_t>(m >> 32);
        out.sign = static_cast<std::int16_t>(p == 0 ? 1 : (((sx ^ sy) >> 31) | 1));
        return 0;
    }
    return mul_general(x, y, out, checked);
}

// x / y: the quotient truncated toward zero into q, and the remainder (the
// dividend's sign) into rem when it is not null. 0, or TW_E_DIVZERO with
// nothing written. q and rem may alias the operands.
inline int div(const int8val_t &x, const int8val_t &y, int8val_t *q, int8val_t *rem) noexcept {
    if (is_null(x) || is_null(y)) {
        if (q != nullptr) store_null(*q);
        if (rem != nullptr) store_null(*rem);
        return 0;
    }
    const Int8 a = load(x);
    const Int8 b = load(y);
    if (b.magnitude == 0) return TW_E_DIVZERO;
    std::uint64_t qm;
    std::uint64_t rm;
    if ((a.magnitude | b.magnitude) >> 32 == 0) {
        // The 32-bit divide is several times faster where it applies.
        const auto n = static_cast<std::uint32_t>(a.magnitude);
        const auto d = static_cast<std::uint32_t>(b.magnitude);
        qm = n / d;
        rm = n % d;
    } else {
        qm = a.magnitude / b.magnitude;
        rm = a.magnitude % b.magnitude;
    }
    if (q != nullptr) store(qm, a.negative != b.negative, *q);
    if (rem != nullptr) store(rm, a.negative, *rem);
    return 0;
}

// Magnitudes compared: -1, 0, 1.
inline int compare_magnitudes(const int8val_t &x, const int8val_t &y) noexcept {
    const std::uint64_t a = magnitude_of(x);
    const std::uint64_t b = magnitude_of(y);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Values compared (neither NULL): -1, 0, 1. A zero of either sign is zero.
inline int compare(const int8val_t &x, const int8val_t &y) noexcept {
    const Int8 a = load(x);
    const Int8 b = load(y);
    const bool a_neg = a.negative && a.magnitude != 0;
    const bool b_neg = b.negative && b.magnitude != 0;
    if (a_neg != b_neg) return a_neg ? -1 : 1;
    const int c = a.magnitude < b.magnitude ? -1 : (a.magnitude > b.magnitude ? 1 : 0);
    return a_neg ? -c : c;
}

}  // namespace tarnwick::types::int8

namespace tarnwick::types::int8 {

// Room for the longest text of a value in base 10 ("-" and 20 digits) or 16
// ("0x" and 16 digits), and a NUL.
inline constexpr int kTextSize = 24;

// Reads INT8 text of at most len bytes (stopping at a NUL; the caller's text
// is never written). Empty text is NULL. Base 10 by default, base 16 after
// "0x" (all 64 bits, read as two's complement). The in-force thousands
// separator is skipped anywhere, the last decimal point cuts the fraction off
// (truncating toward zero) and 'e' starts a decimal exponent. 0,
// TW_E_NOTNUMBER or TW_E_INT8_OVERFLOW; out is written only on success.
int read_text(const char *text, int len, int8val_t &out) noexcept;

// Writes the text of a non-NULL value into buf (kTextSize bytes) in base 10
// or 16 (two's complement, "0x" and 16 digits) and a NUL; the text length.
int format_text(const int8val_t &v, int base, char *buf) noexcept;

}  // namespace tarnwick::types::int8
