// The legacy DBNLS mode: the platform's own locales set from LC_COLLATE,
// LC_CTYPE, LC_MONETARY, LC_NUMERIC and LC_TIME, and CHAR comparison with the
// platform's strcoll.
//
// The platform's locale is process-wide and setlocale is not safe against
// concurrent use; like the class tables it reloads, it is set up before
// threads share the library.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "base/tcb.h"
#include "glsenv/glsenv.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/primitives.h"

namespace tarnwick::glsenv {
namespace {

// The scratch area grows in multiples of this: a request for 300 bytes takes 3 steps, i.e. 384
// bytes.
constexpr int kScratchStep = 128;

// Pairs the engine's category with the platform's, the variable and index idx_ggetenv reads it by,
// and the code returned when setting it fails.
struct NlsCategory {
    int gl_category;
    int platform;
    const char *variable;
    int index;
    int error;
};
// In the order DBNLS mode sets them.
constexpr NlsCategory kNlsCategories[] = {
    {GL_LC_COLLATE, LC_COLLATE, "LC_COLLATE", TW_IDX_LC_COLLATE, TW_E_NLS_COLLATE},
    {GL_LC_CTYPE, LC_CTYPE, "LC_CTYPE", TW_IDX_LC_CTYPE, TW_E_NLS_CTYPE},
    {GL_LC_MONETARY, LC_MONETARY, "LC_MONETARY", TW_IDX_LC_MONETARY, TW_E_NLS_MONETARY},
    {GL_LC_NUMERIC, LC_NUMERIC, "LC_NUMERIC", TW_IDX_LC_NUMERIC, TW_E_NLS_NUMERIC},
    {GL_LC_TIME, LC_TIME, "LC_TIME", TW_IDX_LC_TIME, TW_E_NLS_TIME},
};

// Only the five categories of kNlsCategories are found; any other, such as messages, gives null.
const NlsCategory *find_category(int gl_category) noexcept {
    for (const NlsCategory &c : kNlsCategories) {
        if (c.gl_category == gl_category) return &c;
    }
    return nullptr;
}

// A length of zero or less gives 0 without calling zdx_byleng.
int trimmed(const char *field, int len) noexcept {
    return len > 0 ? zdx_byleng(field, len) : 0;
}

// strcoll of two fields without their trailing blanks.
int platform_compare(const char *a, const char *b, int len, int *err) noexcept {
    const int alen = trimmed(a, len);
    const int blen = trimmed(b, len);
    // One area holds both copies and their two NULs. It is the block's reused scratch, so nothing
    // is freed here.
    char *area = scratch_area(static_cast<std::size_t>(alen) + static_cast<std::size_t>(blen) + 2);
    if (area == nullptr) {
        if (err != nullptr) *err = TW_E_OUTOFMEM;
        // Without memory the fields compare as equal (0), and *err is set only when err is given.
        return 0;
    }
    char *sa = area;
    char *sb = area + alen + 1;
    std::memcpy(sa, a, static_cast<std::size_t>(alen));
    sa[alen] = '\0';
    std::memcpy(sb, b, static_cast<std::size_t>(blen));
    sb[blen] = '\0';
    const int r = std::strcoll(sa, sb);
    // strcoll's sign is cut to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

// Uses the block from CheckOsInit, else the current one, and returns null when there is neither.
// The area only grows, and its contents are not kept across calls.
char *scratch_area(std::size_t size) noexcept {
    ostcb *block = CheckOsInit();
    if (block == nullptr) block = base::current_ostcb();
    if (block == nullptr) return nullptr;
    if (static_cast<std::size_t>(block->scratch_size) < size) {
        const std::size_t steps = (size + kScratchStep - 1) / kScratchStep;
        const std::size_t grown = steps * kScratchStep;
        // scratch_size is an int, so a size beyond INT32_MAX is refused rather than truncated.
        if (grown > static_cast<std::size_t>(INT32_MAX)) return nullptr;
        auto *area = static_cast<char *>(std::realloc(block->scratch, grown));
        if (area == nullptr) return nullptr;
        block->scratch = area;
        block->scratch_size = static_cast<int>(grown);
    }
    return block->scratch;
}

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

// Only the exact texts "1" and "2" select a mode; anything else, or no variable, gives 0.
TARNWICK_API int DBNLSset(void) noexcept {
    const char *value = idx_ggetenv("DBNLS", TW_IDX_DBNLS);
    if (value == nullptr) return 0;
    if (std::strcmp(value, "1") == 0) return 1;
    if (std::strcmp(value, "2") == 0) return 2;
    return 0;
}

TARNWICK_API int _setallocale(void) noexcept {
    return std::setlocale(LC_ALL, "") != nullptr ? 0 : -1;
}

// A null name becomes "", which takes the category from the environment. CTYPE goes through
// rldnlsctype and returns its result. Other categories return 0 or their own error code.
TARNWICK_API int _setnlslocale(int category, const char *name) noexcept {
    const NlsCategory *c = find_category(category);
    if (c == nullptr) return -1;
    if (c->platform == LC_CTYPE) {
        // The library's class tables follow the platform's classes.
        return rldnlsctype(name != nullptr ? name : "");
    }
    return std::setlocale(c->platform, name != nullptr ? name : "") != nullptr ? 0 : c->error;
}

TARNWICK_API int _osetcollate(const char *name) noexcept {
    // The platform's collation is used only in DBNLS mode.
    if (DBNLSset() == 0) return 0;
    return _setnlslocale(GL_LC_COLLATE, name);
}

// Any mode other than 1 or 2 sets everything from the environment and returns 0, ignoring failure.
// Otherwise it stops at the first category that fails and returns that category's code; the
// categories already set stay set, and kNlsActive stays clear.
TARNWICK_API int _nlsinit_be(int mode) noexcept {
    if (mode != 1 && mode != 2) {
        (void)_setallocale();
        return 0;
    }
    for (const NlsCategory &c : kNlsCategories) {
        const int rc = _setnlslocale(c.gl_category, idx_ggetenv(c.variable, c.index));
        if (rc != 0) return c.error;
    }
    ostcb *block = CheckOsInit();
    if (block == nullptr) block = tarnwick::base::current_ostcb();
    if (block != nullptr) block->nls_flags |= tarnwick::base::kNlsActive;
    // On success it returns the mode itself, not 0.
    return mode;
}

TARNWICK_API int _nlsinit(void) noexcept {
    return _nlsinit_be(DBNLSset());
}

// A null field compares as equal (0).
TARNWICK_API int _oncharcmp(const char *a, const char *b, int len, int *err) noexcept {
    if (a == nullptr || b == nullptr) return 0;
    return platform_compare(a, b, len, err);
}

// Without kNlsActive on the current block, the fields are compared with charcmp over len bytes,
// and a non-positive len compares as equal.
TARNWICK_API int nlsbycmpr(const char *a, const char *b, int len, int *err) noexcept {
    if (a == nullptr || b == nullptr) return 0;
    ostcb *block = tarnwick::base::current_ostcb();
    if (block == nullptr || (block->nls_flags & tarnwick::base::kNlsActive) == 0) {
        return len > 0 ? charcmp(a, len, b, len) : 0;
    }
    return platform_compare(a, b, len, err);
}

}  // extern "C"
