// The converters: multibyte, single-byte, little-endian source, little-endian
// target and stateful, each instantiated for bounded or terminator-driven
// input and for writing or counting.
//
// Common rules. Each character is looked up by a strict walk of the table:
// follow a byte while it continues longer keys, and take the item where the
// walk stops; a stop on a byte that ends no key is kNoKey, running out of
// bounded input while the walk goes on is kIncomplete. (Conversion tables
// are prefix-free, so this agrees with a longest-match lookup.) An item
// without meaning bits is kInvalid; one with kCvInexact sets the substitution
// indicator; one that needs more than the output space left is kNoRoom and
// writes nothing. The run stops after a terminator item in terminator-driven
// mode, and on the first error with the cursor on the offending character.
//
// Fast paths (multibyte and little-endian target converters), all built at
// load: characters of one byte with plain items convert from root_fast
// (2 KB); when some first byte begins two-byte keys (and targets are at
// most 3 bytes), characters of one and two bytes convert from the lead
// table (1 KB per such first byte), in bounded input without a branch on
// the key length. In bounded input, when the object maps ASCII to itself,
// whole words of eight ASCII bytes are copied, and in long text with
// two-byte characters the ASCII run at the start of each word is kept from
// a copy of the whole word. Entries and words are stored whole (a 4-byte
// entry, an 8-byte word), so the fast paths run only while that much space
// is left and may leave up to 8 bytes past the output overwritten; the
// last few characters of a full buffer, keys of three or more bytes and
// items that are not plain go through the strict walk with every check.
// Short bounded input converted from UTF-8 to a single-byte target takes
// the two-byte table instead (u8_entries, see run_u8_single), falling back
// to the same strict walk character by character.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gls/conv.h"

namespace tarnwick::gls {
namespace {

// Writes n (0..4) bytes.
inline void put_bytes(unsigned char *o, const unsigned char *src, std::size_t n) noexcept {
    switch (n) {
        case 4:
            std::memcpy(o, src, 4);
            break;
        case 3:
            std::memcpy(o, src, 2);
            o[2] = src[2];
            break;
        case 2:
            std::memcpy(o, src, 2);
            break;
        case 1:
            o[0] = src[0];
            break;
        default:
            break;
    }
}

inline void put_reversed(unsigned char *o, const unsigned char *src, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) o[i] = src[n - 1 - i];
}

// Writes an item's n output bytes, in the other order for a little-endian
// target.
inline void put_output(unsigned char *o, const unsigned char *item, std::size_t n,
                       bool reverse) noexcept {
    if (reverse) {
        put_reversed(o, item + 1, n);
    } else {
        put_bytes(o, item + 1, n);
    }
}

// Items the fast paths take: valid, without terminator and substitution
// bits, and writing at least one byte (so that a whole-word store leaves at
// most 3 bytes past the output).
bool is_plain(unsigned head) noexcept {
    return (head & kCvMeaningBits) != 0 && (head & (kCvTerminator | kCvInexact)) == 0 &&
           (head & kCvLengthMask) != 0;
}

// The strict walk from the root over the source at p. left is the input
// left (only read when kBounded; at least 1).
template <bool kBounded>
inline ConvStatus walk(const CkTable &table, const unsigned char *p, std::size_t left,
                       const unsigned char *&item, std::size_t &key_len) noexcept {
    const CkNode *node = &table.root;
    for (std::size_t i = 0;; ++i) {
        if (kBounded && i == left) return ConvStatus::kIncomplete;
        const unsigned b = p[i];
        const unsigned f = node->flags[b];
        if ((f & kCkChild) != 0) {
            node = node->children[b];
            continue;
        }
        if ((f & kCkEnds) == 0) return ConvStatus::kNoKey;
        item = node->data + b * table.item_stride;
        key_len = i + 1;
        return ConvStatus::kDone;
    }
}

// The cursor of a run, copied into locals for the loops and written back
// once.
struct Cursor {
    const unsigned char *p;
    const unsigned char *end;  // bounded input only
    unsigned char *o;
    std::size_t room;

    explicit Cursor(const ConvRun &run) noexcept
        : p(run.in),
          end(run.bounded ? run.in + run.in_left : nullptr),
          o(run.out),
          room(run.out_left) {}

