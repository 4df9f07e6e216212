// Internal interface of the path and account services. The C entry points in
// paths_api.cpp are thin: they call these functions and turn the status into
// gerrno in one place.
#pragma once

#include <sys/types.h>

#include "tarnwick/errors.h"

namespace tarnwick::os {

// Status of a path operation; the values are the gerrno numbers.
enum class PathStatus : int {
    kOk = 0,
    kNoMemory = TW_ENV_NOMEM,     // an allocation failed
    kNotFound = TW_ENV_NOTFOUND,  // nothing found, or the result would be empty
    kNothing = TW_PATH_NOTHING,   // nothing to build, or no template
    kEmptyArg = TW_ENV_EMPTYARG,  // an empty argument, or the end of a search list
    kNullArg = TW_ENV_NULLARG,    // a missing (null) argument
};

// A new NUL-terminated text (malloc'd, the caller frees it), or null with the
// reason in status. text is non-null exactly when status is kOk.
struct [[nodiscard]] PathText {
    char *text = nullptr;
    PathStatus status = PathStatus::kOk;
};

// Longest home directory that home_path answers, in bytes.
inline constexpr int kHomeMax = 64;

// Number of distinct values of the three-letter temporary-name counter.
inline constexpr int kCounterCycle = 26 * 26 * 26;

// dir "/" name suffix; the "/" only when dir is non-empty. kNothing when dir
// is absent or empty and name and suffix are both absent or empty.
PathText build_path(const char *dir, const char *name, const char *suffix) noexcept;
// dir "/" name, a null part left out; the "/" is always there.
PathText join_file_path(const char *dir, const char *name) noexcept;
// list ":" element; kNullArg or kEmptyArg when either is null or empty.
PathText join_search_path(const char *list, const char *element) noexcept;
// The element of a colon-separated list at *pos; *pos moves past it and the
// colon that ends it. kEmptyArg at the end of the list, kNullArg for a null
// pos or *pos. *pos is unchanged on failure.
PathText next_path_element(const char **pos) noexcept;
// The last component of path (after its last "/"), cut at the first position
// where the rest equals suffix. kNotFound when that leaves nothing.
PathText base_name(const char *path, const char *suffix) noexcept;
// Everything before the last "/" of path; "/" when that is the first byte.
// kNotFound when path has no "/".
PathText dir_name(const char *path) noexcept;
// The home directory of the login name's account entry, else of the real
// user's, cut at kHomeMax bytes (or the override of set_home_override).
PathText home_path() noexcept;

// Advances a three-letter counter a..z like a base-26 number, last letter
// fastest; "zzz" wraps to "aaa". A byte that is not a lower-case letter counts
// as "z", so any counter becomes valid after one step.
void advance_counter(char *counter) noexcept;

// Replaces the first "NNNXXXXX" of tmpl: the X's by the last five decimal
// digits of pid (lowest last), the N's by counter, advancing counter until the
// name does not exist. kNothing when tmpl has no such run; kNotFound when all
// kCounterCycle names exist, with tmpl restored and counter back where it was.
PathStatus make_temp_name(char *tmpl, char *counter, unsigned long pid) noexcept;

// File operations: 0 on success, TW_ENV_NULLARG or TW_ENV_EMPTYARG for a bad
// name, else the platform's (positive) errno value.
int remove_file(const char *name) noexcept;
int rename_file(const char *oldname, const char *newname) noexcept;
// 0 when path names a file the effective user may read; else as above.
int check_readable(const char *path) noexcept;

// Test seam: when set (non-null), ggethomepath answers this directory instead
// of the account entry's home. Null restores the account lookup. Not thread-safe;
// for test set-up only.
void set_home_override(const char *dir) noexcept;

// Test seam: the next n allocations of the path functions fail (0 turns it off).
void fail_next_path_allocations(int n) noexcept;

}  // namespace tarnwick::os
