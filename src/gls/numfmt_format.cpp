// The number formatter (gl_mbsfnum, gl_wcsfnum) and the integer writer and
// modifier scanner it shares with the time formatter.
//
// Both string forms run one template: the multibyte form walks its format
// by the locale's characters and writes bytes, the wide form walks values;
// locale strings come in both forms already (LcString). Arguments come from
// one of three sources with the same interface: a va_list read in order, a
// va_list read up front when the format numbers its arguments ("n$"), and
// an array of Arg. Padding needs the display width of the text, counted
// only when a width is given.
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "gls/numfmt_directive.h"

namespace tarnwick::gls::numfmt {
namespace {

using detail::ArrayArgs;
using detail::assign_slots;
using detail::base_of;
using detail::Columns;
using detail::copy_literal;
using detail::Directive;
using detail::finish_run;
using detail::FloatText;
using detail::kBig;
using detail::MbCursor;
using detail::MbOut;
using detail::parse_directive;
using detail::parse_modifiers;
using detail::PositionalArgs;
using detail::Raw;
using detail::read_positional;
using detail::SequentialArgs;
using detail::Slots;
using detail::Want;
using detail::want_of;
using detail::WcCursor;
using detail::WcOut;
using detail::Widths;

// ---- Locale pieces ---------------------------------------------------------------------

struct Pieces {
    // Every field points at the locale's numeric data or at a default text chosen by or_default,
    // so no text is copied and a Pieces is only as good as the locale data it was taken from.
    const LcString *point;
    const LcString *sep;
    const LcGrouping *grouping;  // null: the locale does not group
    const LcString *plus;
    const LcString *minus;
};

Pieces pieces_of(const gl_locale &loc) noexcept {
    const NumericData &n = *loc.numeric;
    Pieces p{};
    p.point = &detail::or_default(n.decimal_point, detail::kDotText);
    p.sep = &n.thousands_sep;
    // Grouping is left null when the separator is empty or there are no group sizes, so the "'"
    // flag then prints the digits ungrouped instead of inserting empty separators.
    p.grouping = n.thousands_sep.len_chars != 0 && n.grouping.count > 0 ? &n.grouping : nullptr;
    p.plus = &detail::or_default(n.positive_sign, detail::kPlusText);
    p.minus = &detail::or_default(n.negative_sign, detail::kMinusText);
    return p;
}

// The sign of a number: the negative sign, the positive sign under "+",
// blanks under " " (as many as the positive sign has characters), or none.
struct Sign {
    const LcString *text = nullptr;
    long blanks = 0;
};
// Negative wins over "+", and "+" over " ". Under " " the blank count equals the positive sign's
// character count, so a two-character positive sign gives two blanks and the digits line up with
// what "+" would print.
Sign sign_of(const Pieces &p, bool negative, unsigned flags) noexcept {
    Sign s;
    if (negative) {
        s.text = p.minus;
    } else if ((flags & kFlagPlus) != 0) {
        s.text = p.plus;
    } else if ((flags & kFlagSpace) != 0) {
        s.blanks = p.plus->len_chars;
    }
    return s;
}
template <class Sink>
void put_sign(Sink &out, const Sign &s) noexcept {
    // sign_of fills at most one of text and blanks, so at most one of these two writes has any
    // effect.
    if (s.text != nullptr) out.text(*s.text);
    out.repeat(' ', s.blanks);
}
long sign_columns(const Sign &s, const Widths &w) noexcept {
    // Sign text is measured in display columns by the locale's widths; blanks count one column
    // each.
    return s.text != nullptr ? w.of(*s.text) : s.blanks;
}

// ---- Integers --------------------------------------------------------------------------

struct Digits {
    // 64 characters hold the longest result, a 64-bit value in base 2.
    char buf[64];
    const char *start;
    int count;
};

// Fills d.buf from its end backwards. Decimal goes through put_u64 with width 1, so zero still
// yields the single digit "0".
void to_digits(std::uint64_t v, int base, bool upper, Digits &d) noexcept {
    char *const end = d.buf + sizeof d.buf;
    char *p;
    if (base == 10) {
        p = detail::put_u64(end, v, 1);
    } else {
        // The 36 symbols cover every base up to 36; integer_entry rejects bases outside 2..36
        // before reaching this point.
        const char *alphabet =
            upper ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz";
        p = end;
        // A power of two has a single set bit. For base 16, countr_zero gives 4 and the mask is
        // 15, so 255 becomes "ff" with shifts and masks instead of division.
        if ((base & (base - 1)) == 0) {  // 2, 4, 8, 16, 32: shifts
            const int bits = std::countr_zero(static_cast<unsigned>(base));
            const std::uint64_t mask = static_cast<std::uint64_t>(base) - 1;
            // A do-while loop so that zero writes one "0" instead of nothing.
            do {
                *--p = alphabet[v & mask];
                v >>= bits;
            } while (v != 0);
        } else {
            const auto b = static_cast<std::uint64_t>(base);
            do {
                *--p = alphabet[v % b];
                v /= b;
            } while (v != 0);
        }
    }
    d.start = p;
    d.count = static_cast<int>(end - p);
}

// Writes an integer with its sign, prefix, precision zeros, grouping and
// padding.
template <class Out>
void put_integer(Out &out, const gl_locale &loc, const Pieces &p, std::uint64_t magnitude,
                 bool negative, int base, bool upper, const Modifiers &m) noexcept {
    // Digits are grouped only under the "'" flag and only when the locale groups.
    const LcGrouping *grouping = (m.flags & kFlagGroup) != 0 ? p.grouping : nullptr;
    // This branch is compiled only for sinks that offer raw(), which hands out a block of output
    // to fill directly.
    if constexpr (requires { out.raw(std::size_t{0}); }) {
        // The common case, decimal with no width or precision: digits and
        // separators from the right in one pass, copied at once.
        const std::size_t sep_units = Out::units(*p.sep);
        // The bound of 4 units per separator keeps tmp large enough. A uint64 has at most 20
        // digits and a separator is only written before a further digit, so there are at most 19
        // separators: 20 + 19 * 4 = 96 units, within 100.
        if (base == 10 && m.width == 0 && m.precision < 0 && out.direct() && sep_units <= 4) {
            using Unit = std::remove_pointer_t<decltype(out.raw(0))>;
            Unit tmp[20 * 5];
            Unit *const end = tmp + sizeof tmp / sizeof tmp[0];
            Unit *q = end;
            static constexpr LcGrouping kNone{};
            detail::GroupSizes sizes(grouping != nullptr ? *grouping : kNone);
            // Counts the digits of the current group. When it reaches the group size, a separator
            // is placed before the next digit and GroupSizes moves on to the next size.
            int in_group = 0;
            do {
                if (in_group == sizes.size()) {
                    q -= sep_units;
                    Out::put_at(q, *p.sep);
                    sizes.next();
                    in_group = 0;
                }
                *--q = static_cast<Unit>('0' + magnitude % 10);
                magnitude /= 10;
                ++in_group;
            } while (magnitude != 0);
            // The sign goes out before the digit block. With no width there is nothing to pad.
            put_sign(out, sign_of(p, negative, m.flags));
            const auto len = static_cast<std::size_t>(end - q);
            // When raw() gives no block, nothing is copied; run and integer_entry check
            // out.overflow() afterwards.
            if (Unit *dst = out.raw(len)) std::memcpy(dst, q, len * sizeof(Unit));
            return;
        }
    }
    Digits d;
    to_digits(magnitude, base, upper, d);
    // Precision is a minimum digit count: precision 5 with "42" gives 3 zeros, "00042".
    long zeros = m.precision > d.count ? m.precision - d.count : 0;
    // Under "#", octal gets one leading 0 unless precision zeros already supply it or the digits
    // already start with 0, as the value zero does.
    if ((m.flags & kFlagAlt) != 0 && base == 8 && zeros == 0 && d.start[0] != '0') zeros = 1;
    const char *prefix = nullptr;
    // Under "#", hex gets the prefix whatever the value, zero included.
    if ((m.flags & kFlagAlt) != 0 && base == 16) prefix = upper ? "0X" : "0x";
    const Sign sign = sign_of(p, negative, m.flags);

    long pad = 0;
    // Display widths are only computed when a width is given. Example: width 8 with "-", "0x" and
    // "1f" counts 1 + 2 + 2 = 5 columns and pads 3.
    if (m.width > 0) {
        const Widths w(loc);
        long cols = sign_columns(sign, w) + (prefix != nullptr ? 2 : 0) + zeros + d.count;
        if (grouping != nullptr) cols += detail::separator_count(*grouping, d.count) * w.of(*p.sep);
        pad = m.width > cols ? m.width - cols : 0;
    }
    // The order is spaces, sign, zero padding, prefix, precision zeros, then digits. When "0" and
    // "-" are both given, the padding goes out as zeros after the sign and no trailing spaces are
    // written.
    const bool zero_pad = (m.flags & kFlagZero) != 0;
    if (!zero_pad && (m.flags & kFlagLeft) == 0) out.repeat(' ', pad);
    put_sign(out, sign);
    if (zero_pad) out.repeat('0', pad);
    if (prefix != nullptr) out.ascii_run(prefix, 2);
    out.repeat('0', zeros);
    detail::put_grouped(out, d.start, d.count, grouping, *p.sep);
    if (!zero_pad && (m.flags & kFlagLeft) != 0) out.repeat(' ', pad);
}

// ---- Doubles ---------------------------------------------------------------------------

template <class Sink>
void put_float_body(Sink &out, const Pieces &p, const FloatText &t,
                    const LcGrouping *grouping) noexcept {
    // inf and nan are never grouped, even under "'".
    detail::put_grouped(out, t.buf, t.int_len, t.special ? nullptr : grouping, *p.sep);
    // The locale's decimal point, not '.', and only when a fraction follows or "#" asked for it.
    if (t.point) out.text(*p.point);
    out.ascii_run(t.buf + t.int_len, t.frac_len);
    // Zeros for the precision beyond what render_double actually produced digits for.
    out.repeat('0', t.frac_zeros);
    // The exponent text sits in buf right after the fraction digits; its length is 0 when there is
    // no exponent.
    out.ascii_run(t.buf + t.int_len + t.frac_len, t.exp_len);
}

template <class Out>
void put_double(Out &out, const gl_locale &loc, const Pieces &p, double v, char conv,
                const Modifiers &m) noexcept {
    FloatText t;
    const bool upper = conv == 'E' || conv == 'G';
    const char style = conv == 'E' ? 'e' : conv == 'G' ? 'g' : conv;
    // Only the magnitude is rendered. The sign comes from signbit, so -0.0 prints the negative
    // sign, while a nan never gets one.
    detail::render_double(std::fabs(v), style, upper, m.precision, (m.flags & kFlagAlt) != 0, t);
    const LcGrouping *grouping = (m.flags & kFlagGroup) != 0 ? p.grouping : nullptr;
    const Sign sign = sign_of(p, std::signbit(v) && !std::isnan(v), m.flags);
    long pad = 0;
    if (m.width > 0) {
        const Widths w(loc);
        // The body is measured by sending it through a Columns sink with the same put_float_body
        // call used for output, so the measured width includes grouping and the locale point
        // exactly as they will be written.
        Columns cols(w);
        put_float_body(cols, p, t, grouping);
        const long total = cols.total() + sign_columns(sign, w);
        pad = m.width > total ? m.width - total : 0;
    }
    // inf and nan are padded with spaces even under "0".
    const bool zero_pad = (m.flags & kFlagZero) != 0 && !t.special;
    if (!zero_pad && (m.flags & kFlagLeft) == 0) out.repeat(' ', pad);
    put_sign(out, sign);
    if (zero_pad) out.repeat('0', pad);
    put_float_body(out, p, t, grouping);
    if (!zero_pad && (m.flags & kFlagLeft) != 0) out.repeat(' ', pad);
}

// ---- Characters and strings ---------------------------------------------------------------

constexpr char kNullText[] = "(null)";

// Pads before (or after, with "-") what fill writes, to the width.
template <class Out, class Fill>
void padded(Out &out, const Modifiers &m, long columns, Fill fill) noexcept {
    // When the content is already at least as wide as the width, pad is 0 and only fill writes
    // anything.
    const long pad = m.width > columns ? m.width - columns : 0;
    if ((m.flags & kFlagLeft) == 0) out.repeat(' ', pad);
    fill();
    if ((m.flags & kFlagLeft) != 0) out.repeat(' ', pad);
}

// The characters of s that fit the precision (display columns); their
// end in *stop and their columns. -kBadChar for bytes that are no
// character.
long measure_string(const gl_locale &loc, const char *s, const Modifiers &m,
                    const unsigned char *&stop) noexcept {
    MbCursor c(loc, s);
    const bool measure = m.width > 0 || m.precision >= 0;
    long cols = 0;
    // Without a width or precision, the string is only checked for valid characters and its end
    // found; the returned 0 columns is harmless because a width of 0 never pads.
    if (!measure) {
        for (;;) {
            gl_wchar_t v;
            const int n = c.peek(v);
            if (n == 0) break;
            if (n < 0) return -kBadChar;
            c.advance(n);
        }
        stop = c.pos();
        return 0;
    }
    const Widths w(loc);
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n == 0) break;
        if (n < 0) return -kBadChar;
        const int cw = w.of(v);
        // Stops before a character that would exceed the precision: with precision 3 and
        // characters two columns wide, only one character (2 columns) is kept.
        if (m.precision >= 0 && cols + cw > m.precision) break;
        cols += cw;
        c.advance(n);
    }
    stop = c.pos();
    return cols;
}

