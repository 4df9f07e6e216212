// The conventions in force. Until the environment layer fills the record
// from DBMONEY and the client locale, text is read and written with the
// conventions of the default client locale en_US under its default DBMONEY
// "$.": decimal point ".", thousands separator ",", grouping 3, signs "+"
// and "-", front symbol "$".
#include "types/money_conventions.h"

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

}  // namespace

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
