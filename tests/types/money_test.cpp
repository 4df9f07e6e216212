// MONEY text under DBMONEY and the client locale: symbols added and removed,
// decimal-point swaps, and the locale-style money writer and reader.
#include "tarnwick/money.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/fixture.h"
#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/tcb.h"

namespace {

// The build tree's locales; DBMONEY and CLIENT_LOCALE as each test sets them
// before the first call (the conventions are settled once per environment).
class MoneyTest : public ::testing::Test {
  protected:
    // Each test first checks that the built data is present. DBMONEY and CLIENT_LOCALE must be set
    // in the test body before its first money call, because the conventions are settled once per
    // environment.
    void SetUp() override { TARNWICK_REQUIRE_BUILT_DATA(); }
    void dbmoney(const std::string &value) { install.env.set("DBMONEY", value); }
    void client_locale(const std::string &value) { install.env.set("CLIENT_LOCALE", value); }
    tarnwick::test::BuiltInstall install;
};

// Writes the number into a 128-byte buffer through rdecmon and can hand back its return value. The
// tests expect that value to be the offset where a back symbol begins, or the full length when
// there is none. For example "$1234.5" gives 7, and "1234.5EUR" gives 6.
std::string with_symbols(const char *number, int *back = nullptr) {
    char out[128];
    const int b = rdecmon(number, out);
    if (back != nullptr) *back = b;
    return out;
}

// Reads only n bytes of the text, so a shorter len cuts the input. The n+1 byte buffer is enough
// because the output never grows past the input, as RmondecStaysInsideItsOutput checks. Any
// nonzero return fails the calling test.
std::string without_symbols(const std::string &money, int len = -1) {
    const int n = len < 0 ? static_cast<int>(money.size()) : len;
    std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(n) + 1]);
    EXPECT_EQ(rmondec(money.data(), n, out.get()), 0) << money;
    return out.get();
}

TEST_F(MoneyTest, DefaultEnglishClientWritesDollars) {
    int back = 0;
    EXPECT_EQ(with_symbols("1234.5", &back), "$1234.5");
    EXPECT_EQ(back, 7);
    // The leading blanks, the front symbol and the thousands separators all go, while the decimal
    // point stays.
    EXPECT_EQ(without_symbols("  $1,234.50"), "1234.50");
    EXPECT_EQ(without_symbols("-$12.5"), "-$12.5") << "the front symbol is matched only first";
    EXPECT_EQ(without_symbols("$12345", 3), "12") << "only len bytes are read";
}

TEST_F(MoneyTest, DbmoneyWithCommaSeparator) {
    // "DM," gives the front symbol "DM" and the decimal point ",", so "." becomes the separator
    // that is dropped in "DM1.234,50".
    dbmoney("DM,");
    int back = 0;
    EXPECT_EQ(with_symbols("1234,5", &back), "DM1234,5");
    EXPECT_EQ(back, 8);
    EXPECT_EQ(without_symbols("DM1.234,50"), "1234,50");
    EXPECT_EQ(without_symbols(" D1,5"), "1,5")
        << "a partial front symbol is skipped as far as it matches";
}

TEST_F(MoneyTest, DbmoneyWithBackSymbol) {
    // There is no front symbol, "." is the point and "EUR" is the back symbol. So the back offset
    // is 6, where "EUR" starts.
    dbmoney(".EUR");
    int back = 0;
    EXPECT_EQ(with_symbols("1234.5", &back), "1234.5EUR");
    EXPECT_EQ(back, 6);
    EXPECT_EQ(without_symbols("1,234.50EUR"), "1234.50");
}

TEST_F(MoneyTest, DbmoneyDigitInFrontSymbol) {
    dbmoney("X1.");
    // The tests expect the digit in the front symbol to be written as '*'.
    EXPECT_EQ(with_symbols("5.25"), "X*5.25");
}

TEST_F(MoneyTest, GermanClientReadsLocaleMoney) {
    client_locale("de_DE.819");
    // The blank before "EUR" survives the removal of the symbols. The writer below puts "EUR"
    // straight after the number.
    EXPECT_EQ(without_symbols("1.234,50 EUR"), "1234,50 ");
    decimal_t d;
    ASSERT_EQ(zdx_gl_convert_money(&d, "1.234,50 EUR", nullptr), 0);
    char text[32];
    ASSERT_EQ(zdx_gl_format_money(text, sizeof text, &d, nullptr), 0);
    EXPECT_STREQ(text, "1234,50EUR");
}

