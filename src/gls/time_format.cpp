// The time formatter: writes a calendar record through a format of "%"
// directives (tarnwick/gls_time.h lists them), and measures the longest
// output of a format.
//
// One template serves both text forms: the format is walked with a cursor
// (time_text.h) and characters go to a sink that encodes them (multibyte),
// stores them (wide) or only counts them (measuring). Nested formats (%c,
// %x, %EY and the like) are walked in their wide form. Nothing allocates.
//
// Measuring: every directive that writes one value is formatted for each of
// a few candidate records (all weekdays, all months, both halves of the day,
// each era's first and last dates, the largest numbers) and the largest
// count is added; nested formats are measured directive by directive.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gls/cal.h"
#include "gls/time.h"
#include "gls/time_text.h"

namespace tarnwick::gls::tm {
namespace {

// ---- Sinks ------------------------------------------------------------------------

// Multibyte output into a caller's buffer of size bytes.
struct MbSink {
    // Locale used to encode characters beyond the single-byte fast path.
    const gl_locale *loc;
    unsigned char *out;
    std::size_t size;
    // Bytes written so far; it never exceeds size, so size - n cannot wrap.
    std::size_t n = 0;
    bool single;  // a byte per character
    int error = 0;

    // In single-byte mode a character up to 0xFF is stored as its own byte; anything else is
    // encoded in mb::encoded_length bytes, where a length of 0 fails with kBadChar, and a
    // character that does not fit writes nothing and fails with kNoRoom.
    bool put(gl_wchar_t c) noexcept {
        if (single && c <= 0xFF) {
            if (n >= size) return fail(kNoRoom);
            out[n++] = static_cast<unsigned char>(c);
            return true;
        }
        const int len = mb::encoded_length(*loc, c);
        if (len == 0) return fail(kBadChar);
        if (size - n < static_cast<std::size_t>(len)) return fail(kNoRoom);
        mb::encode(c, len, out + n);
        n += static_cast<std::size_t>(len);
        return true;
    }
    // ASCII digits and punctuation: one byte in every code set the engine
    // handles as single-byte; others go through put.
    bool put_ascii(char c) noexcept {
        if (!single) return put(static_cast<unsigned char>(c));
        if (n >= size) return fail(kNoRoom);
        out[n++] = static_cast<unsigned char>(c);
        return true;
    }
    bool fail(int code) noexcept {
        error = code;
        return false;
    }
};

// Wide output: one unit per character, failing with kNoRoom once size units are stored.
struct WideSink {
    gl_wchar_t *out;
    std::size_t size;
    std::size_t n = 0;
    int error = 0;

    bool put(gl_wchar_t c) noexcept {
        if (n >= size) {
            error = kNoRoom;
            return false;
        }
        out[n++] = c;
        return true;
    }
    bool put_ascii(char c) noexcept { return put(static_cast<unsigned char>(c)); }
};

// Counts units: bytes of the locale's encoding, or characters.
struct CountSink {
    const gl_locale *loc;
    // When set each character counts 1; otherwise it adds its encoded byte length, and an
    // unencodable one fails with kBadChar.
    bool wide;
    long n = 0;
    int error = 0;

