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
#include "tarnwick/gls_locale.h"

namespace {

namespace dt = tarnwick::datetime;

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
        int order[3];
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
        {"mm/dd/yyyy", 1, 0, "%m/%d/%iY"}, {"mm/dd", 0, 0, "%m/%d"},
        {"mm/dd", 1, TW_E_DATEFMT, ""},     {"dd yyyy", 1, TW_E_DATEFMT, ""},
        {"mmm yyyy", 1, TW_E_DATEFMT, ""},  {"ddd mmm yyyy", 1, TW_E_DATEFMT, ""},
        {"", 0, 0, ""},
    };
    for (const auto &c : cases) {
        char *format = nullptr;
        int era = -5;
        int order[3] = {-5, -5, -5};
        EXPECT_EQ(fmtdate_to_gl_date(c.mask, &format, &era, order, c.all_fields), c.rc) << c.mask;
        if (c.rc == 0) {
            ASSERT_NE(format, nullptr);
            EXPECT_STREQ(format, c.format);
            EXPECT_EQ(era, 0);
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
    EXPECT_EQ(fmtdate_to_gl_date(nullptr, &format, &era, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", nullptr, &era, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", &format, nullptr, order, 0), TW_E_DATEFMT);
    EXPECT_EQ(fmtdate_to_gl_date("mm", &format, &era, nullptr, 0), TW_E_DATEFMT);
}

// ---- Name tables ---------------------------------------------------------------------

// A catalog with the four name messages; message 1201 is longer than the
// 120-byte first read, so it is fetched again at its own size.
std::string long_months_text() {
    std::string t;
    for (int i = 0; i < 12; ++i) {
        if (i > 0) t += "|";
        t += "month-name-number-" + std::to_string(i + 1);
    }
    return t;
}
int reads = 0;
int fake_catalog(int number, char *buf, int size, int *length) noexcept {
    ++reads;
    std::string text;
    switch (number) {
        case 1200:
            text = "Sun|Mon|Tue|Wed|Thu|Fri|Sat\n";
            break;
        case 1201:
            text = long_months_text();
            break;
        case 1206:
            text = "January|February|March|April|May|June";
            break;
        case 1207:
            text = "July|August|September|October|November|December";
            break;
        default:
            return -1228;
    }
    *length = static_cast<int>(text.size());
    int n = std::min(*length, size - 1);
    std::memcpy(buf, text.data(), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return size > *length ? 0 : dt::kMessageCut;
}
int short_catalog(int number, char *buf, int size, int *length) noexcept {
    if (number == 1206) {
        std::snprintf(buf, static_cast<std::size_t>(size), "January|February");
        *length = 16;
        return 0;
    }
    return fake_catalog(number, buf, size, length);
}

class DateNames : public ::testing::Test {
  protected:
    void TearDown() override { dt::set_message_reader(nullptr); }
};

TEST_F(DateNames, WithoutCatalogsTheMissingFileIsReported) {
    EXPECT_EQ(_initmdarray(), -1227);
    EXPECT_EQ(dt::name_tables(), nullptr);
}

TEST_F(DateNames, TablesPointIntoTheMessages) {
    dt::set_message_reader(&fake_catalog);
    reads = 0;
    ASSERT_EQ(_initmdarray(), 0);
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
    EXPECT_EQ(_initmdarray(), 0);
    EXPECT_EQ(reads, 5) << "loaded once";
}

TEST_F(DateNames, AMessageWithTooFewNamesIsRefused) {
    dt::set_message_reader(&short_catalog);
    EXPECT_EQ(_initmdarray(), TW_E_DATETEXT);
    EXPECT_EQ(dt::name_tables(), nullptr);
}

TEST(DateSubstring, FindsWholeCharactersOnly) {
    struct Case {
        const char *text, *sub;
        int pos;
    } cases[] = {
        {"mm/dd/yyyy", "dd", 3}, {"mm/dd/yyyy", "yyyy", 6}, {"mm/dd/yyyy", "x", -1},
        {"abc", "", 0},          {"", "", 0},               {"", "a", -1},
        {"abc", "abcd", -1},
    };
    for (const auto &c : cases) {
        int pos = -7;
        EXPECT_EQ(scan_for_substring(c.text, c.sub, &pos), c.pos < 0 ? -1 : 0) << c.text;
        EXPECT_EQ(pos, c.pos < 0 ? -7 : c.pos) << c.text;
    }
    int pos = 0;
    EXPECT_EQ(scan_for_substring(nullptr, "a", &pos), -1);
    EXPECT_EQ(scan_for_substring("a", nullptr, &pos), -1);
    EXPECT_EQ(scan_for_substring("a", "a", nullptr), -1);
}

// In Shift-JIS a two-byte character may end in an ASCII letter: 0x83 0x64
// ends in "d". Masks and substrings step over it whole.
TEST(DateMultibyte, TrailBytesAreNeverMaskLettersOrMatches) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    gl_locale_t *loc = nullptr;
    ASSERT_EQ(gl_lc_load(&loc, "ja_JP.sjis", nullptr, nullptr), 0);
    dt::DateSettings settings;
    settings.locale = loc;
    dt::MaskInfo info;
    EXPECT_EQ(convert("\x83\x64" "d/mm/yyyy", info, settings), "\x83\x64" "d/%m/%iY");
    EXPECT_FALSE(info.has_day);
    EXPECT_EQ(convert("dd\x83\x64", info, settings), "%d\x83\x64");
    EXPECT_EQ(convert("yyyy\x83\x64" "1", info, settings), "%iY\x83\x64" "1");
    EXPECT_EQ(info.era_kind, 0) << "\"d1\" inside a character is no suffix";
    EXPECT_EQ(dt::find_substring(loc, "\x83\x64" "d", "d"), 2);
    EXPECT_EQ(dt::find_substring(loc, "\x83\x64", "d"), -1);
    EXPECT_EQ(dt::find_substring(nullptr, "\x83\x64", "d"), 1) << "single bytes by default";
    gl_lc_unload(loc);
}

}  // namespace
