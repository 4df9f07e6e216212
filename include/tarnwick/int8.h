/* INT8 and SERIAL8 values (int8val_t of tarnwick/types.h): arithmetic with
 * overflow detection, comparison, text in base 10 and 16, conversions to and
 * from integers, floating point and DECIMAL, the packed form and the SERIAL8
 * increment.
 *
 * A value is a sign and a magnitude of at most 2^63 - 1: sign 1 positive or
 * zero, -1 negative, 0 NULL (written as all fields 0). Every zero result has
 * sign 1. A NULL operand makes a NULL result and the return 0. Outputs may be
 * the inputs; on failure an output is left as it was unless stated. */
#ifndef TARNWICK_INT8_H
#define TARNWICK_INT8_H

#include <stdint.h>

#include "tarnwick/export.h"
#include "tarnwick/types.h"

TARNWICK_BEGIN_DECLS

/* 0, 1, -1, NULL and 2^63 - 1. */
extern TARNWICK_API const int8val_t const_int8zero;
extern TARNWICK_API const int8val_t const_int8one;
extern TARNWICK_API const int8val_t const_int8negone;
extern TARNWICK_API const int8val_t const_int8null;
extern TARNWICK_API const int8val_t const_int8max;

/* Size of the packed form written by stint8. */
#define TW_INT8_PACKED_SIZE 10

/* ---- Arithmetic ---- */

