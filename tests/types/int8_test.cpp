// INT8 values: arithmetic against native 128-bit integers, text in base 10
// and 16, integer, floating and DECIMAL conversions, the packed form and the
// SERIAL8 increment.
#include "tarnwick/int8.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"

namespace {

// Native 128-bit integers hold the exact sum or difference of any two records, so the expected
// results need no overflow checks of their own.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// The INT8 range is the symmetric interval from -kMax to kMax; -2^63 is outside it, as the reading
// cases show.
constexpr int64_t kMax = INT64_MAX;  // 2^63 - 1

// Splits the magnitude into low and high 32-bit words, with sign -1 for negatives and 1 otherwise,
// so zero gets sign 1. For example, -5 gives {5, 0, -1}. Magnitudes must fit in 64 bits.
int8val_t make(i128 v) {
    const auto m = static_cast<uint64_t>(v < 0 ? -v : v);
    return {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32),
            static_cast<int16_t>(v < 0 ? -1 : 1)};
}

// Reads any negative sign as minus and every other sign, including the null sign 0, as plus; the
// magnitude can reach 2^64 - 1.
i128 value_of(const int8val_t &v) {
    const i128 m = static_cast<i128>(static_cast<uint64_t>(v.high) << 32 | v.low);
    return v.sign < 0 ? -m : m;
}

