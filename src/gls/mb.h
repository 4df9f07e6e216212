// Multibyte characters of a locale object: the character walk, the wide
// encoding and the class and case lookups that every operation of
// tarnwick/gls_mb.h is built on.
//
// Vocabulary:
//   character  1..4 bytes forming a key of CTYPE's character table; in a
//              single-byte locale (kLocSingleByte, or no character table at
//              all) every byte is one;
//   value      the character's bytes read as a big-endian number;
//   terminator shortest-key-length zero bytes (one wide 0);
//   walk       the strict walk: follow the table while the byte's flag says
//              that more bytes follow, then the key must end there.
// None of this allocates; the walk takes at most longest_key steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gls/cktable.h"
#include "gls/locale.h"
#include "tarnwick/gls_mb.h"

namespace tarnwick::gls::mb {

enum Code : int {
    kBadChar = GL_MB_E_BADCHAR,
    kNullString = GL_MB_E_NULLSTR,
    kNoMemory = GL_MB_E_NOMEM,
    kBadIndex = GL_MB_E_BADINDEX,
    kBadRange = GL_MB_E_BADRANGE,
    kIncomplete = GL_MB_E_INCOMPLETE,
    kBadLength = GL_MB_E_BADLEN,
    kPutFailed = GL_MB_E_PUTFAIL,
    kNoRoom = GL_MB_E_NOROOM,
    kEndOfInput = GL_MB_E_END,
    kMixedForms = GL_MB_E_MIXED,
};

inline constexpr unsigned kClassSpace = GL_CT_SPACE;
inline constexpr unsigned kClassCntrl = GL_CT_CNTRL;
inline constexpr unsigned kClassPrint = GL_CT_PRINT;
inline constexpr unsigned kClassBlank = GL_CT_BLANK;

// The object an operation works on: null stands for the default locale.
inline gl_locale &locale_of(gl_locale_t *loc) noexcept {
    return loc != nullptr ? *loc : *default_locale();
}
inline void fail(gl_locale &loc, int code) noexcept {
    loc.error = code;
}

// Checks a string with the length of the _zdx_ forms (-1 for terminated);
// stores the error in loc and answers false.
inline bool check_text(gl_locale &loc, const void *s, long len) noexcept {
    if (s == nullptr) {
        fail(loc, kNullString);
        return false;
    }
    if (len < -1) {
        fail(loc, kBadLength);
        return false;
    }
    return true;
}

// Checks a pair of strings with the lengths of the _zdx_ forms (-1 for
// terminated, both alike); stores the error in loc and answers false.
inline bool check_pair(gl_locale &loc, const void *a, long alen, const void *b,
                       long blen) noexcept {
    if (a == nullptr || b == nullptr) {
        fail(loc, kNullString);
        return false;
    }
    if (alen < -1 || blen < -1) {
        fail(loc, kBadLength);
        return false;
    }
    if ((alen == -1) != (blen == -1)) {
        fail(loc, kMixedForms);
        return false;
    }
    return true;
}

inline bool single_byte(const gl_locale &loc) noexcept {
    return (loc.flags & kLocSingleByte) != 0 || loc.ctype->chars == nullptr;
}
inline int shortest_char(const gl_locale &loc) noexcept {
    return loc.ctype->chars != nullptr ? loc.ctype->chars->shortest_key : 1;
}
inline int longest_char(const gl_locale &loc) noexcept {
    return loc.ctype->chars != nullptr ? loc.ctype->chars->longest_key : 1;
}

// Result of reading one character: length > 0, or -kBadChar / -kIncomplete.
// Single-byte locales must not call this (they read one byte).
inline int walk(const CkTable &t, const unsigned char *s, std::size_t n, gl_wchar_t &value,
                const unsigned char **item) noexcept {
    const CkNode *node = &t.root;
    gl_wchar_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = s[i];
        v = v << 8 | b;
        const unsigned f = node->flags[b];
        if ((f & kCkChild) != 0) {
            node = node->children[b];
            continue;
        }
        if ((f & kCkEnds) == 0) return -kBadChar;
        value = v;
        if (item != nullptr) *item = node->data + b * t.item_stride;
        return static_cast<int>(i + 1);
    }
    return -kIncomplete;
}

// One character of at most n bytes, in any locale.
inline int read_char(const gl_locale &loc, const unsigned char *s, std::size_t n,
                     gl_wchar_t &value) noexcept {
    if (n == 0) return -kIncomplete;
    if (single_byte(loc)) {
        value = s[0];
        return 1;
    }
    return walk(*loc.ctype->chars, s, n, value, nullptr);
}

