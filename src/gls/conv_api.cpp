// The C entry points of code-set conversion (tarnwick/gls_conv.h).
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

#include "gls/conv.h"
#include "gls/registry.h"
#include "gls/specifier.h"

namespace tarnwick::gls {
namespace {

// Longest path of a conversion file name built from two code-set names:
// their lengths plus 6 ("_", ".cvo" and the terminator) must stay below it.
constexpr std::size_t kNamePathSize = 1025;

// Stores in *handle the sentinel that stands for e, so that the caller can still read the error
// through gl_errno, and returns -1. Callers must already have checked that handle is not null.
int fail_with(gl_conv_t **handle, GlError e) noexcept {
    *handle = sentinel_for(e);
    return -1;
}

// Compares two terminated names, folding only ASCII A to Z to lower case, so "Utf-8" and "UTF-8"
// match. The loop stops at the first difference or at the shared terminator.
bool same_name(const char *a, const char *b) noexcept {
    for (;; ++a, ++b) {
        auto ca = static_cast<unsigned char>(*a);
        auto cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

// Only kInvalid and kNoRoom get a named message; kNoKey and kIncomplete share the generic text,
// although kNoKey reports the same code as kInvalid.
const char *error_message(ConvStatus s) noexcept {
    switch (s) {
        case ConvStatus::kInvalid:
            return "Error in Translation (GL_EILSEQ)";
        case ConvStatus::kNoRoom:
            return "Error in Translation (GL_E2BIG)";
        default:
            return "Error in Translation.";
    }
}

// The shared body of gl_cv_mconv, gl_miconv and gl_mconvlen; out null
// counts only.
int convert(gl_conv_t *cv, void *state, const char **in, int *inleft, char **out, int *outspace,
            int *substituted) noexcept {
    // A sentinel has no converter; every loaded object has one.
    if (cv == nullptr || cv->convert == nullptr) return -1;
    // A null inleft selects terminator-driven input. A null out is only allowed when counting,
    // which is why *out is checked only when out is given.
    if (in == nullptr || *in == nullptr || outspace == nullptr || *outspace < 0 ||
        (inleft != nullptr && *inleft < 0) || (out != nullptr && *out == nullptr)) {
        set_error(cv, kGlBadArgument);
        return -1;
    }
    if (substituted != nullptr) *substituted = 0;
    // Empty bounded input succeeds at once and leaves every cursor as it was.
    if (inleft != nullptr && *inleft == 0) return 0;

    // Calls without a state of their own start from this one. The stateful converter's updates to
    // it end with the call.
    gl_cv_state_t fresh{1, 1, 0, 0};
    ConvRun run{reinterpret_cast<const unsigned char *>(*in),
                inleft != nullptr ? static_cast<std::size_t>(*inleft) : 0,
                out != nullptr ? reinterpret_cast<unsigned char *>(*out) : nullptr,
                static_cast<std::size_t>(*outspace),
                inleft != nullptr,
                false,
                state != nullptr ? static_cast<gl_cv_state_t *>(state) : &fresh};
    // The converter advances the run past every character it converted, even when it fails. The
    // cursors are therefore written back before the status is looked at, and the caller sees how
    // far conversion got.
    const ConvStatus status = cv->convert(*cv, run);

    *in = reinterpret_cast<const char *>(run.in);
    // Fits in an int, because it started from *inleft and only decreases.
    if (inleft != nullptr) *inleft = static_cast<int>(run.in_left);
    if (out != nullptr) *out = reinterpret_cast<char *>(run.out);
    *outspace = static_cast<int>(run.out_left);
    if (substituted != nullptr && run.substituted) *substituted = 1;
    if (status != ConvStatus::kDone) {
        // The error is kept in the object itself, so gl_errno(cv) reports it after the -1.
        set_error(cv, status_code(status));
        log_message("%s", error_message(status));
        return -1;
    }
    return 0;
}

int open_by_file(gl_conv_t **handle, const char *file) noexcept {
    gl_conv *cv = nullptr;
    // On success *handle owns the object, which gl_cv_unload releases.
    if (const GlError e = load_cvo_file(file, &cv); e != kGlOk) return fail_with(handle, e);
    *handle = cv;
    return 0;
}

// Opens the file "<source>_<target>.cvo". For example, source "ISO8859-1" (9 bytes) and target
// "UTF-8" (5 bytes) give 9 + 5 + 6 = 20 bytes, within the 1025 of the array. Equal names are
// refused with kGlNotFound rather than given a null handle.
int open_by_names(gl_conv_t **handle, const char *target, const char *source) noexcept {
    if (target == nullptr || source == nullptr) return fail_with(handle, kGlNotFound);
    const std::size_t target_len = std::strlen(target);
    const std::size_t source_len = std::strlen(source);
    if (target_len + source_len + 6 >= kNamePathSize || same_name(target, source)) {
        return fail_with(handle, kGlNotFound);
    }
    char file[kNamePathSize];
    std::memcpy(file, source, source_len);
    file[source_len] = '_';
    std::memcpy(file + source_len + 1, target, target_len);
    std::memcpy(file + source_len + 1 + target_len, ".cvo", 5);
    return open_by_file(handle, file);
}

}  // namespace
}  // namespace tarnwick::gls

using namespace tarnwick::gls;

extern "C" {

TARNWICK_API int gl_errno(const void *object) noexcept {
    if (object == nullptr) return 0;
    return get_error(const_cast<void *>(object));
}

// Returns 1 with a loaded object, 0 with a null handle when both specifiers name the same code
// set, and -1 with a sentinel in *handle on failure.
TARNWICK_API int gl_cv_load(gl_conv_t **handle, const char *target, const char *source,
                            const char *registry, const char *dir) noexcept {
    if (handle == nullptr) return -1;
    if (target == nullptr || source == nullptr) return fail_with(handle, kCvBadSpecifier);
    int err = 0;
    const std::uint16_t source_number = spec_to_codeset(&err, source, registry);
    const std::uint16_t target_number = spec_to_codeset(&err, target, registry);
    if (source_number == kNoCodeset || target_number == kNoCodeset) {
        return fail_with(handle, kCvBadSpecifier);
    }
    if (source_number == target_number) {
        *handle = nullptr;
        return 0;
    }
    // A null dir is taken as an empty directory text.
    const std::string_view dir_text = dir != nullptr ? dir : "";
    char file[kNamePathSize];
    // The size is checked first, so that conversion_file_name never writes past the array.
    if (conversion_file_name_size(dir_text.size()) > sizeof file ||
        conversion_file_name(&err, source_number, target_number, dir_text, std::span<char>(file)) !=
            0) {
        return fail_with(handle, kGlNotFound);
    }
    return open_by_file(handle, file) == 0 ? 1 : -1;
}

TARNWICK_API int gl_cv_open(gl_conv_t **handle, const char *target, const char *source) noexcept {
    if (handle == nullptr) return -1;
    char target_name[kNamePathSize];
    char source_name[kNamePathSize];
    // Extracts the code-set names, for example "UTF-8" from "en_US.UTF-8@euro". A specifier
    // without a dot is kCvBadSpecifier.
    if (lc_spec2cs_name(target, target_name, sizeof target_name) < 0 ||
        lc_spec2cs_name(source, source_name, sizeof source_name) < 0) {
        return fail_with(handle, kCvBadSpecifier);
    }
    // Names that differ only in ASCII case count as the same code set, so no conversion is needed.
    if (same_name(target_name, source_name)) {
        *handle = nullptr;
        return 0;
    }
    return open_by_names(handle, target_name, source_name) == 0 ? 1 : -1;
}

// Unlike gl_cv_open, this returns 0 on success and treats equal names as an error.
TARNWICK_API int gl_iconv_open(gl_conv_t **handle, const char *target,
                               const char *source) noexcept {
    if (handle == nullptr) return -1;
    return open_by_names(handle, target, source);
}

TARNWICK_API int gl_iconv_open1(gl_conv_t **handle, const char *file) noexcept {
    if (handle == nullptr) return -1;
    if (file == nullptr || file[0] == '\0') return fail_with(handle, kGlNotFound);
    return open_by_file(handle, file);
}

TARNWICK_API int gl_cv_unload(gl_conv_t *cv) noexcept {
    if (cv == nullptr) return -1;
    // free_conv leaves sentinels alone, so the handle of a failed open can be passed here too.
    free_conv(cv);
    return 0;
}

TARNWICK_API int gl_cv_mconv(gl_conv_t *cv, void *state, const char **in, int *inleft, char **out,
                             int *outspace, int *substituted) noexcept {
    return convert(cv, state, in, inleft, out, outspace, substituted);
}

TARNWICK_API int gl_miconv(gl_conv_t *cv, const char **in, int *inleft, char **out, int *outspace,
                           int *substituted) noexcept {
    // With no state, every call to a stateful conversion starts from the fresh state.
    return convert(cv, nullptr, in, inleft, out, outspace, substituted);
}

TARNWICK_API int gl_mconvlen(gl_conv_t *cv, void *state, const char **in, int *inleft,
                             int *outspace, int *substituted) noexcept {
    // Counting only: *outspace drops by the output length, and nothing is written.
    return convert(cv, state, in, inleft, nullptr, outspace, substituted);
}

TARNWICK_API float gl_iconv_expansion(const gl_conv_t *cv) noexcept {
    // A null handle means the code sets are the same, so the output is as long as the input.
    return cv == nullptr ? 1.0f : cv->expansion;
}

// For example, n = 10 with expansion 1.5 gives ceil(15.0) = 15. A null handle gives n unchanged,
// and any result at or above INT_MAX is clamped to it.
TARNWICK_API int gl_cv_outbuflen(const gl_conv_t *cv, int n) noexcept {
    if (n < 0) return -1;
    if (cv == nullptr) return n;
    // In double, so that the product of a 24-bit float and a 31-bit count is
    // exact before rounding up; the factor is finite and >= 0 (checked at
    // load).
    const double need = std::ceil(static_cast<double>(n) * static_cast<double>(cv->expansion));
    return need >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(need);
}

TARNWICK_API int gl_cv_sb_table(gl_conv_t *cv, unsigned char **table) noexcept {
    if (cv == nullptr || is_sentinel(cv)) return -1;
    if (table == nullptr) {
        set_error(cv, kGlBadArgument);
        return -1;
    }
    // The table exists only for single-byte pairs whose file flag is 0; otherwise the call
    // succeeds with a null table.
    if (cv->sb_table == nullptr) {
        *table = nullptr;
        return 0;
    }
    // The caller receives a 256-byte copy, so the object's own table cannot be changed through it.
    auto *copy = static_cast<unsigned char *>(alloc(256));
    if (copy == nullptr) {
        set_error(cv, kGlNoMemory);
        return -1;
    }
    std::memcpy(copy, cv->sb_table, 256);
    *table = copy;
    return 0;
}

// Copies the text after the first '.' up to a space, tab or '@'. For example,
// "de_DE.ISO8859-1@euro" gives "ISO8859-1" and returns 9. An empty name, or one of size bytes or
// more (leaving no room for the terminator), gives -1.
TARNWICK_API int lc_spec2cs_name(const char *spec, char *out, int size) noexcept {
    if (spec == nullptr || out == nullptr || size < 1) return -1;
    const char *dot = std::strchr(spec, '.');
    if (dot == nullptr) return -1;
    const char *start = dot + 1;
    const std::size_t len = std::strcspn(start, " \t@");
    if (len == 0 || len >= static_cast<std::size_t>(size)) return -1;
    std::memcpy(out, start, len);
    out[len] = '\0';
    return static_cast<int>(len);
}

}  // extern "C"
