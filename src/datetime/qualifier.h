// Unit names and qualifier text.
#pragma once

#include "datetime/dtvalue.h"

namespace tarnwick::datetime {

// "year" .. "second", "fraction" for FRACTION(n) and odd codes below it;
// null beyond FRACTION(5).
const char *unit_name(int unit) noexcept;

// rtudesc: the qualifier as text, at most size bytes, no terminator; the
// count written, or -1 for an invalid qualifier.
int describe_qualifier(int code, ValueKind kind, char *out, int size) noexcept;

}  // namespace tarnwick::datetime
