// DECIMAL arithmetic against an independent reference: exact big-integer
// arithmetic on the operands' values (defined here, base 10^9 limbs), then
// the documented truncation window of sums and the half-up rounding to 16
// base-100 digits. Operands are random and structured (carries through 99s,
// cancellation, windows, exponent limits); results must match to the digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "types/decimal_internal.h"

namespace {

// ---- Reference arithmetic ------------------------------------------------------------

// Unsigned big integer, little-endian limbs of base 10^9, no leading zero limbs.
class Big {
  public:
    // Limb base 10^9: a product of two limbs plus its carries fits in uint64_t, and each limb
    // prints as nine decimal digits.
    static constexpr uint32_t kBase = 1000000000;
    Big() = default;
    // Splits v into base-10^9 limbs, lowest first. For example, 1234567890123 gives {567890123,
    // 1234}, and 0 gives no limbs, which is the zero value.
    explicit Big(uint64_t v) {
        while (v != 0) {
            limbs_.push_back(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        }
    }
    bool zero() const { return limbs_.empty(); }

    // Relies on the rule that there are no leading zero limbs: a longer limb vector is the larger
    // value, and vectors of equal length compare from the top limb down. Returns -1, 0 or 1.
    friend int cmp(const Big &a, const Big &b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }
    friend Big operator+(const Big &a, const Big &b) {
        Big r;
        uint64_t carry = 0;
        // The loop keeps running while a carry remains, so 999999999 + 1 grows to the two limbs
        // {0, 1}. t is at most 2*(10^9-1)+1.
        for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()) || carry; ++i) {
            uint64_t t = carry + (i < a.limbs_.size() ? a.limbs_[i] : 0) + (i < b.limbs_.size() ? b.limbs_[i] : 0);
            r.limbs_.push_back(static_cast<uint32_t>(t % kBase));
            carry = t / kBase;
        }
        r.trim();
        return r;
    }
    // a - b, a >= b.
    friend Big operator-(const Big &a, const Big &b) {
        // Starts from a copy of a and subtracts b's limbs in place. A negative limb gets 10^9
        // added and passes a borrow of 1 to the next limb.
        Big r = a;
        int64_t borrow = 0;
        for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
            int64_t t = static_cast<int64_t>(r.limbs_[i]) - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
            borrow = t < 0;
            r.limbs_[i] = static_cast<uint32_t>(t < 0 ? t + kBase : t);
        }
        // trim removes the high zero limbs that a cancelling difference leaves; for example, 10^9
        // - 1 leaves {999999999, 0}.
        r.trim();
        return r;
    }
    friend Big operator*(const Big &a, const Big &b) {
        Big r;
        // Schoolbook product. The result never needs more than size(a)+size(b) limbs, so the inner
        // carry loop stays in range. A zero operand yields all zero limbs, which trim empties.
        r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size() || carry; ++j) {
                // Each step adds a partial product below 10^18 to a limb and a carry, which stays
                // well inside uint64_t.
                uint64_t t = r.limbs_[i + j] + carry +
                             (j < b.limbs_.size() ? static_cast<uint64_t>(a.limbs_[i]) * b.limbs_[j] : 0);
                r.limbs_[i + j] = static_cast<uint32_t>(t % kBase);
                carry = t / kBase;
            }
        }
        r.trim();
        return r;
    }
    // Quotient and remainder; each quotient limb found by bisection.
    friend std::pair<Big, Big> divmod(const Big &a, const Big &b) {
        Big q;
        Big rem;
        q.limbs_.assign(a.limbs_.size(), 0);
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            // Brings down the next limb of a: putting a limb in front multiplies rem by 10^9 and
            // adds the limb. trim drops the zero limb this creates when rem was zero and the new
            // limb is 0.
            rem.limbs_.insert(rem.limbs_.begin(), a.limbs_[i]);
            rem.trim();
            uint32_t lo = 0;
            uint32_t hi = kBase - 1;
            // Finds the largest lo in [0, 10^9-1] with b*lo <= rem. Since rem < b*10^9 at this
            // point, that lo is the quotient limb. mid rounds up so that setting lo = mid always
            // makes progress.
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo + 1) / 2;
                if (cmp(b * Big(mid), rem) <= 0) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            q.limbs_[i] = lo;
            // rem stays below b, which is the invariant the next limb's search needs.
            rem = rem - b * Big(lo);
        }
        q.trim();
        return {q, rem};
    }
    // Computes 100^k by repeated multiplication; k <= 0 gives 1. Used both as a scale factor and
    // as the unit for rounding and truncation.
    static Big pow100(int k) {
        Big r(1);
        for (int i = 0; i < k; ++i) r = r * Big(100);
        return r;
    }
    // Base-100 digits, most significant first.
    std::vector<int> digits100() const {
        std::vector<int> out;
        // Goes through the decimal text and pads an odd length with a leading '0', so 12345
        // becomes "012345" and then {1, 23, 45}. Zero gives {0}, a single digit, so callers test
        // zero() first.
        std::string dec = decimal();
        if (dec.size() % 2 != 0) dec.insert(dec.begin(), '0');
        for (std::size_t i = 0; i < dec.size(); i += 2) out.push_back((dec[i] - '0') * 10 + (dec[i + 1] - '0'));
        return out;
    }
    std::string decimal() const {
        if (limbs_.empty()) return "0";
        // The top limb is printed without padding and each lower limb is zero-padded to nine
        // digits, so no leading zeros appear.
        std::string s = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            std::string part = std::to_string(limbs_[i]);
            s += std::string(9 - part.size(), '0') + part;
        }
        return s;
    }

  private:
    // Restores the no-leading-zero-limbs invariant that cmp and zero() depend on.
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<uint32_t> limbs_;
};

