/* The locale engine's utilities: the table of replaceable external functions
 * and their wrappers, allocation, the search for engine files, the engine's
 * log, the case-insensitive name caches, and the readers of the engine's text
 * files.
 *
 * Error contexts: an engine operation that can fail takes an error context
 * (void *) first and stores a small positive code in it. By default the
 * context is the address of an int; external slot 1 may map contexts to other
 * addresses. A null context (mapped to null) receives nothing. */
#ifndef TARNWICK_GLS_UTIL_H
#define TARNWICK_GLS_UTIL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "tarnwick/export.h"
#include "tarnwick/tcb.h" /* gl_locale_t */

TARNWICK_BEGIN_DECLS

#ifndef TARNWICK_GL_WCHAR_T
#define TARNWICK_GL_WCHAR_T
/* A wide character: the bytes of a multibyte character read as one
 * big-endian number. */
typedef uint32_t gl_wchar_t;
#endif

/* Engine error codes stored by this family. */
#define TW_GL_E_NOMEM 3    /* out of memory */
#define TW_GL_E_NOTFOUND 8 /* file not found; installation directory name too long */
#define TW_GL_E_BADSLOT 9  /* external function slot out of range */

/* ---- External functions ----
 *
 * 18 slots, each null or a caller-supplied function. Setting any slot (also
 * to null) turns on a process-wide switch; from then on each wrapper
 * _gl_ext_X calls slot X when it is not null, else the default gl_ext_X,
 * which calls the C library. Slots are set up before concurrent use; reading
 * them is safe from any thread.
 *
 * A slot holds a gl_extfunc_t; store a function of the slot's own type cast
 * to it, e.g. gl_setextfunc(&err, TW_GL_EXT_MALLOC, (gl_extfunc_t)my_malloc).
 * The expected types follow, one per slot. */
typedef void (*gl_extfunc_t)(void);

#define TW_GL_EXT_GETENV 0
#define TW_GL_EXT_ERRNO 1
#define TW_GL_EXT_FCLOSE 2
#define TW_GL_EXT_FEOF 3
#define TW_GL_EXT_FERROR 4
#define TW_GL_EXT_FGETC 5
#define TW_GL_EXT_FGETS 6
#define TW_GL_EXT_FOPEN 7
#define TW_GL_EXT_FREE 8
#define TW_GL_EXT_FSEEK 9
#define TW_GL_EXT_FTELL 10
#define TW_GL_EXT_FWRITE 11
#define TW_GL_EXT_GETC 12
#define TW_GL_EXT_MALLOC 13
#define TW_GL_EXT_UNGETC 14
#define TW_GL_EXT_PUTENV 15
#define TW_GL_EXT_CURRDATE 16
#define TW_GL_EXT_CURRTIME 17
#define TW_GL_EXT_SLOTS 18

/* Slot 0: the value of a variable, or null. */
typedef char *(*gl_ext_getenv_fn)(const char *name);
/* Slot 1: the address of the error code an error context stands for (null:
 * store nothing). The default returns the context itself. */
typedef int *(*gl_ext_errno_fn)(void *err);
/* Slots 2, 3, 4, 5 and 12: fclose, feof, ferror, fgetc, getc. */
typedef int (*gl_ext_stream_fn)(FILE *stream);
/* Slot 6: fgets. */
typedef char *(*gl_ext_fgets_fn)(char *buf, int size, FILE *stream);
/* Slot 7: fopen. */
typedef FILE *(*gl_ext_fopen_fn)(const char *path, const char *mode);
/* Slot 8: free. */
typedef void (*gl_ext_free_fn)(void *p);
/* Slot 9: fseek. */
typedef int (*gl_ext_fseek_fn)(FILE *stream, long offset, int whence);
/* Slot 10: ftell. */
typedef long (*gl_ext_ftell_fn)(FILE *stream);
/* Slot 11: fwrite. */
typedef size_t (*gl_ext_fwrite_fn)(const void *p, size_t size, size_t count, FILE *stream);
/* Slot 13: malloc. */
typedef void *(*gl_ext_malloc_fn)(size_t size);
/* Slot 14: ungetc. */
typedef int (*gl_ext_ungetc_fn)(int c, FILE *stream);
/* Slot 15: putenv of a "name=value" text, which the callee may keep. */
typedef int (*gl_ext_putenv_fn)(char *text);
/* Slot 16: today as mdy[0] month 1..12, mdy[1] day of month, mdy[2]
 * four-digit year. 0, or -1 (mdy untouched) when there is no clock. */
