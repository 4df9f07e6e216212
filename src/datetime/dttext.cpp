// Reading and writing the standard text forms of DATETIME and INTERVAL
// values. Texts are NUL-terminated; nothing is read past the terminator and
// writers stay within TW_DT_TEXTSIZE bytes.
#include "datetime/dttext.h"

#include <cstring>

#include "datetime/date.h"
#include "datetime/dtmask.h"
#include "gls/locale.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_time.h"
#include "tarnwick/tcb.h"

namespace tarnwick::datetime {
namespace {

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_space(char c) {
    // Blank, plus the ASCII controls tab through carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char *skip_space(const char *p) {
    while (is_space(*p)) ++p;
    return p;
}

// Places a year of one or two digits in its century, around the month and
// day of the value or of today where the value has none.
DtStatus place_year(Fields &f, const Qualifier &q, int century_request) {
    int month = 0;
    int day = 0;
    const bool has_month = q.end >= kUnitMonth;
    const bool has_day = q.end >= kUnitDay;
    if (has_month) {
        // A month above 12 is rejected before it reaches the month-length and century lookups.
        if (f.at(kUnitMonth) > 12) return DtStatus::kFieldRange;
        month = static_cast<int>(f.at(kUnitMonth));
    }
    if (has_day) day = static_cast<int>(f.at(kUnitDay));
    if (!has_month || !has_day) {
        int32_t now = 0;
        // A failure to read today's date is reported as kNoMemory.
        if (!today(now)) return DtStatus::kNoMemory;
        const CivilDate c = civil_from_days(now);
        if (!has_month) month = c.month;
        if (!has_day) {
            // Today's day is clamped to the chosen month: on the 31st with a month of 4, day
            // becomes the month's length.
            const int length = month_length(month, 0);
            day = c.day < length ? c.day : length;
        }
    }
    const int two_digits = static_cast<int>(f.at(kUnitYear));
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    if (loc == nullptr) loc = gls::default_locale();
    // A negative century is a locale failure, and gl_errno tells which field it blamed.
    const int century =
        gl_getcentury(loc, month, day, two_digits, call_century_mode(century_request));
    if (century < 0) {
        switch (gl_errno(loc)) {
            // Library codes are passed back cast into DtStatus.
            case GL_TM_E_DAY: return static_cast<DtStatus>(TW_E_BADDAY);
            case GL_TM_E_MONTH: return static_cast<DtStatus>(TW_E_BADMONTH);
            case GL_TM_E_YEAR: return DtStatus::kBadYear;
            default: return static_cast<DtStatus>(TW_E_DATETEXT);
        }
    }
    // Century 20 and two digits 24 give the year 2024.
    f.at(kUnitYear) = int64_t{century} * 100 + two_digits;
    return DtStatus::kOk;
}

// "00" .. "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last n decimal digits of v, zero-filled, two at a time.
char *put_digits(char *p, int64_t v, int n) {
    // Digits beyond n are dropped. With n 3 and v 2024, "24" goes to p+1, 20 remains, and p[0]
    // gets '0', giving "024".
    auto rest = static_cast<uint64_t>(v);
    int i = n;
    for (; i >= 2; i -= 2) {
        std::memcpy(p + i - 2, kDigitPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (i == 1) p[0] = static_cast<char>('0' + rest % 10);
    return p + n;
}

// The canonical text of a DATETIME that starts at a four-digit YEAR: every
// field with both its digits and its delimiter, nothing before or after.
// Its value straight from the digit pairs, or false for any other text or
// a field out of range (the general reader then decides and reports).
bool read_canonical(const char *text, const Qualifier &q, decimal_t &out) {
    static constexpr char kLayout[] = "dddd-dd-dd dd:dd:dd";
    const int last = q.last_whole_unit();
    // chars is the length of the layout's prefix that covers the qualifier's whole units.
    const int chars = last == kUnitYear ? 4 : 4 + 3 * (last / 2);
    for (int i = 0; i < chars; ++i) {
        if (kLayout[i] == 'd' ? !is_digit(text[i]) : text[i] != kLayout[i]) return false;
    }
    // One byte per two digits, with the year taking two bytes.
    unsigned char bytes[kMaxFieldBytes] = {};
    auto pair = [&](int at) {
        return static_cast<unsigned char>((text[at] - '0') * 10 + (text[at + 1] - '0'));
    };
    bytes[0] = pair(0);
    bytes[1] = pair(2);
    int n = 2;
    // Each later field's two digits follow its delimiter, at offsets 5, 8, 11 and so on.
    for (int at = 5; at < chars; at += 3) bytes[n++] = pair(at);
    const char *p = text + chars;
    // Fraction digits pack two per byte, the first as tens; fewer digits than the qualifier allows
    // are accepted, so ".5" with three digits gives 50 and then 0.
    if (q.fraction_digits() > 0 && *p == '.') {
        ++p;
        for (int i = 0; i < q.fraction_digits() && is_digit(*p); ++i, ++p) {
            unsigned char &b = bytes[n + i / 2];
            b = static_cast<unsigned char>(b + (*p - '0') * (i % 2 == 0 ? 10 : 1));
        }
    }
    // Anything left over, blanks included, sends the text to the general reader.
    if (*p != '\0') return false;
    const int year = bytes[0] * 100 + bytes[1];
    if (year == 0) return false;
    // Rows for month, day, hour, minute and second in order; only the whole-unit bytes are
    // checked, since n does not count fraction bytes.
    const int ranges[5][2] = {{1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
    for (int i = 2; i < n; ++i) {
        if (bytes[i] < ranges[i - 2][0] || bytes[i] > ranges[i - 2][1]) return false;
    }
    // A day is checked against its month only when both are present.
    if (n > 3 && bytes[3] > month_length(bytes[2], year)) return false;
    bytes_to_decimal(bytes, q, false, out);
    return true;
}

}  // namespace

// Checks run in order: the qualifier, then the DBTIME environment format, then the canonical fast
// path, then the general reader below.
DtStatus read_standard_text(const char *text, const Qualifier &q, ValueKind kind, int century,
                            decimal_t &out) noexcept {
    if (!valid_qualifier(q.code(), kind)) return DtStatus::kBadQualifier;
    if (kind == ValueKind::kDatetime && use_dtenv()) {
        return read_datetime_env_format(text, q, century, out);
    }
    if (kind == ValueKind::kDatetime && q.start == kUnitYear && q.leading_digits() == 4 &&
        read_canonical(text, q, out)) {
        return DtStatus::kOk;
    }
    // out is nulled first, so empty or all-blank text gives a null value with kOk.
    set_null(out);
    const char *p = skip_space(text);
    if (*p == '\0') return DtStatus::kOk;
    Fields f;
    bool fraction_follows = false;
    bool year_to_place = false;
    // A qualifier starting at the fraction accepts only zeros before the point: "00.123" reads,
    // while "1.5" gives kFieldRange.
    if (q.fraction_start()) {
        for (; is_digit(*p); ++p) {
            if (*p != '0') return DtStatus::kFieldRange;
        }
        if (*p != '.') return DtStatus::kFraction;
        ++p;
        fraction_follows = true;
    } else {
        const int last = q.last_whole_unit();
        for (int u = q.start; u <= last; u += 2) {
            p = skip_space(p);
            if (!is_digit(*p)) return DtStatus::kBadField;
            int64_t v = 0;
            if (u == q.start) {
                int n = 0;
                // The leading field takes up to its declared digit count; one digit more gives
                // kLeadingDigits.
                for (; is_digit(*p); ++p, ++n) {
                    if (n == q.leading_digits()) return DtStatus::kLeadingDigits;
                    v = v * 10 + (*p - '0');
                }
                // A DATETIME year of one or two digits is placed in a century after the whole text
                // has been read.
                year_to_place = kind == ValueKind::kDatetime && u == kUnitYear && n < 3;
            } else {
                // Later fields take one or two digits.
                v = *p++ - '0';
                if (is_digit(*p)) v = v * 10 + (*p++ - '0');
            }
            f.at(u) = v;
            // A delimiter after the seconds announces a fraction.
            if (*p == field_delimiter(u)) {
                ++p;
                fraction_follows = u == kUnitSecond;
            } else if (u != last) {
                // A third digit reads as an out-of-range field; any other character as a bad
                // field.
                return is_digit(*p) ? DtStatus::kFieldRange : DtStatus::kBadField;
            }
        }
    }
    if (fraction_follows && q.fraction_digits() > 0) {
        // The first fraction digit is worth a tenth of the scale. Digits beyond the qualifier's
        // count stay unread and give kTrailing.
        int32_t scale = kFractionScale / 10;
        for (int i = 0; i < q.fraction_digits() && is_digit(*p); ++i, ++p, scale /= 10) {
            f.fraction += (*p - '0') * scale;
        }
    }
    if (*skip_space(p) != '\0') return DtStatus::kTrailing;
    if (year_to_place) {
        if (DtStatus s = place_year(f, q, century); s != DtStatus::kOk) return s;
    }
    // Any failed field check is reported as kFieldRange.
    if (check_fields(f, q, kind) != DtStatus::kOk) return DtStatus::kFieldRange;
    pack_fields(f, q, out);
    return DtStatus::kOk;
}

DtStatus read_interval_text(const char *text, const Qualifier &q, decimal_t &out) noexcept {
    const char *p = skip_space(text);
    // The sign comes off before reading, and blanks after it are skipped by the reader.
    const bool negative = *p == '-';
    if (negative) ++p;
    DtStatus s = read_standard_text(p, q, ValueKind::kInterval, 0, out);
    // Sign 0 marks a negative value; a null or zero value stays non-negative, so "-0" reads as 0.
    if (s == DtStatus::kOk && negative && !is_null(out) && out.ndigits > 0) out.sign = 0;
    return s;
}

// Returns the character count without the terminator; a null value gives empty text. No length is
// checked, so out must hold the qualifier's whole text.
int write_standard_text(const decimal_t &d, const Qualifier &q, char *out) noexcept {
    if (is_null(d)) {
        out[0] = '\0';
        return 0;
    }
    Fields f;
    unpack_fields(d, q, f);
    char *p = out;
    if (!q.fraction_start()) {
        // The leading field keeps its full leading digit count, zero-filled; each later unit
        // follows the delimiter of the unit before it.
        p = put_digits(p, f.at(q.start), q.leading_digits());
        for (int u = q.start + 2; u <= q.last_whole_unit(); u += 2) {
            *p++ = field_delimiter(u - 2);
            p = put_digits(p, f.at(u), 2);
        }
    }
    if (q.fraction_digits() > 0) {
        *p++ = '.';
        // The stored fraction is divided down to the qualifier's digit count.
        p = put_digits(p, f.fraction / fraction_step(q), q.fraction_digits());
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

DtStatus write_datetime_text(const decimal_t &d, int qual, char *out) noexcept {
    // With GL_DATETIME in force, the masked writer uses the format in force, and the qualifier is
    // left to it.
    if (gl_datetime_set()) {
        return write_datetime_masked(d, Qualifier::decode(qual), nullptr, out, kFormattedTextSize)
            .status;
    }
    if (!valid_qualifier(qual, ValueKind::kDatetime)) return DtStatus::kBadQualifier;
    write_standard_text(d, Qualifier::decode(qual), out);
    return DtStatus::kOk;
}

DtStatus write_interval_text(const decimal_t &d, int qual, char *out) noexcept {
    if (!valid_qualifier(qual, ValueKind::kInterval)) return DtStatus::kBadQualifier;
    if (is_null(d)) {
        out[0] = '\0';
        return DtStatus::kOk;
    }
    // out[0] is kept for the sign.
    out[0] = ' ';
    write_standard_text(d, Qualifier::decode(qual), out + 1);
    int first = 1;  // first character kept
    // Leading zeros of the first field become blanks, keeping the last digit: " 007 05" becomes "
    // 7 05".
    if (out[1] == '0' && is_digit(out[2])) {
        while (out[first] == '0' && is_digit(out[first + 1])) out[first++] = ' ';
    }
    // A negative value gets its minus just before the first kept digit: "  -7 05".
    if (d.sign == 0) out[first - 1] = '-';
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
