// INT8 through the public C functions beside native 64-bit integers in the
// same run: addition, multiplication and division over arrays of operands
// (int64_t with the compiler's overflow tests, and __int128 for the product),
// and text in and out beside std::from_chars / std::to_chars and strtoll.
// Each iteration walks kCount operand pairs; the figures are per operation
// (items per second).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/int8.h"

namespace {

// `__extension__` keeps pedantic builds from warning about the non-standard `__int128`. Only
// BM_native_mul128 uses it, to hold the full product of two 64-bit operands; that product can need
// up to 127 bits.
__extension__ typedef __int128 i128;

// Number of operand pairs one iteration walks. per_item multiplies the iteration count by it, so
// items per second counts single operations.
constexpr std::size_t kCount = 1024;

// Builds the value in sign and magnitude form: the first two fields take the low and high 32 bits
// of the magnitude, and the last field takes -1 or 1 (zero gets 1). For example, -5 gives {5, 0,
// -1} and 2^32 + 3 gives {3, 1, 1}.
int8val_t make(int64_t v) {
    // The magnitude is negated in unsigned arithmetic, so even INT64_MIN yields 2^63 without
    // signed overflow.
    const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32),
            static_cast<int16_t>(v < 0 ? -1 : 1)};
}

// Operands whose sums and products mostly stay in range: magnitudes below
// 2^31, a fifth of them up to 2^62, signs mixed; divisors nonzero.
struct Operands {
    // a and b hold the native operands; x and y hold the same values passed through make, index
    // for index, so the native and INT8 benchmarks see identical numbers.
    std::vector<int64_t> a;
    std::vector<int64_t> b;
    std::vector<int8val_t> x;
    std::vector<int8val_t> y;
    Operands() {
        // The fixed seed gives every run and every benchmark the same operands.
        std::mt19937_64 rng(1234);
        for (std::size_t i = 0; i < kCount; ++i) {
            // Indices 0, 5, 10 and so on shift by 1 and keep 63 random bits, so their magnitude
            // can reach 2^63 - 1. All other indices keep 31 bits, below 2^31. Only the wide fifth
            // can push a product out of range.
            const int shift = i % 5 == 0 ? 1 : 33;
            int64_t p = static_cast<int64_t>(rng() >> shift);
            // Forcing the low bit makes q odd, so no divisor is ever zero, and flipping its sign
            // keeps it nonzero.
            int64_t q = static_cast<int64_t>(rng() >> 33) | 1;
            if ((rng() & 1) != 0) p = -p;
            if ((rng() & 1) != 0) q = -q;
            a.push_back(p);
            b.push_back(q);
            x.push_back(make(p));
            y.push_back(make(q));
        }
    }
};

// Built once on first call as a function-local static and shared by every benchmark; Texts is
// derived from it too.
const Operands &operands() {
    static const Operands ops;
    return ops;
}

void per_item(benchmark::State &state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kCount));
}

using Int8Op = int (*)(const int8val_t *, const int8val_t *, int8val_t *);

