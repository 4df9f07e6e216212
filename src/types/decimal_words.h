// Base-100 digit strings held eight digits to a 64-bit word, for the fast
// paths of DECIMAL arithmetic, comparison and packing.
//
// A "digit word" holds eight base-100 digits big-endian: the first digit in
// the most significant byte. Comparing digit words as unsigned integers
// compares the digit strings, and lane-wise arithmetic works on all eight
// digits at once (a lane is one byte). A 16-digit string is two words
// (hi, lo), zero beyond its count. "int16" is the same string read as an
// integer below 10^32; the two halves of a word read as integers are below
// 10^16 ("word value").
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "types/decimal.h"

namespace tarnwick::types::detail {

__extension__ typedef unsigned __int128 u128;  // a GCC and Clang extension

inline constexpr uint64_t kLaneOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kLaneHighs = 0x8080808080808080ULL;
inline constexpr uint64_t kLaneBias = 0x9C9C9C9C9C9C9C9CULL;  // 256 - 100 in every lane
inline constexpr uint64_t kTen8 = 100000000ULL;
inline constexpr uint64_t kTen16 = 10000000000000000ULL;

inline uint64_t load_word(const unsigned char *p) noexcept {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}
inline void store_word(unsigned char *p, uint64_t v) noexcept {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// High bit set in every lane above 99.
inline uint64_t invalid_lanes(uint64_t w) noexcept {
    return (((w & ~kLaneHighs) + 0x1C1C1C1C1C1C1C1CULL) | w) & kLaneHighs;
}

// r = a + b + carry_in (0 or 1); returns the carry out.
inline unsigned add_with_carry(uint64_t a, uint64_t b, unsigned carry_in, uint64_t &r) noexcept {
#if defined(__x86_64__)
    unsigned long long out;
    const unsigned char c = __builtin_ia32_addcarryx_u64(static_cast<unsigned char>(carry_in), a, b, &out);
    r = out;
    return c;
#else
    const u128 sum = static_cast<u128>(a) + b + carry_in;
    r = static_cast<uint64_t>(sum);
    return static_cast<unsigned>(sum >> 64);
#endif
}

// Lane-wise a + b + carry in base 100 (lanes 0..99); carry in and out 0/1.
// Adding 156 to a lane makes a base-100 carry a binary one; lanes that did
// not carry give the 156 back.
inline uint64_t add_lanes(uint64_t a, uint64_t b, unsigned &carry) noexcept {
    const uint64_t x = a + kLaneBias;
    uint64_t r;
    const unsigned out = add_with_carry(x, b, carry, r);
    const uint64_t carried = (((x ^ b ^ r) >> 8) & kLaneOnes) | static_cast<uint64_t>(out) << 56;
    carry = out;
    return r - (~carried & kLaneOnes) * 0x9C;
}

// Lane-wise a + carry: one unit added in the last lane, carried through 99s.
inline uint64_t increment_lanes(uint64_t a, unsigned &carry) noexcept {
    const uint64_t x = a + kLaneBias;
    uint64_t r;
    const unsigned out = add_with_carry(x, 0, carry, r);
    const uint64_t carried = (((x ^ r) >> 8) & kLaneOnes) | static_cast<uint64_t>(out) << 56;
    carry = out;
    return r - (~carried & kLaneOnes) * 0x9C;
}

// Lane-wise a - b - borrow in base 100; a lane that borrowed wrapped by 256
// instead of 100.
inline uint64_t sub_lanes(uint64_t a, uint64_t b, unsigned &borrow) noexcept {
    uint64_t t;
    uint64_t r;
    const bool b1 = __builtin_sub_overflow(a, b, &t);
    const bool b2 = __builtin_sub_overflow(t, static_cast<uint64_t>(borrow), &r);
    const unsigned out = b1 | b2;
    const uint64_t borrowed = (((a ^ b ^ r) >> 8) & kLaneOnes) | (static_cast<uint64_t>(out) << 56);
    borrow = out;
    return r - borrowed * 0x9C;
}

// Word value of a digit word: eight base-100 digits as an integer < 10^16.
inline uint64_t word_value(uint64_t w) noexcept {
    w = ((w >> 8) & 0x00FF00FF00FF00FFULL) * 100 + (w & 0x00FF00FF00FF00FFULL);
    w = ((w >> 16) & 0x0000FFFF0000FFFFULL) * 10000 + (w & 0x0000FFFF0000FFFFULL);
    return (w >> 32) * kTen8 + (w & 0xFFFFFFFFULL);
}

// Digit word of an integer < 10^16.
inline uint64_t value_word(uint64_t v) noexcept {
    const uint64_t hi = v / kTen8;
    const uint64_t lo = v - hi * kTen8;
    // Two lanes of 32 bits: each < 10^8 splits into two < 10^4.
    const uint64_t hq = hi / 10000;
    const uint64_t lq = lo / 10000;
    // Four values < 10^4, two to a word in 32-bit lanes, split by 100:
    // x / 100 == (x * 5243) >> 19 for x < 43699, and the product stays in
    // its lane.
    const uint64_t upper = hq << 32 | (hi - hq * 10000);
    const uint64_t lower = lq << 32 | (lo - lq * 10000);
    const uint64_t uq = ((upper * 5243) >> 19) & 0x0000007F0000007FULL;
    const uint64_t lqq = ((lower * 5243) >> 19) & 0x0000007F0000007FULL;
    const uint64_t ub = uq << 8 | (upper - uq * 100);  // lanes: q << 8 | r
    const uint64_t lb = lqq << 8 | (lower - lqq * 100);
    return (ub >> 32) << 48 | (ub & 0xFFFF) << 32 | (lb >> 32) << 16 | (lb & 0xFFFF);
}

// (hi:lo) / d with the quotient known to fit 64 bits (hi < d).
inline uint64_t divide_128_by_64(uint64_t hi, uint64_t lo, uint64_t d, uint64_t &rem) noexcept {
#if defined(__x86_64__)
    uint64_t q;
    uint64_t r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    rem = r;
    return q;
#else
    const u128 n = static_cast<u128>(hi) << 64 | lo;
    rem = static_cast<uint64_t>(n % d);
    return static_cast<uint64_t>(n / d);
#endif
}

// A record's digits as two digit words, zero beyond ndigits, leading zero
// digits shifted out (lowering the exponent). Zero: hi == lo == 0 with an
// exponent below any real one.
inline constexpr int kZeroWordsExponent = -0x10000;
struct DigitWords {
    uint64_t hi;
    uint64_t lo;
    int exponent;
    bool negative;
};

// Masks keeping the first n digits of the two words, n = 0..16.
struct DigitMasks {
    uint64_t hi[17];
    uint64_t lo[17];
};
inline constexpr DigitMasks kDigitMasks = [] {
    DigitMasks m{};
    for (int n = 0; n <= 16; ++n) {
        const int h = n < 8 ? n : 8;
        const int l = n < 8 ? 0 : n - 8;
        m.hi[n] = h == 0 ? 0 : ~0ULL << (64 - 8 * h);
        m.lo[n] = l == 0 ? 0 : ~0ULL << (64 - 8 * l);
    }
    return m;
}();

// Shifts leading zero digits out of a nonzero pair of words, lowering the
// exponent; a zero pair gets the zero exponent. Records in normal form never
// come here.
[[gnu::noinline]] inline void normalise_leading(DigitWords &w) noexcept {
    if ((w.hi | w.lo) == 0) {
        w.negative = false;
        w.exponent = kZeroWordsExponent;
        return;
    }
    u128 v = static_cast<u128>(w.hi) << 64 | w.lo;
    const int zeros = (w.hi != 0 ? std::countl_zero(w.hi) : 64 + std::countl_zero(w.lo)) / 8;
    v <<= 8 * zeros;
    w.hi = static_cast<uint64_t>(v >> 64);
    w.lo = static_cast<uint64_t>(v);
    w.exponent -= zeros;
}

// Nonzero when a digit byte in use is above 99 (the words are then not to
// be used).
[[gnu::always_inline]] inline uint64_t read_digit_words(const decimal_t &d, DigitWords &out) noexcept {
    const int n = d.ndigits < 0 ? 0 : (d.ndigits > kDecMaxDigits ? kDecMaxDigits : d.ndigits);
    out.hi = load_word(d.digits) & kDigitMasks.hi[n];
    out.lo = load_word(d.digits + 8) & kDigitMasks.lo[n];
    out.exponent = d.exponent;
    out.negative = d.sign == kDecSignNegative;
    if ((out.hi >> 56) == 0) normalise_leading(out);
    return invalid_lanes(out.hi) | invalid_lanes(out.lo);
}

inline bool is_zero(const DigitWords &w) noexcept {
    return (w.hi | w.lo) == 0;
}

// |a| < |b|.
inline bool magnitude_less(const DigitWords &a, const DigitWords &b) noexcept {
    const u128 ka = static_cast<u128>(a.hi) << 64 | a.lo;
    const u128 kb = static_cast<u128>(b.hi) << 64 | b.lo;
    return (a.exponent < b.exponent) | ((a.exponent == b.exponent) & (ka < kb));
}

// -1, 0, 1 by magnitude.
inline int compare_words(const DigitWords &a, const DigitWords &b) noexcept {
    const u128 ka = static_cast<u128>(a.hi) << 64 | a.lo;
    const u128 kb = static_cast<u128>(b.hi) << 64 | b.lo;
    const bool greater = (a.exponent > b.exponent) | ((a.exponent == b.exponent) & (ka > kb));
    const bool less = (a.exponent < b.exponent) | ((a.exponent == b.exponent) & (ka < kb));
    return static_cast<int>(greater) - static_cast<int>(less);
}

// Stores up to 16 digits (d0, d1; the first nonzero) as they are: counts
// them without trailing zero digits and clamps the exponent.
[[gnu::always_inline]] inline DecStatus store_digits(uint64_t d0, uint64_t d1, int exponent, bool negative,
                                                     decimal_t &out) noexcept {
    // Trailing zero digits of the 128-bit string (d0 is not zero).
    const unsigned tz = d1 != 0 ? static_cast<unsigned>(std::countr_zero(d1))
                                : 64 + static_cast<unsigned>(std::countr_zero(d0));
    const int n = 16 - static_cast<int>(tz / 8);
    DecStatus status = DecStatus::kOk;
    if (exponent < kDecMinExponent) {
        exponent = kDecMinExponent;
        status = DecStatus::kUnderflow;
    } else if (exponent > kDecMaxExponent) {
        exponent = kDecClampedExponent;
        status = DecStatus::kOverflow;
    }
    out.exponent = static_cast<int16_t>(exponent);
    out.sign = static_cast<int16_t>(negative ? kDecSignNegative : kDecSignPositive);
    out.ndigits = static_cast<int16_t>(n);
    store_word(out.digits, d0);
    store_word(out.digits + 8, d1);
    return status;
}

// Stores 16 digits (d0, d1; the first nonzero) raised by one unit in the
// last place when up is 1, counts them without trailing zero digits and
// clamps the exponent.
[[gnu::always_inline]] inline DecStatus store_rounded(uint64_t d0, uint64_t d1, unsigned up, int exponent,
                                                      bool negative, decimal_t &out) noexcept {
    unsigned carry = up;
    d1 = increment_lanes(d1, carry);
    d0 = increment_lanes(d0, carry);
    if (carry != 0) {
        d0 = 1ULL << 56;
        ++exponent;
    }
    return store_digits(d0, d1, exponent, negative, out);
}

// The normaliser over a digit string in up to four words (w[0] first) whose
// first position has exponent: drops leading zero digits, rounds half up on
// the 17th digit (later digits are ignored), drops trailing zero digits and
// clamps the exponent. Same result as load_decimal on the same digits.
[[gnu::always_inline]] inline DecStatus finish_words(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3, int exponent,
                              bool negative, decimal_t &out) noexcept {
    // Leading zero bits of the whole string, without branching on the data.
    const int z0 = std::countl_zero(w0);
    const int z1 = 64 + std::countl_zero(w1);
    const int z2 = 128 + std::countl_zero(w2);
    const int z3 = 192 + std::countl_zero(w3);
    const int lead = w0 != 0 ? z0 : (w1 != 0 ? z1 : (w2 != 0 ? z2 : z3));
    if (lead == 256) {
        set_decimal_zero(out);
        return DecStatus::kOk;
    }
    const int bits = lead & ~7;
    exponent -= bits / 8;
    // Whole words first, then the bits within a word.
    const int q = bits >> 6;
    const uint64_t s0 = q == 0 ? w0 : (q == 1 ? w1 : (q == 2 ? w2 : w3));
    const uint64_t s1 = q == 0 ? w1 : (q == 1 ? w2 : (q == 2 ? w3 : 0));
    const uint64_t s2 = q == 0 ? w2 : (q == 1 ? w3 : 0);
    const uint64_t s3 = q == 0 ? w3 : 0;
    const int rem = bits & 63;
    uint64_t d0 = s0 << rem | (s1 >> 1) >> (63 - rem);
    uint64_t d1 = s1 << rem | (s2 >> 1) >> (63 - rem);
    const uint64_t d2 = s2 << rem | (s3 >> 1) >> (63 - rem);
    // Half up on the 17th digit; later ones are ignored.
    return store_rounded(d0, d1, (d2 >> 56) >= 50, exponent, negative, out);
}

}  // namespace tarnwick::types::detail
