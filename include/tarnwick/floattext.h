/* Floating-point text in the client locale: the general double-to-text
 * routines of FLOAT and SMALLFLOAT display, the locale-formatted double
 * writer and reader, and the check of a printf-style floating format.
 *
 * Values whose magnitude lies between 1e-130 and 1e+124 are written through
 * DECIMAL, so they show the decimal point in force and no noise of the
 * binary representation; others (and 0.0) use exponent notation. */
#ifndef TARNWICK_FLOATTEXT_H
#define TARNWICK_FLOATTEXT_H

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* value as text in out (size bytes, NUL-terminated): fixed notation through
 * DECIMAL in range, else "%e" right-justified in size - 1 positions. Returns
 * the text after its leading blanks; null with the conversion status set
 * when the value cannot be converted (-1223 NaN or infinite) or size is
 * below 1 (-1207). Text that does not fit is size - 1 '*'. */
TARNWICK_API char *_gftoasc(double value, char *out, int size) TARNWICK_NOEXCEPT;

/* As _gftoasc (a float promoted when is_double is 0), with the exponent form
 * at the precision that fits size - 1 positions (at most 15 digits after the
 * point) and the decimal point in force; size - 1 '*' when even no digit
 * after the point fits. */
TARNWICK_API char *_gnftoasc(double value, char *out, int size, int is_double) TARNWICK_NOEXCEPT;

/* value into out (size bytes, NUL-terminated) by a printf-style format of
 * one floating conversion (e, E, f, g, G; the locale number formatter
 * gl_mbsfnum) or, without one, "%G"; the decimal point is the one in force.
 * 0, -415 (bad format, nothing formatted), -1207 (does not fit), or the
 * locale initialisation error. */
TARNWICK_API int zdx_gl_format_double(char *out, int size, double value,
                                      const char *fmt) TARNWICK_NOEXCEPT;

/* A double from text. Leading blanks are skipped; blank text stores the NULL
 * double (eight 0xFF bytes). "0x" and hexadecimal digits read an unsigned
 * 32-bit value (more is -1213). Without a format the number at the start is
 * read; with one (a single floating conversion, else -1213 with locale error
 * 22) the text must be that number alone. 0, -1213 (locale error 9 when
 * there is no number), or the locale initialisation error; out is written
 * only on success. */
TARNWICK_API int zdx_gl_convert_double(double *out, const char *text,
                                       const char *fmt) TARNWICK_NOEXCEPT;

/* 0 when fmt holds exactly one floating conversion ("%%" is a literal "%"),
 * else -1. */
TARNWICK_API int chk_double_fmt(const char *fmt) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
