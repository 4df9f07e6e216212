// Loading categories into locale objects: from specifiers and the GL_*
// variables, whole-locale files, copying between objects.
#include <cstring>

#include "gls/locale.h"

namespace tarnwick::gls {
namespace {

constexpr const char *kDefaultFile = "default.lco";
constexpr const char *kNative = "native";
constexpr const char *kLocaleDirectory = "lc";
constexpr const char *kLocaleVersion = "11";
constexpr std::size_t kPathSize = kLcDirectoryMax + 1 + kLcFileNameMax + 1;

bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t';
}

// The file name a specifier (or the environment) gives one category.
[[nodiscard]] GlError category_file(int category, const char *spec,
                                    char (&value)[kLcFileNameSize]) noexcept {
    const char *keyword = kLcKeywords[category_slot(category)];
    const char *begin = nullptr;
    std::size_t len = 0;
    if (spec != nullptr && *spec != '\0') {
        if (const char *found = std::strstr(spec, keyword); found != nullptr) {
            const char *eq = std::strchr(found + std::strlen(keyword), '=');
            if (eq == nullptr) return kGlNotFound;
            begin = eq + 1;
            while (is_blank(*begin)) ++begin;
            while (begin[len] != '\0' && !is_blank(begin[len])) ++len;
        } else {
            begin = spec;
            len = std::strlen(spec);
        }
    } else {
        begin = env_var("GL_ALL");
        if (begin == nullptr) begin = env_var(keyword);
        if (begin == nullptr) begin = env_var("GL_LANG");
        if (begin == nullptr) begin = kDefaultFile;
        len = std::strlen(begin);
    }
    if (len == 0 || len > kLcFileNameMax) return kGlNotFound;
    std::memcpy(value, begin, len);
    value[len] = '\0';
    return kGlOk;
}

// dir + separator + name into path; false when it does not fit.
bool join_path(char (&path)[kPathSize], const char *dir, const char *separator,
               const char *name) noexcept {
    const std::size_t d = std::strlen(dir);
    const std::size_t s = std::strlen(separator);
    const std::size_t n = std::strlen(name);
    if (d > kLcDirectoryMax || d + s + n >= kPathSize) return false;
    std::memcpy(path, dir, d);
    std::memcpy(path + d, separator, s);
    std::memcpy(path + d + s, name, n + 1);
    return true;
}

[[nodiscard]] GlError open_failure(int err) noexcept {
    return err == kGlNoMemory ? kGlNoMemory : kGlNotFound;
}

}  // namespace

namespace {

// Opens the file a specifier (or the environment) gives one category; value
// is its name as recorded.
[[nodiscard]] GlError open_category_file(int category, const char *spec, const char *dir,
                                         char (&value)[kLcFileNameSize],
                                         std::FILE *&file) noexcept {
    file = nullptr;
    if (const GlError e = category_file(category, spec, value); e != kGlOk) return e;
    int err = 0;
    if (dir != nullptr) {
        char path[kPathSize];
        if (join_path(path, dir, "/", value)) {
            file = util::open_marked(&err, path, util::Opener::kExternal);
        }
    } else {
        const char *name = std::strcmp(value, kNative) == 0 ? kDefaultFile : value;
        file = path_search(&err, name, kLocaleDirectory, kLocaleVersion);
    }
    return file == nullptr ? open_failure(err) : kGlOk;
}

void set_file_name(gl_locale &loc, int category, const char (&value)[kLcFileNameSize]) noexcept {
    std::memcpy(loc.names[category_slot(category)].file, value, kLcFileNameSize);
}

}  // namespace

GlError load_category(gl_locale &loc, int category, const char *spec, const char *dir) noexcept {
    char value[kLcFileNameSize];
    std::FILE *file = nullptr;
    if (const GlError e = open_category_file(category, spec, dir, value, file); e != kGlOk) {
        drop_category(loc, category);
        return e;
    }
    CkTextIn in(file);
    const GlError e = read_one_category(loc, category, in);
    stream_close(file);
    if (e != kGlOk) return e;
    set_file_name(loc, category, value);
    return kGlOk;
}

