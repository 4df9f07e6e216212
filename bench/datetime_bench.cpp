// DATETIME text, arithmetic and masks on YEAR TO SECOND values beside the C
// library's strptime + timegm and gmtime_r + strftime on the same instants.
// Reads the generated data of the build tree (the client locale en_US.819).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tarnwick/datetime.h"

namespace {

// YEAR TO SECOND, the qualifier that every sample value and every read target carries.
constexpr int kYTS = TW_DTQUAL(TW_TU_YEAR, TW_TU_SECOND);
constexpr int kDaySecond = TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND);
// One pattern for strftime, strptime and the library's formatted calls, so that all texts compare
// byte for byte.
constexpr const char *kFormat = "%Y-%m-%d %H:%M:%S";
constexpr std::size_t kCount = 1024;

// The same instants as seconds, text and DATETIME values, between 1970 and
// 2037; intervals of up to ten years either way.
struct Samples {
    std::vector<time_t> seconds;
    std::vector<std::vector<char>> texts;
    std::vector<datetime_t> values;
    std::vector<interval_t> spans;
    bool ok = true;

    // The build tree is used only when TARNWICKDIR is unset. TZ is forced to UTC and applied with
    // tzset before any conversion.
    Samples() {
        ::setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 0);  // unless the caller set one
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::mt19937_64 rng(20261212);
        for (std::size_t i = 0; i < kCount; ++i) {
            const auto s = static_cast<time_t>(rng() % 2145916800u);
            struct tm parts {};
            gmtime_r(&s, &parts);
            std::vector<char> text(32);
            strftime(text.data(), text.size(), kFormat, &parts);
            datetime_t d{};
            d.qual = kYTS;
            // Once ok turns false, the && skips every later dtcvasc and incvasc call, leaving
            // those entries zeroed. Benchmarks that test s.ok then report the failure.
            ok = ok && dtcvasc(text.data(), &d) == 0;
            char span[32];
            // Spans read like -123 04:05:06: a sign half the time, 0..3649 days, then hours,
            // minutes and seconds within their ranges.
            std::snprintf(span, sizeof span, "%s%d %02d:%02d:%02d", (rng() & 1) != 0 ? "-" : "",
                          static_cast<int>(rng() % 3650), static_cast<int>(rng() % 24),
                          static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
            interval_t iv{};
            iv.qual = kDaySecond;
            ok = ok && incvasc(span, &iv) == 0;
            seconds.push_back(s);
            texts.push_back(std::move(text));
            values.push_back(d);
            spans.push_back(iv);
        }
    }
};

const Samples &samples() {
    static const Samples s;
    return s;
}

// A reader over the sample texts; the last value read is checked.
template <typename Read>
void run_reader(benchmark::State &state, Read read) {
    const Samples &s = samples();
    datetime_t d{};
    // d carries the YEAR TO SECOND qualifier into every read, as the samples were made with it.
    d.qual = kYTS;
    std::size_t i = 0;
    bool ok = s.ok;
    for (auto _ : state) {
        ok &= read(s.texts[i].data(), &d) == 0;
        benchmark::DoNotOptimize(d);
        i = (i + 1) % kCount;
    }
    // After the loop, i is one past the last index read, so (i + kCount - 1) % kCount names that
    // index. After 1024 iterations i is 0, so the check uses entry 1023.
    if (!ok || std::memcmp(&d, &s.values[(i + kCount - 1) % kCount], sizeof d) != 0) {
        state.SkipWithError("the reader failed");
    }
}

// A writer over the sample values; the last text written is checked.
template <typename Write>
void run_writer(benchmark::State &state, Write write) {
    const Samples &s = samples();
    char out[64];
    std::size_t i = 0;
    bool ok = s.ok;
    for (auto _ : state) {
        ok &= write(&s.values[i], out) == 0;
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
    // Compares the text of the last value written, found the same way as in run_reader.
    if (!ok || std::strcmp(out, s.texts[(i + kCount - 1) % kCount].data()) != 0) {
        state.SkipWithError("the writer failed");
    }
}

void BM_dtcvasc(benchmark::State &state) {
    run_reader(state, [](const char *text, datetime_t *d) { return dtcvasc(text, d); });
}
BENCHMARK(BM_dtcvasc);

void BM_strptime_timegm(benchmark::State &state) {
    const Samples &s = samples();
    std::size_t i = 0;
    time_t t = 0;
    for (auto _ : state) {
        struct tm parts {};
        strptime(s.texts[i].data(), kFormat, &parts);
        t = timegm(&parts);
        benchmark::DoNotOptimize(t);
        i = (i + 1) % kCount;
    }
    // Only the last instant is compared, and s.ok is not consulted.
    if (t != s.seconds[(i + kCount - 1) % kCount]) state.SkipWithError("strptime failed");
}
BENCHMARK(BM_strptime_timegm);

void BM_dttoasc(benchmark::State &state) {
    run_writer(state, [](const datetime_t *d, char *out) { return dttoasc(d, out); });
}
BENCHMARK(BM_dttoasc);

void BM_gmtime_strftime(benchmark::State &state) {
    const Samples &s = samples();
    char out[32];
    std::size_t i = 0;
    for (auto _ : state) {
        struct tm parts {};
        gmtime_r(&s.seconds[i], &parts);
        strftime(out, sizeof out, kFormat, &parts);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
    if (std::strcmp(out, s.texts[(i + kCount - 1) % kCount].data()) != 0) {
        state.SkipWithError("strftime failed");
    }
}
BENCHMARK(BM_gmtime_strftime);

void BM_dtaddinv(benchmark::State &state) {
    const Samples &s = samples();
    datetime_t r{};
    std::size_t i = 0;
    int failures = 0;
    for (auto _ : state) {
        // Only return codes are counted; the sums themselves are not compared.
        failures += dtaddinv(&s.values[i], &s.spans[i], &r) != 0;
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
    if (failures != 0 || !s.ok) state.SkipWithError("dtaddinv failed");
}
BENCHMARK(BM_dtaddinv);

void BM_dtsub(benchmark::State &state) {
    const Samples &s = samples();
    interval_t r{};
    // The result's DAY TO SECOND qualifier is set once, and every call writes into the same r.
    r.qual = kDaySecond;
    std::size_t i = 0;
    int failures = 0;
    for (auto _ : state) {
        // Each value is paired with the next one, and the last with the first.
        failures += dtsub(&s.values[i], &s.values[(i + 1) % kCount], &r) != 0;
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
    if (failures != 0 || !s.ok) state.SkipWithError("dtsub failed");
}
BENCHMARK(BM_dtsub);

void BM_dttofmtasc(benchmark::State &state) {
    // The length 64 matches the out buffer in run_writer.
    run_writer(state, [](const datetime_t *d, char *out) { return dttofmtasc(d, out, 64, kFormat); });
}
BENCHMARK(BM_dttofmtasc);

void BM_dtcvfmtasc(benchmark::State &state) {
    run_reader(state, [](const char *text, datetime_t *d) { return dtcvfmtasc(text, kFormat, d); });
}
BENCHMARK(BM_dtcvfmtasc);

}  // namespace