// A value: (-1)^negative * mantissa * 100^power.
struct Exact {
    bool negative = false;
    Big mantissa;
    int power = 0;
};

// Sign 0 marks a negative record. The digits are read as one base-100 integer, and exponent counts
// the base-100 places before the point, so power = exponent - ndigits. For example, digits {2, 50}
// with exponent 1 give 250 * 100^-1 = 2.5.
Exact exact_of(const decimal_t &d) {
    Exact e;
    e.negative = d.sign == 0;
    for (int i = 0; i < d.ndigits; ++i) e.mantissa = e.mantissa * Big(100) + Big(d.digits[i]);
    e.power = d.exponent - d.ndigits;
    return e;
}

// Normalised exponent of a nonzero mantissa * 100^power.
int exponent_of(const Exact &e) {
    // Valid only for a nonzero mantissa. For 250 * 100^-1 it is -1 + 2 = 1.
    return e.power + static_cast<int>(e.mantissa.digits100().size());
}

// text is in describe's format, and rc is the status the operation must return.
struct Expected {
    std::string text;
    int rc;
};

// A NULL record must have ndigits and exponent 0, and a zero must have exponent -64 and sign 1.
// Any other shape prints with a '?' so that a mismatch with the reference shows. At most 16 digits
// are printed, so a wild ndigits never reads past them.
std::string describe(const decimal_t &d) {
    if (d.sign == -1) return d.ndigits == 0 && d.exponent == 0 ? "NULL" : "NULL?";
    if (d.ndigits == 0) return d.exponent == -64 && d.sign == 1 ? "0" : "0?";
    std::string s = d.sign == 0 ? "-[" : "[";
    for (int i = 0; i < d.ndigits && i < 16; ++i) {
        if (i > 0) s += ' ';
        s += std::to_string(d.digits[i]);
    }
    return s + "]e" + std::to_string(d.exponent);
}

