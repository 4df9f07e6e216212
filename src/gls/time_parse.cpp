// The time parser: reads text through a format of "%" directives into a
// calendar record.
//
// The fields found are gathered apart (Fields) and assembled only after the
// whole format has matched, so the caller's record changes on success only.
// Numbers take at most the digits of their directive's largest value (or
// the directive's width or precision when larger), so fields written
// together ("%Y%m%d") read back. Names match without regard to case, the
// longest of the candidates winning; the TIME category holds its names
// folded for this (TimeData::folded), built when the category is loaded.
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <type_traits>

#include "gls/cal.h"
#include "gls/time.h"
#include "gls/time_text.h"

namespace tarnwick::gls::tm {
namespace {

// What the text gave.
struct Fields {
    bool has_fraction = false, has_second = false, has_minute = false;
    bool has_hour = false, has_hour12 = false, has_pm = false;
    bool has_day = false, has_month = false, has_month_name = false;
    bool has_year = false, has_century = false, has_year2 = false;
    bool has_weekday = false, has_yearday = false;
    bool has_era = false, has_era_year = false;
    int fraction = 0, second = 0, minute = 0, hour = 0, hour12 = 0, pm = 0;
    int day = 0, month = 0, month_name = 0;
    int year = 0, century = 0, year2 = 0;  // year: full
    int weekday = 0, yearday = 0;
    int era = 0, era_year = 0;
};

// The directives that read one number into one field: digits by default,
// the range (the month's upper end is the locale's number of months), the
// codes for no digits and for a value out of range, and what is subtracted
// before storing.
struct NumberField {
    char letter;
    int digits;
    int lo, hi;  // hi -1: the locale's number of months
    int none, range;
    int Fields::*value;
    bool Fields::*has;
    int base;
    int wraps;  // a value stored as 0 (%u's 7, Sunday), or 0