    bool put(gl_wchar_t c) noexcept {
        if (wide) {
            ++n;
            return true;
        }
        const int len = mb::encoded_length(*loc, c);
        if (len == 0) {
            error = kBadChar;
            return false;
        }
        n += len;
        return true;
    }
    bool put_ascii(char c) noexcept { return put(static_cast<unsigned char>(c)); }
};

// ---- Directives -------------------------------------------------------------------

std::size_t wide_length(const gl_wchar_t *s) noexcept {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// Display columns of a character: 2 for the locale's full-width class.
int columns_of(const gl_locale &loc, gl_wchar_t c, unsigned full_width) noexcept {
    // Characters below 0x80 are always one column, and a zero mask (a locale without classes)
    // makes every character one column.
    if (c < 0x80 || full_width == 0) return 1;
    return (mb::class_of(loc, c) & full_width) != 0 ? 2 : 1;
}

// The record a measured directive is formatted with: every number at its
// widest.
void widest_record(int r[cal::kFields]) noexcept {
    // Each field sits at the top of the range the formatter checks: year 9999 - 1900 = 8099 is the
    // largest check_year allows and yday 365 gives %j 366; the rest start at 0.
    std::fill(r, r + cal::kFields, 0);
    r[cal::kFraction] = 999999;
    r[cal::kSecond] = 59;
    r[cal::kMinute] = 59;
    r[cal::kHour] = 23;
    r[cal::kMday] = 31;
    r[cal::kMonth] = 11;
    r[cal::kMonthName] = 11;
    r[cal::kYear] = 9999 - 1900;
    r[cal::kWday] = 6;
    r[cal::kYday] = 365;
}

template <class Sink>
class Formatter {
  public:
    // measuring is true only for the top-level measure run; sub-formatters built for candidates
    // pass false so they write values instead of measuring again.
    Formatter(gl_locale &loc, Sink &out, const int *record, bool measuring) noexcept
        : loc_(loc), t_(*loc.time), out_(&out), r_(record), measuring_(measuring) {}

    int code() const noexcept { return code_; }

    // Runs a format; false with code() set.
    template <class Cursor>
    bool run(Cursor &f, int depth) noexcept {
        // Depth counts nested formats, so a format that names itself fails here after kMaxNesting
        // levels instead of recursing without end.
        if (depth > kMaxNesting) return fail(kRange);
        for (;;) {
            gl_wchar_t c;
            // peek gives the units the next character takes: 0 at the end of the format, negative
            // when it cannot be decoded.
            const int n = f.peek(c);
            if (n == 0) return true;
            if (n < 0) return fail(kBadChar);
            // The cursor moves past the '%' before read_spec, so the spec is read from just after
            // it.
            f.advance(n);
            if (c != '%') {
                if (!put(c)) return false;
                continue;
            }
            Spec s;
            if (const int e = read_spec(loc_, f, s); e != 0) return fail(e);
            if (!directive(s, depth)) return false;
        }
    }

  private:
    bool fail(int code) noexcept {
        code_ = code;
        return false;
    }
    bool put(gl_wchar_t c) noexcept {
        if (out_->put(c)) return true;
        return fail(out_->error);
    }
    bool put_ascii(char c) noexcept {
        if (out_->put_ascii(c)) return true;
        return fail(out_->error);
    }
    // An out-of-range value sets the code; the || makes fail's false the result.
    bool check(int v, int lo, int hi, int code) noexcept {
        return (v >= lo && v <= hi) || fail(code);
    }
    // A locale without month names is treated as having 12 months for %m.
    int months() const noexcept { return t_.mon_count > 0 ? t_.mon_count : 12; }
    // The record's year counts from 1900, so the range is full years 0 to 9999.
    bool check_year() noexcept { return check(r_[cal::kYear], -1900, 8099, kYear); }
    bool check_month() noexcept { return check(r_[cal::kMonth], 0, months() - 1, kMonth); }
    // Any day up to 99 passes, so %d and %e accept two-digit days beyond the month's length.
    bool check_day() noexcept { return check(r_[cal::kMday], 1, 99, kDay); }
    bool check_hour() noexcept { return check(r_[cal::kHour], 0, 23, kHour); }
    bool check_weekday() noexcept { return check(r_[cal::kWday], 0, 6, kWeekday); }

    // The cursor is taken by value, so a nested run starts at its format's beginning and never
    // moves the caller's cursor; depth + 1 feeds the kMaxNesting check.
    template <class Cursor>
    bool nested(Cursor f, int depth) noexcept {
        return run(f, depth + 1);
    }
    bool nested(const gl_wchar_t *format, int depth) noexcept {
        return nested(WideCursor{format}, depth);
    }

    // ---- Dispatch ----

    bool directive(const Spec &s, int depth) noexcept {
        // Directives that run a nested format.
        if (s.mod == 0 || s.mod == 'O') {
            // When composite_format returns a format for the letter (its alternative form under
            // 'O'), the directive runs it nested; null means the letter is one value and falls
            // through to known and leaf.
            if (const gl_wchar_t *f = composite_format(t_, s.letter, s.mod == 'O')) {
                return nested(f, depth);
            }
        } else if (s.mod == 'E') {
            if (const gl_wchar_t *f = era_composite_format(t_, s.letter)) return nested(f, depth);
            // %EY writes through the current era's own year format rather than as one value.
            if (s.letter == 'Y') return era_year_format(depth);
            // Under 'E' only %EC, %Eg and %Ey go on to leaf.
            if (s.letter != 'C' && s.letter != 'g' && s.letter != 'y') return fail(kDirective);
        } else if (s.letter != 'Y' && s.letter != 'y' && s.letter != 'F') {
            return fail(kDirective);  // %i forms
        }
        // Unknown letters fail with kDirective before this directive writes anything.
        if (!known(s)) return fail(kDirective);
        // Only a counting formatter with measuring set measures instead of formatting; for the
        // other sinks the branch compiles away.
        if constexpr (std::is_same_v<Sink, CountSink>) {
            if (measuring_) return measure_leaf(s);
        }
        return leaf(s);
    }

    static bool known(const Spec &s) noexcept {
        switch (s.letter) {
            case '%': case 'a': case 'A': case 'b': case 'B': case 'C': case 'd': case 'e':
            case 'F': case 'g': case 'h': case 'H': case 'I': case 'j': case 'm': case 'M':
            case 'n': case 'p': case 'S': case 't': case 'u': case 'w': case 'y': case 'Y':
                return true;
            default:
                return false;
        }
    }

    bool era_year_format(int depth) noexcept {
        if constexpr (std::is_same_v<Sink, CountSink>) {
            if (measuring_) {
                long most = 0;
                // An era whose year format cannot be written (one that names
                // itself) adds nothing: formatting fails on it anyway.
                for (int i = 0; i < loc_.era_count; ++i) {
                    // Each era's year format is counted into its own CountSink by pointing out_ at
                    // it for the nested run, then out_ is restored; the largest count is added
                    // once.
                    CountSink count{&loc_, out_->wide};
                    CountSink *saved = out_;
                    out_ = &count;
                    if (nested(loc_.eras[i].year_format, depth)) most = std::max(most, count.n);
                    out_ = saved;
                }
                // A failed era leaves its code in code_; clearing it keeps that failure from
                // failing the measure as a whole.
                code_ = 0;
                out_->n += most;
                return true;
            }
        }
        // Formatting needs the era holding the record's date; no era holding it fails with kRange.
        const int e = current_era();
        if (e < 0) return false;
        return nested(loc_.eras[e].year_format, depth);
    }

    // The era of the record's date; -1 with the code set.
    int current_era() noexcept {
        if (!check_year() || !check_month() || !check_day()) return -1;
        // The record keeps years since 1900 and months from 0, while eras use full years and
        // months 1 to 12, hence the conversions.
        const int e =
            find_era(loc_, r_[cal::kYear] + 1900, r_[cal::kMonth] + 1, r_[cal::kMday]);
        if (e < 0) fail(kRange);
        return e;
    }

    // ---- One value ----

    bool leaf(const Spec &s) noexcept {
        const int *r = r_;
        if (s.mod == 'E') {
            const int e = current_era();
            if (e < 0) return false;
            const EraRecord &era = loc_.eras[e];
            // %EC and %Eg write the era's name or second name with width and precision as for any
            // name; %Ey writes the year within the era as at least two digits.
            if (s.letter == 'C') return name(s, era.name, wide_length(era.name));
            if (s.letter == 'g') return name(s, era.second_name, wide_length(era.second_name));
            return number(s, era_year(era, r[cal::kYear] + 1900, r[cal::kMonth] + 1, r[cal::kMday]),
                          2);
        }
        if (s.mod == 'i' && s.letter == 'F') {
            if (!check(r[cal::kFraction], 0, 999999, kFraction)) return false;
            // %iF defaults to 2 digits and writes a '.' before them with no padding width, so a
            // fraction of 250000 gives .25.
            int digits = s.fraction_digits >= 0 ? s.fraction_digits
                                                : (s.precision >= 0 ? s.precision : 2);
            return put_ascii('.') && fraction(s, digits, 0);
        }
        switch (s.letter) {
            case '%':
                return put('%');
            case 'n':
                return put('\n');
            case 't':
                return put('\t');
            case 'a':
            case 'A': {
                if (!check_weekday()) return false;
                // The weekday indexes the abbreviated or full day names directly, 0 being the
                // first entry.
                const LcString &n = (s.letter == 'a' ? t_.abday : t_.day)[r[cal::kWday]];
                return name(s, n.wc, n.len_chars);
            }
            case 'b':
            case 'h':
            case 'B': {
                const bool full = s.letter == 'B';
                // The name comes from the month-name index, not the month, and is bounded by the
                // count of the chosen list, full or abbreviated.
                const int count = full ? t_.mon_count : t_.abmon_count;
                if (!check(r[cal::kMonthName], 0, count - 1, kMonth)) return false;
                const LcString &n = (full ? t_.mon : t_.abmon)[r[cal::kMonthName]];
                return name(s, n.wc, n.len_chars);
            }
            case 'C':
            case 'g':
                // %C is the full year divided by 100, so 2024 gives 20.
                return check_year() && number(s, (r[cal::kYear] + 1900) / 100, 2);
            case 'd':
                return check_day() && number(s, r[cal::kMday], 2);
            case 'e':
                // At least one digit, with a blank before a single digit: day 5 gives " 5".
                return check_day() && number(s, r[cal::kMday], 1, true);
            case 'F': {
                if (!check(r[cal::kFraction], 0, 999999, kFraction)) return false;
                if (s.fraction_digits >= 0) {
                    // With a fraction digit count in the spec, the width is at least that count;
                    // otherwise the precision, default 6, sets the digits.
                    return fraction(s, s.fraction_digits, std::max(s.width, s.fraction_digits));
                }
                return fraction(s, s.precision >= 0 ? s.precision : 6, s.width);
            }
            case 'H':
                return check_hour() && number(s, r[cal::kHour], 2);
            case 'I': {
                if (!check_hour()) return false;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                const int h = r[cal::kHour] % 12;
                return number(s, h == 0 ? 12 : h, 2);
            }
            case 'j':
                // The record counts the day of the year from 0, so 0 prints as 001.
                return check(r[cal::kYday], 0, 365, kYearday) && number(s, r[cal::kYday] + 1, 3);
            case 'm':
                return check_month() && number(s, r[cal::kMonth] + 1, 2);
            case 'M':
                return check(r[cal::kMinute], 0, 59, kMinute) && number(s, r[cal::kMinute], 2);
            case 'p': {
                if (!check_hour()) return false;
                // Hours below 12 take the AM string, the rest the PM string.
                const LcString &n = t_.formats[r[cal::kHour] < 12 ? kAmString : kPmString];
                return name(s, n.wc, n.len_chars);
            }
            case 'S':
                return check(r[cal::kSecond], 0, 59, kSecond) && number(s, r[cal::kSecond], 2);
            case 'u':
                // Sunday, 0 in the record, is written as 7 for %u.
                return check_weekday() && number(s, r[cal::kWday] == 0 ? 7 : r[cal::kWday], 1);
            case 'w':
                return check_weekday() && number(s, r[cal::kWday], 1);
            case 'y':
                return check_year() && number(s, (r[cal::kYear] + 1900) % 100, 2);
            case 'Y': {
                if (!check_year()) return false;
                if (number(s, std::abs(r[cal::kYear] + 1900), 4)) return true;
                // Lack of room while writing %Y is reported as kNoYear rather than kNoRoom.
                if (code_ == kNoRoom) code_ = kNoYear;
                return false;
            }
            default:
                return fail(kDirective);
        }
    }

    // ---- Writers ----

    // Pads with n pad characters.
    bool pad(int n, bool zeros) noexcept {
        // zeros chooses '0' over a blank; put_ascii keeps each one byte wide in single-byte
        // encodings.
        for (int i = 0; i < n; ++i) {
            if (!put_ascii(zeros ? '0' : ' ')) return false;
        }
        return true;
    }

    int columns(const gl_wchar_t *s, std::size_t len) const noexcept {
        const unsigned fw = full_width();
        int cols = 0;
        for (std::size_t i = 0; i < len; ++i) cols += columns_of(loc_, s[i], fw);
        return cols;
    }
    unsigned full_width() const noexcept {
        // Locales with no character classes have no full-width mask, so every character counts as
        // one column.
        return loc_.ctype->class_count > 0 ? mb::class_mask(loc_, "full_width") : 0;
    }

    // A name: the width is the least display width, a positive precision
    // the most (the name is cut to fit).
    bool name(const Spec &s, const gl_wchar_t *text, std::size_t len) noexcept {
        // Without a width or a positive precision the name is copied whole and no columns are
        // counted.
        if (s.width < 0 && s.precision <= 0) {
            for (std::size_t i = 0; i < len; ++i) {
                if (!put(text[i])) return false;
            }
            return true;
        }
        const unsigned fw = full_width();
        std::size_t keep = len;
        int cols = 0;
        for (std::size_t i = 0; i < len; ++i) {
            const int w = columns_of(loc_, text[i], fw);
            // A character that would take the name past precision columns ends it there, so a
            // two-column character is dropped whole, never split; precision 3 keeps Wed of an all
            // one-column Wednesday.
            if (s.precision > 0 && cols + w > s.precision) {
                keep = i;
                break;
            }
            cols += w;
        }
        // Padding fills the width left after the kept columns: before the name unless left-aligned
        // (zeros under the zero flag), after it in blanks when left-aligned.
        const int padding = s.width > cols ? s.width - cols : 0;
        if (!s.left && !pad(padding, s.zero)) return false;
        for (std::size_t i = 0; i < keep; ++i) {
            if (!put(text[i])) return false;
        }
        return !s.left || pad(padding, false);
    }

    // A number: the precision (else digits) is the least number of digits;
    // the width is filled with blanks (before unless "-") or zeros (after
    // the sign); "+" and " " write the locale's positive sign or blanks as
    // wide; "'" groups the digits. lead_blank: %e's blank before a single
    // digit.
    bool number(const Spec &s, long value, int digits, bool lead_blank = false) noexcept {
        if (s.mod == 'O') return alternative(s, value);
        const int least = s.precision >= 0 ? s.precision : digits;
        char d[24];
        int nd = 0;
        // The magnitude is taken in unsigned arithmetic so the most negative long does not
        // overflow; digits are stored lowest first.
        unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                    : static_cast<unsigned long>(value);
        do {
            d[nd++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        // The blank applies only when one digit would be written: a value below 10 and no
        // precision of 2 or more.
        if (lead_blank) lead_blank = value < 10 && s.precision < 2;
        // The plain path needs no locale data: the optional blank, zeros up to least, then the
        // digits, so %j for yday 4 gives 005.
        const bool plain = !s.plus && !s.space && !s.group && s.width < 0 && value >= 0;
        if (plain) {
            if (lead_blank && !put_ascii(' ')) return false;
            for (int i = nd; i < least; ++i) {
                if (!put_ascii('0')) return false;
            }
            while (nd > 0) {
                if (!put_ascii(d[--nd])) return false;
            }
            return true;
        }
        const NumericData &num = *loc_.numeric;
        const LcString *sign = nullptr;
        int sign_blanks = 0;
        if (value < 0) {
            sign = &num.negative_sign;
        } else if (s.plus) {
            sign = &num.positive_sign;
        } else if (s.space) {
            // The space flag reserves as many blanks as the positive sign has characters, so
            // signed and unsigned outputs line up.
            sign_blanks = static_cast<int>(num.positive_sign.len_chars);
        }
        // Separators fall after the digits counted from the right by the
        // grouping sizes (the last repeating, 0 repeating the previous, -1
        // ending grouping).
        bool sep_after[24] = {};
        int seps = 0;
        if (s.group && num.thousands_sep.len_chars > 0) {
            // Example with grouping {3} and 1234567 (7 digits): at reaches 3 and 6, marking
            // separators there, then 9 stops the loop and the output is 1,234,567.
            int at = 0;
            int size = 0;
            for (int g = 0;; ++g) {
                if (g < num.grouping.count) {
                    const int next = num.grouping.sizes[g];
                    if (next < 0) break;
                    // A size of 0 keeps the previous size, and past the end of the list the last
                    // size repeats until at reaches the digit count.
                    if (next > 0) size = next;
                }
                if (size <= 0) break;
                at += size;
                if (at >= nd) break;
                sep_after[at] = true;
                ++seps;
            }
        }
        const int zeros = std::max(0, least - nd);
        // cols is the display width of everything the number writes, so the padding brings the
        // whole to the width.
        int cols = nd + zeros + sign_blanks + (lead_blank ? 1 : 0);
        if (sign != nullptr) cols += columns(sign->wc, sign->len_chars);
        if (seps > 0) cols += seps * columns(num.thousands_sep.wc, num.thousands_sep.len_chars);
        const int padding = s.width > cols ? s.width - cols : 0;
        // Output order: leading blanks, the sign, its blanks, zero padding after the sign, the %e
        // blank, precision zeros, then the digits with separators.
        if (!s.zero && !s.left && !pad(padding, false)) return false;
        if (sign != nullptr && !text(sign->wc, sign->len_chars)) return false;
        if (!pad(sign_blanks, false)) return false;
        if (s.zero && !pad(padding, true)) return false;
        if (lead_blank && !put_ascii(' ')) return false;
        if (!pad(zeros, true)) return false;
        for (int i = nd - 1; i >= 0; --i) {
            if (!put_ascii(d[i])) return false;
            // sep_after[i] means a separator after the digit at index i, with i digits still to
            // its right; i > 0 keeps one from trailing the number.
            if (i > 0 && sep_after[i] &&
                !text(num.thousands_sep.wc, num.thousands_sep.len_chars)) {
                return false;
            }
        }
        // Trailing blanks only when left-aligned without the zero flag; with both flags the zeros
        // already filled the width.
        return s.zero || !s.left || pad(padding, false);
    }

    bool text(const gl_wchar_t *s, std::size_t len) noexcept {
        for (std::size_t i = 0; i < len; ++i) {
            if (!put(s[i])) return false;
        }
        return true;
    }

    // A number in the locale's alternative digits: one string for a value
    // below their count, else digit by digit in that base. The width pads
    // with blanks.
    bool alternative(const Spec &s, long value) noexcept {
        const long base = t_.alt_digit_count;
        int digit[40];
        int nd = 0;
        // A value below the count is one string; with 10 strings, 7 uses string 7, while 23 splits
        // into digits 3 and 2, written from the highest.
        if (value < base) {
            digit[nd++] = static_cast<int>(value);
        } else {
            for (long v = value; v > 0 && nd < 40; v /= base) digit[nd++] = static_cast<int>(v % base);
        }
        int cols = 0;
        // Columns are counted only when a width can call for padding.
        if (s.width > 0) {
            for (int i = 0; i < nd; ++i) {
                const LcString &a = t_.alt_digits[digit[i]];
                cols += columns(a.wc, a.len_chars);
            }
        }
        const int padding = s.width > cols ? s.width - cols : 0;
        if (!s.left && !pad(padding, false)) return false;
        for (int i = nd - 1; i >= 0; --i) {
            const LcString &a = t_.alt_digits[digit[i]];
            if (!text(a.wc, a.len_chars)) return false;
        }
        return !s.left || pad(padding, false);
    }

    // The fraction's six digits cut to the first `digits` (at most 6),
    // padded to width.
    bool fraction(const Spec &s, int digits, int width) noexcept {
        digits = std::min(digits, 6);
        char d[6];
        // All six digits of the fraction are spelled with leading zeros and only the first
        // `digits` are written, so the value is cut, not rounded: 5000 with 2 digits gives 00,
        // 123456 with 3 gives 123.
        int v = r_[cal::kFraction];
        for (int i = 5; i >= 0; --i) {
            d[i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        const int padding = width > digits ? width - digits : 0;
        if (!s.left && !pad(padding, s.zero)) return false;
        for (int i = 0; i < digits; ++i) {
            if (!put_ascii(d[i])) return false;
        }
        return !s.left || pad(padding, false);
    }

    // ---- Measuring ----

    // Formats the directive for every candidate record and adds the most
    // units any of them gave (CountSink only).
    bool measure_leaf(const Spec &s) noexcept {
        // Numeric letters under 'O' are measured from the alternative digit strings; 'O' on any
        // other letter goes through the candidates.
        if (s.mod == 'O' && writes_number(s.letter)) return measure_alternative(s);
        int r[cal::kFields];
        widest_record(r);
        long most = 0;
        // Each candidate is formatted by a fresh, non-measuring Formatter into its own CountSink;
        // a failed candidate adds nothing, and its code is returned for the caller to inspect.
        auto candidate = [&](const int *record) {
            CountSink count{&loc_, out_->wide};
            Formatter sub(loc_, count, record, false);
            if (sub.leaf(s)) most = std::max(most, count.n);
            return sub.code();
        };
        switch (s.letter) {
            case 'a':
            case 'A':
                for (int w = 0; w < 7; ++w) {
                    r[cal::kWday] = w;
                    candidate(r);
                }
                break;
            case 'b':
            case 'h':
            case 'B':
                // Every month-name slot is tried; those past the locale's count fail the range
                // check and add nothing.
                for (int m = 0; m < kLcMaxMonths; ++m) {
                    r[cal::kMonthName] = m;
                    candidate(r);
                }
                break;
            case 'p':
                // Hours 0 and 12 give the AM and PM strings.
                for (int h : {0, 12}) {
                    r[cal::kHour] = h;
                    candidate(r);
                }
                break;
            default:
                if (s.mod == 'E') {
                    measure_eras(r, candidate);
                } else if (const int e = candidate(r); e == kBadChar) {
                    return fail(e);
                }
                break;
        }
        // The most any candidate wrote is added to the running count of the whole format.
        out_->n += most;
        return true;
    }

    static bool writes_number(gl_wchar_t letter) noexcept {
        switch (letter) {
            case 'C': case 'g': case 'd': case 'e': case 'H': case 'I': case 'j': case 'm':
            case 'M': case 'S': case 'u': case 'w': case 'y': case 'Y':
                return true;
            default:
                return false;
        }
    }

    // Each era at its first and last dates within the years the formatter
    // takes.
    template <class Candidate>
    void measure_eras(int *r, Candidate &candidate) noexcept {
        for (int i = 0; i < loc_.era_count; ++i) {
            const EraRecord &e = loc_.eras[i];
            // An open era running forward is measured up to 9999-12-31, one running backward down
            // to 1-1-1.
            const bool open = e.open_end * e.direction > 0;
            const bool forward = e.direction > 0;
            const int ends[2][3] = {{e.start_year, e.start_month, e.start_day},
                                    {open ? (forward ? 9999 : 1) : e.end_year,
                                     open ? (forward ? 12 : 1) : e.end_month,
                                     open ? (forward ? 31 : 1) : e.end_day}};
            for (const auto &d : ends) {
                // Era dates are clamped into years 1 to 9999, months 1 to 12 and days 1 to 31 so
                // the record passes the formatter's checks.
                r[cal::kYear] = std::clamp(d[0], 1, 9999) - 1900;
                r[cal::kMonth] = std::clamp(d[1], 1, 12) - 1;
                r[cal::kMday] = std::clamp(d[2], 1, 31);
                candidate(r);
            }
        }
    }

    // Alternative digits: the longest string times the digits of the
    // largest value in their base, and the width.
    bool measure_alternative(const Spec &s) noexcept {
        // Largest values: 9999 for %OY, 366 for %Oj (yday 365 plus 1), and 99 for every other
        // numeric letter.
        const long largest = s.letter == 'Y' ? 9999 : s.letter == 'j' ? 366 : 99;
        const long base = t_.alt_digit_count;
        long longest = 0;
        for (int i = 0; i < t_.alt_digit_count; ++i) {
            CountSink count{&loc_, out_->wide};
            const LcString &a = t_.alt_digits[i];
            // The counting sink's errors are ignored here, so an unencodable string counts only
            // its encodable characters.
            for (std::size_t k = 0; k < a.len_chars; ++k) count.put(a.wc[k]);
            longest = std::max(longest, count.n);
        }
        long nd = 1;
        // Digits of the largest value in the base: base 10 and 99 give 2; a base of 0 or 1 counts
        // one digit.
        for (long v = largest; base > 1 && v >= base; v /= base) ++nd;
        // A negative width adds nothing.
        out_->n += longest * nd + std::max(0, s.width);
        return true;
    }

    gl_locale &loc_;
    const TimeData &t_;
    // A pointer rather than a reference, so era_year_format can redirect output to a temporary
    // sink and back.
    Sink *out_;
    // The calendar record of cal::kFields ints; read, never changed.
    const int *r_;
    bool measuring_;
    // 0 until a failure; run and the helpers return false after setting it.
    int code_ = 0;
};

// Runs a format over a record into a sink (the record converted to the
// locale's calendar first). True on success; else the code is in loc.
template <class Sink, class Cursor>
bool format_into(gl_locale &loc, Sink &sink, Cursor f, const int tm[12]) noexcept {
    int record[cal::kFields];
    to_calendar_record(tm, record);
    // Local-calendar locales convert the record in place; a date their calendar cannot hold fails
    // with kRange before any output.
    if (local_calendar(loc) && !cal::to_local(loc, record, record)) {
        loc.error = kRange;
        return false;
    }
    Formatter<Sink> fm(loc, sink, record, false);
    if (!fm.run(f, 0)) {
        loc.error = fm.code();
        return false;
    }
    return true;
}

template <class Cursor>
long measure(gl_locale &loc, Cursor f, bool wide) noexcept {
    int record[cal::kFields];
    widest_record(record);
    CountSink sink{&loc, wide};
    // The widest record serves directives measured without candidates; measuring true sends each
    // value directive to measure_leaf.
    Formatter<CountSink> fm(loc, sink, record, true);
    if (!fm.run(f, 0)) {
        loc.error = fm.code();
        return -1;
    }
    return sink.n;
}

// ---- Plain formats ----

// Writes n as at least `digits` digits; false when out has no room.
bool put_number(unsigned char *out, std::size_t size, std::size_t &at, int n, int digits) noexcept {
    // Twelve slots hold any non-negative int's digits plus padding to the widths used; callers
    // pass values already checked non-negative.
    char d[12];
    int nd = 0;
    do {
        d[nd++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (nd < digits) d[nd++] = '0';
    // Nothing is written and at stays unchanged when the digits do not fit.
    if (size - at < static_cast<std::size_t>(nd)) return false;
    while (nd > 0) out[at++] = static_cast<unsigned char>(d[--nd]);
    return true;
}

// The name %a, %A, %b, %h, %B or %p writes for tm in the Gregorian
// calendar, or null when a field is out of range.
const LcString *plain_name(const TimeData &t, unsigned char letter, const int tm[12]) noexcept {
    // Reads the caller's 12-int record directly; with no calendar conversion on this path, the
    // month is also the name index.
    if (letter == 'p') {
        const int hour = tm[GL_TM_HOUR];
        if (hour < 0 || hour > 23) return nullptr;
        return &t.formats[hour < 12 ? kAmString : kPmString];
    }
    if (letter == 'a' || letter == 'A') {
        const int w = tm[GL_TM_WDAY];
        if (w < 0 || w > 6) return nullptr;
        return letter == 'a' ? &t.abday[w] : &t.day[w];
    }
    const bool full = letter == 'B';
    const int m = tm[GL_TM_MON];
    if (m < 0 || m >= (full ? t.mon_count : t.abmon_count)) return nullptr;
    return full ? &t.mon[m] : &t.abmon[m];
}

// The formatter for formats of one-byte characters and directives without
// flags, width, precision or modifier that write one number or name (and
// %% %n %t), in a Gregorian locale: byte by byte. The length written (the
// terminator too), or -1 when the format or record needs the general path,
// which then also reports any failure.
int format_plain(const gl_locale &loc, unsigned char *out, std::size_t size,
                 const unsigned char *f, const int tm[12]) noexcept {
    const std::uint8_t *flags = nullptr;
    // The fast path needs texts the locale keeps as bytes and the Gregorian calendar; otherwise -1
    // defers to the general path.
    if (!byte_texts(loc, flags) || local_calendar(loc)) return -1;
    const int months = loc.time->mon_count > 0 ? loc.time->mon_count : 12;
    const int year = tm[GL_TM_YEAR];
    const bool year_ok = year >= -1900 && year <= 8099;
    std::size_t at = 0;
    for (unsigned char c; (c = *f++) != 0;) {
        if (c != '%') {
            // A literal byte must be a whole character by the flags table; anything else, or no
            // room, defers to the general path.
            if (!one_byte(flags, c) || at >= size) return -1;
            out[at++] = c;
            continue;
        }
        // Any flag, width or modifier after '%' lands in default and returns -1, as does a '%'
        // ending the format.
        int v = 0;
        int digits = 2;
        switch (*f++) {
            case 'd':
                v = tm[GL_TM_MDAY];
                if (v < 1 || v > 99) return -1;
                break;
            case 'e':
                v = tm[GL_TM_MDAY];
                if (v < 1 || v > 99) return -1;
                // %e writes a blank and one digit for days below 10, so 5 gives " 5".
                if (v < 10) {
                    if (at >= size) return -1;
                    out[at++] = ' ';
                    digits = 1;
                }
                break;
            case 'm':
                v = tm[GL_TM_MON];
                if (v < 0 || v >= months) return -1;
                v += 1;
                break;
            case 'Y':
                if (!year_ok) return -1;
                v = year + 1900;
                digits = 4;
                break;
            case 'y':
                if (!year_ok) return -1;
                v = (year + 1900) % 100;
                break;
            case 'C':
                if (!year_ok) return -1;
                v = (year + 1900) / 100;
                break;
            case 'H':
                v = tm[GL_TM_HOUR];
                if (v < 0 || v > 23) return -1;
                break;
            case 'I':
                v = tm[GL_TM_HOUR];
                if (v < 0 || v > 23) return -1;
                v = v % 12 == 0 ? 12 : v % 12;
                break;
            case 'M':
                v = tm[GL_TM_MIN];
                if (v < 0 || v > 59) return -1;
                break;
            case 'S':
                v = tm[GL_TM_SEC];
                if (v < 0 || v > 59) return -1;
                break;
            case 'j':
                v = tm[GL_TM_YDAY];
                if (v < 0 || v > 365) return -1;
                v += 1;
                digits = 3;
                break;
            case 'u':
            case 'w':
                v = tm[GL_TM_WDAY];
                if (v < 0 || v > 6) return -1;
                // f[-1] is the letter just read; %u turns Sunday (0) into 7.
                if (f[-1] == 'u' && v == 0) v = 7;
                digits = 1;
                break;
            case '%':
            case 'n':
            case 't':
                if (at >= size) return -1;
                out[at++] = f[-1] == '%' ? '%' : f[-1] == 'n' ? '\n' : '\t';
                continue;
            case 'a':
            case 'A':
            case 'b':
            case 'h':
            case 'B':
            case 'p': {
                // Names: their bytes as the locale holds them.
                const LcString *name = plain_name(*loc.time, f[-1], tm);
                // Names are copied as the locale stores their bytes, without encoding again.
                if (name == nullptr || size - at < name->len_bytes) return -1;
                std::memcpy(out + at, name->mb, name->len_bytes);
                at += name->len_bytes;
                continue;
            }
            default:
                return -1;
        }
        // A -1 at any point leaves bytes already written in out; the general path then writes from
        // the start.
        if (!put_number(out, size, at, v, digits)) return -1;
    }
    // One NUL ends the text and the returned count leaves it out, so size - 1 is the longest
    // result that fits.
    if (at >= size) return -1;
    out[at] = 0;
    return static_cast<int>(at);
}

// The formatters' arguments: false with the code set (and an empty text
// where there is room) when they cannot be used.
template <class Char, class FormatChar>
bool usable(gl_locale &loc, Char *out, int size, const FormatChar *format,
            const int tm[12]) noexcept {
    // With out or tm null nothing is written, and a null format decides the code reported.
    if (out == nullptr || tm == nullptr) {
        loc.error = format == nullptr ? kNoFormat : kRange;
        return false;
    }
    if (size <= 0) {
        // No room for even a terminator, so nothing is written.
        loc.error = format == nullptr ? kNoFormat : kNoRoom;
        return false;
    }
    if (format == nullptr) {
        // With room and a null format, out is left as an empty text before failing.
        out[0] = 0;
        loc.error = kNoFormat;
        return false;
    }
    return true;
}

}  // namespace

void to_calendar_record(const int tm[12], int out[13]) noexcept {
    // Fields up to the month copy across, the month is repeated as the month-name index, then the
    // year and later fields shift up one slot.
    std::memcpy(out, tm, (GL_TM_MON + 1) * sizeof(int));
    out[cal::kMonthName] = tm[GL_TM_MON];
    std::memcpy(out + cal::kYear, tm + GL_TM_YEAR, (GL_TM_FIELDS - GL_TM_YEAR) * sizeof(int));
}

void to_time_record(const int r[13], int out[12]) noexcept {
    // The inverse: the month-name index at cal::kMonthName is dropped and later fields shift back
    // down.
    std::memcpy(out, r, (GL_TM_MON + 1) * sizeof(int));
    std::memcpy(out + GL_TM_YEAR, r + cal::kYear, (GL_TM_FIELDS - GL_TM_YEAR) * sizeof(int));
}

int format_mb(gl_locale &loc, char *out, int size, const char *format, const int tm[12]) noexcept {
    if (!usable(loc, out, size, format, tm)) return -1;
    // The fast path is tried first; when it returns -1 it has reported nothing, and the general
    // path redoes the whole format.
    if (const int n = format_plain(loc, reinterpret_cast<unsigned char *>(out),
                                   static_cast<std::size_t>(size),
                                   reinterpret_cast<const unsigned char *>(format), tm);
        n >= 0) {
        return n;
    }
    // The text ends in as many NUL bytes as mb::shortest_char gives; one-byte mode is used only
    // when the locale is single-byte and that count is 1.
    const int terminator = mb::shortest_char(loc);
    MbSink sink{&loc, reinterpret_cast<unsigned char *>(out), static_cast<std::size_t>(size), 0,
                mb::single_byte(loc) && terminator == 1};
    bool ok = format_into(loc, sink, MbCursor(loc, format), tm);
    // Room for the terminator is checked after formatting, so a text that exactly fills size fails
    // with kNoRoom.
    if (ok && static_cast<std::size_t>(size) - sink.n < static_cast<std::size_t>(terminator)) {
        loc.error = kNoRoom;
        ok = false;
    }
    if (!ok) {
        // On failure the terminator bytes that fit are cleared, leaving an empty text.
        std::fill(out, out + std::min(size, terminator), '\0');
        return -1;
    }
    std::fill(out + sink.n, out + sink.n + static_cast<std::size_t>(terminator), '\0');
    return static_cast<int>(sink.n);
}

int format_wc(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
              const int tm[12]) noexcept {
    if (!usable(loc, out, size, format, tm)) return -1;
    WideSink sink{out, static_cast<std::size_t>(size)};
    bool ok = format_into(loc, sink, WideCursor{format}, tm);
    // sink.n equal to size leaves no slot for the terminating 0.
    if (ok && sink.n >= static_cast<std::size_t>(size)) {
        loc.error = kNoRoom;
        ok = false;
    }
    if (!ok) {
        out[0] = 0;
        return -1;
    }
    out[sink.n] = 0;
    return static_cast<int>(sink.n);
}

long measure_mb(gl_locale &loc, const char *format) noexcept {
    // A null format fails with kNoFormat before any walking.
    if (format == nullptr) {
        loc.error = kNoFormat;
        return -1;
    }
    return measure(loc, MbCursor(loc, format), false);
}

long measure_wc(gl_locale &loc, const gl_wchar_t *format) noexcept {
    if (format == nullptr) {
        loc.error = kNoFormat;
        return -1;
    }
    // Wide measures count characters; multibyte measures count bytes in the locale's encoding.
    return measure(loc, WideCursor{format}, true);
}

}  // namespace tarnwick::gls::tm
