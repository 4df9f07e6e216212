// Grouping of integer digits and the rendering of doubles into the ASCII
// digits of C's f, e and g styles.
//
// Rendering is exact: the digits are those of the double's binary value
// rounded half to even at the requested place, as the C library prints them
// in the default rounding mode. Fixed style with at most 19 fraction digits
// and values below 2^63 is done here in 128-bit integer arithmetic (the hot
// path of money and "%'.2f"); everything else goes through std::to_chars,
// which does not depend on the process's C locale. Precisions beyond what a
// double can carry (1100 fraction digits, 800 significant digits) are
// rendered at that limit and the rest reported as trailing zeros, so the
// work buffer stays bounded whatever the precision.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "gls/numfmt_internal.h"

namespace tarnwick::gls::numfmt::detail {

// ---- Doubles -------------------------------------------------------------------------

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int kMaxFixedPrecision = 1100;  // a double has at most 1074 fraction digits
constexpr int kMaxSignificant = 800;      // and at most 767 significant ones
// Larger precisions cannot fit any output; holding them here keeps the
// exponent arithmetic of g style inside int.
constexpr int kMaxPrecision = 0x7FFFFFFF - 1024;

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

char *put_u64(char *end, std::uint64_t v, int width) noexcept {
    char *p = end;
    while (v >= 100) {
        const auto pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (v >= 10) {
        const auto pair = static_cast<unsigned>(v) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    while (end - p < width) *--p = '0';
    return p;
}

namespace {

// Fixed style in integer arithmetic; false when the value or precision is
// outside its range.
bool fixed_fast(double v, int precision, FloatText &t) noexcept {
    if (precision > 19) return false;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t mant = bits & ((1ULL << 52) - 1);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        mant |= 1ULL << 52;
        e = biased - 1075;
    }
    // v = mant * 2^e = ipart + frac; the fraction's digits are
    // frac * 10^precision rounded half to even, with a carry into ipart. No
    // division: the scaled fraction is a shift of a 128-bit product.
    const std::uint64_t scale = kPow10[precision];
    std::uint64_t ipart;
    std::uint64_t fpart = 0;
    if (e >= 0) {
        if (e > 10) return false;  // keeps v below 2^63
        ipart = mant << e;
    } else {
        const int s = -e;
        const std::uint64_t frac = s < 64 ? mant & ((1ULL << s) - 1) : mant;
        ipart = s < 64 ? mant >> s : 0;
        const u128 prod = static_cast<u128>(frac) * scale;  // < 2^117
        if (s < 118) {                                      // else below half: rounds down
            fpart = static_cast<std::uint64_t>(prod >> s);
            const u128 rem = prod & ((static_cast<u128>(1) << s) - 1);
            const u128 half = static_cast<u128>(1) << (s - 1);
            // The parity of the whole scaled value: of fpart when the scale
            // is even, of ipart when it is 1.
            const std::uint64_t last = precision > 0 ? fpart : ipart;
            if (rem > half || (rem == half && (last & 1) != 0)) ++fpart;
            if (fpart == scale) {
                fpart = 0;
                ++ipart;
            }
        }
    }
    char tmp[24];
    char *start = put_u64(tmp + sizeof tmp, ipart, 0);
    t.int_len = static_cast<int>(tmp + sizeof tmp - start);
    std::memcpy(t.buf, start, static_cast<std::size_t>(t.int_len));
    if (precision > 0) put_u64(t.buf + t.int_len + precision, fpart, precision);
    t.frac_len = precision;
    return true;
}

void fixed(double v, int precision, bool alt, FloatText &t) noexcept {
    t.point = precision > 0 || alt;
    if (fixed_fast(v, precision, t)) return;
    const int pc = precision < kMaxFixedPrecision ? precision : kMaxFixedPrecision;
    const auto r = std::to_chars(t.buf, t.buf + FloatText::kSize, v, std::chars_format::fixed, pc);
    const int len = static_cast<int>(r.ptr - t.buf);
    const char *dot =
        static_cast<const char *>(std::memchr(t.buf, '.', static_cast<std::size_t>(len)));
    if (dot == nullptr) {
        t.int_len = len;
        t.frac_len = 0;
    } else {
        t.int_len = static_cast<int>(dot - t.buf);
        t.frac_len = len - t.int_len - 1;
        std::memmove(t.buf + t.int_len, dot + 1, static_cast<std::size_t>(t.frac_len));
    }
    t.frac_zeros = precision - pc;
}

// Scientific style; answers the decimal exponent.
int scientific(double v, int precision, bool alt, bool upper, FloatText &t) noexcept {
    const int pc = precision < kMaxSignificant ? precision : kMaxSignificant;
    const auto r =
        std::to_chars(t.buf, t.buf + FloatText::kSize, v, std::chars_format::scientific, pc);
    const int len = static_cast<int>(r.ptr - t.buf);
    const char *e =
        static_cast<const char *>(std::memchr(t.buf, 'e', static_cast<std::size_t>(len)));
    const int mant_len = static_cast<int>(e - t.buf);
    t.int_len = 1;
    if (mant_len > 1) {  // "d.ddd"
        t.frac_len = mant_len - 2;
        std::memmove(t.buf + 1, t.buf + 2, static_cast<std::size_t>(len - 2));
    } else {
        t.frac_len = 0;
    }
    char *exp = t.buf + t.int_len + t.frac_len;
    t.exp_len = len - mant_len;
    if (upper) exp[0] = 'E';
    int x = 0;
    for (int i = 2; i < t.exp_len; ++i) x = x * 10 + (exp[i] - '0');
    if (exp[1] == '-') x = -x;
    t.point = precision > 0 || alt;
    t.frac_zeros = precision - pc;
    return x;
}

void general(double v, int precision, bool alt, bool upper, FloatText &t) noexcept {
    const int p = precision == 0 ? 1 : precision;
    const int x = scientific(v, p - 1, alt, upper, t);
    if (p > x && x >= -4) {
        t.exp_len = 0;
        fixed(v, p - 1 - x, alt, t);
    }
    if (alt) {
        t.point = true;
        return;
    }
    // Trailing zeros of the fraction go, and the point with them.
    const char *frac = t.buf + t.int_len;
    int n = t.frac_len;
    while (n > 0 && frac[n - 1] == '0') --n;
    if (n != t.frac_len && t.exp_len > 0) {
        std::memmove(t.buf + t.int_len + n, t.buf + t.int_len + t.frac_len,
                     static_cast<std::size_t>(t.exp_len));
    }
    t.frac_len = n;
    t.frac_zeros = 0;
    t.point = n > 0;
}

}  // namespace

void render_double(double magnitude, char style, bool upper, int precision, bool alt,
                   FloatText &out) noexcept {
    out.int_len = 0;
    out.frac_len = 0;
    out.frac_zeros = 0;
    out.point = false;
    out.exp_len = 0;
    out.special = false;
    if (!std::isfinite(magnitude)) {
        out.special = true;
        std::memcpy(out.buf,
                    std::isnan(magnitude) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"), 3);
        out.int_len = 3;
        return;
    }
    if (precision < 0) precision = 6;
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    switch (style) {
        case 'e':
            (void)scientific(magnitude, precision, alt, upper, out);
            break;
        case 'g':
            general(magnitude, precision, alt, upper, out);
            break;
        default:
            fixed(magnitude, precision, alt, out);
            break;
    }
}

}  // namespace tarnwick::gls::numfmt::detail