// True when s starts with a terminator.
inline bool at_terminator(const gl_locale &loc, const unsigned char *s) noexcept {
    const int k = shortest_char(loc);
    for (int i = 0; i < k; ++i) {
        if (s[i] != 0) return false;
    }
    return true;
}

// Bytes a character of a terminated string at s may use: none at the
// terminator; with a one-byte terminator up to the next zero byte; else the
// longest character (a terminated string holds a whole character here).
inline std::size_t terminated_room(const gl_locale &loc, const unsigned char *s) noexcept {
    const int longest = longest_char(loc);
    if (shortest_char(loc) == 1) {
        std::size_t i = 0;
        while (i < static_cast<std::size_t>(longest) && s[i] != 0) ++i;
        return i;
    }
    return at_terminator(loc, s) ? 0 : static_cast<std::size_t>(longest);
}

// Bytes of the encoding of a value: 0 when it has none (above 255 in a
// single-byte locale, or a shortest character beyond 4 bytes).
inline int encoded_length(const gl_locale &loc, gl_wchar_t wc) noexcept {
    const int k = shortest_char(loc);
    if (single_byte(loc)) return wc > 0xFF ? 0 : k;
    int n = k;
    if (wc > 0xFFFFFF) {
        n = 4;
    } else if (wc > 0xFFFF) {
        n = k > 3 ? k : 3;
    } else if (wc > 0xFF) {
        n = k > 2 ? k : 2;
    }
    return n >= 1 && n <= 4 ? n : 0;
}
inline void encode(gl_wchar_t wc, int n, unsigned char *out) noexcept {
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(wc & 0xFF);
        wc >>= 8;
    }
}

// Class bits of a value (0 when it is no character).
inline unsigned class_of(const gl_locale &loc, gl_wchar_t wc) noexcept {
    if (single_byte(loc)) return wc > 0xFF ? 0 : loc.sb_class[wc];
    const int n = encoded_length(loc, wc);
    if (n == 0) return 0;
    unsigned char key[4];
    encode(wc, n, key);
    const unsigned char *item = find_key(*loc.ctype->chars, key, static_cast<std::size_t>(n));
    return item != nullptr ? item_u16(item) : 0;
}

// Upper (upper true) or lower case of a value: the pair's character, else
// the value itself.
inline gl_wchar_t case_of(const gl_locale &loc, gl_wchar_t wc, bool upper) noexcept {
    if (single_byte(loc)) {
        if (wc > 0xFF) return wc;
        return upper ? loc.sb_upper[wc] : loc.sb_lower[wc];
    }
    const CtypeData &ct = *loc.ctype;
    if (ct.case_table == nullptr) return wc;
    const int n = encoded_length(loc, wc);
    if (n == 0) return wc;
    unsigned char key[4];
    encode(wc, n, key);
    const unsigned char *item = find_key(*ct.case_table, key, static_cast<std::size_t>(n));
    if (item == nullptr) return wc;
    const unsigned index = item_u16(item);
    if (index == 0 || index > static_cast<unsigned>(ct.pair_count)) return wc;
    const gl_wchar_t to = upper ? ct.pairs[index].upper : ct.pairs[index].lower;
    return to != 0 ? to : wc;
}

// Mask of a class name (0 when unknown).
unsigned class_mask(const gl_locale &loc, const char *name) noexcept;

// A multibyte string being walked: counted (end set) or terminated.
struct MbText {
    const unsigned char *pos;
    const unsigned char *end;  // null: terminated

    bool done(const gl_locale &loc) const noexcept {
        return end != nullptr ? pos >= end : at_terminator(loc, pos);
    }
    std::size_t room(const gl_locale &loc) const noexcept {
        return end != nullptr ? static_cast<std::size_t>(end - pos) : terminated_room(loc, pos);
    }
    // Reads the character at pos and steps over it: its length, or
    // -kBadChar / -kIncomplete (pos unchanged). Not to be called when done.
    int next(const gl_locale &loc, gl_wchar_t &value) noexcept {
        if (single_byte(loc)) {
            value = *pos++;
            return 1;
        }
        const int n = walk(*loc.ctype->chars, pos, room(loc), value, nullptr);
        if (n > 0) pos += n;
        return n;
    }
};

inline MbText text_of(const char *s, long len) noexcept {
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    return MbText{p, len < 0 ? nullptr : p + len};
}

// Bytes before the terminator of a terminated string; -kBadChar or
// -kIncomplete when the bytes are no characters.
long terminated_bytes(const gl_locale &loc, const char *s) noexcept;

}  // namespace tarnwick::gls::mb
