// Helpers shared by the tree and text-form code of character-keyed tables:
// the arena and node set-up. Not for use outside cktable*.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gls/cktable.h"

namespace tarnwick::gls::detail {

// Every arena block starts on this boundary and has a size rounded up to it.
inline constexpr std::size_t kCkAlign = 16;

inline constexpr std::size_t ck_round(std::size_t n) noexcept {
    return (n + kCkAlign - 1) & ~(kCkAlign - 1);
}

// The all-zero flag array that nodes without flags point at.
extern const std::uint8_t kCkNoFlags[256];

// Ensures that blocks totalling `bytes` (each counted rounded with ck_round)
// can be taken without a new chunk; false when memory runs out.
[[nodiscard]] bool arena_reserve(CkArena &arena, std::size_t bytes) noexcept;
// A block of n bytes, uninitialised; null when memory runs out.
[[nodiscard]] void *arena_take(CkArena &arena, std::size_t n) noexcept;
void arena_free(CkArena &arena) noexcept;

// A node with no keys and no items.
inline void init_node(const CkTable &table, CkNode &node) noexcept {
    node.flags = kCkNoFlags;
    node.data = table.default_data;
    node.children = nullptr;
    node.flags_shared = true;
    node.data_shared = true;
}

inline std::size_t data_bytes(const CkTable &table) noexcept {
    return 256 * table.item_stride;
}

}  // namespace tarnwick::gls::detail
