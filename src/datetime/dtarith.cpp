// DATETIME arithmetic on fields: extending to another qualifier, DATE
// conversion, DATETIME + INTERVAL and DATETIME - DATETIME.
//
// Carries follow the calendar: HOUR 24, MINUTE 60, SECOND 60, fraction 10^5
// in the five-digit field; MONTH keeps 1..12; DAY goes through the DATE day
// count whenever the DATETIME has a month, so month ends and leap years come
// from the Gregorian calendar.
#include "datetime/date.h"
#include "datetime/dtvalue.h"

namespace tarnwick::datetime {
namespace {

constexpr int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr int64_t unit_base(int unit) {
    switch (unit) {
        case kUnitMonth: return 12;
        case kUnitHour: return 24;
        case kUnitMinute:
        case kUnitSecond: return 60;
        default: return 100;  // YEAR: the year of century
    }
}

bool has_unit(const Qualifier &q, int unit) {
    return !q.fraction_start() && unit >= q.start && unit <= q.last_whole_unit();
}

// The DATE of a year, month and day already in range, the day allowed to
// run past the month (it is counted on from the first).
bool day_count(int64_t year, int64_t month, int64_t day, int64_t &out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < -100000 || day > 100000) {
        return false;
    }
    out = int64_t{days_from_civil(static_cast<int>(year), static_cast<int>(month), 1)} + day - 1;
    return true;
}

// -1, 0, 1 comparing two values of one qualifier by magnitude of fields.
int compare_fields(const Fields &a, const Fields &b, const Qualifier &q) {
    for (int u = q.start; u <= q.last_whole_unit() && !q.fraction_start(); u += 2) {
        if (a.at(u) != b.at(u)) return a.at(u) < b.at(u) ? -1 : 1;
    }
    if (a.fraction != b.fraction) return a.fraction < b.fraction ? -1 : 1;
    return 0;
}

}  // namespace

void extend_fields(const Fields &in, const Qualifier &from, const Qualifier &to,
                   Fields &out) noexcept {
    Fields result;
    if (to.start < from.start) {
        Fields now;
        if (current_fields(now) != DtStatus::kOk) now = Fields{};
        for (int u = to.start; u < from.start && u <= kUnitSecond; u += 2) result.at(u) = now.at(u);
    }
    if (!to.fraction_start()) {
        for (int u = to.start; u <= to.last_whole_unit(); u += 2) {
            if (u < from.start && u <= kUnitSecond) continue;  // taken from now above
            if (has_unit(from, u)) {
                result.at(u) = in.at(u);
            } else {
                result.at(u) = (u == kUnitMonth || u == kUnitDay) ? 1 : 0;
            }
        }
    }
    if (to.fraction_digits() > 0 && from.fraction_digits() > 0) {
        result.fraction = in.fraction - in.fraction % fraction_step(to);
    }
    out = result;
}

DtStatus extend_datetime(const decimal_t &in, const Qualifier &from, const Qualifier &to,
                         decimal_t &out) noexcept {
    if (is_null(in)) {
        set_null(out);
        return DtStatus::kOk;
    }
    if (from == to) {
        out = in;
        return DtStatus::kOk;
    }
    Fields f;
    unpack_fields(in, from, f);
    extend_fields(f, from, to, f);
    pack_fields(f, to, out);
    return DtStatus::kOk;
}

DtStatus date_of_fields(const Fields &f, const Qualifier &q, int32_t &date) noexcept {
    Fields full;
    if (q.start == kUnitYear && q.end >= kUnitDay) {
        full = f;  // year, month and day are all there
    } else {
        extend_fields(f, q, kYearToDay, full);
    }
    int64_t count = 0;
    if (!day_count(full.at(kUnitYear), full.at(kUnitMonth), full.at(kUnitDay), count) ||
        full.at(kUnitDay) < 1 ||
        full.at(kUnitDay) > month_length(static_cast<int>(full.at(kUnitMonth)),
                                         static_cast<int>(full.at(kUnitYear)))) {
        return DtStatus::kFieldRange;
    }
    date = static_cast<int32_t>(count);
    return DtStatus::kOk;
}

