// Calendar arithmetic: Gregorian day numbers, the Hebrew calendar (elapsed
// days counted from the molad of year 3744 in parts of 1/1080 hour, with the
// postponement rules) and the tabular Islamic calendar (30-year cycle of 11
// leap years, epoch Thursday 18 July 622 of the proleptic Gregorian
// calendar). All arithmetic is integer; inputs are range-checked before any
// of it, so no intermediate overflows and every division is of non-negative
// numbers.
#include "gls/cal.h"

#include <algorithm>
#include <cstdint>

namespace tarnwick::gls::cal {
namespace {

// Islamic year lengths over the 30-year cycle, years 1..30 (10631 days).
constexpr int kCycleYearLength[30] = {354, 355, 354, 354, 355, 354, 355, 354, 354, 355,
                                      354, 354, 355, 354, 354, 355, 354, 355, 354, 354,
                                      355, 354, 354, 355, 354, 355, 354, 354, 355, 354};
constexpr int kCycleDays = 10631;
static_assert([] {
    int sum = 0;
    for (int n : kCycleYearLength) sum += n;
    return sum == kCycleDays;
}());

// Days from 1 January 1 to the start of the Islamic epoch (18 July 622).
constexpr int kIslamicEpoch = 227013;
void zero(int out[kFields]) noexcept {
    std::fill(out, out + kFields, 0);
}

// The fields every conversion copies: fraction, second, minute, hour and the
// last three.
void copy_time(const int in[kFields], int out[kFields]) noexcept {
    for (int f : {kFraction, kSecond, kMinute, kHour, kIsdst, kExtra1, kExtra2}) out[f] = in[f];
}

// Year and 0-based day of year from days since 1 January 1 (n >= 0), by
// centuries and four-year cycles.
void year_of_day(long n, int &year, int &yday) noexcept {
    const long c = 4 * (n + 36525) / 146097 - 1;
    const long h = n - (36524 * (c % 4) + 146097 * (c / 4));
    const long y = 4 * (h + 366) / 1461 - 1;
    const long e = h - (365 * (y % 4) + 1461 * (y / 4));
    year = static_cast<int>(100 * c + y + 1);
    yday = static_cast<int>(e);
}

// Stores a Gregorian date (full year, month 0..11, day) with its weekday and
// day of year.
void store_gregorian(int year, int month, int day, const int in[kFields], int out[kFields]) {
    int r[kFields];
    zero(r);
    copy_time(in, r);
    r[kMday] = day;
    r[kMonth] = month;
    r[kMonthName] = month;
    r[kYear] = year - 1900;
    r[kWday] = gregorian_weekday(day, month, year);
    r[kYday] = gregorian_yearday(day, month, year);
    std::copy(r, r + kFields, out);
}

bool valid_gregorian(int year, int month, int day) noexcept {
    return year >= 1 && month >= 0 && month <= 11 && day >= 1 && day <= month_length(month, year);
}

// The full year of a record; any year field, the far ones clamped (every
// conversion refuses them).
int full_year(const int in[kFields]) noexcept {
    return std::clamp(in[kYear], -1000000, 1000000) + 1900;
}

// A record's month, else the month its month-name index stands for in a
// calendar whose names are one per month (-1: neither).
int month_of(const int in[kFields]) noexcept {
    return in[kMonth] != -1 ? in[kMonth] : in[kMonthName];
}

// ---- Hebrew ----

constexpr int kHebrewBase = 3744;  // hebrew_elapsed(k) is for year 3744 + k
constexpr int kHebrewFirstYear = 3761;
constexpr int kHebrewLastYear = 14213;

// Days of a Hebrew month, given the year's length (353..355 common,
// 383..385 leap); 0 for a month the year does not have.
int hebrew_month_length(int month, int length) noexcept {
    const bool leap = length >= 383;
    const int kind = length % 10;  // 3 deficient, 4 regular, 5 complete
    if (month < 0 || month > (leap ? 12 : 11)) return 0;
    if (month == 1) return kind == 5 ? 30 : 29;  // Heshvan
    if (month == 2) return kind == 3 ? 29 : 30;  // Kislev
    if (leap && month >= 5) {
        if (month == 5) return 30;  // Adar I
        return month % 2 == 0 ? 29 : 30;  // Adar II 29, Nisan 30, ...
    }
    return month % 2 == 0 ? 30 : 29;  // Tishrei 30, Tevet 29, Shevat 30, Adar 29, ...
}

// ---- Islamic ----

constexpr int kIslamicLastYear = 9999;

// Days of the first n years (0..29) of the cycle.
int cycle_days(int n) noexcept {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += kCycleYearLength[i];
    return sum;
}

int islamic_month_length(int month, int year) noexcept {
    if (month < 0 || month > 11) return 0;
    if (month == 11) return kCycleYearLength[(year - 1) % 30] == 355 ? 30 : 29;
    return month % 2 == 0 ? 30 : 29;
}

}  // namespace

std::int32_t day_number(int year, int month, int day) noexcept {
    // Day 0 is 31 December 1899: 693595 days after 1 January 1 minus one.
    return static_cast<std::int32_t>(days_before_year(year) +
                                     gregorian_yearday(day, month - 1, year) - 693595 + 1);
}

int hebrew_elapsed(int k) noexcept {
    const std::int64_t a = 7 * static_cast<std::int64_t>(k) + 1;
    const std::int64_t months = 12 * static_cast<std::int64_t>(k) + a / 19;
    const std::int64_t g = a % 19;
    const std::int64_t p = 39673 * months + 8339;
    const std::int64_t days = p / 25920 + 28 * months;
    const std::int64_t w = p % 181440;
    const std::int64_t dow = w / 25920;
    const std::int64_t parts = w % 25920;
    std::int64_t result;
    if ((g < 12 && dow == 3 && parts >= 16404) || (g < 7 && dow == 2 && parts >= 23269)) {
        result = dow == 0 || dow == 3 || dow == 5 ? days : days - 1;
    } else {
        result = dow != 1 && dow != 4 && dow < 6 ? days - 2 : days - 1;
    }
    return static_cast<int>(result);
}

int islamic_weekday(int day, int month, int year) noexcept {
    // 64-bit throughout: any arguments must not overflow.
    const long long y = static_cast<long long>(year) - 1;
    const long long days = kCycleDays * (y / 30) + cycle_days(static_cast<int>(y % 30));
    const long long w = (days + (59LL * month + 1) / 2 + day - 1 + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

bool gregorian_to_hebrew(const int in[kFields], int out[kFields]) noexcept {
    const int year = full_year(in);
    const int month = in[kMonth];
    const int day = in[kMday];
    if (year > 10000 || !valid_gregorian(year, month, day) ||
        (year == 10000 && (month > 1 || (month == 1 && day > 23)))) {
        zero(out);
        return false;
    }
    // Months counted from March, so that the leap day ends the year.
    const long y = month < 2 ? year - 1 : year;
    const long month_number = month < 2 ? month + 11 : month - 1;
    const long d =
        365 * y + y / 4 - y / 100 + y / 400 + (367 * month_number) / 12 + day + 5970;
    const int dow = static_cast<int>((d + 1) % 7);
    int k = static_cast<int>(y) + 16;
    while (k > 0 && hebrew_elapsed(k) > d) --k;
    while (hebrew_elapsed(k + 1) <= d) ++k;
    const int r = static_cast<int>(d - hebrew_elapsed(k));
    const int length = hebrew_elapsed(k + 1) - hebrew_elapsed(k);
    int hmonth, hday, index;
    if (r < length - 236) {
        const int q = length % 10 + 114;
        hmonth = 4 * r / q;
        hday = r - (q * hmonth + 3) / 4;
        index = hmonth;
    } else {
        const int rest = r - (length - 236);
        const int s = 2 * rest / 59;
        hday = rest - (59 * s + 1) / 2;
        if (length >= 383) {
            hmonth = s + 5;
            index = s + 4 < 6 ? s + 4 + 8 : s + 4;
        } else {
            hmonth = s + 4;
            index = hmonth;
        }
    }
    int res[kFields];
    zero(res);
    copy_time(in, res);
    res[kMday] = hday + 1;
    res[kMonth] = hmonth;
    res[kMonthName] = index;
    res[kYear] = k + kHebrewBase - 1900;
    res[kWday] = dow;
    res[kYday] = r;
    std::copy(res, res + kFields, out);
    return true;
}

bool hebrew_to_gregorian(const int in[kFields], int out[kFields]) noexcept {
    const int year = full_year(in);
    if (year < kHebrewFirstYear || year > kHebrewLastYear) {
        zero(out);
        return false;
    }
    const int s0 = hebrew_elapsed(year - kHebrewBase);
    const int length = hebrew_elapsed(year + 1 - kHebrewBase) - s0;
    const bool leap = length >= 383;
    int month = in[kMonth];
    if (month == -1) {
        const int index = in[kMonthName];
        if (index < 0 || index > (leap ? 13 : 11)) {
            month = -1;
        } else if (leap && index >= 12) {
            month = index - 7;
        } else if (leap && index >= 6) {
            month = index + 1;
        } else {
            month = index;
        }
    }
    const int day = in[kMday];
    // Only months and days the year has (a deficient year's Kislev 30 or a
    // common year's month 12 would land in the next month).
    if (day < 1 || day > hebrew_month_length(month, length) ||
        (year == kHebrewFirstYear && (month < 3 || (month == 3 && day < 18)))) {
        zero(out);
        return false;
    }
    long n = day + s0;
    n += leap && month > 5 ? (59 * (month - 1) + 1) / 2 + 30 : (59 * month + 1) / 2;
    long g = n - 6002;
    if (length % 10 > 4 && month > 1) g = n - 6001;
    if (length % 10 < 4 && month >= 3) g -= 1;
    // g counts days from 1 March of year 0 (March-based years).
    const long c = 4 * (g + 36525) / 146097 - 1;
    const long h = g - (36524 * (c % 4) + 146097 * (c / 4));
    const long y = 4 * (h + 366) / 1461 - 1;
    const long e = h - (365 * (y % 4) + 1461 * (y / 4));
    int gyear = static_cast<int>(100 * c + y);
    const long m = 12 * (e + 245) / 367 - 7;
    const int gday = static_cast<int>(e + 30 - 367 * m / 12 + 1);
    int gmonth = static_cast<int>(m + 1);
    if (gmonth >= 12) {
        gmonth = static_cast<int>(m - 11);
        gyear += 1;
    }
    store_gregorian(gyear, gmonth, gday, in, out);
    return true;
}

bool gregorian_to_islamic(const int in[kFields], int out[kFields]) noexcept {
    const int year = full_year(in);
    const int month = in[kMonth];
    const int day = in[kMday];
    const bool before = year < 622 || (year == 622 && (month < 6 || (month == 6 && day < 18)));
    const bool after =
        year > 10323 || (year == 10323 && (month > 9 || (month == 9 && day > 20)));
    if (!valid_gregorian(year, month, day) || before || after) {
        zero(out);
        return false;
    }
    const long r_all = days_before_year(year) + gregorian_yearday(day, month, year) - kIslamicEpoch;
    int iyear = 1 + 30 * static_cast<int>(r_all / kCycleDays);
    int r = static_cast<int>(r_all % kCycleDays);
    for (int i = 0; i < 30 && r >= kCycleYearLength[i]; ++i) {
        r -= kCycleYearLength[i];
        ++iyear;
    }
    int imonth = (2 * (r + 1) - 2) / 59;
    int iday = r - (59 * imonth + 1) / 2 + 1;
    if (imonth == 12) {
        imonth = 11;
        iday = 30;
    }
    int res[kFields];
    zero(res);
    copy_time(in, res);
    res[kMday] = iday;
    res[kMonth] = imonth;
    res[kMonthName] = imonth;
    res[kYear] = iyear - 1900;
    res[kWday] = islamic_weekday(iday, imonth, iyear);
    res[kYday] = r;
    std::copy(res, res + kFields, out);
    return true;
}

bool islamic_to_gregorian(const int in[kFields], int out[kFields]) noexcept {
    const int year = full_year(in);
    const int month = month_of(in);
    const int day = in[kMday];
    if (year < 1 || year > kIslamicLastYear || day < 1 ||
        day > islamic_month_length(month, year)) {
        zero(out);
        return false;
    }
    const long n = kCycleDays * ((year - 1) / 30) + cycle_days((year - 1) % 30) +
                   (59 * month + 1) / 2 + day - 1 + kIslamicEpoch;
    int gyear, yday;
    year_of_day(n, gyear, yday);
    int gmonth = 0;
    int gday = yday + 1;
    while (gday > month_length(gmonth, gyear)) gday -= month_length(gmonth++, gyear);
    store_gregorian(gyear, gmonth, gday, in, out);
    return true;
}

bool to_local(const gl_locale &loc, const int in[kFields], int out[kFields]) noexcept {
    switch (loc.time->calendar) {
        case kGregorian:
            std::copy(in, in + kFields, out);
            return true;
        case kHebrew:
            return gregorian_to_hebrew(in, out);
        case kIslamic:
            return gregorian_to_islamic(in, out);
        default:
            zero(out);
            return false;
    }
}

bool to_gregorian(const gl_locale &loc, const int in[kFields], int out[kFields]) noexcept {
    switch (loc.time->calendar) {
        case kGregorian:
            std::copy(in, in + kFields, out);
            return true;
        case kHebrew:
            return hebrew_to_gregorian(in, out);
        case kIslamic:
            return islamic_to_gregorian(in, out);
        default:
            zero(out);
            return false;
    }
}

int alt_century(const gl_locale &loc) noexcept {
    switch (loc.time->calendar) {
        case kHebrew:
            return 57;
        case kIslamic:
            return 14;
        default:
            return 0;
    }
}

}  // namespace tarnwick::gls::cal
