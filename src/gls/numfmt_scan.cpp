// Reading numbers and money: the format-driven readers (gl_mbspnum,
// gl_mbspmon and their wide forms) and the string-to-number conversions
// (gl_mbstol, gl_mbstoul, gl_mbstod and their wide forms).
//
// Texts are walked by the locale's characters through the same cursors as
// formats, so both forms share one template and the multibyte forms need no
// wide copy. Digits are ASCII values; the locale's signs, separators and
// decimal points are matched as whole strings. Doubles are assembled as
// ASCII and converted with std::from_chars, which ignores the process's C
// locale. Nothing allocates: text longer than the work buffers is refused
// or its extra digits are folded into the exponent.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "gls/numfmt_directive.h"

namespace tarnwick::gls::numfmt {
namespace {

using detail::is_space;
using detail::match_text;
using detail::MbCursor;
using detail::skip_spaces;
using detail::WcCursor;

// Returned by to_integer for a null text, a range or grouping error, or an out-of-range value. As
// an int32_t it is the largest positive value.
constexpr std::uint32_t kErrorResult = 0x7FFFFFFF;
// Longest rest of text that take_grouped accepts; longer text fails with kGrouping.
constexpr int kMaxGroupedText = 256;  // characters of a grouped number, exclusive

// The value of a digit character in bases up to 36, or 99.
int digit_value(gl_wchar_t v) noexcept {
    // Letters of either case run from 10 to 35, so 'f' and 'F' are both 15. The 99 for other
    // characters is at least any base, so digit_value(v) < base rejects them.
    if (v >= '0' && v <= '9') return static_cast<int>(v - '0');
    if (v >= 'a' && v <= 'z') return static_cast<int>(v - 'a') + 10;
    if (v >= 'A' && v <= 'Z') return static_cast<int>(v - 'A') + 10;
    return 99;
}

// Takes a sign: the locale's negative number sign, else its positive sign,
// else "-" or "+". True for a negative sign.
template <class Cursor>
bool take_sign(const gl_locale &loc, Cursor &c) noexcept {
    const NumericData &n = *loc.numeric;
    // The locale's strings are tried before the ASCII ones, the negative sign first. With no sign,
    // the cursor stays put and the answer is false.
    if (match_text(c, n.negative_sign)) return true;
    if (match_text(c, n.positive_sign)) return false;
    gl_wchar_t v;
    const int len = c.peek(v);
    if (len > 0 && (v == '-' || v == '+')) {
        c.advance(len);
        return v == '-';
    }
    return false;
}

// A character budget: a reader's width (0: none) counts every character a
// field takes.
class Budget {
  public:
    // A width of 0 or less becomes -1, an unlimited budget on which take always succeeds.
    explicit Budget(int width) noexcept : left_(width > 0 ? width : -1) {}
    bool empty() const noexcept { return left_ == 0; }
    // Takes n characters; false (nothing taken) when fewer are left.
    bool take(long n) noexcept {
        if (left_ < 0) return true;
        // Too few left: nothing is taken, so a caller can stop before the character.
        if (left_ < n) return false;
        left_ -= n;
        return true;
    }

  private:
    long left_;
};

// Digits of base at the cursor, thousands separators (sep, when not null)
// allowed between digits. The magnitude saturates (overflow set). Answers
// the digit count; the cursor stays after the last digit.
template <class Cursor>
int take_digits(Cursor &c, int base, const LcString *sep, Budget &budget, std::uint64_t &mag,
                bool &overflow) noexcept {
    int count = 0;
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n > 0 && digit_value(v) < base) {
            // The width ends the digits even mid-number; the rest of the text stays for what
            // follows.
            if (!budget.take(1)) return count;
            const auto d = static_cast<std::uint64_t>(digit_value(v));
            const auto b = static_cast<std::uint64_t>(base);
            // Saturates: once the next step would pass the 64-bit maximum, mag keeps its last
            // value and overflow is set. The digits are still consumed and counted.
            if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / b) {
                overflow = true;
            } else {
                mag = mag * b + d;
            }
            ++count;
            c.advance(n);
            continue;
        }
        // A separator is taken only after a digit and only when a digit follows. It is tried on
        // copies of the cursor and budget, so a failed try leaves both unchanged. Example with
        // ",": "1,234x" gives 1234 and stops at "x"; "12,x" stops at the ",".
        if (count > 0 && sep != nullptr && sep->len_chars > 0) {
            // A separator counts only when a digit follows it.
            Cursor t = c;
            Budget b = budget;
            gl_wchar_t d;
            if (match_text(t, *sep) && b.take(sep->len_chars) && t.peek(d) > 0 &&
                digit_value(d) < base) {
                c = t;
                budget = b;
                continue;
            }
        }
        return count;
    }
}

// Skips "0x" or "0X" before a hexadecimal digit.
template <class Cursor>
void skip_hex_prefix(Cursor &c, Budget &budget) noexcept {
    // Works on a copy: the prefix is taken only when a hexadecimal digit follows and the budget
    // has two characters left. For "0x" alone the cursor stays on "0", which is then read as the
    // digit zero.
    Cursor t = c;
    gl_wchar_t v;
    int n = t.peek(v);
    if (n <= 0 || v != '0') return;
    t.advance(n);
    n = t.peek(v);
    if (n <= 0 || (v != 'x' && v != 'X')) return;
    t.advance(n);
    if (t.peek(v) <= 0 || digit_value(v) >= 16) return;
    Budget b = budget;
    if (!b.take(2)) return;
    c = t;
    budget = b;
}

