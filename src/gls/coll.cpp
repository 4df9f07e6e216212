// Table-mode collation: the pass procedure over lazily read units, the
// comparison variants and sort keys.
//
// Comparison of terminated text starts at the entry, without a frame: where
// the first differing bytes (past a common start of plain bytes) are units
// with first-pass keys that differ, those decide once both rests are known
// to hold only characters (order_by_first_bytes, order_after_common_start;
// short rests checked side by side a block at a time). Other pairs, in
// layers from the cheapest: the common
// start of the two strings is skipped on bytes (skip_common_prefix: found
// byte by byte or a word at a time, then backed up to a position no
// collating element spans); when the first characters past it weigh
// differently the first pass is decided there (plain_first). Otherwise, with
// every pass forward, each pass reads units straight from the bytes again
// (compare_byte_passes, compare_mb_passes), plain bytes by a table of keys
// derived at load; else a forward first pass reads units straight from the
// sources (compare_forward), keeping them for the other passes. Anything
// unusual (an expansion, a character without a row, bytes that are no
// character) starts over in the general machinery, where a string is read
// once into units (code, row) that the passes pull as they go. A pass
// decided early stops reading there; the rest of a multibyte string is still
// checked, to report bytes that are no character as the conversion would,
// sixteen bytes at a time where those are bytes below 0x80 and pairs of
// two bytes known to be characters. A backward pass needs the whole string
// first. Keys of such text with every pass forward are written pass by
// pass straight from the bytes (key_by_passes).
//
// Invariants relied on (checked by the COLLATE reader): every row of the row
// table and of every element is at most highest_row; every expansion
// reference indexes the expansion list. So a weight lookup needs no check.
#include <algorithm>
#include <bit>
#include <type_traits>
#include <cstring>

#include "gls/coll.h"
#include "gls/mb.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick::gls::coll {
namespace {

constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
constexpr unsigned kValueMask = 0x3FFF;

// Collation features from the flags that loading derives (features_of
// computes them from the data).
unsigned loaded_features(const gl_locale &loc) noexcept {
    return loc.flags & kAllFeatures;
}

struct Unit {
    gl_wchar_t code;
    std::uint32_t row;  // kNoRow: the character has no row
};

// Units with local room for kLocalUnits; grows through the engine's
// allocator.
class UnitBuffer {
  public:
    UnitBuffer() noexcept : data_(local_) {}
    ~UnitBuffer() {
        if (data_ != local_) release(data_);
    }
    UnitBuffer(const UnitBuffer &) = delete;
    UnitBuffer &operator=(const UnitBuffer &) = delete;

    [[nodiscard, gnu::always_inline]] bool push(Unit u) noexcept {
        if (size_ == capacity_ && !grow()) return false;
        data_[size_++] = u;
        return true;
    }
    const Unit &operator[](std::size_t i) const noexcept { return data_[i]; }
    std::size_t size() const noexcept { return size_; }

  private:
    [[gnu::noinline]] bool grow() noexcept {
        const std::size_t capacity = capacity_ * 2;
        auto *p = static_cast<Unit *>(alloc(capacity * sizeof(Unit)));
        if (p == nullptr) return false;
        std::memcpy(p, data_, size_ * sizeof(Unit));
        if (data_ != local_) release(data_);
        data_ = p;
        capacity_ = capacity;
        return true;
    }

    Unit local_[kLocalUnits];
    Unit *data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kLocalUnits;
};

// What every reader of one locale's collation needs.
struct Context {
    const gl_locale &loc;
    const CollateData &c;
    const CkTable &rows;  // the default locale's when COLLATE has none (code order)
    bool single_byte;
    std::size_t stride;  // rows per pass

    explicit Context(const gl_locale &l) noexcept
        : loc(l),
          c(*l.collate),
          rows(l.collate->rows != nullptr ? *l.collate->rows : *default_locale()->collate->rows),
          single_byte(mb::single_byte(l)),
          stride(static_cast<std::size_t>(l.collate->highest_row) + 1) {}
    // True when every byte below 0x80 is a character of one byte (known at
    // load): such text needs the character table only at bytes with the
    // high bit set.
    bool ascii_is_one_byte() const noexcept { return !single_byte && loc.ctype->ascii_one_byte; }
    const std::uint16_t *pass_weights(int pass) const noexcept {
        return c.weights + static_cast<std::size_t>(pass) * stride;
    }
    std::uint32_t row_of_byte(unsigned b) const noexcept {
        return item_u16(root_item(rows, static_cast<unsigned char>(b)));
    }
    // Row of the character of two bytes b, b1 (kNoRow when it has none).
    std::uint32_t row_of_pair(unsigned b, unsigned b1) const noexcept {
        if ((rows.root.flags[b] & kCkChild) == 0) return kNoRow;
        const CkNode &node = *rows.root.children[b];
        return (node.flags[b1] & kCkEnds) != 0 ? item_u16(node.data + b1 * rows.item_stride)
                                               : kNoRow;
    }
    // False when the character at p (multibyte text, not at its end) is
    // known to occur inside no element past the element's first character:
    // one of a byte, or of two bytes, outside the sets derived at load.
    bool may_be_inner(const unsigned char *p, const unsigned char *end) const noexcept {
        const unsigned b = p[0];
        const CkNode &chars = loc.ctype->chars->root;
        if (b < 0x80 || chars.flags[b] == kCkEnds) return (c.element_inner[b >> 6] >> (b & 63) & 1) != 0;
        if ((chars.flags[b] & kCkChild) == 0 || (end != nullptr ? end - p < 2 : p[1] == 0)) return true;
        const unsigned b1 = p[1];
        if (chars.children[b]->flags[b1] != kCkEnds) return true;
        const gl_wchar_t v = b << 8 | b1;
        return (c.element_inner_high[v >> 6 & 15] >> (v & 63) & 1) != 0;
    }
    // The key in pairs (a pass's pair_keys) of the character of two bytes at
    // p (multibyte text, not at its end), when the pair table holds it and
    // the character table reads the two bytes as one character; else
    // kCollKeyUnusual.
    [[gnu::always_inline]] std::uint32_t pair_key(const std::uint32_t *pairs, const unsigned char *p,
                                                  const unsigned char *end) const noexcept {
        const unsigned lead = p[0] - 0xC0u;
        if (lead >= kCollPairLeads || (end != nullptr && end - p < 2)) return kCollKeyUnusual;
        // (A terminated string's zero byte is no second byte.)
        const unsigned second = p[1] - 0x80u;
        if (second >= 64) return kCollKeyUnusual;
        const std::uint32_t key = pairs[lead * 64 + second];
        if (key == kCollKeyUnusual) return key;
        const CkNode &chars = loc.ctype->chars->root;
        if ((chars.flags[p[0]] & kCkChild) == 0 || chars.children[p[0]]->flags[p[1]] != kCkEnds) {
            return kCollKeyUnusual;
        }
        return key;
    }
    // Row of a wide value: single-byte locales index the root; others look
    // up the value's encoding.
    std::uint32_t row_of_code(gl_wchar_t wc) const noexcept {
        if (single_byte) return wc > 0xFF ? kNoRow : row_of_byte(wc);
        const int n = mb::encoded_length(loc, wc);
        if (n == 0) return kNoRow;
        unsigned char key[4];
        mb::encode(wc, n, key);
        const unsigned char *item = find_key(rows, key, static_cast<std::size_t>(n));
        return item != nullptr ? item_u16(item) : kNoRow;
    }
};

// Index of the first byte (in memory order) of a word loaded from memory
// whose bit 7 is set in marks (only bits 7 of bytes set, at least one).
inline unsigned first_marked_byte(std::uint64_t marks) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<unsigned>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<unsigned>(std::countl_zero(marks)) / 8;
    }
}

// The first byte of [p, q) with bit 7 set, else q; the bytes from lo (at or
// before p) to q are readable, so the last word may start before p.
inline const unsigned char *first_high(const unsigned char *lo, const unsigned char *p,
                                       const unsigned char *q) noexcept {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t word;
    while (q - p >= 8) {
        std::memcpy(&word, p, 8);
        if ((word & kHigh) != 0) return p + first_marked_byte(word & kHigh);
        p += 8;
    }
    if (p == q) return q;
    if constexpr (std::endian::native == std::endian::little) {
        if (q - lo >= 8) {
            // The word ending at q, without its bytes before p.
            std::memcpy(&word, q - 8, 8);
            const auto before = static_cast<unsigned>(8 - (q - p));
            const std::uint64_t marks = word & (kHigh << (8 * before));
            return marks != 0 ? q - 8 + first_marked_byte(marks) : q;
        }
    }
    while (p < q && *p < 0x80) ++p;
    return p;
}

// Bytes from p to the end of its page (4 KB pages or larger): reads of
// terminated text past its zero byte stay inside this room, so they cannot
// fault where the string's own bytes do not.
inline std::size_t page_room(const unsigned char *p) noexcept {
    return 4096 - (reinterpret_cast<std::uintptr_t>(p) & 4095);
}

// How many leading bytes of terminated s are neither zero nor from 0x80 on,
// read eight at a time while a word does not cross a page: at or before
// the first byte that is (the caller goes on byte by byte). Bytes past the
// terminator may be read, never used; no read leaves the pages holding the
// string's own bytes.
__attribute__((no_sanitize_address)) inline std::size_t zero_or_high(
    const unsigned char *s) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    } else {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const std::size_t room = page_room(s);
        std::size_t i = 0;
        while (i + 8 <= room) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            // A borrow only leaves a zero byte, so the first byte marked
            // is the first zero or high byte.
            const std::uint64_t stop = ((w - kOnes) & ~w & kHigh) | (w & kHigh);
            if (stop != 0) return i + first_marked_byte(stop);
            i += 8;
        }
        return i;
    }
}

#if defined(__SSE2__)
// Blocks of 16 bytes of terminated text against the pairs lead C2..DF,
// second 80..BF that the character table reads as one character
// (pair_chars; leads below C2 + full_pair_leads by the lead alone).
class PairBlocks {
  public:
    struct Block {
        unsigned ends;  // zero bytes
        unsigned lead;  // leads C2..DF
        unsigned bad;   // up to the first zero byte: bytes from 0x80 on out of place
        unsigned odd;   // up to it: leads not known full, whose pairs are to be looked up
    };

    // As signed bytes, leads C2..DF are -62..-33 and second bytes 80..BF
    // are -128..-65, so each range is one or two signed comparisons.
    // (Unchecked by the address sanitizer like their callers, which read
    // past terminators within the page: writes into such a caller's frame
    // must be unchecked too, or they meet marks other calls left there.)
    __attribute__((no_sanitize_address)) explicit PairBlocks(const CtypeData &t) noexcept
        : pairs_(t.pair_chars),
          below_leads_(byte(0xC1)),
          above_leads_(byte(0xE0)),
          above_full_(byte(0xC2 + t.full_pair_leads)),
          above_seconds_(byte(0xC0)) {}