long measure_string(const gl_locale &loc, const gl_wchar_t *s, const Modifiers &m,
                    const gl_wchar_t *&stop) noexcept {
    // Wide strings are counted value by value, with no validity check, up to the terminating 0.
    const bool measure = m.width > 0 || m.precision >= 0;
    long cols = 0;
    const gl_wchar_t *p = s;
    if (!measure) {
        while (*p != 0) ++p;
        stop = p;
        return 0;
    }
    const Widths w(loc);
    for (; *p != 0; ++p) {
        const int cw = w.of(*p);
        if (m.precision >= 0 && cols + cw > m.precision) break;
        cols += cw;
    }
    stop = p;
    return cols;
}

// The two overloads are chosen by the unit type of the stop pointer that measure_string returns.
void put_run(MbOut &out, const unsigned char *from, const unsigned char *to) noexcept {
    out.bytes(from, static_cast<std::size_t>(to - from));
}
void put_run(WcOut &out, const gl_wchar_t *from, const gl_wchar_t *to) noexcept {
    out.chars(from, static_cast<std::size_t>(to - from));
}

template <class Out, class CharT>
int put_string(Out &out, const gl_locale &loc, const CharT *s, const Modifiers &m) noexcept {
    // A null string prints "(null)" padded to the width; the precision does not cut it.
    if (s == nullptr) {
        padded(out, m, 6, [&] { out.ascii_run(kNullText, 6); });
        return 0;
    }
    using Unit = std::conditional_t<sizeof(CharT) == 1, unsigned char, gl_wchar_t>;
    const Unit *stop = nullptr;
    const long cols = measure_string(loc, s, m, stop);
    // A negative result carries the error code; nothing is written for this directive.
    if (cols < 0) return static_cast<int>(-cols);
    const auto *from = reinterpret_cast<const Unit *>(s);
    padded(out, m, cols, [&] { put_run(out, from, stop); });
    return 0;
}

