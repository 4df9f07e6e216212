// Doubles as text: the FLOAT display path, _gftoasc, _gnftoasc and the
// locale-formatted writer. Exponent notation is produced with
// std::to_chars, which writes exactly what printf's "%.*e" writes in the
// C locale, so the text never depends on the process's own locale and its
// length is known before anything reaches the caller's buffer.
#include "tarnwick/floattext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/tcb.h"
#include "tarnwick/value.h"
#include "types/floattext.h"
#include "types/money_conventions.h"
#include "types/money_text.h"

extern "C" {

TARNWICK_API int dbfltprec = 16;
TARNWICK_API int dbsmfltprec = -1;

}  // extern "C"

namespace tarnwick::types {
namespace {

constexpr double kDecimalLow = 1e-130;
constexpr double kDecimalHigh = 1e+124;
// Most digits after the point of _gnftoasc's exponent form.
constexpr int kMostExponentDigits = 15;
// Work area of the locale number formatter.
constexpr int kFormatWork = 400;

bool shown_through_decimal(double value) noexcept {
    const double a = std::fabs(value);
    return a >= kDecimalLow && a <= kDecimalHigh;
}

// "%.<precision>e" of a finite value into buf; its length.
std::size_t scientific(double value, int precision, char *buf, std::size_t size) noexcept {
    const auto r =
        std::to_chars(buf, buf + size - 1, value, std::chars_format::scientific, precision);
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - buf);
}

void fill_stars(char *out, std::size_t n) noexcept {
    std::memset(out, '*', n);
    out[n] = '\0';
}

// Fixed notation through DECIMAL into n positions of out, then a NUL after
// the text without its trailing blanks; 0 or the conversion's error.
int decimal_text(double value, bool single, int places, char *out, int n, bool display) noexcept {
    decimal_t d;
    const int rc = single ? deccvflt(value, &d) : deccvdbl(value, &d);
    if (rc != 0) return rc;
    const int shown = display ? dbltoasc(&d, out, n, places) : dectoasc(&d, out, n, places);
    // dbltoasc ends a fraction below 1 at a NUL; the field may hold one.
    int length = static_cast<int>(::strnlen(out, static_cast<std::size_t>(n)));
    while (length > 0 && out[length - 1] == ' ') --length;
    out[length] = '\0';
    return shown == 0 ? 0 : TW_E_FIELDSIZE;
}

// _gftoasc and _gnftoasc: size checked, NaN and infinity refused, in-range
// values through DECIMAL. Returns true when out holds the text already.
bool common_text(double value, bool single, char *out, int size, char *&result) noexcept {
    result = nullptr;
    if (size < 1) {
        set_toerrno(TW_E_FIELDSIZE);
        return true;
    }
    if (!std::isfinite(value)) {
        set_toerrno(TW_E_NOTFINITE);
        return true;
    }
    if (!shown_through_decimal(value)) return false;
    const int rc = decimal_text(value, single, -1, out, size - 1, false);
    if (rc != 0 && rc != TW_E_FIELDSIZE) {
        set_toerrno(rc);
        return true;
    }
    result = out;
    return true;
}

}  // namespace

int float_display_text(double value, bool single, int field, char *out, int &length) noexcept {
    length = 0;
    out[0] = '\0';
    const int n = field <= 0 || field > kDisplayField ? kDisplayField : field;
    if (!std::isfinite(value)) return TW_E_NOTFINITE;
    const int places = single && dbsmfltprec != -1 ? dbsmfltprec : dbfltprec;
    if (value == 0.0 || single || shown_through_decimal(value)) {
        const int rc = decimal_text(value, single, places, out, n, true);
        if (rc == TW_E_FIELDSIZE) {
            fill_stars(out, static_cast<std::size_t>(n));
            length = n;
        } else if (rc != 0) {
            out[0] = '\0';
            return rc;
        } else {
            length = static_cast<int>(std::strlen(out));
        }
        return rc;
    }
    int precision = dbfltprec >= 0 && dbfltprec <= 6 ? dbfltprec : 6;
    if (n < precision + 9) {
        precision = (value < 0 ? n - 8 : n - 7) - 1;
        if (precision < 2) precision = 0;
    }
    char text[kDisplaySize + 32];
    scientific(value, precision, text, sizeof text);
    if (point_to_local(text, n, true) != 0 || std::strlen(text) > static_cast<std::size_t>(n)) {
        fill_stars(out, static_cast<std::size_t>(n));
        length = n;
        return TW_E_FIELDSIZE;
    }
    length = static_cast<int>(std::strlen(text));
    std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
    return 0;
}