// ---- Doubles -----------------------------------------------------------------------------

constexpr int kMaxMantissa = 800;  // digits kept; more integer digits raise the exponent

// Reads a double (sign, digits, decimal point, digits, exponent; or inf,
// infinity, nan). 0, kBadConversion when there is none (cursor unchanged),
// or kRange (out = signed HUGE_VAL or 0).
template <class Cursor>
int take_double(const gl_locale &loc, Cursor &c, Budget budget, const LcString *sep,
                double &out) noexcept {
    // When no number is found, the whole read is undone by restoring this copy.
    const Cursor start = c;
    // The sign's characters count against the budget too.
    const auto *before = c.pos();
    const bool negative = take_sign(loc, c);
    // A sign costs one character of the width, whatever its length in the locale.
    if (c.pos() != before && !budget.take(1)) {
        c = start;
        return kBadConversion;
    }
    // inf, infinity, nan
    {
        // "infinity" is tried before "inf" so the longer word wins. Each letter matches in lower
        // or upper case and costs one character of the width.
        static constexpr const char *kWords[] = {"infinity", "inf", "nan"};
        for (const char *w : kWords) {
            Cursor t = c;
            Budget b = budget;
            bool ok = true;
            for (const char *p = w; *p != 0 && ok; ++p) {
                gl_wchar_t v;
                const int n = t.peek(v);
                ok = n > 0 &&
                     (v == static_cast<unsigned char>(*p) ||
                      v == static_cast<unsigned char>(*p - 'a' + 'A')) &&
                     b.take(1);
                if (ok) t.advance(n);
            }
            if (ok) {
                c = t;
                // A sign before "nan" gives a NaN with its sign bit set.
                const double x = w[0] == 'n' ? std::numeric_limits<double>::quiet_NaN()
                                             : std::numeric_limits<double>::infinity();
                out = negative ? -x : x;
                return 0;
            }
        }
    }
    // Room for kMaxMantissa digits plus the "e" and exponent text added before conversion.
    char buf[kMaxMantissa + 48];
    int len = 0;
    long exp_adjust = 0;
    int digits = 0;
    bool seen_nonzero = false;
    // digits counts every digit read, for the no-number test. buf keeps only significant digits,
    // and exp_adjust shifts the decimal exponent so that the value is buf read as an integer times
    // ten to e10.
    auto take_run = [&](bool fraction) {
        for (;;) {
            gl_wchar_t v;
            const int n = c.peek(v);
            if (n > 0 && v >= '0' && v <= '9') {
                if (!budget.take(1)) return;
                c.advance(n);
                ++digits;
                if (v != '0') seen_nonzero = true;
                // Example "0.05": the integer "0" is dropped, the fraction "0" makes exp_adjust
                // -1, and "5" is kept with exp_adjust -2. So buf holds "5" and the value is 5e-2.
                if (!seen_nonzero && fraction) {
                    --exp_adjust;  // leading fraction zeros need no room
                } else if (!seen_nonzero) {
                    // leading integer zeros are dropped
                } else if (len < kMaxMantissa) {
                    buf[len++] = static_cast<char>(v);
                    if (fraction) --exp_adjust;
                } else if (!fraction) {
                    ++exp_adjust;
                }
                continue;
            }
            // Thousands separators count only in the integer part and only between digits.
            if (!fraction && digits > 0 && sep != nullptr && sep->len_chars > 0) {
                Cursor t = c;
                Budget b = budget;
                gl_wchar_t d;
                if (match_text(t, *sep) && b.take(sep->len_chars) && t.peek(d) > 0 && d >= '0' &&
                    d <= '9') {
                    c = t;
                    budget = b;
                    continue;
                }
            }
            return;
        }
    };
    take_run(false);
    {
        const LcString &point = detail::or_default(loc.numeric->decimal_point, detail::kDotText);
        Cursor t = c;
        Budget b = budget;
        // The point is matched as a whole string and costs its length in characters.
        if (match_text(t, point) && b.take(point.len_chars)) {
            c = t;
            budget = b;
            take_run(true);
        }
    }
    // Nothing was read, for example a lone point or a sign alone: the cursor goes back before any
    // sign.
    if (digits == 0) {
        c = start;
        return kBadConversion;
    }
    // Exponent: "e" or "E", a sign, digits; left unread when incomplete.
    long exp = 0;
    {
        Cursor t = c;
        Budget b = budget;
        gl_wchar_t v;
        int n = t.peek(v);
        // The exponent's sign goes through take_sign, so the locale's signs are accepted there
        // too, at a cost of one character.
        if (n > 0 && (v == 'e' || v == 'E') && b.take(1)) {
            t.advance(n);
            const auto *at = t.pos();
            const bool exp_negative = take_sign(loc, t);
            if (t.pos() == at || b.take(1)) {
                int exp_digits = 0;
                while ((n = t.peek(v)) > 0 && v >= '0' && v <= '9' && b.take(1)) {
                    // Exponent digits past 100000 stop accumulating but are still consumed; e10 is
                    // clamped below anyway.
                    if (exp < 100000) exp = exp * 10 + static_cast<long>(v - '0');
                    ++exp_digits;
                    t.advance(n);
                }
                // Without digits the exponent is left unread: "1e+" reads "1" and leaves the
                // cursor on "e".
                if (exp_digits > 0) {
                    c = t;
                    if (exp_negative) exp = -exp;
                } else {
                    exp = 0;
                }
            }
        }
    }
    // No significant digit means every digit was zero, so a signed zero is answered without
    // conversion.
    if (len == 0) {
        out = negative ? -0.0 : 0.0;
        return 0;
    }
    long e10 = exp + exp_adjust;
    // The clamp keeps the exponent text short enough for buf. ±1000000 stays outside the finite
    // double range even with kMaxMantissa digits, so such values still come back out of range.
    if (e10 > 1000000) e10 = 1000000;
    if (e10 < -1000000) e10 = -1000000;
    // Decimal exponent of the leading digit: its sign decides the direction
    // of a range error.
    const long lead = e10 + (len - 1);
    buf[len++] = 'e';
    // buf now holds digits, "e" and e10, such as "5e-2", the form std::from_chars expects with
    // chars_format::scientific.
    const auto r = std::to_chars(buf + len, buf + sizeof buf, e10);
    len = static_cast<int>(r.ptr - buf);
    double v = 0;
    const auto res = std::from_chars(buf, buf + len, v, std::chars_format::scientific);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives signed HUGE_VAL and underflow a signed zero, both with kRange.
        out = lead > 0 ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
        return kRange;
    }
    out = negative ? -v : v;
    return 0;
}

