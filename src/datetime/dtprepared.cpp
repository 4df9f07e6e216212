// Formats made ready once per thread: the converted text, its qualifier and,
// for the common numeric formats, steps that write and read them without the
// locale time engine.
//
// The steps cover formats of ASCII literals, blanks and the directives %Y,
// %iY, %m, %d, %H, %M, %S, %F (and %y when writing) with the flags "-" and
// "0", a width and a precision, in a Gregorian locale of twelve months. They
// reproduce the engine's output exactly; whatever they cannot take in full
// (another directive, a value out of range, text that is not exactly the
// digits a field can hold, output that does not fit) goes to the engine,
// which then also reports the failure.
#include <cstring>

#include "datetime/dtmask.h"
#include "gls/locale.h"
#include "tarnwick/env.h"
#include "tarnwick/gls_time.h"

namespace tarnwick::datetime {
namespace {

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A width or precision above this leaves the whole format to the engine.
constexpr int kMaxFieldWidth = 40;

// Reads a directive the way the engine does (flags in order, a "0" after
// "-" ignored); false for anything the steps do not cover.
bool compile_directive(const char *&p, FormatUse use, FormatStep &step) {
    // Flags are scanned in order: "-0" sets only left, while "0-" sets both zero and left.
    const char *q = p + 1;
    bool left = false;
    bool zero = false;
    for (;; ++q) {
        if (*q == '-') {
            left = true;
        } else if (*q == '0') {
            if (!left) zero = true;
        } else {
            break;
        }
    }
    int width = -1;
    int precision = -1;
    // Reads a digit run into out; it fails as soon as the value passes the limit while digits
    // remain, so a long run cannot overflow. "%45Y" ends at 45 and fails, and "%.Y" gives
    // precision 0.
    auto count = [&](int &out) {
        out = 0;
        for (; is_digit(*q); ++q) {
            if (out > kMaxFieldWidth) return false;
            out = out * 10 + (*q - '0');
        }
        return out <= kMaxFieldWidth;
    };
    // Width stays -1 (none) unless a digit follows the flags.
    if (is_digit(*q) && !count(width)) return false;
    if (*q == '.') {
        ++q;
        if (!count(precision)) return false;
    }
    char modifier = 0;
    // The i modifier is accepted only before Y (checked below); any other letter with it goes to
    // the engine.
    if (*q == 'i') modifier = *q++;
    const char letter = *q++;
    step = FormatStep{};
    step.width = static_cast<int8_t>(width);
    step.precision = static_cast<int8_t>(precision);
    step.zero = zero;
    step.left = left;
    // Only a bare "%%" becomes a literal; "%%" with any flag, width or precision finds no table
    // row and fails.
    if (letter == '%' && modifier == 0 && width < 0 && precision < 0 && !left && !zero) {
        step.kind = FormatStep::kLiteral;
        step.literal = '%';
        p = q;
        return true;
    }
    if (modifier == 'i' && letter != 'Y') return false;
    if (letter == 'F') {
        step.kind = FormatStep::kFraction;
        step.field = GL_TM_FRACTION;
        // A digit 0 to 5 right after %F is its digit count ("%F3" gives 3); 6 to 9 is left to the
        // engine.
        if (*q >= '0' && *q <= '5') {
            step.fraction_digits = static_cast<int8_t>(*q++ - '0');
        } else if (is_digit(*q)) {
            return false;
        }
    } else {
        // The numeric directives: their record field, default digits and
        // how the record's value is shown.
        struct Numeric {
            char letter;
            uint8_t field;
            uint8_t digits;
            FormatStep::Transform transform;
        };
        static constexpr Numeric kNumerics[] = {
            {'Y', GL_TM_YEAR, 4, FormatStep::kFullYear},
            {'y', GL_TM_YEAR, 2, FormatStep::kYearOfCentury},
            {'m', GL_TM_MON, 2, FormatStep::kMonthNumber},
            {'d', GL_TM_MDAY, 2, FormatStep::kAsIs},
            {'H', GL_TM_HOUR, 2, FormatStep::kAsIs},
            {'M', GL_TM_MIN, 2, FormatStep::kAsIs},
            {'S', GL_TM_SEC, 2, FormatStep::kAsIs},
        };
        const Numeric *n = nullptr;
        for (const Numeric &row : kNumerics) {
            if (row.letter == letter) n = &row;
        }
        // %y reads through the century rules: the engine's.
        if (n == nullptr || (letter == 'y' && use == FormatUse::kReading)) return false;
        step.kind = FormatStep::kNumber;
        step.field = n->field;
        step.digits = n->digits;
        step.transform = n->transform;
    }
    // A number gets a fixed digit count when the width adds no padding: "%Y" gets 4 and "%.2m"
    // gets 2, while "%6Y" stays unfixed and is padded by put_number.
    const int least = precision >= 0 ? precision : step.digits;
    if (step.kind == FormatStep::kNumber && width <= least && least >= 1 && least <= 9) {
        step.fixed = static_cast<int8_t>(least);
    }
    p = q;
    return true;
}

// The steps of a whole format; false when it needs the engine.
bool compile(const char *format, FormatUse use, PreparedFormat &out) {
    // Steps are written straight into out; on a false return the step count is meaningless and the
    // entry is simply marked as not fast.
    out.step_count = 0;
    for (const char *p = format; *p != '\0';) {
        // A format with more pieces than the step array holds goes to the engine.
        if (out.step_count == PreparedFormat::kMaxSteps) return false;
        FormatStep &step = out.steps[out.step_count++];
        const auto c = static_cast<unsigned char>(*p);
        // Bytes outside ASCII go to the engine, which handles multibyte text.
        if (c >= 0x80) return false;
        if (c == '%') {
            if (!compile_directive(p, use, step)) return false;
            continue;
        }
        step = FormatStep{};
        // A blank writes itself but reads as any run of blanks, including none.
        step.kind = (c == ' ' || c == '\t') ? FormatStep::kBlank : FormatStep::kLiteral;
        step.literal = static_cast<char>(c);
        ++p;
    }
    return true;
}

// The thread's prepared formats, replaced in turn.
constexpr int kCacheSize = 4;
// next is where the search for a slot to reuse starts, so slots are reused in turn.
struct PreparedCache {
    PreparedFormat entries[kCacheSize];
    int next = 0;
};
// Each thread has its own cache, so entries are neither shared nor locked.
thread_local PreparedCache prepared_cache;

// An unset or empty environment value both count as absent.
const char *set_value(const char *name, int index) {
    const char *v = idx_ggetenv(name, index);
    return v != nullptr && v[0] != '\0' ? v : nullptr;
}

constexpr const char *kDefaultDatetimeFormat = "%iY-%m-%d %H:%M:%S";

}  // namespace

// The caller's format wins, then DBTIME, then GL_DATETIME; each of these is flagged as needing
// conversion. Only the locale's own format or the built-in default is taken as written.
FormatSource format_source(const char *caller, gl_locale *loc) noexcept {
    const char *given = caller;
    if (given == nullptr) given = set_value("DBTIME", TW_IDX_DBTIME);
    if (given == nullptr) given = set_value("GL_DATETIME", TW_IDX_GL_DATETIME);
    if (given != nullptr) return {given, true};
    const char *own = gl_get_ltime_fmts(loc, 0);
    return {own != nullptr && own[0] != '\0' ? own : kDefaultDatetimeFormat, false};
}

// The format source is converted or copied on each call, with no caching.
DtStatus datetime_format_in_force(const char *caller, FormatUse use, gl_locale *loc,
                                  FormatText &out) noexcept {
    const FormatSource source = format_source(caller, loc);
    if (source.dbtime_form) return convert_dbtime_format(source.text, use, out);
    return out.assign(source.text) ? DtStatus::kOk : DtStatus::kNoMemory;
}

// An entry matches on locale pointer, use, form and source text, and a hit is pinned for the
// caller. On a miss, the oldest unpinned slot is rebuilt.
DtStatus prepare_format(const char *caller, FormatUse use, gl_locale *loc,
                        PreparedPin &out) noexcept {
    const FormatSource source = format_source(caller, loc);
    PreparedCache &cache = prepared_cache;
    for (PreparedFormat &e : cache.entries) {
        if (e.ready && e.locale == loc && e.use == use && e.dbtime_form == source.dbtime_form &&
            std::strcmp(e.source.c_str(), source.text) == 0) {
            out.hold(&e);
            return DtStatus::kOk;
        }
    }
    // The first unpinned slot from next onward is reused: with next at 2, slot 2 pinned and slot 3
    // free, slot 3 is rebuilt and next becomes 0. Pinned entries are never replaced.
    int victim = -1;
    for (int k = 0; k < kCacheSize && victim < 0; ++k) {
        const int i = (cache.next + k) % kCacheSize;
        if (cache.entries[i].pins == 0) victim = i;
    }
    if (victim < 0) return DtStatus::kNoMemory;  // nested deeper than the cache
    PreparedFormat &e = cache.entries[victim];
    cache.next = (victim + 1) % kCacheSize;
    // Cleared first, so a failure part-way leaves an entry that lookups skip.
    e.ready = false;
    if (!e.source.assign(source.text)) return DtStatus::kNoMemory;
    if (source.dbtime_form) {
        if (DtStatus s = convert_dbtime_format(source.text, use, e.format); s != DtStatus::kOk) {
            return s;
        }
    } else if (!e.format.assign(source.text)) {
        return DtStatus::kNoMemory;
    }
    // A negative qualifier means the format has no usable one, and such a format never gets steps.
    e.qualifier = format_qualifier(e.format.c_str());
    e.locale = loc;
    e.use = use;
    e.dbtime_form = source.dbtime_form;
    const gls::TimeData &t = *loc->time;
    // Steps are compiled only for a Gregorian twelve-month calendar; an entry without them still
    // caches the converted text and qualifier.
    e.fast = e.qualifier >= 0 && t.calendar == gls::kGregorian && t.mon_count == 12 &&
             compile(e.format.c_str(), use, e);
    e.ready = true;
    out.hold(&e);
    return DtStatus::kOk;
}

// ---- Writing ----

namespace {

// Fast output is built in a buffer of this size, and any text needing it whole plus a terminator
// goes to the engine.
constexpr int kFastTextSize = 256;

// The engine's number: at least `least` digits (the precision, else the
// directive's), padded to the width with zeros ("0") or blanks, on the
// right for "-".
bool put_number(char *buf, int &pos, long value, const FormatStep &s) {
    // Digits are gathered lowest first and copied out in reverse at the end.
    char d[24];
    int nd = 0;
    auto v = static_cast<unsigned long>(value);
    do {
        d[nd++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const int least = s.precision >= 0 ? s.precision : s.digits;
    // For %6Y and year 987, least is 4, so there is 1 zero, and the padding is 6 - 3 - 1 = 2
    // blanks: "  0987".
    const int zeros = least > nd ? least - nd : 0;
    const int padding = s.width > nd + zeros ? s.width - nd - zeros : 0;
    // The check leaves room for the terminator.
    if (pos + zeros + padding + nd >= kFastTextSize) return false;
    if (s.width >= 0 && !s.zero && !s.left) {
        std::memset(buf + pos, ' ', static_cast<size_t>(padding));
        pos += padding;
    }
    // Zero padding applies whether or not "-" is also set; right-hand blanks come only without
    // "0".
    if (s.width >= 0 && s.zero) {
        std::memset(buf + pos, '0', static_cast<size_t>(padding));
        pos += padding;
    }
    std::memset(buf + pos, '0', static_cast<size_t>(zeros));
    pos += zeros;
    while (nd > 0) buf[pos++] = d[--nd];
    if (s.width >= 0 && s.left && !s.zero) {
        std::memset(buf + pos, ' ', static_cast<size_t>(padding));
        pos += padding;
    }
    return true;
}

// The engine's %F: the microseconds as six digits cut to the count, padded
// to the width.
bool put_fraction(char *buf, int &pos, int micros, const FormatStep &s) {
    // The count is the explicit %F digit, else the precision, else 6, and at most 6. With an
    // explicit count the width is at least the count; otherwise a width of -1 gives no padding.
    int digits = s.fraction_digits >= 0 ? s.fraction_digits : (s.precision >= 0 ? s.precision : 6);
    const int width = s.fraction_digits >= 0 ? (s.width > digits ? s.width : digits) : s.width;
    digits = digits < 6 ? digits : 6;
    const int padding = width > digits ? width - digits : 0;
    if (pos + padding + digits >= kFastTextSize) return false;
    char d[6];
    // The microseconds become six digits with leading zeros: 42 gives "000042", and a count of 3
    // keeps "000".
    for (int i = 5; i >= 0; --i) {
        d[i] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    }
    if (!s.left) {
        std::memset(buf + pos, s.zero ? '0' : ' ', static_cast<size_t>(padding));
        pos += padding;
    }
    std::memcpy(buf + pos, d, static_cast<size_t>(digits));
    pos += digits;
    if (s.left) {
        std::memset(buf + pos, ' ', static_cast<size_t>(padding));
        pos += padding;
    }
    return true;
}

// The range the engine accepts for a field of the record.
bool in_range(int field, int v) {
    switch (field) {
        // The record holds years since 1900, so this covers the years 0 to 9999; the day only
        // needs to fall within 1 to 99 here.
        case GL_TM_YEAR: return v >= -1900 && v <= 8099;
        case GL_TM_MON: return v >= 0 && v <= 11;
        case GL_TM_MDAY: return v >= 1 && v <= 99;
        case GL_TM_HOUR: return v >= 0 && v <= 23;
        case GL_TM_MIN:
        case GL_TM_SEC: return v >= 0 && v <= 59;
        default: return v >= 0 && v <= 999999;  // fraction
    }
}

// The record stores years since 1900 and months from 0: year 124 shows as 2024 under %Y and 24
// under %y, and month 0 shows as 1.
long shown(const FormatStep &s, int v) {
    switch (s.transform) {
        case FormatStep::kFullYear: return v + 1900L;
        case FormatStep::kYearOfCentury: return (v + 1900L) % 100;
        case FormatStep::kMonthNumber: return v + 1L;
        default: return v;
    }
}

}  // namespace

// The text is built in a local buffer and copied to out only when all of it plus the terminator
// fits in size; on false, out is untouched and the engine writes the value instead.
bool write_prepared(const PreparedFormat &f, const int tm[12], char *out, int size) noexcept {
    // value < 10^fixed guarantees the value fits in the fixed digits; a larger one takes the
    // put_number path and widens.
    static constexpr long kPowers[10] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char buf[kFastTextSize];
    int pos = 0;
    for (int i = 0; i < f.step_count; ++i) {
        const FormatStep &s = f.steps[i];
        if (s.kind == FormatStep::kLiteral || s.kind == FormatStep::kBlank) {
            if (pos + 1 >= kFastTextSize) return false;
            buf[pos++] = s.literal;
            continue;
        }
        const int v = tm[s.field];
        if (!in_range(s.field, v)) return false;
        if (s.kind == FormatStep::kFraction) {
            if (!put_fraction(buf, pos, v, s)) return false;
            continue;
        }
        const long value = shown(s, v);
        // Fixed 4 and 2024: "24" goes to pos+2, then "20" to pos. Fixed 3 and 987: "87" goes to
        // pos+1, and the lone 9 goes to pos.
        if (s.fixed > 0 && value >= 0 && value < kPowers[s.fixed] && pos + s.fixed < kFastTextSize) {
            // Exactly `fixed` digits, two at a time from the right.
            auto rest = static_cast<unsigned long>(value);
            int k = s.fixed;
            for (; k >= 2; k -= 2) {
                std::memcpy(buf + pos + k - 2, kPairs + 2 * (rest % 100), 2);
                rest /= 100;
            }
            if (k == 1) buf[pos] = static_cast<char>('0' + rest);
            pos += s.fixed;
            continue;
        }
        if (!put_number(buf, pos, value, s)) return false;
    }
    // A size smaller than the text plus its terminator (size 0, say) sends the value to the
    // engine.
    if (pos + 1 > size) return false;
    std::memcpy(out, buf, static_cast<size_t>(pos));
    out[pos] = '\0';
    return true;
}

// ---- Reading ----

const char *read_prepared(const PreparedFormat &f, const char *text, int tm[12]) noexcept {
    int record[GL_TM_FIELDS];
    std::memcpy(record, tm, sizeof record);
    bool has_year = false;
    bool has_month = false;
    bool has_day = false;
    const char *t = text;
    for (int i = 0; i < f.step_count; ++i) {
        const FormatStep &s = f.steps[i];
        switch (s.kind) {
            case FormatStep::kBlank:
                while (*t == ' ' || *t == '\t') ++t;
                continue;
            case FormatStep::kLiteral:
                if (*t != s.literal) return nullptr;
                ++t;
                continue;
            case FormatStep::kFraction: {
                // The count is the explicit %F digit, else a positive precision, else 6, and at
                // most 6; a count of 0 is left to the engine.
                int most = s.fraction_digits >= 0 ? s.fraction_digits : 6;
                if (s.fraction_digits < 0 && s.precision > 0) most = s.precision;
                most = most < 6 ? most : 6;
                if (most == 0) return nullptr;
                int v = 0;
                for (int k = 0; k < most; ++k, ++t) {
                    if (!is_digit(*t)) return nullptr;
                    v = v * 10 + (*t - '0');
                }
                // Scaled to microseconds: "%F3" reading "123" stores 123000.
                for (int k = most; k < 6; ++k) v *= 10;
                record[GL_TM_FRACTION] = v;
                continue;
            }
            case FormatStep::kNumber: {
                // Exactly max(digits, width, precision) digits are required: %m rejects "7" but
                // takes "07", and blank-padded numbers therefore go to the engine.
                int most = s.digits;
                most = s.width > most ? s.width : most;
                most = s.precision > most ? s.precision : most;
                if (most > 9) return nullptr;
                long v = 0;
                for (int k = 0; k < most; ++k, ++t) {
                    if (!is_digit(*t)) return nullptr;
                    v = v * 10 + (*t - '0');
                }
                switch (s.field) {
                    case GL_TM_YEAR:
                        // Year 0 passes here; it is caught below only when day and month were read
                        // too.
                        if (v > 9999) return nullptr;
                        record[GL_TM_YEAR] = static_cast<int>(v - 1900);
                        has_year = true;
                        break;
                    case GL_TM_MON:
                        if (v < 1 || v > 12) return nullptr;
                        record[GL_TM_MON] = static_cast<int>(v - 1);
                        has_month = true;
                        break;
                    case GL_TM_MDAY:
                        if (v < 1 || v > 31) return nullptr;
                        record[GL_TM_MDAY] = static_cast<int>(v);
                        has_day = true;
                        break;
                    case GL_TM_HOUR:
                        if (v > 23) return nullptr;
                        record[GL_TM_HOUR] = static_cast<int>(v);
                        break;
                    // Minutes and seconds share this branch.
                    default:
                        if (v > 59) return nullptr;
                        record[s.field] = static_cast<int>(v);
                        break;
                }
                continue;
            }
        }
    }
    // The engine checks a complete date; any doubt goes to it.
    if (has_year && has_month && has_day) {
        const int year = record[GL_TM_YEAR] + 1900;
        // A date whose day is past the month's length for that year, such as the 30th of February,
        // or whose year is below 1, is left to the engine to report.
        if (year < 1 || record[GL_TM_MDAY] > month_length(record[GL_TM_MON] + 1, year)) {
            return nullptr;
        }
    }
    std::memcpy(tm, record, sizeof record);
    return t;
}

}  // namespace tarnwick::datetime
