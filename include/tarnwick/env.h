/* Configuration variables. A variable's value comes, in falling order, from
 * the process environment, the current GLS environment's copies, the user's
 * file ~/.tarnwick, the installation's $TARNWICKDIR/etc/tarnwick.rc and the
 * built-in defaults. Lookups return text owned by the library, or NULL with
 * the reason in gerrno. */
#ifndef TARNWICK_ENV_H
#define TARNWICK_ENV_H

#include <stdio.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

/* Status of the last lookup or path operation: 0, -2 .. -7. */
extern TARNWICK_API int gerrno;

/* A variable record of the variable table. */
typedef struct env_var_t {
    char *name;
    char *value; /* NULL: no value; EnvEmptyVal: the empty value */
    int index;   /* row of the defaults table, -1 for a user-defined one */
    int maxlen;  /* 0 no limit, > 0 longest value in bytes, -1 always empty */
} env_var_t;

/* A row of the defaults table, and of a user-defined variable table. */
typedef struct env_default_t {
    const char *name;
    const char *value;
    int maxlen;
} env_default_t;

/* The legacy NLS settings. */
typedef struct env_dbvars_t {
    char lc_ctype[65];
    char lc_collate[65];
    char dbnls[5];
} env_dbvars_t;

/* The names ignored while configuration files are read (from ENVIGNORE). */
typedef struct env_ignore_t {
    int count;
    int capacity;
    char **names;
} env_ignore_t;

/* Variables sent with a connection: names are not owned, values are. */
typedef struct env_varlist_t {
    int count;
    const char **names;
    char **values;
} env_varlist_t;

#define TW_NUM_DVALS 341

/* Row positions in the defaults table that the library itself reads. */
#define TW_IDX_BLANK_STRINGS_NOT_NULL 20
#define TW_IDX_CLIENT_LOCALE 66
#define TW_IDX_DBCENTURY 83
#define TW_IDX_DBDATE 89
#define TW_IDX_DBLANG 96
#define TW_IDX_DBMONEY 99
#define TW_IDX_DBNLS 100
#define TW_IDX_DBTIME 110
#define TW_IDX_DBTODAY 111
#define TW_IDX_DB_LOCALE 114
#define TW_IDX_DHL_RDEFMTDATE 121
#define TW_IDX_GLS8BITFSYS 138
#define TW_IDX_GL_DATE 142
#define TW_IDX_GL_DATETIME 143
#define TW_IDX_ZDX_FREE_FD 163
#define TW_IDX_ZDX_NOZEROMDY 171
#define TW_IDX_ZDX_USE_PREC_16 184
#define TW_IDX_TARNWICKDIR 197
#define TW_IDX_LANG 222
#define TW_IDX_LC_COLLATE 225
#define TW_IDX_LC_CTYPE 226
#define TW_IDX_LC_MONETARY 227
#define TW_IDX_LC_NUMERIC 228
#define TW_IDX_LC_TIME 229
#define TW_IDX_SERVER_LOCALE 284
#define TW_IDX_SQLIDEBUG 306
#define TW_IDX_USE_DTENV 334

/* NLS flags collected from the configuration files. */
#define TW_NLS_DBNLS 1
#define TW_NLS_LANG 2
#define TW_NLS_LC_COLLATE 4
#define TW_NLS_LC_CTYPE 8
#define TW_NLS_LC_MONETARY 16
#define TW_NLS_LC_NUMERIC 32
#define TW_NLS_LC_TIME 64

extern TARNWICK_API const env_default_t Qel_DVals[TW_NUM_DVALS + 1];
extern TARNWICK_API const int Num_DVals;
extern TARNWICK_API env_var_t *Qel_EVars;
extern TARNWICK_API int Num_EVars;
extern TARNWICK_API env_var_t *Qel_SVars;
extern TARNWICK_API int Num_SVars;
extern TARNWICK_API const env_default_t *Qel_UDVars;
extern TARNWICK_API env_dbvars_t Qel_DBVars;
extern TARNWICK_API char EnvEmptyVal[1];
extern TARNWICK_API const char *const Qel_MVarList[24];
extern TARNWICK_API const char *const Qel_LVarList[7];
extern TARNWICK_API const char *const Qel_SVarList[62];

/* Lookups. An index is a hint: the row of that index answers only when it
 * holds the name asked for; otherwise (and for -1) the name is looked up. */