    void store(ConvRun &run) const noexcept {
        if (run.bounded) run.in_left -= static_cast<std::size_t>(p - run.in);
        run.in = p;
        run.out = o;
        run.out_left = room;
    }
};

// Writes one character's item at the cursor: kInvalid for an item with no
// meaning, kNoRoom when its bytes do not fit (nothing written then); notes
// an inexact item. The caller advances the input.
template <bool kWrite, bool kReverse = false>
inline ConvStatus put_item(const unsigned char *item, Cursor &c, ConvRun &run) noexcept {
    const unsigned head = item[0];
    if ((head & kCvMeaningBits) == 0) return ConvStatus::kInvalid;
    if ((head & kCvInexact) != 0) run.substituted = true;
    const std::size_t n = head & kCvLengthMask;
    if (n > c.room) return ConvStatus::kNoRoom;
    if (kWrite) {
        put_output(c.o, item, n, kReverse);
        c.o += n;
    }
    c.room -= n;
    return ConvStatus::kDone;
}

// ---- Multibyte and little-endian target -------------------------------------

// The length of the run of bytes 01..7f at the start of an 8-byte word,
// found without a branch per byte.
inline std::size_t ascii_prefix(std::uint64_t w) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // The lowest byte of 0 or of 80..ff is the first to set its high bit; no
    // byte below it borrows.
    const std::uint64_t mask = (w | (w - kOnes)) & kHighs;
    return static_cast<std::size_t>((std::endian::native == std::endian::little
                                         ? std::countr_zero(mask)
                                         : std::countl_zero(mask)) >>
                                    3);
}

// A character the lead table has no entry for (a key of three or more
// bytes, or one whose entry is slow), converted by the strict walk when its
// item is plain; out of line, as such characters are rare in running text.
// The bytes left (at least 1) and the space (at least the target's longest
// output) are checked by the caller. Returns the key length, or 0 when the
// character needs the general path.
template <bool kWrite, bool kReverse>
[[gnu::noinline]] std::size_t convert_long_key(const gl_conv &cv, const unsigned char *p,
                                               std::size_t left, unsigned char *o,
                                               std::size_t &n) noexcept {
    const unsigned char *item;
    std::size_t key_len;
    if (walk<true>(*cv.table, p, left, item, key_len) != ConvStatus::kDone || !is_plain(item[0])) {
        return 0;
    }
    n = item[0] & kCvLengthMask;
    if (kWrite) put_output(o, item, n, kReverse);
    return key_len;
}

// The output length of a lead-table entry that is not slow.
constexpr std::size_t entry_length(std::uint32_t e) noexcept {
    return e >> kCvPairMetaShift & 0xFF;
}

// Stores a lead-table entry whole (its meta byte lands past the output).
inline void store_entry(unsigned char *o, std::uint32_t e) noexcept {
    std::memcpy(o, &e, 4);
}

// Characters of one and two bytes through the lead table, bounded input
// only, each character starting at least two bytes before the end. Whether
// the key has two bytes is known from the lead byte alone and taken as a
// branch (so that the next character's loads need not wait for this one's
// entry), which running text predicts well; a run of two-byte characters
// goes round a short loop whose count covers input and space. With kWords
// (objects that map ASCII to themselves) the eight bytes after an ASCII
// character are stored as they are and the run of bytes 01..7f at their
// start is kept, which needs 10 bytes of input and 12 of space per step.
// Keys of three bytes with plain items are converted out of line. Stops
// before a character that needs more care (returning false) or when input
// or space run short (true).
template <bool kWrite, bool kWords, bool kReverse>
inline bool run_leads(const gl_conv &cv, Cursor &c) noexcept {
    constexpr std::ptrdiff_t kInputMin = kWords ? 10 : 2;
    constexpr std::size_t kRoomMin = kWords ? 12 : 4;
    if (c.end - c.p < kInputMin || c.room < kRoomMin) return true;
    const std::uint32_t *const lead = cv.lead;
    const std::uint32_t *const entries = cv.lead_entries;
    const unsigned char *const last = c.end - kInputMin;
    const unsigned char *p = c.p;
    unsigned char *o = c.o;
    // Writing, the space left is tracked through the output pointer.
    const unsigned char *const o_last = kWrite ? c.o + (c.room - kRoomMin) : nullptr;
    std::size_t room = c.room;
    bool stopped = false;
    // Keys of three bytes and others without an entry: false when the
    // character needs the general path.
    const auto put_long_key = [&]() {
        std::size_t n = 0;
        const std::size_t key_len =
            convert_long_key<kWrite, kReverse>(cv, p, static_cast<std::size_t>(c.end - p), o, n);
        if (key_len == 0) return false;
        if (kWrite) {
            o += n;
        } else {
            room -= n;
        }
        p += key_len;
        return true;
    };
    const auto put = [&](std::uint32_t e) {
        if (kWrite) {
            store_entry(o, e);
            o += entry_length(e);
        } else {
            room -= entry_length(e);
        }
    };
    while (p <= last && (kWrite ? o <= o_last : room >= kRoomMin)) {
        std::uint32_t base = lead[p[0]];
        if (base >= kCvLeadRowsStart) {
            // Two-byte characters, as many as input and space allow at 2
            // bytes in and at most 3 out each.
            const auto space = kWrite ? static_cast<std::size_t>(o_last - o) : room - kRoomMin;
            std::size_t k = std::min(static_cast<std::size_t>(last - p) >> 1, space >> 2) + 1;
            for (;;) {
                const std::uint32_t e = entries[base + p[1]];
                if ((e & kCvPairSlow) != 0) {
                    if (!put_long_key()) stopped = true;
                    break;
                }
                put(e);
                p += 2;
                if (--k == 0) break;
                base = lead[p[0]];
                if (base < kCvLeadRowsStart) break;
            }
            if (stopped) break;
            continue;
        }
        const std::uint32_t e = entries[base];
        if ((e & kCvPairSlow) != 0) {
            if (put_long_key()) continue;
            stopped = true;
            break;
        }
        put(e);
        ++p;
        if (kWords && p[-1] < 0x80) {
            // After ASCII, the word that follows, kept as far as it is
            // ASCII too.
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::size_t m = ascii_prefix(w);
            if (kWrite) {
                std::memcpy(o, &w, 8);
                o += m;
            } else {
                room -= m;
            }
            p += m;
        }
    }
    c.p = p;
    if (kWrite) {
        c.room -= static_cast<std::size_t>(o - c.o);
        c.o = o;
    } else {
        c.room = room;
    }
    return !stopped;
}

