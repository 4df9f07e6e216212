// C entry points of the locale time functions (tarnwick/gls_time.h).
#include <cstring>

#include "gls/cal.h"
#include "gls/mb.h"
#include "gls/time.h"

namespace tarnwick::gls::tm {
namespace {

// Four zero bytes, returned for unknown items, so the result reads as an empty text whatever width
// of terminator the caller's code set uses.
constexpr char kEmpty[4] = {0, 0, 0, 0};
// The only kind the expand functions accept; any other kind fails with kRange before the format is
// looked at.
constexpr int kDateTimeKind = 1;

// A list of texts of gl_mbstimeinfo, each given as wide characters (names
// of eras) or as the locale's bytes.
struct NameList {
    // Exactly one of strings and eras is set, chosen by the item in gl_mbstimeinfo, and count
    // entries follow it.
    const LcString *strings = nullptr;  // or
    const EraRecord *eras = nullptr;
    // With eras only: selects each era's second_name instead of its name.
    bool second = false;
    int count = 0;
};

const gl_wchar_t *era_text(const NameList &l, int i) noexcept {
    return l.second ? l.eras[i].second_name : l.eras[i].name;
}

// Bytes of a wide text in the locale's encoding (0 when a character has
// none).
std::size_t encoded_bytes(const gl_locale &loc, const gl_wchar_t *wc, bool &ok) noexcept {
    // Sums mb::encoded_length over the text; a character with no encoding adds 0 and clears ok,
    // which is never set back to true here, so callers must check ok before trusting the total.
    std::size_t n = 0;
    for (; *wc != 0; ++wc) {
        const int len = mb::encoded_length(loc, *wc);
        if (len == 0) ok = false;
        n += static_cast<std::size_t>(len);
    }
    return n;
}

}  // namespace
}  // namespace tarnwick::gls::tm

using namespace tarnwick::gls;

extern "C" int gl_mbsftime(gl_locale_t *loc, char *out, int size, const char *format,
                           const int tm[12]) noexcept {
    // Failure returns 0, the same as an empty result; callers tell them apart by loc.error, and
    // out already holds an empty text when size was positive.
    const int n = tm::format_mb(tm::locale_of(loc), out, size, format, tm);
    return n < 0 ? 0 : n;
}

extern "C" int gl_wcsftime(gl_locale_t *loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                           const int tm[12]) noexcept {
    // Same as the multibyte form, counted in wide characters.
    const int n = tm::format_wc(tm::locale_of(loc), out, size, format, tm);
    return n < 0 ? 0 : n;
}

extern "C" const char *gl_mbsptime(gl_locale_t *loc, const char *text, const char *format,
                                   int tm[12], int century) noexcept {
    // A null result means failure with the code in the chosen locale's error, and tm is left as it
    // was.
    return tm::parse_mb(tm::locale_of(loc), text, format, tm, century);
}

extern "C" const gl_wchar_t *gl_wcsptime(gl_locale_t *loc, const gl_wchar_t *text,
                                         const gl_wchar_t *format, int tm[12],
                                         int century) noexcept {
    return tm::parse_wc(tm::locale_of(loc), text, format, tm, century);
}

extern "C" int gl_mbsfmtexpand(gl_locale_t *loc, int kind, const char *format) noexcept {
    gl_locale &l = tm::locale_of(loc);
    if (kind != tm::kDateTimeKind) {
        l.error = tm::kRange;
        return -1;
    }
    const long n = tm::measure_mb(l, format);
    // Measures beyond the int range are cut to 0x7FFFFFFF; the -1 of a failed measure passes
    // through unchanged.
    return n > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(n);
}

extern "C" int gl_wcsfmtexpand(gl_locale_t *loc, int kind, const gl_wchar_t *format) noexcept {
    gl_locale &l = tm::locale_of(loc);
    if (kind != tm::kDateTimeKind) {
        l.error = tm::kRange;
        return -1;
    }
    const long n = tm::measure_wc(l, format);
    return n > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(n);
}

extern "C" int gl_getcentury(gl_locale_t *loc, int month, int day, int year,
                             int century) noexcept {
    // The century argument is the mode letter century_of tests ('C', 'F', 'P'); any other value
    // gives today's century.
    return tm::century_of(tm::locale_of(loc), month, day, year, century);
}

extern "C" void gl_set_current_time(int month, int day, int year) noexcept {
    // The fixed date is what today() reports to every later call in the process, until
    // gl_reset_time clears it.
    tm::fix_today(month, day, year);
}

extern "C" void gl_reset_time(void) noexcept {
    tm::unfix_today();
}

extern "C" int get_today(int *month, int *day, int *year) noexcept {
    int m = 0, d = 0, y = 0;
    // Uses the fixed date when one is set, else the clock; -1 only when there is no clock. Null
    // out pointers are skipped, so a caller may ask for one part alone.
    if (!tm::today(m, d, y)) return -1;
    if (month != nullptr) *month = m;
    if (day != nullptr) *day = d;
    if (year != nullptr) *year = y;
    return 0;
}

