// The C functions of tarnwick/decimal.h: each turns its arguments into the
// internal types of types/decimal.h and maps the result to the library's
// error number. Record pointers are trusted as the header documents.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/tcb.h"
#include "tarnwick/decimal.h"
#include "types/decimal.h"

namespace {

namespace types = tarnwick::types;
using types::DecStatus;
using types::DigitMode;
using types::DigitText;
using types::status_number;

// Any mode besides 1 and 2, negatives included, means significant digits. kFixedBuffered is
// reached only through zdx_deccvt, which picks it itself.
DigitMode digit_mode(int mode) noexcept {
    switch (mode) {
        case 1:
            return DigitMode::kFraction;
        case 2:
            return DigitMode::kFixed;
        default:
            return DigitMode::kSignificant;
    }
}

// Writes the count characters of t and a terminator at out (count + 1 bytes).
void write_digit_text(const DigitText &t, char *out) noexcept {
    const auto count = static_cast<std::size_t>(t.count);
    if (t.is_null) {
        std::memset(out, ' ', count);
    } else {
        // At most count characters come from chars even when len is larger, and the rest are '0'.
        // For example, len 3 "125" with count 5 gives "12500".
        const auto len = std::min(static_cast<std::size_t>(t.len), count);
        std::memcpy(out, t.chars, len);
        std::memset(out + len, '0', count - len);
    }
    out[count] = '\0';
}

void report_digit_text(const DigitText &t, int *position, int *negative) noexcept {
    // A NULL reports position 0 whatever the conversion left there; either pointer may be null to
    // skip that output.
    if (position != nullptr) *position = t.is_null ? 0 : t.position;
    if (negative != nullptr) *negative = t.negative ? 1 : 0;
}

// The per-thread digit work buffer, holding at least need characters and a
// terminator; null when it cannot be allocated. The first allocation holds
// 80 characters at least; it grows and never shrinks.
char *digit_buffer(gentcb *block, long long need) noexcept {
    // Capacity counts characters; the two bytes allocated beyond it leave room for the terminator.
    constexpr long long kFirstCapacity = 80;
    long long capacity = block->conversion_text != nullptr ? block->conversion_text_size : 0;
    if (block->conversion_text != nullptr && need <= capacity) return block->conversion_text;
    // A first allocation takes the larger of 80 and need; later growth goes straight to need. For
    // example, capacity 80 with need 120 gives 120 characters in 122 bytes.
    if (block->conversion_text == nullptr) capacity = kFirstCapacity;
    capacity = std::max(capacity, need);
    // The capacity must fit the int size field with its two spare bytes; a larger need fails
    // before anything is allocated.
    if (capacity > INT_MAX - 2) return nullptr;
    void *grown = std::realloc(block->conversion_text, static_cast<std::size_t>(capacity) + 2);
    // realloc of the null first pointer allocates, so creation and growth share one path. On
    // failure the old buffer and its size stay in the block.
    if (grown == nullptr) return nullptr;
    block->conversion_text = static_cast<char *>(grown);
    block->conversion_text_size = static_cast<int>(capacity);
    return block->conversion_text;
}

}  // namespace

extern "C" {

// ---- Text ------------------------------------------------------------------

int deccvasc(const char *text, int len, decimal_t *out) noexcept {
    // A null text, or a len of 0 or less, is read as empty text rather than dereferenced.
    const std::size_t n = text != nullptr && len > 0 ? static_cast<std::size_t>(len) : 0;
    return status_number(types::decimal_from_text(std::string_view(text == nullptr ? "" : text, n), *out));
}

int dectoasc(const decimal_t *d, char *out, int len, int places) noexcept {
    return types::decimal_to_text(*d, out, len, places);
}

int dbltoasc(const decimal_t *d, char *out, int len, int places) noexcept {
    return types::decimal_to_double_text(*d, out, len, places);
}

int dectoexp(const decimal_t *d, char *out, int len, int position, int negative) noexcept {
    int status = 0;
    const NumericConventions *conv = types::text_conventions(&status);
    // Locale initialisation is checked first: its negative status is returned and out is left
    // unwritten.
    if (conv == nullptr) return status;
    return types::decimal_to_exponent_text(*d, *conv, out, len, position, negative != 0);
}

char *deccvt(const decimal_t *d, int ndigit, int *position, int *negative, int mode) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return nullptr;
    // The first call makes sure the block's buffer exists before converting, and a negative ndigit
    // asks for 0. The second grows it to t.count, which the mode decides and which need not equal
    // ndigit. The result is the block's own buffer, overwritten by the next conversion that uses
    // it.
    if (digit_buffer(block, std::max(ndigit, 0)) == nullptr) return nullptr;
    DigitText t;
    types::decimal_digit_text(*d, ndigit, digit_mode(mode), t);
    char *buffer = digit_buffer(block, t.count);
    if (buffer == nullptr) return nullptr;
    write_digit_text(t, buffer);
    report_digit_text(t, position, negative);
    return buffer;
}

