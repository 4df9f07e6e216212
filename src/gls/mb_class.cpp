// Classes, case, display width and trailing blanks of characters and strings
// (tarnwick/gls_mb.h). Single-byte locales index the byte tables of the
// object; others look characters up in the CTYPE tables.
#include <cmath>
#include <cstring>

#include "gls/mb.h"

namespace tarnwick::gls::mb {

namespace {

struct NamedClass {
    const char *name;
    unsigned mask;
};
constexpr NamedClass kNamedClasses[] = {
    {"upper", GL_CT_UPPER},   {"lower", GL_CT_LOWER}, {"alpha", GL_CT_ALPHA},
    {"digit", GL_CT_DIGIT},   {"space", GL_CT_SPACE}, {"cntrl", GL_CT_CNTRL},
    {"punct", GL_CT_PUNCT},   {"graph", GL_CT_GRAPH}, {"print", GL_CT_PRINT},
    {"xdigit", GL_CT_XDIGIT}, {"blank", GL_CT_BLANK}, {"alnum", GL_CT_ALNUM},
};

}  // namespace

// Fixed names are matched first, so a locale class with one of those names is never reached. A
// locale class maps to 2048 shifted left by its bit: bit 0 gives 2048 and bit 3 gives 16384. An
// unknown name gives 0.
unsigned class_mask(const gl_locale &loc, const char *name) noexcept {
    for (const NamedClass &c : kNamedClasses) {
        if (std::strcmp(c.name, name) == 0) return c.mask;
    }
    const CtypeData &ct = *loc.ctype;
    for (int i = 0; i < ct.class_count; ++i) {
        const LcClass &c = ct.classes[i];
        // A locale class whose bit lies outside 0..kLcMaxClassBit never matches, so the shift
        // stays within the allowed bits.
        if (c.bit >= 0 && c.bit <= kLcMaxClassBit && std::strcmp(c.name, name) == 0) {
            return 2048u << c.bit;
        }
    }
    return 0;
}

namespace {

// Class bits of the character at the start of t (room bytes at most):
// its length, or a negative code.
int char_class(const gl_locale &loc, const unsigned char *s, std::size_t room,
               unsigned &bits) noexcept {
    // With no bytes left the result is the negated kIncomplete, and nothing is read.
    if (room == 0) return -kIncomplete;
    if (single_byte(loc)) {
        // Single-byte locales take the bits straight from the byte table, and the length is always
        // 1.
        bits = loc.sb_class[s[0]];
        return 1;
    }
    gl_wchar_t v;
    const unsigned char *item = nullptr;
    // bits is set only when walk recognises a character, which is why callers start bits at 0.
    const int n = walk(*loc.ctype->chars, s, room, v, &item);
    if (n > 0) bits = item_u16(item);
    return n;
}

// The character at s (room bytes) converted to out; in length * 256 + out
// length, or -1.
int convert_char(gl_locale &loc, char *out, const char *s, long room, bool upper) noexcept {
    // The result packs both lengths as in * 256 + out. A 2-byte character whose case form takes 3
    // bytes gives 2*256+3 = 515, and the single-byte path always gives 0x101.
    if (out == nullptr || s == nullptr) {
        fail(loc, kNullString);
        return -1;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    auto *o = reinterpret_cast<unsigned char *>(out);
    if (single_byte(loc)) {
        if (room < 1) {
            fail(loc, kIncomplete);
            return -1;
        }
        o[0] = upper ? loc.sb_upper[p[0]] : loc.sb_lower[p[0]];
        return 0x101;
    }
    gl_wchar_t v;
    // A negative room is passed on as 0.
    const int n = read_char(loc, p, room < 0 ? 0 : static_cast<std::size_t>(room), v);
    if (n < 0) {
        fail(loc, -n);
        return -1;
    }
    const gl_wchar_t to = case_of(loc, v, upper);
    // When the case form equals the input, or encoded_length gives 0 for it, the input bytes are
    // copied unchanged. memmove is used so that out may overlap s.
    int m = to == v ? 0 : encoded_length(loc, to);
    if (m == 0) {
        std::memmove(o, p, static_cast<std::size_t>(n));
        m = n;
    } else {
        encode(to, m, o);
    }
    return n * 256 + m;
}

// Returns the bytes written, not counting the terminator, or -1. Every write first checks that k
// terminator bytes still fit after it. For example, with size 10 and a shortest character of 1
// byte, at most 9 bytes of text are kept.
int convert_string(gl_locale &loc, char *out, int size, const char *s, bool upper) noexcept {
    if (out == nullptr || s == nullptr) {
        fail(loc, kNullString);
        return -1;
    }
    const int k = shortest_char(loc);
    auto *o = reinterpret_cast<unsigned char *>(out);
    long written = 0;
    MbText t = text_of(s, -1);
    while (!t.done(loc)) {
        int n;
        gl_wchar_t to;
        if (single_byte(loc)) {
            n = 1;
            // The single-byte path converts through the table and then uses the shared room check
            // and encode below.
            to = upper ? loc.sb_upper[*t.pos] : loc.sb_lower[*t.pos];
            ++t.pos;
        } else {
            const unsigned char *from = t.pos;
            gl_wchar_t v;
            const int len = t.next(loc, v);
            if (len < 0) {
                fail(loc, kBadChar);
                return -1;
            }
            to = case_of(loc, v, upper);
            // An unchanged character keeps its source bytes and skips the shared encode through
            // continue.
            n = to == v ? 0 : encoded_length(loc, to);
            if (n == 0) {
                if (written + len + k > size) {
                    fail(loc, kNoRoom);
                    return -1;
                }
                std::memcpy(o + written, from, static_cast<std::size_t>(len));
                written += len;
                continue;
            }
        }
        if (written + n + k > size) {
            fail(loc, kNoRoom);
            return -1;
        }
        encode(to, n, o + written);
        written += n;
    }
    // This check also covers an empty input, where the loop never runs but the terminator must
    // still fit.
    if (written + k > size) {
        fail(loc, kNoRoom);
        return -1;
    }
    // The terminator is k zero bytes, the shortest character length.
    std::memset(o + written, 0, static_cast<std::size_t>(k));
    return static_cast<int>(written);
}

// out must hold as many elements as ws plus a terminator, and the result counts them without the
// terminator. out may be ws itself, because each element is read before the same index is written.
int convert_wide(gl_locale &loc, gl_wchar_t *out, const gl_wchar_t *ws, bool upper) noexcept {
    if (out == nullptr || ws == nullptr) {
        fail(loc, kNullString);
        return -1;
    }
    int i = 0;
    for (; ws[i] != 0; ++i) out[i] = case_of(loc, ws[i], upper);
    out[i] = 0;
    return i;
}

// ---- Width ----

unsigned full_width_mask(const gl_locale &loc) noexcept {
    // A locale without a "full_width" class gives 0 here, so every printable character then has
    // width 1.
    return class_mask(loc, "full_width");
}

// Width of a character of these class bits; -1 when it is not printable.
int width_of(unsigned bits, unsigned full_width) noexcept {
    // A character with no print bit is refused, and a full-width one counts as 2.
    if ((bits & kClassPrint) == 0) return -1;
    return (bits & full_width) != 0 ? 2 : 1;
}

// Sum of the widths of a multibyte string's characters: at most max of them
// (max < 0: no limit), and none starting at or after end (null: no end).
int mb_widths(gl_locale &loc, const char *s, long max, const char *end) noexcept {
    // As an example, "a", one full-width character and "b" sum to 1+2+1 = 4. Any character that is
    // not printable fails the whole call with kIncomplete.
    const unsigned fw = full_width_mask(loc);
    const auto *stop = reinterpret_cast<const unsigned char *>(end);
    MbText t = text_of(s, -1);
    int sum = 0;
    for (long count = 0; max < 0 || count < max; ++count) {
        // end is checked before the terminator, so an end inside the string stops the sum there.
        if (stop != nullptr && t.pos >= stop) break;
        if (t.done(loc)) break;
        std::size_t room = t.room(loc);
        // The room is clipped to end, so reading a character never goes past end.
        if (stop != nullptr && room > static_cast<std::size_t>(stop - t.pos)) {
            room = static_cast<std::size_t>(stop - t.pos);
        }
        unsigned bits = 0;
        const int n = char_class(loc, t.pos, room, bits);
        if (n < 0) {
            fail(loc, -n);
            return -1;
        }
        t.pos += n;
        const int w = width_of(bits, fw);
        if (w < 0) {
            fail(loc, kIncomplete);
            return -1;
        }
        sum += w;
    }
    return sum;
}

// Summing stops at the terminator, at max elements or at end, whichever comes first.
int wc_widths(gl_locale &loc, const gl_wchar_t *ws, long max, const gl_wchar_t *end) noexcept {
    const unsigned fw = full_width_mask(loc);
    int sum = 0;
    for (long i = 0; (max < 0 || i < max) && ws[i] != 0; ++i) {
        if (end != nullptr && ws + i >= end) break;
        const int w = width_of(class_of(loc, ws[i]), fw);
        if (w < 0) {
            fail(loc, kIncomplete);
            return -1;
        }
        sum += w;
    }
    return sum;
}

// ---- Trailing blanks ----

bool is_trailing_blank(unsigned bits, unsigned cls) noexcept {
    // A character counts as a trailing blank when it has a bit of cls and no control bit.
    return (bits & cls) != 0 && (bits & kClassCntrl) == 0;
}

// Walks a multibyte string (len -1: terminated): its characters and bytes
// without the trailing run of blanks, and where that run starts. False with
// the error on bytes that are no characters.
struct NtsScan {
    // Characters up to and including the last non-blank one.
    long chars;
    // Bytes up to and including the last non-blank character.
    long bytes;
    const unsigned char *run;  // start of the trailing run (or of the end)
    // Position just past the last character read, which is the terminator position for len -1.
    const unsigned char *end;
};

// Every non-blank character moves chars, bytes and run past itself, so after the loop they mark
// the end of the kept text. For "ab  " in a single-byte locale this gives chars 2, bytes 2, run at
// offset 2 and end at offset 4. For empty or all-blank text chars is 0 and run is the start.
bool scan_nts(gl_locale &loc, const char *s, long len, NtsScan &out) noexcept {
    if (!check_text(loc, s, len)) return false;
    MbText t = text_of(s, len);
    const auto *start = t.pos;
    long chars = 0;
    out = NtsScan{0, 0, start, start};
    while (!t.done(loc)) {
        unsigned bits = 0;
        const int n = char_class(loc, t.pos, t.room(loc), bits);
        if (n < 0) {
            fail(loc, -n);
            return false;
        }
        t.pos += n;
        ++chars;
        // The multibyte scan uses the blank class here, while wc_nts uses the space class.
        if (!is_trailing_blank(bits, kClassBlank)) {
            out.chars = chars;
            out.bytes = t.pos - start;
            out.run = t.pos;
        }
    }
    out.end = t.pos;
    return true;
}

// Returns the element count without the trailing run of space-class, non-control characters. n < 0
// reads up to the terminator.
long wc_nts(gl_locale &loc, const gl_wchar_t *ws, long n) noexcept {
    if (!check_text(loc, ws, n)) return -1;
    long kept = 0;
    for (long i = 0; n < 0 ? ws[i] != 0 : i < n; ++i) {
        if (!is_trailing_blank(class_of(loc, ws[i]), kClassSpace)) kept = i + 1;
    }
    return kept;
}

}  // namespace
}  // namespace tarnwick::gls::mb

using namespace tarnwick::gls::mb;

// ---- Classes ----------------------------------------------------------------------

extern "C" int gl_ctype(gl_locale_t *loc, const char *name) noexcept {
    gl_locale &l = locale_of(loc);
    // A null name records an error but returns 0, the same result as an unknown name.
    if (name == nullptr) {
        fail(l, kNullString);
        return 0;
    }
    return static_cast<int>(class_mask(l, name));
}

extern "C" int _gl_im_iswctype(gl_locale_t *loc, gl_wchar_t wc, int mask) noexcept {
    // Nonzero when the character has any bit of mask.
    return static_cast<int>(class_of(locale_of(loc), wc) & static_cast<unsigned>(mask));
}

extern "C" int _zdx_gl_im_ismctype(gl_locale_t *loc, const char *s, int n, int mask) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return 0;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    std::size_t room;
    // With n == -1 the terminator itself gets room 1 and so is classified. Any other negative n
    // gives room 0, which yields 0.
    if (n == -1) {
        room = at_terminator(l, p) ? 1 : terminated_room(l, p);
    } else {
        room = n < 0 ? 0 : static_cast<std::size_t>(n);
    }
    unsigned bits = 0;
    // Classification errors return 0 without recording an error.
    if (char_class(l, p, room, bits) < 0) return 0;
    return static_cast<int>(bits & static_cast<unsigned>(mask));
}

