// The C functions of tarnwick/money.h.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/money.h"
#include "tarnwick/tcb.h"
#include "types/money_conventions.h"
#include "types/money_text.h"

namespace types = tarnwick::types;

namespace {

// Codes recorded by set_locale_error through fail_with; the failing call itself returns -1.
constexpr int kLocaleNoMemory = 3;
constexpr int kLocaleConversionFailed = 9;
constexpr int kLocaleOutOfRange = 14;
constexpr int kLocaleBadFormat = 22;
// Widest number field of MONEY text written without a format.
constexpr int kMoneyField = 80;
// Text read without a format is worked on the stack up to this size.
constexpr std::size_t kMoneyStackText = 256;

// True when the n-byte character at p equals s exactly; an empty s never matches, so an empty
// decimal point is never replaced.
bool char_is(const char *p, std::size_t n, std::string_view s) noexcept {
    return !s.empty() && n == s.size() && std::memcmp(p, s.data(), n) == 0;
}

int fail_with(int code) noexcept {
    types::set_locale_error(code);
    return -1;
}

// The locale error code of a DECIMAL conversion failure.
int decimal_failure(int rc) noexcept {
    // Overflow and underflow count as out of range; any other failure counts as a failed
    // conversion.
    return fail_with(rc == TW_E_OVERFLOW || rc == TW_E_UNDERFLOW ? kLocaleOutOfRange
                                                                 : kLocaleConversionFailed);
}

}  // namespace

