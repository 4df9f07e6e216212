// Readers of the values in the engine's text files (integers, doubles, hex
// fields, names) and small arithmetic helpers.
//
// The files come from disk and are not trusted: every reader works in a
// fixed buffer with an explicit limit (39 digits, 79 characters, the caller's
// size), consumes no more characters than its field allows, and pushes back
// at most the single character that ended a field (ungetc guarantees one).
#include <locale.h>  // newlocale
#include <stdlib.h>  // strtod_l

#include <climits>
#include <cmath>
#include <cstdlib>

#include "gls/util.h"

namespace tarnwick::gls::util {
namespace {

constexpr int kMaxIntDigits = 39;
constexpr int kMaxDoubleChars = 79;
constexpr int kMaxHexDigits = 8;

bool is_space(int c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c) noexcept {
    return c >= '0' && c <= '9';
}

bool is_double_char(int c) noexcept {
    return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

int hex_value(int c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The files always write "." as the decimal point, whatever LC_NUMERIC the
// client runs under: doubles are converted in the C locale.
locale_t c_numeric_locale() noexcept {
    static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

int skip_whitespace(std::FILE *stream) noexcept {
    int c;
    while ((c = stream_getc(stream)) != EOF && is_space(c)) {
    }
    if (c != EOF) stream_ungetc(c, stream);
    return c;
}

int read_int(std::FILE *stream) noexcept {
    skip_whitespace(stream);
    int value = 0;
    int kept = 0;
    int c;
    while ((c = stream_getc(stream)) != EOF && is_digit(c)) {
        if (kept == kMaxIntDigits) continue;  // digits past the field are dropped
        ++kept;
        int digit = c - '0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    if (c != EOF) stream_ungetc(c, stream);
    return value;
}

double read_double(std::FILE *stream) noexcept {
    skip_whitespace(stream);
    char text[kMaxDoubleChars + 1];
    int n = 0;
    while (n < kMaxDoubleChars) {
        int c = stream_getc(stream);
        if (c == EOF) break;
        if (!is_double_char(c)) {
            stream_ungetc(c, stream);
            break;
        }
        text[n++] = static_cast<char>(c);
    }
    text[n] = '\0';
    locale_t loc = c_numeric_locale();
    return loc != static_cast<locale_t>(nullptr) ? strtod_l(text, nullptr, loc)
                                                 : std::strtod(text, nullptr);
}

bool read_hex(std::FILE *stream, int n, std::uint32_t *value) noexcept {
    int count = n < kMaxHexDigits ? n : kMaxHexDigits;
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        int digit = hex_value(stream_getc(stream));
        if (digit < 0) return false;
        v = v << 4 | static_cast<std::uint32_t>(digit);
    }
    *value = v;
    return true;
}

int read_hex_digit(std::FILE *stream) noexcept {
    return hex_value(stream_getc(stream));
}

int read_hex_byte(std::FILE *stream) noexcept {
    std::uint32_t v;
    return read_hex(stream, 2, &v) ? static_cast<int>(v) : -1;
}

int read_word(std::FILE *stream, char *buf, int size) noexcept {
    if (buf == nullptr || size < 1) return -1;
    skip_whitespace(stream);
    int n = 0;
    while (n < size - 1) {
        int c = stream_getc(stream);
        if (c == EOF) break;
        if (is_space(c)) {
            stream_ungetc(c, stream);
            break;
        }
        buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    return n;
}

int count_digits(std::uint32_t magnitude, int base) noexcept {
    if (base < 2) return -1;
    auto b = static_cast<std::uint32_t>(base);
    int n = 1;
    for (; magnitude >= b; magnitude /= b) ++n;
    return n;
}

int int_power(int base, int exponent) noexcept {
    if (exponent < 0) {
        if (base == 1) return 1;
        if (base == -1) return (exponent & 1) != 0 ? -1 : 1;
        return 0;
    }
    // Unsigned, so that overflow wraps instead of being undefined.
    std::uint32_t result = 1;
    auto b = static_cast<std::uint32_t>(base);
    for (auto e = static_cast<unsigned>(exponent); e != 0; e >>= 1) {
        if ((e & 1) != 0) result *= b;
        b *= b;
    }
    return static_cast<int>(result);
}

double float_power(double base, int exponent) noexcept {
    return std::pow(base, static_cast<double>(exponent));
}

}  // namespace tarnwick::gls::util