    // The block at s (16 readable bytes), after a block whose last byte was
    // a lead when carry is 1.
    [[gnu::always_inline]] __attribute__((no_sanitize_address)) Block at(
        const unsigned char *s, unsigned carry) const noexcept {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        Block k;
        k.ends = bits(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
        // The bytes up to the zero byte, which must not follow a lead (all
        // 16 when there is none).
        const unsigned upto = (k.ends ^ (k.ends - 1)) & 0xFFFFu;
        const __m128i from_lead = _mm_cmpgt_epi8(v, below_leads_);
        k.lead = bits(_mm_and_si128(from_lead, _mm_cmplt_epi8(v, above_leads_)));
        const unsigned second = bits(_mm_cmplt_epi8(v, above_seconds_));
        const unsigned out_of_place =
            (bits(v) & ~(k.lead | second)) | (second ^ ((k.lead << 1 | carry) & 0xFFFFu));
        k.bad = out_of_place & upto;
        const unsigned full = bits(_mm_and_si128(from_lead, _mm_cmplt_epi8(v, above_full_)));
        k.odd = k.lead & ~full & upto;
        return k;
    }
    // Nonzero unless the block at s (16 readable bytes, the first of a
    // text) ends inside it and holds before its zero byte only bytes below
    // 0x80 and pairs whose lead is full: leads not known full count as out
    // of place, and so does a block without a zero byte (bit 16).
    [[gnu::always_inline]] __attribute__((no_sanitize_address)) unsigned short_bad(
        const unsigned char *s) const noexcept {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const unsigned ends = bits(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
        const unsigned second = bits(_mm_cmplt_epi8(v, above_seconds_));
        const unsigned full = bits(
            _mm_and_si128(_mm_cmpgt_epi8(v, below_leads_), _mm_cmplt_epi8(v, above_full_)));
        const unsigned out_of_place = (bits(v) & ~(second | full)) | (second ^ full << 1);
        return (out_of_place | 0x10000u) & (ends ^ (ends - 1));
    }
    // True when each lead of odd in the block at s starts a pair that is a
    // character (a lead's second byte is the string's own, in the next
    // block at the last position).
    bool odd_pairs_ok(const unsigned char *s, unsigned odd) const noexcept {
        for (; odd != 0; odd &= odd - 1) {
            const auto i = static_cast<unsigned>(std::countr_zero(odd));
            if ((pairs_[s[i] - 0xC0] >> (s[i + 1] & 63) & 1) == 0) return false;
        }
        return true;
    }

  private:
    static __m128i byte(unsigned b) noexcept { return _mm_set1_epi8(static_cast<char>(b)); }
    static unsigned bits(__m128i m) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

    const std::uint64_t *pairs_;
    __m128i below_leads_;
    __m128i above_leads_;
    __m128i above_full_;
    __m128i above_seconds_;
};
#endif

// True when every byte of terminated s before its zero byte is below 0x80
// or one of a pair lead C2..DF, second 80..BF that the character table
// reads as one character: where bytes below 0x80 are characters, s holds
// only characters. False when not so, or not known (near the end of a
// page, or no vector unit: the caller walks). Reads 16 bytes at a time,
// never past the page holding the string's own bytes.
__attribute__((no_sanitize_address)) inline bool pairs_only(const unsigned char *s,
                                                            const CtypeData &t) noexcept {
#if defined(__SSE2__)
    const PairBlocks blocks(t);
    unsigned carry = 0;  // the last block ended with a lead byte
    for (;;) {
        if (page_room(s) < 16) return false;
        const PairBlocks::Block k = blocks.at(s, carry);
        if (k.bad != 0 || !blocks.odd_pairs_ok(s, k.odd)) return false;
        if (k.ends != 0) return true;
        carry = k.lead >> 15;
        s += 16;
    }
#else
    (void)s;
    (void)t;
    return false;
#endif
}

// True when terminated a and b both end inside their first 16 bytes and
// hold there only bytes below 0x80 and pairs whose lead is one of the full
// leads (so pairs_only() holds for both). False when not so or not known
// (the caller asks pairs_only()).
__attribute__((no_sanitize_address)) inline bool short_rests_plain(const unsigned char *a,
                                                                   const unsigned char *b,
                                                                   const CtypeData &t) noexcept {
#if defined(__SSE2__)
    if (page_room(a) < 16 || page_room(b) < 16) return false;
    const PairBlocks blocks(t);
    return (blocks.short_bad(a) | blocks.short_bad(b)) == 0;
#else
    (void)a;
    (void)b;
    (void)t;
    return false;
#endif
}

// pairs_only() of both a and b.
inline bool pairs_only(const unsigned char *a, const unsigned char *b,
                       const CtypeData &t) noexcept {
    return short_rests_plain(a, b, t) || (pairs_only(a, t) && pairs_only(b, t));
}

// ---- Sources: characters of one input -------------------------------------------------
// next() answers 1 with a unit (the character's own row), 0 at the end, or
// -code on bytes that are no character. check_rest() walks what is left.

class SingleByteSource {
  public:
    SingleByteSource(const Context &x, const char *s, long len) noexcept
        : x_(&x),
          p_(reinterpret_cast<const unsigned char *>(s)),
          end_(len < 0 ? nullptr : p_ + len) {}
    int next(Unit &u) noexcept {
        if (end_ != nullptr ? p_ >= end_ : *p_ == 0) return 0;
        const unsigned b = *p_++;
        u = Unit{b, x_->row_of_byte(b)};
        return 1;
    }
    int check_rest() noexcept { return 0; }

  private:
    const Context *x_;
    const unsigned char *p_;
    const unsigned char *end_;
};

// Multibyte text: characters of one byte (a root key of the character
// table that continues no longer key) take the short way; others walk the
// table.
class MultibyteSource {
  public:
    MultibyteSource(const Context &x, const char *s, long len) noexcept
        : x_(&x),
          p_(reinterpret_cast<const unsigned char *>(s)),
          end_(len < 0 ? nullptr : p_ + len),
          chars_(x.loc.ctype->chars),
          one_byte_end_(chars_->shortest_key == 1) {}
    int next(Unit &u) noexcept {
        if (at_end()) return 0;
        const unsigned b = *p_;
        if (chars_->root.flags[b] == kCkEnds) {
            ++p_;
            u = Unit{b, (x_->rows.root.flags[b] & kCkEnds) != 0 ? x_->row_of_byte(b) : kNoRow};
            return 1;
        }
        if ((chars_->root.flags[b] & kCkChild) != 0 &&
            (end_ != nullptr ? end_ - p_ >= 2 : one_byte_end_ && p_[1] != 0)) {
            // A character of two bytes (the second ends the key) read
            // inline, its row too.
            const unsigned b1 = p_[1];
            if (chars_->root.children[b]->flags[b1] == kCkEnds) {
                p_ += 2;
                u = Unit{b << 8 | b1, x_->row_of_pair(b, b1)};
                return 1;
            }
        }
        const unsigned char *start = p_;
        gl_wchar_t v = 0;
        const int n = mb::walk(*chars_, p_, room(), v, nullptr);
        if (n < 0) return -kBadChar;
        p_ += n;
        const unsigned char *item = find_key(x_->rows, start, static_cast<std::size_t>(n));
        u = Unit{v, item != nullptr ? item_u16(item) : kNoRow};
        return 1;
    }
    [[gnu::always_inline]] int check_rest() noexcept {
        // Terminated text of bytes below 0x80, where each is a character,
        // and pairs C2..DF 80..BF that are characters.
        if (end_ == nullptr && x_->loc.ctype->ascii_one_byte &&
            pairs_only(p_, *x_->loc.ctype)) {
            return 0;
        }
        return check_rest_walking();
    }
    // Steps p over the character there (at most room bytes); false, with
    // the position kept, on bytes that are no character.
    [[gnu::always_inline]] bool step_over(const unsigned char *&p, std::size_t room) noexcept {
        gl_wchar_t v = 0;
        const int k = mb::walk(*chars_, p, room, v, nullptr);
        if (k < 0) {
            p_ = p;
            return false;
        }
        p += k;
        return true;
    }
    [[gnu::noinline]] int check_rest_walking() noexcept {
        const std::uint8_t *flags = chars_->root.flags;
        const unsigned char *p = p_;
        if (end_ == nullptr && !one_byte_end_) {
            // A terminator of several bytes: character by character.
            while (!at_end()) {
                gl_wchar_t v = 0;
                const int n = mb::walk(*chars_, p_, room(), v, nullptr);
                if (n < 0) return kBadChar;
                p_ += n;
            }
            return 0;
        }
        if (end_ == nullptr && x_->ascii_is_one_byte()) {
            // Terminated: to the first zero byte or byte from 0x80 on, eight
            // at a time, walking only characters from a high byte on.
            for (;;) {
                p += zero_or_high(p);
                while (*p != 0 && *p < 0x80) ++p;
                if (*p == 0) break;
                // A character of two bytes (the second not zero) read
                // inline; others walked.
                if ((flags[*p] & kCkChild) != 0 && p[1] != 0 &&
                    chars_->root.children[*p]->flags[p[1]] == kCkEnds) {
                    p += 2;
                    continue;
                }
                if (!step_over(p, mb::terminated_room(x_->loc, p))) return kBadChar;
            }
            p_ = p;
            return 0;
        }
        // The rest's bytes are known (up to the end or the zero byte). Where
        // bytes below 0x80 are characters of one byte, those are passed over
        // eight at a time and only characters from a high byte on are walked.
        const std::size_t n = end_ != nullptr
                                  ? (p < end_ ? static_cast<std::size_t>(end_ - p) : 0)
                                  : std::strlen(reinterpret_cast<const char *>(p));
        const unsigned char *const lo = p;
        const unsigned char *const q = p + n;
        if (x_->ascii_is_one_byte()) {
            for (;;) {
                p = first_high(lo, p, q);
                if (p == q) break;
                if (!step_over(p, static_cast<std::size_t>(q - p))) return kBadChar;
            }
        } else {
            while (p < q) {
                if (flags[*p] == kCkEnds) {
                    ++p;
                    continue;
                }
                if (!step_over(p, static_cast<std::size_t>(q - p))) return kBadChar;
            }
        }
        p_ = q;
        return 0;
    }

    const unsigned char *pos() const noexcept { return p_; }

  private:
    bool at_end() const noexcept {
        if (end_ != nullptr) return p_ >= end_;
        return one_byte_end_ ? *p_ == 0 : mb::at_terminator(x_->loc, p_);
    }
    // Bytes the next character may use (terminated text: up to a zero byte
    // when the terminator is one byte).
    std::size_t room() const noexcept {
        if (end_ != nullptr) return static_cast<std::size_t>(end_ - p_);
        return mb::terminated_room(x_->loc, p_);
    }

    const Context *x_;
    const unsigned char *p_;
    const unsigned char *end_;
    const CkTable *chars_;
    bool one_byte_end_;
};

class WideSource {
  public:
    WideSource(const Context &x, const gl_wchar_t *s, long len) noexcept
        : x_(&x), p_(s), end_(len < 0 ? nullptr : s + len) {}
    int next(Unit &u) noexcept {
        if (end_ != nullptr ? p_ >= end_ : *p_ == 0) return 0;
        const gl_wchar_t wc = *p_++;
        u = Unit{wc, x_->row_of_code(wc)};
        return 1;
    }
    int check_rest() noexcept { return 0; }

  private:
    const Context *x_;
    const gl_wchar_t *p_;
    const gl_wchar_t *end_;
};

// Which characters start a collating element, from the facts derived at
// load: a bit set below 0x80; past it only the range of first characters,
// inside which elements_by_first is searched.
class ElementStarts {
  public:
    explicit ElementStarts(const CollateData &c) noexcept : c_(c) {}
    // The first of the elements (in list order) that start with code, or
    // null when none does.
    [[gnu::always_inline]] const std::uint32_t *find(gl_wchar_t code) const noexcept {
        if (!may_start(code)) return nullptr;
        return search(code);
    }
    // False when no element starts with code.
    [[gnu::always_inline]] bool may_start(gl_wchar_t code) const noexcept {
        if (code < 0x80) return (c_.element_starts_ascii[code >> 6] >> (code & 63) & 1) != 0;
        return code >= c_.element_first_lo && code <= c_.element_first_hi;
    }
    const std::uint32_t *end() const noexcept { return c_.elements_by_first + c_.element_count; }
    const CollElement &operator[](std::uint32_t e) const noexcept { return c_.elements[e]; }

  private:
    gl_wchar_t first(std::uint32_t e) const noexcept { return c_.elements[e].seq.chars[0]; }
    [[gnu::noinline]] const std::uint32_t *search(gl_wchar_t code) const noexcept {
        const std::uint32_t *all = c_.elements_by_first;
        const std::uint32_t *below = all + c_.elements_below_0x80;
        const std::uint32_t *begin = code < 0x80 ? all : below;
        const std::uint32_t *stop = code < 0x80 ? below : end();
        const std::uint32_t *it = std::lower_bound(
            begin, stop, code, [&](std::uint32_t e, gl_wchar_t v) { return first(e) < v; });
        return it != stop && first(*it) == code ? it : nullptr;
    }

    const CollateData &c_;
};

// Stands for ElementStarts where a locale has no elements.
struct NoElements {
    explicit NoElements(const CollateData &) noexcept {}
};

// ---- Units of one string ------------------------------------------------------------------

// The units of a string, read on demand. With kElements, characters are read
// ahead into chars_ and every position where an element starts becomes one
// unit (the first element of the list that matches there wins).
template <class Source, bool kElements>
class Text {
  public:
    Text(const Context &x, Source source) noexcept : source_(source), starts_(x.c) {}

    // True when unit i exists (reading up to it); false at the end or on an
    // error (see finish()).
    bool have(std::size_t i) noexcept {
        while (units_.size() <= i) {
            if (done_ || !pull()) return false;
        }
        return true;
    }
    void read_all() noexcept {
        while (!done_ && pull()) {
        }
    }
    const Unit &operator[](std::size_t i) const noexcept { return units_[i]; }
    std::size_t size() const noexcept { return units_.size(); }

    // The error of the whole string: reading stopped early is completed by
    // walking the rest for bytes that are no character.
    int finish() noexcept {
        if (error_ == 0 && !done_) {
            error_ = source_.check_rest();
            done_ = true;
        }
        return error_;
    }

  private:
    bool pull() noexcept {
        if constexpr (!kElements) {
            Unit u;
            const int r = source_.next(u);
            if (r > 0) return keep(units_, u);
            end_with(-r);
            return false;
        } else {
            if (!have_char(next_char_)) {
                done_ = true;
                return false;
            }
            const Unit first = chars_[next_char_];
            Unit unit = first;
            std::size_t length = 1;
            const std::uint32_t *it = starts_.find(first.code);
            for (; it != nullptr && it != starts_.end() && starts_[*it].seq.chars[0] == first.code;
                 ++it) {
                const CollElement &e = starts_[*it];
                const auto n = static_cast<std::size_t>(e.seq.length);
                bool match = true;
                for (std::size_t k = 1; k < n && match; ++k) {
                    match = have_char(next_char_ + k) &&
                            chars_[next_char_ + k].code == e.seq.chars[k];
                }
                if (match) {
                    unit.row = e.row;
                    length = n;
                    break;
                }
            }
            next_char_ += length;
            return keep(units_, unit);
        }
    }
    bool have_char(std::size_t i) noexcept {
        while (chars_.size() <= i) {
            if (source_done_) return false;
            Unit u;
            const int r = source_.next(u);
            if (r <= 0) {
                source_done_ = true;
                if (r < 0) end_with(-r);
                return false;
            }
            if (!keep(chars_, u)) return false;
        }
        return true;
    }
    bool keep(UnitBuffer &buffer, Unit u) noexcept {
        if (buffer.push(u)) return true;
        end_with(kNoMemory);
        return false;
    }
    void end_with(int error) noexcept {
        done_ = true;
        if (error_ == 0) error_ = error;
    }

    Source source_;
    UnitBuffer units_;
    UnitBuffer chars_;  // kElements only
    std::size_t next_char_ = 0;
    bool source_done_ = false;
    bool done_ = false;
    int error_ = 0;
    std::conditional_t<kElements, ElementStarts, NoElements> starts_;
};

// ---- The pass procedure ----------------------------------------------------------------

// A weight as read, packed so that comparing two is one comparison: the
// value (weight AND 0x3FFF; 0 at the end) in bits 33..46, bit 32 set when
// the weight orders by code, and then the character's code in the low word
// (else 0).
using Weight = std::uint64_t;
inline constexpr Weight kEnd = 0;
inline constexpr Weight kByCodeBit = Weight{1} << 32;

inline Weight make_weight(unsigned w, gl_wchar_t code) noexcept {
    const Weight v = Weight{w & kValueMask} << 33;
    return (w & kCollByCode) != 0 ? v | kByCodeBit | code : v;
}

// The weight of a byte's key (coll_byte_key).
inline Weight key_weight(std::uint32_t key) noexcept {
    return Weight{key >> 9} << 33 | Weight{key >> 8 & 1} << 32 | (key & 0xFF);
}

// The weight of a pair's key (coll_pair_key).
inline Weight pair_weight(std::uint32_t key) noexcept {
    return Weight{key >> 17} << 33 | Weight{key >> 16 & 1} << 32 | (key & 0xFFFF);
}


struct Reader {
    long pos;
    int dir;  // +1 forward, -1 backward
    const gl_wchar_t *expansion = nullptr;  // next character of the expansion read
    int expansion_left = 0;
};

template <bool kExpansions, class T>
[[gnu::always_inline]] inline Weight next_weight(const Context &x, const std::uint16_t *weights, T &text,
                          Reader &r) noexcept {
    for (;;) {
        if constexpr (kExpansions) {
            if (r.expansion_left > 0) {
                const gl_wchar_t wc = *r.expansion;
                r.expansion += r.dir;
                --r.expansion_left;
                const std::uint32_t row = x.row_of_code(wc);
                if (row == kNoRow) continue;
                const unsigned w = weights[row];
                // Expansions do not nest; a reference inside one is ignored.
                if ((w & kCollExpansionRef) != 0 || (w & kValueMask) <= 1) continue;
                return make_weight(w, wc);
            }
        }
        if (r.dir > 0) {
            if (!text.have(static_cast<std::size_t>(r.pos))) return kEnd;
        } else if (r.pos < 0) {
            return kEnd;
        }
        const Unit &u = text[static_cast<std::size_t>(r.pos)];
        if (u.row == kNoRow) return kEnd;
        r.pos += r.dir;
        const unsigned w = weights[u.row];
        if constexpr (kExpansions) {
            if ((w & kCollExpansionRef) != 0) {
                const CollSequence &e = x.c.expansions[w & kValueMask];
                r.expansion = r.dir > 0 ? e.chars : e.chars + (e.length - 1);
                r.expansion_left = e.length;
                continue;
            }
        }
        const unsigned v = w & kValueMask;
        if (v == 1) continue;
        return v == 0 ? kEnd : make_weight(w, u.code);
    }
}

inline int order(Weight a, Weight b) noexcept {
    return (a > b) - (a < b);
}

template <bool kExpansions, class T>
int compare_texts(gl_locale &loc, const Context &x, T &a, T &b, int first_pass) noexcept {
    int result = 0;
    for (int pass = first_pass; pass < x.c.pass_count && result == 0; ++pass) {
        const std::uint16_t *weights = x.pass_weights(pass);
        Reader ra{0, 1};
        Reader rb{0, 1};
        if ((x.c.pass_flags[pass] & kCollPassForward) == 0) {
            a.read_all();
            b.read_all();
            ra = Reader{static_cast<long>(a.size()) - 1, -1};
            rb = Reader{static_cast<long>(b.size()) - 1, -1};
        }
        for (;;) {
            const Weight wa = next_weight<kExpansions>(x, weights, a, ra);
            const Weight wb = next_weight<kExpansions>(x, weights, b, rb);
            result = order(wa, wb);
            if (result != 0 || wa == kEnd) break;
        }
    }
    int error = a.finish();
    if (error == 0) error = b.finish();
    if (error != 0) {
        mb::fail(loc, error);
        return 0;
    }
    return result;
}

template <bool kExpansions, bool kElements, class Source>
int compare_sources(gl_locale &loc, const Context &x, Source a, Source b,
                    int first_pass = 0) noexcept {
    Text<Source, kElements> ta(x, a);
    Text<Source, kElements> tb(x, b);
    return compare_texts<kExpansions>(loc, x, ta, tb, first_pass);
}

template <class Source>
int compare_general(gl_locale &loc, const Context &x, Source a, Source b,
                    int first_pass = 0) noexcept {
    const bool expansions = x.c.expansion_count > 0;
    if (x.c.element_count > 0) {
        return expansions ? compare_sources<true, true>(loc, x, a, b, first_pass)
                          : compare_sources<false, true>(loc, x, a, b, first_pass);
    }
    return expansions ? compare_sources<true, false>(loc, x, a, b, first_pass)
                      : compare_sources<false, false>(loc, x, a, b, first_pass);
}

// The first pass read straight from the sources, without units: most
// comparisons end in it. Needs no elements and a forward first pass.
template <class Source>
struct DirectReader {
    Source source;
    const gl_wchar_t *expansion = nullptr;
    int expansion_left = 0;
    int error = 0;
    // The units read, for the other passes; whole when the reading reached
    // the end of the string (or a character without a row: forward passes
    // stop there too).
    UnitBuffer units;
    bool at_end = false;
    bool at_no_row = false;
    bool lost = false;  // no memory to keep them

    explicit DirectReader(Source s) noexcept : source(s) {}

    template <bool kExpansions>
    [[gnu::always_inline]] Weight next(const Context &x, const std::uint16_t *weights) noexcept {
        for (;;) {
            if constexpr (kExpansions) {
                if (expansion_left > 0) {
                    const gl_wchar_t wc = *expansion++;
                    --expansion_left;
                    const std::uint32_t row = x.row_of_code(wc);
                    if (row == kNoRow) continue;
                    const unsigned w = weights[row];
                    if ((w & kCollExpansionRef) != 0 || (w & kValueMask) <= 1) continue;
                    return make_weight(w, wc);
                }
            }
            Unit u;
            const int r = source.next(u);
            if (r <= 0 || u.row == kNoRow) {
                if (r < 0) error = -r;
                at_end = r == 0;
                at_no_row = r > 0;
                return kEnd;
            }
            if (!units.push(u)) lost = true;
            const unsigned w = weights[u.row];
            if constexpr (kExpansions) {
                if ((w & kCollExpansionRef) != 0) {
                    const CollSequence &e = x.c.expansions[w & kValueMask];
                    expansion = e.chars;
                    expansion_left = e.length;
                    continue;
                }
            }
            const unsigned v = w & kValueMask;
            if (v == 1) continue;
            return v == 0 ? kEnd : make_weight(w, u.code);
        }
    }
    // True when units holds what every pass reads.
    bool whole(bool backward) const noexcept { return !lost && (at_end || (at_no_row && !backward)); }
};

// The units a first pass kept, as the other passes read them.
template <class Source>
class KeptText {
  public:
    KeptText(const UnitBuffer &units, Source &source) noexcept : units_(units), source_(source) {}
    bool have(std::size_t i) const noexcept { return i < units_.size(); }
    void read_all() noexcept {}
    const Unit &operator[](std::size_t i) const noexcept { return units_[i]; }
    std::size_t size() const noexcept { return units_.size(); }
    int finish() noexcept { return source_.check_rest(); }

  private:
    const UnitBuffer &units_;
    Source &source_;
};

// The first pass; when it decides, the result (with the rest of both strings
// checked), else the other passes over the units it kept (or, when it could
// not keep them whole, the general comparison).
template <bool kExpansions, class Source>
int compare_first_pass(gl_locale &loc, const Context &x, Source a, Source b) noexcept {
    DirectReader<Source> ra(a);
    DirectReader<Source> rb(b);
    const std::uint16_t *weights = x.pass_weights(0);
    int result = 0;
    for (;;) {
        const Weight wa = ra.template next<kExpansions>(x, weights);
        const Weight wb = rb.template next<kExpansions>(x, weights);
        result = order(wa, wb);
        if (result != 0 || wa == kEnd) break;
    }
    int error = ra.error != 0 ? ra.error : rb.error;
    if (result == 0 && error == 0) {
        const bool backward = (loaded_features(loc) & kFeatureBackward) != 0;
        if (ra.whole(backward) && rb.whole(backward)) {
            KeptText<Source> ta(ra.units, ra.source);
            KeptText<Source> tb(rb.units, rb.source);
            return compare_texts<kExpansions>(loc, x, ta, tb, 1);
        }
        return compare_sources<kExpansions, false>(loc, x, a, b, 1);
    }
    if (error == 0) error = ra.source.check_rest();
    if (error == 0) error = rb.source.check_rest();
    if (error != 0) {
        mb::fail(loc, error);
        return 0;
    }
    return result;
}

// The next unit of a source, with the collating element that starts there
// (the first listed that matches). 1 with a unit, 0 at the end, -1 when a
// character after the first could not be read (left to the machinery that
// keeps units, which reports it the same way wherever it is).
template <class Source>
[[gnu::always_inline]] inline int next_unit(Source &s, const ElementStarts *starts,
                                            Unit &u) noexcept {
    const int r = s.next(u);
    if (r <= 0 || starts == nullptr) return r;
    const std::uint32_t *it = starts->find(u.code);
    if (it == nullptr) return 1;
    for (; it != starts->end() && (*starts)[*it].seq.chars[0] == u.code; ++it) {
        const CollElement &e = (*starts)[*it];
        Source t = s;
        bool match = true;
        for (int k = 1; k < e.seq.length && match; ++k) {
            Unit v;
            const int rv = t.next(v);
            if (rv < 0) return -1;
            match = rv > 0 && v.code == e.seq.chars[k];
        }
        if (match) {
            s = t;
            u.row = e.row;
            return 1;
        }
    }
    return 1;
}

// The next first-pass weight of a plain reading: a unit with a row and a
// weight that neither ends the reading nor starts an expansion (ignored
// units are stepped over); every unit read is kept for the other passes.
// False on anything else, bytes that are no character and a failure to keep
// included: the full machinery takes over from the start.
template <class Source>
[[gnu::always_inline]] inline bool plain_weight(Source &s, const ElementStarts *starts,
                                                const std::uint16_t *weights, Weight &w,
                                                UnitBuffer &kept) noexcept {
    for (;;) {
        Unit u;
        const int r = next_unit(s, starts, u);
        if (r == 0) {
            w = kEnd;
            return true;
        }
        if (r < 0 || u.row == kNoRow || !kept.push(u)) return false;
        const unsigned v = weights[u.row];
        if ((v & kCollExpansionRef) != 0 || (v & kValueMask) == 0) return false;
        if ((v & kValueMask) == 1) continue;
        w = make_weight(v, u.code);
        return true;
    }
}

// Comparison with a forward first pass. The first pass runs straight on the
// sources while every unit is plain; most comparisons are decided there, and
// then only the rests are checked for bytes that are no character. A tie
// goes on with the other passes; anything unusual starts over with the
// machinery that keeps units.
template <class Source>
int compare_forward(gl_locale &loc, const Context &x, const Source a, const Source b,
                    const ElementStarts *starts) noexcept {
    Source sa = a;
    Source sb = b;
    UnitBuffer ua;
    UnitBuffer ub;
    const std::uint16_t *weights = x.pass_weights(0);
    const bool expansions = x.c.expansion_count > 0;
    Weight wa;
    Weight wb;
    for (;;) {
        if (!plain_weight(sa, starts, weights, wa, ua) ||
            !plain_weight(sb, starts, weights, wb, ub)) {
            if (starts != nullptr) return compare_general(loc, x, a, b);
            return expansions ? compare_first_pass<true>(loc, x, a, b)
                              : compare_first_pass<false>(loc, x, a, b);
        }
        if (wa != wb) break;
        if (wa == kEnd) {
            // Both read to their ends: the units kept are the whole strings.
            KeptText<Source> ta(ua, sa);
            KeptText<Source> tb(ub, sb);
            return expansions ? compare_texts<true>(loc, x, ta, tb, 1)
                              : compare_texts<false>(loc, x, ta, tb, 1);
        }
    }
    int error = sa.check_rest();
    if (error == 0) error = sb.check_rest();
    if (error != 0) {
        mb::fail(loc, error);
        return 0;
    }
    return order(wa, wb);
}

// ---- Code order ----------------------------------------------------------------------------

// Characters of an input by value, without rows.
class CharReader {
  public:
    CharReader(const gl_locale &loc, const Input &in) noexcept
        : loc_(loc),
          wide_(in.wide),
          wide_end_(in.wide != nullptr && in.len >= 0 ? in.wide + in.len : nullptr),
          text_(mb::text_of(in.mb != nullptr ? in.mb : "", in.wide != nullptr ? -1 : in.len)) {}
    // 1 with a value, 0 at the end, -code for bytes that are no character.
    int next(gl_wchar_t &wc) noexcept {
        if (wide_ != nullptr) {
            if (wide_end_ != nullptr ? wide_ >= wide_end_ : *wide_ == 0) return 0;
            wc = *wide_++;
            return 1;
        }
        if (text_.done(loc_)) return 0;
        return text_.next(loc_, wc) < 0 ? -kBadChar : 1;
    }
    int check_rest() noexcept {
        gl_wchar_t wc = 0;
        int r;
        while ((r = next(wc)) > 0) {
        }
        return -r;
    }

  private:
    const gl_locale &loc_;
    const gl_wchar_t *wide_;
    const gl_wchar_t *wide_end_;
    mb::MbText text_;
};

// ---- Keys -----------------------------------------------------------------------------------

constexpr std::uint64_t kPow254[] = {1, 254, 64516, 16387064, 4162314256ull, 1057227821024ull};

// A value below 254 * 254 in two key digits, without a branch on its size
// (weights fall on both sides of 254 at random, codes mostly below).
[[gnu::always_inline]] inline void store_two(unsigned char *q, std::uint32_t v) noexcept {
    const std::uint32_t high = v / 254;
    q[0] = static_cast<unsigned char>(high + 2);
    q[1] = static_cast<unsigned char>(v - high * 254 + 2);
}

template <int kDigits>
[[gnu::always_inline]] inline void store_fixed(unsigned char *q, std::uint32_t v) noexcept {
    if (v < 254) {
        // Most values are of one digit: the leading digits are zeros.
        if constexpr (kDigits > 1) {
            constexpr unsigned char kZeros[4] = {2, 2, 2, 2};
            std::memcpy(q, kZeros, kDigits - 1);
        }
        q[kDigits - 1] = static_cast<unsigned char>(v + 2);
        return;
    }
    if constexpr (kDigits > 2) {
        // Values of two digits (codes of characters of two bytes).
        if (v < 254 * 254) {
            constexpr unsigned char kZeros[3] = {2, 2, 2};
            std::memcpy(q, kZeros, kDigits - 2);
            store_two(q + kDigits - 2, v);
            return;
        }
    }
    for (int i = kDigits - 1; i > 0; --i) {
        q[i] = static_cast<unsigned char>(v % 254 + 2);
        v /= 254;
    }
    q[0] = static_cast<unsigned char>(v + 2);
}

// value in digits key digits, most significant first, each plus 2; values
// beyond the digits are clamped to the largest they hold.
[[gnu::always_inline]] inline void store_digits(unsigned char *q, std::uint64_t value,
                                                int digits) noexcept {
    value = std::min(value, kPow254[digits] - 1);
    if (value <= 0xFFFFFFFFu) {
        const auto v = static_cast<std::uint32_t>(value);
        switch (digits) {
            case 1:
                q[0] = static_cast<unsigned char>(v + 2);
                return;
            case 2:
                store_fixed<2>(q, v);
                return;
            case 3:
                store_fixed<3>(q, v);
                return;
            case 4:
                store_fixed<4>(q, v);
                return;
            default:
                store_fixed<5>(q, v);
                return;
        }
    }
    for (int i = digits - 1; i >= 0; --i) {
        q[i] = static_cast<unsigned char>(value % 254 + 2);
        value /= 254;
    }
}

class KeyOut {
  public:
    KeyOut(unsigned char *out, long size) noexcept : out_(out), size_(size < 0 ? 0 : size) {}
    void put(unsigned char b) noexcept {
        if (n_ < size_) out_[n_] = b;
        ++n_;
    }
    // value in digits key digits (see store_digits); one check of room per
    // weight, byte by byte only where the buffer ends.
    [[gnu::always_inline]] void digits(std::uint64_t value, int digits) noexcept {
        if (n_ + digits <= size_) {
            store_digits(out_ + n_, value, digits);
            n_ += digits;
            return;
        }
        unsigned char d[5];
        store_digits(d, value, digits);
        for (int i = 0; i < digits; ++i) put(d[i]);
    }
    // A weight of two key digits (every value of 14 bits fits).
    [[gnu::always_inline]] void weight2(std::uint32_t value) noexcept {
        if (n_ + 2 <= size_) {
            store_two(out_ + n_, value);
            n_ += 2;
            return;
        }
        digits(value, 2);
    }
    long length() const noexcept { return n_; }
    std::uint64_t room() const noexcept { return static_cast<std::uint64_t>(size_ - n_); }
    unsigned char *next() const noexcept { return out_ + n_; }
    void advance(const unsigned char *to) noexcept { n_ = to - out_; }
    void end() noexcept {
        if (n_ < size_) out_[n_] = 0;
    }

  private:
    unsigned char *out_;
    long size_;
    long n_ = 0;
};

int code_digits(const gl_locale &loc) noexcept {
    const int longest = std::clamp(mb::longest_char(loc), 1, 4);
    return key_digits((std::uint64_t{1} << (8 * longest)) - 1);
}

// Key digits without bounds checks, for a buffer known to hold the key.
struct RawOut {
    unsigned char *p;
    [[gnu::always_inline]] void put(unsigned char b) noexcept { *p++ = b; }
    [[gnu::always_inline]] void digits(std::uint64_t value, int digits) noexcept {
        store_digits(p, value, digits);
        p += digits;
    }
    [[gnu::always_inline]] void weight2(std::uint32_t value) noexcept {
        store_two(p, value);
        p += 2;
    }
};

// The passes of a key over units already read: the pass procedure of
// next_weight, each weight in key digits. kWeightDigits and kCodeDigits fix
// the digit counts at compile time for the common code sets (0: the counts
// given).
template <bool kExpansions, int kWeightDigits, int kCodeDigits, class T, class Out>
void write_passes(const Context &x, T &text, Out &out_given, int weight_digits_given,
                  int code_digits_given) noexcept {
    // A local copy: the key's bytes cannot alias its position, which stays
    // in a register.
    Out out = out_given;
    const int weight_digits = kWeightDigits != 0 ? kWeightDigits : weight_digits_given;
    const int digits_of_code = kCodeDigits != 0 ? kCodeDigits : code_digits_given;
    const long units = static_cast<long>(text.size());
    for (int pass = 0; pass < x.c.pass_count; ++pass) {
        if (pass > 0) out.put(1);
        const std::uint16_t *weights = x.pass_weights(pass);
        const int dir = (x.c.pass_flags[pass] & kCollPassForward) != 0 ? 1 : -1;
        for (long i = dir > 0 ? 0 : units - 1; i >= 0 && i < units; i += dir) {
            const Unit &u = text[static_cast<std::size_t>(i)];
            if (u.row == kNoRow) break;
            const unsigned w = weights[u.row];
            if (kExpansions && (w & kCollExpansionRef) != 0) {
                const CollSequence &e = x.c.expansions[w & kValueMask];
                for (int k = dir > 0 ? 0 : e.length - 1; k >= 0 && k < e.length; k += dir) {
                    const std::uint32_t row = x.row_of_code(e.chars[k]);
                    if (row == kNoRow) continue;
                    const unsigned ew = weights[row];
                    if ((ew & kCollExpansionRef) != 0 || (ew & kValueMask) <= 1) continue;
                    out.digits((ew & kValueMask) - 2, weight_digits);
                    if ((ew & kCollByCode) != 0) out.digits(e.chars[k], digits_of_code);
                }
                continue;
            }
            const unsigned v = w & kValueMask;
            if (v == 0) break;
            if (v == 1) continue;
            if constexpr (kWeightDigits == 2) {
                out.weight2(v - 2);
            } else {
                out.digits(v - 2, weight_digits);
            }
            if ((w & kCollByCode) != 0) out.digits(u.code, digits_of_code);
        }
    }
    out_given = out;
}

// write_passes with the digit counts of one-byte code sets of few weights
// (1, 2) and of four-byte code sets (2, 5) fixed.
template <bool kExpansions, class T, class Out>
void write_passes_of(const Context &x, T &text, Out &out, int weight_digits,
                     int digits_of_code) noexcept {
    if (weight_digits == 1 && digits_of_code == 2) {
        write_passes<kExpansions, 1, 2>(x, text, out, weight_digits, digits_of_code);
    } else if (weight_digits == 2 && digits_of_code == 5) {
        write_passes<kExpansions, 2, 5>(x, text, out, weight_digits, digits_of_code);
    } else {
        write_passes<kExpansions, 0, 0>(x, text, out, weight_digits, digits_of_code);
    }
}

template <bool kExpansions, class T>
long write_key(gl_locale &loc, const Context &x, T &text, KeyOut &out) noexcept {
    text.read_all();
    if (const int error = text.finish(); error != 0) {
        mb::fail(loc, error);
        return -1;
    }
    const int weight_digits = key_digits(static_cast<std::uint64_t>(std::max(x.c.max_weight, 0)));
    const int digits_of_code = code_digits(loc);
    // The longest the key can be: every unit, expanded as far as any
    // expansion goes, with a code after each weight, in every pass.
    const auto per_unit = static_cast<std::uint64_t>(weight_digits + digits_of_code) *
                          static_cast<std::uint64_t>(kExpansions ? x.c.longest_sequence : 1);
    const std::uint64_t bound =
        static_cast<std::uint64_t>(x.c.pass_count) * (1 + per_unit * text.size()) + 1;
    if (bound <= out.room()) {
        RawOut raw{out.next()};
        write_passes_of<kExpansions>(x, text, raw, weight_digits, digits_of_code);
        out.advance(raw.p);
    } else {
        write_passes_of<kExpansions>(x, text, out, weight_digits, digits_of_code);
    }
    out.end();
    return out.length();
}

// Every unit of a string, read at once (next_unit: elements found without
// a second buffer of characters).
class AllUnits {
  public:
    template <class Source>
    AllUnits(Source s, const ElementStarts *starts) noexcept {
        for (;;) {
            Unit u;
            const int r = next_unit(s, starts, u);
            if (r == 0) break;
            if (r < 0) {
                error_ = kBadChar;
                break;
            }
            if (!units_.push(u)) {
                error_ = kNoMemory;
                break;
            }
        }
    }
    void read_all() noexcept {}
    int finish() const noexcept { return error_; }
    const Unit &operator[](std::size_t i) const noexcept { return units_[i]; }
    std::size_t size() const noexcept { return units_.size(); }

  private:
    UnitBuffer units_;
    int error_ = 0;
};

template <class Source>
long key_of_source(gl_locale &loc, const Context &x, Source s, KeyOut &out) noexcept {
    const ElementStarts starts(x.c);
    AllUnits t(s, x.c.element_count > 0 ? &starts : nullptr);
    return x.c.expansion_count > 0 ? write_key<true>(loc, x, t, out)
                                   : write_key<false>(loc, x, t, out);
}

// Key of code order (null COLLATE): every character's code.
long code_key(gl_locale &loc, const Input &s, KeyOut &out) noexcept {
    const int digits = code_digits(loc);
    CharReader reader(loc, s);
    gl_wchar_t wc = 0;
    int r;
    while ((r = reader.next(wc)) > 0) out.digits(wc, digits);
    if (r < 0) {
        mb::fail(loc, -r);
        return -1;
    }
    out.end();
    return out.length();
}

bool table_mode(const gl_locale &loc) noexcept {
    return loc.collate->mode == kCollTable && loc.collate->rows != nullptr &&
           loc.collate->pass_count > 0;
}

}  // namespace

int key_digits(std::uint64_t max_value) noexcept {
    int digits = 1;
    while (digits < 5 && max_value >= kPow254[digits]) ++digits;
    return digits;
}

unsigned features_of(const gl_locale &loc) noexcept {
    const CollateData &c = *loc.collate;
    if (c.mode != kCollTable) return 0;
    unsigned f = 0;
    if (c.expansion_count > 0) f |= kFeatureExpansions;
    if (c.element_count > 0) f |= kFeatureElements;
    for (int p = 0; p < c.pass_count; ++p) {
        if ((c.pass_flags[p] & kCollPassForward) == 0) f |= kFeatureBackward;
    }
    return f;
}



int compare_code_order(gl_locale &loc, const Input &a, const Input &b, long max_chars) noexcept {
    CharReader ra(loc, a);
    CharReader rb(loc, b);
    int result = 0;
    int na = 0;
    int nb = 0;
    for (long i = 0; max_chars < 0 || i < max_chars; ++i) {
        gl_wchar_t ca = 0;
        gl_wchar_t cb = 0;
        na = ra.next(ca);
        nb = rb.next(cb);
        if (na <= 0 || nb <= 0) {
            result = (na > 0) - (nb > 0);
            break;
        }
        if (ca != cb) {
            result = ca < cb ? -1 : 1;
            break;
        }
    }
    int error = na < 0 ? -na : nb < 0 ? -nb : 0;
    if (max_chars < 0) {
        if (error == 0 && na > 0) error = ra.check_rest();
        if (error == 0 && nb > 0) error = rb.check_rest();
    }
    if (error != 0) {
        mb::fail(loc, error);
        return 0;
    }
    return result;
}

namespace {

// The unit that starts at a character c (n bytes, common to both strings)
// when the common start alone decides it: the first listed element that
// matches there (then the same in both strings), or c alone when none does.
// next_common(offset, value) reads the character at that byte offset from c
// when it too is common to both strings (its length), else answers 0.
struct CommonUnit {
    long bytes;    // 0: undecided (an element reaches past the common start)
    bool element;  // an element's row stands for the characters
};
template <class NextCommon>
CommonUnit common_unit(const ElementStarts &starts, const std::uint32_t *it, gl_wchar_t c, long n,
                       NextCommon next_common) noexcept {
    constexpr int kMost = 16;  // above the longest element
    gl_wchar_t values[kMost];
    long ends[kMost];
    values[0] = c;
    ends[0] = n;
    int known = 1;
    for (; it != starts.end() && starts[*it].seq.chars[0] == c; ++it) {
        const CollSequence &q = starts[*it].seq;
        if (q.length > kMost) return {0, false};
        int k = 1;
        for (; k < q.length; ++k) {
            if (k == known) {
                gl_wchar_t v = 0;
                const long length = next_common(ends[known - 1], v);
                if (length == 0) return {0, false};
                values[known] = v;
                ends[known] = ends[known - 1] + length;
                ++known;
            }
            if (values[k] != q.chars[k]) break;
        }
        if (k == q.length) return {ends[q.length - 1], true};
    }
    return {n, false};
}

// How many of the first n bytes of a and b are equal, a word at a time.
inline std::size_t common_bytes(const unsigned char *a, const unsigned char *b,
                                std::size_t n) noexcept {
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        std::uint64_t wa;
        std::uint64_t wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (const std::uint64_t diff = wa ^ wb; diff != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return i + static_cast<unsigned>(std::countr_zero(diff)) / 8;
            } else {
                return i + static_cast<unsigned>(std::countl_zero(diff)) / 8;
            }
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// How many leading bytes of terminated a and b are equal and not zero (and,
// with kBelow0x80, below 0x80), read eight at a time while neither word
// crosses a page: at or before the first byte that is not, where the
// caller goes on byte by byte. Bytes past a terminator may be read (never
// used, and no read leaves the pages holding the strings' own bytes).
template <bool kBelow0x80>
__attribute__((no_sanitize_address)) std::size_t plain_words(const unsigned char *a,
                                                              const unsigned char *b) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    } else {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const std::size_t room = std::min(page_room(a), page_room(b));
        std::size_t i = 0;
        while (i + 8 <= room) {
            std::uint64_t wa;
            std::uint64_t wb;
            std::memcpy(&wa, a + i, 8);
            std::memcpy(&wb, b + i, 8);
            const std::uint64_t x = wa ^ wb;
            // Bit 7 of every byte that differs, and of a's first zero byte
            // (the borrow may mark later ones too, which are not used).
            std::uint64_t stop = (((x & ~kHigh) + ~kHigh) | x) & kHigh;
            stop |= (wa - kOnes) & ~wa & kHigh;
            if constexpr (kBelow0x80) stop |= wa & kHigh;
            if (stop != 0) return i + first_marked_byte(stop);
            i += 8;
        }
        return i;
    }
}

// Steps a and b (multibyte text; lengths -1 for terminated) past their
// longest common prefix of whole units. Single-byte text finds the first
// differing byte and, with elements (starts; null without), backs up to a
// byte that occurs inside no element. Multibyte text goes by characters:
// where one starts a collating element, common_unit decides the unit from
// the common start, and the skip stops before it when that cannot be
// decided. So every unit skipped is the same in both strings.
// Sound when every pass reads forwards and no weight is 0 (a unit of weight
// 0 ends the reading): equal units give equal weights, so the passes
// compare as the rests compare. False when a character of the
// prefix has no row: the reading of both strings ends there, so they are
// equal in every pass. Stops early (the machinery takes over) on anything
// unusual: bytes that are no character, a terminator of several bytes.
bool skip_common_prefix(const Context &x, const ElementStarts *starts, const char *&a,
                        long &alen, const char *&b, long &blen) noexcept {
    auto *pa = reinterpret_cast<const unsigned char *>(a);
    auto *pb = reinterpret_cast<const unsigned char *>(b);
    bool rows_end = false;
    if (x.single_byte) {
        const long n = alen < 0 ? -1 : std::min(alen, blen);
        long i = 0;
        if (n < 0) {
            i = static_cast<long>(plain_words<false>(pa, pb));
            while (pa[i] != 0 && pa[i] == pb[i]) ++i;
        } else {
            i = static_cast<long>(common_bytes(pa, pb, static_cast<std::size_t>(n)));
        }
        if (starts != nullptr) {
            // Back from the first difference to a position whose character
            // (in each string, or its end) occurs inside no element: no unit
            // spans it and no element reaches past it, so both strings
            // parse into the same units before it.
            const std::uint64_t *inner = x.c.element_inner;
            const auto is_inner = [&](unsigned c) { return (inner[c >> 6] >> (c & 63) & 1) != 0; };
            const bool a_end = n < 0 ? pa[i] == 0 : i == alen;
            const bool b_end = n < 0 ? pb[i] == 0 : i == blen;
            bool boundary = (a_end || !is_inner(pa[i])) && (b_end || !is_inner(pb[i]));
            while (!boundary && i > 0) {
                --i;
                boundary = !is_inner(pa[i]);
            }
        }
        pa += i;
        pb += i;
    } else {
        const CkTable &chars = *x.loc.ctype->chars;
        if (alen < 0 && chars.shortest_key != 1) return true;
        const unsigned char *ea = alen < 0 ? nullptr : pa + alen;
        const unsigned char *eb = blen < 0 ? nullptr : pb + blen;
        // Length of the character at pa + off when b holds the same bytes
        // there, else 0.
        const auto common_char = [&](long off, gl_wchar_t &v) -> long {
            const unsigned char *p = pa + off;
            const unsigned char *q = pb + off;
            if (ea != nullptr ? (p >= ea || q >= eb) : (*p == 0 || *q == 0)) return 0;
            const std::size_t room =
                ea != nullptr ? static_cast<std::size_t>(ea - p) : mb::terminated_room(x.loc, p);
            const int n = mb::walk(chars, p, room, v, nullptr);
            if (n < 0 || (eb != nullptr && eb - q < n)) return 0;
            // Byte by byte: a terminated b ends at a zero byte, which a's
            // character does not hold, so this stops before b's end.
            for (int k = 0; k < n; ++k) {
                if (p[k] != q[k]) return 0;
            }
            return n;
        };
        if (x.ascii_is_one_byte()) {
            // Characters below 0x80 are passed over byte by byte, others one
            // at a time, while both strings agree and every character has a
            // row. Then back to a unit boundary of both: a character below
            // 0x80 inside no element (at the first difference, in both
            // strings), else the end of the last character passed over that
            // neither starts nor lies inside an element (safe). The loop
            // below goes on from there.
            const std::uint64_t *inner = x.c.element_inner;
            const auto is_inner = [&](unsigned c) { return (inner[c >> 6] >> (c & 63) & 1) != 0; };
            const std::uint8_t *row_flags = x.rows.root.flags;
            const auto end_at = [&](const unsigned char *p, const unsigned char *e) {
                return e != nullptr ? p >= e : *p == 0;
            };
            const unsigned char *p = pa;
            const unsigned char *q = pb;
            const unsigned char *run = pa;  // start of the current run below 0x80
            const unsigned char *safe = pa;
            for (;;) {
                if (ea == nullptr) {
                    // Equal bytes from 1 to 0x7F end neither string.
                    if (x.c.ascii_rows) {
                        const std::size_t k = plain_words<true>(p, q);
                        p += k;
                        q += k;
                    }
                    while (*p == *q && static_cast<unsigned>(*p - 1) < 0x7F &&
                           (row_flags[*p] & kCkEnds) != 0) {
                        ++p;
                        ++q;
                    }
                } else {
                    const unsigned char *stop = p + std::min(ea - p, eb - q);
                    while (p < stop && *p == *q && *p < 0x80 && (row_flags[*p] & kCkEnds) != 0) {
                        ++p;
                        ++q;
                    }
                }
                if (end_at(p, ea) || end_at(q, eb) || *p != *q || *p < 0x80) break;
                gl_wchar_t v = 0;
                const long n = common_char(p - pa, v);
                if (n == 0 || find_key(x.rows, p, static_cast<std::size_t>(n)) == nullptr) break;
                p += n;
                q += n;
                run = p;
                const bool unit_alone =
                    starts == nullptr ||
                    (!starts->may_start(v) &&
                     (v < 0x100 ? !is_inner(v)
                                : (x.c.element_inner_high[v >> 6 & 15] >> (v & 63) & 1) == 0));
                if (unit_alone) safe = p;
            }
            if (starts == nullptr) {
                safe = p;
            } else {
                const auto plain_at = [&](const unsigned char *r, const unsigned char *e) {
                    return end_at(r, e) || !x.may_be_inner(r, e);
                };
                if (plain_at(p, ea) && plain_at(q, eb)) {
                    safe = p;
                } else {
                    for (const unsigned char *r = p; r > run;) {
                        --r;
                        if (!is_inner(*r)) {
                            safe = r;
                            break;
                        }
                    }
                }
            }
            pb += safe - pa;
            pa = safe;
        }
        for (;;) {
            if (ea != nullptr ? (pa >= ea || pb >= eb) : (*pa == 0 || *pb == 0)) break;
            const unsigned c = *pa;
            long n = 1;
            gl_wchar_t v = c;
            if (*pb != c) break;
            if (chars.root.flags[c] != kCkEnds) {
                n = common_char(0, v);
                if (n == 0) break;
            }
            if (starts != nullptr) {
                if (const std::uint32_t *it = starts->find(v); it != nullptr) {
                    const CommonUnit u = common_unit(*starts, it, v, n, common_char);
                    if (u.bytes == 0) break;
                    if (u.element) {
                        pa += u.bytes;
                        pb += u.bytes;
                        continue;
                    }
                }
            }
            const bool has_row = n == 1 ? (x.rows.root.flags[c] & kCkEnds) != 0
                                        : find_key(x.rows, pa, static_cast<std::size_t>(n)) != nullptr;
            if (!has_row) {
                rows_end = true;
                break;
            }
            pa += n;
            pb += n;
        }
    }
    if (alen >= 0) {
        alen -= static_cast<long>(pa - reinterpret_cast<const unsigned char *>(a));
        blen -= static_cast<long>(pb - reinterpret_cast<const unsigned char *>(b));
    }
    a = reinterpret_cast<const char *>(pa);
    b = reinterpret_cast<const char *>(pb);
    return !rows_end;
}

// The first character of a rest (len -1: terminated) when it alone gives
// the first weight of the first pass: it has a row, no element starts with
// it, and its weight is a value above 1 (no expansion). Its length in bytes
// with that weight in w, else 0 (the end, bytes that are no character, a
// terminator of several bytes, or any of the above).
[[gnu::always_inline]] inline long plain_first(const Context &x, const ElementStarts *starts,
                                               const std::uint16_t *weights,
                                               const unsigned char *p, long len,
                                               Weight &w) noexcept {
    if (len == 0) return 0;
    gl_wchar_t code = *p;
    if (x.c.byte_keys != nullptr && (x.single_byte || (code < 0x80 && x.ascii_is_one_byte())) &&
        (len > 0 || code != 0)) {
        // weights is the first pass's: so are the first 256 keys.
        if (const std::uint32_t key = x.c.byte_keys[code]; key != kCollKeyUnusual) {
            w = key_weight(key);
            return 1;
        }
    }
    std::uint32_t row;
    long n = 1;
    if (x.single_byte) {
        if (len < 0 && code == 0) return 0;
        row = x.row_of_byte(code);
    } else {
        const CkTable &chars = *x.loc.ctype->chars;
        if (len < 0 && (code == 0 || chars.shortest_key != 1)) return 0;
        if (x.c.pair_keys != nullptr) {
            // weights is the first pass's: so are the first pair keys.
            const std::uint32_t key = x.pair_key(x.c.pair_keys, p, len < 0 ? nullptr : p + len);
            if (key != kCollKeyUnusual) {
                w = pair_weight(key);
                return 2;
            }
        }
        if (chars.root.flags[code] == kCkEnds) {
            if ((x.rows.root.flags[code] & kCkEnds) == 0) return 0;
            row = x.row_of_byte(code);
        } else {
            const std::size_t room =
                len >= 0 ? static_cast<std::size_t>(len) : mb::terminated_room(x.loc, p);
            const int k = mb::walk(chars, p, room, code, nullptr);
            if (k < 0) return 0;
            const unsigned char *item = find_key(x.rows, p, static_cast<std::size_t>(k));
            if (item == nullptr) return 0;
            row = item_u16(item);
            n = k;
        }
    }
    if (starts != nullptr && starts->may_start(code)) return 0;
    const unsigned v = weights[row];
    if ((v & kCollExpansionRef) != 0 || (v & kValueMask) <= 1) return 0;
    w = make_weight(v, code);
    return n;
}

// The unit of single-byte text at p, whose byte starts an element: the
// first listed element that matches there (its row, and its length in the
// high bits), else the byte alone (row, length 1).
[[gnu::noinline]] std::uint64_t element_at(const ElementStarts &starts, const unsigned char *p,
                                           const unsigned char *end, std::uint32_t row) noexcept {
    const gl_wchar_t code = *p;
    for (const std::uint32_t *it = starts.find(code);
         it != nullptr && it != starts.end() && starts[*it].seq.chars[0] == code; ++it) {
        const CollElement &e = starts[*it];
        int k = 1;
        for (; k < e.seq.length; ++k) {
            const bool more = end != nullptr ? p + k < end : p[k] != 0;
            if (!more || p[k] != e.seq.chars[k]) break;
        }
        if (k == e.seq.length) return std::uint64_t{static_cast<unsigned>(k)} << 32 | e.row;
    }
    return std::uint64_t{1} << 32 | row;
}

constexpr int kDeclined = 2;

// Every byte unusual: the keys of locales without byte_keys.
struct UnusualBytes {
    std::uint32_t keys[256];
    constexpr UnusualBytes() noexcept : keys() {
        for (std::uint32_t &k : keys) k = kCollKeyUnusual;
    }
};
constexpr UnusualBytes kUnusualBytes;

// Single-byte comparison where every pass reads forwards: each pass reads
// units straight from the bytes again (nothing kept between passes), the
// keys of plain bytes from the table derived at load (coll_byte_key).
// kDeclined where a unit expands, left to the machinery that keeps units.
int compare_byte_passes(const Context &x, const ElementStarts *starts, const char *a, long alen,
                        const char *b, long blen) noexcept {
    const auto *const a0 = reinterpret_cast<const unsigned char *>(a);
    const auto *const b0 = reinterpret_cast<const unsigned char *>(b);
    const unsigned char *const aend = alen < 0 ? nullptr : a0 + alen;
    const unsigned char *const bend = blen < 0 ? nullptr : b0 + blen;
    for (int pass = 0; pass < x.c.pass_count; ++pass) {
        const std::uint16_t *weights = x.pass_weights(pass);
        const std::uint32_t *keys =
            x.c.byte_keys != nullptr ? x.c.byte_keys + pass * 256 : kUnusualBytes.keys;
        // The next key of the pass from p (0 at the end or at a weight of
        // 0); false where a unit expands.
        const auto next = [&](const unsigned char *&p, const unsigned char *end,
                              std::uint32_t &k) __attribute__((always_inline)) {
            for (;;) {
                if (end != nullptr ? p >= end : *p == 0) {
                    k = 0;
                    return true;
                }
                const unsigned code = *p;
                if (const std::uint32_t key = keys[code]; key != kCollKeyUnusual) {
                    ++p;
                    k = key;
                    return true;
                }
                std::uint32_t row = x.row_of_byte(code);
                if (starts != nullptr && starts->may_start(code)) {
                    const std::uint64_t unit = element_at(*starts, p, end, row);
                    row = static_cast<std::uint32_t>(unit);
                    p += unit >> 32;
                } else {
                    ++p;
                }
                const unsigned v = weights[row];
                if ((v & kCollExpansionRef) != 0) return false;
                const unsigned value = v & kValueMask;
                if (value == 1) continue;
                k = value == 0 ? 0 : (v & kCollByCode) != 0 ? value << 9 | 0x100 | code : value << 9;
                return true;
            }
        };
        const unsigned char *pa = a0;
        const unsigned char *pb = b0;
        for (;;) {
            std::uint32_t ka;
            std::uint32_t kb;
            if (!next(pa, aend, ka) || !next(pb, bend, kb)) return kDeclined;
            if (ka != kb) return ka < kb ? -1 : 1;
            if (ka == 0) break;
        }
    }
    return 0;
}

// The unit at p (not at the end) of multibyte text whose bytes below 0x80
// are characters, when it is quickly known: a byte below 0x80 that starts
// no element there (the next character is not one inside an element), or a
// character of two bytes that starts none. Its length with the unit in u,
// else 0.
[[gnu::always_inline]] inline long short_unit(const Context &x, const ElementStarts *starts,
                                              const unsigned char *p, const unsigned char *end,
                                              Unit &u) noexcept {
    const unsigned b = p[0];
    const CkNode &rows = x.rows.root;
    if (b < 0x80) {
        if (starts != nullptr && starts->may_start(b)) {
            if (x.c.element_of_one) return 0;
            const bool last = end != nullptr ? end - p < 2 : p[1] == 0;
            if (!last && x.may_be_inner(p + 1, end)) return 0;
        }
        u = Unit{b, (rows.flags[b] & kCkEnds) != 0 ? x.row_of_byte(b) : kNoRow};
        return 1;
    }
    const CkNode &chars = x.loc.ctype->chars->root;
    if ((chars.flags[b] & kCkChild) == 0 || (end != nullptr ? end - p < 2 : p[1] == 0)) return 0;
    const unsigned b1 = p[1];
    if (chars.children[b]->flags[b1] != kCkEnds) return 0;
    const gl_wchar_t code = b << 8 | b1;
    if (starts != nullptr && starts->may_start(code)) return 0;
    u = Unit{code, x.row_of_pair(b, b1)};
    return 2;
}

// One pass over multibyte text whose bytes below 0x80 are characters, read
// straight from the bytes: those bytes by their keys (coll_byte_key),
// characters of two bytes by the pair keys, other characters and elements
// through the source.
class MbPass {
  public:
    MbPass(const Context &x, const ElementStarts *starts, int pass) noexcept
        : x_(x),
          starts_(starts),
          weights_(x.pass_weights(pass)),
          keys_(x.c.byte_keys + static_cast<std::size_t>(pass) * 256),
          pairs_(x.c.pair_keys != nullptr
                     ? x.c.pair_keys + static_cast<std::size_t>(pass) * kCollPairLeads * 64
                     : nullptr) {}
    const std::uint32_t *keys() const noexcept { return keys_; }
    const std::uint32_t *pairs() const noexcept { return pairs_; }

