// DECIMAL values: the normaliser, comparison, rounding, integers, floating
// point, the packed form, precision words and the digit helpers. Expected
// records are written as digits and exponent: "-[12 34 50]e2" is -1234.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "support/fixture.h"
#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"

namespace {

// Renders a record as "[d1 d2 ...]eX" in base-100 pairs, with value 0.d1d2... times 100^X, so "[12
// 34 50]e2" is 0.123450 × 10000 = 1234.5. A NULL or a zero with any stray header field prints with
// a trailing "?", so a malformed record never matches an expected "NULL" or "0".
std::string describe(const decimal_t &d) {
    if (d.sign == -1) return d.ndigits == 0 && d.exponent == 0 ? "NULL" : "NULL?";
    if (d.ndigits == 0) return d.exponent == -64 && d.sign == 1 ? "0" : "0?";
    std::string s = d.sign == 0 ? "-[" : "[";
    // Printing stops after 16 pairs, so a hand-set ndigits such as 400 does not read on past the
    // digit array.
    for (int i = 0; i < d.ndigits && i < 16; ++i) {
        if (i > 0) s += ' ';
        s += std::to_string(d.digits[i]);
    }
    return s + "]e" + std::to_string(d.exponent);
}

decimal_t make(int sign, int exponent, std::initializer_list<int> digits) {
    // Value-initialised so that unused digit slots are zero. The record is filled exactly as
    // given, with no normalising, so tests can feed leading zeros and out-of-range exponents.
    decimal_t d{};
    d.sign = static_cast<int16_t>(sign);
    d.exponent = static_cast<int16_t>(exponent);
    d.ndigits = static_cast<int16_t>(digits.size());
    int i = 0;
    for (int v : digits) d.digits[i++] = static_cast<unsigned char>(v);
    return d;
}

decimal_t parse(const char *text) {
    decimal_t d{};
    // A failed parse is recorded but does not stop the test; whatever deccvasc left in the record
    // is still returned.
    EXPECT_EQ(deccvasc(text, static_cast<int>(std::strlen(text)), &d), 0) << text;
    return d;
}

// ---- Normaliser ------------------------------------------------------------------

TEST(Decimal, DecloadNormalisesRoundsAndClamps) {
    // One call to decload: its sign, exponent and digit pairs, the code it must return, and the
    // record expected afterwards, errors included.
    struct Case {
        int sign;
        int exponent;
        std::vector<unsigned char> digits;
        int rc;
        const char *expected;
    };
    // Seventeen pairs of 99 round up through every pair, leaving 0.01 × 100 more, which normalises
    // to [1]e1.
    const std::vector<unsigned char> seventeen_99(17, 99);
    // Overflow and underflow cases still expect a clamped record. {0, 200, {7, 5}} keeps its pairs
    // with the exponent cut to 63. {1, -63, {0, 0, 5}} drops two leading zero pairs to reach -65
    // and is raised to -64. Seventeen 99s at exponent 62 carry to exponent 63 and so overflow.
    const Case cases[] = {
        {-1, 5, {1, 2}, 0, "NULL"},
        {1, 3, {}, 0, "0"},
        {0, 3, {0, 0, 0}, 0, "0"},  // a zero is always positive
        {1, 3, {0, 0, 12, 34, 0, 0}, 0, "[12 34]e1"},
        {0, 2, {12, 34, 50}, 0, "-[12 34 50]e2"},
        // 17 digits: half up on the 17th, carries through 99s.
        {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 49}, 0,
         "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16]e0"},
        {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 99, 50}, 0,
         "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 16]e0"},
        {1, 0, seventeen_99, 0, "[1]e1"},
        {1, 62, {1}, 0, "[1]e62"},
        {1, 63, {1}, TW_E_OVERFLOW, "[1]e63"},
        {0, 200, {7, 5}, TW_E_OVERFLOW, "-[7 5]e63"},
        {1, -64, {1}, 0, "[1]e-64"},
        {1, -65, {1}, TW_E_UNDERFLOW, "[1]e-64"},
        {1, -63, {0, 0, 5}, TW_E_UNDERFLOW, "[5]e-64"},  // leading zeros lower the exponent
        {1, 62, {99}, 0, "[99]e62"},
        {1, 62, std::vector<unsigned char>(17, 99), TW_E_OVERFLOW, "[1]e63"},
        {1, 0, {12, 100}, TW_E_NOTNUMBER, "0"},
    };
    for (const Case &c : cases) {
        // Each call starts from the non-empty record [1 2 3]e9, so a case that fails to overwrite
        // a field shows up in describe.
        decimal_t d = make(1, 9, {1, 2, 3});
        const int rc = decload(&d, c.sign, c.exponent, c.digits.data(), static_cast<int>(c.digits.size()));
        EXPECT_EQ(rc, c.rc) << c.expected;
        EXPECT_EQ(describe(d), c.expected);
    }
}

