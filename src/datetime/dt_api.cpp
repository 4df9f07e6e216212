// The C entry points of DATETIME and INTERVAL values and their standard text
// (tarnwick/datetime.h).
#include <time.h>

#include <cstddef>

#include "base/tcb.h"
#include "datetime/date.h"
#include "datetime/dtmask.h"
#include "datetime/dttext.h"
#include "datetime/dtvalue.h"
#include "datetime/interval.h"
#include "datetime/qualifier.h"
#include "tarnwick/datetime.h"
#include "tarnwick/decimal.h"
#include "tarnwick/tcb.h"

using namespace tarnwick::datetime;

// These checks fix the layout the C header promises. Both structs are 24 bytes, and the decimal
// sits at offset 2, straight after the 16-bit qualifier. They also check that the header's
// qualifier macros give the same codes as the Qualifier constants used below.
static_assert(sizeof(datetime_t) == 24 && sizeof(interval_t) == 24);
static_assert(offsetof(datetime_t, dec) == 2 && offsetof(interval_t, dec) == 2);
static_assert(TW_DTQUAL(TW_TU_YEAR, TW_TU_SECOND) == 0x0E0A);
static_assert(TW_DTQUAL(TW_TU_YEAR, TW_TU_F3) == 0x110D);
static_assert(TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND) == 0x0F4A);
static_assert(kYearToFraction5.code() == 0x130F && kDayToSecond9.code() == 0x0F4A);
// A buffer sized TW_DT_TEXTSIZE by a caller is the same size the text writers here assume.
static_assert(TW_DT_TEXTSIZE == kTextSize && kTextSize > 26);

namespace {

// This does no validation of its own. Entry points that check a qualifier call valid_qualifier
// before they decode it.
Qualifier qual_of(int code) {
    return Qualifier::decode(code);
}

int result(DtStatus s) {
    return to_int(s);
}

}  // namespace

