// Primitives through the public C functions, each beside a C-library peer in
// the same run: blank-trimmed lengths, CHAR comparison, case-insensitive
// comparison and the big-endian INTEGER form.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/primitives.h"
#include "tarnwick/primitives.h"

namespace {

// A CHAR field of the given width holding a short text and blank padding: the
// common shape of a fixed-width column value.
std::string padded_field(int width) {
    // Builds width blanks and overwrites the first five with "hello", so width 8 gives "hello   "
    // and every benchmark expects a trimmed length of 5. The widths registered below are 8, 64 and
    // 512, all at least 5.
    std::string field(static_cast<std::size_t>(width), ' ');
    field.replace(0, 5, "hello");
    return field;
}

// Flags a wrong answer after the timed loop by marking the run failed with SkipWithError. The
// timing has already happened, so the flag shows up in the report and does not stop the
// measurement.
void check(benchmark::State &state, bool ok) {
    if (!ok) state.SkipWithError("wrong result");
}

void BM_byleng(benchmark::State &state) {
    const std::string field = padded_field(static_cast<int>(state.range(0)));
    // byleng takes an int length, so the size is narrowed once before the loop. The check below
    // expects the trailing blanks to be dropped, giving 5 for every width.
    const int n = static_cast<int>(field.size());
    int len = 0;
    for (auto _ : state) {
        // Passing the pointer through DoNotOptimize makes the input opaque to the compiler, so the
        // call cannot be hoisted out of the loop or folded to a constant.
        benchmark::DoNotOptimize(field.data());
        len = byleng(field.data(), n);
        benchmark::DoNotOptimize(len);
    }
    check(state, len == 5);
}
BENCHMARK(BM_byleng)->Arg(8)->Arg(64)->Arg(512);

void BM_trimmed_length_internal(benchmark::State &state) {
    const std::string field = padded_field(static_cast<int>(state.range(0)));
    std::size_t len = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.data());
        len = tarnwick::base::trimmed_length(field);
        benchmark::DoNotOptimize(len);
    }
    check(state, len == 5);
}
BENCHMARK(BM_trimmed_length_internal)->Arg(8)->Arg(64)->Arg(512);

// Peer: the standard library's reverse search for a non-blank byte.
void BM_find_last_not_of(benchmark::State &state) {
    const std::string field = padded_field(static_cast<int>(state.range(0)));
    std::size_t len = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.data());
        // The index of the last non-blank plus one is the trimmed length: for "hello   " that is 4
        // + 1 = 5. An all-blank field would give npos + 1, which wraps to 0.
        len = std::string_view(field).find_last_not_of(' ') + 1;
        benchmark::DoNotOptimize(len);
    }
    check(state, len == 5);
}
BENCHMARK(BM_find_last_not_of)->Arg(8)->Arg(64)->Arg(512);

// Two equally long fields differing in the last byte: the whole width is read.
void BM_charcmp(benchmark::State &state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const std::string a(width, 'x');
    std::string b = a;
    // Changing only the final byte forces each comparison to read all width bytes before it can
    // decide. 'x' sorts below 'y', so a is less than b.
    b.back() = 'y';
    const int n = static_cast<int>(width);
    int result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        result = charcmp(a.data(), n, b.data(), n);
        benchmark::DoNotOptimize(result);
    }
    // charcmp is expected to return exactly -1 here. The memcmp peer below is checked only for a
    // negative sign, since memcmp's magnitude is not fixed.
    check(state, result == -1);
}
BENCHMARK(BM_charcmp)->Arg(8)->Arg(64)->Arg(512);

void BM_memcmp(benchmark::State &state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const std::string a(width, 'x');
    std::string b = a;
    b.back() = 'y';
    int result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        result = std::memcmp(a.data(), b.data(), width);
        benchmark::DoNotOptimize(result);
    }
    check(state, result < 0);
}
BENCHMARK(BM_memcmp)->Arg(8)->Arg(64)->Arg(512);

