// The code-set registry: code-set names to 16-bit code-set numbers.
//
// The registry is a text file ("registry" under gls/cm3 of the installation,
// found by the engine's path search, or a path the caller names). Each entry
// is one line: optional white space, a name (1 to 21 printable non-blank
// characters, compared in lower case), white space on the same line, a
// decimal number accumulated modulo 65536, at least one character after the
// digits, and the rest of the line, which is ignored. Lines whose first
// non-blank character is "#" are comments. The first entry of a name wins.
//
// Lookups answer from the process-wide cache when one is installed (the list
// read by cache_registry, or the built-in table after a failed caching),
// otherwise they read the file. A name that nothing knows but that is all
// decimal digits with a value below 65536 stands for that number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace tarnwick::gls {

// The "no code set" result of every lookup.
inline constexpr std::uint16_t kNoCodeset = 0xE000;
// Longest code-set name; longer names are cut to this many characters.
inline constexpr std::size_t kCodesetNameMax = 21;

// Engine error codes of the registry (stored in the caller's error context).
inline constexpr int kRegistryNoMemory = 3;
inline constexpr int kRegistryBadName = 7;    // not a registered name or number
inline constexpr int kRegistryBadEntry = 11;  // malformed entry; file ends mid-entry
inline constexpr int kRegistryCannotOpen = 15;

// One row of a name table.
struct CodesetName {
    const char *name;  // lower case, 1 to kCodesetNameMax characters
    std::uint16_t number;
};

// The built-in table, in its documented order (grouped by number). It answers
// lookups after a failed caching and is the source of the installed registry.
std::span<const CodesetName> canned_registry() noexcept;
// The code sets this installation ships locale and conversion files for, each
// under one of its built-in names.
std::span<const CodesetName> shipped_codesets() noexcept;

// A code-set name cut to kCodesetNameMax characters and lowered (ASCII).
struct LoweredName {
    char text[kCodesetNameMax + 1];
    std::size_t length;
};
LoweredName lower_codeset_name(std::string_view name) noexcept;

// Source of registry text: an open stream (read through the engine's stream
// functions) or a block of memory of known length. Does not own either.
class RegistrySource {
  public:
    explicit RegistrySource(std::FILE *stream) noexcept : stream_(stream) {}
    explicit RegistrySource(std::span<const char> text) noexcept : text_(text) {}
    // The next byte as an unsigned char value, or EOF.
    int get() noexcept;
    // Pushes back the byte that get() just returned (not EOF).
    void unget(int c) noexcept;

  private:
    std::FILE *stream_ = nullptr;
    std::span<const char> text_;
    std::size_t pos_ = 0;
};

// A node of the cached list. The number is held in a 32-bit slot but is
// always below 65536.
struct RegistryNode {
    char name[kCodesetNameMax + 1];
    std::uint32_t number;
    RegistryNode *next;
};

// Reads every entry of source into a new list (in file order, nodes from
// alloc()). 0 with *head set (null for a registry without entries), or an
// error code (3, 11) with *head null and nothing left allocated. An entry
// whose line ends the text without a newline is kept and ends the reading.
[[nodiscard]] int read_registry_list(RegistrySource &source, RegistryNode **head) noexcept;
void free_registry_list(RegistryNode *head) noexcept;

// Result of scanning registry text for one name.
struct RegistryMatch {
    std::uint16_t number;
    int error;  // 0: found; 7: not in the text; 11: malformed entry on the way
};
// Looks up a lowered name by reading source entry by entry, the way an
// uncached lookup reads the file: the number of a non-matching entry is not
// read, and the rest of its line must end with a newline.
RegistryMatch scan_registry(RegistrySource &source, const LoweredName &name) noexcept;

// The code-set number of name (cut and lowered), from the cache or else from
// the registry file (registry: a path opened as given, or null for the path
// search). kNoCodeset with error 7, 11 or 15 stored in err on failure.
std::uint16_t codeset_number(void *err, std::string_view name, const char *registry) noexcept;

// Reads the registry (a non-empty path as given, else the path search) into
// the process-wide cache. On failure stores 3, 11 or 15 in err and installs
// the built-in table instead. Safe against concurrent callers and concurrent
// lookups: a replaced list stays valid until free_registry_cache.
void cache_registry(void *err, const char *registry) noexcept;
// Releases every cached list. No lookup may run concurrently.
void free_registry_cache() noexcept;

// Writes the installation's registry text: the built-in table in order, the
// shipped code sets marked. 0, or -1 when a write fails.
[[nodiscard]] int write_registry(std::FILE *out) noexcept;

}  // namespace tarnwick::gls