template <class Out>
int put_character(Out &out, const gl_locale &loc, gl_wchar_t v, const Modifiers &m) noexcept {
    // Only the multibyte form checks that the character can be encoded in the locale; an encoded
    // length of 0 means it cannot.
    if constexpr (std::is_same_v<Out, MbOut>) {
        if (mb::encoded_length(loc, v) == 0) return kBadChar;
    }
    // With no width, the character's real column count does not matter, since the pad is 0 either
    // way.
    const long cols = m.width > 0 ? Widths(loc).of(v) : 1;
    padded(out, m, cols, [&] { (void)out.wide(v); });
    return 0;
}

// ---- The formatter ---------------------------------------------------------------------

constexpr int kRestart = -1;  // a numbered directive met by a SequentialArgs run

// Signed or unsigned value of an integer conversion, narrowed by the length
// modifier.
void integer_value(const Directive &d, const Raw &r, std::uint64_t &magnitude,
                   bool &negative) noexcept {
    // Only d and i are signed; every other integer conversion reads the unsigned member.
    const bool is_signed = d.conv == 'd' || d.conv == 'i';
    std::int64_t sv = 0;
    std::uint64_t uv = 0;
    if (d.length == 'l') {
        sv = r.i;
        uv = r.u;
    } else if (d.length == 'h') {
        // A length of h narrows to 16 bits and the default narrows to 32 bits, so %hd applied to
        // 0x18000 reads the int16 value -32768.
        sv = static_cast<std::int16_t>(r.i);
        uv = static_cast<std::uint16_t>(r.u);
    } else {
        sv = static_cast<std::int32_t>(r.i);
        uv = static_cast<std::uint32_t>(r.u);
    }
    if (is_signed) {
        negative = sv < 0;
        // Negating in unsigned arithmetic gives INT64_MIN a magnitude of 2^63 without signed
        // overflow.
        magnitude = negative ? 0 - static_cast<std::uint64_t>(sv) : static_cast<std::uint64_t>(sv);
    } else {
        negative = false;
        magnitude = uv;
    }
}

