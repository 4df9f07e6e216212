// The numeric and monetary conventions every text conversion of numbers uses:
// one record per GLS environment, filled from DBMONEY or from the client
// locale, plus the MONEY front and back symbols beside it.
#pragma once

#include <cstdint>

// Members in their documented order. Texts are NUL-terminated; a separator or
// sign holds one character of up to four bytes.
struct NumericConventions {
    char decimal_point[5];
    int decimal_point_len;
    int decimal_point_width;
    char thousands_sep[5];
    int thousands_sep_len;
    signed char grouping[4];  // up to three group sizes, then 0
    char int_curr_symbol[65];
    char currency_symbol[65];
    char mon_decimal_point[5];
    int mon_decimal_point_len;
    int mon_decimal_point_width;
    char mon_thousands_sep[5];
    int mon_thousands_sep_len;
    signed char mon_grouping[4];
    char positive_sign[5];
    int positive_sign_len;
    char negative_sign[5];
    int negative_sign_len;
    signed char int_frac_digits;
    signed char frac_digits;
    signed char p_cs_precedes;
    signed char p_sep_by_space;
    signed char n_cs_precedes;
    signed char n_sep_by_space;
    signed char p_sign_posn;
    signed char n_sign_posn;
    char decimal_point_copy[5];
    int decimal_point_copy_len;
};

namespace tarnwick::glsenv {

// Money state of an environment.
enum MoneyState : int {
    kMoneyUnset = 0,
    kMoneyFromDbmoney = 1,  // DBMONEY or its default
    kMoneyFromLocale = 2,
};

// Kept beside the conventions record in each environment.
struct MoneySettings {
    char front[29];  // written before a MONEY value
    char back[29];   // written after a MONEY value
    char *dbmoney;   // private copy of the DBMONEY value last used
    int state;       // MoneyState
};

// The current environment's conventions and money symbols, set up (rmoninit)
// on first use. Never null: when the environment cannot be initialised the
// built-in conventions (init_dflt_lconv) answer.
const NumericConventions &conventions() noexcept;
const MoneySettings &money_settings() noexcept;

}  // namespace tarnwick::glsenv