extern "C" int _gl_im_ismctype(gl_locale_t *loc, const char *s, int mask) noexcept {
    return _zdx_gl_im_ismctype(loc, s, -1, mask);
}

// ---- Case ----------------------------------------------------------------------------

extern "C" gl_wchar_t _gl_im_towupper(gl_locale_t *loc, gl_wchar_t wc) noexcept {
    return case_of(locale_of(loc), wc, true);
}
extern "C" gl_wchar_t _gl_im_towlower(gl_locale_t *loc, gl_wchar_t wc) noexcept {
    return case_of(locale_of(loc), wc, false);
}

namespace {
// For n == -1 the room is measured up to the terminator. A terminator itself becomes k zero bytes
// with the result k*257, the same in*256+out packing; k = 2 gives 514. Null pointers and explicit
// n go to convert_char, which reports them.
int tom(gl_locale_t *loc, char *out, const char *s, int n, bool upper) noexcept {
    gl_locale &l = locale_of(loc);
    if (s != nullptr && out != nullptr && n == -1) {
        const auto *p = reinterpret_cast<const unsigned char *>(s);
        if (at_terminator(l, p)) {
            const int k = shortest_char(l);
            std::memset(out, 0, static_cast<std::size_t>(k));
            return k * 257;
        }
        return convert_char(l, out, s, static_cast<long>(terminated_room(l, p)), upper);
    }
    return convert_char(l, out, s, n, upper);
}
}  // namespace

