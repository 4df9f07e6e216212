// The numeric conventions in force for number and MONEY text in the current
// GLS environment (decimal point, separators, signs, currency symbols).
#pragma once

#include "glsenv/conventions.h"

namespace tarnwick::types {

// The current environment's record, set up on first use. Never null.
const NumericConventions &number_conventions() noexcept;

// Makes the client locale ready: 0, or the locale error recorded by its
// initialisation (-23108 when none is recorded).
int ready_client_locale() noexcept;

// Stores a locale error code (9 conversion failed, 14 out of range, 22 bad
// format) in the client locale object, where gl_errno finds it.
void set_locale_error(int code) noexcept;

}  // namespace tarnwick::types
