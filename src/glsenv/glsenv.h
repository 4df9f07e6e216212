// The GLS environment: the client and database locales bound to the locale
// engine, the converters between their code sets, the settled date format
// and copies of the locale-related configuration variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "glsenv/conventions.h"
#include "tarnwick/env.h"
#include "tarnwick/tcb.h"

struct gl_conv;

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
// Rows of the fifteen variables in the defaults table, by GlsVar.
inline constexpr int kGlsVarIndexes[kGlsVarCount] = {
    TW_IDX_CLIENT_LOCALE, TW_IDX_DB_LOCALE, TW_IDX_DBNLS,      TW_IDX_DBLANG,
    TW_IDX_LANG,          TW_IDX_LC_CTYPE,  TW_IDX_LC_COLLATE, TW_IDX_LC_NUMERIC,
    TW_IDX_LC_MONETARY,   TW_IDX_LC_TIME,   TW_IDX_DBTIME,     TW_IDX_DBMONEY,
    TW_IDX_DBDATE,        TW_IDX_GL_DATE,   TW_IDX_GL_DATETIME};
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
    char *date_format;  // owned; null until settled
    int date_format_set;
    int date_order[3];  // 1 day, 2 month, 3 year; 0 for a slot DBDATE left empty
    int era_kind;
    int dbdate_style;  // 1: read field by field in date_order; 0: through date_format
    // Lower-cased names in order, each list null-terminated (one allocation
    // per list); null when the locale has none.
    char **month_names;
    char **month_abbrevs;
    char **era_names;    // the eras' names (%EC)
    char **era_abbrevs;  // the eras' second names (%Eg)
    int gregorian;
    int dbnls_mode;
    int explicit_flags;  // 1: the client locale was given explicitly
    char category_names[kCategoryCount][37];
    int category_kinds[kCategoryCount];
    NumericConventions *conventions;
    int defaulted;             // defaulted_bit() of each copy filled by a default
    char *vars[kGlsVarCount];  // owned copies
    MoneySettings money;       // beside the conventions record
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

// Converts text with cv into a new NUL-terminated text (the caller frees it);
// null when the conversion fails or memory runs out. cv must not be null.
char *convert_text(gl_conv *cv, std::string_view text) noexcept;

// A file name for the platform: converted with the current environment's
// output converter into buf (size bytes, terminated) when there is one.
enum class NameConversion { kUnchanged, kConverted, kFailed };
NameConversion convert_output_name(const char *name, char *buf, std::size_t size) noexcept;

// ---- Shared by the environment's files ----

// Serialises initialisation, release and the money set-up of environments
// and changes to the environment list. Recursive: initialising reads
// variables, and the first read of a thread comes back to chkglsinit.
std::recursive_mutex &env_mutex() noexcept;

// The settings of the current environment (the default's when none is set).
GlsSettings &current_settings() noexcept;

// A variable as an environment sees it: its own copy unless a default filled
// it, else the process environment and the configuration files (never the
// GLS copies of the current environment). Null when unset or empty.
const char *setting_value(const GlsSettings &s, GlsVar v) noexcept;
// Replaces the copy of v with a copy of value (null: none), marking it as
// defaulted or not. False when memory runs out (the old copy stays).
[[nodiscard]] bool keep_copy(GlsSettings &s, GlsVar v, const char *value, bool defaulted) noexcept;
// Reads a copy published for lock-free readers.
char *load_copy(const GlsSettings &s, GlsVar v) noexcept;
// Releases every copy and clears the defaulted flags.
void clear_copies(GlsSettings &s) noexcept;

// Registers the client's external functions with the locale engine (slots 0
// to 17); once per process.
void register_callbacks() noexcept;

// Releases what an environment loaded (locales, converters, date settings,
// name caches, the money state) and clears its initialised roles; the
// registry cache is left to the caller.
void release_loaded(gls_env_t &env) noexcept;
// The client locale must keep ASCII letters as single bytes: in a multibyte
// locale the character after the first of "ABCDE" is "B".
bool keeps_ascii(gl_locale *loc) noexcept;
// The thread's comparison scratch area (in its operating-system block) with
// room for size bytes, grown in steps of 128; null when it cannot grow.
char *scratch_area(std::size_t size) noexcept;
// Releases the date format and the name caches of s.
void clear_date_settings(GlsSettings &s) noexcept;
// The DBMONEY part of rmoninit: front symbol, separator and back symbol of
// value (characters by loc's rules) into m and c, over the conventions
// already copied from the locale.
void parse_dbmoney(NumericConventions &c, MoneySettings &m, gl_locale *loc,
                   const char *value) noexcept;
// rmoninit on the settings of env; caller holds env_mutex.
void setup_money(gls_env_t &env) noexcept;

}  // namespace tarnwick::glsenv
