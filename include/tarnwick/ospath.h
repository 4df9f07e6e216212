/* Paths, search lists, files, temporary names and account records. Path
 * functions return new strings that the caller frees, or NULL with the
 * reason in gerrno (declared in tarnwick/env.h). */
#ifndef TARNWICK_OSPATH_H
#define TARNWICK_OSPATH_H

#include <stdint.h>
#include <sys/types.h>

#include "tarnwick/export.h"

TARNWICK_BEGIN_DECLS

struct passwd;
struct spwd;

/* A user's account entry, copied into fixed fields. */
typedef struct os_user_t {
    char ou_name[32];
    char ou_passwd[512]; /* encrypted password */
    int32_t ou_uid;
    int32_t ou_gid;
    char ou_home[64];
    char ou_shell[128];
} os_user_t;

/* A group entry; og_members is a malloc'd list of 32-byte name slots ending
 * with an empty slot. _osfreegroup releases a record of _osgetgrgid with its
 * list; after __osgetgrgid the caller frees og_members with free(). */
typedef struct os_group_t {
    char og_name[32];
    char og_passwd[512];
    int32_t og_gid;
    char (*og_members)[32];
} os_group_t;

/* The process-wide temporary-name counter: three letters a..z. */
extern TARNWICK_API char numpat[4];

TARNWICK_API char *gbldpath(const char *dir, const char *name,
                            const char *suffix) TARNWICK_NOEXCEPT;
TARNWICK_API char *gcatfpath(const char *dir, const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API char *gcatspath(const char *list, const char *element) TARNWICK_NOEXCEPT;
TARNWICK_API char *ggetpelm(const char **pos) TARNWICK_NOEXCEPT;
TARNWICK_API char *gbasename(const char *path, const char *suffix) TARNWICK_NOEXCEPT;
TARNWICK_API char *gpathname(const char *path) TARNWICK_NOEXCEPT;
TARNWICK_API char *ggethomepath(void) TARNWICK_NOEXCEPT;
/* Fills the first "NNNXXXXX" of tmpl in place and returns tmpl; NULL with
 * gerrno -4 without such a run, -3 when every one of the 26^3 names exists. */
TARNWICK_API char *gmktemp(char *tmpl) TARNWICK_NOEXCEPT;
TARNWICK_API void incpat(char *counter) TARNWICK_NOEXCEPT;
TARNWICK_API int grmfile(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API int grenfile(const char *oldname, const char *newname) TARNWICK_NOEXCEPT;
TARNWICK_API int _ofreadable(const char *path) TARNWICK_NOEXCEPT;
TARNWICK_API char *zdx_getlogin(void) TARNWICK_NOEXCEPT;

TARNWICK_API int zdx_open(const char *path, int flags, ...) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_close(int fd) TARNWICK_NOEXCEPT;
TARNWICK_API ssize_t zdx_read(int fd, void *buf, size_t count) TARNWICK_NOEXCEPT;
TARNWICK_API ssize_t zdx_write(int fd, const void *buf, size_t count) TARNWICK_NOEXCEPT;
TARNWICK_API off_t zdx_lseek(int fd, off_t offset, int whence) TARNWICK_NOEXCEPT;
TARNWICK_API int zdx_creat(const char *path, mode_t mode) TARNWICK_NOEXCEPT;

TARNWICK_API struct passwd *zdx_getpwnam(const char *name) TARNWICK_NOEXCEPT;
TARNWICK_API struct passwd *zdx_getpwuid(uid_t uid) TARNWICK_NOEXCEPT;
TARNWICK_API struct spwd *zdx_getspnam(const char *name) TARNWICK_NOEXCEPT;

TARNWICK_API int _osgetpwnam(const char *name, os_user_t *user) TARNWICK_NOEXCEPT;
TARNWICK_API int __osgetpwnam(const char *name, os_user_t *user) TARNWICK_NOEXCEPT;
TARNWICK_API int _osgetpwuid(uid_t uid, os_user_t *user) TARNWICK_NOEXCEPT;
TARNWICK_API int __osgetpwuid(uid_t uid, os_user_t *user) TARNWICK_NOEXCEPT;
/* There is no protected password database on this platform: always -1. */
TARNWICK_API int _osgetspnam(os_user_t *user) TARNWICK_NOEXCEPT;
TARNWICK_API int __osgetspnam(os_user_t *user) TARNWICK_NOEXCEPT;
TARNWICK_API os_group_t *_osgetgrgid(gid_t gid) TARNWICK_NOEXCEPT;
TARNWICK_API int __osgetgrgid(gid_t gid, os_group_t *group) TARNWICK_NOEXCEPT;
/* gids has room for 8 numbers; *count of them are in use on entry. */
TARNWICK_API int __osgetsgrpids(const char *user, int *count, int32_t *gids) TARNWICK_NOEXCEPT;
TARNWICK_API void _osfreegroup(os_group_t *group) TARNWICK_NOEXCEPT;

TARNWICK_END_DECLS

#endif
