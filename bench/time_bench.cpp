// The locale time formatter and parser against the C library's strftime and
// strptime, on the format "%m/%d/%Y %H:%M:%S" and a set of 64 records (one a
// week from 2024): in the built-in default locale, in en_US.UTF-8 of the
// build tree (a multibyte locale, when the data was generated) and in wide
// form. Names are measured apart ("%a %d %b %Y"), where the parser folds
// case. The C library runs in its "C" locale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_time.h"

namespace {

// Both formats yield texts shorter than the 64-unit buffers used below.
constexpr const char kNumeric[] = "%m/%d/%Y %H:%M:%S";
constexpr const char kNames[] = "%a %d %b %Y";
constexpr int kRecords = 64;

// The same index holds the same moment in both forms: a std::tm for the C library and a 12-int
// record for the library's functions.
struct Sample {
    std::vector<std::tm> tms;
    std::vector<std::vector<int>> records;
};

const Sample &sample() {
    static const Sample s = [] {
        Sample out;
        std::tm base{};
        // tm_year counts from 1900 (124 is 2024), and tm_mon counts from 0 (January).
        base.tm_year = 124;
        base.tm_mon = 0;
        base.tm_mday = 1;
        for (int i = 0; i < kRecords; ++i) {
            std::tm t = base;
            // Left out of range on purpose. For example, i = 5 gives tm_mday 36, which timegm
            // turns into 5 February.
            t.tm_mday += 7 * i;
            // Different strides vary the time fields. For i = 5 this gives 01:35:55.
            t.tm_hour = (5 * i) % 24;
            t.tm_min = (7 * i) % 60;
            t.tm_sec = (11 * i) % 60;
            t.tm_isdst = 0;
            timegm(&t);  // normalises the date and fills weekday and day of year
            out.tms.push_back(t);
            // Record order: slot 0, sec, min, hour, mday, mon, year, wday, yday, then three zeros.
            // The parse check compares these slots through the GL_TM_* indices.
            out.records.push_back({0, t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon,
                                   t.tm_year, t.tm_wday, t.tm_yday, 0, 0, 0});
        }
        return out;
    }();
    return s;
}

// Texts of the records in a format, as the C library writes them.
std::vector<std::string> texts(const char *format) {
    // strftime answers 0 when the text does not fit, which would store an empty string.
    std::vector<std::string> out;
    for (const std::tm &t : sample().tms) {
        char buf[64];
        out.emplace_back(buf, std::strftime(buf, sizeof buf, format, &t));
    }
    return out;
}

// Cached after the first call. It is null when no build tree was compiled in or the load failed,
// and callers skip on null.
gl_locale_t *build_tree_locale() {
#ifdef TARNWICK_BUILD_TREE
    static gl_locale_t *loc = [] {
        setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 1);
        gl_locale_t *l = nullptr;
        return gl_lc_load(&l, "en_US.utf8", nullptr, nullptr) == 0 ? l : nullptr;
    }();
    return loc;
#else
    return nullptr;
#endif
}

// ---- Formatting ----

