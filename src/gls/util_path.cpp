// The search for the engine's files: directory-marked names, absolute names,
// GL_PATH, and the installation's gls/<dir><version> and gls/<dir>.
//
// Candidate paths are built in a 1024-byte buffer on the stack; a longer one
// (GL_PATH entries and TARNWICKDIR are the caller's) is allocated through
// slot 13, and a failed allocation ends the search with error 3.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "gls/util.h"

namespace tarnwick::gls {
namespace {

// Base for the installation search when TARNWICKDIR is unset or empty, since env_var turns an
// empty value into null.
constexpr const char *kDefaultBase = "/usr/tarnwick/";

// One candidate path: the fixed buffer, or an allocation for a longer path.
class CandidatePath {
  public:
    CandidatePath() = default;
    CandidatePath(const CandidatePath &) = delete;
    CandidatePath &operator=(const CandidatePath &) = delete;
    // heap_ is null unless a long path was assigned, and release ignores null.
    ~CandidatePath() { release(heap_); }

    // Joins parts; false when a long path cannot be allocated.
    [[nodiscard]] bool assign(std::initializer_list<std::string_view> parts) noexcept {
        std::size_t total = 0;
        for (std::string_view part : parts) total += part.size();
        char *out = fixed_;
        // The test is >= so that a byte is left for the terminator. With the 1024-byte buffer,
        // 1023 characters fit in the fixed buffer and 1024 go to the heap.
        if (total >= util::kPathBufferSize) {
            // Any earlier heap path is freed first, so a long path never reuses an older
            // allocation.
            release(heap_);
            heap_ = static_cast<char *>(alloc(total + 1));
            if (heap_ == nullptr) return false;
            out = heap_;
        }
        text_ = out;
        for (std::string_view part : parts) {
            // Empty parts, including views of null strings, copy nothing, so memcpy never sees a
            // null data pointer.
            if (part.empty()) continue;
            std::memcpy(out, part.data(), part.size());
            out += part.size();
        }
        *out = '\0';
        return true;
    }
    char *text() noexcept { return text_; }

