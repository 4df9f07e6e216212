// Character-keyed tables: maps from byte sequences of 1 to longest_key bytes
// to fixed-size data items. They hold the character, case and row tables of
// locale objects and the tables of conversion objects, and are stored in
// those files in the text form read and written here.
//
// Representation. A tree of 256-way nodes; the node at depth d (the root has
// depth 0) is indexed by byte d of a key. Per byte b a node holds
//   flags[b]     a bit set: kCkChild (1) - longer keys continue through b and
//                children[b] is the node for the next byte; kCkEnds (4) - the
//                key that ends with b exists. Both bits together (5) mark a key
//                that is also a prefix of longer keys; 0 means neither.
//   data[b]      the item of the key ending with b; meaningful when kCkEnds is
//                set (and for every byte of the root of a one-byte table, see
//                root_item). Bytes that were never given an item hold the
//                table's default item.
// Items sit in slots of item_stride bytes (item_size rounded up to a power of
// two); slot padding is always zero.
//
// Invariants (kept by every operation here; the hot lookups rely on them):
// - flags and data are never null: a node without flags points at a shared
//   all-zero array, a node without items at the table's shared default array;
// - flags[b] & kCkChild implies children != null and children[b] != null;
// - a node with a kCkChild flag lies at depth d with d + 2 <= longest_key, so
//   no key is longer than longest_key and walks take at most longest_key steps;
// - arrays marked shared (the two above, and arrays shared by several nodes
//   in the compressed text form) are never written; insert_key copies first.
// Every node and array lives in the table's arena and goes with the table.
//
// Lookups do not allocate and take O(key length). A table is built by one
// thread and then only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gls/util.h"

namespace tarnwick::gls {

inline constexpr int kCkKeyLimit = 8;      // longest key any table may hold
inline constexpr int kCkFileKeyLimit = 4;  // key limit of locale and conversion files
inline constexpr std::size_t kCkMaxItemSize = 16;
inline constexpr int kCkCompressed = 0x4;  // header flag: compressed text form
inline constexpr std::uint8_t kCkChild = 1;
inline constexpr std::uint8_t kCkEnds = 4;
// Engine code for a failed write of the text form to a file.
inline constexpr GlError kCkWriteFailed = static_cast<GlError>(13);

struct CkNode {
    const std::uint8_t *flags;  // 256 flag bytes
    unsigned char *data;        // 256 item slots
    CkNode **children;          // 256 slots, or null when no flag has kCkChild
    bool flags_shared;
    bool data_shared;
};

// Bump allocator owning all of a table's memory; private to the table code.
struct CkArena {
    void *chunks;         // list of chunks, linked through each chunk's first word
    unsigned char *next;  // free space of the newest chunk
    unsigned char *end;
    std::size_t grow_bytes;
};

struct CkTable {
    int longest_key;              // 1..kCkKeyLimit
    int shortest_key;             // 1..longest_key; declared, not enforced on keys
    int flags;                    // header flags; the writer sets kCkCompressed per form
    std::size_t item_size;        // 1..kCkMaxItemSize
    std::size_t item_stride;      // smallest power of two >= item_size
    unsigned char *default_item;  // one slot
    unsigned char *default_data;  // 256 slots of the default item, shared
    CkNode root;
    CkArena arena;
};

// ---- Building -------------------------------------------------------------

// Creates an empty table. default_item (item_size bytes) may be null for an
// all-zero default. Errors: kGlBadArgument when item_size is outside
// 1..kCkMaxItemSize, or not 1 <= shortest_key <= longest_key <= kCkKeyLimit,
// or flags is negative; kGlNoMemory. *out is the table or null.
[[nodiscard]] GlError create_cktable(std::size_t item_size, int longest_key, int shortest_key,
                                     int flags, const unsigned char *default_item,
                                     CkTable **out) noexcept;

// Frees the table and everything in it; null is ignored.
void free_cktable(CkTable *table) noexcept;

// Sets the item of a key (len bytes), adding the key if it is new; a key may
// be a prefix of another. All or nothing: on failure the table is unchanged.
// Errors: kGlBadArgument for len 0; kGlKeyTooLong for len > longest_key;
// kGlNoMemory.
[[nodiscard]] GlError insert_key(CkTable &table, const unsigned char *key, std::size_t len,
                                 const unsigned char *item) noexcept;

// ---- Lookup -----------------------------------------------------------------

// The item of exactly this key (len bytes), or null when it is no key.
inline const unsigned char *find_key(const CkTable &table, const unsigned char *key,
                                     std::size_t len) noexcept {
    if (len == 0 || len > static_cast<std::size_t>(table.longest_key)) return nullptr;
    const CkNode *node = &table.root;
    for (std::size_t i = 0; i + 1 < len; ++i) {
        if ((node->flags[key[i]] & kCkChild) == 0) return nullptr;
        node = node->children[key[i]];
    }
    const unsigned b = key[len - 1];
    if ((node->flags[b] & kCkEnds) == 0) return nullptr;
    return node->data + b * table.item_stride;
}

// Result of match_prefix.
//   item       the item of the longest key that is a prefix of the input, or
//              null when none is;
//   length     that key's length in bytes (0 when item is null);
//   truncated  the input ended while the walk could still go on (the last
//              byte continues longer keys, or the input is empty): a longer
//              key might match with more input.
// So: item null and truncated - incomplete character; item null and not
// truncated - no character. A caller that wants the strict walk (follow
// kCkChild as long as it is set, never fall back to a shorter key) compares
// length with the bytes it walked; in prefix-free tables, which every code
// set gives, both readings agree.
struct CkMatch {
    const unsigned char *item;
    std::size_t length;
    bool truncated;
};

// Longest key at the start of s (n bytes).
inline CkMatch match_prefix(const CkTable &table, const unsigned char *s, std::size_t n) noexcept {
    CkMatch m{nullptr, 0, n == 0};
    const CkNode *node = &table.root;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = s[i];
        const unsigned f = node->flags[b];
        if ((f & kCkEnds) != 0) {
            m.item = node->data + b * table.item_stride;
            m.length = i + 1;
        }
        if ((f & kCkChild) == 0) break;
        if (i + 1 == n) {
            m.truncated = true;
            break;
        }
        node = node->children[b];
    }
    return m;
}