TEST(Decimal, DecloadReadsDigitsOfItsOwnOutput) {
    decimal_t d = make(1, 0, {0, 0, 45, 67});
    // Source and destination digits are the same array. The two leading zero pairs are dropped,
    // lowering the exponent from 0 to -2, and sign 0 makes the result negative.
    EXPECT_EQ(decload(&d, 0, d.exponent, d.digits, d.ndigits), 0);
    EXPECT_EQ(describe(d), "-[45 67]e-2");
}

// ---- Comparison and copying ---------------------------------------------------------

TEST(Decimal, DeccmpOrdersBySignExponentDigitsAndLength) {
    // Each pair is checked both ways round: deccmp must return -1, 0 or 1, and swapping the
    // arguments must negate the result.
    struct Case {
        const char *x;
        const char *y;
        int expected;
    };
    // Trailing zero pairs carry no value, so 1.5 equals 1.50. When the leading pairs are equal,
    // the longer number is the larger if positive and the smaller if negative, as 12.34 against
    // 12.345 shows.
    const Case cases[] = {
        {"100", "99.99", 1}, {"-100", "-99.99", -1}, {"0", "0", 0},       {"0", "-1", 1},
        {"0", "1", -1},      {"1.5", "1.50", 0},     {"1.5", "1.05", 1}, {"12.34", "12.345", -1},
        {"-12.34", "-12.345", 1}, {"1e-100", "0", 1}, {"-1e-100", "0", -1}, {"5", "-5", 1},
    };
    for (const Case &c : cases) {
        const decimal_t x = parse(c.x);
        const decimal_t y = parse(c.y);
        EXPECT_EQ(deccmp(&x, &y), c.expected) << c.x << " vs " << c.y;
        EXPECT_EQ(deccmp(&y, &x), -c.expected) << c.y << " vs " << c.x;
    }
    // A NULL on either side, or on both, gives -2 rather than an ordering.
    decimal_t null{};
    null.sign = -1;
    const decimal_t one = parse("1");
    EXPECT_EQ(deccmp(&null, &one), -2);
    EXPECT_EQ(deccmp(&one, &null), -2);
    EXPECT_EQ(deccmp(&null, &null), -2);
}

TEST(Decimal, DeccmpReadsHandMadeRecordsDefensively) {
    // Leading zero digits and a count beyond 16 do not change the value.
    const decimal_t padded = make(1, 3, {0, 12, 34});
    // Both are 0.1234 × 100^2: the padded record's extra leading zero pair is matched by its
    // higher exponent.
    const decimal_t plain = make(1, 2, {12, 34});
    EXPECT_EQ(deccmp(&padded, &plain), 0);
    // A count far above 16, with zero pairs after the last real one, must still compare equal, so
    // deccmp neither reads past the array nor counts those zeros.
    decimal_t wild = plain;
    wild.ndigits = 400;
    std::memset(wild.digits + 2, 0, 14);
    EXPECT_EQ(deccmp(&wild, &plain), 0);
}

TEST(Decimal, DeccopyCopiesHeaderAndDigitsInUse) {
    const decimal_t src = make(0, 3, {1, 2, 3});
    decimal_t dst = make(1, 9, {9, 9, 9, 9, 77});
    // deccopy copies the header and only the first ndigits pairs; the fifth pair of the old value
    // shows what is left untouched.
    deccopy(&src, &dst);
    EXPECT_EQ(describe(dst), "-[1 2 3]e3");
    EXPECT_EQ(dst.digits[4], 77);  // beyond ndigits: left alone
    EXPECT_EQ(dec_is_zero(&dst), 0);
    decimal_t zero = parse("0");
    EXPECT_EQ(dec_is_zero(&zero), 1);
}

