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
// (2 KB), characters of two bytes from the pair rows (1 KB per first byte);
// in bounded input, when the object maps ASCII to itself, whole words of
// eight ASCII bytes are copied, and in long text with two-byte characters
// the ASCII run at the start of each word is kept from a copy of the whole
// word. Entries and words are stored whole (a 4-byte entry, an 8-byte
// word), so the fast paths run only while that much space is left and may
// leave up to 8 bytes past the output overwritten; the last few characters
// of a full buffer, keys of three or more bytes and items that are not plain
// go through the strict walk with every check.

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

// ---- Multibyte and little-endian target -------------------------------------

// Text of ASCII with other characters between, in bounded input, for
// objects that map ASCII to themselves. After an ASCII character the next
// eight bytes are stored as they are and the run of bytes 01..7f at their
// start, found from the word without a branch per byte, is kept; the
// character after the run is converted from root_fast or the pair rows.
// Runs while 10 bytes of input (a word and a two-byte character after it)
// and 12 bytes of space are left. False when it stopped before a character
// that needs more care.
template <bool kWrite>
inline bool run_ascii_text(const gl_conv &cv, Cursor &c) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    if (c.end - c.p < 10) return true;
    const std::uint64_t *const fast = cv.root_fast;
    const std::uint32_t *const *const rows = cv.pair_rows;
    const unsigned char *const last = c.end - 10;
    const unsigned char *p = c.p;
    unsigned char *o = c.o;
    std::size_t room = c.room;
    bool after_ascii = true;
    bool stopped = false;
    while (p <= last && room >= 12) {
        if (after_ascii) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            // The lowest byte of 0 or of 80..ff is the first to set its
            // high bit; no byte below it borrows.
            const std::uint64_t mask = (w | (w - kOnes)) & kHighs;
            const auto m = static_cast<std::size_t>((std::endian::native == std::endian::little
                                                         ? std::countr_zero(mask)
                                                         : std::countl_zero(mask)) >>
                                                    3);
            if (kWrite) {
                std::memcpy(o, &w, 8);
                o += m;
            }
            room -= m;
            p += m;
        }
        const unsigned b0 = p[0];
        const std::uint64_t e1 = fast[b0];
        if (e1 < kCvFastLimit) {
            const auto n = static_cast<std::size_t>(e1 >> 32);
            if (kWrite) {
                const auto word = static_cast<std::uint32_t>(e1);
                std::memcpy(o, &word, 4);
                o += n;
            }
            room -= n;
            ++p;
            after_ascii = b0 < 0x80;
            continue;
        }
        const std::uint32_t *row = rows[b0];
        const std::uint32_t e2 = row != nullptr ? row[p[1]] : kCvPairSlow;
        if ((e2 & kCvPairSlow) != 0) {
            stopped = true;
            break;
        }
        const std::size_t n = e2 >> kCvPairMetaShift & 3;
        if (kWrite) {
            const std::uint32_t word = e2 & kCvPairOutputMask;
            std::memcpy(o, &word, 4);
            o += n;
        }
        room -= n;
        p += 2;
        after_ascii = false;
    }
    c.p = p;
    c.o = o;
    c.room = room;
    return !stopped;
}

// Copies words of eight bytes 01..7f while the object maps them to
// themselves, input and space allowing (bounded input only: a word may not
// reach past the caller's text).
template <bool kWrite>
inline void run_ascii_words(Cursor &c) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    while (c.end - c.p >= 8 && c.room >= 8) {
        std::uint64_t w;
        std::memcpy(&w, c.p, 8);
        // A byte of 0 or of 80..ff leaves a high bit set.
        if (((w | (w - kOnes)) & kHighs) != 0) break;
        if (kWrite) {
            std::memcpy(c.o, &w, 8);
            c.o += 8;
        }
        c.room -= 8;
        c.p += 8;
    }
}

