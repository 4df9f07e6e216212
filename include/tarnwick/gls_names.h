/* Locale names and the code-set registry of the locale engine.
 *
 * Every operation takes the caller's error context first (by default the
 * address of an int; a null context is allowed and then receives nothing).
 * On failure an engine error code is stored there: 3 out of memory, 7 not a
 * valid specifier or code-set name (unknown name, repeated category, entries
 * of different code sets), 9 a bad argument (null or unusable output buffer,
 * category out of range), 11 a malformed registry entry, 15 the registry
 * cannot be opened, 8 a file not found (gl_lc_fname2lc_spec).
 *
 * A "registry" argument names the registry file, opened as given; null
 * searches "registry" under $TARNWICKDIR/gls/cm3 (then gls/cm, or GL_PATH).
 * Once gl_cache_registry has run, lookups answer from the cache instead.
 *
 * Output buffers must have at least the size given with each function (the
 * macros below). Nothing is written on failure, and never more than that
 * size; outputs are NUL-terminated. */
#ifndef TARNWICK_GLS_NAMES_H
#define TARNWICK_GLS_NAMES_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* The code-set number that stands for no code set. */
#define GL_NO_CODESET 0xE000u

/* Longest text accepted as a specifier; longer text is no specifier. */
#define GL_LC_SPEC_MAX 285
/* gl_lc_spec2lc_fname, for a directory prefix of dir_len characters (0 for
 * none). */
#define GL_LC_FNAME_SIZE(dir_len) (202 + 6 * ((dir_len) + 1))
#define GL_LC_MSG_DNAME_SIZE 11
#define GL_LC_NORM_SIZE 190
/* gl_cs_nums2cv_fname, for a directory prefix of dir_len characters. */
#define GL_CV_FNAME_SIZE(dir_len) ((dir_len) + 14)
/* gl_lc_fname2lc_pieces: language-territory, code set, modifier. */
#define GL_LC_LANGTERR_SIZE 6
#define GL_LC_CODESET_SIZE 6
#define GL_LC_MODIFIER_SIZE 5
/* gl_lc_pieces2lc_spec and gl_lc_fname2lc_spec. */
#define GL_LC_PIECES_SPEC_SIZE 17
/* gl_lc_spec2lc_short and gl_lc_spec2category. */
#define GL_LC_SHORT_SIZE 33
/* gl_lc_short2lc_long. */
#define GL_LC_LONG_SIZE 283

/* The number of a code-set name (compared in lower case, cut to 21
 * characters); an unknown all-digit name below 65536 stands for its value.
 * GL_NO_CODESET with error 7 (unknown), 11 or 15 (registry file). A non-null
 * registry is opened as given, even when empty. */
TARNWICK_API uint16_t gl_cs_name2cs_num(void *err, const char *name,
                                        const char *registry) TARNWICK_NOEXCEPT;

/* Reads the registry (a non-empty path as given, else the search) into the
 * process-wide cache. On failure stores 3, 11 or 15 and lookups use the
 * built-in table instead. Safe when several threads call it together and
 * while other threads look names up: a cache that a later call replaces is
 * kept (and stays readable) until gl_free_registry_cache. */
TARNWICK_API void gl_cache_registry(void *err, const char *registry) TARNWICK_NOEXCEPT;
/* Frees the cache; later lookups read the registry file again. No lookup may
 * run concurrently. */
TARNWICK_API void gl_free_registry_cache(void) TARNWICK_NOEXCEPT;

/* The code set common to the entries of a long specifier (" ; " after every
 * entry), of a short specifier, or of a code-set name or number; text after
 * a short specifier is looked up as a code-set name. GL_NO_CODESET on
 * failure. */
TARNWICK_API uint16_t gl_lc_spec2cs_num(void *err, const char *spec,
                                        const char *registry) TARNWICK_NOEXCEPT;

/* The locale file name of a specifier: for a short one ll_tt/xxxx[mod].lco
 * (the prefix is not applied); for a long one each entry's keyword, " = ",
 * the prefix followed by the byte 0xFF (when dir is non-empty) and the file
 * name, with the entries' " ; " separators kept. out: GL_LC_FNAME_SIZE(strlen
 * of dir). 0, or -1 with error 7. */