bool is_one_float_conversion(const char *fmt) noexcept {
    if (fmt == nullptr) return false;
    const std::size_t length = std::strlen(fmt);
    std::size_t i = 0;
    // The first "%" that is not "%%".
    for (;;) {
        if (i >= length) return false;
        if (fmt[i] == '%') {
            if (i + 1 < length && fmt[i + 1] == '%') {
                i += 2;
                continue;
            }
            break;
        }
        i += char_length(fmt + i, length - i);
    }
    ++i;
    while (i < length && std::strchr(" #'+-", fmt[i]) != nullptr) ++i;
    while (i < length && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    if (i < length && fmt[i] == '.') {
        ++i;
        while (i < length && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    }
    while (i < length && fmt[i] == 'l') ++i;
    if (i >= length || std::strchr("eEfgG", fmt[i]) == nullptr) return false;
    ++i;
    while (i < length) {
        if (fmt[i] == '%') {
            if (i + 1 < length && fmt[i + 1] == '%') {
                i += 2;
                continue;
            }
            return false;
        }
        i += char_length(fmt + i, length - i);
    }
    return true;
}

}  // namespace tarnwick::types

namespace types = tarnwick::types;

extern "C" {

TARNWICK_API char *_gftoasc(double value, char *out, int size) noexcept {
    char *result = nullptr;
    if (types::common_text(value, false, out, size, result)) return result;
    // "%*e" right-justified in size - 1 positions.
    const auto n = static_cast<std::size_t>(size - 1);
    char text[32];
    const std::size_t length = types::scientific(value, 6, text, sizeof text);
    if (length > n) {
        types::fill_stars(out, n);
        return out;
    }
    std::memset(out, ' ', n - length);
    std::memcpy(out + (n - length), text, length + 1);
    return out + (n - length);
}

TARNWICK_API char *_gnftoasc(double value, char *out, int size, int is_double) noexcept {
    char *result = nullptr;
    if (types::common_text(value, is_double == 0, out, size, result)) return result;
    const int n = size - 1;
    const NumericConventions &conv = types::number_conventions();
    const int overhead =
        static_cast<int>(types::decimal_point_of(conv).size()) + 6 + (value < 0 ? 1 : 0);
    int precision = n - overhead;
    if (precision > types::kMostExponentDigits) precision = types::kMostExponentDigits;
    // A three-digit exponent takes one place more than the overhead counts.
    for (; precision >= 0; --precision) {
        char text[64];
        types::scientific(value, precision, text, sizeof text);
        if (types::point_to_local(text, n, true) == 0 &&
            std::strlen(text) <= static_cast<std::size_t>(n)) {
            std::memcpy(out, text, std::strlen(text) + 1);
            return out;
        }
    }
    types::fill_stars(out, static_cast<std::size_t>(n));
    return out;
}

TARNWICK_API int zdx_gl_format_double(char *out, int size, double value, const char *fmt) noexcept {
    const int ready = types::ready_client_locale();
    if (ready != 0) return ready;
    const NumericConventions &conv = types::number_conventions();
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    char work[types::kFormatWork];
    std::string_view from(".");
    if (fmt != nullptr) {
        if (!types::is_one_float_conversion(fmt)) return TW_E_BADFORMAT;
        if (gl_mbsfnum(loc, work, static_cast<int>(sizeof work), fmt, value) <= 0) {
            return TW_E_BADFORMAT;
        }
        const gl_lconv_t *lc = gl_localeconv(loc);
        if (lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0') {
            from = lc->decimal_point;
        }
    } else if (!std::isfinite(value)) {
        std::strcpy(work, std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF"));
    } else {
        // "%G": six significant digits, upper-case exponent.
        const auto r =
            std::to_chars(work, work + sizeof work - 1, value, std::chars_format::general, 6);
        *r.ptr = '\0';
        for (char *p = work; p < r.ptr; ++p) {
            if (*p == 'e') *p = 'E';
        }
    }
    const std::size_t length = std::strlen(work);
    if (size < 1 || length >= static_cast<std::size_t>(size)) return TW_E_FIELDSIZE;
    const std::string_view point = types::decimal_point_of(conv);
    if (from == point) {
        std::memcpy(out, work, length + 1);
        return 0;
    }
    char swapped[types::kFormatWork * 4];
    if (types::swap_decimal_point(work, from, point, types::thousands_sep_of(conv), swapped,
                                  sizeof swapped) != 0 ||
        std::strlen(swapped) >= static_cast<std::size_t>(size)) {
        return TW_E_FIELDSIZE;
    }
    std::memcpy(out, swapped, std::strlen(swapped) + 1);
    return 0;
}

TARNWICK_API int chk_double_fmt(const char *fmt) noexcept {
    return types::is_one_float_conversion(fmt) ? 0 : -1;
}

}  // extern "C"
