// Calendars: Gregorian day of year and weekday, the Hebrew and the tabular
// Islamic calendar, checked against an independent reference written here
// from the published arithmetic rules (fixed day numbers, day 1 being
// 1 January of year 1):
//   Gregorian   the civil-from-days arithmetic of 400-year eras;
//   Hebrew      molad and postponement rules as in Reingold and Dershowitz,
//               "Calendrical Calculations": elapsed days, year-length
//               correction, month lengths from the year's length;
//   Islamic     30-year cycle of leap years 2, 5, 7, 10, 13, 16, 18, 21, 24,
//               26, 29, months of 30 and 29 days, epoch 18 July 622.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "gls/locale.h"
#include "tarnwick/gls_time.h"

namespace {

// ---- Reference ----------------------------------------------------------------------

long floor_div(long a, long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
long floor_mod(long a, long b) {
    return a - b * floor_div(a, b);
}

// Gregorian date (month 1..12) to fixed day.
long fixed_from_gregorian(long y, long m, long d) {
    y -= m <= 2;
    const long era = floor_div(y, 400);
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 305;  // 1 January 1 is day 1
}
bool gregorian_leap(long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Hebrew months here: 1 Nisan .. 12 Adar (Adar I in a leap year), 13 Adar II;
// the year starts with 7 Tishrei.
constexpr long kHebrewEpoch = -1373427;  // fixed day of 1 Tishrei of year 1
bool hebrew_leap(long y) {
    return floor_mod(7 * y + 1, 19) < 7;
}
long hebrew_elapsed_days(long y) {
    const long months = floor_div(235 * y - 234, 19);
    const long parts = 12084 + 13753 * months;
    const long days = 29 * months + floor_div(parts, 25920);
    return floor_mod(3 * (days + 1), 7) < 3 ? days + 1 : days;
}
long hebrew_year_delay(long y) {
    const long ny0 = hebrew_elapsed_days(y - 1), ny1 = hebrew_elapsed_days(y),
               ny2 = hebrew_elapsed_days(y + 1);
    if (ny2 - ny1 == 356) return 2;
    if (ny1 - ny0 == 382) return 1;
    return 0;
}
long hebrew_new_year(long y) {
    return kHebrewEpoch + hebrew_elapsed_days(y) + hebrew_year_delay(y);
}
long hebrew_days_in_year(long y) {
    return hebrew_new_year(y + 1) - hebrew_new_year(y);
}
long hebrew_last_day(long m, long y) {
    const long days = hebrew_days_in_year(y);
    if (m == 2 || m == 4 || m == 6 || m == 10 || m == 13) return 29;
    if (m == 12 && !hebrew_leap(y)) return 29;
    if (m == 8 && days % 10 != 5) return 29;
    if (m == 9 && days % 10 == 3) return 29;
    return 30;
}
long fixed_from_hebrew(long y, long m, long d) {
    const long last = hebrew_leap(y) ? 13 : 12;
    long days = hebrew_new_year(y) + d - 1;
    if (m < 7) {
        for (long k = 7; k <= last; ++k) days += hebrew_last_day(k, y);
        for (long k = 1; k < m; ++k) days += hebrew_last_day(k, y);
    } else {
        for (long k = 7; k < m; ++k) days += hebrew_last_day(k, y);
    }
    return days;
}
// The library's month (0 Tishrei ...) and month-name index of a reference
// month.
int hebrew_month_of(long m, long y) {
    if (m >= 7) return static_cast<int>(m - 7);
    if (!hebrew_leap(y)) return m == 12 ? 5 : static_cast<int>(m + 5);
    return static_cast<int>(m + 6);
}
int hebrew_index_of(long m, long y) {
    if (hebrew_leap(y) && m == 12) return 12;
    if (hebrew_leap(y) && m == 13) return 13;
    return m >= 7 ? static_cast<int>(m - 7) : (m == 12 ? 5 : static_cast<int>(m + 5));
}

constexpr long kIslamicEpoch = 227014;  // fixed day of 18 July 622
bool islamic_leap(long y) {
    return floor_mod(14 + 11 * y, 30) < 11;
}
long fixed_from_islamic(long y, long m, long d) {  // m 1..12
    return d + 29 * (m - 1) + floor_div(6 * m - 1, 11) + (y - 1) * 354 +
           floor_div(3 + 11 * y, 30) + kIslamicEpoch - 1;
}
long islamic_month_days(long m, long y) {
    if (m == 12) return islamic_leap(y) ? 30 : 29;
    return m % 2 == 1 ? 30 : 29;
}

// ---- Records --------------------------------------------------------------------------

struct Rec {
    int f[13] = {};
};

Rec gregorian(long y, long m, long d) {
    Rec r;
    r.f[GL_CAL_MDAY] = static_cast<int>(d);
    r.f[GL_CAL_MON] = static_cast<int>(m - 1);
    r.f[GL_CAL_MONNAME] = static_cast<int>(m - 1);
    r.f[GL_CAL_YEAR] = static_cast<int>(y - 1900);
    return r;
}

long fixed_of(const Rec &g) {
    return fixed_from_gregorian(g.f[GL_CAL_YEAR] + 1900, g.f[GL_CAL_MON] + 1, g.f[GL_CAL_MDAY]);
}

std::string show(const Rec &r) {
    std::string s;
    for (int v : r.f) s += std::to_string(v) + " ";
    return s;
}

bool zeroed(const Rec &r) {
    return std::all_of(std::begin(r.f), std::end(r.f), [](int v) { return v == 0; });
}

// ---- Gregorian -------------------------------------------------------------------------

TEST(Gregorian, YeardayAndWeekdayOfEveryDayOfSomeCenturies) {
    for (long y : {1L, 2L, 3L, 4L, 99L, 100L, 1582L, 1899L, 1900L, 1999L, 2000L, 2024L, 2100L,
                   9999L}) {
        long doy = 0;
        for (long m = 1; m <= 12; ++m) {
            const long last = m == 2 ? (gregorian_leap(y) ? 29 : 28)
                                     : (m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31);
            for (long d = 1; d <= last; ++d, ++doy) {
                const int day = static_cast<int>(d), month = static_cast<int>(m - 1),
                          year = static_cast<int>(y);
                ASSERT_EQ(_gl_gregorian_yearday(day, month, year), doy) << y << "-" << m << "-" << d;
                // Fixed day 1 (1 January 1) is a Monday.
                ASSERT_EQ(_gl_gregorian_weekday(day, month, year),
                          floor_mod(fixed_from_gregorian(y, m, d), 7))
                    << y << "-" << m << "-" << d;
            }
        }
    }
}

// ---- Hebrew ------------------------------------------------------------------------------

TEST(Hebrew, YearLengthsAndStartsAgreeWithTheReference) {
    // The elapsed days are on their own scale: a constant apart from the
    // reference's new-year days.
    const long offset = hebrew_new_year(3744) - hebrew_size_in_days(0);
    for (int k = 0; k <= 10470; ++k) {
        ASSERT_EQ(hebrew_size_in_days(k) + offset, hebrew_new_year(3744 + k)) << 3744 + k;
    }
    // The last years of the range: 39673 times the months passes 2^31.
    EXPECT_GT(hebrew_size_in_days(10470), hebrew_size_in_days(10469));
    EXPECT_EQ(hebrew_size_in_days(10470) - hebrew_size_in_days(10469),
              hebrew_days_in_year(14213));
}

// Converts a Hebrew date both ways and compares with the reference's fixed
// day.
void check_hebrew(long y, long m, long d, long fixed) {
    Rec h;
    h.f[GL_CAL_MDAY] = static_cast<int>(d);
    h.f[GL_CAL_MON] = hebrew_month_of(m, y);
    h.f[GL_CAL_MONNAME] = hebrew_index_of(m, y);
    h.f[GL_CAL_YEAR] = static_cast<int>(y - 1900);
    Rec g;
    ASSERT_EQ(gl_cal_hebrew_to_gregorian(h.f, g.f), 0) << y << "/" << m << "/" << d;
    ASSERT_EQ(fixed_of(g), fixed) << y << "/" << m << "/" << d << " -> " << show(g);
    ASSERT_EQ(g.f[GL_CAL_WDAY], floor_mod(fixed, 7));
    ASSERT_EQ(g.f[GL_CAL_YDAY], _gl_gregorian_yearday(g.f[GL_CAL_MDAY], g.f[GL_CAL_MON],
                                                      g.f[GL_CAL_YEAR] + 1900));
    // Month -1 takes the month from the month-name index.
    Rec by_name = h;
    by_name.f[GL_CAL_MON] = -1;
    Rec g2;
    ASSERT_EQ(gl_cal_hebrew_to_gregorian(by_name.f, g2.f), 0);
    ASSERT_EQ(show(g2), show(g));

    // Gregorian dates convert to Hebrew up to 23 February 10000 only.
    if (fixed > fixed_from_gregorian(10000, 2, 23)) {
        Rec back;
        ASSERT_EQ(gl_cal_gregorian_to_hebrew(g.f, back.f), -1) << show(g);
        return;
    }
    Rec back;
    ASSERT_EQ(gl_cal_gregorian_to_hebrew(g.f, back.f), 0) << show(g);
    ASSERT_EQ(back.f[GL_CAL_MDAY], d) << show(back);
    ASSERT_EQ(back.f[GL_CAL_MON], h.f[GL_CAL_MON]) << show(back);
    ASSERT_EQ(back.f[GL_CAL_MONNAME], h.f[GL_CAL_MONNAME]) << show(back);
    ASSERT_EQ(back.f[GL_CAL_YEAR], h.f[GL_CAL_YEAR]);
    ASSERT_EQ(back.f[GL_CAL_WDAY], floor_mod(fixed, 7));
    ASSERT_EQ(back.f[GL_CAL_YDAY], fixed - hebrew_new_year(y));
}

TEST(Hebrew, EveryDayOfManyYearsConvertsBothWays) {
    // Two whole 19-year cycles at each end and around today, every 37th
    // year between; the days of a year in order from its new year (Tishrei,
    // month 7, to Elul, month 6).
    for (long y = 3761; y <= 14213; y += (y < 3800 || (y >= 5760 && y < 5800) || y > 14174) ? 1 : 37) {
        const long last = hebrew_leap(y) ? 13 : 12;
        long fixed = hebrew_new_year(y);
        ASSERT_EQ(fixed, fixed_from_hebrew(y, 7, 1));
        for (long k = 0; k < last; ++k) {
            const long m = (k + 6) % last + 1;
            for (long d = 1; d <= hebrew_last_day(m, y); ++d, ++fixed) {
                if (fixed < 1) continue;  // before 1 January 1
                check_hebrew(y, m, d, fixed);
                if (HasFatalFailure()) return;
            }
        }
        ASSERT_EQ(fixed, hebrew_new_year(y + 1));
    }
}

TEST(Hebrew, RangeEdgesAndDaysThatDoNotExist) {
    // 18 Tevet 3761 is 1 January of year 1, the first convertible day.
    Rec h, g;
    h.f[GL_CAL_MDAY] = 18;
    h.f[GL_CAL_MON] = 3;
    h.f[GL_CAL_YEAR] = 3761 - 1900;
    ASSERT_EQ(gl_cal_hebrew_to_gregorian(h.f, g.f), 0);
    EXPECT_EQ(show(g), show([] {
                  Rec r = gregorian(1, 1, 1);
                  r.f[GL_CAL_WDAY] = 1;
                  return r;
              }()));
    h.f[GL_CAL_MDAY] = 17;
    g.f[0] = 7;
    EXPECT_EQ(gl_cal_hebrew_to_gregorian(h.f, g.f), -1);
    EXPECT_TRUE(zeroed(g));

    Rec before = gregorian(0, 12, 31), first = gregorian(1, 1, 1), last = gregorian(10000, 2, 23),
        after = gregorian(10000, 2, 24);
    EXPECT_EQ(gl_cal_gregorian_to_hebrew(first.f, h.f), 0);
    EXPECT_EQ(gl_cal_gregorian_to_hebrew(last.f, h.f), 0);
    EXPECT_EQ(gl_cal_gregorian_to_hebrew(before.f, h.f), -1);
    EXPECT_TRUE(zeroed(h));
    EXPECT_EQ(gl_cal_gregorian_to_hebrew(after.f, h.f), -1);

    struct Case {
        int year, month, index, day;
    };
    // 5783 is a common year, 5784 a leap year.
    const Case bad[] = {
        {5784, 12, 11, 30},  // Elul has 29 days
        {5783, 12, 12, 1},   // a common year has no month 12
        {5783, -1, 12, 1},   // nor Adar I / Adar II by index
        {5783, -1, 13, 1},
        {5784, 13, 13, 1},   // a leap year's months end at 12
        {5784, 0, 0, 0},
        {5784, 0, 0, 31},
        {5784, -1, -1, 1},
        {14214, 0, 0, 1},
        {3760, 0, 0, 1},
    };
    for (const Case &c : bad) {
        Rec in, out;
        in.f[GL_CAL_YEAR] = c.year - 1900;
        in.f[GL_CAL_MON] = c.month;
        in.f[GL_CAL_MONNAME] = c.index;
        in.f[GL_CAL_MDAY] = c.day;
        out.f[0] = 5;
        EXPECT_EQ(gl_cal_hebrew_to_gregorian(in.f, out.f), -1) << show(in);
        EXPECT_TRUE(zeroed(out)) << show(in);
    }
    // Heshvan 30 and Kislev 30 exist only in some years.
    for (long y = 5780; y < 5800; ++y) {
        for (long m : {8L, 9L}) {
            Rec in, out;
            in.f[GL_CAL_YEAR] = static_cast<int>(y - 1900);
            in.f[GL_CAL_MON] = hebrew_month_of(m, y);
            in.f[GL_CAL_MDAY] = 30;
            EXPECT_EQ(gl_cal_hebrew_to_gregorian(in.f, out.f), hebrew_last_day(m, y) == 30 ? 0 : -1)
                << y << " month " << m;
        }
    }
}

TEST(Hebrew, LeapYearsPlaceAdarIAndAdarII) {
    // 5784 is a leap year of 383 days.
    ASSERT_TRUE(hebrew_leap(5784));
    Rec h;
    ASSERT_EQ(gl_cal_gregorian_to_hebrew(gregorian(2024, 3, 7).f, h.f), 0);
    EXPECT_EQ(h.f[GL_CAL_MDAY], 27);
    EXPECT_EQ(h.f[GL_CAL_MON], 5);
    EXPECT_EQ(h.f[GL_CAL_MONNAME], 12);
    ASSERT_EQ(gl_cal_gregorian_to_hebrew(gregorian(2024, 3, 11).f, h.f), 0);
    EXPECT_EQ(h.f[GL_CAL_MON], 6);
    EXPECT_EQ(h.f[GL_CAL_MONNAME], 13);
    ASSERT_EQ(gl_cal_gregorian_to_hebrew(gregorian(2024, 4, 9).f, h.f), 0);  // 1 Nisan
    EXPECT_EQ(h.f[GL_CAL_MDAY], 1);
    EXPECT_EQ(h.f[GL_CAL_MON], 7);
    EXPECT_EQ(h.f[GL_CAL_MONNAME], 6);
}

// ---- Islamic -----------------------------------------------------------------------------

void check_islamic(long y, long m, long d) {
    Rec i;
    i.f[GL_CAL_MDAY] = static_cast<int>(d);
    i.f[GL_CAL_MON] = static_cast<int>(m - 1);
    i.f[GL_CAL_MONNAME] = static_cast<int>(m - 1);
    i.f[GL_CAL_YEAR] = static_cast<int>(y - 1900);
    const long fixed = fixed_from_islamic(y, m, d);
    Rec g;
    ASSERT_EQ(gl_cal_islamic_to_gregorian(i.f, g.f), 0) << y << "/" << m << "/" << d;
    ASSERT_EQ(fixed_of(g), fixed) << y << "/" << m << "/" << d << " -> " << show(g);
    ASSERT_EQ(g.f[GL_CAL_WDAY], floor_mod(fixed, 7));
    ASSERT_EQ(islamic_weekday(static_cast<int>(d), static_cast<int>(m - 1), static_cast<int>(y)),
              floor_mod(fixed, 7));
    Rec back;
    ASSERT_EQ(gl_cal_gregorian_to_islamic(g.f, back.f), 0);
    i.f[GL_CAL_WDAY] = static_cast<int>(floor_mod(fixed, 7));
    i.f[GL_CAL_YDAY] = static_cast<int>(fixed - fixed_from_islamic(y, 1, 1));
    ASSERT_EQ(show(back), show(i));
}

TEST(Islamic, EveryDayOfManyYearsConvertsBothWays) {
    // Two whole 30-year cycles at each end and around today, every 37th
    // year between.
    for (long y = 1; y <= 9999; y += (y <= 60 || (y > 1420 && y <= 1480) || y > 9940) ? 1 : 37) {
        for (long m = 1; m <= 12; ++m) {
            for (long d = 1; d <= islamic_month_days(m, y); ++d) {
                check_islamic(y, m, d);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(Islamic, RangeEdges) {
    Rec i;
    ASSERT_EQ(gl_cal_gregorian_to_islamic(gregorian(622, 7, 18).f, i.f), 0);
    EXPECT_EQ(i.f[GL_CAL_MDAY] * 10000 + i.f[GL_CAL_MON] * 100 + i.f[GL_CAL_YEAR] + 1900, 10001);
    EXPECT_EQ(i.f[GL_CAL_WDAY], 4);  // a Thursday
    Rec g;
    ASSERT_EQ(gl_cal_islamic_to_gregorian(i.f, g.f), 0);
    EXPECT_EQ(fixed_of(g), fixed_from_gregorian(622, 7, 18));

    i.f[0] = 3;
    EXPECT_EQ(gl_cal_gregorian_to_islamic(gregorian(622, 7, 17).f, i.f), -1);
    EXPECT_TRUE(zeroed(i));
    EXPECT_EQ(gl_cal_gregorian_to_islamic(gregorian(10323, 10, 20).f, i.f), 0);
    EXPECT_EQ(i.f[GL_CAL_YEAR] + 1900, 9999);
    EXPECT_EQ(gl_cal_gregorian_to_islamic(gregorian(10323, 10, 21).f, i.f), -1);
    EXPECT_EQ(gl_cal_gregorian_to_islamic(gregorian(2023, 2, 29).f, i.f), -1);

    const int bad[][3] = {{0, 0, 1}, {10000, 0, 1}, {1445, 0, 31}, {1445, 1, 30},
                          {1445, 12, 1}, {1445, 0, 0}, {1446, 11, 30}};  // 1446 is common
    for (const auto &b : bad) {
        Rec in, out;
        in.f[GL_CAL_YEAR] = b[0] - 1900;
        in.f[GL_CAL_MON] = b[1];
        in.f[GL_CAL_MONNAME] = b[1];
        in.f[GL_CAL_MDAY] = b[2];
        out.f[1] = 9;
        EXPECT_EQ(gl_cal_islamic_to_gregorian(in.f, out.f), -1) << b[0] << " " << b[1] << " " << b[2];
        EXPECT_TRUE(zeroed(out));
    }
}

TEST(Calendars, ExtremeArgumentsNeitherConvertNorOverflow) {
    for (int extreme : {INT32_MAX, INT32_MIN}) {
        Rec in, out;
        std::fill(std::begin(in.f), std::end(in.f), extreme);
        EXPECT_EQ(gl_cal_gregorian_to_hebrew(in.f, out.f), -1);
        EXPECT_EQ(gl_cal_hebrew_to_gregorian(in.f, out.f), -1);
        EXPECT_EQ(gl_cal_gregorian_to_islamic(in.f, out.f), -1);
        EXPECT_EQ(gl_cal_islamic_to_gregorian(in.f, out.f), -1);
        EXPECT_TRUE(zeroed(out));
        // Weekdays stay in 0..6 whatever they are given.
        for (int w : {islamic_weekday(extreme, extreme, extreme),
                      _gl_gregorian_weekday(extreme, extreme, extreme),
                      _gl_gregorian_weekday(1, 0, extreme)}) {
            EXPECT_GE(w, 0);
            EXPECT_LE(w, 6);
        }
        (void)_gl_gregorian_yearday(extreme, extreme, extreme);
    }
}

// ---- Records and locales -------------------------------------------------------------------

TEST(Calendars, TimeFieldsPassThroughAndLocalesChooseTheCalendar) {
    Rec g = gregorian(2024, 3, 7);
    g.f[GL_CAL_FRACTION] = 5;
    g.f[GL_CAL_SEC] = 6;
    g.f[GL_CAL_MIN] = 7;
    g.f[GL_CAL_HOUR] = 8;
    g.f[GL_CAL_ISDST] = 1;
    g.f[11] = 11;
    g.f[12] = 12;
    Rec i, h, back;
    ASSERT_EQ(gl_cal_gregorian_to_islamic(g.f, i.f), 0);
    ASSERT_EQ(gl_cal_gregorian_to_hebrew(g.f, h.f), 0);
    for (int f : {GL_CAL_FRACTION, GL_CAL_SEC, GL_CAL_MIN, GL_CAL_HOUR, GL_CAL_ISDST, 11, 12}) {
        EXPECT_EQ(i.f[f], g.f[f]);
        EXPECT_EQ(h.f[f], g.f[f]);
    }
    ASSERT_EQ(gl_cal_islamic_to_gregorian(i.f, back.f), 0);
    g.f[GL_CAL_WDAY] = 4;
    g.f[GL_CAL_YDAY] = 66;
    EXPECT_EQ(show(back), show(g));

    // The default locale is Gregorian: records are copied.
    Rec copy;
    ASSERT_EQ(gl_cal_gregorian_to_local(nullptr, h.f, copy.f), 0);
    EXPECT_EQ(show(copy), show(h));
    ASSERT_EQ(gl_cal_local_to_gregorian(nullptr, h.f, copy.f), 0);
    EXPECT_EQ(show(copy), show(h));
    EXPECT_EQ(gl_alt_getcentury(nullptr), 0);
    // The null locale's calendar is none of the three.
    copy.f[0] = 1;
    EXPECT_EQ(gl_cal_gregorian_to_local(gl_get_null_locale(), g.f, copy.f), -1);
    EXPECT_TRUE(zeroed(copy));
    EXPECT_EQ(gl_cal_local_to_gregorian(gl_get_null_locale(), g.f, copy.f), -1);
    EXPECT_EQ(gl_cal_gregorian_to_hebrew(nullptr, copy.f), -1);
}

}  // namespace
