// Eras of a locale's TIME category: which era holds a date, and the year
// within it. Dates compare in the era's direction d: a date (y, m, dd) is
// before another in that sense when (y, m, dd) x d is lexically smaller.
#include <algorithm>
#include <climits>

#include "gls/time.h"

namespace tarnwick::gls::tm {
namespace {

// Compares two dates lexically after multiplying each part by d (+1 or
// -1; 64-bit, as the parts come from locale files): negative, 0 or
// positive.
int compare(int d, int y1, int m1, int d1, int y2, int m2, int d2) noexcept {
    const long long s = d;
    if (y1 != y2) return y1 * s < y2 * s ? -1 : 1;
    if (m1 != m2) return m1 * s < m2 * s ? -1 : 1;
    if (d1 != d2) return d1 * s < d2 * s ? -1 : 1;
    return 0;
}

// An int of a 64-bit result, saturated well inside the int range (only
// absurd eras of a locale file reach the ends), so that callers may still
// add or subtract 1900.
int saturate(long long v) noexcept {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

bool era_holds(const EraRecord &era, int year, int month, int day) noexcept {
    const int d = era.direction;
    if (compare(d, year, month, day, era.start_year, era.start_month, era.start_day) < 0) {
        return false;
    }
    if (era.open_end * d > 0) return true;
    return compare(d, year, month, day, era.end_year, era.end_month, era.end_day) <= 0;
}

int find_era(const gl_locale &loc, int year, int month, int day) noexcept {
    for (int i = 0; i < loc.era_count; ++i) {
        if (era_holds(loc.eras[i], year, month, day)) return i;
    }
    return -1;
}

bool before_anniversary(const EraRecord &era, int month, int day) noexcept {
    return compare(era.direction, 0, month, day, 0, era.start_month, era.start_day) < 0;
}

int era_year(const EraRecord &era, int year, int month, int day) noexcept {
    const long long n = static_cast<long long>(era.offset) +
                        (static_cast<long long>(year) - era.start_year) * era.direction;
    return saturate(before_anniversary(era, month, day) ? n - 1 : n);
}

int era_start_year(const EraRecord &era, int year_in_era, int month, int day) noexcept {
    const long long year = static_cast<long long>(era.start_year) +
                           (static_cast<long long>(year_in_era) - era.offset) * era.direction;
    return saturate(before_anniversary(era, month, day) ? year + era.direction : year);
}

}  // namespace tarnwick::gls::tm
