// DATETIME formats: directives, the DBTIME form and its conversion, the
// format in force, the qualifier a format covers and a format cut to a
// qualifier.
#include <cstdlib>
#include <cstring>

#include "datetime/dtmask.h"
#include "tarnwick/gls_time.h"

namespace tarnwick::datetime {

// ---- FormatText ----

FormatText::~FormatText() {
    // The heap buffer exists only after append has moved the text out of the inline array, so only
    // that buffer is freed here.
    if (data_ != local_) std::free(data_);
}

void FormatText::clear() {
    size_ = 0;
    // The size and capacity are kept, including any heap buffer, and the terminator keeps c_str()
    // a valid empty string.
    data_[0] = '\0';
}

bool FormatText::append(const char *s, std::size_t n) {
    // The room needed counts the terminator. For example, holding 150 bytes in 192 and appending
    // 50 needs 201, so the capacity doubles to 384.
    if (size_ + n + 1 > capacity_) {
        std::size_t capacity = capacity_ * 2;
        while (capacity < size_ + n + 1) capacity *= 2;
        auto *grown = static_cast<char *>(std::malloc(capacity));
        // On a failed allocation the old text and capacity are left untouched.
        if (grown == nullptr) return false;
        // Only size_ bytes are copied because the terminator is rewritten below.
        std::memcpy(grown, data_, size_);
        if (data_ != local_) std::free(data_);
        data_ = grown;
        capacity_ = capacity;
    }
    std::memcpy(data_ + size_, s, n);
    size_ += n;
    data_[size_] = '\0';
    return true;
}

bool FormatText::append(const char *s) {
    return append(s, std::strlen(s));
}

char *FormatText::release_copy() const {
    // The copy includes the terminator, and the object keeps its own text. The caller frees the
    // copy with free.
    auto *copy = static_cast<char *>(std::malloc(size_ + 1));
    if (copy != nullptr) std::memcpy(copy, data_, size_ + 1);
    return copy;
}

// ---- Directives ----

namespace {

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_flag(char c) {
    return c == '-' || c == '0' || c == '+' || c == ' ' || c == '\'' || c == '#';
}

// Largest number a width or precision keeps (more digits are read, not used).
constexpr int kNumberCap = 9999;

// Every digit is consumed, but accumulation stops once the value reaches kNumberCap. For "123456",
// 1234 is still below the cap, so it grows to 12345 and stays there, while p moves past all six
// digits.
const char *read_number(const char *p, int &out) {
    out = 0;
    for (; is_digit(*p); ++p) {
        if (out < kNumberCap) out = out * 10 + (*p - '0');
    }
    return p;
}

}  // namespace

bool read_directive(const char *p, Directive &out) noexcept {
    // out is reset first, so defaults (width -1 and so on) hold for any part that is absent. begin
    // is set even when the read fails.
    out = Directive{};
    out.begin = p++;
    // Flags may repeat in any order, and only '-' is recorded.
    for (; is_flag(*p); ++p) {
        if (*p == '-') out.left_adjust = true;
    }
    if (is_digit(*p)) p = read_number(p, out.width);
    // A '.' with no digits gives precision 0.
    if (*p == '.') p = read_number(p + 1, out.precision);
    if (*p == 'E' || *p == 'O' || *p == 'i') out.modifier = *p++;
    if (*p == '\0') return false;
    out.letter = *p++;
    // Only F takes a trailing digit, so "%F3" ends past the 3, while in "%S3" the 3 stays literal
    // text.
    if (out.letter == 'F' && is_digit(*p)) out.fraction_digit = *p++ - '0';
    out.end = p;
    return true;
}

bool directive_units(const Directive &d, int &lo, int &hi) noexcept {
    // range sets both bounds and answers true, so each case returns in one expression.
    auto range = [&](int a, int b) {
        lo = a;
        hi = b;
        return true;
    };
    const char m = d.modifier;
    switch (d.letter) {
        case 'C':
            // %C is the century; %EC the era name, which takes the whole date.
            return m == 'E' ? range(kUnitYear, kUnitFraction) : range(kUnitYear, kUnitYear);
        case 'Y':
        case 'y':
        case 'n':
        case 't': return range(kUnitYear, kUnitYear);
        case 'b':
        case 'B':
        case 'h':
        case 'm': return range(kUnitMonth, kUnitMonth);
        case 'd':
        case 'e': return range(kUnitDay, kUnitDay);
        case 'a':
        case 'A':
        case 'u':
        case 'D': return range(kUnitYear, kUnitDay);
        case 'w': return m == 'O' ? range(kUnitYear, kUnitDay) : range(kUnitYear, kUnitFraction);
        case 'H':
        case 'I':
        case 'p': return range(kUnitHour, kUnitHour);
        case 'M': return range(kUnitMinute, kUnitMinute);
        case 'S': return range(kUnitSecond, kUnitSecond);
        case 'R': return range(kUnitHour, kUnitMinute);
        case 'T': return range(kUnitHour, kUnitSecond);
        case 'F': {
            int digits = 2;
            if (d.fraction_digit >= 0) {
                digits = d.fraction_digit;
            } else if (d.precision >= 1 && d.precision <= 5) {
                digits = d.precision;
            }
            return range(kUnitSecond + digits, kUnitSecond + digits);
        }
        case 'c':
        case 'x':
        case 'X':
        case 'r':
        case 'j': return range(kUnitYear, kUnitFraction);
        case 'g':
            // %Eg is the era's second name; plain %g a century, outside the table.
            return m == 'E' && range(kUnitYear, kUnitFraction);
        default: return false;
    }
}

int qualifier_of_units(int lo, int hi, int leading) noexcept {
    // hi < 0 means no directive had units, since format_qualifier starts hi at -1.
    if (hi < 0) return 0;
    // lo above kUnitSecond means only fraction directives were met. The first value given is hi -
    // kUnitSecond, the fraction's digit count (3 for %F3 alone).
    if (lo > kUnitSecond) return Qualifier{hi - kUnitSecond, kUnitFraction, hi}.code();
    return leading == 0 ? Qualifier::of_datetime(lo, hi).code()
                        : Qualifier::of_interval(leading, lo, hi).code();
}

int format_qualifier(const char *format) noexcept {
    if (format == nullptr) return 0;
    // lo starts above every unit and hi below every unit, so the first directive with units sets
    // both.
    int lo = kUnitFraction5 + 1;
    int hi = -1;
    const int rc = walk_directives(format, [&](const Directive &d) {
        // An explicit F digit outside 1..5, such as %F0 or %F9, stops the walk, and that error
        // becomes the result. A precision outside 1..5 is not an error; directive_units falls back
        // to 2.
        if (d.letter == 'F' && d.fraction_digit >= 0 &&
            (d.fraction_digit < 1 || d.fraction_digit > 5)) {
            return to_int(DtStatus::kFractionCount);
        }
        int a = 0;
        int b = 0;
        // Directives without units ("%%", unknown letters, plain %g) leave the range as it is.
        if (directive_units(d, a, b)) {
            lo = a < lo ? a : lo;
            hi = b > hi ? b : hi;
        }
        return 0;
    });
    return rc != 0 ? rc : qualifier_of_units(lo, hi, 0);
}

// ---- The DBTIME form ----

DtStatus convert_dbtime_format(const char *format, FormatUse use, FormatText &out) noexcept {
    out.clear();
    std::size_t n = std::strlen(format);
    int era_style = 0;
    if (n >= 2) {
        const char a = format[n - 2];
        const char b = format[n - 1];
        // The two-character calendar suffix is dropped from n, so the loop never sees it. For
        // example, "%Y-%m-%dJ2" gives era_style 1 and is converted as "%Y-%m-%d".
        if ((a == 'C' || a == 'J') && b == '1') era_style = 2;
        if (a == 'J' && b == '2') era_style = 1;
        if (era_style != 0) n -= 2;
    }
    const bool writing = use == FormatUse::kWriting;
    bool ok = true;
    for (std::size_t i = 0; i < n && ok;) {
        if (format[i] != '%') {
            ok = out.append(format[i++]);
            continue;
        }
        ok = out.append('%');
        ++i;
        // Only the '-' flag is passed through; any other character after '%' is read as width
        // digits or as the letter.
        if (i < n && format[i] == '-') ok = ok && out.append(format[i++]);
        const std::size_t width_start = i;
        while (i < n && is_digit(format[i])) ok = ok && out.append(format[i++]);
        const bool has_width = i > width_start;
        // A '%' at the end, or after its width digits, has no letter.
        if (i == n) return DtStatus::kDirective;
        const char letter = format[i++];
        switch (letter) {
            case 'H':
            case 'I':
            case 'M':
            case 'R':
            case 'S':
            case 'T':
            case 'd':
            case 'm':
                // Two-digit units get "02" unless a width was written or a calendar suffix is
                // present. "%m" becomes "%02m", "%5m" stays, and under J2 "%m" stays "%m".
                if (!has_width && era_style == 0) ok = ok && out.append("02");
                ok = ok && out.append(letter);
                break;
            case 'F':
                ok = ok && out.append('F');
                // A bare F becomes F2. A digit that follows is copied later as ordinary text,
                // which read_directive then takes as F's digit.
                if (i >= n || !is_digit(format[i])) ok = ok && out.append('2');
                break;
            case 'Y':
            case 'y': {
                const bool four = letter == 'Y';
                if (era_style == 0) {
                    // Without a suffix, "%Y" becomes "%04Y" and "%y" becomes "%02y".
                    if (!has_width) ok = ok && out.append(four ? "04" : "02");
                    ok = ok && out.append(letter);
                    break;
                }
                // With a suffix the year is written as an era name followed by the year in the
                // era. For example, "%Y" under J2 becomes "%EC%04.4Ey" for writing and "%EC%Ey"
                // for reading.
                ok = ok && out.append(era_style == 1 ? "EC%" : "Eg%");
                if (writing) ok = ok && out.append(four ? "04.4" : "02.2");
                ok = ok && out.append("Ey");
                break;
            }
            default: ok = ok && out.append(letter);
        }
    }
    // Once ok is false the loop stops, and any failed append is reported as kNoMemory.
    return ok ? DtStatus::kOk : DtStatus::kNoMemory;
}

// ---- A format cut to a qualifier ----

namespace {

// This bounds how deep composite directives expand, so a locale format naming itself cannot
// recurse without end. Past this depth the directive is copied as written.
constexpr int kMaxExpansion = 4;

// The parts of composite directives: %D, %R, %T fixed, %c, %x, %X, %r the
// locale's formats.
const char *composite_parts(const Directive &d, gl_locale *loc) {
    // Modified forms such as %Ec are never expanded and are copied as written.
    if (d.modifier != 0) return nullptr;
    switch (d.letter) {
        case 'D': return "%m/%d/%y";
        case 'R': return "%H:%M";
        case 'T': return "%H:%M:%S";
        case 'c': return gl_get_ltime_fmts(loc, 0);
        case 'x': return gl_get_ltime_fmts(loc, 61);
        case 'X': return gl_get_ltime_fmts(loc, 62);
        case 'r': return gl_get_ltime_fmts(loc, 63);
        default: return nullptr;
    }
}

// Text up to each '%' is copied, a composite directive is replaced by its parts expanded in turn,
// and other directives are copied verbatim. For example, "%D %H" becomes "%m/%d/%y %H".
DtStatus expand_composites(const char *format, gl_locale *loc, int depth, FormatText &out) {
    for (const char *p = format; *p != '\0';) {
        const char *next = std::strchr(p, '%');
        if (next == nullptr) next = p + std::strlen(p);
        if (!out.append(p, static_cast<std::size_t>(next - p))) return DtStatus::kNoMemory;
        if (*next == '\0') break;
        Directive d;
        if (!read_directive(next, d)) return DtStatus::kDirective;
        const char *parts = composite_parts(d, loc);
        // When the locale gives no text (null parts), the directive is copied unchanged.
        if (parts != nullptr && depth < kMaxExpansion) {
            if (DtStatus s = expand_composites(parts, loc, depth + 1, out); s != DtStatus::kOk) {
                return s;
            }
        } else if (!out.append(d.begin, static_cast<std::size_t>(d.end - d.begin))) {
            return DtStatus::kNoMemory;
        }
        p = d.end;
    }
    return DtStatus::kOk;
}

}  // namespace

DtStatus cut_format(const char *format, const Qualifier &q, gl_locale *loc,
                    FormatText &out) noexcept {
    // The example HOUR TO MINUTE over "%Y-%m-%d %H:%M:%S" gives "%H:%M". "%H" is kept without its
    // leading space, ":%M" is kept with its colon, and the rest is dropped.
    out.clear();
    FormatText expanded;
    if (DtStatus s = expand_composites(format, loc, 0, expanded); s != DtStatus::kOk) return s;
    // Literal text is kept when it leads to a kept directive that is not the
    // first one kept; "%%" counts as literal text.
    const char *literal = expanded.c_str();
    bool any_kept = false;
    for (const char *p = expanded.c_str(); *p != '\0';) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Directive d;
        if (!read_directive(p, d)) return DtStatus::kDirective;
        p = d.end;
        // literal is not moved, so a "%%" stays part of the text leading to the next directive.
        if (d.letter == '%') continue;
        int lo = 0;
        int hi = 0;
        // A directive is kept only when its whole unit range lies inside q. Under a fraction-start
        // qualifier, any directive touching a whole unit is dropped, and directives without units
        // are never kept.
        const bool inside = directive_units(d, lo, hi) && lo >= q.start && hi <= q.end &&
                            !(q.fraction_start() && lo <= kUnitSecond);
        if (inside) {
            // The first kept directive starts at its '%'. Later ones bring the text since the
            // previous directive, whether that directive was kept or not.
            const char *from = any_kept ? literal : d.begin;
            if (!out.append(from, static_cast<std::size_t>(d.end - from))) return DtStatus::kNoMemory;
            any_kept = true;
        }
        // literal moves past every directive, so the text before a dropped directive goes with it.
        // Text after the last directive is never copied.
        literal = d.end;
    }
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
