// INTERVAL values as one count: copying between qualifiers and reading an
// INTERVAL as a number of its last unit and back.
//
// A day-time INTERVAL is counted in tens of microseconds (the five-digit
// fraction), a year-month one in months. Nine leading digits keep every
// count below 10^19: DAY(9) TO FRACTION(5) tops out at 8.64 * 10^18.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "datetime/dtvalue.h"
#include "datetime/interval.h"
#include "types/decimal.h"

namespace tarnwick::datetime {
namespace {

// Tens of microseconds in a day-time unit, months in a year-month one.
constexpr int64_t unit_scale(int unit) {
    // A unit's size in the count it is summed into: YEAR is 12 months, and DAY is 86400 * 100000 =
    // 8.64 * 10^9 tens of microseconds.
    switch (unit) {
        case kUnitYear: return 12;
        case kUnitMonth: return 1;
        case kUnitDay: return int64_t{86400} * kFractionScale;
        case kUnitHour: return int64_t{3600} * kFractionScale;
        case kUnitMinute: return int64_t{60} * kFractionScale;
        default: return kFractionScale;  // SECOND
    }
}

constexpr int64_t unit_base(int unit) {
    // The range of a field that follows another and so carries into it. Only MONTH, HOUR, MINUTE
    // and SECOND are asked for, because YEAR and DAY begin their class and are always leading when
    // present.
    switch (unit) {
        case kUnitMonth: return 12;
        case kUnitHour: return 24;
        default: return 60;  // MINUTE, SECOND
    }
}

constexpr int64_t power_of_ten(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The digits the leading field of q can hold.
int64_t leading_limit(const Qualifier &q) {
    // One past the largest leading value: DAY(3) gives 1000, so the leading field must stay below
    // it.
    return power_of_ten(q.leading_digits());
}

}  // namespace

bool count_interval(const Fields &f, const Qualifier &q, int end, int64_t &total) noexcept {
    total = 0;
    if (!q.fraction_start()) {
        // A negative leading field, or one with more digits than q allows, fails here; callers
        // report kFieldRange.
        if (f.at(q.start) < 0 || f.at(q.start) >= leading_limit(q)) return false;
        // Fields after end are dropped, not rounded. DAY(2) TO MINUTE 1 02:30 counted to HOUR
        // gives 8.64e9 + 2 * 3.6e8 = 9.36e9, and the 30 minutes are lost.
        for (int u = q.start; u <= std::min(q.last_whole_unit(), end); u += 2) {
            total += f.at(u) * unit_scale(u);
        }
    }
    // The fraction is cut to end's digits: with end FRACTION(3) the step is 100, so 12345 adds
    // 12300.
    if (end > kUnitSecond && q.fraction_digits() > 0) {
        const Qualifier cut{end - kUnitSecond, kUnitFraction, end};
        total += f.fraction - f.fraction % fraction_step(cut);
    }
    return true;
}

DtStatus spread_interval(int64_t total, bool negative, const Qualifier &q, Fields &out) noexcept {
    // The fields are built in a local, so out is left untouched when the leading field does not
    // fit.
    Fields result;
    result.negative = negative;
    if (q.fraction_start()) {
        // A fraction-only qualifier can hold less than one second, which is 100000 tens of
        // microseconds.
        if (total >= kFractionScale) return DtStatus::kNoFit;
        result.fraction = static_cast<int32_t>(total - total % fraction_step(q));
    } else {
        if (q.fraction_digits() > 0) {
            // The part below one second, trimmed to q's fraction digits.
            const int64_t f = total % kFractionScale;
            result.fraction = static_cast<int32_t>(f - f % fraction_step(q));
        }
        const int last = q.last_whole_unit();
        // Anything finer than the last whole unit is dropped, apart from the fraction taken above.
        int64_t count = total / unit_scale(last);
        // Later fields are peeled off with their bases, from the last unit back toward start. For
        // HOUR TO SECOND with count 9015 seconds: SECOND 15 leaves 150, MINUTE 30 leaves 2, so
        // HOUR is 2.
        for (int u = last; u > q.start; u -= 2) {
            result.at(u) = count % unit_base(u);
            count /= unit_base(u);
        }
        // Whatever is left belongs to the leading field and must fit its digits.
        if (count >= leading_limit(q)) return DtStatus::kNoFit;
        result.at(q.start) = count;
    }
    out = result;
    return DtStatus::kOk;
}

DtStatus copy_interval(const decimal_t &in, const Qualifier &from, const Qualifier &to,
                       decimal_t &out) noexcept {
    if (!valid_qualifier(from.code(), ValueKind::kInterval) ||
        !valid_qualifier(to.code(), ValueKind::kInterval)) {
        set_null(out);
        return DtStatus::kBadQualifier;
    }
    if (is_null(in)) {
        set_null(out);
        return DtStatus::kOk;
    }
    // An identical qualifier copies the value as it is, without any range check.
    if (from == to) {
        out = in;
        return DtStatus::kOk;
    }
    // Months cannot be turned into days. A source that starts after the target ends, such as HOUR
    // TO MINUTE into DAY TO DAY, is refused as well.
    if (from.year_month() != to.year_month() || from.start > to.end) {
        set_null(out);
        return DtStatus::kMixed;
    }
    Fields f;
    unpack_fields(in, from, f);
    int64_t total = 0;
    // Counting to to.end truncates digits that to cannot hold. DAY(2) TO HOUR 1 12 into HOUR(3) TO
    // MINUTE counts 36 hours and spreads them as 36:00.
    if (!count_interval(f, from, to.end, total)) {
        set_null(out);
        return DtStatus::kFieldRange;
    }
    if (DtStatus s = spread_interval(total, f.negative, to, f); s != DtStatus::kOk) {
        set_null(out);
        return s;
    }
    pack_fields(f, to, out);
    return DtStatus::kOk;
}

// ---- The number form ----

namespace {

// A count as a DECIMAL number of the unit it is counted in: whole part
// whole, fraction the five fraction digits.
void load_number(uint64_t whole, int32_t fraction, bool negative, decimal_t &out) {
    // Room for up to ten whole bytes and three fraction bytes.
    unsigned char digits[16] = {};
    int n = 0;
    unsigned char reversed[10];
    int whole_digits = 0;
    // The whole part is split into base-100 bytes, least significant first, then reversed into
    // digits.
    for (; whole != 0; whole /= 100) reversed[whole_digits++] = static_cast<unsigned char>(whole % 100);
    while (whole_digits > 0) digits[n++] = reversed[--whole_digits];
    // With a whole part of 0, top is -1, so the first byte is the fraction's first pair.
    const int top = n - 1;  // the units byte stands at position 0
    // The five fraction digits become three bytes: 12345 gives 12, 34 and 50.
    digits[n++] = static_cast<unsigned char>(fraction / 1000);
    digits[n++] = static_cast<unsigned char>(fraction / 10 % 100);
    digits[n++] = static_cast<unsigned char>(fraction % 10 * 10);
    load_digits(digits, n, top, negative, out);
}

// The whole part (below 10^15) and the first five fraction digits of a
// DECIMAL number; false when the whole part is larger.
bool split_number(const decimal_t &d, int64_t &whole, int32_t &fraction) {
    whole = 0;
    fraction = 0;
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    if (n == 0) return true;
    // An exponent above 8 means at least 10^16, which fails the 10^15 test anyway; stopping here
    // keeps the sum within int64.
    if (d.exponent > 8) return false;
    auto digit = [&](int position) -> int {
        // The byte standing at power of 100 position, or 0 beyond the stored digits.
        const int i = d.exponent - 1 - position;
        return i >= 0 && i < n ? d.digits[i] : 0;
    };
    for (int p = d.exponent - 1; p >= 0; --p) whole = whole * 100 + digit(p);
    // Fraction digits after the fifth are cut, not rounded. The sign is ignored here; callers read
    // it themselves.
    fraction = digit(-1) * 1000 + digit(-2) * 10 + digit(-3) / 10;
    return whole < 1'000'000'000'000'000;
}

}  // namespace

DtStatus interval_to_number(const decimal_t &in, const Qualifier &q, decimal_t &out) noexcept {
    if (!valid_qualifier(q.code(), ValueKind::kInterval)) return DtStatus::kBadQualifier;
    if (is_null(in)) {
        set_null(out);
        return DtStatus::kOk;
    }
    Fields f;
    unpack_fields(in, q, f);
    int64_t total = 0;
    if (!count_interval(f, q, q.end, total)) return DtStatus::kFieldRange;
    // A year-month value becomes years or months, whichever unit it ends with.
    if (q.year_month()) {
        load_number(static_cast<uint64_t>(total / unit_scale(q.end)), 0, f.negative, out);
    } else if (q.fraction_digits() > 0) {
        load_number(static_cast<uint64_t>(total / kFractionScale),
                    static_cast<int32_t>(total % kFractionScale), f.negative, out);
    } else {
        // Otherwise the number counts the last whole unit: DAY TO HOUR 1 12 gives 36.
        load_number(static_cast<uint64_t>(total / unit_scale(q.last_whole_unit())), 0, f.negative,
                    out);
    }
    return DtStatus::kOk;
}

DtStatus number_to_interval(const decimal_t &in, const Qualifier &q, decimal_t &out) noexcept {
    if (!valid_qualifier(q.code(), ValueKind::kInterval)) {
        set_null(out);
        return DtStatus::kBadQualifier;
    }
    if (is_null(in)) {
        set_null(out);
        return DtStatus::kOk;
    }
    int64_t whole = 0;
    int32_t fraction = 0;
    if (!split_number(in, whole, fraction)) {
        set_null(out);
        return DtStatus::kNoFit;
    }
    int64_t total = 0;
    // A year-month number keeps no fraction; the whole part is counted in the end unit, then in
    // months.
    if (q.year_month()) {
        total = whole * unit_scale(q.end);
    } else if (q.fraction_start()) {
        if (whole != 0) {
            set_null(out);
            return DtStatus::kNoFit;
        }
        total = fraction;
    } else {
        const int64_t scale = unit_scale(q.last_whole_unit());
        // The one scale kept in reserve leaves room for the fraction, which is always below the
        // scale, so whole * scale + fraction cannot overflow.
        if (whole > INT64_MAX / scale - 1) {
            set_null(out);
            return DtStatus::kNoFit;
        }
        total = whole * scale + (q.fraction_digits() > 0 ? fraction : 0);
    }
    Fields f;
    // Sign 0 marks a negative DECIMAL.
    if (DtStatus s = spread_interval(total, in.sign == 0, q, f); s != DtStatus::kOk) {
        set_null(out);
        return s;
    }
    pack_fields(f, q, out);
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime

// ---- Scaling and division ----

namespace tarnwick::datetime {
namespace {

// The decimal text of a DECIMAL read as the nearest double.
bool decimal_as_double(const decimal_t &d, double &out) {
    char text[64];
    char *p = text;
    // The text is 0.<pairs of digits>e<2 * exponent>, because each DECIMAL byte is two decimal
    // digits: bytes 12, 50 with exponent 1 give "0.1250e2", which is 12.5.
    if (d.sign == 0) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    for (int i = 0; i < n; ++i) {
        *p++ = static_cast<char>('0' + d.digits[i] / 10);
        *p++ = static_cast<char>('0' + d.digits[i] % 10);
    }
    if (n == 0) *p++ = '0';
    *p++ = 'e';
    const auto exp = std::to_chars(p, text + sizeof text, 2 * int{d.exponent});
    // from_chars fails when the value is out of a double's range; the caller reports that as
    // overflow.
    const auto r = std::from_chars(text, exp.ptr, out);
    return r.ec == std::errc();
}

}  // namespace

int scale_interval(const decimal_t &in, const Qualifier &from, const decimal_t &factor,
                   bool divide, const Qualifier &to, decimal_t &out) noexcept {
    if (!valid_qualifier(from.code(), ValueKind::kInterval) ||
        !valid_qualifier(to.code(), ValueKind::kInterval)) {
        return to_int(DtStatus::kBadQualifier);
    }
    if (is_null(in) || is_null(factor)) {
        set_null(out);
        return 0;
    }
    decimal_t copy{};
    decimal_t number{};
    decimal_t result{};
    // Copying first drops the digits finer than to before the arithmetic. The number that follows
    // counts to's last unit.
    if (DtStatus s = copy_interval(in, from, to, copy); s != DtStatus::kOk) return to_int(s);
    if (DtStatus s = interval_to_number(copy, to, number); s != DtStatus::kOk) return to_int(s);
    const types::DecStatus ds = divide ? types::decimal_div(number, factor, result)
                                       : types::decimal_mul(number, factor, result);
    if (ds != types::DecStatus::kOk) {
        set_null(out);
        return types::status_number(ds);
    }
    if (divide) return to_int(number_to_interval(result, to, out));
    // A product may outgrow to's leading field, so it is first spread with nine leading digits at
    // to's start, or at SECOND when to has only a fraction.
    const int start = to.fraction_start() ? kUnitSecond : to.start;
    const Qualifier wide = Qualifier::of_interval(kMaxLeadingDigits, start, to.end);
    decimal_t spread{};
    if (DtStatus s = number_to_interval(result, wide, spread); s != DtStatus::kOk) {
        set_null(out);
        return to_int(s);
    }
    // The copy back into to gives kNoFit when the product still does not fit.
    return to_int(copy_interval(spread, wide, to, out));
}

int divide_intervals(const decimal_t &a, const Qualifier &aq, const decimal_t &b,
                     const Qualifier &bq, double &out) noexcept {
    if (!valid_qualifier(aq.code(), ValueKind::kInterval) ||
        !valid_qualifier(bq.code(), ValueKind::kInterval)) {
        return to_int(DtStatus::kBadQualifier);
    }
    if (is_null(a) || is_null(b)) {
        // A NULL operand gives a double whose eight bytes are all 0xFF.
        std::memset(&out, 0xFF, sizeof out);
        return 0;
    }
    Qualifier common = aq;
    decimal_t x = a;
    decimal_t y = b;
    if (aq != bq) {
        // The earlier start with the digits of the operand that has it (the
        // wider one when both do), and the later end.
        int leading = 0;
        int start = std::min(aq.start, bq.start);
        // DAY(2) TO HOUR with HOUR(3) TO MINUTE meets in DAY(2) TO MINUTE. A year-month value
        // paired with a day-time one fails the check below.
        if (aq.start == start) leading = aq.fraction_start() ? 0 : aq.leading_digits();
        if (bq.start == start) leading = std::max(leading, bq.fraction_start() ? 0 : bq.leading_digits());
        const int end = std::max(aq.end, bq.end);
        common = start == kUnitFraction ? Qualifier{end - kUnitSecond, start, end}
                                        : Qualifier::of_interval(leading, start, end);
        if (!valid_qualifier(common.code(), ValueKind::kInterval)) {
            return to_int(DtStatus::kBadQualifier);
        }
        if (DtStatus s = copy_interval(a, aq, common, x); s != DtStatus::kOk) return to_int(s);
        if (DtStatus s = copy_interval(b, bq, common, y); s != DtStatus::kOk) return to_int(s);
    }
    decimal_t nx{};
    decimal_t ny{};
    decimal_t q{};
    // Both numbers count the same unit, so their quotient has no unit.
    if (DtStatus s = interval_to_number(x, common, nx); s != DtStatus::kOk) return to_int(s);
    if (DtStatus s = interval_to_number(y, common, ny); s != DtStatus::kOk) return to_int(s);
    if (types::DecStatus ds = types::decimal_div(nx, ny, q); ds != types::DecStatus::kOk) {
        return types::status_number(ds);
    }
    double value = 0;
    if (!decimal_as_double(q, value)) return TW_E_OVERFLOW;
    out = value;
    return 0;
}

}  // namespace tarnwick::datetime