template <class Cursor, class Out, class Args>
int run(gl_locale &loc, Cursor c, Out &out, Args &args) noexcept {
    const Pieces p = pieces_of(loc);
    // The next argument number for directives that do not number their own arguments; assign_slots
    // uses it and moves it forward.
    int next = 1;
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n == 0) return 0;
        if (n < 0) return kBadChar;
        if (v != '%') {
            copy_literal(out, c, n, v);
            // Overflow is checked after each literal and each directive, so a full buffer stops
            // the run early with kNoRoom.
            if (out.overflow()) return kNoRoom;
            continue;
        }
        c.advance(n);
        Directive d;
        if (const int e = parse_directive(c, d); e != 0) return e;
        if (d.conv == '%') {
            out.ascii('%');
            if (out.overflow()) return kNoRoom;
            continue;
        }
        // A source that reads in order cannot serve "n$". Returning kRestart makes run_va start
        // over with the arguments read up front.
        if (Args::kSequential && d.position != 0) return kRestart;
        Slots s;
        if (const int e = assign_slots(d, next, s); e != 0) return e;
        Modifiers m = d.m;
        Raw r;
        if (d.width_star) {
            if (const int e = args.get(s.width, Want::kInt32, r); e != 0) return e;
            const auto w = static_cast<std::int32_t>(r.i);
            if (w < 0) {
                m.flags |= kFlagLeft;
                // The magnitude of a negative "*" width is used with "-" set. INT32_MIN has no
                // positive int32, so kBig stands in for it.
                m.width = w == INT32_MIN ? kBig : -w;
            } else {
                m.width = w;
            }
        }
        if (d.precision_star) {
            if (const int e = args.get(s.precision, Want::kInt32, r); e != 0) return e;
            const auto w = static_cast<std::int32_t>(r.i);
            // A negative "*" precision counts as no precision, -1.
            m.precision = w < 0 ? -1 : w;
        }
        // The value is fetched after the width and precision, in the same order as their slots.
        if (const int e = args.get(s.value, want_of(d), r); e != 0) return e;
        int e = 0;
        switch (d.conv) {
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                put_double(out, loc, p, r.d, d.conv, m);
                break;
            case 'c':
                e = put_character(out, loc, static_cast<gl_wchar_t>(r.u), m);
                break;
            case 's':
                e = put_string(out, loc, static_cast<const typename Cursor::Char *>(r.p), m);
                break;
            // Every other conversion is an integer one; its base comes from base_of, and only X
            // writes uppercase digits.
            default: {
                std::uint64_t magnitude;
                bool negative;
                integer_value(d, r, magnitude, negative);
                put_integer(out, loc, p, magnitude, negative, base_of(d.conv), d.conv == 'X', m);
                break;
            }
        }
        if (e != 0) return e;
        if (out.overflow()) return kNoRoom;
    }
}

