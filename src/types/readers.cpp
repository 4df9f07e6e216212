// The text readers of value conversion: integers (rstoi, rstol), doubles
// (rstod through the floating-point text reader, rstod_pload for plain
// text) and the blank test. None of them writes its output on failure.
#include "types/readers.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tarnwick/errors.h"
#include "tarnwick/value.h"
#include "types/float_scan.h"
#include "types/floattext.h"
#include "types/money_conventions.h"

namespace tarnwick::types {
namespace {

constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// A null pointer is read as empty text, so the callers below treat it as blank.
std::string_view text_of(const char *text) noexcept {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

int read_integer(std::string_view text, std::int64_t max, int range_error, std::int64_t &value,
                 bool &is_null) noexcept {
    is_null = false;
    std::size_t pos = skip_white(text, 0);
    // Text of white space only, or no text at all, is NULL rather than an error.
    if (pos == text.size()) {
        is_null = true;
        return 0;
    }
    bool negative = false;
    // A sign with no digit after it, such as "-", is caught by the pos == start test below.
    if (text[pos] == '-' || text[pos] == '+') {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;
    std::int64_t magnitude = 0;
    bool too_big = false;
    while (pos < text.size() && is_digit(text[pos])) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > max) {
            too_big = true;
            // With magnitude capped at max, magnitude * 10 + 9 stays inside int64 for the maxima
            // the callers pass; digits keep being read, and because the TW_E_NOTNUMBER tests come
            // first, "99999x" is TW_E_NOTNUMBER, not a range error.
            magnitude = max;  // keeps the accumulator bounded
        }
        ++pos;
    }
    if (pos == start) return TW_E_NOTNUMBER;
    // Only the byte right after the digits is checked, so "12 ab" reads as 12.
    if (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\n') {
        return TW_E_NOTNUMBER;
    }
    if (too_big) return range_error;
    // The magnitude is at most max, so the result lies in -max..max: rstoi can never get -32768
    // from text, which leaves that value for NULL.
    value = negative ? -magnitude : magnitude;
    return 0;
}

}  // namespace tarnwick::types

namespace types = tarnwick::types;

extern "C" {

TARNWICK_API int strisblank(const char *text) noexcept {
    const std::string_view t = types::text_of(text);
    // 1 for null, empty or all-white text.
    return types::skip_white(t, 0) == t.size() ? 1 : 0;
}

TARNWICK_API int rstoi(const char *text, int *out) noexcept {
    std::int64_t value = 0;
    bool is_null = false;
    const int rc =
        types::read_integer(types::text_of(text), 32767, TW_E_SMINT_RANGE, value, is_null);
    if (rc != 0) return rc;
    *out = is_null ? -32768 : static_cast<int>(value);
    return 0;
}

TARNWICK_API int rstol(const char *text, int32_t *out) noexcept {
    std::int64_t value = 0;
    bool is_null = false;
    const int rc =
        types::read_integer(types::text_of(text), 2147483647, TW_E_INT_RANGE, value, is_null);
    if (rc != 0) return rc;
    *out = is_null ? INT32_MIN : static_cast<int32_t>(value);
    return 0;
}

TARNWICK_API int rstod(const char *text, double *out) noexcept {
    return types::read_double_text(types::text_of(text), "%e", *out);
}

TARNWICK_API int rstod_pload(const char *text, double *out) noexcept {
    const std::string_view t = types::text_of(text);
    std::size_t pos = types::skip_white(t, 0);
    // Blank text stores null_double().
    if (pos == t.size()) {
        *out = types::null_double();
        return 0;
    }
    const types::NumberPunct punct = types::punct_of(types::number_conventions());
    // The scan starts after the leading white space, so r.end counts from pos; the check below
    // adds the two to find what follows the number.
    const types::ScanResult r = types::scan_double(t.substr(pos), punct, types::ScanSyntax::kPlain);
    if (r.status != types::ScanStatus::kOk) return TW_E_NOTNUMBER;
    // Only white space may follow the number: "1.5 x" gives TW_E_NOTNUMBER and leaves *out as it
    // was.
    if (types::skip_white(t, pos + r.end) != t.size()) return TW_E_NOTNUMBER;
    *out = r.value;
    return 0;
}

}  // extern "C"
