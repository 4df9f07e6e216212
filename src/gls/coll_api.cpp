// C entry points of collation (tarnwick/gls_coll.h): argument checks, the
// choice between table mode and the Thai mode, and the single-byte variants.
#include <climits>
#include <cstring>

#include "gls/coll.h"
#include "gls/mb.h"

namespace tarnwick::gls::coll {
namespace {

using mb::fail;
using mb::locale_of;

// Thai mode is a property of the locale's COLLATE data, not of the entry point. Only the functions
// below that call it switch between the Thai rules and table mode.
bool thai_mode(const gl_locale &loc) noexcept {
    return loc.collate->mode == kCollThai;
}

using mb::check_pair;

// The shared argument checks report the same numbers as collation's own.
static_assert(GL_CO_E_NULLSTR == GL_MB_E_NULLSTR && GL_CO_E_BADLEN == GL_MB_E_BADLEN &&
              GL_CO_E_MIXED == GL_MB_E_MIXED);

// Both strings are checked as terminated (length -1), for the entry points that take no lengths.
bool check_both(gl_locale &loc, const void *a, const void *b) noexcept {
    return check_pair(loc, a, -1, b, -1);
}

// A string as terminated TIS-620 bytes for the Thai rules: kept in place when
// it already is one, else copied (a counted string up to its length or its
// first zero byte; wide values must be bytes).
class ThaiBytes {
  public:
    // data_ starts at the 512-byte local_ buffer, so a short string needs no allocation.
    ThaiBytes() noexcept = default;
    // owned_ becomes true only after alloc succeeds, so release never sees local_ or a caller's
    // string.
    ~ThaiBytes() {
        if (owned_) release(data_);
    }
    ThaiBytes(const ThaiBytes &) = delete;
    ThaiBytes &operator=(const ThaiBytes &) = delete;

    // 0 or the error code.
    int from(const Input &in) noexcept {
        // A terminated multibyte string is already terminated bytes, so it is used in place
        // without a copy. The const_cast is needed because data_ is non-const, but this path never
        // writes through it.
        if (in.wide == nullptr && in.len < 0) {
            data_ = const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(in.mb));
            size_ = std::strlen(in.mb);
            return 0;
        }
        std::size_t n = 0;
        if (in.wide != nullptr) {
            // A terminated wide string is read up to its 0. A counted one is read up to len, or to
            // an earlier zero value (next line). Any value above 0xFF cannot be one TIS-620 byte,
            // so it fails with kBadChar. For example, {0xE0, 0xA1} with len 5 and a zero at index
            // 2 gives n = 2.
            while (in.len < 0 ? in.wide[n] != 0 : n < static_cast<std::size_t>(in.len)) {
                if (in.wide[n] == 0) break;
                if (in.wide[n] > 0xFF) return kBadChar;
                ++n;
            }
        } else {
            // A counted multibyte string stops at its first zero byte within len. For example,
            // "ab\0cd" with len 5 gives n = 2, and with no zero byte n = len.
            const void *zero = std::memchr(in.mb, 0, static_cast<std::size_t>(in.len));
            n = zero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(zero) - in.mb)
                                : static_cast<std::size_t>(in.len);
        }
        // The copy needs n + 1 bytes for its terminator, so local_ holds at most 511 characters.
        // At n = 512 the copy is allocated.
        if (n >= sizeof local_) {
            data_ = static_cast<unsigned char *>(alloc(n + 1));
            if (data_ == nullptr) {
                // On failure data_ points back at local_ and owned_ stays false, so data() and the
                // destructor still see valid storage.
                data_ = local_;
                return kNoMemory;
            }
            owned_ = true;
        }
        // Wide values are narrowed here; the loop above has already rejected values above 0xFF.
        for (std::size_t i = 0; i < n; ++i) {
            data_[i] = in.wide != nullptr ? static_cast<unsigned char>(in.wide[i])
                                          : static_cast<unsigned char>(in.mb[i]);
        }
        // thai_compare reads until a 0 byte, so every copy is terminated even when the input was
        // counted.
        data_[n] = 0;
        size_ = n;
        return 0;
    }
    const unsigned char *data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