  private:
    char fixed_[util::kPathBufferSize];
    char *heap_ = nullptr;
    // Starts at the fixed buffer; text() holds a path only after a successful assign.
    char *text_ = fixed_;
};

std::string_view view(const char *s) noexcept {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

// Opens one candidate for reading and logs the attempt.
std::FILE *try_open(const char *path, util::Opener how) noexcept {
    // kExternal routes through the fopen hook; kPlatform calls the C library directly.
    std::FILE *f =
        how == util::Opener::kExternal ? _gl_ext_fopen(path, "r") : std::fopen(path, "r");
    if (f != nullptr) {
        log_message("Opened: %s", path);
    } else {
        log_message("Could not open: %s", path);
    }
    return f;
}

// Outcome of a search stage.
struct Found {
    std::FILE *file;
    bool out_of_memory;
};

Found search_gl_path(const char *list, const char *file, util::Opener how) noexcept {
    CandidatePath path;
    for (const char *p = list; *p != '\0';) {
        // Splits on ':' and steps past it. For "a::b" the entries are a, an empty one (skipped)
        // and b; a trailing colon ends the loop at the terminator.
        const char *colon = std::strchr(p, ':');
        std::string_view entry(
            p, colon != nullptr ? static_cast<std::size_t>(colon - p) : std::strlen(p));
        p = colon != nullptr ? colon + 1 : p + entry.size();
        if (entry.empty()) continue;
        // An allocation failure stops the whole search, not just this entry, so later entries are
        // not tried.
        if (!path.assign({entry, "/", file})) return {nullptr, true};
        if (std::FILE *f = try_open(path.text(), how); f != nullptr) return {f, false};
    }
    return {nullptr, false};
}

Found search_install(const char *install, const char *file, const char *dir, const char *version,
                     util::Opener how) noexcept {
    // The default base already ends in "/": no second one before "gls".
    std::string_view base = install != nullptr ? view(install) : view(kDefaultBase);
    std::string_view sep = install != nullptr ? "/" : "";
    CandidatePath path;
    if (!path.assign({base, sep, "gls/", view(dir), view(version), "/", file})) {
        return {nullptr, true};
    }
    if (std::FILE *f = try_open(path.text(), how); f != nullptr) return {f, false};
    if (!path.assign({base, sep, "gls/", view(dir), "/", file})) return {nullptr, true};
    return {try_open(path.text(), how), false};
}

}  // namespace

namespace util {

std::FILE *open_marked(void *err, const char *name, Opener how) noexcept {
    if (name == nullptr) {
        set_error(err, kGlNotFound);
        return nullptr;
    }
    CandidatePath path;
    if (!path.assign({name})) {
        set_error(err, kGlNoMemory);
        return nullptr;
    }
    // Each directory-mark byte becomes '/' in the copy, so the caller's name is untouched.
    for (char *p = path.text(); *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) == kDirMark) *p = '/';
    }
    std::FILE *f = try_open(path.text(), how);
    if (f == nullptr) set_error(err, kGlNotFound);
    return f;
}

std::FILE *path_search(void *err, const char *file, const char *dir, const char *version,
                       Opener how) noexcept {
    if (file == nullptr) {
        set_error(err, kGlNotFound);
        return nullptr;
    }
    const char *install = env_var("TARNWICKDIR");
    // Checked before any branch, so an overlong TARNWICKDIR fails even absolute or GL_PATH
    // searches that would not use it.
    if (install != nullptr && std::strlen(install) > kMaxInstallDirLen) {
        log_message("Environment variable TARNWICKDIR cannot be greater than 256 characters");
        set_error(err, kGlNotFound);
        return nullptr;
    }
    // A directory mark anywhere in the name takes precedence over the absolute and GL_PATH cases.
    if (std::strchr(file, static_cast<char>(kDirMark)) != nullptr) {
        return open_marked(err, file, how);
    }
    Found found{nullptr, false};
    // Absolute names are opened as given, with no directory searched.
    if (file[0] == '/') {
        found.file = try_open(file, how);
    } else if (const char *list = env_var("GL_PATH"); list != nullptr) {
        // GL_PATH replaces the installation directory entirely.
        found = search_gl_path(list, file, how);
    } else {
        found = search_install(install, file, dir, version, how);
    }
    if (found.file != nullptr) return found.file;
    log_message("Could not open: %s", file);
    // out_of_memory, set by either search stage, selects kGlNoMemory over kGlNotFound.
    set_error(err, found.out_of_memory ? kGlNoMemory : kGlNotFound);
    return nullptr;
}

}  // namespace util

std::FILE *path_search(void *err, const char *file, const char *dir, const char *version) noexcept {
    return util::path_search(err, file, dir, version, util::Opener::kExternal);
}

}  // namespace tarnwick::gls

extern "C" {

TARNWICK_API FILE *gl_path_search(void *err, const char *file, const char *dir,
                                  const char *version) noexcept {
    return tarnwick::gls::util::path_search(err, file, dir, version,
                                            tarnwick::gls::util::Opener::kExternal);
}

TARNWICK_API FILE *gl_path_search_no_ext(void *err, const char *file, const char *dir,
                                         const char *version) noexcept {
    // kPlatform bypasses the fopen hook for each candidate; environment reads still go through the
    // getenv hook.
    return tarnwick::gls::util::path_search(err, file, dir, version,
                                            tarnwick::gls::util::Opener::kPlatform);
}

TARNWICK_API FILE *gl_open_file(void *err, const char *name) noexcept {
    // No search: the name is opened only after its directory marks become '/'.
    return tarnwick::gls::util::open_marked(err, name, tarnwick::gls::util::Opener::kExternal);
}

}  // extern "C"
