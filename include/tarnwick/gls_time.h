/* Locale time formatting and parsing, the century of two-digit years, and
 * the calendars of the locale engine.
 *
 * Broken-down time: twelve ints, indexed by the GL_TM_ macros:
 *   0 fraction of a second in microseconds (0..999999), 1 seconds,
 *   2 minutes, 3 hours, 4 day of month, 5 month (0..11), 6 year - 1900,
 *   7 day of week (0 Sunday), 8 day of year (0-based), 9 daylight flag,
 *   10 and 11 passed through unchanged.
 * Calendar record: thirteen ints, the same with a month-name index inserted
 * after the month (GL_CAL_ macros); in the Gregorian calendar the index
 * equals the month, in the Hebrew calendar a leap year's Adar I and Adar II
 * have the indexes 12 and 13.
 *
 * gl_mbsftime and gl_wcsftime write a record through a format of "%"
 * directives with the TIME category of a locale (names, formats, eras,
 * alternative digits, calendar); gl_mbsptime and gl_wcsptime read text
 * through such a format back into a record. Directives: %% %a %A %b %h %B
 * %c %C %d %D %e %F %g %H %I %j %m %M %n %p %r %R %S %t %T %u %w %x %X %y
 * %Y; fixed forms %iY %iy %iF; era forms %EC %Eg %Ey %EY %Ec %Ex %EX;
 * alternative digits with %O before a numeric directive. Between "%" and
 * the letter: flags ("-" left adjustment, "0" zero padding, "+" and " "
 * sign, "'" grouping), a width and "." with a precision (least number of
 * digits of a number, most display columns of a name). An "E" is skipped in
 * a locale without eras, an "O" in one without alternative digits.
 *
 * Every function that takes a locale reports failures in its error code
 * (gl_errno); a null locale stands for the built-in default locale, except
 * where noted. Nothing is written past a caller's size; on failure the
 * formatters leave an empty text (when the size allows one) and the parsers
 * leave the record as it was. */
#ifndef TARNWICK_GLS_TIME_H
#define TARNWICK_GLS_TIME_H

#include <stdint.h>

#include "tarnwick/export.h"
#include "tarnwick/gls_locale.h"

TARNWICK_BEGIN_DECLS

/* Fields of the broken-down time record. */
#define GL_TM_FRACTION 0
#define GL_TM_SEC 1
#define GL_TM_MIN 2
#define GL_TM_HOUR 3
#define GL_TM_MDAY 4
#define GL_TM_MON 5
#define GL_TM_YEAR 6
#define GL_TM_WDAY 7
#define GL_TM_YDAY 8
#define GL_TM_ISDST 9
#define GL_TM_FIELDS 12

/* Fields of the calendar record. */
#define GL_CAL_FRACTION 0
#define GL_CAL_SEC 1
#define GL_CAL_MIN 2
#define GL_CAL_HOUR 3
#define GL_CAL_MDAY 4
#define GL_CAL_MON 5
#define GL_CAL_MONNAME 6
#define GL_CAL_YEAR 7
#define GL_CAL_WDAY 8
#define GL_CAL_YDAY 9
#define GL_CAL_ISDST 10
#define GL_CAL_FIELDS 13