// ---- Rounding and truncation --------------------------------------------------------

TEST(Decimal, DecroundAndDectruncKeepTheRequestedPlaces) {
    // places counts the decimal places to keep. A negative value works to the left of the point,
    // so -2 keeps hundreds.
    struct Case {
        const char *value;
        int places;
        const char *rounded;
        const char *truncated;
    };
    // Rounding is half away from zero, as -2.5 becoming -3 shows, and it may add a position: 555
    // to the thousand gives 1000, and 9.999 to two places gives 10. Truncation only drops digits.
    const Case cases[] = {
        {"2.5", 0, "3", "2"},
        {"-2.5", 0, "-3", "-2"},
        {"2.49", 0, "2", "2"},
        {"1234", -2, "1200", "1200"},
        {"1250", -2, "1300", "1200"},
        {"-1250", -2, "-1300", "-1200"},
        {"1234.5678", 3, "1234.568", "1234.567"},
        {"1234.5678", 2, "1234.57", "1234.56"},
        {"-2.59", 1, "-2.6", "-2.5"},
        {"9.999", 2, "10", "9.99"},
        {"99999", -1, "100000", "99990"},
        {"0.004", 2, "0", "0"},
        {"0.005", 2, "0.01", "0"},
        {"1.25", 5, "1.25", "1.25"},  // fewer places than asked: unchanged
        {"123", -5, "0", "0"},
        {"555", -3, "1000", "0"},
    };
    for (const Case &c : cases) {
        decimal_t r = parse(c.value);
        decround(&r, c.places);
        // Expected values are parsed and described rather than written as records, so both sides
        // are compared in normalised form.
        const decimal_t want_r = parse(c.rounded);
        EXPECT_EQ(describe(r), describe(want_r)) << c.value << " round " << c.places;
        decimal_t t = parse(c.value);
        dectrunc(&t, c.places);
        const decimal_t want_t = parse(c.truncated);
        EXPECT_EQ(describe(t), describe(want_t)) << c.value << " trunc " << c.places;
    }
    decimal_t null{};
    null.sign = -1;
    decround(&null, 2);
    dectrunc(&null, 2);
    // Both calls leave a NULL as it was.
    EXPECT_EQ(describe(null), "NULL");
}

// ---- Integers ----------------------------------------------------------------------

