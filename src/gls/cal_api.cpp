// C entry points of the calendars (tarnwick/gls_time.h).
#include <algorithm>

#include "gls/cal.h"
#include "gls/mb.h"

using namespace tarnwick::gls;

namespace {

// A null record converts to nothing; out (when given) is zeroed.
bool usable(const int *in, int *out) noexcept {
    // Both records are needed for a conversion.
    if (in != nullptr && out != nullptr) return true;
    // With only in null, out is still zeroed, as it is when a conversion fails.
    if (out != nullptr) std::fill(out, out + cal::kFields, 0);
    return false;
}

}  // namespace

// Returns 0 on success and -1 for a null record or a failed conversion; in both failure cases a
// given out is left zeroed.
extern "C" int gl_cal_gregorian_to_local(gl_locale_t *loc, const int in[13],
                                         int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    // The conversion follows the calendar of the locale that locale_of yields for loc, and fails
    // for a calendar other than Gregorian, Hebrew or Islamic.
    return cal::to_local(mb::locale_of(loc), in, out) ? 0 : -1;
}

extern "C" int gl_cal_local_to_gregorian(gl_locale_t *loc, const int in[13],
                                         int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    return cal::to_gregorian(mb::locale_of(loc), in, out) ? 0 : -1;
}

// Returns 0 or -1 like the locale entry points, but always converts to the Hebrew calendar,
// whatever the locale.
extern "C" int gl_cal_gregorian_to_hebrew(const int in[13], int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    return cal::gregorian_to_hebrew(in, out) ? 0 : -1;
}

extern "C" int gl_cal_hebrew_to_gregorian(const int in[13], int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    return cal::hebrew_to_gregorian(in, out) ? 0 : -1;
}

extern "C" int gl_cal_gregorian_to_islamic(const int in[13], int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    return cal::gregorian_to_islamic(in, out) ? 0 : -1;
}

extern "C" int gl_cal_islamic_to_gregorian(const int in[13], int out[13]) noexcept {
    if (!usable(in, out)) return -1;
    return cal::islamic_to_gregorian(in, out) ? 0 : -1;
}

// The century is 57 for a Hebrew locale, 14 for an Islamic one and 0 otherwise.
extern "C" int gl_alt_getcentury(gl_locale_t *loc) noexcept {
    return cal::alt_century(mb::locale_of(loc));
}

// Returns the elapsed days at the start of Hebrew year 3744 plus year_index; a year's length is
// the difference between two consecutive indexes.
extern "C" int hebrew_size_in_days(int year_index) noexcept {
    return cal::hebrew_elapsed(year_index);
}

extern "C" int islamic_weekday(int day, int month, int year) noexcept {
    return cal::islamic_weekday(day, month, year);
}

// Months are 0-based and clamped to 0..12.
extern "C" int _gl_gregorian_yearday(int day, int month, int year) noexcept {
    return cal::gregorian_yearday(day, month, year);
}

extern "C" int _gl_gregorian_weekday(int day, int month, int year) noexcept {
    return cal::gregorian_weekday(day, month, year);
}