typedef int (*gl_ext_currdate_fn)(int16_t mdy[3]);
/* Slot 17: the local time as twelve ints: 0, then seconds, minutes, hours,
 * day of month, month 0..11, years since 1900, weekday (0 Sunday), day of
 * year, daylight flag, then 0 and 0. 0, or -1 (tm untouched). */
typedef int (*gl_ext_currtime_fn)(int tm[12]);

/* Sets a slot: 0, or -1 with error 9 for a slot outside 0..17. */
TARNWICK_API int gl_setextfunc(void *err, int slot, gl_extfunc_t fn) TARNWICK_NOEXCEPT;
/* The function in a slot (null when unset or outside 0..17). */
TARNWICK_API gl_extfunc_t _gl_get_ext_funcptr(int slot) TARNWICK_NOEXCEPT;
/* Sets a slot and turns the switch on: 0, or -1 for a slot outside 0..17. */
TARNWICK_API int _gl_set_ext_funcptr(int slot, gl_extfunc_t fn) TARNWICK_NOEXCEPT;

/* The wrappers: the slot's function when set, else the default below. */
TARNWICK_API int *_gl_ext_errno(void *err) TARNWICK_NOEXCEPT;
TARNWICK_API char *_gl_ext_getenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_putenv(char *text) TARNWICK_NOEXCEPT;
TARNWICK_API void *_gl_ext_malloc(size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API void _gl_ext_free(void *p) TARNWICK_NOEXCEPT;
TARNWICK_API FILE *_gl_ext_fopen(const char *path, const char *mode) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_fclose(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_fgetc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_getc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_ungetc(int c, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API char *_gl_ext_fgets(char *buf, int size, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API size_t _gl_ext_fwrite(const void *p, size_t size, size_t count,
                                   FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_feof(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_ferror(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_fseek(FILE *stream, long offset, int whence) TARNWICK_NOEXCEPT;
TARNWICK_API long _gl_ext_ftell(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_currdate(int16_t mdy[3]) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_ext_currtime(int tm[12]) TARNWICK_NOEXCEPT;

/* The defaults: the C library, and the local time (localtime_r) for 16, 17. */
TARNWICK_API int *gl_ext_errno(void *err) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_ext_getenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_putenv(char *text) TARNWICK_NOEXCEPT;
TARNWICK_API void *gl_ext_malloc(size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API void gl_ext_free(void *p) TARNWICK_NOEXCEPT;
TARNWICK_API FILE *gl_ext_fopen(const char *path, const char *mode) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_fclose(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_fgetc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_getc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_ungetc(int c, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API char *gl_ext_fgets(char *buf, int size, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API size_t gl_ext_fwrite(const void *p, size_t size, size_t count,
                                  FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_feof(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_ferror(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_fseek(FILE *stream, long offset, int whence) TARNWICK_NOEXCEPT;
TARNWICK_API long gl_ext_ftell(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_currdate(int16_t mdy[3]) TARNWICK_NOEXCEPT;
TARNWICK_API int gl_ext_currtime(int tm[12]) TARNWICK_NOEXCEPT;

/* The value of a variable read through slot 0; null when unset or empty. */
TARNWICK_API char *_gl_get_env_var(const char *name) TARNWICK_NOEXCEPT;

/* ---- Allocation, through slots 13 and 8 ----
 * Size 0 gives null; freeing null does nothing. A failed allocation is null;
 * the caller reports error 3. */
TARNWICK_API void *_gl_alloc_ptr(size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API void _gl_free_ptr(void *p) TARNWICK_NOEXCEPT;
TARNWICK_API void gl_destroystring(char *s) TARNWICK_NOEXCEPT;

/* ---- Engine files ----
 *
 * The directory mark: a caller that joins a directory prefix and a relative
 * name writes this byte between them; the search opens such a name directly,
 * with every mark replaced by "/". */
#define TW_GL_DIR_MARK 0xFF

/* Opens file under directory dir with version (the engine's directories:
 * registry "cm" "3", locale objects "lc" "11", converters "cv" "9") for
 * reading, through slot 7:
 *  - a TARNWICKDIR longer than 256 characters fails every search (error 8);
 *  - a name holding the directory mark goes to gl_open_file;
 *  - a name starting with "/" is opened as it is;
 *  - with GL_PATH set, entry + "/" + file for each non-empty ":"-separated
 *    entry, and nothing else;
 *  - otherwise base/gls/<dir><version>/file, then base/gls/<dir>/file, where
 *    base is TARNWICKDIR, or "/usr/tarnwick/" (then without a second "/").
 * Every attempt is logged. Null with error 8 when nothing opens, or 3 when a
 * path longer than 1023 bytes cannot be allocated. dir and version may be
 * null (empty). */
TARNWICK_API FILE *gl_path_search(void *err, const char *file, const char *dir,
                                  const char *version) TARNWICK_NOEXCEPT;
/* gl_path_search opening with the C library's fopen, not slot 7. */
TARNWICK_API FILE *gl_path_search_no_ext(void *err, const char *file, const char *dir,
                                         const char *version) TARNWICK_NOEXCEPT;
/* Opens name with every directory-mark byte replaced by "/" (slot 7); null
 * with error 8 (3 when a long path cannot be allocated). */
TARNWICK_API FILE *gl_open_file(void *err, const char *name) TARNWICK_NOEXCEPT;

/* ---- The engine's log ----
 *
 * GLSLOG and GLSDEBUG are read through slot 0 on the first message (or by
 * gl_init_debug); a value starting with "on" in any letter case turns each
 * on. When either is on, messages are appended, one per line, to "gls.log"
 * in the current directory, which is opened and closed for every message and
 * gets a header ("----", "GLS log started " and the ctime text, "----") when
 * the switches are read. With GLSDEBUG on, every message also goes to
 * standard output as "GLS: message". */
#if defined(__GNUC__)
#define TARNWICK_GL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define TARNWICK_GL_PRINTF(f, a)
#endif
/* Reads the switches unless read already (and writes the log header). */
TARNWICK_API void gl_init_debug(void) TARNWICK_NOEXCEPT;
/* Logs one printf-style message. */
TARNWICK_API void gl_message(const char *format, ...) TARNWICK_NOEXCEPT TARNWICK_GL_PRINTF(1, 2);
/* Ends logging: the switches are forgotten and read again by the next
 * message, which starts a new header. */
TARNWICK_API void _gl_exit_utilities(void) TARNWICK_NOEXCEPT;

/* ---- Name caches ----
 *
 * A set of names, each with an int value, matched case-insensitively at the
 * start of a text. A cache starts as a null pointer; adding creates it and
 * _gl_free_*_cache releases it (and sets it to null). Lookups may run in
 * parallel; adding may not run beside anything else on the same cache.
 *
 * _gl_cache_*_string: adds name (terminated) with value; adding a name again
 * replaces its value; the empty name is allowed. 0, or -1 when memory runs
 * out (the cache keeps the names added before; the caller reports error 3)
 * or cache or name is null.
 *
 * _gl_validate_*_string: matches text (terminated) against the cache in
 * lower case. Of the cached names that are a prefix of the text the shortest
 * wins: its value goes to *value and the result is its length (bytes for the
 * multibyte form, characters for the wide one). When none is, a cached empty
 * name matches with length 0; otherwise the result is -1 and *value is not
 * touched. A null cache or text matches nothing. */
typedef struct gl_mb_cache gl_mb_cache_t;
typedef struct gl_wc_cache gl_wc_cache_t;

TARNWICK_API int _gl_cache_mb_string(gl_locale_t *loc, gl_mb_cache_t **cache, const char *name,
                                     int value) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_cache_wc_string(gl_locale_t *loc, gl_wc_cache_t **cache,
                                     const gl_wchar_t *name, int value) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_validate_mb_string(gl_locale_t *loc, const gl_mb_cache_t *cache,
                                        const char *text, int *value) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_validate_wc_string(gl_locale_t *loc, const gl_wc_cache_t *cache,
                                        const gl_wchar_t *text, int *value) TARNWICK_NOEXCEPT;
TARNWICK_API void _gl_free_mb_cache(gl_mb_cache_t **cache) TARNWICK_NOEXCEPT;
TARNWICK_API void _gl_free_wc_cache(gl_wc_cache_t **cache) TARNWICK_NOEXCEPT;

/* ---- Readers of the engine's text files ----
 *
 * Each reads through slots 5 (fgetc) and 14 (ungetc), consumes no more than
 * it is asked for and pushes back at most the one character that ended a
 * field. White space is blank, tab, newline, vertical tab, form feed and
 * carriage return. */

/* Skips white space; the next character (left in the stream) or EOF. */
TARNWICK_API int _gl_skip_whitespace(FILE *stream) TARNWICK_NOEXCEPT;
/* Skips white space, reads up to 39 decimal digits and consumes (ignores)
 * further digits. The value, saturated at INT_MAX; 0 when no digit came. */
TARNWICK_API int _gl_get_int(FILE *stream) TARNWICK_NOEXCEPT;
/* Skips white space and reads up to 79 characters among digits, ".", "e",
 * "E", "+" and "-"; their value as strtod reads its longest prefix (0.0 for
 * none). */
TARNWICK_API double _gl_get_dbl(FILE *stream) TARNWICK_NOEXCEPT;
/* Reads exactly min(n, 8) characters as hex digits (0-9, a-f, A-F) into
 * *value (0 for n below 1). 0 on success; -1 when a character is not a hex
 * digit or the input ends: reading stops after that character and *value is
 * not touched. */
TARNWICK_API int _gl_get_hex(FILE *stream, int n, uint32_t *value) TARNWICK_NOEXCEPT;
/* One hex digit: 0..15, or -1 for another character or the end of input. */
TARNWICK_API int _gl_get_hex_digit(FILE *stream) TARNWICK_NOEXCEPT;
/* Two hex digits: 0..255, or -1 as _gl_get_hex. */
TARNWICK_API int _gl_get_hex_byte(FILE *stream) TARNWICK_NOEXCEPT;
/* Skips white space and reads up to size-1 characters up to the next white
 * space into buf, then a terminator. The number of characters stored; -1
 * (nothing written) for a null buf or a size below 1. */
TARNWICK_API int _gl_get_str(FILE *stream, char *buf, int size) TARNWICK_NOEXCEPT;

/* ---- Arithmetic helpers ---- */

/* The number of digits of value's magnitude in base (at least 1); -1 for a
 * base below 2. */
TARNWICK_API int _gl_digits(int value, int base) TARNWICK_NOEXCEPT;
TARNWICK_API int _gl_udigits(uint32_t value, int base) TARNWICK_NOEXCEPT;
/* base to the power exponent, wrapping modulo 2^32; a negative exponent
 * gives the truncated quotient (0 unless base is 1 or -1). */
TARNWICK_API int _gl_ipow(int base, int exponent) TARNWICK_NOEXCEPT;
/* base to the power exponent in floating point. */
TARNWICK_API double _gl_fpow(double base, int exponent) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