    // The next weight from p: kEnd at the end, and where a character
    // without a row or a weight of 0 ends the reading. False where the
    // machinery that keeps units must take over (bytes that are no
    // character, an expansion).
    [[gnu::always_inline]] bool next(const unsigned char *&p, const unsigned char *end,
                                     Weight &w) const noexcept {
        for (;;) {
            if (end != nullptr ? p >= end : *p == 0) {
                w = kEnd;
                return true;
            }
            if (const std::uint32_t key = keys_[*p]; key != kCollKeyUnusual) {
                ++p;
                w = key_weight(key);
                return true;
            }
            if (pairs_ != nullptr) {
                if (const std::uint32_t key = x_.pair_key(pairs_, p, end); key != kCollKeyUnusual) {
                    p += 2;
                    w = pair_weight(key);
                    return true;
                }
            }
            Unit u;
            if (const long n = short_unit(x_, starts_, p, end, u); n > 0) {
                p += n;
            } else {
                MultibyteSource s(x_, reinterpret_cast<const char *>(p),
                                  end != nullptr ? end - p : -1);
                if (next_unit(s, starts_, u) <= 0) return false;
                p = s.pos();
            }
            if (u.row == kNoRow) {
                w = kEnd;
                return true;
            }
            const unsigned v = weights_[u.row];
            if ((v & kCollExpansionRef) != 0) return false;
            const unsigned value = v & kValueMask;
            if (value == 1) continue;
            w = value == 0 ? kEnd : make_weight(v, u.code);
            return true;
        }
    }

