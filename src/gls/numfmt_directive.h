// Directive grammar of the formatters and readers: parsing number and
// money directives, argument numbering and the argument sources of the
// va_list forms, and the money layouts.
#pragma once

#include <cstdarg>

#include "gls/numfmt_internal.h"

namespace tarnwick::gls::numfmt::detail {

inline constexpr int kMaxArgs = 128;

// ---- Directives --------------------------------------------------------------------

// The raw argument kinds a directive reads.
enum class Want : unsigned char { kNone, kInt32, kInt64, kDouble, kPointer };

struct Directive {
    Modifiers m;
    int position = 0;  // "n$", 0 when absent
    bool width_star = false;
    bool precision_star = false;
    char length = 0;  // 0, 'l' or 'h'
    char conv = 0;    // the conversion letter, or '%' for "%%"
};

// Reads flags, width and precision (digits, or "*" when stars is true).
template <class Cursor>
int parse_modifiers(Cursor &c, Directive &d, bool stars, gl_wchar_t &v, int &n) noexcept {
    for (;; c.advance(n)) {
        if ((n = c.peek(v)) <= 0) return stop_code(n);
        if (v == '\'') {
            d.m.flags |= kFlagGroup;
        } else if (v == '-') {
            d.m.flags |= kFlagLeft;
        } else if (v == '+') {
            d.m.flags |= kFlagPlus;
        } else if (v == ' ') {
            d.m.flags |= kFlagSpace;
        } else if (v == '0') {
            if ((d.m.flags & kFlagLeft) == 0) d.m.flags |= kFlagZero;
        } else if (v == '#') {
            d.m.flags |= kFlagAlt;
        } else {
            break;
        }
    }
    if (stars && v == '*') {
        d.width_star = true;
        c.advance(n);
        if ((n = c.peek(v)) <= 0) return stop_code(n);
    } else {
        while (is_digit(v)) {
            d.m.width = add_digit(d.m.width, v);
            c.advance(n);
            if ((n = c.peek(v)) <= 0) return stop_code(n);
        }
    }
    if (v != '.') return 0;
    c.advance(n);
    d.m.precision = 0;
    if ((n = c.peek(v)) <= 0) return stop_code(n);
    if (stars && v == '*') {
        d.precision_star = true;
        c.advance(n);
        if ((n = c.peek(v)) <= 0) return stop_code(n);
        return 0;
    }
    while (is_digit(v)) {
        d.m.precision = add_digit(d.m.precision, v);
        c.advance(n);
        if ((n = c.peek(v)) <= 0) return stop_code(n);
    }
    return 0;
}

// Parses a directive after its "%"; the cursor ends after it. 0 or a code.
template <class Cursor>
int parse_directive(Cursor &c, Directive &d) noexcept {
    gl_wchar_t v;
    int n = c.peek(v);
    if (n <= 0) return stop_code(n);
    if (v == '%') {
        c.advance(n);
        d.conv = '%';
        return 0;
    }
    if (v >= '1' && v <= '9') {
        Cursor at = c;
        int num = 0;
        while ((n = c.peek(v)) > 0 && is_digit(v)) {
            num = add_digit(num, v);
            c.advance(n);
        }
        if (n > 0 && v == '$') {
            if (num > kMaxArgs) return kBadArgument;
            d.position = num;
            c.advance(n);
        } else {
            c = at;  // the digits were a width
        }
    }
    if (const int e = parse_modifiers(c, d, true, v, n); e != 0) return e;
    while (v == 'l' || v == 'L' || v == 'h' || v == 'H') {
        d.length = (v == 'l' || v == 'L') ? 'l' : 'h';
        c.advance(n);
        if ((n = c.peek(v)) <= 0) return stop_code(n);
    }
    switch (v) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'q':
        case 'b':
        case 'x':
        case 'X':
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
        case 'c':
        case 's':
            d.conv = static_cast<char>(v);
            c.advance(n);
            return 0;
        default:
            return kBadConversion;
    }
}

// The base of an integer conversion letter.
inline int base_of(char conv) noexcept {
    switch (conv) {
        case 'o':
            return 8;
        case 'q':
            return 4;
        case 'b':
            return 2;
        case 'x':
        case 'X':
            return 16;
        default:
            return 10;
    }
}

inline Want want_of(const Directive &d) noexcept {
    switch (d.conv) {
        case '%':
            return Want::kNone;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            return Want::kDouble;
        case 'c':
            return Want::kInt32;
        case 's':
            return Want::kPointer;
        default:
            return d.length == 'l' ? Want::kInt64 : Want::kInt32;
    }
}

