// Pieces shared by the number and money formatters and readers: output
// sinks for both string forms and a column counter, cursors over formats
// and texts, display widths, grouping, and the rendering of doubles into
// ASCII digits.
//
// Output model: a sink takes portable characters (ASCII values, written as
// the locale encodes them), locale strings (LcString: bytes for the
// multibyte form, the wide copy for the wide form) and single characters.
// A sink never writes past its room, which excludes the terminator; once a
// piece does not fit it stops writing and finish() reports the overflow.
// None of this allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gls/locale.h"
#include "gls/mb.h"
#include "gls/numfmt.h"

namespace tarnwick::gls::numfmt::detail {

// ---- Locale pieces ---------------------------------------------------------------

inline constexpr gl_wchar_t kWcPlus[] = {'+', 0};
inline constexpr gl_wchar_t kWcMinus[] = {'-', 0};
inline constexpr gl_wchar_t kWcDot[] = {'.', 0};
inline constexpr LcString kPlusText{"+\0\0\0", 1, kWcPlus, 1};
inline constexpr LcString kMinusText{"-\0\0\0", 1, kWcMinus, 1};
inline constexpr LcString kDotText{".\0\0\0", 1, kWcDot, 1};

inline const LcString &or_default(const LcString &s, const LcString &fallback) noexcept {
    return s.len_bytes != 0 ? s : fallback;
}

// ---- Display width -------------------------------------------------------------------

// Columns of characters: 2 for the locale's "full_width" class, else 1
// (characters that are not printable count 1 too, so that padding never
// fails on them). Building one looks the class up by name: do it only when
// a width is needed.
class Widths {
  public:
    explicit Widths(const gl_locale &loc) noexcept
        : loc_(loc), full_(mb::class_mask(loc, "full_width")) {}
    // Without lookup every character counts 1 (nothing is measured).
    Widths(const gl_locale &loc, bool lookup) noexcept
        : loc_(loc), full_(lookup ? mb::class_mask(loc, "full_width") : 0) {}
    int of(gl_wchar_t wc) const noexcept {
        if (full_ == 0) return 1;
        return (mb::class_of(loc_, wc) & full_) != 0 ? 2 : 1;
    }
    long of(const LcString &s) const noexcept {
        if (full_ == 0) return s.len_chars;
        long w = 0;
        for (std::uint32_t i = 0; i < s.len_chars; ++i) w += of(s.wc[i]);
        return w;
    }

  private:
    const gl_locale &loc_;
    unsigned full_;
};

// ---- Sinks ---------------------------------------------------------------------------

// Multibyte output. Portable characters are single bytes when the locale's
// shortest character is one byte, else encoded to that length.
class MbOut {
  public:
    // With terminate false the whole size is room and finish() is not
    // called.
    MbOut(const gl_locale &loc, char *out, int size, bool terminate = true) noexcept
        : loc_(loc), term_(mb::shortest_char(loc)) {
        begin_ = reinterpret_cast<unsigned char *>(out);
        p_ = begin_;
        const int reserve = terminate ? term_ : 0;
        if (out == nullptr || size < reserve || size < 0) {
            end_ = begin_;
            overflow_ = size != 0 || terminate;
            terminable_ = false;
        } else {
            end_ = begin_ + (size - reserve);
        }
    }
    bool overflow() const noexcept { return overflow_; }
    long count() const noexcept { return p_ - begin_; }

