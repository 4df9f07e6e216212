// DECIMAL arithmetic, text and packed-form speed on 32-significant-digit
// operands, beside peers measured in the same run: GMP on scaled integers of
// the same digits (add; multiply and divide rounded back to 32 digits),
// strtod for reading, snprintf("%.17g") and std::to_chars for writing.
// Every benchmark cycles through 256 operand pairs so that branch
// prediction cannot learn one value.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/decimal.h"

#if TARNWICK_BENCH_GMP
#include <gmp.h>
#endif

namespace {

// Operand pairs per cycle; every index wraps modulo this count.
constexpr std::size_t kCount = 256;

// Parallel vectors indexed by pair: text, dbl and packed all describe x, never y.
struct Operands {
    std::vector<decimal_t> x, y;
    std::vector<std::string> text;  // the values of x as text
    std::vector<double> dbl;        // the values of x as doubles
    std::vector<std::string> packed;
};

// 32 significant digits, the decimal point at varying places (0 to 6
// digits of integer part difference between operands), mixed signs.
std::string random_text(std::mt19937_64 &rng, bool allow_negative) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> point(4, 28);
    std::string digits;
    // First and last digits come from 1..9 (digit % 9 maps 9 back to 1). So every value has
    // exactly 32 significant digits and no trailing zero.
    digits += static_cast<char>('1' + digit(rng) % 9);
    for (int i = 1; i < 31; ++i) digits += static_cast<char>('0' + digit(rng));
    digits += static_cast<char>('1' + digit(rng) % 9);
    // The sign is drawn only when allowed: a coin flip on the low bit.
    std::string text = allow_negative && (rng() & 1) ? "-" : "";
    const int p = point(rng);
    // p from 4 to 28 splits the digits. With p = 4 the text is four integer digits, a point, then
    // 28 fractional digits.
    text += digits.substr(0, static_cast<std::size_t>(p)) + "." + digits.substr(static_cast<std::size_t>(p));
    return text;
}

const Operands &operands() {
    static const Operands ops = [] {
        Operands o;
        std::mt19937_64 rng(42);
        for (std::size_t i = 0; i < kCount; ++i) {
            decimal_t a{};
            decimal_t b{};
            const std::string ta = random_text(rng, true);
            const std::string tb = random_text(rng, true);
            // Read results go unchecked here. The benchmarks below compare against x where they
            // check at all.
            deccvasc(ta.c_str(), static_cast<int>(ta.size()), &a);
            deccvasc(tb.c_str(), static_cast<int>(tb.size()), &b);
            o.x.push_back(a);
            o.y.push_back(b);
            o.text.push_back(ta);
            o.dbl.push_back(std::strtod(ta.c_str(), nullptr));
            char p[18];
            // The packed form takes 18 bytes. The string keeps all 18, zero bytes included, since
            // the length is given.
            stdecimal(&a, p, 18);
            o.packed.emplace_back(p, 18);
        }
        return o;
    }();
    return ops;
}

// ---- Arithmetic ----------------------------------------------------------------------

