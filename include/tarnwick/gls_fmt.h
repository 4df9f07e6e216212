/* Locale formatting and reading of numbers and money, string-to-number and
 * number-to-string conversions, the locale information items, the
 * conventions record and the engine's version texts.
 *
 * Everything takes a locale object first and reports failures in its error
 * code (gl_errno); a null locale pointer stands for the built-in default
 * locale. Values come from the object's NUMERIC and MONETARY categories;
 * formats and texts are multibyte strings of the locale (gl_mbs* forms) or
 * wide strings (gl_wcs* forms).
 *
 * Output sizes count bytes for the multibyte forms and wide characters for
 * the wide forms, the terminator included; nothing is written past them.
 * Results count the same units, the terminator not included. On failure an
 * output of room for a terminator holds the empty string.
 *
 * Grouping: group sizes from the right of the integer digits; the last size
 * repeats, a size of 0 repeats the previous one, and -1 leaves the digits to
 * its left ungrouped. */
#ifndef TARNWICK_GLS_FMT_H
#define TARNWICK_GLS_FMT_H

#include <stdint.h>

#include "tarnwick/export.h"
#include "tarnwick/gls_locale.h" /* gl_wchar_t, gl_lconv_t */

TARNWICK_BEGIN_DECLS

/* Error codes stored by this family. */
#define GL_FMT_E_BADCHAR 1     /* bytes of a format, text or argument that are no character */
#define GL_FMT_E_NOMEM 3       /* out of memory */
#define GL_FMT_E_RANGE 6       /* number out of range; empty text */
#define GL_FMT_E_GROUPING 7    /* missing thousands separator; grouped text too long */
#define GL_FMT_E_BADARG 9      /* bad argument: base, item, argument positions, null pointer */
#define GL_FMT_E_NOROOM 14     /* output too small */
#define GL_FMT_E_INCOMPLETE 15 /* format ends inside a directive */
#define GL_FMT_E_MONCONV 20    /* money conversion other than "i" or "n" */
#define GL_FMT_E_CONV 22       /* unknown number conversion; text does not match the format */

/* ---- Number formatter ----
 * printf-like. A directive is "%", an optional argument position "n$"
 * (1..128), flags, a width (digits or "*"), "." and a precision (digits or
 * "*"), a length modifier ("l" or "L" long, "h" or "H" short) and the
 * conversion; "%%" writes "%".
 *   flags  "'" group the integer digits with the thousands separator;
 *          "-" left-justify; "+" the locale's positive sign on non-negative
 *          values; " " blanks as wide as that sign instead; "0" pad with
 *          zeros (ignored when it follows "-"); "#" alternate form.
 *   d i u  decimal; o octal; q base 4; b binary; x X hexadecimal (o, q, b,
 *          x and X print the argument as unsigned). Arguments: int,
 *          unsigned int, long or unsigned long with "l", and int narrowed
 *          to short with "h".
 *   e E f g G  a double, as the C library writes it, with the locale's
 *          decimal point and signs; "inf", "nan" ("INF", "NAN" for E and G).
 *   c      a character: a gl_wchar_t value passed as unsigned int.
 *   s      a string of the form's own kind (null prints "(null)"); the
 *          precision is the largest display width written.
 * Widths count display columns. The sign is the locale's negative number
 * sign ("-" when empty). With zero padding the order is sign, padding
 * zeros, "0x" prefix, precision zeros, digits.
 * Arguments with positions: a directive "n$" takes argument n, and its "*"
 * values the arguments just before it; a directive without a position takes
 * the arguments after the last one taken. Every argument up to the highest
 * one used must be used, with one type.
 * Result: the count written, or -1 with 1, 9, 14, 15 or 22. */
TARNWICK_API int gl_wcsfnum(gl_locale_t *loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                            ...) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsfnum(gl_locale_t *loc, char *out, int size, const char *format,
                            ...) TARNWICK_NOEXCEPT;