// The record the normaliser must produce: half up at 16 digits, trailing
// zero digits dropped, the exponent clamped with its error.
Expected rounded(const Exact &e) {
    // Zero skips the digit work because digits100 of zero is {0}, not empty.
    if (e.mantissa.zero()) return {"0", 0};
    std::vector<int> digits = e.mantissa.digits100();
    int exponent = e.power + static_cast<int>(digits.size());
    if (digits.size() > 16) {
        const int drop = static_cast<int>(digits.size()) - 16;
        const Big unit = Big::pow100(drop);
        // Keeps the top 16 digits as q and rounds half up: r + r >= unit means the dropped part is
        // at least half a unit. For 2/3 the 17th digit is 66, so the 16th digit, 66, becomes 67.
        auto [q, r] = divmod(e.mantissa, unit);
        if (cmp(r + r, unit) >= 0) q = q + Big(1);
        digits = q.digits100();
        // Only a carry out of sixteen 99s reaches here. q is then 1 followed by sixteen 00s, so
        // cutting it to 16 digits keeps the value once the exponent rises by one.
        if (digits.size() > 16) {
            digits.resize(16);
            ++exponent;
        }
    }
    while (digits.back() == 0) digits.pop_back();
    int rc = 0;
    // Out-of-range exponents are clamped while the digits are kept, which is why 1e100 * 1e100 is
    // expected as "[1]e63" with TW_E_OVERFLOW.
    if (exponent < -64) {
        exponent = -64;
        rc = TW_E_UNDERFLOW;
    } else if (exponent > 62) {
        exponent = 63;
        rc = TW_E_OVERFLOW;
    }
    std::string s = e.negative ? "-[" : "[";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0) s += ' ';
        s += std::to_string(digits[i]);
    }
    return {s + "]e" + std::to_string(exponent), rc};
}

int compare_exact_magnitudes(const Exact &a, const Exact &b) {
    // If either operand is zero, the result is 1, -1 or 0 according to which side is nonzero.
    // Otherwise both mantissas are scaled to the smaller power before the big-integer comparison.
    if (a.mantissa.zero() || b.mantissa.zero()) return !a.mantissa.zero() - !b.mantissa.zero();
    const int p = std::min(a.power, b.power);
    return cmp(a.mantissa * Big::pow100(a.power - p), b.mantissa * Big::pow100(b.power - p));
}

// Subtraction is addition with b's sign flipped. After the swap, a has the larger magnitude, so
// the magnitude difference is never negative and the result takes a's sign.
Expected reference_sum(const decimal_t &x, const decimal_t &y, bool subtract) {
    if (x.sign == -1 || y.sign == -1) return {"NULL", 0};
    Exact a = exact_of(x);
    Exact b = exact_of(y);
    if (subtract) b.negative = !b.negative;
    if (compare_exact_magnitudes(a, b) < 0) std::swap(a, b);
    // Only a pair of zero operands reaches this line, since a is the larger.
    if (a.mantissa.zero()) return {"0", 0};
    // Digits of b below the 17th position of a's are dropped.
    const int floor_power = exponent_of(a) - 17;
    // This truncates rather than rounds. For 1 + 1e-40, a's exponent is 1, so floor_power is -16,
    // and b = 1 * 100^-20 divided by 100^4 becomes zero, leaving exactly 1.
    if (!b.mantissa.zero() && b.power < floor_power) {
        b.mantissa = divmod(b.mantissa, Big::pow100(floor_power - b.power)).first;
        b.power = floor_power;
    }
    const int p = std::min(a.power, b.power);
    const Big am = a.mantissa * Big::pow100(a.power - p);
    const Big bm = b.mantissa * Big::pow100(b.power - p);
    Exact r;
    r.power = p;
    r.negative = a.negative;
    // Truncating b only makes it smaller, so am >= bm still holds for the subtraction.
    r.mantissa = a.negative == b.negative ? am + bm : am - bm;
    // An exact cancellation, such as 2.5 + -2.5, gives an unsigned zero.
    if (r.mantissa.zero()) r.negative = false;
    return rounded(r);
}

Expected reference_product(const decimal_t &x, const decimal_t &y) {
    if (x.sign == -1 || y.sign == -1) return {"NULL", 0};
    const Exact a = exact_of(x);
    const Exact b = exact_of(y);
    Exact r;
    r.mantissa = a.mantissa * b.mantissa;
    r.power = a.power + b.power;
    // A zero product never carries a minus sign.
    r.negative = a.negative != b.negative && !r.mantissa.zero();
    return rounded(r);
}

