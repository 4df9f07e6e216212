// The integer reader shared by rstoi, rstol and the exponent of INT8 text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick::types {

// Reads white space, an optional '-' or '+', decimal digits, then requires
// the end, a blank, a tab or a newline. Blank text sets is_null and returns
// 0. A magnitude above max returns range_error; other text TW_E_NOTNUMBER.
// value is written only on success.
int read_integer(std::string_view text, std::int64_t max, int range_error, std::int64_t &value,
                 bool &is_null) noexcept;

}  // namespace tarnwick::types
