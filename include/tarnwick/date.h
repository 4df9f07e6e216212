/* DATE values: a signed 32-bit count of days, day 0 being 31 December 1899,
 * on the Gregorian calendar carried back to year 1. Valid values run from
 * -693594 (1 January 0001) to 2958464 (31 December 9999); the NULL DATE is
 * -2147483648. A month/day/year triple is three int16_t in that order.
 *
 * Functions return 0 on success and a negative error number
 * (tarnwick/errors.h) on failure unless said otherwise. */
#ifndef TARNWICK_DATE_H
#define TARNWICK_DATE_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

#define TW_DATE_NULL ((int32_t)(-2147483647 - 1))
#define TW_DATE_MIN ((int32_t)-693594)
#define TW_DATE_MAX ((int32_t)2958464)

/* 1 when year is a leap year, else 0. */
TARNWICK_API int rleapyear(int year) TARNWICK_NOEXCEPT;
/* 0 (Sunday) .. 6 (Saturday); the NULL DATE gives 0. */
TARNWICK_API int rdayofweek(int32_t date) TARNWICK_NOEXCEPT;
/* Month, day and year of date. The NULL DATE gives 0/0/0 and 0; a value out
 * of range gives 0/0/0 and -1210. */
TARNWICK_API int rjulmdy(int32_t date, int16_t mdy[3]) TARNWICK_NOEXCEPT;
/* The DATE of a triple: -1204 year, -1205 month, -1206 day, checked in that
 * order. 0/0/0 gives the NULL DATE (or -1206 when ZDX_NOZEROMDY is 1). On
 * failure *date is left alone. */
TARNWICK_API int rmdyjul(const int16_t mdy[3], int32_t *date) TARNWICK_NOEXCEPT;
/* Today's date: the one fixed by rsettoday, else the date DBTODAY makes
 * today, else the local date of the clock, worked out at most once in each
 * 900-second period. */
TARNWICK_API void rtoday(int32_t *date) TARNWICK_NOEXCEPT;
/* Fixes today to *date; NULL returns today to the clock. */
TARNWICK_API void rsettoday(const int32_t *date) TARNWICK_NOEXCEPT;

/* DBCENTURY: the century rule of two-digit years, read once per process:
 * 'R' today's century, 'C' the closest date, 'F' the future, 'P' the past.
 * An unset DBCENTURY means R; any other value leaves the mode unset, which
 * acts as R. */
TARNWICK_API void getdbcentury(void) TARNWICK_NOEXCEPT;
/* mode when it is one of R, C, F, P, else dflt. */
TARNWICK_API int validate_dbcentury(int mode, int dflt) TARNWICK_NOEXCEPT;

/* DBDATE (default MDY4/) as a lower-case mask such as "mm/dd/yyyy", built
 * once per process and copied into out, which holds TW_FMTSTR_SIZE bytes.
 * -1212 with an empty mask when DBDATE is not one day, one month and one
 * year letter, the year letter followed by 2 or 4. */
#define TW_FMTSTR_SIZE 16
TARNWICK_API int fmtstr(char *out) TARNWICK_NOEXCEPT;
/* A DBDATE value made from the platform's date format (nl_langinfo(D_FMT)
 * of the process locale): its three field letters, "4" and its separator,
 * into out (TW_GETDBDATE_SIZE bytes). out, or NULL when the format has no
 * three field letters. %m/%d/%y gives "mdy4/". */
#define TW_GETDBDATE_SIZE 6
TARNWICK_API char *getdbdate(char *out) TARNWICK_NOEXCEPT;

/* ---- Text ----
 * The date settings come from the current GLS environment: DBDATE (a field
 * order such as MDY4/), else GL_DATE (a locale format), else month/day/
 * four-digit year in an en_us locale, else the locale's own date format. */

/* The text read in the active date settings. *date is the NULL DATE first
 * and stays so on failure: -1204, -1205, -1206 (field invalid or missing),
 * -1212 (no date format; a two-digit year's century above 99), -1218 (text
 * left over, uneven separators), -1237 (era name missing), or the error of
 * the locale environment's set-up. A blank text gives the NULL DATE. */
TARNWICK_API int rstrdate(const char *text, int32_t *date) TARNWICK_NOEXCEPT;
/* rstrdate with century (R, C, F or P) in place of DBCENTURY for this call;
 * any other value keeps DBCENTURY. */
TARNWICK_API int zdx_strdate(const char *text, int32_t *date, int century) TARNWICK_NOEXCEPT;
/* date written in the active date format into out, which holds at least
 * TW_DATE_TEXT_SIZE bytes; an empty text on failure. */
#define TW_DATE_TEXT_SIZE 1024
TARNWICK_API int rdatestr(int32_t date, char *out) TARNWICK_NOEXCEPT;
/* Month, day and year of date as the active format writes them (an era
 * year where the format has eras, negative where the era form marks it). */
