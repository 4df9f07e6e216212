// Characters and the conversions, lengths and traversal of multibyte
// strings (tarnwick/gls_mb.h). Walks follow mb.h; none of them allocates.
#include <cstring>

#include "gls/mb.h"

namespace tarnwick::gls::mb {

// In a single-byte locale with a one-byte terminator, every byte before the first zero is a
// character, so strlen gives the answer. Otherwise each character is walked until a terminator of
// shortest_char zero bytes.
long terminated_bytes(const gl_locale &loc, const char *s) noexcept {
    if (single_byte(loc) && shortest_char(loc) == 1) return static_cast<long>(std::strlen(s));
    MbText t = text_of(s, -1);
    gl_wchar_t v;
    while (!t.done(loc)) {
        const int n = t.next(loc, v);
        // The negative code is passed back as it is; callers negate it to store the error.
        if (n < 0) return n;
    }
    return t.pos - reinterpret_cast<const unsigned char *>(s);
}

namespace {

// mbtowc and mblen on at most n bytes (n < 0: none).
int read_one(gl_locale &loc, gl_wchar_t *wc, const char *s, long n) noexcept {
    // A negative n is treated as zero bytes, so read_char reports kIncomplete. As with mbtowc, the
    // null character returns 0 even though one or more bytes were read. Errors are stored as
    // positive codes and answered with -1.
    gl_wchar_t v = 0;
    const int r = read_char(loc, reinterpret_cast<const unsigned char *>(s),
                            n < 0 ? 0 : static_cast<std::size_t>(n), v);
    if (r < 0) {
        fail(loc, -r);
        return -1;
    }
    if (wc != nullptr) *wc = v;
    return v == 0 ? 0 : r;
}

long room_of(const gl_locale &loc, const char *s, int n) noexcept {
    // -1 selects the terminated form: the room is measured from the string itself, up to the next
    // zero byte or the longest character. Any other value is passed on as given.
    if (n == -1)
        return static_cast<long>(terminated_room(loc, reinterpret_cast<const unsigned char *>(s)));
    return n;
}

// Multibyte to wide; bytes: every byte is its own value.
int to_wide(gl_locale &loc, gl_wchar_t *out, const char *s, long len, int max,
            bool bytes) noexcept {
    // When out is null the call only counts and max is ignored. When out is set, at most max
    // values are written. The wide 0 is written only for terminated input when a slot is left, and
    // it is never counted.
    if (!check_text(loc, s, len)) return -1;
    if (out != nullptr && max < 0) {
        fail(loc, kBadIndex);
        return -1;
    }
    MbText t = text_of(s, len);
    int count = 0;
    for (;;) {
        // In byte mode a terminated string ends at a single zero byte, whatever the locale's
        // terminator length.
        const bool done = bytes && t.end == nullptr ? *t.pos == 0 : t.done(loc);
        if (done) {
            if (t.end == nullptr && out != nullptr && count < max) out[count] = 0;
            return count;
        }
        // A full buffer stops the conversion without an error. For example, "abc" with max 2
        // writes 'a' and 'b' and returns 2; with max 3 it returns 3 and writes no wide 0.
        if (out != nullptr && count >= max) return count;
        gl_wchar_t v;
        if (bytes) {
            v = *t.pos++;
        } else if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            return -1;
        }
        if (out != nullptr) out[count] = v;
        ++count;
    }
}

// Wide to multibyte; bytes: every value is one byte.
int to_multibyte(gl_locale &loc, char *out, const gl_wchar_t *ws, long count, int size,
                 bool bytes) noexcept {
    // Writes whole characters only. It stops before one that would pass size and returns the bytes
    // written so far. The terminator's shortest_char zero bytes (one byte in byte mode) are added
    // only for terminated input, only when all of them fit, and they are never counted.
    if (!check_text(loc, ws, count)) return -1;
    if (out != nullptr && size < 0) {
        fail(loc, kBadIndex);
        return -1;
    }
    auto *o = reinterpret_cast<unsigned char *>(out);
    long written = 0;
    for (long i = 0;; ++i) {
        if (count >= 0 ? i == count : ws[i] == 0) {
            const int k = bytes ? 1 : shortest_char(loc);
            // For example, {'h', 'i', 0} with size 2 in the default locale writes "hi", finds 2 +
            // 1 > 2, adds no NUL and returns 2.
            if (count < 0 && out != nullptr && written + k <= size) {
                std::memset(o + written, 0, static_cast<std::size_t>(k));
            }
            return static_cast<int>(written);
        }
        const gl_wchar_t wc = ws[i];
        // In byte mode any value above 255 has no encoding. Otherwise encoded_length decides, and
        // a result of 0 becomes kBadChar.
        const int n = bytes ? (wc > 0xFF ? 0 : 1) : encoded_length(loc, wc);
        if (n == 0) {
            fail(loc, kBadChar);
            return -1;
        }
        if (out != nullptr) {
            if (written + n > size) return static_cast<int>(written);
            encode(wc, n, o + written);
        }
        written += n;
    }
}

// Characters of a string (len -1: terminated); -1 with the walk's code.
int count_chars(gl_locale &loc, const char *s, long len) noexcept {
    if (!check_text(loc, s, len)) return -1;
    // In a single-byte locale, characters and bytes are counted alike.
    if (single_byte(loc)) {
        return static_cast<int>(len >= 0 ? len : static_cast<long>(std::strlen(s)));
    }
    MbText t = text_of(s, len);
    int count = 0;
    gl_wchar_t v;
    while (!t.done(loc)) {
        const int n = t.next(loc, v);
        if (n < 0) {
            // Unlike to_wide, this keeps the walk's own code, kBadChar or kIncomplete.
            fail(loc, -n);
            return -1;
        }
        ++count;
    }
    return count;
}

// Length of the character at s in a terminated string (the terminator
// counts as one of shortest length); -1 with kBadChar.
int char_here(gl_locale &loc, const unsigned char *s) noexcept {
    // The terminator counts as one character of shortest_char bytes, so stepping from it moves
    // past the string's end.
    if (at_terminator(loc, s)) return shortest_char(loc);
    gl_wchar_t v;
    const int n = read_char(loc, s, terminated_room(loc, s), v);
    if (n < 0) {
        fail(loc, kBadChar);
        return -1;
    }
    return n;
}

// Character i of a terminated string; the terminator when it ends first
// (*ended set), null on error.
const unsigned char *nth_char(gl_locale &loc, const char *s, int i, bool &ended) noexcept {
    // Stops early at the terminator, so an index past the end yields the terminator with ended
    // set. Index 0 of an empty string returns s with ended true.
    ended = false;
    if (s == nullptr) {
        fail(loc, kNullString);
        return nullptr;
    }
    if (i < 0) {
        fail(loc, kBadIndex);
        return nullptr;
    }
    MbText t = text_of(s, -1);
    gl_wchar_t v;
    for (int k = 0; k < i; ++k) {
        if (t.done(loc)) break;
        if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            return nullptr;
        }
    }
    ended = t.done(loc);
    return t.pos;
}

