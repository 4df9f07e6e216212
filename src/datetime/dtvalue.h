// DATETIME and INTERVAL values: qualifiers, the field form the arithmetic
// works in, and the operations behind tarnwick/datetime.h.
//
// Vocabulary (used with these meanings in every dt* and interval* file):
//   unit        a digit position code: YEAR 0, MONTH 2, DAY 4, HOUR 6,
//               MINUTE 8, SECOND 10, FRACTION(n) 10 + n; FRACTION as a start
//               unit is 12;
//   qualifier   length (total digits) << 8 | start << 4 | end;
//   leading     the first field, holding length - (end - start) digits;
//   position    the power of 100 a field byte stands at in the value's
//               DECIMAL number: SECOND 0, MINUTE 1, ..., year of century 5,
//               century 6; fraction pairs -1, -2, -3. A unit u <= SECOND
//               stands at (10 - u) / 2;
//   fields      the value spread into one integer per whole unit (the
//               leading one holding all its digits) and five fraction
//               digits (Fields).
// Operations take qualifiers they have checked; nothing here allocates.
#pragma once

#include <cstdint>

#include "tarnwick/errors.h"
#include "tarnwick/types.h"

struct gentcb;

namespace tarnwick::datetime {

inline constexpr int kUnitYear = 0;
inline constexpr int kUnitMonth = 2;
inline constexpr int kUnitDay = 4;
inline constexpr int kUnitHour = 6;
inline constexpr int kUnitMinute = 8;
inline constexpr int kUnitSecond = 10;
inline constexpr int kUnitFraction = 12;  // FRACTION(2), and FRACTION as a start unit
inline constexpr int kUnitFraction1 = 11;
inline constexpr int kUnitFraction3 = 13;
inline constexpr int kUnitFraction5 = 15;

inline constexpr int kFractionDigits = 5;         // finest fraction kept: 10 microseconds
inline constexpr int32_t kFractionScale = 100000;  // 10^kFractionDigits
inline constexpr int kMaxLeadingDigits = 9;
inline constexpr int kMaxQualifierDigits = 24;

enum class [[nodiscard]] DtStatus : int {
    kOk = 0,
    kBadYear = TW_E_BADYEAR,          // -1204
    kNoMemory = TW_E_OUTOFMEM,        // -1211
    kEraYear = TW_E_ERAYEAR,          // -1236
    kNoEra = TW_E_NOERA,              // -1237
    kLeadingDigits = TW_E_DTLEADING,  // -1261
    kBadField = TW_E_DTFIELD,         // -1262
    kFieldRange = TW_E_TIMEFIELD,     // -1263
    kTrailing = TW_E_DTTRAILING,      // -1264
    kNoFit = TW_E_INVFIT,             // -1265
    kMixed = TW_E_QUALMIX,            // -1266
    kBadResult = TW_E_DTRESULT,       // -1267
    kBadQualifier = TW_E_BADQUAL,     // -1268
    kFraction = TW_E_FRACTION,        // -1271
    kEmptyText = TW_E_EMPTYTEXT,      // -1272
    kNoRoom = TW_E_NOROOM,            // -1273
    kFractionCount = TW_E_FRACDIGITS, // -1275
    kDirective = TW_E_FMTDIRECTIVE,   // -1276
    kNoMatch = TW_E_NOMATCH,          // -1277
    kNoLocale = TW_E_NOLOCALE,        // -23108
};
constexpr int to_int(DtStatus s) {
    return static_cast<int>(s);
}

enum class ValueKind { kDatetime, kInterval };

struct Qualifier {
    int length = 0;
    int start = 0;
    int end = 0;