/* Error codes of the time functions (gl_errno). */
#define GL_TM_E_BADCHAR 1     /* bytes of a text or format that are no character */
#define GL_TM_E_NOMEM 3       /* out of memory */
#define GL_TM_E_RANGE 9       /* value out of range; no era holds the date; bad item */
#define GL_TM_E_NOROOM 14     /* output full */
#define GL_TM_E_NOFORMAT 15   /* null format */
#define GL_TM_E_DIRECTIVE 22  /* unknown directive */
#define GL_TM_E_FRACTION 23   /* fraction out of range */
#define GL_TM_E_SECOND 24     /* second out of range */
#define GL_TM_E_MINUTE 25     /* minute out of range */
#define GL_TM_E_HOUR 26       /* hour out of range */
#define GL_TM_E_DAY 27        /* day out of range */
#define GL_TM_E_WEEKDAY 28    /* weekday out of range */
#define GL_TM_E_YEARDAY 29    /* day of year out of range */
#define GL_TM_E_MONTH 30      /* month out of range */
#define GL_TM_E_YEAR 31       /* year out of range */
#define GL_TM_E_NOFRACTION 33 /* no digits for the fraction */
#define GL_TM_E_NOSECOND 34   /* no digits for the second */
#define GL_TM_E_NOMINUTE 35   /* no digits for the minute */
#define GL_TM_E_NOHOUR 36     /* no digits for the hour */
#define GL_TM_E_NODAY 37      /* no digits for the day */
#define GL_TM_E_WEEKNAME 38   /* weekday name not found or not the date's */
#define GL_TM_E_NOMONTH 40    /* no digits for the month */
#define GL_TM_E_NOYEAR 41     /* no digits for the year; %Y could not be written */
#define GL_TM_E_ERAYEAR 42    /* era year in no era of that name */
#define GL_TM_E_MISMATCH 46   /* literal or AM/PM string not matched */
#define GL_TM_E_MONTHNAME 48  /* month name not found */

/* Century modes of the two-digit year rule (anything else acts as 'R'):
 * 'R' the century of today, 'C' the closest date, 'F' the future, 'P' the
 * past. */

/* ---- Formatting ----
 * Writes tm through format into out, which holds size bytes (characters for
 * the wide form) with the terminator. The number of bytes (characters)
 * written without the terminator; 0 on failure (an empty format also gives
 * 0). Codes: 1, 3, 9, 14, 15, 22, 23..31, 41. */