Expected reference_quotient(const decimal_t &x, const decimal_t &y) {
    if (x.sign == -1 || y.sign == -1) return {"NULL", 0};
    const Exact a = exact_of(x);
    const Exact b = exact_of(y);
    // Dividing by zero yields the zero record with TW_E_DIVZERO. NULL operands were handled first,
    // so NULL takes precedence over division by zero.
    if (b.mantissa.zero()) return {"0", TW_E_DIVZERO};
    // Enough quotient digits that the floor decides the half-up rounding.
    constexpr int kScale = 40;
    Exact r;
    // For 1 / 3, 100^40 / 3 floors to forty digits of 33 at power -40, which is exponent 0, and
    // rounding keeps sixteen 33s.
    r.mantissa = divmod(a.mantissa * Big::pow100(kScale), b.mantissa).first;
    r.power = a.power - b.power - kScale;
    r.negative = a.negative != b.negative && !r.mantissa.zero();
    return rounded(r);
}

// ---- Operands --------------------------------------------------------------------------

decimal_t make(int sign, int exponent, const std::vector<int> &digits) {
    // Writes the record exactly as given, with no normalising or checks, so tests can build
    // records that no library function would write. Digit places past the vector stay zero from
    // d{}.
    decimal_t d{};
    d.sign = static_cast<int16_t>(sign);
    d.exponent = static_cast<int16_t>(exponent);
    d.ndigits = static_cast<int16_t>(digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) d.digits[i] = static_cast<unsigned char>(digits[i]);
    return d;
}

decimal_t parse(const char *text) {
    decimal_t d{};
    // A failed parse is recorded as a non-fatal failure, and the record is still returned.
    EXPECT_EQ(deccvasc(text, static_cast<int>(std::strlen(text)), &d), 0) << text;
    return d;
}

// Random normal-form operands, biased towards the awkward: full 16-digit
// values, runs of 99 and 0, nearby exponents, and copies of the other
// operand nudged in its last digit.
class Operands {
  public:
    explicit Operands(uint32_t seed) : rng_(seed) {}
    decimal_t next(int min_exp, int max_exp) {
        // Kinds 0-3 (four in ten) give full 16-digit values, kind 4 gives all 99s, kind 5 a mix of
        // 0 and 99, and the rest give uniform digits of a random count.
        std::uniform_int_distribution<int> kind(0, 9);
        std::uniform_int_distribution<int> count(1, 16);
        std::uniform_int_distribution<int> digit(0, 99);
        std::uniform_int_distribution<int> exponent(min_exp, max_exp);
        const int k = kind(rng_);
        const int n = k < 4 ? 16 : count(rng_);
        std::vector<int> digits(static_cast<std::size_t>(n));
        for (int &v : digits) {
            if (k == 4) {
                v = 99;
            } else if (k == 5) {
                v = digit(rng_) < 50 ? 0 : 99;
            } else {
                v = digit(rng_);
            }
        }
        // Forces a nonzero first and last digit so the record is in normal form; 1 + v % 99 lies
        // in 1..99.
        if (digits.front() == 0) digits.front() = 1 + digit(rng_) % 99;
        if (digits.back() == 0) digits.back() = 1 + digit(rng_) % 99;
        // Sign 0 (negative) or 1, with equal odds.
        return make(digit(rng_) < 50 ? 0 : 1, exponent(rng_), digits);
    }
    // y close to x: equal, or one unit off in a digit near the end.
    decimal_t near(const decimal_t &x) {
        decimal_t y = x;
        std::uniform_int_distribution<int> pick(0, 3);
        const int p = pick(rng_);
        if (p == 0) return y;
        // Only the last digit changes, which keeps the record normal: the increment stops at 99
        // and the decrement stops at 1, so the last digit never becomes 0.
        const int at = y.ndigits - 1;
        if (p == 1 && y.digits[at] < 99) ++y.digits[at];
        if (p == 2 && y.digits[at] > 1) --y.digits[at];
        // 1 - sign swaps 0 and 1, giving -x, so that sums cancel fully.
        if (p == 3) y.sign = static_cast<int16_t>(1 - y.sign);
        return y;
    }
    // Lets a test draw its own values from the same seeded stream, so a run stays reproducible.
    std::mt19937 &rng() { return rng_; }

