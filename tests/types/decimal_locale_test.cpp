// DECIMAL through the locale: to double by way of the locale number text,
// the format classification, and the formatted entry points over the locale
// number formatter and reader, with the shipped locales.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "support/fixture.h"
#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/tcb.h"
#include "types/decimal.h"
#include "glsenv/conventions.h"

namespace {

// Reads text with the library's own parser under the client locale in effect, and records a failed
// parse as a non-fatal failure.
decimal_t parse(const std::string &text) {
    decimal_t d{};
    EXPECT_EQ(deccvasc(text.data(), static_cast<int>(text.size()), &d), 0) << text;
    return d;
}

// deccmp of d with the value of text.
int compare_with(const decimal_t &d, const char *text) {
    // Returns deccmp's result, which is 0 when d and the parsed text are equal.
    const decimal_t t = parse(text);
    return deccmp(&d, &t);
}

// The client locale's error code.
void expect_locale_error(int code) {
    // ASSERT_NE returns only from this helper, so a missing locale is a fatal failure but the
    // calling test goes on.
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(gl_errno(loc), code);
}

TEST(DecimalLocale, DectodblMatchesTheCorrectlyRoundedDouble) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    const char *texts[] = {"1234.5", "-0.001", "1e100", "1e-100", "123456789012345678", "0.1",
                           "99999999999999999999999999999999", "3.14159265358979323846264338327950", "0"};
    // strtod of the same text is the reference, and the float is compared with that double
    // narrowed to float.
    for (const char *text : texts) {
        const decimal_t d = parse(text);
        double v = 0.0;
        ASSERT_EQ(dectodbl(&d, &v), 0) << text;
        EXPECT_EQ(v, std::strtod(text, nullptr)) << text;
        float f = 0.0f;
        ASSERT_EQ(dectoflt(&d, &f), 0) << text;
        EXPECT_EQ(f, static_cast<float>(std::strtod(text, nullptr))) << text;
    }
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> digit(0, 99);
    std::uniform_int_distribution<int> count(1, 16);
    std::uniform_int_distribution<int> exponent(-64, 62);
    for (int k = 0; k < 2000; ++k) {
        unsigned char digits[16];
        // The count is 1..16 and each digit is uniform in 0..99, so a first or last digit may be
        // 0.
        const int n = count(rng);
        for (int i = 0; i < n; ++i) digits[i] = static_cast<unsigned char>(digit(rng));
        decimal_t d{};
        ASSERT_EQ(decload(&d, k & 1, exponent(rng), digits, n), 0);
        char field[60];
        // Places 200 in a 59-byte field must succeed. The NUL written at field[59] ends the text.
        ASSERT_EQ(dectoasc(&d, field, 59, 200), 0);  // exponent form when long
        field[59] = '\0';
        double v = 0.0;
        ASSERT_EQ(dectodbl(&d, &v), 0);
        // The digits in scientific form give the same double.
        int position = 0;
        int negative = 0;
        char buf[40];
        // Thirty-two digits from zdx_dececvt, with position as the decimal exponent, are rebuilt
        // as "0.<digits>e<position>" and must reread to the same double that dectodbl gives.
        ASSERT_EQ(zdx_dececvt(&d, 32, &position, &negative, buf, sizeof buf), 0);
        const std::string sci = std::string(negative ? "-0." : "0.") + buf + "e" + std::to_string(position);
        EXPECT_EQ(v, std::strtod(sci.c_str(), nullptr)) << sci;
    }
    // A NULL record converts with status 0 to a value whose bytes are all 0xFF, for both double
    // and float.
    decimal_t null{};
    null.sign = -1;
    double v = 0.0;
    ASSERT_EQ(dectodbl(&null, &v), 0);
    unsigned char bytes[8];
    std::memcpy(bytes, &v, 8);
    for (unsigned char b : bytes) EXPECT_EQ(b, 0xFF);
    float f = 0.0f;
    ASSERT_EQ(dectoflt(&null, &f), 0);
    unsigned char fbytes[4];
    std::memcpy(fbytes, &f, 4);
    for (unsigned char b : fbytes) EXPECT_EQ(b, 0xFF);
}

