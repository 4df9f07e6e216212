// The money formatter (gl_mbsfmon, gl_wcsfmon).
//
// A directive's amount is laid out as a list of elements chosen by
// cs_precedes, sign_posn and sep_by_space (kLayouts): "(" and ")" the
// parentheses, S the currency symbol, V the value text, G the sign string,
// B one blank. The placement values are copied from the locale once per
// call; "(" and "+" change the copy for the rest of the call. Widths are
// display columns, measured by running the same element writer over a
// column counter.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "gls/numfmt_directive.h"

namespace tarnwick::gls::numfmt {
namespace {

using detail::Columns;
using detail::copy_literal;
using detail::finish_run;
using detail::FloatText;
using detail::kLeftJustify;
using detail::kNoGrouping;
using detail::kNoSymbol;
using detail::kSigns;
using detail::layout_of;
using detail::MbCursor;
using detail::MbOut;
using detail::MonDirective;
using detail::parse_money;
using detail::Placement;
using detail::placement_of;
using detail::WcCursor;
using detail::WcOut;
using detail::Widths;

// What the elements of one directive write.
struct Amount {
    // The absolute value as rendered text: put_value writes int_len integer digits from buf, then
    // frac_len fraction digits that follow them in buf, then frac_zeros extra zeros.
    FloatText text;
    const LcGrouping *grouping;  // null: no grouping
    const LcString *sep;
    const LcString *point;  // null: no fraction
    // The left-precision fill: put_value writes fill_count copies of fill ahead of the integer
    // digits. fill_count stays 0 unless a left precision is set and exceeds the integer width.
    gl_wchar_t fill;
    long fill_count;
    const LcString *symbol;  // null under "!"
    // True only when fill characters are written and the fill is in the blank class. A B right
    // before V is then dropped, since the fill already separates.
    bool value_starts_blank;
};

// Writes V: the fill run, the integer digits with the separator between groups, and, when a point
// is set, the point and the fraction. It is called both on the real output and on a Columns sink,
// so the measured width matches what is written.
template <class Sink>
void put_value(Sink &out, const Amount &a) noexcept {
    out.repeat_wide(a.fill, a.fill_count);
    const FloatText &t = a.text;
    detail::put_grouped(out, t.buf, t.int_len, a.grouping, *a.sep);
    if (a.point != nullptr) {
        out.text(*a.point);
        out.ascii_run(t.buf + t.int_len, t.frac_len);
        out.repeat('0', t.frac_zeros);
    }
}

// kAll writes every element including V. kBeforeValue and kAfterValue write only the elements on
// one side of V and never the value; this is how the columns on each side are measured.
enum class Part { kAll, kBeforeValue, kAfterValue };

// Writes the elements of a layout, or those before or after V.
template <class Sink>
void put_layout(Sink &out, const char *layout, const Amount &a, const LcString *sign,
                Part part) noexcept {
    // Flips at the first V, so every later element counts as after the value.
    bool before = true;
    for (const char *e = layout; *e != 0; ++e) {
        if (*e == 'V') {
            before = false;
            if (part == Part::kAll) put_value(out, a);
            continue;
        }
        // Elements on the side not asked for are skipped; V itself was handled above.
        if ((part == Part::kBeforeValue && !before) || (part == Part::kAfterValue && before)) {
            continue;
        }
        switch (*e) {
            case '(':
            case ')':
                out.ascii(*e);
                break;
            case 'S':
                if (a.symbol != nullptr) out.text(*a.symbol);
                break;
            case 'G':
                if (sign != nullptr) out.text(*sign);
                break;
            default: {  // 'B'
                // It separates the symbol from its neighbour: with no symbol
                // written it goes too.
                const bool by_symbol = e[1] == 'S' || (e != layout && e[-1] == 'S');
                const bool no_symbol = a.symbol == nullptr || a.symbol->len_chars == 0;
                // Example: layout "SBV" with an empty symbol writes only the value, since the B
                // sits next to S. With a blank fill, the B before V is dropped as well.
                if (!(e[1] == 'V' && a.value_starts_blank) && !(by_symbol && no_symbol)) {
                    out.ascii(' ');
                }
                break;
            }
        }
    }
}

// Column width of a layout or of one side of it, found by running put_layout over a Columns
// counter built from w. A null layout measures 0.
long columns_of(const Widths &w, const char *layout, const Amount &a, const LcString *sign,
                Part part) noexcept {
    if (layout == nullptr) return 0;
    Columns cols(w);
    put_layout(cols, layout, a, sign, part);
    return cols.total();
}

// Writes one directive's amount.
template <class Out>
int put_amount(Out &out, const gl_locale &loc, const MonDirective &d, const Placement &place,
               double value) noexcept {
    // Fraction digits: the directive's right precision, else the locale's international or
    // national count, else 2 when the locale's count is negative too.
    const MonetaryData &mon = *loc.monetary;
    const bool international = d.conv == 'i';
    int right = d.right;
    if (right < 0) right = mon.values[international ? kIntFracDigits : kFracDigits];
    if (right < 0) right = 2;

    Amount a;
    const bool negative = value < 0.0;
    // Only the magnitude is rendered; the sign comes from the layout's G element or its
    // parentheses.
    detail::render_double(std::fabs(value), 'f', false, right, false, a.text);
    a.sep = &mon.mon_thousands_sep;
    // Grouping applies only when the directive does not turn it off, the locale has a monetary
    // thousands separator and grouping sizes, and the text is not special.
    a.grouping = (d.flags & kNoGrouping) == 0 && mon.mon_thousands_sep.len_chars != 0 &&
                         mon.mon_grouping.count > 0 && !a.text.special
                     ? &mon.mon_grouping
                     : nullptr;
    const LcString &num_point = detail::or_default(loc.numeric->decimal_point, detail::kDotText);
    // The point is the monetary one, else the numeric one, else ".". With zero fraction digits or
    // special text there is no point and no fraction.
    a.point = right > 0 && !a.text.special ? &detail::or_default(mon.mon_decimal_point, num_point)
                                           : nullptr;
    a.fill = d.fill;
    a.fill_count = 0;
    a.symbol = (d.flags & kNoSymbol) != 0
                   ? nullptr
                   : (international ? &mon.int_curr_symbol : &mon.currency_symbol);

    // Widths only needs to measure when a field width or left precision can pad; otherwise total
    // stays 0.
    const bool measure = d.width > 0 || d.left >= 0;
    const Widths w(loc, measure);
    // Left precision pads the integer part, separators included, up to the width that many digits
    // would take. Example without grouping: left 5, int_len 2 and a fill one column wide give
    // fill_count 3. A two-column fill gives (5 - 2) / 2 = 1, leaving the field one column short.
    if (d.left >= 0 && a.text.int_len < d.left && !a.text.special) {
        long target = d.left;
        long actual = a.text.int_len;
        if (a.grouping != nullptr) {
            const long sep = w.of(*a.sep);
            target += detail::separator_count(*a.grouping, d.left) * sep;
            actual += detail::separator_count(*a.grouping, a.text.int_len) * sep;
        }
        const long fill_width = w.of(d.fill);
        a.fill_count = (target - actual) / fill_width;
    }
    a.value_starts_blank =
        a.fill_count > 0 ? (mb::class_of(loc, d.fill) & GL_CT_BLANK) != 0 : false;

    // An empty locale negative sign falls back to the minus text. The positive sign is written
    // only when the directive asks for signs; otherwise G writes nothing for positive amounts.
    const LcString *neg_sign = &detail::or_default(mon.negative_sign, detail::kMinusText);
    const LcString *pos_sign = (d.flags & kSigns) != 0 ? &mon.positive_sign : nullptr;
    // Both layouts are built because left-precision alignment compares them, even though only one
    // is written.
    const char *pos_layout =
        layout_of(place.p_cs_precedes, place.p_sign_posn, place.p_sep_by_space);
    const char *neg_layout =
        layout_of(place.n_cs_precedes, place.n_sign_posn, place.n_sep_by_space);
    const char *layout = negative ? neg_layout : pos_layout;
    const LcString *sign = negative ? neg_sign : pos_sign;

    long lead = 0;
    long trail = 0;
    long total = 0;
    if (measure && layout != nullptr) {
        if (d.left >= 0) {
            // With a left precision, lead and trail pad the written layout to the wider of the
            // positive and negative layouts on each side, so values line up whatever their sign.
            // Example: positive puts 1 column before V and negative puts 2; a positive amount gets
            // lead 1, a negative one lead 0.
            const long pre_pos = columns_of(w, pos_layout, a, pos_sign, Part::kBeforeValue);
            const long pre_neg = columns_of(w, neg_layout, a, neg_sign, Part::kBeforeValue);
            const long post_pos = columns_of(w, pos_layout, a, pos_sign, Part::kAfterValue);
            const long post_neg = columns_of(w, neg_layout, a, neg_sign, Part::kAfterValue);
            lead = (pre_pos > pre_neg ? pre_pos : pre_neg) - (negative ? pre_neg : pre_pos);
            trail = (post_pos > post_neg ? post_pos : post_neg) - (negative ? post_neg : post_pos);
        }
        total = lead + columns_of(w, layout, a, sign, Part::kAll) + trail;
    }
    // The field width pads with spaces, before the amount by default and after it under left
    // justification. An amount wider than the width is not cut.
    const long pad = d.width > total ? d.width - total : 0;
    if ((d.flags & kLeftJustify) == 0) out.repeat(' ', pad);
    // With no layout, only the field padding is written.
    if (layout != nullptr) {
        out.repeat(' ', lead);
        put_layout(out, layout, a, sign, Part::kAll);
        out.repeat(' ', trail);
    }
    if ((d.flags & kLeftJustify) != 0) out.repeat(' ', pad);
    return 0;
}

// Amounts from a va_list or an array.
class VaAmounts {
  public:
    // Works on a copy of the list so the caller's va_list is not advanced. The copy is ended in
    // the destructor, which is why copying is disabled.
    explicit VaAmounts(std::va_list ap) noexcept { va_copy(ap_, ap); }
    ~VaAmounts() { va_end(ap_); }
    VaAmounts(const VaAmounts &) = delete;
    VaAmounts &operator=(const VaAmounts &) = delete;
    // Takes the next double argument; it cannot detect running out of arguments.
    int get(double &v) noexcept {
        v = va_arg(ap_, double);
        return 0;
    }