// Argument numbers of a directive's stars and value (1-based): stars take
// the numbers just before the value; next is the first number after the
// last one taken. 0, or 9 when a number falls outside 1..kMaxArgs.
struct Slots {
    int width = 0;
    int precision = 0;
    int value = 0;
};
inline int assign_slots(const Directive &d, int &next, Slots &s) noexcept {
    if (d.conv == '%') return 0;
    const int stars = (d.width_star ? 1 : 0) + (d.precision_star ? 1 : 0);
    const int first = d.position > 0 ? d.position - stars : next;
    if (first < 1 || first + stars > kMaxArgs) return kBadArgument;
    int k = first;
    if (d.width_star) s.width = k++;
    if (d.precision_star) s.precision = k++;
    s.value = k;
    next = k + 1;
    return 0;
}

// ---- Argument sources ----------------------------------------------------------------

struct Raw {
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
        const void *p;
    };
};

// A va_list read in order; numbered directives need PositionalArgs.
class SequentialArgs {
  public:
    static constexpr bool kSequential = true;
    explicit SequentialArgs(std::va_list ap) noexcept { va_copy(ap_, ap); }
    ~SequentialArgs() { va_end(ap_); }
    SequentialArgs(const SequentialArgs &) = delete;
    SequentialArgs &operator=(const SequentialArgs &) = delete;
    int get(int, Want w, Raw &r) noexcept {
        switch (w) {
            case Want::kInt32:
                r.i = va_arg(ap_, int);
                break;
            case Want::kInt64:
                r.i = va_arg(ap_, long);
                break;
            case Want::kDouble:
                r.d = va_arg(ap_, double);
                break;
            case Want::kPointer:
                r.p = va_arg(ap_, const void *);
                break;
            case Want::kNone:
                break;
        }
        return 0;
    }

  private:
    std::va_list ap_;
};

// Arguments read up front by the kinds the format gives them.
class PositionalArgs {
  public:
    static constexpr bool kSequential = false;
    Want kinds[kMaxArgs + 1] = {};
    Raw values[kMaxArgs + 1] = {};
    int get(int slot, Want, Raw &r) const noexcept {
        r = values[slot];
        return 0;
    }
};

// An Arg array.
class ArrayArgs {
  public:
    static constexpr bool kSequential = false;
    ArrayArgs(const Arg *args, int count, Arg::Kind strings) noexcept
        : args_(args), count_(args != nullptr ? count : 0), strings_(strings) {}
    int get(int slot, Want w, Raw &r) const noexcept {
        if (slot < 1 || slot > count_) return kBadArgument;
        const Arg &a = args_[slot - 1];
        switch (w) {
            case Want::kInt32:
            case Want::kInt64:
                if (a.kind != Arg::kInt && a.kind != Arg::kUnsigned) return kBadArgument;
                r.i = a.i;
                return 0;
            case Want::kDouble:
                if (a.kind == Arg::kDouble) {
                    r.d = a.d;
                } else if (a.kind == Arg::kInt) {
                    r.d = static_cast<double>(a.i);
                } else if (a.kind == Arg::kUnsigned) {
                    r.d = static_cast<double>(a.u);
                } else {
                    return kBadArgument;
                }
                return 0;
            case Want::kPointer:
                if (a.kind != strings_) return kBadArgument;
                r.p = a.kind == Arg::kMbString ? static_cast<const void *>(a.s)
                                               : static_cast<const void *>(a.ws);
                return 0;
            case Want::kNone:
                return 0;
        }
        return kBadArgument;
    }

  private:
    const Arg *args_;
    int count_;
    Arg::Kind strings_;
};

// Reads the kinds of every numbered argument from the format, then the
// arguments themselves. 0, or the format's first error, or 9 when two
// directives give one argument different kinds or a number below the
// highest is never used.
// With pointers every value is read as a pointer (the readers).
template <class Cursor>
int read_positional(Cursor c, std::va_list ap, PositionalArgs &out, bool pointers) noexcept {
    int next = 1;
    int highest = 0;
    auto record = [&](int slot, Want w) {
        if (slot == 0) return true;
        if (out.kinds[slot] != Want::kNone && out.kinds[slot] != w) return false;
        out.kinds[slot] = w;
        if (slot > highest) highest = slot;
        return true;
    };
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n == 0) break;
        if (n < 0) return kBadChar;
        c.advance(n);
        if (v != '%') continue;
        Directive d;
        if (const int e = parse_directive(c, d); e != 0) return e;
        Slots s;
        if (const int e = assign_slots(d, next, s); e != 0) return e;
        if (d.conv == '%') continue;
        if (!record(s.width, Want::kInt32) || !record(s.precision, Want::kInt32) ||
            !record(s.value, pointers ? Want::kPointer : want_of(d))) {
            return kBadArgument;
        }
    }
    std::va_list aq;
    va_copy(aq, ap);
    int result = 0;
    for (int i = 1; i <= highest && result == 0; ++i) {
        Raw &r = out.values[i];
        switch (out.kinds[i]) {
            case Want::kInt32:
                r.i = va_arg(aq, int);
                break;
            case Want::kInt64:
                r.i = va_arg(aq, long);
                break;
            case Want::kDouble:
                r.d = va_arg(aq, double);
                break;
            case Want::kPointer:
                r.p = va_arg(aq, const void *);
                break;
            case Want::kNone:
                result = kBadArgument;
                break;
        }
    }
    va_end(aq);
    return result;
}