// Copies words of eight bytes 01..7f while the object maps them to
// themselves, input and space allowing (bounded input only: a word may not
// reach past the caller's text).
template <bool kWrite>
inline void run_ascii_words(Cursor &c) noexcept {
    while (c.end - c.p >= 8 && c.room >= 8) {
        std::uint64_t w;
        std::memcpy(&w, c.p, 8);
        if (ascii_prefix(w) != 8) break;
        if (kWrite) {
            std::memcpy(c.o, &w, 8);
            c.o += 8;
        }
        c.room -= 8;
        c.p += 8;
    }
}

// The lead-table entry of the character at p in terminator-driven input or
// at the last byte of bounded input: the second byte is read only after a
// first byte that cannot end a key, so input is never read past its
// terminator or its end (a pair lead as the last bounded byte is slow).
template <bool kBounded>
inline std::uint32_t lead_entry(const gl_conv &cv, const unsigned char *p,
                                const unsigned char *end) noexcept {
    const std::uint32_t base = cv.lead[p[0]];
    if (base < kCvLeadRowsStart) return cv.lead_entries[base];
    if (kBounded && end - p < 2) return kCvPairSlow;
    return cv.lead_entries[base + p[1]];
}

// Converts characters of one byte (from root_fast) and, with a lead table,
// of two bytes, storing each entry as a whole 4-byte word. Stops before the
// first character that needs more care, or when too little space is left.
constexpr std::ptrdiff_t kAsciiTextMin = 10;

