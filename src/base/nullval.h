// NULL forms of host variables, for the value families.
#pragma once

namespace tarnwick::base {

// Writes the NULL form of type (SQL or host code) at p; nothing for types
// without one. p must have room for the type's host variable.
void write_null(int type, char *p) noexcept;
// True when the host variable of type at p holds its NULL form.
bool holds_null(int type, const char *p) noexcept;

}  // namespace tarnwick::base
