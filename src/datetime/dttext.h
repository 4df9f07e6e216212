// The standard text forms of DATETIME and INTERVAL values:
// 1999-12-31 23:59:59.999 cut to the qualifier's fields, an INTERVAL with a
// sign position and its leading zeros blanked.
#pragma once

#include "datetime/dtvalue.h"

namespace tarnwick::datetime {

// Room for the longest standard text and its terminator (TW_DT_TEXTSIZE).
inline constexpr int kTextSize = 32;
// Room a DATETIME writer takes when GL_DATETIME steers it through the
// format in force (terminator included).
inline constexpr int kFormattedTextSize = 80;

// Field delimiters: the character after each whole unit.
constexpr char field_delimiter(int unit) {
    switch (unit) {
        case kUnitYear:
        case kUnitMonth: return '-';
        case kUnitDay: return ' ';
        case kUnitHour:
        case kUnitMinute: return ':';
        default: return '.';
    }
}

// rstrdinv: text (NUL-terminated) read under q into out. century is the
// DBCENTURY mode for a two-digit year, 0 for the process's. For a DATETIME
// with USE_DTENV in force the text is read through the qualifier's format.
// A blank text gives NULL. On failure out may hold a partial value.
DtStatus read_standard_text(const char *text, const Qualifier &q, ValueKind kind, int century,
                            decimal_t &out) noexcept;
// rstrinv: an optional "-" before the INTERVAL text.
DtStatus read_interval_text(const char *text, const Qualifier &q, decimal_t &out) noexcept;

// The standard form of a valid qualifier's value (no sign position) into
// out, which holds TW_DT_TEXTSIZE bytes; returns the length written before
// the terminator. NULL writes an empty text.
int write_standard_text(const decimal_t &d, const Qualifier &q, char *out) noexcept;
// rdtimestr and rinvstr: the checks, GL_DATETIME for a DATETIME, the sign
// position and blanking for an INTERVAL.
DtStatus write_datetime_text(const decimal_t &d, int qual, char *out) noexcept;
DtStatus write_interval_text(const decimal_t &d, int qual, char *out) noexcept;

}  // namespace tarnwick::datetime
