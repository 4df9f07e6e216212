/* DECIMAL and MONEY values (decimal_t of tarnwick/types.h): text in the
 * client locale, integers, floating point, the packed storage form,
 * rounding, comparison, precision and the four arithmetic operations.
 *
 * A value is 0.d1 d2 ... dn * 100^exponent (base-100 digits, most significant
 * first), negated when sign is 0; sign -1 is NULL. Every function here leaves
 * its result in normal form: first and last digit nonzero, at most 16 digits,
 * exponent -64..62; zero is ndigits 0, exponent -64, sign 1. A result that
 * overflows holds exponent 63 and returns -1200; one that underflows holds
 * -64 and returns -1201, the digits kept.
 *
 * Record pointers must be valid. Records built by hand are read defensively:
 * ndigits is clamped to 0..16 and leading zero digits are skipped; a digit
 * byte above 99 makes a value unusable (-1213, the result zero).
 * Text in and out uses the numeric conventions of the current GLS
 * environment (decimal point, thousands separator, grouping, signs); a
 * failure to initialise the client locale is returned as it is. */
#ifndef TARNWICK_DECIMAL_H
#define TARNWICK_DECIMAL_H

#include <stdint.h>

#include "tarnwick/export.h"
#include "tarnwick/types.h"

TARNWICK_BEGIN_DECLS

/* ---- Text ---- */

/* Reads len bytes of text (a NUL ends it earlier): blanks, a sign, digits
 * with one decimal point and the locale's thousands separators where its
 * grouping puts them, an exponent "e[+-]n" (decimal exponent -129..125),
 * trailing blanks and an optional newline; "0x" introduces a 32-bit
 * hexadecimal integer. Digits beyond 32 significant ones are dropped. Blank
 * or empty text (or null text) gives NULL. 0, -1200, -1201, -1213 (out is
 * then zero). */
TARNWICK_API int deccvasc(const char *text, int len, decimal_t *out) TARNWICK_NOEXCEPT;

/* Writes d left-justified in a field of len bytes, blank-filled and never
 * NUL-terminated, in fixed notation with places decimal places (negative:
 * as many as the value needs, at least one), fewer when the field is short,
 * else in exponent notation. NULL fills the field with blanks. 0, or -1
 * with the field filled with '*'. */
TARNWICK_API int dectoasc(const decimal_t *d, char *out, int len, int places) TARNWICK_NOEXCEPT;

/* Exponent notation (1.235e10) in a field of len bytes, as many digits as
 * fit; position and negative as deccvt reports them. 0, or 1 when nothing
 * fits (the field untouched). */
TARNWICK_API int dectoexp(const decimal_t *d, char *out, int len, int position,
                          int negative) TARNWICK_NOEXCEPT;

/* As dectoasc, with the locale's negative sign, never dropped; below 1 the
 * trailing zeros of the fraction become NUL bytes (one digit stays). */
TARNWICK_API int dbltoasc(const decimal_t *d, char *out, int len, int places) TARNWICK_NOEXCEPT;

/* Decimal digits of d: mode 0 ndigit significant digits, mode 1 ndigit
 * digits after the decimal point, mode 2 fixed notation. Rounded half up;
 * *position is the decimal position (value = 0.digits * 10^position),
 * *negative 1 for a negative value. NULL gives ndigit blanks. The text lives
 * in a per-thread buffer valid until the next call of this family on the
 * thread; null when it cannot be allocated. */
TARNWICK_API char *deccvt(const decimal_t *d, int ndigit, int *position, int *negative,
                          int mode) TARNWICK_NOEXCEPT;
TARNWICK_API char *dececvt(const decimal_t *d, int ndigit, int *position,
                           int *negative) TARNWICK_NOEXCEPT;
TARNWICK_API char *decfcvt(const decimal_t *d, int ndigit, int *position,
                           int *negative) TARNWICK_NOEXCEPT;

/* As deccvt, into buf of size bytes (terminated). 0, -406 (no thread
 * block), -1273 (size 0, or the digits and terminator do not fit). */