    void ascii(char c) noexcept {
        if (term_ != 1) {
            (void)wide(static_cast<unsigned char>(c));
            return;
        }
        if (p_ == end_) {
            overflow_ = true;
            return;
        }
        *p_++ = static_cast<unsigned char>(c);
    }
    void repeat(char c, long n) noexcept {
        if (n <= 0) return;
        if (term_ != 1) {
            for (long i = 0; i < n && !overflow_; ++i) ascii(c);
            return;
        }
        if (n > end_ - p_) {
            overflow_ = true;
            return;
        }
        std::memset(p_, c, static_cast<std::size_t>(n));
        p_ += n;
    }
    void ascii_run(const char *s, long n) noexcept {
        if (n <= 0) return;
        if (term_ != 1) {
            for (long i = 0; i < n && !overflow_; ++i) ascii(s[i]);
            return;
        }
        if (n > end_ - p_) {
            overflow_ = true;
            return;
        }
        std::memcpy(p_, s, static_cast<std::size_t>(n));
        p_ += n;
    }
    void text(const LcString &s) noexcept { bytes(s.mb, s.len_bytes); }
    // The bytes of whole characters.
    void bytes(const void *b, std::size_t n) noexcept {
        if (n == 0) return;
        if (static_cast<std::ptrdiff_t>(n) > end_ - p_) {
            overflow_ = true;
            return;
        }
        std::memcpy(p_, b, n);
        p_ += n;
    }
    // A character by value; false when the locale cannot encode it.
    [[nodiscard]] bool wide(gl_wchar_t wc) noexcept {
        const int n = mb::encoded_length(loc_, wc);
        if (n == 0) return false;
        if (n > end_ - p_) {
            overflow_ = true;
            return true;
        }
        mb::encode(wc, n, p_);
        p_ += n;
        return true;
    }
    // n copies of a character the locale can encode (the caller checked).
    void repeat_wide(gl_wchar_t wc, long n) noexcept {
        if (n <= 0) return;
        const int len = mb::encoded_length(loc_, wc);
        if (len == 0) return;
        if (n > (end_ - p_) / len) {
            overflow_ = true;
            return;
        }
        for (long i = 0; i < n; ++i) {
            mb::encode(wc, len, p_);
            p_ += len;
        }
    }
    // Room for n units written in place (portable characters as single
    // bytes: only when direct()), or null after marking the overflow.
    bool direct() const noexcept { return term_ == 1; }
    unsigned char *raw(std::size_t n) noexcept {
        if (static_cast<std::ptrdiff_t>(n) > end_ - p_) {
            overflow_ = true;
            return nullptr;
        }
        unsigned char *at = p_;
        p_ += n;
        return at;
    }
    static std::size_t units(const LcString &s) noexcept { return s.len_bytes; }
    static void put_at(unsigned char *p, const LcString &s) noexcept {
        if (s.len_bytes == 1) {
            *p = static_cast<unsigned char>(s.mb[0]);
        } else {
            std::memcpy(p, s.mb, s.len_bytes);
        }
    }
    // Writes the terminator and answers the count; -1 after an overflow,
    // with the output set to the empty string when it can hold one.
    long finish() noexcept {
        if (overflow_) {
            clear();
            return -1;
        }
        if (term_ == 1) {
            *p_ = 0;
        } else {
            std::memset(p_, 0, static_cast<std::size_t>(term_));
        }
        return count();
    }
    // Leaves the empty string (after any failure).
    void clear() noexcept {
        if (terminable_) std::memset(begin_, 0, static_cast<std::size_t>(term_));
    }

  private:
    const gl_locale &loc_;
    int term_;
    unsigned char *begin_;
    unsigned char *p_;
    unsigned char *end_;
    bool overflow_ = false;
    bool terminable_ = true;
};

// Wide output.
class WcOut {
  public:
    WcOut(const gl_locale &, gl_wchar_t *out, int size, bool terminate = true) noexcept {
        begin_ = out;
        p_ = out;
        const int reserve = terminate ? 1 : 0;
        if (out == nullptr || size < reserve || size < 0) {
            end_ = out;
            overflow_ = size != 0 || terminate;
            terminable_ = false;
        } else {
            end_ = out + (size - reserve);
        }
    }
    bool overflow() const noexcept { return overflow_; }
    long count() const noexcept { return p_ - begin_; }