// ---- The number reader -----------------------------------------------------------------

using detail::base_of;

// Pointers from a va_list in order, or read up front for numbered formats.
using detail::PositionalArgs;
using detail::Raw;
using detail::SequentialArgs;
using detail::Want;

// Writes the magnitude as a T through p with memcpy. Answers false, with nothing written, when the
// magnitude saturated or does not fit T.
template <class T>
bool store_integer(void *p, bool negative, std::uint64_t mag, bool overflow) noexcept {
    using Lim = std::numeric_limits<T>;
    if (overflow) return false;
    if constexpr (Lim::is_signed) {
        const auto max = static_cast<std::uint64_t>(Lim::max());
        // A negative signed value may reach max + 1: for short, "-32768" stores while "32768"
        // fails.
        if (negative ? mag > max + 1 : mag > max) return false;
        // Negates mag - 1 in int64 and then subtracts one more, so a magnitude of 2^63 is never
        // converted to int64 directly.
        const T v = negative ? static_cast<T>(0 - static_cast<std::int64_t>(mag - 1) - 1)
                             : static_cast<T>(mag);
        std::memcpy(p, &v, sizeof v);
    } else {
        // Unsigned targets accept a negative sign only on zero: "-0" stores 0, while "-1" fails
        // with kRange.
        if (mag > Lim::max() || (negative && mag != 0)) return false;
        const T v = static_cast<T>(mag);
        std::memcpy(p, &v, sizeof v);
    }
    return true;
}

// Reads one integer directive into p.
template <class Cursor>
int read_integer(const gl_locale &loc, Cursor &c, const detail::Directive &d, int width,
                 void *p) noexcept {
    // Leading spaces are skipped before the width starts counting.
    skip_spaces(loc, c);
    const Cursor start = c;
    Budget budget(width);
    const auto *before = c.pos();
    const bool negative = take_sign(loc, c);
    if (c.pos() != before && !budget.take(1)) return kBadConversion;
    const int base = base_of(d.conv);
    // A hexadecimal conversion may carry a 0x or 0X prefix, which counts against the width.
    if (base == 16) skip_hex_prefix(c, budget);
    const NumericData &num = *loc.numeric;
    // Thousands separators are accepted only under the group flag.
    const LcString *sep = (d.m.flags & kFlagGroup) != 0 ? &num.thousands_sep : nullptr;
    std::uint64_t mag = 0;
    bool overflow = false;
    // No digit: the cursor returns to just after the spaces, in front of any sign.
    if (take_digits(c, base, sep, budget, mag, overflow) == 0) {
        c = start;
        return kBadConversion;
    }
    // "d" and "i" are signed and every other conversion unsigned. Length "l" stores a long, "h" a
    // short, anything else an int.
    const bool is_signed = d.conv == 'd' || d.conv == 'i';
    bool ok;
    if (d.length == 'l') {
        ok = is_signed ? store_integer<long>(p, negative, mag, overflow)
                       : store_integer<unsigned long>(p, negative, mag, overflow);
    } else if (d.length == 'h') {
        ok = is_signed ? store_integer<short>(p, negative, mag, overflow)
                       : store_integer<unsigned short>(p, negative, mag, overflow);
    } else {
        ok = is_signed ? store_integer<int>(p, negative, mag, overflow)
                       : store_integer<unsigned>(p, negative, mag, overflow);
    }
    return ok ? 0 : kRange;
}