char *mutable_of(const unsigned char *p) noexcept {
    // The C interface returns char *, so positions found in const input are handed back as
    // mutable.
    return const_cast<char *>(reinterpret_cast<const char *>(p));
}

}  // namespace
}  // namespace tarnwick::gls::mb

using namespace tarnwick::gls::mb;

// ---- Character conversion ------------------------------------------------------

extern "C" int gl_full_mbtowc(gl_locale_t *loc, gl_wchar_t *wc, const char *s, int n) noexcept {
    gl_locale &l = locale_of(loc);
    // A null s answers 0 without touching the error code. n below 1 cannot hold a character and
    // reports kIncomplete.
    if (s == nullptr) return 0;
    if (n < 1) {
        fail(l, kIncomplete);
        return -1;
    }
    return read_one(l, wc, s, n);
}

extern "C" int _zdx_gl_full_mbtowc(gl_locale_t *loc, gl_wchar_t *wc, const char *s,
                                   int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) return 0;
    // Here n of -1 means a terminated s whose room is measured; other negative values reach
    // read_one as zero bytes.
    return read_one(l, wc, s, room_of(l, s, n));
}

extern "C" int gl_full_mblen(gl_locale_t *loc, const char *s, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) return 0;
    if (n < 1) {
        fail(l, kIncomplete);
        return -1;
    }
    return read_one(l, nullptr, s, n);
}

