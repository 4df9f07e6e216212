// "Today" for the two-digit year rule, the century decision itself and the
// checked DATE day number behind it.
#include <cstdlib>

#include "gls/cal.h"
#include "gls/time.h"

namespace tarnwick::gls::tm {
namespace {

// The date gl_set_current_time fixes: process-wide, set and cleared only by
// gl_set_current_time and gl_reset_time (callers do so before concurrent
// use, like the engine's other process-wide settings).
struct FixedToday {
    bool set;
    int month;
    int day;
    int year;
};
constinit FixedToday g_fixed_today{false, 0, 0, 0};

// Day number of the candidate in century c: y with the given month and day,
// 29 February of a common year taken as 1 March. 0 or a code.
int candidate(int c, int y, int month, int day, std::int32_t &days) noexcept {
    const long long century_year = 100LL * c + y;  // today may be fixed to any year
    if (century_year < 1 || century_year > 9999) return kYear;
    const int year = static_cast<int>(century_year);
    if (month == 2 && day == 29 && !cal::is_leap(year)) {
        month = 3;
        day = 1;
    }
    return checked_day_number(month, day, year, days);
}

}  // namespace

bool today(int &month, int &day, int &year) noexcept {
    if (g_fixed_today.set) {
        month = g_fixed_today.month;
        day = g_fixed_today.day;
        year = g_fixed_today.year;
        return true;
    }
    std::int16_t mdy[3];
    if (_gl_ext_currdate(mdy) != 0) return false;
    month = mdy[0];
    day = mdy[1];
    year = mdy[2];
    return true;
}

void fix_today(int month, int day, int year) noexcept {
    g_fixed_today = FixedToday{true, month, day, year};
}

void unfix_today() noexcept {
    g_fixed_today = FixedToday{false, 0, 0, 0};
}

int checked_day_number(int month, int day, int year, std::int32_t &days) noexcept {
    int yday = 0, wday = 0;
    if (const int e = cal::check_date(day, month - 1, year, yday, wday); e != 0) return e;
    days = cal::day_number(year, month, day);
    return 0;
}

int century_of(gl_locale &loc, int month, int day, int year, int mode) noexcept {
    if (year > 99) return year / 100;
    if (local_calendar(loc)) return cal::alt_century(loc);
    if (year < 0) {
        loc.error = kYear;
        return -1;
    }
    int tm = 0, td = 0, ty = 0;
    if (!today(tm, td, ty)) {
        loc.error = kRange;
        return -1;
    }
    const int c = ty / 100;
    if (mode != 'C' && mode != 'F' && mode != 'P') return c;
    if (month == 0) month = tm;
    if (day == 0) day = td;
    std::int32_t now = 0;
    if (const int e = checked_day_number(tm, td, ty, now); e != 0) {
        loc.error = e;
        return -1;
    }
    std::int32_t here = 0;
    if (const int e = candidate(c, year, month, day, here); e != 0) {
        loc.error = e;
        return -1;
    }
    if (mode == 'F') return here <= now ? c + 1 : c;
    if (mode == 'P') return here >= now ? c - 1 : c;
    std::int32_t before = 0, after = 0;
    int e = candidate(c - 1, year, month, day, before);
    if (e == 0) e = candidate(c + 1, year, month, day, after);
    if (e != 0) {
        loc.error = e;
        return -1;
    }
    const long dc = std::labs(static_cast<long>(here) - now);
    const long dp = std::labs(static_cast<long>(before) - now);
    const long dn = std::labs(static_cast<long>(after) - now);
    if (dc >= dp) return dp < dn ? c - 1 : c + 1;
    return dc >= dn ? c + 1 : c;
}

}  // namespace tarnwick::gls::tm