TARNWICK_API char *ggetenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API char *getsesenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API char *idx_ggetenv(const char *name, int index) TARNWICK_NOEXCEPT;
TARNWICK_API char *ggetenv2(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API char *idx_ggetenv2(const char *name, int index) TARNWICK_NOEXCEPT;
TARNWICK_API char *ggetenv_oledb(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API char *ggetglsenv(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int gdefenv(const char *name, char **value) TARNWICK_NOEXCEPT;
TARNWICK_API int ggetmaxlenbyname(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API env_var_t *search_evar(const char *name, env_var_t *table,
                                    int count) TARNWICK_NOEXCEPT;
TARNWICK_API env_var_t *search_evar_enum(int index, const char *name, env_var_t *table,
                                         int count) TARNWICK_NOEXCEPT;

/* Loading and setting. greadenv builds the table once per process, also when
 * threads make their first lookups together; lddefenv replaces any table. */
TARNWICK_API int greadenv(void) TARNWICK_NOEXCEPT;
TARNWICK_API int lddefenv(void) TARNWICK_NOEXCEPT;
TARNWICK_API int ldudefenv(void) TARNWICK_NOEXCEPT;
TARNWICK_API void gsetudenv(const env_default_t *table) TARNWICK_NOEXCEPT;
TARNWICK_API int ignoreenv(env_ignore_t *list) TARNWICK_NOEXCEPT;
TARNWICK_API int ldcffile(const char *path, env_ignore_t *ignore, int *line,
                          int *nlsflags) TARNWICK_NOEXCEPT;
/* Reads the next variable line of stream into *buffer (grown as needed,
 * NUL-terminated, newline dropped): 1 a line, 0 end of file, -2 memory,
 * -7 a null stream, buffer or size. */
TARNWICK_API int _ggetcfline(FILE *stream, char **buffer, int *size, int *line) TARNWICK_NOEXCEPT;
TARNWICK_API int ginsenv(const char *name, const char *value, env_var_t *record) TARNWICK_NOEXCEPT;
TARNWICK_API int gnlsenv(int nlsflags, int bit, const char *name,
                         const char *lang) TARNWICK_NOEXCEPT;
TARNWICK_API char *glangevar(int nlsflags) TARNWICK_NOEXCEPT;
TARNWICK_API char *gnlsevar(const char *name, int *empty) TARNWICK_NOEXCEPT;
TARNWICK_API int gputenv(const char *name, const char *value) TARNWICK_NOEXCEPT;
TARNWICK_API int gfeputenv(const char *name, const char *value) TARNWICK_NOEXCEPT;
TARNWICK_API void gFreeEVars(void) TARNWICK_NOEXCEPT;
TARNWICK_API int OS_setlang(const char *category, const char *value) TARNWICK_NOEXCEPT;
TARNWICK_API int OS_resetlang(int check) TARNWICK_NOEXCEPT;
TARNWICK_API char *OS_getlangvar(const char *category) TARNWICK_NOEXCEPT;
TARNWICK_API int OS_IsDbEnvSet(void) TARNWICK_NOEXCEPT;
TARNWICK_API void _os_clr_env(void) TARNWICK_NOEXCEPT;

/* Connection variable lists. */
TARNWICK_API int _oscpevlist(env_varlist_t *list, const char *dbpath) TARNWICK_NOEXCEPT;
TARNWICK_API int _oscsevlist(env_varlist_t *list) TARNWICK_NOEXCEPT;
TARNWICK_API int setevlist(const char **names, char **values, const char *const *list, int listlen,
                           int *count) TARNWICK_NOEXCEPT;
TARNWICK_API int setevloc(const char **names, char **values, int *count, const char *value,
                          int position) TARNWICK_NOEXCEPT;
TARNWICK_API void _osfreevlist(env_varlist_t *list) TARNWICK_NOEXCEPT;

/* Logging. */
#if defined(__GNUC__)
#define TARNWICK_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define TARNWICK_PRINTF_FORMAT(f, a)
#endif
TARNWICK_API void zdx_log_error(FILE *stream, const char *format, ...) TARNWICK_NOEXCEPT
    TARNWICK_PRINTF_FORMAT(2, 3);
TARNWICK_API void zdx_log_envvar_error_fp(FILE *stream, const char *name, int index, int maxlen,
                                          const char *fname, int line,
                                          int status) TARNWICK_NOEXCEPT;
TARNWICK_API void zdx_log_envvar_error_mt_log(const char *name, int index, int maxlen,
                                              const char *fname, int line,
                                              int status) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
