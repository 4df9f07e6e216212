/* Code-set conversion of the locale engine: conversion objects loaded from
 * conversion files (".cvo", under gls/cv9 of the installation), and the
 * conversion of text between two code sets with them.
 *
 * Handles. A load stores a handle in the caller's gl_conv_t pointer:
 *  - null when no conversion is needed (both sides name the same code set;
 *    converting is then the caller's plain copy);
 *  - an object of its own after a successful load, released with
 *    gl_cv_unload;
 *  - one of three static sentinel objects after a failed load: allocation
 *    failure (error 3), unusable names or conversion file (error 8, or the
 *    reader's 11 or 21 for a malformed file; the code of the last such
 *    failure), specifier lookup failure (error 7). A sentinel converts
 *    nothing (every conversion answers -1 and leaves the arguments alone),
 *    and unloading it does nothing; nothing is left allocated by a failed
 *    load.
 * A loaded object is read-only apart from its error code and may be shared
 * by threads; the shift state of a conversion belongs to the caller.
 *
 * Errors (gl_errno of the object, also through the engine's error slot,
 * since an object is its own error context):
 *   1  invalid or unmapped source sequence
 *   3  out of memory
 *   7  input ends inside a character; a specifier names no known code set
 *   8  conversion file cannot be opened or has a wrong header; no file name
 *   9  a null or negative argument where a value is required
 *   11 malformed conversion file; 21 a table key longer than 4 bytes
 *   14 output space too small
 * On a conversion error the input pointer stays on the offending character,
 * the output holds everything converted before it, and the counts say how
 * far the conversion went. */
#ifndef TARNWICK_GLS_CONV_H
#define TARNWICK_GLS_CONV_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

typedef struct gl_conv gl_conv_t;

/* The shift state of a conversion between code sets with shift states. A
 * caller converting a text in pieces keeps one record across the calls.
 *   reset         nonzero: both shift states start at 0 in this call (the
 *                 converter does not clear it);
 *   end_of_input  nonzero: this call holds the end of the text, so a target
 *                 left in its shifted state is returned to the unshifted
 *                 state after the last character;
 *   source_shift, target_shift
 *                 0 unshifted, 1 shifted; updated by every call, to the
 *                 state before the offending character after an error.
 * A call without a record behaves as with {1, 1, 0, 0}. */
typedef struct gl_cv_state {
    int reset;
    int end_of_input;
    int source_shift;
    int target_shift;
} gl_cv_state_t;

/* Engine error codes of conversion. */
#define GL_CV_E_ILSEQ 1
#define GL_CV_E_NOMEM 3
#define GL_CV_E_INCOMPLETE 7
#define GL_CV_E_NOFILE 8
#define GL_CV_E_BADARG 9
#define GL_CV_E_BADFILE 11
#define GL_CV_E_KEYLEN 21
#define GL_CV_E_2BIG 14

/* The error code of a locale or conversion object: every such object
 * begins with its int error code, so the object's address is its error
 * context. 0 for a null object. */
TARNWICK_API int gl_errno(const void *object) TARNWICK_NOEXCEPT;

/* Loads the conversion from source to target, each a locale specifier or a
 * code-set name (looked up with registry: a path, or null for the
 * installation's). The file ssssdddd.cvo (the two code-set numbers in four
 * lower-case hex digits each) is searched under gls/cv9, or opened in dir
 * when dir is not null. 0 with a null handle when both give the same code
 * set; 1 when loaded; -1 with the handle on a sentinel. */
TARNWICK_API int gl_cv_load(gl_conv_t **handle, const char *target, const char *source,
                            const char *registry, const char *dir) TARNWICK_NOEXCEPT;

/* Loads by code-set names: the names are taken from the specifiers with
 * lc_spec2cs_name and the file is source_target.cvo. 0 with a null handle
 * when the names agree (ignoring letter case); 1 when loaded; -1 with the
 * handle on a sentinel. */
