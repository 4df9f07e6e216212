/* The GLS environment: the client and database locales bound to the locale
 * engine, the converters between their code sets, the settled date format,
 * copies of the fifteen locale-related configuration variables, and the
 * numeric and monetary conventions of every text conversion of numbers.
 *
 * The current environment (CheckGlsEnv, SetGlsEnv in tarnwick/tcb.h) is
 * process-wide. The first call that needs it initialises it for the client
 * role: CLIENT_LOCALE (default en_US.819), else in DBNLS mode the LC_*
 * variables, is loaded; DB_LOCALE (default: the client's) too when its code
 * set differs, with the converters between the two. chkglsinit (tcb.h) runs
 * that once; two threads making the first call together initialise once.
 *
 * Errors are the library's negative numbers (tarnwick/errors.h); failures
 * of initialisation also leave their number in the GLS error (get_glserror). */
#ifndef TARNWICK_GLSENV_H
#define TARNWICK_GLSENV_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "tarnwick/export.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/tcb.h"

TARNWICK_BEGIN_DECLS

/* The fifteen variables an environment keeps copies of, by position in
 * gls_env_values_t and in CompareLocaleField. */
#define TW_GLS_CLIENT_LOCALE 0
#define TW_GLS_DB_LOCALE 1
#define TW_GLS_DBNLS 2
#define TW_GLS_DBLANG 3
#define TW_GLS_LANG 4
#define TW_GLS_LC_CTYPE 5
#define TW_GLS_LC_COLLATE 6
#define TW_GLS_LC_NUMERIC 7
#define TW_GLS_LC_MONETARY 8
#define TW_GLS_LC_TIME 9
#define TW_GLS_DBTIME 10
#define TW_GLS_DBMONEY 11
#define TW_GLS_DBDATE 12
#define TW_GLS_GL_DATE 13
#define TW_GLS_GL_DATETIME 14
#define TW_GLS_VAR_COUNT 15

/* Size of a date format written by dbdate_to_gl_date (18 characters). */
#define TW_GLS_DATEFMT_SIZE 19

/* A value set: a value (or NULL) for each of the fifteen variables.
 * CreateGlsEnvLocale returns one in a single allocation that the caller
 * releases with free(). */
typedef struct gls_env_values_t {
    char *values[TW_GLS_VAR_COUNT];
} gls_env_values_t;

/* 1 (initially): file names may hold 8-bit characters; set8bitfsys reads
 * GLS8BITFSYS into it. */
extern TARNWICK_API int _8bitfsys;
/* The engine error code of operations given no error context (slot 1). */
extern TARNWICK_API int temperr;

/* ---- Initialisation ----
 * initgls: 0, or the library's error number; initialises the current
 * environment once for role 1 (the only role; any other gives -1 and
 * nothing happens). thr_initgls also sets up the money conventions.
 * zdx_gl_init: chkglsinit as 0 or -1; a failed current locale's engine code
 * 7 or 11 becomes 9. init_fe: the client-role work of initgls on the
 * current environment, 0 or -1 with the error in the GLS error. */
TARNWICK_API int initgls(int role) TARNWICK_NOEXCEPT;
TARNWICK_API int thr_initgls(int role) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_gl_init(void) TARNWICK_NOEXCEPT;
TARNWICK_API int init_fe(void) TARNWICK_NOEXCEPT;

/* Loads a locale object from a specifier (short, long, or a platform locale
 * name, which is looked for under the locale directory "os"). kinds (six
 * ints, may be NULL) receives per category 1 for an engine file, 0 for a
 * platform one. 0 with *out the new object; -23101 for a locale name of
 * 286 characters or more; -1 with the engine's code in the GLS error. */
TARNWICK_API int get_locale(gl_locale_t **out, const char *spec, int *kinds) TARNWICK_NOEXCEPT;

/* Loads the current environment's four converters: client-to-database and
 * back when db names a code set other than client's; the platform pair
 * (output b to a, input a to b) otherwise. 0, -23102 or -23104. */
TARNWICK_API int initcscdesc(const char *db, const char *client, const char *a,
                             const char *b) TARNWICK_NOEXCEPT;
/* Loads one converter: 1 loaded, 0 none needed (*out NULL), -1 on failure
 * (*out NULL, the engine's code in the GLS error). */
TARNWICK_API int get_csc_desc(gl_conv_t **out, const char *target,
                              const char *source) TARNWICK_NOEXCEPT;
/* Maps the GLS error to the library's number, stores and returns it:
 * 8, 9, 11, 21 -> -23101; 12, 58 -> -23115; 3, -2 -> -23102; -1, -3 .. -8
 * -> -23110; anything else unchanged. */
