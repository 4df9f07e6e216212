// The string library on wide and multibyte strings (tarnwick/gls_mb.h).
// Multibyte searches compare characters by value and only at character
// starts, so a match never begins inside a character.
#include <cstring>

#include "gls/mb.h"

namespace tarnwick::gls::mb {
namespace {

// Runs the pair check with the one string as both operands, so single-string entry points go
// through the same validation as the two-string ones.
bool check_one(gl_locale &loc, const void *a, long alen) noexcept {
    return check_pair(loc, a, alen, a, alen);
}

// ---- Wide ----

long wide_len(const gl_wchar_t *s, long len) noexcept {
    // A non-negative len is taken as the character count; any negative len means count up to the 0
    // terminator, e.g. "abc" with len -1 gives 3.
    if (len >= 0) return len;
    long n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// Linear scan of the first len characters; with len 0 nothing matches, so wide_span stops at once
// when accepting and runs to the end when rejecting.
bool wide_has(const gl_wchar_t *set, long len, gl_wchar_t c) noexcept {
    for (long i = 0; i < len; ++i) {
        if (set[i] == c) return true;
    }
    return false;
}

// Characters of s at the start that are (accept) or are not in set.
long wide_span(const gl_wchar_t *s, long slen, const gl_wchar_t *set, long setlen,
               bool accept) noexcept {
    const long n = wide_len(s, slen);
    const long m = wide_len(set, setlen);
    long i = 0;
    while (i < n && wide_has(set, m, s[i]) == accept) ++i;
    return i;
}

const gl_wchar_t *wide_find(const gl_wchar_t *s, long slen, const gl_wchar_t *f,
                            long flen) noexcept {
    const long n = wide_len(s, slen);
    const long m = wide_len(f, flen);
    // Compares whole wide characters bytewise at each position while at least m characters remain;
    // an empty f (m 0) matches at s itself, and an f longer than s gives nullptr without any
    // comparison.
    for (long i = 0; i + m <= n; ++i) {
        if (std::memcmp(s + i, f, static_cast<std::size_t>(m) * sizeof *f) == 0) return s + i;
    }
    return nullptr;
}

// Appends (or copies, at dlen 0) at most n characters; the new length.
long wide_put(gl_wchar_t *d, long dlen, const gl_wchar_t *s, long slen, long n,
              bool terminate) noexcept {
    // dlen 0 makes dn 0, so the copy overwrites d from its start; dlen -1 measures the existing
    // terminated text and appends after it.
    const long dn = wide_len(d, dlen);
    long m = wide_len(s, slen);
    // A negative n means no limit; otherwise it caps the count, e.g. s "xyz" with n 2 copies "xy".
    if (n >= 0 && n < m) m = n;
    // memmove rather than memcpy keeps overlapping d and s correct. d needs room for dn + m
    // characters, plus one when terminating.
    std::memmove(d + dn, s, static_cast<std::size_t>(m) * sizeof *s);
    // Example: d "ab", s "xyz", n 2, terminate true leaves "abxy" terminated and returns 4.
    if (terminate) d[dn + m] = 0;
    return dn + m;
}

// Search results point into the caller's const input, but the C entry points return mutable
// pointers, as the standard string functions do.
gl_wchar_t *wmut(const gl_wchar_t *p) noexcept {
    return const_cast<gl_wchar_t *>(p);
}

// ---- Multibyte ----

// Bytes of a string (len -1: terminated, terminator excluded); -1 on error.
long mb_len(gl_locale &loc, const char *s, long len) noexcept {
    // An explicit length is taken as the byte count without decoding.
    if (len >= 0) return len;
    // terminated_bytes reports failure as a negated code, which is flipped back to a positive code
    // before it is recorded.
    const long n = terminated_bytes(loc, s);
    if (n < 0) {
        fail(loc, static_cast<int>(-n));
        return -1;
    }
    return n;
}

// Bytes of the first n characters of s (slen bytes); -1 on error.
long mb_prefix(gl_locale &loc, const char *s, long slen, long n) noexcept {
    MbText t = text_of(s, slen);
    gl_wchar_t v;
    // Stops after n characters or when the text ends, whichever comes first, so an n beyond the
    // character count gives the whole length. The answer is the byte offset reached, so the prefix
    // never ends inside a character.
    for (long i = 0; i < n && !t.done(loc); ++i) {
        const int r = t.next(loc, v);
        if (r < 0) {
            fail(loc, -r);
            return -1;
        }
    }
    return t.pos - reinterpret_cast<const unsigned char *>(s);
}

long mb_put(gl_locale &loc, char *d, long dlen, const char *s, long slen, long n,
            bool terminate) noexcept {
    // Both lengths are resolved before copying. A failure in either is already recorded by mb_len,
    // so only -1 is passed up.
    const long dn = mb_len(loc, d, dlen);
    if (dn < 0) return -1;
    const long sn = mb_len(loc, s, slen);
    if (sn < 0) return -1;
    // With n set, the copy is cut at a character boundary: n 0 copies no bytes, and an n beyond
    // the character count copies all sn.
    const long m = n < 0 ? sn : mb_prefix(loc, s, sn, n);
    if (m < 0) return -1;
    std::memmove(d + dn, s, static_cast<std::size_t>(m));
    // The terminator is shortest_char(loc) zero bytes rather than a single byte.
    if (terminate) std::memset(d + dn + m, 0, static_cast<std::size_t>(shortest_char(loc)));
    return dn + m;
}

// The value of the character at c (a terminated string); false on error.
bool char_value(gl_locale &loc, const char *c, gl_wchar_t &value) noexcept {
    const auto *p = reinterpret_cast<const unsigned char *>(c);
    // An empty string names character 0 without decoding.
    if (at_terminator(loc, p)) {
        value = 0;
        return true;
    }
    // read_char is bounded by terminated_room so it stops at the terminator. A negative count
    // records kBadChar, while a count of 0 returns false with nothing recorded.
    const int n = read_char(loc, p, terminated_room(loc, p), value);
    if (n < 0) fail(loc, kBadChar);
    return n > 0;
}

// True when the value occurs among the characters of set; -1 on error.
int mb_has(gl_locale &loc, const char *set, long setlen, gl_wchar_t value) noexcept {
    // The set is decoded afresh on each call, so mb_span decodes the whole set once per character
    // of s.
    MbText t = text_of(set, setlen);
    gl_wchar_t v;
    while (!t.done(loc)) {
        if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            return -1;
        }
        // Returns at the first equal value, so duplicates in set make no difference.
        if (v == value) return 1;
    }
    return 0;
}

// Bytes at the start of s whose characters are (accept) or are not in set;
// with stop_at set, the address of the first character that ends the span
// (null when the string ends first). -1 on error.
long mb_span(gl_locale &loc, const char *s, long slen, const char *set, long setlen, bool accept,
             const unsigned char **stop_at) noexcept {
    MbText t = text_of(s, slen);
    gl_wchar_t v;
    // Cleared first so that every return that meets no stopping character, the error return
    // included, leaves nullptr.
    if (stop_at != nullptr) *stop_at = nullptr;
    while (!t.done(loc)) {
        // Saved before next advances, so the span and the stop address point at the start of the
        // stopping character, not after it.
        const unsigned char *here = t.pos;
        if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            return -1;
        }
        const int in = mb_has(loc, set, setlen, v);
        if (in < 0) return -1;
        // Example: s "abc", set "b", accept false. "a" is not in set and the walk goes on; "b" is,
        // so the span is 1 byte (single-byte characters) and *stop_at points at "b".
        if ((in == 1) != accept) {
            if (stop_at != nullptr) *stop_at = here;
            return here - reinterpret_cast<const unsigned char *>(s);
        }
    }
    // With no stopping character the span covers every byte decoded.
    return t.pos - reinterpret_cast<const unsigned char *>(s);
}

// First (last: last) character of s with this value; the terminator for
// value 0 in a terminated string. *error set on failure.
const unsigned char *mb_chr(gl_locale &loc, const char *s, long slen, gl_wchar_t value, bool last,
                            bool &error) noexcept {
    // Cleared first; only a decoding failure sets it.
    error = false;
    MbText t = text_of(s, slen);
    const unsigned char *found = nullptr;
    gl_wchar_t v;
    while (!t.done(loc)) {
        const unsigned char *here = t.pos;
        if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            error = true;
            return nullptr;
        }
        if (v == value) {
            // With last the loop keeps running and each later match overwrites found, which leaves
            // the final one.
            found = here;
            if (!last) return found;
        }
    }
    // When the loop ends without returning and value is 0 in a terminated string, the answer is
    // where decoding stopped, the terminator. With an explicit length only a 0 character inside
    // the text is found.
    if (value == 0 && slen < 0) return t.pos;
    return found;
}