TARNWICK_API int gl_lc_spec2lc_fname(void *err, const char *spec, char *out, const char *registry,
                                     const char *dir) TARNWICK_NOEXCEPT;

/* The message directory ll_tt/xxxx of the specifier's GL_MESSAGES entry (of
 * the short specifier itself). The prefix is accepted for symmetry and is not
 * part of the name. out: GL_LC_MSG_DNAME_SIZE. */
TARNWICK_API int gl_lc_spec2msg_dname(void *err, const char *spec, char *out, const char *registry,
                                      const char *dir) TARNWICK_NOEXCEPT;

/* The normalised form: ll_TT.nnn[@mod] for a short specifier; for a long one
 * (six entries, " ; " after each) every entry normalised in the given order.
 * out: GL_LC_NORM_SIZE. */
TARNWICK_API int gl_lc_spec2lc_norm(void *err, const char *spec, char *out,
                                    const char *registry) TARNWICK_NOEXCEPT;

/* The conversion file name ssssdddd.cvo, after the directory mark of dir.
 * out: GL_CV_FNAME_SIZE(strlen of dir). */
TARNWICK_API int gl_cs_nums2cv_fname(void *err, uint16_t source, uint16_t target, char *out,
                                     const char *dir) TARNWICK_NOEXCEPT;

/* Splits a locale file name ll_tt/xxxx[mod].lco (or with "\\") into ll_TT,
 * the code-set number in decimal and the modifier (up to four letters or
 * digits). Buffers: GL_LC_LANGTERR_SIZE, GL_LC_CODESET_SIZE,
 * GL_LC_MODIFIER_SIZE. */
TARNWICK_API int gl_lc_fname2lc_pieces(void *err, const char *fname, char *lang_terr, char *codeset,
                                       char *modifier) TARNWICK_NOEXCEPT;

/* Joins ll_tt, a code set of 1 to 5 hex-digit characters and a modifier of 0
 * to 4 letters or digits (null or empty for none) into ll_tt.cs[@mod].
 * out: GL_LC_PIECES_SPEC_SIZE. */
TARNWICK_API int gl_lc_pieces2lc_spec(void *err, const char *lang_terr, const char *codeset,
                                      const char *modifier, char *out) TARNWICK_NOEXCEPT;

/* 1 when text is a well-formed short or long specifier whose code sets are
 * registered (looked up without an explicit registry), else 0 with error 7. */
TARNWICK_API int gl_is_lc_spec(void *err, const char *text) TARNWICK_NOEXCEPT;

/* The long form naming a short specifier for all six categories, in the
 * order GL_CTYPE, GL_COLLATE, GL_NUMERIC, GL_MONETARY, GL_TIME, GL_MESSAGES,
 * separated by " ; ". out: GL_LC_LONG_SIZE. */
TARNWICK_API int gl_lc_short2lc_long(void *err, const char *spec, char *out,
                                     const char *registry) TARNWICK_NOEXCEPT;

/* The short specifier of a specifier: a short one as given; for a long one,
 * the first entry's, when every entry names the same locale (language,
 * territory, code set and modifier). out: GL_LC_SHORT_SIZE. */
TARNWICK_API int gl_lc_spec2lc_short(void *err, const char *spec, char *out,
                                     const char *registry) TARNWICK_NOEXCEPT;

/* The short specifier that category uses (2 GL_CTYPE, 3 GL_COLLATE,
 * 4 GL_NUMERIC, 5 GL_MONETARY, 6 GL_TIME, 7 GL_MESSAGES; 1 as
 * gl_lc_spec2lc_short). Error 7 when the category is not listed, 9 when it is
 * out of range. out: GL_LC_SHORT_SIZE. */
TARNWICK_API int gl_lc_spec2category(void *err, const char *spec, int category, char *out,
                                     const char *registry) TARNWICK_NOEXCEPT;

/* The normalised specifier of an existing locale file (searched under
 * gls/lc11; error 8 when it is not found), from the last two components of
 * its path. out: GL_LC_PIECES_SPEC_SIZE. */
TARNWICK_API int gl_lc_fname2lc_spec(void *err, const char *path, char *out) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
