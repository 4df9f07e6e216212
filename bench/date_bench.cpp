// DATE text and day counts against the C library and the arithmetic floor:
// rstrdate beside strptime + timegm, rdatestr beside gmtime_r + strftime,
// rjulmdy and rmdyjul beside a days-from-civil computation of a few integer
// operations, and rfmtdate with a numeric and a named mask. Every benchmark
// reports the heap allocations per iteration (allocs), counted by wrapping
// malloc in this program. Reads the generated data of the build tree (the
// client locale en_US.819).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "datetime/date.h"
#include "tarnwick/date.h"

extern "C" void *__libc_malloc(std::size_t size);

namespace {
std::atomic<long> heap_allocations{0};
}  // namespace

// Counts every allocation of the process (operator new comes here too).
extern "C" void *malloc(std::size_t size) {
    heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

namespace dt = tarnwick::datetime;

constexpr int kSamples = 1024;  // a power of two

// Dates spread over 1900..2099, as DATE day counts and as text.
struct Samples {
    std::vector<int32_t> dates;
    std::vector<std::array<char, 16>> texts;  // mm/dd/yyyy
    std::vector<std::array<int16_t, 3>> mdy;
    Samples() {
        std::mt19937 rng(12);
        std::uniform_int_distribution<int32_t> pick(1, 73049);  // 1900-01-01..2099-12-31
        for (int i = 0; i < kSamples; ++i) {
            const int32_t d = pick(rng);
            const dt::CivilDate c = dt::civil_from_days(d);
            dates.push_back(d);
            std::array<char, 16> t{};
            std::snprintf(t.data(), t.size(), "%02d/%02d/%04d", c.month, c.day, c.year);
            texts.push_back(t);
            mdy.push_back({static_cast<int16_t>(c.month), static_cast<int16_t>(c.day),
                           static_cast<int16_t>(c.year)});
        }
    }
};
const Samples &samples() {
    static const Samples s;
    return s;
}

void use_build_tree() {
    ::setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 1);
    ::setenv("TZ", "UTC", 1);
    for (const char *v : {"CLIENT_LOCALE", "DB_LOCALE", "DBDATE", "GL_DATE", "DBCENTURY", "DBNLS",
                          "LANG", "LC_ALL", "LC_TIME"}) {
        ::unsetenv(v);
    }
}

// Runs step(k) over the samples, k = 0, 1, ... kSamples - 1 and round again;
// step answers whether its result was right. Reports the heap allocations
// per iteration, and fails the benchmark on a wrong result.
template <typename Step>
void measure(benchmark::State &state, Step step) {
    bool ok = true;
    unsigned i = 0;
    const long before = heap_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) ok &= step(i++ & (kSamples - 1));
    const long n = heap_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    if (!ok) state.SkipWithError("wrong result");
}

// ---- Text to DATE ----

void BM_rstrdate(benchmark::State &state) {
    use_build_tree();
    const Samples &s = samples();
    int32_t probe = 0;
    if (rstrdate(s.texts[0].data(), &probe) != 0) {
        state.SkipWithError("rstrdate failed (is the data generated?)");
        return;
    }
    measure(state, [&s](unsigned k) {
        int32_t date = 0;
        const bool ok = rstrdate(s.texts[k].data(), &date) == 0 && date == s.dates[k];
        benchmark::DoNotOptimize(date);
        return ok;
    });
}
BENCHMARK(BM_rstrdate);

void BM_read_date_internal(benchmark::State &state) {
    const Samples &s = samples();
    dt::DateSettings settings;
    settings.format = "%m/%d/%iY";
    measure(state, [&s, &settings](unsigned k) {
        int32_t date = 0;
        const bool ok =
            dt::read_date(s.texts[k].data(), settings, 'R', date) == dt::DateStatus::kOk &&
            date == s.dates[k];
        benchmark::DoNotOptimize(date);
        return ok;
    });
}
BENCHMARK(BM_read_date_internal);

void BM_strptime_timegm(benchmark::State &state) {
    use_build_tree();
    const Samples &s = samples();
    measure(state, [&s](unsigned k) {
        std::tm tm{};
        const char *end = ::strptime(s.texts[k].data(), "%m/%d/%Y", &tm);
        const std::time_t t = ::timegm(&tm);
        benchmark::DoNotOptimize(t);
        return end != nullptr && t / 86400 + 25568 == s.dates[k];
    });
}
BENCHMARK(BM_strptime_timegm);

// ---- DATE to text ----

