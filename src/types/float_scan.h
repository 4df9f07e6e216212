// Reading doubles from number text in the client's conventions.
//
// Number text: an optional sign (the locale's negative or positive sign, or
// '-' / '+'), digits with at most one decimal point (the one in force) and
// at least one digit, thousands separators between integer digits where the
// grouping puts them, and, unless plain, an exponent: 'e' or 'E', an
// optional sign, digits. The value is rounded once, correctly, whatever the
// number of digits; nothing here allocates.
#pragma once

#include <cstddef>
#include <string_view>

struct NumericConventions;

namespace tarnwick::types {

// The punctuation a scan uses; views into a conventions record.
struct NumberPunct {
    std::string_view decimal_point;  // never empty
    std::string_view thousands_sep;  // empty: no separators accepted
    std::string_view positive_sign;
    std::string_view negative_sign;
    int group_size;  // the first grouping size; 0 or less: no grouping
};

NumberPunct punct_of(const NumericConventions &conv) noexcept;

enum class ScanStatus {
    kOk,
    kNoNumber,     // no digit where the number must start
    kBadGrouping,  // thousands separators not where the grouping puts them
    kOverflow,     // magnitude beyond the largest double
};

struct ScanResult {
    ScanStatus status;
    double value;
    std::size_t end;  // bytes of text the number took (from the text's start)
};

enum class ScanSyntax {
    kWithExponent,  // separators and an exponent accepted
    kPlain,         // digits and one decimal point only
};

// Scans the number at the start of text (no white space is skipped). A value
// too small for a double reads as a zero of its sign.
ScanResult scan_double(std::string_view text, const NumberPunct &punct, ScanSyntax syntax) noexcept;

// ASCII white space: blank, tab, newline, vertical tab, form feed, return.
constexpr bool is_white(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
std::size_t skip_white(std::string_view text, std::size_t pos) noexcept;

// The NULL double: eight 0xFF bytes.
double null_double() noexcept;

}  // namespace tarnwick::types