    void ascii(char c) noexcept {
        if (p_ == end_) {
            overflow_ = true;
            return;
        }
        *p_++ = static_cast<unsigned char>(c);
    }
    void repeat(char c, long n) noexcept {
        if (n <= 0) return;
        if (n > end_ - p_) {
            overflow_ = true;
            return;
        }
        for (long i = 0; i < n; ++i) *p_++ = static_cast<unsigned char>(c);
    }
    void ascii_run(const char *s, long n) noexcept {
        if (n <= 0) return;
        if (n > end_ - p_) {
            overflow_ = true;
            return;
        }
        for (long i = 0; i < n; ++i) *p_++ = static_cast<unsigned char>(s[i]);
    }
    void text(const LcString &s) noexcept { chars(s.wc, s.len_chars); }
    void chars(const gl_wchar_t *s, std::size_t n) noexcept {
        if (n == 0) return;
        if (static_cast<std::ptrdiff_t>(n) > end_ - p_) {
            overflow_ = true;
            return;
        }
        std::memcpy(p_, s, n * sizeof(gl_wchar_t));
        p_ += n;
    }
    [[nodiscard]] bool wide(gl_wchar_t wc) noexcept {
        if (p_ == end_) {
            overflow_ = true;
            return true;
        }
        *p_++ = wc;
        return true;
    }
    void repeat_wide(gl_wchar_t wc, long n) noexcept {
        if (n <= 0) return;
        if (n > end_ - p_) {
            overflow_ = true;
            return;
        }
        for (long i = 0; i < n; ++i) *p_++ = wc;
    }
    bool direct() const noexcept { return true; }
    gl_wchar_t *raw(std::size_t n) noexcept {
        if (static_cast<std::ptrdiff_t>(n) > end_ - p_) {
            overflow_ = true;
            return nullptr;
        }
        gl_wchar_t *at = p_;
        p_ += n;
        return at;
    }
    static std::size_t units(const LcString &s) noexcept { return s.len_chars; }
    static void put_at(gl_wchar_t *p, const LcString &s) noexcept {
        for (std::uint32_t i = 0; i < s.len_chars; ++i) p[i] = s.wc[i];
    }
    long finish() noexcept {
        if (overflow_) {
            clear();
            return -1;
        }
        *p_ = 0;
        return count();
    }
    void clear() noexcept {
        if (terminable_) *begin_ = 0;
    }

  private:
    gl_wchar_t *begin_;
    gl_wchar_t *p_;
    gl_wchar_t *end_;
    bool overflow_ = false;
    bool terminable_ = true;
};

// Ends a run of a formatter over o with its code e: the count written, or
// -1 with the error in loc and the output left empty (kNoRoom when the
// text did not fit).
template <class Out>
int finish_run(gl_locale &loc, Out &o, int e) noexcept {
    long count = -1;
    if (e == 0) {
        count = o.finish();
        if (count < 0) e = kNoRoom;
    } else {
        o.clear();
    }
    if (e != 0) {
        loc.error = e;
        return -1;
    }
    return static_cast<int>(count);
}

// Counts the display columns of what it is given (the measuring pass of
// padded output).
class Columns {
  public:
    explicit Columns(const Widths &w) noexcept : w_(w) {}
    long total() const noexcept { return n_; }
    void ascii(char) noexcept { ++n_; }
    void repeat(char, long n) noexcept {
        if (n > 0) n_ += n;
    }
    void ascii_run(const char *, long n) noexcept {
        if (n > 0) n_ += n;
    }
    void text(const LcString &s) noexcept { n_ += w_.of(s); }
    [[nodiscard]] bool wide(gl_wchar_t wc) noexcept {
        n_ += w_.of(wc);
        return true;
    }
    void repeat_wide(gl_wchar_t wc, long n) noexcept {
        if (n > 0) n_ += n * w_.of(wc);
    }

  private:
    const Widths &w_;
    long n_ = 0;
};

// ---- Cursors -------------------------------------------------------------------------

// A terminated multibyte string walked by characters.
class MbCursor {
  public:
    using Char = char;
    MbCursor(const gl_locale &loc, const char *s) noexcept
        : loc_(&loc),
          p_(reinterpret_cast<const unsigned char *>(s)),
          bytes_(mb::single_byte(loc) && mb::shortest_char(loc) == 1) {}
    // The next character's length (its value in v): 0 at the terminator,
    // -1 (kBadChar) for bytes that are no character.
    int peek(gl_wchar_t &v) const noexcept {
        if (bytes_) {
            v = *p_;
            return v != 0 ? 1 : 0;
        }
        if (mb::at_terminator(*loc_, p_)) {
            v = 0;
            return 0;
        }
        const int n = mb::read_char(*loc_, p_, mb::terminated_room(*loc_, p_), v);
        return n > 0 ? n : -1;
    }
    void advance(int n) noexcept { p_ += n; }
    const unsigned char *pos() const noexcept { return p_; }
    void seek(const unsigned char *p) noexcept { p_ = p; }
    const char *address() const noexcept { return reinterpret_cast<const char *>(p_); }
    // Bytes before the next stop byte or the terminator when every byte is a
    // character of its own; 0 otherwise (walk by characters then).
    std::size_t run_before(unsigned char stop) const noexcept {
        if (!bytes_) return 0;
        const unsigned char *q = p_;
        while (*q != 0 && *q != stop) ++q;
        return static_cast<std::size_t>(q - p_);
    }

