// Reading and writing characters through byte functions and through the
// engine's replaceable stream functions (tarnwick/gls_mb.h). Input follows
// the character table one byte at a time, so nothing past the character is
// read.
#include <cstring>

#include "gls/mb.h"

namespace tarnwick::gls::mb {
namespace {

// Adapts stream_getc to the byte-reading callback form used by get_char.
int file_get(void *stream) noexcept {
    return stream_getc(static_cast<std::FILE *>(stream));
}
int file_put(int byte, void *stream) noexcept {
    const auto c = static_cast<unsigned char>(byte);
    // Returns the byte as 0..255 on success and -1 otherwise, so put_bytes treats only a negative
    // result as failure.
    return _gl_ext_fwrite(&c, 1, 1, static_cast<std::FILE *>(stream)) == 1 ? c : -1;
}

// Reads one character into buf (room for 4 bytes); its length, or -1 with
// the error. *count: the bytes read.
int get_char(gl_locale &loc, unsigned char *buf, gl_getbyte_t get, void *stream,
             int &count) noexcept {
    // Multibyte input follows the character table one node per byte. A child flag moves to the
    // next node and wins over the end flag, and an end flag without a child completes the
    // character. A byte with neither flag, or a fourth byte that still needs a child, is kBadChar.
    // count holds the bytes consumed even on failure.
    count = 0;
    if (single_byte(loc)) {
        const int c = get(stream);
        if (c < 0) {
            fail(loc, kEndOfInput);
            return -1;
        }
        buf[0] = static_cast<unsigned char>(c);
        count = 1;
        return 1;
    }
    const CkTable &t = *loc.ctype->chars;
    const CkNode *node = &t.root;
    for (int i = 0; i < 4; ++i) {
        const int c = get(stream);
        if (c < 0) {
            // Running out on the first byte is end of input, and running out later is an
            // incomplete character.
            fail(loc, i == 0 ? kEndOfInput : kIncomplete);
            return -1;
        }
        buf[i] = static_cast<unsigned char>(c);
        count = i + 1;
        const unsigned f = node->flags[buf[i]];
        if ((f & kCkChild) != 0) {
            node = node->children[buf[i]];
            continue;
        }
        if ((f & kCkEnds) == 0) break;
        return i + 1;
    }
    fail(loc, kBadChar);
    return -1;
}

int put_bytes(gl_locale &loc, const unsigned char *p, int n, gl_putbyte_t put, void *stream,
              int &count) noexcept {
    // count tracks the bytes written before the first failing one.
    count = 0;
    for (int i = 0; i < n; ++i) {
        if (put(p[i], stream) < 0) {
            fail(loc, kPutFailed);
            return -1;
        }
        count = i + 1;
    }
    return 0;
}

// Writes the character at s (at most n bytes; n < 0: the longest).
int put_char(gl_locale &loc, const char *s, int n, gl_putbyte_t put, void *stream,
             int &count) noexcept {
    count = 0;
    if (s == nullptr || put == nullptr) {
        fail(loc, kNullString);
        return -1;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const int k = shortest_char(loc);
    int len;
    // A terminator is written as k bytes when n is unlimited or at least k. Otherwise the
    // character length comes from read_char within the room.
    if ((n < 0 || n >= k) && at_terminator(loc, p)) {
        len = k;
    } else {
        const std::size_t room = n < 0 ? terminated_room(loc, p) : static_cast<std::size_t>(n);
        gl_wchar_t v;
        len = read_char(loc, p, room, v);
        if (len < 0) {
            fail(loc, -len);
            return -1;
        }
    }
    return put_bytes(loc, p, len, put, stream, count);
}

// The newline in the shortest character length.
int newline(const gl_locale &loc, unsigned char *out) noexcept {
    // out must hold k bytes. The newline sits in the last byte after k-1 zeros, so k = 2 gives {0,
    // '\n'}.
    const int k = shortest_char(loc);
    std::memset(out, 0, static_cast<std::size_t>(k));
    out[k - 1] = '\n';
    return k;
}

}  // namespace
}  // namespace tarnwick::gls::mb

using namespace tarnwick::gls::mb;

// buf needs room for 4 bytes. The result is 0 or -1, and *count receives the bytes read even when
// reading fails.
extern "C" int gl_getmb(gl_locale_t *loc, char *buf, gl_getbyte_t get, void *stream,
                        int *count) noexcept {
    gl_locale &l = locale_of(loc);
    int n = 0;
    if (buf == nullptr || get == nullptr) {
        fail(l, kNullString);
        if (count != nullptr) *count = 0;
        return -1;
    }
    const int r = get_char(l, reinterpret_cast<unsigned char *>(buf), get, stream, n);
    if (count != nullptr) *count = n;
    return r < 0 ? -1 : 0;
}

extern "C" int _zdx_gl_putmb(gl_locale_t *loc, const char *s, int n, gl_putbyte_t put, void *stream,
                             int *count) noexcept {
    int written = 0;
    const int r = put_char(locale_of(loc), s, n, put, stream, written);
    if (count != nullptr) *count = written;
    return r;
}

extern "C" int gl_putmb(gl_locale_t *loc, const char *s, gl_putbyte_t put, void *stream,
                        int *count) noexcept {
    return _zdx_gl_putmb(loc, s, -1, put, stream, count);
}

extern "C" int gl_full_fgetmb(gl_locale_t *loc, char *buf, FILE *stream) noexcept {
    int n;
    return gl_getmb(loc, buf, file_get, stream, &n);
}

extern "C" int gl_full_fgetwc(gl_locale_t *loc, gl_wchar_t *wc, FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    unsigned char buf[4];
    int count;
    const int n = get_char(l, buf, file_get, stream, count);
    if (n < 0) return -1;
    gl_wchar_t v = 0;
    // The bytes are packed high byte first, so 0xC3 0xA9 give 0xC3A9.
    for (int i = 0; i < n; ++i) v = v << 8 | buf[i];
    if (wc != nullptr) *wc = v;
    return 0;
}

extern "C" int gl_fputmb(gl_locale_t *loc, const char *s, FILE *stream) noexcept {
    int n;
    return put_char(locale_of(loc), s, -1, file_put, stream, n);
}

// A value that encoded_length gives 0 for cannot be written, and nothing is output.
extern "C" int gl_fputwc(gl_locale_t *loc, gl_wchar_t wc, FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    const int n = encoded_length(l, wc);
    if (n == 0) {
        fail(l, kBadChar);
        return -1;
    }
    unsigned char buf[4];
    encode(wc, n, buf);
    int count;
    return put_bytes(l, buf, n, file_put, stream, count);
}

// Each character's own bytes are written, and the terminator is not. A bad character stops the
// writing after the earlier characters have already been written.
extern "C" int gl_fputmbs(gl_locale_t *loc, const char *s, FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    MbText t = text_of(s, -1);
    while (!t.done(l)) {
        const unsigned char *from = t.pos;
        gl_wchar_t v;
        const int n = t.next(l, v);
        if (n < 0) {
            fail(l, -n);
            return -1;
        }
        int count;
        if (put_bytes(l, from, n, file_put, stream, count) < 0) return -1;
    }
    return 0;
}

extern "C" int gl_fputwcs(gl_locale_t *loc, const gl_wchar_t *ws, FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    if (ws == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    // The first failing character stops the loop, and earlier characters stay written.
    for (; *ws != 0; ++ws) {
        if (gl_fputwc(loc, *ws, stream) < 0) return -1;
    }
    return 0;
}

// Characters are read until a newline, which is kept, and then k zero bytes end the text. When a
// character does not fit with the terminator it is already read but not stored, and the result is
// null.
extern "C" char *gl_fgetmbs(gl_locale_t *loc, char *buf, int size, FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    if (buf == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    unsigned char nl[4];
    const int k = newline(l, nl);
    auto *out = reinterpret_cast<unsigned char *>(buf);
    long used = 0;
    for (;;) {
        unsigned char c[4];
        int count;
        const int n = get_char(l, c, file_get, stream, count);
        if (n < 0) {
            // Running out between or inside characters is reported as kEndOfInput, while a bad
            // character keeps its own error.
            if (l.error == kEndOfInput || l.error == kIncomplete) fail(l, kEndOfInput);
            return nullptr;
        }
        if (used + n + k > size) {
            fail(l, kNoRoom);
            return nullptr;
        }
        std::memcpy(out + used, c, static_cast<std::size_t>(n));
        used += n;
        // Only a character of exactly k bytes equal to the newline ends the line.
        if (n == k && std::memcmp(c, nl, static_cast<std::size_t>(k)) == 0) break;
    }
    std::memset(out + used, 0, static_cast<std::size_t>(k));
    return buf;
}

extern "C" gl_wchar_t *gl_fgetwcs(gl_locale_t *loc, gl_wchar_t *buf, int size,
                                  FILE *stream) noexcept {
    gl_locale &l = locale_of(loc);
    if (buf == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    long used = 0;
    for (;;) {
        gl_wchar_t wc;
        if (gl_full_fgetwc(loc, &wc, stream) < 0) {
            if (l.error == kIncomplete) fail(l, kEndOfInput);
            return nullptr;
        }
        // size counts wide elements, and 2 leaves room for this character and the terminator.
        if (used + 2 > size) {
            fail(l, kNoRoom);
            return nullptr;
        }
        buf[used++] = wc;
        // Packed high byte first, a {0, '\n'} newline also equals '\n'.
        if (wc == '\n') break;
    }
    buf[used] = 0;
    return buf;
}