const unsigned char *mb_find(gl_locale &loc, const char *s, long slen, const char *f,
                             long flen) noexcept {
    // Both lengths are fixed up front, so the walk below runs over sn bytes even for terminated
    // input.
    const long sn = mb_len(loc, s, slen);
    const long fn = mb_len(loc, f, flen);
    if (sn < 0 || fn < 0) return nullptr;
    MbText t = text_of(s, sn);
    gl_wchar_t v;
    for (;;) {
        // Gives up once fewer than fn bytes remain from the current character start; with sn 5 and
        // fn 2 the last offset tried is 3.
        if (sn - (t.pos - reinterpret_cast<const unsigned char *>(s)) < fn) return nullptr;
        // Compares only at character starts reached by next, so a byte match that begins inside a
        // character is never returned; an fn of 0 matches at s at once.
        if (std::memcmp(t.pos, f, static_cast<std::size_t>(fn)) == 0) return t.pos;
        // Checked after the comparison so that the last character start is still tried.
        if (t.done(loc)) return nullptr;
        if (t.next(loc, v) < 0) {
            fail(loc, kBadChar);
            return nullptr;
        }
    }
}

// Turns an internal byte pointer into the char* the C API returns; nullptr stays nullptr.
char *cmut(const unsigned char *p) noexcept {
    return const_cast<char *>(reinterpret_cast<const char *>(p));
}