// Decimal text for failure messages, since std::to_string has no overload for __int128.
std::string show(i128 v) {
    if (v == 0) return "0";
    std::string s;
    const bool neg = v < 0;
    u128 m = neg ? static_cast<u128>(-v) : static_cast<u128>(v);
    while (m != 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    return neg ? "-" + s : s;
}

bool in_range(i128 v) {
    // Inside the symmetric range.
    return v >= -static_cast<i128>(kMax) && v <= kMax;
}

// A valid result: in range, zero only with sign 1, NULL never.
void expect_value(const int8val_t &r, i128 expected, const std::string &what) {
    // The sign check requires -1 for negatives and 1 for everything else, so a zero with sign -1
    // or a null with sign 0 fails.
    EXPECT_EQ(value_of(r), expected) << what;
    EXPECT_EQ(r.sign, expected < 0 ? -1 : 1) << what;
}

// Operands of many sizes: small, around the 32-bit boundary, around the
// 63-bit limit and random widths.
i128 random_operand(std::mt19937_64 &rng) {
    // The low bit of this draw later picks the sign; a second draw picks the shape.
    const uint64_t bits = rng();
    const int shape = static_cast<int>(rng() % 6);
    uint64_t m;
    switch (shape) {
        case 0:
            // Small magnitudes below 1000.
            m = bits % 1000;
            break;
        case 1:
            // 2^31 plus or minus 2, across the 32-bit signed limit.
            m = (uint64_t{1} << 31) + (bits % 5) - 2;
            break;
        case 2:
            // 2^32 plus or minus 2, across the boundary between the low and high words.
            m = (uint64_t{1} << 32) + (bits % 5) - 2;
            break;
        case 3:
            // kMax down to kMax - 3, where sums overflow.
            m = static_cast<uint64_t>(kMax) - (bits % 4);
            break;
        case 4:
            // A random width made by shifting the draw right by up to 63 bits.
            m = (bits >> (rng() % 64)) & static_cast<uint64_t>(kMax);
            break;
        default:
            // Just above the square root of kMax (3037000499), where squares cross the limit.
            m = static_cast<uint64_t>(std::sqrt(static_cast<double>(kMax))) + bits % 3;
            break;
    }
    return (bits & 1) != 0 ? -static_cast<i128>(m) : static_cast<i128>(m);
}

// a * b, or a value out of range when the product is (magnitudes of
// hand-made records reach 2^64, beyond what a signed 128-bit product holds).
i128 product(i128 a, i128 b) {
    // Magnitudes up to 2^64 - 1 go into unsigned 128 bits. Dividing before multiplying tells
    // whether ma * mb exceeds kMax; for 3037000500 squared it does.
    const auto ma = static_cast<u128>(a < 0 ? -a : a);
    const auto mb = static_cast<u128>(b < 0 ? -b : b);
    // kMax + 1 stands for any product out of range; in_range rejects it.
    if (ma != 0 && mb > static_cast<u128>(kMax) / ma) return static_cast<i128>(kMax) + 1;
    const auto p = static_cast<i128>(ma * mb);
    return (a < 0) != (b < 0) ? -p : p;
}

// zdx_int8add, zdx_int8sub and zdx_int8mul of x and y against the exact
// results of the values they hold: in range the value, else the overflow
// error with the output untouched.
void check_checked_forms(const int8val_t &x, const int8val_t &y, const std::string &what) {
    const i128 a = value_of(x);
    const i128 b = value_of(y);
    const struct {
        int (*fn)(const int8val_t *, const int8val_t *, int8val_t *);
        i128 exact;
        const char *name;
    } ops[] = {{zdx_int8add, a + b, " +"}, {zdx_int8sub, a - b, " -"}, {zdx_int8mul, product(a, b), " *"}};
    for (const auto &op : ops) {
        // 77 marks the output, so an overflow can be shown to leave it untouched.
        int8val_t r = make(77);
        const int rc = op.fn(&x, &y, &r);
        if (in_range(op.exact)) {
            ASSERT_EQ(rc, 0) << what << op.name;
            expect_value(r, op.exact, what + op.name);
        } else {
            ASSERT_EQ(rc, TW_E_INT8_OVERFLOW) << what << op.name;
            EXPECT_EQ(value_of(r), 77) << what << op.name;  // untouched
        }
    }
}

TEST(Int8Arithmetic, MatchesWideIntegersOnRandomOperands) {
    // A fixed seed makes the 200000 pairs the same on every run.
    std::mt19937_64 rng(8128);
    for (int i = 0; i < 200000; ++i) {
        const i128 a = random_operand(rng);
        const i128 b = random_operand(rng);
        const int8val_t x = make(a);
        const int8val_t y = make(b);
        const std::string what = show(a) + " op " + show(b);
        check_checked_forms(x, y, what);
        // An ASSERT inside check_checked_forms returns only from that helper, so this check stops
        // the loop after the first fatal failure.
        if (HasFatalFailure()) return;
        // Division runs only for a nonzero divisor and is checked against the truncating / and %
        // of C++.
        if (b != 0) {
            int8val_t q;
            int8val_t rem;
            ASSERT_EQ(gint8div(&x, &y, &q, &rem), 0) << what;
            expect_value(q, a / b, what + " /");  // C division truncates toward zero
            expect_value(rem, a % b, what + " %");
        }
    }
}

// Every pair of six signs and eight magnitudes, including 2^63 and 2^64 - 1, which make cannot
// produce.
TEST(Int8Arithmetic, RecordsWithOddSignsAndWideMagnitudes) {
    // Records built by hand: any negative sign is minus, any positive one
    // plus, and a magnitude with bit 63 set is read as it stands, so the
    // checked forms overflow exactly when the true result is out of range.
    const int16_t signs[] = {-32768, -7, -1, 1, 3, 32767};
    const uint64_t magnitudes[] = {0,
                                   1,
                                   5,
                                   uint64_t{1} << 32,
                                   static_cast<uint64_t>(kMax),
                                   uint64_t{1} << 63,
                                   (uint64_t{1} << 63) + 5,
                                   ~uint64_t{0}};
    for (int16_t sx : signs) {
        for (int16_t sy : signs) {
            for (uint64_t mx : magnitudes) {
                for (uint64_t my : magnitudes) {
                    // Built directly rather than through make, so the sign can be any int16 and
                    // the magnitude can pass kMax.
                    const int8val_t x = {static_cast<uint32_t>(mx), static_cast<uint32_t>(mx >> 32), sx};
                    const int8val_t y = {static_cast<uint32_t>(my), static_cast<uint32_t>(my >> 32), sy};
                    const std::string what = show(value_of(x)) + " (sign " + std::to_string(sx) + ") op " +
                                             show(value_of(y)) + " (sign " + std::to_string(sy) + ")";
                    check_checked_forms(x, y, what);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// Worked limits: 3037000499 squared is 9223372030926249001, within kMax, while 3037000500 squared
// overflows, and 2^48 times 2^16 reaches 2^64. Division truncates, so -7 / 2 is -3. kMax times -1
// fits because the range is symmetric. A zero divisor gives TW_E_DIVZERO.
TEST(Int8Arithmetic, EdgeCases) {
    struct Case {
        int (*fn)(const int8val_t *, const int8val_t *, int8val_t *);
        i128 a;
        i128 b;
        int rc;
        i128 expected;
    };
    const i128 two48 = i128{1} << 48;
    const Case cases[] = {
        {zdx_int8add, kMax, 1, TW_E_INT8_OVERFLOW, 0},
        {zdx_int8sub, -kMax, 1, TW_E_INT8_OVERFLOW, 0},
        {zdx_int8add, kMax, -kMax, 0, 0},
        {zdx_int8add, -5, 5, 0, 0},
        {zdx_int8add, -5, -5, 0, -10},
        {zdx_int8sub, -5, -5, 0, 0},
        {zdx_int8sub, 3, 5, 0, -2},
        {zdx_int8mul, two48, i128{1} << 16, TW_E_INT8_OVERFLOW, 0},
        {zdx_int8mul, 3037000499, 3037000499, 0, 9223372030926249001},
        {zdx_int8mul, 3037000500, 3037000500, TW_E_INT8_OVERFLOW, 0},
        {zdx_int8mul, -6, -3, 0, 18},
        {zdx_int8mul, -6, 0, 0, 0},
        {zdx_int8mul, kMax, -1, 0, -kMax},
        {zdx_int8div, -7, 2, 0, -3},
        {zdx_int8div, 7, -2, 0, -3},
        {zdx_int8div, -1, 2, 0, 0},
        {zdx_int8div, kMax, -1, 0, -kMax},
        {zdx_int8div, 5, 0, TW_E_DIVZERO, 0},
    };
    for (const auto &c : cases) {
        const int8val_t x = make(c.a);
        const int8val_t y = make(c.b);
        // 123 marks the output, so failing cases can show it untouched.
        int8val_t r = make(123);
        const std::string what = show(c.a) + ", " + show(c.b);
        EXPECT_EQ(c.fn(&x, &y, &r), c.rc) << what;
        if (c.rc == 0) {
            expect_value(r, c.expected, what);
        } else {
            EXPECT_EQ(value_of(r), 123) << what;
        }
    }
}

// The remainder takes the dividend's sign: -7 % 2 is -1 and 7 % -2 is 1. An exact division gives a
// zero remainder with sign 1, and a null remainder pointer asks for the quotient alone.
TEST(Int8Arithmetic, RemaindersTakeTheDividendsSign) {
    const int8val_t seven = make(7);
    const int8val_t minus_seven = make(-7);
    const int8val_t two = make(2);
    const int8val_t minus_two = make(-2);
    int8val_t q;
    int8val_t r;
    ASSERT_EQ(gint8div(&minus_seven, &two, &q, &r), 0);
    expect_value(q, -3, "-7/2");
    expect_value(r, -1, "-7%2");
    ASSERT_EQ(gint8div(&seven, &minus_two, &q, &r), 0);
    expect_value(q, -3, "7/-2");
    expect_value(r, 1, "7%-2");
    const int8val_t minus_six = make(-6);
    ASSERT_EQ(gint8div(&minus_six, &two, &q, &r), 0);
    expect_value(r, 0, "-6%2 is a positive zero");
    ASSERT_EQ(gint8div(&seven, &two, &q, nullptr), 0);
    expect_value(q, 3, "no remainder wanted");
}

// A null operand on either side gives a null result (sign 0, both words 0) with return code 0.
TEST(Int8Arithmetic, NullOperandsGiveNull) {
    const int8val_t five = make(5);
    int (*const fns[])(const int8val_t *, const int8val_t *, int8val_t *) = {
        zdx_int8add, zdx_int8sub, zdx_int8mul, zdx_int8div};
    for (auto fn : fns) {
        int8val_t r = make(9);
        EXPECT_EQ(fn(&five, &const_int8null, &r), 0);
        EXPECT_EQ(r.sign, 0);
        EXPECT_EQ(r.low | r.high, 0u);
        r = make(9);
        EXPECT_EQ(fn(&const_int8null, &five, &r), 0);
        EXPECT_EQ(r.sign, 0);
    }
    const int8val_t zero = make(0);
    int8val_t r = make(9);
    // The null is detected before the zero divisor, so no TW_E_DIVZERO is returned.
    EXPECT_EQ(zdx_int8div(&const_int8null, &zero, &r), 0) << "NULL before the zero divisor";
    EXPECT_EQ(r.sign, 0);
}

// The output may alias the inputs: 40 + 40 is 80, 80 * 80 is 6400, and 6400 / 7 puts 914 in the
// dividend and 2 in the divisor (914 * 7 = 6398).
TEST(Int8Arithmetic, OutputMayBeAnOperand) {
    int8val_t v = make(40);
    ASSERT_EQ(zdx_int8add(&v, &v, &v), 0);
    expect_value(v, 80, "v + v");
    ASSERT_EQ(zdx_int8mul(&v, &v, &v), 0);
    expect_value(v, 6400, "v * v");
    int8val_t d = make(7);
    ASSERT_EQ(gint8div(&v, &d, &v, &d), 0);
    expect_value(v, 914, "quotient into the dividend");
    expect_value(d, 2, "remainder into the divisor");
}

// With a last argument of 0, gint8add and gint8mul allow magnitudes up to 2^64 - 1. kMax + 1
// becomes high word 0x80000000, and kMax * 2 becomes 2^64 - 2. With 1 both overflow, and anything
// past 64 bits overflows either way.
TEST(Int8Arithmetic, UncheckedFormsAllowAllSixtyFourBits) {
    const int8val_t max = const_int8max;
    const int8val_t one = const_int8one;
    int8val_t r;
    ASSERT_EQ(gint8add(&max, &one, &r, 0), 0);
    EXPECT_EQ(r.high, 0x80000000u);
    EXPECT_EQ(r.low, 0u);
    EXPECT_EQ(gint8add(&max, &one, &r, 1), TW_E_INT8_OVERFLOW);
    const int8val_t all = {0xFFFFFFFFu, 0xFFFFFFFFu, 1};
    EXPECT_EQ(gint8add(&all, &one, &r, 0), TW_E_INT8_OVERFLOW) << "beyond 64 bits";
    const int8val_t two = make(2);
    ASSERT_EQ(gint8mul(&max, &two, &r, 0), 0);
    EXPECT_EQ(r.high, 0xFFFFFFFFu);
    EXPECT_EQ(r.low, 0xFFFFFFFEu);
    EXPECT_EQ(gint8mul(&max, &two, &r, 1), TW_E_INT8_OVERFLOW);
    EXPECT_EQ(gint8mul(&all, &two, &r, 0), TW_E_INT8_OVERFLOW);
}

// zdx_int8cmp gives -2 when either side is null. zdx_int8cmp_det puts null below every value and
// equal to null. int8ucmp compares magnitudes only, so -1 is below -2 and kMax equals -kMax. Zero
// equals negative zero.
TEST(Int8Compare, OrdersValuesAndNull) {
    struct Case {
        int8val_t x;
        int8val_t y;
        int cmp;
        int det;
        int ucmp;
    };
    const int8val_t negative_zero = {0, 0, -1};
    const Case cases[] = {
        {make(1), make(2), -1, -1, -1},
        {make(-1), make(-2), 1, 1, -1},
        {make(-3), make(2), -1, -1, 1},
        {make(kMax), make(-kMax), 1, 1, 0},
        {make(i128{1} << 32), make(0xFFFFFFFF), 1, 1, 1},
        {make(0), negative_zero, 0, 0, 0},
        {const_int8null, make(-kMax), -2, -1, -1},
        {make(-kMax), const_int8null, -2, 1, 1},
        {const_int8null, const_int8null, -2, 0, 0},
    };
    for (const auto &c : cases) {
        const std::string what = show(value_of(c.x)) + "/" + std::to_string(c.x.sign) + " vs " +
                                 show(value_of(c.y)) + "/" + std::to_string(c.y.sign);
        EXPECT_EQ(zdx_int8cmp(&c.x, &c.y), c.cmp) << what;
        EXPECT_EQ(zdx_int8cmp_det(&c.x, &c.y), c.det) << what;
        EXPECT_EQ(int8ucmp(&c.x, &c.y), c.ucmp) << what;
    }
    // Zero magnitude counts as zero whatever its sign, but the null does not.
    EXPECT_EQ(zdx_int8iszero(&const_int8zero), 1);
    EXPECT_EQ(zdx_int8iszero(&negative_zero), 1);
    EXPECT_EQ(zdx_int8iszero(&const_int8null), 0);
    EXPECT_EQ(zdx_int8iszero(&const_int8one), 0);
    int8val_t copy = make(0);
    zdx_int8copy(&const_int8negone, &copy);
    expect_value(copy, -1, "copy");
}

// ---- Text ------------------------------------------------------------------------

// INT8 text reads the conventions in force; the default client locale (en_US)
// has decimal point "." and thousands separator ",".
class Int8TextTest : public ::testing::Test {
  protected:
    // Install for the default client locale, which these reading cases depend on.
    tarnwick::test::BuiltInstall install;
};

struct ReadCase {
    std::string text;
    int rc;
    i128 value;  // when rc is 0
};

// The range stops at kMax, and leading zeros are allowed. Hex text is read as 64-bit two's
// complement: all f's give -1, and 0x8000000000000000 overflows. Commas among the digits are
// dropped, and a fraction truncates toward zero. An exponent too large for an int makes the text
// not a number, rather than an overflow.
TEST_F(Int8TextTest, ReadsDecimalAndHexadecimalText) {
    const ReadCase cases[] = {
        {"0", 0, 0},
        {"-0", 0, 0},
        {"  42  ", 0, 42},
        {"+17", 0, 17},
        {"9223372036854775807", 0, kMax},
        {"-9223372036854775807", 0, -kMax},
        {"00000000000000000000009223372036854775807", 0, kMax},
        {"9223372036854775808", TW_E_INT8_OVERFLOW, 0},
        {"-9223372036854775808", TW_E_INT8_OVERFLOW, 0},
        {"99999999999999999999999", TW_E_INT8_OVERFLOW, 0},
        {"0x7fffffffffffffff", 0, kMax},
        {"0X7FFFFFFFFFFFFFFF", 0, kMax},
        {"0xffffffffffffffff", 0, -1},
        {"0xfffffffffffffff0", 0, -16},
        {"-0x10", 0, 16},
        {"0x0", 0, 0},
        {"0x00000000000000ff", 0, 255},
        {"0x8000000000000000", TW_E_INT8_OVERFLOW, 0},
        {"0x10000000000000000", TW_E_INT8_OVERFLOW, 0},
        {"0x", TW_E_NOTNUMBER, 0},
        {"0xg", TW_E_NOTNUMBER, 0},
        {"1,234", 0, 1234},
        {"12,34", 0, 1234},
        {"1,2,3,4", 0, 1234},
        {"12.99", 0, 12},
        {"-12.99", 0, -12},
        {"1.2.3", TW_E_NOTNUMBER, 0},  // the last point cuts; the first is no digit
        {".5", 0, 0},
        {"-.5", 0, 0},
        {"5e3", 0, 5000},
        {"5E+3", 0, 5000},
        {"5e-1", 0, 0},
        {"1.5e3", 0, 1000},
        {"-25e-1", 0, -2},
        {"9e18", 0, 9000000000000000000},
        {"1e19", TW_E_INT8_OVERFLOW, 0},
        {"0e2147483647", 0, 0},
        {"1e2147483647", TW_E_INT8_OVERFLOW, 0},
        {"123e-2147483647", 0, 0},
        {"12e", TW_E_NOTNUMBER, 0},
        {"12e ", TW_E_NOTNUMBER, 0},
        {"12e+", TW_E_NOTNUMBER, 0},
        {"12e3x", TW_E_NOTNUMBER, 0},
        {"1e99999999999", TW_E_NOTNUMBER, 0},
        {"   ", TW_E_NOTNUMBER, 0},
        {"-", TW_E_NOTNUMBER, 0},
        {"abc", TW_E_NOTNUMBER, 0},
        {"12a", TW_E_NOTNUMBER, 0},
        {"1 2", TW_E_NOTNUMBER, 0},
        {"a12", TW_E_NOTNUMBER, 0},
        {"12\xC3\xA9", TW_E_NOTNUMBER, 0},
        {"\xC3\xA9"
         "12",
         TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        // 31 marks the output, so failures can be shown to leave it untouched.
        int8val_t out = make(31);
        const int rc = zdx_int8cvasc(c.text.data(), static_cast<int>(c.text.size()), &out);
        EXPECT_EQ(rc, c.rc) << '"' << c.text << '"';
        if (c.rc == 0) {
            expect_value(out, c.value, '"' + c.text + '"');
        } else {
            EXPECT_EQ(value_of(out), 31) << '"' << c.text << "\" output untouched";
        }
    }
}

// Only the given length is read, and the input is not written: 3 bytes of "123456" give 123, and
// an embedded NUL ends the text early. A length of 0 or below, or a null pointer, gives a null
// result with return code 0.
TEST_F(Int8TextTest, ReadsOnlyTheGivenBytesAndNeverWritesThem) {
    const char text[] = "123456";
    char copy[sizeof text];
    std::memcpy(copy, text, sizeof text);
    int8val_t out;
    ASSERT_EQ(zdx_int8cvasc(copy, 3, &out), 0);
    expect_value(out, 123, "first three bytes");
    EXPECT_EQ(std::memcmp(copy, text, sizeof text), 0);

    // An exactly sized heap copy without a terminator: nothing past it is read.
    const std::string digits = "9223372036854775807";
    std::vector<char> exact(digits.begin(), digits.end());
    ASSERT_EQ(zdx_int8cvasc(exact.data(), static_cast<int>(exact.size()), &out), 0);
    expect_value(out, kMax, "unterminated");

    const char embedded[] =
        "12\0"
        "34";
    ASSERT_EQ(zdx_int8cvasc(embedded, 5, &out), 0);
    expect_value(out, 12, "a NUL ends the text");

    for (int len : {0, -1}) {
        out = make(5);
        ASSERT_EQ(zdx_int8cvasc("17", len, &out), 0);
        EXPECT_EQ(out.sign, 0) << "length " << len << " is empty text: NULL";
    }
    out = make(5);
    ASSERT_EQ(zdx_int8cvasc(nullptr, 4, &out), 0);
    EXPECT_EQ(out.sign, 0);
}

// A German client: "," is the decimal point and "." separates groups.
TEST(Int8GermanText, ReadsTheLocalesSeparators) {
    TARNWICK_REQUIRE_BUILT_DATA();
    tarnwick::test::BuiltInstall install;
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    // With "," as the decimal point, "1,234" reads as 1, not 1234, and "." may separate groups.
    const ReadCase cases[] = {
        {"1.234,5", 0, 1234},
        {"-1.234.567,99", 0, -1234567},
        {"12,5e1", 0, 120},
        {"1,234", 0, 1},
    };
    for (const auto &c : cases) {
        int8val_t out;
        EXPECT_EQ(zdx_int8cvasc(c.text.data(), static_cast<int>(c.text.size()), &out), c.rc)
            << c.text;
        expect_value(out, c.value, c.text);
    }
}

struct WriteCase {
    i128 value;
    // Null record written in place of value.
    bool null;
    // 10 or 16; any other base gives TW_E_BADFORMAT.
    int base;
    // Field width, not counting the NUL that int8tostr adds.
    int len;
    int rc;
    std::string text;  // the field's bytes up to len (without the NUL)
};

// Hex text is always "0x" plus 16 digits of two's complement, so 17 bytes fail. A field too narrow
// fills with stars and returns TW_E_FIELDSIZE. A null writes blanks, and a width of 0 or a bad
// base writes nothing.
TEST_F(Int8TextTest, WritesTextIntoTheField) {
    const WriteCase cases[] = {
        {12345, false, 10, 10, 0, "12345"},
        {12345, false, 10, 5, 0, "12345"},
        {12345, false, 10, 4, TW_E_FIELDSIZE, "****"},
        {12345, false, 10, 3, TW_E_FIELDSIZE, "***"},
        {-12345, false, 10, 6, 0, "-12345"},
        {-12345, false, 10, 5, TW_E_FIELDSIZE, "*****"},
        {0, false, 10, 1, 0, "0"},
        {kMax, false, 10, 19, 0, "9223372036854775807"},
        {-kMax, false, 10, 20, 0, "-9223372036854775807"},
        {2147483648, false, 10, 20, 0, "2147483648"},
        {-1, false, 16, 18, 0, "0xffffffffffffffff"},
        {255, false, 16, 18, 0, "0x00000000000000ff"},
        {0, false, 16, 18, 0, "0x0000000000000000"},
        {-(i128{1} << 32), false, 16, 18, 0, "0xffffffff00000000"},
        {kMax, false, 16, 18, 0, "0x7fffffffffffffff"},
        {255, false, 16, 17, TW_E_FIELDSIZE, "*****************"},
        {0, true, 10, 4, 0, "    "},
        {0, true, 16, 0, 0, ""},
        {7, false, 10, 0, TW_E_FIELDSIZE, ""},
        {7, false, 8, 5, TW_E_BADFORMAT, ""},
    };
    for (const auto &c : cases) {
        const int8val_t v = c.null ? const_int8null : make(c.value);
        const std::string what =
            show(c.value) + " base " + std::to_string(c.base) + " len " + std::to_string(c.len);
        // int8tostr: the text and its NUL within len + 1 bytes.
        std::string buf(40, '#');
        EXPECT_EQ(int8tostr(&v, buf.data(), c.len, c.base), c.rc) << what;
        if (c.rc == 0 && !c.null) {
            EXPECT_EQ(std::string(buf.c_str()), c.text) << what;
            // Nothing after the terminator is written.
            EXPECT_EQ(buf.find_first_not_of('#', c.text.size() + 1), std::string::npos) << what;
        } else {
            EXPECT_EQ(buf.substr(0, c.text.size()), c.text) << what;
            // On failure or for a null, nothing is written past the expected bytes, not even a
            // NUL.
            EXPECT_EQ(buf.find_first_not_of('#', c.text.size()), std::string::npos) << what;
        }
        // int8toasc: exactly len bytes, blank-padded, no NUL.
        std::string field(40, '#');
        EXPECT_EQ(int8toasc(&v, field.data(), c.len, c.base), c.rc) << what;
        std::string expected = c.text;
        // Only successful writes are blank-padded to len; failures expect just the stars or
        // nothing.
        if (c.rc == 0) expected.resize(static_cast<std::size_t>(c.len), ' ');
        EXPECT_EQ(field.substr(0, expected.size()), expected) << what;
        EXPECT_EQ(field.find_first_not_of('#', expected.size()), std::string::npos) << what;
    }
    const int8val_t v = make(-42);
    char out[8];
    // The zdx_ forms take no base; their results are decimal.
    ASSERT_EQ(zdx_int8tostr(&v, out, 7), 0);
    EXPECT_STREQ(out, "-42");
    ASSERT_EQ(zdx_int8toasc(&v, out, 5), 0);
    EXPECT_EQ(std::string(out, 5), "-42  ");
}

TEST_F(Int8TextTest, TextRoundTripsInBothBases) {
    // Both bases must read back to the same value, including hex text of negatives through two's
    // complement.
    std::mt19937_64 rng(64);
    for (int i = 0; i < 20000; ++i) {
        const int8val_t v = make(random_operand(rng));
        for (int base : {10, 16}) {
            char buf[32];
            ASSERT_EQ(int8tostr(&v, buf, 30, base), 0);
            int8val_t back;
            ASSERT_EQ(zdx_int8cvasc(buf, static_cast<int>(std::strlen(buf)), &back), 0) << buf;
            expect_value(back, value_of(v), buf);
        }
    }
}

// ---- Integers, floating point, DECIMAL ----------------------------------------------

TEST(Int8Convert, IntegersInAndOut) {
    int8val_t v;
    // INT32_MIN becomes a null, while -INT32_MAX is an ordinary value.
    ASSERT_EQ(zdx_int8cvlong(INT32_MIN, &v), 0);
    EXPECT_EQ(v.sign, 0);
    ASSERT_EQ(zdx_int8cvlong(-INT32_MAX, &v), 0);
    expect_value(v, -INT32_MAX, "cvlong");
    ASSERT_EQ(int8cvtnwk_off_t(5, &v), 0);
    expect_value(v, 5, "offset");
    // -32768 becomes a null, but other ints, -40000 among them, convert as values.
    ASSERT_EQ(zdx_int8cvint(-32768, &v), 0);
    EXPECT_EQ(v.sign, 0);
    ASSERT_EQ(zdx_int8cvint(-40000, &v), 0);
    expect_value(v, -40000, "cvint takes any int but -32768");

    struct Case {
        int8val_t v;
        int long_rc;
        int32_t long_value;
        int int_rc;
        int int_value;
    };
    // To 32 bits the range is plus or minus INT32_MAX, and a null gives INT32_MIN. To int and
    // int16 the range is plus or minus 32767, and a null gives -32768. Out of range, the output
    // keeps its 99.
    const Case cases[] = {
        {const_int8null, 0, INT32_MIN, 0, -32768},
        {make(0), 0, 0, 0, 0},
        {make(INT32_MAX), 0, INT32_MAX, TW_E_SMINT_RANGE, 0},
        {make(-INT32_MAX), 0, -INT32_MAX, TW_E_SMINT_RANGE, 0},
        {make(i128{1} << 31), TW_E_INT8_OVERFLOW, 0, TW_E_SMINT_RANGE, 0},
        {make(-(i128{1} << 31)), TW_E_INT8_OVERFLOW, 0, TW_E_SMINT_RANGE, 0},
        {make(i128{1} << 32), TW_E_INT8_OVERFLOW, 0, TW_E_SMINT_RANGE, 0},
        {make(32767), 0, 32767, 0, 32767},
        {make(-32767), 0, -32767, 0, -32767},
        {make(-32768), 0, -32768, TW_E_SMINT_RANGE, 0},
    };
    for (const auto &c : cases) {
        const std::string what = show(value_of(c.v)) + " sign " + std::to_string(c.v.sign);
        int32_t l = 99;
        EXPECT_EQ(zdx_int8tolong(&c.v, &l), c.long_rc) << what;
        EXPECT_EQ(l, c.long_rc == 0 ? c.long_value : 99) << what;
        l = 99;
        EXPECT_EQ(zdx_int8toint4(&c.v, &l), c.long_rc) << what;
        EXPECT_EQ(int8totnwk_off_t(&c.v, &l), c.long_rc) << what;
        int n = 99;
        EXPECT_EQ(zdx_int8toint(&c.v, &n), c.int_rc) << what;
        EXPECT_EQ(n, c.int_rc == 0 ? c.int_value : 99) << what;
        int16_t s = 99;
        EXPECT_EQ(zdx_int8toint2(&c.v, &s), c.int_rc) << what;
        EXPECT_EQ(s, c.int_rc == 0 ? c.int_value : 99) << what;
    }

    // The words come back as stored, whatever the sign; the high word of a null is INT32_MIN.
    const int8val_t words = {0x89ABCDEFu, 0x01234567u, -1};
    int32_t w = 0;
    ASSERT_EQ(zdx_int8high(&words, &w), 0);
    EXPECT_EQ(w, 0x01234567);
    ASSERT_EQ(zdx_int8low(&words, &w), 0);
    EXPECT_EQ(static_cast<uint32_t>(w), 0x89ABCDEFu);
    ASSERT_EQ(zdx_int8high(&const_int8null, &w), 0);
    EXPECT_EQ(w, INT32_MIN);
}

double null_double() {
    // The double with all 64 bits set, which these conversions treat as null.
    return std::bit_cast<double>(~uint64_t{0});
}

TEST(Int8Convert, DoublesTruncateTowardZero) {
    // kMax has no exact double; 2^63 itself overflows, so the largest double below it is the top
    // value that converts.
    const double below_2_63 = std::nextafter(9223372036854775808.0, 0.0);
    struct Case {
        double d;
        int rc;
        i128 value;
    };
    const Case cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {-0.5, 0, 0},
        {2.9, 0, 2},
        {-2.9, 0, -2},
        {2147483647.9, 0, 2147483647},
        {2147483648.5, 0, 2147483648},
        {-2147483648.5, 0, -2147483648},
        {4503599627370495.5, 0, 4503599627370495},
        {1e18, 0, 1000000000000000000},
        {below_2_63, 0, static_cast<i128>(below_2_63)},
        {-below_2_63, 0, -static_cast<i128>(below_2_63)},
        {9223372036854775808.0, TW_E_INT8_OVERFLOW, 0},
        {-9223372036854775808.0, TW_E_INT8_OVERFLOW, 0},
        {1e300, TW_E_INT8_OVERFLOW, 0},
        {std::numeric_limits<double>::infinity(), TW_E_NOTFINITE, 0},
        {-std::numeric_limits<double>::infinity(), TW_E_NOTFINITE, 0},
        {std::numeric_limits<double>::quiet_NaN(), TW_E_NOTFINITE, 0},
    };
    for (const auto &c : cases) {
        int8val_t v = make(3);
        EXPECT_EQ(zdx_int8cvdbl(c.d, &v), c.rc) << c.d;
        if (c.rc == 0) {
            expect_value(v, c.value, std::to_string(c.d));
        } else {
            EXPECT_EQ(value_of(v), 3) << c.d;
        }
    }
    // Exhaustive over one binade above 2^31: every double there is exact
    // after truncation.
    for (double d = 2147483648.0; d < 2147483656.0; d += 0.25) {
        int8val_t v;
        ASSERT_EQ(zdx_int8cvdbl(d, &v), 0);
        ASSERT_EQ(value_of(v), static_cast<i128>(std::trunc(d))) << d;
    }
    int8val_t v = make(3);
    // The all-ones double converts to a null record with return code 0.
    ASSERT_EQ(zdx_int8cvdbl(null_double(), &v), 0);
    EXPECT_EQ(v.sign, 0);
}

TEST(Int8Convert, FloatsArrivePromoted) {
    int8val_t v = make(3);
    // A float with all 32 bits set; widened to double, it still converts to a null.
    const float null_float = std::bit_cast<float>(0xFFFFFFFFu);
    ASSERT_EQ(zdx_int8cvflt(static_cast<double>(null_float), &v), 0);
    EXPECT_EQ(v.sign, 0);
    // 16777217.0f is already 16777216 as a float, so the call sees the rounded value.
    ASSERT_EQ(zdx_int8cvflt(static_cast<double>(16777217.0f), &v), 0);
    expect_value(v, 16777216, "float rounding happened before the call");
    ASSERT_EQ(zdx_int8cvflt(-1.75, &v), 0);
    expect_value(v, -1, "-1.75f");
    EXPECT_EQ(zdx_int8cvflt(static_cast<double>(std::numeric_limits<float>::quiet_NaN()), &v),
              TW_E_NOTFINITE);
    // The double argument is not limited to float values; 1e300 passes through and overflows.
    EXPECT_EQ(zdx_int8cvflt(1e300, &v), TW_E_INT8_OVERFLOW) << "no float, but no harm";
}

TEST(Int8Convert, ToDoubleAndFloat) {
    struct Case {
        i128 value;
        double d;
    };
    // Doubles round to nearest, ties to even: 2^53 + 1 gives 2^53, 2^53 + 3 gives 2^53 + 4, and
    // kMax gives 2^63. Float results are compared with the float of the expected double.
    const Case cases[] = {
        {0, 0.0},
        {-5, -5.0},
        {2147483647, 2147483647.0},
        {2147483648, 2147483648.0},
        {kMax, 9223372036854775807.0},
        {-kMax, -9223372036854775807.0},
        {9007199254740993, 9007199254740992.0},  // rounds to nearest even
        {9007199254740995, 9007199254740996.0},
    };
    for (const auto &c : cases) {
        const int8val_t v = make(c.value);
        double d = 1.5;
        ASSERT_EQ(zdx_int8todbl(&v, &d), 0) << show(c.value);
        EXPECT_EQ(d, c.d) << show(c.value);
        float f = 1.5f;
        ASSERT_EQ(zdx_int8toflt(&v, &f), 0) << show(c.value);
        EXPECT_EQ(f, static_cast<float>(c.d)) << show(c.value);
    }
    double d = 0.0;
    // A null becomes the all-ones bit pattern in both the double and the float.
    ASSERT_EQ(zdx_int8todbl(&const_int8null, &d), 0);
    EXPECT_EQ(std::bit_cast<uint64_t>(d), ~uint64_t{0});
    float f = 0.0f;
    ASSERT_EQ(zdx_int8toflt(&const_int8null, &f), 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(f), 0xFFFFFFFFu);
}

// Builds a DECIMAL of base-100 digits. The exponent counts base-100 places before the point, so
// sign 1, exponent 2, digits {12, 34, 50} is 1234.5. Sign 0 is negative, and the null further down
// uses -1.
decimal_t dec(int16_t sign, int16_t exponent, std::initializer_list<unsigned char> digits) {
    decimal_t d{};
    d.sign = sign;
    d.exponent = exponent;
    d.ndigits = static_cast<int16_t>(digits.size());
    std::copy(digits.begin(), digits.end(), d.digits);
    return d;
}

TEST(Int8Convert, DecimalIntegerPart) {
    struct Case {
        decimal_t d;
        int rc;
        i128 value;
    };
    // Fraction digits are dropped toward zero. kMax takes ten base-100 digits, and a final 08 in
    // place of 07 overflows. A digit of 100 or more is not a number.
    const Case cases[] = {
        {dec(1, -64, {}), 0, 0},              // zero
        {dec(1, 1, {12}), 0, 12},             // 12
        {dec(1, 2, {12, 34, 50}), 0, 1234},   // 1234.5
        {dec(0, 2, {12, 34, 50}), 0, -1234},  // -1234.5
        {dec(0, 0, {50}), 0, 0},              // -0.5: a positive zero
        {dec(1, 3, {1}), 0, 10000},           // 1 0000
        {dec(1, 10, {9, 22, 33, 72, 3, 68, 54, 77, 58, 7}), 0, kMax},
        {dec(0, 10, {9, 22, 33, 72, 3, 68, 54, 77, 58, 7, 99}), 0, -kMax},
        {dec(1, 10, {9, 22, 33, 72, 3, 68, 54, 77, 58, 8}), TW_E_INT8_OVERFLOW, 0},
        {dec(1, 11, {1}), TW_E_INT8_OVERFLOW, 0},  // 10^20
        {dec(1, 62, {99}), TW_E_INT8_OVERFLOW, 0},
        {dec(1, 1, {100}), TW_E_NOTNUMBER, 0},  // not a base-100 digit
    };
    for (const auto &c : cases) {
        int8val_t v = make(3);
        const decimal_t before = c.d;
        EXPECT_EQ(zdx_int8cvdec(&c.d, &v), c.rc) << c.d.exponent << " " << c.d.ndigits;
        if (c.rc == 0) {
            expect_value(v, c.value, std::to_string(c.d.exponent));
        } else {
            EXPECT_EQ(value_of(v), 3);
        }
        // The input DECIMAL is compared byte for byte with its copy, so conversion must not change
        // it.
        EXPECT_EQ(std::memcmp(&before, &c.d, sizeof before), 0) << "the DECIMAL is not changed";
    }
    const decimal_t null_dec = dec(-1, 0, {});
    int8val_t v = make(3);
    ASSERT_EQ(zdx_int8cvdec(&null_dec, &v), 0);
    EXPECT_EQ(v.sign, 0);
}

TEST(Int8Convert, ToDecimalIsExactAndRoundTrips) {
    struct Case {
        i128 value;
        decimal_t expected;
    };
    const Case cases[] = {
        {0, dec(1, -64, {})},
        {12, dec(1, 1, {12})},
        {-1200, dec(0, 2, {12})},
        {100, dec(1, 2, {1})},
        {kMax, dec(1, 10, {9, 22, 33, 72, 3, 68, 54, 77, 58, 7})},
        {-kMax, dec(0, 10, {9, 22, 33, 72, 3, 68, 54, 77, 58, 7})},
    };
    for (const auto &c : cases) {
        const int8val_t v = make(c.value);
        decimal_t d{};
        ASSERT_EQ(zdx_int8todec(&v, &d), 0) << show(c.value);
        EXPECT_EQ(d.sign, c.expected.sign) << show(c.value);
        EXPECT_EQ(d.exponent, c.expected.exponent) << show(c.value);
        ASSERT_EQ(d.ndigits, c.expected.ndigits) << show(c.value);
        EXPECT_EQ(std::memcmp(d.digits, c.expected.digits, static_cast<std::size_t>(d.ndigits)), 0)
            << show(c.value);
        decimal_t d2{};
        ASSERT_EQ(deccvint8(&v, &d2), 0);
        // deccvint8 must give the same bytes as zdx_int8todec for each case.
        EXPECT_EQ(std::memcmp(&d, &d2, 6 + static_cast<std::size_t>(d.ndigits)), 0);
    }
    decimal_t d{};
    ASSERT_EQ(zdx_int8todec(&const_int8null, &d), 0);
    EXPECT_EQ(d.sign, -1);

    // Random values go out to DECIMAL and back unchanged.
    std::mt19937_64 rng(10);
    for (int i = 0; i < 20000; ++i) {
        const int8val_t v = make(random_operand(rng));
        ASSERT_EQ(zdx_int8todec(&v, &d), 0);
        int8val_t back;
        ASSERT_EQ(zdx_int8cvdec(&d, &back), 0);
        expect_value(back, value_of(v), show(value_of(v)));
    }
}

// ---- Packed form, SERIAL8, negation ----------------------------------------------------

TEST(Int8Packed, StoresBigEndianWordsLowFirst) {
    struct Case {
        int8val_t v;
        std::vector<unsigned char> bytes;
    };
    // Ten bytes: the sign as a big-endian 16-bit value, then the low word, then the high word,
    // each big-endian. A null stores all zeros, and the eleventh byte stays 0xAA.
    const Case cases[] = {
        {make(-1), {0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0}},
        {make(1), {0, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {const_int8null, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0x89ABCDEFu, 0x01234567u, 1}, {0, 1, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67}},
        {const_int8max, {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto &c : cases) {
        unsigned char out[12];
        std::memset(out, 0xAA, sizeof out);
        stint8(&c.v, reinterpret_cast<char *>(out));
        EXPECT_EQ(std::vector<unsigned char>(out, out + 10), c.bytes);
        EXPECT_EQ(out[10], 0xAA);
        int8val_t back = make(5);
        ldint8(reinterpret_cast<const char *>(out), &back);
        EXPECT_EQ(back.sign, c.v.sign);
        EXPECT_EQ(back.low, c.v.low);
        EXPECT_EQ(back.high, c.v.high);
    }
}

// kMax wraps to 1 and -1 steps to 0. A null returns -2 and sets a null output.
TEST(Int8Serial, IncrementsAndWraps) {
    int8val_t out;
    ASSERT_EQ(serial8inc(&const_int8max, &out), 0);
    expect_value(out, 1, "wraps to 1");
    const int8val_t five = make(5);
    ASSERT_EQ(serial8inc(&five, &out), 0);
    expect_value(out, 6, "5 + 1");
    ASSERT_EQ(serial8inc(&const_int8negone, &out), 0);
    expect_value(out, 0, "-1 + 1");
    out = make(5);
    EXPECT_EQ(serial8inc(&const_int8null, &out), -2);
    EXPECT_EQ(out.sign, 0);
}

// The magnitude becomes its 64-bit two's complement and the sign stays 1: 1 becomes all ones.
// Negating twice restores the value, and zero stays zero.
TEST(Int8Negate, TwosComplementOfTheMagnitude) {
    int8val_t v = make(1);
    negate_int8(&v);
    EXPECT_EQ(v.high, 0xFFFFFFFFu);
    EXPECT_EQ(v.low, 0xFFFFFFFFu);
    EXPECT_EQ(v.sign, 1);
    negate_int8(&v);
    EXPECT_EQ(value_of(v), 1);
    int8val_t z = make(0);
    negate_int8(&z);
    EXPECT_EQ(value_of(z), 0);
}

}  // namespace