// "s": non-space characters, at most width bytes (multibyte) or characters
// (wide), then a terminator.
int read_string(const gl_locale &loc, MbCursor &c, int width, void *p) noexcept {
    skip_spaces(loc, c);
    auto *out = static_cast<unsigned char *>(p);
    // The terminator is as many zero bytes as the locale's shortest character, so p must hold
    // width plus that many bytes.
    const int term = mb::shortest_char(loc);
    long used = 0;
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        // An undecodable character fails the read with kBadChar.
        if (n < 0) return kBadChar;
        // A character that would go past width bytes ends the string whole. With width 4 and
        // characters of 2 and 3 bytes, only the first 2 bytes are copied.
        if (n == 0 || is_space(loc, v) || used + n > width) break;
        std::memcpy(out + used, c.pos(), static_cast<std::size_t>(n));
        used += n;
        c.advance(n);
    }
    // An empty string writes nothing, not even the terminator.
    if (used == 0) return kBadConversion;
    std::memset(out + used, 0, static_cast<std::size_t>(term));
    return 0;
}
// Wide form: width counts characters and the terminator is one more gl_wchar_t, so p must hold
// width + 1 of them.
int read_string(const gl_locale &loc, WcCursor &c, int width, void *p) noexcept {
    skip_spaces(loc, c);
    auto *out = static_cast<gl_wchar_t *>(p);
    long used = 0;
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n == 0 || is_space(loc, v) || used + 1 > width) break;
        out[used++] = v;
        c.advance(n);
    }
    if (used == 0) return kBadConversion;
    out[used] = 0;
    return 0;
}

// Answered by scan_numbers when a numbered directive turns up in a sequential pass; scan_va then
// starts over with positional arguments.
constexpr int kRestart = -1;

// One literal character of the format against the text.
template <class Cursor>
int match_literal(Cursor &text, gl_wchar_t want) noexcept {
    gl_wchar_t v;
    const int n = text.peek(v);
    // Fails with kBadConversion at the end of the text or on a different character, leaving the
    // cursor in place.
    if (n < 0) return kBadChar;
    if (n == 0 || v != want) return kBadConversion;
    text.advance(n);
    return 0;
}

// Walks the format's ordinary characters against the text up to the next
// "%", which it consumes: kAtDirective; 0 at the end of the format; or a
// code (a "space"-class character skips any run of them in the text, any
// other must match).
constexpr int kAtDirective = -2;
template <class Cursor>
int to_directive(const gl_locale &loc, Cursor &text, Cursor &fmt) noexcept {
    for (;;) {
        gl_wchar_t v;
        const int n = fmt.peek(v);
        if (n == 0) return 0;
        if (n < 0) return kBadChar;
        fmt.advance(n);
        if (v == '%') return kAtDirective;
        // A space character in the format matches any run of spaces in the text, including none.
        if (is_space(loc, v)) {
            skip_spaces(loc, text);
            continue;
        }
        if (const int e = match_literal(text, v); e != 0) return e;
    }
}

template <class Cursor, class Args>
int scan_numbers(gl_locale &loc, Cursor text, Cursor fmt, Args &args, int &count) noexcept {
    // next gives unnumbered directives their argument slots in order.
    int next = 1;
    for (;;) {
        if (const int s = to_directive(loc, text, fmt); s != kAtDirective) return s;
        detail::Directive d;
        if (const int e = detail::parse_directive(fmt, d); e != 0) return e;
        if (d.conv == '%') {
            if (const int e = match_literal(text, '%'); e != 0) return e;
            continue;
        }
        // Values already stored in this pass are written again by the positional pass.
        if (Args::kSequential && d.position != 0) return kRestart;
        detail::Slots s;
        if (const int e = detail::assign_slots(d, next, s); e != 0) return e;
        Raw r;
        int width = d.m.width;
        if (d.width_star) {
            if (const int e = args.get(s.width, Want::kInt32, r); e != 0) return e;
            // A star width comes from an int argument.
            width = static_cast<std::int32_t>(r.i);
        }
        if (d.precision_star) {
            // The precision argument is read only to keep later arguments in their slots; its
            // value is not used.
            if (const int e = args.get(s.precision, Want::kInt32, r); e != 0) return e;
        }
        if (const int e = args.get(s.value, Want::kPointer, r); e != 0) return e;
        void *p = const_cast<void *>(r.p);
        // Every converting directive needs a non-null destination.
        if (p == nullptr) return kBadArgument;
        int e = 0;
        switch (d.conv) {
            // Every floating conversion stores a double, whatever the length modifier.
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G': {
                skip_spaces(loc, text);
                double x = 0;
                const LcString *sep =
                    (d.m.flags & kFlagGroup) != 0 ? &loc.numeric->thousands_sep : nullptr;
                // The width counts only the characters after the spaces skipped above.
                e = take_double(loc, text, Budget(width), sep, x);
                if (e == 0) std::memcpy(p, &x, sizeof x);
                break;
            }
            // "c" skips no spaces and takes exactly one character, stored as a gl_wchar_t in both
            // forms; the width is not used.
            case 'c': {
                gl_wchar_t ch;
                const int len = text.peek(ch);
                if (len < 0) return kBadChar;
                if (len == 0) return kBadConversion;
                text.advance(len);
                std::memcpy(p, &ch, sizeof ch);
                break;
            }
            case 's':
                // "s" needs a positive width, since the width bounds the write into p.
                if (width <= 0) return kBadArgument;
                e = read_string(loc, text, width, p);
                break;
            default:
                e = read_integer(loc, text, d, width, p);
                break;
        }
        if (e != 0) return e;
        // Only stored values are counted; "%%" and literals are not.
        ++count;
    }
}