// Narrows internal long lengths to the int results of the C entry points.
int as_int(long n) noexcept {
    return static_cast<int>(n);
}

}  // namespace
}  // namespace tarnwick::gls::mb

using namespace tarnwick::gls::mb;

// ---- Wide, terminated ---------------------------------------------------------------------

extern "C" gl_wchar_t *gl_wcscat(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s) noexcept {
    // Both strings are terminated; answers d, or nullptr when the check fails.
    if (!check_pair(locale_of(loc), d, -1, s, -1)) return nullptr;
    // dlen -1 appends at d's terminator, and the result is terminated.
    wide_put(d, -1, s, -1, -1, true);
    return d;
}
extern "C" gl_wchar_t *gl_wcscpy(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s) noexcept {
    if (!check_pair(locale_of(loc), d, -1, s, -1)) return nullptr;
    // dlen 0 writes from d's start.
    wide_put(d, 0, s, -1, -1, true);
    return d;
}
// As its namesake: pads with 0 up to n, and writes no terminator when s has
// n characters or more.
extern "C" gl_wchar_t *gl_wcsncpy(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s,
                                  int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, -1, s, -1)) return nullptr;
    if (n < 0) {
        fail(l, kBadIndex);
        return nullptr;
    }
    // Copies min(n, length of s) characters with no terminator, then the loop pads with zeros up
    // to n. Example: s "ab" with n 4 writes a, b, 0, 0; with n 1 it writes only "a", unterminated.
    const long m = wide_put(d, 0, s, -1, n, false);
    for (long i = m; i < n; ++i) d[i] = 0;
    return d;
}
extern "C" gl_wchar_t *gl_wcsncat(gl_locale_t *loc, gl_wchar_t *d, const gl_wchar_t *s,
                                  int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, -1, s, -1)) return nullptr;
    if (n < 0) {
        fail(l, kBadIndex);
        return nullptr;
    }
    // Unlike the copy, this always terminates after at most n appended characters.
    wide_put(d, -1, s, -1, n, true);
    return d;
}
extern "C" gl_wchar_t *gl_wcschr(gl_locale_t *loc, const gl_wchar_t *s, gl_wchar_t c) noexcept {
    // The terminated forms pass -1 lengths to the length-taking entry points, which then treat
    // each string as terminated.
    return _zdx_gl_wcschr(loc, s, -1, c);
}
extern "C" gl_wchar_t *gl_wcsrchr(gl_locale_t *loc, const gl_wchar_t *s, gl_wchar_t c) noexcept {
    return _zdx_gl_wcsrchr(loc, s, -1, c);
}
extern "C" int gl_wcsspn(gl_locale_t *loc, const gl_wchar_t *s, const gl_wchar_t *a) noexcept {
    return _zdx_gl_wcsspn(loc, s, -1, a, -1);
}
extern "C" int gl_wcscspn(gl_locale_t *loc, const gl_wchar_t *s, const gl_wchar_t *r) noexcept {
    return _zdx_gl_wcscspn(loc, s, -1, r, -1);
}
extern "C" gl_wchar_t *gl_wcspbrk(gl_locale_t *loc, const gl_wchar_t *s,
                                  const gl_wchar_t *a) noexcept {
    return _zdx_gl_wcspbrk(loc, s, -1, a, -1);
}
extern "C" gl_wchar_t *gl_wcswcs(gl_locale_t *loc, const gl_wchar_t *s,
                                 const gl_wchar_t *f) noexcept {
    return _zdx_gl_wcswcs(loc, s, -1, f, -1);
}

