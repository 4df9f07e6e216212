// The locale time formatter and parser, the century of two-digit years and
// "today" (C entry points in tarnwick/gls_time.h).
//
// Vocabulary:
//   record      the caller's broken-down time, twelve ints (GL_TM_);
//   calendar record  thirteen ints (cal.h), the record with a month-name
//               index after the month; the formatter and parser work on it;
//   directive   "%", flags, width, "." precision, an optional modifier
//               ("E" era, "O" alternative digits, "i" fixed form), a letter;
//   units       what a text is counted in: bytes of multibyte text,
//               characters of wide text.
// Formatting and parsing allocate nothing: formats are walked in place, in
// either form, and nested formats (the locale's own, era year formats) are
// walked in their wide form. Nesting is bounded by kMaxNesting.
#pragma once

#include <cstdint>

#include "gls/locale.h"
#include "tarnwick/gls_time.h"

namespace tarnwick::gls::tm {

enum Code : int {
    kBadChar = GL_TM_E_BADCHAR,
    kNoMemory = GL_TM_E_NOMEM,
    kRange = GL_TM_E_RANGE,
    kNoRoom = GL_TM_E_NOROOM,
    kNoFormat = GL_TM_E_NOFORMAT,
    kDirective = GL_TM_E_DIRECTIVE,
    kFraction = GL_TM_E_FRACTION,
    kSecond = GL_TM_E_SECOND,
    kMinute = GL_TM_E_MINUTE,
    kHour = GL_TM_E_HOUR,
    kDay = GL_TM_E_DAY,
    kWeekday = GL_TM_E_WEEKDAY,
    kYearday = GL_TM_E_YEARDAY,
    kMonth = GL_TM_E_MONTH,
    kYear = GL_TM_E_YEAR,
    kNoFraction = GL_TM_E_NOFRACTION,
    kNoSecond = GL_TM_E_NOSECOND,
    kNoMinute = GL_TM_E_NOMINUTE,
    kNoHour = GL_TM_E_NOHOUR,
    kNoDay = GL_TM_E_NODAY,
    kWeekName = GL_TM_E_WEEKNAME,
    kNoMonth = GL_TM_E_NOMONTH,
    kNoYear = GL_TM_E_NOYEAR,
    kEraYear = GL_TM_E_ERAYEAR,
    kMismatch = GL_TM_E_MISMATCH,
    kMonthName = GL_TM_E_MONTHNAME,
};

// Locale formats may name each other (%c holding %x); deeper nesting is
// refused with kRange, so a format that names itself ends.
inline constexpr int kMaxNesting = 8;

// The object an operation works on: null stands for the default locale.
inline gl_locale &locale_of(gl_locale_t *loc) noexcept {
    return loc != nullptr ? *loc : *default_locale();
}

// A locale whose dates are converted to and from its own calendar (Hebrew,
// Islamic). Others, a null TIME category too, work in the Gregorian one.
inline bool local_calendar(const gl_locale &loc) noexcept {
    return loc.time->calendar == kHebrew || loc.time->calendar == kIslamic;
}

// Record forms: the month-name index inserted after the month, or dropped.
void to_calendar_record(const int tm[12], int out[13]) noexcept;
void to_time_record(const int cal[13], int out[12]) noexcept;

// ---- Formatting (time_format.cpp) ----
// Units written without the terminator, or -1 with the code in loc.error
// (out then holds an empty text when size > 0).
int format_mb(gl_locale &loc, char *out, int size, const char *format, const int tm[12]) noexcept;
int format_wc(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
              const int tm[12]) noexcept;
// The most units a format can produce (without the terminator), or -1.
long measure_mb(gl_locale &loc, const char *format) noexcept;
long measure_wc(gl_locale &loc, const gl_wchar_t *format) noexcept;

// ---- Parsing (time_parse.cpp) ----
// The position after the text read, or null with the code in loc.error (tm
// untouched).
const char *parse_mb(gl_locale &loc, const char *text, const char *format, int tm[12],
                     int century) noexcept;
const gl_wchar_t *parse_wc(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                           int tm[12], int century) noexcept;

// ---- Eras ----
// True when the era holds the date (full year, month 1..12, day).
bool era_holds(const EraRecord &era, int year, int month, int day) noexcept;
// The first era of the locale holding the date, or -1.
int find_era(const gl_locale &loc, int year, int month, int day) noexcept;
// True when month/day fall before the anniversary of the era's start, in
// the era's direction.
bool before_anniversary(const EraRecord &era, int month, int day) noexcept;
// The year within the era of a date it holds, and its inverse: the full
// year of a year within the era on that month and day.
int era_year(const EraRecord &era, int year, int month, int day) noexcept;
int era_start_year(const EraRecord &era, int year_in_era, int month, int day) noexcept;

// ---- Centuries and today (time_century.cpp) ----
// Today's month (1..12), day and year; false when there is no clock.
bool today(int &month, int &day, int &year) noexcept;
void fix_today(int month, int day, int year) noexcept;
void unfix_today() noexcept;
// gl_getcentury: the century, or -1 with the code in loc.error.
int century_of(gl_locale &loc, int month, int day, int year, int mode) noexcept;
// get_julian's check and day number: 0, or the code (kYear, kMonth, kDay).
int checked_day_number(int month, int day, int year, std::int32_t &days) noexcept;

}  // namespace tarnwick::gls::tm