TEST_F(MoneyTest, RmondecStaysInsideItsOutput) {
    // The monetary decimal point is written as the decimal point; with equal
    // lengths the output is never longer than the input.
    const std::string money = "$9,999,999.99";
    // Tries every prefix, from empty up to the whole text, each with a buffer of exactly len+1
    // bytes.
    for (int len = 0; len <= static_cast<int>(money.size()); ++len) {
        std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(len) + 1]);
        EXPECT_EQ(rmondec(money.data(), len, out.get()), 0);
        EXPECT_LE(std::strlen(out.get()), static_cast<std::size_t>(len));
    }
}

TEST(MoneyFormat, CheckMonFmtCountsConversions) {
    const struct {
        const char *fmt;
        int rc;
    } cases[] = {
        {"%n %%", 0},           {"%n %n", -1}, {"", 0},     {"%%", 0},
        {"total: %=*#8.2i", 0}, {"%i%i", -1},  {"%%%%", 0}, {"%", 0},
    };
    // At most one conversion is accepted, "%%" is not counted, and a lone "%" passes.
    for (const auto &c : cases) EXPECT_EQ(check_mon_fmt(c.fmt), c.rc) << '"' << c.fmt << '"';
}

TEST_F(MoneyTest, DecimalPointSwaps) {
    dbmoney("DM,");
    char out[16];
    // Under "DM," the separator "." is dropped and the ',' point is written as '.'.
    EXPECT_EQ(gDecstrtoANSI("1.234,5", out, sizeof out), 0);
    EXPECT_STREQ(out, "1234.5");
    EXPECT_EQ(gdecimalpoint("1.234,5", ",", 1, "::", 2, out, sizeof out), 0);
    EXPECT_STREQ(out, "1234::5");
    // "1234::5" is seven characters, so eight bytes hold it with its NUL. Seven bytes leave room
    // only for "1234::".
    EXPECT_EQ(gdecimalpoint("1.234,5", ",", 1, "::", 2, out, 8), 0) << "exactly fills";
    EXPECT_EQ(gdecimalpoint("1.234,5", ",", 1, "::", 2, out, 7), TW_E_NOROOM);
    EXPECT_STREQ(out, "1234::") << "what fitted, terminated";
    EXPECT_EQ(gdecimalpoint("12", ",", 1, ".", 1, out, 0), TW_E_NOROOM);

    char text[16] = "1234.5";
    // With the third argument 1 the fraction is kept, so "1234,5" needs six places and a limit of
    // 4 fails. With 0 only "1234" is kept, which fits, while "12345" does not.
    ASSERT_EQ(rdecstr(text, 10, 1), 0);
    EXPECT_STREQ(text, "1234,5");
    std::strcpy(text, "1234.5");
    EXPECT_EQ(rdecstr(text, 4, 1), TW_E_NOROOM);
    EXPECT_STREQ(text, "1234.5") << "unchanged on failure";
    ASSERT_EQ(rdecstr(text, 4, 0), 0);
    EXPECT_STREQ(text, "1234") << "cut at the decimal point";
    std::strcpy(text, "12345.5");
    EXPECT_EQ(rdecstr(text, 4, 0), TW_E_NOROOM);
}

TEST_F(MoneyTest, RdecstrDoesNothingForAPoint) {
    char text[16] = "1,234.5";
    // When the locale's point is '.', the call succeeds and leaves the text as it is, even with a
    // limit of 2.
    ASSERT_EQ(rdecstr(text, 2, 1), 0);
    EXPECT_STREQ(text, "1,234.5");
}

// Parses the whole text with deccvasc. A failure only marks the test, and the decimal is still
// returned.
decimal_t decimal_of(const char *text) {
    decimal_t d;
    EXPECT_EQ(deccvasc(text, static_cast<int>(std::strlen(text)), &d), 0) << text;
    return d;
}

