// Eras of a locale's TIME category: which era holds a date, and the year
// within it. Dates compare in the era's direction d: a date (y, m, dd) is
// before another in that sense when (y, m, dd) x d is lexically smaller.
#include "gls/time.h"

namespace tarnwick::gls::tm {
namespace {

// Compares two dates lexically after multiplying each part by d: negative,
// 0 or positive.
int compare(int d, int y1, int m1, int d1, int y2, int m2, int d2) noexcept {
    if (y1 != y2) return y1 * d < y2 * d ? -1 : 1;
    if (m1 != m2) return m1 * d < m2 * d ? -1 : 1;
    if (d1 != d2) return d1 * d < d2 * d ? -1 : 1;
    return 0;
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
    const int n = era.offset + (year - era.start_year) * era.direction;
    return before_anniversary(era, month, day) ? n - 1 : n;
}

int era_start_year(const EraRecord &era, int year_in_era, int month, int day) noexcept {
    const int year = era.start_year + (year_in_era - era.offset) * era.direction;
    return before_anniversary(era, month, day) ? year + era.direction : year;
}

}  // namespace tarnwick::gls::tm
