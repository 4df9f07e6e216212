// DATE masks: conversion to locale formats, and dates written and read
// through masks and locale formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datetime/date.h"
#include "support/fixture.h"
#include "tarnwick/date.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_time.h"
#include "tarnwick/tcb.h"

namespace {

namespace dt = tarnwick::datetime;

// Runs the conversion twice: a first call with a null buffer only measures, and the second must
// report the same length n. The buffer is n+1 bytes pre-filled with 0x7f, so the check on out[n]
// proves the second call wrote its own terminator. That terminator is then trimmed off the
// returned string.
std::string convert(const char *mask, dt::MaskInfo &info,
                    const dt::DateSettings &settings = dt::DateSettings{}) {
    std::size_t n = dt::convert_mask(mask, settings, info, nullptr);
    std::string out(n + 1, '\x7f');
    EXPECT_EQ(dt::convert_mask(mask, settings, info, out.data()), n) << mask;
    EXPECT_EQ(out[n], '\0') << mask;
    out.resize(n);
    return out;
}

TEST(DateMask, ElementsBecomeLocaleFormats) {
    struct Case {
        const char *mask;
        const char *format;
        // Each slot holds what the conversion reports in that order: 1 for a day field, 2 for a
        // month field, 3 for a year field, and 0 where no field fills the slot. In "dddd" and "ww"
        // the weekday never counts as a day. In "dd/mm/dd/yy" only the first three fields are
        // recorded.
        int order[3];
        // In these cases era elements give 1, a trailing "C1" gives 2, and masks without era
        // elements give 0.
        int era_kind;
    } cases[] = {
        {"mm/dd/yyyy", "%m/%d/%iY", {2, 1, 3}, 0},
        {"MM/DD/YY", "%m/%d/%iy", {2, 1, 3}, 0},
        {"ddd, mmm dd yyyy", "%a, %b %d %iY", {2, 1, 3}, 0},
        {"dddd", "%ad", {0, 0, 0}, 0},  // ddd then a lone d, copied
        {"ww dd.mm.yy", "%a %d.%m.%iy", {1, 2, 3}, 0},
        {"mmmm", "%bm", {2, 0, 0}, 0},
        {"yyyymmdd", "%iY%m%d", {3, 2, 1}, 0},
        {"yyy", "%iyy", {3, 0, 0}, 0},
        {"eyyyy/mm/dd", "%EC%04.4Ey/%m/%d", {3, 2, 1}, 1},
        {"eyy", "%EC%02.2Ey", {3, 0, 0}, 1},
        {"gyyyy", "%Eg%04.4Ey", {3, 0, 0}, 1},
        {"Nyy.mm", "%Eg%02.2Ey.%m", {3, 2, 0}, 1},
        {"nnnnyyyy", "%EC%04.4Ey", {3, 0, 0}, 1},
        {"nnnnyy-dd", "%EC%02.2Ey-%d", {3, 1, 0}, 1},
        {"yyyyJ2", "%EC%04.4Ey", {3, 0, 0}, 1},
        {"mm/dd/yyj1", "%m/%d/%Eg%02.2Ey", {2, 1, 3}, 1},
        {"dd.mm.yyyyC1", "%d.%m.%Eg%04.4Ey", {1, 2, 3}, 2},
        {"yyyyC2", "%iYC2", {3, 0, 0}, 0},  // not a suffix: copied
        {"J2yyyy", "J2%iY", {3, 0, 0}, 0},  // a suffix only at the end
        {"dd/mm/dd/yy", "%d/%m/%d/%iy", {1, 2, 1}, 0},
        {"100% yyyy", "100%% %iY", {3, 0, 0}, 0},
        {"", "", {0, 0, 0}, 0},
        {"j1", "", {0, 0, 0}, 1},
        {"Today is dd", "Today is %d", {1, 0, 0}, 0},
    };
    // Settings not in DBDATE style: an era element gives era kind 1.
    dt::DateSettings settings;
    settings.dbdate_style = 0;
    for (const auto &c : cases) {
        dt::MaskInfo info;
        EXPECT_EQ(convert(c.mask, info, settings), c.format) << c.mask;
        // All three slots are compared, so unused slots must stay 0 rather than keep stale values.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(info.order[i], c.order[i]) << c.mask << " " << i;
        EXPECT_EQ(info.era_kind, c.era_kind) << c.mask;
    }
}

TEST(DateMask, EraElementTakesTheEraKindOfDbdateSettings) {
    dt::DateSettings dbdate;  // DBDATE style
    dbdate.era_kind = 3;
    dt::DateSettings locale_format;
    locale_format.dbdate_style = 0;
    locale_format.era_kind = 3;
    dt::MaskInfo info;
    convert("gyy/mm/dd", info, dbdate);
    EXPECT_EQ(info.era_kind, 3);
    convert("gyy/mm/dd", info, locale_format);
    EXPECT_EQ(info.era_kind, 1);
    convert("gyy/mm/ddc1", info, dbdate);
    EXPECT_EQ(info.era_kind, 2) << "a suffix decides";
    // A DBDATE-style setting of 0 also passes through unchanged, so an era element gives 0 here
    // instead of the 1 seen with locale-format settings.
    dbdate.era_kind = 0;
    convert("eyyyy", info, dbdate);
    EXPECT_EQ(info.era_kind, 0);
}

TEST(DateMask, PublicConversionChecksFieldsForReading) {
    tarnwick::test::IsolatedInstall inst;
    struct Case {
        const char *mask;
        int all_fields;
        int rc;
        const char *format;
    } cases[] = {
        {"mm/dd/yyyy", 1, 0, "%m/%d/%iY"},
        {"mm/dd", 0, 0, "%m/%d"},
        {"mm/dd", 1, TW_E_DATEFMT, ""},
        {"dd yyyy", 1, TW_E_DATEFMT, ""},
        {"mmm yyyy", 1, TW_E_DATEFMT, ""},
        {"ddd mmm yyyy", 1, TW_E_DATEFMT, ""},
        {"", 0, 0, ""},
    };
    // With all_fields set, a mask needs numeric day, month and year fields. "ddd" is a weekday
    // name, not a day, so "ddd mmm yyyy" still lacks a day.
    for (const auto &c : cases) {
        char *format = nullptr;
        // These sentinels show whether the function writes its outputs on failure.
        int era = -5;
        int order[3] = {-5, -5, -5};
        EXPECT_EQ(fmtdate_to_gl_date(c.mask, &format, &era, order, c.all_fields), c.rc) << c.mask;
        if (c.rc == 0) {
            ASSERT_NE(format, nullptr);
            EXPECT_STREQ(format, c.format);
            // None of these masks has an era element, so the era output is 0 in every successful
            // case.
            EXPECT_EQ(era, 0);
            // The format string is handed to the caller, who releases it with std::free.
            std::free(format);
        } else {
            EXPECT_EQ(format, nullptr) << "nothing is handed out on failure";
            EXPECT_EQ(era, -5);
            EXPECT_EQ(order[0], -5);
        }
    }
    char *format = nullptr;
    int era = 0;
    int order[3];
    // Each of the four pointer arguments is checked; a null in any one of them gives TW_E_DATEFMT.
    EXPECT_EQ(fmtdate_to_gl_date(nullptr, &format, &era, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", nullptr, &era, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", &format, nullptr, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", &format, &era, nullptr, 0), TW_E_DATEFMT);
}

// ---- Masks and locale formats through the C functions -------------------------------

constexpr int32_t kDec31 = 36524;  // 31 December 1999
constexpr int32_t kNull = TW_DATE_NULL;
// A value the code never produces; finding it afterwards proves the output date was not written.
constexpr int32_t kUntouched = 777;

class DateMaskPublic : public ::testing::Test {
  protected:
    void SetUp() override {
        // These tests need built locale data; without it they are skipped rather than failed.
        if (!install.has_data()) GTEST_SKIP() << "the data tools were not built";
    }
    tarnwick::test::BuiltInstall install;
};

TEST_F(DateMaskPublic, WritingWithMasks) {
    struct Case {
        int32_t date;
        const char *mask;
        int rc;
        const char *text;
    } cases[] = {
        {kDec31, "mmm. dd, yyyy", 0, "Dec. 31, 1999"},
        {kDec31, "ddd, mmm dd yyyy", 0, "Fri, Dec 31 1999"},
        {kDec31, "mm/dd", 0, "12/31"},
        {kDec31, "dd.mm.yy", 0, "31.12.99"},
        {kDec31, "yyyymmdd", 0, "19991231"},
        {kDec31, "Today is WW", 0, "Today is Fri"},  // a lone d is copied, not a field
        {kDec31, "100% mm", 0, "100% 12"},
        {36585, "mm/dd/yyyy", 0, "03/01/2000"},
        {TW_DATE_MAX + 1, "mm/dd/yyyy", TW_E_DATERANGE, ""},
    };
    for (const auto &c : cases) {
        // The buffer starts as "junk", so the out-of-range case shows the output is cleared to ""
        // on failure.
        char out[TW_DATE_TEXT_SIZE] = "junk";
        EXPECT_EQ(rfmtdate(c.date, c.mask, out), c.rc) << c.mask;
        EXPECT_STREQ(out, c.text) << c.mask;
    }
    // A blank or empty mask writes nothing; a null one is refused.
    for (const char *mask : {"", "   "}) {
        char out[8] = "junk";
        EXPECT_EQ(rfmtdate(kDec31, mask, out), 0);
        // The buffer is still "junk", so nothing at all is written, not even an empty string.
        EXPECT_STREQ(out, "junk");
    }
    char out[8];
    EXPECT_EQ(rfmtdate(kDec31, nullptr, out), TW_E_DATEFMT);
}

TEST_F(DateMaskPublic, ReadingWithMasks) {
    struct Case {
        const char *mask;
        const char *text;
        int rc;
        int32_t date;
    } cases[] = {
        {"mmddyyyy", "12/31/1999", 0, kDec31},
        {"mmddyyyy", "12311999", 0, kDec31},
        {"mm/dd/yyyy", "12 31 1999", 0, kDec31},
        {"dd.mm.yyyy", "31.12.1999", 0, kDec31},
        {"yyyy-mm-dd", "1999-12-31T10:00", TW_E_DATETEXT, kUntouched},  // digits after
        {"yyyy-mm-dd", "1999-12-31 (Friday)", 0, kDec31},
        {"ddd, mmm dd yyyy", "Fri, Dec 31 1999", 0, kDec31},
        {"mmm dd yyyy", "december 31 1999", 0, kDec31},
        {"mm/dd/yyyy", "//1999", TW_E_BADMONTH, kUntouched},
        {"mm/dd/yyyy", "12//1999", TW_E_BADDAY, kUntouched},
        {"mm/dd/yyyy", " / /1999", TW_E_BADMONTH, kUntouched},
        {"dd/mm/yyyy", "31/ /1999", TW_E_BADMONTH, kUntouched},
        {"mm/dd", "12/31", TW_E_DATEFMT, kUntouched},
        {"mm/dd/mm", "12/31/12", TW_E_DATEFMT, kUntouched},
        {"mm/dd/yyyy", "2/30/1999", TW_E_BADDAY, kUntouched},
        {"mm/dd/yyyy", "   ", 0, kNull},
    };
    for (const auto &c : cases) {
        // The blank-text case expects kNull, so without the environment setting below a blank text
        // does write the null date.
        int32_t date = kUntouched;
        EXPECT_EQ(rdefmtdate(&date, c.mask, c.text), c.rc) << c.mask << " " << c.text;
        EXPECT_EQ(date, c.date) << c.mask << " " << c.text;
    }
    int32_t date = kUntouched;
    EXPECT_EQ(rdefmtdate(&date, nullptr, "12/31/1999"), TW_E_DATEFMT);
    // With this variable set, the same blank text no longer stores kNull.
    install.env.set("DHL_RDEFMTDATE", "1");
    EXPECT_EQ(rdefmtdate(&date, "mm/dd/yyyy", "  "), 0);
    EXPECT_EQ(date, kUntouched) << "a blank text leaves the output";
}

TEST_F(DateMaskPublic, ReadingWithAMaskAndACenturyMode) {
    // Pins the clock so the two-digit year 26 resolves the same way on every run. 'P' gives 1926,
    // 'F' gives 2126 and 'R' gives 2026.
    gl_set_current_time(6, 5, 2026);
    int32_t date = 0;
    EXPECT_EQ(zdx_defmtdate(&date, "mm/dd/yy", "6/5/26", 'P'), 0);
    EXPECT_EQ(date, dt::days_from_civil(1926, 6, 5));
    EXPECT_EQ(zdx_defmtdate(&date, "mm/dd/yy", "6/5/26", 'F'), 0);
    EXPECT_EQ(date, dt::days_from_civil(2126, 6, 5));
    EXPECT_EQ(zdx_defmtdate(&date, "mm/dd/yy", "6/5/26", 'R'), 0);
    EXPECT_EQ(date, dt::days_from_civil(2026, 6, 5));
    // Restores the real clock so later tests are not affected by the pinned date.
    gl_reset_time();
}

TEST_F(DateMaskPublic, LocaleFormatsBothWays) {
    char out[64];
    EXPECT_EQ(dtofmtasc(36585, "%j", out, sizeof out), 0);
    EXPECT_STREQ(out, "061") << "1 March 2000 is day 60 counted from 0";
    // Because 2000 is a leap year, 31 December is day 366.
    EXPECT_EQ(dtofmtasc(dt::days_from_civil(2000, 12, 31), "%j %a", out, sizeof out), 0);
    EXPECT_STREQ(out, "366 Sun");
    EXPECT_EQ(dtofmtasc(kDec31, "%A %d %B %Y", out, sizeof out), 0);
    EXPECT_STREQ(out, "Friday 31 December 1999");
    // Output exactly full, and one byte short.
    EXPECT_EQ(dtofmtasc(kDec31, "%m/%d/%Y", out, 11), 0);
    EXPECT_STREQ(out, "12/31/1999");
    std::memset(out, 'x', sizeof out);
    // With 10 bytes the call fails, and out[10] keeps its 'x', so nothing is written past the size
    // given.
    EXPECT_EQ(dtofmtasc(kDec31, "%m/%d/%Y", out, 10), TW_E_NOROOM);
    EXPECT_EQ(out[10], 'x');
    // "Friday, December" needs far more than 8 bytes.
    EXPECT_EQ(dtofmtasc(kDec31, "%A, %B", out, 8), TW_E_NOROOM);
    EXPECT_EQ(dtofmtasc(kDec31, "%Q", out, sizeof out), TW_E_FMTDIRECTIVE);
    EXPECT_EQ(dtofmtasc(kDec31, nullptr, out, sizeof out), TW_E_FMTDIRECTIVE);
    EXPECT_EQ(dtofmtasc(TW_DATE_MIN - 1, "%d", out, sizeof out), TW_E_DATERANGE);

    int32_t date = kUntouched;
    EXPECT_EQ(dcvfmtasc(&date, "%d %B %Y", "31 December 1999"), 0);
    EXPECT_EQ(date, kDec31);
    // A blank text stores the null date rather than failing.
    EXPECT_EQ(dcvfmtasc(&date, "%d %B %Y", "  "), 0);
    EXPECT_EQ(date, kNull);
    EXPECT_EQ(dcvfmtasc(&date, "%d %B %Y", "31 Xmas 1999"), TW_E_DATETEXT);
    EXPECT_EQ(date, kNull);
    EXPECT_EQ(dcvfmtasc(&date, "%m/%d/%Y", "02/30/1999"), TW_E_BADDAY);
    EXPECT_EQ(dcvfmtasc(&date, "%m/%d/%Y", "/30/1999"), TW_E_BADMONTH);
    // Text left over after the format is consumed makes the read fail.
    EXPECT_EQ(dcvfmtasc(&date, "%m/%d/%Y", "12/31/1999 11:00"), TW_E_DATETEXT);
}

TEST_F(DateMaskPublic, LocaleStyleFunctionsReportLocaleCodes) {
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    char out[64];
    const int32_t dec31 = kDec31;
    EXPECT_EQ(zdx_gl_format_date(out, sizeof out, &dec31, "%d.%m.%Y"), 0);
    EXPECT_STREQ(out, "31.12.1999");
    // A null format falls back to the active date format, which here writes month/day/year.
    EXPECT_EQ(zdx_gl_format_date(out, sizeof out, &dec31, nullptr), 0);
    EXPECT_STREQ(out, "12/31/1999") << "the active date format";
    const int32_t far = TW_DATE_MAX + 1;
    // The locale-style functions return -1 and leave the specific code in the thread locale's
    // error number.
    EXPECT_EQ(zdx_gl_format_date(out, sizeof out, &far, nullptr), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 9);
    EXPECT_STREQ(out, "");
    // Five bytes cannot hold "Friday" and its terminator.
    EXPECT_EQ(zdx_gl_format_date(out, 5, &dec31, "%A"), -1);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 14);

    int32_t date = kUntouched;
    EXPECT_EQ(zdx_gl_convert_date(&date, "12/31/1999", nullptr), 0);
    EXPECT_EQ(date, kDec31);
    struct Case {
        const char *text, *fmt;
        int code;
    } failures[] = {
        {"2/30/1999", nullptr, 37},     {"13/1/1999", nullptr, 40},
        {"12/31", nullptr, 41},         {"12/31/1999 x", nullptr, 9},
        {"30.02.1999", "%d.%m.%Y", 27}, {"31.12.1999 x", "%d.%m.%Y", 9},
    };
    for (const auto &c : failures) {
        date = kUntouched;
        EXPECT_EQ(zdx_gl_convert_date(&date, c.text, c.fmt), -1) << c.text;
        EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), c.code) << c.text;
        // Every failure leaves the output date untouched.
        EXPECT_EQ(date, kUntouched) << c.text;
    }
    EXPECT_EQ(zdx_gl_convert_date(&date, "31.12.1999", "%d.%m.%Y"), 0);
    EXPECT_EQ(date, kDec31);
    (void)loc;
}

