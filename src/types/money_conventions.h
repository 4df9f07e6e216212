// The numeric conventions in force for number and MONEY text in the current
// GLS environment (decimal point, separators, signs, currency symbols).
#pragma once

#include <cstddef>
#include <string_view>

#include "glsenv/conventions.h"

namespace tarnwick::types {

// The current environment's record, set up on first use. Never null.
const NumericConventions &number_conventions() noexcept;

// The MONEY front and back symbols in force.
const glsenv::MoneySettings &money_symbols() noexcept;

// Views of the conventions' texts.
std::string_view decimal_point_of(const NumericConventions &conv) noexcept;
std::string_view thousands_sep_of(const NumericConventions &conv) noexcept;
std::string_view mon_decimal_point_of(const NumericConventions &conv) noexcept;
std::string_view mon_thousands_sep_of(const NumericConventions &conv) noexcept;

// Bytes of the client locale's character at p (at most remaining); 1 for
// bytes that are no character, so a walk always moves on.
std::size_t char_length(const char *p, std::size_t remaining) noexcept;

// Makes the client locale ready: 0, or the locale error recorded by its
// initialisation (-23108 when none is recorded).
int ready_client_locale() noexcept;

// Stores a locale error code (9 conversion failed, 14 out of range, 22 bad
// format) in the client locale object, where gl_errno finds it.
void set_locale_error(int code) noexcept;

}  // namespace tarnwick::types
