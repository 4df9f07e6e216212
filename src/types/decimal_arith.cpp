// DECIMAL addition, subtraction, multiplication and division. Each operation
// produces a raw base-100 digit string, its sign and exponent, and hands it
// to the normaliser, which rounds it to 16 digits and checks the range.
// Work areas are fixed local arrays; nothing allocates.
#include <algorithm>
#include <cstring>
#include <optional>

#include "types/decimal.h"
#include "types/decimal_internal.h"

namespace tarnwick::types {

using detail::DecView;
using detail::view_of;

namespace {

// Digits of the smaller operand that fall beyond this many positions from
// the larger one's first digit are dropped (truncated) before adding.
constexpr int kSumWindow = 17;
// Quotient digits computed before rounding.
constexpr int kQuotientDigits = 18;

int sign_of(bool negative) noexcept {
    return negative ? kDecSignNegative : kDecSignPositive;
}

// |a| >= |b|, both valid.
DecStatus add_sub_views(const DecView &a, const DecView &b, bool subtract, decimal_t &r) noexcept {
    // buffer[0] takes a carry out of a's first digit; a's digits from [1].
    unsigned char buffer[kSumWindow + 1] = {};
    std::memcpy(buffer + 1, a.digits, static_cast<std::size_t>(a.count));
    if (b.count > 0) {
        const long long shift = static_cast<long long>(a.exponent) - b.exponent;
        const long long window = std::min<long long>(std::max<long long>(shift + b.count, a.count), kSumWindow);
        const long long used = std::min<long long>(window - shift, b.count);
        int carry = 0;
        for (long long j = used - 1; j >= 0; --j) {
            const long long k = 1 + shift + j;
            int t = buffer[k] + (subtract ? -b.digits[j] : b.digits[j]) + carry;
            carry = 0;
            if (t >= 100) {
                t -= 100;
                carry = 1;
            } else if (t < 0) {
                t += 100;
                carry = -1;
            }
            buffer[k] = static_cast<unsigned char>(t);
        }
        // The carry continues above b's first used digit.
        for (long long k = shift; carry != 0 && k >= 0; --k) {
            int t = buffer[k] + carry;
            carry = 0;
            if (t >= 100) {
                t -= 100;
                carry = 1;
            } else if (t < 0) {
                t += 100;
                carry = -1;
            }
            buffer[k] = static_cast<unsigned char>(t);
        }
    }
    return load_decimal(r, sign_of(a.negative), a.exponent + 1, buffer, kSumWindow + 1);
}

DecStatus add_views(const DecView &x, const DecView &y, bool negate_y, decimal_t &r) noexcept {
    DecView b = y;
    if (negate_y && b.count != 0) b.negative = !b.negative;
    const bool differ = x.negative != b.negative;
    if (detail::compare_magnitudes(x, b) < 0) return add_sub_views(b, x, differ, r);
    return add_sub_views(x, b, differ, r);
}

// Reads both operands; a NULL or an unusable one decides the result, which
// is then written and returned.
std::optional<DecStatus> read_operands(const decimal_t &x, const decimal_t &y, decimal_t &r, DecView &a,
                                       DecView &b) noexcept {
    if (decimal_is_null(x) || decimal_is_null(y)) {
        set_decimal_null(r);
        return DecStatus::kOk;
    }
    a = view_of(x);
    b = view_of(y);
    if (!a.valid || !b.valid) return detail::not_a_number(r);
    return std::nullopt;
}

}  // namespace

DecStatus decimal_add_sub_core(const decimal_t &a, const decimal_t &b, decimal_t &r,
                               bool subtract) noexcept {
    DecView va;
    DecView vb;
    if (const auto done = read_operands(a, b, r, va, vb)) return *done;
    // A larger b is taken as the caller meant it: a + b, or a - b with the
    // sign turned.
    if (detail::compare_magnitudes(va, vb) < 0) {
        vb.negative = subtract ? !va.negative : va.negative;
        return add_sub_views(vb, va, subtract, r);
    }
    return add_sub_views(va, vb, subtract, r);
}

DecStatus decimal_add(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecView a;
    DecView b;
    if (const auto done = read_operands(x, y, r, a, b)) return *done;
    return add_views(a, b, false, r);
}

DecStatus decimal_sub(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecView a;
    DecView b;
    if (const auto done = read_operands(x, y, r, a, b)) return *done;
    return add_views(a, b, true, r);
}

DecStatus decimal_mul(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecView a;
    DecView b;
    if (const auto done = read_operands(x, y, r, a, b)) return *done;
    if (a.count == 0 || b.count == 0) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    unsigned char product[2 * kDecMaxDigits] = {};
    for (int i = a.count - 1; i >= 0; --i) {
        for (int j = b.count - 1; j >= 0; --j) {
            unsigned p = static_cast<unsigned>(a.digits[i]) * b.digits[j];
            for (int k = i + j + 1; p != 0; --k) {
                const unsigned t = p + product[k];
                product[k] = static_cast<unsigned char>(t % 100);
                p = t / 100;
            }
        }
    }
    return load_decimal(r, sign_of(a.negative != b.negative), a.exponent + b.exponent, product,
                        a.count + b.count);
}

DecStatus decimal_div(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecView a;
    DecView b;
    if (const auto done = read_operands(x, y, r, a, b)) return *done;
    if (b.count == 0) {
        set_decimal_zero(r);
        return DecStatus::kDivideByZero;
    }
    if (a.count == 0) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    // Long division in base 100. The trial divisor holds the divisor's first
    // two digits (at least 100), so a trial quotient digit is never too small
    // and at most one too large.
    int dividend[kQuotientDigits + kDecMaxDigits + 1] = {};
    for (int i = 0; i < a.count; ++i) dividend[1 + i] = a.digits[i];
    int divisor[kDecMaxDigits + 1] = {};
    for (int i = 0; i < b.count; ++i) divisor[1 + i] = b.digits[i];
    const int n = b.count;
    const int trial = b.digits[0] * 100 + (n > 1 ? b.digits[1] : 0);
    unsigned char quotient[kQuotientDigits];
    for (int i = 0; i < kQuotientDigits; ++i) {
        int q = ((dividend[i] * 100 + dividend[i + 1]) * 100 + dividend[i + 2]) / trial;
        if (q != 0) {
            int borrow = 0;
            for (int k = n; k >= 0; --k) {
                const int t = dividend[i + k] - divisor[k] * q + 10000 + borrow;
                dividend[i + k] = t % 100;
                borrow = t / 100 - 100;
            }
            if (borrow < 0) {
                --q;
                int carry = 0;
                for (int k = n; k >= 0; --k) {
                    const int t = dividend[i + k] + divisor[k] + carry;
                    dividend[i + k] = t % 100;
                    carry = t / 100;
                }
            }
        }
        quotient[i] = static_cast<unsigned char>(q);
    }
    return load_decimal(r, sign_of(a.negative != b.negative), a.exponent - b.exponent + 1, quotient,
                        kQuotientDigits);
}

}  // namespace tarnwick::types
