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
/* Today's date: the one fixed by rsettoday, else the local date of the
 * clock, worked out at most once in each 900-second period. */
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

TARNWICK_END_DECLS

#endif
