// INTERVAL masks: %Y %m %d %H %M %S and %F1..%F5 with print-style
// modifiers, written from and read into an INTERVAL through a qualifier with
// the mask's first and last unit and a nine-digit leading field.
//
// Without a mask and without DBTIME an INTERVAL is written and read in its
// standard text: the built-in DATETIME default would span both INTERVAL
// classes and could never apply.
#include <cstdio>
#include <cstring>

#include "datetime/dtmask.h"
#include "datetime/dttext.h"
#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The unit of an INTERVAL mask directive, or a negative error.
int mask_unit(const Directive &d) {
    if (d.modifier != 0) return to_int(DtStatus::kDirective);
    switch (d.letter) {
        case 'Y': return kUnitYear;
        case 'm': return kUnitMonth;
        case 'd': return kUnitDay;
        case 'H': return kUnitHour;
        case 'M': return kUnitMinute;
        case 'S': return kUnitSecond;
        case 'F': {
            int digits = 2;
            if (d.fraction_digit >= 0) {
                if (d.fraction_digit < 1 || d.fraction_digit > 5) return to_int(DtStatus::kFractionCount);
                digits = d.fraction_digit;
            } else if (d.precision >= 1 && d.precision <= 5) {
                digits = d.precision;
            }
            return kUnitSecond + digits;
        }
        default: return to_int(DtStatus::kDirective);
    }
}

// The qualifier a mask covers: its code, 0 without directives, or a
// negative error.
int mask_qualifier(const char *mask) {
    int lo = kUnitFraction5 + 1;
    int hi = -1;
    const int rc = walk_directives(mask, [&](const Directive &d) {
        if (d.letter == '%') return 0;
        const int unit = mask_unit(d);
        if (unit < 0) return unit;
        lo = unit < lo ? unit : lo;
        hi = unit > hi ? unit : hi;
        return 0;
    });
    return rc != 0 ? rc : qualifier_of_units(lo, hi, kMaxLeadingDigits);
}

// The mask in force: the caller's, else DBTIME, else none (the standard
// text applies).
const char *mask_in_force(const char *caller) {
    if (caller != nullptr) return caller;
    const char *v = idx_ggetenv("DBTIME", TW_IDX_DBTIME);
    return v != nullptr && v[0] != '\0' ? v : nullptr;
}

// Writes one field for a directive: a number with the directive's flags,
// width and precision (default precision 4 for %Y, 2 otherwise), or the
// fraction's digits.
bool put_field(const Directive &d, int unit, const Fields &f, const Qualifier &q, FormatText &out) {
    char buf[64];
    int n = 0;
    if (unit > kUnitSecond) {
        const int digits = unit - kUnitSecond;
        int32_t v = f.fraction;
        for (int i = digits; i < kFractionDigits; ++i) v /= 10;
        n = std::snprintf(buf, sizeof buf, "%0*d", digits, static_cast<int>(v));
    } else {
        char spec[16];
        int s = 0;
        spec[s++] = '%';
        for (const char *p = d.begin + 1; *p == '-' || *p == '0' || *p == '+' || *p == ' '; ++p) {
            if (s < 8) spec[s++] = *p;
        }
        std::memcpy(spec + s, "*.*lld", 7);
        const int precision = d.precision >= 0 ? d.precision : (unit == kUnitYear ? 4 : 2);
        const int width = d.width >= 0 ? d.width : 0;
        long long v = static_cast<long long>(f.at(unit));
        if (unit == q.start && f.negative) v = -v;
        n = std::snprintf(buf, sizeof buf, spec, width > 60 ? 60 : width,
                          precision > 40 ? 40 : precision, v);
    }
    return n >= 0 && out.append(buf, static_cast<std::size_t>(n < 63 ? n : 63));
}

