// Helpers shared by the decimal*.cpp files only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "types/decimal.h"

namespace tarnwick::types::detail {

// A caller's record read defensively: ndigits clamped to 0..16, leading and
// trailing zero digits skipped. digits points into the record (or at a
// static zero); count 0 means the magnitude is zero, whatever the exponent.
struct DecView {
    const unsigned char *digits;
    int count;
    int exponent;  // of the first digit in view
    bool negative;
    bool valid;  // no digit byte above 99
};

inline DecView view_of(const decimal_t &d) noexcept {
    DecView v{d.digits, 0, d.exponent, d.sign == kDecSignNegative, true};
    int n = std::clamp<int>(d.ndigits, 0, kDecMaxDigits);
    int first = 0;
    while (first < n && d.digits[first] == 0) ++first;
    while (n > first && d.digits[n - 1] == 0) --n;
    for (int i = first; i < n; ++i) {
        if (d.digits[i] > 99) v.valid = false;
    }
    v.digits = d.digits + first;
    v.count = n - first;
    v.exponent = d.exponent - first;
    if (v.count == 0) v.negative = false;
    return v;
}

// Sums by the general way, for any operands. decimal_add, decimal_sub and
// decimal_add_sub_core take a shorter way for the common operands first and
// give the same result as these.
DecStatus sum_by_words(const decimal_t &x, const decimal_t &y, decimal_t &r, bool negate_y) noexcept;
DecStatus add_sub_core_by_words(const decimal_t &a, const decimal_t &b, decimal_t &r, bool subtract) noexcept;

// The record form of an unusable operand's result.
inline DecStatus not_a_number(decimal_t &out) noexcept {
    set_decimal_zero(out);
    return DecStatus::kNotNumber;
}

// Two characters per digit, "00".."99".
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace tarnwick::types::detail