/* ---- Money formatter ----
 * strfmon-like; every directive takes a double. A directive is "%", flags,
 * a width, "#" and a left precision, "." and a right precision, and "i"
 * (international currency symbol) or "n" (national); "%%" writes "%".
 *   flags  "!" no currency symbol; "(" negatives in parentheses; "+" the
 *          locale's sign strings; "-" left-justify; "=f" fill character f
 *          for the left precision; "^" no grouping.
 * The right precision defaults to int_frac_digits or frac_digits (2 when
 * unset). The layout follows cs_precedes, sep_by_space and sign_posn;
 * unset values (-1) count as 1, 0 and 1, other values outside their ranges
 * write nothing but the padding. "(" and "+" change the placement for the
 * rest of the call. A negative sign that is empty is written as "-".
 * Result: the count written, or -1 with 1, 14, 15 or 20. */
TARNWICK_API int gl_wcsfmon(gl_locale_t *loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                            ...) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbsfmon(gl_locale_t *loc, char *out, int size, const char *format,
                            ...) TARNWICK_NOEXCEPT;

/* ---- Readers ----
 * Walk the format against the text: a "space"-class character of the
 * format skips any run of them in the text, "%%" matches "%", any other
 * character must match (else error 22). Directives as in the formatters.
 * gl_*spnum: leading space-class characters are skipped before a number;
 * integers take a sign (the locale's number signs, "-" or "+"), digits of
 * the base ("0x" allowed for x), thousands separators between digits under
 * "'", and are stored through int * (long * with "l", short * with "h",
 * the unsigned kinds for u, o, q, b, x, X); e E f g G read a double, with
 * the locale's decimal point and an exponent, through double *; "c" stores
 * one character's value through gl_wchar_t *; "s" needs a width and stores
 * a run of non-space characters, at most that many bytes (multibyte form)
 * or characters (wide form), and a terminator. A width limits the
 * characters a number takes; "*" takes it from the arguments. A value out
 * of range of its target is error 6.
 * gl_*spmon: every directive stores a double. The amount is matched
 * against the locale's positive and negative layouts (the flags do not
 * change them); currency symbols and blanks are optional, digits may carry
 * the monetary thousands separator, and the monetary decimal point (else
 * ".") starts the fraction.
 * Result: the number of values stored, or -1 with 1, 6, 9, 15, 20 or 22.
 * Values of the directives before a failure are stored. */
TARNWICK_API int gl_wcspnum(gl_locale_t *loc, const gl_wchar_t *text, const gl_wchar_t *format,
                            ...) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbspnum(gl_locale_t *loc, const char *text, const char *format,
                            ...) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcspmon(gl_locale_t *loc, const gl_wchar_t *text, const gl_wchar_t *format,
                            ...) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mbspmon(gl_locale_t *loc, const char *text, const char *format,
                            ...) TARNWICK_NOEXCEPT;

/* ---- String to number ----
 * Leading space-class characters are skipped; then a sign (the locale's
 * negative number sign, else its positive sign, else "-" or "+"), then the
 * digits in base (0 or 2..36, as strtol). *end (when end is not null)
 * receives the address after the number, or text when none was read.
 * With grouping, the whole rest of the text is the number: groups of the
 * locale's grouping sizes from the right, separated by the thousands
 * separator; a missing separator or 256 characters or more is error 7.
 * Out of the 32-bit range, or an empty text: error 6. On errors 6 and 7
 * the result is 0x7FFFFFFF; a bad base is error 9 with 0. */
TARNWICK_API int32_t gl_wcstol(gl_locale_t *loc, const gl_wchar_t *text, gl_wchar_t **end, int base,
                               int grouping) TARNWICK_NOEXCEPT;
TARNWICK_API int32_t gl_mbstol(gl_locale_t *loc, const char *text, char **end, int base,
                               int grouping) TARNWICK_NOEXCEPT;
TARNWICK_API uint32_t gl_wcstoul(gl_locale_t *loc, const gl_wchar_t *text, gl_wchar_t **end,
                                 int base, int grouping) TARNWICK_NOEXCEPT;
TARNWICK_API uint32_t gl_mbstoul(gl_locale_t *loc, const char *text, char **end, int base,
                                 int grouping) TARNWICK_NOEXCEPT;

/* A double: sign as above, digits, the locale's decimal point, digits, an
 * exponent ("e" or "E", a sign, digits); or "inf", "infinity", "nan". Out
 * of range: error 6 with HUGE_VAL (signed) or 0; an empty text: error 6. */