extern "C" {

// Writes the front money symbol, then the number with each decimal point replaced by the monetary
// one, then the back symbol and a NUL. out has no size limit. Returns where the back symbol
// starts: front "$", points "." to ",", and "12.50" give "$12,50" and 6.
TARNWICK_API int rdecmon(const char *number, char *out) noexcept {
    const NumericConventions &conv = types::number_conventions();
    const tarnwick::glsenv::MoneySettings &symbols = types::money_symbols();
    const std::string_view point = types::decimal_point_of(conv);
    const std::string_view mon_point = types::mon_decimal_point_of(conv);
    std::size_t used = std::strlen(symbols.front);
    std::memcpy(out, symbols.front, used);
    const std::size_t length = std::strlen(number);
    for (std::size_t in = 0; in < length;) {
        // Stepping by whole characters keeps the bytes of a multibyte character from matching the
        // point.
        const std::size_t n = types::char_length(number + in, length - in);
        if (char_is(number + in, n, point)) {
            std::memcpy(out + used, mon_point.data(), mon_point.size());
            used += mon_point.size();
        } else {
            std::memcpy(out + used, number + in, n);
            used += n;
        }
        in += n;
    }
    const std::size_t back = used;
    std::strcpy(out + used, symbols.back);
    return static_cast<int>(back);
}

// Bytes past len or the first NUL are not read; a null text or a non-positive len reads as empty.
TARNWICK_API int rmondec(const char *money, int len, char *out) noexcept {
    const std::size_t n =
        len > 0 && money != nullptr ? ::strnlen(money, static_cast<std::size_t>(len)) : 0;
    const std::size_t room = len > 0 ? static_cast<std::size_t>(len) : 0;
    const NumericConventions &conv = types::number_conventions();
    const tarnwick::glsenv::MoneySettings &symbols = types::money_symbols();
    const std::string_view point = types::decimal_point_of(conv);
    const std::string_view mon_point = types::mon_decimal_point_of(conv);
    const std::string_view mon_sep = types::mon_thousands_sep_of(conv);

    std::size_t in = 0;
    while (in < n && (money[in] == ' ' || money[in] == '\t')) ++in;
    // The front symbol is skipped byte by byte only as far as it matches, so a partial match still
    // consumes those bytes.
    for (const char *f = symbols.front; *f != '\0' && in < n && money[in] == *f; ++f) ++in;
    // The room passed is one byte more than len, and the first byte of the back symbol is handed
    // on as well.
    return types::swap_decimal_point(std::string_view(money + in, n - in), mon_point, point,
                                     mon_sep, out, room + 1, symbols.back[0]);
}

TARNWICK_API int rdecstr(char *text, int max, int keep_fraction) noexcept {
    return types::point_to_local(text, max, keep_fraction != 0);
}

TARNWICK_API int gDecstrtoANSI(const char *text, char *out, int size) noexcept {
    const NumericConventions &conv = types::number_conventions();
    // Turns the local decimal point into "."; a null text reads as empty.
    return types::swap_decimal_point(text != nullptr ? text : "", types::decimal_point_of(conv),
                                     ".", types::thousands_sep_of(conv), out,
                                     size > 0 ? static_cast<std::size_t>(size) : 0);
}

TARNWICK_API int gdecimalpoint(const char *text, const char *from, int from_len, const char *to,
                               int to_len, char *out, int size) noexcept {
    const NumericConventions &conv = types::number_conventions();
    // Non-positive lengths make empty views.
    const std::string_view f(from, from_len > 0 ? static_cast<std::size_t>(from_len) : 0);
    const std::string_view t(to, to_len > 0 ? static_cast<std::size_t>(to_len) : 0);
    return types::swap_decimal_point(text != nullptr ? text : "", f, t,
                                     types::thousands_sep_of(conv), out,
                                     size > 0 ? static_cast<std::size_t>(size) : 0);
}

// Accepts at most one % conversion, with %% as a literal percent; a null format passes. Stepping
// by characters keeps multibyte bytes from counting as '%'.
TARNWICK_API int check_mon_fmt(const char *fmt) noexcept {
    if (fmt == nullptr) return 0;
    const std::size_t length = std::strlen(fmt);
    int conversions = 0;
    for (std::size_t i = 0; i < length;) {
        if (fmt[i] == '%') {
            if (i + 1 < length && fmt[i + 1] == '%') {
                i += 2;
                continue;
            }
            if (++conversions > 1) return -1;
        }
        i += types::char_length(fmt + i, length - i);
    }
    return 0;
}

TARNWICK_API int zdx_gl_format_money(char *out, int size, const decimal_t *d,
                                     const char *fmt) noexcept {
    if (types::ready_client_locale() != 0) return -1;
    if (size < 1) return fail_with(kLocaleOutOfRange);
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    if (fmt != nullptr) {
        if (check_mon_fmt(fmt) != 0) return fail_with(kLocaleBadFormat);
        // A NULL decimal formats as the empty string.
        if (d->sign == -1) {
            out[0] = '\0';
            return 0;
        }
        double value = 0.0;
        // Formatted through a double, so only what a double holds reaches the format.
        if (dectodbl(d, &value) != 0) return fail_with(kLocaleConversionFailed);
        return gl_mbsfmon(loc, out, size, fmt, value) < 0 ? -1 : 0;
    }
    const tarnwick::glsenv::MoneySettings &symbols = types::money_symbols();
    const int front = static_cast<int>(std::strlen(symbols.front));
    const int back = static_cast<int>(std::strlen(symbols.back));
    // Room for the number: the field capped at kMoneyField, less both symbols and a NUL. Size 20,
    // front "$" and no back give 18.
    const int width = (size <= kMoneyField ? size : kMoneyField) - front - back - 1;
    if (width < 1) return fail_with(kLocaleOutOfRange);
    char number[kMoneyField + 1];
    if (dectoasc(d, number, width, genlcscale()) != 0) {
        return fail_with(kLocaleConversionFailed);
    }
    // dectoasc pads the field with trailing spaces; they are trimmed before the symbols are added.
    int length = width;
    while (length > 0 && number[length - 1] == ' ') --length;
    number[length] = '\0';
    // The monetary decimal point may be longer than the decimal point.
    char money[kMoneyField + 3 * kMoneyField + 2 * 29];
    rdecmon(number, money);
    const std::size_t total = std::strlen(money);
    // The result must leave a byte for its NUL within size.
    if (total >= static_cast<std::size_t>(size)) return fail_with(kLocaleOutOfRange);
    std::memcpy(out, money, total + 1);
    return 0;
}

TARNWICK_API int zdx_gl_convert_money(decimal_t *out, const char *text, const char *fmt) noexcept {
    if (types::ready_client_locale() != 0) return -1;
    if (text == nullptr) text = "";
    if (fmt != nullptr) {
        if (check_mon_fmt(fmt) != 0) return fail_with(kLocaleBadFormat);
        double value = 0.0;
        // gl_mbspmon reports success as 1; any other result fails with -1, with no error recorded
        // here.
        if (gl_mbspmon(zdx_get_gl_locale_thread(), text, fmt, &value) != 1) return -1;
        const int rc = deccvdbl(value, out);
        return rc == 0 ? 0 : decimal_failure(rc);
    }
    const std::size_t length = std::strlen(text);
    char stack_work[kMoneyStackText];
    std::unique_ptr<char[]> heap_work;
    char *work = stack_work;
    // The heap is used only when the text and its NUL exceed the 256-byte stack buffer.
    if (length + 1 > sizeof stack_work) {
        heap_work.reset(new (std::nothrow) char[length + 1]);
        if (!heap_work) return fail_with(kLocaleNoMemory);
        work = heap_work.get();
    }
    // Lengths past INT32_MAX are clamped to fit rmondec's int length.
    const int len = length > INT32_MAX ? INT32_MAX : static_cast<int>(length);
    // work has room for the whole text and its NUL.
    if (rmondec(text, len, work) != 0) return fail_with(kLocaleConversionFailed);
    const int rc = deccvasc(work, static_cast<int>(std::strlen(work)), out);
    return rc == 0 ? 0 : decimal_failure(rc);
}

}  // extern "C"
