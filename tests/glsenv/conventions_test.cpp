// The numeric and monetary conventions: from DBMONEY, from the client
// locale alone, the built-in values, and the accessors other families use.
#include "glsenv/conventions.h"

#include <gtest/gtest.h>

#include <string>

#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "support/fixture.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

using namespace tarnwick::glsenv;

class Conventions : public ::testing::Test {
  protected:
    // Every test here reads the built locale files, so SetUp applies the built-data requirement
    // before any case runs.
    void SetUp() override { TARNWICK_REQUIRE_BUILT_DATA(); }
    // Points the install at a client locale and a DBMONEY value, or removes DBMONEY when the
    // argument is null, then drops the loaded GLS state so that the next call to conventions() or
    // money_settings() reads the new values.
    void use(const char *client, const char *dbmoney) {
        install.env.set("CLIENT_LOCALE", client);
        if (dbmoney != nullptr) {
            install.env.set("DBMONEY", dbmoney);
        } else {
            install.env.unset("DBMONEY");
        }
        // Must follow the variable changes: the loop below calls use() once per row and depends on
        // it, or each row would see the conventions left by the row before.
        freegls();
    }
    tarnwick::test::BuiltInstall install;
};

TEST_F(Conventions, FromDbmoneyAndFromTheLocale) {
    // One row per client locale and DBMONEY pair, with the money state, front and back symbols,
    // decimal and thousands marks, currency symbol and p_cs_precedes expected for that pair.
    const struct {
        const char *client;
        const char *dbmoney;
        int state;
        const char *front;
        const char *back;
        const char *decimal_point;
        const char *thousands_sep;
        const char *currency;
        int cs_precedes;
    } cases[] = {
        // An en_US locale without DBMONEY takes "$.".
        {"en_US.819", nullptr, kMoneyFromDbmoney, "$", "", ".", ",", "$", 1},
        {"en_US.819", "DM,", kMoneyFromDbmoney, "DM", "", ",", ".", "DM", 1},
        {"en_US.819", ".EUR", kMoneyFromDbmoney, "", "EUR", ".", ",", "EUR", 0},
        {"en_US.819", "X1.", kMoneyFromDbmoney, "X*", "", ".", ",", "X*", 1},
        {"en_US.819", "F.2R", kMoneyFromDbmoney, "F", "R", ".", ",", "R", 1},
        {"en_US.819", "$", kMoneyFromDbmoney, "$", "", ".", ",", "$", 1},  // no separator
        // Other locales without DBMONEY: the locale's own symbol and marks.
        {"de_DE.819", nullptr, kMoneyFromLocale, "", "EUR", ",", ".", "EUR", 0},
        {"de_DE.utf8", nullptr, kMoneyFromLocale, "", "\xe2\x82\xac", ",", ".", "\xe2\x82\xac", 0},
        {"de_DE.utf8", "\xe2\x82\xac,", kMoneyFromDbmoney, "\xe2\x82\xac", "", ",", ".",
         "\xe2\x82\xac", 1},
        {"ja_JP.utf8", nullptr, kMoneyFromLocale, "\xef\xbf\xa5", "", ".", ",", "\xef\xbf\xa5", 1},
    };
    // Each row reinitialises through use(), so the rows do not depend on each other's order.
    for (const auto &c : cases) {
        use(c.client, c.dbmoney);
        // Names the row in failure messages and shows "unset" when the row has no DBMONEY.
        const std::string label = std::string(c.client) + " / " + (c.dbmoney ? c.dbmoney : "unset");
        const NumericConventions &n = conventions();
        const MoneySettings &m = money_settings();
        // en_US without DBMONEY still reports kMoneyFromDbmoney, as if "$." had been given; the
        // other locales without DBMONEY report kMoneyFromLocale.
        EXPECT_EQ(m.state, c.state) << label;
        EXPECT_STREQ(m.front, c.front) << label;
        EXPECT_STREQ(m.back, c.back) << label;
        EXPECT_STREQ(n.decimal_point, c.decimal_point) << label;
        // In every row the monetary decimal point equals the numeric one, including rows where
        // DBMONEY chose ",".
        EXPECT_STREQ(n.mon_decimal_point, c.decimal_point) << label;
        // The thousands separator is the other of "." and ",": "DM," gives decimal "," and
        // thousands ".", and ".EUR" gives "." and ",".
        EXPECT_STREQ(n.thousands_sep, c.thousands_sep) << label;
        // The back symbol wins when there is one ("F.2R" gives "R"), otherwise the front one;
        // p_cs_precedes is 1 exactly in the rows whose front symbol is not empty.
        EXPECT_STREQ(n.currency_symbol, c.currency) << label;
        EXPECT_EQ(n.p_cs_precedes, c.cs_precedes) << label;
        // Length and width stay 1 in every row, the UTF-8 locales included.
        EXPECT_EQ(n.decimal_point_len, 1) << label;
        EXPECT_EQ(n.decimal_point_width, 1) << label;
        EXPECT_STREQ(n.negative_sign, "-") << label;
        EXPECT_STREQ(n.positive_sign, "+") << label;  // the locales leave it empty
        // The lengths are counted in bytes, so the de_DE.utf8 row without DBMONEY expects
        // rbacklen() to be 3 for its three-byte symbol.
        EXPECT_EQ(rfrontlen(), static_cast<int>(std::string(c.front).size())) << label;
        EXPECT_EQ(rbacklen(), static_cast<int>(std::string(c.back).size())) << label;
        // The raw DBMONEY text is kept as given and is checked only for rows that set it.
        if (c.dbmoney != nullptr) {
            EXPECT_STREQ(m.dbmoney, c.dbmoney) << label;
        }
    }
}