  private:
    const gl_locale *loc_;
    const unsigned char *p_;
    bool bytes_;  // every byte is a character, the terminator one byte
};

// A terminated wide string.
class WcCursor {
  public:
    using Char = gl_wchar_t;
    WcCursor(const gl_locale &, const gl_wchar_t *s) noexcept : p_(s) {}
    int peek(gl_wchar_t &v) const noexcept {
        v = *p_;
        return v != 0 ? 1 : 0;
    }
    void advance(int n) noexcept { p_ += n; }
    std::size_t run_before(unsigned char) const noexcept { return 0; }
    const gl_wchar_t *pos() const noexcept { return p_; }
    void seek(const gl_wchar_t *p) noexcept { p_ = p; }
    const gl_wchar_t *address() const noexcept { return p_; }

  private:
    const gl_wchar_t *p_;
};

// Copies the literal character at the cursor (n bytes, value v), and in
// a locale whose bytes are characters the whole run of literal bytes.
inline void copy_literal(MbOut &out, MbCursor &c, int n, gl_wchar_t) noexcept {
    const std::size_t run = c.run_before('%');
    const std::size_t k = run > 0 ? run : static_cast<std::size_t>(n);
    out.bytes(c.pos(), k);
    c.advance(static_cast<int>(k));
}
inline void copy_literal(WcOut &out, WcCursor &c, int n, gl_wchar_t v) noexcept {
    (void)out.wide(v);
    c.advance(n);
}

// ---- Directive text ------------------------------------------------------------------

inline constexpr int kBig = 0x7FFFFFFF;

constexpr bool is_digit(gl_wchar_t v) noexcept {
    return v >= '0' && v <= '9';
}
// n * 10 + the digit v, held at kBig.
constexpr int add_digit(int n, gl_wchar_t v) noexcept {
    const int d = static_cast<int>(v - '0');
    return n > (kBig - d) / 10 ? kBig : n * 10 + d;
}
// The code of a cursor that stopped inside a directive (peek answered n).
constexpr int stop_code(int n) noexcept {
    return n == 0 ? kIncomplete : kBadChar;
}

// True when the cursor's text starts with s (compared by characters); the
// cursor then stands after it. An empty s never matches.
template <class Cursor>
bool match_text(Cursor &c, const LcString &s) noexcept {
    if (s.len_chars == 0) return false;
    Cursor t = c;
    for (std::uint32_t i = 0; i < s.len_chars; ++i) {
        gl_wchar_t v;
        const int n = t.peek(v);
        if (n <= 0 || v != s.wc[i]) return false;
        t.advance(n);
    }
    c = t;
    return true;
}

// Skips characters of the "space" class.
template <class Cursor>
void skip_spaces(const gl_locale &loc, Cursor &c) noexcept {
    for (;;) {
        gl_wchar_t v;
        const int n = c.peek(v);
        if (n <= 0 || (mb::class_of(loc, v) & GL_CT_SPACE) == 0) return;
        c.advance(n);
    }
}

inline bool is_space(const gl_locale &loc, gl_wchar_t v) noexcept {
    return (mb::class_of(loc, v) & GL_CT_SPACE) != 0;
}

// ---- Grouping ------------------------------------------------------------------------

// Most integer digits any formatter groups: a double's 309, with room.
inline constexpr int kMaxIntDigits = 320;

// The group sizes of a grouping from the right: the last repeats, 0 repeats
// the previous, -1 or below ends grouping (size() is then kBig).
class GroupSizes {
  public:
    explicit GroupSizes(const LcGrouping &g) noexcept : g_(g) {
        if (g.count > 0 && g.sizes[0] > 0) size_ = g.sizes[0];
    }
    int size() const noexcept { return size_; }
    // Moves to the group after the current one.
    void next() noexcept {
        if (idx_ + 1 >= g_.count || size_ == kBig) return;
        const int n = g_.sizes[idx_ + 1];
        if (n < 0) {
            size_ = kBig;
        } else if (n > 0) {
            size_ = n;
            ++idx_;
        }
    }