template <class Cursor, class CharT>
int scan_va(gl_locale &loc, const CharT *text, const CharT *format, std::va_list ap) noexcept {
    // A null text or format fails with kBadArgument in loc.error.
    if (text == nullptr || format == nullptr) {
        loc.error = kBadArgument;
        return -1;
    }
    const Cursor t(loc, text);
    const Cursor f(loc, format);
    int count = 0;
    int e;
    {
        SequentialArgs args(ap);
        // Cursors are passed by value, so t and f still mark the starts for a second pass.
        e = scan_numbers(loc, t, f, args, count);
    }
    if (e == kRestart) {
        PositionalArgs args;
        // The count restarts so the result covers the positional pass alone.
        count = 0;
        e = detail::read_positional(f, ap, args, true);
        if (e == 0) e = scan_numbers(loc, t, f, args, count);
    }
    // Any error is reported through loc.error with -1; otherwise the count of stored values is
    // answered.
    if (e != 0) {
        loc.error = e;
        return -1;
    }
    return count;
}

// ---- The money reader ------------------------------------------------------------------

// Skips characters of the "blank" class.
template <class Cursor>
void skip_blanks(const gl_locale &loc, Cursor &c) noexcept {
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n <= 0 || (mb::class_of(loc, v) & GL_CT_BLANK) == 0) return;
        c.advance(n);
    }
}

// The currency symbols a text may carry: the international one, the same
// without its trailing blanks, the national one.
template <class Cursor>
void skip_symbol(const gl_locale &loc, Cursor &c) noexcept {
    const MonetaryData &m = *loc.monetary;
    // A copy of the international symbol with its trailing blank-class characters cut off by
    // shortening len_chars; with "ABC " it matches "ABC".
    LcString trimmed = m.int_curr_symbol;
    while (trimmed.len_chars > 0 &&
           (mb::class_of(loc, trimmed.wc[trimmed.len_chars - 1]) & GL_CT_BLANK) != 0) {
        --trimmed.len_chars;
    }
    // The full international symbol is tried first, then the trimmed one, then the national one.
    // No match leaves the cursor in place, since the symbol is optional.
    if (match_text(c, m.int_curr_symbol) || match_text(c, trimmed)) return;
    (void)match_text(c, m.currency_symbol);
}

// The amount of a value element: fill characters, digits with the monetary
// thousands separator, the monetary decimal point and fraction digits.
template <class Cursor>
bool take_amount(const gl_locale &loc, Cursor &c, gl_wchar_t fill, double &out) noexcept {
    const MonetaryData &m = *loc.monetary;
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        // Fill and blank characters before the digits are skipped. A digit fill stops the skip, so
        // it is read as digits; leading zeros do not change the value.
        if (n <= 0 || (v != fill && (mb::class_of(loc, v) & GL_CT_BLANK) == 0)) break;
        if (v == fill && v >= '0' && v <= '9') break;
        c.advance(n);
    }
    char buf[kMaxMantissa + 2];
    int len = 0;
    int digits = 0;
    auto run = [&](bool fraction) {
        for (;;) {
            gl_wchar_t v;
            const int n = c.peek(v);
            if (n > 0 && v >= '0' && v <= '9') {
                // Digits past kMaxMantissa are counted but not stored.
                if (len < kMaxMantissa) buf[len++] = static_cast<char>(v);
                ++digits;
                c.advance(n);
                continue;
            }
            if (!fraction && digits > 0) {
                Cursor t = c;
                gl_wchar_t d;
                // A monetary thousands separator is taken only between integer digits.
                if (match_text(t, m.mon_thousands_sep) && t.peek(d) > 0 && d >= '0' && d <= '9') {
                    c = t;
                    continue;
                }
            }
            return;
        }
    };
    run(false);
    const int int_digits = len;
    // Too many integer digits refuse the amount rather than lose digits.
    if (digits > kMaxMantissa) return false;
    const LcString &num_point = detail::or_default(loc.numeric->decimal_point, detail::kDotText);
    const LcString &point = detail::or_default(m.mon_decimal_point, num_point);
    {
        Cursor t = c;
        if (match_text(t, point)) {
            gl_wchar_t d;
            // The point is taken only when a digit follows, so "12." leaves the point unread.
            if (t.peek(d) > 0 && d >= '0' && d <= '9') {
                c = t;
                // The text handed to from_chars always uses ".", whatever the locale's point.
                buf[len++] = '.';
                run(true);
            }
        }
    }
    // No digit at all means no amount.
    if (int_digits == 0 && digits == 0) return false;
    // Integer digits that fill the buffer leave no room after the point, and the amount is
    // refused.
    if (len > kMaxMantissa) return false;
    double v = 0;
    const auto r = std::from_chars(buf, buf + len, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    out = v;
    return true;
}