// Layouts by [cs_precedes][sign_posn][sep_by_space].
inline constexpr const char *kLayouts[2][5][3] = {
    {
        {"(VS)", "(VBS)", "(VS)"},
        {"GVS", "GVBS", "GVS"},
        {"VSG", "VBSG", "VSBG"},
        {"VGS", "VBGS", "VGBS"},
        {"VSG", "VBSG", "VSBG"},
    },
    {
        {"(SV)", "(SBV)", "(SV)"},
        {"GSV", "GSBV", "GBSV"},
        {"SVG", "SBVG", "SVG"},
        {"GSV", "GSBV", "GBSV"},
        {"SGV", "SGBV", "SBGV"},
    },
};

// The layout of a placement, or null (an empty layout) for values outside
// their ranges.
inline const char *layout_of(int cs_precedes, int sign_posn, int sep_by_space) noexcept {
    if (cs_precedes < 0 || cs_precedes > 1 || sign_posn < 0 || sign_posn > 4 || sep_by_space < 0 ||
        sep_by_space > 2) {
        return nullptr;
    }
    return kLayouts[cs_precedes][sign_posn][sep_by_space];
}

enum MonFlag : unsigned {
    kNoSymbol = 1,  // "!"
    kParens = 2,    // "("
    kSigns = 4,     // "+"
    kLeftJustify = 8,
    kNoGrouping = 16,
};

struct MonDirective {
    unsigned flags = 0;
    gl_wchar_t fill = ' ';
    int width = 0;
    int left = -1;   // left precision
    int right = -1;  // right precision
    char conv = 0;   // 'i', 'n', or '%' for "%%"
};

// The working placement of a call.
struct Placement {
    int p_cs_precedes;
    int p_sep_by_space;
    int n_cs_precedes;
    int n_sep_by_space;
    int p_sign_posn;
    int n_sign_posn;
};

// Unset values (-1) take the C library's usual reading: the symbol first,
// no blank, the sign first.
inline int or_unset(int v, int unset) noexcept {
    return v == -1 ? unset : v;
}
inline Placement placement_of(const MonetaryData &m) noexcept {
    return Placement{or_unset(m.values[kPCsPrecedes], 1), or_unset(m.values[kPSepBySpace], 0),
                     or_unset(m.values[kNCsPrecedes], 1), or_unset(m.values[kNSepBySpace], 0),
                     or_unset(m.values[kPSignPosn], 1),   or_unset(m.values[kNSignPosn], 1)};
}

// Parses a directive after its "%", applying "(" and "+" to the placement
// in the order they come. 0 or a code.
template <class Cursor>
int parse_money(Cursor &c, MonDirective &d, Placement &place) noexcept {
    gl_wchar_t v;
    int n = c.peek(v);
    if (n <= 0) return stop_code(n);
    if (v == '%') {
        c.advance(n);
        d.conv = '%';
        return 0;
    }
    for (;; c.advance(n), n = c.peek(v)) {
        if (n <= 0) return stop_code(n);
        if (v == '!') {
            d.flags |= kNoSymbol;
        } else if (v == '(') {
            d.flags |= kParens;
            place.n_sign_posn = 0;
        } else if (v == '+') {
            d.flags |= kSigns;
            if (place.p_sign_posn == 0) place.p_sign_posn = 1;
            if (place.n_sign_posn == 0) place.n_sign_posn = 1;
        } else if (v == '-') {
            d.flags |= kLeftJustify;
        } else if (v == '^') {
            d.flags |= kNoGrouping;
        } else if (v == '=') {
            c.advance(n);
            if ((n = c.peek(v)) <= 0) return stop_code(n);
            d.fill = v;
        } else {
            break;
        }
    }
    while (is_digit(v)) {
        d.width = add_digit(d.width, v);
        c.advance(n);
        if ((n = c.peek(v)) <= 0) return stop_code(n);
    }
    if (v == '#') {
        d.left = 0;
        for (c.advance(n); (n = c.peek(v)) > 0 && is_digit(v); c.advance(n)) {
            d.left = add_digit(d.left, v);
        }
        if (n <= 0) return stop_code(n);
    }
    if (v == '.') {
        d.right = 0;
        for (c.advance(n); (n = c.peek(v)) > 0 && is_digit(v); c.advance(n)) {
            d.right = add_digit(d.right, v);
        }
        if (n <= 0) return stop_code(n);
    }
    if (v != 'i' && v != 'n') return kMoneyConversion;
    d.conv = static_cast<char>(v);
    c.advance(n);
    return 0;
}

}  // namespace tarnwick::gls::numfmt::detail
