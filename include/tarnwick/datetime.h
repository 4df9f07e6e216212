/* DATETIME and INTERVAL values: qualifiers, arithmetic, the current time,
 * the standard text forms and format masks.
 *
 * A qualifier is 16 bits: the total number of digits << 8, the start unit
 * << 4, the end unit. Units are digit positions: YEAR 0, MONTH 2, DAY 4,
 * HOUR 6, MINUTE 8, SECOND 10, FRACTION(1)..FRACTION(5) 11..15 (FRACTION as
 * a start unit is 12). The leading field has length - (end - start) digits,
 * every later field two, every fraction unit one. A DATETIME's leading field
 * has its natural width (four for YEAR, two otherwise); an INTERVAL's has 1
 * to 9 digits, and never mixes YEAR or MONTH with DAY or a later unit.
 *
 * The digits of a value are one DECIMAL number (decimal_t): the fields
 * written one after another with the decimal point right after the SECOND
 * position. A DATETIME is positive; an INTERVAL carries the sign; NULL is
 * the DECIMAL NULL.
 *
 * Functions return 0 on success and a negative error number
 * (tarnwick/errors.h) on failure unless said otherwise. Functions on whole
 * values read the qualifier of every operand and of the result from its
 * qual field, which the caller sets. Results of failed operations are NULL
 * where the function says so; other outputs are unspecified on failure. */
#ifndef TARNWICK_DATETIME_H
#define TARNWICK_DATETIME_H

#include <stdint.h>
#include <time.h>

#include "tarnwick/export.h"
#include "tarnwick/types.h"

TARNWICK_BEGIN_DECLS

/* Units. */
#define TW_TU_YEAR 0
#define TW_TU_MONTH 2
#define TW_TU_DAY 4
#define TW_TU_HOUR 6
#define TW_TU_MINUTE 8
#define TW_TU_SECOND 10
#define TW_TU_FRACTION 12 /* FRACTION(2); FRACTION as a start unit */
#define TW_TU_F1 11
#define TW_TU_F2 12
#define TW_TU_F3 13
#define TW_TU_F4 14
#define TW_TU_F5 15

/* Qualifiers. TW_QUAL_FRACTION(n) is the end unit FRACTION(n). */
#define TW_QUAL(length, start, end) ((int16_t)(((length) << 8) | ((start) << 4) | (end)))
#define TW_QUAL_LEN(q) (((q) >> 8) & 0xFF)
#define TW_QUAL_START(q) (((q) >> 4) & 0xF)
#define TW_QUAL_END(q) ((q) & 0xF)
#define TW_QUAL_FRACTION(n) (TW_TU_SECOND + (n))
/* A DATETIME qualifier with the natural leading width. */
#define TW_DTQUAL(start, end) TW_QUAL((end) - (start) + ((start) == TW_TU_YEAR ? 4 : 2), start, end)
/* An INTERVAL qualifier whose leading field has lead digits. */
#define TW_INVQUAL(lead, start, end) TW_QUAL((end) - (start) + (lead), start, end)

/* Longest standard text of a value, with the terminator. */
#define TW_DT_TEXTSIZE 32

/* ---- Values ---- */

/* The current date and time, extended to d->qual; an invalid qualifier is
 * replaced by YEAR TO FRACTION(3). */
TARNWICK_API int dtcurrent(datetime_t *d) TARNWICK_NOEXCEPT;
/* in extended to out->qual: missing leading fields come from the current
 * time, missing trailing DAY and MONTH are 1, other missing fields 0. */
TARNWICK_API int dtextend(const datetime_t *in, datetime_t *out) TARNWICK_NOEXCEPT;
/* r = d + i and r = d - i; r takes d's qualifier. A NULL operand gives a
 * NULL result. r may be d. */