// Matches a layout at the cursor; the sign is required when required is
// set (a negative amount), optional otherwise.
template <class Cursor>
bool match_layout(const gl_locale &loc, Cursor &c, const char *layout, const LcString &sign,
                  bool required, gl_wchar_t fill, double &out) noexcept {
    // A null layout never matches.
    if (layout == nullptr) return false;
    // Works on a copy; the cursor moves only when the whole layout matches.
    Cursor t = c;
    bool have_value = false;
    bool have_sign = !required;
    for (const char *e = layout; *e != 0; ++e) {
        // Blanks are skipped before every element, so a B element needs nothing of its own and
        // blanks are optional everywhere.
        skip_blanks(loc, t);
        switch (*e) {
            case '(':
            case ')': {
                gl_wchar_t v;
                const int n = t.peek(v);
                if (n <= 0 || v != static_cast<unsigned char>(*e)) return false;
                t.advance(n);
                // Parentheses count as the sign.
                have_sign = true;
                break;
            }
            case 'S':
                skip_symbol(loc, t);
                break;
            case 'G':
                // A missing sign string does not fail here; only the final check decides.
                if (match_text(t, sign)) have_sign = true;
                break;
            case 'V':
                have_value = take_amount(loc, t, fill, out);
                if (!have_value) return false;
                break;
            default:  // 'B'
                break;
        }
    }
    // The value is always required, and a sign too when required was set.
    if (!have_value || !have_sign) return false;
    c = t;
    return true;
}

template <class Cursor>
int read_money(const gl_locale &loc, Cursor &c, gl_wchar_t fill, double &out) noexcept {
    skip_spaces(loc, c);
    const MonetaryData &m = *loc.monetary;
    const detail::Placement place = detail::placement_of(m);
    const LcString &minus = detail::or_default(m.negative_sign, detail::kMinusText);
    double v = 0;
    // The negative layout is tried first, then the same placement with sign position 0, the
    // parenthesised form. A negative match answers minus the amount.
    const char *neg =
        detail::layout_of(place.n_cs_precedes, place.n_sign_posn, place.n_sep_by_space);
    const char *parens = detail::layout_of(place.n_cs_precedes, 0, place.n_sep_by_space);
    if (match_layout(loc, c, neg, minus, true, fill, v) ||
        match_layout(loc, c, parens, minus, true, fill, v)) {
        out = -v;
        return 0;
    }
    const char *pos =
        detail::layout_of(place.p_cs_precedes, place.p_sign_posn, place.p_sep_by_space);
    // The positive layout does not require its sign, so an unsigned amount matches here.
    if (match_layout(loc, c, pos, m.positive_sign, false, fill, v)) {
        out = v;
        return 0;
    }
    // Nothing matched: kBadConversion, with the cursor left after the skipped spaces.
    return kBadConversion;
}

template <class Cursor>
int scan_amounts(gl_locale &loc, Cursor text, Cursor fmt, std::va_list ap, int &count) noexcept {
    // parse_money needs a placement to update, but read_money builds its own from the locale, so
    // directive changes do not affect reading.
    detail::Placement ignored = detail::placement_of(*loc.monetary);
    for (;;) {
        if (const int s = to_directive(loc, text, fmt); s != kAtDirective) return s;
        detail::MonDirective d;
        if (const int e = detail::parse_money(fmt, d, ignored); e != 0) return e;
        if (d.conv == '%') {
            if (const int e = match_literal(text, '%'); e != 0) return e;
            continue;
        }
        // Each amount directive takes the next double pointer, in order; numbered arguments are
        // not looked for here.
        auto *p = va_arg(ap, double *);
        if (p == nullptr) return kBadArgument;
        double x = 0;
        // The directive's fill character is what take_amount skips before the digits.
        if (const int e = read_money(loc, text, d.fill, x); e != 0) return e;
        *p = x;
        ++count;
    }
}

template <class Cursor, class CharT>
int scan_money_va(gl_locale &loc, const CharT *text, const CharT *format,
                  std::va_list ap) noexcept {
    if (text == nullptr || format == nullptr) {
        loc.error = kBadArgument;
        return -1;
    }
    std::va_list aq;
    // A copy, so the caller's ap is not advanced.
    va_copy(aq, ap);
    int count = 0;
    const int e = scan_amounts(loc, Cursor(loc, text), Cursor(loc, format), aq, count);
    va_end(aq);
    if (e != 0) {
        loc.error = e;
        return -1;
    }
    return count;
}

// ---- String to number ------------------------------------------------------------------

struct Converted {
    // Saturates like take_digits: overflow is set and the value stops growing.
    std::uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    int error = 0;  // kRange, kGrouping, kBadArgument
};