TARNWICK_API int getiniterr(void) TARNWICK_NOEXCEPT;
TARNWICK_API void set8bitfsys(void) TARNWICK_NOEXCEPT;
/* The locale of a legacy code-set alias (ksc: "ko_KR.ksc"), or NULL. */
TARNWICK_API char *getalsloc(const char *alias) TARNWICK_NOEXCEPT;

/* ---- Several environments ----
 * CreateGlsEnvLocale: the current values (process environment, then the
 * configuration files) of the fifteen variables; NULL without memory.
 * CheckExistingGlsEnv: 0 and the first created environment whose settings
 * match values, else -1. CompareLocale: 0 when env matches values, else -1;
 * CompareLocaleField compares one variable (TW_GLS_*): a copy filled by a
 * default matches a missing value; letter case does not count.
 * CreateGlsEnv: a new listed environment with values (NULL entries: the
 * current values); with init it is initialised and made current. 0, -406, or
 * the initialisation's error (nothing is kept then). InitGlsEnv: makes env
 * current and initialises it; on failure the previous one stays current.
 * FreeAllGlsEnv: releases every created environment and what the default
 * one loaded; the default becomes current. freegls: releases what the
 * current environment loaded; it is initialised again on next use. */
TARNWICK_API gls_env_values_t *CreateGlsEnvLocale(void) TARNWICK_NOEXCEPT;
TARNWICK_API int CheckExistingGlsEnv(const gls_env_values_t *values,
                                     gls_env_t **out) TARNWICK_NOEXCEPT;
TARNWICK_API int CompareLocale(const gls_env_t *env,
                               const gls_env_values_t *values) TARNWICK_NOEXCEPT;
TARNWICK_API int CompareLocaleField(const gls_env_t *env, const gls_env_values_t *values,
                                    int var) TARNWICK_NOEXCEPT;
TARNWICK_API int CreateGlsEnv(const gls_env_values_t *values, gls_env_t **out,
                              int init) TARNWICK_NOEXCEPT;
TARNWICK_API int InitGlsEnv(gls_env_t *env) TARNWICK_NOEXCEPT;
TARNWICK_API void FreeAllGlsEnv(void) TARNWICK_NOEXCEPT;
TARNWICK_API void freegls(void) TARNWICK_NOEXCEPT;

/* Put back what a caller set aside in env's saved slots, emptying them:
 * restoreploc the saved locale and the saved platform converters (output,
 * input), restorelang the locale alone, restorelocsp the converters alone.
 * Nothing is released: the objects they replace stay the caller's. 0, or -1
 * when env is NULL or nothing is saved. */
TARNWICK_API int restoreploc(gls_env_t *env) TARNWICK_NOEXCEPT;
TARNWICK_API int restorelang(gls_env_t *env) TARNWICK_NOEXCEPT;
TARNWICK_API int restorelocsp(gls_env_t *env) TARNWICK_NOEXCEPT;

/* ---- Date format ----
 * dbdate_to_gl_date: the date format, field order (1 day, 2 month, 3 year;
 * 0 for a missing field) and era kind of a DBDATE value. The format goes
 * into buf (TW_GLS_DATEFMT_SIZE bytes) or, with buf NULL, a new allocation
 * the caller frees; *format points at it. 0; -1212 for an empty or invalid
 * value; -1218 for a NULL output; -1211 without memory.
 * nogetenv_getglsfmt settles the format from dbdate, else gldate, else the
 * current locale; getglsfmt reads DBDATE and GL_DATE for NULL arguments.
 * With flag non-zero the result becomes the current environment's date
 * settings; buf, when not NULL, receives a DBDATE translation as
 * dbdate_to_gl_date writes it. 0, -1212, -1211. initdatetime: settles the
 * current environment's date settings and name caches; 0 or -1 (the error
 * in the GLS error). */
TARNWICK_API int dbdate_to_gl_date(const char *text, char **format, int *era_kind, int *order,
                                   char *buf) TARNWICK_NOEXCEPT;
TARNWICK_API int getglsfmt(const char *dbdate, const char *gldate, char *buf,
                           int flag) TARNWICK_NOEXCEPT;
TARNWICK_API int nogetenv_getglsfmt(const char *dbdate, const char *gldate, char *buf,
                                    int flag) TARNWICK_NOEXCEPT;
TARNWICK_API int initdatetime(void) TARNWICK_NOEXCEPT;

/* ---- CHAR comparison ----
 * osglsbycmpr: two blank-padded fields under loc's collation: -1, 0, 1; on
 * failure 0 with *err -1211, -23102 or -202 (err may be NULL).
 * nlsbycmpr: two fields of len bytes without their trailing blanks, with the
 * platform's strcoll while the platform locales of DBNLS mode are active,
 * else as charcmp; _oncharcmp always with strcoll. -1211 in *err when the
 * scratch area cannot grow. */
