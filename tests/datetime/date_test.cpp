// DATE values: the calendar, today, DBCENTURY and the text readers and
// writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "datetime/date.h"
#include "support/fixture.h"
#include "tarnwick/date.h"
#include "tarnwick/errors.h"

namespace {

using tarnwick::test::ScopedEnv;
namespace dt = tarnwick::datetime;

// An independent month/day/year of a DATE: whole 400-, 100- and 4-year
// blocks from 1 January 0001, then a walk over the month lengths.
struct Mdy {
    int month, day, year;
};
Mdy reference_mdy(int32_t date) {
    int64_t n = static_cast<int64_t>(date) + 693594;  // days since 1 January 0001
    int64_t c = (4 * n + 3) / 146097;
    int64_t r = n - (146097 * c) / 4;
    int64_t y = (4 * r + 3) / 1461;
    int64_t d = r - (1461 * y) / 4 + 1;
    int year = static_cast<int>(100 * c + y + 1);
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 1;
    while (d > lengths[month - 1]) d -= lengths[month++ - 1];
    return {month, static_cast<int>(d), year};
}

TEST(DateCalendar, RandomDaysAgreeWithAnIndependentCalendar) {
    std::mt19937 rng(20260605);
    std::uniform_int_distribution<int32_t> any(TW_DATE_MIN, TW_DATE_MAX);
    for (int i = 0; i < 200000; ++i) {
        // Every 16th draw lands near a century or leap-day boundary.
        int32_t date = any(rng);
        if (i % 16 == 0) date = dt::days_from_civil(1 + (date & 0x1fff) % 9999, 3, 1) - (i & 1);
        Mdy want = reference_mdy(date);
        int16_t mdy[3] = {-1, -1, -1};
        ASSERT_EQ(rjulmdy(date, mdy), 0) << date;
        ASSERT_EQ(mdy[0], want.month) << date;
        ASSERT_EQ(mdy[1], want.day) << date;
        ASSERT_EQ(mdy[2], want.year) << date;
        int32_t back = 0;
        ASSERT_EQ(rmdyjul(mdy, &back), 0) << date;
        ASSERT_EQ(back, date);
    }
}

TEST(DateCalendar, EveryDayOfFourCenturiesRoundTrips) {
    // 1600..2000 holds every kind of year: 400-year, plain century, leap.
    int32_t first = dt::days_from_civil(1600, 1, 1);
    int32_t last = dt::days_from_civil(2000, 12, 31);
    int expected_dow = rdayofweek(first);
    for (int32_t date = first; date <= last; ++date) {
        dt::CivilDate c = dt::civil_from_days(date);
        ASSERT_EQ(dt::days_from_civil(c.year, c.month, c.day), date);
        ASSERT_EQ(rdayofweek(date), expected_dow) << date;
        expected_dow = (expected_dow + 1) % 7;
    }
}

TEST(DateCalendar, JulToMdyLimits) {
    struct Case {
        int32_t date;
        int16_t month, day, year;
        int rc;
    } cases[] = {
        {0, 12, 31, 1899, 0},
        {1, 1, 1, 1900, 0},
        {-693594, 1, 1, 1, 0},
        {2958464, 12, 31, 9999, 0},
        {2958465, 0, 0, 0, TW_E_DATERANGE},
        {-693595, 0, 0, 0, TW_E_DATERANGE},
        {INT32_MAX, 0, 0, 0, TW_E_DATERANGE},
        {TW_DATE_NULL, 0, 0, 0, 0},
        {36524, 12, 31, 1999, 0},
        {36584, 2, 29, 2000, 0},
    };
    for (const auto &c : cases) {
        int16_t mdy[3] = {7, 7, 7};
        EXPECT_EQ(rjulmdy(c.date, mdy), c.rc) << c.date;
        EXPECT_EQ(mdy[0], c.month) << c.date;
        EXPECT_EQ(mdy[1], c.day) << c.date;
        EXPECT_EQ(mdy[2], c.year) << c.date;
    }
}

TEST(DateCalendar, MdyToJulChecksYearThenMonthThenDay) {
    struct Case {
        int16_t month, day, year;
        int rc;
        int32_t date;
    } cases[] = {
        {2, 29, 1900, TW_E_BADDAY, 0},  {2, 29, 2000, 0, 36584},
        {2, 29, 2004, 0, 38045},        {2, 28, 1900, 0, 59},
        {12, 31, 1899, 0, 0},           {1, 1, 1, 0, -693594},
        {12, 31, 9999, 0, 2958464},     {1, 1, 10000, TW_E_BADYEAR, 0},
        {13, 40, 0, TW_E_BADYEAR, 0},   {13, 40, 1999, TW_E_BADMONTH, 0},
        {0, 1, 1999, TW_E_BADMONTH, 0}, {4, 31, 1999, TW_E_BADDAY, 0},
        {4, 0, 1999, TW_E_BADDAY, 0},   {-1, -1, -1, TW_E_BADYEAR, 0},
    };
    for (const auto &c : cases) {
        const int16_t mdy[3] = {c.month, c.day, c.year};
        int32_t date = 12345;
        EXPECT_EQ(rmdyjul(mdy, &date), c.rc) << c.month << "/" << c.day << "/" << c.year;
        EXPECT_EQ(date, c.rc == 0 ? c.date : 12345) << "output is left on failure";
    }
}

TEST(DateCalendar, ZeroTripleIsNullUnlessRefused) {
    tarnwick::test::IsolatedInstall inst;
    const int16_t zero[3] = {0, 0, 0};
    int32_t date = 5;
    EXPECT_EQ(rmdyjul(zero, &date), 0);
    EXPECT_EQ(date, TW_DATE_NULL);
    inst.env.set("ZDX_NOZEROMDY", "1");
    date = 5;
    EXPECT_EQ(rmdyjul(zero, &date), TW_E_BADDAY);
    EXPECT_EQ(date, 5);
    inst.env.set("ZDX_NOZEROMDY", "2");
    EXPECT_EQ(rmdyjul(zero, &date), 0);
    EXPECT_EQ(date, TW_DATE_NULL);
}

TEST(DateCalendar, LeapYearsAndWeekdays) {
    for (auto [year, leap] : {std::pair{1900, 0}, {2000, 1}, {2004, 1}, {2100, 0}, {1, 0},
                              {4, 1}, {400, 1}, {1999, 0}, {0, 1}, {-4, 1}}) {
        EXPECT_EQ(rleapyear(year), leap) << year;
    }
    EXPECT_EQ(rdayofweek(0), 0);             // 31 December 1899, a Sunday
    EXPECT_EQ(rdayofweek(TW_DATE_NULL), 0);  // NULL
    EXPECT_EQ(rdayofweek(36524), 5);         // 31 December 1999, a Friday
    EXPECT_EQ(rdayofweek(TW_DATE_MIN), 1);   // 1 January 0001, a Monday
    EXPECT_EQ(rdayofweek(-1), 6);
    // Values out of range still answer a weekday, never a negative one.
    EXPECT_EQ(rdayofweek(INT32_MAX), dt::day_of_week(INT32_MAX));
    EXPECT_GE(rdayofweek(INT32_MIN + 1), 0);
    EXPECT_LE(rdayofweek(INT32_MIN + 1), 6);
}

TEST(DateCalendar, TimeRecordCountsTheDayOfYearFromZero) {
    struct Case {
        int year, month, day, yday, wday;
    } cases[] = {
        {2000, 3, 1, 60, 3}, {2000, 12, 31, 365, 0}, {1999, 12, 31, 364, 5},
        {1999, 1, 1, 0, 5},  {1900, 3, 1, 59, 4},
    };
    for (const auto &c : cases) {
        int tm[12];
        for (int &f : tm) f = 99;
        dt::fill_time_record({c.year, c.month, c.day}, tm);
        EXPECT_EQ(tm[4], c.day);
        EXPECT_EQ(tm[5], c.month - 1);
        EXPECT_EQ(tm[6], c.year - 1900);
        EXPECT_EQ(tm[7], c.wday) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(tm[8], c.yday) << c.year << "-" << c.month << "-" << c.day;
        for (int i : {0, 1, 2, 3, 9, 10, 11}) EXPECT_EQ(tm[i], 0) << i;
    }
}

// The mode is read once per process, so each value is tried in a child that
// starts with it unread.
TEST(DateCentury, DbcenturyIsOneModeLetterOrUnset) {
    struct Case {
        const char *value;  // null: unset
        int mode;
    } cases[] = {
        {nullptr, 'R'}, {"R", 'R'}, {"C", 'C'}, {"F", 'F'}, {"P", 'P'},
        {"X", 0},       {"RR", 0},  {"", 0},    {"c", 0},   {"C ", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                tarnwick::test::IsolatedInstall inst;
                if (c.value != nullptr) inst.env.set("DBCENTURY", c.value);
                getdbcentury();
                char first = dt::century_mode();
                ::unsetenv("DBCENTURY");  // read once: later changes do not count
                std::exit(dt::century_mode() == first ? first : 99);
            },
            ::testing::ExitedWithCode(c.mode), "")
            << (c.value ? c.value : "(unset)");
    }
}