// The grouped form: the whole rest of the text, read from its end in groups
// of the grouping's sizes separated by the thousands separator.
template <class Cursor>
int take_grouped(const gl_locale &loc, Cursor &c, int base, Converted &r) noexcept {
    // The whole rest of the text is copied first, since groups are checked from the right.
    gl_wchar_t chars[kMaxGroupedText];
    int n = 0;
    for (;;) {
        gl_wchar_t v;
        const int len = c.peek(v);
        // An undecodable character fails as a grouping error.
        if (len < 0) return kGrouping;
        if (len == 0) break;
        if (n == kMaxGroupedText) return kGrouping;
        chars[n++] = v;
        c.advance(len);
    }
    // Nothing after the sign gives kRange.
    if (n == 0) return kRange;
    const NumericData &num = *loc.numeric;
    const LcString &sep = num.thousands_sep;
    const LcGrouping &g = num.grouping;
    // Grouping is checked only when the locale has a separator and a positive first size.
    // Otherwise size covers the whole buffer, so the rest must be digits alone.
    const bool grouped = sep.len_chars > 0 && g.count > 0 && g.sizes[0] > 0;
    char digits[kMaxGroupedText];
    int nd = 0;
    int i = n;
    int idx = 0;
    int size = grouped ? g.sizes[0] : kMaxGroupedText;
    for (;;) {
        int k = 0;
        // Collects up to size digits from the right, in reverse order.
        while (i > 0 && k < size && digit_value(chars[i - 1]) < base) {
            digits[nd++] = static_cast<char>(chars[--i]);
            ++k;
        }
        if (k == 0) return kGrouping;
        if (i == 0) break;
        // A short group is allowed only as the leftmost one. With "," and sizes {3}: "1,234,567"
        // reads 567, 234, then 1; "12,34" fails because 34 is short.
        if (k < size) return kGrouping;
        const auto sl = static_cast<int>(sep.len_chars);
        // Between groups the separator must sit exactly; anything else, such as a trailing
        // non-digit, fails with kGrouping.
        if (i < sl || std::memcmp(chars + i - sl, sep.wc,
                                  static_cast<std::size_t>(sl) * sizeof(gl_wchar_t)) != 0) {
            return kGrouping;
        }
        i -= sl;
        // A negative next size makes the rest one unlimited group, 0 keeps the current size, and a
        // positive one becomes the size. With sizes {3, 2}, "12,34,567" is accepted.
        if (idx + 1 < g.count) {
            const int next = g.sizes[idx + 1];
            if (next < 0) {
                size = kMaxGroupedText;
            } else if (next > 0) {
                size = next;
                ++idx;
            }
        }
    }
    // Undoes the reversed collection.
    for (int a = 0, b = nd - 1; a < b; ++a, --b) {
        const char t = digits[a];
        digits[a] = digits[b];
        digits[b] = t;
    }
    const auto ub = static_cast<std::uint64_t>(base);
    // Accumulated with the same saturation as take_digits.
    for (int j = 0; j < nd; ++j) {
        const auto d =
            static_cast<std::uint64_t>(digit_value(static_cast<unsigned char>(digits[j])));
        if (r.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / ub) {
            r.overflow = true;
        } else {
            r.magnitude = r.magnitude * ub + d;
        }
    }
    return 0;
}

// Reads the number of gl_*stol; end (the cursor) stays where the number
// ended, or at the start when there was none.
template <class Cursor>
Converted convert_integer(const gl_locale &loc, Cursor &c, int base, bool grouping) noexcept {
    Converted r;
    // Base 0 picks the base from the text; any other base outside 2 to 36 fails at once.
    if (base != 0 && (base < 2 || base > 36)) {
        r.error = kBadArgument;
        return r;
    }
    const Cursor start = c;
    gl_wchar_t v;
    // An empty text gives kRange. A text of spaces only is not empty, and gives 0 with the cursor
    // at its start.
    if (c.peek(v) == 0) {
        r.error = kRange;
        return r;
    }
    skip_spaces(loc, c);
    r.negative = take_sign(loc, c);
    // The grouped form reads the whole rest of the text, in base 10 for base 0, with no prefix
    // detection. It restores the cursor on any error.
    if (grouping) {
        r.error = take_grouped(loc, c, base == 0 ? 10 : base, r);
        if (r.error != 0) c = start;
        return r;
    }
    Budget budget(0);
    // With base 0, a 0x or 0X prefix before a hex digit selects 16, a leading "0" selects 8, and
    // anything else 10. Base 16 accepts the prefix as optional.
    if (base == 0 || base == 16) {
        Cursor t = c;
        skip_hex_prefix(t, budget);
        if (t.pos() != c.pos()) {
            base = 16;
            c = t;
        } else if (base == 0) {
            base = c.peek(v) > 0 && v == '0' ? 8 : 10;
        }
    }
    // No digits: the cursor returns to the start, the sign is dropped, and the result is 0 with no
    // error.
    if (take_digits(c, base, nullptr, budget, r.magnitude, r.overflow) == 0) {
        c = start;
        r.negative = false;
    }
    return r;
}

template <class Cursor, class CharT>
std::uint32_t to_integer(gl_locale_t *handle, const CharT *text, CharT **end, int base,
                         int grouping, bool is_unsigned) noexcept {
    gl_locale &loc = mb::locale_of(handle);
    // A null text gives kRange, with end set to null.
    if (text == nullptr) {
        loc.error = kRange;
        if (end != nullptr) *end = nullptr;
        return kErrorResult;
    }
    Cursor c(loc, text);
    const Converted r = convert_integer(loc, c, base, grouping != 0);
    // end gets the cursor position, which is the start of the text when no number was read.
    if (end != nullptr) *end = const_cast<CharT *>(reinterpret_cast<const CharT *>(c.pos()));
    // A bad base answers 0 rather than kErrorResult.
    if (r.error == kBadArgument) {
        loc.error = r.error;
        return 0;
    }
    if (r.error != 0) {
        loc.error = r.error;
        return kErrorResult;
    }
    // Negative values may reach 2^31 in the signed forms. Unsigned forms accept up to 0xFFFFFFFF
    // with either sign and negate modulo 2^32, so "-1" gives 0xFFFFFFFF.
    const std::uint64_t limit =
        is_unsigned ? 0xFFFFFFFFULL : (r.negative ? 0x80000000ULL : 0x7FFFFFFFULL);
    if (r.overflow || r.magnitude > limit) {
        loc.error = kRange;
        return kErrorResult;
    }
    const auto m = static_cast<std::uint32_t>(r.magnitude);
    // Example: "-2147483648" gives 0x80000000, which the signed callers cast to INT32_MIN.
    return r.negative ? 0U - m : m;
}

