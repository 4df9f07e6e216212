// Floating-point text in the client's conventions: the reader behind rstod
// and zdx_gl_convert_double, the FLOAT display path and the format check.
#pragma once

#include <string_view>

namespace tarnwick::types {

// Reads a double from text. Leading white space is skipped; blank text gives
// the NULL double. "0x" and hexadecimal digits read an unsigned 32-bit value.
// Without a format the number at the start is read (the rest is ignored);
// with a format of one floating conversion the whole text must be one number
// with white space around it. 0, TW_E_NOTNUMBER or the locale's
// initialisation error; out is written only on success.
int read_double_text(std::string_view text, const char *fmt, double &out) noexcept;

// The widest display field, and the buffer a display text needs.
inline constexpr int kDisplayField = 80;
inline constexpr int kDisplaySize = kDisplayField + 1;

// Display text of a FLOAT (single false) or SMALLFLOAT value for a field of
// `field` positions (0 or more than kDisplayField: kDisplayField): 0 or a
// magnitude in 1e-130 .. 1e+124 through DECIMAL (deccvdbl / deccvflt) and
// dbltoasc with dbfltprec places (dbsmfltprec for SMALLFLOAT unless it is
// -1); other values in exponent notation with the precision that fits
// (dbfltprec when 0 to 6, else 6) and the decimal point in force. Writes the
// text, without padding, and a NUL into out (kDisplaySize bytes) and its
// length into length. 0; TW_E_FIELDSIZE when it does not fit (out holds
// the field's '*'); TW_E_NOTFINITE, TW_E_OVERFLOW, TW_E_UNDERFLOW from the
// conversion (out empty).
int float_display_text(double value, bool single, int field, char *out, int &length) noexcept;

// chk_double_fmt: true when fmt holds exactly one floating conversion.
bool is_one_float_conversion(const char *fmt) noexcept;

}  // namespace tarnwick::types