extern "C" int _gl_im_tomupper(gl_locale_t *loc, char *out, const char *s) noexcept {
    return tom(loc, out, s, -1, true);
}
extern "C" int _gl_im_tomlower(gl_locale_t *loc, char *out, const char *s) noexcept {
    return tom(loc, out, s, -1, false);
}
extern "C" int _zdx_gl_im_tomupper(gl_locale_t *loc, char *out, const char *s, int n) noexcept {
    return tom(loc, out, s, n, true);
}
extern "C" int _zdx_gl_im_tomlower(gl_locale_t *loc, char *out, const char *s, int n) noexcept {
    return tom(loc, out, s, n, false);
}

extern "C" int gl_tombsupper(gl_locale_t *loc, char *out, int size, const char *s) noexcept {
    return convert_string(locale_of(loc), out, size, s, true);
}
extern "C" int gl_tombslower(gl_locale_t *loc, char *out, int size, const char *s) noexcept {
    return convert_string(locale_of(loc), out, size, s, false);
}
extern "C" int gl_towcsupper(gl_locale_t *loc, gl_wchar_t *out, const gl_wchar_t *ws) noexcept {
    return convert_wide(locale_of(loc), out, ws, true);
}
extern "C" int gl_towcslower(gl_locale_t *loc, gl_wchar_t *out, const gl_wchar_t *ws) noexcept {
    return convert_wide(locale_of(loc), out, ws, false);
}

