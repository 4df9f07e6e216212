// DECIMAL through the locale: to double by way of the locale's number text
// (rstod), and the printf-style formatted entry points that hand a value to
// the locale number formatter and reader.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "gls/util.h"
#include "glsenv/conventions.h"
#include "tarnwick/decimal.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/tcb.h"
#include "tarnwick/value.h"
#include "types/decimal.h"
#include "types/decimal_internal.h"

namespace tarnwick::types {
namespace {

// Codes handed to the thread locale's error slot.
constexpr int kLocaleConversionFailed = 9;  // locale error code: a conversion failed
constexpr int kLocaleBadFormat = 22;        // not a single numeric conversion

// Does nothing when the thread has no locale.
void set_locale_error(int code) noexcept {
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    if (loc != nullptr) gls::set_error(loc, code);
}

// Appends c to a bounded text.
struct TextBuilder {
    char *out;
    std::size_t size;
    std::size_t at = 0;
    // One byte is always kept for the terminator that finish writes, and text past it is dropped
    // without notice, so size must be at least 1.
    void put(char c) noexcept {
        if (at + 1 < size) out[at++] = c;
    }
    void put(std::string_view s) noexcept {
        for (char c : s) put(c);
    }
    void put_digit(unsigned char d) noexcept {
        put(detail::kDigitPairs[2 * d]);
        put(detail::kDigitPairs[2 * d + 1]);
    }
    // Two exponent digits, or three with a leading '1' from 100 on, which covers up to 199.
    void put_exponent(int e) noexcept {
        put('E');
        if (e < 0) {
            put('-');
            e = -e;
        }
        if (e >= 100) put('1');
        put(static_cast<char>('0' + e / 10 % 10));
        put(static_cast<char>('0' + e % 10));
    }
    const char *finish() noexcept {
        out[at] = '\0';
        return out;
    }
};

}  // namespace

// The value as number text the locale's double reader takes: digits in
// pairs around the locale decimal point, with a decimal exponent where the
// point does not fall among the digits.
int decimal_to_double(const decimal_t &d, double &out) noexcept {
    // Null gives all-0xFF bytes, the marker decimal_from_double reads back as null.
    if (decimal_is_null(d)) {
        std::memset(&out, 0xFF, sizeof out);
        return 0;
    }
    int status = 0;
    const NumericConventions *conv = text_conventions(&status);
    if (conv == nullptr) return status;
    detail::DecView v = detail::view_of(d);
    if (!v.valid) return status_number(DecStatus::kNotNumber);
    if (v.count == 0) {
        out = 0.0;
        return 0;
    }
    const std::string_view point(conv->decimal_point,
                                 static_cast<std::size_t>(conv->decimal_point_len > 0 ? conv->decimal_point_len : 0));
    char text[64];
    TextBuilder b{text, sizeof text};
    if (v.negative) b.put('-');
    // Each base-100 digit prints as two characters, so the exponent is doubled. With digits [12,
    // 34], exponent 1 gives "12.34", exponent 0 gives "0.1234", exponent -1 gives "0.1234E-2", and
    // exponent 3 gives "1234E2".
    if (v.exponent < 1) {
        b.put('0');
        b.put(point);
        for (int i = 0; i < v.count; ++i) b.put_digit(v.digits[i]);
        if (v.exponent < 0) b.put_exponent(2 * v.exponent);
    } else if (v.exponent < v.count) {
        for (int i = 0; i < v.exponent; ++i) b.put_digit(v.digits[i]);
        b.put(point);
        for (int i = v.exponent; i < v.count; ++i) b.put_digit(v.digits[i]);
    } else {
        for (int i = 0; i < v.count; ++i) b.put_digit(v.digits[i]);
        b.put_exponent(2 * (v.exponent - v.count));
    }
    double value = 0.0;
    // On a reader failure its code is returned and out is left unchanged.
    const int rc = rstod(b.finish(), &value);
    if (rc != 0) return rc;
    out = value;
    return 0;
}

}  // namespace tarnwick::types

namespace types = tarnwick::types;