  private:
    std::mt19937 rng_;
};

void check_all(const decimal_t &x, const decimal_t &y) {
    // ASSERTs here return only from check_all, which is why callers test HasFatalFailure after
    // each call.
    const std::string operands = describe(x) + " , " + describe(y);
    decimal_t r{};
    Expected e = reference_sum(x, y, false);
    int rc = decadd(&x, &y, &r);
    ASSERT_EQ(describe(r), e.text) << "add " << operands;
    ASSERT_EQ(rc, e.rc) << "add " << operands;
    e = reference_sum(x, y, true);
    rc = decsub(&x, &y, &r);
    ASSERT_EQ(describe(r), e.text) << "sub " << operands;
    ASSERT_EQ(rc, e.rc) << "sub " << operands;
    e = reference_product(x, y);
    rc = decmul(&x, &y, &r);
    ASSERT_EQ(describe(r), e.text) << "mul " << operands;
    ASSERT_EQ(rc, e.rc) << "mul " << operands;
    e = reference_quotient(x, y);
    rc = decdiv(&x, &y, &r);
    ASSERT_EQ(describe(r), e.text) << "div " << operands;
    ASSERT_EQ(rc, e.rc) << "div " << operands;
}

// ---- Tests ------------------------------------------------------------------------------

TEST(DecimalArith, DocumentedCases) {
    struct Case {
        char op;
        const char *x;
        const char *y;
        const char *expected;
        int rc;
    };
    // Worked values: 99 * 99 = 9801 is digits {98, 1} at exponent 2. Thirty-two nines plus 1 is
    // 10^32 = 100^16, so the sum is "[1]e17". In 1 - 1e-32, 100^-16 stays inside the window, while
    // 1e-33 = 10 * 100^-17 truncates to nothing.
    const Case cases[] = {
        {'+', "2.5", "-2.5", "0", 0},
        {'-', "2.5", "2.5", "0", 0},
        {'+', "1", "1e-40", "[1]e1", 0},  // outside the 17-digit window
        {'*', "99", "99", "[98 1]e2", 0},
        {'/', "1", "3", "[33 33 33 33 33 33 33 33 33 33 33 33 33 33 33 33]e0", 0},
        {'/', "2", "3", "[66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 67]e0", 0},
        {'*', "1e100", "1e100", "[1]e63", TW_E_OVERFLOW},
        {'*', "1e-100", "1e-100", "[1]e-64", TW_E_UNDERFLOW},
        {'/', "-6", "3", "-[2]e1", 0},
        {'*', "-6", "-3", "[18]e1", 0},
        {'/', "5", "0", "0", TW_E_DIVZERO},
        {'/', "0", "5", "0", 0},
        {'-', "1", "1e-32", "[99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99]e0", 0},
        {'-', "1", "1e-33", "[1]e1", 0},
        {'+', "99999999999999999999999999999999", "1", "[1]e17", 0},
        {'-', "0", "7", "-[7]e1", 0},
    };
    for (const Case &c : cases) {
        const decimal_t x = parse(c.x);
        const decimal_t y = parse(c.y);
        decimal_t r{};
        int rc = 0;
        // Any op other than '+', '-' or '*' is treated as division.
        switch (c.op) {
            case '+':
                rc = decadd(&x, &y, &r);
                break;
            case '-':
                rc = decsub(&x, &y, &r);
                break;
            case '*':
                rc = decmul(&x, &y, &r);
                break;
            default:
                rc = decdiv(&x, &y, &r);
                break;
        }
        EXPECT_EQ(describe(r), c.expected) << c.x << ' ' << c.op << ' ' << c.y;
        EXPECT_EQ(rc, c.rc) << c.x << ' ' << c.op << ' ' << c.y;
    }
}

