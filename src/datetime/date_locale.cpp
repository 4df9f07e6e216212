// DATE values through the locale engine's time formatter and parser: locale
// formats, the century of two-digit years, and the mapping of the engine's
// failure codes to the library's errors.
#include <cstring>

#include "datetime/date.h"
#include "gls/locale.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_time.h"
#include "tarnwick/tcb.h"

namespace tarnwick::datetime {
namespace {

// A null locale means the engine's default locale, so callers holding no locale of their own still
// reach the formatter and parser.
gl_locale *resolve(gl_locale *loc) noexcept {
    return loc != nullptr ? loc : gls::default_locale();
}

constexpr bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// Looks the code up in kRows by a linear scan, and the first row whose code matches wins; for
// example GL_TM_E_NOMONTH becomes kBadMonth. Any code not listed falls to kBadText.
DateStatus status_from_locale_code(int code) noexcept {
    // Codes of the time formatter and parser (tarnwick/gls_time.h; 12 is
    // the engine's mixed code sets) and the library error each becomes.
    struct Row {
        int code;
        DateStatus status;
    };
    static constexpr Row kRows[] = {
        {GL_TM_E_NOMEM, DateStatus::kNoMemory},
        {GL_TM_E_RANGE, DateStatus::kBadText},
        {12, DateStatus::kNoLocale},
        {GL_TM_E_NOROOM, DateStatus::kNoRoom},
        {GL_TM_E_NOFORMAT, DateStatus::kBadDirective},
        {GL_TM_E_DIRECTIVE, DateStatus::kBadDirective},
        {GL_TM_E_FRACTION, DateStatus::kNoEra},
        {43, DateStatus::kNoEra},
        {GL_TM_E_SECOND, DateStatus::kBadField},
        {GL_TM_E_MINUTE, DateStatus::kBadField},
        {GL_TM_E_HOUR, DateStatus::kBadField},
        {GL_TM_E_WEEKDAY, DateStatus::kBadField},
        {GL_TM_E_YEARDAY, DateStatus::kBadField},
        {32, DateStatus::kBadField},
        {GL_TM_E_DAY, DateStatus::kBadDay},
        {GL_TM_E_NODAY, DateStatus::kBadDay},
        {GL_TM_E_MONTH, DateStatus::kBadMonth},
        {GL_TM_E_NOMONTH, DateStatus::kBadMonth},
        {GL_TM_E_YEAR, DateStatus::kBadYear},
        {GL_TM_E_NOYEAR, DateStatus::kBadYear},
        {GL_TM_E_ERAYEAR, DateStatus::kEraYear},
    };
    for (const Row &r : kRows) {
        if (r.code == code) return r.status;
    }
    return DateStatus::kBadText;  // 33..36, 38, 39 and anything else
}

DateStatus century_for(int month, int day, int year, char mode, int &century) noexcept {
    gl_locale *loc = resolve(zdx_get_gl_locale_thread());
    // The engine gives its reason only through loc->error, so the field is cleared first;
    // otherwise a code left over from an earlier call could be mapped here.
    loc->error = 0;
    // Mode 0, which century_mode() returns when DBCENTURY held no mode, is passed as 'R', the same
    // letter read_dbcentury gives when DBCENTURY is unset.
    const int c = gl_getcentury(loc, month, day, year, mode != 0 ? mode : 'R');
    if (c >= 0) {
        century = c;
        return DateStatus::kOk;
    }
    // Only the day, month and year codes get their own status here; every other engine code is
    // reported as kBadText, unlike the fuller mapping in status_from_locale_code.
    switch (loc->error) {
        case GL_TM_E_DAY:
            return DateStatus::kBadDay;
        case GL_TM_E_MONTH:
            return DateStatus::kBadMonth;
        case GL_TM_E_YEAR:
            return DateStatus::kBadYear;
        default:
            return DateStatus::kBadText;
    }
}

// Text that is empty or all blanks reads as kNullDate with kOk. Other text is parsed by the engine
// into a time record whose month is zero-based and whose year counts from 1900. For example,
// "03/15/2024" with "%m/%d/%Y" gives month 2 and year 124, and these become date_from_mdy(3, 15,
// 2024).
DateStatus read_formatted_date(const char *text, const char *format, const DateSettings &settings,
                               char century, std::int32_t &date) noexcept {
    while (is_space(*text)) ++text;
    if (*text == '\0') {
        date = kNullDate;
        return DateStatus::kOk;
    }
    gl_locale *loc = resolve(settings.locale);
    int tm[GL_TM_FIELDS] = {};
    // The day is preset to 1, so a format with no day directive (month and year only) reads as the
    // first of the month instead of leaving day 0.
    tm[GL_TM_MDAY] = 1;
    loc->error = 0;
    const char *end = gl_mbsptime(loc, text, format, tm, century != 0 ? century : 'R');
    if (end == nullptr) return status_from_locale_code(loc->error);
    // Text after the date is refused: a date that reads only in part is
    // not a date.
    while (is_space(*end)) ++end;
    if (*end != '\0') return DateStatus::kBadText;
    return date_from_mdy(tm[GL_TM_MON] + 1, tm[GL_TM_MDAY], tm[GL_TM_YEAR] + 1900, date);
}

DateStatus write_formatted_date(std::int32_t date, const char *format, const DateSettings &settings,
                                char *out, int size) noexcept {
    // The numeric writer is tried first, and a negative result means it does not take this format.
    // The output is then cleared, so every failure below leaves an empty string.
    if (write_numeric_date(date, format, out, size) >= 0) return DateStatus::kOk;
    if (out != nullptr && size > 0) out[0] = '\0';
    CivilDate c{};
    if (DateStatus s = mdy_from_date(date, c); s != DateStatus::kOk) return s;
    int tm[GL_TM_FIELDS] = {};
    if (date == kNullDate) {
        // 0/0/0: the formatter's range checks report the field.
        tm[GL_TM_MON] = -1;
        tm[GL_TM_YEAR] = -1900;
    } else {
        fill_time_record(c, tm);
    }
    gl_locale *loc = resolve(settings.locale);
    loc->error = 0;
    // A result of zero bytes counts as a failure, so a format that produces nothing falls through
    // to the engine's error code.
    if (gl_mbsftime(loc, out, size, format, tm) > 0) return DateStatus::kOk;
    if (out != nullptr && size > 0) out[0] = '\0';
    return status_from_locale_code(loc->error);
}

namespace {

// The time parser's code for a failure of the DATE reader.
int code_of_status(DateStatus s) {
    // Each of the day, month and year statuses maps to the engine's "no field" code, and
    // status_from_locale_code maps that code back to the same status. For example, kBadDay becomes
    // GL_TM_E_NODAY and then kBadDay again. Any other status becomes GL_TM_E_RANGE, which maps
    // back to kBadText.
    switch (s) {
        case DateStatus::kNoMemory:
            return GL_TM_E_NOMEM;
        case DateStatus::kBadDay:
            return GL_TM_E_NODAY;
        case DateStatus::kBadMonth:
            return GL_TM_E_NOMONTH;
        case DateStatus::kBadYear:
            return GL_TM_E_NOYEAR;
        default:
            // The other readers' numbers (-1207: field too long) cannot
            // come from a DATE text.
            return GL_TM_E_RANGE;
    }
}

}  // namespace

// Returns 0 on success, or an engine code instead of a DateStatus. The checks run in a fixed
// order: a missing format gives GL_TM_E_DIRECTIVE, a date that is no valid date gives
// GL_TM_E_RANGE, and only after that does a missing buffer give GL_TM_E_NOROOM.
int format_date_for_locale(char *out, int size, std::int32_t date, const char *format,
                           const DateSettings &settings) noexcept {
    if (out != nullptr && size > 0) out[0] = '\0';
    if (format == nullptr) format = settings.format;
    if (format == nullptr) return GL_TM_E_DIRECTIVE;
    CivilDate c{};
    if (mdy_from_date(date, c) != DateStatus::kOk) return GL_TM_E_RANGE;
    if (out == nullptr || size <= 0) return GL_TM_E_NOROOM;
    if (write_numeric_date(date, format, out, size) >= 0) return 0;
    int tm[GL_TM_FIELDS] = {};
    if (date == kNullDate) {
        tm[GL_TM_MON] = -1;
        tm[GL_TM_YEAR] = -1900;
    } else {
        fill_time_record(c, tm);
    }
    gl_locale *loc = resolve(settings.locale);
    loc->error = 0;
    if (gl_mbsftime(loc, out, size, format, tm) >= 1) return 0;
    if (size > 0) out[0] = '\0';
    // If the engine failed without setting an error, GL_TM_E_RANGE is returned, so a failure is
    // never reported as 0.
    return loc->error != 0 ? loc->error : GL_TM_E_RANGE;
}

// A null format uses the library's own reader with the given settings; any other format goes
// through the engine parser. Trailing blanks are allowed, but any other trailing text is refused.
// date is written only on success and is left unchanged on every failure.
int convert_date_for_locale(std::int32_t &date, const char *text, const char *format,
                            const DateSettings &settings, char century) noexcept {
    if (text == nullptr) return GL_TM_E_RANGE;
    std::int32_t value = kNullDate;
    if (format == nullptr) {
        const DateStatus s = read_date(text, settings, century, value);
        if (s != DateStatus::kOk) return code_of_status(s);
        date = value;
        return 0;
    }
    gl_locale *loc = resolve(settings.locale);
    loc->error = 0;
    int tm[GL_TM_FIELDS] = {};
    tm[GL_TM_MDAY] = 1;
    const char *end = gl_mbsptime(loc, text, format, tm, century != 0 ? century : 'R');
    if (end == nullptr) return loc->error != 0 ? loc->error : GL_TM_E_RANGE;
    while (is_space(*end)) ++end;
    if (*end != '\0') return GL_TM_E_RANGE;
    const DateStatus s =
        date_from_mdy(tm[GL_TM_MON] + 1, tm[GL_TM_MDAY], tm[GL_TM_YEAR] + 1900, value);
    if (s != DateStatus::kOk) return code_of_status(s);
    date = value;
    return 0;
}

}  // namespace tarnwick::datetime