extern "C" int _zdx_gl_full_mblen(gl_locale_t *loc, const char *s, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) return 0;
    return read_one(l, nullptr, s, room_of(l, s, n));
}

extern "C" int gl_full_wctomb(gl_locale_t *loc, char *s, gl_wchar_t wc) noexcept {
    gl_locale &l = locale_of(loc);
    // No buffer size is given: s must hold the encoded length, which is at most 4 bytes.
    if (s == nullptr) return 0;
    const int n = encoded_length(l, wc);
    if (n == 0) {
        fail(l, kBadChar);
        return -1;
    }
    encode(wc, n, reinterpret_cast<unsigned char *>(s));
    return n;
}

extern "C" int gl_wclen(gl_locale_t *loc, gl_wchar_t wc) noexcept {
    gl_locale &l = locale_of(loc);
    const int n = encoded_length(l, wc);
    if (n == 0) {
        fail(l, kBadChar);
        return -1;
    }
    return n;
}

// ---- String conversion ----------------------------------------------------------

extern "C" int _gl_is_mbstowcs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int max) noexcept {
    // The is forms convert byte by byte and the im forms character by character; the _zdx_ forms
    // take an explicit length.
    return to_wide(locale_of(loc), out, s, -1, max, true);
}
extern "C" int _zdx_gl_is_mbfstowcfs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int len,
                                     int max) noexcept {
    return to_wide(locale_of(loc), out, s, len, max, true);
}
extern "C" int _gl_im_mbstowcs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int max) noexcept {
    return to_wide(locale_of(loc), out, s, -1, max, false);
}
extern "C" int _zdx_gl_im_mbfstowcfs(gl_locale_t *loc, gl_wchar_t *out, const char *s, int len,
                                     int max) noexcept {
    return to_wide(locale_of(loc), out, s, len, max, false);
}
extern "C" int _gl_is_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws,
                               int size) noexcept {
    return to_multibyte(locale_of(loc), out, ws, -1, size, true);
}
extern "C" int _zdx_gl_is_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws, int count,
                                   int size) noexcept {
    return to_multibyte(locale_of(loc), out, ws, count, size, true);
}
extern "C" int gl_full_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws,
                                int size) noexcept {
    return to_multibyte(locale_of(loc), out, ws, -1, size, false);
}
extern "C" int _zdx_gl_full_wcstombs(gl_locale_t *loc, char *out, const gl_wchar_t *ws, int count,
                                     int size) noexcept {
    return to_multibyte(locale_of(loc), out, ws, count, size, false);
}
extern "C" int gl_mbstowcslen(gl_locale_t *loc, const char *s) noexcept {
    // With out null, to_wide only counts the characters, without the terminator.
    return to_wide(locale_of(loc), nullptr, s, -1, 0, false);
}

// ---- Lengths ----------------------------------------------------------------------

extern "C" int gl_wcslen(gl_locale_t *loc, const gl_wchar_t *ws) noexcept {
    if (ws == nullptr) {
        fail(locale_of(loc), kNullString);
        return -1;
    }
    int n = 0;
    while (ws[n] != 0) ++n;
    return n;
}

extern "C" int gl_wcsbytes(gl_locale_t *loc, const gl_wchar_t *ws) noexcept {
    const int n = gl_wcslen(loc, ws);
    // Four bytes per wide value, terminator included: 3 characters give 16.
    return n < 0 ? -1 : (n + 1) * 4;
}

