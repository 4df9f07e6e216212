// The conventions in force: those of the current GLS environment, from
// DBMONEY or the client locale (the built-in ones when it cannot be set up).
#include "types/money_conventions.h"

#include "gls/mb.h"
#include "gls/util.h"
#include "tarnwick/errors.h"
#include "tarnwick/tcb.h"

namespace tarnwick::types {
namespace {

// A negative length is clamped to 0, so a record whose length field is below zero gives an empty
// view instead of a size_t wrap-around to a huge size.
std::string_view view(const char *text, int len) noexcept {
    return {text, static_cast<std::size_t>(len > 0 ? len : 0)};
}

}  // namespace

const NumericConventions &number_conventions() noexcept {
    return glsenv::conventions();
}

const glsenv::MoneySettings &money_symbols() noexcept {
    return glsenv::money_settings();
}

// An empty decimal point falls back to "."; the thousands separator below has no fallback and may
// be empty, which swap_decimal_point takes as "drop nothing".
std::string_view decimal_point_of(const NumericConventions &conv) noexcept {
    return conv.decimal_point_len > 0 ? view(conv.decimal_point, conv.decimal_point_len)
                                      : std::string_view(".");
}
std::string_view thousands_sep_of(const NumericConventions &conv) noexcept {
    return view(conv.thousands_sep, conv.thousands_sep_len);
}
// The monetary point falls back to the numeric one, and through it to ".", so this result is never
// empty.
std::string_view mon_decimal_point_of(const NumericConventions &conv) noexcept {
    return conv.mon_decimal_point_len > 0 ? view(conv.mon_decimal_point, conv.mon_decimal_point_len)
                                          : decimal_point_of(conv);
}
std::string_view mon_thousands_sep_of(const NumericConventions &conv) noexcept {
    return view(conv.mon_thousands_sep, conv.mon_thousands_sep_len);
}

std::size_t char_length(const char *p, std::size_t remaining) noexcept {
    if (remaining == 0) return 0;
    // A byte below 0x80 is always one character here, so the thread locale is looked up only for
    // high bytes.
    if (static_cast<unsigned char>(*p) < 0x80) return 1;
    const gl_locale &loc = gls::mb::locale_of(zdx_get_gl_locale_thread());
    gl_wchar_t wc = 0;
    const int n =
        gls::mb::read_char(loc, reinterpret_cast<const unsigned char *>(p), remaining, wc);
    // A result of 0 or below, from a bad or cut-off sequence, counts as one byte.
    return n > 0 ? static_cast<std::size_t>(n) : 1;
}

int ready_client_locale() noexcept {
    if (chkglsinit() == 0) return 0;
    const int recorded = get_glserror();
    // A recorded error of 0 or above is replaced by TW_E_NOLOCALE, so a failed initialisation
    // never returns 0.
    return recorded < 0 ? recorded : TW_E_NOLOCALE;
}

void set_locale_error(int code) noexcept {
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    // Without a thread locale object the code is not stored anywhere.
    if (loc != nullptr) gls::set_error(loc, code);
}

}  // namespace tarnwick::types
