// Calendars of the locale engine: Gregorian day numbers, the Hebrew and the
// tabular Islamic calendar, and conversion of calendar records between the
// Gregorian calendar and a locale's.
//
// A calendar record is thirteen ints (GL_CAL_ in tarnwick/gls_time.h):
// fraction, second, minute, hour, day of month (1-based), month (0-based),
// month-name index, year - 1900, day of week (0 Sunday), day of year
// (0-based), then three fields passed through. Years elsewhere in this file
// are full years.
//
// Hebrew months are numbered 0 (Tishrei) to 11 (Elul) in a common year and
// 0 to 12 in a leap year, where 5 and 6 are Adar I and Adar II; their
// month-name indexes are 12 and 13 (the names 0..11 being a common year's
// months, 5 Adar), so a leap year's months 7..12 have the indexes 6..11.
// Islamic months are 0..11 of 30 and 29 days alternately, the last having
// 30 days in the leap years of the 30-year cycle.
#pragma once

#include <cstdint>

#include "gls/locale.h"

namespace tarnwick::gls::cal {

inline constexpr int kFields = 13;
enum Field : int {
    kFraction,
    kSecond,
    kMinute,
    kHour,
    kMday,
    kMonth,
    kMonthName,
    kYear,
    kWday,
    kYday,
    kIsdst,
    kExtra1,
    kExtra2
};

constexpr bool is_leap(int year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
// Days of a Gregorian month 0..11 (0 for another month).
constexpr int month_length(int month, int year) noexcept {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11) return 0;
    return month == 1 && is_leap(year) ? 29 : kDays[month];
}
// Days before each month of a common year (and the year's 365).
inline constexpr int kDaysBeforeMonth[13] = {0,   31,  59,  90,  120, 151, 181,
                                             212, 243, 273, 304, 334, 365};
// 0-based day of year (months outside 0..11 are clamped).
constexpr int gregorian_yearday(int day, int month, int year) noexcept {
    const int m = month < 0 ? 0 : (month > 12 ? 12 : month);
    // 64-bit: any day must not overflow (the result of an absurd day wraps).
    return static_cast<int>(kDaysBeforeMonth[m] + (m > 1 && is_leap(year) ? 1 : 0) +
                            static_cast<long long>(day) - 1);
}
// Days before 1 January of year (proleptic Gregorian, day 0 = 1 January 1).
constexpr long days_before_year(long year) noexcept {
    const long y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}
// Weekday (0 Sunday) from the day of year, for year >= 1 and yday >= 0:
// unsigned arithmetic, so the divisions need no sign fix-ups.
constexpr int weekday_of(int yday, int year) noexcept {
    const unsigned long y = static_cast<unsigned long>(year) - 1;
    return static_cast<int>(
        (static_cast<unsigned long>(yday) + 1 + 365 * y + y / 4 - y / 100 + y / 400) % 7);
}
// 0 Sunday .. 6 Saturday (1 January 1 was a Monday).
constexpr int gregorian_weekday(int day, int month, int year) noexcept {
    const int yday = gregorian_yearday(day, month, year);
    if (year >= 1 && yday >= 0) return weekday_of(yday, year);
    const long w = (static_cast<long>(yday) + 1 + days_before_year(year)) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}
// Checks a date (year 1..9999, month 0..11, day within the month): 0 with
// its day of year and weekday, or 31, 30 or 27 (the time codes of year,
// month and day).
[[gnu::always_inline]] constexpr int check_date(int day, int month, int year, int &yday,
                                              int &wday) noexcept {
    if (year < 1 || year > 9999) return 31;
    if (month < 0 || month > 11) return 30;
    const bool leap = is_leap(year);
    const int length = month == 1 && leap ? 29 : month_length(month, 1);
    if (day < 1 || day > length) return 27;
    yday = kDaysBeforeMonth[month] + (month > 1 && leap ? 1 : 0) + day - 1;
    wday = weekday_of(yday, year);
    return 0;
}
static_assert(gregorian_weekday(31, 11, 1899) == 0, "31 December 1899 was a Sunday");

// DATE day numbers: day 0 is 31 December 1899. month 1..12; the date must
// be valid (year 1..9999, day within the month).
std::int32_t day_number(int year, int month, int day) noexcept;

// Elapsed days at the start of Hebrew year 3744 + k (64-bit intermediates:
// 39673 times the months passes 2^31 inside the valid range).
int hebrew_elapsed(int k) noexcept;
int islamic_weekday(int day, int month, int year) noexcept;

// Conversions of calendar records; false leaves out zeroed. in and out may
// be the same array.
bool gregorian_to_hebrew(const int in[kFields], int out[kFields]) noexcept;
bool hebrew_to_gregorian(const int in[kFields], int out[kFields]) noexcept;
bool gregorian_to_islamic(const int in[kFields], int out[kFields]) noexcept;
bool islamic_to_gregorian(const int in[kFields], int out[kFields]) noexcept;

// By the locale's calendar (a Gregorian one copies); false for another kind.
bool to_local(const gl_locale &loc, const int in[kFields], int out[kFields]) noexcept;
bool to_gregorian(const gl_locale &loc, const int in[kFields], int out[kFields]) noexcept;
// Century of two-digit years in the locale's calendar: 57, 14 or 0.
int alt_century(const gl_locale &loc) noexcept;

}  // namespace tarnwick::gls::cal
