// DATE values: the calendar, today, DBCENTURY and the text readers and
// writers.
#include "datetime/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "support/fixture.h"
#include "tarnwick/date.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_time.h"

namespace {

using tarnwick::test::ScopedEnv;
namespace dt = tarnwick::datetime;

// An independent month/day/year of a DATE: whole 400-, 100- and 4-year
// blocks from 1 January 0001, then a walk over the month lengths.
struct Mdy {
    // Month 1 to 12, day 1 to 31 and the full year, in the same order rjulmdy fills its int16_t
    // triple.
    int month, day, year;
};
// Worked example, date 1: n = 693595, c = 18, r = 36159, y = 99, d = 1. The year is 1800 + 99 + 1
// = 1900, and the month walk stops at once in January, giving 1 January 1900.
Mdy reference_mdy(int32_t date) {
    // Date -693594 maps to n = 0, and date 0 (31 December 1899) maps to n = 693594.
    int64_t n = static_cast<int64_t>(date) + 693594;  // days since 1 January 0001
    // c counts whole centuries of 146097/4 days each, and r is the day within the current century.
    int64_t c = (4 * n + 3) / 146097;
    int64_t r = n - (146097 * c) / 4;
    // y counts whole years of 1461/4 days within that century, and d is the 1-based day of the
    // year.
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
    // The fixed seed makes a failure show the same dates on every run.
    std::mt19937 rng(20260605);
    std::uniform_int_distribution<int32_t> any(TW_DATE_MIN, TW_DATE_MAX);
    for (int i = 0; i < 200000; ++i) {
        // Every 16th draw lands near a century or leap-day boundary.
        int32_t date = any(rng);
        // Replaces the draw with 1 March of a year from 1 to 8192, taken from the draw's low 13
        // bits. This checks the day after February in leap and century years.
        if (i % 16 == 0) date = dt::days_from_civil(1 + (date & 0x1fff) % 9999, 3, 1) - (i & 1);
        Mdy want = reference_mdy(date);
        // The -1 prefill makes any field rjulmdy failed to write show up as a mismatch.
        int16_t mdy[3] = {-1, -1, -1};
        ASSERT_EQ(rjulmdy(date, mdy), 0) << date;
        ASSERT_EQ(mdy[0], want.month) << date;
        ASSERT_EQ(mdy[1], want.day) << date;
        ASSERT_EQ(mdy[2], want.year) << date;
        int32_t back = 0;
        // Converting back must return the starting date, so each draw checks both directions.
        ASSERT_EQ(rmdyjul(mdy, &back), 0) << date;
        ASSERT_EQ(back, date);
    }
}

TEST(DateCalendar, EveryDayOfTheRangeRoundTrips) {
    // Weekdays run from 0 for Sunday to 6 for Saturday, as rdayofweek counts them.
    int expected_dow = 1;  // 1 January 0001 was a Monday
    // Computed once for the first day and then stepped by hand, so civil_from_days is checked
    // against a calendar that uses no formula.
    Mdy want = reference_mdy(TW_DATE_MIN);
    // Covers all 3652059 days from TW_DATE_MIN to TW_DATE_MAX.
    for (int32_t date = TW_DATE_MIN; date <= TW_DATE_MAX; ++date) {
        dt::CivilDate c = dt::civil_from_days(date);
        ASSERT_TRUE(c.year == want.year && c.month == want.month && c.day == want.day) << date;
        // days_from_civil must invert civil_from_days on every day.
        ASSERT_EQ(dt::days_from_civil(c.year, c.month, c.day), date);
        ASSERT_EQ(rdayofweek(date), expected_dow) << date;
        // Saturday, 6, wraps to Sunday, 0.
        expected_dow = (expected_dow + 1) % 7;
        // The next day of the reference, stepped by hand.
        bool leap = (want.year % 4 == 0 && want.year % 100 != 0) || want.year % 400 == 0;
        const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // A day past the month's end rolls to the 1st of the next month, and a month past December
        // rolls to 1 January of the next year.
        if (++want.day > lengths[want.month - 1]) {
            want.day = 1;
            if (++want.month > 12) {
                want.month = 1;
                ++want.year;
            }
        }
    }
}

TEST(DateCalendar, JulToMdyLimits) {
    // Worked number: 36584 is 29 February 2000. Date 36524 is 31 December 1999, adding January's
    // 31 days gives 36555, and adding 29 more gives 36584.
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
    // Every case, failures and NULL included, must overwrite all three fields. Out-of-range dates
    // and TW_DATE_NULL both leave 0, 0, 0 behind, with TW_E_DATERANGE or 0 respectively.
    for (const auto &c : cases) {
        int16_t mdy[3] = {7, 7, 7};
        EXPECT_EQ(rjulmdy(c.date, mdy), c.rc) << c.date;
        EXPECT_EQ(mdy[0], c.month) << c.date;
        EXPECT_EQ(mdy[1], c.day) << c.date;
        EXPECT_EQ(mdy[2], c.year) << c.date;
    }
}

TEST(DateCalendar, MdyToJulChecksYearThenMonthThenDay) {
    // {13, 40, 0} fails on the year and {13, 40, 1999} fails on the month. {2, 28, 1900} gives 59:
    // 31 January is day 31, plus 28 more days.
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
        // The prefilled 12345 must survive every non-zero return.
        EXPECT_EQ(date, c.rc == 0 ? c.date : 12345) << "output is left on failure";
    }
}