void BM_Strftime(benchmark::State &state, const char *format) {
    const Sample &s = sample();
    char buf[64];
    // The summed lengths are passed to DoNotOptimize so the strftime calls cannot be discarded.
    std::size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        bytes += std::strftime(buf, sizeof buf, format, &s.tms[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(bytes);
}

void BM_MbsFtime(benchmark::State &state, const char *format, gl_locale_t *loc) {
    const Sample &s = sample();
    // Computed before the loop so it stays out of the timing. The check after the loop needs the
    // locale's output to match the C library's text for all 64 records.
    const std::vector<std::string> expected = texts(format);
    char buf[64];
    int i = 0;
    for (auto _ : state) {
        const int n = gl_mbsftime(loc, buf, sizeof buf, format, s.records[static_cast<std::size_t>(i)].data());
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
    for (int k = 0; k < kRecords; ++k) {
        gl_mbsftime(loc, buf, sizeof buf, format, s.records[static_cast<std::size_t>(k)].data());
        if (expected[static_cast<std::size_t>(k)] != buf) state.SkipWithError("output differs from strftime");
    }
}

void BM_WcsFtime(benchmark::State &state, const char *format) {
    const Sample &s = sample();
    // Each char is copied as one gl_wchar_t, including the terminator. This is exact only because
    // the formats are plain ASCII.
    std::vector<gl_wchar_t> wformat(format, format + std::strlen(format) + 1);
    gl_wchar_t buf[64];
    int i = 0;
    for (auto _ : state) {
        // A null locale, as in the Default variants. The size 64 counts wide units.
        const int n = gl_wcsftime(nullptr, buf, 64, wformat.data(),
                                  s.records[static_cast<std::size_t>(i)].data());
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
}

// ---- Parsing ----

void BM_Strptime(benchmark::State &state, const char *format) {
    const std::vector<std::string> in = texts(format);
    // t is reused without a reset between calls, so fields that strptime does not set keep earlier
    // values.
    std::tm t{};
    int i = 0;
    for (auto _ : state) {
        const char *end = strptime(in[static_cast<std::size_t>(i)].c_str(), format, &t);
        benchmark::DoNotOptimize(end);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MbsPtime(benchmark::State &state, const char *format, gl_locale_t *loc) {
    const std::vector<std::string> in = texts(format);
    int record[12] = {};
    int i = 0;
    for (auto _ : state) {
        // The day field is set to 1 before every parse, as in the check below, so each call starts
        // from the same day whatever the previous parse left.
        record[GL_TM_MDAY] = 1;
        const char *end = gl_mbsptime(loc, in[static_cast<std::size_t>(i)].c_str(), format, record, 'R');
        benchmark::DoNotOptimize(end);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
    // Only day, month, year and weekday are compared; the time-of-day fields are not checked.
    for (int k = 0; k < kRecords; ++k) {
        int r[12] = {};
        r[GL_TM_MDAY] = 1;
        const auto &want = sample().records[static_cast<std::size_t>(k)];
        if (gl_mbsptime(loc, in[static_cast<std::size_t>(k)].c_str(), format, r, 'R') == nullptr ||
            r[GL_TM_MDAY] != want[GL_TM_MDAY] || r[GL_TM_MON] != want[GL_TM_MON] ||
            r[GL_TM_YEAR] != want[GL_TM_YEAR] || r[GL_TM_WDAY] != want[GL_TM_WDAY]) {
            state.SkipWithError("parse differs from the record");
        }
    }
}

void BM_WcsPtime(benchmark::State &state, const char *format) {
    const std::vector<std::string> in = texts(format);
    std::vector<std::vector<gl_wchar_t>> wide;
    // Each text is widened byte by byte, including its terminator (size + 1).
    for (const std::string &s : in) wide.emplace_back(s.c_str(), s.c_str() + s.size() + 1);
    std::vector<gl_wchar_t> wformat(format, format + std::strlen(format) + 1);
    int record[12] = {};
    int i = 0;
    for (auto _ : state) {
        record[GL_TM_MDAY] = 1;
        const gl_wchar_t *end = gl_wcsptime(nullptr, wide[static_cast<std::size_t>(i)].data(),
                                            wformat.data(), record, 'R');
        benchmark::DoNotOptimize(end);
        i = (i + 1) % kRecords;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MbsFtimeUtf8(benchmark::State &state, const char *format) {
    // build_tree_locale caches its result, so both calls return the same pointer.
    if (build_tree_locale() == nullptr) {
        state.SkipWithError("no en_US.utf8 in the build tree");
        return;
    }
    BM_MbsFtime(state, format, build_tree_locale());
}
void BM_MbsPtimeUtf8(benchmark::State &state, const char *format) {
    if (build_tree_locale() == nullptr) {
        state.SkipWithError("no en_US.utf8 in the build tree");
        return;
    }
    BM_MbsPtime(state, format, build_tree_locale());
}
// Passing null selects the built-in default locale.
void BM_MbsFtimeDefault(benchmark::State &state, const char *format) {
    BM_MbsFtime(state, format, nullptr);
}
void BM_MbsPtimeDefault(benchmark::State &state, const char *format) {
    BM_MbsPtime(state, format, nullptr);
}

// Each registration appends the capture name to the benchmark name and passes the format as the
// extra argument. The wide forms are registered only for the numeric format.
BENCHMARK_CAPTURE(BM_Strftime, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_MbsFtimeDefault, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_MbsFtimeUtf8, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_WcsFtime, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_Strptime, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_MbsPtimeDefault, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_MbsPtimeUtf8, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_WcsPtime, numeric, kNumeric);
BENCHMARK_CAPTURE(BM_Strftime, names, kNames);
BENCHMARK_CAPTURE(BM_MbsFtimeDefault, names, kNames);
BENCHMARK_CAPTURE(BM_MbsFtimeUtf8, names, kNames);
BENCHMARK_CAPTURE(BM_Strptime, names, kNames);
BENCHMARK_CAPTURE(BM_MbsPtimeDefault, names, kNames);
BENCHMARK_CAPTURE(BM_MbsPtimeUtf8, names, kNames);

}  // namespace