  private:
    std::va_list ap_;
};

class ArrayAmounts {
  public:
    // A null array counts as empty, so every get fails.
    ArrayAmounts(const double *values, int count) noexcept
        : values_(values), count_(values != nullptr ? count : 0) {}
    int get(double &v) noexcept {
        // Asking for more amounts than count fails the whole call with kBadArgument.
        if (next_ >= count_) return kBadArgument;
        v = values_[next_++];
        return 0;
    }

  private:
    const double *values_;
    int count_;
    int next_ = 0;
};

template <class Cursor, class Out, class Amounts>
int run(gl_locale &loc, Cursor c, Out &out, Amounts &amounts) noexcept {
    Placement place = placement_of(*loc.monetary);
    for (;;) {
        gl_wchar_t v;
        // peek answers the character's length: 0 at the end of the format, negative for an
        // undecodable character.
        const int n = c.peek(v);
        if (n == 0) return 0;
        if (n < 0) return kBadChar;
        if (v != '%') {
            copy_literal(out, c, n, v);
            if (out.overflow()) return kNoRoom;
            continue;
        }
        // Steps past "%" so parse_money starts just after it.
        c.advance(n);
        MonDirective d;
        if (const int e = parse_money(c, d, place); e != 0) return e;
        // "%%" writes "%" and consumes no amount.
        if (d.conv == '%') {
            out.ascii('%');
        } else {
            double value;
            if (const int e = amounts.get(value); e != 0) return e;
            // Multibyte output only: a fill character the locale cannot encode fails the call
            // before the amount is written.
            if constexpr (std::is_same_v<Out, MbOut>) {
                if (mb::encoded_length(loc, d.fill) == 0) return kBadChar;
            }
            if (const int e = put_amount(out, loc, d, place, value); e != 0) return e;
        }
        // Overflow is checked after each literal and each directive, so the call stops at the
        // first one that does not fit.
        if (out.overflow()) return kNoRoom;
    }
}

template <class Out, class Cursor, class CharT, class Amounts>
int run_money(gl_locale &loc, CharT *out, int size, const CharT *format,
              Amounts &amounts) noexcept {
    // A null format is reported through finish_run as kBadArgument, without reading any amount.
    Out o(loc, out, size);
    return finish_run(loc, o,
                      format == nullptr ? kBadArgument : run(loc, Cursor(loc, format), o, amounts));
}

}  // namespace

// Variadic forms: amounts are read as doubles from ap in directive order.
int vformat_money(gl_locale &loc, char *out, int size, const char *format,
                  std::va_list ap) noexcept {
    VaAmounts a(ap);
    return run_money<MbOut, MbCursor>(loc, out, size, format, a);
}
int vformat_money(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                  std::va_list ap) noexcept {
    VaAmounts a(ap);
    return run_money<WcOut, WcCursor>(loc, out, size, format, a);
}
// Array forms: amounts come from values in order, and more directives than count fail with
// kBadArgument.
int format_money(gl_locale &loc, char *out, int size, const char *format, const double *values,
                 int count) noexcept {
    ArrayAmounts a(values, count);
    return run_money<MbOut, MbCursor>(loc, out, size, format, a);
}
int format_money(gl_locale &loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                 const double *values, int count) noexcept {
    ArrayAmounts a(values, count);
    return run_money<WcOut, WcCursor>(loc, out, size, format, a);
}

}  // namespace tarnwick::gls::numfmt

using tarnwick::gls::numfmt::vformat_money;

// C entry points: the locale handle goes through locale_of and the arguments through
// vformat_money.
extern "C" int gl_mbsfmon(gl_locale_t *loc, char *out, int size, const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = vformat_money(tarnwick::gls::mb::locale_of(loc), out, size, format, ap);
    va_end(ap);
    return r;
}

extern "C" int gl_wcsfmon(gl_locale_t *loc, gl_wchar_t *out, int size, const gl_wchar_t *format,
                          ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    const int r = vformat_money(tarnwick::gls::mb::locale_of(loc), out, size, format, ap);
    va_end(ap);
    return r;
}