// DATETIME + INTERVAL: the walk from the smaller end up to the DATETIME's
// start, with the caller's checks done (both qualifiers valid, the DATETIME
// ends at or after the INTERVAL and starts no later, or the INTERVAL starts
// at SECOND).
static DtStatus add_fields(Fields &dt, const Qualifier &dq, const Fields &iv,
                           const Qualifier &iq, bool negate) {
    const int64_t sign = (iv.negative != negate) ? -1 : 1;
    auto contribution = [&](int u) -> int64_t { return has_unit(iq, u) ? sign * iv.at(u) : 0; };
    int64_t carry = 0;
    if (iq.fraction_digits() > 0) {
        const int64_t sum = dt.fraction + sign * iv.fraction;
        carry = floor_div(sum, kFractionScale);
        dt.fraction = static_cast<int32_t>(sum - carry * kFractionScale);
    }
    // A DATETIME that starts at FRACTION has no room for the INTERVAL's
    // whole seconds: they would be lost, so they overflow it.
    if (dq.fraction_start() && contribution(kUnitSecond) != 0) return DtStatus::kBadResult;
    for (int u = iq.last_whole_unit(); u >= dq.start && !dq.fraction_start(); u -= 2) {
        const int64_t c = contribution(u);
        if (u == kUnitDay) {
            if (dq.start == kUnitDay) {
                const int64_t day = dt.at(kUnitDay) + carry + c;
                if (day < 1 || day > 31) return DtStatus::kBadResult;
                dt.at(kUnitDay) = day;
            } else {
                // The DATE of the DATETIME, with the year of today when it
                // has none, moved by whole days.
                int64_t year = dt.at(kUnitYear);
                if (dq.start != kUnitYear) {
                    Fields now;
                    if (current_fields(now) != DtStatus::kOk) return DtStatus::kBadResult;
                    year = now.at(kUnitYear);
                }
                int64_t count = 0;
                if (!day_count(year, dt.at(kUnitMonth), dt.at(kUnitDay), count)) {
                    return DtStatus::kBadResult;
                }
                count += carry + c;
                if (count < kMinDate || count > kMaxDate) return DtStatus::kBadYear;
                const CivilDate moved = civil_from_days(static_cast<int32_t>(count));
                if (dq.start != kUnitYear && moved.year != year) return DtStatus::kBadResult;
                dt.at(kUnitDay) = moved.day;
                dt.at(kUnitMonth) = moved.month;
                if (dq.start == kUnitYear) dt.at(kUnitYear) = moved.year;
            }
            carry = 0;
            break;
        }
        const int64_t sum = dt.at(u) + carry + c;
        if (u == kUnitYear) {
            // The leading year takes every carry; its range is checked below.
            dt.at(u) = sum;
            carry = 0;
        } else if (u == kUnitMonth) {
            if (sum >= 0 && sum <= 12) {
                carry = 0;
                dt.at(u) = sum;
            } else {
                carry = floor_div(sum, 12);
                dt.at(u) = sum - carry * 12;
            }
            if (dt.at(u) == 0) {
                dt.at(u) = 12;
                carry -= 1;
            }
        } else {
            const int64_t base = unit_base(u);
            carry = floor_div(sum, base);
            dt.at(u) = sum - carry * base;
        }
    }
    if (carry != 0) return DtStatus::kBadResult;
    if (dq.start == kUnitYear && (dt.at(kUnitYear) < 1 || dt.at(kUnitYear) > 9999)) {
        return DtStatus::kBadResult;
    }
    // A month step never moves a day to the month's end.
    if (iq.start <= kUnitMonth && has_unit(dq, kUnitDay)) {
        const int year = has_unit(dq, kUnitYear) ? static_cast<int>(dt.at(kUnitYear)) : 0;
        const int64_t day = dt.at(kUnitDay);
        if (day < 1 || day > month_length(static_cast<int>(dt.at(kUnitMonth)), year)) {
            return DtStatus::kBadResult;
        }
    }
    return DtStatus::kOk;
}