template <bool kBounded, bool kWrite, bool kReverse>
inline void run_fast(const gl_conv &cv, Cursor &c) noexcept {
    const bool leads = cv.lead_entries != nullptr;
    if (kBounded && leads) {
        // Text with ASCII runs gains from the words wherever a word and a
        // character after it fit.
        if (cv.ascii_identity && c.end - c.p >= kAsciiTextMin) {
            if (!run_leads<kWrite, true, kReverse>(cv, c)) return;
        }
        if (!run_leads<kWrite, false, kReverse>(cv, c)) return;
        // The last byte, when it is a whole character.
        if (c.end - c.p == 1 && c.room >= 4) {
            const std::uint32_t e = lead_entry<true>(cv, c.p, c.end);
            if ((e & kCvPairSlow) != 0) return;
            const std::size_t n = entry_length(e);
            if (kWrite) {
                store_entry(c.o, e);
                c.o += n;
            }
            c.room -= n;
            ++c.p;
        }
        return;
    }
    // Blocks of k characters, k chosen so that neither the space (4 bytes
    // per character at most) nor bounded input (1 byte per character at
    // least) can run out inside the block. With characters of one byte
    // only, words save time when they are all ASCII, and blocks stay short
    // so that words are tried often.
    const bool words = kBounded && cv.ascii_identity;
    const std::size_t block_max = words ? 32 : SIZE_MAX;
    const std::uint64_t *const fast = cv.root_fast;
    for (;;) {
        if (words) run_ascii_words<kWrite>(c);
        std::size_t k = c.room >= 4 ? ((c.room - 4) >> 2) + 1 : 0;
        if (kBounded) k = std::min(k, static_cast<std::size_t>(c.end - c.p));
        k = std::min(k, block_max);
        if (k == 0) return;
        // Locals: stores through o may alias anything reached through c.
        const unsigned char *p = c.p;
        unsigned char *o = c.o;
        std::size_t room = c.room;
        bool stopped = false;
        for (; k > 0; --k) {
            std::uint32_t word;
            std::size_t n;
            const std::uint64_t e1 = fast[p[0]];
            if (e1 < kCvFastLimit) {
                word = static_cast<std::uint32_t>(e1);
                n = static_cast<std::size_t>(e1 >> 32);
                ++p;
            } else {
                if (!leads) {
                    stopped = true;
                    break;
                }
                // Terminator-driven input: the second byte is there.
                const std::uint32_t e2 = lead_entry<false>(cv, p, nullptr);
                if ((e2 & kCvPairSlow) != 0) {
                    stopped = true;
                    break;
                }
                // Not a one-byte key: those are all in root_fast.
                word = e2 & kCvPairOutputMask;
                n = entry_length(e2);
                p += 2;
            }
            if (kWrite) {
                std::memcpy(o, &word, 4);
                o += n;
            } else {
                room -= n;
            }
        }
        // Writing, the space follows from the output pointer.
        c.room = kWrite ? c.room - static_cast<std::size_t>(o - c.o) : room;
        c.p = p;
        c.o = o;
        if (stopped) return;
    }
}

// One character with every check, at c.p (which is before the end of
// bounded input). Sets stop after a terminator item in terminator-driven
// input.
template <bool kBounded, bool kWrite, bool kReverse>
inline ConvStatus convert_checked(const CkTable &table, Cursor &c, ConvRun &run,
                                  bool &stop) noexcept {
    const unsigned char *item;
    std::size_t key_len;
    const ConvStatus status = walk<kBounded>(
        table, c.p, kBounded ? static_cast<std::size_t>(c.end - c.p) : 0, item, key_len);
    if (status != ConvStatus::kDone) return status;
    const ConvStatus put = put_item<kWrite, kReverse>(item, c, run);
    if (put != ConvStatus::kDone) return put;
    c.p += key_len;
    stop = !kBounded && (item[0] & kCvTerminator) != 0;
    return ConvStatus::kDone;
}

template <bool kBounded, bool kWrite, bool kReverse>
ConvStatus convert_multibyte(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    const CkTable &table = *cv.table;
    ConvStatus status = ConvStatus::kDone;
    for (bool stop = false; !stop;) {
        run_fast<kBounded, kWrite, kReverse>(cv, c);
        if (kBounded && c.p == c.end) break;
        // Little space left, the last byte of the input, a key longer than
        // two bytes, or an item that is not plain.
        status = convert_checked<kBounded, kWrite, kReverse>(table, c, run, stop);
        if (status != ConvStatus::kDone) break;
    }
    c.store(run);
    return status;
}

template <bool kBounded, bool kWrite>
ConvStatus convert_walking(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    ConvStatus status = ConvStatus::kDone;
    for (bool stop = false; !stop;) {
        if (kBounded && c.p == c.end) break;
        status = convert_checked<kBounded, kWrite, false>(*cv.table, c, run, stop);
        if (status != ConvStatus::kDone) break;
    }
    c.store(run);
    return status;
}

// ---- UTF-8 to single-byte ----------------------------------------------------------