// Runs a va_list format: in order, or read up front when it numbers its
// arguments.
template <class Out, class Cursor, class CharT>
int run_va(gl_locale &loc, CharT *out, int size, const Cursor &c, std::va_list ap) noexcept {
    {
        // The in-order pass runs in its own scope, so its Out is gone before the second Out is
        // built on the same buffer.
        Out o(loc, out, size);
        SequentialArgs args(ap);
        const int e = run(loc, c, o, args);
        if (e != kRestart) return finish_run(loc, o, e);
    }
    Out o(loc, out, size);
    PositionalArgs args;
    // All numbered arguments are read from ap before the format is run again.
    int e = read_positional(c, ap, args, false);
    if (e == 0) e = run(loc, c, o, args);
    return finish_run(loc, o, e);
}

template <class Out, class Cursor, class CharT, class Args>
int run_with(gl_locale &loc, CharT *out, int size, const Cursor &c, Args &args) noexcept {
    // A single pass: the array source is handed straight to run.
    Out o(loc, out, size);
    return finish_run(loc, o, run(loc, c, o, args));
}

template <class Out, class CharT>
int integer_entry(gl_locale &loc, CharT *out, int size, std::uint64_t magnitude, bool negative,
                  int base, bool upper, const Modifiers &m) noexcept {
    // Bases outside 2..36 have no digit alphabet in to_digits, so they are rejected here with
    // kBadArgument.
    if (base < 2 || base > 36) {
        loc.error = kBadArgument;
        return -1;
    }
    Out o(loc, out, size, false);
    put_integer(o, loc, pieces_of(loc), magnitude, negative, base, upper, m);
    if (o.overflow()) {
        loc.error = kNoRoom;
        return -1;
    }
    // On success, the number of units put_integer wrote.
    return static_cast<int>(o.count());
}

}  // namespace