    static constexpr Qualifier decode(int q) { return {(q >> 8) & 0xFF, (q >> 4) & 0xF, q & 0xF}; }
    static constexpr Qualifier of_datetime(int start, int end) {
        return {end - start + (start == kUnitYear ? 4 : 2), start, end};
    }
    static constexpr Qualifier of_interval(int leading, int start, int end) {
        return {end - start + leading, start, end};
    }
    constexpr int code() const { return (length << 8) | (start << 4) | end; }
    constexpr int leading_digits() const { return length - (end - start); }
    constexpr int fraction_digits() const { return end > kUnitSecond ? end - kUnitSecond : 0; }
    constexpr bool fraction_start() const { return start > kUnitSecond; }
    // The last whole unit present (SECOND at most); below start for a
    // fraction-only qualifier.
    constexpr int last_whole_unit() const { return end < kUnitSecond ? end : kUnitSecond; }
    constexpr bool year_month() const { return end <= kUnitMonth; }
    friend constexpr bool operator==(const Qualifier &, const Qualifier &) = default;
};

inline constexpr Qualifier kYearToSecond = Qualifier::of_datetime(kUnitYear, kUnitSecond);
inline constexpr Qualifier kYearToDay = Qualifier::of_datetime(kUnitYear, kUnitDay);
inline constexpr Qualifier kYearToFraction3 = Qualifier::of_datetime(kUnitYear, kUnitFraction3);
inline constexpr Qualifier kYearToFraction5 = Qualifier::of_datetime(kUnitYear, kUnitFraction5);
inline constexpr Qualifier kDayToSecond9 = Qualifier::of_interval(9, kUnitDay, kUnitSecond);

// A qualifier this library can hold: positive; a start of YEAR..SECOND or
// FRACTION and an end of YEAR..SECOND or FRACTION(1..5) (odd codes below
// 11 are no units); end >= start (or FRACTION TO FRACTION(1)) with fewer
// than 25 digits; a leading field of 1..9 digits (FRACTION starts: exactly
// the fraction digits). A DATETIME's leading field has its natural width
// (four for YEAR, two otherwise): a narrower one could not hold its own
// values. An INTERVAL may not reach from YEAR or MONTH into DAY or later.
constexpr bool valid_qualifier(int code, ValueKind kind) {
    if (code <= 0 || code > 0x7FFF) return false;
    const Qualifier q = Qualifier::decode(code);
    if (q.start % 2 != 0 || q.start > kUnitFraction) return false;
    if (q.end > kUnitFraction5 || (q.end < kUnitFraction1 && q.end % 2 != 0)) return false;
    if (q.length >= 25) return false;
    if (q.fraction_start()) {
        if (q.end < kUnitFraction1 || q.length != q.end - kUnitSecond) return false;
    } else {
        if (q.end < q.start) return false;
        const int lead = q.leading_digits();
        if (lead < 1 || lead > kMaxLeadingDigits) return false;
        if (kind == ValueKind::kDatetime && lead != (q.start == kUnitYear ? 4 : 2)) return false;
    }
    if (kind == ValueKind::kInterval && q.start <= kUnitMonth && q.end >= kUnitDay) return false;
    return true;
}

// The value spread into fields. unit[u / 2] holds unit u <= SECOND: the
// leading field with all its digits (a DATETIME's full year, an INTERVAL's
// leading count), later fields their own range. fraction holds five digits
// (tens of microseconds). Fields outside the qualifier are 0.
struct Fields {
    int64_t unit[6] = {};
    int32_t fraction = 0;
    bool negative = false;

