// The text readers of value conversion: integers, doubles and the blank test.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "support/fixture.h"
#include "tarnwick/errors.h"
#include "tarnwick/value.h"

namespace {

// The outputs start with this sentinel, so failure cases can show that a reader leaves its output
// unwritten on error.
constexpr int kUntouched = 4711;

struct IntCase {
    const char *text;
    int rc;
    int value;  // when rc is 0
};

// Blank text succeeds and yields -32768, a value that "-32768" itself cannot produce because the
// accepted range is ±32767. "- 5" fails because the sign must be followed directly by a digit.
TEST(Readers, RstoiReadsSmallIntegers) {
    const IntCase cases[] = {
        {"", 0, -32768},
        {"  \t", 0, -32768},
        {"12", 0, 12},
        {"  -5", 0, -5},
        {"+7", 0, 7},
        {"007", 0, 7},
        {"32767", 0, 32767},
        {"-32767", 0, -32767},
        {"12 trailing words", 0, 12},  // only the character after the digits is checked
        {"12\n", 0, 12},
        {"32768", TW_E_SMINT_RANGE, 0},
        {"-32768", TW_E_SMINT_RANGE, 0},
        {"99999999999999999999999", TW_E_SMINT_RANGE, 0},
        {"12a", TW_E_NOTNUMBER, 0},
        {"1.5", TW_E_NOTNUMBER, 0},
        {"-", TW_E_NOTNUMBER, 0},
        {"- 5", TW_E_NOTNUMBER, 0},
        {"abc", TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        int out = kUntouched;
        EXPECT_EQ(rstoi(c.text, &out), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(out, c.rc == 0 ? c.value : kUntouched) << '"' << c.text << '"';
    }
}

// The same rules hold for 32-bit values: blank gives INT32_MIN, and the range is ±INT32_MAX.
TEST(Readers, RstolReadsLongs) {
    struct Case {
        const char *text;
        int rc;
        int32_t value;
    };
    const Case cases[] = {
        {" ", 0, INT32_MIN},
        {"2147483647", 0, INT32_MAX},
        {"-2147483647", 0, -INT32_MAX},
        {"-2147483648", TW_E_INT_RANGE, 0},
        {"2147483648", TW_E_INT_RANGE, 0},
        {"40000 ", 0, 40000},
        {"4e4", TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        int32_t out = kUntouched;
        EXPECT_EQ(rstol(c.text, &out), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(out, c.rc == 0 ? c.value : kUntouched) << '"' << c.text << '"';
    }
}

TEST(Readers, StrisblankTakesAnyWhiteSpace) {
    // A null pointer counts as blank, and so do all six standard white-space characters, but a
    // control character such as 0x01 does not.
    EXPECT_EQ(strisblank(nullptr), 1);
    EXPECT_EQ(strisblank(""), 1);
    EXPECT_EQ(strisblank(" \t\r\n\v\f"), 1);
    EXPECT_EQ(strisblank("  x "), 0);
    EXPECT_EQ(strisblank("\x01"), 0);
}

// Compares the bits because the all-ones pattern is a NaN, and a NaN never compares equal, even to
// itself.
bool is_null_double(double d) {
    return std::bit_cast<uint64_t>(d) == ~uint64_t{0};
}

// The text is held as a std::string so that long cases can be built at run time.
struct DoubleCase {
    std::string text;
    int rc;
    double value;
};

// The default client locale (en_US) with DBMONEY unset: decimal point ".",
// thousands separator ",", grouping 3.
class RstodTest : public ::testing::Test {
  protected:
    tarnwick::test::BuiltInstall install;
};

// Grouping must be whole groups of three after the first group, so "12,34", "1234,567" and ",123"
// fail. Hex reads up to 32 bits, so 0xffffffff works and 0x100000000 fails. Leading zeros are
// allowed. Overflow to infinity fails, but underflow gives 0.
TEST_F(RstodTest, ReadsNumbersWithWhiteSpaceAround) {
    const DoubleCase cases[] = {
        {"1.5", 0, 1.5},
        {"  -2.25e3  ", 0, -2250.0},
        {"+.5", 0, 0.5},
        {"5.", 0, 5.0},
        {"1E-2", 0, 0.01},
        {"1e+2", 0, 100.0},
        {"-0", 0, -0.0},
        {"1,234.5", 0, 1234.5},
        {"12,345,678", 0, 12345678.0},
        {"0x10", 0, 16.0},
        {"0XfF", 0, 255.0},
        {"0xffffffff", 0, 4294967295.0},
        {"1e400", TW_E_NOTNUMBER, 0},
        {"-1e400", TW_E_NOTNUMBER, 0},
        {"1e-400", 0, 0.0},
        {"4.9406564584124654e-324", 0, std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", 0, std::numeric_limits<double>::max()},
        {"1.5e", TW_E_NOTNUMBER, 0},
        {"1.5e+", TW_E_NOTNUMBER, 0},
        {".", TW_E_NOTNUMBER, 0},
        {"-", TW_E_NOTNUMBER, 0},
        {"1 2", TW_E_NOTNUMBER, 0},
        {"1e5.5", TW_E_NOTNUMBER, 0},
        {"12,34", TW_E_NOTNUMBER, 0},
        {"1234,567", TW_E_NOTNUMBER, 0},
        {",123", TW_E_NOTNUMBER, 0},
        {"1.5,0", TW_E_NOTNUMBER, 0},
        {"1.2.3", TW_E_NOTNUMBER, 0},
        {"inf", TW_E_NOTNUMBER, 0},
        {"nan", TW_E_NOTNUMBER, 0},
        {"0x", TW_E_NOTNUMBER, 0},
        {"0xg", TW_E_NOTNUMBER, 0},
        {"0x100000000", TW_E_NOTNUMBER, 0},
        {"0x0000000000000000000001", 0, 1.0},
    };
    for (const auto &c : cases) {
        double out = 42.0;
        EXPECT_EQ(rstod(c.text.c_str(), &out), c.rc) << '"' << c.text << '"';
        if (c.rc == 0) {
            EXPECT_EQ(out, c.value) << '"' << c.text << '"';
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of "-0" is checked separately.
            EXPECT_EQ(std::signbit(out), std::signbit(c.value)) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(out, 42.0) << '"' << c.text << '"';
        }
    }
}

TEST_F(RstodTest, BlankTextIsTheNullDouble) {
    for (const char *text : {"", "   ", "\t\n"}) {
        double out = 1.0;
        EXPECT_EQ(rstod(text, &out), 0);
        EXPECT_TRUE(is_null_double(out)) << '"' << text << '"';
    }
}

// Ties and long digit strings must round once, to nearest even.
TEST_F(RstodTest, RoundsLongDigitStringsCorrectly) {
    // 9007199254740993 is 2^53+1, halfway between 2^53 and 2^53+2, and the tie goes to the even
    // 2^53. The single 1 after 900 zeros breaks the tie upward to ...994. In the same way ...995
    // rounds to ...996, whose mantissa is even.
    const std::string tail_one = "9007199254740993." + std::string(900, '0') + "1";
    // "0.", then 330 zeros, then "1" is 1e-331. Scaled by 1e330 this gives 0.1. "1" followed by
    // 309 zeros is past the largest double and fails.
    const DoubleCase cases[] = {
        {"9007199254740993", 0, 9007199254740992.0},
        {"9007199254740995", 0, 9007199254740996.0},
        {"9007199254740993.0000000000000000001", 0, 9007199254740994.0},
        {tail_one, 0, 9007199254740994.0},
        {"0.1000000000000000055511151231257827021181583404541015625", 0, 0.1},
        {std::string(400, '0') + "1.5", 0, 1.5},
        {"0." + std::string(330, '0') + "1e330", 0, 0.1},
        {"1" + std::string(308, '0'), 0, 1e308},
        {"1" + std::string(309, '0'), TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        double out = 0.0;
        // The long texts are cut to 40 characters in the failure messages.
        ASSERT_EQ(rstod(c.text.c_str(), &out), c.rc) << c.text.substr(0, 40);
        if (c.rc == 0) {
            EXPECT_EQ(out, c.value) << c.text.substr(0, 40);
        }
    }
}

// Shortest round-trip text of random doubles reads back to the same bits.
TEST_F(RstodTest, RoundTripsRandomDoubles) {
    // A fixed seed keeps the run repeatable. Raw 64-bit patterns cover every exponent and the
    // subnormals, and infinities and NaNs are skipped. Seventeen significant digits are always
    // enough for a double to read back exactly.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (!std::isfinite(d)) continue;
        char buf[64];
        const auto *fmt = i % 2 == 0 ? "%.17g" : "%.17e";
        std::snprintf(buf, sizeof buf, fmt, d);
        double out = 0.0;
        ASSERT_EQ(rstod(buf, &out), 0) << buf;
        ASSERT_EQ(std::bit_cast<uint64_t>(out), std::bit_cast<uint64_t>(d)) << buf;
    }
}

// Settings whose decimal point is ",": a German client, and DBMONEY "DM,"
// in the default English one. Each runs as its own test case (and process),
// since the conventions are settled once per environment.
struct CommaSetting {
    // A null field leaves that environment variable unset.
    const char *name;
    const char *client_locale;
    const char *dbmoney;
};

// Lets gtest print the parameter by its name.
void PrintTo(const CommaSetting &s, std::ostream *os) {
    *os << s.name;
}

class CommaPointTest : public ::testing::TestWithParam<CommaSetting> {
  protected:
    // The variables are set before any reader runs, since the conventions are settled once per
    // environment.
    void SetUp() override {
        TARNWICK_REQUIRE_BUILT_DATA();
        if (GetParam().client_locale != nullptr) {
            install.env.set("CLIENT_LOCALE", GetParam().client_locale);
        }
        if (GetParam().dbmoney != nullptr) install.env.set("DBMONEY", GetParam().dbmoney);
    }
    tarnwick::test::BuiltInstall install;
};

TEST_P(CommaPointTest, RstodReadsTheCommaAndDotGroups) {
    // With ',' as the point, '.' groups the digits, so "1.5" fails as a short group and "1,2,3"
    // fails with two points.
    const DoubleCase cases[] = {
        {"1.234,5", 0, 1234.5},     {"1234,5", 0, 1234.5},        {"-0,25e2", 0, -25.0},
        {"1.5", TW_E_NOTNUMBER, 0}, {"1,2,3", TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        double out = 42.0;
        EXPECT_EQ(rstod(c.text.c_str(), &out), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(out, c.rc == 0 ? c.value : 42.0) << '"' << c.text << '"';
    }
    double out = 0.0;
    // rstod_pload takes the comma point but not the grouping separator.
    ASSERT_EQ(rstod_pload("1234,5", &out), 0);
    EXPECT_EQ(out, 1234.5);
    EXPECT_EQ(rstod_pload("1.234,5", &out), TW_E_NOTNUMBER);
}

// The test names come from the name field, giving "German" and "Dbmoney".
INSTANTIATE_TEST_SUITE_P(Readers, CommaPointTest,
                         ::testing::Values(CommaSetting{"German", "de_DE.819", nullptr},
                                           CommaSetting{"Dbmoney", nullptr, "DM,"}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST_F(RstodTest, PloadReadsPlainNumbersOnly) {
    // No exponent and no separators are accepted. Blanks around the number, including a trailing
    // newline, are allowed.
    const DoubleCase cases[] = {
        {"12.5", 0, 12.5},        {"  -3. ", 0, -3.0},        {".25", 0, 0.25},
        {"+4\n", 0, 4.0},         {"1e5", TW_E_NOTNUMBER, 0}, {"1,234", TW_E_NOTNUMBER, 0},
        {".", TW_E_NOTNUMBER, 0}, {"abc", TW_E_NOTNUMBER, 0}, {"1 2", TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        double out = 42.0;
        EXPECT_EQ(rstod_pload(c.text.c_str(), &out), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(out, c.rc == 0 ? c.value : 42.0) << '"' << c.text << '"';
    }
    double out = 0.0;
    // Blank text gives the null double here as well.
    EXPECT_EQ(rstod_pload("  ", &out), 0);
    EXPECT_TRUE(is_null_double(out));
}

}  // namespace
