// Fuzzes the readers of floating-point and integer text and the double
// writers. The first input byte picks a format for zdx_gl_convert_double
// (none, bare conversions, formats for the locale number reader, formats
// that must be refused); the rest is the text, copied into an exact-size
// heap buffer with its terminator.
//
// Properties: the readers answer only their documented numbers and write
// nothing on failure; a value read is finite or the NULL double; the double
// writers keep inside buffers of every size from 1 to 40 and terminate them.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tarnwick/errors.h"
#include "tarnwick/floattext.h"
#include "tarnwick/value.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "floattext_fuzz: %s\n", what);
    std::abort();
}

constexpr const char *kFormats[] = {nullptr, "%e", "%lf",   "%G",   "%10e",   "%'e",
                                    "%e kg", "%d", "%e %e", "%%%f", "%5.2le", "x%gy"};

bool is_null_double(double d) {
    return std::bit_cast<uint64_t>(d) == ~uint64_t{0};
}

void check_double(double d, const char *what) {
    if (!std::isfinite(d) && !is_null_double(d)) fail(what);
}

void check_writers(double value) {
    if (!std::isfinite(value)) return;
    for (int size = 1; size <= 40; ++size) {
        std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(size)]);
        const char *t = _gftoasc(value, out.get(), size);
        if (t == nullptr || std::strlen(t) >= static_cast<std::size_t>(size)) fail("_gftoasc");
        t = _gnftoasc(value, out.get(), size, 1);
        if (t == nullptr || std::strlen(t) >= static_cast<std::size_t>(size)) fail("_gnftoasc");
        const int rc = zdx_gl_format_double(out.get(), size, value, "%.3e");
        if (rc != 0 && rc != TW_E_FIELDSIZE) fail("zdx_gl_format_double");
        if (rc == 0 && std::strlen(out.get()) >= static_cast<std::size_t>(size)) {
            fail("zdx_gl_format_double length");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 2048) return 0;
    const char *fmt = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const std::size_t n = size - 1;
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), data + 1, n);
    text[n] = '\0';

    double d = 42.0;
    int rc = zdx_gl_convert_double(&d, text.get(), fmt);
    if (rc != 0 && rc != TW_E_NOTNUMBER) fail("zdx_gl_convert_double result");
    if (rc != 0 && d != 42.0) fail("zdx_gl_convert_double wrote on failure");
    if (rc == 0) check_double(d, "zdx_gl_convert_double value");

    d = 42.0;
    rc = rstod(text.get(), &d);
    if (rc != 0 && rc != TW_E_NOTNUMBER) fail("rstod result");
    if (rc == 0) {
        check_double(d, "rstod value");
        check_writers(d);
    }
    d = 42.0;
    rc = rstod_pload(text.get(), &d);
    if (rc != 0 && rc != TW_E_NOTNUMBER) fail("rstod_pload result");
    if (rc == 0) check_double(d, "rstod_pload value");

    int i = 7;
    rc = rstoi(text.get(), &i);
    if (rc != 0 && rc != TW_E_NOTNUMBER && rc != TW_E_SMINT_RANGE) fail("rstoi result");
    if (rc == 0 && i != -32768 && (i < -32767 || i > 32767)) fail("rstoi value");
    int32_t l = 7;
    rc = rstol(text.get(), &l);
    if (rc != 0 && rc != TW_E_NOTNUMBER && rc != TW_E_INT_RANGE) fail("rstol result");
    const int blank = strisblank(text.get());
    if (blank != 0 && blank != 1) fail("strisblank result");
    if (blank == 1 && rstol(text.get(), &l) == 0 && l != INT32_MIN) fail("blank text is not NULL");
    return 0;
}
