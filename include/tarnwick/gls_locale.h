/* Locale objects of the locale engine: creating, loading, querying, copying
 * and freeing them.
 *
 * A locale object holds six categories, each loaded from a locale object
 * file (".lco", below gls/lc11 of the installation) or null:
 *
 *   GL_LC_CTYPE 2     character classes and case ("GL_CTYPE")
 *   GL_LC_COLLATE 3   collation ("GL_COLLATE")
 *   GL_LC_NUMERIC 4   number punctuation ("GL_NUMERIC")
 *   GL_LC_MONETARY 5  money punctuation and layout ("GL_MONETARY")
 *   GL_LC_TIME 6      calendar, names, formats, eras ("GL_TIME")
 *   GL_LC_MESSAGES 7  yes/no answers ("GL_MESSAGES")
 *
 * GL_LC_ALL (1) stands for all six wherever one category is accepted.
 * The keyword of each category is also the environment variable that names
 * its file when a specifier leaves it open.
 *
 * Operations that take an object report failures in the object's error code
 * (gl_errno). Operations that create one leave the handle on the static null
 * locale when they fail; the error code is then that object's.
 *
 * There are two static objects, never freed: the null locale (every category
 * null) and the built-in default locale (a single-byte locale with ASCII
 * classes and case, "C" conventions and English, Gregorian time names).
 *
 * Objects are built by one thread and then only read; nothing here locks. */
#ifndef TARNWICK_GLS_LOCALE_H
#define TARNWICK_GLS_LOCALE_H

#include <stdint.h>

#include "tarnwick/export.h"
#include "tarnwick/tcb.h" /* gl_locale_t */

TARNWICK_BEGIN_DECLS

#ifndef TARNWICK_GL_WCHAR_T
#define TARNWICK_GL_WCHAR_T
/* A wide character: the bytes of a multibyte character read as one
 * big-endian number. */
typedef uint32_t gl_wchar_t;
#endif

#define GL_LC_ALL 1
#define GL_LC_CTYPE 2
#define GL_LC_COLLATE 3
#define GL_LC_NUMERIC 4
#define GL_LC_MONETARY 5
#define GL_LC_TIME 6
#define GL_LC_MESSAGES 7

/* Error codes stored by this family (besides 3, out of memory). */
#define GL_LC_E_GROUPING 4    /* a grouping with 16 or more sizes */
#define GL_LC_E_NOFILE 8      /* file cannot be opened; name or directory too long */
#define GL_LC_E_BADARG 9      /* category out of range; specifier too long; static object */
#define GL_LC_E_BADLCO 11     /* not a locale object file; marker missing; malformed */
#define GL_LC_E_MIXED 12      /* categories of different code sets (stored on success) */
#define GL_LC_E_COPYSOURCE 18 /* copy source lacks a category's names */
#define GL_LC_E_COPYTARGET 19 /* copy target already holds a category */
#define GL_LC_E_KEYLEN 21     /* a table key longer than 4 bytes */
#define GL_LC_E_CALENDAR 50   /* unknown calendar */
#define GL_LC_E_VERSION 51    /* wrong compiler version */
#define GL_LC_E_NOLOAD 55     /* category could not be loaded */
#define GL_LC_E_NEEDCTYPE 57  /* category needs the CTYPE category */
#define GL_LC_E_CODESET 58    /* category file's code set differs from CTYPE's */

/* Longest directory prefix gl_createlocale2_4 and gl_lc_load accept. */
#define GL_LC_DIR_MAX 116
/* Size of the text gl_setlocale_4 returns; longer specifiers are refused. */
#define GL_LC_NAMES_SIZE 311

/* The conventions record of a locale (gl_localeconv): copies of its NUMERIC
 * and MONETARY values in the member order of the C library's lconv, each
 * text followed by its wide copy. Texts are the locale's multibyte strings,
 * followed by four NUL bytes so that they also end a wide string. Groupings
 * are byte strings of group sizes from the right, NUL-terminated; a byte 0xFF
 * (-1) ends grouping. The eight integers are signed bytes; -1 means unset.
 * A null category contributes empty texts, no grouping and -1. The record
 * belongs to the object; callers read it and do not change it. */
typedef struct gl_lconv {
    char *decimal_point;
    gl_wchar_t *wc_decimal_point;
    char *thousands_sep;
    gl_wchar_t *wc_thousands_sep;
    char *grouping;
    char *int_curr_symbol;
    gl_wchar_t *wc_int_curr_symbol;
    char *currency_symbol;
    gl_wchar_t *wc_currency_symbol;
    char *mon_decimal_point;
    gl_wchar_t *wc_mon_decimal_point;
    char *mon_thousands_sep;
    gl_wchar_t *wc_mon_thousands_sep;
    char *mon_grouping;
    char *positive_sign; /* monetary */
    gl_wchar_t *wc_positive_sign;
    char *negative_sign; /* monetary */
    gl_wchar_t *wc_negative_sign;
    char *num_positive_sign;
    gl_wchar_t *wc_num_positive_sign;
    char *num_negative_sign;
    gl_wchar_t *wc_num_negative_sign;
    signed char int_frac_digits;
    signed char frac_digits;
    signed char p_cs_precedes;
    signed char p_sep_by_space;
    signed char n_cs_precedes;
    signed char n_sep_by_space;
    signed char p_sign_posn;
    signed char n_sign_posn;
} gl_lconv_t;

