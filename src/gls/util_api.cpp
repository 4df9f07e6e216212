// C entry points of the name caches, the file readers and the arithmetic
// helpers; each checks its pointers and calls tarnwick::gls::util. The
// external functions, the path search and the log have theirs beside their
// implementations (util_ext.cpp, util_path.cpp, util_log.cpp).
#include "gls/util.h"

namespace util = tarnwick::gls::util;

extern "C" {

// ---- Name caches ----

TARNWICK_API int _gl_cache_mb_string(gl_locale_t *loc, gl_mb_cache_t **cache, const char *name,
                                     int value) noexcept {
    // cache_add gives false when cache or name is null or an allocation fails, and the C side
    // turns that into -1; a null locale is allowed and folds by the built-in rules.
    return util::cache_add(loc, cache, name, value) ? 0 : -1;
}

TARNWICK_API int _gl_cache_wc_string(gl_locale_t *loc, gl_wc_cache_t **cache,
                                     const gl_wchar_t *name, int value) noexcept {
    return util::cache_add(loc, cache, name, value) ? 0 : -1;
}

TARNWICK_API int _gl_validate_mb_string(gl_locale_t *loc, const gl_mb_cache_t *cache,
                                        const char *text, int *value) noexcept {
    // Returns the length of the shortest cached name that starts text, storing its value through
    // value when that is non-null; returns 0 when only the cached empty name applies, and -1 when
    // nothing matches or cache or text is null.
    return util::cache_match(loc, cache, text, value);
}

TARNWICK_API int _gl_validate_wc_string(gl_locale_t *loc, const gl_wc_cache_t *cache,
                                        const gl_wchar_t *text, int *value) noexcept {
    return util::cache_match(loc, cache, text, value);
}

TARNWICK_API void _gl_free_mb_cache(gl_mb_cache_t **cache) noexcept {
    util::cache_free(cache);
}

TARNWICK_API void _gl_free_wc_cache(gl_wc_cache_t **cache) noexcept {
    util::cache_free(cache);
}

// ---- Readers ----

TARNWICK_API int _gl_skip_whitespace(FILE *stream) noexcept {
    // A null stream reads as end of file; otherwise the result is the first non-space character,
    // left unread in the stream.
    return stream != nullptr ? util::skip_whitespace(stream) : EOF;
}

TARNWICK_API int _gl_get_int(FILE *stream) noexcept {
    // A null stream reads as 0, the same value read_int gives when no digit follows the
    // whitespace.
    return stream != nullptr ? util::read_int(stream) : 0;
}

TARNWICK_API double _gl_get_dbl(FILE *stream) noexcept {
    return stream != nullptr ? util::read_double(stream) : 0.0;
}

TARNWICK_API int _gl_get_hex(FILE *stream, int n, uint32_t *value) noexcept {
    if (stream == nullptr || value == nullptr) return -1;
    return util::read_hex(stream, n, value) ? 0 : -1;
}

TARNWICK_API int _gl_get_hex_digit(FILE *stream) noexcept {
    return stream != nullptr ? util::read_hex_digit(stream) : -1;
}

TARNWICK_API int _gl_get_hex_byte(FILE *stream) noexcept {
    return stream != nullptr ? util::read_hex_byte(stream) : -1;
}

TARNWICK_API int _gl_get_str(FILE *stream, char *buf, int size) noexcept {
    return stream != nullptr ? util::read_word(stream, buf, size) : -1;
}

// ---- Arithmetic ----

TARNWICK_API int _gl_digits(int value, int base) noexcept {
    // The magnitude in unsigned arithmetic: INT_MIN has no positive int.
    auto magnitude = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic maps INT_MIN to 2147483648u. Likewise -255 becomes 255,
    // which has 3 digits in base 10 and 2 in base 16.
    if (value < 0) magnitude = 0u - magnitude;
    return util::count_digits(magnitude, base);
}

TARNWICK_API int _gl_udigits(uint32_t value, int base) noexcept {
    return util::count_digits(value, base);
}

TARNWICK_API int _gl_ipow(int base, int exponent) noexcept {
    return util::int_power(base, exponent);
}

TARNWICK_API double _gl_fpow(double base, int exponent) noexcept {
    return util::float_power(base, exponent);
}

}  // extern "C"