TARNWICK_API double gl_wcstod(gl_locale_t *loc, const gl_wchar_t *text,
                              gl_wchar_t **end) TARNWICK_NOEXCEPT;
TARNWICK_API double gl_mbstod(gl_locale_t *loc, const char *text, char **end) TARNWICK_NOEXCEPT;

/* ---- Number to string ----
 * The decimal text of value, with the locale's negative number sign ("-"
 * when empty) before a negative one, and a terminator. out must hold the
 * sign, 10 digits and the terminator. Result: out, or null with error 9
 * (null out). */
TARNWICK_API gl_wchar_t *gl_ltowcs(gl_locale_t *loc, int32_t value,
                                   gl_wchar_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_ltombs(gl_locale_t *loc, int32_t value, char *out) TARNWICK_NOEXCEPT;
TARNWICK_API gl_wchar_t *gl_ultowcs(gl_locale_t *loc, uint32_t value,
                                    gl_wchar_t *out) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_ultombs(gl_locale_t *loc, uint32_t value, char *out) TARNWICK_NOEXCEPT;

/* ---- Information items ---- */
#define GL_NL_D_T_FMT 0     /* date and time format */
#define GL_NL_ABDAY_1 1     /* 1..7: abbreviated weekday names, Sunday first */
#define GL_NL_DAY_1 8       /* 8..14: full weekday names */
#define GL_NL_MON_1 15      /* 15..34: full month names (empty past the locale's count) */
#define GL_NL_ABMON_1 35    /* 35..54: abbreviated month names */
#define GL_NL_RADIXCHAR 55  /* decimal point */
#define GL_NL_THOUSEP 56    /* thousands separator */
#define GL_NL_YESSTR 57     /* third MESSAGES string */
#define GL_NL_NOSTR 58      /* fourth MESSAGES string */
#define GL_NL_CRNCYSTR 59   /* currency symbol */
#define GL_NL_CODESET 60    /* code-set name (of CTYPE) */
#define GL_NL_D_FMT 61      /* date format */
#define GL_NL_T_FMT 62      /* time format */
#define GL_NL_T_FMT_AMPM 63 /* 12-hour time format */
#define GL_NL_AM_STR 64
#define GL_NL_PM_STR 65
#define GL_NL_ERA 66         /* the first era string (empty when there is none) */
#define GL_NL_ERA_D_FMT 67   /* first era format */
#define GL_NL_ERA_D_T_FMT 68 /* third era format */
#define GL_NL_ERA_T_FMT 69   /* second era format */
#define GL_NL_ALT_DIGITS 70  /* the first alternative digit (empty when there is none) */
#define GL_NL_YESEXPR 71     /* first MESSAGES string */
#define GL_NL_NOEXPR 72      /* second MESSAGES string */
#define GL_NL_CALENDAR 73    /* calendar name */
#define GL_NL_ITEMS 74

/* The item's text (multibyte) or its wide copy; the object owns it. Null
 * with error 9 for an item outside 0..73. */
TARNWICK_API const char *gl_nl_langinfo(gl_locale_t *loc, int item) TARNWICK_NOEXCEPT;
TARNWICK_API const gl_wchar_t *gl_wc_nl_langinfo(gl_locale_t *loc, int item) TARNWICK_NOEXCEPT;

/* The locale's conventions record (tarnwick/gls_locale.h); the object owns
 * it. */
TARNWICK_API const gl_lconv_t *gl_localeconv(gl_locale_t *loc) TARNWICK_NOEXCEPT;

/* Version texts: the engine "zedodi-3.13.VI3", the registry "3", locale
 * object files "11", conversion files "9". */
TARNWICK_API const char *gl_version(void) TARNWICK_NOEXCEPT;
TARNWICK_API const char *gl_cm_version(void) TARNWICK_NOEXCEPT;
TARNWICK_API const char *gl_lc_version(void) TARNWICK_NOEXCEPT;
TARNWICK_API const char *gl_cv_version(void) TARNWICK_NOEXCEPT;

/* Longest and shortest character of the locale, in bytes. */
TARNWICK_API int gl_mb_loc_max(gl_locale_t *loc) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_mb_loc_min(gl_locale_t *loc) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
