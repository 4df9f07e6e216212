// DBDATE values into date formats, field orders and era kinds, and the
// precedence of DBDATE, GL_DATE and the locale in settling the format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "glsenv/glsenv.h"
#include "support/fixture.h"
#include "tarnwick/errors.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

using namespace tarnwick::glsenv;

TEST(Dbdate, TranslatesValues) {
    // order[i] names the field at position i: 1 is the day, 2 the month, 3 the year and 0 an empty
    // slot, so "MDY4/" gives {2, 1, 3} and "Y4MD-" gives {3, 2, 1}.
    const struct {
        const char *value;
        const char *format;
        int order[3];
        // era_kind is compared only as the number that the translation returns.
        int era_kind;
    } cases[] = {
        {"MDY4/", "%m/%d/%iY", {2, 1, 3}, 0},
        {"DMY4-", "%d-%m-%iY", {1, 2, 3}, 0},
        {"MDY40", "%m%d%iY", {2, 1, 3}, 0},
        {"Y4MD-", "%iY-%m-%d", {3, 2, 1}, 0},
        {"DMY2.", "%d.%m.%iy", {1, 2, 3}, 0},
        {"dmy4,", "%d,%m,%iY", {1, 2, 3}, 0},
        {"MDYY", "%m/%d/%iy", {2, 1, 3}, 0},  // Y after Y: two digits; "/" by default
        {"MDy4", "%m/%d/%iY", {2, 1, 3}, 0},
        {"GY2MD/", "%Eg%02.2Ey/%m/%d", {3, 2, 1}, 3},
        {"EY4MD.", "%EC%04.4Ey.%m.%d", {3, 2, 1}, 3},
        {"NYMD-", "%Eg%02.2Ey-%m-%d", {3, 2, 1}, 1},  // an era year needs no length
        {"MDY4/C1", "%m/%d/%Eg%04.4Ey", {2, 1, 3}, 2},
        {"MDY2-J2", "%m-%d-%EC%02.2Ey", {2, 1, 3}, 1},
        {"DMY4J1", "%d/%m/%Eg%04.4Ey", {1, 2, 3}, 1},
        {"MD", "%m/%d/", {2, 1, 0}, 0},  // an empty slot keeps its separator
        {"M", "%m//", {2, 0, 0}, 0},
    };
    // Each row passes its own buffer; a successful translation writes the format into that buffer
    // and returns a pointer to it.
    for (const auto &c : cases) {
        char buf[TW_GLS_DATEFMT_SIZE];
        char *format = nullptr;
        int era = -1;
        int order[3] = {-1, -1, -1};
        // Trace of "DMY4-": D gives %d, M gives %m, Y4 gives %iY, and "-" joins them, so the
        // result is "%d-%m-%iY". "MDY40" shows that "0" as the separator joins the fields with
        // nothing.
        ASSERT_EQ(dbdate_to_gl_date(c.value, &format, &era, order, buf), 0) << c.value;
        EXPECT_EQ(format, buf) << c.value;
        EXPECT_STREQ(format, c.format) << c.value;
        EXPECT_EQ(era, c.era_kind) << c.value;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(order[i], c.order[i]) << c.value << " slot " << i;
    }
}

// A rejected value must leave the buffer, the format pointer, the era and the order exactly as the
// caller set them, so the whole value is checked before anything is written.
TEST(Dbdate, RejectsBadValuesWithoutWriting) {
    // Among these: no year length ("DMY"), year length 3, an unknown field letter, a C suffix with
    // 3 or with no digit, junk after the suffix, and lower-case y after E (which "MDy4" accepts on
    // its own).
    const char *bad[] = {"",         "DMY",   "DMY3/",  "XMY4/", "DMY4/C3", "DMY4/X1", "DMY4/C",
                         "DMY4/C1x", "EyMD/", "DMY4//", "GMD",   "DMY4/-",  "M/D"};
    for (const char *value : bad) {
        char buf[TW_GLS_DATEFMT_SIZE] = "untouched";
        char *format = nullptr;
        int era = -1;
        int order[3] = {-1, -1, -1};
        EXPECT_EQ(dbdate_to_gl_date(value, &format, &era, order, buf), TW_E_DATEFMT) << value;
        EXPECT_STREQ(buf, "untouched") << value;
        EXPECT_EQ(format, nullptr) << value;
        EXPECT_EQ(era, -1) << value;
        EXPECT_EQ(order[0], -1) << value;
    }
    // A null DBDATE value is a format error, while a null format, era or order pointer is reported
    // as TW_E_DATETEXT; the buffer itself may be null.
    char *format = nullptr;
    int era = 0;
    int order[3];
    EXPECT_EQ(dbdate_to_gl_date(nullptr, &format, &era, order, nullptr), TW_E_DATEFMT);
    EXPECT_EQ(dbdate_to_gl_date("MDY4/", nullptr, &era, order, nullptr), TW_E_DATETEXT);
    EXPECT_EQ(dbdate_to_gl_date("MDY4/", &format, nullptr, order, nullptr), TW_E_DATETEXT);
    EXPECT_EQ(dbdate_to_gl_date("MDY4/", &format, &era, nullptr, nullptr), TW_E_DATETEXT);
}