TEST(DateCentury, CallerModeReplacesTheProcessModeOnlyWhenValid) {
    EXPECT_EQ(validate_dbcentury('C', 'R'), 'C');
    EXPECT_EQ(validate_dbcentury('P', 'F'), 'P');
    EXPECT_EQ(validate_dbcentury('x', 'F'), 'F');
    EXPECT_EQ(validate_dbcentury(0, 'R'), 'R');
    EXPECT_EQ(validate_dbcentury('c', 'R'), 'R');
    EXPECT_EXIT(
        {
            tarnwick::test::IsolatedInstall inst;
            inst.env.set("DBCENTURY", "P");
            bool ok = dt::call_century_mode('F') == 'F' && dt::call_century_mode('?') == 'P' &&
                      dt::call_century_mode(0) == 'P' && dt::century_mode() == 'P';
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- DBDATE masks ----------------------------------------------------------------------

// The mask is built once per process: each value is tried in a child.
TEST(DateDbdate, OldStyleMaskOfDbdate) {
    struct Case {
        const char *dbdate;  // null: unset
        const char *mask;    // "": refused with -1212
    } cases[] = {
        {nullptr, "mm/dd/yyyy"},   {"MDY4/", "mm/dd/yyyy"},    {"DMY4.", "dd.mm.yyyy"},
        {"Y4MD-", "yyyy-mm-dd"},   {"MDY40", "mmddyyyy"},      {"dmy2", "dd/mm/yy"},
        {"MDY4,", "mm/dd/yyyy"},   {"GY2MD/", "gyy/mm/dd"},    {"EY4DM-", "eyyyy-dd-mm"},
        {"nY2MD.", "gyy.mm.dd"},   {"MDY4/C1", "mm/dd/gyyyy"}, {"MDY4/j2 ", "mm/dd/eyyyy"},
        {"DMY", ""},               {"MDDY4", ""},              {"MY4", ""},
        {"MDY3", ""},              {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                tarnwick::test::IsolatedInstall inst;
                if (c.dbdate != nullptr) inst.env.set("DBDATE", c.dbdate);
                char mask[TW_FMTSTR_SIZE] = "junk";
                int rc = fmtstr(mask);
                ::unsetenv("DBDATE");  // built once: later changes do not count
                char again[TW_FMTSTR_SIZE];
                int rc2 = fmtstr(again);
                bool ok = std::string(mask) == c.mask && rc == (c.mask[0] ? 0 : TW_E_DATEFMT) &&
                          rc2 == rc && std::string(again) == mask;
                std::fprintf(stderr, "mask [%s] rc %d", mask, rc);
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.dbdate ? c.dbdate : "(unset)");
    }
}

TEST(DateDbdate, ValueFromThePlatformDateFormat) {
    // The process locale is "C": %m/%d/%y.
    char out[TW_GETDBDATE_SIZE];
    ASSERT_EQ(getdbdate(out), out);
    EXPECT_STREQ(out, "mdy4/");
    EXPECT_EQ(getdbdate(nullptr), nullptr);
}

// ---- Today ---------------------------------------------------------------------------

std::time_t fake_now = 0;
int clock_reads = 0;
std::time_t fake_clock() noexcept {
    ++clock_reads;
    return fake_now;
}

class DateToday : public ::testing::Test {
  protected:
    void SetUp() override {
        env.set("TZ", "UTC");
        ::tzset();
        dt::set_clock(&fake_clock);
    }
    void TearDown() override { dt::set_clock(nullptr); }
    ScopedEnv env;
};

TEST_F(DateToday, ClockDateIsWorkedOutOncePerQuarterHour) {
    // 5 June 2026 23:44:59 UTC, the last second of a 900-second period
    // (1780703099 = 1978558 x 900 + 899).
    fake_now = 1780703099;
    int32_t t = 0;
    rtoday(&t);
    int16_t mdy[3];
    ASSERT_EQ(rjulmdy(t, mdy), 0);
    EXPECT_EQ(mdy[0], 6);
    EXPECT_EQ(mdy[1], 5);
    EXPECT_EQ(mdy[2], 2026);

    // Within the period the cached value stands, even when the clock is
    // moved to another day behind the cache's back.
    int32_t cached = t;
    fake_now = 1780702200;  // the same period's first second
    rtoday(&t);
    EXPECT_EQ(t, cached);

    // The next period (the first second of it) recomputes.
    fake_now = 1780703100 + 86400 * 3;
    rtoday(&t);
    EXPECT_EQ(t, cached + 3);
}

TEST_F(DateToday, FixedTodayHoldsUntilReleased) {
    fake_now = 946684800;  // 1 January 2000 UTC
    int32_t fixed = 12345;
    rsettoday(&fixed);
    int32_t t = 0;
    rtoday(&t);
    EXPECT_EQ(t, 12345);
    clock_reads = 0;
    rtoday(&t);
    EXPECT_EQ(clock_reads, 0) << "a fixed today does not read the clock";

    rsettoday(nullptr);
    rtoday(&t);
    EXPECT_EQ(t, dt::days_from_civil(2000, 1, 1));
}

TEST_F(DateToday, ReleasingTodayForgetsTheCachedPeriod) {
    fake_now = 946684800;
    int32_t t = 0;
    rtoday(&t);
    int32_t fixed = 5;
    rsettoday(&fixed);
    rsettoday(nullptr);
    // The fixed value overwrote the cache; the same period must not serve it.
    rtoday(&t);
    EXPECT_EQ(t, dt::days_from_civil(2000, 1, 1));
}

}  // namespace
