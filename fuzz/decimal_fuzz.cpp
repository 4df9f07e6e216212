// Arbitrary bytes read as DECIMAL text (deccvasc, at the input's length) and
// as a packed DECIMAL (lddecimal), then a little of everything on the two
// values: the four operations, rounding, the digit strings, fixed, exponent
// and double-style text in fields of input-chosen lengths, the packed form
// at every length. Inputs and fields are exact-size heap copies, so a read
// or write past them shows. Properties: results are a documented error or
// a value in normal form, and a value read from text survives its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool value_status(int rc) {
    return rc == 0 || rc == TW_E_OVERFLOW || rc == TW_E_UNDERFLOW;
}

// A result in normal form (or NULL).
void check_normal(const decimal_t &d) {
    if (d.sign == -1) {
        check(d.ndigits == 0 && d.exponent == 0);
        return;
    }
    check(d.sign == 0 || d.sign == 1);
    check(d.ndigits >= 0 && d.ndigits <= 16);
    if (d.ndigits == 0) {
        check(d.exponent == -64 && d.sign == 1);
        return;
    }
    check(d.exponent >= -64 && d.exponent <= 63);
    for (int i = 0; i < d.ndigits; ++i) check(d.digits[i] <= 99);
    check(d.digits[0] != 0 && d.digits[d.ndigits - 1] != 0);
}

// Writes through a field of exactly len bytes on the heap.
template <typename Write>
void in_field(int len, Write write) {
    char *field = static_cast<char *>(std::malloc(static_cast<std::size_t>(len > 0 ? len : 1)));
    write(field);
    std::free(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    std::vector<char> copy(data, data + size);
    char *text = static_cast<char *>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(text, data, size);
    const int len = static_cast<int>(size);
    const unsigned k0 = size > 0 ? data[0] : 0;
    const unsigned k1 = size > 1 ? data[size - 1] : 0;

    decimal_t a{};
    const int rc_text = deccvasc(text, len, &a);
    check(value_status(rc_text) || rc_text == TW_E_NOTNUMBER || rc_text < -20000);
    if (value_status(rc_text)) check_normal(a);
    if (rc_text == TW_E_NOTNUMBER) check(a.ndigits == 0 && a.sign == 1 && a.exponent == -64);

    decimal_t b{};
    const int rc_packed = lddecimal(text, len, &b);
    check(value_status(rc_packed) || rc_packed == TW_E_NOTNUMBER);
    check_normal(b);

    // A value read from text reads back from its own text.
    if (rc_text == 0) {
        in_field(80, [&](char *field) {
            check(dectoasc(&a, field, 80, -1) == 0);
            decimal_t back{};
            check(deccvasc(field, 80, &back) == 0);
            check(deccmp(&a, &back) == 0 || (a.sign == -1 && back.sign == -1));
        });
    }

    // The operations, with the result aliasing an operand as well.
    using Op = int (*)(const decimal_t *, const decimal_t *, decimal_t *);
    for (Op op : {Op(decadd), Op(decsub), Op(decmul), Op(decdiv)}) {
        decimal_t r{};
        const int rc = op(&a, &b, &r);
        check(value_status(rc) || rc == TW_E_DIVZERO);
        check_normal(r);
        decimal_t alias = a;
        check(op(&alias, &b, &alias) == rc);
        check(deccmp(&alias, &r) == 0 || (r.sign == -1 && alias.sign == -1));
    }
    check(deccmp(&a, &b) >= -2 && deccmp(&a, &b) <= 1);

    decimal_t rounded = a;
    decround(&rounded, static_cast<int>(k0 % 80) - 40);
    check_normal(rounded);
    decimal_t truncated = b;
    dectrunc(&truncated, static_cast<int>(k1 % 80) - 40);
    check_normal(truncated);

    // Text in fields of every small length, and the digit strings.
    const int field_len = static_cast<int>(k0 % 48);
    const int places = static_cast<int>(k1 % 40) - 5;
    for (const decimal_t *d : {&a, &b}) {
        in_field(field_len, [&](char *field) {
            const int rc = dectoasc(d, field, field_len, places);
            check(rc == 0 || rc == -1);
        });
        in_field(field_len, [&](char *field) {
            const int rc = dbltoasc(d, field, field_len, places);
            check(rc == 0 || rc == -1);
        });
        in_field(field_len, [&](char *field) {
            const int rc = dectoexp(d, field, field_len, static_cast<int>(k1 % 300) - 150, k0 & 1);
            check(rc == 0 || rc == 1);
        });
        int position = 0;
        int negative = 0;
        for (int mode = 0; mode < 3; ++mode) {
            const char *digits = deccvt(d, places, &position, &negative, mode);
            check(digits != nullptr);
            check(std::strlen(digits) < 400);
        }
        in_field(field_len, [&](char *buf) {
            const int rc = zdx_deccvt(d, places, &position, &negative, static_cast<int>(k0 % 3), buf, field_len);
            check(rc == 0 || rc == TW_E_NOROOM);
            if (rc == 0) check(std::strlen(buf) < static_cast<std::size_t>(field_len));
        });
        for (int packed_len = 1; packed_len <= 18; ++packed_len) {
            in_field(packed_len, [&](char *packed) {
                stdecimal(d, packed, packed_len);
                decimal_t back{};
                const int rc = lddecimal(packed, packed_len, &back);
                check(value_status(rc) || rc == TW_E_NOTNUMBER);
                check_normal(back);
                // The stored form of NULL is two zero bytes first; a negative value
                // at the top exponent whose first digit is 99 packs to the same two
                // bytes, a limit of the row format that stored rows rely on.
                if (packed_len == 18 && rc == 0 && d->sign != -1 &&
                    !(packed[0] == 0 && packed[1] == 0)) {
                    check(deccmp(&back, d) == 0);
                }
            });
        }
        check(dec2prec(d) >= 0 && decprec(d) >= 0);
    }

    // A double made of the first eight bytes.
    if (size >= 8) {
        double v;
        std::memcpy(&v, data, sizeof v);
        decimal_t f{};
        const int rc = deccvdbl(v, &f);
        check(value_status(rc) || rc == TW_E_NOTFINITE);
    }

    // The separator check over a terminated copy.
    std::vector<char> terminated(copy);
    terminated.push_back('\0');
    const int valid = chk_if_thous_sep_valid(terminated.data());
    check(valid == 0 || valid == 1);

    std::free(text);
    return 0;
}
