// MONEY text and the decimal-point swaps that number text uses.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick::types {

// Copies text into out (size bytes, NUL-terminated when size > 0) character
// by character, up to a NUL or the byte stop (when not NUL): a character
// equal to from becomes to, one equal to drop (when not empty) is left out.
// 0, or TW_E_NOROOM when text is left over (out holds what fitted).
int swap_decimal_point(std::string_view text, std::string_view from, std::string_view to,
                       std::string_view drop, char *out, std::size_t size,
                       char stop = '\0') noexcept;

// rdecstr: "." becomes the decimal point in force, in place (text holds
// max + 1 bytes). 0, TW_E_NOMEM or TW_E_NOROOM (text unchanged).
int point_to_local(char *text, int max, bool keep_fraction) noexcept;

}  // namespace tarnwick::types