// Bounded input through u8_entries: eight bytes are stored whole and the
// run of bytes 01..7f at their start kept, then the character after the run
// is converted by one load whatever its length (one or two bytes), so that
// neither ASCII runs nor accented letters between them cost a branch of
// their own. Near the end of the input the eight bytes are those that end
// it (input before the cursor is the caller's too), shifted so that the
// bytes past the end read as zeros, which end the run. Each character
// writes one byte. Stops before the first character whose entry is 0 or
// whose bytes do not have the shape the entry stands for, or when input or
// space runs out.
template <bool kWrite>
inline void run_u8_single(const gl_conv &cv, Cursor &c) noexcept {
    constexpr bool kLittle = std::endian::native == std::endian::little;
    const std::uint16_t *const entries = cv.u8_entries;
    const unsigned char *p = c.p;
    const unsigned char *const end = c.end;
    const bool words = end - p >= 8;
    unsigned char *o = c.o;
    std::size_t room = c.room;
    while (p != end) {
        auto left = static_cast<std::size_t>(end - p);
        if (words && room >= 9) {
            std::uint64_t w;
            if (left >= 8) {
                std::memcpy(&w, p, 8);
            } else {
                std::memcpy(&w, end - 8, 8);
                const std::size_t past = 8 * (8 - left);
                w = kLittle ? w >> past : w << past;
            }
            const std::size_t m = ascii_prefix(w);
            if (kWrite) {
                std::memcpy(o, &w, 8);
                o += m;
            }
            p += m;
            room -= m;
            if (m == left) break;
            left -= m;
        } else if (room == 0) {
            break;
        }
        // The second byte is read only when the input holds it (else the
        // first is read again, which fails the shape check of a lead byte).
        const unsigned b0 = p[0];
        const unsigned b1 = p[left > 1 ? 1 : 0];
        const unsigned two = b0 >> 7;
        const std::size_t index =
            two != 0 ? kCvU8PairBase + ((b0 & 0x1F) << 6 | (b1 & 0x3F)) : b0;
        const unsigned e = entries[index];
        const bool misshapen = ((b0 << 8 | b1) & 0xE0C0) != 0xC080;
        if (e == 0 || (two != 0 && misshapen)) break;
        if (kWrite) *o++ = static_cast<unsigned char>(e);
        p += 1 + two;
        --room;
    }
    c.p = p;
    c.o = o;
    c.room = room;
}

template <bool kWrite>
ConvStatus convert_u8_single(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    const CkTable &table = *cv.table;
    ConvStatus status = ConvStatus::kDone;
    for (bool stop = false;;) {
        run_u8_single<kWrite>(cv, c);
        if (c.p == c.end) break;
        status = convert_checked<true, kWrite, false>(table, c, run, stop);
        if (status != ConvStatus::kDone) break;
    }
    c.store(run);
    return status;
}

// ---- Single-byte ---------------------------------------------------------------

// Every byte is one character whose item is the root item of the byte.
template <bool kBounded, bool kWrite>
ConvStatus convert_single_byte(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    const std::uint64_t *const fast = cv.root_fast;
    const CkTable &table = *cv.table;
    ConvStatus status = ConvStatus::kDone;
    for (;;) {
        // Bytes that convert to exactly one byte, as far as input and space
        // allow.
        std::size_t limit = c.room;
        if (kBounded) {
            const auto left = static_cast<std::size_t>(c.end - c.p);
            if (left < limit) limit = left;
        }
        std::size_t i = 0;
        for (; i < limit; ++i) {
            const std::uint64_t e = fast[c.p[i]];
            if ((e >> 32) != 1) break;
            if (kWrite) c.o[i] = static_cast<unsigned char>(e);
        }
        c.p += i;
        if (kWrite) c.o += i;
        c.room -= i;
        if (kBounded && c.p == c.end) break;

        const unsigned char *item = root_item(table, *c.p);
        status = put_item<kWrite>(item, c, run);
        if (status != ConvStatus::kDone) break;
        ++c.p;
        if (!kBounded && (item[0] & kCvTerminator) != 0) break;
    }
    c.store(run);
    return status;
}

// ---- Little-endian source --------------------------------------------------------

// Characters of exactly kWidth bytes, least significant first; the table is
// keyed by the bytes in the other order, so the key is walked from the last
// byte of the character to the first and must take all kWidth bytes.
template <bool kBounded, bool kWrite, std::size_t kWidth>
ConvStatus convert_le_source(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    const CkTable &table = *cv.table;
    ConvStatus status = ConvStatus::kDone;
    for (;;) {
        if (kBounded) {
            if (c.p == c.end) break;
            if (static_cast<std::size_t>(c.end - c.p) < kWidth) {
                status = ConvStatus::kIncomplete;
                break;
            }
        }
        const CkNode *node = &table.root;
        std::size_t i = kWidth - 1;
        for (; i > 0 && (node->flags[c.p[i]] & kCkChild) != 0; --i) {
            node = node->children[c.p[i]];
        }
        if (i != 0 || (node->flags[c.p[0]] & kCkEnds) == 0) {
            status = ConvStatus::kNoKey;
            break;
        }
        const unsigned char *item = node->data + c.p[0] * table.item_stride;
        status = put_item<kWrite>(item, c, run);
        if (status != ConvStatus::kDone) break;
        c.p += kWidth;
        if (!kBounded && (item[0] & kCvTerminator) != 0) break;
    }
    c.store(run);
    return status;
}