extern "C" {

// ---- Qualifiers and fields ----

TARNWICK_API int dtpack(const unsigned char *bytes, int qual, int sign, decimal_t *out) noexcept {
    // A null pointer gets TW_E_BADQUAL here, as it does in every entry point in this file, because
    // there is no separate null-argument code.
    if (out == nullptr || bytes == nullptr) return TW_E_BADQUAL;
    // The qualifier may be valid as either kind. Packing bytes works the same for DATETIME and
    // INTERVAL fields.
    if (!valid_qualifier(qual, ValueKind::kInterval) &&
        !valid_qualifier(qual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    const Qualifier q = qual_of(qual);
    // Each byte holds one two-digit field, so any value above 99 is rejected. The number of bytes
    // read is set by the qualifier's byte positions.
    for (int i = 0; i < byte_positions(q).count(); ++i) {
        if (bytes[i] > 99) return TW_E_TIMEFIELD;
    }
    // The sign argument is reduced to a flag that is true when sign is 0.
    bytes_to_decimal(bytes, q, sign == 0, *out);
    return 0;
}

TARNWICK_API int dtunpack(const decimal_t *in, int qual, unsigned char *bytes) noexcept {
    if (in == nullptr || bytes == nullptr) return TW_E_BADQUAL;
    if (!valid_qualifier(qual, ValueKind::kInterval) &&
        !valid_qualifier(qual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    fields_to_bytes(*in, qual_of(qual), bytes);
    return 0;
}

TARNWICK_API int chk_dtinv(const decimal_t *d, int qual, int isdatetime) noexcept {
    const ValueKind kind = isdatetime != 0 ? ValueKind::kDatetime : ValueKind::kInterval;
    if (!valid_qualifier(qual, kind)) return TW_E_BADQUAL;
    // A null pointer or a null decimal counts as a valid value, so 0 is returned before any digit
    // or field check.
    if (d == nullptr || is_null(*d)) return 0;
    // Digits are checked before unpacking, so that check_fields only ever sees unpacked fields
    // from an in-range decimal.
    if (!digits_in_range(*d)) return TW_E_TIMEFIELD;
    Fields f;
    unpack_fields(*d, qual_of(qual), f);
    return result(check_fields(f, qual_of(qual), kind));
}

TARNWICK_API int checkyear(int year) noexcept {
    // For example, 0 or 10000 gives TW_E_DTRESULT, while 1 and 9999 give 0.
    return year >= 1 && year <= 9999 ? 0 : TW_E_DTRESULT;
}

TARNWICK_API int daysinmonth(int month, int year) noexcept {
    return month_length(month, year);
}

TARNWICK_API const char *rtuname(int unit) noexcept {
    return unit_name(unit);
}

TARNWICK_API int rtudesc(int qual, char *out, int size, int isinterval) noexcept {
    const int n = describe_qualifier(
        qual, isinterval != 0 ? ValueKind::kInterval : ValueKind::kDatetime, out, size);
    // On a bad qualifier the error goes through set_toerrno and the return value is 0. Callers
    // tell failure apart by the zero length.
    if (n < 0) {
        set_toerrno(TW_E_BADQUAL);
        return 0;
    }
    return n;
}

TARNWICK_API int get_usedtenv(void) noexcept {
    return use_dtenv() ? 1 : 0;
}

// ---- The current time ----

TARNWICK_API int rdtcurrent(decimal_t *out) noexcept {
    if (out == nullptr) return TW_E_BADQUAL;
    Fields f;
    // The current time is always packed as YEAR TO FRACTION(5), whatever the caller may want.
    if (DtStatus s = current_fields(f); s != DtStatus::kOk) return result(s);
    pack_fields(f, kYearToFraction5, *out);
    return 0;
}

TARNWICK_API int dtcurrent(datetime_t *d) noexcept {
    if (d == nullptr) return TW_E_BADQUAL;
    // An invalid qualifier is replaced by YEAR TO FRACTION(3) and written back into d. The caller
    // therefore sees the changed qualifier afterwards.
    if (!valid_qualifier(d->qual, ValueKind::kDatetime)) {
        d->qual = static_cast<int16_t>(kYearToFraction3.code());
    }
    Fields f;
    if (DtStatus s = current_fields(f); s != DtStatus::kOk) return result(s);
    // The clock gives YEAR TO FRACTION(5) fields, which are reshaped in place to d's qualifier
    // before packing.
    extend_fields(f, kYearToFraction5, qual_of(d->qual), f);
    pack_fields(f, qual_of(d->qual), d->dec);
    return 0;
}

TARNWICK_API int rdtsetcurr(const datetime_t *d) noexcept {
    return result(set_fixed_current(d));
}

TARNWICK_API int rdatetime(int64_t seconds, decimal_t *out, int qual) noexcept {
    if (out == nullptr || !valid_qualifier(qual, ValueKind::kDatetime)) return TW_E_BADQUAL;
    Fields f;
    // When the seconds cannot be turned into local fields, the result is TW_E_TIMEFIELD and out is
    // left untouched.
    if (!local_fields(seconds, f)) return TW_E_TIMEFIELD;
    // Local fields cover year to second, and they are reshaped to the requested qualifier.
    extend_fields(f, kYearToSecond, qual_of(qual), f);
    pack_fields(f, qual_of(qual), *out);
    return 0;
}

TARNWICK_API int64_t rutccurrent(void) noexcept {
    return clock_seconds();
}

TARNWICK_API struct tm *zdx_localtime(const time_t *clock, struct tm *out) noexcept {
    if (clock == nullptr || out == nullptr) return nullptr;
    // The reentrant call writes into the caller's struct rather than shared storage. Null
    // arguments give nullptr before it is reached.
    return ::localtime_r(clock, out);
}

// ---- Extending and DATE ----

TARNWICK_API int rdtextend(const decimal_t *in, int inqual, decimal_t *out, int outqual) noexcept {
    if (in == nullptr || out == nullptr || !valid_qualifier(inqual, ValueKind::kDatetime) ||
        !valid_qualifier(outqual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    return result(extend_datetime(*in, qual_of(inqual), qual_of(outqual), *out));
}

TARNWICK_API int dtextend(const datetime_t *in, datetime_t *out) noexcept {
    if (in == nullptr || out == nullptr) return TW_E_BADQUAL;
    // Both qualifiers come from the structs, so the caller must set out->qual to the wanted target
    // before the call.
    return rdtextend(&in->dec, in->qual, &out->dec, out->qual);
}

TARNWICK_API int rdttodate(const decimal_t *in, int qual, int32_t *date) noexcept {
    if (in == nullptr || date == nullptr || !valid_qualifier(qual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    // A null DATETIME becomes kNullDate and succeeds. date_from_mdy is never reached for it.
    if (is_null(*in)) {
        *date = kNullDate;
        return 0;
    }
    Fields f;
    unpack_fields(*in, qual_of(qual), f);
    // The fields are extended to YEAR TO DAY so that the year, month and day slots are filled
    // whatever the input qualifier covers. date_from_mdy then checks them as a calendar date.
    extend_fields(f, qual_of(qual), kYearToDay, f);
    return to_int(date_from_mdy(static_cast<int>(f.at(kUnitMonth)), static_cast<int>(f.at(kUnitDay)),
                                static_cast<int>(f.at(kUnitYear)), *date));
}

TARNWICK_API int rdatedt(int32_t date, decimal_t *out, int qual) noexcept {
    if (out == nullptr || !valid_qualifier(qual, ValueKind::kDatetime)) return TW_E_BADQUAL;
    // kNullDate maps to a null decimal rather than to a calendar date.
    if (date == kNullDate) {
        set_null(*out);
        return 0;
    }
    CivilDate c{};
    // A failure from mdy_from_date is returned as its own status code, and out is not written.
    if (DateStatus s = mdy_from_date(date, c); s != DateStatus::kOk) return to_int(s);
    Fields f;
    f.at(kUnitYear) = c.year;
    f.at(kUnitMonth) = c.month;
    f.at(kUnitDay) = c.day;
    extend_fields(f, kYearToDay, qual_of(qual), f);
    pack_fields(f, qual_of(qual), *out);
    return 0;
}

// ---- DATETIME arithmetic ----

TARNWICK_API int rdtaddinv(const decimal_t *d, int dqual, const decimal_t *i, int iqual,
                           decimal_t *out) noexcept {
    if (d == nullptr || i == nullptr || out == nullptr) return TW_E_BADQUAL;
    // The false flag means add. The subtracting entry points pass true to the same routine.
    return result(add_interval(*d, qual_of(dqual), *i, qual_of(iqual), false, *out));
}

TARNWICK_API int dtaddinv(const datetime_t *d, const interval_t *i, datetime_t *r) noexcept {
    if (d == nullptr || i == nullptr || r == nullptr) return TW_E_BADQUAL;
    // The result always takes d's qualifier. It is stored even when add_interval fails, so r->qual
    // is set on every return past the null check.
    const int16_t qual = d->qual;
    const int rc = result(add_interval(d->dec, qual_of(qual), i->dec, qual_of(i->qual), false, r->dec));
    r->qual = qual;
    return rc;
}

TARNWICK_API int dtsubinv(const datetime_t *d, const interval_t *i, datetime_t *r) noexcept {
    if (d == nullptr || i == nullptr || r == nullptr) return TW_E_BADQUAL;
    const int16_t qual = d->qual;
    const int rc = result(add_interval(d->dec, qual_of(qual), i->dec, qual_of(i->qual), true, r->dec));
    r->qual = qual;
    return rc;
}

TARNWICK_API int rdtsub(const decimal_t *a, int aqual, const decimal_t *b, int bqual,
                        decimal_t *out, int *outqual) noexcept {
    if (a == nullptr || b == nullptr || out == nullptr) return TW_E_BADQUAL;
    Qualifier q;
    // outqual receives q's code whether or not the subtraction succeeded.
    const DtStatus s = subtract_datetimes(*a, qual_of(aqual), *b, qual_of(bqual), *out, q);
    if (outqual != nullptr) *outqual = q.code();
    return result(s);
}

TARNWICK_API int dtsub(const datetime_t *a, const datetime_t *b, interval_t *r) noexcept {
    if (a == nullptr || b == nullptr || r == nullptr) return TW_E_BADQUAL;
    // The caller chooses the result's shape through r->qual. The raw difference is converted into
    // it by copy_interval.
    if (!valid_qualifier(r->qual, ValueKind::kInterval)) return TW_E_BADQUAL;
    decimal_t difference{};
    Qualifier q;
    if (DtStatus s = subtract_datetimes(a->dec, qual_of(a->qual), b->dec, qual_of(b->qual),
                                        difference, q);
        s != DtStatus::kOk) {
        // On failure the result is nulled, so r never keeps a stale value.
        set_null(r->dec);
        return result(s);
    }
    return result(copy_interval(difference, q, qual_of(r->qual), r->dec));
}

// ---- INTERVAL copies and numbers ----

TARNWICK_API int rinvcopy(const decimal_t *in, int inqual, decimal_t *out, int outqual) noexcept {
    if (in == nullptr || out == nullptr) return TW_E_BADQUAL;
    // Converting between the two interval qualifiers is left entirely to copy_interval.
    return result(copy_interval(*in, qual_of(inqual), qual_of(outqual), *out));
}

TARNWICK_API int invextend(const interval_t *in, interval_t *out) noexcept {
    if (in == nullptr || out == nullptr) return TW_E_BADQUAL;
    return rinvcopy(&in->dec, in->qual, &out->dec, out->qual);
}

TARNWICK_API int rinvtodec(const decimal_t *in, int qual, decimal_t *out) noexcept {
    if (in == nullptr || out == nullptr) return TW_E_BADQUAL;
    return result(interval_to_number(*in, qual_of(qual), *out));
}

TARNWICK_API int rdectoinv(const decimal_t *in, decimal_t *out, int qual) noexcept {
    if (in == nullptr || out == nullptr) return TW_E_BADQUAL;
    return result(number_to_interval(*in, qual_of(qual), *out));
}

TARNWICK_API int invmuldec(const interval_t *i, const decimal_t *f, interval_t *r) noexcept {
    if (i == nullptr || f == nullptr || r == nullptr) return TW_E_BADQUAL;
    // scale_interval's int is returned as it is, not through result. The flag selects multiply
    // (false) or divide (true).
    return scale_interval(i->dec, qual_of(i->qual), *f, false, qual_of(r->qual), r->dec);
}

TARNWICK_API int invdivdec(const interval_t *i, const decimal_t *f, interval_t *r) noexcept {
    if (i == nullptr || f == nullptr || r == nullptr) return TW_E_BADQUAL;
    return scale_interval(i->dec, qual_of(i->qual), *f, true, qual_of(r->qual), r->dec);
}

TARNWICK_API int invmuldbl(const interval_t *i, double f, interval_t *r) noexcept {
    decimal_t factor{};
    // The double first becomes a decimal. A conversion error is returned unchanged, and the
    // interval code is never reached.
    if (int rc = deccvdbl(f, &factor); rc != 0) return rc;
    return invmuldec(i, &factor, r);
}

TARNWICK_API int invdivdbl(const interval_t *i, double f, interval_t *r) noexcept {
    decimal_t factor{};
    if (int rc = deccvdbl(f, &factor); rc != 0) return rc;
    return invdivdec(i, &factor, r);
}

TARNWICK_API int invdivinv(const interval_t *a, const interval_t *b, double *r) noexcept {
    if (a == nullptr || b == nullptr || r == nullptr) return TW_E_BADQUAL;
    // The ratio of the two intervals is written to *r as a double.
    return divide_intervals(a->dec, qual_of(a->qual), b->dec, qual_of(b->qual), *r);
}

// ---- Standard text ----

TARNWICK_API int rstrdinv(const char *text, decimal_t *out, int qual, int isdatetime) noexcept {
    if (out == nullptr) return TW_E_BADQUAL;
    const ValueKind kind = isdatetime != 0 ? ValueKind::kDatetime : ValueKind::kInterval;
    // A null text is read as an empty string, and century is passed as 0.
    return result(read_standard_text(text != nullptr ? text : "", qual_of(qual), kind, 0, *out));
}

TARNWICK_API int zdx_rstrdtime(const char *text, decimal_t *out, int qual, int century) noexcept {
    if (out == nullptr) return TW_E_BADQUAL;
    // The century argument is passed through to the standard-text reader. rstrdtime always gives
    // 0.
    return result(read_standard_text(text != nullptr ? text : "", qual_of(qual),
                                     ValueKind::kDatetime, century, *out));
}

TARNWICK_API int rstrdtime(const char *text, decimal_t *out, int qual) noexcept {
    return zdx_rstrdtime(text, out, qual, 0);
}

TARNWICK_API int rstrinv(const char *text, decimal_t *out, int qual) noexcept {
    if (out == nullptr) return TW_E_BADQUAL;
    return result(read_interval_text(text != nullptr ? text : "", qual_of(qual), *out));
}

TARNWICK_API int zdx_dtcvasc(const char *text, datetime_t *d, int century) noexcept {
    if (d == nullptr) return TW_E_BADQUAL;
    // The locale is made ready before reading, and a nonzero code from it is returned at once.
    // rstrdtime alone skips this step.
    if (int rc = ready_locale(); rc != 0) return rc;
    return zdx_rstrdtime(text, &d->dec, d->qual, century);
}

TARNWICK_API int dtcvasc(const char *text, datetime_t *d) noexcept {
    return zdx_dtcvasc(text, d, 0);
}

// The target qualifier comes from i->qual, which the caller must set first.
TARNWICK_API int incvasc(const char *text, interval_t *i) noexcept {
    if (i == nullptr) return TW_E_BADQUAL;
    return rstrinv(text, &i->dec, i->qual);
}

TARNWICK_API int rdtimestr(const decimal_t *d, int qual, char *out) noexcept {
    if (d == nullptr || out == nullptr) return TW_E_BADQUAL;
    // Nothing here checks out's size. The writer fills it according to the qualifier.
    return result(write_datetime_text(*d, qual, out));
}

TARNWICK_API int rinvstr(const decimal_t *d, int qual, char *out) noexcept {
    if (d == nullptr || out == nullptr) return TW_E_BADQUAL;
    return result(write_interval_text(*d, qual, out));
}

TARNWICK_API int dttoasc(const datetime_t *d, char *out) noexcept {
    if (d == nullptr || out == nullptr) return TW_E_BADQUAL;
    // As in zdx_dtcvasc, the locale is readied first. intoasc and rinvstr do not do this.
    if (int rc = ready_locale(); rc != 0) return rc;
    return rdtimestr(&d->dec, d->qual, out);
}

TARNWICK_API int intoasc(const interval_t *i, char *out) noexcept {
    // Only i is checked here. A null out is caught inside rinvstr.
    if (i == nullptr) return TW_E_BADQUAL;
    return rinvstr(&i->dec, i->qual, out);
}

}  // extern "C"