TEST(DecimalLocale, FormatTypes) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    struct Case {
        const char *fmt;
        int type;
    };
    // Here "%d" gives 2, "%.2f" gives 1, and "abc" gives 0. "%%" is a literal percent and counts
    // as no conversion, so "%%%d%%" is 2, while two conversions or a stray '%' after one give -1.
    const Case cases[] = {
        {"%d", 2},      {"%.2f", 1},  {"%5.2e %%", 1}, {"%e %e", -1},   {"abc", 0}, {"%%", 0},
        {"%s", 0},      {"%'10.3f", 1}, {"%#x", 2},    {"%ld", 0},      {"", 0},    {"%", 0},
        {"x %-+ 8G y", 1}, {"%b", 2}, {"%q", 2},       {"%%%d%%", 2},   {"%d%", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(get_num_fmt_type(c.fmt), c.type) << c.fmt;
}

TEST(DecimalLocale, FormatNumber) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    const decimal_t d = parse("1234.5");
    char out[32];
    // A null format gives the plain number text.
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, nullptr), 0);
    EXPECT_STREQ(out, "1234.5");
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, "%.2f"), 0);
    EXPECT_STREQ(out, "1234.50");
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, "[%d]"), 0);
    EXPECT_STREQ(out, "[1234]");
    // Without a format the text must fit size - 1 bytes.
    char small[5] = {'#', '#', '#', '#', '#'};
    // With size 5 the text must fit in 4 bytes, so 1234.5 comes back rounded to "1235".
    EXPECT_EQ(zdx_gl_format_number(small, 5, &d, nullptr), 0);
    EXPECT_STREQ(small, "1235");
    // Size 3 cannot hold even the integer part, so the call fails with locale error 9 and leaves
    // an empty string.
    EXPECT_EQ(zdx_gl_format_number(small, 3, &d, nullptr), -1);
    expect_locale_error(9);
    EXPECT_EQ(small[0], '\0');
    // A "%s" format and an integer format for a value above int range both fail with code 9.
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, "%s"), -1);
    expect_locale_error(9);
    const decimal_t big = parse("1e10");
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &big, "%d"), -1);  // no int holds it
    expect_locale_error(9);
}

TEST(DecimalLocale, ConvertNumber) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    decimal_t d{};
    EXPECT_EQ(zdx_gl_convert_number(&d, "1234.5", nullptr), 0);
    EXPECT_EQ(compare_with(d, "1234.5"), 0);
    EXPECT_EQ(zdx_gl_convert_number(&d, "  42", "%d"), 0);
    EXPECT_EQ(compare_with(d, "42"), 0);
    // "%f" reads through a double, so "0.1" is stored as the double's value, 0.10000000000000001,
    // rather than 0.1.
    EXPECT_EQ(zdx_gl_convert_number(&d, "0.1", "%f"), 0);
    EXPECT_EQ(compare_with(d, "0.10000000000000001"), 0);
    EXPECT_EQ(zdx_gl_convert_number(&d, "abc", nullptr), -1);
    expect_locale_error(9);
    // A "%s" format is rejected with code 22, unlike unreadable text, which gives 9.
    EXPECT_EQ(zdx_gl_convert_number(&d, "1", "%s"), -1);
    expect_locale_error(22);
    EXPECT_EQ(zdx_gl_convert_number(&d, "x", "%d"), -1);
}

}  // namespace