    int64_t &at(int u) { return unit[u / 2]; }
    int64_t at(int u) const { return unit[u / 2]; }
};

// The fraction digits a qualifier keeps, as a multiple of the five-digit
// fraction: FRACTION(3) keeps multiples of 100.
constexpr int32_t fraction_step(const Qualifier &q) {
    constexpr int32_t kSteps[6] = {kFractionScale, 10000, 1000, 100, 10, 1};
    return kSteps[q.fraction_digits()];
}

// The normal DECIMAL form of count base-100 bytes whose first stands at
// position top (the value is bytes * 100^(top - index)): leading and
// trailing zero bytes dropped, zero as no digits with exponent -64.
void load_digits(const unsigned char *bytes, int count, int top, bool negative,
                 decimal_t &out) noexcept;

// decimal_t <-> fields under a qualifier. unpack reads a NULL or zero value
// as all zero; digits outside the qualifier's positions are ignored. pack
// writes the normal DECIMAL form (a zero value has no digits, exponent -64,
// sign 1); a leading field wider than its digits keeps only the digits the
// qualifier has, fraction digits beyond the end are cut.
void unpack_fields(const decimal_t &d, const Qualifier &q, Fields &out) noexcept;
void pack_fields(const Fields &f, const Qualifier &q, decimal_t &out) noexcept;

inline bool is_null(const decimal_t &d) {
    return d.sign == -1;
}
inline void set_null(decimal_t &d) {
    d.exponent = 0;
    d.sign = -1;
    d.ndigits = 0;
}

// Field bytes (dtpack, dtunpack): positions from the leading field's top
// byte down to the end unit's byte.
struct BytePositions {
    int top;
    int bottom;
    constexpr int count() const { return top - bottom + 1; }
};
constexpr BytePositions byte_positions(const Qualifier &q) {
    const int top = q.fraction_start() ? -1 : (10 - q.start) / 2 + (q.leading_digits() + 1) / 2 - 1;
    const int bottom = q.end <= kUnitSecond ? (10 - q.end) / 2 : -((q.end - kUnitSecond + 1) / 2);
    return {top, bottom};
}
inline constexpr int kMaxFieldBytes = 13;
void fields_to_bytes(const decimal_t &d, const Qualifier &q, unsigned char *bytes) noexcept;
void bytes_to_decimal(const unsigned char *bytes, const Qualifier &q, bool negative,
                      decimal_t &out) noexcept;

// ---- Calendar (dtcalendar.cpp) ----

// Length of month 1..12; a year of 0 or less (no year) counts February as 29.
int month_length(int month, int year) noexcept;

// The range checks of a value arriving from outside (chk_dtinv).
DtStatus check_fields(const Fields &f, const Qualifier &q, ValueKind kind) noexcept;
// Digit bytes 0..99 in the positions the qualifier uses.
bool digits_in_range(const decimal_t &d) noexcept;

// ---- Arithmetic (dtarith.cpp, interval.cpp) ----

// rdtextend on fields: in under from, extended to to. now supplies missing
// leading fields (read only when to starts before from).
void extend_fields(const Fields &in, const Qualifier &from, const Qualifier &to,
                   Fields &out) noexcept;
DtStatus extend_datetime(const decimal_t &in, const Qualifier &from, const Qualifier &to,
                         decimal_t &out) noexcept;

// The DATE of a DATETIME's fields: fields before q.start come from the
// current time, a missing month or day is 1.
DtStatus date_of_fields(const Fields &f, const Qualifier &q, int32_t &date) noexcept;

DtStatus add_interval(const decimal_t &d, const Qualifier &dq, const decimal_t &iv,
                      const Qualifier &iq, bool negate, decimal_t &out) noexcept;
// rdtsub: the INTERVAL qualifier of the difference of two DATETIMEs of q.
Qualifier difference_qualifier(const Qualifier &q) noexcept;
DtStatus subtract_datetimes(const decimal_t &a, const Qualifier &aq, const decimal_t &b,
                            const Qualifier &bq, decimal_t &out, Qualifier &outq) noexcept;

DtStatus copy_interval(const decimal_t &in, const Qualifier &from, const Qualifier &to,
                       decimal_t &out) noexcept;

// ---- Current time (dtcurrent.cpp) ----

// rdtcurrent: YEAR TO FRACTION(5) fields of now (hundredths), after the
// fixed time of rdtsetcurr and the DBTODAY offset.
DtStatus current_fields(Fields &out) noexcept;
// The test seam for the clock: seconds and microseconds since the epoch.
using ClockReader = void (*)(int64_t &seconds, int32_t &micros) noexcept;
void set_clock_reader(ClockReader reader) noexcept;  // null: the system clock

// Month, day and year of the current DATETIME (after rdtsetcurr and
// DBTODAY): the locale engine's "today". 0, or -1 without a clock.
int current_mdy(int16_t mdy[3]) noexcept;

// Seconds since the epoch from the clock reader.
int64_t clock_seconds() noexcept;
// The local YEAR TO SECOND fields of seconds since the epoch.
bool local_fields(int64_t seconds, Fields &out) noexcept;

// The DBTODAY steps of "today" on a general control block: read DBTODAY
// once; when it is in force answer true with the DBTODAY date.
bool dbtoday_date(gentcb &block, int32_t &today) noexcept;

// rdtsetcurr: fixes this thread's current time to d (extended to YEAR TO
// FRACTION(5)); null returns to the clock.
DtStatus set_fixed_current(const datetime_t *d) noexcept;

bool use_dtenv() noexcept;

}  // namespace tarnwick::datetime