// Passing a null buffer makes the function allocate the format itself, and its length is checked
// against a limit.
TEST(Dbdate, FormatsLongerThanEighteenCharactersDoNotFit) {
    char *format = nullptr;
    int era = 0;
    int order[3];
    // Three era years: 32 characters.
    EXPECT_EQ(dbdate_to_gl_date("EY4EY4EY4/", &format, &era, order, nullptr), TW_E_OUTOFMEM);
    // The longest that fits: an era year with day and month and separators.
    ASSERT_EQ(dbdate_to_gl_date("EY4MD/", &format, &era, order, nullptr), 0);
    EXPECT_EQ(std::strlen(format), 16u);
    std::free(format);  // a new area without a caller's buffer
}

// Uses no built data: the isolated install answers with the built-in English locale.
class DateFormat : public ::testing::Test {
  protected:
    // Reads current_settings() on each call, so it follows whichever environment is current.
    const GlsSettings &settings() const { return current_settings(); }
    tarnwick::test::IsolatedInstall install;  // the built-in English locale
};

TEST_F(DateFormat, DbdateBeforeGlDateBeforeTheLocale) {
    // Settings must exist before nogetenv_getglsfmt can store a format in them.
    ASSERT_EQ(chkglsinit(), 0);
    char buf[TW_GLS_DATEFMT_SIZE] = "";
    // A DBDATE argument wins over the GL_DATE argument. Its translation is stored with
    // dbdate_style 1, copied into buf, and its raw text is kept in vars[kDbdate].
    ASSERT_EQ(nogetenv_getglsfmt("DMY2.", "%Y %m", buf, 1), 0);
    EXPECT_STREQ(settings().date_format, "%d.%m.%iy");
    EXPECT_STREQ(buf, "%d.%m.%iy");
    EXPECT_EQ(settings().dbdate_style, 1);
    EXPECT_EQ(settings().date_order[0], 1);
    EXPECT_STREQ(settings().vars[kDbdate], "DMY2.");

    // With only GL_DATE, the text is taken as given with dbdate_style 0, and buf is not written.
    std::strcpy(buf, "untouched");
    ASSERT_EQ(nogetenv_getglsfmt(nullptr, "%Y %m", buf, 1), 0);
    EXPECT_STREQ(settings().date_format, "%Y %m");
    EXPECT_EQ(settings().dbdate_style, 0);
    EXPECT_STREQ(buf, "untouched");

    // With neither argument, the English locale's default "%m/%d/%iY" applies, month first, with
    // dbdate_style 1.
    ASSERT_EQ(nogetenv_getglsfmt(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_STREQ(settings().date_format, "%m/%d/%iY");
    EXPECT_EQ(settings().dbdate_style, 1);
    EXPECT_EQ(settings().date_order[0], 2);

    // Without the flag nothing is stored; errors are still reported.
    EXPECT_EQ(nogetenv_getglsfmt("YMD", nullptr, nullptr, 0), TW_E_DATEFMT);
    // A valid value under flag 0 returns 0 but leaves the stored format as it was.
    EXPECT_EQ(nogetenv_getglsfmt("Y4MD/", nullptr, nullptr, 0), 0);
    EXPECT_STREQ(settings().date_format, "%m/%d/%iY");
}

// getglsfmt reads DBDATE and GL_DATE from the environment for each argument passed as null.
TEST_F(DateFormat, GetglsfmtReadsTheVariablesForMissingArguments) {
    ASSERT_EQ(chkglsinit(), 0);
    install.env.set("GL_DATE", "%d/%m/%Y");
    ASSERT_EQ(getglsfmt(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_STREQ(settings().date_format, "%d/%m/%Y");
    install.env.set("DBDATE", "Y2DM");
    ASSERT_EQ(getglsfmt(nullptr, nullptr, nullptr, 1), 0);
    // "Y2DM" names no separator, so "/" joins the fields.
    EXPECT_STREQ(settings().date_format, "%iy/%d/%m");
    ASSERT_EQ(getglsfmt("MDY4-", nullptr, nullptr, 1), 0);  // an argument wins
    EXPECT_STREQ(settings().date_format, "%m-%d-%iY");
    install.env.set("DBDATE", "bad");
    // A bad DBDATE fails and keeps the format that was set before; initdatetime then returns -1
    // and leaves the error code for get_glserror.
    EXPECT_EQ(getglsfmt(nullptr, nullptr, nullptr, 1), TW_E_DATEFMT);
    EXPECT_STREQ(settings().date_format, "%m-%d-%iY");  // unchanged on failure
    EXPECT_EQ(initdatetime(), -1);
    EXPECT_EQ(get_glserror(), TW_E_DATEFMT);
}

}  // namespace
