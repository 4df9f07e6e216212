// DECIMAL addition, subtraction, multiplication and division.
//
// Results are fixed to the digit: a sum is exact over a window of 17 digits
// from the larger operand's first digit (the smaller operand's digits below
// it are dropped, not rounded); products are exact; a quotient is computed
// to 17 significant digits, truncated. The normaliser then rounds half up on
// the 17th significant digit. Sums work lane-wise on digit words (base 100,
// eight digits a word); products and quotients on the operands read as
// integers below 10^32, in 64-bit words. Nothing allocates.
#include <bit>
#include <cstring>

#include "types/decimal.h"
#include "types/decimal_internal.h"
#include "types/decimal_words.h"

namespace tarnwick::types {

using detail::DigitWords;
using detail::u128;

namespace {

// Positions of the sum buffer: 0 takes a carry out of a's first digit, a's
// digits stand at 1..16, and the smaller operand reaches down to 17.
constexpr int kSumWindow = 17;

// a + b or a - b on magnitudes, |a| >= |b|; the sign is given. Written
// without branches on the data: which operand is larger and whether the
// signs differ are as likely as not. Operands travel in registers: spilling
// them to memory in pieces costs more than the arithmetic.
[[gnu::always_inline]] inline DecStatus add_magnitudes(DigitWords a, DigitWords b, bool subtract, bool negative,
                                                       decimal_t &r) noexcept {
    // b at positions 1 + shift onwards, cut after position 17; a shift of 17
    // or more (and a zero b) leaves nothing of it.
    const int shift = a.exponent - b.exponent < kSumWindow ? a.exponent - b.exponent : kSumWindow;
    const int bits = 8 * (1 + shift);  // 8..144
    const int rem = bits & 63;
    // The 192-bit string (b.hi, b.lo, 0) moved down by bits.
    const uint64_t hi_down = b.hi >> rem;
    const uint64_t lo_down = b.lo >> rem | (b.hi << 1) << (63 - rem);
    const uint64_t tail = (b.lo << 1) << (63 - rem);
    const bool one_word = bits >= 64;
    const bool two_words = bits >= 128;
    uint64_t b0 = one_word ? 0 : hi_down;
    uint64_t b1 = two_words ? 0 : (one_word ? hi_down : lo_down);
    uint64_t b2 = (two_words ? hi_down : (one_word ? lo_down : tail)) & 0xFFFF000000000000ULL;
    // a - b = a + (99...9 - b) + 1 over the 24 positions, the carry out of
    // the first one dropped.
    constexpr uint64_t kNines = 0x6363636363636363ULL;
    const uint64_t flip = 0 - static_cast<uint64_t>(subtract);
    b0 ^= (b0 ^ (kNines - b0)) & flip;
    b1 ^= (b1 ^ (kNines - b1)) & flip;
    b2 ^= (b2 ^ (kNines - b2)) & flip;
    unsigned carry = subtract;
    const uint64_t r2 = detail::add_lanes(a.lo << 56, b2, carry);
    const uint64_t r1 = detail::add_lanes(a.hi << 56 | a.lo >> 8, b1, carry);
    const uint64_t r0 = detail::add_lanes(a.hi >> 8, b0, carry);
    // Usually the first digit stands at position 0 (a carry) or 1; deeper
    // cancellation takes the general way.
    if (r0 < (1ULL << 48)) return detail::finish_words(r0, r1, r2, 0, a.exponent + 1, negative, r);
    const int drop = (r0 >> 56) == 0 ? 8 : 0;
    uint64_t d0 = r0 << drop | r1 >> (56 - drop) >> 8;
    uint64_t d1 = r1 << drop | r2 >> (56 - drop) >> 8;
    unsigned up = ((r2 << drop) >> 56) >= 50;
    return detail::store_rounded(d0, d1, up, a.exponent + 1 - drop / 8, negative, r);
}

// Reads both operands; a NULL or an unusable one decides the result, which
// is then written, and true is returned.
[[gnu::always_inline]] inline bool read_operands(const decimal_t &x, const decimal_t &y, decimal_t &r, DigitWords &a, DigitWords &b,
                   DecStatus &status) noexcept {
    if (decimal_is_null(x) || decimal_is_null(y)) {
        set_decimal_null(r);
        status = DecStatus::kOk;
        return true;
    }
    if ((detail::read_digit_words(x, a) | detail::read_digit_words(y, b)) != 0) {
        status = detail::not_a_number(r);
        return true;
    }
    return false;
}

// x + y, or x - y with negate_y.
[[gnu::always_inline]] inline DecStatus add_signed(DigitWords x, DigitWords y, bool negate_y,
                                                   decimal_t &r) noexcept {
    y.negative ^= negate_y && !detail::is_zero(y);
    const bool swap = detail::magnitude_less(x, y);
    DigitWords big;
    DigitWords small;
    big.hi = swap ? y.hi : x.hi;
    big.lo = swap ? y.lo : x.lo;
    big.exponent = swap ? y.exponent : x.exponent;
    big.negative = swap ? y.negative : x.negative;
    small.hi = swap ? x.hi : y.hi;
    small.lo = swap ? x.lo : y.lo;
    small.exponent = swap ? x.exponent : y.exponent;
    if (detail::is_zero(big)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    return add_magnitudes(big, small, x.negative != y.negative, big.negative, r);
}

// The digits of a word-pair string read as an integer below 10^32.
u128 int_of(const DigitWords &w) noexcept {
    return static_cast<u128>(detail::word_value(w.hi)) * detail::kTen16 + detail::word_value(w.lo);
}

// floor(n / d) for a 256-bit n (four 64-bit limbs, n[3] most significant)
// and a divisor of two limbs with d >= 2^64, when the quotient is below
// 2^128; the remainder is dropped. Knuth's long division in base 2^64: each
// quotient limb is estimated from the two leading limbs of the normalised
// divisor, corrected at most twice.
u128 divide_256_by_128(const uint64_t n_in[4], u128 d) noexcept {
    const int s = std::countl_zero(static_cast<uint64_t>(d >> 64));
    d <<= s;
    const uint64_t dh = static_cast<uint64_t>(d >> 64);
    const uint64_t dl = static_cast<uint64_t>(d);
    uint64_t n[5];
    n[4] = s == 0 ? 0 : n_in[3] >> (64 - s);
    for (int i = 3; i > 0; --i) n[i] = s == 0 ? n_in[i] : n_in[i] << s | n_in[i - 1] >> (64 - s);
    n[0] = n_in[0] << s;
    uint64_t q[2];
    for (int j = 1; j >= 0; --j) {
        // Estimate from n[j+2]:n[j+1] / dh; n[j+2] <= dh holds by the
        // remainder invariant.
        uint64_t qhat;
        uint64_t rhat;
        bool rhat_big = false;
        if (n[j + 2] >= dh) {
            qhat = ~0ULL;
            const u128 rh = (static_cast<u128>(n[j + 2]) << 64 | n[j + 1]) - static_cast<u128>(qhat) * dh;
            rhat_big = (rh >> 64) != 0;
            rhat = static_cast<uint64_t>(rh);
        } else {
            qhat = detail::divide_128_by_64(n[j + 2], n[j + 1], dh, rhat);
        }
        while (!rhat_big && static_cast<u128>(qhat) * dl > (static_cast<u128>(rhat) << 64 | n[j])) {
            --qhat;
            const uint64_t before = rhat;
            rhat += dh;
            if (rhat < before) rhat_big = true;
        }
        // n[j..j+2] -= qhat * d.
        const u128 p0 = static_cast<u128>(qhat) * dl;
        const u128 p1 = static_cast<u128>(qhat) * dh + static_cast<uint64_t>(p0 >> 64);
        uint64_t t0;
        uint64_t t1;
        uint64_t t2;
        const bool b0 = __builtin_sub_overflow(n[j], static_cast<uint64_t>(p0), &t0);
        bool b1 = __builtin_sub_overflow(n[j + 1], static_cast<uint64_t>(p1), &t1);
        b1 |= __builtin_sub_overflow(t1, static_cast<uint64_t>(b0), &t1);
        bool b2 = __builtin_sub_overflow(n[j + 2], static_cast<uint64_t>(p1 >> 64), &t2);
        b2 |= __builtin_sub_overflow(t2, static_cast<uint64_t>(b1), &t2);
        if (b2) {
            // One too many: add the divisor back.
            --qhat;
            bool c0 = __builtin_add_overflow(t0, dl, &t0);
            bool c1 = __builtin_add_overflow(t1, dh, &t1);
            c1 |= __builtin_add_overflow(t1, static_cast<uint64_t>(c0), &t1);
            t2 += static_cast<uint64_t>(c1);
        }
        n[j] = t0;
        n[j + 1] = t1;
        n[j + 2] = t2;
        q[j] = qhat;
    }
    return static_cast<u128>(q[1]) << 64 | q[0];
}

// v * 10^32, or v * 10^34 with extra_hundred, for v < 10^32, into four
// 64-bit limbs (out[3] most significant).
void multiply_by_power(u128 v, bool extra_hundred, uint64_t out[4]) noexcept {
    // 10^32 = 5421010862427 * 2^64 + 9632337040368467968.
    constexpr uint64_t kP32Hi = 5421010862427ULL;
    constexpr uint64_t kP32Lo = 9632337040368467968ULL;
    static_assert((static_cast<u128>(kP32Hi) << 64 | kP32Lo) ==
                  static_cast<u128>(detail::kTen16) * detail::kTen16);
    if (extra_hundred) v *= 100;  // below 10^34 < 2^114
    const uint64_t vh = static_cast<uint64_t>(v >> 64);
    const uint64_t vl = static_cast<uint64_t>(v);
    const u128 ll = static_cast<u128>(vl) * kP32Lo;
    const u128 lh = static_cast<u128>(vl) * kP32Hi;
    const u128 hl = static_cast<u128>(vh) * kP32Lo;
    const u128 hh = static_cast<u128>(vh) * kP32Hi;
    out[0] = static_cast<uint64_t>(ll);
    const u128 mid = (ll >> 64) + static_cast<uint64_t>(lh) + static_cast<uint64_t>(hl);
    out[1] = static_cast<uint64_t>(mid);
    const u128 high = (mid >> 64) + (lh >> 64) + (hl >> 64) + static_cast<uint64_t>(hh);
    out[2] = static_cast<uint64_t>(high);
    out[3] = static_cast<uint64_t>((high >> 64) + (hh >> 64));
}

}  // namespace

DecStatus decimal_add_sub_core(const decimal_t &a, const decimal_t &b, decimal_t &r,
                               bool subtract) noexcept {
    DigitWords va;
    DigitWords vb;
    DecStatus status;
    if (read_operands(a, b, r, va, vb, status)) return status;
    // Magnitudes with a's sign. A larger b is taken as the caller meant it:
    // a + b, or a - b with the sign turned.
    if (detail::compare_words(va, vb) < 0) {
        return add_magnitudes(vb, va, subtract, subtract ? !va.negative : va.negative, r);
    }
    if (detail::is_zero(va)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    return add_magnitudes(va, vb, subtract, va.negative, r);
}

DecStatus decimal_add(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    return add_signed(a, b, false, r);
}

DecStatus decimal_sub(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    return add_signed(a, b, true, r);
}

DecStatus decimal_mul(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    if (detail::is_zero(a) || detail::is_zero(b)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    // Halves below 10^16; the product in four limbs of base 10^16, of which
    // the lowest can only hold digits beyond the 17th significant one (both
    // operands have a nonzero first digit, so the product is at least 10^60).
    const uint64_t ah = detail::word_value(a.hi);
    const uint64_t al = detail::word_value(a.lo);
    const uint64_t bh = detail::word_value(b.hi);
    const uint64_t bl = detail::word_value(b.lo);
    const u128 p2 = static_cast<u128>(ah) * bh;
    const u128 p1 = static_cast<u128>(ah) * bl + static_cast<u128>(al) * bh;
    const u128 p0 = static_cast<u128>(al) * bl;
    uint64_t rem0;
    uint64_t rem1;
    uint64_t rem2;
    const uint64_t q0 = detail::divide_128_by_64(static_cast<uint64_t>(p0 >> 64), static_cast<uint64_t>(p0),
                                                 detail::kTen16, rem0);
    const uint64_t q1 = detail::divide_128_by_64(static_cast<uint64_t>(p1 >> 64), static_cast<uint64_t>(p1),
                                                 detail::kTen16, rem1);
    const uint64_t q2 = detail::divide_128_by_64(static_cast<uint64_t>(p2 >> 64), static_cast<uint64_t>(p2),
                                                 detail::kTen16, rem2);
    uint64_t l1 = rem1 + q0;
    uint64_t carry = 0;
    if (l1 >= detail::kTen16) {
        l1 -= detail::kTen16;
        carry = 1;
    }
    uint64_t l2 = rem2 + q1 + carry;  // < 3 * 10^16
    carry = 0;
    while (l2 >= detail::kTen16) {
        l2 -= detail::kTen16;
        ++carry;
    }
    const uint64_t l3 = q2 + carry;
    return detail::finish_words(detail::value_word(l3), detail::value_word(l2), detail::value_word(l1), 0,
                                a.exponent + b.exponent, a.negative != b.negative, r);
}

DecStatus decimal_div(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    if (detail::is_zero(b)) {
        set_decimal_zero(r);
        return DecStatus::kDivideByZero;
    }
    if (detail::is_zero(a)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    // Both integers lie in [10^30, 10^32). The quotient is taken to 17
    // significant digits: K = floor(a * 100^k / b) in [100^16, 100^17), with
    // k = 16 when a >= b (the first quotient digit is nonzero) else 17.
    const u128 ai = int_of(a);
    const u128 bi = int_of(b);
    const bool small = ai < bi;
    uint64_t n[4];
    multiply_by_power(ai, small, n);
    const u128 k = divide_256_by_128(n, bi);
    // 17 digits: one, then two words of eight.
    uint64_t low;
    const uint64_t upper = detail::divide_128_by_64(static_cast<uint64_t>(k >> 64), static_cast<uint64_t>(k),
                                                    detail::kTen16, low);  // < 10^18
    const uint64_t first = upper / detail::kTen16;
    const uint64_t mid_word = detail::value_word(upper - first * detail::kTen16);
    const uint64_t low_word = detail::value_word(low);
    return detail::finish_words(first << 56 | mid_word >> 8, mid_word << 56 | low_word >> 8, low_word << 56, 0,
                                a.exponent - b.exponent + (small ? 0 : 1), a.negative != b.negative, r);
}

}  // namespace tarnwick::types
