/* Collation of a locale object: locale-sensitive comparison of wide and
 * multibyte strings, sort keys whose byte order is the comparison's order,
 * and plain comparisons by character value.
 *
 * A locale's COLLATE category is table-driven or the Thai mode. Table mode
 * gives each character a row and each row one weight per pass; passes read
 * forwards or backwards, weights may stand for an expansion (a sequence of
 * characters whose weights replace one character), collating elements
 * (sequences of characters that collate as one) have rows of their own, and
 * a weight flagged 0x8000 orders equal weights by character code. The first
 * pass that differs decides. The Thai mode compares TIS-620 text by fixed
 * rules.
 *
 * Results are negative, 0 or positive. Failures are stored in the locale
 * object's error code (gl_errno) and comparisons then answer 0, so callers
 * check the error code: 1 bytes that are no character of the locale's code
 * set; 2 null string; 3 out of memory; 4 negative count; 9 a negative
 * length other than -1;
 * 56 one string terminated and the other counted. A null locale pointer
 * stands for the built-in default locale (code order of bytes).
 *
 * Lengths of the _zdx_ forms: characters of a wide string, bytes of a
 * multibyte string; -1 marks a terminated string and must be given for both
 * strings or for neither. A character that has no row ends the reading of
 * its string (what follows it does not count).
 *
 * Sort keys: for each pass a byte 1 (not before the first pass), then the
 * pass's weights, each in key digits (base 254, every digit stored plus 2,
 * as many digits as the locale's maximum weight needs); a weight flagged
 * 0x8000 is followed by the character's code in as many digits as the
 * largest code of the locale's longest character needs. A byte 0 ends the
 * key when there is room. At most size bytes are written; the result is the
 * length of the whole key without its final 0, so a result not below size
 * means the key did not fit. memcmp of two whole keys orders as the
 * comparison does. */
#ifndef TARNWICK_GLS_COLL_H
#define TARNWICK_GLS_COLL_H

#include "tarnwick/export.h"
#include "tarnwick/gls_locale.h"

TARNWICK_BEGIN_DECLS

#define GL_CO_E_BADCHAR 1
#define GL_CO_E_NULLSTR 2
#define GL_CO_E_NOMEM 3
#define GL_CO_E_BADINDEX 4
#define GL_CO_E_BADLEN 9
#define GL_CO_E_MIXED 56

/* ---- Comparison by the locale's collation ---- */
TARNWICK_API int gl_full_wcscoll(gl_locale_t *loc, const gl_wchar_t *a,
                                 const gl_wchar_t *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_full_wcscoll(gl_locale_t *loc, const gl_wchar_t *a, int alen,
                                      const gl_wchar_t *b, int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_im_mbscoll(gl_locale_t *loc, const char *a, const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_im_mbfscoll(gl_locale_t *loc, const char *a, int alen, const char *b,
                                     int blen) TARNWICK_NOEXCEPT;

/* Single-byte variants, each specialised for the collation features named
 * (a backward pass; expansions; collating elements). They give the general
 * comparison's results; called on a locale they do not fit (multibyte, or
 * with features beyond their own) they take the general path. */
TARNWICK_API int _gl_is_mbscoll_back(gl_locale_t *loc, const char *a,
                                     const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_is_mbscoll_exp(gl_locale_t *loc, const char *a,
                                    const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_is_mbscoll_elem(gl_locale_t *loc, const char *a,
                                     const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_is_mbscoll_exp_elem(gl_locale_t *loc, const char *a,
                                         const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_mbfscoll_back(gl_locale_t *loc, const char *a, int alen, const char *b,
                                          int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_mbfscoll_exp(gl_locale_t *loc, const char *a, int alen, const char *b,
                                         int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_mbfscoll_elem(gl_locale_t *loc, const char *a, int alen, const char *b,
                                          int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_is_mbfscoll_exp_elem(gl_locale_t *loc, const char *a, int alen,
                                              const char *b, int blen) TARNWICK_NOEXCEPT;

/* ---- Sort keys ----
 * The key of a terminated string into out (size bytes at most; out may be
 * null when size is 0); the length of the whole key, or -1 with the error
 * (1, 2, 3). */
TARNWICK_API int gl_wcsxfrm(gl_locale_t *loc, unsigned char *out, const gl_wchar_t *s,
                            int size) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mbsxfrm(gl_locale_t *loc, unsigned char *out, const char *s,
                                 int size) TARNWICK_NOEXCEPT;

/* ---- Thai mode ----
 * Comparison of TIS-620 text by the fixed Thai rules (a leading vowel
 * collates after the consonant that follows it; tone marks decide only when
 * the rest is equal; trailing blanks do not count) and its sort key: the
 * primary bytes, 0, pairs of (position, mark), and a final 0 when there is
 * room. The key's result counts every byte but the final 0. */
TARNWICK_API int _zdx_gl_thaismoncoll(gl_locale_t *loc, const char *a, int alen, const char *b,
                                      int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_thaismocoll(gl_locale_t *loc, const char *a, const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_thaismoxfrm(gl_locale_t *loc, unsigned char *out, const char *s,
                                 int size) TARNWICK_NOEXCEPT;

/* ---- Code order ----
 * Comparison of character values as strcmp and strncmp compare bytes;
 * multibyte strings compare through their characters' values. The n of the
 * _ncmp forms counts characters (a negative n is error 4). */
TARNWICK_API int gl_wcscmp(gl_locale_t *loc, const gl_wchar_t *a,
                           const gl_wchar_t *b) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_wcfscmp(gl_locale_t *loc, const gl_wchar_t *a, int alen,
                                 const gl_wchar_t *b, int blen) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_wcsncmp(gl_locale_t *loc, const gl_wchar_t *a, const gl_wchar_t *b,
                            int n) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mbscmp(gl_locale_t *loc, const char *a, const char *b) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_full_mbsncmp(gl_locale_t *loc, const char *a, const char *b,
                                 int n) TARNWICK_NOEXCEPT;
TARNWICK_API int _zdx_gl_mbscmp(gl_locale_t *loc, const char *a, int alen, const char *b,
                                int blen) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