TEST(DecimalArith, NullOperandsGiveNullBeforeAnyOtherCheck) {
    decimal_t null{};
    null.sign = -1;
    const decimal_t one = parse("1");
    const decimal_t zero = parse("0");
    // r starts as 7 so the test shows that the NULL result overwrites it. NULL divided by zero
    // returns 0, not TW_E_DIVZERO.
    decimal_t r = parse("7");
    EXPECT_EQ(decadd(&one, &null, &r), 0);
    EXPECT_EQ(describe(r), "NULL");
    r = parse("7");
    EXPECT_EQ(decdiv(&null, &zero, &r), 0);
    EXPECT_EQ(describe(r), "NULL");
    r = parse("7");
    EXPECT_EQ(decmul(&zero, &null, &r), 0);
    EXPECT_EQ(describe(r), "NULL");
    r = parse("7");
    EXPECT_EQ(decsub(&null, &null, &r), 0);
    EXPECT_EQ(describe(r), "NULL");
}

TEST(DecimalArith, RandomOperandsMatchTheReference) {
    // A fixed seed keeps failures reproducible. Every fifth y is a near copy of x, to force
    // cancellation and equal magnitudes.
    Operands ops(20240601);
    for (int k = 0; k < 4000; ++k) {
        const decimal_t x = ops.next(-8, 8);
        const decimal_t y = k % 5 == 0 ? ops.near(x) : ops.next(-8, 8);
        check_all(x, y);
        if (HasFatalFailure()) return;
    }
}