extern "C" int gl_case_conv_outbuflen(gl_locale_t *loc, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    // The input length is scaled by the locale's expansion factor and rounded up, so n 10 with
    // factor 1.5 gives 15. Results at or above the int limit are capped there.
    const double room = std::ceil(static_cast<double>(n) * l.ctype_expansion);
    return room >= 2147483647.0 ? 2147483647 : static_cast<int>(room);
}

// ---- Display width -----------------------------------------------------------------

extern "C" int gl_wcwidth(gl_locale_t *loc, gl_wchar_t wc) noexcept {
    gl_locale &l = locale_of(loc);
    // The terminator character has width 0 without a class lookup.
    if (wc == 0) return 0;
    const int w = width_of(class_of(l, wc), full_width_mask(l));
    // A non-printable character returns -1 with kIncomplete recorded.
    if (w < 0) fail(l, kIncomplete);
    return w;
}

extern "C" int gl_mbwidth(gl_locale_t *loc, const char *s) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    if (at_terminator(l, p)) return 0;
    unsigned bits = 0;
    const int n = char_class(l, p, terminated_room(l, p), bits);
    if (n < 0) {
        fail(l, -n);
        return -1;
    }
    const int w = width_of(bits, full_width_mask(l));
    if (w >= 0) return w;
    // A non-printable single-byte character counts as width 1. Only longer non-printable
    // characters fail.
    if (n == 1) return 1;
    fail(l, kIncomplete);
    return -1;
}