extern "C" int gl_mbsbytes_nt(gl_locale_t *loc, const char *s) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    // Counts the bytes before the terminator only. "abc" in the default locale gives 3, and
    // gl_mbsbytes adds the one-byte terminator to make 4.
    const long n = terminated_bytes(l, s);
    if (n < 0) {
        fail(l, static_cast<int>(-n));
        return -1;
    }
    return static_cast<int>(n);
}

extern "C" int gl_mbsbytes(gl_locale_t *loc, const char *s) noexcept {
    const int n = gl_mbsbytes_nt(loc, s);
    return n < 0 ? -1 : n + shortest_char(locale_of(loc));
}

extern "C" int _gl_im_mbslen(gl_locale_t *loc, const char *s) noexcept {
    return count_chars(locale_of(loc), s, -1);
}
extern "C" int _zdx_gl_im_mbfslen(gl_locale_t *loc, const char *s, int len) noexcept {
    return count_chars(locale_of(loc), s, len);
}

// ---- Traversal ----------------------------------------------------------------------

extern "C" char *gl_full_mbsnext(gl_locale_t *loc, const char *s) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    // At the terminator this returns the position just past it.
    const int n = char_here(l, p);
    return n < 0 ? nullptr : mutable_of(p + n);
}

extern "C" char *_zdx_gl_full_mbsnext(gl_locale_t *loc, const char *s, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    // -1 takes the terminated path. Any other negative n reads zero bytes and fails with
    // kIncomplete.
    if (n == -1) return gl_full_mbsnext(loc, s);
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    gl_wchar_t v;
    const int r = read_char(l, p, n < 0 ? 0 : static_cast<std::size_t>(n), v);
    if (r < 0) {
        fail(l, -r);
        return nullptr;
    }
    return mutable_of(p + r);
}

