// Text form of character-keyed tables: reader, writer and the two item forms.
//
// Grammar (white space, newlines included, may stand before every number and
// before every run; inside a run and inside an item the characters are
// contiguous):
//   table      = header (plain-node | packed)
//   header     = int int int ' ' item '\n'      longest key, shortest key, flags
//   plain-node = int int [runs] [runs] child*   has flags, has data (0 or 1)
//   packed     = int int runs* runs* packed-node   numbers of flag and data arrays
//   packed-node = int int int int child*         has flags, has data, their indexes
//   runs       = run* "0000000"
//   run        = hex2 hex3 hex3 value*           start byte, pattern length L,
//                                                repeat count R; L values
// A run lays its L-value pattern down R times from the start byte; it must
// not pass byte 255. Flag values are 2 hex digits; items are read by the
// table's item form. Unwritten flags are 0 and unwritten items the default.
// The children follow their parent in increasing order of the bytes whose
// flag has kCkChild. Header flag bit kCkCompressed selects the packed form.
#include <cstring>

#include "gls/cktable.h"
#include "gls/cktable_internal.h"

namespace tarnwick::gls {

using detail::arena_take;
using detail::data_bytes;

// ---- Text source ----------------------------------------------------------------

namespace {

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr int kMaxIntDigits = 39;
constexpr std::uint32_t kIntClamp = 0x7FFFFFFF;

}  // namespace

// Builds the value most significant digit first and stores it only on success. For "1aF" with 3
// digits, v goes 0x1, 0x1a, 0x1af. A non-hex byte, EOF included, fails after being consumed, and
// value is left as it was.
bool CkTextIn::hex(int digits, std::uint32_t &value) noexcept {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hex_value(get());
        if (d < 0) return false;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

// Leaves the first non-space byte in the lookahead so the next get() returns it. At EOF nothing is
// pushed back.
bool CkTextIn::skip_space() noexcept {
    int c;
    do {
        c = get();
    } while (is_space(c));
    if (c == EOF) return false;
    unget(c);
    return true;
}

// The non-digit that ends the number is pushed back. read_header relies on this to see the single
// space after the flags.
bool CkTextIn::integer(std::uint32_t &value) noexcept {
    skip_space();
    int c = get();
    if (c < '0' || c > '9') return false;
    std::uint32_t v = 0;
    for (int digits = 0; c >= '0' && c <= '9'; ++digits, c = get()) {
        // Digits past the 39th are still consumed by the loop step but no longer change v.
        if (digits >= kMaxIntDigits) continue;
        const auto d = static_cast<std::uint32_t>(c - '0');
        // Clamps before overflow. With v = 214748364 and d = 8, the bound is (2147483647 - 8) / 10
        // = 214748363, so v jumps to 2147483647. With d = 7 the bound is 214748364, and v becomes
        // exactly 2147483647. A clamped v stays at the clamp, because the bound is always below
        // it.
        v = v > (kIntClamp - d) / 10 ? kIntClamp : v * 10 + d;
    }
    unget(c);
    value = v;
    return true;
}

// Hands the look-ahead byte back to the source, so that whatever follows the
// table (a second table of a conversion file) starts where the table ended.
void CkTextIn::finish() noexcept {
    if (pending_ >= 0) {
        if (stream_ != nullptr) {
            stream_ungetc(pending_, stream_);
        } else if (pos_ > 0) {
            // In memory mode the pending byte was the last one taken, so stepping pos_ back makes
            // the next reader of the range see it again.
            --pos_;  // the pending byte is the last one taken from memory
        }
    }
    pending_ = -1;
}

// ---- Text buffer ----------------------------------------------------------------

bool CkTextOut::reserve(std::size_t more) noexcept {
    if (failed_) return false;
    // The strict comparison always leaves at least one free byte after the new text, which take()
    // uses for the NUL.
    if (capacity_ - size_ > more) return true;  // keeps room for a terminating NUL
    // Starts at 256 bytes and doubles until the gap exceeds more. For example, size 200 with more
    // 100 in a 256 buffer grows to 512.
    std::size_t capacity = capacity_ == 0 ? 256 : capacity_;
    while (capacity - size_ <= more) capacity *= 2;
    auto *grown = static_cast<char *>(alloc(capacity));
    if (grown == nullptr) {
        // The failure is sticky. Every later reserve() fails, so puts are dropped until truncate()
        // clears it.
        failed_ = true;
        return false;
    }
    if (size_ > 0) std::memcpy(grown, data_, size_);
    release(data_);
    data_ = grown;
    capacity_ = capacity;
    return true;
}

void CkTextOut::put(const char *s, std::size_t n) noexcept {
    if (n == 0 || !reserve(n)) return;
    std::memcpy(data_ + size_, s, n);
    size_ += n;
}

void CkTextOut::hex(std::uint32_t value, int digits) noexcept {
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[8];
    // Fills the digits from the right. Digits above the ones requested are dropped, so hex(0x1ab,
    // 2) gives "ab".
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = kDigits[value & 0xF];
        value >>= 4;
    }
    put(text, static_cast<std::size_t>(digits));
}

void CkTextOut::decimal(std::uint32_t value) noexcept {
    char text[10];
    std::size_t n = 0;
    do {
        // Writes from the end of the buffer backwards. Ten chars hold the largest uint32_t, and
        // zero still gives "0" through the do-loop.
        text[sizeof text - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    put(text + sizeof text - n, n);
}

void CkTextOut::truncate(std::size_t n) noexcept {
    if (n < size_) size_ = n;
    // Clearing the failure lets write_cktable restore the buffer after a failed write, so the
    // caller can go on using it.
    failed_ = false;
}

char *CkTextOut::take(std::size_t *size) noexcept {
    // reserve(0) guarantees one byte past size_ for the NUL, allocating 256 bytes even when the
    // buffer is empty. After a failure it returns null.
    if (!reserve(0)) return nullptr;
    data_[size_] = '\0';
    char *text = data_;
    if (size != nullptr) *size = size_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return text;
}

// ---- Item forms -------------------------------------------------------------------

namespace {

bool read_hex16(CkTextIn &in, unsigned char *item, std::size_t) noexcept {
    std::uint32_t v;
    // Exactly four hex digits with no leading white space. The value goes in host byte order
    // through set_item_u16.
    if (!in.hex(4, v)) return false;
    set_item_u16(item, static_cast<std::uint16_t>(v));
    return true;
}

bool write_hex16(CkTextOut &out, const unsigned char *item, std::size_t) noexcept {
    out.hex(item_u16(item), 4);
    return true;
}

bool read_conversion(CkTextIn &in, unsigned char *item, std::size_t item_size) noexcept {
    std::uint32_t head;
    if (!in.hex(2, head)) return false;
    // The low three bits of the first byte count the output bytes that follow. With head 0x23 and
    // item size 4, three bytes are read and nothing is zeroed. With head 0x05 the item needs 6
    // bytes, so a 4-byte item rejects it.
    const std::size_t n = head & 7;
    if (n + 1 > item_size) return false;
    item[0] = static_cast<unsigned char>(head);
    for (std::size_t i = 1; i <= n; ++i) {
        std::uint32_t byte;
        if (!in.hex(2, byte)) return false;
        item[i] = static_cast<unsigned char>(byte);
    }
    // Zeroes the tail so items read back compare equal to the items written, which
    // write_conversion requires.
    std::memset(item + n + 1, 0, item_size - n - 1);
    return true;
}

bool write_conversion(CkTextOut &out, const unsigned char *item, std::size_t item_size) noexcept {
    const std::size_t n = item[0] & 7u;
    // Rejects in the same cases as read_conversion. A length that does not fit, or nonzero tail
    // bytes, would not read back as the same item.
    if (n + 1 > item_size) return false;
    for (std::size_t i = n + 1; i < item_size; ++i) {
        if (item[i] != 0) return false;  // would not survive the text form
    }
    for (std::size_t i = 0; i <= n; ++i) out.hex(item[i], 2);
    return true;
}

}  // namespace

// The hex16 form is fixed at 2-byte items. The conversion form covers sizes 1 to 8, matching the
// 3-bit length plus its first byte.
const CkItemFormat kCkHex16Items{read_hex16, write_hex16, 2, 2};
const CkItemFormat kCkConversionItems{read_conversion, write_conversion, 1, 8};

// ---- Reader -------------------------------------------------------------------------

namespace {

// A growable array of plain values, memory through alloc/release.
template <class T>
class PodVector {
  public:
    PodVector() = default;
    PodVector(const PodVector &) = delete;
    PodVector &operator=(const PodVector &) = delete;
    ~PodVector() { release(data_); }

    // Doubles from 16. On allocation failure the vector keeps its old contents and size.
    [[nodiscard]] bool push(T value) noexcept {
        if (size_ == capacity_) {
            const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
            auto *grown = static_cast<T *>(alloc(capacity * sizeof(T)));
            if (grown == nullptr) return false;
            if (size_ > 0) std::memcpy(grown, data_, size_ * sizeof(T));
            release(data_);
            data_ = grown;
            capacity_ = capacity;
        }
        data_[size_++] = value;
        return true;
    }
    T &operator[](std::size_t i) noexcept { return data_[i]; }
    const T &operator[](std::size_t i) const noexcept { return data_[i]; }
    std::size_t size() const noexcept { return size_; }

  private:
    T *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Reader {
    CkTextIn &in;
    CkTable &table;
    const CkItemFormat &format;
    // Arrays are listed in the order the packed form declares them, and node lines index into
    // them. The arrays live in the table's arena, and only these pointer lists are freed with the
    // Reader.
    PodVector<const std::uint8_t *> flag_pool;  // packed form only
    PodVector<unsigned char *> data_pool;
};

bool valid_flag(std::uint32_t f) {
    // Only 0, kCkChild, kCkEnds and both together are accepted, the four states the lookups
    // understand.
    return f == 0 || f == kCkChild || f == kCkEnds || f == 5;
}

// Reads runs up to the terminator. read_value(slot) reads one pattern value
// into slot; repeat(from, to, count) copies count slots.
template <class ReadValue, class Repeat>
GlError read_runs(CkTextIn &in, ReadValue &&read_value, Repeat &&repeat) {
    for (;;) {
        std::uint32_t start, length, count;
        // White space is skipped only before a run. Inside a run the hex fields must be
        // contiguous, because hex() does not skip any.
        if (!in.skip_space() || !in.hex(2, start) || !in.hex(3, length)) return kGlBadFile;
        // A zero pattern length marks the terminator, which must read exactly "0000000": start 00,
        // length 000, then two more zero digits.
        if (length == 0) {  // the terminator "0000000"
            std::uint32_t rest;
            if (start != 0 || !in.hex(2, rest) || rest != 0) return kGlBadFile;
            return kGlOk;
        }
        // A run must fit in the 256 slots. With start 0xF0, length 2 and count 8, the run covers
        // 16 slots and ends at byte 255. A count of 9 is rejected. The product is at most 0xFFF *
        // 0xFFF, so it does not overflow.
        if (!in.hex(3, count) || count == 0 || length * count > 256 - start) return kGlBadFile;
        for (std::uint32_t i = 0; i < length; ++i) {
            if (!read_value(start + i)) return kGlBadFile;
        }
        // The pattern is read once, and copy r places it r * length slots further on. For start
        // 0x10, length 2 and count 3, slots 0x10 and 0x11 are copied to 0x12 and 0x14.
        for (std::uint32_t r = 1; r < count; ++r) repeat(start, start + r * length, length);
    }
}

GlError read_flag_array(Reader &r, std::uint8_t *flags) {
    // Bytes no run writes are 0, meaning no key and no child.
    std::memset(flags, 0, 256);
    return read_runs(
        r.in,
        [&](std::uint32_t slot) {
            std::uint32_t f;
            if (!r.in.hex(2, f) || !valid_flag(f)) return false;
            flags[slot] = static_cast<std::uint8_t>(f);
            return true;
        },
        [&](std::uint32_t from, std::uint32_t to, std::uint32_t n) {
            std::memcpy(flags + to, flags + from, n);
        });
}

GlError read_data_array(Reader &r, unsigned char *data) {
    const std::size_t stride = r.table.item_stride;
    // Bytes no run writes keep the default item, which is also why the writer skips default items.
    std::memcpy(data, r.table.default_data, data_bytes(r.table));
    return read_runs(
        r.in,
        [&](std::uint32_t slot) {
            return r.format.read(r.in, data + slot * stride, r.table.item_size);
        },
        [&](std::uint32_t from, std::uint32_t to, std::uint32_t n) {
            std::memcpy(data + to * stride, data + from * stride, n * stride);
        });
}

// Reads a node line's numbers; the has-flags and has-data values must be 0 or 1.
bool read_node_line(CkTextIn &in, std::uint32_t *values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!in.integer(values[i])) return false;
    }
    // Only the two presence values are range-checked here. Packed indexes are checked against the
    // pools by the caller.
    return values[0] <= 1 && values[1] <= 1;
}

// Creates and reads the children of a node at the given depth, in byte order.
template <class ReadNode>
GlError read_children(Reader &r, CkNode &node, int depth, ReadNode read_node) {
    bool any = false;
    // A node without child flags keeps children null, as init_node set it.
    for (unsigned b = 0; b < 256; ++b) any = any || (node.flags[b] & kCkChild) != 0;
    if (!any) return kGlOk;
    // Enforces the depth invariant. With longest_key 2, a child flag at the root (depth 0) is
    // allowed, but one in a depth-1 node gives kGlKeyTooLong.
    if (depth + 2 > r.table.longest_key) return kGlKeyTooLong;
    node.children = static_cast<CkNode **>(arena_take(r.table.arena, 256 * sizeof(CkNode *)));
    if (node.children == nullptr) return kGlNoMemory;
    // Zeroed so bytes without kCkChild have null children. Children are then read in increasing
    // byte order, the order the writer emits them in.
    std::memset(node.children, 0, 256 * sizeof(CkNode *));
    for (unsigned b = 0; b < 256; ++b) {
        if ((node.flags[b] & kCkChild) == 0) continue;
        auto *child = static_cast<CkNode *>(arena_take(r.table.arena, sizeof(CkNode)));
        // Nodes already taken stay in the arena. read_cktable frees the whole table on any error,
        // so partial trees need no cleanup.
        if (child == nullptr) return kGlNoMemory;
        detail::init_node(r.table, *child);
        node.children[b] = child;
        if (const GlError e = read_node(r, *child, depth + 1); e != kGlOk) return e;
    }
    return kGlOk;
}

// Depth is bounded by longest_key (at most kCkKeyLimit), so recursion is shallow.
GlError read_plain_node(Reader &r, CkNode &node, int depth) {
    std::uint32_t line[2];
    if (!read_node_line(r.in, line, 2)) return kGlBadFile;
    // When has-flags or has-data is 0, the node keeps the shared empty arrays from init_node.
    if (line[0] == 1) {
        auto *flags = static_cast<std::uint8_t *>(arena_take(r.table.arena, 256));
        if (flags == nullptr) return kGlNoMemory;
        if (const GlError e = read_flag_array(r, flags); e != kGlOk) return e;
        node.flags = flags;
        node.flags_shared = false;
    }
    if (line[1] == 1) {
        auto *data = static_cast<unsigned char *>(arena_take(r.table.arena, data_bytes(r.table)));
        if (data == nullptr) return kGlNoMemory;
        if (const GlError e = read_data_array(r, data); e != kGlOk) return e;
        node.data = data;
        node.data_shared = false;
    }
    return read_children(r, node, depth, read_plain_node);
}

GlError read_packed_node(Reader &r, CkNode &node, int depth) {
    std::uint32_t line[4];
    if (!read_node_line(r.in, line, 4)) return kGlBadFile;
    if (line[0] == 1) {
        // Indexes refer to pool arrays already read, which may be shared by several nodes. Child
        // nodes keep the shared marks from init_node, so insert_key copies before writing.
        if (line[2] >= r.flag_pool.size()) return kGlBadFile;
        node.flags = r.flag_pool[line[2]];
    }
    if (line[1] == 1) {
        if (line[3] >= r.data_pool.size()) return kGlBadFile;
        node.data = r.data_pool[line[3]];
    }
    return read_children(r, node, depth, read_packed_node);
}

// The shared arrays of the packed form; they are read one at a time, so an
// absurd count ends at the end of input rather than in a huge allocation.
GlError read_pools(Reader &r) {
    std::uint32_t flag_count, data_count;
    // Both counts come before any array: all flag arrays first, then all data arrays.
    if (!r.in.integer(flag_count) || !r.in.integer(data_count)) return kGlBadFile;
    for (std::uint32_t i = 0; i < flag_count; ++i) {
        auto *flags = static_cast<std::uint8_t *>(arena_take(r.table.arena, 256));
        // The array is listed before it is read, so on a read error it still goes with the table's
        // arena.
        if (flags == nullptr || !r.flag_pool.push(flags)) return kGlNoMemory;
        if (const GlError e = read_flag_array(r, flags); e != kGlOk) return e;
    }
    for (std::uint32_t i = 0; i < data_count; ++i) {
        auto *data = static_cast<unsigned char *>(arena_take(r.table.arena, data_bytes(r.table)));
        if (data == nullptr || !r.data_pool.push(data)) return kGlNoMemory;
        if (const GlError e = read_data_array(r, data); e != kGlOk) return e;
    }
    return kGlOk;
}

GlError read_header(CkTextIn &in, int key_limit, std::uint32_t *numbers) {
    if (!in.integer(numbers[0])) return kGlBadFile;
    // Checked before the rest of the header is read, so an oversized key length reports
    // kGlKeyTooLong even when later fields are malformed.
    if (numbers[0] > static_cast<std::uint32_t>(key_limit)) return kGlKeyTooLong;
    // Exactly one space must follow the flags, since the default item starts on the next byte.
    if (!in.integer(numbers[1]) || !in.integer(numbers[2]) || in.get() != ' ') return kGlBadFile;
    // integer() clamps at 2^31 - 1, so all three values fit an int for create_cktable.
    if (numbers[0] < 1 || numbers[1] < 1 || numbers[1] > numbers[0]) return kGlBadFile;
    return kGlOk;
}

}  // namespace

GlError read_cktable(CkTextIn &in, std::size_t item_size, const CkItemFormat &format, int key_limit,
                     CkTable **out) noexcept {
    *out = nullptr;
    // default_item below holds kCkMaxItemSize bytes, so the size is checked against that limit as
    // well as the format's range.
    if (item_size < format.min_size || item_size > format.max_size || item_size > kCkMaxItemSize ||
        key_limit < 1 || key_limit > kCkKeyLimit) {
        return kGlBadArgument;
    }
    std::uint32_t header[3];
    if (const GlError e = read_header(in, key_limit, header); e != kGlOk) return e;
    unsigned char default_item[kCkMaxItemSize];
    if (!format.read(in, default_item, item_size)) return kGlBadFile;

    CkTable *table = nullptr;
    if (const GlError e =
            create_cktable(item_size, static_cast<int>(header[0]), static_cast<int>(header[1]),
                           static_cast<int>(header[2]), default_item, &table);
        e != kGlOk) {
        return e;
    }
    // The Reader's pools hold pointers only. Every array they point at was taken from table->arena
    // and is freed with the table.
    Reader r{in, *table, format, {}, {}};
    GlError e;
    if ((header[2] & kCkCompressed) != 0) {
        e = read_pools(r);
        if (e == kGlOk) e = read_packed_node(r, table->root, 0);
    } else {
        e = read_plain_node(r, table->root, 0);
    }
    // Runs on failure too, so the lookahead byte is never lost from the stream.
    in.finish();
    if (e != kGlOk) {
        free_cktable(table);
        return e;
    }
    *out = table;
    return kGlOk;
}

GlError read_cktable(std::FILE *stream, std::size_t item_size, const CkItemFormat &format,
                     int key_limit, CkTable **out) noexcept {
    CkTextIn in(stream);
    return read_cktable(in, item_size, format, key_limit, out);
}

// ---- Writer -------------------------------------------------------------------------

namespace {

// A constant array with every entry kCkEnds and no kCkChild, built at compile time.
constexpr auto make_all_ends() {
    struct Flags {
        std::uint8_t v[256];
    } f{};
    for (auto &x : f.v) x = kCkEnds;
    return f;
}
// Root flags of a one-byte table as written: every byte is a key.
constexpr auto kAllEnds = make_all_ends();

struct Writer {
    const CkTable &table;
    const CkItemFormat &format;
    CkTextOut &out;
    bool bad_item = false;
};

bool one_byte_table(const CkTable &t) {
    return t.longest_key == 1 && t.shortest_key == 1;
}

const std::uint8_t *written_flags(const CkTable &t, const CkNode &node) {
    // Every root byte of a one-byte table is written as a key. Since no written flag has kCkChild,
    // neither writer descends below such a root.
    return &node == &t.root && one_byte_table(t) ? kAllEnds.v : node.flags;
}

bool is_default(const CkTable &t, const unsigned char *item) {
    return std::memcmp(item, t.default_item, t.item_size) == 0;
}

bool any_flag(const std::uint8_t *flags) {
    for (int b = 0; b < 256; ++b) {
        if (flags[b] != 0) return true;
    }
    return false;
}

bool any_item(const CkTable &t, const unsigned char *data) {
    // The shared default array holds only default items, so the byte-by-byte comparison is skipped
    // for it.
    if (data == t.default_data) return false;
    for (std::size_t b = 0; b < 256; ++b) {
        if (!is_default(t, data + b * t.item_stride)) return true;
    }
    return false;
}

void run_header(CkTextOut &out, unsigned start, unsigned length, unsigned count) {
    out.hex(start, 2);
    out.hex(length, 3);
    out.hex(count, 3);
}

// Writes the slots for which present(b) holds as runs: four or more equal
// neighbours become one repeated run, the rest literal runs; absent slots
// break runs and are not written. Ends with the terminator.
template <class Present, class Equal, class Value>
void write_runs(CkTextOut &out, Present &&present, Equal &&equal, Value &&value) {
    // A literal run has count 1 and lists each value in turn.
    auto literal = [&](unsigned from, unsigned to) {
        if (from == to) return;
        run_header(out, from, to - from, 1);
        for (unsigned k = from; k < to; ++k) value(k);
        out.put('\n');
    };
    unsigned b = 0;
    // Slots where present(b) is false end the current stretch. The reader refills them with 0 or
    // the default, so they are not written.
    while (b < 256) {
        if (!present(b)) {
            ++b;
            continue;
        }
        unsigned end = b;
        while (end < 256 && present(end)) ++end;
        unsigned lit = b;
        for (unsigned i = b; i < end;) {
            unsigned j = i + 1;
            while (j < end && equal(i, j)) ++j;
            // Example: bytes 0x41..0x46 with flags 4,4,4,4,4,1. The five 4s become "41001005" with
            // value "04", and the last byte becomes the literal "46001001" with value "01".
            if (j - i >= 4) {
                literal(lit, i);
                run_header(out, i, 1, j - i);
                value(i);
                out.put('\n');
                lit = j;
            }
            i = j;
        }
        literal(lit, end);
        b = end;
    }
    out.put("0000000\n");
}

void write_flag_array(Writer &w, const std::uint8_t *flags) {
    write_runs(
        w.out, [&](unsigned b) { return flags[b] != 0; },
        [&](unsigned a, unsigned b) { return flags[a] == flags[b]; },
        [&](unsigned b) { w.out.hex(flags[b], 2); });
}

void write_data_array(Writer &w, const unsigned char *data) {
    const CkTable &t = w.table;
    auto item = [&](unsigned b) { return data + b * t.item_stride; };
    write_runs(
        w.out, [&](unsigned b) { return !is_default(t, item(b)); },
        [&](unsigned a, unsigned b) { return std::memcmp(item(a), item(b), t.item_size) == 0; },
        [&](unsigned b) {
            if (!w.format.write(w.out, item(b), t.item_size)) w.bad_item = true;
        });
}

void write_plain_node(Writer &w, const CkNode &node) {
    const std::uint8_t *flags = written_flags(w.table, node);
    const bool has_flags = any_flag(flags);
    const bool has_data = any_item(w.table, node.data);
    // The booleans are written as 0 or 1, which read_node_line requires.
    w.out.decimal(has_flags);
    w.out.put(' ');
    w.out.decimal(has_data);
    w.out.put('\n');
    if (has_flags) write_flag_array(w, flags);
    if (has_data) write_data_array(w, node.data);
    for (unsigned b = 0; b < 256; ++b) {
        // Children are written in byte order right after their parent's arrays, which is the order
        // read_children creates them in.
        if ((flags[b] & kCkChild) != 0) write_plain_node(w, *node.children[b]);
    }
}

constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// Distinct arrays of one kind, in order of first use; looked up by content
// through an open-addressing hash of indexes into the list.
class ArraySet {
  public:
    ArraySet(std::size_t bytes) : bytes_(bytes) {}
    ArraySet(const ArraySet &) = delete;
    ArraySet &operator=(const ArraySet &) = delete;
    ~ArraySet() { release(slots_); }

    // Sizes the slot table to a power of two at least 2 * max_items + 2, so at least half of it
    // stays empty and a probe always reaches an empty slot. For 7 items that is 16 slots, and for
    // 8 items it is 32.
    [[nodiscard]] bool init(std::size_t max_items) {
        while (mask_ + 1 < 2 * max_items + 2) mask_ = mask_ * 2 + 1;
        slots_ = static_cast<std::uint32_t *>(alloc((mask_ + 1) * sizeof(std::uint32_t)));
        if (slots_ == nullptr) return false;
        for (std::size_t i = 0; i <= mask_; ++i) slots_[i] = kAbsent;
        return true;
    }
    // Index of the array with these contents, added if new; kAbsent when
    // memory runs out.
    std::uint32_t index_of(const unsigned char *array) {
        std::uint64_t h = 1469598103934665603u;  // FNV-1a
        // Hashes the contents rather than the pointer, so equal arrays of different nodes share
        // one index.
        for (std::size_t i = 0; i < bytes_; ++i) h = (h ^ array[i]) * 1099511628211u;
        for (std::size_t s = h & mask_;; s = (s + 1) & mask_) {
            if (slots_[s] == kAbsent) {
                if (!list_.push(array)) return kAbsent;
                // Indexes are given in order of first use, so the list order is the written pool
                // order.
                slots_[s] = static_cast<std::uint32_t>(list_.size() - 1);
                return slots_[s];
            }
            if (std::memcmp(list_[slots_[s]], array, bytes_) == 0) return slots_[s];
        }
    }
    const PodVector<const unsigned char *> &list() const { return list_; }

  private:
    std::size_t bytes_;
    std::size_t mask_ = 15;
    std::uint32_t *slots_ = nullptr;
    PodVector<const unsigned char *> list_;
};

// Preorder with children in byte order, the same order read_packed_node visits nodes in.
bool collect_nodes(const CkTable &t, const CkNode &node, PodVector<const CkNode *> &nodes) {
    if (!nodes.push(&node)) return false;
    const std::uint8_t *flags = written_flags(t, node);
    for (unsigned b = 0; b < 256; ++b) {
        if ((flags[b] & kCkChild) != 0 && !collect_nodes(t, *node.children[b], nodes)) {
            return false;
        }
    }
    return true;
}

GlError write_packed_tree(Writer &w) {
    const CkTable &t = w.table;
    PodVector<const CkNode *> nodes;
    if (!collect_nodes(t, t.root, nodes)) return kGlNoMemory;
    ArraySet flag_set(256), data_set(data_bytes(t));
    // Each node adds at most one array of each kind, so the node count bounds both sets.
    if (!flag_set.init(nodes.size()) || !data_set.init(nodes.size())) return kGlNoMemory;
    PodVector<std::uint32_t> indexes;  // flag index, data index per node
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::uint8_t *flags = written_flags(t, *nodes[i]);
        std::uint32_t fi = kAbsent, di = kAbsent;
        // A node with no flags or no items gets kAbsent. It is written as presence 0 with index 0,
        // and the reader ignores that index.
        if (any_flag(flags) && (fi = flag_set.index_of(flags)) == kAbsent) return kGlNoMemory;
        if (any_item(t, nodes[i]->data) && (di = data_set.index_of(nodes[i]->data)) == kAbsent) {
            return kGlNoMemory;
        }
        if (!indexes.push(fi) || !indexes.push(di)) return kGlNoMemory;
    }
    w.out.decimal(static_cast<std::uint32_t>(flag_set.list().size()));
    w.out.put(' ');
    w.out.decimal(static_cast<std::uint32_t>(data_set.list().size()));
    w.out.put('\n');
    // Pools are written before any node line, as read_pools expects.
    for (std::size_t i = 0; i < flag_set.list().size(); ++i) {
        write_flag_array(w, flag_set.list()[i]);
    }
    for (std::size_t i = 0; i < data_set.list().size(); ++i) {
        write_data_array(w, data_set.list()[i]);
    }
    // Node lines come in preorder. The reader needs no child markers, since each node's kCkChild
    // flags tell it which lines follow as children.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::uint32_t fi = indexes[2 * i], di = indexes[2 * i + 1];
        w.out.decimal(fi != kAbsent);
        w.out.put(' ');
        w.out.decimal(di != kAbsent);
        w.out.put(' ');
        w.out.decimal(fi == kAbsent ? 0 : fi);
        w.out.put(' ');
        w.out.decimal(di == kAbsent ? 0 : di);
        w.out.put('\n');
    }
    return kGlOk;
}

}  // namespace

