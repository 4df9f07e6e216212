// Fuzzes the locale object file reader from an exactly sized heap copy of the
// input: as a whole-locale file (header and the six sections), and as the
// file of each single category, read into an object that holds the default
// locale's CTYPE (so the code-set check and the string initialisation run).
//
// Properties: no crash, leak or out-of-bounds access; only the reader's
// documented codes; a failed read leaves every category null; a locale read
// is consistent (flags and byte tables agree with its tables, its era table
// has an entry per era string) and writes, reads back and writes the same
// text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "gls/registry.h"

namespace {

using namespace tarnwick::gls;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "lco_fuzz: %s\n", what);
    std::abort();
}

bool documented(GlError e) {
    switch (static_cast<int>(e)) {
        case kGlOk:
        case kGlNoMemory:
        case kLcBadGrouping:
        case kGlBadFile:
        case kGlKeyTooLong:
        case kLcUnknownCalendar:
        case kLcWrongVersion:
        case kLcNeedsCtype:
        case kLcCodesetDiffers:
            return true;
        default:
            return false;
    }
}

void check_consistent(const gl_locale &loc) {
    const bool single = loc.ctype->chars != nullptr && loc.ctype->chars->longest_key == 1;
    if (((loc.flags & kLocSingleByte) != 0) != single) fail("single-byte flag");
    if (loc.era_count != loc.time->era_count) fail("era table");
    if (loc.conventions.decimal_point == nullptr || loc.conventions.mon_grouping == nullptr) {
        fail("conventions record");
    }
    if (single) {
        for (unsigned b = 0; b < 256; ++b) {
            const auto key = static_cast<unsigned char>(b);
            const unsigned char *item = find_key(*loc.ctype->chars, &key, 1);
            if ((item == nullptr ? 0 : item_u16(item)) != loc.sb_class[b]) fail("class table");
        }
    }
}

void round_trip(const gl_locale &loc) {
    CkTextOut first;
    if (const GlError e = write_lco(describe_locale(loc), first); e != kGlOk) {
        if (e == kGlNoMemory) return;
        fail("a locale read cannot be written");
    }
    gl_locale *back = nullptr;
    if (create_locale(&back) != kGlOk) return;
    CkTextIn in(first.data(), first.size());
    const GlError e = read_locale_text(*back, in, "again.lco");
    if (e != kGlOk) {
        destroy_locale(back);
        if (e == kGlNoMemory) return;
        fail("written text does not read back");
    }
    CkTextOut second;
    if (write_lco(describe_locale(*back), second) == kGlOk &&
        (second.size() != first.size() ||
         std::memcmp(second.data(), first.data(), first.size()) != 0)) {
        fail("second write differs");
    }
    destroy_locale(back);
}

void whole_locale(const char *data, std::size_t size) {
    gl_locale *loc = nullptr;
    if (create_locale(&loc) != kGlOk) return;
    CkTextIn in(data, size);
    const GlError e = read_locale_text(*loc, in, "fuzz.lco");
    if (!documented(e)) fail("undocumented code");
    if (e == kGlOk) {
        check_consistent(*loc);
        round_trip(*loc);
    } else {
        for (int c = kLcCtype; c <= kLcMessages; ++c) {
            if (!is_null_category(*loc, c)) fail("a failed read left a category");
        }
    }
    destroy_locale(loc);
}

void one_category(const char *data, std::size_t size, int category) {
    gl_locale *loc = nullptr;
    if (create_locale(&loc) != kGlOk) return;
    if (category != kLcCtype) share_category(*loc, *default_locale(), kLcCtype);
    CkTextIn in(data, size);
    const GlError e = read_one_category(*loc, category, in);
    if (!documented(e)) fail("undocumented code");
    if (e != kGlOk && !is_null_category(*loc, category)) fail("a failed read left the category");
    if (refresh_locale(*loc) == kGlOk) check_consistent(*loc);
    destroy_locale(loc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Code-set checks answer from the built-in table, without file access.
    int err = 0;
    cache_registry(&err, "/nonexistent/registry");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    char *copy = static_cast<char *>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) return 0;
    if (size > 0) std::memcpy(copy, data, size);
    whole_locale(copy, size);
    for (int c = kLcCtype; c <= kLcMessages; ++c) one_category(copy, size, c);
    std::free(copy);
    return 0;
}
