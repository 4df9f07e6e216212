// Reading doubles from text (rstod, zdx_gl_convert_double).
#include <cstdint>
#include <string_view>

#include "tarnwick/errors.h"
#include "types/float_scan.h"
#include "types/floattext.h"
#include "types/money_conventions.h"

namespace tarnwick::types {
namespace {

constexpr int kLocaleConversionFailed = 9;
constexpr int kLocaleBadFormat = 22;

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
        set_locale_error(kLocaleBadFormat);
        return TW_E_NOTNUMBER;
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