// Converts characters of one byte (from root_fast) and of two bytes (from
// the pair rows), storing each entry as a whole 4-byte word. It works in
// blocks of k characters, k chosen so that neither the space (4 bytes per
// character at most) nor bounded input (1 byte per character at least) can
// run out inside the block; only a two-byte character checks that its
// second byte is there. Stops before the first character that needs more
// care, or when too little space is left for a block. The second byte is
// read only after a first byte that cannot end a key, so terminator-driven
// input is never read past its terminator.
constexpr std::ptrdiff_t kAsciiTextMin = 64;

template <bool kBounded, bool kWrite>
inline void run_fast(const gl_conv &cv, Cursor &c) noexcept {
    const std::uint64_t *const fast = cv.root_fast;
    const std::uint32_t *const *const rows = cv.pair_rows;
    // Long ASCII text with characters of two bytes between runs through
    // run_ascii_text (short fields do better without it); with characters
    // of one byte, words only save time when they are all ASCII, and blocks
    // stay short so that words are tried often.
    const bool pairs = cv.pair_block != nullptr;
    if (kBounded && cv.ascii_identity && pairs && c.end - c.p >= kAsciiTextMin &&
        !run_ascii_text<kWrite>(cv, c)) {
        return;
    }
    const bool words = kBounded && cv.ascii_identity && !pairs;
    const std::size_t block_max = words ? 32 : SIZE_MAX;
    for (;;) {
        if (words) run_ascii_words<kWrite>(c);
        std::size_t k = c.room >= 4 ? ((c.room - 4) >> 2) + 1 : 0;
        if (kBounded) k = std::min(k, static_cast<std::size_t>(c.end - c.p));
        k = std::min(k, block_max);
        if (k == 0) return;
        // Locals: stores through o may alias anything reached through c.
        const unsigned char *p = c.p;
        const unsigned char *const end = c.end;
        unsigned char *o = c.o;
        std::size_t room = c.room;
        bool stopped = false;
        for (; k > 0; --k) {
            const unsigned b0 = p[0];
            const std::uint64_t e1 = fast[b0];
            if (e1 < kCvFastLimit) {
                const auto n = static_cast<std::size_t>(e1 >> 32);
                if (kWrite) {
                    const auto word = static_cast<std::uint32_t>(e1);
                    std::memcpy(o, &word, 4);
                    o += n;
                } else {
                    room -= n;
                }
                ++p;
                continue;
            }
            const std::uint32_t *row = rows[b0];
            if (row == nullptr || (kBounded && end - p < 2)) {
                stopped = true;
                break;
            }
            const std::uint32_t e2 = row[p[1]];
            if ((e2 & kCvPairSlow) != 0) {
                stopped = true;
                break;
            }
            const std::size_t n = e2 >> kCvPairMetaShift & 3;
            if (kWrite) {
                const std::uint32_t word = e2 & kCvPairOutputMask;
                std::memcpy(o, &word, 4);
                o += n;
            } else {
                room -= n;
            }
            p += 2;
        }
        // Writing, the space follows from the output pointer.
        c.room = kWrite ? c.room - static_cast<std::size_t>(o - c.o) : room;
        c.p = p;
        c.o = o;
        if (stopped) return;
    }
}