/* x + y, x - y, x * y: 0, or -1284 when the magnitude exceeds 2^63 - 1. */
TARNWICK_API int zdx_int8add(const int8val_t *x, const int8val_t *y,
                             int8val_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8sub(const int8val_t *x, const int8val_t *y,
                             int8val_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8mul(const int8val_t *x, const int8val_t *y,
                             int8val_t *r) TARNWICK_NOEXCEPT;
/* x / y truncated toward zero: 0, or -1202 for a zero divisor. */
TARNWICK_API int zdx_int8div(const int8val_t *x, const int8val_t *y,
                             int8val_t *r) TARNWICK_NOEXCEPT;

/* As above; with check 0 the magnitude may use all 64 bits (beyond 64 is
 * still -1284). */
TARNWICK_API int gint8add(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) TARNWICK_NOEXCEPT;
TARNWICK_API int gint8sub(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) TARNWICK_NOEXCEPT;
TARNWICK_API int gint8mul(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) TARNWICK_NOEXCEPT;
/* Quotient (toward zero) into q, remainder (the dividend's sign) into rem
 * unless rem is null. 0 or -1202. */
TARNWICK_API int gint8div(const int8val_t *x, const int8val_t *y, int8val_t *q,
                          int8val_t *rem) TARNWICK_NOEXCEPT;

/* Magnitude negated in two's complement, in place; the sign is kept. */
TARNWICK_API void negate_int8(int8val_t *v) TARNWICK_NOEXCEPT;

/* ---- Comparison and copying ---- */

/* -1, 0, 1; -2 when either is NULL. */
TARNWICK_API int zdx_int8cmp(const int8val_t *x, const int8val_t *y) TARNWICK_NOEXCEPT;
/* -1, 0, 1 with NULL below every value and equal to NULL. */
TARNWICK_API int zdx_int8cmp_det(const int8val_t *x, const int8val_t *y) TARNWICK_NOEXCEPT;
/* Magnitudes only: -1, 0, 1. */
TARNWICK_API int int8ucmp(const int8val_t *x, const int8val_t *y) TARNWICK_NOEXCEPT;
/* 1 for a non-NULL zero, else 0. */
TARNWICK_API int zdx_int8iszero(const int8val_t *x) TARNWICK_NOEXCEPT;
TARNWICK_API void zdx_int8copy(const int8val_t *src, int8val_t *dst) TARNWICK_NOEXCEPT;

/* ---- Text ---- */

/* Reads at most len bytes of text (a NUL ends it earlier; the text is never
 * written): blanks, '-' or '+', digits. The thousands separator in force is
 * skipped anywhere; the last decimal point cuts the fraction off (toward
 * zero); 'e' or 'E' starts a decimal exponent (digits required). "0x" reads
 * up to 16 hexadecimal digits as 64-bit two's complement (a sign before it
 * is ignored). Empty text is NULL. 0, -1213, -1284. */
TARNWICK_API int zdx_int8cvasc(const char *text, int len, int8val_t *out) TARNWICK_NOEXCEPT;

/* Text of v in base 10 or 16 ("0x" and 16 digits of the 64-bit two's
 * complement). out holds len + 1 bytes: the text and a NUL. NULL writes len
 * blanks and no NUL. Text longer than len fills len '*' and returns -1207
 * (len 0 or below: nothing written, -1207). A base other than 10 and 16
 * gives -415. */
TARNWICK_API int int8tostr(const int8val_t *v, char *out, int len, int base) TARNWICK_NOEXCEPT;
/* As int8tostr, then blank-padded to exactly len bytes with no NUL: out holds
 * len bytes. */
TARNWICK_API int int8toasc(const int8val_t *v, char *out, int len, int base) TARNWICK_NOEXCEPT;
/* Base 10 forms of the two. */
TARNWICK_API int zdx_int8tostr(const int8val_t *v, char *out, int len) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8toasc(const int8val_t *v, char *out, int len) TARNWICK_NOEXCEPT;

/* ---- Integers ---- */

/* -2147483648 (-32768 for cvint) gives NULL. 0. */
TARNWICK_API int zdx_int8cvlong(int32_t value, int8val_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8cvint(int value, int8val_t *out) TARNWICK_NOEXCEPT;
/* NULL gives -2147483648; beyond the 32-bit range -1284. */
TARNWICK_API int zdx_int8tolong(const int8val_t *v, int32_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8toint4(const int8val_t *v, int32_t *out) TARNWICK_NOEXCEPT;
/* NULL gives -32768; outside -32767..32767 -1214. */
TARNWICK_API int zdx_int8toint(const int8val_t *v, int *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8toint2(const int8val_t *v, int16_t *out) TARNWICK_NOEXCEPT;
/* The raw high or low word; NULL gives -2147483648. 0. */
TARNWICK_API int zdx_int8high(const int8val_t *v, int32_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8low(const int8val_t *v, int32_t *out) TARNWICK_NOEXCEPT;
/* File offsets (32-bit): as zdx_int8cvlong and zdx_int8tolong. */
TARNWICK_API int int8cvtnwk_off_t(int32_t offset, int8val_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int int8totnwk_off_t(const int8val_t *v, int32_t *out) TARNWICK_NOEXCEPT;

/* ---- Floating point ---- */

/* Truncates toward zero. The NULL double (float: four 0xFF bytes) gives
 * NULL; NaN or infinite -1223; a magnitude of 2^63 or more -1284. A float
 * arrives promoted. */
TARNWICK_API int zdx_int8cvdbl(double value, int8val_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8cvflt(double value, int8val_t *out) TARNWICK_NOEXCEPT;
/* The nearest double / float; NULL gives the NULL double / float. 0 (-1222
 * for a float out of range). */
TARNWICK_API int zdx_int8todbl(const int8val_t *v, double *out) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_int8toflt(const int8val_t *v, float *out) TARNWICK_NOEXCEPT;

/* ---- DECIMAL ---- */

/* The integer part of d (toward zero); NULL gives NULL. 0, -1284, or -1213
 * for a digit byte above 99. d is not changed. */
TARNWICK_API int zdx_int8cvdec(const decimal_t *d, int8val_t *out) TARNWICK_NOEXCEPT;
/* The value as a DECIMAL (exact); NULL gives the NULL DECIMAL. 0. */
TARNWICK_API int zdx_int8todec(const int8val_t *v, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int deccvint8(const int8val_t *v, decimal_t *out) TARNWICK_NOEXCEPT;

/* ---- Packed form and SERIAL8 ---- */

/* 10 bytes: sign (big-endian 16-bit), low word, high word (each big-endian). */
TARNWICK_API void stint8(const int8val_t *v, char *out) TARNWICK_NOEXCEPT;
TARNWICK_API void ldint8(const char *in, int8val_t *out) TARNWICK_NOEXCEPT;

/* out = v + 1, wrapping to 1 after 2^63 - 1. 0, or -2 (out NULL) for NULL. */
TARNWICK_API int serial8inc(const int8val_t *v, int8val_t *out) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