extern "C" int gl_wcswidth(gl_locale_t *loc, const gl_wchar_t *ws, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (ws == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    // A negative n is refused here, although wc_widths treats a negative max as no limit.
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    // The width covers at most n characters and stops earlier at the terminator.
    return wc_widths(l, ws, n, nullptr);
}

extern "C" int gl_mbswidth(gl_locale_t *loc, const char *s, int n) noexcept {
    gl_locale &l = locale_of(loc);
    if (s == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    if (n < 0) {
        fail(l, kBadIndex);
        return -1;
    }
    return mb_widths(l, s, n, nullptr);
}

extern "C" int gl_wcspwidth(gl_locale_t *loc, const gl_wchar_t *start,
                            const gl_wchar_t *end) noexcept {
    gl_locale &l = locale_of(loc);
    if (start == nullptr || end == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    // start equal to end is allowed and gives 0.
    if (start > end) {
        fail(l, kBadRange);
        return -1;
    }
    // With max -1, only end or the terminator stops the sum.
    return wc_widths(l, start, -1, end);
}

extern "C" int gl_mbspwidth(gl_locale_t *loc, const char *start, const char *end) noexcept {
    gl_locale &l = locale_of(loc);
    if (start == nullptr || end == nullptr) {
        fail(l, kNullString);
        return -1;
    }
    if (start > end) {
        fail(l, kBadRange);
        return -1;
    }
    return mb_widths(l, start, -1, end);
}

// ---- Trailing blanks ---------------------------------------------------------------

extern "C" int _zdx_gl_wcsntslen(gl_locale_t *loc, const gl_wchar_t *ws, int n) noexcept {
    return static_cast<int>(wc_nts(locale_of(loc), ws, n));
}
extern "C" int gl_wcsntslen(gl_locale_t *loc, const gl_wchar_t *ws) noexcept {
    return _zdx_gl_wcsntslen(loc, ws, -1);
}

extern "C" int _zdx_gl_mbsntslen(gl_locale_t *loc, const char *s, int n) noexcept {
    NtsScan scan;
    return scan_nts(locale_of(loc), s, n, scan) ? static_cast<int>(scan.chars) : -1;
}
extern "C" int gl_mbsntslen(gl_locale_t *loc, const char *s) noexcept {
    return _zdx_gl_mbsntslen(loc, s, -1);
}
extern "C" int _zdx_gl_mbsntsbytes(gl_locale_t *loc, const char *s, int n) noexcept {
    NtsScan scan;
    return scan_nts(locale_of(loc), s, n, scan) ? static_cast<int>(scan.bytes) : -1;
}
extern "C" int gl_mbsntsbytes(gl_locale_t *loc, const char *s) noexcept {
    return _zdx_gl_mbsntsbytes(loc, s, -1);
}

extern "C" char *gl_mbsp(gl_locale_t *loc, const char *s) noexcept {
    NtsScan scan;
    // Null means either a scan error or that there is no trailing blank run (run equals end).
    // Otherwise the result points at the first blank of the run.
    if (!scan_nts(locale_of(loc), s, -1, scan) || scan.run == scan.end) return nullptr;
    return const_cast<char *>(reinterpret_cast<const char *>(scan.run));
}

extern "C" char *gl_mbsntstrunc(gl_locale_t *loc, char *s) noexcept {
    gl_locale &l = locale_of(loc);
    NtsScan scan;
    if (!scan_nts(l, s, -1, scan)) return nullptr;
    // k zero bytes are written where the trailing run starts. With no run this lands on the
    // terminator, so the string keeps its length.
    std::memset(s + (scan.run - reinterpret_cast<const unsigned char *>(s)), 0,
                static_cast<std::size_t>(shortest_char(l)));
    return s;
}

extern "C" gl_wchar_t *gl_wcsntstrunc(gl_locale_t *loc, gl_wchar_t *ws) noexcept {
    const long kept = wc_nts(locale_of(loc), ws, -1);
    if (kept < 0) return nullptr;
    // kept is the length without trailing blanks, so the terminator goes right after the last kept
    // element.
    ws[kept] = 0;
    return ws;
}
