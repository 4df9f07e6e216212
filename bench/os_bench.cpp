// Variable lookups through the public C functions beside the platform's
// getenv in the same run: a variable answered by the table (by name, and by
// name with its row as a hint) and one answered by the process environment.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "os/env.h"
#include "os/paths.h"
#include "tarnwick/env.h"

namespace {

// No configuration file of this machine takes part: the installation and home
// directories point nowhere, and the table is loaded before timing starts.
void prepare() {
    static const bool ready = [] {
        setenv("TARNWICKDIR", "/nonexistent/tarnwick-bench", 1);
        tarnwick::os::set_home_override("/nonexistent/tarnwick-bench-home");
        unsetenv("DBTEMP");
        setenv("DBPATH", "/bench/path", 1);
        return greadenv() == 0;
    }();
    if (!ready) std::abort();
}

void check(benchmark::State &state, const char *got, const char *expected) {
    if (got == nullptr || std::strcmp(got, expected) != 0) state.SkipWithError("wrong result");
}

// Peer: the platform's lookup of a variable that is set.
void BM_getenv(benchmark::State &state) {
    prepare();
    const char *value = nullptr;
    for (auto _ : state) {
        value = std::getenv("DBPATH");
        benchmark::DoNotOptimize(value);
    }
    check(state, value, "/bench/path");
}

// Not in the process environment: getenv misses, the GLS copies miss, the
// table answers its default.
void BM_ggetenv_table(benchmark::State &state) {
    prepare();
    const char *value = nullptr;
    for (auto _ : state) {
        value = ggetenv("DBTEMP");
        benchmark::DoNotOptimize(value);
    }
    check(state, value, "/tmp");
}

void BM_idx_ggetenv_table(benchmark::State &state) {
    prepare();
    const int row = tarnwick::os::find_default_row("DBTEMP");
    const char *value = nullptr;
    for (auto _ : state) {
        value = idx_ggetenv("DBTEMP", row);
        benchmark::DoNotOptimize(value);
    }
    check(state, value, "/tmp");
}

// The table lookup without the GLS copies.
void BM_ggetenv2_table(benchmark::State &state) {
    prepare();
    const char *value = nullptr;
    for (auto _ : state) {
        value = ggetenv2("DBTEMP");
        benchmark::DoNotOptimize(value);
    }
    check(state, value, "/tmp");
}

// In the process environment: getenv plus the maximum-length check.
void BM_ggetenv_process(benchmark::State &state) {
    prepare();
    const char *value = nullptr;
    for (auto _ : state) {
        value = ggetenv("DBPATH");
        benchmark::DoNotOptimize(value);
    }
    check(state, value, "/bench/path");
}

BENCHMARK(BM_getenv);
BENCHMARK(BM_ggetenv_table);
BENCHMARK(BM_idx_ggetenv_table);
BENCHMARK(BM_ggetenv2_table);
BENCHMARK(BM_ggetenv_process);

}  // namespace