TARNWICK_API int dtaddinv(const datetime_t *d, const interval_t *i, datetime_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int dtsubinv(const datetime_t *d, const interval_t *i, datetime_t *r) TARNWICK_NOEXCEPT;
/* r = a - b as an INTERVAL of r->qual. */
TARNWICK_API int dtsub(const datetime_t *a, const datetime_t *b, interval_t *r) TARNWICK_NOEXCEPT;
/* in copied into out->qual; NULL on failure. */
TARNWICK_API int invextend(const interval_t *in, interval_t *out) TARNWICK_NOEXCEPT;
/* INTERVAL scaled by or divided by a number, into r->qual. */
TARNWICK_API int invmuldbl(const interval_t *i, double f, interval_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int invdivdbl(const interval_t *i, double f, interval_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int invmuldec(const interval_t *i, const decimal_t *f, interval_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int invdivdec(const interval_t *i, const decimal_t *f, interval_t *r) TARNWICK_NOEXCEPT;
/* *r = a / b. */
TARNWICK_API int invdivinv(const interval_t *a, const interval_t *b, double *r) TARNWICK_NOEXCEPT;

/* ---- Values as (digits, qualifier) pairs ---- */

/* Field bytes: the digits of a value under qual as base-100 bytes from the
 * leading field down, YEAR as century and year of century, every later
 * field one byte, fraction digits in pairs: ((end & 1) + length + 1) / 2
 * bytes, never more than 13. sign: 1 positive, 0 negative. */
TARNWICK_API int dtpack(const unsigned char *bytes, int qual, int sign, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int dtunpack(const decimal_t *in, int qual, unsigned char *bytes) TARNWICK_NOEXCEPT;
TARNWICK_API int rdtextend(const decimal_t *in, int inqual, decimal_t *out, int outqual) TARNWICK_NOEXCEPT;
/* DATETIME to DATE and DATE to DATETIME. */
TARNWICK_API int rdttodate(const decimal_t *in, int qual, int32_t *date) TARNWICK_NOEXCEPT;
TARNWICK_API int rdatedt(int32_t date, decimal_t *out, int qual) TARNWICK_NOEXCEPT;
/* INTERVAL to INTERVAL; out is NULL on failure. */
TARNWICK_API int rinvcopy(const decimal_t *in, int inqual, decimal_t *out, int outqual) TARNWICK_NOEXCEPT;
/* An INTERVAL as a number of its last unit up to SECOND (fraction digits
 * after the point), and back: rdectoinv cuts digits beyond the qualifier. */
TARNWICK_API int rinvtodec(const decimal_t *in, int qual, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int rdectoinv(const decimal_t *in, decimal_t *out, int qual) TARNWICK_NOEXCEPT;
/* a - b under a's qualifier (b is extended to it); *outqual receives the
 * INTERVAL qualifier of the result (DAY TO the end with the same number of
 * digits when a spans DAY from an earlier unit). */
TARNWICK_API int rdtsub(const decimal_t *a, int aqual, const decimal_t *b, int bqual,
                        decimal_t *out, int *outqual) TARNWICK_NOEXCEPT;
/* d + i, the result under dqual. */
TARNWICK_API int rdtaddinv(const decimal_t *d, int dqual, const decimal_t *i, int iqual,
                           decimal_t *out) TARNWICK_NOEXCEPT;
/* The current time as YEAR TO FRACTION(5) digits (hundredths of a second),
 * shifted by DBTODAY when it is in force. */
TARNWICK_API int rdtcurrent(decimal_t *out) TARNWICK_NOEXCEPT;
/* Fixes the current time of this thread to *d (copied); NULL returns to
 * the clock. */
TARNWICK_API int rdtsetcurr(const datetime_t *d) TARNWICK_NOEXCEPT;
/* The local time of seconds since the epoch, YEAR TO SECOND with fraction
 * 0, packed under qual (which starts at YEAR). */
TARNWICK_API int rdatetime(int64_t seconds, decimal_t *out, int qual) TARNWICK_NOEXCEPT;
/* Seconds since the epoch. */
TARNWICK_API int64_t rutccurrent(void) TARNWICK_NOEXCEPT;
/* The local-time breakdown of *clock copied into *out; out, or NULL. */
TARNWICK_API struct tm *zdx_localtime(const time_t *clock, struct tm *out) TARNWICK_NOEXCEPT;
/* Field ranges of a value arriving from outside: 0 or -1263 (-1268 for an
 * invalid qualifier). isdatetime: 1 DATETIME, 0 INTERVAL. */
TARNWICK_API int chk_dtinv(const decimal_t *d, int qual, int isdatetime) TARNWICK_NOEXCEPT;
/* 0 for a year 1..9999, else -1267. */
TARNWICK_API int checkyear(int year) TARNWICK_NOEXCEPT;
/* Days of month 1..12 in year; a year of 0 or below (no year known) gives
 * February 29 days. 0 for another month. */
TARNWICK_API int daysinmonth(int month, int year) TARNWICK_NOEXCEPT;
/* The name of a unit ("year" .. "fraction"), or NULL above 15. */
TARNWICK_API const char *rtuname(int unit) TARNWICK_NOEXCEPT;
/* Writes the qualifier as text ("year to fraction(3)", "day(5) to second")
 * into out, at most size bytes, without a terminator; returns the count.
 * An invalid qualifier records -1268 (get_toerrno) and gives 0. */
TARNWICK_API int rtudesc(int qual, char *out, int size, int isinterval) TARNWICK_NOEXCEPT;
/* 1 when USE_DTENV is "1" (read once per thread). */
TARNWICK_API int get_usedtenv(void) TARNWICK_NOEXCEPT;

/* ---- Standard text ----
 * DATETIME: 1999-12-31 23:59:59.999 cut to the qualifier's fields.
 * INTERVAL: a sign position, then the same with the leading field's
 * digits, leading zeros blanked. Writers need TW_DT_TEXTSIZE bytes (80 when
 * GL_DATETIME is set, which steers dttoasc through the format in force). */
TARNWICK_API int dtcvasc(const char *text, datetime_t *d) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_dtcvasc(const char *text, datetime_t *d, int century) TARNWICK_NOEXCEPT;
TARNWICK_API int incvasc(const char *text, interval_t *i) TARNWICK_NOEXCEPT;
TARNWICK_API int dttoasc(const datetime_t *d, char *out) TARNWICK_NOEXCEPT;
TARNWICK_API int intoasc(const interval_t *i, char *out) TARNWICK_NOEXCEPT;
TARNWICK_API int rstrdtime(const char *text, decimal_t *out, int qual) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_rstrdtime(const char *text, decimal_t *out, int qual, int century) TARNWICK_NOEXCEPT;
TARNWICK_API int rstrinv(const char *text, decimal_t *out, int qual) TARNWICK_NOEXCEPT;
TARNWICK_API int rstrdinv(const char *text, decimal_t *out, int qual, int isdatetime) TARNWICK_NOEXCEPT;
TARNWICK_API int rdtimestr(const decimal_t *d, int qual, char *out) TARNWICK_NOEXCEPT;
TARNWICK_API int rinvstr(const decimal_t *d, int qual, char *out) TARNWICK_NOEXCEPT;
/* A keyword format (YYYY-MM-DD HH24:MI:SS) as a locale format
 * (%iY-%m-%e %H:%M:%S) into out[0..size). */
TARNWICK_API int zdx_to_gl_datetime(const char *format, char *out, int size) TARNWICK_NOEXCEPT;

/* ---- Format masks ----
 * The format in force for a DATETIME: the caller's, else DBTIME, else
 * GL_DATETIME, else the locale's date-and-time format, else
 * "%iY-%m-%d %H:%M:%S". Output buffers are written within their size. */
TARNWICK_API int dttofmtasc(const datetime_t *d, char *out, int size, const char *fmt) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_dttofmtasc(const datetime_t *d, char *out, int size, const char *fmt,
                                int century) TARNWICK_NOEXCEPT;
TARNWICK_API int dtcvfmtasc(const char *text, const char *fmt, datetime_t *d) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_dtcvfmtasc(const char *text, const char *fmt, datetime_t *d,
                                int century) TARNWICK_NOEXCEPT;
TARNWICK_API int intofmtasc(const interval_t *i, char *out, int size, const char *fmt) TARNWICK_NOEXCEPT;
TARNWICK_API int incvfmtasc(const char *text, const char *fmt, interval_t *i) TARNWICK_NOEXCEPT;
/* As dttofmtasc and dtcvfmtasc, but failures are -1 with the locale's error
 * code (gl_errno of the client locale). zdx_gl_convert_datetime sets
 * out->qual to YEAR TO the format's last unit. */
TARNWICK_API int zdx_gl_format_datetime(char *out, int size, const datetime_t *d,
                                        const char *fmt) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_gl_convert_datetime(datetime_t *out, const char *text,
                                         const char *fmt) TARNWICK_NOEXCEPT;
/* *fmt in: the caller's format or NULL; out: a new copy (free it) of the
 * format in force for writing. */
TARNWICK_API int getdatetimefmt(char **fmt) TARNWICK_NOEXCEPT;
/* The DATETIME qualifier a format covers, 0 for none, or a negative error. */
TARNWICK_API int getfmtqual(const char *fmt) TARNWICK_NOEXCEPT;
/* fmt (NULL: the format in force) cut to the directives inside qual: a new
 * text the caller frees, or NULL. */
TARNWICK_API char *qualtofmt(int qual, const char *fmt) TARNWICK_NOEXCEPT;
/* Broken-down time record (tarnwick/gls_time.h) and DATETIME digits. */
TARNWICK_API int tmtodtdec(const int tm[12], decimal_t *out, int qual) TARNWICK_NOEXCEPT;
TARNWICK_API int dtdectotm(const decimal_t *in, int qual, int tm[12]) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
