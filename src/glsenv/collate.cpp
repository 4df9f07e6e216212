// CHAR comparison under a locale's collation: blank-padded fields compared
// without their trailing blanks, in the thread's scratch area.
#include <cstring>

#include "gls/locale.h"
#include "gls/mb.h"
#include "glsenv/glsenv.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_coll.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/primitives.h"

namespace tarnwick::glsenv {
namespace {

// Reduces any collator result to -1, 0 or 1, so 37 becomes 1.
int sign_of(int r) noexcept {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The library's number for an engine failure of a comparison.
int comparison_error(int code) noexcept {
    // Only running out of memory is told apart; every other engine code is reported as a bad
    // character.
    return code == GL_CO_E_NOMEM ? TW_E_GLS_NOMEM : TW_E_BADCHAR;
}

// Fields without their trailing blanks are compared; an empty one first.
int empty_order(int alen, int blen) noexcept {
    // Called once either trimmed length is 0: both empty gives 0, a alone empty gives -1,
    // otherwise b is the empty one and a sorts after it.
    if (alen == 0) return blen == 0 ? 0 : -1;
    return 1;
}

int compare_multibyte(gl_locale *loc, const char *a, int alen, const char *b, int blen,
                      int &error) noexcept {
    // A negative result is taken as an engine failure, whose code is left in loc->error.
    alen = _zdx_gl_mbsntsbytes(loc, a, alen);
    blen = _zdx_gl_mbsntsbytes(loc, b, blen);
    if (alen < 0 || blen < 0) {
        error = comparison_error(loc->error);
        return 0;
    }
    if (alen == 0 || blen == 0) return empty_order(alen, blen);
    // At most one wide character per byte, and a terminator each.
    const std::size_t a_chars = static_cast<std::size_t>(alen) + 1;
    const std::size_t b_chars = static_cast<std::size_t>(blen) + 1;
    // One block holds both wide strings: alen 3 and blen 5 need 4 + 6 wide characters.
    char *area = scratch_area((a_chars + b_chars) * sizeof(gl_wchar_t));
    if (area == nullptr) {
        error = TW_E_OUTOFMEM;
        return 0;
    }
    auto *wa = reinterpret_cast<gl_wchar_t *>(area);
    gl_wchar_t *wb = wa + a_chars;
    const int na = _zdx_gl_im_mbfstowcfs(loc, wa, a, alen, alen);
    // The second conversion is skipped after a failure, so loc->error keeps the first failure's
    // code.
    const int nb = na < 0 ? -1 : _zdx_gl_im_mbfstowcfs(loc, wb, b, blen, blen);
    if (na < 0 || nb < 0) {
        error = comparison_error(loc->error);
        return 0;
    }
    // The collator reports failure only through loc->error, so a value left over from earlier
    // would look like a failure here.
    loc->error = 0;
    const int r = _zdx_gl_full_wcscoll(loc, wa, na, wb, nb);
    if (loc->error != 0) {
        error = comparison_error(loc->error);
        return 0;
    }
    return sign_of(r);
}

int compare_single_byte(gl_locale *loc, const char *a, int alen, const char *b, int blen,
                        int &error) noexcept {
    alen = zdx_byleng(a, alen);
    blen = zdx_byleng(b, blen);
    if (alen == 0 || blen == 0) return empty_order(alen, blen);
    // Both trimmed copies and their terminators, since _gl_im_mbscoll reads NUL-terminated
    // strings.
    char *area = scratch_area(static_cast<std::size_t>(alen) + static_cast<std::size_t>(blen) + 2);
    if (area == nullptr) {
        error = TW_E_OUTOFMEM;
        return 0;
    }
    char *sa = area;
    char *sb = area + alen + 1;
    std::memcpy(sa, a, static_cast<std::size_t>(alen));
    sa[alen] = '\0';
    std::memcpy(sb, b, static_cast<std::size_t>(blen));
    sb[blen] = '\0';
    loc->error = 0;
    const int r = _gl_im_mbscoll(loc, sa, sb);
    if (loc->error != 0) {
        error = comparison_error(loc->error);
        return 0;
    }
    return sign_of(r);
}

}  // namespace

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

// Returns -1, 0 or 1; on failure it returns 0 and sets *err when err is given. Null fields compare
// equal and negative lengths count as 0.
TARNWICK_API int osglsbycmpr(gl_locale_t *loc, const char *a, int alen, const char *b, int blen,
                             int *err) noexcept {
    if (a == nullptr || b == nullptr) return 0;
    if (alen < 0) alen = 0;
    if (blen < 0) blen = 0;
    if (loc == nullptr) loc = gl_get_default_locale();
    // Code-set order: the plain CHAR comparison.
    const tarnwick::gls::CollateData &coll = *loc->collate;
    // A null collation, or a table with no rows, means plain code-set order.
    const bool code_order = coll.mode == tarnwick::gls::kCollNull ||
                            (coll.mode == tarnwick::gls::kCollTable && coll.rows == nullptr);
    if (code_order) return charcmp(a, alen, b, blen);
    const bool a_blank = zdx_byleng(a, alen) == 0;
    const bool b_blank = zdx_byleng(b, blen) == 0;
    if (a_blank && b_blank) return 0;
    // A field that starts with NUL sorts before any other, and two such fields are equal.
    const bool a_nul = alen > 0 && a[0] == '\0';
    const bool b_nul = blen > 0 && b[0] == '\0';
    if (a_nul || b_nul) return a_nul == b_nul ? 0 : (a_nul ? -1 : 1);
    int error = 0;
    const int r = tarnwick::gls::mb::single_byte(*loc)
                      ? compare_single_byte(loc, a, alen, b, blen, error)
                      : compare_multibyte(loc, a, alen, b, blen, error);
    if (error != 0) {
        if (err != nullptr) *err = error;
        return 0;
    }
    return r;
}

}  // extern "C"
