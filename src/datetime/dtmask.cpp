// DATETIME values written and read through "%" formats with the locale time
// engine, and the per-qualifier formats that USE_DTENV reads through.
#include <cstdlib>
#include <cstring>

#include "datetime/date.h"
#include "datetime/dtmask.h"
#include "gls/locale.h"
#include "gls/time.h"
#include "tarnwick/tcb.h"

namespace tarnwick::datetime {

gl_locale *client_locale() noexcept {
    // The calling thread's locale is used when one is set, else the default locale.
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    return loc != nullptr ? loc : gls::default_locale();
}

DtStatus status_of_time_code(int code) noexcept {
    switch (code) {
        case 15:
        case 22: return DtStatus::kDirective;
        case 14: return DtStatus::kNoRoom;
        case 3: return DtStatus::kNoMemory;
        case 12: return DtStatus::kNoLocale;
        case 42: return DtStatus::kEraYear;
        case 43: return DtStatus::kNoEra;
        case 47: return DtStatus::kFraction;
        // Codes not listed, including 0, fall through to kFieldRange or kNoMatch by the ranges
        // below.
        default:
            if ((code >= 33 && code <= 41) || code == 46) return DtStatus::kNoMatch;
            return DtStatus::kFieldRange;  // 9, 23..32, 44, 45 and anything else
    }
}

void fields_to_record(const Fields &f, const Qualifier &q, int tm[12], bool with_weekday) noexcept {
    // The record is cleared so that unset slots, among them the day of the week and of the year,
    // stay 0.
    for (int i = 0; i < GL_TM_FIELDS; ++i) tm[i] = 0;
    // A fraction-start qualifier has none of the date units. The time units below are copied
    // whatever q is.
    auto has = [&](int u) { return !q.fraction_start() && u >= q.start && u <= q.last_whole_unit(); };
    // The fields keep five fraction digits while the record holds microseconds, so 12345 becomes
    // 123450.
    tm[GL_TM_FRACTION] = f.fraction * 10;
    tm[GL_TM_SEC] = static_cast<int>(f.at(kUnitSecond));
    tm[GL_TM_MIN] = static_cast<int>(f.at(kUnitMinute));
    tm[GL_TM_HOUR] = static_cast<int>(f.at(kUnitHour));
    // Date units outside q default to day 1, January (0) and 1900 (0), so the engine sees a real
    // date.
    tm[GL_TM_MDAY] = has(kUnitDay) ? static_cast<int>(f.at(kUnitDay)) : 1;
    tm[GL_TM_MON] = has(kUnitMonth) ? static_cast<int>(f.at(kUnitMonth)) - 1 : 0;
    tm[GL_TM_YEAR] = has(kUnitYear) ? static_cast<int>(f.at(kUnitYear)) - 1900 : 0;
    int32_t date = 0;
    if (with_weekday && date_of_fields(f, q, date) == DtStatus::kOk) {
        const CivilDate c = civil_from_days(date);
        tm[GL_TM_WDAY] = day_of_week(date);
        // The day of the year counts from 0: February 1 gives 31.
        tm[GL_TM_YDAY] = date - days_from_civil(c.year, 1, 1);
    }
}

void record_to_fields(const int tm[12], Fields &out) noexcept {
    out = Fields{};
    out.at(kUnitYear) = int64_t{tm[GL_TM_YEAR]} + 1900;
    out.at(kUnitMonth) = int64_t{tm[GL_TM_MON]} + 1;
    out.at(kUnitDay) = tm[GL_TM_MDAY];
    out.at(kUnitHour) = tm[GL_TM_HOUR];
    out.at(kUnitMinute) = tm[GL_TM_MIN];
    out.at(kUnitSecond) = tm[GL_TM_SEC];
    const int micros = tm[GL_TM_FRACTION];
    // Dividing by ten drops the last microsecond digit, so 123456 becomes 12345. Values outside
    // 0..999999 become 0.
    out.fraction = micros >= 0 && micros <= 999999 ? micros / 10 : 0;
}

MaskStatus write_datetime_masked(const decimal_t &d, const Qualifier &q, const char *fmt,
                                 char *out, int size) noexcept {
    if (out == nullptr || size <= 0) return {DtStatus::kNoRoom, 0};
    if (!valid_qualifier(q.code(), ValueKind::kDatetime)) return {DtStatus::kBadQualifier, 0};
    gl_locale *loc = client_locale();
    PreparedPin pin;
    if (DtStatus s = prepare_format(fmt, FormatUse::kWriting, loc, pin); s != DtStatus::kOk) {
        return {s, 0};
    }
    const PreparedFormat *format = pin.get();
    const int fq_code = format->qualifier;
    // A negative qualifier is the error preparation stored. It is checked before the null test, so
    // a bad format fails even for a null value.
    if (fq_code < 0) return {static_cast<DtStatus>(fq_code), 0};
    if (is_null(d)) {
        out[0] = '\0';
        return {};
    }
    int tm[GL_TM_FIELDS] = {};
    tm[GL_TM_MDAY] = 1;
    // With a qualifier of 0 the format has no units, so the engine gets the default record and
    // writes only literals.
    if (fq_code != 0) {
        const Qualifier fq = Qualifier::decode(fq_code);
        Fields f;
        unpack_fields(d, q, f);
        // The value is moved onto the format's qualifier so every directive finds its unit.
        if (!(fq == q)) extend_fields(f, q, fq, f);
        // The fast steps never write the day of the week or of the year.
        fields_to_record(f, fq, tm, !format->fast);
        if (format->fast && write_prepared(*format, tm, out, size)) return {};
        // write_prepared declined and wrote nothing, so the record is refilled with the weekday
        // the engine may need.
        if (format->fast) fields_to_record(f, fq, tm, true);
    }
    // The code is cleared so that an error code read after a failure belongs to this call.
    loc->error = 0;
    if (gls::tm::format_mb(*loc, out, size, format->format.c_str(), tm) < 0) {
        return {status_of_time_code(loc->error), loc->error};
    }
    return {};
}

MaskStatus read_datetime_masked(const char *text, const char *fmt, int century, Fields &out,
                                Qualifier &fq) noexcept {
    if (text == nullptr || text[0] == '\0') return {DtStatus::kEmptyText, 0};
    gl_locale *loc = client_locale();
    PreparedPin pin;
    if (DtStatus s = prepare_format(fmt, FormatUse::kReading, loc, pin); s != DtStatus::kOk) {
        return {s, 0};
    }
    const PreparedFormat *format = pin.get();
    if (format->format.empty()) return {DtStatus::kNoMatch, 0};
    const int fq_code = format->qualifier;
    if (fq_code < 0) return {static_cast<DtStatus>(fq_code), 0};
    int tm[GL_TM_FIELDS] = {};
    tm[GL_TM_MDAY] = 1;
    // A null from read_prepared leaves tm untouched, so the engine starts from the same record.
    const char *end = format->fast ? read_prepared(*format, text, tm) : nullptr;
    if (end == nullptr) {
        loc->error = 0;
        end = gls::tm::parse_mb(*loc, text, format->format.c_str(), tm, call_century_mode(century));
        if (end == nullptr) return {status_of_time_code(loc->error), loc->error};
    }
    while (*end == ' ' || (*end >= '\t' && *end <= '\r')) ++end;
    if (*end != '\0') return {DtStatus::kFieldRange, 0};
    // This is checked after parsing, so a parse error is reported before the format is found to
    // have no units.
    if (fq_code == 0) return {DtStatus::kNoMatch, 0};
    fq = Qualifier::decode(fq_code);
    record_to_fields(tm, out);
    // record_to_fields fills every unit, but only those under fq are checked.
    if (check_fields(out, fq, ValueKind::kDatetime) != DtStatus::kOk) {
        return {DtStatus::kFieldRange, 0};
    }
    return {};
}

// ---- USE_DTENV: one format per qualifier ----

namespace {

// 0..5 for YEAR..SECOND, 6..10 for FRACTION(1)..FRACTION(5); FRACTION as a
// start is FRACTION(2).
constexpr int unit_index(int unit) {
    // Whole units are even codes halved, and fraction units are shifted down by five. SECOND gives
    // 5 and FRACTION(1) gives 6.
    return unit <= kUnitSecond ? unit / 2 : unit - 5;
}
constexpr int kUnitIndexes = 11;

// The formats of the calling thread, for the locale and the format in
// force they were cut from; rebuilt when either changes. Owned here,
// released at thread exit.
struct EnvFormatCache {
    gl_locale *locale = nullptr;
    char *source = nullptr;
    char *formats[kUnitIndexes][kUnitIndexes] = {};

