// Number and money formatting and reading of the locale engine, for other
// parts of the library: the formatters over va_lists and over argument
// arrays (no varargs), the directive modifier scanner and the integer
// writer that the time formatter shares, and the readers. The C entry
// points (tarnwick/gls_fmt.h) are thin wrappers over these.
//
// Conventions: every function reports failures in loc.error (codes of
// tarnwick/gls_fmt.h) and answers -1; sizes and counts are bytes for
// multibyte strings and characters for wide ones, the terminator counted in
// sizes and not in results; on failure an output that can hold a
// terminator holds the empty string. Nothing allocates.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "gls/locale.h"
#include "tarnwick/gls_fmt.h"

namespace tarnwick::gls::numfmt {

enum Code : int {
    kBadChar = GL_FMT_E_BADCHAR,
    kNoMemory = GL_FMT_E_NOMEM,
    kRange = GL_FMT_E_RANGE,
    kGrouping = GL_FMT_E_GROUPING,
    kBadArgument = GL_FMT_E_BADARG,
    kNoRoom = GL_FMT_E_NOROOM,
    kIncomplete = GL_FMT_E_INCOMPLETE,
    kMoneyConversion = GL_FMT_E_MONCONV,
    kBadConversion = GL_FMT_E_CONV,
};

// ---- Directive modifiers --------------------------------------------------------

enum Flag : unsigned {
    kFlagGroup = 1,  // "'"
    kFlagLeft = 2,   // "-"
    kFlagPlus = 4,   // "+"
    kFlagSpace = 8,  // " "
    kFlagZero = 16,  // "0" (not set when it follows "-")
    kFlagAlt = 32,   // "#"
};

struct Modifiers {
    unsigned flags = 0;
    int width = 0;       // display columns; 0: none
    int precision = -1;  // -1: none
};

// Reads the flags, width digits and "." with precision digits that start
// the wide text s (a directive after its "%"); answers the number of
// characters read. Numbers beyond INT_MAX stay at INT_MAX. "*" is not
// read here.
int scan_modifiers(const gl_wchar_t *s, Modifiers &m) noexcept;

// The integer writer: magnitude in base (2..36; digits above 9 "a".."z", or
// "A".."Z" with upper) with the precision as minimum digit count, "#"
// (octal: a leading zero; base 16: "0x"/"0X"), "'" grouping with the
// locale's NUMERIC grouping and separator, the locale's signs, and padding
// to the width in display columns (zeros after the sign with "0", else
// blanks, after the text with "-"). Writes at most size characters (wide)
// or bytes (multibyte) and no terminator; answers the count, or -1 with 14
// (no room) or 9 (base out of range).
int format_integer(gl_locale &loc, gl_wchar_t *out, int size, std::uint64_t magnitude,
                   bool negative, int base, bool upper, const Modifiers &m) noexcept;
int format_integer(gl_locale &loc, char *out, int size, std::uint64_t magnitude, bool negative,
                   int base, bool upper, const Modifiers &m) noexcept;

// ---- Formatters -------------------------------------------------------------------

// An argument of the array forms. Integer conversions take kInt or
// kUnsigned (narrowed by the length modifier as the va_list forms read
// them); floating conversions take kDouble, or an integer converted; "c"
// an integer (the character's value); "s" the string of the form's kind.
// Anything else is error 9.
struct Arg {
    enum Kind : unsigned char { kInt, kUnsigned, kDouble, kMbString, kWcString };
    Kind kind;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
        const char *s;
        const gl_wchar_t *ws;
    };
    static Arg of(std::int64_t v) noexcept {
        Arg a{};
        a.kind = kInt;
        a.i = v;
        return a;
    }
    static Arg of_unsigned(std::uint64_t v) noexcept {
        Arg a{};
        a.kind = kUnsigned;
        a.u = v;
        return a;
    }
    static Arg of(double v) noexcept {
        Arg a{};
        a.kind = kDouble;
        a.d = v;
        return a;
    }
    static Arg of(const char *v) noexcept {
        Arg a{};
        a.kind = kMbString;
        a.s = v;
        return a;
    }
    static Arg of(const gl_wchar_t *v) noexcept {
        Arg a{};
        a.kind = kWcString;
        a.ws = v;
        return a;
    }
};

// The number formatter (gl_mbsfnum, gl_wcsfnum). The array forms take the
// arguments from args[0..count); a directive that needs more is error 9.
int vformat_number(gl_locale &loc, char *out, int size, const char *format,
                   std::va_list ap) noexcept;
int vformat_number(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                   std::va_list ap) noexcept;
int format_number(gl_locale &loc, char *out, int size, const char *format, const Arg *args,
                  int count) noexcept;
int format_number(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                  const Arg *args, int count) noexcept;

// The money formatter (gl_mbsfmon, gl_wcsfmon): one double per directive.
int vformat_money(gl_locale &loc, char *out, int size, const char *format,
                  std::va_list ap) noexcept;
int vformat_money(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                  std::va_list ap) noexcept;
int format_money(gl_locale &loc, char *out, int size, const char *format, const double *values,
                 int count) noexcept;
int format_money(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                 const double *values, int count) noexcept;

// ---- Readers ----------------------------------------------------------------------

// gl_mbspnum, gl_wcspnum, gl_mbspmon, gl_wcspmon: the number of values
// stored, or -1.
int vscan_number(gl_locale &loc, const char *text, const char *format, std::va_list ap) noexcept;
int vscan_number(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                 std::va_list ap) noexcept;
int vscan_money(gl_locale &loc, const char *text, const char *format, std::va_list ap) noexcept;
int vscan_money(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                std::va_list ap) noexcept;

}  // namespace tarnwick::gls::numfmt