// ---- Wide, with lengths --------------------------------------------------------------------

extern "C" int _zdx_gl_wcscat(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                              int slen) noexcept {
    if (!check_pair(locale_of(loc), d, dlen, s, slen)) return -1;
    // Only a terminated destination (dlen -1) gets a terminator. With an explicit dlen the text is
    // extended without one, and the answer is the new length.
    return as_int(wide_put(d, dlen, s, slen, -1, dlen == -1));
}
extern "C" int _zdx_gl_wcscpy(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                              int slen) noexcept {
    if (!check_pair(locale_of(loc), d, dlen, s, slen)) return -1;
    // Copies from d's start whatever dlen is; dlen only decides whether a terminator follows.
    return as_int(wide_put(d, 0, s, slen, -1, dlen == -1));
}
extern "C" int _zdx_gl_wcsncpy(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                               int slen, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    return as_int(wide_put(d, 0, s, slen, n, dlen == -1));
}
extern "C" int _zdx_gl_wcsncat(gl_locale_t *loc, gl_wchar_t *d, int dlen, const gl_wchar_t *s,
                               int slen, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    // n 0 answers d's current length and writes nothing, not even a terminator.
    if (n == 0) return as_int(wide_len(d, dlen));
    return as_int(wide_put(d, dlen, s, slen, n, dlen == -1));
}
extern "C" gl_wchar_t *_zdx_gl_wcschr(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                      gl_wchar_t c) noexcept {
    if (!check_one(locale_of(loc), s, slen)) return nullptr;
    const long n = wide_len(s, slen);
    for (long i = 0; i < n; ++i) {
        if (s[i] == c) return wmut(s + i);
    }
    // A search for 0 in a terminated string finds the terminator. With an explicit length, 0 only
    // matches a character inside the text.
    return c == 0 && slen == -1 ? wmut(s + n) : nullptr;
}
extern "C" gl_wchar_t *_zdx_gl_wcsrchr(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                       gl_wchar_t c) noexcept {
    if (!check_one(locale_of(loc), s, slen)) return nullptr;
    const long n = wide_len(s, slen);
    // Checked before the backward scan, which covers only indices below n and so never reaches the
    // terminator.
    if (c == 0 && slen == -1) return wmut(s + n);
    for (long i = n - 1; i >= 0; --i) {
        if (s[i] == c) return wmut(s + i);
    }
    return nullptr;
}
extern "C" int _zdx_gl_wcsspn(gl_locale_t *loc, const gl_wchar_t *s, int slen, const gl_wchar_t *a,
                              int alen) noexcept {
    if (!check_pair(locale_of(loc), s, slen, a, alen)) return -1;
    return as_int(wide_span(s, slen, a, alen, true));
}
extern "C" int _zdx_gl_wcscspn(gl_locale_t *loc, const gl_wchar_t *s, int slen, const gl_wchar_t *r,
                               int rlen) noexcept {
    if (!check_pair(locale_of(loc), s, slen, r, rlen)) return -1;
    return as_int(wide_span(s, slen, r, rlen, false));
}
extern "C" gl_wchar_t *_zdx_gl_wcspbrk(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                       const gl_wchar_t *a, int alen) noexcept {
    if (!check_pair(locale_of(loc), s, slen, a, alen)) return nullptr;
    // The span of characters outside a reaches the end exactly when no character of s is in a, and
    // that answers nullptr.
    const long i = wide_span(s, slen, a, alen, false);
    return i < wide_len(s, slen) ? wmut(s + i) : nullptr;
}
extern "C" gl_wchar_t *_zdx_gl_wcswcs(gl_locale_t *loc, const gl_wchar_t *s, int slen,
                                      const gl_wchar_t *f, int flen) noexcept {
    if (!check_pair(locale_of(loc), s, slen, f, flen)) return nullptr;
    // wmut keeps a nullptr from wide_find as nullptr.
    return wmut(wide_find(s, slen, f, flen));
}

