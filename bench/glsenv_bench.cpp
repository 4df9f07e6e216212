// The first call of a thread that needs the client locale (the first
// CheckOsInit): variable table, registry cache, client locale, date settings.
// Every measurement starts from a fresh state: in-process after releasing
// every environment, the thread's blocks and the variable table, and again
// in a forked child, beside the C library's newlocale of the same locale
// (compiled by the data tools with localedef) in a forked child. Time per
// call, and the heap bytes held afterwards (mallinfo2; the C library maps
// its locale files, so its figure is the heap part only).
#include <benchmark/benchmark.h>
#include <locale.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tarnwick/env.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

void use_build_tree(const char *client) {
    ::setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 1);
    ::setenv("CLIENT_LOCALE", client, 1);
    ::setenv("LOCPATH", TARNWICK_BUILD_TREE "/tools/mklco/platform-locales", 1);
}

void fresh_state() {
    FreeAllGlsEnv();
    FreeAllTcbs();
    gFreeEVars();
}

std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

double now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void BM_FirstCheckOsInit(benchmark::State &state, const char *client) {
    use_build_tree(client);
    bool ok = true;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_state();
        const std::size_t before = heap_in_use();
        state.ResumeTiming();
        ostcb *block = CheckOsInit();
        state.PauseTiming();
        held = heap_in_use() - before;
        ok = ok && block != nullptr && zdx_get_gl_locale_thread() != gl_get_default_locale();
        state.ResumeTiming();
    }
    fresh_state();
    if (!ok) state.SkipWithError("the client locale did not load (is the data generated?)");
    state.counters["held_bytes"] = static_cast<double>(held);
}

// One measurement in a forked child: how long work takes and what it holds.
struct ChildResult {
    double ns;
    double bytes;
    int ok;
};

template <typename Work>
ChildResult in_child(Work work) {
    int fds[2];
    if (::pipe(fds) != 0) return {0, 0, 0};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::size_t before = heap_in_use();
        const double start = now_ns();
        const bool ok = work();
        const ChildResult r{now_ns() - start, static_cast<double>(heap_in_use() - before), ok};
        const ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    ::close(fds[1]);
    ChildResult r{0, 0, 0};
    if (pid < 0 || ::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.ok = 0;
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return r;
}

void run_in_children(benchmark::State &state, bool (*work)(const char *), const char *name) {
    bool ok = true;
    double bytes = 0;
    for (auto _ : state) {
        const ChildResult r = in_child([&] { return work(name); });
        ok = ok && r.ok != 0;
        bytes = r.bytes;
        state.SetIterationTime(r.ns / 1e9);
    }
    if (!ok) state.SkipWithError("the locale did not load in the child");
    state.counters["held_bytes"] = bytes;
}

bool first_check_os_init(const char *) {
    return CheckOsInit() != nullptr && zdx_get_gl_locale_thread() != gl_get_default_locale();
}

bool platform_newlocale(const char *name) {
    locale_t loc = ::newlocale(LC_ALL_MASK, name, nullptr);
    return loc != nullptr;
}

void BM_FirstCheckOsInitChild(benchmark::State &state, const char *client) {
    use_build_tree(client);
    fresh_state();
    run_in_children(state, first_check_os_init, client);
}

void BM_PlatformNewlocaleChild(benchmark::State &state, const char *name) {
    use_build_tree("en_US.819");
    run_in_children(state, platform_newlocale, name);
}

BENCHMARK_CAPTURE(BM_FirstCheckOsInit, en_US_819, "en_US.819")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCheckOsInit, ja_JP_utf8, "ja_JP.utf8")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCheckOsInit, ja_JP_ujis, "ja_JP.ujis")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCheckOsInitChild, en_US_819, "en_US.819")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstCheckOsInitChild, ja_JP_utf8, "ja_JP.utf8")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlatformNewlocaleChild, en_US_ISO_8859_1, "en_US.ISO-8859-1")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlatformNewlocaleChild, en_US_UTF_8, "en_US.UTF-8")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlatformNewlocaleChild, ja_JP_EUC_JP, "ja_JP.EUC-JP")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
