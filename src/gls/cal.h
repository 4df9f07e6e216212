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
int month_length(int month, int year) noexcept;
int gregorian_yearday(int day, int month, int year) noexcept;
int gregorian_weekday(int day, int month, int year) noexcept;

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