// ---- Stateful --------------------------------------------------------------------

// The source shift state picks the table; kCvSourceShift toggles it for the
// characters after. A character whose kCvTargetShifted bit differs from the
// target shift state is preceded by shift[0] (entering the shifted state) or
// shift[1] (leaving it). With end_of_input set, a last character that leaves
// the target shifted is followed by shift[1]. The space check covers all of
// a character's bytes, sequences included.
template <bool kBounded, bool kWrite>
ConvStatus convert_stateful(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    gl_cv_state_t &state = *run.state;
    bool source_shifted = state.reset == 0 && state.source_shift != 0;
    bool target_shifted = state.reset == 0 && state.target_shift != 0;
    const bool target_stateful = cv.target_stateful != 0;
    const bool source_stateful = cv.source_stateful != 0;
    ConvStatus status = ConvStatus::kDone;
    for (;;) {
        if (kBounded && c.p == c.end) break;
        const CkTable &table =
            source_shifted && cv.shifted_table != nullptr ? *cv.shifted_table : *cv.table;
        const unsigned char *item;
        std::size_t key_len;
        status = walk<kBounded>(table, c.p, kBounded ? static_cast<std::size_t>(c.end - c.p) : 0,
                                item, key_len);
        if (status != ConvStatus::kDone) break;
        const unsigned head = item[0];
        if ((head & kCvMeaningBits) == 0) {
            status = ConvStatus::kInvalid;
            break;
        }
        if ((head & kCvInexact) != 0) run.substituted = true;
        const CvShiftSequence *lead = nullptr;
        const CvShiftSequence *trail = nullptr;
        bool next_target = target_shifted;
        if (target_stateful) {
            const bool shifted = (head & kCvTargetShifted) != 0;
            if (shifted != target_shifted) {
                lead = shifted ? &cv.shift[0] : &cv.shift[1];
                next_target = shifted;
            }
            const bool last = kBounded ? static_cast<std::size_t>(c.end - c.p) == key_len
                                       : (head & kCvTerminator) != 0;
            if (state.end_of_input != 0 && next_target && last) {
                trail = &cv.shift[1];
                next_target = false;
            }
        }
        const std::size_t n = head & kCvLengthMask;
        const auto lead_len = static_cast<std::size_t>(lead != nullptr ? lead->length : 0);
        const auto trail_len = static_cast<std::size_t>(trail != nullptr ? trail->length : 0);
        if (lead_len + n + trail_len > c.room) {
            status = ConvStatus::kNoRoom;
            break;
        }
        if (kWrite) {
            if (lead != nullptr) put_bytes(c.o, lead->bytes, lead_len);
            put_bytes(c.o + lead_len, item + 1, n);
            if (trail != nullptr) put_bytes(c.o + lead_len + n, trail->bytes, trail_len);
            c.o += lead_len + n + trail_len;
        }
        c.room -= lead_len + n + trail_len;
        c.p += key_len;
        target_shifted = next_target;
        if (source_stateful && (head & kCvSourceShift) != 0) source_shifted = !source_shifted;
        if (!kBounded && (head & kCvTerminator) != 0) break;
    }
    c.store(run);
    state.source_shift = source_shifted ? 1 : 0;
    state.target_shift = target_shifted ? 1 : 0;
    return status;
}

// ---- Dispatch ----------------------------------------------------------------------

ConvStatus multibyte_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_multibyte<true, true, false>(cv, run)
                                  : convert_multibyte<true, false, false>(cv, run);
    }
    return run.out != nullptr ? convert_multibyte<false, true, false>(cv, run)
                              : convert_multibyte<false, false, false>(cv, run);
}

ConvStatus le_target_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_multibyte<true, true, true>(cv, run)
                                  : convert_multibyte<true, false, true>(cv, run);
    }
    return run.out != nullptr ? convert_multibyte<false, true, true>(cv, run)
                              : convert_multibyte<false, false, true>(cv, run);
}

// Input up to this many bytes takes the two-byte table; longer text goes
// faster through the lead table, whose branch on the key length running
// text predicts well, so that the loads of the next character need not
// wait for this one's.
constexpr std::size_t kU8FieldMax = 48;

ConvStatus u8_single_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded && run.in_left <= kU8FieldMax) {
        return run.out != nullptr ? convert_u8_single<true>(cv, run)
                                  : convert_u8_single<false>(cv, run);
    }
    return multibyte_any(cv, run);
}