extern "C" {

int dectodbl(const decimal_t *d, double *out) noexcept {
    return types::decimal_to_double(*d, *out);
}

int dectoflt(const decimal_t *d, float *out) noexcept {
    // Null is checked here so the float gets its own all-0xFF bytes rather than a narrowed double
    // marker.
    if (types::decimal_is_null(*d)) {
        std::memset(out, 0xFF, sizeof *out);
        return 0;
    }
    double v = 0.0;
    const int rc = types::decimal_to_double(*d, v);
    if (rc == 0) *out = static_cast<float>(v);
    return rc;
}

// Returns 1 for one floating conversion, 2 for one integer conversion, -1 once a second conversion
// appears, and 0 for none or another letter. "%%" is skipped, and other characters are stepped by
// their multibyte length, or by one byte when that length is not positive.
int get_num_fmt_type(const char *fmt) noexcept {
    if (fmt == nullptr) return 0;
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    auto step = [loc](const char *p) {
        const int n = gl_full_mblen(loc, p, 4);
        return p + (n > 0 ? n : 1);
    };
    int type = 0;
    bool found = false;
    const char *p = fmt;
    while (*p != '\0') {
        if (*p != '%') {
            p = step(p);
            continue;
        }
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        if (found) return -1;
        found = true;
        ++p;
        while (*p == ' ' || *p == '#' || *p == '\'' || *p == '+' || *p == '-') ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // A format that ends after flags, width or precision leaves the type at 0.
        if (*p == '\0') break;
        if (std::strchr("eEfgG", *p) != nullptr) {
            type = 1;
        } else if (std::strchr("bdioquxX", *p) != nullptr) {
            type = 2;
        }
        p = step(p);
    }
    return type;
}

// With no format the whole text goes to deccvasc. Otherwise the locale reader parses a double or
// an int by the format type and that value is converted. A reader failure returns -1 without
// setting the locale error.
int zdx_gl_convert_number(decimal_t *out, const char *text, const char *fmt) noexcept {
    if (text == nullptr) {
        types::set_locale_error(types::kLocaleConversionFailed);
        return -1;
    }
    if (fmt == nullptr) {
        if (deccvasc(text, static_cast<int>(std::strlen(text)), out) < 0) {
            types::set_locale_error(types::kLocaleConversionFailed);
            return -1;
        }
        return 0;
    }
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    int rc = 0;
    switch (get_num_fmt_type(fmt)) {
        case 1: {
            double v = 0.0;
            if (gl_mbspnum(loc, text, fmt, &v) != 1) return -1;
            rc = deccvdbl(v, out);
            break;
        }
        case 2: {
            int v = 0;
            if (gl_mbspnum(loc, text, fmt, &v) != 1) return -1;
            rc = deccvint(v, out);
            break;
        }
        default:
            types::set_locale_error(types::kLocaleBadFormat);
            return -1;
    }
    if (rc != 0) {
        types::set_locale_error(types::kLocaleConversionFailed);
        return -1;
    }
    return 0;
}

// fail empties the output when there is room and records a conversion failure.
int zdx_gl_format_number(char *out, int size, const decimal_t *d, const char *fmt) noexcept {
    auto fail = [out, size]() {
        if (size > 0) out[0] = '\0';
        types::set_locale_error(types::kLocaleConversionFailed);
        return -1;
    };
    if (fmt == nullptr) {
        // The text is formatted into size - 1 characters, then trailing blanks are trimmed and the
        // terminator is placed after the last kept character.
        if (size < 1 || dectoasc(d, out, size - 1, -1) != 0) return fail();
        int end = size - 1;
        while (end > 0 && out[end - 1] == ' ') --end;
        out[end] = '\0';
        return 0;
    }
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    int written = -1;
    switch (get_num_fmt_type(fmt)) {
        case 1: {
            double v = 0.0;
            if (dectodbl(d, &v) != 0) return fail();
            written = gl_mbsfnum(loc, out, size, fmt, v);
            break;
        }
        case 2: {
            int v = 0;
            if (dectoint(d, &v) != 0) return fail();
            written = gl_mbsfnum(loc, out, size, fmt, v);
            break;
        }
        default:
            return fail();
    }
    // Success needs the formatter to report at least one byte written.
    return written >= 1 ? 0 : -1;
}

}  // extern "C"