template <class Cursor, class CharT>
double to_double(gl_locale_t *handle, const CharT *text, CharT **end) noexcept {
    gl_locale &loc = mb::locale_of(handle);
    if (text == nullptr) {
        loc.error = kRange;
        if (end != nullptr) *end = nullptr;
        return 0;
    }
    Cursor c(loc, text);
    double v = 0;
    gl_wchar_t first;
    // Empty text is a range error; otherwise spaces are skipped, the budget is unlimited, and
    // separators are not accepted.
    int e = c.peek(first) == 0 ? kRange : 0;
    if (e == 0) {
        skip_spaces(loc, c);
        e = take_double(loc, c, Budget(0), nullptr, v);
        // No number: end goes back to the very start of the text, before any spaces, and the
        // result is 0 with no error.
        if (e == kBadConversion) {
            c = Cursor(loc, text);
            v = 0;
            e = 0;
        }
    }
    if (end != nullptr) *end = const_cast<CharT *>(reinterpret_cast<const CharT *>(c.pos()));
    // A kRange result keeps the signed HUGE_VAL or zero that take_double produced.
    if (e != 0) loc.error = e;
    return v;
}

}  // namespace

// Entry points that pick the cursor type for the character width.
int vscan_number(gl_locale &loc, const char *text, const char *format, std::va_list ap) noexcept {
    return scan_va<MbCursor>(loc, text, format, ap);
}
int vscan_number(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                 std::va_list ap) noexcept {
    return scan_va<WcCursor>(loc, text, format, ap);
}
int vscan_money(gl_locale &loc, const char *text, const char *format, std::va_list ap) noexcept {
    return scan_money_va<MbCursor>(loc, text, format, ap);
}
int vscan_money(gl_locale &loc, const gl_wchar_t *text, const gl_wchar_t *format,
                std::va_list ap) noexcept {
    return scan_money_va<WcCursor>(loc, text, format, ap);
}

}  // namespace tarnwick::gls::numfmt

namespace nf = tarnwick::gls::numfmt;
using tarnwick::gls::mb::locale_of;

// C entry points: the handle goes through locale_of, and results and errors are those of the scan.
extern "C" int gl_mbspnum(gl_locale_t *loc, const char *text, const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = nf::vscan_number(locale_of(loc), text, format, ap);
    va_end(ap);
    return r;
}
extern "C" int gl_wcspnum(gl_locale_t *loc, const gl_wchar_t *text, const gl_wchar_t *format,
                          ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = nf::vscan_number(locale_of(loc), text, format, ap);
    va_end(ap);
    return r;
}
extern "C" int gl_mbspmon(gl_locale_t *loc, const char *text, const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = nf::vscan_money(locale_of(loc), text, format, ap);
    va_end(ap);
    return r;
}
extern "C" int gl_wcspmon(gl_locale_t *loc, const gl_wchar_t *text, const gl_wchar_t *format,
                          ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = nf::vscan_money(locale_of(loc), text, format, ap);
    va_end(ap);
    return r;
}

// The 32-bit result is reinterpreted as signed.
extern "C" int32_t gl_mbstol(gl_locale_t *loc, const char *text, char **end, int base,
                             int grouping) noexcept {
    return static_cast<int32_t>(
        nf::to_integer<nf::detail::MbCursor>(loc, text, end, base, grouping, false));
}
extern "C" int32_t gl_wcstol(gl_locale_t *loc, const gl_wchar_t *text, gl_wchar_t **end, int base,
                             int grouping) noexcept {
    return static_cast<int32_t>(
        nf::to_integer<nf::detail::WcCursor>(loc, text, end, base, grouping, false));
}
extern "C" uint32_t gl_mbstoul(gl_locale_t *loc, const char *text, char **end, int base,
                               int grouping) noexcept {
    return nf::to_integer<nf::detail::MbCursor>(loc, text, end, base, grouping, true);
}
extern "C" uint32_t gl_wcstoul(gl_locale_t *loc, const gl_wchar_t *text, gl_wchar_t **end, int base,
                               int grouping) noexcept {
    return nf::to_integer<nf::detail::WcCursor>(loc, text, end, base, grouping, true);
}
extern "C" double gl_mbstod(gl_locale_t *loc, const char *text, char **end) noexcept {
    return nf::to_double<nf::detail::MbCursor>(loc, text, end);
}
extern "C" double gl_wcstod(gl_locale_t *loc, const gl_wchar_t *text, gl_wchar_t **end) noexcept {
    return nf::to_double<nf::detail::WcCursor>(loc, text, end);
}