// The root item of byte b whatever its flags (the default item when b was
// never given one): the lookup of single-byte conversion.
inline const unsigned char *root_item(const CkTable &table, unsigned char b) noexcept {
    return table.root.data + std::size_t{b} * table.item_stride;
}

// 2-byte items hold an unsigned 16-bit value in host order.
inline std::uint16_t item_u16(const unsigned char *item) noexcept {
    std::uint16_t v;
    std::memcpy(&v, item, sizeof v);
    return v;
}
inline void set_item_u16(unsigned char *item, std::uint16_t v) noexcept {
    std::memcpy(item, &v, sizeof v);
}

// Called with each key in increasing byte order (a key before its
// extensions); return false to stop. key is valid during the call only.
using CkKeyVisitor = bool (*)(void *context, const unsigned char *key, std::size_t len,
                              const unsigned char *item);

// Visits every key; false when the visitor stopped the walk.
bool for_each_key(const CkTable &table, CkKeyVisitor visit, void *context) noexcept;

// True when both tables have the same text form (compressed bit aside): same
// header, default item, flags (with the one-byte rule of the writer applied),
// items of every node including bytes without keys, and tree shape.
bool same_cktable(const CkTable &a, const CkTable &b) noexcept;

// ---- Text form ----------------------------------------------------------------

// Source of the text form: a stream read through stream_getc (so the
// replaceable input functions apply), or a byte range. One byte of lookahead
// is kept; finish() hands it back to the stream with stream_ungetc, so that the
// stream stands just after the last byte the reader used.
class CkTextIn {
  public:
    explicit CkTextIn(std::FILE *stream) noexcept : stream_(stream) {}
    CkTextIn(const char *data, std::size_t size) noexcept : data_(data), size_(size) {}
    CkTextIn(const CkTextIn &) = delete;
    CkTextIn &operator=(const CkTextIn &) = delete;

    // Next byte (0..255) or EOF.
    int get() noexcept {
        if (pending_ >= 0) {
            const int c = pending_;
            pending_ = -1;
            return c;
        }
        if (stream_ != nullptr) return stream_getc(stream_);
        if (pos_ < size_) return static_cast<unsigned char>(data_[pos_++]);
        return EOF;
    }
    // Pushes back the byte just read (one at most).
    void unget(int c) noexcept { pending_ = c < 0 ? -1 : c; }
    // Exactly digits (1..8) characters 0-9, a-f, A-F with no white space.
    [[nodiscard]] bool hex(int digits, std::uint32_t &value) noexcept;
    // Skips white space, then reads 1 to 39 decimal digits (further digits are
    // read and ignored); values above 2^31 - 1 are clamped to it.
    [[nodiscard]] bool integer(std::uint32_t &value) noexcept;
    // Skips white space; false at the end of input.
    bool skip_space() noexcept;
    void finish() noexcept;

