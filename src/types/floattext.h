// Floating-point text in the client's conventions: the reader behind rstod
// and zdx_gl_convert_double, and the FLOAT display path.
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

}  // namespace tarnwick::types
