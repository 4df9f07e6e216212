// DECIMAL values: the normaliser, arithmetic, comparison, packed form and
// text conversion behind the C functions of tarnwick/decimal.h, for the other
// data types (INT8, MONEY, DATETIME, INTERVAL, typed values) to build on.
//
// Vocabulary (used with exactly these meanings in every decimal* file):
//   digit             one base-100 digit, 0..99, of decimal_t::digits, most
//                     significant first;
//   exponent          the power of 100 of decimal_t: the value is
//                     0.d1 d2 ... dn * 100^exponent;
//   decimal position  the power of 10 of the same fraction written in
//                     decimal characters: value = 0.c1 c2 ... * 10^position;
//   normal form       first and last digit in use nonzero, ndigits 0..16,
//                     exponent -64..62 (63 only as the clamped overflow);
//                     zero is ndigits 0, exponent -64, sign 1; NULL is
//                     sign -1, ndigits 0, exponent 0.
// Every function producing a value leaves it in normal form. Inputs built by
// callers are read defensively: ndigits is clamped to 0..16, leading zero
// digits are skipped, and a digit byte above 99 makes the value unusable
// (kNotNumber) instead of producing garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tarnwick/errors.h"
#include "tarnwick/types.h"

struct NumericConventions;

namespace tarnwick::types {

inline constexpr int kDecMaxDigits = 16;          // base-100 digits kept
inline constexpr int kDecMinExponent = -64;       // smallest valid exponent, and zero's
inline constexpr int kDecMaxExponent = 62;        // largest valid exponent
inline constexpr int kDecClampedExponent = 63;    // held by an overflowed result
inline constexpr int kDecMaxDecimalChars = 32;    // decimal digits kept from text
inline constexpr int kDecSignNegative = 0;
inline constexpr int kDecSignPositive = 1;
inline constexpr int kDecSignNull = -1;

enum class [[nodiscard]] DecStatus : int {
    kOk = 0,
    kOverflow = TW_E_OVERFLOW,
    kUnderflow = TW_E_UNDERFLOW,
    kDivideByZero = TW_E_DIVZERO,
    kNotNumber = TW_E_NOTNUMBER,
    kNotFinite = TW_E_NOTFINITE,
    kNoRoom = TW_E_NOROOM,
    kNoMemory = TW_E_NOMEM,
};
constexpr int status_number(DecStatus s) noexcept {
    return static_cast<int>(s);
}

// ---- Records ----------------------------------------------------------------

inline void set_decimal_null(decimal_t &d) noexcept {
    d.exponent = 0;
    d.sign = kDecSignNull;
    d.ndigits = 0;
}
inline void set_decimal_zero(decimal_t &d) noexcept {
    d.exponent = kDecMinExponent;
    d.sign = kDecSignPositive;
    d.ndigits = 0;
}
inline bool decimal_is_null(const decimal_t &d) noexcept {
    return d.sign == kDecSignNull;
}

// The normaliser every constructor passes through (decload). sign 0 is
// negative, -1 NULL, anything else positive. Drops trailing and leading zero
// digits (each leading one lowers the exponent), rounds more than 16 digits
// half up on the 17th (a carry that turns trailing digits to 0 drops them
// too), then clamps the exponent: below -64 gives -64 and kUnderflow, 63 or
// more gives 63 and kOverflow, with the digits kept. A digit byte above 99
// gives kNotNumber and zero. count <= 0 loads zero. digits may overlap out.
DecStatus load_decimal(decimal_t &out, int sign, int exponent, const unsigned char *digits,
                       int count) noexcept;

// Signed integers of up to 19 decimal digits; no NULL mapping.
DecStatus decimal_from_int64(int64_t value, decimal_t &out) noexcept;

// -1, 0, 1 by value; -2 when either is NULL.
int compare_decimals(const decimal_t &x, const decimal_t &y) noexcept;

// ---- Arithmetic ---------------------------------------------------------------
// The result may be either operand. NULL on either side gives NULL and kOk.
// Sums keep a 17-digit window below the larger operand's first digit: digits
// of the smaller one beyond it are dropped before adding. Products and
// quotients are exact up to the rounding of the normaliser (half up on the
// 17th significant digit of the product / of the 18-digit truncated
// quotient).

DecStatus decimal_add(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept;
DecStatus decimal_sub(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept;
DecStatus decimal_mul(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept;
// Division by zero gives zero and kDivideByZero.
DecStatus decimal_div(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept;
// a + b (subtract false) or a - b with |a| >= |b| expected; the sign is a's.
DecStatus decimal_add_sub_core(const decimal_t &a, const decimal_t &b, decimal_t &r,
                               bool subtract) noexcept;

// Round half away from zero / truncate to places decimal places (negative:
// tens, hundreds ...). NULL stays NULL.
void decimal_round(decimal_t &d, int places) noexcept;
void decimal_truncate(decimal_t &d, int places) noexcept;

// ---- Integers and packed form -----------------------------------------------------

// dectolong: NULL gives INT32_MIN and kOk; beyond +-2147483647 (fraction
// counted) kOverflow; the fraction is dropped.
DecStatus decimal_to_int32(const decimal_t &d, int32_t &out) noexcept;

// The packed length of a DECIMAL type length p*256 + s (s 255: floating).
constexpr int packed_decimal_length(int type_length) noexcept {
    const int precision = (type_length >> 8) & 0xFF;
    const int scale = type_length & 0xFF;
    return (precision + (scale & 1) + 3) / 2;
}
inline constexpr int kDecMaxPackedLength = 18;

void store_packed_decimal(const decimal_t &d, unsigned char *out, int len) noexcept;
DecStatus load_packed_decimal(const unsigned char *in, int len, decimal_t &out) noexcept;
// 100's complement of a digit string, in place.
void complement_digits(unsigned char *digits, int count) noexcept;

// Precision words p*256 + s.
int decimal_precision_word(const decimal_t &d) noexcept;    // dec2prec
int decimal_precision_atleast_scale(const decimal_t &d) noexcept;  // decprec

// ---- Digit text -------------------------------------------------------------------

// Decimal digits of a value as deccvt produces them, without a buffer: the
// text is chars[0, len) followed by (count - len) '0' characters. NULL gives
// count blanks (is_null).
struct DigitText {
    char chars[40];
    int len = 0;
    int count = 0;
    int position = 0;  // decimal position: the value is 0.text * 10^position
    bool negative = false;
    bool is_null = false;
};
enum class DigitMode : int {
    kSignificant = 0,  // count significant digits (ecvt)
    kFraction = 1,     // count digits after the decimal point (fcvt)
    kFixed = 2,        // fixed notation as dectoasc wants it
    kFixedBuffered = 3,  // zdx_deccvt's mode 2
};
void decimal_digit_text(const decimal_t &d, int count, DigitMode mode, DigitText &out) noexcept;

// dec2to1: packs decimal characters (stopping at a NUL, or at 32 positions
// counting the start parity) into base-100 digits; returns the digit count.
// out needs 16 bytes.
int pack_decimal_chars(const char *chars, std::size_t n, unsigned char *out, int parity) noexcept;

// ---- Text ------------------------------------------------------------------

// deccvasc over text, which ends at its size or at a NUL, whichever comes
// first (it needs no terminator). Blank text gives NULL. On kNotNumber the
// output is zero.
DecStatus decimal_from_text(std::string_view text, decimal_t &out) noexcept;
// As decimal_from_text under given conventions (no locale initialisation).
DecStatus decimal_from_text(std::string_view text, const NumericConventions &conv,
                            decimal_t &out) noexcept;

// dectoasc / dbltoasc into a field of len bytes (blank-filled, no
// terminator). places < 0: as many as the value needs. 0, or -1 with the
// field filled with '*'. A locale initialisation failure is returned as it is.
int decimal_to_text(const decimal_t &d, char *out, int len, int places) noexcept;
int decimal_to_double_text(const decimal_t &d, char *out, int len, int places) noexcept;
int decimal_to_text(const decimal_t &d, const NumericConventions &conv, char *out, int len,
                    int places, bool double_style) noexcept;
// dectoexp: 0, or 1 when even the exponent form does not fit (nothing written).
int decimal_to_exponent_text(const decimal_t &d, const NumericConventions &conv, char *out,
                             int len, int position, bool negative) noexcept;

// chk_if_thous_sep_valid over text under conv. Trailing blanks, a newline and
// an exponent are not part of the last digit group.
bool thousands_separators_valid(std::string_view text, const NumericConventions &conv) noexcept;

// The conventions text conversion reads, after making sure the client locale
// is initialised: null with the negative result of that check in *status.
const NumericConventions *text_conventions(int *status) noexcept;

// ---- Floating point -------------------------------------------------------------

// deccvfd: NaN / infinity kNotFinite, the NULL double NULL, digits
// significant digits correctly rounded.
DecStatus decimal_from_double(double value, int digits, decimal_t &out) noexcept;
// dectodbl: the value as locale number text read back by rstod. NULL gives
// the NULL double (eight 0xFF bytes). 0 or the reader's error.
int decimal_to_double(const decimal_t &d, double &out) noexcept;
// ZDX_USE_PREC_16 is "1" (read once per thread).
bool use_prec16() noexcept;

}  // namespace tarnwick::types