  private:
    const Context &x_;
    const ElementStarts *starts_;
    const std::uint16_t *weights_;
    const std::uint32_t *keys_;
    const std::uint32_t *pairs_;
};

// Multibyte text where every pass reads forwards and every byte below 0x80
// is a character: each pass reads units straight from the bytes again, those
// bytes by their keys (coll_byte_key), other characters and elements through
// the source. kDeclined on what the machinery that keeps units must see
// (bytes that are no character, an expansion); a decided comparison checks
// the rests past the furthest any pass read.
int compare_mb_passes(gl_locale &loc, const Context &x, const ElementStarts *starts, const char *a,
                      long alen, const char *b, long blen) noexcept {
    const auto *const a0 = reinterpret_cast<const unsigned char *>(a);
    const auto *const b0 = reinterpret_cast<const unsigned char *>(b);
    const unsigned char *const aend = alen < 0 ? nullptr : a0 + alen;
    const unsigned char *const bend = blen < 0 ? nullptr : b0 + blen;
    const unsigned char *reach_a = a0;
    const unsigned char *reach_b = b0;
    // Runs of equal bytes are passed over a word at a time in terminated
    // text where no byte below 0x80 ends the reading (each has a row, no
    // weight is 0).
    const bool equal_runs = aend == nullptr && bend == nullptr && x.c.ascii_rows && !x.c.zero_weights;
    const std::uint64_t *inner = x.c.element_inner;
    int result = 0;
    for (int pass = 0; pass < x.c.pass_count && result == 0; ++pass) {
        const MbPass reader(x, starts, pass);
        const std::uint32_t *keys = reader.keys();
        const unsigned char *pa = a0;
        const unsigned char *pb = b0;
        for (;;) {
            if (equal_runs && *pa == *pb) {
                // Equal bytes below 0x80 are equal units, up to a position
                // no element spans.
                const auto k = static_cast<long>(plain_words<true>(pa, pb));
                const auto plain_at = [&](unsigned c) {
                    return c == 0 || (c < 0x80 && (inner[c >> 6] >> (c & 63) & 1) == 0);
                };
                long j = k;
                if (!(plain_at(pa[k]) && plain_at(pb[k]))) {
                    while (j > 0 && !plain_at(pa[j - 1])) --j;
                    j = j > 0 ? j - 1 : 0;
                }
                pa += j;
                pb += j;
            }
            // While both next bytes have keys, the keys compare as the
            // weights do.
            while (!(aend != nullptr ? pa >= aend : *pa == 0) &&
                   !(bend != nullptr ? pb >= bend : *pb == 0)) {
                const std::uint32_t ka = keys[*pa];
                const std::uint32_t kb = keys[*pb];
                if (((ka | kb) & kCollKeyUnusual) != 0) break;
                if (ka != kb) {
                    result = ka < kb ? -1 : 1;
                    break;
                }
                ++pa;
                ++pb;
            }
            if (result != 0) break;
            Weight wa;
            Weight wb;
            if (!reader.next(pa, aend, wa) || !reader.next(pb, bend, wb)) return kDeclined;
            if (wa != wb) {
                result = order(wa, wb);
                break;
            }
            if (wa == kEnd) break;
        }
        reach_a = std::max(reach_a, pa);
        reach_b = std::max(reach_b, pb);
    }
    const auto rest = [](const unsigned char *p, const unsigned char *end) {
        return end != nullptr ? static_cast<long>(end - p) : -1L;
    };
    int error = MultibyteSource(x, reinterpret_cast<const char *>(reach_a), rest(reach_a, aend))
                    .check_rest();
    if (error == 0) {
        error = MultibyteSource(x, reinterpret_cast<const char *>(reach_b), rest(reach_b, bend))
                    .check_rest();
    }
    if (error != 0) {
        mb::fail(loc, error);
        return 0;
    }
    return result;
}

constexpr long kKeyDeclined = -2;

// The key of terminated multibyte text known to hold only bytes below 0x80
// and pairs lead C2..DF, second 80..BF that are characters (pairs_only),
// where every pass reads forwards and every byte below 0x80 is a
// character: each pass read straight from the bytes (keys by byte and by
// pair, MbPass for the rest) and its weights written as they come, as
// write_passes writes them from kept units. kKeyDeclined
// where that reading declines (an expansion); what was written by then is
// the start of the same key, which the caller writes again in full.
template <int kWeightDigits, int kCodeDigits>
long key_by_passes(const gl_locale &loc, const Context &x, const ElementStarts *starts,
                   const unsigned char *s, KeyOut &out_given) noexcept {
    const int weight_digits =
        kWeightDigits != 0 ? kWeightDigits
                           : key_digits(static_cast<std::uint64_t>(std::max(x.c.max_weight, 0)));
    const int digits_of_code = kCodeDigits != 0 ? kCodeDigits : code_digits(loc);
    // A local copy: the key's bytes cannot alias its position.
    KeyOut out = out_given;
    const auto weight = [&](std::uint32_t value) __attribute__((always_inline)) {
        if constexpr (kWeightDigits == 2) {
            out.weight2(value - 2);
        } else {
            out.digits(value - 2, weight_digits);
        }
    };
    for (int pass = 0; pass < x.c.pass_count; ++pass) {
        if (pass > 0) out.put(1);
        const MbPass reader(x, starts, pass);
        const std::uint32_t *keys = reader.keys();
        const std::uint32_t *pairs = reader.pairs();
        const unsigned char *p = s;
        for (;;) {
            // Bytes and pairs with keys straight from them (the zero byte
            // ends the text whatever its key; s holds every pair lead
            // C2..DF, second 80..BF as one character).
            const unsigned c = *p;
            if (c - 1u < 0x7Fu) {
                if (const std::uint32_t key = keys[c]; key != kCollKeyUnusual) {
                    ++p;
                    weight(key >> 9);
                    if ((key & 0x100) != 0) out.digits(c, digits_of_code);
                    continue;
                }
            } else if (c >= 0xC2 && pairs != nullptr) {
                const std::uint32_t key = pairs[(c - 0xC0) * 64 + (p[1] - 0x80u)];
                if (key != kCollKeyUnusual) {
                    p += 2;
                    weight(key >> 17);
                    if ((key & 0x10000) != 0) out.digits(key & 0xFFFF, digits_of_code);
                    continue;
                }
            }
            Weight w;
            if (!reader.next(p, nullptr, w)) return kKeyDeclined;
            if (w == kEnd) break;
            weight(static_cast<std::uint32_t>(w >> 33));
            if ((w & kByCodeBit) != 0) out.digits(static_cast<std::uint32_t>(w), digits_of_code);
        }
    }
    out.end();
    out_given = out;
    return out.length();
}

// key_by_passes where it applies (the digit counts of code sets of up to
// four bytes with weights of two digits fixed), else kKeyDeclined.
[[gnu::noinline]] long key_by_passes_of(const gl_locale &loc, const Context &x, const char *s,
                                        KeyOut &out) noexcept {
    if ((loaded_features(loc) & kFeatureBackward) != 0 || !x.ascii_is_one_byte() ||
        x.c.byte_keys == nullptr) {
        return kKeyDeclined;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    if (!pairs_only(p, *loc.ctype)) return kKeyDeclined;
    const ElementStarts starts_of(x.c);
    const ElementStarts *starts = x.c.element_count > 0 ? &starts_of : nullptr;
    const int weight_digits = key_digits(static_cast<std::uint64_t>(std::max(x.c.max_weight, 0)));
    if (weight_digits == 2 && code_digits(loc) == 5) {
        return key_by_passes<2, 5>(loc, x, starts, p, out);
    }
    return key_by_passes<0, 0>(loc, x, starts, p, out);
}

template <class Source>
int compare_rests(gl_locale &loc, const Context &x, const char *a, long alen, const char *b,
                  long blen) noexcept {
    const ElementStarts starts_of(x.c);
    const ElementStarts *starts = x.c.element_count > 0 ? &starts_of : nullptr;
    // Strings that differ in their first bytes have no common start.
    const bool differ_at_once = alen < 0 ? *a != *b : (alen == 0 || blen == 0 || *a != *b);
    if (!differ_at_once && (loaded_features(loc) & kFeatureBackward) == 0 && !x.c.zero_weights &&
        !skip_common_prefix(x, starts, a, alen, b, blen)) {
        int error = Source(x, a, alen).check_rest();
        if (error == 0) error = Source(x, b, blen).check_rest();
        if (error != 0) mb::fail(loc, error);
        return 0;
    }
    if ((x.c.pass_flags[0] & kCollPassForward) != 0) {
        // Most pairs differ in the first character past the common start:
        // when both are plain and weigh differently, the first pass decides
        // there and only the rests remain to be checked.
        const std::uint16_t *weights = x.pass_weights(0);
        Weight wa = kEnd;
        Weight wb = kEnd;
        const auto *pa = reinterpret_cast<const unsigned char *>(a);
        const auto *pb = reinterpret_cast<const unsigned char *>(b);
        const long na = plain_first(x, starts, weights, pa, alen, wa);
        const long nb = na > 0 ? plain_first(x, starts, weights, pb, blen, wb) : 0;
        if (nb > 0 && wa != wb) {
            // (plain_first read from a terminated string only where its
            // terminator is one zero byte.)
            const auto rest_error = [&](const char *p, long len) {
                if (len < 0 ? *p == 0 : len == 0) return 0;
                return Source(x, p, len).check_rest();
            };
            int error = rest_error(a + na, alen < 0 ? -1 : alen - na);
            if (error == 0) error = rest_error(b + nb, blen < 0 ? -1 : blen - nb);
            if (error != 0) {
                mb::fail(loc, error);
                return 0;
            }
            return order(wa, wb);
        }
        if ((loaded_features(loc) & kFeatureBackward) == 0) {
            if constexpr (std::is_same_v<Source, SingleByteSource>) {
                const int r = compare_byte_passes(x, starts, a, alen, b, blen);
                if (r != kDeclined) return r;
            } else if (x.ascii_is_one_byte() && x.c.byte_keys != nullptr &&
                       (alen >= 0 || x.loc.ctype->chars->shortest_key == 1)) {
                const int r = compare_mb_passes(loc, x, starts, a, alen, b, blen);
                if (r != kDeclined) return r;
            }
        }
        return compare_forward(loc, x, Source(x, a, alen), Source(x, b, blen), starts);
    }
    return compare_general(loc, x, Source(x, a, alen), Source(x, b, blen));
}

// Two different bytes, each a unit of its own, by their first-pass keys:
// -1 or 1, else 0 (either needs the full reading, or they weigh the same).
[[gnu::always_inline]] inline int order_by_byte_keys(const CollateData &c, unsigned ca,
                                                     unsigned cb) noexcept {
    // (The keys of the first 256 are the first pass's.)
    const std::uint32_t ka = c.byte_keys[ca];
    const std::uint32_t kb = c.byte_keys[cb];
    if (((ka | kb) & kCollKeyUnusual) != 0 || ka == kb) return 0;
    return ka < kb ? -1 : 1;
}

// Terminated strings whose different first bytes are units with
// first-pass keys (bytes below 0x80 in multibyte text, where those are
// characters): with a forward first pass the keys decide, once the rests
// are known to hold only characters (order_if_rests_plain). -1 or 1, else
// 0 (not known so).
[[gnu::always_inline]] inline int order_by_first_bytes(const gl_locale &loc, const char *a,
                                                       const char *b) noexcept {
    const CollateData &c = *loc.collate;
    const auto ca = static_cast<unsigned char>(*a);
    const auto cb = static_cast<unsigned char>(*b);
    if (ca == cb || ca == 0 || cb == 0 || c.byte_keys == nullptr ||
        (c.pass_flags[0] & kCollPassForward) == 0) {
        return 0;
    }
    const bool single_byte = mb::single_byte(loc);
    if (!single_byte && ((ca | cb) >= 0x80 || !loc.ctype->ascii_one_byte)) return 0;
    return order_by_byte_keys(c, ca, cb);
}

[[gnu::noinline]] int compare_in_full(gl_locale &loc, const Input &a, const Input &b) noexcept;

// order (of terminated a and b by their first bytes) once the rests of
// both past them are known to hold only characters, else the full
// comparison. Out of line, so that the entry needs no frame; the short
// rests of most words take no frame either.
[[gnu::noinline]] int order_unless_rests_bad(gl_locale &loc, const Input &a, const Input &b,
                                             int order) noexcept {
    const auto *ra = reinterpret_cast<const unsigned char *>(a.mb + 1);
    const auto *rb = reinterpret_cast<const unsigned char *>(b.mb + 1);
    if (pairs_only(ra, *loc.ctype) && pairs_only(rb, *loc.ctype)) return order;
    return compare_in_full(loc, a, b);
}
[[gnu::noinline]] int order_if_rests_plain(gl_locale &loc, const Input &a, const Input &b,
                                           int order) noexcept {
    const auto *ra = reinterpret_cast<const unsigned char *>(a.mb + 1);
    const auto *rb = reinterpret_cast<const unsigned char *>(b.mb + 1);
    if (mb::single_byte(loc) || short_rests_plain(ra, rb, *loc.ctype)) return order;
    return order_unless_rests_bad(loc, a, b, order);
}

// Terminated a and b that start alike. Where their common start is of
// bytes from 1 to 0x7F that each have a row, or of any bytes in single-byte
// text (the same units in both, none ending the reading where no weight is
// 0), and the first bytes that differ
// lie inside no element and have first-pass keys that differ, those keys
// decide as at the first bytes. Else the full comparison, of the rests
// past that common start where that is sound.
[[gnu::noinline]] int order_after_common_start(gl_locale &loc, const Input &a,
                                               const Input &b) noexcept {
    const CollateData &c = *loc.collate;
    const bool single_byte = mb::single_byte(loc);
    if (!c.zero_weights && c.byte_keys != nullptr && (c.pass_flags[0] & kCollPassForward) != 0 &&
        (single_byte || (c.ascii_rows && loc.ctype->ascii_one_byte))) {
        const auto *pa = reinterpret_cast<const unsigned char *>(a.mb);
        const auto *pb = reinterpret_cast<const unsigned char *>(b.mb);
        std::size_t i = 0;
        if (single_byte) {
            // Every byte is a character with a row.
            i = plain_words<false>(pa, pb);
            while (pa[i] == pb[i] && pa[i] != 0) ++i;
        } else {
            i = plain_words<true>(pa, pb);
            while (pa[i] == pb[i] && pa[i] - 1u < 0x7Fu) ++i;
        }
        const unsigned ca = pa[i];
        const unsigned cb = pb[i];
        const auto inner = [&](unsigned ch) {
            return (c.element_inner[ch >> 6] >> (ch & 63) & 1) != 0;
        };
        if (ca != cb && ca != 0 && cb != 0 && (single_byte || (ca | cb) < 0x80) && !inner(ca) &&
            !inner(cb)) {
            const int order = order_by_byte_keys(c, ca, cb);
            if (order != 0 && (single_byte || pairs_only(pa + i + 1, pb + i + 1, *loc.ctype))) {
                return order;
            }
        }
        // Else, with every pass forward, the strings compare as their rests
        // from i where i is a unit boundary of both (a character there
        // occurs inside no element).
        if (i > 0 && (loaded_features(loc) & kFeatureBackward) == 0) {
            bool boundary = true;
            if (single_byte) {
                boundary = (pa[i] == 0 || !inner(pa[i])) && (pb[i] == 0 || !inner(pb[i]));
            } else {
                const Context x(loc);
                for (const unsigned char *p : {pa + i, pb + i}) {
                    if (*p != 0 && x.may_be_inner(p, nullptr)) boundary = false;
                }
            }
            if (boundary) {
                return compare_in_full(loc, Input::of_mb(a.mb + i, -1), Input::of_mb(b.mb + i, -1));
            }
        }
    }
    return compare_in_full(loc, a, b);
}

int compare_in_full(gl_locale &loc, const Input &a, const Input &b) noexcept {
    const Context x(loc);
    if (a.wide != nullptr) {
        const WideSource sa(x, a.wide, a.len);
        const WideSource sb(x, b.wide, b.len);
        if ((x.c.pass_flags[0] & kCollPassForward) != 0) {
            const ElementStarts starts(x.c);
            return compare_forward(loc, x, sa, sb, x.c.element_count > 0 ? &starts : nullptr);
        }
        return compare_general(loc, x, sa, sb);
    }
    if (x.single_byte) return compare_rests<SingleByteSource>(loc, x, a.mb, a.len, b.mb, b.len);
    return compare_rests<MultibyteSource>(loc, x, a.mb, a.len, b.mb, b.len);
}

}  // namespace

int compare(gl_locale &loc, const Input &a, const Input &b) noexcept {
    if (!table_mode(loc)) return compare_code_order(loc, a, b, -1);
    if (a.mb != nullptr && a.len < 0) {
        if (*a.mb == *b.mb && *a.mb != 0) return order_after_common_start(loc, a, b);
        if (const int r = order_by_first_bytes(loc, a.mb, b.mb); r != 0) {
            return order_if_rests_plain(loc, a, b, r);
        }
    }
    return compare_in_full(loc, a, b);
}

bool single_byte_fits(const gl_locale &loc, unsigned allowed) noexcept {
    return table_mode(loc) && mb::single_byte(loc) && (loaded_features(loc) & ~allowed) == 0;
}

int compare_single_byte(gl_locale &loc, const char *a, long alen, const char *b,
                        long blen) noexcept {
    const Context x(loc);
    return compare_rests<SingleByteSource>(loc, x, a, alen, b, blen);
}

long transform(gl_locale &loc, unsigned char *out, long size, const Input &s) noexcept {
    KeyOut key(out, size);
    if (!table_mode(loc)) return code_key(loc, s, key);
    const Context x(loc);
    if (s.wide != nullptr) return key_of_source(loc, x, WideSource(x, s.wide, s.len), key);
    if (x.single_byte) return key_of_source(loc, x, SingleByteSource(x, s.mb, s.len), key);
    if (s.len < 0) {
        if (const long n = key_by_passes_of(loc, x, s.mb, key); n != kKeyDeclined) return n;
    }
    return key_of_source(loc, x, MultibyteSource(x, s.mb, s.len), key);
}

}  // namespace tarnwick::gls::coll