namespace {

std::string field(const decimal_t &d, int len, int places, bool dbl = false) {
    // Prefills the buffer with '#' so any byte the conversion leaves untouched shows in the
    // result. All len bytes are returned, with no terminator assumed.
    std::string out(static_cast<std::size_t>(len), '#');
    EXPECT_EQ(dbl ? dbltoasc(&d, out.data(), len, places) : dectoasc(&d, out.data(), len, places), 0);
    return out;
}

TEST(DecimalLocale, GermanClientReadsAndWritesCommaDecimals) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    // This locale reads '.' as the thousands separator and ',' as the decimal point.
    inst.env.set("CLIENT_LOCALE", "de_DE.819");
    struct Case {
        const char *text;
        int rc;
        const char *value;  // in C notation
    };
    // "12.34" fails because the group after the separator has two digits, not three; "1.234 "
    // shows that a trailing blank is accepted.
    const Case cases[] = {
        {"1.234,5", 0, "1234.5"},
        {"1.234.567,25", 0, "1234567.25"},
        {"-0,001", 0, "-0.001"},
        {",5", 0, "0.5"},
        {"1,5e3", 0, "1500"},
        {"1.234 ", 0, "1234"},
        {"1.234e2", 0, "123400"},
        {"12.34", TW_E_NOTNUMBER, "0"},
        {"1,5,0", TW_E_NOTNUMBER, "0"},
        {"1,2.345", TW_E_NOTNUMBER, "0"},  // separator after the decimal point
    };
    for (const Case &c : cases) {
        decimal_t d{};
        EXPECT_EQ(deccvasc(c.text, static_cast<int>(std::strlen(c.text)), &d), c.rc) << c.text;
        // The expected value comes from a double, not from text.
        decimal_t expected{};
        ASSERT_EQ(deccvdbl(std::strtod(c.value, nullptr), &expected), 0);
        EXPECT_EQ(deccmp(&d, &expected), 0) << c.text;
    }
    decimal_t d{};
    ASSERT_EQ(deccvasc("1234,5", 6, &d), 0);
    // Places -1 writes the number as it is, left-justified and blank-padded to 8 bytes. Places 3
    // pads the fraction to 1234,500.
    EXPECT_EQ(field(d, 8, -1), "1234,5  ");
    EXPECT_EQ(field(d, 9, 3), "1234,500 ");
    decimal_t small{};
    ASSERT_EQ(deccvasc("-0,25", 5, &small), 0);
    // dbltoasc in a 6-byte field gives "-0,25" with a NUL as its last byte.
    EXPECT_EQ(field(small, 6, 3, true), std::string("-0,25\0", 6));
    EXPECT_EQ(chk_if_thous_sep_valid("1.234,5"), 1);
    EXPECT_EQ(chk_if_thous_sep_valid("12.34"), 0);
    char out[32];
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, nullptr), 0);
    EXPECT_STREQ(out, "1234,5");
    // "%'d" drops the fraction of 1234.5, giving 1234, and groups it with the locale's '.'.
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, "%'d"), 0);
    EXPECT_STREQ(out, "1.234");
    EXPECT_EQ(zdx_gl_format_number(out, sizeof out, &d, "%.2f"), 0);
    EXPECT_STREQ(out, "1234,50");
    double v = 0.0;
    EXPECT_EQ(dectodbl(&d, &v), 0);  // through the locale's number text
    EXPECT_EQ(v, 1234.5);
    decimal_t back{};
    EXPECT_EQ(zdx_gl_convert_number(&back, "1234,5", nullptr), 0);
    EXPECT_EQ(deccmp(&back, &d), 0);
}

TEST(DecimalLocale, DbmoneyChoosesTheDecimalPoint) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    // "DM," sets ',' as the decimal point, so "1.234,5" reads as 1234.5 and writes back with a
    // comma.
    inst.env.set("DBMONEY", "DM,");
    decimal_t d{};
    ASSERT_EQ(deccvasc("1.234,5", 7, &d), 0);
    char out[8];
    ASSERT_EQ(dectoasc(&d, out, 8, -1), 0);
    EXPECT_EQ(std::string(out, 8), "1234,5  ");
}