extern "C" int get_julian(gl_locale_t *loc, int month, int day, int year,
                          int32_t *days) noexcept {
    // The locale only carries the error code; the day number does not depend on it.
    gl_locale &l = tm::locale_of(loc);
    std::int32_t n = 0;
    if (const int e = tm::checked_day_number(month, day, year, n); e != 0) {
        l.error = e;
        return -1;
    }
    // days is written only on success and may be null to check a date alone.
    if (days != nullptr) *days = n;
    return 0;
}

extern "C" int leapyear(int year) noexcept {
    return cal::is_leap(year) ? 1 : 0;
}

extern "C" const char *gl_get_ltime_fmts(gl_locale_t *loc, int item) noexcept {
    // The TIME data is read without a null check; each listed item returns the multibyte form of
    // one stored format, and any other item returns kEmpty rather than failing.
    const TimeData &t = *tm::locale_of(loc).time;
    switch (item) {
        case 0:
            return t.formats[kDateTimeFormat].mb;
        case 61:
            return t.formats[kDateFormat].mb;
        case 62:
            return t.formats[kTimeFormat].mb;
        case 63:
            return t.formats[kTime12Format].mb;
        case 67:
            return t.era_formats[kEraDateFormat].mb;
        case 68:
            return t.era_formats[kEraDateTimeFormat].mb;
        case 69:
            return t.era_formats[kEraTimeFormat].mb;
        default:
            return tm::kEmpty;
    }
}

extern "C" int gl_get_era_count(gl_locale_t *loc) noexcept {
    // Unlike the other entry points, a null locale is not replaced by the default one: it yields
    // -1.
    return loc == nullptr ? -1 : loc->era_count;
}

extern "C" int gl_mbstimeinfo(gl_locale_t *loc, int item, char ***list, int *count) noexcept {
    gl_locale &l = tm::locale_of(loc);
    const TimeData &t = *l.time;
    // Clearing the outputs first means every failure below leaves list null and count 0.
    if (count != nullptr) *count = 0;
    if (list != nullptr) *list = nullptr;
    tm::NameList names;
    switch (item) {
        case 1: names = {t.day, nullptr, false, kLcWeekdays}; break;
        case 2: names = {t.abday, nullptr, false, kLcWeekdays}; break;
        case 3: names = {t.mon, nullptr, false, t.mon_count}; break;
        case 4: names = {t.abmon, nullptr, false, t.abmon_count}; break;
        case 5: names = {nullptr, l.eras, false, l.era_count}; break;
        case 6: names = {nullptr, l.eras, true, l.era_count}; break;
        case 7: names = {t.alt_digits, nullptr, false, t.alt_digit_count}; break;
        // Two consecutive entries of formats, starting at kAmString, are listed.
        case 8: names = {&t.formats[kAmString], nullptr, false, 2}; break;
        default:
            l.error = tm::kRange;
            return -1;
    }
    // Unknown items fail before the output pointers are checked; both failures report kRange.
    if (list == nullptr || count == nullptr) {
        l.error = tm::kRange;
        return -1;
    }
    // An empty list succeeds with list null and count 0, and nothing is allocated.
    if (names.count == 0) return 0;
    // One block: the pointers, then each text with four NUL bytes (a
    // terminator in any code set).
    const std::size_t pointers = static_cast<std::size_t>(names.count) * sizeof(char *);
    // Sizing example with eight-byte pointers and two texts of 2 bytes each: 16 + (4 + 2) + (4 +
    // 2) = 28 bytes.
    std::size_t bytes = pointers;
    bool ok = true;
    for (int i = 0; i < names.count; ++i) {
        bytes += 4 + (names.strings != nullptr ? names.strings[i].len_bytes
                                               : tm::encoded_bytes(l, tm::era_text(names, i), ok));
    }
    // One era-name character with no encoding in the locale fails the whole call before anything
    // is allocated.
    if (!ok) {
        l.error = tm::kBadChar;
        return -1;
    }
    auto *block = static_cast<char *>(alloc(bytes));
    if (block == nullptr) {
        l.error = tm::kNoMemory;
        return -1;
    }
    // The pointer array sits at the start of the block and the texts follow it, so the whole list
    // is one allocation.
    auto **ptrs = reinterpret_cast<char **>(block);
    char *text = block + pointers;
    for (int i = 0; i < names.count; ++i) {
        ptrs[i] = text;
        if (names.strings != nullptr) {
            std::memcpy(text, names.strings[i].mb, names.strings[i].len_bytes);
            text += names.strings[i].len_bytes;
        } else {
            // Era names are encoded character by character; the sizing pass already confirmed each
            // length is nonzero, so text advances by exactly the bytes counted there.
            for (const gl_wchar_t *wc = tm::era_text(names, i); *wc != 0; ++wc) {
                const int len = mb::encoded_length(l, *wc);
                mb::encode(*wc, len, reinterpret_cast<unsigned char *>(text));
                text += len;
            }
        }
        // Four NUL bytes end each text, matching the 4 added per text when sizing.
        std::memset(text, 0, 4);
        text += 4;
    }
    *list = ptrs;
    *count = names.count;
    return 0;
}