TEST_F(MoneyTest, FormatMoneyWithAndWithoutFormat) {
    const decimal_t d = decimal_of("1234.5");
    const decimal_t negative = decimal_of("-0.125");
    char out[40];
    ASSERT_EQ(zdx_gl_format_money(out, sizeof out, &d, nullptr), 0);
    EXPECT_STREQ(out, "$1234.50");
    ASSERT_EQ(zdx_gl_format_money(out, sizeof out, &negative, nullptr), 0);
    // Without a format the value is rounded to two places, -0.125 becomes -0.13, and the minus
    // sign follows the symbol.
    EXPECT_STREQ(out, "$-0.13");
    ASSERT_EQ(zdx_gl_format_money(out, sizeof out, &d, "%n"), 0);
    EXPECT_STREQ(out, "$1,234.50");
    // "%!^n" drops both the symbol and the grouping that "%n" adds.
    ASSERT_EQ(zdx_gl_format_money(out, sizeof out, &d, "[%!^n]"), 0);
    EXPECT_STREQ(out, "[1234.50]");

    // Exactly the room needed ("$1234.50" and a NUL), then one byte less: the
    // field narrows and the number falls back to fewer places.
    ASSERT_EQ(zdx_gl_format_money(out, 9, &d, nullptr), 0);
    EXPECT_STREQ(out, "$1234.50");
    ASSERT_EQ(zdx_gl_format_money(out, 8, &d, nullptr), 0);
    EXPECT_STREQ(out, "$1234.5");
    // Even "$1234" needs six bytes with its NUL, so four bytes hold no form of the number.
    EXPECT_EQ(zdx_gl_format_money(out, 4, &d, nullptr), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 9) << "no form of the number fits";
    EXPECT_EQ(zdx_gl_format_money(out, 2, &d, nullptr), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 14) << "no room beside the symbol";
    EXPECT_EQ(zdx_gl_format_money(out, 0, &d, nullptr), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 14);
    // A format with two conversions is refused here as it is by check_mon_fmt.
    EXPECT_EQ(zdx_gl_format_money(out, sizeof out, &d, "%n %n"), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 22);
}

TEST_F(MoneyTest, FormatMoneyUnderDbmoney) {
    dbmoney("DM,");
    const decimal_t d = decimal_of("1234,5");
    char out[40];
    ASSERT_EQ(zdx_gl_format_money(out, sizeof out, &d, nullptr), 0);
    // The DBMONEY front symbol and the comma point also steer the writer.
    EXPECT_STREQ(out, "DM1234,50");
}

TEST_F(MoneyTest, ConvertMoneyWithAndWithoutFormat) {
    const struct {
        const char *text;
        const char *fmt;
        int rc;
        const char *expected;  // the DECIMAL's text, or the locale code on failure
    } cases[] = {
        {"$1,234.50", nullptr, 0, "1234.5"},
        {"  1234.5", nullptr, 0, "1234.5"},
        {"-12.25", nullptr, 0, "-12.25"},
        {"$1,234.50", "%n", 0, "1234.5"},
        {"abc", nullptr, -1, "9"},
        {"1,23", nullptr, 0, "123"},  // separators are dropped wherever they stand
        {"1.2.3", nullptr, -1, "9"},
        {"1e200", nullptr, -1, "9"},
        {"1e124", nullptr, 0, "1e124"},
        {"$5", "%n %n", -1, "22"},
    };
    // Success cases compare decimals with deccmp. Failure cases parse the expected locale error
    // code with std::stoi.
    for (const auto &c : cases) {
        decimal_t d;
        const std::string what = std::string(c.text) + " / " + (c.fmt ? c.fmt : "(none)");
        EXPECT_EQ(zdx_gl_convert_money(&d, c.text, c.fmt), c.rc) << what;
        if (c.rc == 0) {
            const decimal_t expected = decimal_of(c.expected);
            EXPECT_EQ(deccmp(&d, &expected), 0) << what;
        } else {
            EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), std::stoi(c.expected)) << what;
        }
    }
    decimal_t d;
    const std::string digits(300, '9');
    // Three hundred nines fail with a different code (14) from the exponent overflow of "1e200"
    // (9).
    EXPECT_EQ(zdx_gl_convert_money(&d, digits.c_str(), nullptr), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 14) << "overflow is out of range";
}

TEST_F(MoneyTest, ConvertMoneyUnderDbmoney) {
    dbmoney("DM,");
    decimal_t d;
    ASSERT_EQ(zdx_gl_convert_money(&d, "DM1.234,50", nullptr), 0);
    const decimal_t expected = decimal_of("1234,5");
    EXPECT_EQ(deccmp(&d, &expected), 0);
}

}  // namespace