bool fits(const FormatText &text, char *out, int size) {
    if (text.size() + 1 > static_cast<std::size_t>(size)) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

DtStatus write_interval_masked(const decimal_t &d, const Qualifier &q, const char *mask,
                               char *out, int size) noexcept {
    if (out == nullptr || size <= 0) return DtStatus::kNoRoom;
    if (!valid_qualifier(q.code(), ValueKind::kInterval)) return DtStatus::kBadQualifier;
    const char *in_force = mask_in_force(mask);
    if (in_force == nullptr) {
        char standard[kTextSize];
        if (DtStatus s = write_interval_text(d, q.code(), standard); s != DtStatus::kOk) return s;
        if (std::strlen(standard) + 1 > static_cast<std::size_t>(size)) return DtStatus::kNoRoom;
        std::memcpy(out, standard, std::strlen(standard) + 1);
        return DtStatus::kOk;
    }
    if (std::strlen(in_force) > static_cast<std::size_t>(size)) return DtStatus::kNoRoom;
    const int mq_code = mask_qualifier(in_force);
    if (mq_code < 0) return static_cast<DtStatus>(mq_code);
    if (is_null(d)) {
        out[0] = '\0';
        return DtStatus::kOk;
    }
    FormatText text;
    if (mq_code == 0) {
        if (!text.assign(in_force)) return DtStatus::kNoMemory;
        return fits(text, out, size) ? DtStatus::kOk : DtStatus::kNoRoom;
    }
    const Qualifier mq = Qualifier::decode(mq_code);
    if (!valid_qualifier(mq_code, ValueKind::kInterval)) return DtStatus::kBadQualifier;
    decimal_t copy{};
    if (DtStatus s = copy_interval(d, q, mq, copy); s != DtStatus::kOk) return s;
    Fields f;
    unpack_fields(copy, mq, f);
    for (const char *p = in_force; *p != '\0';) {
        if (*p != '%') {
            if (!text.append(*p++)) return DtStatus::kNoMemory;
            continue;
        }
        Directive dir;
        if (!read_directive(p, dir)) return DtStatus::kDirective;
        p = dir.end;
        if (dir.letter == '%') {
            if (!text.append('%')) return DtStatus::kNoMemory;
            continue;
        }
        if (!put_field(dir, mask_unit(dir), f, mq, text)) return DtStatus::kNoMemory;
    }
    return fits(text, out, size) ? DtStatus::kOk : DtStatus::kNoRoom;
}

DtStatus read_interval_masked(const char *text, const char *mask, const Qualifier &q,
                              decimal_t &out) noexcept {
    if (text == nullptr || text[0] == '\0') return DtStatus::kEmptyText;
    if (!valid_qualifier(q.code(), ValueKind::kInterval)) return DtStatus::kBadQualifier;
    const char *in_force = mask_in_force(mask);
    if (in_force == nullptr) return read_interval_text(text, q, out);
    const int mq_code = mask_qualifier(in_force);
    if (mq_code < 0) return static_cast<DtStatus>(mq_code);
    if (!valid_qualifier(mq_code, ValueKind::kInterval)) return DtStatus::kBadQualifier;
    const Qualifier mq = Qualifier::decode(mq_code);

    // The digits of each unit as read: whole units by unit / 2, the
    // fraction in slot 6.
    const char *digits[7] = {};
    int lengths[7] = {};
    bool negative = false;
    const char *m = in_force;
    const char *t = text;
    while (*m != '\0') {
        if (*m == '%') {
            Directive dir;
            if (!read_directive(m, dir)) return DtStatus::kDirective;
            m = dir.end;
            if (dir.letter == '%') {  // a "%" of the text
                while (is_space(*t)) ++t;
                if (*t != '%') return DtStatus::kNoMatch;
                ++t;
                continue;
            }
            const int unit = mask_unit(dir);
            if (unit < 0) return static_cast<DtStatus>(unit);
            const bool leading = unit == mq.start || (mq.fraction_start() && unit > kUnitSecond);
            while (is_space(*t)) ++t;
            if (leading && !mq.fraction_start() && *t == '-') {
                negative = true;
                ++t;
            }
            int most = 2;
            if (unit > kUnitSecond) {
                most = unit - kUnitSecond;
            } else if (leading) {
                most = 1 << 20;
            } else if (unit == kUnitYear) {
                most = 4;
            }
            const char *start = t;
            while (is_digit(*t) && t - start < most) ++t;
            if (t == start) return DtStatus::kNoMatch;
            const int slot = unit > kUnitSecond ? 6 : unit / 2;
            digits[slot] = start;
            lengths[slot] = static_cast<int>(t - start);
            continue;
        }
        // A literal: white space before it is skipped on both sides.
        while (is_space(*m)) ++m;
        while (is_space(*t)) ++t;
        if (*m == '\0' || *m == '%') continue;
        if (*t != *m) return DtStatus::kNoMatch;
        ++m;
        ++t;
    }
    while (is_space(*t)) ++t;
    if (*t != '\0') return DtStatus::kNoMatch;

    // The standard text of the mask's qualifier; fields the mask lacks are 0.
    FormatText standard;
    bool ok = !negative || standard.append('-');
    auto put = [&](int slot, int min_len) {
        if (digits[slot] == nullptr) {
            for (int i = 0; i < min_len; ++i) ok = ok && standard.append('0');
        } else {
            ok = ok && standard.append(digits[slot], static_cast<std::size_t>(lengths[slot]));
        }
    };
    if (!mq.fraction_start()) {
        for (int u = mq.start; u <= mq.last_whole_unit(); u += 2) {
            if (u != mq.start) ok = ok && standard.append(field_delimiter(u - 2));
            put(u / 2, 1);
        }
    }
    if (mq.fraction_digits() > 0) {
        ok = ok && standard.append('.');
        put(6, 0);
    }
    if (!ok) return DtStatus::kNoMemory;
    decimal_t value{};
    if (DtStatus s = read_interval_text(standard.c_str(), mq, value); s != DtStatus::kOk) return s;
    return copy_interval(value, mq, q, out);
}

}  // namespace tarnwick::datetime