TEST(DecimalArith, WindowsAtEveryShift) {
    // The smaller operand slides through and past the 17-digit window.
    Operands ops(99);
    for (int shift = 0; shift <= 20; ++shift) {
        for (int k = 0; k < 60; ++k) {
            // x's top digit sits at exponent 3 and y's at 3 - shift, so from shift 17 on y's
            // digits begin below x's 17-digit window. Both orders are checked, so y is also tried
            // as the larger operand.
            const decimal_t x = ops.next(3, 3);
            decimal_t y = ops.next(3 - shift, 3 - shift);
            check_all(x, y);
            if (HasFatalFailure()) return;
            check_all(y, x);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(DecimalArith, ExponentLimitsMatchTheReference) {
    Operands ops(7);
    for (int k = 0; k < 2000; ++k) {
        const decimal_t x = ops.next(-64, 62);
        // Even k pair two values from anywhere in the range. Odd k pair x with a y near the top
        // (55..62) or the bottom (-64..-57), so that products and quotients cross the limits.
        const decimal_t y = k % 2 == 0 ? ops.next(-64, 62) : ops.next(k % 4 == 1 ? 55 : -64, k % 4 == 1 ? 62 : -57);
        check_all(x, y);
        if (HasFatalFailure()) return;
    }
}

TEST(DecimalArith, CarriesThroughNines) {
    // Sixteen 99s at exponent 0 equal 1 - 100^-16.
    const decimal_t nines = make(1, 0, std::vector<int>(16, 99));
    const decimal_t tiny_units = make(1, -15, {1});    // one unit of the 16th digit
    const decimal_t tiny_half = make(1, -16, {50});    // half a unit: in the window
    const decimal_t tiny_below = make(1, -16, {49, 99});
    for (const decimal_t *y : {&tiny_units, &tiny_half, &tiny_below}) {
        check_all(nines, *y);
        if (HasFatalFailure()) return;
    }
    decimal_t r{};
    // Adding half a unit gives seventeen digits ending in 50, which rounds up through all the 99s
    // to exactly 1.
    EXPECT_EQ(decadd(&nines, &tiny_half, &r), 0);
    EXPECT_EQ(describe(r), "[1]e1");
    // [49 99]e-16 is truncated to its 49 at the 17th place, which rounds down and leaves the nines
    // unchanged.
    EXPECT_EQ(decadd(&nines, &tiny_below, &r), 0);
    EXPECT_EQ(describe(r), describe(nines));
}

TEST(DecimalArith, SumsAgreeWithTheGeneralWay) {
    // Sums of common operands take a shorter way than the general one; both
    // must give the same record and status for every operand pair, at every
    // shift, count, sign and carry, with junk beyond ndigits, and for
    // exponents, signs, digits and counts no library function writes.
    namespace detail = tarnwick::types::detail;
    Operands ops(4242);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> spread(0, 20);
    for (int k = 0; k < 200000; ++k) {
        // Every seventh pair sits near exponent 60 or -60, so that sums can overflow or underflow.
        const int base = k % 7 == 0 ? (k % 2 == 0 ? 60 : -60) : 0;
        decimal_t x = ops.next(base - 2, base + 2);
        const int shift = spread(ops.rng());
        // A shift of up to 20 places y partly or wholly outside x's window.
        decimal_t y = k % 6 == 0 ? ops.near(x) : ops.next(x.exponent - shift, x.exponent - shift);
        if (k % 3 == 0) {
            // Fills the digit places past ndigits with random bytes, which both ways of summing
            // must ignore.
            for (int i = x.ndigits; i < 16; ++i) x.digits[i] = static_cast<unsigned char>(byte(ops.rng()));
            for (int i = y.ndigits; i < 16; ++i) y.digits[i] = static_cast<unsigned char>(byte(ops.rng()));
        }
        if (k % 11 == 0) {
            // Hand-made records: an exponent far outside the range, or a
            // positive sign other than 1.
            static constexpr int16_t kWild[] = {-32768, -1000, -65, 63, 64, 1000, 32767};
            // Cycles through the wild exponents; even k also give y the negated exponent.
            x.exponent = kWild[static_cast<std::size_t>(k / 11) % std::size(kWild)];
            if (k % 2 == 0) y.exponent = static_cast<int16_t>(-x.exponent);
        } else if (k % 13 == 0) {
            x.sign = 2;
        } else if (k % 17 == 0) {
            // Records no library function writes: a digit in use above 99
            // at any place, a first digit 0, or a count out of range.
            const int place = std::uniform_int_distribution<int>(0, x.ndigits - 1)(ops.rng());
            static constexpr int16_t kCounts[] = {0, 17, -1, 300};
            switch ((k / 17) % 4) {
                case 0: x.digits[place] = static_cast<unsigned char>(100 + byte(ops.rng()) % 156); break;
                case 1: x.digits[place] = 100; break;
                case 2: x.digits[0] = 0; break;
                default: x.ndigits = kCounts[static_cast<std::size_t>(k / 68) % std::size(kCounts)]; break;
            }
        }
        // Odd k swap x and y, so each kind of hand-made record is tried as either operand.
        if (k % 2 == 1) std::swap(x, y);
        const std::string operands = describe(x) + " , " + describe(y);
        decimal_t fast{};
        decimal_t general{};
        // Each pair runs as both add and subtract. The records fast and general are reused, so
        // each call must write its whole result.
        for (const bool sub : {false, true}) {
            const int rc_fast = sub ? decsub(&x, &y, &fast) : decadd(&x, &y, &fast);
            const auto rc_general = detail::sum_by_words(x, y, general, sub);
            ASSERT_EQ(describe(fast), describe(general)) << (sub ? "sub " : "add ") << operands;
            ASSERT_EQ(rc_fast, static_cast<int>(rc_general)) << operands;
            // decadsb, with the flag 0 or 1, is checked against its own general core on the same
            // operands.
            const int rc_core = decadsb(&x, &y, &fast, sub ? 1 : 0);
            const auto rc_core_general = detail::add_sub_core_by_words(x, y, general, sub);
            ASSERT_EQ(describe(fast), describe(general)) << (sub ? "decadsb sub " : "decadsb add ") << operands;
            ASSERT_EQ(rc_core, static_cast<int>(rc_core_general)) << operands;
        }
    }
    // Differences whose first digit cancels while the digit beyond the 16th
    // would round up through 99s, and rounding that carries out of sixteen
    // 99s, against the reference.
    const decimal_t nines = make(1, 1, std::vector<int>(16, 99));
    const std::pair<const char *, const char *> cancelling[] = {{"1", "3e-31"}, {"1", "7e-31"}, {"100", "1e-29"}};
    for (const auto &[a, b] : cancelling) {
        check_all(parse(a), parse(b));
        if (HasFatalFailure()) return;
    }
    // nines here is 100 - 100^-15, and d17 * 100^-16 lands exactly on its 17th digit position, so
    // 49 and 50 fall on either side of the half-up line, for both signs.
    for (int d17 : {1, 49, 50, 99}) {
        check_all(nines, make(1, -15, {d17}));
        if (HasFatalFailure()) return;
        check_all(nines, make(0, -15, {d17}));
        if (HasFatalFailure()) return;
    }
}

TEST(DecimalArith, ResultMayBeAnOperand) {
    Operands ops(5);
    for (int k = 0; k < 500; ++k) {
        const decimal_t x = ops.next(-5, 5);
        const decimal_t y = ops.next(-5, 5);
        using Op = int (*)(const decimal_t *, const decimal_t *, decimal_t *);
        // Each op first runs into a separate record. It then reruns with the output aliasing the
        // first operand, the second, and both, and must give the same record and status each time.
        for (Op op : {Op(decadd), Op(decsub), Op(decmul), Op(decdiv)}) {
            decimal_t want{};
            const int rc = op(&x, &y, &want);
            decimal_t a = x;
            EXPECT_EQ(op(&a, &y, &a), rc);
            EXPECT_EQ(describe(a), describe(want));
            decimal_t b = y;
            EXPECT_EQ(op(&x, &b, &b), rc);
            EXPECT_EQ(describe(b), describe(want));
            decimal_t s = x;
            decimal_t self{};
            const int rc_self = op(&x, &x, &self);
            EXPECT_EQ(op(&s, &s, &s), rc_self);
            EXPECT_EQ(describe(s), describe(self));
        }
    }
}

TEST(DecimalArith, DecadsbAddsOrSubtractsMagnitudes) {
    const decimal_t a = parse("-10");
    const decimal_t b = parse("3");
    decimal_t r{};
    // With flag 1, |-10| - |3| = 7 and takes a's minus sign. With flag 0 the magnitudes add to 13.
    EXPECT_EQ(decadsb(&a, &b, &r, 1), 0);
    EXPECT_EQ(describe(r), "-[7]e1");
    EXPECT_EQ(decadsb(&a, &b, &r, 0), 0);
    EXPECT_EQ(describe(r), "-[13]e1");
    // Magnitudes with a's sign: a smaller a still gives the true difference.
    EXPECT_EQ(decadsb(&b, &a, &r, 1), 0);
    EXPECT_EQ(describe(r), "-[7]e1");
    EXPECT_EQ(decadsb(&b, &a, &r, 0), 0);
    EXPECT_EQ(describe(r), "[13]e1");
}

TEST(DecimalArith, UnusableOperandsAreRejected) {
    decimal_t bad = parse("12");
    // 150 is not a base-100 digit, so the operand is rejected with TW_E_NOTNUMBER, and r becomes
    // the zero record.
    bad.digits[0] = 150;
    const decimal_t one = parse("1");
    decimal_t r = parse("7");
    EXPECT_EQ(decadd(&bad, &one, &r), TW_E_NOTNUMBER);
    EXPECT_EQ(describe(r), "0");
    EXPECT_EQ(decdiv(&one, &bad, &r), TW_E_NOTNUMBER);
    EXPECT_EQ(decmul(&bad, &bad, &r), TW_E_NOTNUMBER);
    // Hand-made records with leading zero digits or a wild count still work.
    decimal_t padded = make(1, 2, {0, 12});
    decimal_t wide = parse("12");
    wide.ndigits = 300;
    std::memset(wide.digits + 1, 0, 15);
    EXPECT_EQ(decadd(&padded, &wide, &r), 0);
    EXPECT_EQ(describe(r), "[24]e1");
}

}  // namespace
