// The C entry points of DATETIME and INTERVAL format masks and keyword
// formats (tarnwick/datetime.h).
#include <cstdlib>

#include "datetime/dtmask.h"
#include "gls/locale.h"
#include "tarnwick/datetime.h"
#include "tarnwick/tcb.h"

using namespace tarnwick::datetime;

namespace {

// The engine code that stands for a library failure of the locale-style
// functions.
int code_of_status(DtStatus s) {
    // Statuses without a case of their own, kBadQualifier among them, share the default code; the
    // numbers are the engine's codes and are passed on as they are.
    switch (s) {
        case DtStatus::kNoRoom: return 14;
        case DtStatus::kDirective:
        case DtStatus::kFractionCount: return 22;
        case DtStatus::kNoMemory: return 3;
        case DtStatus::kNoMatch: return 46;
        default: return 9;
    }
}

// A locale code already carried by the status wins over the one derived from the status itself;
// either is stored in the client locale's error field, and the caller gets -1, the failure return
// of the locale-style entries.
int fail_with_code(const MaskStatus &s) {
    client_locale()->error = s.locale_code != 0 ? s.locale_code : code_of_status(s.status);
    return -1;
}

}  // namespace

extern "C" {

// The locale is readied first and its nonzero result is returned as it is; a null buffer is
// checked before a null value, so two nulls give TW_E_NOROOM.
TARNWICK_API int zdx_dttofmtasc(const datetime_t *d, char *out, int size, const char *fmt,
                                int /*century: no century is decided in writing*/) noexcept {
    if (int rc = ready_locale(); rc != 0) return rc;
    if (out == nullptr) return TW_E_NOROOM;
    if (d == nullptr) return TW_E_BADQUAL;
    return to_int(write_datetime_masked(d->dec, Qualifier::decode(d->qual), fmt, out, size).status);
}

// The same writer with the unused century argument set to 0.
TARNWICK_API int dttofmtasc(const datetime_t *d, char *out, int size, const char *fmt) noexcept {
    return zdx_dttofmtasc(d, out, size, fmt, 0);
}

// The target qualifier comes from d->qual, so the caller must set it before the call; the parsed
// fields are fitted to it rather than to what the text named.
TARNWICK_API int zdx_dtcvfmtasc(const char *text, const char *fmt, datetime_t *d,
                                int century) noexcept {
    if (int rc = ready_locale(); rc != 0) return rc;
    if (d == nullptr) return TW_E_BADQUAL;
    const Qualifier q = Qualifier::decode(d->qual);
    if (!valid_qualifier(d->qual, ValueKind::kDatetime)) return TW_E_BADQUAL;
    Fields f;
    Qualifier fq;
    // The mask reader yields the fields it found and fq, the qualifier of the units the format
    // named.
    const MaskStatus s = read_datetime_masked(text, fmt, century, f, fq);
    if (!s.ok()) return to_int(s.status);
    // Fields are carried from the parsed qualifier to the target one in place: f is both the
    // source and the result.
    extend_fields(f, fq, q, f);
    pack_fields(f, q, d->dec);
    return 0;
}

TARNWICK_API int dtcvfmtasc(const char *text, const char *fmt, datetime_t *d) noexcept {
    return zdx_dtcvfmtasc(text, fmt, d, 0);
}

// Locale-style entry: failures return -1 with the code left in the client locale; a failure to
// ready the locale returns -1 without setting a code here.
TARNWICK_API int zdx_gl_format_datetime(char *out, int size, const datetime_t *d,
                                        const char *fmt) noexcept {
    if (ready_locale() != 0) return -1;
    if (d == nullptr) return fail_with_code({DtStatus::kBadQualifier, 0});
    const MaskStatus s = write_datetime_masked(d->dec, Qualifier::decode(d->qual), fmt, out, size);
    return s.ok() ? 0 : fail_with_code(s);
}

TARNWICK_API int zdx_gl_convert_datetime(datetime_t *out, const char *text,
                                         const char *fmt) noexcept {
    if (ready_locale() != 0) return -1;
    if (out == nullptr) return fail_with_code({DtStatus::kBadQualifier, 0});
    Fields f;
    Qualifier fq;
    const MaskStatus s = read_datetime_masked(text, fmt, 0, f, fq);
    // Only statuses without a locale code of their own are given the two specific codes below; any
    // other failure keeps its own mapping.
    if (!s.ok()) {
        // A format without units builds nothing; a field out of range
        // cannot be built either.
        if (s.status == DtStatus::kNoMatch && s.locale_code == 0) return fail_with_code({s.status, 22});
        if (s.status == DtStatus::kFieldRange && s.locale_code == 0) return fail_with_code({s.status, 41});
        return fail_with_code(s);
    }
    // The built value always starts at YEAR and ends at the last unit the format reached, whatever
    // the format started with; extend_fields supplies the units the text did not give.
    const Qualifier q = Qualifier::of_datetime(kUnitYear, fq.end);
    extend_fields(f, fq, q, f);
    // The qualifier is stored before packing so out carries the form its digits were packed in.
    out->qual = static_cast<int16_t>(q.code());
    pack_fields(f, q, out->dec);
    return 0;
}

// No locale is readied for intervals; the value's own qualifier decides the fields written.
TARNWICK_API int intofmtasc(const interval_t *i, char *out, int size, const char *fmt) noexcept {
    if (out == nullptr) return TW_E_NOROOM;
    if (i == nullptr) return TW_E_BADQUAL;
    return to_int(write_interval_masked(i->dec, Qualifier::decode(i->qual), fmt, out, size));
}

// As with dtcvfmtasc, the caller sets i->qual first; the text is read into that qualifier.
TARNWICK_API int incvfmtasc(const char *text, const char *fmt, interval_t *i) noexcept {
    if (i == nullptr) return TW_E_BADQUAL;
    return to_int(read_interval_masked(text, fmt, Qualifier::decode(i->qual), i->dec));
}

// On entry *fmt is the caller's format, or null for the format in force; on success it is replaced
// by a new copy handed to the caller. A null fmt fails before the locale is readied.
TARNWICK_API int getdatetimefmt(char **fmt) noexcept {
    if (fmt == nullptr) return TW_E_FMTDIRECTIVE;
    if (int rc = ready_locale(); rc != 0) return rc;
    FormatText format;
    if (DtStatus s = datetime_format_in_force(*fmt, FormatUse::kWriting, client_locale(), format);
        s != DtStatus::kOk) {
        return to_int(s);
    }
    // release_copy hands out a copy the caller owns; a null copy is reported as out of memory.
    char *copy = format.release_copy();
    if (copy == nullptr) return TW_E_OUTOFMEM;
    *fmt = copy;
    return 0;
}

TARNWICK_API int getfmtqual(const char *fmt) noexcept {
    return format_qualifier(fmt);
}

// Null on an invalid DATETIME qualifier, an unready locale, or any failure to find or cut the
// format; otherwise a new copy the caller owns.
TARNWICK_API char *qualtofmt(int qual, const char *fmt) noexcept {
    if (!valid_qualifier(qual, ValueKind::kDatetime) || ready_locale() != 0) return nullptr;
    gl_locale *loc = client_locale();
    FormatText in_force;
    FormatText cut;
    // A given format is taken as it is written; only the format in force
    // comes converted.
    if ((fmt == nullptr || !in_force.assign(fmt)) &&
        datetime_format_in_force(nullptr, FormatUse::kWriting, loc, in_force) != DtStatus::kOk) {
        return nullptr;
    }
    // The format is cut to the units of the given qualifier.
    if (cut_format(in_force.c_str(), Qualifier::decode(qual), loc, cut) != DtStatus::kOk) {
        return nullptr;
    }
    return cut.release_copy();
}

// The twelve-int record is turned into fields and packed under qual; the qualifier is checked but
// the record's values are passed on unchecked here.
TARNWICK_API int tmtodtdec(const int tm[12], decimal_t *out, int qual) noexcept {
    if (tm == nullptr || out == nullptr || !valid_qualifier(qual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    Fields f;
    record_to_fields(tm, f);
    pack_fields(f, Qualifier::decode(qual), *out);
    return 0;
}

// The reverse of tmtodtdec: the decimal is unpacked under qual and the fields are spread into the
// record.
TARNWICK_API int dtdectotm(const decimal_t *in, int qual, int tm[12]) noexcept {
    if (in == nullptr || tm == nullptr || !valid_qualifier(qual, ValueKind::kDatetime)) {
        return TW_E_BADQUAL;
    }
    Fields f;
    unpack_fields(*in, Qualifier::decode(qual), f);
    fields_to_record(f, Qualifier::decode(qual), tm);
    return 0;
}

// -1 if the locale cannot be readied; otherwise the keyword converter's own result.
TARNWICK_API int zdx_to_gl_datetime(const char *format, char *out, int size) noexcept {
    if (ready_locale() != 0) return -1;
    return keyword_format_to_locale(format, client_locale(), out, size);
}

}  // extern "C"