ConvStatus single_byte_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_single_byte<true, true>(cv, run)
                                  : convert_single_byte<true, false>(cv, run);
    }
    return run.out != nullptr ? convert_single_byte<false, true>(cv, run)
                              : convert_single_byte<false, false>(cv, run);
}

template <std::size_t kWidth>
ConvStatus le_source_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_le_source<true, true, kWidth>(cv, run)
                                  : convert_le_source<true, false, kWidth>(cv, run);
    }
    return run.out != nullptr ? convert_le_source<false, true, kWidth>(cv, run)
                              : convert_le_source<false, false, kWidth>(cv, run);
}

ConvStatus stateful_any(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_stateful<true, true>(cv, run)
                                  : convert_stateful<true, false>(cv, run);
    }
    return run.out != nullptr ? convert_stateful<false, true>(cv, run)
                              : convert_stateful<false, false>(cv, run);
}

bool both_equal_to_2_or_4(int a, int b) noexcept {
    return a == b && (a == 2 || a == 4);
}

// The output bytes of a plain item as they lie in memory, zero-filled to a
// word.
std::uint32_t output_word(const unsigned char *item, std::size_t n, bool reverse) noexcept {
    unsigned char bytes[4] = {0, 0, 0, 0};
    put_output(bytes, item, n, reverse);
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// The fast entry of an item, or kCvSlowEntry when it is not plain.
std::uint64_t fast_entry(const unsigned char *item, bool reverse) noexcept {
    if (!is_plain(item[0])) return kCvSlowEntry;
    const std::size_t n = item[0] & kCvLengthMask;
    return output_word(item, n, reverse) | std::uint64_t{n} << 32;
}

// The lead-table entry of an item, or kCvPairSlow.
std::uint32_t lead_table_entry(const unsigned char *item, bool reverse) noexcept {
    if (!is_plain(item[0])) return kCvPairSlow;
    const std::size_t n = item[0] & kCvLengthMask;
    return (output_word(item, n, reverse) & kCvPairOutputMask) |
           static_cast<std::uint32_t>(n) << kCvPairMetaShift;
}

// Rows lie 256 + 16 entries apart, so that the parts of successive rows
// that text uses (often the same range of second bytes) do not all fall
// into the same cache sets.
constexpr std::uint32_t kLeadRowStride = 256 + 16;

// Builds the lead table when some first byte only begins longer keys.
[[nodiscard]] GlError build_lead_table(gl_conv &cv, bool reverse) noexcept {
    const CkTable &table = *cv.table;
    std::size_t rows = 0;
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        if (table.root.flags[b0] == kCkChild) ++rows;
    }
    if (rows == 0) return kGlOk;
    auto *entries = static_cast<std::uint32_t *>(
        alloc((kCvLeadRowsStart + rows * kLeadRowStride) * sizeof(std::uint32_t)));
    if (entries == nullptr) return kGlNoMemory;
    std::uint32_t next_row = kCvLeadRowsStart;
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        const unsigned flags = table.root.flags[b0];
        if (flags != kCkChild) {
            entries[b0] =
                flags == kCkEnds
                    ? lead_table_entry(root_item(table, static_cast<unsigned char>(b0)), reverse)
                    : kCvPairSlow;
            cv.lead[b0] = b0;
            continue;
        }
        entries[b0] = kCvPairSlow;
        const CkNode &child = *table.root.children[b0];
        std::uint32_t *row = entries + next_row;
        for (unsigned b1 = 0; b1 < 256; ++b1) {
            row[b1] = child.flags[b1] == kCkEnds
                          ? lead_table_entry(child.data + b1 * table.item_stride, reverse)
                          : kCvPairSlow;
        }
        cv.lead[b0] = next_row;
        next_row += kLeadRowStride;
    }
    cv.lead_entries = entries;
    return kGlOk;
}