// One instantiation per C function, so each call site is direct rather than through a runtime
// pointer. Any nonzero status counts as a failure; the count is reset each iteration and is only
// kept alive, never checked.
template <Int8Op op>
void BM_int8(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int8val_t> r(kCount);
    int failures = 0;
    for (auto _ : state) {
        failures = 0;
        for (std::size_t i = 0; i < kCount; ++i) failures += op(&ops.x[i], &ops.y[i], &r[i]) != 0;
        // Forces the stores into r to happen, so the compiler cannot drop the loop as dead.
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(failures);
    per_item(state);
}
// Name replaces the template spelling in the report.
BENCHMARK(BM_int8<zdx_int8add>)->Name("BM_zdx_int8add");
BENCHMARK(BM_int8<zdx_int8mul>)->Name("BM_zdx_int8mul");
BENCHMARK(BM_int8<zdx_int8div>)->Name("BM_zdx_int8div");

// Peers: native signed 64-bit operations with the same overflow and
// divide-by-zero tests.
void BM_native_add(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            int64_t s;
            // On overflow the builtin returns true and the wrapped sum is replaced by 0.
            r[i] = __builtin_add_overflow(ops.a[i], ops.b[i], &s) ? 0 : s;
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_native_add);

void BM_native_mul(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            int64_t p;
            // With a 63-bit and a 31-bit operand, overflow can occur only at the indices divisible
            // by 5.
            r[i] = __builtin_mul_overflow(ops.a[i], ops.b[i], &p) ? 0 : p;
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_native_mul);

// The product in 128 bits, tested against the 64-bit range.
void BM_native_mul128(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            // Two int64 operands cannot overflow 128 bits. The range test uses -INT64_MAX, so a
            // product equal to INT64_MIN also becomes 0.
            const i128 p = static_cast<i128>(ops.a[i]) * ops.b[i];
            r[i] = p > INT64_MAX || p < -INT64_MAX ? 0 : static_cast<int64_t>(p);
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_native_mul128);

void BM_native_div(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            // Divisors built by Operands are never zero, so this test never fires. No dividend
            // equals INT64_MIN, so dividing by -1 cannot overflow either.
            r[i] = ops.b[i] == 0 ? 0 : ops.a[i] / ops.b[i];
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_native_div);

// Peers through a call that cannot be inlined, shaped like the C functions
// (pointers in, pointer out, status back): what native 64-bit arithmetic
// costs behind a library boundary.
__attribute__((noinline)) int add_call(const int64_t *x, const int64_t *y, int64_t *r) {
    // Returns -1 on overflow; the builtin still stores the wrapped value into r.
    return __builtin_add_overflow(*x, *y, r) ? -1 : 0;
}
__attribute__((noinline)) int mul_call(const int64_t *x, const int64_t *y, int64_t *r) {
    return __builtin_mul_overflow(*x, *y, r) ? -1 : 0;
}
__attribute__((noinline)) int div_call(const int64_t *x, const int64_t *y, int64_t *r) {
    // A zero divisor returns -1 and leaves r untouched.
    if (*y == 0) return -1;
    *r = *x / *y;
    return 0;
}

using NativeOp = int (*)(const int64_t *, const int64_t *, int64_t *);

template <NativeOp op>
void BM_native_call(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<int64_t> r(kCount);
    int failures = 0;
    for (auto _ : state) {
        failures = 0;
        // Each failing call adds -1, so here the failure count is zero or negative.
        for (std::size_t i = 0; i < kCount; ++i) failures += op(&ops.a[i], &ops.b[i], &r[i]);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(failures);
    per_item(state);
}
BENCHMARK(BM_native_call<add_call>)->Name("BM_native_add_call");
BENCHMARK(BM_native_call<mul_call>)->Name("BM_native_mul_call");
BENCHMARK(BM_native_call<div_call>)->Name("BM_native_div_call");

// ---- Text ----------------------------------------------------------------------

// Decimal texts of the operands (up to 19 digits, signs mixed).
struct Texts {
    std::vector<std::string> text;
    Texts() {
        // text[i] is the decimal form of a[i], and so also of x[i]: a leading minus when negative,
        // no plus sign, up to 19 digits.
        for (int64_t v : operands().a) text.push_back(std::to_string(v));
    }
};

const Texts &texts() {
    static const Texts t;
    return t;
}

void BM_zdx_int8cvasc(benchmark::State &state) {
    const Texts &t = texts();
    std::vector<int8val_t> r(kCount);
    int failures = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            // The length is passed explicitly, so the conversion does not depend on the
            // terminating NUL.
            failures +=
                zdx_int8cvasc(t.text[i].data(), static_cast<int>(t.text[i].size()), &r[i]) != 0;
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    // failures is never reset here, so a failure in any iteration skips the run. Beyond that, only
    // index 7 is spot-checked, and only the low 32 bits of its magnitude; 7 is not a multiple of
    // 5, so it is a narrow operand.
    if (failures != 0 || r[7].low != operands().x[7].low) state.SkipWithError("wrong result");
    per_item(state);
}
BENCHMARK(BM_zdx_int8cvasc);

void BM_from_chars(benchmark::State &state) {
    const Texts &t = texts();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            const std::string &s = t.text[i];
            // The result status is ignored; from_chars accepts a leading minus for signed types.
            std::from_chars(s.data(), s.data() + s.size(), r[i]);
        }
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_from_chars);

void BM_strtoll(benchmark::State &state) {
    const Texts &t = texts();
    std::vector<int64_t> r(kCount);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            r[i] = std::strtoll(t.text[i].c_str(), nullptr, 10);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_strtoll);

void BM_zdx_int8tostr(benchmark::State &state) {
    const Operands &ops = operands();
    // Each value gets a 24-byte slot. The limit of 21 passed below fits a sign, 19 digits and a
    // NUL.
    std::vector<char> out(kCount * 24);
    int failures = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i)
            failures += zdx_int8tostr(&ops.x[i], &out[i * 24], 21) != 0;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The slot is read as a C string, so the check passes only if zdx_int8tostr wrote a NUL after
    // the digits of value 7.
    if (failures != 0 || std::string(&out[7 * 24]) != texts().text[7]) {
        state.SkipWithError("wrong result");
    }
    per_item(state);
}
BENCHMARK(BM_zdx_int8tostr);

void BM_to_chars(benchmark::State &state) {
    const Operands &ops = operands();
    std::vector<char> out(kCount * 24);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kCount; ++i) {
            // to_chars writes no NUL, so one is stored at the returned end pointer. At most 20
            // characters are written into the 21-byte window, which leaves room for it.
            char *p = &out[i * 24];
            *std::to_chars(p, p + 21, ops.a[i]).ptr = '\0';
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    per_item(state);
}
BENCHMARK(BM_to_chars);

}  // namespace