// ---- Name tables ---------------------------------------------------------------------

// A catalog with the four name messages; message 1201 is longer than the
// 120-byte first read, so it is fetched again at its own size.
std::string long_months_text() {
    std::string t;
    // Twelve names of 19 or 20 bytes joined by 11 bars make 242 bytes, far more than the 120-byte
    // first read.
    for (int i = 0; i < 12; ++i) {
        if (i > 0) t += "|";
        t += "month-name-number-" + std::to_string(i + 1);
    }
    return t;
}
// Counts catalog calls so tests can see how many times messages are fetched.
int reads = 0;
// Imitates a message reader. It copies at most size-1 bytes, always terminates the buffer, and
// reports the full length through length. It returns kMessageCut when the text plus its terminator
// does not fit, so the caller can fetch again with the reported length.
int fake_catalog(int number, char *buf, int size, int *length) noexcept {
    ++reads;
    std::string text;
    switch (number) {
        case 1200:
            // The trailing line end checks that the last name does not keep it.
            text = "Sun|Mon|Tue|Wed|Thu|Fri|Sat\n";
            break;
        case 1201:
            text = long_months_text();
            break;
        case 1206:
            // The long month names are split over two messages of six names each; the tables join
            // them into one array of twelve.
            text = "January|February|March|April|May|June";
            break;
        case 1207:
            text = "July|August|September|October|November|December";
            break;
        default:
            // Any other message number fails.
            return -1228;
    }
    *length = static_cast<int>(text.size());
    int n = std::min(*length, size - 1);
    std::memcpy(buf, text.data(), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return size > *length ? 0 : dt::kMessageCut;
}
int short_catalog(int number, char *buf, int size, int *length) noexcept {
    // Message 1206 holds only two names instead of six; every other message is served by
    // fake_catalog.
    if (number == 1206) {
        std::snprintf(buf, static_cast<std::size_t>(size), "January|February");
        *length = 16;
        return 0;
    }
    return fake_catalog(number, buf, size, length);
}

class DateNames : public ::testing::Test {
  protected:
    // Clears the reader after each test so later tests run without a catalog.
    void TearDown() override { dt::set_message_reader(nullptr); }
};

TEST_F(DateNames, WithoutCatalogsTheMissingFileIsReported) {
    // With no reader installed, loading fails with this code and no tables are published.
    EXPECT_EQ(_initmdarray(), -1227);
    EXPECT_EQ(dt::name_tables(), nullptr);
}

TEST_F(DateNames, TablesPointIntoTheMessages) {
    dt::set_message_reader(&fake_catalog);
    reads = 0;
    ASSERT_EQ(_initmdarray(), 0);
    // Message 1201 overflows the first read and is fetched again at its reported size, making five
    // reads for four messages.
    EXPECT_EQ(reads, 5) << "four messages, one of them read twice";
    const dt::NameTables *t = dt::name_tables();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->weekdays[0], "Sun");
    EXPECT_STREQ(t->weekdays[6], "Sat");  // the line end is dropped
    EXPECT_STREQ(t->months[0], "month-name-number-1");
    EXPECT_STREQ(t->months[11], "month-name-number-12");
    EXPECT_STREQ(t->long_months[5], "June");
    EXPECT_STREQ(t->long_months[6], "July");
    EXPECT_STREQ(t->long_months[11], "December");
    // A second load returns 0 with no further reads, so the tables are kept after the first
    // success.
    EXPECT_EQ(_initmdarray(), 0);
    EXPECT_EQ(reads, 5) << "loaded once";
}