extern "C" char *gl_full_mbsprev(gl_locale_t *loc, const char *start, const char *pos) noexcept {
    gl_locale &l = locale_of(loc);
    if (start == nullptr || pos == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    if (pos <= start) {
        fail(l, kBadRange);
        return nullptr;
    }
    // Walks forward from start, remembering where the last character began before pos. Terminator
    // bytes inside the range count as one character of shortest_char bytes.
    const auto *p = reinterpret_cast<const unsigned char *>(start);
    const auto *stop = reinterpret_cast<const unsigned char *>(pos);
    const unsigned char *last = nullptr;
    const auto k = static_cast<std::size_t>(shortest_char(l));
    while (p < stop) {
        const auto avail = static_cast<std::size_t>(stop - p);
        int n;
        if (avail >= k && at_terminator(l, p)) {
            n = static_cast<int>(k);
        } else {
            gl_wchar_t v;
            n = read_char(l, p, avail, v);
            // A character that crosses pos ends the walk without an error, so the answer is the
            // last whole character before it. For "abc" with pos at start + 2, the walk records
            // 'a' and 'b' and returns start + 1.
            if (n == -kIncomplete) break;
            if (n < 0) {
                fail(l, kBadChar);
                return nullptr;
            }
        }
        last = p;
        p += n;
    }
    if (last == nullptr) {
        fail(l, kBadRange);
        return nullptr;
    }
    return mutable_of(last);
}

extern "C" char *gl_full_charoffset(gl_locale_t *loc, const char *start, const char *pos,
                                    int *len) noexcept {
    gl_locale &l = locale_of(loc);
    if (start == nullptr || pos == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    if (pos < start) {
        fail(l, kIncomplete);
        return nullptr;
    }
    // Finds the character whose bytes contain pos and stores its length in len. For "abc" with pos
    // at start + 1: at start, 1 + 0 is not past the target, so the walk steps; at start + 1, start
    // + 2 > start + 1, so it returns start + 1 with len 1.
    const auto *p = reinterpret_cast<const unsigned char *>(start);
    const auto *target = reinterpret_cast<const unsigned char *>(pos);
    for (;;) {
        // The test is taken before stepping, so a pos on the terminator returns the terminator
        // itself. Only a pos beyond the terminator gives kBadRange.
        const bool end = at_terminator(l, p);
        const int n = char_here(l, p);
        if (n < 0) return nullptr;
        if (p + n > target) {
            if (len != nullptr) *len = n;
            return mutable_of(p);
        }
        if (end) {
            fail(l, kBadRange);
            return nullptr;
        }
        p += n;
    }
}

extern "C" char *gl_full_getmbsi(gl_locale_t *loc, const char *s, int i) noexcept {
    bool ended;
    const unsigned char *p = nth_char(locale_of(loc), s, i, ended);
    // An index at or past the end gives null here, while gl_getmbsinull below returns the
    // terminator.
    return p == nullptr || ended ? nullptr : mutable_of(p);
}

extern "C" char *gl_getmbsinull(gl_locale_t *loc, const char *s, int i) noexcept {
    bool ended;
    const unsigned char *p = nth_char(locale_of(loc), s, i, ended);
    return p == nullptr ? nullptr : mutable_of(p);
}

// The tail moves in place (memmove), so no copy of it is needed.
extern "C" char *gl_mbcreplace(gl_locale_t *loc, char *dest, const char *c) noexcept {
    gl_locale &l = locale_of(loc);
    if (dest == nullptr || c == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    auto *d = reinterpret_cast<unsigned char *>(dest);
    const auto *from = reinterpret_cast<const unsigned char *>(c);
    // The terminator length k decides both the truncation and the bytes the tail carries with it.
    const int k = shortest_char(l);
    // An empty replacement truncates the string at dest.
    if (at_terminator(l, from)) {
        std::memset(d, 0, static_cast<std::size_t>(k));
        return dest;
    }
    gl_wchar_t v;
    const int new_len = read_char(l, from, terminated_room(l, from), v);
    if (new_len < 0) {
        fail(l, kBadChar);
        return nullptr;
    }
    int old_len = 0;
    // When dest is at the terminator, old_len stays 0 and the character is appended.
    if (!at_terminator(l, d)) {
        old_len = read_char(l, d, terminated_room(l, d), v);
        if (old_len < 0) {
            fail(l, kBadChar);
            return nullptr;
        }
    }
    // The tail is everything after the old character, up to but not including the terminator. For
    // dest "abc" replaced by "x": old_len 1, new_len 1 and tail 2, so 3 bytes (b, c, NUL) move and
    // 'x' is copied in front. Growth needs room after the terminator in dest's buffer.
    const long tail = terminated_bytes(l, dest + old_len);
    if (tail < 0) {
        fail(l, static_cast<int>(-tail));
        return nullptr;
    }
    // The two ranges overlap whenever the lengths differ, which is why memmove is used rather than
    // memcpy.
    std::memmove(d + new_len, d + old_len, static_cast<std::size_t>(tail + k));
    std::memcpy(d, from, static_cast<std::size_t>(new_len));
    return dest;
}

extern "C" char *gl_full_putmbsi(gl_locale_t *loc, char *s, int i, const char *c) noexcept {
    // Fails when the string ends before character i. Otherwise that character is replaced in
    // place.
    char *p = gl_full_getmbsi(loc, s, i);
    return p == nullptr ? nullptr : gl_mbcreplace(loc, p, c);
}

extern "C" char *gl_mbsterm(gl_locale_t *loc, char *s) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return nullptr;
    }
    // Writes the locale's terminator: shortest_char zero bytes, one in the default locale.
    std::memset(s, 0, static_cast<std::size_t>(shortest_char(l)));
    return s;
}

extern "C" int gl_ismbsterm(gl_locale_t *loc, const char *s) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        // A null string answers 0, the same as "not a terminator", but the error code is set.
        return 0;
    }
    return at_terminator(l, reinterpret_cast<const unsigned char *>(s)) ? 1 : 0;
}
