// Loading the shipped locales the client uses most: time per load, and the
// bytes the engine holds for a loaded locale (counted through its allocation
// slots). Reads the generated data of the build tree.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_util.h"

namespace {

// Live bytes allocated through the engine's slots. The header before each
// block keeps its size.
std::size_t live_bytes = 0;

void *counting_malloc(std::size_t size) {
    auto *p = static_cast<std::size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (p == nullptr) return nullptr;
    *p = size;
    live_bytes += size;
    return reinterpret_cast<char *>(p) + sizeof(std::max_align_t);
}

void counting_free(void *block) {
    if (block == nullptr) return;
    auto *p =
        reinterpret_cast<std::size_t *>(static_cast<char *>(block) - sizeof(std::max_align_t));
    live_bytes -= *p;
    std::free(p);
}

void BM_LoadShippedLocale(benchmark::State &state, const char *spec) {
    ::setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 1);
    int err = 0;
    gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(counting_malloc));
    gl_setextfunc(&err, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free));
    std::size_t held = 0;
    bool ok = true;
    for (auto _ : state) {
        gl_locale_t *loc = nullptr;
        std::size_t before = live_bytes;
        ok = ok && gl_lc_load(&loc, spec, nullptr, nullptr) == 0;
        held = live_bytes - before;
        benchmark::DoNotOptimize(loc);
        gl_lc_unload(loc);
    }
    if (!ok) state.SkipWithError("the locale did not load (is the data generated?)");
    state.counters["held_bytes"] = static_cast<double>(held);
}

BENCHMARK_CAPTURE(BM_LoadShippedLocale, en_US_819, "en_US.819")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadShippedLocale, en_US_utf8, "en_US.utf8")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadShippedLocale, ja_JP_sjis, "ja_JP.sjis")->Unit(benchmark::kMicrosecond);

}  // namespace