  private:
    unsigned char local_[512];
    unsigned char *data_ = local_;
    std::size_t size_ = 0;
    bool owned_ = false;
};

// b is converted only if a succeeded, so the error stored is always the first one. As in
// compare(), the answer on error is 0, which the caller cannot tell from "equal" without checking
// loc.error.
int thai_collate(gl_locale &loc, const Input &a, const Input &b) noexcept {
    ThaiBytes ta;
    ThaiBytes tb;
    int error = ta.from(a);
    if (error == 0) error = tb.from(b);
    if (error != 0) {
        fail(loc, error);
        return 0;
    }
    return thai_compare(ta.data(), tb.data());
}

int collate(gl_locale &loc, const Input &a, const Input &b) noexcept {
    return thai_mode(loc) ? thai_collate(loc, a, b) : compare(loc, a, b);
}

int collate_mb(gl_locale_t *loc, const char *a, int alen, const char *b, int blen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, a, alen, b, blen)) return 0;
    return collate(l, Input::of_mb(a, alen), Input::of_mb(b, blen));
}

// kAllowed is the feature set this variant was compiled for. If the locale is not single-byte
// table mode or needs other features, the call falls back to the general path (Thai or table). A
// variant used with the wrong locale therefore still compares.
template <unsigned kAllowed>
int collate_single_byte(gl_locale_t *loc, const char *a, int alen, const char *b,
                        int blen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, a, alen, b, blen)) return 0;
    if (!single_byte_fits(l, kAllowed)) return collate(l, Input::of_mb(a, alen), Input::of_mb(b, blen));
    return compare_single_byte(l, a, alen, b, blen);
}

// out may be null only when size is 0, which asks for the key's length without storing it. A
// negative size fails with kBadLength.
int transform_api(gl_locale_t *loc, unsigned char *out, const Input &s, int size) noexcept {
    gl_locale &l = locale_of(loc);
    if ((s.wide == nullptr && s.mb == nullptr) || (out == nullptr && size > 0)) {
        fail(l, kNullString);
        return -1;
    }
    if (size < 0) {
        fail(l, kBadLength);
        return -1;
    }
    long n;
    // Thai keys need terminated bytes, so wide or counted input is first converted through
    // ThaiBytes. thai_transform is given the copy's length.
    if (thai_mode(l)) {
        ThaiBytes t;
        if (const int error = t.from(s); error != 0) {
            fail(l, error);
            return -1;
        }
        n = thai_transform(t.data(), t.size(), out, size);
    } else {
        n = transform(l, out, size, s);
    }
    // The key length is a long but the C API returns int, so long keys are clamped to INT_MAX. The
    // -1 error answer passes through unchanged.
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The lengths are passed again as int for check_pair, which checks whichever pointer is set. Input
// alone does not tell check_pair the caller's int lengths.
int code_order(gl_locale_t *loc, const Input &a, const Input &b, int alen, int blen, long max_chars) noexcept {
    gl_locale &l = locale_of(loc);
    const void *pa = a.wide != nullptr ? static_cast<const void *>(a.wide) : a.mb;
    const void *pb = b.wide != nullptr ? static_cast<const void *>(b.wide) : b.mb;
    if (!check_pair(l, pa, alen, pb, blen)) return 0;
    return compare_code_order(l, a, b, max_chars);
}

}  // namespace