/* The two static objects. */
TARNWICK_API gl_locale_t *gl_get_null_locale(void) TARNWICK_NOEXCEPT;
TARNWICK_API gl_locale_t *gl_get_default_locale(void) TARNWICK_NOEXCEPT;

/* A fresh object with every category null. 0; or -1 with *handle on the
 * null locale and error 3 in it (-1 alone for a null handle). */
TARNWICK_API int gl_create_null_locale_4(gl_locale_t **handle) TARNWICK_NOEXCEPT;

/* Loads the whole-locale file "default.lco": dir + "default.lco" opened
 * directly when dir is non-null (dir normally ends in "/"; at most
 * GL_LC_DIR_MAX characters, else error 8), else searched under gls/lc11.
 * 0; or -1 with *handle on the null locale and the error in it (8, 11, 21,
 * 50, 51, 57, 3, 4). gl_createlocale_4 is gl_createlocale2_4 without dir. */
TARNWICK_API int gl_createlocale_4(gl_locale_t **handle) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_createlocale2_4(gl_locale_t **handle, const char *dir) TARNWICK_NOEXCEPT;

/* Loads one category (2..7) or all (1) of loc from spec and answers the
 * category names. spec may be:
 *  - null: nothing is loaded; the current names are answered;
 *  - empty: each category's file is named by GL_ALL, else by its keyword's
 *    variable, else by GL_LANG, else "default.lco";
 *  - a list holding the category's keyword ("GL_TIME = en_us/0333.lco ; ..."):
 *    the file after the "=" that follows the keyword;
 *  - anything else: one file name for every category.
 * A file name is at most 32 characters (else error 8); "native" loads the
 * category from "default.lco". Files are searched under gls/lc11.
 * Categories load in the order 2 to 7; the first that fails ends the call,
 * leaving itself null and those before it loaded. Afterwards the code sets of
 * all categories are compared with CTYPE's; a difference stores error 12 and
 * the call still succeeds.
 * Result: a new text (free it with gl_destroystring) of GL_LC_NAMES_SIZE
 * bytes: for one category its file name; for all, "GL_CTYPE = <file> ; "
 * and so on for the six categories. Null with the object's error on failure:
 * 9 category out of range, spec longer than 311 characters or loc static;
 * 8, 11, 21, 50, 51, 57, 58, 3, 4 from loading; 55 otherwise. */
TARNWICK_API char *gl_setlocale_4(gl_locale_t *loc, int category,
                                  const char *spec) TARNWICK_NOEXCEPT;

/* A new object with every category loaded from spec: a locale specifier
 * (short "en_US.819" or long "GL_CTYPE = en_US.819 ; ...") is turned into
 * file names through the registry (registry: a path, or null for the
 * search); text that is no specifier is used as gl_setlocale_4 would use it
 * (null counts as empty). With dir non-null every file is dir + "/" + name,
 * opened directly. 0; or -1 with *handle on the null locale and the error in
 * it. Error 12 is stored in the new object on success. */
TARNWICK_API int gl_lc_load(gl_locale_t **handle, const char *spec, const char *registry,
                            const char *dir) TARNWICK_NOEXCEPT;

/* Frees loc and its categories; category data shared with other objects
 * (gl_copy_cat) is freed when its last holder lets it go. Does nothing for
 * null and for the static objects. Logs "freeing locale 0x...". */
TARNWICK_API void gl_lc_unload(gl_locale_t *loc) TARNWICK_NOEXCEPT;
/* Frees what loc owns alone (its byte tables, conventions record and era
 * table), its hold on every category's data, and loc itself: the release of
 * an object that received categories by gl_copy_cat. Shared data stays for
 * its other holders. Does nothing for null and for the static objects. */
TARNWICK_API void gl_free_nonshared_loc(gl_locale_t *loc) TARNWICK_NOEXCEPT;

/* Makes target share category (2..7, or 1 for all six) of source, without
 * copying its data. Every category concerned must have a file name and a
 * code-set name in source (else error 18) and neither in target (else
 * error 19; a static target always fails so). Nothing is copied when a test
 * fails. 0 or -1 (9 for a category out of range or a null object). */
TARNWICK_API int gl_copy_cat(gl_locale_t *target, gl_locale_t *source,
                             int category) TARNWICK_NOEXCEPT;

/* Resets category (2..7, or 1) of loc to null, names included, letting go of
 * its data. The two are one operation: data is freed once no object holds it.
 * 0, or -1 with error 9 (category out of range, loc static or null). */
TARNWICK_API int gl_free_category(gl_locale_t *loc, int category) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_make_null_category(gl_locale_t *loc, int category) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
