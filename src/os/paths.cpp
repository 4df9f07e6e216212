// Path building and splitting, temporary names, file removal and renaming.
// Every text result is a new malloc'd string; nothing here keeps state except
// the caller's temporary-name counter and the two test seams.
#include "os/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "glsenv/glsenv.h"
#include "os/accounts.h"

namespace tarnwick::os {
namespace {

int g_failing_allocations = 0;

// Room for a file name converted for the platform.
constexpr std::size_t kConvertedNameSize = 260;

// The override of set_home_override: kept as a copy, since callers pass
// temporaries. Empty text with g_home_override_set means an empty home.
constexpr std::size_t kOverrideMax = 4096;
char g_home_override[kOverrideMax + 1];
bool g_home_override_set = false;

char *allocate(std::size_t size) noexcept {
    if (g_failing_allocations > 0) {
        --g_failing_allocations;
        return nullptr;
    }
    return static_cast<char *>(std::malloc(size));
}

std::string_view view(const char *s) noexcept {
    return s == nullptr ? std::string_view() : std::string_view(s);
}

// Concatenates the parts into a new string.
PathText concat(std::initializer_list<std::string_view> parts) noexcept {
    std::size_t total = 1;
    for (std::string_view p : parts) {
        if (p.size() > SIZE_MAX - total) return {nullptr, PathStatus::kNoMemory};
        total += p.size();
    }
    char *out = allocate(total);
    if (out == nullptr) return {nullptr, PathStatus::kNoMemory};
    char *w = out;
    for (std::string_view p : parts) {
        if (p.empty()) continue;  // an absent part has no data pointer at all
        std::memcpy(w, p.data(), p.size());
        w += p.size();
    }
    *w = '\0';
    return {out, PathStatus::kOk};
}

PathText copy_of(std::string_view s) noexcept {
    return concat({s});
}

// A name is free when nothing, not even a dangling link, has it. A failure
// other than "no such entry" (a directory that cannot be searched, say) does
// not prove the name free, so it counts as taken.
bool name_taken(const char *path) noexcept {
    struct stat st;
    if (::lstat(path, &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

bool is_valid_counter(const char *counter) noexcept {
    for (int i = 0; i < 3; ++i) {
        if (counter[i] < 'a' || counter[i] > 'z') return false;
    }
    return true;
}

constexpr std::string_view kTempRun = "NNNXXXXX";

}  // namespace

PathText build_path(const char *dir, const char *name, const char *suffix) noexcept {
    std::string_view d = view(dir), n = view(name), s = view(suffix);
    if (d.empty()) {
        if (n.empty() && s.empty()) return {nullptr, PathStatus::kNothing};
        return concat({n, s});
    }
    return concat({d, "/", n, s});
}

PathText join_file_path(const char *dir, const char *name) noexcept {
    return concat({view(dir), "/", view(name)});
}

PathText join_search_path(const char *list, const char *element) noexcept {
    if (list == nullptr || element == nullptr) return {nullptr, PathStatus::kNullArg};
    if (*list == '\0' || *element == '\0') return {nullptr, PathStatus::kEmptyArg};
    return concat({list, ":", element});
}

PathText next_path_element(const char **pos) noexcept {
    if (pos == nullptr || *pos == nullptr) return {nullptr, PathStatus::kNullArg};
    const char *start = *pos;
    if (*start == '\0') return {nullptr, PathStatus::kEmptyArg};
    const char *end = std::strchr(start, ':');
    std::size_t len = end == nullptr ? std::strlen(start) : static_cast<std::size_t>(end - start);
    PathText out = copy_of(std::string_view(start, len));
    if (out.status == PathStatus::kOk) *pos = end == nullptr ? start + len : end + 1;
    return out;
}

PathText base_name(const char *path, const char *suffix) noexcept {
    if (path == nullptr) return {nullptr, PathStatus::kNullArg};
    std::string_view p(path);
    std::size_t slash = p.rfind('/');
    std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    // The rest can equal the suffix at one position only: where it ends the
    // component. A component that is all suffix leaves nothing.
    if (std::string_view s = view(suffix); !s.empty() && last.ends_with(s)) {
        last.remove_suffix(s.size());
    }
    if (last.empty()) return {nullptr, PathStatus::kNotFound};
    return copy_of(last);
}

PathText dir_name(const char *path) noexcept {
    if (path == nullptr) return {nullptr, PathStatus::kNullArg};
    std::string_view p(path);
    std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return {nullptr, PathStatus::kNotFound};
    return copy_of(slash == 0 ? p.substr(0, 1) : p.substr(0, slash));
}

PathText home_path() noexcept {
    if (g_home_override_set) {
        std::string_view o(g_home_override);
        return copy_of(o.substr(0, std::min<std::size_t>(o.size(), kHomeMax)));
    }
    char home[kHomeMax + 1];
    switch (login_home(home, sizeof home)) {
        case AccountStatus::kFound:
            break;
        case AccountStatus::kNoMemory:
            return {nullptr, PathStatus::kNoMemory};
        case AccountStatus::kNoEntry:
            return {nullptr, PathStatus::kNotFound};
    }
    // The result is always a fresh area of kHomeMax + 1 bytes.
    char *out = allocate(kHomeMax + 1);
    if (out == nullptr) return {nullptr, PathStatus::kNoMemory};
    std::memcpy(out, home, sizeof home);
    return {out, PathStatus::kOk};
}

void advance_counter(char *counter) noexcept {
    if (counter == nullptr) return;
    for (int i = 2; i >= 0; --i) {
        if (counter[i] >= 'a' && counter[i] < 'z') {
            ++counter[i];
            return;
        }
        counter[i] = 'a';  // carry into the letter to the left
    }
}

PathStatus make_temp_name(char *tmpl, char *counter, unsigned long pid) noexcept {
    if (tmpl == nullptr || counter == nullptr) return PathStatus::kNullArg;
    char *run = std::strstr(tmpl, kTempRun.data());
    if (run == nullptr) return PathStatus::kNothing;

    for (int i = 7; i >= 3; --i) {
        run[i] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    }
    if (!is_valid_counter(counter)) std::memcpy(counter, "aaa", 3);

    // The counter is a bijection on its kCounterCycle values, so this many
    // tries visit every name once and leave the counter where it started.
    for (int tries = 0; tries < kCounterCycle; ++tries) {
        std::memcpy(run, counter, 3);
        advance_counter(counter);
        if (!name_taken(tmpl)) return PathStatus::kOk;
    }
    std::memcpy(run, kTempRun.data(), kTempRun.size());
    return PathStatus::kNotFound;
}

int remove_file(const char *name) noexcept {
    if (name == nullptr) return TW_ENV_NULLARG;
    if (*name == '\0') return TW_ENV_EMPTYARG;
    return ::unlink(name) == 0 ? 0 : errno;
}

int rename_file(const char *oldname, const char *newname) noexcept {
    if (oldname == nullptr || newname == nullptr) return TW_ENV_NULLARG;
    if (*oldname == '\0' || *newname == '\0') return TW_ENV_EMPTYARG;
    if (::link(oldname, newname) != 0) return errno;
    if (::unlink(oldname) != 0) {
        // Undo the link so that the file keeps exactly one of its names.
        int err = errno;
        ::unlink(newname);
        return err;
    }
    return 0;
}

int check_readable(const char *path) noexcept {
    if (path == nullptr) return TW_ENV_NULLARG;
    if (*path == '\0') return TW_ENV_EMPTYARG;
    // The name goes to the platform in the file system's code set.
    char converted[kConvertedNameSize];
    switch (glsenv::convert_output_name(path, converted, sizeof converted)) {
        case glsenv::NameConversion::kConverted:
            path = converted;
            break;
        case glsenv::NameConversion::kFailed:
            return EILSEQ;
        case glsenv::NameConversion::kUnchanged:
            break;
    }
    // The effective ids decide, as they will for the open that follows.
    return ::faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void set_home_override(const char *dir) noexcept {
    g_home_override_set = dir != nullptr;
    if (dir == nullptr) {
        g_home_override[0] = '\0';
        return;
    }
    std::size_t len = std::min(std::strlen(dir), kOverrideMax);
    std::memcpy(g_home_override, dir, len);
    g_home_override[len] = '\0';
}

void fail_next_path_allocations(int n) noexcept {
    g_failing_allocations = n < 0 ? 0 : n;
}

}  // namespace tarnwick::os