TEST_F(DateNames, AMessageWithTooFewNamesIsRefused) {
    dt::set_message_reader(&short_catalog);
    // A message with too few names fails the whole load, and no partial tables are published.
    EXPECT_EQ(_initmdarray(), TW_E_DATETEXT);
    EXPECT_EQ(dt::name_tables(), nullptr);
}

TEST(DateSubstring, FindsWholeCharactersOnly) {
    struct Case {
        const char *text, *sub;
        int pos;
    } cases[] = {
        {"mm/dd/yyyy", "dd", 3},
        {"mm/dd/yyyy", "yyyy", 6},
        {"mm/dd/yyyy", "x", -1},
        {"abc", "", 0},
        {"", "", 0},
        {"", "a", -1},
        {"abc", "abcd", -1},
    };
    for (const auto &c : cases) {
        int pos = -7;
        // The return value is 0 when found and -1 when not; the position is written only when
        // found, so the -7 sentinel survives a miss. An empty substring matches at 0, even in an
        // empty text.
        EXPECT_EQ(scan_for_substring(c.text, c.sub, &pos), c.pos < 0 ? -1 : 0) << c.text;
        EXPECT_EQ(pos, c.pos < 0 ? -7 : c.pos) << c.text;
    }
    int pos = 0;
    EXPECT_EQ(scan_for_substring(nullptr, "a", &pos), -1);
    EXPECT_EQ(scan_for_substring("a", nullptr, &pos), -1);
    // A null text, substring or position pointer each gives -1.
    EXPECT_EQ(scan_for_substring("a", "a", nullptr), -1);
}