TARNWICK_API int gl_mbsftime(gl_locale_t *loc, char *out, int size, const char *format,
                             const int tm[12]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcsftime(gl_locale_t *loc, gl_wchar_t *out, int size,
                             const gl_wchar_t *format, const int tm[12]) TARNWICK_NOEXCEPT;

/* ---- Parsing ----
 * Reads text through format into tm. Fields the text does not give keep
 * tm's values; when day, month and year are all read they are checked, and
 * the day of week (checked against a weekday read, code 38) and the day of
 * year (unless read) are filled in. A two-digit year alone takes its century
 * from gl_getcentury with the century mode. The position after the last
 * character read, or null (tm untouched). Codes: 1, 3, 9, 15, 22, 24..31,
 * 33..38, 40..42, 46, 48. */
TARNWICK_API const char *gl_mbsptime(gl_locale_t *loc, const char *text, const char *format,
                                     int tm[12], int century) TARNWICK_NOEXCEPT;
TARNWICK_API const gl_wchar_t *gl_wcsptime(gl_locale_t *loc, const gl_wchar_t *text,
                                           const gl_wchar_t *format, int tm[12],
                                           int century) TARNWICK_NOEXCEPT;

/* ---- Measuring ----
 * The longest output a date-time format (kind 1) can give in this locale:
 * bytes for the multibyte form, characters for the wide one, without the
 * terminator. -1 with code 9 for another kind, 15 for a null format, 22, 1. */
TARNWICK_API int gl_mbsfmtexpand(gl_locale_t *loc, int kind, const char *format) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcsfmtexpand(gl_locale_t *loc, int kind,
                                 const gl_wchar_t *format) TARNWICK_NOEXCEPT;

/* ---- Centuries and today ----
 * gl_getcentury: the century (19 for the 1900s) of year: year / 100 above
 * 99, else chosen around today by the mode; a locale whose calendar is not
 * Gregorian answers gl_alt_getcentury. -1 with 27, 30 or 31 when a candidate
 * date is invalid (month 1..12, day of month, year 1..9999).
 * gl_set_current_time fixes today (month 1..12, day, four-digit year) for
 * the whole process until gl_reset_time returns it to the clock. */
TARNWICK_API int gl_getcentury(gl_locale_t *loc, int month, int day, int year,
                               int century) TARNWICK_NOEXCEPT;
TARNWICK_API void gl_set_current_time(int month, int day, int year) TARNWICK_NOEXCEPT;
TARNWICK_API void gl_reset_time(void) TARNWICK_NOEXCEPT;
/* Today: the fixed date, else the client's clock (_gl_ext_currdate). 0, or
 * -1 (outputs untouched) when there is no clock. */
TARNWICK_API int get_today(int *month, int *day, int *year) TARNWICK_NOEXCEPT;
/* The DATE day count (day 0 = 31 December 1899) of month 1..12, day and
 * year 1..9999: 0, or -1 with 31 (year), 30 (month) or 27 (day) and *days
 * untouched. */
TARNWICK_API int get_julian(gl_locale_t *loc, int month, int day, int year,
                            int32_t *days) TARNWICK_NOEXCEPT;
/* 1 for a leap year of the Gregorian calendar, else 0. */
TARNWICK_API int leapyear(int year) TARNWICK_NOEXCEPT;

/* ---- Locale time data ----
 * gl_get_ltime_fmts: the locale's format text for item 0 (date and time),
 * 61 (date), 62 (time), 63 (12-hour time), 67 (era date), 68 (era date and
 * time), 69 (era time); any other item gives "". The text belongs to the
 * locale.
 * gl_get_era_count: the number of eras; -1 for a null locale.
 * gl_mbstimeinfo: a copy of a name list, item 1 full weekday names, 2
 * abbreviated weekday names, 3 full month names, 4 abbreviated month names,
 * 5 era names, 6 second era names, 7 alternative digits, 8 the AM and PM
 * strings. *list receives one allocated block (free it with _gl_free_ptr)
 * holding *count text pointers and the texts; an empty list is null with
 * count 0. 0; or -1 with count 0 for another item (9) or no memory (3). */
TARNWICK_API const char *gl_get_ltime_fmts(gl_locale_t *loc, int item) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_get_era_count(gl_locale_t *loc) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbstimeinfo(gl_locale_t *loc, int item, char ***list,
                                int *count) TARNWICK_NOEXCEPT;

/* ---- Calendars ----
 * Conversions of calendar records between the Gregorian calendar and a
 * locale's (1 Gregorian: copied; 2 Hebrew; 3 Islamic). Fraction, second,
 * minute, hour and the last three fields are copied; the date fields are
 * computed (day of week and day of year included). A local record's month
 * of -1 is taken from its month-name index. 0; or -1 with out zeroed for an
 * unsupported calendar, a date outside the convertible range or a month or
 * day that does not exist. No error code is set.
 * Ranges: Gregorian 1 January 1 .. 23 February 10000 to Hebrew; Hebrew
 * 18 Tevet 3761 .. the end of 14213; Gregorian 18 July 622 .. 20 October
 * 10323 to Islamic; Islamic years 1..9999. */
TARNWICK_API int gl_cal_gregorian_to_local(gl_locale_t *loc, const int in[13],
                                           int out[13]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_cal_local_to_gregorian(gl_locale_t *loc, const int in[13],
                                           int out[13]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_cal_gregorian_to_hebrew(const int in[13], int out[13]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_cal_hebrew_to_gregorian(const int in[13], int out[13]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_cal_gregorian_to_islamic(const int in[13], int out[13]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_cal_islamic_to_gregorian(const int in[13], int out[13]) TARNWICK_NOEXCEPT;
/* The century of two-digit years in the locale's calendar: Hebrew 57,
 * Islamic 14, others 0. */
TARNWICK_API int gl_alt_getcentury(gl_locale_t *loc) TARNWICK_NOEXCEPT;
/* Days elapsed at the start of Hebrew year 3744 + year_index, on the scale
 * the conversions use (year_index 0..10470). */
TARNWICK_API int hebrew_size_in_days(int year_index) TARNWICK_NOEXCEPT;
/* Day of week (0 Sunday) of an Islamic date: day, month 0..11, year. */
TARNWICK_API int islamic_weekday(int day, int month, int year) TARNWICK_NOEXCEPT;
/* 0-based day of year and day of week (0 Sunday) of a Gregorian date: day,
 * month 0..11, full year. */
TARNWICK_API int _gl_gregorian_yearday(int day, int month, int year) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_gregorian_weekday(int day, int month, int year) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