// DBMONEY "DM," overrides the marks and the symbol, but the locale's own decimal point,
// international symbol, fraction digits and grouping remain readable.
TEST_F(Conventions, LocaleValuesBehindTheSymbols) {
    use("de_DE.819", "DM,");
    const NumericConventions &n = conventions();
    EXPECT_STREQ(n.decimal_point_copy, ",");  // the locale's own decimal point
    EXPECT_STREQ(n.int_curr_symbol, "EUR ");
    EXPECT_EQ(n.frac_digits, 2);
    EXPECT_EQ(n.grouping[0], 3);
    EXPECT_EQ(n.mon_grouping[0], 3);
    // The scale follows frac_digits, 2 here.
    EXPECT_EQ(genlcscale(), 2);
}

// The 28 letters fill the front symbol, "c" becomes the decimal point, and "de1f" gives the back
// symbol "def": the digit is dropped, as the "2" was in "F.2R" above.
TEST_F(Conventions, LongSymbolsAreCutAtTwentyEightBytes) {
    // 28 letters fill the front symbol; the next character is the separator.
    use("en_US.819",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZab"
        "c"
        "de1f");
    const MoneySettings &m = money_settings();
    EXPECT_STREQ(m.front, "ABCDEFGHIJKLMNOPQRSTUVWXYZab");
    EXPECT_STREQ(conventions().decimal_point, "c");
    EXPECT_STREQ(m.back, "def");
    // A back symbol stops before a character that no longer fits.
    const std::string back = "." + std::string(27, 'x') + "\xe2\x82\xac";
    use("de_DE.utf8", back.c_str());
    EXPECT_EQ(money_settings().back, std::string(27, 'x'));
}

TEST_F(Conventions, FractionDigitsAndBuiltInValues) {
    use("en_US.819", nullptr);
    ASSERT_EQ(money_settings().state, kMoneyFromDbmoney);
    // Works on a copy of the default locale's conventions, changed field by field and fed to
    // init_local_lconv again each time.
    gl_lconv_t l = gl_get_default_locale()->conventions;
    // Both 127 and the -1 below make genlcscale answer 32, while 4 passes through unchanged.
    l.frac_digits = 127;
    l.decimal_point = const_cast<char *>(",");
    l.mon_decimal_point = const_cast<char *>("");
    l.currency_symbol = const_cast<char *>("CUR");
    l.p_cs_precedes = 1;
    init_local_lconv(&l);
    EXPECT_EQ(genlcscale(), 32);
    EXPECT_STREQ(conventions().decimal_point, ",");
    EXPECT_STREQ(conventions().mon_decimal_point, ",");  // the decimal point stands in
    EXPECT_STREQ(conventions().currency_symbol, "CUR");
    l.frac_digits = -1;  // unset
    init_local_lconv(&l);
    EXPECT_EQ(genlcscale(), 32);
    l.frac_digits = 4;
    init_local_lconv(&l);
    EXPECT_EQ(genlcscale(), 4);

    // Resets to the built-in values: "." marks, grouping {3, 0}, "+" and "-", and no fraction
    // digits. p_cs_precedes keeps the 1 set above.
    init_dflt_lconv();
    const NumericConventions &n = conventions();
    EXPECT_STREQ(n.decimal_point, ".");
    EXPECT_STREQ(n.decimal_point_copy, ".");
    EXPECT_STREQ(n.mon_decimal_point, ".");
    EXPECT_EQ(n.grouping[0], 3);
    EXPECT_EQ(n.grouping[1], 0);
    EXPECT_STREQ(n.positive_sign, "+");
    EXPECT_STREQ(n.negative_sign, "-");
    EXPECT_EQ(n.frac_digits, 0);
    EXPECT_EQ(n.p_cs_precedes, 1);  // kept

    // Reading DBMONEY again brings back the en_US locale's values, so frac_digits returns to 2.
    getdbmoney();  // back to the locale's values
    EXPECT_EQ(conventions().frac_digits, 2);
}

// Uses no built data: the isolated install cannot load xx_YY.819, yet conventions() still answers
// with built-in values, the money state stays kMoneyUnset, and the lengths and scale are 0.
TEST(ConventionsWithoutLocale, BuiltInValuesAnswer) {
    tarnwick::test::IsolatedInstall install;
    install.env.set("CLIENT_LOCALE", "xx_YY.819");
    const NumericConventions &n = conventions();
    EXPECT_STREQ(n.decimal_point, ".");
    EXPECT_STREQ(n.negative_sign, "-");
    EXPECT_EQ(n.grouping[0], 3);
    EXPECT_EQ(money_settings().state, kMoneyUnset);
    EXPECT_EQ(rfrontlen(), 0);
    EXPECT_EQ(genlcscale(), 0);
}

}  // namespace