// Builds u8_entries when some key of two bytes with UTF-8's shape has a
// plain item; leaves it null otherwise.
[[nodiscard]] GlError build_u8_table(gl_conv &cv) noexcept {
    const CkTable &table = *cv.table;
    std::uint16_t pairs[32 * 64] = {};
    bool any = false;
    for (unsigned b0 = 0xC0; b0 < 0xE0; ++b0) {
        if (table.root.flags[b0] != kCkChild) continue;
        const CkNode &child = *table.root.children[b0];
        for (unsigned b1 = 0x80; b1 < 0xC0; ++b1) {
            if (child.flags[b1] != kCkEnds) continue;
            const unsigned char *item = child.data + b1 * table.item_stride;
            if (!is_plain(item[0])) continue;
            pairs[(b0 & 0x1F) << 6 | (b1 & 0x3F)] = kCvU8Plain | item[1];
            any = true;
        }
    }
    if (!any) return kGlOk;
    auto *entries = static_cast<std::uint16_t *>(alloc(kCvU8Entries * sizeof(std::uint16_t)));
    if (entries == nullptr) return kGlNoMemory;
    for (unsigned b = 0; b < kCvU8PairBase; ++b) {
        const std::uint64_t e = cv.root_fast[b];
        entries[b] = e < kCvFastLimit ? static_cast<std::uint16_t>(kCvU8Plain | (e & 0xFF)) : 0;
    }
    std::memcpy(entries + kCvU8PairBase, pairs, sizeof pairs);
    cv.u8_entries = entries;
    return kGlOk;
}

}  // namespace

ConvStatus convert_by_walk(const gl_conv &cv, ConvRun &run) noexcept {
    if (run.bounded) {
        return run.out != nullptr ? convert_walking<true, true>(cv, run)
                                  : convert_walking<true, false>(cv, run);
    }
    return run.out != nullptr ? convert_walking<false, true>(cv, run)
                              : convert_walking<false, false>(cv, run);
}

GlError choose_converter(gl_conv &cv) noexcept {
    const bool source_stateful = cv.source_stateful != 0;
    const bool target_stateful = cv.target_stateful != 0;
    if (!source_stateful && both_equal_to_2_or_4(cv.source_min_len, cv.source_max_len)) {
        cv.kind = CvKind::kLittleEndianSource;
    } else if (!target_stateful && both_equal_to_2_or_4(cv.target_min_len, cv.target_max_len)) {
        cv.kind = CvKind::kLittleEndianTarget;
    } else if (!source_stateful && !target_stateful && cv.source_max_len == 1 &&
               cv.target_max_len == 1) {
        cv.kind = CvKind::kSingleByte;
    } else {
        cv.kind = CvKind::kMultibyte;
    }
    // Stateful pairs always take the stateful converter.
    if (source_stateful || target_stateful) cv.kind = CvKind::kStateful;

    const CkTable &table = *cv.table;
    const bool reverse = cv.kind == CvKind::kLittleEndianTarget;
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (cv.kind == CvKind::kSingleByte) {
            cv.root_fast[b] = fast_entry(root_item(table, byte), false);
        } else if (table.root.flags[b] == kCkEnds) {
            cv.root_fast[b] = fast_entry(root_item(table, byte), reverse);
        } else {
            cv.root_fast[b] = kCvSlowEntry;
        }
    }

    cv.ascii_identity = cv.kind == CvKind::kMultibyte;
    for (unsigned b = 1; b < 0x80 && cv.ascii_identity; ++b) {
        cv.ascii_identity = cv.root_fast[b] == (b | std::uint64_t{1} << 32);
    }
    cv.sb_table = nullptr;
    if ((cv.kind == CvKind::kMultibyte || cv.kind == CvKind::kLittleEndianTarget) &&
        cv.target_max_len <= kCvPairMaxTarget) {
        if (const GlError e = build_lead_table(cv, reverse); e != kGlOk) return e;
    }
    if (cv.kind == CvKind::kMultibyte && cv.ascii_identity && cv.target_max_len == 1) {
        if (const GlError e = build_u8_table(cv); e != kGlOk) {
            release(cv.lead_entries);
            cv.lead_entries = nullptr;
            return e;
        }
    }
    switch (cv.kind) {
        case CvKind::kMultibyte:
            cv.convert = cv.u8_entries != nullptr ? u8_single_any : multibyte_any;
            break;
        case CvKind::kLittleEndianTarget:
            cv.convert = le_target_any;
            break;
        case CvKind::kSingleByte:
            cv.convert = single_byte_any;
            if (cv.sb_table_flag == 0) {
                for (unsigned b = 0; b < 256; ++b) {
                    const unsigned char *item = root_item(table, static_cast<unsigned char>(b));
                    const bool converts =
                        (item[0] & kCvMeaningBits) != 0 && (item[0] & kCvLengthMask) != 0;
                    cv.sb_bytes[b] = converts ? item[1] : 0;
                }
                cv.sb_table = cv.sb_bytes;
            }
            break;
        case CvKind::kLittleEndianSource:
            cv.convert = cv.source_max_len == 2 ? le_source_any<2> : le_source_any<4>;
            break;
        case CvKind::kStateful:
            cv.convert = stateful_any;
            break;
    }
    return kGlOk;
}

}  // namespace tarnwick::gls
