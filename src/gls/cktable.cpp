// Character-keyed tables in memory: the arena, creation, insertion, the key
// walk and comparison. The representation is described in cktable.h.
#include "gls/cktable.h"

#include <bit>
#include <cstring>

#include "gls/cktable_internal.h"

namespace tarnwick::gls {

namespace detail {

// Holds 256 zero flags: no byte value has a child or ends a key.
alignas(64) const std::uint8_t kCkNoFlags[256] = {};

namespace {

// Chunks start at 16 KiB and double up to 64 KiB; a larger block gets a
// chunk of its own size. The cap bounds the unused end of the last chunk,
// which a large table (hundreds of KiB) would otherwise leave at up to half
// its size.
constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
// A request larger than the current chunk size still gets a chunk of exactly its own size.
constexpr std::size_t kLargestChunk = std::size_t{64} << 10;
// The header is kCkAlign bytes, so the payload after it keeps the arena's alignment.
constexpr std::size_t kChunkHeader = kCkAlign;  // holds the link to the next chunk

// The new chunk becomes the current one, and the rest of the old chunk stays unused. Sizes run 16,
// 32, then 64 KiB from then on. A 100 KiB request gets a 100 KiB payload, and the growth size
// still doubles if it is below the cap.
bool new_chunk(CkArena &arena, std::size_t bytes) noexcept {
    if (arena.grow_bytes < kFirstChunk) arena.grow_bytes = kFirstChunk;
    const std::size_t payload = bytes > arena.grow_bytes ? bytes : arena.grow_bytes;
    auto *chunk = static_cast<unsigned char *>(alloc(kChunkHeader + payload));
    if (chunk == nullptr) return false;
    // The old head of the chunk list goes into the header, so the chunks form a singly linked
    // list.
    std::memcpy(chunk, &arena.chunks, sizeof arena.chunks);
    arena.chunks = chunk;
    arena.next = chunk + kChunkHeader;
    arena.end = arena.next + payload;
    if (arena.grow_bytes < kLargestChunk) arena.grow_bytes *= 2;
    return true;
}

}  // namespace

// Once this succeeds, arena_take calls whose rounded sizes total at most bytes are served from the
// current chunk and cannot fail.
bool arena_reserve(CkArena &arena, std::size_t bytes) noexcept {
    if (static_cast<std::size_t>(arena.end - arena.next) >= bytes) return true;
    return new_chunk(arena, bytes);
}

void *arena_take(CkArena &arena, std::size_t n) noexcept {
    // The size is rounded with ck_round, so consecutive blocks stay aligned.
    const std::size_t size = ck_round(n);
    if (static_cast<std::size_t>(arena.end - arena.next) < size && !new_chunk(arena, size)) {
        return nullptr;
    }
    void *block = arena.next;
    arena.next += size;
    return block;
}

// Each chunk is released by following the links in the headers. The arena is then reset to empty,
// so it can be used again.
void arena_free(CkArena &arena) noexcept {
    void *chunk = arena.chunks;
    while (chunk != nullptr) {
        void *next;
        std::memcpy(&next, chunk, sizeof next);
        release(chunk);
        chunk = next;
    }
    arena = CkArena{};
}

}  // namespace detail

using detail::arena_take;
using detail::ck_round;
using detail::data_bytes;

GlError create_cktable(std::size_t item_size, int longest_key, int shortest_key, int flags,
                       const unsigned char *default_item, CkTable **out) noexcept {
    *out = nullptr;
    // A failure leaves *out null.
    if (item_size < 1 || item_size > kCkMaxItemSize || shortest_key < 1 ||
        shortest_key > longest_key || longest_key > kCkKeyLimit || flags < 0) {
        return kGlBadArgument;
    }
    auto *table = static_cast<CkTable *>(alloc(sizeof(CkTable)));
    if (table == nullptr) return kGlNoMemory;
    *table = CkTable{};
    table->longest_key = longest_key;
    table->shortest_key = shortest_key;
    table->flags = flags;
    table->item_size = item_size;
    // The stride is the next power of two: an item size of 5 gives a stride of 8.
    table->item_stride = std::bit_ceil(item_size);
    table->default_item =
        static_cast<unsigned char *>(arena_take(table->arena, table->item_stride));
    table->default_data =
        static_cast<unsigned char *>(arena_take(table->arena, data_bytes(*table)));
    // free_cktable releases whichever blocks were taken, along with the table.
    if (table->default_item == nullptr || table->default_data == nullptr) {
        free_cktable(table);
        return kGlNoMemory;
    }
    // Padding bytes past item_size are zeroed, so every slot's bytes are fixed.
    std::memset(table->default_item, 0, table->item_stride);
    if (default_item != nullptr) std::memcpy(table->default_item, default_item, item_size);
    // Each of the 256 byte values starts with a copy of the default item.
    for (std::size_t b = 0; b < 256; ++b) {
        std::memcpy(table->default_data + b * table->item_stride, table->default_item,
                    table->item_stride);
    }
    detail::init_node(*table, table->root);
    *out = table;
    return kGlOk;
}

void free_cktable(CkTable *table) noexcept {
    if (table == nullptr) return;
    detail::arena_free(table->arena);
    release(table);
}

namespace {

// These sizes are rounded the way arena_take rounds, so insert_bytes counts exactly what the takes
// consume.
constexpr std::size_t kFlagBytes = ck_round(256);
constexpr std::size_t kChildBytes = ck_round(256 * sizeof(CkNode *));
constexpr std::size_t kNodeBytes = ck_round(sizeof(CkNode));

// Arena bytes that insert_key will take for this key: new nodes with their
// arrays, and private copies of shared arrays on the path.
std::size_t insert_bytes(const CkTable &table, const unsigned char *key, std::size_t len) {
    const std::size_t data = ck_round(data_bytes(table));
    std::size_t need = 0;
    const CkNode *node = &table.root;
    for (std::size_t i = 0; i < len; ++i) {
        const bool last = i + 1 == len;
        if (node == nullptr) {  // below a new node everything is new
            need += kNodeBytes + kFlagBytes + (last ? data : kChildBytes);
            continue;
        }
        if (node->flags_shared) need += kFlagBytes;
        if (last) {
            // The final node needs only private copies of its shared flags and data; its children
            // are not touched.
            if (node->data_shared) need += data;
            break;
        }
        if ((node->flags[key[i]] & kCkChild) != 0) {
            node = node->children[key[i]];
            continue;
        }
        if (node->children == nullptr) need += kChildBytes;
        node = nullptr;
    }
    return need;
}

// The helpers below run after arena_reserve, so their blocks cannot fail.
std::uint8_t *own_flags(CkTable &table, CkNode &node) {
    if (node.flags_shared) {
        auto *copy = static_cast<std::uint8_t *>(arena_take(table.arena, 256));
        std::memcpy(copy, node.flags, 256);
        node.flags = copy;
        node.flags_shared = false;
    }
    // Private arrays come from the arena and are writable.
    return const_cast<std::uint8_t *>(node.flags);
}

unsigned char *own_data(CkTable &table, CkNode &node) {
    if (node.data_shared) {
        auto *copy = static_cast<unsigned char *>(arena_take(table.arena, data_bytes(table)));
        std::memcpy(copy, node.data, data_bytes(table));
        node.data = copy;
        node.data_shared = false;
    }
    return node.data;
}

}  // namespace

GlError insert_key(CkTable &table, const unsigned char *key, std::size_t len,
                   const unsigned char *item) noexcept {
    // Everything that can fail is checked before the tree changes, including the arena
    // reservation, so a failure leaves the table as it was.
    if (len == 0) return kGlBadArgument;
    if (len > static_cast<std::size_t>(table.longest_key)) return kGlKeyTooLong;
    if (!detail::arena_reserve(table.arena, insert_bytes(table, key, len))) return kGlNoMemory;
    CkNode *node = &table.root;
    // Every byte but the last selects or creates a child. The last byte marks the end of the key
    // in the final node.
    for (std::size_t i = 0; i + 1 < len; ++i) {
        const unsigned b = key[i];
        if ((node->flags[b] & kCkChild) == 0) {
            if (node->children == nullptr) {
                node->children = static_cast<CkNode **>(arena_take(table.arena, kChildBytes));
                std::memset(node->children, 0, 256 * sizeof(CkNode *));
            }
            auto *child = static_cast<CkNode *>(arena_take(table.arena, sizeof(CkNode)));
            detail::init_node(table, *child);
            node->children[b] = child;
            own_flags(table, *node)[b] |= kCkChild;
        }
        node = node->children[b];
    }
    const unsigned b = key[len - 1];
    own_flags(table, *node)[b] |= kCkEnds;
    // Only item_size bytes are copied. Inserting an existing key again overwrites its item.
    std::memcpy(own_data(table, *node) + b * table.item_stride, item, table.item_size);
    return kGlOk;
}

namespace {

// key holds the bytes of the current path. Its kCkKeyLimit bytes are enough because no table's
// keys are longer.
struct KeyWalk {
    const CkTable &table;
    CkKeyVisitor visit;
    void *context;
    unsigned char key[kCkKeyLimit];
};

// The walk is depth first in byte order, so a key comes before its extensions: "a", "ab", "b". A
// visitor returning false stops the whole walk.
bool walk_keys(KeyWalk &walk, const CkNode &node, std::size_t depth) {
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned f = node.flags[b];
        if (f == 0) continue;
        walk.key[depth] = static_cast<unsigned char>(b);
        if ((f & kCkEnds) != 0 && !walk.visit(walk.context, walk.key, depth + 1,
                                              node.data + b * walk.table.item_stride)) {
            return false;
        }
        if ((f & kCkChild) != 0 && !walk_keys(walk, *node.children[b], depth + 1)) return false;
    }
    return true;
}

// Flags as the writer puts them: in a one-byte table every root flag is 4.
bool one_byte_table(const CkTable &t) {
    return t.longest_key == 1 && t.shortest_key == 1;
}

bool same_nodes(const CkTable &ta, const CkNode &a, const CkTable &tb, const CkNode &b,
                bool is_root) {
    // A one-byte table's root flags are skipped. The data slots are compared for all 256 bytes,
    // including slots that hold defaults, and only item_size bytes of each, so padding is ignored.
    if (!(is_root && one_byte_table(ta)) && std::memcmp(a.flags, b.flags, 256) != 0) return false;
    for (std::size_t i = 0; i < 256; ++i) {
        if (std::memcmp(a.data + i * ta.item_stride, b.data + i * tb.item_stride, ta.item_size) !=
            0) {
            return false;
        }
    }
    for (unsigned i = 0; i < 256; ++i) {
        // Flags being equal means b has the same children as a, so following a's child flags is
        // enough.
        if ((a.flags[i] & kCkChild) != 0 &&
            !same_nodes(ta, *a.children[i], tb, *b.children[i], false)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool for_each_key(const CkTable &table, CkKeyVisitor visit, void *context) noexcept {
    KeyWalk walk{table, visit, context, {}};
    return walk_keys(walk, table.root, 0);
}

bool same_cktable(const CkTable &a, const CkTable &b) noexcept {
    // The kCkCompressed bit is ignored when comparing flags.
    if (a.longest_key != b.longest_key || a.shortest_key != b.shortest_key ||
        (a.flags & ~kCkCompressed) != (b.flags & ~kCkCompressed) || a.item_size != b.item_size ||
        std::memcmp(a.default_item, b.default_item, a.item_size) != 0) {
        return false;
    }
    return same_nodes(a, a.root, b, b.root, true);
}

}  // namespace tarnwick::gls