// In Shift-JIS a two-byte character may end in an ASCII letter: 0x83 0x64
// ends in "d". Masks and substrings step over it whole.
TEST(DateMultibyte, TrailBytesAreNeverMaskLettersOrMatches) {
    tarnwick::test::BuiltInstall install;
    // Skips the test when the locale data needed to load Shift-JIS is missing.
    TARNWICK_REQUIRE_BUILT_DATA();
    gl_locale_t *loc = nullptr;
    ASSERT_EQ(gl_lc_load(&loc, "ja_JP.sjis", nullptr, nullptr), 0);
    dt::DateSettings settings;
    settings.locale = loc;
    dt::MaskInfo info;
    // The trail byte 0x64 belongs to the two-byte character, so it does not pair with the
    // following "d" to make "dd". The lone "d" is copied as text, and no day field is found.
    EXPECT_EQ(convert("\x83\x64"
                      "d/mm/yyyy",
                      info, settings),
              "\x83\x64"
              "d/%m/%iY");
    EXPECT_FALSE(info.has_day);
    EXPECT_EQ(convert("dd\x83\x64", info, settings), "%d\x83\x64");
    // Byte by byte, the trail byte and "1" would read as a "d1" suffix at the end of the mask;
    // stepping over whole characters prevents that.
    EXPECT_EQ(convert("yyyy\x83\x64"
                      "1",
                      info, settings),
              "%iY\x83\x64"
              "1");
    EXPECT_EQ(info.era_kind, 0) << "\"d1\" inside a character is no suffix";
    // Only the standalone "d" at byte offset 2 matches, not the trail byte at offset 1.
    EXPECT_EQ(dt::find_substring(loc,
                                 "\x83\x64"
                                 "d",
                                 "d"),
              2);
    EXPECT_EQ(dt::find_substring(loc, "\x83\x64", "d"), -1);
    // Without a locale every byte is its own character, so the trail byte matches at offset 1.
    EXPECT_EQ(dt::find_substring(nullptr, "\x83\x64", "d"), 1) << "single bytes by default";
    gl_lc_unload(loc);
}

}  // namespace