template <bool kBounded, bool kWrite, bool kReverse>
ConvStatus convert_multibyte(const gl_conv &cv, ConvRun &run) noexcept {
    Cursor c(run);
    const CkTable &table = *cv.table;
    ConvStatus status = ConvStatus::kDone;
    for (;;) {
        run_fast<kBounded, kWrite>(cv, c);
        if (kBounded && c.p == c.end) break;

        // One character with every check: little space left, the last byte
        // of the input, a key longer than two bytes, or an item that is not
        // plain.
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
        const std::size_t n = head & kCvLengthMask;
        if (n > c.room) {
            status = ConvStatus::kNoRoom;
            break;
        }
        if (kWrite) {
            if (kReverse) {
                put_reversed(c.o, item + 1, n);
            } else {
                put_bytes(c.o, item + 1, n);
            }
            c.o += n;
        }
        c.room -= n;
        c.p += key_len;
        if (!kBounded && (head & kCvTerminator) != 0) break;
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
        const unsigned head = item[0];
        if ((head & kCvMeaningBits) == 0) {
            status = ConvStatus::kInvalid;
            break;
        }
        if ((head & kCvInexact) != 0) run.substituted = true;
        const std::size_t n = head & kCvLengthMask;
        if (n > c.room) {
            status = ConvStatus::kNoRoom;
            break;
        }
        if (kWrite) {
            put_bytes(c.o, item + 1, n);
            c.o += n;
        }
        c.room -= n;
        ++c.p;
        if (!kBounded && (head & kCvTerminator) != 0) break;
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
        const unsigned head = item[0];
        if ((head & kCvMeaningBits) == 0) {
            status = ConvStatus::kInvalid;
            break;
        }
        if ((head & kCvInexact) != 0) run.substituted = true;
        const std::size_t n = head & kCvLengthMask;
        if (n > c.room) {
            status = ConvStatus::kNoRoom;
            break;
        }
        if (kWrite) {
            put_bytes(c.o, item + 1, n);
            c.o += n;
        }
        c.room -= n;
        c.p += kWidth;
        if (!kBounded && (head & kCvTerminator) != 0) break;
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

// Items the fast paths take: valid, without terminator and substitution
// bits, and writing at least one byte (so that a whole-word store leaves at
// most 3 bytes past the output).
bool is_plain(unsigned head) noexcept {
    return (head & kCvMeaningBits) != 0 && (head & (kCvTerminator | kCvInexact)) == 0 &&
           (head & kCvLengthMask) != 0;
}

// The fast entry of an item, or kCvSlowEntry when it is not plain.
std::uint64_t fast_entry(const unsigned char *item, bool reverse) noexcept {
    const unsigned head = item[0];
    if (!is_plain(head)) return kCvSlowEntry;
    const std::size_t n = head & kCvLengthMask;
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (reverse) {
        put_reversed(bytes, item + 1, n);
    } else {
        put_bytes(bytes, item + 1, n);
    }
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word | std::uint64_t{n} << 32;
}

}  // namespace

// The pair entry of a two-byte key's item, or kCvPairSlow.
std::uint32_t pair_entry(const unsigned char *item, bool reverse) noexcept {
    const unsigned head = item[0];
    if (!is_plain(head)) return kCvPairSlow;
    const std::size_t n = head & kCvLengthMask;
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (reverse) {
        put_reversed(bytes, item + 1, n);
    } else {
        put_bytes(bytes, item + 1, n);
    }
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return (word & kCvPairOutputMask) | static_cast<std::uint32_t>(n) << kCvPairMetaShift;
}

// Builds the pair rows of the first bytes that only begin longer keys.
[[nodiscard]] GlError build_pair_rows(gl_conv &cv, bool reverse) noexcept {
    const CkTable &table = *cv.table;
    std::size_t rows = 0;
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        if (table.root.flags[b0] == kCkChild) ++rows;
    }
    if (rows == 0) return kGlOk;
    cv.pair_block = static_cast<std::uint32_t *>(alloc(rows * 256 * sizeof(std::uint32_t)));
    if (cv.pair_block == nullptr) return kGlNoMemory;
    std::uint32_t *row = cv.pair_block;
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        if (table.root.flags[b0] != kCkChild) continue;
        const CkNode &child = *table.root.children[b0];
        for (unsigned b1 = 0; b1 < 256; ++b1) {
            row[b1] = child.flags[b1] == kCkEnds
                          ? pair_entry(child.data + b1 * table.item_stride, reverse)
                          : kCvPairSlow;
        }
        cv.pair_rows[b0] = row;
        row += 256;
    }
    return kGlOk;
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
        if (const GlError e = build_pair_rows(cv, reverse); e != kGlOk) return e;
    }
    switch (cv.kind) {
        case CvKind::kMultibyte:
            cv.convert = multibyte_any;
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