TARNWICK_API int rgetglsdate(int32_t date, int16_t mdy[3]) TARNWICK_NOEXCEPT;
/* The century (19 for the 1900s) DBCENTURY gives a two-digit year with
 * that month and day (0: today's); a year above 99 gives year / 100. -1204,
 * -1205, -1206 for an impossible candidate date, -1218 otherwise. */
TARNWICK_API int getcentury(int month, int day, int year) TARNWICK_NOEXCEPT;
/* The field reader: text read field by field in order (three slots of 1
 * day, 2 month, 3 year) with month names and, for era kinds 1 to 3, era
 * names; lenient allows any separators and words without digits after the
 * date. A blank text gives the NULL DATE, or leaves *date when
 * DHL_RDEFMTDATE is set. */
TARNWICK_API int scandate(int32_t *date, const int order[3], int era_kind, const char *text,
                          int lenient) TARNWICK_NOEXCEPT;

/* ---- Masks ----
 * A mask is read left to right, its letters without regard to case: ddd and
 * ww the weekday name, dd the day, mmm the month name, mm the month, yyyy
 * and yy the year; era years eyyyy, eyy (era name), gyyyy, gyy, nyyyy, nyy
 * (the era's other name), nnnnyyyy, nnnnyy; a final C1, J1 or J2 selects
 * the calendar (not copied). Any other character stands for itself. */

/* The locale format of mask, allocated (the caller frees it), with the
 * mask's era kind and field order (1 day, 2 month, 3 year; 0 past the last
 * field). With all_fields a mask lacking the day, month or year gives
 * -1212. 0, -1211 (memory) or -1212; outputs are written only on success. */
TARNWICK_API int fmtdate_to_gl_date(const char *mask, char **out, int *era_kind, int order[3],
                                    int all_fields) TARNWICK_NOEXCEPT;
/* date written through mask into out (at most TW_DATE_TEXT_SIZE bytes); an
 * empty or blank mask writes nothing and returns 0; a NULL mask is -1212.
 * mmm. dd, yyyy writes 31 December 1999 as "Dec. 31, 1999". */
TARNWICK_API int rfmtdate(int32_t date, const char *mask, char *out) TARNWICK_NOEXCEPT;
/* text read with mask's field order (the mask must hold a day, a month and
 * a year; else -1212); the text need not hold the mask's other characters.
 * An empty first or second field ("//1999") gives that field's error. */
TARNWICK_API int rdefmtdate(int32_t *date, const char *mask, const char *text) TARNWICK_NOEXCEPT;
/* rdefmtdate with a century mode for this call, as zdx_strdate. */
TARNWICK_API int zdx_defmtdate(int32_t *date, const char *mask, const char *text,
                               int century) TARNWICK_NOEXCEPT;

/* ---- Locale formats ("%m/%d/%iY"; the directives of tarnwick/gls_time.h) ----
 * Failures of the time formatter and parser become library errors: -1211
 * memory, -1273 no room, -1276 no format or an unknown directive, -1204 to
 * -1206 the year, month or day, -1236 and -1237 eras, -1263 other fields,
 * -1218 anything else. */

/* date written through fmt into out (size bytes with the terminator). */
TARNWICK_API int dtofmtasc(int32_t date, const char *fmt, char *out, int size) TARNWICK_NOEXCEPT;
/* text read through fmt; *date is the NULL DATE until it succeeds, and a
 * blank text leaves it so. Text after the date is refused (-1218). */
TARNWICK_API int dcvfmtasc(int32_t *date, const char *fmt, const char *text) TARNWICK_NOEXCEPT;
/* The same with the locale's conventions: 0, or -1 with the time
 * formatter's code in the client locale (gl_errno). A null fmt takes the
 * active date format (22 when there is none; 9 for a date out of range).
 * zdx_gl_convert_date with a null fmt reads as rstrdate does; its day,
 * month and year errors become 37, 40 and 41, others 9. */
TARNWICK_API int zdx_gl_format_date(char *out, int size, const int32_t *date,
                                    const char *fmt) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_gl_convert_date(int32_t *date, const char *text,
                                     const char *fmt) TARNWICK_NOEXCEPT;

/* Loads the weekday and month name tables of the message catalogs
 * (messages 1200, 1201, 1206, 1207): 0 or the catalog's error (-1227 when
 * the catalog file cannot be opened). */
TARNWICK_API int _initmdarray(void) TARNWICK_NOEXCEPT;
/* 0 and the byte offset of the first occurrence of sub in text that starts
 * at a character of the client locale; -1 when there is none. */
TARNWICK_API int scan_for_substring(const char *text, const char *sub, int *pos) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