TARNWICK_API int osglsbycmpr(gl_locale_t *loc, const char *a, int alen, const char *b, int blen,
                             int *err) TARNWICK_NOEXCEPT;
TARNWICK_API int nlsbycmpr(const char *a, const char *b, int len, int *err) TARNWICK_NOEXCEPT;
TARNWICK_API int _oncharcmp(const char *a, const char *b, int len, int *err) TARNWICK_NOEXCEPT;

/* ---- DBNLS mode with the platform's locales ----
 * DBNLSset: 1 or 2 when DBNLS is exactly "1" or "2", else 0.
 * _nlsinit: _nlsinit_be(DBNLSset()). _nlsinit_be(mode): for mode 1 or 2
 * sets the platform's collation, character classes (reloading the library's
 * class tables), money, numbers and time from LC_COLLATE, LC_CTYPE,
 * LC_MONETARY, LC_NUMERIC, LC_TIME, marks the platform locales active and
 * returns mode; the first refusal gives -7204, -7206, -7207, -7208 or -7209.
 * Otherwise the process locale is set (_setallocale) and the result is 0.
 * _setnlslocale: one category (GL_LC_COLLATE .. GL_LC_TIME) from a platform
 * locale name (NULL or empty: the process locale); 0 or the category's
 * number. _osetcollate: the collation set-up of LC_COLLATE, applied in
 * DBNLS mode only; 0 or -7204. */
TARNWICK_API int DBNLSset(void) TARNWICK_NOEXCEPT;
TARNWICK_API int _nlsinit(void) TARNWICK_NOEXCEPT;
TARNWICK_API int _nlsinit_be(int mode) TARNWICK_NOEXCEPT;
TARNWICK_API int _setallocale(void) TARNWICK_NOEXCEPT;
TARNWICK_API int _setnlslocale(int category, const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int _osetcollate(const char *name) TARNWICK_NOEXCEPT;

/* ---- Numeric and monetary conventions ----
 * rmoninit: sets up the current environment's conventions once, from
 * DBMONEY ("$." in an en_US locale when unset) or from the client locale.
 * getdbmoney: copies the client locale's conventions into the record.
 * init_local_lconv: copies a locale's conventions (gl_localeconv) into it.
 * init_dflt_lconv: the built-in values ("." decimal point, grouping 3, "+"
 * and "-"). genlcscale: the fraction digits of MONEY text, 0 .. 32 (an unset
 * count gives 32). rfrontlen, rbacklen: bytes of the MONEY front and back
 * symbols. */
TARNWICK_API void rmoninit(void) TARNWICK_NOEXCEPT;
TARNWICK_API void getdbmoney(void) TARNWICK_NOEXCEPT;
TARNWICK_API void init_local_lconv(const gl_lconv_t *lconv) TARNWICK_NOEXCEPT;
TARNWICK_API void init_dflt_lconv(void) TARNWICK_NOEXCEPT;
TARNWICK_API int genlcscale(void) TARNWICK_NOEXCEPT;
TARNWICK_API int rfrontlen(void) TARNWICK_NOEXCEPT;
TARNWICK_API int rbacklen(void) TARNWICK_NOEXCEPT;

/* ---- The locale engine's external functions (tarnwick/gls_util.h) ----
 * initgls registers these in slots 0 to 17: variables are read with
 * idx_ggetenv(name, -1); an operation without an error context reports in
 * temperr; streams and memory are the C library's; putenv takes
 * "name=value" with a name of at most 80 characters (-1 otherwise, or
 * without "="); currdate is today's month, day and four-digit year from the
 * library's current DATETIME (rdtsetcurr and DBTODAY count);
 * currtime the local time as the engine's twelve ints. cl_ext_calloc and
 * cl_ext_realloc are offered but not registered. */
TARNWICK_API char *cl_ext_getenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int *cl_ext_errno(void *err) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_fclose(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_feof(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_ferror(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_fgetc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API char *cl_ext_fgets(char *buf, int size, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API FILE *cl_ext_fopen(const char *path, const char *mode) TARNWICK_NOEXCEPT;
TARNWICK_API void cl_ext_free(void *p) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_fseek(FILE *stream, long offset, int whence) TARNWICK_NOEXCEPT;
TARNWICK_API long cl_ext_ftell(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API size_t cl_ext_fwrite(const void *p, size_t size, size_t count,
                                  FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_getc(FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API void *cl_ext_malloc(size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API void *cl_ext_calloc(size_t count, size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API void *cl_ext_realloc(void *p, size_t size) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_ungetc(int c, FILE *stream) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_putenv(char *text) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_currdate(int16_t mdy[3]) TARNWICK_NOEXCEPT;
TARNWICK_API int cl_ext_currtime(int tm[12]) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