char *dececvt(const decimal_t *d, int ndigit, int *position, int *negative) noexcept {
    return deccvt(d, ndigit, position, negative, 0);
}

char *decfcvt(const decimal_t *d, int ndigit, int *position, int *negative) noexcept {
    return deccvt(d, ndigit, position, negative, 1);
}

int zdx_deccvt(const decimal_t *d, int ndigit, int *position, int *negative, int mode, char *buf,
               int size) noexcept {
    if (CheckGenInit() == nullptr) return TW_E_NOMEM;
    if (size <= 0) return TW_E_NOROOM;
    DigitText t;
    // Mode 2 here means kFixedBuffered, not the kFixed that deccvt's mode 2 picks; other modes map
    // as in deccvt.
    types::decimal_digit_text(*d, ndigit, mode == 2 ? DigitMode::kFixedBuffered : digit_mode(mode), t);
    // count characters plus the terminator must fit, so size 10 holds at most 9 digits. On kNoRoom
    // nothing is written to buf or to the outputs.
    if (t.count >= size) return TW_E_NOROOM;
    write_digit_text(t, buf);
    report_digit_text(t, position, negative);
    return 0;
}

int zdx_dececvt(const decimal_t *d, int ndigit, int *position, int *negative, char *buf,
                int size) noexcept {
    return zdx_deccvt(d, ndigit, position, negative, 0, buf, size);
}

int zdx_decfcvt(const decimal_t *d, int ndigit, int *position, int *negative, char *buf,
                int size) noexcept {
    return zdx_deccvt(d, ndigit, position, negative, 1, buf, size);
}

// ---- Integers and floating point ----------------------------------------------

int deccvlong(int32_t value, decimal_t *out) noexcept {
    // INT32_MIN is the NULL integer and loads NULL; every other value fits an int64 exactly.
    if (value == INT32_MIN) {
        types::set_decimal_null(*out);
        return 0;
    }
    return status_number(types::decimal_from_int64(value, *out));
}

int deccvint(int value, decimal_t *out) noexcept {
    // -32768 is the NULL small integer. Other values pass to deccvlong, where an int equal to
    // INT32_MIN would also become NULL.
    if (value == -32768) {
        types::set_decimal_null(*out);
        return 0;
    }
    return deccvlong(value, out);
}

int dectolong(const decimal_t *d, int32_t *out) noexcept {
    int32_t v = 0;
    const DecStatus st = types::decimal_to_int32(*d, v);
    // *out is written only on kOk, so a failed conversion leaves the caller's value in place.
    if (st == DecStatus::kOk) *out = v;
    return status_number(st);
}

int dectoint(const decimal_t *d, int *out) noexcept {
    if (types::decimal_is_null(*d)) {
        *out = -32768;
        return 0;
    }
    int32_t v = 0;
    const DecStatus st = types::decimal_to_int32(*d, v);
    // Every failure other than kNotNumber is reported as overflow, and so is a result outside
    // ±32767. For example, 40000 returns TW_E_OVERFLOW and *out keeps its old value.
    if (st != DecStatus::kOk) return status_number(st == DecStatus::kNotNumber ? st : DecStatus::kOverflow);
    if (v < -32767 || v > 32767) return TW_E_OVERFLOW;
    *out = v;
    return 0;
}

int deccvfd(double value, decimal_t *out, int ndigits) noexcept {
    return status_number(types::decimal_from_double(value, ndigits, *out));
}

int deccvdbl(double value, decimal_t *out) noexcept {
    // A double keeps 17 significant digits, or 16 when ZDX_USE_PREC_16 is "1"; deccvflt uses 9 or
    // 8 the same way.
    return deccvfd(value, out, types::use_prec16() ? 16 : 17);
}

int deccvflt(double value, decimal_t *out) noexcept {
    return deccvfd(value, out, types::use_prec16() ? 8 : 9);
}

int get_useprec16(void) noexcept {
    return types::use_prec16() ? 1 : 0;
}

// ---- Rounding, comparison, copying ------------------------------------------------

void decround(decimal_t *d, int places) noexcept {
    types::decimal_round(*d, places);
}

void dectrunc(decimal_t *d, int places) noexcept {
    types::decimal_truncate(*d, places);
}

int deccmp(const decimal_t *x, const decimal_t *y) noexcept {
    return types::compare_decimals(*x, *y);
}

void deccopy(const decimal_t *src, decimal_t *dst) noexcept {
    if (src == dst) return;
    // ndigits is copied as stored, but the bytes moved are clamped to 0..16, so a bad count never
    // reads past digits. memmove allows the records to overlap.
    const int n = std::clamp<int>(src->ndigits, 0, types::kDecMaxDigits);
    dst->exponent = src->exponent;
    dst->sign = src->sign;
    dst->ndigits = src->ndigits;
    std::memmove(dst->digits, src->digits, static_cast<std::size_t>(n));
}