// ---- Multibyte ---------------------------------------------------------------------------------

extern "C" int _zdx_gl_full_mbscat(gl_locale_t *loc, char *d, int dlen, const char *s,
                                   int slen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    // mb_put answers the new byte length, or -1 after recording the error.
    return as_int(mb_put(l, d, dlen, s, slen, -1, dlen == -1));
}
extern "C" int _zdx_gl_full_mbscpy(gl_locale_t *loc, char *d, int dlen, const char *s,
                                   int slen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    return as_int(mb_put(l, d, 0, s, slen, -1, dlen == -1));
}
extern "C" int _zdx_gl_mbsncpy(gl_locale_t *loc, char *d, int dlen, const char *s, int slen,
                               int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    return as_int(mb_put(l, d, 0, s, slen, n, dlen == -1));
}
extern "C" int _zdx_gl_mbsncat(gl_locale_t *loc, char *d, int dlen, const char *s, int slen,
                               int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, d, dlen, s, slen)) return -1;
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    // n 0 answers d's byte length without writing. That length is itself -1 when measuring d
    // fails.
    if (n == 0) return as_int(mb_len(l, d, dlen));
    return as_int(mb_put(l, d, dlen, s, slen, n, dlen == -1));
}
extern "C" char *_zdx_gl_full_mbschr(gl_locale_t *loc, const char *s, int slen,
                                     const char *c) noexcept {
    gl_locale &l = locale_of(loc);
    gl_wchar_t v;
    // c is a terminated multibyte string, and only its first character is searched for. An empty c
    // searches for value 0, which finds s's terminator when s is terminated.
    if (!check_one(l, s, slen) || !check_one(l, c, -1) || !char_value(l, c, v)) return nullptr;
    bool error;
    return cmut(mb_chr(l, s, slen, v, false, error));
}
extern "C" char *_zdx_gl_full_mbsrchr(gl_locale_t *loc, const char *s, int slen,
                                      const char *c) noexcept {
    gl_locale &l = locale_of(loc);
    gl_wchar_t v;
    if (!check_one(l, s, slen) || !check_one(l, c, -1) || !char_value(l, c, v)) return nullptr;
    bool error;
    // last true keeps the final match rather than the first.
    return cmut(mb_chr(l, s, slen, v, true, error));
}
extern "C" int _zdx_gl_full_mbsspn(gl_locale_t *loc, const char *s, int slen, const char *a,
                                   int alen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, s, slen, a, alen)) return -1;
    return as_int(mb_span(l, s, slen, a, alen, true, nullptr));
}
extern "C" int _zdx_gl_full_mbscspn(gl_locale_t *loc, const char *s, int slen, const char *r,
                                    int rlen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, s, slen, r, rlen)) return -1;
    return as_int(mb_span(l, s, slen, r, rlen, false, nullptr));
}
extern "C" char *_zdx_gl_full_mbspbrk(gl_locale_t *loc, const char *s, int slen, const char *a,
                                      int alen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, s, slen, a, alen)) return nullptr;
    const unsigned char *stop = nullptr;
    // stop is the answer. It stays nullptr when no character of s is in a and when decoding fails.
    mb_span(l, s, slen, a, alen, false, &stop);
    return cmut(stop);
}
extern "C" char *_zdx_gl_full_mbsmbs(gl_locale_t *loc, const char *s, int slen, const char *f,
                                     int flen) noexcept {
    gl_locale &l = locale_of(loc);
    if (!check_pair(l, s, slen, f, flen)) return nullptr;
    // Both strings are checked before the search; an empty f answers s itself.
    return cmut(mb_find(l, s, slen, f, flen));
}

