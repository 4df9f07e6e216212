// Cursors over the texts of the time formatter and parser: a terminated
// wide string, or a terminated multibyte string of the locale walked in
// place. Both hand out characters as wide values, so one template of the
// formatter or parser serves both forms without converting the text first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gls/mb.h"
#include "gls/time.h"

namespace tarnwick::gls::tm {

// Result of peek: the units of the next character (> 0), 0 at the
// terminator, or -1 for bytes that are no character.
struct WideCursor {
    const gl_wchar_t *pos;

    int peek(gl_wchar_t &c) const noexcept {
        c = *pos;
        return c != 0 ? 1 : 0;
    }
    void advance(int units) noexcept { pos += units; }
};

struct MbCursor {
    const gl_locale *loc;
    const unsigned char *pos;
    bool single;  // every byte is a character and a zero byte ends the text

    MbCursor(const gl_locale &l, const char *s) noexcept
        : loc(&l),
          pos(reinterpret_cast<const unsigned char *>(s)),
          single(mb::single_byte(l) && mb::shortest_char(l) == 1) {}

    int peek(gl_wchar_t &c) const noexcept {
        if (single) {
            c = *pos;
            return c != 0 ? 1 : 0;
        }
        if (mb::at_terminator(*loc, pos)) {
            c = 0;
            return 0;
        }
        if (mb::single_byte(*loc)) {
            c = *pos;
            return 1;
        }
        const std::size_t room = mb::terminated_room(*loc, pos);
        const int n = mb::walk(*loc->ctype->chars, pos, room, c, nullptr);
        return n > 0 ? n : -1;
    }
    void advance(int units) noexcept { pos += units; }
};

// ---- Bytes as characters ----

// Whether ASCII bytes of the locale's texts can be handled as bytes: true
// when every character's terminator is one byte; flags is then null when
// every byte is a character, else the character table's root flags, by
// which one_byte tells a byte that stands alone as a character.
inline bool byte_texts(const gl_locale &loc, const std::uint8_t *&flags) noexcept {
    if (mb::shortest_char(loc) != 1) return false;
    flags = mb::single_byte(loc) ? nullptr : loc.ctype->chars->root.flags;
    return true;
}
inline bool one_byte(const std::uint8_t *flags, unsigned char b) noexcept {
    return flags == nullptr || (flags[b] & (kCkChild | kCkEnds)) == kCkEnds;
}

// ---- Directives ----

inline constexpr int kMaxWidth = 1 << 20;  // widths and precisions are clamped here

struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool group = false;
    int width = -1;
    int precision = -1;
    gl_wchar_t mod = 0;  // 'E', 'O', 'i' or 0
    gl_wchar_t letter = 0;
    int fraction_digits = -1;  // the digit after F, or -1
};

inline bool is_digit(gl_wchar_t c) noexcept {
    return c >= '0' && c <= '9';
}

// Reads an unsigned decimal number (clamped to kMaxWidth).
template <class Cursor>
inline int read_count(Cursor &f) noexcept {
    int v = 0;
    gl_wchar_t c;
    while (f.peek(c) > 0 && is_digit(c)) {
        v = std::min(kMaxWidth, v * 10 + static_cast<int>(c - '0'));
        f.advance(1);
    }
    return v;
}

// Reads what follows "%": flags, width, precision, modifier, letter and the
// digit after F. 0 or a code (kNoFormat at the end of the format, kBadChar).
template <class Cursor>
inline int read_spec(const gl_locale &loc, Cursor &f, Spec &s) noexcept {
    gl_wchar_t c;
    int n;
    for (;;) {
        n = f.peek(c);
        if (n <= 0) break;
        if (c == '-') {
            s.left = true;
        } else if (c == '0') {
            if (!s.left) s.zero = true;  // a "0" after "-" is ignored
        } else if (c == '+') {
            s.plus = true;
        } else if (c == ' ') {
            s.space = true;
        } else if (c == '\'') {
            s.group = true;
        } else if (c != '#') {
            break;
        }
        f.advance(n);
    }
    if (n > 0 && is_digit(c)) s.width = read_count(f);
    n = f.peek(c);
    if (n > 0 && c == '.') {
        f.advance(n);
        s.precision = read_count(f);
        n = f.peek(c);
    }
    if (n > 0 && (c == 'E' || c == 'O' || c == 'i')) {
        f.advance(n);
        const bool skip = (c == 'E' && loc.era_count == 0) ||
                          (c == 'O' && loc.time->alt_digit_count == 0);
        if (!skip) s.mod = c;
        n = f.peek(c);
    }
    if (n < 0) return kBadChar;
    if (n == 0) return kNoFormat;
    s.letter = c;
    f.advance(n);
    if (c == 'F') {
        n = f.peek(c);
        if (n > 0 && c >= '0' && c <= '5') {
            s.fraction_digits = static_cast<int>(c - '0');
            f.advance(n);
        } else if (n > 0 && s.mod == 'i' && c >= '6' && c <= '9') {
            return kDirective;
        }
    }
    return 0;
}

// Nested formats of the fixed composite directives, plain and with
// alternative digits.
inline constexpr gl_wchar_t kFormatD[] = {'%', 'm', '/', '%', 'd', '/', '%', 'y', 0};
inline constexpr gl_wchar_t kFormatOD[] = {'%', 'O', 'm', '/', '%', 'O', 'd', '/', '%', 'O', 'y', 0};
inline constexpr gl_wchar_t kFormatR[] = {'%', 'H', ':', '%', 'M', 0};
inline constexpr gl_wchar_t kFormatOR[] = {'%', 'O', 'H', ':', '%', 'O', 'M', 0};
inline constexpr gl_wchar_t kFormatT[] = {'%', 'H', ':', '%', 'M', ':', '%', 'S', 0};
inline constexpr gl_wchar_t kFormatOT[] = {'%', 'O', 'H', ':', '%', 'O', 'M', ':', '%', 'O', 'S', 0};

// The nested format a composite directive stands for (c D r R T x X, with
// alternative digits for D R T), or null for another letter.
inline const gl_wchar_t *composite_format(const TimeData &t, gl_wchar_t letter, bool alt) noexcept {
    switch (letter) {
        case 'c':
            return t.formats[kDateTimeFormat].wc;
        case 'x':
            return t.formats[kDateFormat].wc;
        case 'X':
            return t.formats[kTimeFormat].wc;
        case 'r':
            return t.formats[kTime12Format].wc;
        case 'D':
            return alt ? kFormatOD : kFormatD;
        case 'R':
            return alt ? kFormatOR : kFormatR;
        case 'T':
            return alt ? kFormatOT : kFormatT;
        default:
            return nullptr;
    }
}

// The era format of %Ec, %Ex or %EX (the plain one when the locale has
// none), or null for another letter.
inline const gl_wchar_t *era_composite_format(const TimeData &t, gl_wchar_t letter) noexcept {
    int era = 0, plain = 0;
    switch (letter) {
        case 'c':
            era = kEraDateTimeFormat;
            plain = kDateTimeFormat;
            break;
        case 'x':
            era = kEraDateFormat;
            plain = kDateFormat;
            break;
        case 'X':
            era = kEraTimeFormat;
            plain = kTimeFormat;
            break;
        default:
            return nullptr;
    }
    return t.era_formats[era].len_chars > 0 ? t.era_formats[era].wc : t.formats[plain].wc;
}

}  // namespace tarnwick::gls::tm