// Picks the entry point equal in result to collating under loc. Thai mode is tested first;
// multibyte or non-table locales get the general variant. A feature set of 0 fits the backward
// variant. Sets that combine backward with other features reach the default, so backward plus
// expansions yields _zdx_gl_im_mbfscoll.
CompareFn chosen_compare(const gl_locale &loc) noexcept {
    if (thai_mode(loc)) return _zdx_gl_thaismoncoll;
    if (!mb::single_byte(loc) || loc.collate->mode != kCollTable) return _zdx_gl_im_mbfscoll;
    switch (features_of(loc)) {
        case 0:
        case kFeatureBackward:
            return _zdx_gl_is_mbfscoll_back;
        case kFeatureExpansions:
            return _zdx_gl_is_mbfscoll_exp;
        case kFeatureElements:
            return _zdx_gl_is_mbfscoll_elem;
        case kFeatureExpansions | kFeatureElements:
            return _zdx_gl_is_mbfscoll_exp_elem;
        default:
            return _zdx_gl_im_mbfscoll;
    }
}

}  // namespace tarnwick::gls::coll

using namespace tarnwick::gls;
using namespace tarnwick::gls::coll;

extern "C" {

// ---- Comparison ----------------------------------------------------------------------

TARNWICK_API int gl_full_wcscoll(gl_locale_t *loc, const gl_wchar_t *a,
                                 const gl_wchar_t *b) noexcept {
    gl_locale &l = mb::locale_of(loc);
    if (!check_both(l, a, b)) return 0;
    // Terminated wide strings go through the same Thai/table choice as the counted forms.
    return collate(l, Input::of_wide(a, -1), Input::of_wide(b, -1));
}

TARNWICK_API int _zdx_gl_full_wcscoll(gl_locale_t *loc, const gl_wchar_t *a, int alen,
                                      const gl_wchar_t *b, int blen) noexcept {
    gl_locale &l = mb::locale_of(loc);
    if (!check_pair(l, a, alen, b, blen)) return 0;
    // Counted wide strings; the lengths count characters.
    return collate(l, Input::of_wide(a, alen), Input::of_wide(b, blen));
}

TARNWICK_API int _gl_im_mbscoll(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return collate_mb(loc, a, -1, b, -1);
}

TARNWICK_API int _zdx_gl_im_mbfscoll(gl_locale_t *loc, const char *a, int alen, const char *b,
                                     int blen) noexcept {
    return collate_mb(loc, a, alen, b, blen);
}

// Each terminated single-byte variant is its counted twin with both lengths -1.
TARNWICK_API int _gl_is_mbscoll_back(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return collate_single_byte<kFeatureBackward>(loc, a, -1, b, -1);
}
TARNWICK_API int _gl_is_mbscoll_exp(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return collate_single_byte<kFeatureExpansions>(loc, a, -1, b, -1);
}
TARNWICK_API int _gl_is_mbscoll_elem(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return collate_single_byte<kFeatureElements>(loc, a, -1, b, -1);
}
TARNWICK_API int _gl_is_mbscoll_exp_elem(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return collate_single_byte<kFeatureExpansions | kFeatureElements>(loc, a, -1, b, -1);
}
TARNWICK_API int _zdx_gl_is_mbfscoll_back(gl_locale_t *loc, const char *a, int alen, const char *b,
                                          int blen) noexcept {
    return collate_single_byte<kFeatureBackward>(loc, a, alen, b, blen);
}
TARNWICK_API int _zdx_gl_is_mbfscoll_exp(gl_locale_t *loc, const char *a, int alen, const char *b,
                                         int blen) noexcept {
    return collate_single_byte<kFeatureExpansions>(loc, a, alen, b, blen);
}
TARNWICK_API int _zdx_gl_is_mbfscoll_elem(gl_locale_t *loc, const char *a, int alen, const char *b,
                                          int blen) noexcept {
    return collate_single_byte<kFeatureElements>(loc, a, alen, b, blen);
}
TARNWICK_API int _zdx_gl_is_mbfscoll_exp_elem(gl_locale_t *loc, const char *a, int alen,
                                              const char *b, int blen) noexcept {
    return collate_single_byte<kFeatureExpansions | kFeatureElements>(loc, a, alen, b, blen);
}

// ---- Keys ------------------------------------------------------------------------------

TARNWICK_API int gl_wcsxfrm(gl_locale_t *loc, unsigned char *out, const gl_wchar_t *s,
                            int size) noexcept {
    return transform_api(loc, out, Input::of_wide(s, -1), size);
}

TARNWICK_API int gl_full_mbsxfrm(gl_locale_t *loc, unsigned char *out, const char *s,
                                 int size) noexcept {
    return transform_api(loc, out, Input::of_mb(s, -1), size);
}

// ---- Thai mode ---------------------------------------------------------------------------

TARNWICK_API int _zdx_gl_thaismoncoll(gl_locale_t *loc, const char *a, int alen, const char *b,
                                      int blen) noexcept {
    gl_locale &l = mb::locale_of(loc);
    if (!check_pair(l, a, alen, b, blen)) return 0;
    // Thai rules are applied whatever the locale's COLLATE mode, unlike collate().
    return thai_collate(l, Input::of_mb(a, alen), Input::of_mb(b, blen));
}

TARNWICK_API int _gl_thaismocoll(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return _zdx_gl_thaismoncoll(loc, a, -1, b, -1);
}

TARNWICK_API int _gl_thaismoxfrm(gl_locale_t *loc, unsigned char *out, const char *s,
                                 int size) noexcept {
    gl_locale &l = mb::locale_of(loc);
    // The string goes to thai_transform in place, measured by strlen. No conversion or locale-mode
    // check is done here.
    if (s == nullptr || (out == nullptr && size > 0)) {
        mb::fail(l, kNullString);
        return -1;
    }
    if (size < 0) {
        mb::fail(l, kBadLength);
        return -1;
    }
    const long n = thai_transform(reinterpret_cast<const unsigned char *>(s), std::strlen(s), out,
                                  size);
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// ---- Code order ------------------------------------------------------------------------------

TARNWICK_API int gl_wcscmp(gl_locale_t *loc, const gl_wchar_t *a, const gl_wchar_t *b) noexcept {
    // Code order never consults the collation tables, only character values.
    return code_order(loc, Input::of_wide(a, -1), Input::of_wide(b, -1), -1, -1, -1);
}

TARNWICK_API int _zdx_gl_wcfscmp(gl_locale_t *loc, const gl_wchar_t *a, int alen,
                                 const gl_wchar_t *b, int blen) noexcept {
    return code_order(loc, Input::of_wide(a, alen), Input::of_wide(b, blen), alen, blen, -1);
}

TARNWICK_API int gl_wcsncmp(gl_locale_t *loc, const gl_wchar_t *a, const gl_wchar_t *b,
                            int n) noexcept {
    // A negative count is refused with kBadIndex and answers 0. A count of 0 compares at most zero
    // characters.
    if (n < 0) {
        mb::fail(mb::locale_of(loc), kBadIndex);
        return 0;
    }
    return code_order(loc, Input::of_wide(a, -1), Input::of_wide(b, -1), -1, -1, n);
}

TARNWICK_API int gl_full_mbscmp(gl_locale_t *loc, const char *a, const char *b) noexcept {
    return code_order(loc, Input::of_mb(a, -1), Input::of_mb(b, -1), -1, -1, -1);
}

// Same rule as gl_wcsncmp, but n counts multibyte characters rather than bytes.
TARNWICK_API int gl_full_mbsncmp(gl_locale_t *loc, const char *a, const char *b, int n) noexcept {
    if (n < 0) {
        mb::fail(mb::locale_of(loc), kBadIndex);
        return 0;
    }
    return code_order(loc, Input::of_mb(a, -1), Input::of_mb(b, -1), -1, -1, n);
}

TARNWICK_API int _zdx_gl_mbscmp(gl_locale_t *loc, const char *a, int alen, const char *b,
                                int blen) noexcept {
    // Counted multibyte strings compared in full; the lengths are in bytes.
    return code_order(loc, Input::of_mb(a, alen), Input::of_mb(b, blen), alen, blen, -1);
}

}  // extern "C"