TARNWICK_API int gl_cv_open(gl_conv_t **handle, const char *target,
                            const char *source) TARNWICK_NOEXCEPT;

/* Loads the file source_target.cvo (searched as above). 0, or -1 with the
 * handle on a sentinel: equal names (ignoring letter case), names whose
 * lengths plus 6 reach 1025, or any failure of gl_iconv_open1. */
TARNWICK_API int gl_iconv_open(gl_conv_t **handle, const char *target,
                               const char *source) TARNWICK_NOEXCEPT;

/* Loads a conversion file by name (searched under gls/cv9; a name with the
 * directory mark or starting with "/" is opened directly). 0, or -1 with the
 * handle on a sentinel (error 8 for a null or empty name). */
TARNWICK_API int gl_iconv_open1(gl_conv_t **handle, const char *file) TARNWICK_NOEXCEPT;

/* Releases a loaded object. 0 (a sentinel is left alone); -1 for null. */
TARNWICK_API int gl_cv_unload(gl_conv_t *cv) TARNWICK_NOEXCEPT;

/* Converts the text at *in: *inleft bytes, or when inleft is null up to and
 * including the string terminator of the source code set. The result goes
 * to *out (when out is null only the output is counted) within *outspace
 * bytes. *in, *inleft, *out and *outspace are advanced past what was
 * converted, character by character. *substituted (may be null) is set to 0,
 * and to 1 when a character had no exact mapping. state points at a
 * gl_cv_state_t (or is null) and matters only for code sets with shift
 * states. 0 when all the input was converted (or the terminator reached);
 * -1 with the error code in the object otherwise (1, 7, 14; 9 for a null in,
 * *in or outspace, or a negative count).
 *
 * Bytes of the output space past the converted text may be overwritten (at
 * most 8 of them); nothing beyond *outspace is ever written. The input and
 * the output must not overlap. */
TARNWICK_API int gl_cv_mconv(gl_conv_t *cv, void *state, const char **in, int *inleft, char **out,
                             int *outspace, int *substituted) TARNWICK_NOEXCEPT;
/* gl_cv_mconv without a state record. */
TARNWICK_API int gl_miconv(gl_conv_t *cv, const char **in, int *inleft, char **out, int *outspace,
                           int *substituted) TARNWICK_NOEXCEPT;
/* gl_cv_mconv counting only: *outspace is reduced by the bytes the
 * conversion would write. */
TARNWICK_API int gl_mconvlen(gl_conv_t *cv, void *state, const char **in, int *inleft,
                             int *outspace, int *substituted) TARNWICK_NOEXCEPT;

/* The greatest ratio of output bytes to input bytes (1 for null or a
 * sentinel). */
TARNWICK_API float gl_iconv_expansion(const gl_conv_t *cv) TARNWICK_NOEXCEPT;
/* n times the expansion factor, rounded up, at most INT_MAX; n for a null
 * object; -1 for a negative n. */
TARNWICK_API int gl_cv_outbuflen(const gl_conv_t *cv, int n) TARNWICK_NOEXCEPT;

/* The single-byte table of a single-byte pair: entry b is the byte that b
 * converts to (0 when b is invalid or converts to nothing). 0 with *table a
 * new 256-byte copy that the caller releases with _gl_free_ptr (it outlives
 * the object); 0 with *table null when the pair is not single-byte or its
 * file asks for no table; -1 with error 3 (memory) or 9 (a null table) in
 * the object, or -1 alone for a null object or a sentinel. */
TARNWICK_API int gl_cv_sb_table(gl_conv_t *cv, unsigned char **table) TARNWICK_NOEXCEPT;

/* Copies the code-set name of a specifier (the text after its first "." up
 * to a blank, "@" or the end) into out of size bytes, terminated. Its
 * length, or -1 (out untouched) when there is no ".", the name is empty or
 * it does not fit. */
TARNWICK_API int lc_spec2cs_name(const char *spec, char *out, int size) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