void BM_rdatestr(benchmark::State &state) {
    use_build_tree();
    const Samples &s = samples();
    char out[TW_DATE_TEXT_SIZE];
    if (rdatestr(s.dates[0], out) != 0) {
        state.SkipWithError("rdatestr failed (is the data generated?)");
        return;
    }
    measure(state, [&s, &out](unsigned k) {
        const bool ok =
            rdatestr(s.dates[k], out) == 0 && std::memcmp(out, s.texts[k].data(), 11) == 0;
        benchmark::DoNotOptimize(out);
        return ok;
    });
}
BENCHMARK(BM_rdatestr);

void BM_gmtime_strftime(benchmark::State &state) {
    use_build_tree();
    const Samples &s = samples();
    char out[64];
    measure(state, [&s, &out](unsigned k) {
        const std::time_t t = static_cast<std::time_t>(s.dates[k] - 25568) * 86400;
        std::tm tm{};
        ::gmtime_r(&t, &tm);
        const std::size_t n = std::strftime(out, sizeof out, "%m/%d/%Y", &tm);
        benchmark::DoNotOptimize(out);
        return n == 10 && std::memcmp(out, s.texts[k].data(), 11) == 0;
    });
}
BENCHMARK(BM_gmtime_strftime);

// ---- Day counts ----

// The floor: days from civil in a few integer operations (a different
// formulation from the library's: whole years from 1 January 0001, then a
// cumulative month table).
inline int32_t floor_days_from_civil(int y, int m, int d) {
    static constexpr int kBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int y1 = y - 1;
    const int leap = (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) && m > 2 ? 1 : 0;
    return y1 * 365 + y1 / 4 - y1 / 100 + y1 / 400 + kBefore[m] + leap + d - 693595;
}

void BM_days_from_civil_floor(benchmark::State &state) {
    const Samples &s = samples();
    measure(state, [&s](unsigned k) {
        const auto &t = s.mdy[k];
        const int32_t date = floor_days_from_civil(t[2], t[0], t[1]);
        benchmark::DoNotOptimize(date);
        return date == s.dates[k];
    });
}
BENCHMARK(BM_days_from_civil_floor);

void BM_rmdyjul(benchmark::State &state) {
    const Samples &s = samples();
    measure(state, [&s](unsigned k) {
        int32_t date = 0;
        const bool ok = rmdyjul(s.mdy[k].data(), &date) == 0 && date == s.dates[k];
        benchmark::DoNotOptimize(date);
        return ok;
    });
}
BENCHMARK(BM_rmdyjul);

// The floor's inverse in a few integer operations: eras of 400 years from
// 1 March of year 0 and a month formula (days since 1 January 1970 shifted
// to the DATE origin, 25568 days later).
inline void floor_civil_from_days(int32_t date, int &y, int &m, int &d) {
    const int z = date - 25568 + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

void BM_civil_from_days_floor(benchmark::State &state) {
    const Samples &s = samples();
    measure(state, [&s](unsigned k) {
        int y = 0, m = 0, d = 0;
        floor_civil_from_days(s.dates[k], y, m, d);
        benchmark::DoNotOptimize(y);
        return y == s.mdy[k][2] && m == s.mdy[k][0] && d == s.mdy[k][1];
    });
}
BENCHMARK(BM_civil_from_days_floor);

void BM_rjulmdy(benchmark::State &state) {
    const Samples &s = samples();
    measure(state, [&s](unsigned k) {
        int16_t mdy[3];
        const bool ok =
            rjulmdy(s.dates[k], mdy) == 0 && mdy[2] == s.mdy[k][2] && mdy[1] == s.mdy[k][1];
        benchmark::DoNotOptimize(mdy);
        return ok;
    });
}
BENCHMARK(BM_rjulmdy);

// ---- Masks ----

void BM_rfmtdate(benchmark::State &state, const char *mask, std::size_t expected_len) {
    use_build_tree();
    const Samples &s = samples();
    char out[TW_DATE_TEXT_SIZE];
    if (rfmtdate(s.dates[0], mask, out) != 0) {
        state.SkipWithError("rfmtdate failed (is the data generated?)");
        return;
    }
    measure(state, [&s, &out, mask, expected_len](unsigned k) {
        const bool ok = rfmtdate(s.dates[k], mask, out) == 0 && std::strlen(out) == expected_len;
        benchmark::DoNotOptimize(out);
        return ok;
    });
}
BENCHMARK_CAPTURE(BM_rfmtdate, numeric, "mm/dd/yyyy", 10);
BENCHMARK_CAPTURE(BM_rfmtdate, named, "ddd, mmm dd yyyy", 16);

}  // namespace