TEST(Decimal, IntegersInAndOut) {
    // Each conversion overwrites the same record, so stale pairs left by a longer earlier value
    // would show.
    decimal_t d{};
    EXPECT_EQ(deccvlong(0, &d), 0);
    EXPECT_EQ(describe(d), "0");
    // 2147483647 splits into the five pairs 21 47 48 36 47, hence exponent 5.
    EXPECT_EQ(deccvlong(2147483647, &d), 0);
    EXPECT_EQ(describe(d), "[21 47 48 36 47]e5");
    EXPECT_EQ(deccvlong(-100, &d), 0);
    EXPECT_EQ(describe(d), "-[1]e2");
    // INT32_MIN and -32768 are the NULL values of the long and int forms, so they convert to NULL
    // with code 0, while -32767 is an ordinary number.
    EXPECT_EQ(deccvlong(INT32_MIN, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    EXPECT_EQ(deccvint(-32768, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    EXPECT_EQ(deccvint(-32767, &d), 0);
    EXPECT_EQ(describe(d), "-[3 27 67]e3");

    // Each value goes to both dectolong and dectoint, with the code and result expected from each.
    struct Case {
        const char *value;
        int rc_long;
        int32_t as_long;
        int rc_int;
        int as_int;
    };
    // The fraction is dropped toward zero, as -0.5 giving 0 and 123.456 giving 123 show, but range
    // is judged on the full value, so 2147483647.9 overflows. dectoint accepts -32767 to 32767
    // here; -32768 overflows for it.
    const Case cases[] = {
        {"2147483646.9", 0, 2147483646, TW_E_OVERFLOW, 0},
        {"2147483647.9", TW_E_OVERFLOW, 0, TW_E_OVERFLOW, 0},  // the fraction counts
        {"2147483647", 0, 2147483647, TW_E_OVERFLOW, 0},
        {"-2147483647", 0, -2147483647, TW_E_OVERFLOW, 0},
        {"-2147483647.5", TW_E_OVERFLOW, 0, TW_E_OVERFLOW, 0},
        {"1e10", TW_E_OVERFLOW, 0, TW_E_OVERFLOW, 0},
        {"-32768", 0, -32768, TW_E_OVERFLOW, 0},
        {"32767.99", 0, 32767, 0, 32767},
        {"-32767", 0, -32767, 0, -32767},
        {"0.999", 0, 0, 0, 0},
        {"-0.5", 0, 0, 0, 0},
        {"1000000", 0, 1000000, TW_E_OVERFLOW, 0},
        {"123.456", 0, 123, 0, 123},
    };
    for (const Case &c : cases) {
        const decimal_t v = parse(c.value);
        // 4711 is a sentinel: on an error the output must be left as it was.
        int32_t l = 4711;
        EXPECT_EQ(dectolong(&v, &l), c.rc_long) << c.value;
        EXPECT_EQ(l, c.rc_long == 0 ? c.as_long : 4711) << c.value;
        int i = 4711;
        EXPECT_EQ(dectoint(&v, &i), c.rc_int) << c.value;
        EXPECT_EQ(i, c.rc_int == 0 ? c.as_int : 4711) << c.value;
    }
    decimal_t null{};
    null.sign = -1;
    int32_t l = 0;
    int i = 0;
    // A NULL converts with code 0 to the NULL value of each integer form.
    EXPECT_EQ(dectolong(&null, &l), 0);
    EXPECT_EQ(l, INT32_MIN);
    EXPECT_EQ(dectoint(&null, &i), 0);
    EXPECT_EQ(i, -32768);
}

TEST(Decimal, IntegersRoundTripExhaustivelyNearTheLimits) {
    std::mt19937 rng(7);
    // INT32_MIN is left out because it converts to NULL, not to a number.
    std::uniform_int_distribution<int32_t> any(INT32_MIN + 1, INT32_MAX);
    for (int k = 0; k < 20000; ++k) {
        // The first 1000 values count down from INT32_MAX, the next 1000 count up from INT32_MIN +
        // 1, and the rest are drawn at random.
        const int32_t v = k < 1000 ? INT32_MAX - k : (k < 2000 ? INT32_MIN + 1 + (k - 1000) : any(rng));
        decimal_t d{};
        ASSERT_EQ(deccvlong(v, &d), 0);
        char text[16];
        // dectoasc fills all 15 characters with no terminator, so the test adds one before
        // std::stol reads the text.
        ASSERT_EQ(dectoasc(&d, text, 15, 0), 0);
        text[15] = '\0';
        EXPECT_EQ(std::stol(text), v);
        int32_t back = 0;
        ASSERT_EQ(dectolong(&d, &back), 0);
        ASSERT_EQ(back, v);
    }
}

// ---- Floating point --------------------------------------------------------------

TEST(Decimal, DeccvdblTakesSeventeenDigitsOrSixteen) {
    // With ZDX_USE_PREC_16 unset in the install's environment, doubles convert with 17 significant
    // digits and floats with 9, as 0.1 and 0.1f show.
    tarnwick::test::IsolatedInstall inst;
    inst.env.unset("ZDX_USE_PREC_16");
    decimal_t d{};
    EXPECT_EQ(deccvdbl(0.1, &d), 0);
    EXPECT_EQ(describe(d), describe(parse("0.10000000000000001")));
    EXPECT_EQ(deccvflt(0.1f, &d), 0);
    EXPECT_EQ(describe(d), describe(parse("0.100000001")));
    EXPECT_EQ(deccvdbl(-1234.5, &d), 0);
    EXPECT_EQ(describe(d), "-[12 34 50]e2");
    EXPECT_EQ(deccvdbl(0.0, &d), 0);
    EXPECT_EQ(describe(d), "0");
    // Negative zero converts to the ordinary positive zero.
    EXPECT_EQ(deccvdbl(-0.0, &d), 0);
    EXPECT_EQ(describe(d), "0");
    // Out-of-range magnitudes still leave the exponent clamped to the nearest limit, 63 or -64.
    EXPECT_EQ(deccvdbl(1e300, &d), TW_E_OVERFLOW);
    EXPECT_EQ(d.exponent, 63);
    EXPECT_EQ(deccvdbl(1e-300, &d), TW_E_UNDERFLOW);
    EXPECT_EQ(d.exponent, -64);
    EXPECT_EQ(deccvdbl(std::nan(""), &d), TW_E_NOTFINITE);
    EXPECT_EQ(deccvdbl(-INFINITY, &d), TW_E_NOTFINITE);
    double null_double;
    // A double with every bit set converts to NULL with code 0.
    std::memset(&null_double, 0xFF, sizeof null_double);
    EXPECT_EQ(deccvdbl(null_double, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    // 2/3 becomes 0.667: three digits kept, with the last rounded up.
    EXPECT_EQ(deccvfd(2.0 / 3.0, &d, 3), 0);
    EXPECT_EQ(describe(d), "[66 70]e0");
    EXPECT_EQ(get_useprec16(), 0);
}

TEST(Decimal, DeccvdblUsesSixteenDigitsWhenAsked) {
    tarnwick::test::IsolatedInstall inst;
    inst.env.set("ZDX_USE_PREC_16", "1");
    EXPECT_NE(get_useprec16(), 0);
    decimal_t d{};
    EXPECT_EQ(deccvdbl(0.1, &d), 0);
    // With 16 digits, 0.1 comes out as exactly 0.1, [10]e0, instead of 0.10000000000000001.
    EXPECT_EQ(describe(d), "[10]e0");
    // Read once per thread: a later change is not seen.
    inst.env.set("ZDX_USE_PREC_16", "0");
    EXPECT_NE(get_useprec16(), 0);
}

TEST(Decimal, DeccvdblRoundTripsThroughSeventeenDigits) {
    tarnwick::test::IsolatedInstall inst;
    inst.env.unset("ZDX_USE_PREC_16");
    std::mt19937_64 rng(11);
    for (int k = 0; k < 5000; ++k) {
        // Random bit patterns are redrawn until finite and between 1e-120 and 1e120 in magnitude,
        // so deccvdbl never reaches its overflow or underflow codes.
        double v;
        do {
            const uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v) || std::fabs(v) > 1e120 || std::fabs(v) < 1e-120);
        decimal_t d{};
        ASSERT_EQ(deccvdbl(v, &d), 0) << v;
        char text[48];
        int position = 0;
        int negative = 0;
        ASSERT_EQ(zdx_dececvt(&d, 17, &position, &negative, text, sizeof text), 0);
        // The digits are read back as 0.<digits>e<position>. strtod must return the identical
        // double, so 17 digits must recover every value tried.
        const std::string sci = std::string(negative ? "-0." : "0.") + text + "e" + std::to_string(position);
        EXPECT_EQ(std::strtod(sci.c_str(), nullptr), v) << sci;
    }
}

// ---- Packed form --------------------------------------------------------------------

TEST(Decimal, StdecimalWritesTheDocumentedBytes) {
    // A value, the packed length in bytes, and every byte expected; the bytes are compared one by
    // one.
    struct Case {
        const char *value;
        int len;
        std::vector<unsigned char> bytes;
    };
    // Lengths shorter than the value need rounding half up on the first dropped pair. 9999.5 in
    // three bytes carries out of the first pair, so the exponent byte changes.
    const Case cases[] = {
        {"-1", 3, {0x3E, 0x63, 0x00}},
        {"1", 3, {0xC1, 0x01, 0x00}},
        {"0", 3, {0x80, 0x00, 0x00}},
        {"1234.5", 4, {0xC2, 12, 34, 50}},
        {"1234.5", 3, {0xC2, 12, 35}},  // rounded half up on the first dropped digit
        {"-1234.5", 3, {0x3D, 87, 65}},
        {"9999.5", 3, {0xC3, 1, 0}},  // the carry runs out of the first digit
        {"0.001", 2, {0xBF, 10}},
        {"-0.001", 2, {0x40, 90}},
    };
    for (const Case &c : cases) {
        const decimal_t d = parse(c.value);
        // One '#' beyond the field must survive, which proves stdecimal writes no more than len
        // bytes.
        std::vector<char> out(static_cast<std::size_t>(c.len) + 1, '#');
        stdecimal(&d, out.data(), c.len);
        for (int i = 0; i < c.len; ++i) {
            EXPECT_EQ(static_cast<unsigned char>(out[static_cast<std::size_t>(i)]), c.bytes[static_cast<std::size_t>(i)])
                << c.value << " byte " << i;
        }
        EXPECT_EQ(out.back(), '#') << c.value;
    }
    decimal_t null{};
    null.sign = -1;
    char out[4] = {1, 2, 3, 4};
    // A NULL packs as zero bytes, and the fourth byte must stay as it was.
    stdecimal(&null, out, 3);
    EXPECT_EQ(std::string(out, 4), std::string("\0\0\0\4", 4));
}

TEST(Decimal, LddecimalReadsNullSignsAndCorruptBytes) {
    // Each load overwrites the same record, so a value left over from the previous step would
    // show.
    decimal_t d = parse("5");
    const char null_bytes[2] = {0, 0};
    EXPECT_EQ(lddecimal(null_bytes, 2, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    const char minus_one[3] = {0x3E, 0x63, 0x00};
    EXPECT_EQ(lddecimal(minus_one, 3, &d), 0);
    // The same bytes stdecimal wrote for -1 read back as -1.
    EXPECT_EQ(describe(d), "-[1]e1");
    // Only 18 bytes are read however long the form claims to be.
    char long_form[30] = {};
    long_form[0] = static_cast<char>(0xC1);
    for (int i = 1; i < 30; ++i) long_form[i] = 11;
    // Twenty-nine digit bytes of 11 come back as sixteen pairs.
    EXPECT_EQ(lddecimal(long_form, 30, &d), 0);
    EXPECT_EQ(describe(d), "[11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11]e1");
    // A digit byte above 99 is no number.
    const char bad[3] = {static_cast<char>(0xC1), static_cast<char>(200), 0};
    EXPECT_EQ(lddecimal(bad, 3, &d), TW_E_NOTNUMBER);
    // On a bad digit byte the output is zero, as with decload.
    EXPECT_EQ(describe(d), "0");
    // Exponent bytes at both ends.
    const char high[2] = {static_cast<char>(0xFF), 1};
    EXPECT_EQ(lddecimal(high, 2, &d), TW_E_OVERFLOW);
    EXPECT_EQ(describe(d), "[1]e63");
}

TEST(Decimal, PackedFormsRoundTripAndSortLikeValues) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> digit(0, 99);
    std::uniform_int_distribution<int> count(1, 16);
    // Exponents stop at 62. decload can still fail, for instance when leading zero pairs push the
    // exponent below -64, and such cases are skipped.
    std::uniform_int_distribution<int> exponent(-64, 62);
    std::vector<std::pair<decimal_t, std::string>> items;
    for (int k = 0; k < 400; ++k) {
        unsigned char digits[16];
        const int n = count(rng);
        for (int i = 0; i < n; ++i) digits[i] = static_cast<unsigned char>(digit(rng));
        decimal_t d{};
        // Every third value is negative.
        if (decload(&d, k % 3 == 0 ? 0 : 1, exponent(rng), digits, n) != 0) continue;
        char packed[18];
        // 18 bytes hold any value loaded here without rounding, so the loaded record must come
        // back exactly.
        stdecimal(&d, packed, 18);
        decimal_t back{};
        ASSERT_EQ(lddecimal(packed, 18, &back), 0);
        ASSERT_EQ(describe(back), describe(d));
        items.emplace_back(d, std::string(packed, 18));
    }
    // Adjacent items are compared two ways: by deccmp and by their packed bytes. std::string
    // compares char as unsigned char, like memcmp, so matching signs mean the packed form sorts
    // like the values.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const int by_value = deccmp(&items[i].first, &items[i + 1].first);
        const int by_bytes = items[i].second.compare(items[i + 1].second);
        EXPECT_EQ(by_value, (by_bytes > 0) - (by_bytes < 0)) << describe(items[i].first) << " vs "
                                                           << describe(items[i + 1].first);
    }
}

TEST(Decimal, PackedFormsRoundTripAtEveryLength) {
    // Expected: the digits cut to len - 1, half up on the first one dropped.
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> digit(0, 99);
    std::uniform_int_distribution<int> count(1, 16);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int k = 0; k < 3000; ++k) {
        std::vector<int> digits(static_cast<std::size_t>(count(rng)));
        // Every seventh case uses only 99s, so that rounding carries out of the first pair.
        for (int &v : digits) v = k % 7 == 0 ? 99 : digit(rng);
        // Nonzero first and last pairs keep decload from dropping any, so the digits and exponent
        // used below match the loaded record.
        if (digits.front() == 0) digits.front() = 1;
        if (digits.back() == 0) digits.back() = 1;
        const int sign = k & 1;
        const int exp = exponent(rng);
        decimal_t d{};
        std::vector<unsigned char> bytes(digits.begin(), digits.end());
        ASSERT_EQ(decload(&d, sign, exp, bytes.data(), static_cast<int>(bytes.size())), 0);
        for (int len = 2; len <= 18; ++len) {
            std::vector<int> want(digits);
            int want_exp = exp;
            // A packed form of len bytes keeps len - 1 pairs; at len 18 that is 17, and nothing is
            // dropped.
            const auto keep = static_cast<std::size_t>(len - 1);
            if (want.size() > keep) {
                const bool up = want[keep] >= 50;
                want.resize(keep);
                // The carry runs leftward from the last kept pair. For [99 99 99] at len 3: keep
                // [99 99]; the dropped 99 rounds up and both pairs become 0. The carry leaves the
                // first pair, so a 1 goes in front, the last pair is popped and the exponent
                // rises, giving [1 0] and then [1].
                for (std::size_t i = keep; up && i-- > 0;) {
                    if (++want[i] < 100) break;
                    want[i] = 0;
                    if (i == 0) {
                        want.insert(want.begin(), 1);
                        want.pop_back();
                        ++want_exp;
                    }
                }
            }
            while (!want.empty() && want.back() == 0) want.pop_back();
            // Trailing zero pairs are already removed, matching the normalised record lddecimal
            // returns.
            std::string expected = sign == 0 ? "-[" : "[";
            for (std::size_t i = 0; i < want.size(); ++i) expected += (i ? " " : "") + std::to_string(want[i]);
            expected += "]e" + std::to_string(want_exp);
            std::vector<char> packed(static_cast<std::size_t>(len));
            stdecimal(&d, packed.data(), len);
            decimal_t back{};
            ASSERT_EQ(lddecimal(packed.data(), len, &back), 0);
            ASSERT_EQ(describe(back), expected) << describe(d) << " len " << len;
        }
    }
}

TEST(Decimal, DeccomplementIsItsOwnInverse) {
    unsigned char digits[4] = {12, 0, 30, 0};
    // 12 0 30 0 becomes 87 99 70 0. Pairs before the last nonzero one are taken from 99, that pair
    // is taken from 100, and trailing zero pairs stay. A second call therefore restores the input,
    // and all-zero input stays zero.
    deccomplement(digits, 4);
    EXPECT_EQ(std::vector<unsigned char>(digits, digits + 4), (std::vector<unsigned char>{87, 99, 70, 0}));
    deccomplement(digits, 4);
    EXPECT_EQ(std::vector<unsigned char>(digits, digits + 4), (std::vector<unsigned char>{12, 0, 30, 0}));
    unsigned char zeros[3] = {0, 0, 0};
    deccomplement(zeros, 3);
    EXPECT_EQ(zeros[0] + zeros[1] + zeros[2], 0);
}

// ---- Precision ------------------------------------------------------------------------

TEST(Decimal, PrecisionWords) {
    // Both words are the count of significant digits times 256 plus the count of decimal places,
    // as 1234.56 giving 6 × 256 + 2 shows.
    struct Case {
        const char *value;
        int dec2prec;
        int decprec;
    };
    // The two differ on 0.001: dec2prec counts one significant digit, while decprec counts the
    // three places as its precision. Trailing integer zeros count, so 1200 has precision 4. Zero
    // gives 0 in both.
    const Case cases[] = {
        {"1234.5", 5 * 256 + 1, 5 * 256 + 1},
        {"1234.56", 6 * 256 + 2, 6 * 256 + 2},
        {"0.001", 1 * 256 + 3, 3 * 256 + 3},
        {"1200", 4 * 256, 4 * 256},
        {"1", 1 * 256, 1 * 256},
        {"-99.5", 3 * 256 + 1, 3 * 256 + 1},
        {"0", 0, 0},
    };
    for (const Case &c : cases) {
        const decimal_t d = parse(c.value);
        EXPECT_EQ(dec2prec(&d), c.dec2prec) << c.value;
        EXPECT_EQ(decprec(&d), c.decprec) << c.value;
    }
    decimal_t null{};
    null.sign = -1;
    // A NULL gives 0.
    EXPECT_EQ(dec2prec(&null), 0);
}

// ---- Digit helpers ---------------------------------------------------------------------

TEST(Decimal, Dec2to1AndDec1to2) {
    unsigned char out[16];
    // dec2to1 packs decimal characters into pairs and returns the number of bytes. With parity 1
    // the first byte takes a single digit (1 23 45); with parity 0 the last byte is padded with a
    // zero (12 34 50).
    EXPECT_EQ(dec2to1("12345", out, 1), 3);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), (std::vector<unsigned char>{1, 23, 45}));
    EXPECT_EQ(dec2to1("12345", out, 0), 3);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), (std::vector<unsigned char>{12, 34, 50}));
    EXPECT_EQ(dec2to1("", out, 1), 0);
    // At most 32 positions: with parity 1 the 32nd character is dropped.
    const std::string many(40, '7');
    // With parity 1, 40 sevens give 16 bytes: one single digit and 15 pairs, 31 characters in all.
    EXPECT_EQ(dec2to1(many.c_str(), out, 1), 16);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[15], 77);
    char text[40];
    const unsigned char digits[3] = {1, 23, 45};
    // dec1to2 writes two characters per pair, keeping leading zeros, ends them with a terminator
    // and returns a pointer to it.
    char *end = dec1to2(digits, 3, text);
    EXPECT_STREQ(text, "012345");
    EXPECT_EQ(end, text + 6);
}