GlError write_cktable(const CkTable &table, const CkItemFormat &format, bool compressed,
                      CkTextOut &out) noexcept {
    if (table.item_size < format.min_size || table.item_size > format.max_size) {
        return kGlBadArgument;
    }
    // The size before writing is recorded so that any failure can cut the buffer back to it.
    const std::size_t mark = out.size();
    // A buffer that had already failed is returned untouched, so truncating it cannot clear a
    // failure that came from the caller.
    if (out.status() != kGlOk) return out.status();
    Writer w{table, format, out};
    // Only the compressed bit follows the chosen form. Other header flags are written as the table
    // holds them.
    const int flags = compressed ? table.flags | kCkCompressed : table.flags & ~kCkCompressed;
    out.decimal(static_cast<std::uint32_t>(table.longest_key));
    out.put(' ');
    out.decimal(static_cast<std::uint32_t>(table.shortest_key));
    out.put(' ');
    out.decimal(static_cast<std::uint32_t>(flags));
    out.put(' ');
    // An unwritable item does not stop the writer. It is reported as kGlBadArgument once the whole
    // text is built, and then truncated away.
    if (!format.write(out, table.default_item, table.item_size)) w.bad_item = true;
    out.put('\n');
    GlError e = kGlOk;
    if (compressed) {
        e = write_packed_tree(w);
    } else {
        write_plain_node(w, table.root);
    }
    if (e == kGlOk && w.bad_item) e = kGlBadArgument;
    // A failed allocation anywhere in the text surfaces here through the buffer's sticky status.
    if (e == kGlOk) e = out.status();
    if (e != kGlOk) out.truncate(mark);
    return e;
}

GlError write_cktable(const CkTable &table, const CkItemFormat &format, bool compressed,
                      std::FILE *file) noexcept {
    CkTextOut text;
    if (const GlError e = write_cktable(table, format, compressed, text); e != kGlOk) return e;
    // The whole text is built first, so nothing reaches the file when building fails.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return kCkWriteFailed;
    return kGlOk;
}

}  // namespace tarnwick::gls