  private:
    std::FILE *stream_ = nullptr;
    const char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    int pending_ = -1;
};

// Growable text buffer for the writer; memory through alloc/release. Once an
// allocation fails the buffer stops growing and status() says so.
class CkTextOut {
  public:
    CkTextOut() noexcept = default;
    ~CkTextOut() { release(data_); }
    CkTextOut(const CkTextOut &) = delete;
    CkTextOut &operator=(const CkTextOut &) = delete;

    void put(char c) noexcept { put(&c, 1); }
    void put(const char *s, std::size_t n) noexcept;
    void put(const char *s) noexcept { put(s, std::strlen(s)); }
    // Lower-case hex, zero-padded to digits (1..8; the value must fit).
    void hex(std::uint32_t value, int digits) noexcept;
    void decimal(std::uint32_t value) noexcept;

    GlError status() const noexcept { return failed_ ? kGlNoMemory : kGlOk; }
    const char *data() const noexcept { return data_ == nullptr ? "" : data_; }
    std::size_t size() const noexcept { return size_; }
    // Drops everything after the first n bytes and clears a failure.
    void truncate(std::size_t n) noexcept;
    // Hands over the text, NUL-terminated, to be freed with release(); null
    // after a failure. The buffer is empty afterwards.
    char *take(std::size_t *size) noexcept;

  private:
    bool reserve(std::size_t more) noexcept;
    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool failed_ = false;
};

// How items look in the text form. read fills all item_size bytes and
// answers false on malformed text; write answers false when the item cannot
// be written in this form. Tables using the format have an item size in
// min_size..max_size.
struct CkItemFormat {
    bool (*read)(CkTextIn &in, unsigned char *item, std::size_t item_size) noexcept;
    bool (*write)(CkTextOut &out, const unsigned char *item, std::size_t item_size) noexcept;
    std::size_t min_size;
    std::size_t max_size;
};

// 2-byte items as 4 hex digits (locale object tables).
extern const CkItemFormat kCkHex16Items;
// Conversion items: byte 0 as 2 hex digits, then (byte 0 & 7) output bytes as
// 2 hex digits each; the rest of the item is zero. Item sizes 1 to 8; an item
// whose length does not fit, or whose bytes past the length are not zero, is
// malformed (reading) or not writable.
extern const CkItemFormat kCkConversionItems;

// Reads a table in text form with items of item_size bytes. key_limit
// (1..kCkKeyLimit) is the longest key the caller accepts. On success *out is
// the table and the input stands after the table's last byte; on failure *out
// is null and nothing is left allocated. Errors:
//   kGlKeyTooLong  the header's longest key is above key_limit, or a flag
//                  array continues keys past the header's longest key;
//   kGlBadFile     anything malformed: bad or missing numbers and hex, a header
//                  with shortest key 0 or above longest, flags other than 0, 1,
//                  4, 5, runs of length 0 or reaching past byte 255, a bad
//                  terminator, array indexes out of range, truncated input;
//   kGlBadArgument item_size outside the format's sizes or a bad key_limit;
//   kGlNoMemory.
[[nodiscard]] GlError read_cktable(CkTextIn &in, std::size_t item_size, const CkItemFormat &format,
                                   int key_limit, CkTable **out) noexcept;
[[nodiscard]] GlError read_cktable(std::FILE *stream, std::size_t item_size,
                                   const CkItemFormat &format, int key_limit,
                                   CkTable **out) noexcept;

// Appends the text form (uncompressed, or compressed with shared arrays
// written once) to out; on failure out is as it was. A table whose longest
// and shortest keys are both 1 is written with every root flag 4, so every
// byte reads back as a key. Errors: kGlBadArgument (item size not of the
// format, or an item the format cannot write); kGlNoMemory.
[[nodiscard]] GlError write_cktable(const CkTable &table, const CkItemFormat &format,
                                    bool compressed, CkTextOut &out) noexcept;
// As above, to a file in one write; kCkWriteFailed when the write fails.
[[nodiscard]] GlError write_cktable(const CkTable &table, const CkItemFormat &format,
                                    bool compressed, std::FILE *file) noexcept;

}  // namespace tarnwick::gls
