// Collation of a locale object (tarnwick/gls_coll.h): table-driven
// comparison and sort keys, the Thai mode, and code-order comparison.
//
// Vocabulary:
//   unit     what one step of a pass reads from a string: a character, or a
//            collating element (its characters taken together), with its
//            row and the code used by the 0x8000 rule (an element's first
//            character). A character without a row ends the string's reading
//            in the direction of the pass;
//   weight   a row's 16-bit value in one pass (CollateData::weights): low
//            14 bits the value compared, 0 end, 1 ignored; kCollExpansionRef
//            an expansion reference; kCollByCode equal values ordered by code;
//   key      digits of base 254 stored plus 2 (bytes 0 and 1 only separate
//            passes and end the key).
// Comparison reads units lazily, so a first-pass difference near the start
// costs only the units before it; the rest of a multibyte string is still
// checked for bytes that are no character. Up to kLocalUnits units per string
// live on the stack; longer strings allocate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gls/locale.h"
#include "tarnwick/gls_coll.h"

namespace tarnwick::gls::coll {

enum Code : int {
    kBadChar = GL_CO_E_BADCHAR,
    kNullString = GL_CO_E_NULLSTR,
    kNoMemory = GL_CO_E_NOMEM,
    kBadIndex = GL_CO_E_BADINDEX,
    kBadLength = GL_CO_E_BADLEN,
    kMixedForms = GL_CO_E_MIXED,
};

inline constexpr std::size_t kLocalUnits = 128;

// How a string reaches the comparison: wide values, or multibyte bytes of
// the locale's code set; len in characters or bytes, -1 for terminated.
struct Input {
    const gl_wchar_t *wide;
    const char *mb;
    long len;
    static Input of_wide(const gl_wchar_t *s, long len) noexcept { return {s, nullptr, len}; }
    static Input of_mb(const char *s, long len) noexcept { return {nullptr, s, len}; }
};

// Feature sets of the comparison variants (kLocColl* bits of locale.h).
inline constexpr unsigned kFeatureBackward = kLocCollBackward;
inline constexpr unsigned kFeatureExpansions = kLocCollExpansions;
inline constexpr unsigned kFeatureElements = kLocCollElements;
inline constexpr unsigned kAllFeatures = kFeatureBackward | kFeatureExpansions | kFeatureElements;

// Features of a locale's table-mode collation, from its data.
unsigned features_of(const gl_locale &loc) noexcept;

// Table-mode comparison (code order when COLLATE is not in table mode; the
// Thai mode is the caller's). Stores errors in loc.error and answers 0 then.
int compare(gl_locale &loc, const Input &a, const Input &b) noexcept;
// True when a single-byte variant compiled for the features allowed serves
// loc: table mode, single-byte, no other features.
bool single_byte_fits(const gl_locale &loc, unsigned allowed) noexcept;
// compare() of single-byte strings where single_byte_fits().
int compare_single_byte(gl_locale &loc, const char *a, long alen, const char *b,
                        long blen) noexcept;
// Comparison by character value of at most max_chars characters (-1: all;
// the rest of a multibyte string is then checked for bytes that are no
// character).
int compare_code_order(gl_locale &loc, const Input &a, const Input &b, long max_chars) noexcept;

// Sort key of a string into out (size bytes at most); the whole key's length
// without its final 0, or -1 with the error in loc.error.
long transform(gl_locale &loc, unsigned char *out, long size, const Input &s) noexcept;

// The Thai mode: comparison of two terminated TIS-620 strings, and the key.
int thai_compare(const unsigned char *a, const unsigned char *b) noexcept;
long thai_transform(const unsigned char *s, std::size_t n, unsigned char *out,
                    long size) noexcept;

// Entry of the comparison a locale uses, in the form of the _zdx_ twins.
using CompareFn = int (*)(gl_locale_t *, const char *, int, const char *, int);
CompareFn chosen_compare(const gl_locale &loc) noexcept;

// Key digits (1..5) for values up to max_value.
int key_digits(std::uint64_t max_value) noexcept;

}  // namespace tarnwick::gls::coll
