// The C functions of tarnwick/int8.h. Record pointers are trusted to be
// valid; a null text reads as empty text.
#include <bit>
#include <cmath>
#include <cstring>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/int8.h"
#include "types/float_scan.h"
#include "types/int8.h"

namespace int8 = tarnwick::types::int8;

namespace {

// The 12-byte layout, with low at offset 0, high at 4 and sign at 8, is what the brace
// initialisers of the constants below fill in field order, and what stint8 and ldint8 pack and
// unpack.
static_assert(sizeof(int8val_t) == 12 && offsetof(int8val_t, low) == 0 &&
              offsetof(int8val_t, high) == 4 && offsetof(int8val_t, sign) == 8);

// Returned by serial8inc, instead of 0, when the value to increment is NULL.
constexpr int kSerialNull = -2;
constexpr std::uint32_t kNullFloatBits = 0xFFFFFFFFu;
// Compared after a shift right by 29, so the low 29 mantissa bits of the incoming double are
// ignored.
constexpr std::uint64_t kPromotedNullFloat = 0xFFFFFFFFE0000000ull;
// 2^63: from_double rejects magnitudes at or above it, as they lie beyond the valid range.
constexpr double kTwoTo63 = 9223372036854775808.0;
// Bounds of the normal float range, used by zdx_int8toflt.
constexpr double kFloatMin = 1.175494351e-38;
constexpr double kFloatMax = 3.402823466e+38;

// A 32-bit value of the value, or -1284 beyond -2147483647..2147483647
// (NULL gives -2147483648).
int to_int32(const int8val_t &v, int32_t &out) noexcept {
    // NULL maps to INT32_MIN, which no non-NULL value can produce, because the range check below
    // stops at a magnitude of INT32_MAX.
    if (int8::is_null(v)) {
        out = INT32_MIN;
        return 0;
    }
    const int8::Int8 a = int8::load(v);
    // Capping at INT32_MAX keeps the negation below in range; a magnitude of 2147483648 is an
    // overflow even when negative.
    if (a.magnitude > INT32_MAX) return TW_E_INT8_OVERFLOW;
    const auto m = static_cast<int32_t>(a.magnitude);
    out = a.negative ? -m : m;
    return 0;
}

// A 16-bit value within -32767..32767, or -1214 (NULL gives -32768).
int to_int16(const int8val_t &v, int &out) noexcept {
    if (int8::is_null(v)) {
        out = -32768;
        return 0;
    }
    const int8::Int8 a = int8::load(v);
    // As for 32 bits: magnitude 32768 fails even when negative, which keeps -32768 for NULL.
    if (a.magnitude > 32767) return TW_E_SMINT_RANGE;
    const auto m = static_cast<int>(a.magnitude);
    out = a.negative ? -m : m;
    return 0;
}

int from_double(double value, int8val_t &out) noexcept {
    // The all-ones bit pattern is NULL. It is tested before isfinite because it is also a NaN and
    // would otherwise be reported as not finite.
    if (std::bit_cast<std::uint64_t>(value) == ~std::uint64_t{0}) {
        int8::store_null(out);
        return 0;
    }
    if (!std::isfinite(value)) return TW_E_NOTFINITE;
    const double a = std::fabs(value);
    // The cast truncates toward zero: -2.7 gives magnitude 2, negative; -0.5 gives magnitude 0,
    // which store makes positive.
    if (a >= kTwoTo63) return TW_E_INT8_OVERFLOW;
    int8::store(static_cast<std::uint64_t>(a), value < 0.0, out);
    return 0;
}

double to_double(const int8val_t &v) noexcept {
    // NULL is not checked here; callers test it first. Magnitudes above 2^53 are rounded to the
    // nearest double.
    const int8::Int8 a = int8::load(v);
    const auto d = static_cast<double>(a.magnitude);
    return a.negative ? -d : d;
}

// Big-endian byte order for the packed form, whatever the host order.
void store_be32(std::uint32_t v, unsigned char *p) noexcept {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
std::uint32_t load_be32(const unsigned char *p) noexcept {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" {

constinit const int8val_t const_int8zero = {0, 0, 1};
// serial8inc adds this, and falls back to it after an overflow.
constinit const int8val_t const_int8one = {1, 0, 1};
constinit const int8val_t const_int8negone = {1, 0, -1};
constinit const int8val_t const_int8null = {0, 0, 0};
// Low word all ones and high word 0x7FFFFFFF: magnitude 2^63 - 1, the largest checked magnitude.
constinit const int8val_t const_int8max = {0xFFFFFFFFu, 0x7FFFFFFFu, 1};

// ---- Arithmetic ----------------------------------------------------------------

TARNWICK_API int zdx_int8add(const int8val_t *x, const int8val_t *y, int8val_t *r) noexcept {
    // The zdx_ forms always use the checked range, so their results stay within magnitude 2^63 -
    // 1.
    return int8::add(*x, *y, *r, false, true);
}
TARNWICK_API int zdx_int8sub(const int8val_t *x, const int8val_t *y, int8val_t *r) noexcept {
    return int8::add(*x, *y, *r, true, true);
}
TARNWICK_API int zdx_int8mul(const int8val_t *x, const int8val_t *y, int8val_t *r) noexcept {
    return int8::mul(*x, *y, *r, true);
}
TARNWICK_API int zdx_int8div(const int8val_t *x, const int8val_t *y, int8val_t *r) noexcept {
    // Only the quotient is wanted, so no remainder pointer is passed; a zero divisor returns
    // TW_E_DIVZERO and leaves r untouched.
    return int8::div(*x, *y, r, nullptr);
}

TARNWICK_API int gint8add(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) noexcept {
    // check 0 selects the unchecked form, in which a result magnitude may use all 64 bits.
    return int8::add(*x, *y, *r, false, check != 0);
}
TARNWICK_API int gint8sub(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) noexcept {
    return int8::add(*x, *y, *r, true, check != 0);
}
TARNWICK_API int gint8mul(const int8val_t *x, const int8val_t *y, int8val_t *r,
                          int check) noexcept {
    return int8::mul(*x, *y, *r, check != 0);
}
TARNWICK_API int gint8div(const int8val_t *x, const int8val_t *y, int8val_t *q,
                          int8val_t *rem) noexcept {
    return int8::div(*x, *y, q, rem);
}

TARNWICK_API void negate_int8(int8val_t *v) noexcept {
    const std::uint64_t m = ~int8::magnitude_of(*v) + 1;
    v->low = static_cast<std::uint32_t>(m);
    v->high = static_cast<std::uint32_t>(m >> 32);
}

// ---- Comparison and copying ----------------------------------------------------

TARNWICK_API int zdx_int8cmp(const int8val_t *x, const int8val_t *y) noexcept {
    // -2 signals that either side is NULL, so the result is not an ordering.
    if (int8::is_null(*x) || int8::is_null(*y)) return -2;
    return int8::compare(*x, *y);
}

TARNWICK_API int zdx_int8cmp_det(const int8val_t *x, const int8val_t *y) noexcept {
    const bool xn = int8::is_null(*x);
    const bool yn = int8::is_null(*y);
    // A total order for sorting: NULL sorts below every value and two NULLs are equal.
    if (xn || yn) return xn == yn ? 0 : (xn ? -1 : 1);
    return int8::compare(*x, *y);
}

TARNWICK_API int int8ucmp(const int8val_t *x, const int8val_t *y) noexcept {
    // Sign and NULL are ignored; only the 64-bit magnitudes are compared.
    return int8::compare_magnitudes(*x, *y);
}

TARNWICK_API int zdx_int8iszero(const int8val_t *x) noexcept {
    // NULL is not zero; a zero magnitude with any non-NULL sign is.
    return !int8::is_null(*x) && int8::magnitude_of(*x) == 0 ? 1 : 0;
}

TARNWICK_API void zdx_int8copy(const int8val_t *src, int8val_t *dst) noexcept {
    // memmove keeps src == dst or overlapping records valid.
    std::memmove(dst, src, sizeof *dst);
}

// ---- Text ------------------------------------------------------------------------

TARNWICK_API int zdx_int8cvasc(const char *text, int len, int8val_t *out) noexcept {
    // A null pointer becomes empty text, which read_text turns into NULL.
    return int8::read_text(text != nullptr ? text : "", len, *out);
}

TARNWICK_API int int8tostr(const int8val_t *v, char *out, int len, int base) noexcept {
    if (base != 10 && base != 16) return TW_E_BADFORMAT;
    // A NULL value fills len bytes with spaces and writes no terminating NUL.
    if (int8::is_null(*v)) {
        if (len > 0) std::memset(out, ' ', static_cast<std::size_t>(len));
        return 0;
    }
    char text[int8::kTextSize];
    const int n = int8::format_text(*v, base, text);
    // Text that does not fit fills the field with '*' and reports TW_E_FIELDSIZE.
    if (n > len) {
        if (len > 0) std::memset(out, '*', static_cast<std::size_t>(len));
        return TW_E_FIELDSIZE;
    }
    // The n characters are copied together with their terminating NUL.
    std::memcpy(out, text, static_cast<std::size_t>(n) + 1);
    return 0;
}

TARNWICK_API int int8toasc(const int8val_t *v, char *out, int len, int base) noexcept {
    if (base != 10 && base != 16) return TW_E_BADFORMAT;
    // A field of no width can take only NULL, which writes nothing.
    if (len <= 0) return int8::is_null(*v) ? 0 : TW_E_FIELDSIZE;
    const auto field = static_cast<std::size_t>(len);
    if (int8::is_null(*v)) {
        std::memset(out, ' ', field);
        return 0;
    }
    char text[int8::kTextSize];
    const auto n = static_cast<std::size_t>(int8::format_text(*v, base, text));
    if (n > field) {
        std::memset(out, '*', field);
        return TW_E_FIELDSIZE;
    }
    // Left-justified and space-padded to the full width, with no NUL: 42 in a field of 5 becomes
    // "42" and three spaces.
    std::memcpy(out, text, n);
    std::memset(out + n, ' ', field - n);
    return 0;
}

TARNWICK_API int zdx_int8tostr(const int8val_t *v, char *out, int len) noexcept {
    return int8tostr(v, out, len, 10);
}
TARNWICK_API int zdx_int8toasc(const int8val_t *v, char *out, int len) noexcept {
    return int8toasc(v, out, len, 10);
}

// ---- Integers ----------------------------------------------------------------------

TARNWICK_API int zdx_int8cvlong(int32_t value, int8val_t *out) noexcept {
    // INT32_MIN is the NULL 32-bit value, so it becomes the NULL INT8 rather than -2147483648.
    if (value == INT32_MIN) {
        int8::store_null(*out);
        return 0;
    }
    // Widening before negating keeps the magnitude exact for every negative input.
    const auto m = static_cast<std::uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value);
    int8::store(m, value < 0, *out);
    return 0;
}

TARNWICK_API int zdx_int8cvint(int value, int8val_t *out) noexcept {
    // -32768 is the NULL small value; other values, even those outside the 16-bit range, convert
    // as they are.
    if (value == -32768) {
        int8::store_null(*out);
        return 0;
    }
    const auto m = static_cast<std::uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value);
    int8::store(m, value < 0, *out);
    return 0;
}

TARNWICK_API int zdx_int8tolong(const int8val_t *v, int32_t *out) noexcept {
    return to_int32(*v, *out);
}
TARNWICK_API int zdx_int8toint4(const int8val_t *v, int32_t *out) noexcept {
    return to_int32(*v, *out);
}

TARNWICK_API int zdx_int8toint(const int8val_t *v, int *out) noexcept {
    return to_int16(*v, *out);
}
TARNWICK_API int zdx_int8toint2(const int8val_t *v, int16_t *out) noexcept {
    int value = 0;
    const int rc = to_int16(*v, value);
    if (rc == 0) *out = static_cast<int16_t>(value);
    return rc;
}

// The raw high word is reinterpreted as signed, whatever the sign; NULL gives INT32_MIN.
TARNWICK_API int zdx_int8high(const int8val_t *v, int32_t *out) noexcept {
    *out = int8::is_null(*v) ? INT32_MIN : static_cast<int32_t>(v->high);
    return 0;
}
TARNWICK_API int zdx_int8low(const int8val_t *v, int32_t *out) noexcept {
    *out = int8::is_null(*v) ? INT32_MIN : static_cast<int32_t>(v->low);
    return 0;
}

TARNWICK_API int int8cvtnwk_off_t(int32_t offset, int8val_t *out) noexcept {
    // The offset passes through the 32-bit conversion, so INT32_MIN becomes NULL.
    return zdx_int8cvlong(offset, out);
}
TARNWICK_API int int8totnwk_off_t(const int8val_t *v, int32_t *out) noexcept {
    return to_int32(*v, *out);
}

// ---- Floating point -----------------------------------------------------------------

TARNWICK_API int zdx_int8cvdbl(double value, int8val_t *out) noexcept {
    return from_double(value, *out);
}

TARNWICK_API int zdx_int8cvflt(double value, int8val_t *out) noexcept {
    // The NULL float (four 0xFF bytes) promoted: sign, exponent and the top
    // 23 mantissa bits all set. Narrowing the double instead would be
    // undefined for values beyond the float range.
    if (std::bit_cast<std::uint64_t>(value) >> 29 == kPromotedNullFloat >> 29) {
        int8::store_null(*out);
        return 0;
    }
    return from_double(value, *out);
}

// NULL becomes the library's NULL double.
TARNWICK_API int zdx_int8todbl(const int8val_t *v, double *out) noexcept {
    *out = int8::is_null(*v) ? tarnwick::types::null_double() : to_double(*v);
    return 0;
}

TARNWICK_API int zdx_int8toflt(const int8val_t *v, float *out) noexcept {
    // NULL gives the all-ones float pattern.
    if (int8::is_null(*v)) {
        *out = std::bit_cast<float>(kNullFloatBits);
        return 0;
    }
    // Narrowing to float rounds to nearest: 16777217 becomes 16777216.
    const double d = to_double(*v);
    const double a = std::fabs(d);
    if (a != 0.0 && (a < kFloatMin || a > kFloatMax)) return TW_E_FLT_RANGE;
    *out = static_cast<float>(d);
    return 0;
}

// ---- DECIMAL ------------------------------------------------------------------------

TARNWICK_API int zdx_int8cvdec(const decimal_t *d, int8val_t *out) noexcept {
    // Sign -1 marks a NULL decimal; sign 0 is negative, as the store below shows.
    if (d->sign == -1) {
        int8::store_null(*out);
        return 0;
    }
    // At most 16 base-100 digit bytes are read; a negative count reads none.
    const int count = d->ndigits < 0 ? 0 : (d->ndigits > 16 ? 16 : d->ndigits);
    for (int i = 0; i < count; ++i) {
        // Every digit byte must hold 0..99.
        if (d->digits[i] > 99) return TW_E_NOTNUMBER;
    }
    // 0.d1 d2 ... * 100^exponent: the first `exponent` digits are the
    // integer part (zeros beyond the digits held).
    std::uint64_t value = 0;
    // A non-positive exponent leaves value 0, truncating a pure fraction. Digits {12, 34} with
    // exponent 3 give 12, 1234, then 123400.
    for (int i = 0; i < d->exponent; ++i) {
        const unsigned digit = i < count ? d->digits[i] : 0;
        // Past the held digits a zero value stays zero, so the loop can stop instead of running
        // through a large exponent.
        if (i >= count && value == 0) break;
        if (__builtin_mul_overflow(value, 100u, &value) ||
            __builtin_add_overflow(value, digit, &value) || value > int8::kMaxMagnitude) {
            return TW_E_INT8_OVERFLOW;
        }
    }
    int8::store(value, d->sign == 0, *out);
    return 0;
}

TARNWICK_API int zdx_int8todec(const int8val_t *v, decimal_t *out) noexcept {
    // Sign -1 with no digits loads the NULL decimal.
    if (int8::is_null(*v)) return decload(out, -1, 0, nullptr, 0);
    // Ten base-100 digits hold any 64-bit magnitude; decload normalises.
    unsigned char digits[10];
    const int8::Int8 a = int8::load(*v);
    std::uint64_t m = a.magnitude;
    // Filled from the least significant end: 12345 becomes seven zero digits, then 1, 23, 45.
    for (int i = 9; i >= 0; --i) {
        digits[i] = static_cast<unsigned char>(m % 100);
        m /= 100;
    }
    // Exponent 10 makes all ten digits the integer part; sign 1 is positive and 0 negative.
    return decload(out, a.negative ? 0 : 1, 10, digits, 10);
}

TARNWICK_API int deccvint8(const int8val_t *v, decimal_t *out) noexcept {
    return zdx_int8todec(v, out);
}

// ---- Packed form and SERIAL8 ------------------------------------------------------

TARNWICK_API void stint8(const int8val_t *v, char *out) noexcept {
    // The 10-byte packed form: the 16-bit sign, then the low word, then the high word, each
    // big-endian.
    auto *p = reinterpret_cast<unsigned char *>(out);
    const auto sign = static_cast<std::uint16_t>(v->sign);
    p[0] = static_cast<unsigned char>(sign >> 8);
    p[1] = static_cast<unsigned char>(sign);
    store_be32(v->low, p + 2);
    store_be32(v->high, p + 6);
}

TARNWICK_API void ldint8(const char *in, int8val_t *out) noexcept {
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    // The sign is taken as stored, with no check, so any 16-bit sign loads.
    out->sign = static_cast<int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
    out->low = load_be32(p + 2);
    out->high = load_be32(p + 6);
}

TARNWICK_API int serial8inc(const int8val_t *v, int8val_t *out) noexcept {
    if (int8::is_null(*v)) {
        int8::store_null(*out);
        return kSerialNull;
    }
    // add writes out only on success, so on overflow out is set here instead: the serial wraps to
    // 1 after magnitude 2^63 - 1.
    if (int8::add(*v, const_int8one, *out, false, true) != 0) *out = const_int8one;
    return 0;
}

}  // extern "C"