TARNWICK_API int zdx_deccvt(const decimal_t *d, int ndigit, int *position, int *negative, int mode,
                            char *buf, int size) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_dececvt(const decimal_t *d, int ndigit, int *position, int *negative,
                             char *buf, int size) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_decfcvt(const decimal_t *d, int ndigit, int *position, int *negative,
                             char *buf, int size) TARNWICK_NOEXCEPT;

/* ---- Integers and floating point ---- */

/* -32768 / -2147483648 (the NULL forms) give NULL. 0. */
TARNWICK_API int deccvint(int value, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int deccvlong(int32_t value, decimal_t *out) TARNWICK_NOEXCEPT;
/* The integer part; NULL gives the NULL form. 0, or -1200 beyond
 * -32767..32767 / -2147483647..2147483647 (out untouched). */
TARNWICK_API int dectoint(const decimal_t *d, int *out) TARNWICK_NOEXCEPT;
TARNWICK_API int dectolong(const decimal_t *d, int32_t *out) TARNWICK_NOEXCEPT;

/* 17 significant digits of a double (16 when ZDX_USE_PREC_16 is "1"), 9 of
 * a float (8); deccvfd takes the digit count (1..32). The NULL double
 * (eight 0xFF bytes) gives NULL. 0, -1200, -1201, -1223 (NaN, infinite). */
TARNWICK_API int deccvdbl(double value, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int deccvflt(double value, decimal_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API int deccvfd(double value, decimal_t *out, int ndigits) TARNWICK_NOEXCEPT;
/* The value read back from its locale number text by rstod; NULL gives the
 * NULL double (eight 0xFF bytes) or float (four). 0 or the reader's error. */
TARNWICK_API int dectodbl(const decimal_t *d, double *out) TARNWICK_NOEXCEPT;
TARNWICK_API int dectoflt(const decimal_t *d, float *out) TARNWICK_NOEXCEPT;
/* Nonzero when ZDX_USE_PREC_16 is "1" (read once per thread). */
TARNWICK_API int get_useprec16(void) TARNWICK_NOEXCEPT;

/* ---- Rounding, comparison, copying ---- */

/* Round half away from zero / truncate to places decimal places (negative:
 * tens, hundreds ...), in place. NULL stays NULL. */
TARNWICK_API void decround(decimal_t *d, int places) TARNWICK_NOEXCEPT;
TARNWICK_API void dectrunc(decimal_t *d, int places) TARNWICK_NOEXCEPT;
/* -1, 0, 1; -2 when either is NULL. */
TARNWICK_API int deccmp(const decimal_t *x, const decimal_t *y) TARNWICK_NOEXCEPT;
/* Copies the header and the digits in use. */
TARNWICK_API void deccopy(const decimal_t *src, decimal_t *dst) TARNWICK_NOEXCEPT;
/* 1 for the zero record (no digits, exponent -64), else 0. */
TARNWICK_API int dec_is_zero(const decimal_t *d) TARNWICK_NOEXCEPT;

/* The normaliser: builds out from sign (1, 0 negative, -1 NULL), exponent
 * and count digit bytes (which may lie in out). Rounds beyond 16 digits
 * half up. 0, -1200, -1201, -1213 (a digit above 99; out is zero). */
TARNWICK_API int decload(decimal_t *out, int sign, int exponent, const unsigned char *digits,
                         int count) TARNWICK_NOEXCEPT;

/* ---- Packed storage form ----
 * Byte 0: bit 7 set for positive or zero, bits 0-6 exponent + 64 (inverted
 * for a negative value); then len - 1 digit bytes, 100's complement for a
 * negative value. NULL is len zero bytes, and any form starting with two
 * zero bytes loads as NULL, so the form cannot hold values below
 * -99 * 100^62 (exponent 63, first digit 99, more digits after it).
 * Equal-length packed values compare as unsigned bytes in numeric order.
 * A column of precision p and scale s (255: floating) takes
 * (p + (s & 1) + 3) / 2 bytes, at most 18. */
TARNWICK_API void stdecimal(const decimal_t *d, char *out, int len) TARNWICK_NOEXCEPT;
TARNWICK_API int lddecimal(const char *in, int len, decimal_t *out) TARNWICK_NOEXCEPT;
/* 100's complement of count digit bytes, in place. */
TARNWICK_API void deccomplement(unsigned char *digits, int count) TARNWICK_NOEXCEPT;

/* ---- Precision ---- */

/* precision * 256 + scale of the digits in use (0 for NULL or zero); an
 * integer with trailing zeros has scale 0. decprec raises the precision to
 * at least the scale. */
TARNWICK_API int decprec(const decimal_t *d) TARNWICK_NOEXCEPT;
TARNWICK_API int dec2prec(const decimal_t *d) TARNWICK_NOEXCEPT;

/* ---- Digit helpers ---- */

/* Packs NUL-terminated decimal digit characters into base-100 digits (at
 * most 16; out needs 16 bytes), the first character taken as tens (parity
 * 0) or units (parity 1). Returns the number of digits. */
TARNWICK_API int dec2to1(const char *chars, unsigned char *out, int parity) TARNWICK_NOEXCEPT;
/* Writes count digits as two characters each and a NUL; returns the NUL's
 * address. */
TARNWICK_API char *dec1to2(const unsigned char *digits, int count, char *out) TARNWICK_NOEXCEPT;
/* Reads an optionally signed decimal integer (no digits: 0) into *value;
 * returns the position after it. */
TARNWICK_API const char *decstoi(const char *text, int *value) TARNWICK_NOEXCEPT;
/* Hexadecimal digits (modulo 2^32), then blanks, then the end or a newline:
 * 0, else -1 (out untouched). */
TARNWICK_API int decxtoi(const char *text, uint32_t *out) TARNWICK_NOEXCEPT;

/* ---- Locale-formatted numbers ---- */

/* Kind of the printf-style format's one conversion: 1 floating (e E f g
 * G), 2 integer (b d i o q u x X), 0 none or another, -1 more than one. */
TARNWICK_API int get_num_fmt_type(const char *fmt) TARNWICK_NOEXCEPT;
/* 1 when the thousands separators of text stand where the locale's grouping
 * puts them, else 0. Trailing blanks and an exponent are no part of the
 * last group. */
TARNWICK_API int chk_if_thous_sep_valid(const char *text) TARNWICK_NOEXCEPT;
/* Reads text into out: without a format as deccvasc, else by the locale
 * number reader (gl_mbspnum) under a format of one floating or integer
 * conversion. 0, or -1 with the client locale's error code set (9 the
 * conversion failed, 22 the format is not one numeric conversion, or the
 * reader's own). */
TARNWICK_API int zdx_gl_convert_number(decimal_t *out, const char *text,
                                       const char *fmt) TARNWICK_NOEXCEPT;
/* Writes d into out (size bytes, terminated): without a format as dectoasc
 * with the places the value needs and trailing blanks removed, else by the
 * locale number formatter (gl_mbsfnum) as a double or an int. 0, or -1 with
 * the client locale's error code set (9, or the formatter's own). */
TARNWICK_API int zdx_gl_format_number(char *out, int size, const decimal_t *d,
                                      const char *fmt) TARNWICK_NOEXCEPT;

/* ---- Arithmetic ----
 * r may be x or y. NULL on either side gives NULL and 0. Sums keep a
 * window of 17 digits from the larger operand's first digit (digits of the
 * smaller one beyond it are dropped); products and quotients are exact
 * before the final half-up rounding to 16 digits. 0, -1200, -1201, and
 * -1202 for division by zero (r is then zero). */
TARNWICK_API int decadd(const decimal_t *x, const decimal_t *y, decimal_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int decsub(const decimal_t *x, const decimal_t *y, decimal_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int decmul(const decimal_t *x, const decimal_t *y, decimal_t *r) TARNWICK_NOEXCEPT;
TARNWICK_API int decdiv(const decimal_t *x, const decimal_t *y, decimal_t *r) TARNWICK_NOEXCEPT;
/* a + b, or a - b when subtract is nonzero, with the sign of a; |a| is
 * expected not below |b| (a larger b still gives the right result). */
TARNWICK_API int decadsb(const decimal_t *a, const decimal_t *b, decimal_t *r,
                         int subtract) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