    // Every cut format and the source are freed and the locale forgotten, so the next lookup
    // rebuilds the cache.
    void flush() {
        for (auto &row : formats) {
            for (char *&f : row) {
                std::free(f);
                f = nullptr;
            }
        }
        std::free(source);
        source = nullptr;
        locale = nullptr;
    }
    ~EnvFormatCache() { flush(); }
};
// Each thread has its own cache, freed by the destructor at thread exit.
thread_local EnvFormatCache env_formats;

}  // namespace

DtStatus read_datetime_env_format(const char *text, const Qualifier &q, int century,
                                  decimal_t &out) noexcept {
    gl_locale *loc = client_locale();
    FormatText in_force;
    if (DtStatus s = datetime_format_in_force(nullptr, FormatUse::kWriting, loc, in_force);
        s != DtStatus::kOk) {
        return s;
    }
    EnvFormatCache &cache = env_formats;
    // The cache is keyed on the locale pointer and the text of the format in force, and any change
    // drops every cut format.
    if (cache.locale != loc || cache.source == nullptr ||
        std::strcmp(cache.source, in_force.c_str()) != 0) {
        cache.flush();
        // The source is copied because in_force is local to this call.
        cache.source = in_force.release_copy();
        if (cache.source == nullptr) return DtStatus::kNoMemory;
        cache.locale = loc;
    }
    // The slot is a reference so that a newly cut format is stored in the cache.
    char *&slot = cache.formats[unit_index(q.start)][unit_index(q.end)];
    if (slot == nullptr) {
        FormatText cut;
        // When cutting fails nothing is stored, so the next call tries again.
        if (DtStatus s = cut_format(in_force.c_str(), q, loc, cut); s != DtStatus::kOk) return s;
        slot = cut.release_copy();
        if (slot == nullptr) return DtStatus::kNoMemory;
    }
    Fields f;
    Qualifier fq;
    const MaskStatus s = read_datetime_masked(text, slot, century, f, fq);
    if (!s.ok()) return s.status;
    // The read gives fields under the cut format's own qualifier, which can be narrower than q.
    // They are moved onto q before packing.
    extend_fields(f, fq, q, f);
    pack_fields(f, q, out);
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