int dec_is_zero(const decimal_t *d) noexcept {
    // Only the zero form counts: NULL has exponent 0, and ndigits 0 with any other exponent is not
    // zero either.
    return d->ndigits == 0 && d->exponent == types::kDecMinExponent ? 1 : 0;
}

int decload(decimal_t *out, int sign, int exponent, const unsigned char *digits, int count) noexcept {
    return status_number(types::load_decimal(*out, sign, exponent, digits, count));
}

// ---- Packed form ------------------------------------------------------------------

void stdecimal(const decimal_t *d, char *out, int len) noexcept {
    types::store_packed_decimal(*d, reinterpret_cast<unsigned char *>(out), len);
}

int lddecimal(const char *in, int len, decimal_t *out) noexcept {
    return status_number(types::load_packed_decimal(reinterpret_cast<const unsigned char *>(in), len, *out));
}

void deccomplement(unsigned char *digits, int count) noexcept {
    types::complement_digits(digits, count);
}

// ---- Precision -------------------------------------------------------------------

int decprec(const decimal_t *d) noexcept {
    return types::decimal_precision_atleast_scale(*d);
}

int dec2prec(const decimal_t *d) noexcept {
    return types::decimal_precision_word(*d);
}

// ---- Digit helpers ----------------------------------------------------------------

int dec2to1(const char *chars, unsigned char *out, int parity) noexcept {
    // SIZE_MAX as length means the characters end only at a NUL or at pack_decimal_chars'
    // 32-position limit.
    return types::pack_decimal_chars(chars, SIZE_MAX, out, parity);
}

char *dec1to2(const unsigned char *digits, int count, char *out) noexcept {
    // Each base-100 digit becomes two characters, so 7 gives "07". out needs 2 * count + 1 bytes,
    // and a count of 0 or less writes only the terminator.
    for (int i = 0; i < count; ++i) {
        *out++ = static_cast<char>('0' + digits[i] / 10);
        *out++ = static_cast<char>('0' + digits[i] % 10);
    }
    *out = '\0';
    // Returns the terminator's address, not the start, so calls can append one after another.
    return out;
}

// Reads an optional sign, then digits, and the magnitude stops at INT_MAX, so "-99999999999" gives
// -2147483647. No digits gives 0, and the return points at the first character not read.
const char *decstoi(const char *text, int *value) noexcept {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long v = 0;
    while (*text >= '0' && *text <= '9') {
        v = std::min(v * 10 + (*text++ - '0'), static_cast<long long>(INT_MAX));
    }
    *value = static_cast<int>(negative ? -v : v);
    return text;
}

// Hex digits are read in either case, c | 0x20 folding capitals, and beyond eight digits the first
// ones shift out. Only blanks may follow, then NUL or a newline, else -1 with *out unchanged. "1aF
// \n" gives 0x1AF, and empty text gives 0.
int decxtoi(const char *text, uint32_t *out) noexcept {
    uint32_t value = 0;
    for (;; ++text) {
        const char c = *text;
        if (c >= '0' && c <= '9') {
            value = value << 4 | static_cast<uint32_t>(c - '0');
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            value = value << 4 | static_cast<uint32_t>((c | 0x20) - 'a' + 10);
        } else {
            break;
        }
    }
    while (*text == ' ') ++text;
    if (*text != '\0' && *text != '\n') return -1;
    *out = value;
    return 0;
}

int chk_if_thous_sep_valid(const char *text) noexcept {
    const NumericConventions *conv = types::text_conventions(nullptr);
    // A failed locale check and a null text both answer 0, the same as an invalid text, and the
    // failure's status is not kept.
    if (conv == nullptr || text == nullptr) return 0;
    return types::thousands_separators_valid(text, *conv) ? 1 : 0;
}

// ---- Arithmetic ---------------------------------------------------------------------

int decadd(const decimal_t *x, const decimal_t *y, decimal_t *r) noexcept {
    return status_number(types::decimal_add(*x, *y, *r));
}

int decsub(const decimal_t *x, const decimal_t *y, decimal_t *r) noexcept {
    return status_number(types::decimal_sub(*x, *y, *r));
}

int decmul(const decimal_t *x, const decimal_t *y, decimal_t *r) noexcept {
    return status_number(types::decimal_mul(*x, *y, *r));
}

int decdiv(const decimal_t *x, const decimal_t *y, decimal_t *r) noexcept {
    return status_number(types::decimal_div(*x, *y, *r));
}

int decadsb(const decimal_t *a, const decimal_t *b, decimal_t *r, int subtract) noexcept {
    return status_number(types::decimal_add_sub_core(*a, *b, *r, subtract != 0));
}

}  // extern "C"
