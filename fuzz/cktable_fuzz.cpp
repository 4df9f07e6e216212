// Fuzzes the reader of the character-keyed table text form: the input is read
// as a table with 2-byte items and with conversion items, from a stream over
// an exactly sized heap copy.
//
// Properties: no crash, leak or out-of-bounds access; the reader answers 0,
// 3, 11 or 21; a table read is consistent (every key visited is found by the
// exact and the longest-match lookups, with the same item, and is no longer
// than the header allows); it writes in both forms, reads back equal, and
// writes the same text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gls/cktable.h"

namespace {

using namespace tarnwick::gls;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "cktable_fuzz: %s\n", what);
    std::abort();
}

bool check_key(void *context, const unsigned char *key, std::size_t len,
               const unsigned char *item) {
    const auto &table = *static_cast<const CkTable *>(context);
    if (len < 1 || len > static_cast<std::size_t>(table.longest_key)) fail("key length");
    if (find_key(table, key, len) != item) fail("exact lookup disagrees with the walk");
    const CkMatch m = match_prefix(table, key, len);
    if (m.item != item || m.length != len) fail("longest match disagrees with the walk");
    return true;
}

void round_trip(const CkTable &table, const CkItemFormat &format, bool compressed) {
    CkTextOut first;
    if (const GlError e = write_cktable(table, format, compressed, first); e != kGlOk) {
        if (e == kGlNoMemory) return;
        fail("a table read cannot be written");
    }
    CkTextIn in(first.data(), first.size());
    CkTable *back = nullptr;
    if (const GlError e = read_cktable(in, table.item_size, format, kCkFileKeyLimit, &back);
        e != kGlOk) {
        if (e == kGlNoMemory) return;
        fail("written text does not read back");
    }
    if (!same_cktable(table, *back)) fail("round trip changed the table");
    CkTextOut second;
    if (write_cktable(*back, format, compressed, second) == kGlOk &&
        (second.size() != first.size() ||
         std::memcmp(second.data(), first.data(), first.size()) != 0)) {
        fail("second write differs");
    }
    free_cktable(back);
}

void check(const char *data, std::size_t size, const CkItemFormat &format, std::size_t item_size) {
    std::FILE *stream = fmemopen(const_cast<char *>(data), size, "r");
    if (stream == nullptr) return;
    CkTable *table = nullptr;
    const GlError e = read_cktable(stream, item_size, format, kCkFileKeyLimit, &table);
    std::fclose(stream);
    if (e != kGlOk) {
        if (table != nullptr) fail("table handed out on failure");
        if (e != kGlNoMemory && e != kGlBadFile && e != kGlKeyTooLong) fail("unexpected error");
        return;
    }
    if (table->longest_key > kCkFileKeyLimit) fail("longest key above the limit");
    for_each_key(*table, check_key, table);
    round_trip(*table, format, false);
    round_trip(*table, format, true);
    free_cktable(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    // An exactly sized copy, so reading past the input is caught.
    char *copy = static_cast<char *>(std::malloc(size));
    if (copy == nullptr) return 0;
    std::memcpy(copy, data, size);
    check(copy, size, kCkHex16Items, 2);
    check(copy, size, kCkConversionItems, 5);
    check(copy, size, kCkConversionItems, 2);
    std::free(copy);
    return 0;
}
