// The C functions of tarnwick/primitives.h. Each turns its C arguments into
// internal types and calls base/primitives.h or base/ctype.h.
//
// Pointers are trusted as the header documents: only cmprstr, stchar and
// stvarchar accept null. A count or width below 1 touches no memory. The
// functions are not marked noexcept because the public declarations are not
// (C++ rejects a mismatch); nothing below can throw, the library being built
// without exceptions.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string_view>

#include "base/ctype.h"
#include "base/primitives.h"
#include "tarnwick/primitives.h"
#include "tarnwick/tcb.h"

namespace {

namespace base = tarnwick::base;

// Clamps a C count to a size: zero or negative becomes 0, so -5 gives 0 and the memory calls below
// copy, fill or read nothing.
std::size_t count_of(int n) noexcept {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Views n bytes at p; when n is below 1 the view is empty and p is never read.
std::string_view field_of(const char *p, int n) noexcept {
    return {p, count_of(n)};
}

// The fixed extent lets the load functions take exactly N bytes without a size check, so p must
// have N readable bytes.
template <std::size_t N>
std::span<const unsigned char, N> stored_bytes(const char *p) noexcept {
    return std::span<const unsigned char, N>(reinterpret_cast<const unsigned char *>(p), N);
}

template <std::size_t N>
std::span<unsigned char, N> storage_bytes(char *p) noexcept {
    return std::span<unsigned char, N>(reinterpret_cast<unsigned char *>(p), N);
}

// The enum's value is passed through unchanged as the C return code.
int status_number(base::ClassLoadStatus status) noexcept {
    return static_cast<int>(status);
}

}  // namespace

extern "C" {

// ---- Strings ----------------------------------------------------------------

char *stcat(const char *src, char *dst) noexcept {
    // The copy starts at dst's terminator and includes src's NUL, so dst must have room for both
    // strings plus one byte.
    const std::size_t end = std::strlen(dst);
    std::memmove(dst + end, src, std::strlen(src) + 1);
    return dst;
}

char *stcopy(const char *src, char *dst) noexcept {
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

int stleng(const char *s) noexcept {
    return static_cast<int>(std::strlen(s));
}

// A count below 1 answers 0 without reading s; otherwise the length stops at n even if no NUL is
// found.
int stnleng(const char *s, int n) noexcept {
    return n < 1 ? 0 : static_cast<int>(::strnlen(s, count_of(n)));
}

// The const is cast away only because the C signature returns a plain char pointer.
char *stchr(const char *s, int c) noexcept {
    return const_cast<char *>(base::find_signed_byte(s, c));
}

int stcmpr(const char *a, const char *b) noexcept {
    return base::compare_cstrings(a, b);
}

int stcmpri(const char *a, const char *b) noexcept {
    // Folding follows the process-wide _qx2lowmap as it stands at the call, so a later reload of
    // the class tables changes the answers.
    return base::compare_cstrings_folded(a, b, _qx2lowmap);
}

// Answers only 0 or -1, never 1: two null pointers are equal, one null pointer is unequal to
// anything.
int cmprstr(const char *a, const char *b, int n) noexcept {
    if (a == nullptr || b == nullptr) return a == b ? 0 : -1;
    return base::words_equal(a, b, n) ? 0 : -1;
}

uint32_t isatol(const char *s) noexcept {
    return base::leading_decimal_value(s);
}

// ---- Bytes ------------------------------------------------------------------

void bycopy(const char *src, char *dst, int n) noexcept {
    if (n > 0) std::memmove(dst, src, count_of(n));
}

void bylcopy(const char *src, char *dst, int n) noexcept {
    bycopy(src, dst, n);
}

// memset stores c converted to unsigned char, so 0x141 fills with 0x41.
void byfill(char *dst, int n, int c) noexcept {
    if (n > 0) std::memset(dst, c, count_of(n));
}

int bycmpr(const char *a, const char *b, int n) noexcept {
    return base::compare_bytes(reinterpret_cast<const unsigned char *>(a),
                               reinterpret_cast<const unsigned char *>(b), count_of(n));
}

// Negative lengths count as empty fields. For example, "ab" against "ab\t" answers 1, because the
// tab in the longer tail sorts below the blank padding.
int charcmp(const char *a, int alen, const char *b, int blen) noexcept {
    return base::compare_char_fields(field_of(a, alen), field_of(b, blen));
}

// A length below 1 has no trailing blanks and comes back as it is.
int byleng(const char *p, int n) noexcept {
    if (n < 1) return n;
    // The calling thread's GLS locale decides the trim; a null locale falls back to the
    // single-byte blank rule.
    return static_cast<int>(base::field_length(field_of(p, n), zdx_get_gl_locale_thread()));
}

// Always trims single-byte 0x20 padding, whatever the thread's locale.
int zdx_byleng(const char *p, int n) noexcept {
    if (n < 1) return n;
    return static_cast<int>(base::trimmed_length(field_of(p, n)));
}

// A negative n measures s with strlen. A NUL is written only when blanks were trimmed, so "ab  "
// with n 4 sets s[2] to NUL, while a field with no trailing blank stays unterminated.
void _sttrmrt(char *s, int n) noexcept {
    const std::size_t len = n < 0 ? std::strlen(s) : count_of(n);
    const std::size_t trimmed = base::trimmed_length({s, len});
    if (trimmed < len) s[trimmed] = '\0';
}

// An empty or negative range answers 1.
int _gIsRangeFilled(const char *p, int n, int c) noexcept {
    return base::range_filled(field_of(p, n), c) ? 1 : 0;
}

// Only the second element is set, atomically, to 1; flag must point to at least two int16_t
// values, and flag[0] is left as it is.
void setwait(int16_t *flag) noexcept {
    std::atomic_ref<int16_t>(flag[1]).exchange(1, std::memory_order_seq_cst);
}

// ---- Packed forms -----------------------------------------------------------

void ldchar(const char *src, int len, char *dst) noexcept {
    // dst must hold the trimmed bytes plus the NUL; a len below 1 gives the empty string.
    const std::size_t kept = base::trimmed_length(field_of(src, len));
    std::memmove(dst, src, kept);
    dst[kept] = '\0';
}

void stchar(const char *src, char *dst, int width) noexcept {
    if (width < 1) return;
    base::store_char_field(src, std::span<char>(dst, count_of(width)));
}

// The stored length byte is capped by maxlen: a length byte of 10 with maxlen 4 copies 4 bytes and
// puts the NUL at dst[4].
void ldvarchar(const char *src, int maxlen, char *dst) noexcept {
    const std::size_t len =
        std::min<std::size_t>(static_cast<unsigned char>(src[0]), count_of(maxlen));
    std::memmove(dst, src + 1, len);
    dst[len] = '\0';
}

// A width below 1 becomes 0, and store_varchar still writes the length byte at dst[0], plus dst[1]
// when src is null.
void stvarchar(const char *src, char *dst, int width) noexcept {
    base::store_varchar(src, dst, count_of(width));
}

// The value is cut modulo 2^16 and kept in host order, unlike stlong's big-endian image; 65537
// stores 1.
void stshort(int value, char *dst) noexcept {
    base::store_int16_host(static_cast<uint16_t>(value), storage_bytes<2>(dst));
}

// Most significant byte first: the bytes 00 00 01 02 give 258.
int32_t ldlong(const char *src) noexcept {
    return base::load_int32_be(stored_bytes<4>(src));
}

void stlong(int32_t value, char *dst) noexcept {
    base::store_int32_be(value, storage_bytes<4>(dst));
}

double network_ldfloat(const char *src, int flag) noexcept {
    return base::load_single(stored_bytes<4>(src), base::float_order_from_flag(flag));
}

void network_stfloat(double value, char *dst, int flag) noexcept {
    // Rounds to the nearest single; a finite value beyond the single range
    // becomes an infinity (IEEE 754 conversion on every supported host).
    base::store_single(static_cast<float>(value), storage_bytes<4>(dst),
                       base::float_order_from_flag(flag));
}

double network_lddbl(const char *src, int flag) noexcept {
    return base::load_double(stored_bytes<8>(src), base::float_order_from_flag(flag));
}

void network_stdbl(double value, char *dst, int flag) noexcept {
    base::store_double(value, storage_bytes<8>(dst), base::float_order_from_flag(flag));
}

// Flag 0 selects the host's byte order, as do the other plain forms below.
double ldfloat(const char *src) noexcept {
    return network_ldfloat(src, 0);
}
void stfloat(double value, char *dst) noexcept {
    network_stfloat(value, dst, 0);
}
double lddbl(const char *src) noexcept {
    return network_lddbl(src, 0);
}
void stdbl(double value, char *dst) noexcept {
    network_stdbl(value, dst, 0);
}

double network_ldfltnull(const char *src, int16_t *ind, int flag) noexcept {
    // All four bytes must be 0xFF; any other image is decoded normally and sets ind to 0. ind must
    // be non-null.
    if (base::is_float_null(stored_bytes<4>(src))) {
        *ind = 1;
        // The NULL image read as a single: a NaN, whatever the byte order.
        return base::load_single(stored_bytes<4>(reinterpret_cast<const char *>(fltnull)),
                                 base::FloatOrder::kHost);
    }
    *ind = 0;
    return network_ldfloat(src, flag);
}

double ldfltnull(const char *src, int16_t *ind) noexcept {
    return network_ldfltnull(src, ind, 0);
}

// Any nonzero isnull writes the first four bytes of fltnull and ignores value; byte order does not
// matter because every byte is equal.
void network_stfltnull(double value, char *dst, int isnull, int flag) noexcept {
    if (isnull != 0) {
        std::memcpy(dst, fltnull, 4);
        return;
    }
    network_stfloat(value, dst, flag);
}

void stfltnull(double value, char *dst, int isnull) noexcept {
    network_stfltnull(value, dst, isnull, 0);
}

// The indicator is set first and the image is then decoded whatever it holds, so a NULL returns
// the all-0xFF bytes read as a double, which is a NaN under IEEE 754.
double network_lddblnull(const char *src, int16_t *ind, int flag) noexcept {
    *ind = base::is_float_null(stored_bytes<8>(src)) ? 1 : 0;
    return network_lddbl(src, flag);
}

double lddblnull(const char *src, int16_t *ind) noexcept {
    return network_lddblnull(src, ind, 0);
}

// As network_stfltnull, with all eight bytes of fltnull.
void network_stdblnull(double value, char *dst, int isnull, int flag) noexcept {
    if (isnull != 0) {
        std::memcpy(dst, fltnull, 8);
        return;
    }
    network_stdbl(value, dst, flag);
}

void stdblnull(double value, char *dst, int isnull) noexcept {
    network_stdblnull(value, dst, isnull, 0);
}

// ---- Character classes ------------------------------------------------------

int rldctype(void) noexcept {
    // The ClassLoadStatus from the load is returned as its plain int value.
    return status_number(base::load_classes_once());
}

int rldnlsctype(const char *locale) noexcept {
    return status_number(base::load_classes_for_locale(locale));
}

int ldctypearr(void) noexcept {
    return status_number(base::load_platform_classes());
}

void rld8bitarr(void) noexcept {
    base::load_fixed_high_classes();
}

}  // extern "C"