namespace {

// The last category after first (up to last) whose file is the one of
// first, as the specifier names them.
int same_file_run(int first, int last, const char *spec) noexcept {
    char first_value[kLcFileNameSize];
    if (category_file(first, spec, first_value) != kGlOk) return first;
    int end = first;
    for (int c = first + 1; c <= last; ++c) {
        char value[kLcFileNameSize];
        if (category_file(c, spec, value) != kGlOk || std::strcmp(value, first_value) != 0) break;
        end = c;
    }
    return end;
}

// Loads categories first..last, which name the same file, as load_category
// does one by one, but opening and reading the file once: the header, then
// each section after its marker in turn (the sections of a file follow the
// category order). A marker not found further on leaves the rest to
// load_category, which searches from the start. Stops at the first failure.
[[nodiscard]] GlError load_categories(gl_locale &loc, int first, int last, const char *spec,
                                      const char *dir) noexcept {
    char value[kLcFileNameSize];
    std::FILE *file = nullptr;
    if (const GlError e = open_category_file(first, spec, dir, value, file); e != kGlOk) {
        drop_category(loc, first);
        return e;
    }
    CkTextIn in(file);
    char codeset[kLcCodesetNameSize];
    GlError e = read_file_header(in, codeset);
    if (e != kGlOk) drop_category(loc, first);
    int c = first;
    for (; c <= last && e == kGlOk; ++c) {
        drop_category(loc, c);
        e = check_category_codeset(loc, c, codeset);
        if (e != kGlOk) break;
        if (skip_to_marker(in, c) != kGlOk) break;
        e = read_marked_section(loc, c, codeset, in);
        if (e == kGlOk) set_file_name(loc, c, value);
    }
    stream_close(file);
    for (; c <= last && e == kGlOk; ++c) e = load_category(loc, c, spec, dir);
    return e;
}

void append(char *out, std::size_t &used, const char *text) noexcept {
    const std::size_t n = std::strlen(text);
    std::memcpy(out + used, text, n + 1);
    used += n;
}

// The names answer: one category's file name, or every category's entry.
void write_names(const gl_locale &loc, int category, char *out) noexcept {
    std::size_t used = 0;
    out[0] = '\0';
    if (category != kLcAll) {
        append(out, used, loc.names[category_slot(category)].file);
        return;
    }
    for (int slot = 0; slot < kLcCategoryCount; ++slot) {
        append(out, used, kLcKeywords[slot]);
        append(out, used, " = ");
        append(out, used, loc.names[slot].file);
        append(out, used, " ; ");
    }
}
static_assert(6 * (11 + 3 + kLcFileNameMax + 3) < kLcNamesSize);

void check_codesets(gl_locale &loc) noexcept {
    if (is_null_category(loc, kLcCtype)) return;
    const char *ctype = loc.names[category_slot(kLcCtype)].codeset;
    for (int c = kLcCollate; c <= kLcMessages; ++c) {
        if (!is_null_category(loc, c) &&
            !same_codeset(loc.names[category_slot(c)].codeset, ctype)) {
            loc.error = kGlMixedCodesets;
        }
    }
}

}  // namespace

char *set_categories(gl_locale &loc, int category, const char *spec, const char *dir) noexcept {
    if (!is_category(category)) {
        loc.error = kGlBadArgument;
        return nullptr;
    }
    auto *result = static_cast<char *>(alloc(kLcNamesSize));
    if (result == nullptr) {
        loc.error = kGlNoMemory;
        return nullptr;
    }
    if (spec == nullptr) {
        write_names(loc, category, result);
        return result;
    }
    if (std::strlen(spec) > kLcNamesSize || is_static_locale(&loc)) {
        loc.error = kGlBadArgument;
        release(result);
        return nullptr;
    }
    const int first = category == kLcAll ? kLcCtype : category;
    const int last = category == kLcAll ? kLcMessages : category;
    GlError e = kGlOk;
    for (int c = first; c <= last && e == kGlOk;) {
        // Categories that name the same file are read from it in one pass.
        const int end = same_file_run(c, last, spec);
        e = end == c ? load_category(loc, c, spec, dir) : load_categories(loc, c, end, spec, dir);
        c = end + 1;
        if (e == kGlOk) continue;
        // Keep the derived data in step with what is left; the load's error
        // is the one to report.
        (void)refresh_locale(loc);
    }
    if (e == kGlOk) e = refresh_locale(loc);
    if (e != kGlOk) {
        loc.error = e;
        release(result);
        return nullptr;
    }
    check_codesets(loc);
    write_names(loc, category, result);
    return result;
}

GlError load_whole_locale(const char *dir, gl_locale **out) noexcept {
    *out = nullptr;
    std::FILE *file = nullptr;
    int err = 0;
    if (dir != nullptr) {
        char path[kPathSize];
        if (!join_path(path, dir, "", kDefaultFile)) return kGlNotFound;
        file = util::open_marked(&err, path, util::Opener::kExternal);
    } else {
        file = path_search(&err, kDefaultFile, kLocaleDirectory, kLocaleVersion);
    }
    if (file == nullptr) return open_failure(err);
    gl_locale *loc = nullptr;
    GlError e = create_locale(&loc);
    if (e == kGlOk) {
        CkTextIn in(file);
        e = read_locale_text(*loc, in, kDefaultFile);
    }
    stream_close(file);
    if (e != kGlOk) {
        destroy_locale(loc);
        return e;
    }
    *out = loc;
    return kGlOk;
}

GlError copy_categories(gl_locale &target, const gl_locale &source, int category) noexcept {
    if (!is_category(category)) return kGlBadArgument;
    const int first = category == kLcAll ? kLcCtype : category;
    const int last = category == kLcAll ? kLcMessages : category;
    for (int c = first; c <= last; ++c) {
        const LcNames &n = source.names[category_slot(c)];
        if (n.file[0] == '\0' || n.codeset[0] == '\0') return kLcBadCopySource;
    }
    for (int c = first; c <= last; ++c) {
        const LcNames &n = target.names[category_slot(c)];
        if (n.file[0] != '\0' || n.codeset[0] != '\0' || is_static_locale(&target)) {
            return kLcBadCopyTarget;
        }
    }
    for (int c = first; c <= last; ++c) share_category(target, source, c);
    return refresh_locale(target);
}

}  // namespace tarnwick::gls
