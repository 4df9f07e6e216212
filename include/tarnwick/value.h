/* Value conversion: the text readers of numbers and the display settings of
 * floating values. Text is read in the client locale: its decimal point and
 * thousands separator are those in force (DBMONEY, else the locale). */
#ifndef TARNWICK_VALUE_H
#define TARNWICK_VALUE_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* Decimal places of FLOAT display (default 16) and of SMALLFLOAT display
 * (default -1: dbfltprec applies). Process-wide, read without locking. */
extern TARNWICK_API int dbfltprec;
extern TARNWICK_API int dbsmfltprec;

/* Reads a double from text (a number with an optional exponent, leading
 * and trailing white space allowed). Blank text stores the NULL double
 * (eight 0xFF bytes). 0, -1213, or the locale error; *out is untouched on
 * failure. */
TARNWICK_API int rstod(const char *text, double *out) TARNWICK_NOEXCEPT;

/* Reads a plain double: leading blanks, an optional sign, digits with at
 * most one decimal point (no exponent, no separators), trailing blanks.
 * Blank text stores the NULL double. 0 or -1213 (*out untouched). */
TARNWICK_API int rstod_pload(const char *text, double *out) TARNWICK_NOEXCEPT;

/* Read a decimal integer: blanks, an optional sign, digits, then the end, a
 * blank or a newline. Blank text stores the NULL form (-32768 /
 * -2147483648) and returns 0. Magnitudes up to 32767 / 2147483647, else
 * -1214 / -1215; -1213 for anything else. *out is untouched on failure. */
TARNWICK_API int rstoi(const char *text, int *out) TARNWICK_NOEXCEPT;
TARNWICK_API int rstol(const char *text, int32_t *out) TARNWICK_NOEXCEPT;

/* 1 when text is null, empty or only white space, else 0. */
TARNWICK_API int strisblank(const char *text) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
