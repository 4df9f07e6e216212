// C entry points of the locale specifier converters. Texts become string
// views bounded by the longest specifier, output buffers spans of their
// documented sizes.
#include <cstring>
#include <span>
#include <string_view>

#include "gls/registry.h"
#include "gls/specifier.h"
#include "gls/util.h"
#include "tarnwick/gls_names.h"

namespace {

namespace gls = tarnwick::gls;

// Each C header constant must equal the size computed here; sizes that grow with the directory
// length are checked at two lengths.
static_assert(GL_LC_SPEC_MAX == gls::kSpecMax);
static_assert(GL_LC_FNAME_SIZE(0) == gls::file_name_size(0));
static_assert(GL_LC_FNAME_SIZE(40) == gls::file_name_size(40));
static_assert(GL_LC_MSG_DNAME_SIZE == gls::kMessageDirSize);
static_assert(GL_LC_NORM_SIZE == gls::kNormalSize);
static_assert(GL_CV_FNAME_SIZE(0) == gls::conversion_file_name_size(0));
static_assert(GL_CV_FNAME_SIZE(40) == gls::conversion_file_name_size(40));
static_assert(GL_LC_LANGTERR_SIZE == gls::kLangTerrSize);
static_assert(GL_LC_CODESET_SIZE == gls::kCodesetTextSize);
static_assert(GL_LC_MODIFIER_SIZE == gls::kModifierSize);
static_assert(GL_LC_PIECES_SPEC_SIZE == gls::kPiecesSpecSize);
static_assert(GL_LC_SHORT_SIZE == gls::kShortSpecSize);
static_assert(GL_LC_LONG_SIZE == gls::kLongSpecSize);

// A specifier text, read no further than one byte past the longest accepted.
std::string_view spec_text(const char *spec) noexcept {
    // Reading one byte past kSpecMax lets over-long text be seen as too long without scanning the
    // rest of it.
    return {spec, ::strnlen(spec, gls::kSpecMax + 1)};
}

std::string_view dir_text(const char *dir) noexcept {
    // A null directory becomes empty, so no directory mark is written.
    return dir == nullptr ? std::string_view() : std::string_view(dir);
}

// Null specifier pointers are reported with the registry's bad-name error, not the not-a-specifier
// error.
int bad_spec(void *err) noexcept {
    gls::set_error(err, gls::kRegistryBadName);
    return -1;
}

}  // namespace

extern "C" {

TARNWICK_API uint16_t gl_lc_spec2cs_num(void *err, const char *spec,
                                        const char *registry) noexcept {
    // As in gl_cs_name2cs_num, a null specifier stores the error and returns kNoCodeset.
    if (spec == nullptr) {
        gls::set_error(err, gls::kRegistryBadName);
        return gls::kNoCodeset;
    }
    return gls::spec_to_codeset(err, spec_text(spec), registry);
}

TARNWICK_API int gl_lc_spec2lc_fname(void *err, const char *spec, char *out, const char *registry,
                                     const char *dir) noexcept {
    if (spec == nullptr) return bad_spec(err);
    const std::string_view prefix = dir_text(dir);
    // out must hold GL_LC_FNAME_SIZE of the directory's length, since the span is built with that
    // size.
    return gls::spec_to_file_name(err, spec_text(spec), registry, prefix,
                                  {out, gls::file_name_size(prefix.size())});
}

TARNWICK_API int gl_lc_spec2msg_dname(void *err, const char *spec, char *out, const char *registry,
                                      const char *) noexcept {
    if (spec == nullptr) return bad_spec(err);
    // The last argument is not used.
    return gls::spec_to_message_dir(err, spec_text(spec), registry, {out, gls::kMessageDirSize});
}

TARNWICK_API int gl_lc_spec2lc_norm(void *err, const char *spec, char *out,
                                    const char *registry) noexcept {
    if (spec == nullptr) return bad_spec(err);
    return gls::spec_to_normalised(err, spec_text(spec), registry, {out, gls::kNormalSize});
}

TARNWICK_API int gl_cs_nums2cv_fname(void *err, uint16_t source, uint16_t target, char *out,
                                     const char *dir) noexcept {
    const std::string_view prefix = dir_text(dir);
    // The conversion name also carries the directory mark, so the buffer size grows with the
    // prefix length.
    return gls::conversion_file_name(err, source, target, prefix,
                                     {out, gls::conversion_file_name_size(prefix.size())});
}

TARNWICK_API int gl_lc_fname2lc_pieces(void *err, const char *fname, char *lang_terr, char *codeset,
                                       char *modifier) noexcept {
    // split_file_name checks fname and the three buffers for null itself.
    return gls::split_file_name(err, fname, {lang_terr, gls::kLangTerrSize},
                                {codeset, gls::kCodesetTextSize}, {modifier, gls::kModifierSize});
}

TARNWICK_API int gl_lc_pieces2lc_spec(void *err, const char *lang_terr, const char *codeset,
                                      const char *modifier, char *out) noexcept {
    // lang_terr and codeset must be non-null; a null modifier means no modifier.
    return gls::join_pieces(err, lang_terr, codeset, modifier, {out, gls::kPiecesSpecSize});
}

TARNWICK_API int gl_is_lc_spec(void *err, const char *text) noexcept {
    // A null text stores the error, and -1 + 1 gives 0, the not-a-specifier answer.
    if (text == nullptr) return bad_spec(err) + 1;
    // Checked with a null registry.
    return gls::is_spec(err, spec_text(text), nullptr) ? 1 : 0;
}

TARNWICK_API int gl_lc_short2lc_long(void *err, const char *spec, char *out,
                                     const char *registry) noexcept {
    if (spec == nullptr) return bad_spec(err);
    return gls::short_to_long(err, spec_text(spec), registry, {out, gls::kLongSpecSize});
}

TARNWICK_API int gl_lc_spec2lc_short(void *err, const char *spec, char *out,
                                     const char *registry) noexcept {
    if (spec == nullptr) return bad_spec(err);
    return gls::spec_to_short(err, spec_text(spec), registry, {out, gls::kShortSpecSize});
}

TARNWICK_API int gl_lc_spec2category(void *err, const char *spec, int category, char *out,
                                     const char *registry) noexcept {
    if (spec == nullptr) return bad_spec(err);
    // One category's specifier is at most a short specifier, so the short buffer size is used.
    return gls::spec_to_category(err, spec_text(spec), category, registry,
                                 {out, gls::kShortSpecSize});
}

TARNWICK_API int gl_lc_fname2lc_spec(void *err, const char *path, char *out) noexcept {
    // The output is the pieces form ll_TT.number[@modifier], so the pieces buffer size is used.
    return gls::file_to_spec(err, path, {out, gls::kPiecesSpecSize});
}

}  // extern "C"
