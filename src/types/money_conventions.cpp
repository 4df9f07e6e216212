// The conventions in force. Until the environment layer fills the record
// from DBMONEY and the client locale, text is read and written with the
// conventions of the default client locale en_US under its default DBMONEY
// "$.": decimal point ".", thousands separator ",", grouping 3, signs "+"
// and "-", front symbol "$".
#include "types/money_conventions.h"

#include "gls/mb.h"
#include "gls/util.h"
#include "tarnwick/errors.h"
#include "tarnwick/tcb.h"

namespace tarnwick::types {
namespace {

constexpr NumericConventions make_builtin() noexcept {
    NumericConventions c{};
    c.decimal_point[0] = '.';
    c.decimal_point_len = 1;
    c.decimal_point_width = 1;
    c.thousands_sep[0] = ',';
    c.thousands_sep_len = 1;
    c.grouping[0] = 3;
    c.mon_decimal_point[0] = '.';
    c.mon_decimal_point_len = 1;
    c.mon_decimal_point_width = 1;
    c.mon_thousands_sep[0] = ',';
    c.mon_thousands_sep_len = 1;
    c.mon_grouping[0] = 3;
    c.positive_sign[0] = '+';
    c.positive_sign_len = 1;
    c.negative_sign[0] = '-';
    c.negative_sign_len = 1;
    c.decimal_point_copy[0] = '.';
    c.decimal_point_copy_len = 1;
    return c;
}

constexpr NumericConventions kBuiltin = make_builtin();
constinit glsenv::MoneySettings builtin_symbols = {"$", "", nullptr, glsenv::kMoneyFromDbmoney};

std::string_view view(const char *text, int len) noexcept {
    return {text, static_cast<std::size_t>(len > 0 ? len : 0)};
}

}  // namespace

const glsenv::MoneySettings &money_symbols() noexcept {
    return builtin_symbols;
}

std::string_view decimal_point_of(const NumericConventions &conv) noexcept {
    return conv.decimal_point_len > 0 ? view(conv.decimal_point, conv.decimal_point_len)
                                      : std::string_view(".");
}
std::string_view thousands_sep_of(const NumericConventions &conv) noexcept {
    return view(conv.thousands_sep, conv.thousands_sep_len);
}
std::string_view mon_decimal_point_of(const NumericConventions &conv) noexcept {
    return conv.mon_decimal_point_len > 0
               ? view(conv.mon_decimal_point, conv.mon_decimal_point_len)
               : decimal_point_of(conv);
}
std::string_view mon_thousands_sep_of(const NumericConventions &conv) noexcept {
    return view(conv.mon_thousands_sep, conv.mon_thousands_sep_len);
}

std::size_t char_length(const char *p, std::size_t remaining) noexcept {
    if (remaining == 0) return 0;
    if (static_cast<unsigned char>(*p) < 0x80) return 1;
    const gl_locale &loc = gls::mb::locale_of(zdx_get_gl_locale_thread());
    gl_wchar_t wc = 0;
    const int n = gls::mb::read_char(loc, reinterpret_cast<const unsigned char *>(p), remaining, wc);
    return n > 0 ? static_cast<std::size_t>(n) : 1;
}

const NumericConventions &number_conventions() noexcept {
    return kBuiltin;
}

int ready_client_locale() noexcept {
    if (chkglsinit() == 0) return 0;
    const int recorded = get_glserror();
    return recorded < 0 ? recorded : TW_E_NOLOCALE;
}

void set_locale_error(int code) noexcept {
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    if (loc != nullptr) gls::set_error(loc, code);
}

}  // namespace tarnwick::types
