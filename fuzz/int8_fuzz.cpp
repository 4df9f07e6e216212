// Fuzzes the INT8 text reader and the packed-form loader. The input is an
// exact-size heap copy without a terminator, so a read past the given length
// shows; the text is read at its full length and at half of it.
//
// Properties: zdx_int8cvasc answers 0, -1213 or -1284, never writes the
// text, and a value it reads is valid (magnitude below 2^63, zero positive)
// and reads back from its own base-10 and base-16 text; ldint8 of the first
// ten bytes stores back to the same bytes; arithmetic on loaded values (any
// sign, any magnitude) answers its documented numbers; text written into a
// field of any length stays inside the field.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tarnwick/errors.h"
#include "tarnwick/int8.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "int8_fuzz: %s\n", what);
    std::abort();
}

bool same(const int8val_t &a, const int8val_t &b) {
    return a.sign == b.sign && a.low == b.low && a.high == b.high;
}

void check_value(const int8val_t &v) {
    if (v.sign == 0) {
        if (v.low != 0 || v.high != 0) fail("NULL with a magnitude");
        return;
    }
    if (v.sign != 1 && v.sign != -1) fail("bad sign");
    if ((v.high & 0x80000000u) != 0) fail("magnitude beyond 2^63 - 1");
    if (v.low == 0 && v.high == 0 && v.sign != 1) fail("negative zero");
}

void check_read(const char *text, int len) {
    int8val_t v = {7, 7, 7};
    const int rc = zdx_int8cvasc(text, len, &v);
    if (rc != 0 && rc != TW_E_NOTNUMBER && rc != TW_E_INT8_OVERFLOW) fail("unexpected result");
    if (rc != 0) {
        if (v.sign != 7 || v.low != 7 || v.high != 7) fail("output written on failure");
        return;
    }
    check_value(v);
    if (v.sign == 0) return;
    for (int base : {10, 16}) {
        char buf[32];
        if (int8tostr(&v, buf, 30, base) != 0) fail("text of a value");
        int8val_t back;
        if (zdx_int8cvasc(buf, static_cast<int>(std::strlen(buf)), &back) != 0 || !same(v, back)) {
            fail("text does not read back");
        }
    }
}

void check_arithmetic(const int8val_t &x, const int8val_t &y) {
    int8val_t r;
    for (int check : {0, 1}) {
        for (auto op : {gint8add, gint8sub, gint8mul}) {
            const int rc = op(&x, &y, &r, check);
            if (rc != 0 && rc != TW_E_INT8_OVERFLOW) fail("arithmetic result");
            if (rc == 0 && check == 1 && x.sign != 0 && y.sign != 0) check_value(r);
        }
    }
    int8val_t q;
    const int rc = gint8div(&x, &y, &q, &r);
    if (rc != 0 && rc != TW_E_DIVZERO) fail("division result");
    const int c = zdx_int8cmp(&x, &y);
    if (c < -2 || c > 1) fail("comparison result");
}

void check_field(const int8val_t &v, int len) {
    for (int base : {10, 16}) {
        // int8tostr: len + 1 bytes; int8toasc: len bytes.
        std::unique_ptr<char[]> str(new char[static_cast<std::size_t>(len) + 1]);
        const int rc = int8tostr(&v, str.get(), len, base);
        if (rc != 0 && rc != TW_E_FIELDSIZE) fail("int8tostr result");
        if (len > 0) {
            std::unique_ptr<char[]> field(new char[static_cast<std::size_t>(len)]);
            if (int8toasc(&v, field.get(), len, base) != rc) fail("int8toasc differs");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<char[]> text(new char[size > 0 ? size : 1]);
    std::memcpy(text.get(), data, size);
    const int len = static_cast<int>(size);
    check_read(text.get(), len);
    check_read(text.get(), len / 2);
    if (std::memcmp(text.get(), data, size) != 0) fail("the text was written");

    if (size >= 10) {
        std::unique_ptr<char[]> packed(new char[10]);
        std::memcpy(packed.get(), data, 10);
        int8val_t x;
        ldint8(packed.get(), &x);
        char back[10];
        stint8(&x, back);
        if (std::memcmp(back, data, 10) != 0) fail("packed form does not store back");
        int8val_t y = const_int8one;
        if (size >= 20) {
            std::memcpy(packed.get(), data + 10, 10);
            ldint8(packed.get(), &y);
        }
        check_arithmetic(x, y);
        check_field(x, static_cast<int>(data[size - 1] % 24));
    }
    return 0;
}
