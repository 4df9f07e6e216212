// Locale number and money formatting against the C library under the same
// locale: gl_mbsfnum "%'d" and "%'.2f" beside snprintf, and gl_mbsfmon "%n"
// beside strfmon, on 64 values of varied size and sign. Ours run in
// en_US.819 of the build tree; the C library in en_US.ISO-8859-1 compiled
// by localedef from the same source (the tests' copy in the build tree when
// it exists, else compiled here). The library's side must not allocate: the
// malloc calls made inside each timed loop are counted and must be none.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <monetary.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gls/numfmt.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/gls_locale.h"

// Counts malloc calls of the whole program (the C library's allocator does
// the work).
extern "C" void *__libc_malloc(std::size_t size);
namespace {
// Grows on every call to the replacement malloc below. Benchmarks read it before and after their
// timed loop and take the difference.
long g_mallocs = 0;
}
// Replaces malloc for the whole program. Each call is counted and then handed to the C library's
// own allocator, so allocation behaves as usual.
extern "C" void *malloc(std::size_t size) {
    ++g_mallocs;
    return __libc_malloc(size);
}

namespace {

// Number of sample values; every loop index wraps with `% kValues`, so each run cycles through the
// same 64 inputs in order.
constexpr int kValues = 64;

struct Values {
    std::vector<int> ints;
    std::vector<double> doubles;
};

// Built once, on the first call, as a function-local static. Each benchmark calls it before its
// loop, so generation never falls inside the timing.
const Values &values() {
    static const Values v = [] {
        Values out;
        unsigned x = 12345;
        for (int i = 0; i < kValues; ++i) {
            // A linear congruential step on unsigned arithmetic, which wraps modulo 2^32. The
            // sequence is fixed by the seed 12345, so every run sees the same values.
            x = x * 1103515245u + 12345u;
            // `x >> 8` is below 2^24, so the value is at most 16,777,215 before the shift by i %
            // 24 (0 to 23) shrinks it. With i = 23 at most 1 is left. This mixes eight-digit
            // numbers with one-digit ones.
            const int magnitude = static_cast<int>(x >> 8) % 100000000 >> (i % 24);
            // Values at i = 0, 3, 6, … are negative, so a third of the inputs take the minus-sign
            // path.
            const int sign = (i % 3 == 0) ? -1 : 1;
            out.ints.push_back(sign * magnitude);
            // Adds 0 to 0.03 in steps of 0.005 depending on i % 7. Some values therefore sit near
            // half a cent and exercise "%.2f" rounding. The sign matches the int at the same
            // index.
            out.doubles.push_back(sign * (magnitude / 100.0 + 0.005 * (i % 7)));
        }
        return out;
    }();
    return v;
}

#ifdef TARNWICK_BUILD_TREE
// Empty when no build tree was given. The search paths below then become relative, such as
// "tests/numfmt-locales", and ours() leaves TARNWICKDIR alone.
constexpr const char *kBuildTree = TARNWICK_BUILD_TREE;
#else
constexpr const char *kBuildTree = "";
#endif

// Loaded once and cached. A failed load caches null, so it is not retried and every benchmark that
// uses it skips.
gl_locale_t *ours() {
    static gl_locale_t *loc = [] {
        if (*kBuildTree != 0) setenv("TARNWICKDIR", kBuildTree, 1);
        gl_locale_t *l = nullptr;
        // gl_lc_load answers 0 on success with l filled in. TARNWICKDIR was set with overwrite 1
        // just before, so it is in the environment when the load runs.
        return gl_lc_load(&l, "en_US.819", nullptr, nullptr) == 0 ? l : nullptr;
    }();
    return loc;
}

// The platform's en_US.ISO-8859-1, or null when localedef cannot make it.
locale_t platform() {
    // The LC_MONETARY file marks a compiled copy. The tests' directory is tried before the bench
    // one. LOCPATH is pointed at the directory that holds it, so newlocale resolves the name
    // there.
    static locale_t loc = [] {
        namespace fs = std::filesystem;
        const std::string name = "en_US.ISO-8859-1";
        const fs::path tree = kBuildTree;
        for (const fs::path &dir :
             {tree / "tests" / "numfmt-locales", tree / "bench" / "numfmt-locales"}) {
            if (fs::exists(dir / name / "LC_MONETARY")) {
                setenv("LOCPATH", dir.c_str(), 1);
                return newlocale(LC_ALL_MASK, name.c_str(), nullptr);
            }
        }
        const fs::path dir = tree / "bench" / "numfmt-locales";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const std::string cmd =
            "localedef -c -i en_US -f ISO-8859-1 '" + (dir / name).string() + "' >/dev/null 2>&1";
        // Fails only when localedef exited non-zero and also left no LC_MONETARY. With -c,
        // localedef can write a usable locale despite warnings and still exit non-zero.
        if (std::system(cmd.c_str()) != 0 && !fs::exists(dir / name / "LC_MONETARY")) {
            // The cast gives this return the same type as the newlocale returns, so the lambda has
            // a single return type.
            return static_cast<locale_t>(nullptr);
        }
        setenv("LOCPATH", dir.c_str(), 1);
        return newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    }();
    return loc;
}

// Checks after a loop: no allocation inside it, and the last text.
void finish(benchmark::State &state, long mallocs, const char *text, const char *want) {
    // Both checks can fire for one run. Items processed counts one formatted value per iteration.
    if (mallocs != 0) state.SkipWithError("allocated inside the timed loop");
    if (std::strcmp(text, want) != 0) state.SkipWithError("unexpected text");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// ---- "%'d" ----

void BM_gl_mbsfnum_grouped_int(benchmark::State &state) {
    gl_locale_t *loc = ours();
    if (loc == nullptr) return state.SkipWithError("no generated en_US.819");
    const std::vector<int> &v = values().ints;
    char buf[64];
    std::size_t i = 0;
    // Taken after setup, so only calls made inside the timed loop are counted.
    const long before = g_mallocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gl_mbsfnum(loc, buf, sizeof buf, "%'d", v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    // Read before the check call below, so any allocation made while checking is not charged to
    // the loop.
    const long mallocs = g_mallocs - before;
    // A fixed value formatted after timing. Its grouped text, "-1,234,567", proves the locale's
    // grouping and sign were in effect.
    gl_mbsfnum(loc, buf, sizeof buf, "%'d", -1234567);
    finish(state, mallocs, buf, "-1,234,567");
}
BENCHMARK(BM_gl_mbsfnum_grouped_int);

void BM_snprintf_grouped_int(benchmark::State &state) {
    locale_t pl = platform();
    if (pl == nullptr) return state.SkipWithError("localedef could not compile en_US");
    // snprintf has no locale argument, so the platform locale is made current for this thread. The
    // early return above comes before the switch, leaving nothing to restore.
    const locale_t previous = uselocale(pl);
    const std::vector<int> &v = values().ints;
    const char *format = "%'d";
    char buf[64];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, format, v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    std::snprintf(buf, sizeof buf, format, -1234567);
    // Restored only after the check call, which must still run under the platform locale.
    uselocale(previous);
    // The C library's side passes 0, since its allocations are not measured.
    finish(state, 0, buf, "-1,234,567");
}
BENCHMARK(BM_snprintf_grouped_int);

// ---- "%'.2f" ----

void BM_gl_mbsfnum_grouped_double(benchmark::State &state) {
    gl_locale_t *loc = ours();
    if (loc == nullptr) return state.SkipWithError("no generated en_US.819");
    const std::vector<double> &v = values().doubles;
    char buf[64];
    std::size_t i = 0;
    const long before = g_mallocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gl_mbsfnum(loc, buf, sizeof buf, "%'.2f", v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    const long mallocs = g_mallocs - before;
    // -1234567.891 rounds to two places, giving ".89".
    gl_mbsfnum(loc, buf, sizeof buf, "%'.2f", -1234567.891);
    finish(state, mallocs, buf, "-1,234,567.89");
}
BENCHMARK(BM_gl_mbsfnum_grouped_double);

// The same through the internal entry other parts of the library call.
void BM_format_number_internal(benchmark::State &state) {
    gl_locale_t *loc = ours();
    if (loc == nullptr) return state.SkipWithError("no generated en_US.819");
    const std::vector<double> &v = values().doubles;
    char buf[64];
    std::size_t i = 0;
    const long before = g_mallocs;
    for (auto _ : state) {
        // Wraps the double as the single argument; format_number then takes the argument array
        // with a count of 1.
        const tarnwick::gls::numfmt::Arg a = tarnwick::gls::numfmt::Arg::of(v[i]);
        benchmark::DoNotOptimize(
            tarnwick::gls::numfmt::format_number(*loc, buf, sizeof buf, "%'.2f", &a, 1));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    const long mallocs = g_mallocs - before;
    // 0.125 is exact in binary, so this is a true tie. The expected "0.12" requires the tie not to
    // round up.
    gl_mbsfnum(loc, buf, sizeof buf, "%'.2f", 0.125);
    finish(state, mallocs, buf, "0.12");
}
BENCHMARK(BM_format_number_internal);

void BM_snprintf_grouped_double(benchmark::State &state) {
    locale_t pl = platform();
    if (pl == nullptr) return state.SkipWithError("localedef could not compile en_US");
    const locale_t previous = uselocale(pl);
    const std::vector<double> &v = values().doubles;
    const char *format = "%'.2f";
    char buf[64];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, format, v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    std::snprintf(buf, sizeof buf, format, -1234567.891);
    uselocale(previous);
    finish(state, 0, buf, "-1,234,567.89");
}
BENCHMARK(BM_snprintf_grouped_double);

// ---- "%n" ----

void BM_gl_mbsfmon(benchmark::State &state) {
    gl_locale_t *loc = ours();
    if (loc == nullptr) return state.SkipWithError("no generated en_US.819");
    const std::vector<double> &v = values().doubles;
    char buf[64];
    std::size_t i = 0;
    const long before = g_mallocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gl_mbsfmon(loc, buf, sizeof buf, "%n", v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    const long mallocs = g_mallocs - before;
    gl_mbsfmon(loc, buf, sizeof buf, "%n", -1234567.891);
    finish(state, mallocs, buf, "-$1,234,567.89");
}
BENCHMARK(BM_gl_mbsfmon);

void BM_strfmon(benchmark::State &state) {
    locale_t pl = platform();
    if (pl == nullptr) return state.SkipWithError("localedef could not compile en_US");
    const std::vector<double> &v = values().doubles;
    char buf[64];
    std::size_t i = 0;
    for (auto _ : state) {
        // strfmon_l takes the locale directly, so unlike the snprintf benchmarks no uselocale
        // switch is needed.
        benchmark::DoNotOptimize(strfmon_l(buf, sizeof buf, pl, "%n", v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % kValues;
    }
    strfmon_l(buf, sizeof buf, pl, "%n", -1234567.891);
    finish(state, 0, buf, "-$1,234,567.89");
}
BENCHMARK(BM_strfmon);

}  // namespace