template <int (*Op)(const decimal_t *, const decimal_t *, decimal_t *)>
void BM_Dec(benchmark::State &state) {
    const Operands &o = operands();
    decimal_t r{};
    std::size_t i = 0;
    for (auto _ : state) {
        // r is overwritten on each call. Both the status and the result are kept alive.
        benchmark::DoNotOptimize(Op(&o.x[i], &o.y[i], &r));
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
    // Items equal iterations, so rates read as operations per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Dec<decadd>)->Name("decadd");
BENCHMARK(BM_Dec<decsub>)->Name("decsub");
BENCHMARK(BM_Dec<decmul>)->Name("decmul");
BENCHMARK(BM_Dec<decdiv>)->Name("decdiv");

void BM_Deccmp(benchmark::State &state) {
    const Operands &o = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deccmp(&o.x[i], &o.y[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Deccmp)->Name("deccmp");

#if TARNWICK_BENCH_GMP
// The same operands as integers scaled to a common power of ten (the
// decimal digits of the value times 10^40), as a fixed-point library
// keeping 32 digits would hold them.
struct GmpOperands {
    // The elements are __mpz_struct, so &x[i] passes as an mpz argument.
    std::vector<__mpz_struct> x, y;
    mpz_t pow32;
    GmpOperands() : x(kCount), y(kCount) {
        const Operands &o = operands();
        mpz_init(pow32);
        // 10^32 serves as the divisor that rounds products and as the factor that stretches
        // dividends.
        mpz_ui_pow_ui(pow32, 10, 32);
        for (std::size_t i = 0; i < kCount; ++i) {
            mpz_init(&x[i]);
            mpz_init(&y[i]);
            set_scaled(&x[i], o.x[i]);
            set_scaled(&y[i], o.y[i]);
        }
    }
    static void set_scaled(mpz_t z, const decimal_t &d) {
        char digits[40];
        int position = 0;
        int negative = 0;
        // Takes 32 digits of d as a digit string, with the decimal point's place and the sign
        // returned apart.
        zdx_dececvt(&d, 32, &position, &negative, digits, sizeof digits);
        mpz_set_str(z, digits, 10);
        // value * 10^40 = digits * 10^(position - 32 + 40)
        mpz_t scale;
        mpz_init(scale);
        // With position p the value is digits × 10^(p − 32), so times 10^40 it is digits × 10^(p +
        // 8). p from 4 to 28 gives factors 10^12 to 10^36.
        mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(position + 8));
        mpz_mul(z, z, scale);
        mpz_clear(scale);
        if (negative) mpz_neg(z, z);
    }
};

const GmpOperands &gmp_operands() {
    static const GmpOperands g;
    return g;
}

void BM_GmpAdd(benchmark::State &state) {
    const GmpOperands &g = gmp_operands();
    mpz_t r;
    // 256 bits hold any sum of these operands (each below 10^68, about 226 bits), so r need not
    // grow in the loop.
    mpz_init2(r, 256);
    std::size_t i = 0;
    for (auto _ : state) {
        mpz_add(r, &g.x[i], &g.y[i]);
        benchmark::DoNotOptimize(r->_mp_d[0]);
        i = (i + 1) % kCount;
    }
    mpz_clear(r);
}
BENCHMARK(BM_GmpAdd)->Name("gmp_add");

// q = n / d, rounded half up in magnitude.
void divide_rounded(mpz_t q, mpz_t rem, const mpz_t n, const mpz_t d) {
    // Truncating division; then the doubled remainder is compared in magnitude with d. Example: n
    // = 7, d = 2 gives q = 3 and rem = 1; doubled, 2 ≥ 2, so q becomes 4.
    mpz_tdiv_qr(q, rem, n, d);
    mpz_mul_2exp(rem, rem, 1);
    if (mpz_cmpabs(rem, d) >= 0) mpz_add_ui(q, q, 1);
}

// Op(q, rem, scratch, x, y, pow32) over the operand pairs.
template <void (*Op)(mpz_t, mpz_t, mpz_t, const mpz_t, const mpz_t, const mpz_t)>
void BM_GmpRounded(benchmark::State &state) {
    const GmpOperands &g = gmp_operands();
    mpz_t scratch, q, rem;
    // 512 bits fit a product of two operands (below 10^136, about 452 bits) and a dividend scaled
    // by 10^32.
    mpz_init2(scratch, 512);
    mpz_init2(q, 512);
    mpz_init2(rem, 512);
    std::size_t i = 0;
    for (auto _ : state) {
        Op(q, rem, scratch, &g.x[i], &g.y[i], g.pow32);
        benchmark::DoNotOptimize(q->_mp_d[0]);
        i = (i + 1) % kCount;
    }
    mpz_clear(scratch);
    mpz_clear(q);
    mpz_clear(rem);
}

// Product of two 32-digit integers, rounded half up back to 32 digits.
void gmp_mul_round32(mpz_t q, mpz_t rem, mpz_t product, const mpz_t x, const mpz_t y, const mpz_t pow32) {
    // One full multiplication, then one rounded division by 10^32 per pair.
    mpz_mul(product, x, y);
    divide_rounded(q, rem, product, pow32);
}
BENCHMARK(BM_GmpRounded<gmp_mul_round32>)->Name("gmp_mul_round32");

// Quotient to 32 digits: x * 10^32 / y, rounded half up.
void gmp_div_round32(mpz_t q, mpz_t rem, mpz_t scaled, const mpz_t x, const mpz_t y, const mpz_t pow32) {
    // Both operands carry the factor 10^40, which cancels in x / y. Multiplying by 10^32 first
    // leaves the quotient with 32 digits after the point.
    mpz_mul(scaled, x, pow32);
    divide_rounded(q, rem, scaled, y);
}
BENCHMARK(BM_GmpRounded<gmp_div_round32>)->Name("gmp_div_round32");
#endif

// ---- Text -----------------------------------------------------------------------------

void BM_Deccvasc(benchmark::State &state) {
    const Operands &o = operands();
    decimal_t r{};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string &t = o.text[i];
        benchmark::DoNotOptimize(deccvasc(t.data(), static_cast<int>(t.size()), &r));
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
    // Correctness is checked once, outside the timing, on the first text.
    decimal_t check{};
    deccvasc(o.text[0].data(), static_cast<int>(o.text[0].size()), &check);
    if (deccmp(&check, &o.x[0]) != 0) state.SkipWithError("deccvasc read a different value");
}
BENCHMARK(BM_Deccvasc)->Name("deccvasc");

void BM_Strtod(benchmark::State &state) {
    const Operands &o = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(o.text[i].c_str(), nullptr));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Strtod)->Name("strtod");

void BM_Dectoasc(benchmark::State &state) {
    const Operands &o = operands();
    char out[40];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dectoasc(&o.x[i], out, sizeof out, -1));
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
    // Writes x[0] again and reads the text back, so the round trip must give the same value.
    dectoasc(&o.x[0], out, sizeof out, -1);
    decimal_t back{};
    deccvasc(out, sizeof out, &back);
    if (deccmp(&back, &o.x[0]) != 0) state.SkipWithError("dectoasc wrote a different value");
}
BENCHMARK(BM_Dectoasc)->Name("dectoasc");

void BM_Snprintf(benchmark::State &state) {
    const Operands &o = operands();
    char out[40];
    std::size_t i = 0;
    for (auto _ : state) {
        // 17 significant digits are enough to read back the same double.
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.17g", o.dbl[i]));
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Snprintf)->Name("snprintf_17g");

void BM_ToChars(benchmark::State &state) {
    const Operands &o = operands();
    char out[40];
    std::size_t i = 0;
    for (auto _ : state) {
        // With no format given, to_chars writes the shortest text that reads back as the same
        // double.
        benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, o.dbl[i]).ptr);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_ToChars)->Name("to_chars");

// ---- Packed form --------------------------------------------------------------------

void BM_Stdecimal(benchmark::State &state) {
    const Operands &o = operands();
    char out[18];
    std::size_t i = 0;
    for (auto _ : state) {
        // No check here; lddecimal's benchmark reads back bytes that stdecimal wrote.
        stdecimal(&o.x[i], out, 18);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Stdecimal)->Name("stdecimal");

void BM_Lddecimal(benchmark::State &state) {
    const Operands &o = operands();
    decimal_t r{};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lddecimal(o.packed[i].data(), 18, &r));
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
    lddecimal(o.packed[0].data(), 18, &r);
    // The packed bytes from stdecimal must read back equal to x[0].
    if (deccmp(&r, &o.x[0]) != 0) state.SkipWithError("lddecimal read a different value");
}
BENCHMARK(BM_Lddecimal)->Name("lddecimal");

}  // namespace
