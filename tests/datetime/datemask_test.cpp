// DATE masks: conversion to locale formats, and dates written and read
// through masks and locale formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datetime/date.h"
#include "support/fixture.h"
#include "tarnwick/date.h"
#include "tarnwick/errors.h"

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

}  // namespace
