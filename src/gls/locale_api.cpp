// C entry points of the locale object family (tarnwick/gls_locale.h).
#include <cstdint>
#include <cstring>

#include "gls/locale.h"
#include "tarnwick/gls_names.h"

namespace {

using namespace tarnwick::gls;

// A failed creation: the handle goes to the null locale, which carries the
// error code.
int creation_failed(gl_locale_t **handle, GlError e) noexcept {
    // The caller gets the null locale rather than a null pointer, and the failure code is left in
    // the null locale's error field for it to read.
    gl_locale *null = null_locale();
    null->error = e;
    *handle = null;
    return -1;
}

// Drops one category, or every category when given kLcAll, and then refreshes the derived data.
// Static locales are refused. A null loc returns -1 with nowhere to record an error.
int reset_categories(gl_locale_t *loc, int category) noexcept {
    if (loc == nullptr) return -1;
    if (!is_category(category) || is_static_locale(loc)) {
        loc->error = kGlBadArgument;
        return -1;
    }
    // kLcAll expands to the range kLcCtype..kLcMessages. A single category gives first == last, so
    // the loop runs once.
    const int first = category == kLcAll ? kLcCtype : category;
    const int last = category == kLcAll ? kLcMessages : category;
    for (int c = first; c <= last; ++c) drop_category(*loc, c);
    // The refresh runs after all drops, so the derived data matches the categories left.
    if (const GlError e = refresh_locale(*loc); e != kGlOk) {
        loc->error = e;
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

TARNWICK_API gl_locale_t *gl_get_null_locale(void) noexcept {
    return null_locale();
}

TARNWICK_API gl_locale_t *gl_get_default_locale(void) noexcept {
    return default_locale();
}

TARNWICK_API int gl_create_null_locale_4(gl_locale_t **handle) noexcept {
    if (handle == nullptr) return -1;
    gl_locale *loc = nullptr;
    if (const GlError e = create_locale(&loc); e != kGlOk) return creation_failed(handle, e);
    *handle = loc;
    return 0;
}

TARNWICK_API int gl_createlocale2_4(gl_locale_t **handle, const char *dir) noexcept {
    if (handle == nullptr) return -1;
    gl_locale *loc = nullptr;
    if (const GlError e = load_whole_locale(dir, &loc); e != kGlOk) {
        return creation_failed(handle, e);
    }
    *handle = loc;
    return 0;
}

TARNWICK_API int gl_createlocale_4(gl_locale_t **handle) noexcept {
    return gl_createlocale2_4(handle, nullptr);
}

TARNWICK_API char *gl_setlocale_4(gl_locale_t *loc, int category, const char *spec) noexcept {
    if (loc == nullptr) return nullptr;
    return set_categories(*loc, category, spec, nullptr);
}

TARNWICK_API int gl_lc_load(gl_locale_t **handle, const char *spec, const char *registry,
                            const char *dir) noexcept {
    if (handle == nullptr) return -1;
    // A directory too long for the path buffer is reported as not found before any object is
    // created.
    if (dir != nullptr && std::strlen(dir) > kLcDirectoryMax) {
        return creation_failed(handle, kGlNotFound);
    }
    // The file-name form of a specifier; other text is used as it is.
    char names[GL_LC_FNAME_SIZE(0)];
    const char *text = spec == nullptr ? "" : spec;
    int err = 0;
    // The converted name replaces the specifier only when conversion returns 0. An empty text
    // makes each category fall back to the GL_* variables or the default file.
    if (*text != '\0' && gl_lc_spec2lc_fname(&err, text, names, registry, nullptr) == 0) {
        text = names;
    }
    gl_locale *loc = nullptr;
    if (const GlError e = create_locale(&loc); e != kGlOk) return creation_failed(handle, e);
    // The names string is needed here only as a success signal, so it is released.
    char *result = set_categories(*loc, kLcAll, text, dir);
    if (result == nullptr) {
        // If the failed load recorded no code, kLcCannotLoad is reported. The partly loaded object
        // is destroyed before the handle goes to the null locale.
        const auto e = static_cast<GlError>(loc->error != 0 ? loc->error : kLcCannotLoad);
        destroy_locale(loc);
        return creation_failed(handle, e);
    }
    release(result);
    *handle = loc;
    return 0;
}

TARNWICK_API void gl_lc_unload(gl_locale_t *loc) noexcept {
    // Static locales, such as the null and default ones, are left in place.
    if (loc == nullptr || is_static_locale(loc)) return;
    log_message("freeing locale 0x%lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(loc)));
    destroy_locale(loc);
}

// Unlike gl_lc_unload, this does no null or static check before destroying.
TARNWICK_API void gl_free_nonshared_loc(gl_locale_t *loc) noexcept {
    destroy_locale(loc);
}

TARNWICK_API int gl_copy_cat(gl_locale_t *target, gl_locale_t *source, int category) noexcept {
    if (target == nullptr) return -1;
    // The error goes on target because there is no source object to hold it.
    if (source == nullptr) {
        target->error = kGlBadArgument;
        return -1;
    }
    // Nothing is shared if any source category in range is empty, or if any target category is
    // filled or the target is static.
    if (const GlError e = copy_categories(*target, *source, category); e != kGlOk) {
        target->error = e;
        return -1;
    }
    return 0;
}

TARNWICK_API int gl_free_category(gl_locale_t *loc, int category) noexcept {
    return reset_categories(loc, category);
}

TARNWICK_API int gl_make_null_category(gl_locale_t *loc, int category) noexcept {
    return reset_categories(loc, category);
}

}  // extern "C"