  private:
    const LcGrouping &g_;
    int idx_ = 0;
    int size_ = kBig;
};

// Calls take(size) for every full group from the right while more digits
// remain than the current size; answers the digits left for the leftmost
// group.
template <class Take>
int walk_groups(const LcGrouping &g, int n, Take take) noexcept {
    GroupSizes sizes(g);
    while (n > sizes.size()) {
        take(sizes.size());
        n -= sizes.size();
        sizes.next();
    }
    return n;
}

// Separators n digits carry.
inline int separator_count(const LcGrouping &g, int n) noexcept {
    int k = 0;
    (void)walk_groups(g, n, [&](int) { ++k; });
    return k;
}

// Writes n ASCII digits, grouped with sep when g is not null. Sinks that
// write in place get short texts built from the right in one pass and
// copied at once.
template <class Sink>
void put_grouped(Sink &out, const char *digits, int n, const LcGrouping *g,
                 const LcString &sep) noexcept {
    if (g == nullptr || sep.len_chars == 0 || n <= 1 || n > kMaxIntDigits) {
        out.ascii_run(digits, n);
        return;
    }
    if constexpr (requires { out.raw(std::size_t{0}); }) {
        constexpr int kShort = 64;
        constexpr std::size_t kSepMax = 4;
        const std::size_t sep_units = Sink::units(sep);
        if (out.direct() && n <= kShort && sep_units <= kSepMax) {
            using Unit = std::remove_pointer_t<decltype(out.raw(0))>;
            Unit tmp[kShort * (1 + kSepMax)];
            Unit *const end = tmp + sizeof tmp / sizeof tmp[0];
            Unit *p = end;
            const char *d = digits + n;
            const int first = walk_groups(*g, n, [&](int size) {
                for (int i = 0; i < size; ++i) *--p = static_cast<unsigned char>(*--d);
                p -= sep_units;
                Sink::put_at(p, sep);
            });
            for (int i = 0; i < first; ++i) *--p = static_cast<unsigned char>(*--d);
            const auto len = static_cast<std::size_t>(end - p);
            if (Unit *dst = out.raw(len)) std::memcpy(dst, p, len * sizeof(Unit));
            return;
        }
    }
    int groups[kMaxIntDigits];
    int k = 0;
    const int first = walk_groups(*g, n, [&](int size) { groups[k++] = size; });
    out.ascii_run(digits, first);
    digits += first;
    while (k > 0) {
        out.text(sep);
        out.ascii_run(digits, groups[--k]);
        digits += groups[k];
    }
}

// Writes v in decimal, two digits at a time, ending at end (at least width
// digits, zero-filled); answers the start.
char *put_u64(char *end, std::uint64_t v, int width) noexcept;

// ---- Doubles -------------------------------------------------------------------------

// A non-negative finite double in C's f, e or g style, as ASCII:
// integer digits, fraction digits, then zeros that the precision asks
// for beyond what was rendered, then the exponent ("e+05"). Infinity and
// NaN are the text "inf" / "nan" in the integer part with special set.
struct FloatText {
    static constexpr int kSize = 1600;
    char buf[kSize];
    int int_len;
    int frac_len;     // fraction digits at buf + int_len
    long frac_zeros;  // zeros after them
    bool point;       // a decimal point follows the integer digits
    int exp_len;      // exponent text at buf + int_len + frac_len
    bool special;
};

// style: 'f', 'e' or 'g'; upper: "E" and "INF"/"NAN". precision < 0 means 6.
void render_double(double magnitude, char style, bool upper, int precision, bool alt,
                   FloatText &out) noexcept;

}  // namespace tarnwick::gls::numfmt::detail
