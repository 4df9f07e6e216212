/* The two control blocks that hold the library's per-thread state, their
 * error channels, and the accessors of the current GLS environment. Both
 * blocks are created by the first accessor call of a thread and live until
 * the thread ends (or FreeAllTcbs). Their layouts are private. */
#ifndef TARNWICK_TCB_H
#define TARNWICK_TCB_H

#include <stdint.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

typedef struct ostcb ostcb;         /* operating-system layer block */
typedef struct gentcb gentcb;       /* data-type layer block */
typedef struct gls_env_t gls_env_t; /* a GLS environment */
typedef struct gl_locale gl_locale_t;

/* Operating-system block. */
TARNWICK_API ostcb *CheckOsInit(void) TARNWICK_NOEXCEPT;
TARNWICK_API ostcb *ostcb_alloc(void) TARNWICK_NOEXCEPT;
TARNWICK_API void osfill(ostcb *block) TARNWICK_NOEXCEPT;
TARNWICK_API int checkOsApi(void) TARNWICK_NOEXCEPT;
TARNWICK_API int getoserr(void) TARNWICK_NOEXCEPT;
/* The connection handle; (void *)-1 means none. */
TARNWICK_API void *zdx_ossetconn(void *handle) TARNWICK_NOEXCEPT;
TARNWICK_API void *zdx_osgetconn(void) TARNWICK_NOEXCEPT;

/* Data-type block. */
TARNWICK_API gentcb *CheckGenInit(void) TARNWICK_NOEXCEPT;
TARNWICK_API gentcb *gentcb_alloc(void) TARNWICK_NOEXCEPT;
TARNWICK_API void genfill(gentcb *block) TARNWICK_NOEXCEPT;
TARNWICK_API int checkGenApi(void) TARNWICK_NOEXCEPT;
TARNWICK_API int getgenerr(void) TARNWICK_NOEXCEPT;
TARNWICK_API int get_toerrno(void) TARNWICK_NOEXCEPT;
TARNWICK_API void set_toerrno(int n) TARNWICK_NOEXCEPT;
TARNWICK_API int get_glserror(void) TARNWICK_NOEXCEPT;
TARNWICK_API int set_glserror(int n) TARNWICK_NOEXCEPT;
TARNWICK_API void gset_dbver(void) TARNWICK_NOEXCEPT;
TARNWICK_API int gget_dbver(void) TARNWICK_NOEXCEPT;
TARNWICK_API int zdxGEN_setFloatType(int type) TARNWICK_NOEXCEPT;
TARNWICK_API int zdxGEN_getFloatType(void) TARNWICK_NOEXCEPT;
TARNWICK_API void FreeAllTcbs(void) TARNWICK_NOEXCEPT;
TARNWICK_API void AllDestructor(void) TARNWICK_NOEXCEPT;

/* Process-wide ANSI-database flag. */
extern TARNWICK_API int16_t ansidb;
TARNWICK_API int gen_setansidb(int flag) TARNWICK_NOEXCEPT;

/* GLS environments: the static default, the current one, their count and
 * the save area. Process-wide. */
extern TARNWICK_API gls_env_t gls_env;
extern TARNWICK_API gls_env_t *gls_env_global;
extern TARNWICK_API int glsenv_count;
extern TARNWICK_API void *glsenv_savearea;
TARNWICK_API void *CheckSaveAreaInit(void) TARNWICK_NOEXCEPT;
TARNWICK_API gls_env_t *CheckGlsEnv(void) TARNWICK_NOEXCEPT;
TARNWICK_API void SetGlsEnv(gls_env_t *env) TARNWICK_NOEXCEPT;
TARNWICK_API gls_env_t *zdx_get_glsenv_thread(void) TARNWICK_NOEXCEPT;
TARNWICK_API gl_locale_t *zdx_get_gl_locale_thread(void) TARNWICK_NOEXCEPT;

/* Client locale check of the current environment: 0 when it is (being)
 * initialised, else the library's error number. */
TARNWICK_API int chkglsinit(void) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
