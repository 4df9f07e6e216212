/* MONEY text: adding and removing the currency symbols of DBMONEY or the
 * client locale, swapping the decimal point between "." and the one in
 * force, and the locale-style money formatting and reading entry points.
 *
 * The conventions in force come from DBMONEY when it is set (front symbol,
 * the decimal separator "." or ",", back symbol; "$." for an en_US client
 * without it), else from the client locale. Texts are multibyte strings of
 * the client locale and are walked character by character. */
#ifndef TARNWICK_MONEY_H
#define TARNWICK_MONEY_H

#include "tarnwick/export.h"
#include "tarnwick/types.h"

TARNWICK_BEGIN_DECLS

/* Number text to MONEY text: the front symbol, the number with each decimal
 * point written as the monetary decimal point, the back symbol and a NUL.
 * out must hold strlen(number) + rfrontlen() + rbacklen() + 1 bytes, plus 3
 * for each decimal point in number. Returns the offset in out where the back
 * symbol begins. */
TARNWICK_API int rdecmon(const char *number, char *out) TARNWICK_NOEXCEPT;

/* MONEY text to number text: leading blanks and the characters that match
 * the front symbol are skipped; then up to len bytes are copied until a NUL
 * or the first byte of the back symbol, the monetary decimal point written
 * as the decimal point and the monetary thousands separator dropped. out
 * holds len + 1 bytes and receives a NUL. 0, or -1273 when the text did not
 * fit (out holds what fitted). */
TARNWICK_API int rmondec(const char *money, int len, char *out) TARNWICK_NOEXCEPT;

/* In place, every "." becomes the decimal point in force (nothing happens
 * when that is "."). text holds max + 1 bytes. When the result is longer
 * than max and keep_fraction is 0 it is cut at the decimal point. 0, -406
 * or -1273 (text unchanged). */
TARNWICK_API int rdecstr(char *text, int max, int keep_fraction) TARNWICK_NOEXCEPT;

/* The decimal point in force becomes "." (the thousands separator in force
 * is dropped) into out of size bytes, NUL-terminated. 0 or -1273. */
TARNWICK_API int gDecstrtoANSI(const char *text, char *out, int size) TARNWICK_NOEXCEPT;

/* Copies text into out (size bytes, always NUL-terminated when size > 0),
 * writing the character from (from_len bytes) as to (to_len bytes) and
 * dropping the thousands separator in force. 0, or -1273 when text is left
 * over. */
TARNWICK_API int gdecimalpoint(const char *text, const char *from, int from_len, const char *to,
                               int to_len, char *out, int size) TARNWICK_NOEXCEPT;

/* 0 when the money format holds at most one conversion ("%%" is a literal
 * "%"), else -1. */
TARNWICK_API int check_mon_fmt(const char *fmt) TARNWICK_NOEXCEPT;

/* d as MONEY text into out (size bytes, NUL-terminated). Without a format:
 * the fraction digits of the conventions and the currency symbols in force;
 * with one: the locale money formatter (gl_mbsfmon). 0, or -1 with the
 * locale's error code set (9 conversion failed, 14 no room, 22 bad
 * format). */
TARNWICK_API int zdx_gl_format_money(char *out, int size, const decimal_t *d,
                                     const char *fmt) TARNWICK_NOEXCEPT;

/* MONEY text into out. Without a format: the symbols and separators in
 * force are removed and the number read; with one: the locale money reader
 * (gl_mbspmon). 0, or -1 with the locale's error code set (9 not a number,
 * 14 out of range, 22 bad format). */
TARNWICK_API int zdx_gl_convert_money(decimal_t *out, const char *text,
                                      const char *fmt) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
