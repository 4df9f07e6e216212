// Locale objects: reading a whole-locale file's text from memory (a
// single-byte locale, and one whose character table holds a double-byte code
// set), and loading one through gl_createlocale2_4 from a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "tarnwick/gls_locale.h"

namespace {

using namespace tarnwick::gls;

// The default locale's text, or with its character table replaced by a
// double-byte one (bytes below 0x80 alone, lead bytes 0x81-0xFE with trail
// bytes 0x40-0xFE).
std::string locale_text(bool double_byte) {
    // The ctype data is copied by value, so replacing its character table below leaves the default
    // locale untouched.
    LcoDescription d = describe_locale(*default_locale());
    CtypeData ctype = *default_locale()->ctype;
    CkTable *chars = nullptr;
    if (double_byte) {
        // Any failure returns an empty string, which read_from_memory reports as "no text".
        if (create_cktable(2, 2, 1, 0, nullptr, &chars) != kGlOk) return {};
        unsigned char item[2];
        // Every key gets the same item; only the shape of the keys differs from the single-byte
        // table.
        set_item_u16(item, 0x100);
        for (unsigned b = 0; b < 0x80; ++b) {
            const auto key = static_cast<unsigned char>(b);
            if (insert_key(*chars, &key, 1, item) != kGlOk) return {};
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const unsigned char key[2] = {static_cast<unsigned char>(lead),
                                              static_cast<unsigned char>(trail)};
                if (insert_key(*chars, key, 2, item) != kGlOk) return {};
            }
        }
        ctype.chars = chars;
        // d now points at the local copy, which lives only until return, so write_lco must run
        // before leaving.
        d.ctype = &ctype;
    }
    CkTextOut out;
    std::string text;
    if (write_lco(d, out) == kGlOk) text.assign(out.data(), out.size());
    free_cktable(chars);
    return text;
}

// Each iteration creates a fresh locale, reads the whole text into it and destroys it, so the
// timing includes creation and destruction.
void read_from_memory(benchmark::State &state, bool double_byte) {
    const std::string text = locale_text(double_byte);
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    unsigned flags = 0;
    for (auto _ : state) {
        gl_locale *loc = nullptr;
        if (create_locale(&loc) != kGlOk) break;
        // A new reader per iteration starts again at the beginning of the text.
        CkTextIn in(text.data(), text.size());
        if (read_locale_text(*loc, in, "bench.lco") != kGlOk) {
            state.SkipWithError("read failed");
            destroy_locale(loc);
            break;
        }
        flags = loc->flags;
        benchmark::DoNotOptimize(loc);
        destroy_locale(loc);
    }
    // flags come from the last successful read. The single-byte flag must be set exactly when the
    // table is not double-byte. A single-byte read with the flag set gives true == false, which is
    // false, so no skip. If no read completed, flags stay 0 and a single-byte run is skipped.
    if (((flags & kLocSingleByte) != 0) == double_byte) state.SkipWithError("wrong locale");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadSingleByteLocale(benchmark::State &state) {
    read_from_memory(state, false);
}
BENCHMARK(BM_ReadSingleByteLocale);

void BM_ReadDoubleByteLocale(benchmark::State &state) {
    read_from_memory(state, true);
}
BENCHMARK(BM_ReadDoubleByteLocale);

// Through the C interface, from a file opened by the engine.
void BM_CreateLocaleFromFile(benchmark::State &state) {
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory.
    char dir[] = "/tmp/tarnwick-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no directory");
        return;
    }
    // The engine gets the directory with a trailing slash and opens default.lco inside it.
    const std::string prefix = std::string(dir) + "/";
    const std::string path = prefix + "default.lco";
    const std::string text = locale_text(false);
    // Write errors are not checked here; a missing or short file shows up as a load failure.
    if (std::FILE *f = std::fopen(path.c_str(), "w"); f != nullptr) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    bool ok = true;
    for (auto _ : state) {
        gl_locale_t *loc = nullptr;
        // On the first failure the loop breaks before unloading, so a null locale is never
        // unloaded.
        ok = gl_createlocale2_4(&loc, prefix.c_str()) == 0;
        benchmark::DoNotOptimize(loc);
        if (!ok) break;
        gl_lc_unload(loc);
    }
    // The file goes first, since remove only deletes an empty directory.
    std::remove(path.c_str());
    std::remove(dir);
    if (!ok) state.SkipWithError("load failed");
}
BENCHMARK(BM_CreateLocaleFromFile);

}  // namespace
