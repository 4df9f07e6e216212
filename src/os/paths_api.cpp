// C entry points of the path, file and account services. Each is a thin shell
// over tarnwick::os: path and file functions leave their status in gerrno
// here and nowhere else.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <shadow.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>

#include "os/accounts.h"
#include "os/paths.h"
#include "tarnwick/env.h"
#include "tarnwick/ospath.h"

namespace {

using tarnwick::os::AccountStatus;
using tarnwick::os::PathStatus;
using tarnwick::os::PathText;

// Hands the text to the C caller, who frees it. gerrno is written on every call, 0 on success, so
// an earlier failure never lingers there. The pointer is null exactly when the status is not kOk.
char *finish(PathText r) noexcept {
    gerrno = static_cast<int>(r.status);
    return r.text;
}

// File status (0, a negative gerrno number or a positive errno value) to the
// 0 / -1 result, with the status left in gerrno.
int finish_file(int status) noexcept {
    // gerrno keeps the sign that tells the two sources apart: negative numbers for a null or empty
    // name, positive errno values from the platform.
    gerrno = status;
    return status == 0 ? 0 : -1;
}

// Only kFound is success; every other account status becomes -1, and gerrno is left as it was.
int account_result(AccountStatus st) noexcept {
    return st == AccountStatus::kFound ? 0 : -1;
}

}  // namespace

extern "C" {

// Three letters and a terminator, shared by every gmktemp call in the process. make_temp_name
// advances it in place, so each call starts where the previous one stopped rather than at "aaa".
char numpat[4] = "aaa";

TARNWICK_API char *gbldpath(const char *dir, const char *name, const char *suffix) noexcept {
    return finish(tarnwick::os::build_path(dir, name, suffix));
}

TARNWICK_API char *gcatfpath(const char *dir, const char *name) noexcept {
    return finish(tarnwick::os::join_file_path(dir, name));
}

TARNWICK_API char *gcatspath(const char *list, const char *element) noexcept {
    return finish(tarnwick::os::join_search_path(list, element));
}

TARNWICK_API char *ggetpelm(const char **pos) noexcept {
    return finish(tarnwick::os::next_path_element(pos));
}

TARNWICK_API char *gbasename(const char *path, const char *suffix) noexcept {
    return finish(tarnwick::os::base_name(path, suffix));
}

TARNWICK_API char *gpathname(const char *path) noexcept {
    return finish(tarnwick::os::dir_name(path));
}

TARNWICK_API char *ggethomepath(void) noexcept {
    return finish(tarnwick::os::home_path());
}

// The template itself is rewritten and returned, not a copy. The five X's take the low digits of
// the process id, so pid 123456 gives 23456. Once all 17576 counter values are taken, tmpl is
// restored and the result is null with kNotFound in gerrno.
TARNWICK_API char *gmktemp(char *tmpl) noexcept {
    PathStatus st =
        tarnwick::os::make_temp_name(tmpl, numpat, static_cast<unsigned long>(::getpid()));
    gerrno = static_cast<int>(st);
    return st == PathStatus::kOk ? tmpl : nullptr;
}

TARNWICK_API void incpat(char *counter) noexcept {
    tarnwick::os::advance_counter(counter);
}

TARNWICK_API int grmfile(const char *name) noexcept {
    return finish_file(tarnwick::os::remove_file(name));
}

TARNWICK_API int grenfile(const char *oldname, const char *newname) noexcept {
    return finish_file(tarnwick::os::rename_file(oldname, newname));
}

TARNWICK_API int _ofreadable(const char *path) noexcept {
    // finish_file's 0 becomes 1 (readable) and any failure becomes 0, with the reason still in
    // gerrno.
    return finish_file(tarnwick::os::check_readable(path)) == 0 ? 1 : 0;
}

TARNWICK_API char *zdx_getlogin(void) noexcept {
    return ::getlogin();
}

TARNWICK_API int zdx_open(const char *path, int flags, ...) noexcept {
    // The mode argument exists only when the call may create the file.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        // O_TMPFILE is tested as a whole mask because it includes the O_DIRECTORY bit, which alone
        // must not pull a mode. The mode arrives promoted through the ellipsis, so it is read as
        // unsigned int and then narrowed.
        auto mode = static_cast<mode_t>(va_arg(ap, unsigned int));
        va_end(ap);
        return ::open(path, flags, mode);
    }
    return ::open(path, flags);
}