TEST(DecimalLocale, AClientLocaleThatCannotLoadIsReported) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    inst.env.set("CLIENT_LOCALE", "xx_XX.819");
    decimal_t d{};
    // d is preset to 5 so the test shows that the failed conversion clears it to ndigits 0.
    d.sign = 1;
    d.ndigits = 1;
    d.digits[0] = 5;
    const int rc = deccvasc("12", 2, &d);
    EXPECT_LT(rc, 0);
    EXPECT_NE(rc, TW_E_NOTNUMBER);
    EXPECT_EQ(d.ndigits, 0);
    char field_text[4] = {'#', '#', '#', '#'};
    // The same load failure comes back from dectoasc as its return code.
    EXPECT_EQ(dectoasc(&d, field_text, 4, -1), rc);
}

}  // namespace

namespace {

TEST(DecimalLocale, FrenchClientGroupsWithANarrowNoBreakSpace) {
    tarnwick::test::BuiltInstall inst;
    TARNWICK_REQUIRE_BUILT_DATA();
    inst.env.set("CLIENT_LOCALE", "fr_FR.utf8");
    // This is U+202F in UTF-8, and the reader must take the three bytes as one separator.
    const std::string nnbsp = "\xE2\x80\xAF";  // three bytes
    decimal_t d{};
    const std::string grouped = "1" + nnbsp + "234" + nnbsp + "567,25";
    ASSERT_EQ(deccvasc(grouped.data(), static_cast<int>(grouped.size()), &d), 0);
    decimal_t want{};
    ASSERT_EQ(deccvdbl(1234567.25, &want), 0);
    EXPECT_EQ(deccmp(&d, &want), 0);
    // A group of two digits after the separator is rejected, just as with '.' in de_DE.
    const std::string misplaced = "12" + nnbsp + "34";
    EXPECT_EQ(deccvasc(misplaced.data(), static_cast<int>(misplaced.size()), &d), TW_E_NOTNUMBER);
    char out[12];
    ASSERT_EQ(deccvasc("-1234,5", 7, &d), 0);
    ASSERT_EQ(dectoasc(&d, out, sizeof out, 2), 0);
    // Places 2 extend the fraction to 50, and the rest of the 12-byte field is padded with blanks.
    EXPECT_EQ(std::string(out, sizeof out), "-1234,50    ");
}

// A blank thousands separator, which no shipped locale has: through the
// internal reader with conventions of its own.
TEST(DecimalLocale, BlankSeparatorAllowsTrailingBlanks) {
    // The conventions are filled in by hand and passed straight to decimal_from_text, so no locale
    // is loaded.
    NumericConventions conv{};
    std::strcpy(conv.decimal_point, ",");
    conv.decimal_point_len = 1;
    std::strcpy(conv.thousands_sep, " ");
    conv.thousands_sep_len = 1;
    conv.grouping[0] = 3;
    std::strcpy(conv.negative_sign, "-");
    conv.negative_sign_len = 1;
    std::strcpy(conv.positive_sign, "+");
    conv.positive_sign_len = 1;
    struct Case {
        const char *text;
        int rc;
        double value;
    };
    // With a blank separator, trailing blanks and a trailing newline are accepted, and "1,234 567"
    // reads as 1.234567.
    const Case cases[] = {
        {"1 234", 0, 1234},         {"1 234   ", 0, 1234},       {"1234 ", 0, 1234},
        {"1 234 567,5  ", 0, 1234567.5}, {"1,234 567", 0, 1.234567}, {"12 34", TW_E_NOTNUMBER, 0},
        {"1 234 \n", 0, 1234},      {"1 2", 0, 12},  // groups are checked from the right only
    };
    for (const Case &c : cases) {
        decimal_t d{};
        const auto st = tarnwick::types::decimal_from_text(c.text, conv, d);
        EXPECT_EQ(static_cast<int>(st), c.rc) << c.text;
        decimal_t want{};
        ASSERT_EQ(deccvdbl(c.value, &want), 0);
        EXPECT_EQ(deccmp(&d, &want), 0) << c.text;
    }
    // thousands_separators_valid accepts "1 234  " but rejects "1234 ", whose trailing blank
    // follows four ungrouped digits.
    EXPECT_TRUE(tarnwick::types::thousands_separators_valid("1 234  ", conv));
    EXPECT_FALSE(tarnwick::types::thousands_separators_valid("1234 ", conv));
}

}  // namespace
