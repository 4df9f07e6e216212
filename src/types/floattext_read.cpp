// Reading doubles from text (rstod, zdx_gl_convert_double). A format that
// is one bare floating conversion ("%e", "%lf", ...) is read by the scanner
// of float_scan.h directly; other formats go through the locale number
// reader with the text in the locale's own decimal point.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "tarnwick/errors.h"
#include "tarnwick/floattext.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/tcb.h"
#include "types/float_scan.h"
#include "types/floattext.h"
#include "types/money_conventions.h"
#include "types/money_text.h"

namespace tarnwick::types {
namespace {

constexpr int kLocaleNoMemory = 3;
constexpr int kLocaleConversionFailed = 9;
constexpr int kLocaleBadFormat = 22;
// Text rewritten for the locale reader is worked on the stack up to this.
constexpr std::size_t kRewriteStack = 401;

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0x" and hexadecimal digits: the value as an unsigned 32-bit number. Text
// after the digits is ignored; no digit, or a value beyond 32 bits, fails.
bool read_hex32(std::string_view text, double &out) noexcept {
    std::uint64_t value = 0;
    std::size_t pos = 2;
    while (pos < text.size() && hex_value(text[pos]) >= 0) {
        value = value << 4 | static_cast<unsigned>(hex_value(text[pos]));
        if (value > UINT32_MAX) return false;
        ++pos;
    }
    if (pos == 2) return false;
    out = static_cast<double>(value);
    return true;
}

// A format that is exactly one floating conversion: "%", an optional "l" or
// "L", then e, E, f, g or G.
bool is_bare_float_conversion(const char *fmt) noexcept {
    if (fmt[0] != '%') return false;
    int i = 1;
    if (fmt[i] == 'l' || fmt[i] == 'L') ++i;
    const char c = fmt[i];
    return (c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G') && fmt[i + 1] == '\0';
}

bool starts_with(std::string_view text, std::size_t pos, std::string_view s) noexcept {
    return !s.empty() && text.size() - pos >= s.size() && text.compare(pos, s.size(), s) == 0;
}

// A sign at pos: the locale's negative or positive sign, '-' or '+'; its
// length (0: none).
std::size_t sign_length(std::string_view text, std::size_t pos, const NumberPunct &punct) noexcept {
    if (pos >= text.size()) return 0;
    if (starts_with(text, pos, punct.negative_sign)) return punct.negative_sign.size();
    if (starts_with(text, pos, punct.positive_sign)) return punct.positive_sign.size();
    return text[pos] == '-' || text[pos] == '+' ? 1 : 0;
}

// The text a formatted read accepts: an optional sign, then only digits,
// white space, one decimal point and one 'e' or 'E' directly followed by at
// most one sign; it must not end with the 'e' or a sign.
bool is_number_text(std::string_view text, std::string_view point,
                    const NumberPunct &punct) noexcept {
    std::size_t pos = sign_length(text, 0, punct);
    bool seen_point = false;
    bool seen_e = false;
    bool ends_open = pos > 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if ((c >= '0' && c <= '9') || is_white(c)) {
            ++pos;
            ends_open = false;
        } else if (!seen_point && starts_with(text, pos, point)) {
            seen_point = true;
            pos += point.size();
            ends_open = false;
        } else if (!seen_e && (c == 'e' || c == 'E')) {
            seen_e = true;
            ++pos;
            pos += sign_length(text, pos, punct);
            ends_open = true;
        } else {
            return false;
        }
    }
    return !ends_open;
}

// Reads text by a format other than a bare conversion through the locale
// number reader; the decimal point in force becomes the locale's first.
int read_by_locale_format(std::string_view t, const char *fmt, double &out) noexcept {
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    const NumericConventions &conv = number_conventions();
    const std::string_view point = decimal_point_of(conv);
    std::string_view local_point = point;
    const gl_lconv_t *lc = gl_localeconv(loc);
    if (lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0') {
        local_point = lc->decimal_point;
    }
    // The source copy (n + 1 bytes) and the text read (4n + 1: a locale
    // point longer than the one in force lengthens it) share one block.
    const std::size_t n = t.size();
    const std::size_t block = 5 * n + 2;
    char stack_block[5 * kRewriteStack];
    std::unique_ptr<char[]> heap_block;
    char *copy = stack_block;
    if (block > sizeof stack_block) {
        heap_block.reset(new (std::nothrow) char[block]);
        if (!heap_block) {
            set_locale_error(kLocaleNoMemory);
            return TW_E_NOTNUMBER;
        }
        copy = heap_block.get();
    }
    char *text = copy + n + 1;
    std::memcpy(copy, t.data(), n);
    copy[n] = '\0';
    if (local_point != point) {
        swap_decimal_point(copy, point, local_point, thousands_sep_of(conv), text, 4 * n + 1);
    } else {
        std::memcpy(text, copy, n + 1);
    }
    double value = 0.0;
    if (gl_mbspnum(loc, text, fmt, &value) != 1) return TW_E_NOTNUMBER;
    if (!is_number_text(text, local_point, punct_of(conv))) return TW_E_NOTNUMBER;
    out = value;
    return 0;
}

}  // namespace

int read_double_text(std::string_view text, const char *fmt, double &out) noexcept {
    const int ready = ready_client_locale();
    if (ready != 0) return ready;
    const std::size_t start = skip_white(text, 0);
    if (start == text.size()) {
        out = null_double();
        return 0;
    }
    const std::string_view t = text.substr(start);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        double value = 0.0;
        if (!read_hex32(t, value)) return TW_E_NOTNUMBER;
        out = value;
        return 0;
    }
    if (fmt != nullptr && !is_bare_float_conversion(fmt)) {
        if (!is_one_float_conversion(fmt)) {
            set_locale_error(kLocaleBadFormat);
            return TW_E_NOTNUMBER;
        }
        return read_by_locale_format(t, fmt, out);
    }
    const ScanResult r = scan_double(t, punct_of(number_conventions()), ScanSyntax::kWithExponent);
    if (r.status != ScanStatus::kOk) {
        if (fmt == nullptr) set_locale_error(kLocaleConversionFailed);
        return TW_E_NOTNUMBER;
    }
    if (fmt != nullptr && skip_white(t, r.end) != t.size()) return TW_E_NOTNUMBER;
    out = r.value;
    return 0;
}

}  // namespace tarnwick::types

extern "C" {

TARNWICK_API int zdx_gl_convert_double(double *out, const char *text, const char *fmt) noexcept {
    return tarnwick::types::read_double_text(text != nullptr ? text : "", fmt, *out);
}

}  // extern "C"