TEST(Decimal, DecstoiAndDecxtoi) {
    int v = 0;
    const char *text = "-123e";
    // decstoi reads an optional sign and decimal digits, then returns a pointer to the first
    // character it did not use, here the 'e'.
    EXPECT_EQ(decstoi(text, &v), text + 4);
    EXPECT_EQ(v, -123);
    const char *none = "x";
    // With no digits the pointer comes back unchanged and the value is 0.
    EXPECT_EQ(decstoi(none, &v), none);
    EXPECT_EQ(v, 0);
    const char *huge = "+99999999999999999999";
    // All 21 characters are consumed even though the value is out of range for int; only a
    // positive result is required.
    EXPECT_EQ(decstoi(huge, &v), huge + 21);
    EXPECT_GT(v, 0);

    uint32_t u = 7;
    // decxtoi reads hexadecimal digits in either case and accepts trailing blanks and a newline.
    EXPECT_EQ(decxtoi("1fA  \n", &u), 0);
    EXPECT_EQ(u, 0x1FAu);
    EXPECT_EQ(decxtoi("123456789", &u), 0);  // modulo 2^32
    EXPECT_EQ(u, 0x23456789u);
    u = 7;
    // A non-hex character gives -1 and leaves the output unchanged.
    EXPECT_EQ(decxtoi("1g", &u), -1);
    EXPECT_EQ(u, 7u);
}

}  // namespace