    int store(int v) const noexcept { return v == wraps ? 0 : v - base; }
};
constexpr NumberField kNumberFields[] = {
    {'C', 2, 0, 99, kNoYear, kYear, &Fields::century, &Fields::has_century, 0, 0},
    {'g', 2, 0, 99, kNoYear, kYear, &Fields::century, &Fields::has_century, 0, 0},
    {'y', 2, 0, 99, kNoYear, kRange, &Fields::year2, &Fields::has_year2, 0, 0},
    {'Y', 4, 0, 9999, kNoYear, kRange, &Fields::year, &Fields::has_year, 0, 0},
    {'d', 2, 1, 31, kNoDay, kDay, &Fields::day, &Fields::has_day, 0, 0},
    {'e', 2, 1, 31, kNoDay, kDay, &Fields::day, &Fields::has_day, 0, 0},
    {'m', 2, 1, -1, kNoMonth, kMonth, &Fields::month, &Fields::has_month, 1, 0},
    {'j', 3, 1, 366, kYearday, kYearday, &Fields::yearday, &Fields::has_yearday, 1, 0},
    {'H', 2, 0, 23, kNoHour, kHour, &Fields::hour, &Fields::has_hour, 0, 0},
    {'I', 2, 1, 12, kNoHour, kHour, &Fields::hour12, &Fields::has_hour12, 0, 0},
    {'M', 2, 0, 59, kNoMinute, kMinute, &Fields::minute, &Fields::has_minute, 0, 0},
    {'S', 2, 0, 59, kNoSecond, kSecond, &Fields::second, &Fields::has_second, 0, 0},
    {'w', 1, 0, 6, kWeekName, kRange, &Fields::weekday, &Fields::has_weekday, 0, 0},
    {'u', 1, 1, 7, kWeekName, kWeekday, &Fields::weekday, &Fields::has_weekday, 0, 7},
};

// kNumberFields by letter: index + 1, or 0.
constexpr auto kNumberFieldOf = [] {
    std::array<unsigned char, 128> of{};
    for (std::size_t i = 0; i < std::size(kNumberFields); ++i) {
        of[static_cast<unsigned char>(kNumberFields[i].letter)] = static_cast<unsigned char>(i + 1);
    }
    return of;
}();

const NumberField *number_field(gl_wchar_t letter) noexcept {
    if (letter >= 128 || kNumberFieldOf[letter] == 0) return nullptr;
    return &kNumberFields[kNumberFieldOf[letter] - 1];
}

bool is_blank(const gl_locale &loc, gl_wchar_t c) noexcept {
    if (c == ' ' || c == '\t') return true;
    return c > 0x7F && (mb::class_of(loc, c) & mb::kClassBlank) != 0;
}
bool is_space(const gl_locale &loc, gl_wchar_t c) noexcept {
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
    return c > 0x7F && (mb::class_of(loc, c) & mb::kClassSpace) != 0;
}

// Digits in base of the largest value (for alternative digits).
int digits_in(long largest, long base) noexcept {
    int n = 1;
    for (long v = largest; base > 1 && v >= base; v /= base) ++n;
    return n;
}

bool same_text(const gl_wchar_t *a, const gl_wchar_t *b) noexcept {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <class Text>
class Parser {
  public:
    Parser(gl_locale &loc, Text text, int century) noexcept
        : loc_(loc), t_(*loc.time), text_(text), century_(century) {}

    int code() const noexcept { return code_; }
    Text text() const noexcept { return text_; }
    const Fields &fields() const noexcept { return f_; }

    template <class Cursor>
    bool run(Cursor fmt, int depth) noexcept {
        if (depth > kMaxNesting) return fail(kRange);
        for (;;) {
            gl_wchar_t c;
            const int n = fmt.peek(c);
            if (n == 0) return true;
            if (n < 0) return fail(kBadChar);
            fmt.advance(n);
            if (is_blank(loc_, c)) {
                skip_blanks();
                continue;
            }
            if (c != '%') {
                if (!literal(c)) return false;
                continue;
            }
            Spec s;
            if (const int e = read_spec(loc_, fmt, s); e != 0) return fail(e);
            if (!directive(s, depth)) return false;
        }
    }

    // The parser for formats of one-byte characters, blanks and directives
    // without flags, width, precision or modifier that read one number (and
    // %%), on text of one-byte characters: byte by byte. False when the
    // format or text needs the general path (which also reports failures);
    // the parser is then spent.
    bool run_plain(const unsigned char *f, const std::uint8_t *flags) noexcept
        requires std::is_same_v<Text, MbCursor>
    {
        if (flags == nullptr) return run_bytes<true, true>(f, flags);
        bool digits_alone = true;
        for (unsigned char d = '0'; d <= '9' && digits_alone; ++d) digits_alone = one_byte(flags, d);
        return digits_alone ? run_bytes<false, true>(f, flags) : run_bytes<false, false>(f, flags);
    }

    // kSingle: every byte is a character (flags is null). kDigitsAlone: the
    // digits are one-byte characters (as in every code set the engine
    // ships), so that digits of the text need no check.
    template <bool kSingle, bool kDigitsAlone>
    bool run_bytes(const unsigned char *f, const std::uint8_t *flags) noexcept {
        auto alone = [flags](unsigned char b) { return kSingle || one_byte(flags, b); };
        auto digit_alone = [&](unsigned char b) { return kDigitsAlone || alone(b); };
        const unsigned char *p = text_.pos;
        for (;;) {
            unsigned char c = *f++;
            if (c != '%') {
                if (c == 0) break;
                if (c == ' ' || c == '\t') {
                    while (*p == ' ' || *p == '\t') ++p;
                } else if (c >= 0x80 || !alone(c) || *p != c) {
                    return false;
                } else {
                    ++p;
                }
                continue;
            }
            c = *f++;
            if (c == '%') {
                if (*p != '%') return false;
                ++p;
                continue;
            }
            while (*p == ' ' || *p == '\t') ++p;
            // Up to `most` digits into v; false when there are none or v is
            // outside lo..hi.
            int v = 0;
            auto read = [&](int most, int lo, int hi) {
                if (kDigitsAlone && most == 2) {
                    // The usual two digits, unrolled.
                    const unsigned d0 = static_cast<unsigned>(p[0]) - '0';
                    if (d0 > 9) return false;
                    const unsigned d1 = static_cast<unsigned>(p[1]) - '0';
                    if (d1 > 9) {
                        v = static_cast<int>(d0);
                        p += 1;
                    } else {
                        v = static_cast<int>(d0 * 10 + d1);
                        p += 2;
                    }
                    return v >= lo && v <= hi;
                }
                int k = 0;
                for (; k < most; ++k, ++p) {
                    const unsigned digit = static_cast<unsigned>(*p) - '0';
                    if (digit > 9 || !digit_alone(*p)) break;
                    v = v * 10 + static_cast<int>(digit);
                }
                return k > 0 && v >= lo && v <= hi;
            };
            // The usual letters inline (constants for the reader), the rest
            // by table.
            switch (c) {
                case 'd':
                case 'e':
                    if (!read(2, 1, 31)) return false;
                    f_.day = v;
                    f_.has_day = true;
                    break;
                case 'm':
                    if (!read(2, 1, months())) return false;
                    f_.month = v - 1;
                    f_.has_month = true;
                    break;
                case 'Y':
                    if (!read(4, 0, 9999)) return false;
                    f_.year = v;
                    f_.has_year = true;
                    break;
                case 'H':
                    if (!read(2, 0, 23)) return false;
                    f_.hour = v;
                    f_.has_hour = true;
                    break;
                case 'M':
                    if (!read(2, 0, 59)) return false;
                    f_.minute = v;
                    f_.has_minute = true;
                    break;
                case 'S':
                    if (!read(2, 0, 59)) return false;
                    f_.second = v;
                    f_.has_second = true;
                    break;
                default: {
                    const NumberField *n = number_field(c);
                    if (n == nullptr || !read(n->digits, n->lo, n->hi < 0 ? months() : n->hi)) {
                        return false;
                    }
                    f_.*(n->value) = n->store(v);
                    f_.*(n->has) = true;
                    break;
                }
            }
        }
        text_.pos = p;
        return true;
    }

    // Builds the record from the fields found over the caller's tm and
    // stores it there; false with the code set and tm untouched.
    bool assemble(int tm[12]) noexcept;

  private:
    bool assemble_local(int tm[12]) noexcept;
    void assemble_time(int *hour, int *minute, int *second, int *fraction) const noexcept;
    // The full year the fields give (they give one), with the record's
    // month (0-based) and day for eras; false with the code set.
    bool year_from_fields(int month0, int day, int &year) noexcept;

  public:

  private:
    bool fail(int code) noexcept {
        code_ = code;
        return false;
    }

    void skip_blanks() noexcept {
        gl_wchar_t c;
        int n;
        while ((n = text_.peek(c)) > 0 && is_blank(loc_, c)) text_.advance(n);
    }

    bool literal(gl_wchar_t want) noexcept {
        gl_wchar_t c;
        const int n = text_.peek(c);
        if (n < 0) return fail(kBadChar);
        if (n == 0 || c != want) return fail(kMismatch);
        text_.advance(n);
        return true;
    }

    template <class Cursor>
    bool nested(Cursor f, int depth) noexcept {
        return run(f, depth + 1);
    }
    bool nested(const gl_wchar_t *format, int depth) noexcept {
        return nested(WideCursor{format}, depth);
    }

    // ---- Names ----

    gl_wchar_t fold(gl_wchar_t c) const noexcept {
        return c < 0x80 && !(c >= 'A' && c <= 'Z') ? c : mb::case_of(loc_, c, false);
    }

    // Units of text the name matches at the cursor (case folded), or -1.
    // folded: the name already folded.
    // Blanks that begin a name (" 3" of a month list) are not matched: the
    // text's blanks before a name are skipped by the caller, as a blank of
    // the format before it would have taken them anyway.
    long match(const gl_wchar_t *name, std::size_t len, bool folded) const noexcept {
        std::size_t i = 0;
        while (i < len && is_blank(loc_, name[i])) ++i;
        if (i == len) return -1;
        Text at = text_;
        long units = 0;
        for (; i < len; ++i) {
            gl_wchar_t c;
            const int n = at.peek(c);
            if (n <= 0) return -1;
            const gl_wchar_t want = folded ? name[i] : fold(name[i]);
            if (c != want && fold(c) != want) return -1;
            at.advance(n);
            units += n;
        }
        return units;
    }

    // The longest match among names (and their folded copies when the
    // category has them): sets best/best_units when longer.
    // Indexes are base + the position in the list.
    void longest(const LcString *names, const LcFolded *folded, int count, int base, int &best,
                 long &best_units) const noexcept {
        for (int i = 0; i < count; ++i) {
            const gl_wchar_t *name = folded != nullptr ? folded[i].wc : names[i].wc;
            const std::size_t len = folded != nullptr ? folded[i].len : names[i].len_chars;
            const long units = match(name, len, folded != nullptr);
            if (units > best_units) {
                best = base + i;
                best_units = units;
            }
        }
    }

    // Matches one of two lists of names; the index, or -1.
    int names(const LcString *full, const LcFolded *full_folded, int full_count,
              const LcString *abbr, const LcFolded *abbr_folded, int abbr_count) noexcept {
        skip_blanks();
        int best = -1;
        long units = 0;
        longest(full, full_folded, full_count, 0, best, units);
        longest(abbr, abbr_folded, abbr_count, 0, best, units);
        if (best >= 0) text_.advance(static_cast<int>(units));
        return best;
    }

    const LcFolded *folded(const LcFolded *list) const noexcept {
        return t_.folded_ready ? list : nullptr;
    }

    // An era name (second: the second names) among all eras, or only
    // era_only's when set; the first era of the longest name, or -1.
    int era_name(bool second) noexcept {
        skip_blanks();
        int best = -1;
        long best_units = 0;
        for (int i = 0; i < loc_.era_count; ++i) {
            if (era_only_ >= 0 && i != era_only_) continue;
            const gl_wchar_t *name = second ? loc_.eras[i].second_name : loc_.eras[i].name;
            std::size_t len = 0;
            while (name[len] != 0) ++len;
            const long units = match(name, len, false);
            if (units > best_units) {
                best = i;
                best_units = units;
            }
        }
        if (best >= 0) text_.advance(static_cast<int>(best_units));
        return best;
    }

    // ---- Numbers ----

    // Reads up to `most` digits after any blanks: plain digits, or with
    // "O" the locale's alternative digits (plain digits when none match).
    // The count of digits read.
    int digits(const Spec &s, int most, long largest, long &value) noexcept {
        skip_blanks();
        value = 0;
        if (s.mod == 'O') {
            const long base = t_.alt_digit_count;
            const int limit = digits_in(largest, base);
            int n = 0;
            while (n < limit) {
                int best = -1;
                long units = 0;
                longest(t_.alt_digits, nullptr, t_.alt_digit_count, 0, best, units);
                if (best < 0) break;
                text_.advance(static_cast<int>(units));
                value = value * base + best;
                ++n;
            }
            if (n > 0) return n;
        }
        int n = 0;
        gl_wchar_t c;
        int units;
        // A width may ask for many digits: the value stops growing far above
        // any range.
        constexpr long kCap = 1L << 40;
        while (n < most && (units = text_.peek(c)) > 0 && is_digit(c)) {
            if (value < kCap) value = value * 10 + (c - '0');
            text_.advance(units);
            ++n;
        }
        return n;
    }

    // A number of a directive: at most max(digits, width, precision) digits,
    // none: code none, outside lo..hi: code range.
    bool number(const Spec &s, int digits_default, long lo, long hi, int none, int range,
                int &out) noexcept {
        const int most = std::max({digits_default, s.width, s.precision});
        long v = 0;
        if (digits(s, most, hi, v) == 0) return fail(none);
        if (v < lo || v > hi) return fail(range);
        out = static_cast<int>(v);
        return true;
    }

    // Up to `most` (at most 6) digits of a fraction, as microseconds.
    bool fraction(int most) noexcept {
        most = std::min(most, 6);
        long v = 0;
        int n = 0;
        gl_wchar_t c;
        int units;
        while (n < most && (units = text_.peek(c)) > 0 && is_digit(c)) {
            v = v * 10 + (c - '0');
            text_.advance(units);
            ++n;
        }
        if (n == 0 && most > 0) return fail(kNoFraction);
        for (int i = n; i < 6; ++i) v *= 10;
        f_.fraction = static_cast<int>(v);
        f_.has_fraction = true;
        return true;
    }

    int months() const noexcept { return t_.mon_count > 0 ? t_.mon_count : 12; }

    // ---- Directives ----

    bool directive(const Spec &s, int depth) noexcept {
        if (s.mod == 'E') return era_directive(s, depth);
        if (s.mod == 'i') {
            switch (s.letter) {
                case 'Y':
                case 'y':
                    break;
                case 'F': {
                    if (!literal('.')) return false;
                    const int n = s.fraction_digits >= 0 ? s.fraction_digits
                                                         : (s.precision >= 0 ? s.precision : 2);
                    return fraction(n);
                }
                default:
                    return fail(kDirective);
            }
        }
        if (const gl_wchar_t *f = composite_format(t_, s.letter, s.mod == 'O')) {
            return nested(f, depth);
        }
        if (const NumberField *n = number_field(s.letter)) {
            int v = 0;
            if (!number(s, n->digits, n->lo, n->hi < 0 ? months() : n->hi, n->none, n->range, v)) {
                return false;
            }
            f_.*(n->value) = n->store(v);
            f_.*(n->has) = true;
            return true;
        }
        switch (s.letter) {
            case '%':
                return literal('%');
            case 'n':
            case 't': {
                gl_wchar_t c;
                int n, count = 0;
                while ((n = text_.peek(c)) > 0 && is_space(loc_, c)) {
                    text_.advance(n);
                    ++count;
                }
                return count > 0 || fail(kMismatch);
            }
            case 'a':
            case 'A': {
                const int i = names(t_.day, folded(t_.folded_day), kLcWeekdays, t_.abday,
                                    folded(t_.folded_abday), kLcWeekdays);
                if (i < 0) return fail(kWeekName);
                f_.weekday = i;
                f_.has_weekday = true;
                return true;
            }
            case 'b':
            case 'B':
            case 'h': {
                const int i = names(t_.mon, folded(t_.folded_mon), t_.mon_count, t_.abmon,
                                    folded(t_.folded_abmon), t_.abmon_count);
                if (i < 0) return fail(kMonthName);
                f_.month_name = i;
                f_.has_month_name = true;
                return true;
            }
            case 'p': {
                skip_blanks();
                int best = -1;
                long units = 0;
                longest(&t_.formats[kAmString], folded(&t_.folded_ampm[0]), 1, 0, best, units);
                longest(&t_.formats[kPmString], folded(&t_.folded_ampm[1]), 1, 1, best, units);
                if (best < 0) {
                    // An empty string matches anywhere: it stands for its
                    // half of the day, unless both are empty.
                    const bool am_empty = t_.formats[kAmString].len_chars == 0;
                    const bool pm_empty = t_.formats[kPmString].len_chars == 0;
                    if (!am_empty && !pm_empty) return fail(kMismatch);
                    if (am_empty != pm_empty) {
                        f_.pm = am_empty ? 0 : 1;
                        f_.has_pm = true;
                    }
                    return true;
                }
                text_.advance(static_cast<int>(units));
                f_.pm = best;
                f_.has_pm = true;
                return true;
            }
            case 'F': {
                int most = s.fraction_digits >= 0 ? s.fraction_digits : 6;
                if (s.fraction_digits < 0 && s.precision > 0) most = s.precision;
                return fraction(most);
            }
            default:
                return fail(kDirective);
        }
    }

    bool era_directive(const Spec &s, int depth) noexcept {
        switch (s.letter) {
            case 'C':
            case 'g': {
                const int e = era_name(s.letter == 'g');
                if (e < 0) return fail(kRange);
                f_.era = e;
                f_.has_era = true;
                return true;
            }
            case 'y':
                f_.has_era_year = true;
                return number(s, 4, 0, 9999 + 9999, kNoYear, kRange, f_.era_year);
            case 'Y':
                return era_year_format(depth);
            default:
                if (const gl_wchar_t *f = era_composite_format(t_, s.letter)) {
                    return nested(f, depth);
                }
                return fail(kDirective);
        }
    }

    // %EY: the year format of each era in turn, its era name bound to that
    // era; the first that reads wins. A format without %Ey stands for the
    // era's first year (its offset).
    bool era_year_format(int depth) noexcept {
        const Text start = text_;
        const Fields saved = f_;
        const int saved_only = era_only_;
        for (int i = 0; i < loc_.era_count; ++i) {
            text_ = start;
            f_ = saved;
            f_.has_era_year = false;
            era_only_ = i;
            const bool ok = nested(loc_.eras[i].year_format, depth);
            era_only_ = saved_only;
            if (ok) {
                f_.era = i;
                f_.has_era = true;
                if (!f_.has_era_year) {
                    f_.era_year = loc_.eras[i].offset;
                    f_.has_era_year = true;
                }
                return true;
            }
        }
        // No era's year format matches: no era name here.
        text_ = start;
        f_ = saved;
        return fail(kRange);
    }

    gl_locale &loc_;
    const TimeData &t_;
    Text text_;
    int century_;
    Fields f_;
    int era_only_ = -1;
    int code_ = 0;
};

template <class Text>
bool Parser<Text>::year_from_fields(int month0, int day, int &year) noexcept {
    const Fields &f = f_;
    // The record's month may be anything; eras compare a real one.
    const int month1 = month0 >= 0 && month0 < kLcMaxMonths ? month0 + 1 : 1;
    if (f.has_year) {
        year = f.year;
    } else if (f.has_century && f.has_year2) {
        year = f.century * 100 + f.year2;
    } else if (f.has_year2) {
        // Month and day as read, the first where absent.
        const int month = f.has_month ? f.month + 1 : (f.has_month_name ? f.month_name + 1 : 1);
        const int c = century_of(loc_, month, f.has_day ? f.day : 1, f.year2, century_);
        if (c < 0) return fail(loc_.error);
        year = c * 100 + f.year2;
    } else if (f.has_century) {
        year = f.century * 100;
    } else {
        // An era year: the named era, then the earlier eras of that name
        // (later in the list); without a name every era in list order.
        bool found = false;
        for (int i = f.has_era ? f.era : 0; i < loc_.era_count && !found; ++i) {
            const EraRecord &e = loc_.eras[i];
            if (f.has_era && (!same_text(e.name, loc_.eras[f.era].name) ||
                              !same_text(e.second_name, loc_.eras[f.era].second_name))) {
                continue;
            }
            year = era_start_year(e, f.era_year, month1, day);
            found = era_holds(e, year, month1, day);
        }
        if (!found) return fail(kEraYear);
    }
    return true;
}

template <class Text>
void Parser<Text>::assemble_time(int *hour, int *minute, int *second, int *fraction) const noexcept {
    const Fields &f = f_;
    if (f.has_fraction) *fraction = f.fraction;
    if (f.has_second) *second = f.second;
    if (f.has_minute) *minute = f.minute;
    if (f.has_hour) {
        *hour = f.hour;
    } else if (f.has_hour12) {
        *hour = f.has_pm ? f.hour12 % 12 + 12 * f.pm : f.hour12;
    }
}

template <class Text>
bool Parser<Text>::assemble(int tm[12]) noexcept {
    const Fields &f = f_;
    if (local_calendar(loc_)) return assemble_local(tm);
    // In the Gregorian calendar a month number and a month name stand for
    // each other.
    const int month = f.has_month ? f.month : (f.has_month_name ? f.month_name : tm[GL_TM_MON]);
    const int day = f.has_day ? f.day : tm[GL_TM_MDAY];
    const bool has_year = f.has_year || f.has_year2 || f.has_century || f.has_era_year;
    int year_1900 = tm[GL_TM_YEAR];
    if (f.has_year) {
        year_1900 = f.year - 1900;
    } else if (has_year) {
        int year = 0;
        if (!year_from_fields(month, day, year)) return false;
        year_1900 = year - 1900;
    }
    int weekday = f.has_weekday ? f.weekday : tm[GL_TM_WDAY];
    int yearday = f.has_yearday ? f.yearday : tm[GL_TM_YDAY];
    if (f.has_day && (f.has_month || f.has_month_name) && has_year) {
        int yday = 0, wday = 0;
        if (const int e = cal::check_date(day, month, year_1900 + 1900, yday, wday); e != 0) {
            return fail(e);
        }
        if (f.has_weekday && f.weekday != wday) return fail(kWeekName);
        weekday = wday;
        if (!f.has_yearday) yearday = yday;
    }
    // Checked: store.
    assemble_time(&tm[GL_TM_HOUR], &tm[GL_TM_MIN], &tm[GL_TM_SEC], &tm[GL_TM_FRACTION]);
    tm[GL_TM_MON] = month;
    tm[GL_TM_MDAY] = day;
    tm[GL_TM_YEAR] = year_1900;
    tm[GL_TM_WDAY] = weekday;
    tm[GL_TM_YDAY] = yearday;
    return true;
}

// The Hebrew and Islamic calendars: the fields are the local calendar's,
// laid over the record converted to it, and the result is converted back
// (the conversion checks the date and fills weekday and day of year).
template <class Text>
bool Parser<Text>::assemble_local(int tm[12]) noexcept {
    const Fields &f = f_;
    const bool has_year = f.has_year || f.has_year2 || f.has_century || f.has_era_year;
    const bool has_month = f.has_month || f.has_month_name;
    const bool date_found = f.has_day || has_month || has_year || f.has_yearday || f.has_weekday;
    int r[cal::kFields];
    to_calendar_record(tm, r);
    if (date_found) {
        int l[cal::kFields];
        if (cal::to_local(loc_, r, l)) std::copy(l, l + cal::kFields, r);
    }
    assemble_time(&r[cal::kHour], &r[cal::kMinute], &r[cal::kSecond], &r[cal::kFraction]);
    // A month name alone leaves the month to its index.
    if (f.has_month) {
        r[cal::kMonth] = f.month;
        r[cal::kMonthName] = f.has_month_name ? f.month_name : f.month;
    } else if (f.has_month_name) {
        r[cal::kMonth] = -1;
        r[cal::kMonthName] = f.month_name;
    }
    if (f.has_day) r[cal::kMday] = f.day;
    if (has_year) {
        int year = 0;
        if (!year_from_fields(r[cal::kMonth], r[cal::kMday], year)) return false;
        r[cal::kYear] = year - 1900;
    }
    if (f.has_weekday) r[cal::kWday] = f.weekday;
    if (f.has_yearday) r[cal::kYday] = f.yearday;
    if (date_found) {
        int g[cal::kFields];
        if (!cal::to_gregorian(loc_, r, g)) return fail(kRange);
        std::copy(g, g + cal::kFields, r);
    }
    to_time_record(r, tm);
    return true;
}

template <class Text, class Cursor>
bool parse_into(gl_locale &loc, Text text, Cursor format, int tm[12], int century,
                Text &end) noexcept {
    Parser<Text> p(loc, text, century);
    if (!p.run(format, 0) || !p.assemble(tm)) {
        loc.error = p.code();
        return false;
    }
    end = p.text();
    return true;
}

}  // namespace

const char *parse_mb(gl_locale &loc, const char *text, const char *format, int tm[12],
                     int century) noexcept {
    if (format == nullptr) {
        loc.error = kNoFormat;
        return nullptr;
    }
    if (text == nullptr || tm == nullptr) {
        loc.error = kRange;
        return nullptr;
    }
    const std::uint8_t *flags = nullptr;
    if (byte_texts(loc, flags)) {
        Parser<MbCursor> p(loc, MbCursor(loc, text), century);
        if (p.run_plain(reinterpret_cast<const unsigned char *>(format), flags)) {
            if (!p.assemble(tm)) {
                loc.error = p.code();
                return nullptr;
            }
            return reinterpret_cast<const char *>(p.text().pos);
        }
    }
    MbCursor end(loc, text);
    if (!parse_into(loc, MbCursor(loc, text), MbCursor(loc, format), tm, century, end)) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(end.pos);
}

const gl_wchar_t *parse_wc(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                           int tm[12], int century) noexcept {
    if (format == nullptr) {
        loc.error = kNoFormat;
        return nullptr;
    }
    if (text == nullptr || tm == nullptr) {
        loc.error = kRange;
        return nullptr;
    }
    WideCursor end{text};
    if (!parse_into(loc, WideCursor{text}, WideCursor{format}, tm, century, end)) return nullptr;
    return end.pos;
}

}  // namespace tarnwick::gls::tm
