// The GLS environment: the client and database locales bound to the locale
// engine, the converters between their code sets, the settled date format
// and copies of the locale-related configuration variables.
#pragma once

#include <cstdint>
#include <string_view>

#include "tarnwick/tcb.h"

struct gl_conv;
struct NumericConventions;  // the numeric conventions record of the money family

namespace tarnwick::glsenv {

// The fifteen variables an environment keeps copies of, in their order. The
// defaulted bit of variable v is 1 << v.
enum GlsVar : int {
    kClientLocale,
    kDbLocale,
    kDbnls,
    kDblang,
    kLang,
    kLcCtype,
    kLcCollate,
    kLcNumeric,
    kLcMonetary,
    kLcTime,
    kDbtime,
    kDbmoney,
    kDbdate,
    kGlDate,
    kGlDatetime,
    kGlsVarCount
};
inline constexpr const char *kGlsVarNames[kGlsVarCount] = {
    "CLIENT_LOCALE", "DB_LOCALE",  "DBNLS",      "DBLANG",      "LANG",
    "LC_CTYPE",      "LC_COLLATE", "LC_NUMERIC", "LC_MONETARY", "LC_TIME",
    "DBTIME",        "DBMONEY",    "DBDATE",     "GL_DATE",     "GL_DATETIME"};
constexpr int defaulted_bit(GlsVar v) {
    return 1 << v;
}

inline constexpr int kRoleClient = 1;
inline constexpr int kCategoryCount = 6;  // CTYPE, COLLATE, NUMERIC, MONETARY, TIME, MESSAGES

// Members in their documented order.
struct GlsSettings {
    int role;
    gl_locale *client_locale;
    gl_locale *saved_locale;
    gl_locale *db_locale;  // the client locale when no conversion is needed
    gl_conv *client_to_db;
    gl_conv *db_to_client;
    gl_conv *output_conv;  // library text to the platform's code set
    gl_conv *input_conv;   // platform text to the library's code set
    gl_conv *saved_conv[2];
    uint16_t initialised_roles;  // mask of roles (1 << role)
    int init_in_progress;
    char *date_format;
    int date_format_set;
    int date_order[3];  // 1 day, 2 month, 3 year
    int era_kind;
    int dbdate_style;
    char **month_names;
    char **month_abbrevs;
    char **era_names;
    char **era_abbrevs;
    int gregorian;
    int dbnls_mode;
    int explicit_flags;  // 1: the client locale was given explicitly
    char category_names[kCategoryCount][37];
    int category_kinds[kCategoryCount];
    NumericConventions *conventions;
    int defaulted;             // defaulted_bit() of each copy filled by a default
    char *vars[kGlsVarCount];  // owned copies
};

}  // namespace tarnwick::glsenv

struct gls_env_t {
    gl_locale *locale;  // the current (client) locale object
    tarnwick::glsenv::GlsSettings *settings;
    gls_env_t *next;  // the list of created environments
};

namespace tarnwick::glsenv {

// Code-set conversion of configuration values for the environment layer.
// Each answers null when the current environment has no such converter or the
// conversion fails; otherwise a new NUL-terminated text the caller frees.
char *convert_input(std::string_view text) noexcept;
char *convert_client_to_db(std::string_view text) noexcept;
bool has_input_converter() noexcept;
bool has_client_to_db_converter() noexcept;

}  // namespace tarnwick::glsenv
