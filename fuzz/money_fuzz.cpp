// Fuzzes the MONEY text readers and the decimal-point swaps. The first input
// byte picks a format and a length; the rest is the text, in an exact-size
// heap buffer without a terminator for rmondec (so a read past the length
// shows) and with one for the functions that take C strings.
//
// Properties: rmondec writes at most len bytes and a NUL and never reads past
// len; the swaps stay inside their output sizes and terminate them; rdecstr
// keeps within max + 1 bytes; zdx_gl_convert_money answers 0 or -1 and a
// value it reads is a valid DECIMAL whose MONEY text fits the sizes it is
// given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/money.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "money_fuzz: %s\n", what);
    std::abort();
}

constexpr const char *kFormats[] = {nullptr, "%n", "%i", "%!^n", "%=*#8.2n", "%n %n", "x%%%ny"};

void check_terminated(const char *out, std::size_t size, const char *what) {
    if (size > 0 && ::strnlen(out, size) >= size) fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 2048) return 0;
    const std::size_t n = size - 1;
    const char *fmt = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];

    // rmondec at the full length and at a length picked by the first byte.
    std::unique_ptr<char[]> raw(new char[n > 0 ? n : 1]);
    std::memcpy(raw.get(), data + 1, n);
    for (std::size_t len : {n, n > 0 ? (data[0] * 7u) % (n + 1) : 0}) {
        std::unique_ptr<char[]> out(new char[len + 1]);
        const int rc = rmondec(raw.get(), static_cast<int>(len), out.get());
        if (rc != 0 && rc != TW_E_NOROOM) fail("rmondec result");
        check_terminated(out.get(), len + 1, "rmondec output");
    }

    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), data + 1, n);
    text[n] = '\0';
    const std::size_t length = std::strlen(text.get());

    for (std::size_t out_size : {std::size_t{1}, length / 2 + 1, length + 1}) {
        std::unique_ptr<char[]> out(new char[out_size]);
        int rc = gDecstrtoANSI(text.get(), out.get(), static_cast<int>(out_size));
        if (rc != 0 && rc != TW_E_NOROOM) fail("gDecstrtoANSI result");
        check_terminated(out.get(), out_size, "gDecstrtoANSI output");
        rc = gdecimalpoint(text.get(), ".", 1, "::", 2, out.get(), static_cast<int>(out_size));
        if (rc != 0 && rc != TW_E_NOROOM) fail("gdecimalpoint result");
        check_terminated(out.get(), out_size, "gdecimalpoint output");
    }
    {
        const int max = static_cast<int>(length);
        std::unique_ptr<char[]> copy(new char[length + 1]);
        std::memcpy(copy.get(), text.get(), length + 1);
        const int rc = rdecstr(copy.get(), max, data[0] & 1);
        if (rc != 0 && rc != TW_E_NOROOM) fail("rdecstr result");
        check_terminated(copy.get(), length + 1, "rdecstr output");
    }
    const int check = check_mon_fmt(text.get());
    if (check != 0 && check != -1) fail("check_mon_fmt result");

    decimal_t d;
    const int rc = zdx_gl_convert_money(&d, text.get(), fmt);
    if (rc != 0 && rc != -1) fail("zdx_gl_convert_money result");
    if (rc == 0 && d.sign != -1) {
        if (d.ndigits < 0 || d.ndigits > 16) fail("digit count");
        for (int size : {1, 8, 20, 100}) {
            std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(size)]);
            const int frc = zdx_gl_format_money(out.get(), size, &d, fmt);
            if (frc != 0 && frc != -1) fail("zdx_gl_format_money result");
            if (frc == 0) check_terminated(out.get(), static_cast<std::size_t>(size), "money text");
        }
    }
    return 0;
}