DtStatus add_interval(const decimal_t &d, const Qualifier &dq, const decimal_t &iv,
                      const Qualifier &iq, bool negate, decimal_t &out) noexcept {
    if (!valid_qualifier(dq.code(), ValueKind::kDatetime) ||
        !valid_qualifier(iq.code(), ValueKind::kInterval)) {
        return DtStatus::kBadQualifier;
    }
    if (is_null(d) || is_null(iv)) {
        set_null(out);
        return DtStatus::kOk;
    }
    if (dq.end < iq.end || (dq.start > iq.start && iq.start != kUnitSecond)) {
        return DtStatus::kMixed;
    }
    Fields dt;
    Fields step;
    unpack_fields(d, dq, dt);
    unpack_fields(iv, iq, step);
    if (DtStatus s = add_fields(dt, dq, step, iq, negate); s != DtStatus::kOk) return s;
    dt.negative = false;
    pack_fields(dt, dq, out);
    return DtStatus::kOk;
}

Qualifier difference_qualifier(const Qualifier &q) noexcept {
    if (q.end < kUnitDay || q.start >= kUnitDay) return q;
    return Qualifier{q.length, kUnitDay, q.end};
}

DtStatus subtract_datetimes(const decimal_t &a, const Qualifier &aq, const decimal_t &b,
                            const Qualifier &bq, decimal_t &out, Qualifier &outq) noexcept {
    if (!valid_qualifier(aq.code(), ValueKind::kDatetime) ||
        !valid_qualifier(bq.code(), ValueKind::kDatetime)) {
        return DtStatus::kBadQualifier;
    }
    outq = difference_qualifier(aq);
    if (is_null(a) || is_null(b)) {
        set_null(out);
        return DtStatus::kOk;
    }
    Fields fa;
    Fields fb;
    unpack_fields(a, aq, fa);
    unpack_fields(b, bq, fb);
    if (!(bq == aq)) extend_fields(fb, bq, aq, fb);
    const bool negative = compare_fields(fa, fb, aq) < 0;
    const Fields &large = negative ? fb : fa;
    const Fields &small = negative ? fa : fb;
    Fields diff;
    diff.negative = negative;
    int64_t borrow = 0;
    if (aq.fraction_digits() > 0) {
        int64_t f = int64_t{large.fraction} - small.fraction;
        if (f < 0) {
            f += kFractionScale;
            borrow = -1;
        }
        diff.fraction = static_cast<int32_t>(f);
    }
    for (int u = aq.last_whole_unit(); u >= aq.start && !aq.fraction_start(); u -= 2) {
        if (u == kUnitDay && aq.start < kUnitDay) {
            int32_t high = 0;
            int32_t low = 0;
            if (date_of_fields(large, aq, high) != DtStatus::kOk ||
                date_of_fields(small, aq, low) != DtStatus::kOk) {
                return DtStatus::kFieldRange;
            }
            diff.at(kUnitDay) = int64_t{high} - low + borrow;
            borrow = 0;
            break;
        }
        int64_t v = large.at(u) - small.at(u) + borrow;
        borrow = 0;
        if (u != aq.start) {
            while (v < 0) {
                v += unit_base(u);
                --borrow;
            }
        }
        diff.at(u) = v;
    }
    // The larger operand's leading field cannot end below zero, but a
    // leading DAY count can outgrow the digits of the result's field.
    const int64_t lead = diff.at(outq.fraction_start() ? kUnitSecond : outq.start);
    int64_t limit = 1;
    for (int i = 0; i < outq.leading_digits(); ++i) limit *= 10;
    if (!outq.fraction_start() && (lead < 0 || lead >= limit)) return DtStatus::kNoFit;
    pack_fields(diff, outq, out);
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