// Padding in the longer field: the tail is scanned for a non-blank byte.
void BM_charcmp_padded(benchmark::State &state) {
    const auto width = static_cast<std::size_t>(state.range(0));
    const std::string a(width, 'x');
    // b is a followed by width blanks, so after the common prefix only b's blank tail is left. The
    // check expects 0, the two fields counting as equal.
    const std::string b = a + std::string(width, ' ');
    int result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        result =
            charcmp(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
        benchmark::DoNotOptimize(result);
    }
    check(state, result == 0);
}
BENCHMARK(BM_charcmp_padded)->Arg(8)->Arg(64)->Arg(512);

// Case-insensitive equality of two identifiers differing only in case.
const char kMixed[] = "Customer_Order_Line_Item_Number";
// The two strings have the same letters in different case. 'C' is 0x43 and 'c' is 0x63, so a
// case-sensitive comparison orders kMixed first and a case-insensitive one finds them equal.
const char kLower[] = "customer_order_line_item_number";

void BM_stcmpri(benchmark::State &state) {
    // Starts at 1 so the check fails unless stcmpri itself returned 0.
    int result = 1;
    const char *mixed = kMixed;
    for (auto _ : state) {
        // Hiding the pointer stops the compiler from evaluating a comparison of two constant
        // strings at build time.
        benchmark::DoNotOptimize(mixed);
        result = stcmpri(mixed, kLower);
        benchmark::DoNotOptimize(result);
    }
    check(state, result == 0);
}
BENCHMARK(BM_stcmpri);

void BM_strcasecmp(benchmark::State &state) {
    int result = 1;
    const char *mixed = kMixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixed);
        result = ::strcasecmp(mixed, kLower);
        benchmark::DoNotOptimize(result);
    }
    check(state, result == 0);
}
BENCHMARK(BM_strcasecmp);

void BM_stcmpr(benchmark::State &state) {
    int result = 0;
    const char *mixed = kMixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixed);
        result = stcmpr(mixed, kLower);
        benchmark::DoNotOptimize(result);
    }
    // Case-sensitive stcmpr is expected to return exactly -1 at the first differing byte, 'C'
    // against 'c'. strcmp below is checked only for a negative result.
    check(state, result == -1);
}
BENCHMARK(BM_stcmpr);

void BM_strcmp(benchmark::State &state) {
    int result = 0;
    const char *mixed = kMixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixed);
        result = std::strcmp(mixed, kLower);
        benchmark::DoNotOptimize(result);
    }
    check(state, result < 0);
}
BENCHMARK(BM_strcmp);

// Store then load one INTEGER in its packed big-endian form.
void BM_stlong_ldlong(benchmark::State &state) {
    char buf[4];
    // Four distinct bytes let the check tell byte order apart. The big-endian form must put 0x01
    // in buf[0] and 0x04 in buf[3], and the loaded value must equal the stored one.
    int32_t value = 0x01020304;
    int32_t back = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        stlong(value, buf);
        benchmark::DoNotOptimize(buf);
        back = ldlong(buf);
        benchmark::DoNotOptimize(back);
    }
    check(state, back == value && buf[0] == 0x01 && buf[3] == 0x04);
}
BENCHMARK(BM_stlong_ldlong);

void BM_htonl_ntohl(benchmark::State &state) {
    char buf[4];
    int32_t value = 0x01020304;
    int32_t back = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        const uint32_t net = htonl(static_cast<uint32_t>(value));
        // memcpy moves the network-order word into the char buffer without an aliasing or
        // alignment-dependent cast. The copy back on the load side does the same.
        std::memcpy(buf, &net, sizeof net);
        benchmark::DoNotOptimize(buf);
        uint32_t loaded;
        std::memcpy(&loaded, buf, sizeof loaded);
        back = static_cast<int32_t>(ntohl(loaded));
        benchmark::DoNotOptimize(back);
    }
    check(state, back == value && buf[0] == 0x01 && buf[3] == 0x04);
}
BENCHMARK(BM_htonl_ntohl);

}  // namespace