TEST(DateCalendar, ZeroTripleIsNullUnlessRefused) {
    tarnwick::test::IsolatedInstall inst;
    const int16_t zero[3] = {0, 0, 0};
    int32_t date = 5;
    // Month, day and year all 0 give the NULL DATE, not an error.
    EXPECT_EQ(rmdyjul(zero, &date), 0);
    EXPECT_EQ(date, TW_DATE_NULL);
    // ZDX_NOZEROMDY is read at each call here. A value of 1 makes the zero triple fail with
    // TW_E_BADDAY and leave the output alone; a value of 2 accepts it again as NULL.
    inst.env.set("ZDX_NOZEROMDY", "1");
    date = 5;
    EXPECT_EQ(rmdyjul(zero, &date), TW_E_BADDAY);
    EXPECT_EQ(date, 5);
    inst.env.set("ZDX_NOZEROMDY", "2");
    EXPECT_EQ(rmdyjul(zero, &date), 0);
    EXPECT_EQ(date, TW_DATE_NULL);
}

TEST(DateCalendar, LeapYearsAndWeekdays) {
    struct Case {
        int year, leap;
    } cases[] = {
        {1900, 0}, {2000, 1}, {2004, 1}, {2100, 0}, {1, 0},
        {4, 1},    {400, 1},  {1999, 0}, {0, 1},    {-4, 1},
    };
    // Years 0 and -4 count as leap years: the divisible-by-4 rule also applies to years before 1.
    for (const auto &c : cases) {
        EXPECT_EQ(rleapyear(c.year), c.leap) << c.year;
    }
    EXPECT_EQ(rdayofweek(0), 0);             // 31 December 1899, a Sunday
    EXPECT_EQ(rdayofweek(TW_DATE_NULL), 0);  // NULL
    EXPECT_EQ(rdayofweek(36524), 5);         // 31 December 1999, a Friday
    EXPECT_EQ(rdayofweek(TW_DATE_MIN), 1);   // 1 January 0001, a Monday
    // Date -1 is 30 December 1899, a Saturday.
    EXPECT_EQ(rdayofweek(-1), 6);
    // Values out of range still answer a weekday, never a negative one.
    EXPECT_EQ(rdayofweek(INT32_MAX), dt::day_of_week(INT32_MAX));
    // INT32_MIN + 1 lies far below the range, yet the weekday still lands in 0 to 6.
    EXPECT_GE(rdayofweek(INT32_MIN + 1), 0);
    EXPECT_LE(rdayofweek(INT32_MIN + 1), 6);
}