extern "C" char *gl_full_mbscat(gl_locale_t *loc, char *d, const char *s) noexcept {
    // A negative result from the length-taking form becomes nullptr; otherwise the answer is d.
    return _zdx_gl_full_mbscat(loc, d, -1, s, -1) < 0 ? nullptr : d;
}
extern "C" char *gl_full_mbscpy(gl_locale_t *loc, char *d, const char *s) noexcept {
    return _zdx_gl_full_mbscpy(loc, d, -1, s, -1) < 0 ? nullptr : d;
}
// At most n characters, then the terminator (no padding).
extern "C" char *gl_mbsncpy(gl_locale_t *loc, char *d, const char *s, int n) noexcept {
    return _zdx_gl_mbsncpy(loc, d, -1, s, -1, n) < 0 ? nullptr : d;
}
extern "C" char *gl_mbsncat(gl_locale_t *loc, char *d, const char *s, int n) noexcept {
    // n 0 leaves d untouched and answers d when its length can be measured.
    return _zdx_gl_mbsncat(loc, d, -1, s, -1, n) < 0 ? nullptr : d;
}
extern "C" char *gl_full_mbschr(gl_locale_t *loc, const char *s, const char *c) noexcept {
    return _zdx_gl_full_mbschr(loc, s, -1, c);
}
extern "C" char *gl_full_mbsrchr(gl_locale_t *loc, const char *s, const char *c) noexcept {
    return _zdx_gl_full_mbsrchr(loc, s, -1, c);
}
extern "C" int gl_full_mbsspn(gl_locale_t *loc, const char *s, const char *a) noexcept {
    return _zdx_gl_full_mbsspn(loc, s, -1, a, -1);
}
extern "C" int gl_full_mbscspn(gl_locale_t *loc, const char *s, const char *r) noexcept {
    return _zdx_gl_full_mbscspn(loc, s, -1, r, -1);
}
extern "C" char *gl_full_mbspbrk(gl_locale_t *loc, const char *s, const char *a) noexcept {
    return _zdx_gl_full_mbspbrk(loc, s, -1, a, -1);
}
extern "C" char *gl_full_mbsmbs(gl_locale_t *loc, const char *s, const char *f) noexcept {
    return _zdx_gl_full_mbsmbs(loc, s, -1, f, -1);
}