TARNWICK_API int zdx_close(int fd) noexcept {
    return ::close(fd);
}

TARNWICK_API ssize_t zdx_read(int fd, void *buf, size_t count) noexcept {
    return ::read(fd, buf, count);
}

TARNWICK_API ssize_t zdx_write(int fd, const void *buf, size_t count) noexcept {
    return ::write(fd, buf, count);
}

TARNWICK_API off_t zdx_lseek(int fd, off_t offset, int whence) noexcept {
    return ::lseek(fd, offset, whence);
}

TARNWICK_API int zdx_creat(const char *path, mode_t mode) noexcept {
    return ::creat(path, mode);
}

TARNWICK_API struct passwd *zdx_getpwnam(const char *name) noexcept {
    // A null name answers null without a lookup. Otherwise the entry lives in the C library's
    // static storage, and the next lookup overwrites it.
    return name == nullptr ? nullptr : ::getpwnam(name);
}

TARNWICK_API struct passwd *zdx_getpwuid(uid_t uid) noexcept {
    return ::getpwuid(uid);
}

TARNWICK_API struct spwd *zdx_getspnam(const char *name) noexcept {
    if (name == nullptr) return nullptr;
    struct spwd *sp = ::getspnam(name);
    if (sp == nullptr) return nullptr;
    // Whole days since the epoch, the unit of the shadow entry's date fields, so a time of 172800
    // seconds is day 2. An entry that shadow_usable rejects is answered as if none existed.
    long today = static_cast<long>(std::time(nullptr) / 86400);
    return tarnwick::os::shadow_usable(*sp, today) ? sp : nullptr;
}

// Both spellings of the user lookups use the reentrant readers, so both are
// thread-safe.
TARNWICK_API int _osgetpwnam(const char *name, os_user_t *user) noexcept {
    return account_result(tarnwick::os::user_by_name(name, user));
}

TARNWICK_API int __osgetpwnam(const char *name, os_user_t *user) noexcept {
    return account_result(tarnwick::os::user_by_name(name, user));
}

TARNWICK_API int _osgetpwuid(uid_t uid, os_user_t *user) noexcept {
    return account_result(tarnwick::os::user_by_uid(uid, user));
}

TARNWICK_API int __osgetpwuid(uid_t uid, os_user_t *user) noexcept {
    return account_result(tarnwick::os::user_by_uid(uid, user));
}

// This platform has no protected password database: there is never an entry,
// and the record is left as it is.
TARNWICK_API int _osgetspnam(os_user_t *) noexcept {
    return -1;
}

TARNWICK_API int __osgetspnam(os_user_t *) noexcept {
    return -1;
}

TARNWICK_API os_group_t *_osgetgrgid(gid_t gid) noexcept {
    // On success the record belongs to the caller, who releases it with _osfreegroup, which also
    // frees og_members. On a failed lookup the allocation is freed here and null is returned.
    auto *group = static_cast<os_group_t *>(std::malloc(sizeof(os_group_t)));
    if (group == nullptr) return nullptr;
    if (tarnwick::os::group_by_gid(gid, group) != AccountStatus::kFound) {
        std::free(group);
        return nullptr;
    }
    return group;
}

TARNWICK_API int __osgetgrgid(gid_t gid, os_group_t *group) noexcept {
    return account_result(tarnwick::os::group_by_gid(gid, group));
}

TARNWICK_API int __osgetsgrpids(const char *user, int *count, int32_t *gids) noexcept {
    // The result of append_member_groups is returned as it is, not mapped to 0 / -1 like the other
    // account shells.
    return tarnwick::os::append_member_groups(user, count, gids);
}

TARNWICK_API void _osfreegroup(os_group_t *group) noexcept {
    // Null is accepted; the member list is freed before the record that holds its pointer.
    if (group == nullptr) return;
    std::free(group->og_members);
    std::free(group);
}

}  // extern "C"