// Parses flags, width and precision from the start of s using the default locale and returns how
// many characters were consumed; the result of parse_modifiers is not checked.
int scan_modifiers(const gl_wchar_t *s, Modifiers &m) noexcept {
    WcCursor c(*default_locale(), s);
    Directive d;
    gl_wchar_t v;
    int n = 0;
    (void)parse_modifiers(c, d, false, v, n);
    m = d.m;
    return static_cast<int>(c.pos() - s);
}

int format_integer(gl_locale &loc, gl_wchar_t *out, int size, std::uint64_t magnitude,
                   bool negative, int base, bool upper, const Modifiers &m) noexcept {
    return integer_entry<WcOut>(loc, out, size, magnitude, negative, base, upper, m);
}
int format_integer(gl_locale &loc, char *out, int size, std::uint64_t magnitude, bool negative,
                   int base, bool upper, const Modifiers &m) noexcept {
    return integer_entry<MbOut>(loc, out, size, magnitude, negative, base, upper, m);
}

int vformat_number(gl_locale &loc, char *out, int size, const char *format,
                   std::va_list ap) noexcept {
    // A null format still clears the output, then fails with kBadArgument and returns -1.
    if (format == nullptr) {
        MbOut(loc, out, size).clear();
        loc.error = kBadArgument;
        return -1;
    }
    return run_va<MbOut>(loc, out, size, MbCursor(loc, format), ap);
}
int vformat_number(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                   std::va_list ap) noexcept {
    if (format == nullptr) {
        WcOut(loc, out, size).clear();
        loc.error = kBadArgument;
        return -1;
    }
    return run_va<WcOut>(loc, out, size, WcCursor(loc, format), ap);
}
int format_number(gl_locale &loc, char *out, int size, const char *format, const Arg *args,
                  int count) noexcept {
    if (format == nullptr) {
        MbOut(loc, out, size).clear();
        loc.error = kBadArgument;
        return -1;
    }
    // The array source is told which string form this output takes, so an "s" argument is read as
    // that form.
    ArrayArgs a(args, count, Arg::kMbString);
    return run_with<MbOut>(loc, out, size, MbCursor(loc, format), a);
}
int format_number(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                  const Arg *args, int count) noexcept {
    if (format == nullptr) {
        WcOut(loc, out, size).clear();
        loc.error = kBadArgument;
        return -1;
    }
    ArrayArgs a(args, count, Arg::kWcString);
    return run_with<WcOut>(loc, out, size, WcCursor(loc, format), a);
}

}  // namespace tarnwick::gls::numfmt

// ---- C entry points ----------------------------------------------------------------------

using tarnwick::gls::numfmt::vformat_number;

extern "C" int gl_mbsfnum(gl_locale_t *loc, char *out, int size, const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    // locale_of turns the C handle into the locale that receives the error code; va_end runs after
    // the formatting has finished with ap.
    const int r = vformat_number(tarnwick::gls::mb::locale_of(loc), out, size, format, ap);
    va_end(ap);
    return r;
}

extern "C" int gl_wcsfnum(gl_locale_t *loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                          ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = vformat_number(tarnwick::gls::mb::locale_of(loc), out, size, format, ap);
    va_end(ap);
    return r;
}