TEST(DateCalendar, TimeRecordCountsTheDayOfYearFromZero) {
    // 1 March 2000 is day 60 of its year, counting from 0: the 31 days of January and 29 of
    // February come before it. In 1900 February has 28 days, giving 59.
    struct Case {
        int year, month, day, yday, wday;
    } cases[] = {
        {2000, 3, 1, 60, 3}, {2000, 12, 31, 365, 0}, {1999, 12, 31, 364, 5},
        {1999, 1, 1, 0, 5},  {1900, 3, 1, 59, 4},
    };
    for (const auto &c : cases) {
        // fill_time_record writes indexes 4 to 8 as day, month from 0, year minus 1900, weekday
        // and day of year, and zeroes every other slot. The 99 prefill exposes any slot left
        // unwritten.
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
        // Each child exits with the mode letter's character code. It exits with 0 when DBCENTURY
        // is refused, or with 99 if the mode moved after the variable was unset. Capital R, C, F
        // and P are taken as given; lower case, trailing blanks, empty and two-letter values give
        // 0, and unset gives R.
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

// validate_dbcentury returns its first argument when that is a valid mode letter and otherwise the
// second. So 'x', lower-case 'c' and 0 fall back to the process mode.
TEST(DateCentury, CallerModeReplacesTheProcessModeOnlyWhenValid) {
    EXPECT_EQ(validate_dbcentury('C', 'R'), 'C');
    EXPECT_EQ(validate_dbcentury('P', 'F'), 'P');
    EXPECT_EQ(validate_dbcentury('x', 'F'), 'F');
    EXPECT_EQ(validate_dbcentury(0, 'R'), 'R');
    EXPECT_EQ(validate_dbcentury('c', 'R'), 'R');
    // Runs in a child with DBCENTURY set to P. A valid caller mode wins, '?' and 0 fall back to P,
    // and none of these calls changes the process mode.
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
    // The rows show the mapping. M, D and Y4 or Y2 become mm, dd and yyyy or yy in DBDATE order,
    // and lower case is accepted. A trailing 0 means no separator, while ',' or no separator
    // character gives '/'. A G or n prefix adds g and an E adds e; C1 or j2 after the separator
    // put g or e before the year. Missing fields, a repeated field, Y3, Y with no digit count and
    // an empty value are refused.
    struct Case {
        const char *dbdate;  // null: unset
        const char *mask;    // "": refused with -1212
    } cases[] = {
        {nullptr, "mm/dd/yyyy"},
        {"MDY4/", "mm/dd/yyyy"},
        {"DMY4.", "dd.mm.yyyy"},
        {"Y4MD-", "yyyy-mm-dd"},
        {"MDY40", "mmddyyyy"},
        {"dmy2", "dd/mm/yy"},
        {"MDY4,", "mm/dd/yyyy"},
        {"GY2MD/", "gyy/mm/dd"},
        {"EY4DM-", "eyyyy-dd-mm"},
        {"nY2MD.", "gyy.mm.dd"},
        {"MDY4/C1", "mm/dd/gyyyy"},
        {"MDY4/j2 ", "mm/dd/eyyyy"},
        {"DMY", ""},
        {"MDDY4", ""},
        {"MY4", ""},
        {"MDY3", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        // The child checks the mask and the return code. It also checks that a second fmtstr,
        // called after DBDATE is unset, returns the same mask and code. Standard error carries the
        // mask for the failure message.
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
    // The value uses lower-case letters and a four-digit year even though the platform's year is
    // two digits. getdbdate writes into out and returns it, and returns null for a null buffer.
    EXPECT_STREQ(out, "mdy4/");
    EXPECT_EQ(getdbdate(nullptr), nullptr);
}

// ---- Reading and writing under explicit settings ------------------------------------

int32_t ymd(int y, int m, int d) {
    // Day number of a civil date, on the same scale that rjulmdy and rmdyjul use.
    return dt::days_from_civil(y, m, d);
}

// Names as the GLS environment caches them: lower-cased.
char *kMonths[] = {
    const_cast<char *>("january"), const_cast<char *>("february"), const_cast<char *>("march"),
    const_cast<char *>("april"),   const_cast<char *>("may"),      const_cast<char *>("june"),
    const_cast<char *>("july"),    const_cast<char *>("august"),   const_cast<char *>("september"),
    const_cast<char *>("october"), const_cast<char *>("november"), const_cast<char *>("december")};
char *kAbbrevs[] = {
    const_cast<char *>("jan"), const_cast<char *>("feb"), const_cast<char *>("mar"),
    const_cast<char *>("apr"), const_cast<char *>("may"), const_cast<char *>("jun"),
    const_cast<char *>("jul"), const_cast<char *>("aug"), const_cast<char *>("sep"),
    const_cast<char *>("oct"), const_cast<char *>("nov"), const_cast<char *>("dec")};

// Sets only the format, the field order and the month name tables; every other member keeps the
// DateSettings default.
dt::DateSettings settings_for(const char *format, int a, int b, int c) {
    dt::DateSettings s;
    s.format = format;
    s.order[0] = a;
    s.order[1] = b;
    s.order[2] = c;
    s.months = {kMonths, 12};
    s.month_abbrevs = {kAbbrevs, 12};
    return s;
}
// Short names for the field identifiers that fill the order arrays.
constexpr int D = dt::kFieldDay, M = dt::kFieldMonth, Y = dt::kFieldYear;
// A value no reader writes on its own, so a test can tell an untouched output from a written NULL.
constexpr int32_t kUntouched = 777;
constexpr int32_t kNull = TW_DATE_NULL;

// Today is fixed at 5 June 2026 for the century of two-digit years.
class DateText : public ::testing::Test {
  protected:
    // gl_set_current_time takes month, day and year; TearDown undoes the fixed time after each
    // test.
    void SetUp() override { gl_set_current_time(6, 5, 2026); }
    void TearDown() override { gl_reset_time(); }
    tarnwick::test::IsolatedInstall inst;
};

struct ReadCase {
    const char *text;
    int order[3];
    int rc;
    int32_t date;
};

TEST_F(DateText, StrictReadingInEveryFieldOrder) {
    // With mode R a two-digit year goes in today's century, so 99 becomes 2099 and 3 becomes 2003.
    // A year written with four digits, 0999 included, is taken as it stands. A separator between
    // some fields but not others is refused, as is trailing text.
    const ReadCase cases[] = {
        // Month, day, year: separators of any kind, or none with 6 or 8 digits.
        {"12/31/1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12-31-1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12311999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12/31 1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"  12.31.1999\t", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"1/2/2003", {M, D, Y}, 0, ymd(2003, 1, 2)},
        {"1/2/3", {M, D, Y}, 0, ymd(2003, 1, 2)},
        {"123199", {M, D, Y}, 0, ymd(2099, 12, 31)},
        {"12/31/99", {M, D, Y}, 0, ymd(2099, 12, 31)},
        {"12/31/0999", {M, D, Y}, 0, ymd(999, 12, 31)},
        {"1231999", {M, D, Y}, 0, ymd(999, 12, 31)},  // 7 digits: the field reader
        {"12/311999", {M, D, Y}, TW_E_DATETEXT, kNull},
        {"1231/1999", {M, D, Y}, TW_E_DATETEXT, kNull},
        {"12/31/1999 x", {M, D, Y}, TW_E_DATETEXT, kNull},
        {"12/31/19999", {M, D, Y}, TW_E_DATETEXT, kNull},
        {"2/30/1999", {M, D, Y}, TW_E_BADDAY, kNull},
        {"2/29/1900", {M, D, Y}, TW_E_BADDAY, kNull},
        {"2/29/2000", {M, D, Y}, 0, ymd(2000, 2, 29)},
        {"13/1/1999", {M, D, Y}, TW_E_BADMONTH, kNull},
        {"12/31", {M, D, Y}, TW_E_BADYEAR, kNull},
        {"12/", {M, D, Y}, TW_E_BADDAY, kNull},
        {"12//31/1999", {M, D, Y}, TW_E_BADDAY, kNull},
        {"abc", {M, D, Y}, TW_E_BADMONTH, kNull},
        {"", {M, D, Y}, 0, kNull},
        {" \t ", {M, D, Y}, 0, kNull},
        // Month names, full or abbreviated, in any case.
        {"Dec 31, 1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"DECEMBER 31 1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"31 May 2024", {D, M, Y}, 0, ymd(2024, 5, 31)},
        {"Dec31 1999", {M, D, Y}, TW_E_DATETEXT, kNull},  // separators used unevenly
        // Other orders.
        {"31.12.1999", {D, M, Y}, 0, ymd(1999, 12, 31)},
        {"311299", {D, M, Y}, 0, ymd(2099, 12, 31)},
        {"1999/12/31", {Y, M, D}, 0, ymd(1999, 12, 31)},
        {"19991231", {Y, M, D}, 0, ymd(1999, 12, 31)},
        {"1999-31-12", {Y, D, M}, 0, ymd(1999, 12, 31)},
        // Fields run together with a four-digit year read first: its last
        // two digits belong to the next field.
        {"991231", {Y, M, D}, 0, ymd(2099, 12, 31)},
        {"993112", {Y, D, M}, 0, ymd(2099, 12, 31)},
        {"319912", {D, Y, M}, 0, ymd(2099, 12, 31)},
        {"129931", {M, Y, D}, 0, ymd(2099, 12, 31)},
    };
    // read_date writes NULL on every failure here. The lower-level readers in the lenient test
    // leave kUntouched instead.
    for (const auto &c : cases) {
        dt::DateSettings s = settings_for("%x", c.order[0], c.order[1], c.order[2]);
        int32_t date = kUntouched;
        // to_int turns the DateStatus into the library's integer code so it can be compared.
        EXPECT_EQ(dt::to_int(dt::read_date(c.text, s, 'R', date)), c.rc) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

// The fields as written, before any conversion: era names and the era sign.
TEST_F(DateText, FieldsAsWrittenWithEras) {
    char *eras[] = {const_cast<char *>("heisei"), const_cast<char *>("reiwa")};
    char *no_abbrevs[] = {const_cast<char *>(""), const_cast<char *>("")};
    dt::DateSettings s = settings_for("%x", M, D, Y);
    s.eras = {eras, 2};
    s.era_abbrevs = {no_abbrevs, 2};
    // Kind 2 takes no era and reads a '-' before the year as a sign, unless it stands where a
    // separator goes. Kinds 1 and 3 need an era name, matched in any case, and report its index in
    // eras; without one they return TW_E_NOERA. era stays -1 when no era was read.
    struct Case {
        const char *text;
        int order[3];
        int era_kind;
        int rc;
        int year, era;
    } cases[] = {
        {"12/31/-50", {M, D, Y}, 2, 0, -50, -1},
        {"12-31-50", {M, D, Y}, 2, 0, 50, -1},  // "-" separates here
        {"1231-50", {M, D, Y}, 2, 0, -50, -1},  // fields ran together: a sign
        {"-50/12/31", {Y, M, D}, 2, 0, -50, -1},
        {"12/31/50", {M, D, Y}, 3, TW_E_NOERA, 0, -1},
        {"12/31/50", {M, D, Y}, 1, TW_E_NOERA, 0, -1},
        {"12/31/Heisei 11", {M, D, Y}, 3, 0, 11, 0},
        {"12/31/11 REIWA", {M, D, Y}, 1, 0, 11, 1},
        {"heisei11/12/31", {Y, M, D}, 3, 0, 11, 0},
        {"12/31/heisei 11 x", {M, D, Y}, 3, TW_E_DATETEXT, 0, 0},
    };
    for (const auto &c : cases) {
        dt::ScannedDate f;
        // The scan stops at the raw fields: the year stays as written, negative or within its era,
        // with no century applied.
        const int rc = dt::to_int(
            dt::scan_date_fields(c.text, c.order, c.era_kind, dt::ReadMode::kStrict, s, f));
        EXPECT_EQ(rc, c.rc) << c.text;
        // Fields are checked only when the scan succeeded.
        if (rc != 0) continue;
        EXPECT_EQ(f.month, 12) << c.text;
        EXPECT_EQ(f.day, 31) << c.text;
        EXPECT_EQ(f.year, c.year) << c.text;
        EXPECT_EQ(f.era, c.era) << c.text;
    }
}

TEST_F(DateText, LenientReadingTakesAnySeparatorsAndTrailingWords) {
    // Lenient reading accepts uneven separators when the digits still split cleanly, as the eight
    // digits after "12/" do. It also accepts words around the date, but not a second number after
    // it.
    const ReadCase cases[] = {
        {"12/31-1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12/311999", {M, D, Y}, 0, ymd(1999, 12, 31)},      // 8 digits
        {"12/31199", {M, D, Y}, TW_E_DATETEXT, kUntouched},  // uneven separators
        {"Date: 12/31/1999 (approx)", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12/31/1999 and 5", {M, D, Y}, TW_E_DATETEXT, kUntouched},
        {"Friday, December 31 1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"12 // 31 // 1999", {M, D, Y}, 0, ymd(1999, 12, 31)},
        {"  ", {M, D, Y}, 0, kNull},
    };
    // The numeric reader runs first, and the field scanner takes over only when it fails. On
    // failure both leave kUntouched rather than writing NULL.
    for (const auto &c : cases) {
        dt::DateSettings s = settings_for("%x", c.order[0], c.order[1], c.order[2]);
        int32_t date = kUntouched;
        dt::DateStatus st =
            dt::read_numeric_date(c.text, s.order, dt::ReadMode::kLenient, 'R', date);
        if (st != dt::DateStatus::kOk) {
            st = dt::scan_date(c.text, s.order, 0, dt::ReadMode::kLenient, s, 'R', date);
        }
        EXPECT_EQ(dt::to_int(st), c.rc) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

TEST_F(DateText, BlankTextLeavesTheOutputWhenAsked) {
    dt::DateSettings s = settings_for("%x", M, D, Y);
    // Setting DHL_RDEFMTDATE to 1 stops blank text from writing NULL. Without it, the lenient
    // blank case above gives NULL.
    inst.env.set("DHL_RDEFMTDATE", "1");
    int32_t date = kUntouched;
    EXPECT_EQ(dt::to_int(dt::scan_date("   ", s.order, 0, dt::ReadMode::kLenient, s, 'R', date)),
              0);
    EXPECT_EQ(date, kUntouched);
}

TEST_F(DateText, TwoDigitYearsFollowTheCenturyMode) {
    // Today is 5 June 2026.
    struct Case {
        const char *text;
        char mode;
        int year;
    } cases[] = {
        {"6/5/26", 'R', 2026},   {"6/5/26", 'C', 2026}, {"6/5/26", 'P', 1926},
        {"6/5/26", 'F', 2126},   {"6/4/26", 'P', 2026}, {"6/6/26", 'F', 2026},
        {"1/1/80", 'C', 1980},   {"1/1/77", 'C', 1977}, {"1/1/76", 'C', 2076},
        {"12/31/80", 'C', 1980}, {"6/5/76", 'C', 1976}, {"1/1/99", 'R', 2099},
        {"1/1/99", 0, 2099},     {"010199", 'P', 1999}, {"1/1/1999", 'F', 1999},
    };
    // With today at 5 June 2026, R and 0 keep the current century, and C takes the century nearest
    // today (1/1/77 gives 1977, 1/1/76 gives 2076). P takes the latest date before today, so today
    // itself goes back to 1926. F takes the earliest date after today, so today goes ahead to
    // 2126. Four-digit years ignore the mode.
    dt::DateSettings s = settings_for("%x", M, D, Y);
    for (const auto &c : cases) {
        int32_t date = 0;
        ASSERT_EQ(dt::to_int(dt::read_date(c.text, s, c.mode, date)), 0) << c.text << c.mode;
        dt::CivilDate civil = dt::civil_from_days(date);
        EXPECT_EQ(civil.year, c.year) << c.text << " " << c.mode;
    }
}

TEST_F(DateText, NumericWriterWritesPlainFormatsOnly) {
    struct Case {
        int32_t date;
        const char *format;
        const char *text;  // null: not a plain format, or not writable here
    } cases[] = {
        {ymd(1999, 12, 31), "%m/%d/%iY", "12/31/1999"},
        {ymd(1999, 12, 31), "%iY-%m-%d", "1999-12-31"},
        {ymd(1999, 12, 31), "%d.%m.%Y", "31.12.1999"},
        {ymd(1999, 12, 31), "%iy%m%d", "991231"},
        {ymd(5, 1, 2), "%m/%d/%iY", "01/02/0005"},
        {ymd(2005, 1, 2), "%d%m%y", "020105"},
        {TW_DATE_MIN, "%Y%m%d", "00010101"},
        {TW_DATE_MAX, "%Y%m%d", "99991231"},
        {ymd(1999, 12, 31), "%b %d", nullptr},
        {ymd(1999, 12, 31), "%2d", nullptr},
        {ymd(1999, 12, 31), "%id", nullptr},
        {ymd(1999, 12, 31), "%", nullptr},
        {kNull, "%m/%d/%iY", nullptr},
        {TW_DATE_MAX + 1, "%m/%d/%iY", nullptr},
    };
    // Only %m, %d, %y, %Y and the %i year forms are plain. Any other directive, a width, %id, a
    // trailing %, NULL and dates past the range return -1. Success returns the number of
    // characters written, without the terminator; a four-digit year is padded with zeros, as in
    // 0005.
    for (const auto &c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        int n = dt::write_numeric_date(c.date, c.format, out, sizeof out);
        if (c.text == nullptr) {
            EXPECT_EQ(n, -1) << c.format;
        } else {
            EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.format;
            EXPECT_STREQ(out, c.text) << c.format;
        }
    }
    // The exact size fits; one byte less refuses without writing past it.
    char out[11];
    // Ten characters plus the terminator need exactly 11 bytes.
    EXPECT_EQ(dt::write_numeric_date(ymd(1999, 12, 31), "%m/%d/%iY", out, 11), 10);
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(dt::write_numeric_date(ymd(1999, 12, 31), "%m/%d/%iY", out, 10), -1);
    // out[10] lies outside the 10 bytes given, so it must still hold 'x'.
    EXPECT_EQ(out[10], 'x');
}

TEST_F(DateText, WritingGoesThroughTheLocaleFormatterWhenNeeded) {
    dt::DateSettings s = settings_for("%a %b %d %iY", M, D, Y);
    char out[64];
    // A format with %a and %b, which write_numeric_date refuses, still writes here.
    ASSERT_EQ(dt::to_int(dt::write_date(ymd(1999, 12, 31), s, out, sizeof out)), 0);
    EXPECT_STREQ(out, "Fri Dec 31 1999");
    // Writing the NULL DATE: the formatter's range checks speak.
    s.format = "%m/%d/%iY";
    // The NULL DATE fails with TW_E_BADMONTH and leaves an empty string in out.
    EXPECT_EQ(dt::to_int(dt::write_date(kNull, s, out, sizeof out)), TW_E_BADMONTH);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(dt::to_int(dt::write_date(TW_DATE_MAX + 1, s, out, sizeof out)), TW_E_DATERANGE);
    // Five bytes cannot hold 12/31/1999, so the call reports TW_E_NOROOM.
    EXPECT_EQ(dt::to_int(dt::write_date(ymd(1999, 12, 31), s, out, 5)), TW_E_NOROOM);
    s.format = nullptr;
    // A null format is refused with TW_E_DATEFMT.
    EXPECT_EQ(dt::to_int(dt::write_date(ymd(1999, 12, 31), s, out, sizeof out)), TW_E_DATEFMT);
}

TEST_F(DateText, ReadingThroughALocaleFormat) {
    struct Case {
        const char *text;
        const char *format;
        int rc;
        int32_t date;
    } cases[] = {
        {"31.12.1999", "%d.%m.%Y", 0, ymd(1999, 12, 31)},
        {"  31.12.1999  ", "%d.%m.%Y", 0, ymd(1999, 12, 31)},
        {"Dec 31 1999", "%b %d %Y", 0, ymd(1999, 12, 31)},
        {"31.12.99", "%d.%m.%y", 0, ymd(2099, 12, 31)},
        {"", "%d.%m.%Y", 0, kNull},
        {"30.02.1999", "%d.%m.%Y", TW_E_BADDAY, kNull},
        {"31.13.1999", "%d.%m.%Y", TW_E_BADMONTH, kNull},
        {"31.12.", "%d.%m.%Y", TW_E_BADYEAR, kNull},
        {"31.12.1999 and more", "%d.%m.%Y", TW_E_DATETEXT, kNull},
        {"31/12/1999", "%d.%m.%Y", TW_E_DATETEXT, kNull},
        {"31.12.1999", "%d.%m.%Q", TW_E_FMTDIRECTIVE, kNull},
    };
    for (const auto &c : cases) {
        dt::DateSettings s = settings_for(c.format, D, M, Y);
        // With dbdate_style 0 the text is read against s.format, so its separators are fixed.
        // "31/12/1999" fails under %d.%m.%Y even though the field readers accept any separator.
        s.dbdate_style = 0;
        int32_t date = kUntouched;
        EXPECT_EQ(dt::to_int(dt::read_date(c.text, s, 'R', date)), c.rc) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

TEST(DateLocaleCodes, EveryCodeMapsToALibraryError) {
    struct Case {
        int code, error;
    } cases[] = {
        {3, TW_E_OUTOFMEM},   {9, TW_E_DATETEXT},      {12, TW_E_NOLOCALE},
        {14, TW_E_NOROOM},    {15, TW_E_FMTDIRECTIVE}, {22, TW_E_FMTDIRECTIVE},
        {23, TW_E_NOERA},     {43, TW_E_NOERA},        {24, TW_E_TIMEFIELD},
        {25, TW_E_TIMEFIELD}, {26, TW_E_TIMEFIELD},    {28, TW_E_TIMEFIELD},
        {29, TW_E_TIMEFIELD}, {32, TW_E_TIMEFIELD},    {27, TW_E_BADDAY},
        {37, TW_E_BADDAY},    {30, TW_E_BADMONTH},     {40, TW_E_BADMONTH},
        {31, TW_E_BADYEAR},   {41, TW_E_BADYEAR},      {33, TW_E_DATETEXT},
        {38, TW_E_DATETEXT},  {39, TW_E_DATETEXT},     {42, TW_E_ERAYEAR},
        {0, TW_E_DATETEXT},   {1, TW_E_DATETEXT},      {99, TW_E_DATETEXT},
    };
    // Codes outside the table, such as 0, 1 and 99, fall back to TW_E_DATETEXT; several codes
    // share one library error.
    for (const auto &c : cases) {
        EXPECT_EQ(dt::to_int(dt::status_from_locale_code(c.code)), c.error) << c.code;
    }
}

// ---- The C functions over the GLS environment -----------------------------------------

// Runs body in a child process that starts with a fresh environment (the
// date settings are settled once per environment); body returns the
// mismatches it found, written to standard error.
template <typename Body>
void in_child(const char *what, Body body) {
    // EXPECT_EXIT runs the block in a child process and passes only on exit status 0, meaning body
    // found no mismatch.
    EXPECT_EXIT(
        {
            std::string problems = body();
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << what;
}

// An empty string means a match, so concatenating every check's result collects all mismatches of
// a run in one string.
std::string expect_text(const char *what, const std::string &got, const std::string &want) {
    return got == want ? std::string() : std::string(what) + ": [" + got + "] not [" + want + "]\n";
}
std::string expect_int(const char *what, long got, long want) {
    return got == want ? std::string()
                       : std::string(what) + ": " + std::to_string(got) + " not " +
                             std::to_string(want) + "\n";
}

// 36524 = 100 × 365 + 24 leap days (1904 through 1996); 1900 has none.
constexpr int32_t kDec31 = 36524;  // 31 December 1999

TEST(DatePublic, DefaultSettingsReadAndWriteMonthDayYear) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    struct Case {
        const char *text;
        int rc;
        int32_t date;
    } cases[] = {
        {"12/31/1999", 0, kDec31},
        {"12-31-1999", 0, kDec31},
        {"12311999", 0, kDec31},
        {"12/31 1999", 0, kDec31},
        {"Dec 31, 1999", 0, kDec31},
        {"12/311999", TW_E_DATETEXT, kNull},
        {"", 0, kNull},
        {"   ", 0, kNull},
        {"2/29/1900", TW_E_BADDAY, kNull},
        {"12/31/1999 x", TW_E_DATETEXT, kNull},
    };
    // With the default settings, rstrdate reads month, day and year, and every failure writes
    // NULL.
    for (const auto &c : cases) {
        int32_t date = kUntouched;
        EXPECT_EQ(rstrdate(c.text, &date), c.rc) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
    // 123199: the year 99 in the century DBCENTURY chooses (P: the past).
    int32_t date = 0;
    ASSERT_EQ(zdx_strdate("123199", &date, 'P'), 0);
    EXPECT_EQ(date, kDec31);
    char out[TW_DATE_TEXT_SIZE];
    ASSERT_EQ(rdatestr(kDec31, out), 0);
    EXPECT_STREQ(out, "12/31/1999");
    ASSERT_EQ(rdatestr(TW_DATE_MIN, out), 0);
    EXPECT_STREQ(out, "01/01/0001");
    // An out-of-range date gives TW_E_DATERANGE and leaves an empty string in out.
    EXPECT_EQ(rdatestr(TW_DATE_MAX + 1, out), TW_E_DATERANGE);
    EXPECT_STREQ(out, "");
    int16_t mdy[3];
    // rgetglsdate gives the date's month, day and year, in that order.
    ASSERT_EQ(rgetglsdate(kDec31, mdy), 0);
    EXPECT_EQ(mdy[0], 12);
    EXPECT_EQ(mdy[1], 31);
    EXPECT_EQ(mdy[2], 1999);
}

TEST(DatePublic, DbdateStylesWriteAndReadBack) {
    TARNWICK_REQUIRE_BUILT_DATA();
    struct Case {
        const char *dbdate;
        const char *text;  // 31 December 1999
        int16_t written[3];
    } cases[] = {
        {"MDY4/", "12/31/1999", {12, 31, 1999}}, {"Y4MD", "1999/12/31", {12, 31, 1999}},
        {"Y2MD0", "991231", {12, 31, 99}},       {"DMY4.", "31.12.1999", {12, 31, 1999}},
        {"MDY4-", "12-31-1999", {12, 31, 1999}}, {"dmy2", "31/12/99", {12, 31, 99}},
        {"Y4DM,", "1999,31,12", {12, 31, 1999}}, {"DY4M0", "31199912", {12, 31, 1999}},
    };
    // Each DBDATE runs in its own child. A Y2 style writes a two-digit year, and rgetglsdate then
    // reports that year as 99. A style with no separator character writes '/'.
    for (const auto &c : cases) {
        in_child(c.dbdate, [&c] {
            tarnwick::test::BuiltInstall install;
            install.env.set("DBDATE", c.dbdate);
            std::string problems;
            char out[TW_DATE_TEXT_SIZE];
            problems += expect_int("rdatestr", rdatestr(kDec31, out), 0);
            problems += expect_text("written", out, c.text);
            int32_t date = 0;
            // P places 99 in the 1900s.
            problems += expect_int("zdx_strdate", zdx_strdate(c.text, &date, 'P'), 0);
            problems += expect_int("read back", date, kDec31);
            int16_t mdy[3] = {0, 0, 0};
            problems += expect_int("rgetglsdate", rgetglsdate(kDec31, mdy), 0);
            for (int i = 0; i < 3; ++i) problems += expect_int("field", mdy[i], c.written[i]);
            return problems;
        });
    }
}

TEST(DatePublic, BadDbdateLeavesNoFormat) {
    TARNWICK_REQUIRE_BUILT_DATA();
    for (const char *dbdate : {"DMY", "MDQ4", "XY4"}) {
        in_child(dbdate, [dbdate] {
            tarnwick::test::BuiltInstall install;
            install.env.set("DBDATE", dbdate);
            int32_t date = kUntouched;
            char out[TW_DATE_TEXT_SIZE];
            const int read = rstrdate("12/31/1999", &date);
            // Either the environment refuses the value or it leaves no format.
            std::string problems = read == 0 ? "read with a bad DBDATE\n" : "";
            // The comparison is 1 only when rdatestr returns non-zero, so writing must fail as
            // well.
            problems += expect_int("write", rdatestr(kDec31, out) != 0, 1);
            return problems;
        });
    }
}

TEST(DatePublic, GermanClientUsesTheLocaleDateFormat) {
    TARNWICK_REQUIRE_BUILT_DATA();
    in_child("de_DE", [] {
        tarnwick::test::BuiltInstall install;
        // With this client locale the order is day, month, year. So 12.31.1999 takes 31 as the
        // month, fails with TW_E_BADMONTH and writes NULL. The ddd and mmm mask elements take
        // their names from the locale.
        install.env.set("CLIENT_LOCALE", "de_DE.8859-1");
        std::string problems;
        char out[TW_DATE_TEXT_SIZE];
        problems += expect_int("rdatestr", rdatestr(kDec31, out), 0);
        problems += expect_text("written", out, "31.12.1999");
        int32_t date = 0;
        problems += expect_int("rstrdate", rstrdate("31.12.1999", &date), 0);
        problems += expect_int("read", date, kDec31);
        problems += expect_int("wrong order", rstrdate("12.31.1999", &date), TW_E_BADMONTH);
        problems += expect_int("left NULL", date, kNull);
        int16_t mdy[3] = {0, 0, 0};
        problems += expect_int("rgetglsdate", rgetglsdate(kDec31, mdy), 0);
        problems += expect_int("month", mdy[0], 12);
        problems += expect_int("day", mdy[1], 31);
        problems += expect_int("year", mdy[2], 1999);
        problems += expect_int("mask", rfmtdate(kDec31, "ddd dd. mmm yyyy", out), 0);
        problems += expect_text("mask text", out, "Fr 31. Dez 1999");
        return problems;
    });
}

TEST(DatePublic, GlDateIsALocaleFormat) {
    TARNWICK_REQUIRE_BUILT_DATA();
    in_child("GL_DATE", [] {
        tarnwick::test::BuiltInstall install;
        // GL_DATE holds a locale format. Reading matches the full month name in lower case, and
        // blank text gives NULL.
        install.env.set("GL_DATE", "%d %B %iY");
        std::string problems;
        char out[TW_DATE_TEXT_SIZE];
        problems += expect_int("rdatestr", rdatestr(kDec31, out), 0);
        problems += expect_text("written", out, "31 December 1999");
        int32_t date = 0;
        problems += expect_int("rstrdate", rstrdate("31 december 1999", &date), 0);
        problems += expect_int("read", date, kDec31);
        problems += expect_int("blank", rstrdate("  ", &date), 0);
        problems += expect_int("blank is NULL", date, kNull);
        return problems;
    });
}

TEST(DatePublic, EraYearsOfAJapaneseClient) {
    TARNWICK_REQUIRE_BUILT_DATA();
    struct Case {
        const char *dbdate;
        const char *text;
        int16_t year_written;
    } cases[] = {
        {"EY2MD/",
         "\xE5\xB9\xB3\xE6\x88\x90"
         "11/12/31",
         11},  // Heisei 11
        {"EY4MD-",
         "\xE5\xB9\xB3\xE6\x88\x90"
         "0011-12-31",
         11},  // four era digits
    };
    for (const auto &c : cases) {
        in_child(c.dbdate, [&c] {
            tarnwick::test::BuiltInstall install;
            // With this client locale and an E style, the written year and the year rgetglsdate
            // reports are both the era year, 11, not 1999. Text without the era name is refused
            // with TW_E_NOERA.
            install.env.set("CLIENT_LOCALE", "ja_JP.utf8");
            install.env.set("DBDATE", c.dbdate);
            std::string problems;
            char out[TW_DATE_TEXT_SIZE];
            problems += expect_int("rdatestr", rdatestr(kDec31, out), 0);
            problems += expect_text("written", out, c.text);
            int32_t date = 0;
            problems += expect_int("rstrdate", rstrdate(c.text, &date), 0);
            problems += expect_int("read", date, kDec31);
            problems += expect_int("no era", rstrdate("11/12/31", &date), TW_E_NOERA);
            int16_t mdy[3] = {0, 0, 0};
            problems += expect_int("rgetglsdate", rgetglsdate(kDec31, mdy), 0);
            problems += expect_int("era year", mdy[2], c.year_written);
            // Masks: yyyy with J2 writes the era name and a four-digit era
            // year; an era element reads one.
            problems += expect_int("rfmtdate", rfmtdate(kDec31, "yyyyJ2", out), 0);
            problems += expect_text("J2", out,
                                    "\xE5\xB9\xB3\xE6\x88\x90"
                                    "0011");
            date = 0;
            // rdefmtdate takes the output first, then the mask, then the text.
            problems += expect_int("rdefmtdate",
                                   rdefmtdate(&date, "eyy/mm/dd",
                                              "\xE5\xB9\xB3\xE6\x88\x90"
                                              "11/12/31"),
                                   0);
            problems += expect_int("era mask", date, kDec31);
            return problems;
        });
    }
}

TEST(DatePublic, CenturyOfTheProcessMode) {
    TARNWICK_REQUIRE_BUILT_DATA();
    in_child("P", [] {
        tarnwick::test::BuiltInstall install;
        install.env.set("DBCENTURY", "P");
        gl_set_current_time(6, 5, 2026);
        std::string problems;
        // getcentury returns the first two digits of the year P chooses. On today, 26 goes back to
        // 1926; a day earlier it stays in 2026; a four-digit year keeps its own century.
        problems += expect_int("on today", getcentury(6, 5, 26), 19);
        problems += expect_int("before today", getcentury(6, 4, 26), 20);
        problems += expect_int("full year", getcentury(1, 1, 1999), 19);
        int32_t date = 0;
        problems += expect_int("rstrdate", rstrdate("6/5/26", &date), 0);
        problems += expect_int("1926", date, ymd(1926, 6, 5));
        // A valid caller mode overrides P for one call, and an invalid one falls back to it.
        problems += expect_int("caller's mode", zdx_strdate("6/5/26", &date, 'F'), 0);
        problems += expect_int("2126", date, ymd(2126, 6, 5));
        problems += expect_int("invalid mode keeps P", zdx_strdate("6/5/26", &date, 'X'), 0);
        problems += expect_int("1926 again", date, ymd(1926, 6, 5));
        problems += expect_int("process mode kept", dt::century_mode(), 'P');
        gl_reset_time();
        return problems;
    });
}

TEST(DatePublic, FieldReaderOfTheCaller) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    const int ymd_order[3] = {3, 2, 1};
    int32_t date = kUntouched;
    // A last argument of 0 refuses trailing text, while 1 accepts words around the date. The order
    // array is checked too: a 9 in it gives TW_E_DATEFMT.
    EXPECT_EQ(scandate(&date, ymd_order, 0, "1999 December 31", 0), 0);
    EXPECT_EQ(date, kDec31);
    EXPECT_EQ(scandate(&date, ymd_order, 0, "on 1999-12-31, a Friday", 1), 0);
    EXPECT_EQ(scandate(&date, ymd_order, 0, "1999-12-31 x", 0), TW_E_DATETEXT);
    const int bad_order[3] = {3, 2, 9};
    EXPECT_EQ(scandate(&date, bad_order, 0, "1999-12-31", 0), TW_E_DATEFMT);
}

// ---- Today ---------------------------------------------------------------------------

std::time_t fake_now = 0;
// Counts calls to fake_clock, so a test can see whether rtoday read the clock.
int clock_reads = 0;
// The clock handed to dt::set_clock; it returns whatever fake_now holds.
std::time_t fake_clock() noexcept {
    ++clock_reads;
    return fake_now;
}

class DateToday : public ::testing::Test {
  protected:
    void SetUp() override {
        // UTC keeps the day derived from fake_now independent of the host's time zone, and tzset
        // applies the change.
        env.set("TZ", "UTC");
        ::tzset();
        // Every rtoday call in these tests reads fake_clock; TearDown's nullptr removes it.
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
    // rtoday writes today's DATE into t.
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
    // The cached date stands even though the clock now reads an earlier second.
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
    // Reset so that only the next call is counted.
    clock_reads = 0;
    rtoday(&t);
    EXPECT_EQ(clock_reads, 0) << "a fixed today does not read the clock";

    // A null pointer releases the fixed value, so the clock is read again.
    rsettoday(nullptr);
    rtoday(&t);
    EXPECT_EQ(t, dt::days_from_civil(2000, 1, 1));
}

TEST_F(DateToday, ReleasingTodayForgetsTheCachedPeriod) {
    fake_now = 946684800;
    int32_t t = 0;
    // Caches the period of fake_now before the fixed value is set.
    rtoday(&t);
    int32_t fixed = 5;
    rsettoday(&fixed);
    rsettoday(nullptr);
    // The fixed value overwrote the cache; the same period must not serve it.
    rtoday(&t);
    EXPECT_EQ(t, dt::days_from_civil(2000, 1, 1));
}

}  // namespace
