// The numeric and monetary conventions of an environment: the record filled
// from the client locale's conventions, then adjusted by DBMONEY ("$." in an
// en_US locale when DBMONEY is unset), and the MONEY front and back symbols.
//
// The record is set up once per environment (money state 0 -> 1 or 2) under
// env_mutex and published by the state's release store, so readers that see
// a non-zero state read a complete record without the lock.
#include "glsenv/conventions.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/glsenv.h"

namespace tarnwick::glsenv {
namespace {

constexpr std::size_t kSymbolMax = 28;  // bytes of a front or back symbol
constexpr std::size_t kCurrencyMax = 64;
constexpr int kScaleMax = 32;
constexpr const char *kEnglishDbmoney = "$.";

// Bytes of the first character of text under loc's character rules; 0 for
// the empty text and for an invalid character.
int first_char_length(gl_locale *loc, const char *text) noexcept {
    if (text == nullptr || text[0] == '\0') return 0;
    const int n = static_cast<int>(::strnlen(text, 4));
    const int len = _zdx_gl_full_mblen(loc, text, n);
    return len > 0 ? len : 0;
}

// Stores the first character of text (nothing for an invalid one).
void store_char(char (&field)[5], int &len, gl_locale *loc, const char *text) noexcept {
    len = first_char_length(loc, text);
    if (len > 0) std::memcpy(field, text, static_cast<std::size_t>(len));
    field[len] = '\0';
}

void store_text(char (&field)[5], int &len, const char *text) noexcept {
    const std::size_t n = std::strlen(text);
    std::memcpy(field, text, n + 1);
    len = static_cast<int>(n);
}

void store_grouping(signed char (&field)[4], const char *grouping) noexcept {
    std::size_t n = 0;
    while (grouping != nullptr && n < 3 && grouping[n] != '\0') {
        field[n] = static_cast<signed char>(grouping[n]);
        ++n;
    }
    field[n] = 0;
}

void store_symbol(char (&field)[65], const char *text) noexcept {
    std::size_t n = text != nullptr ? ::strnlen(text, kCurrencyMax) : 0;
    if (n > 0) std::memcpy(field, text, n);
    field[n] = '\0';
}

const char *or_empty(const char *text) noexcept {
    return text != nullptr ? text : "";
}

void copy_locale_conventions(NumericConventions &c, gl_locale *loc, const gl_lconv_t &l) noexcept {
    store_char(c.decimal_point, c.decimal_point_len, loc, l.decimal_point);
    store_char(c.thousands_sep, c.thousands_sep_len, loc, l.thousands_sep);
    store_char(c.positive_sign, c.positive_sign_len, loc, l.positive_sign);
    store_char(c.negative_sign, c.negative_sign_len, loc, l.negative_sign);
    store_char(c.decimal_point_copy, c.decimal_point_copy_len, loc, l.decimal_point);
    // Both groupings follow the money grouping.
    store_grouping(c.grouping, l.mon_grouping);
    store_grouping(c.mon_grouping, l.mon_grouping);
    store_symbol(c.int_curr_symbol, l.int_curr_symbol);
    store_symbol(c.currency_symbol, l.currency_symbol);
    const char *mon_point = or_empty(l.mon_decimal_point);
    store_char(c.mon_decimal_point, c.mon_decimal_point_len, loc,
               mon_point[0] != '\0' ? mon_point : l.decimal_point);
    const char *mon_sep = or_empty(l.mon_thousands_sep);
    store_char(c.mon_thousands_sep, c.mon_thousands_sep_len, loc,
               mon_sep[0] != '\0' ? mon_sep : l.thousands_sep);
    c.int_frac_digits = l.int_frac_digits;
    c.frac_digits = l.frac_digits;
    c.p_cs_precedes = l.p_cs_precedes;
    c.p_sep_by_space = l.p_sep_by_space;
    c.n_cs_precedes = l.n_cs_precedes;
    c.n_sep_by_space = l.n_sep_by_space;
    c.p_sign_posn = l.p_sign_posn;
    c.n_sign_posn = l.n_sign_posn;
}

void fill_builtin(NumericConventions &c) noexcept {
    store_text(c.decimal_point, c.decimal_point_len, ".");
    c.decimal_point_width = 1;
    store_text(c.decimal_point_copy, c.decimal_point_copy_len, ".");
    store_text(c.mon_decimal_point, c.mon_decimal_point_len, ".");
    c.mon_decimal_point_width = 1;
    store_grouping(c.grouping, "\3");
    store_grouping(c.mon_grouping, "\3");
    store_text(c.positive_sign, c.positive_sign_len, "+");
    store_text(c.negative_sign, c.negative_sign_len, "-");
    c.int_frac_digits = c.frac_digits = 0;
    c.p_sep_by_space = c.n_cs_precedes = c.n_sep_by_space = 0;
    c.p_sign_posn = c.n_sign_posn = 0;
}

gl_locale *client_locale_of(const gls_env_t &env) noexcept {
    const GlsSettings *s = env.settings;
    if (s != nullptr && s->client_locale != nullptr) return s->client_locale;
    return env.locale;
}

// The conventions of loc, or of the built-in default locale.
const gl_lconv_t &lconv_of(gl_locale *loc) noexcept {
    return (loc != nullptr ? loc : gl_get_default_locale())->conventions;
}

// Reads a DBMONEY symbol into out: whole characters within kSymbolMax bytes.
// A front symbol ends at the first "." or ",", and its digits are written as
// "*"; a back symbol runs to the end, digits left out. full is set when a
// character no longer fitted. The position where reading stopped.
const char *read_symbol(gl_locale *loc, const char *text, char (&out)[kSymbolMax + 1], bool front,
                        bool &full) noexcept {
    std::size_t used = 0;
    full = false;
    const char *p = text;
    while (*p != '\0' && !(front && (*p == '.' || *p == ','))) {
        int len = first_char_length(loc, p);
        if (len == 0) len = 1;  // an invalid byte is taken alone
        if (*p >= '0' && *p <= '9') {
            ++p;
            if (!front) continue;
            if (used + 1 > kSymbolMax) {
                full = true;
                --p;
                break;
            }
            out[used++] = '*';
            continue;
        }
        if (used + static_cast<std::size_t>(len) > kSymbolMax) {
            full = true;
            break;
        }
        std::memcpy(out + used, p, static_cast<std::size_t>(len));
        used += static_cast<std::size_t>(len);
        p += len;
    }
    out[used] = '\0';
    return p;
}

// Cuts text to whole characters within kSymbolMax bytes into out.
void cut_symbol(gl_locale *loc, const char *text, char (&out)[kSymbolMax + 1]) noexcept {
    std::size_t used = 0;
    for (const char *p = text; *p != '\0';) {
        int len = first_char_length(loc, p);
        if (len == 0) len = 1;
        if (used + static_cast<std::size_t>(len) > kSymbolMax) break;
        std::memcpy(out + used, p, static_cast<std::size_t>(len));
        used += static_cast<std::size_t>(len);
        p += len;
    }
    out[used] = '\0';
}

// The checks that close either set-up.
void settle_characters(NumericConventions &c, gl_locale *loc) noexcept {
    if (c.decimal_point_len == 0) {
        store_text(c.decimal_point, c.decimal_point_len, ".");
        c.decimal_point_width = 1;
    } else {
        const int w = gl_mbwidth(loc, c.decimal_point);
        c.decimal_point_width = w > 0 ? w : 1;
    }
    if (c.mon_decimal_point_len == 0) {
        store_text(c.mon_decimal_point, c.mon_decimal_point_len, ".");
        c.mon_decimal_point_width = 1;
    } else {
        const int w = gl_mbwidth(loc, c.mon_decimal_point);
        c.mon_decimal_point_width = w > 0 ? w : 1;
    }
    if (first_char_length(loc, c.thousands_sep) == 0)
        store_text(c.thousands_sep, c.thousands_sep_len, "");
    if (first_char_length(loc, c.mon_thousands_sep) == 0) {
        store_text(c.mon_thousands_sep, c.mon_thousands_sep_len, "");
    }
    if (first_char_length(loc, c.decimal_point_copy) == 0) {
        store_text(c.decimal_point_copy, c.decimal_point_copy_len, "");
    }
    if (first_char_length(loc, c.positive_sign) == 0) {
        store_text(c.positive_sign, c.positive_sign_len, "+");
    }
    if (first_char_length(loc, c.negative_sign) == 0) {
        store_text(c.negative_sign, c.negative_sign_len, "-");
    }
}

// The client locale's name in its long form, as the environment keeps it.
const char *client_name(const GlsSettings &s) noexcept {
    const char *copy = load_copy(s, kClientLocale);
    return copy != nullptr ? copy : s.category_names[0];
}

int money_state(const GlsSettings &s) noexcept {
    return std::atomic_ref<int>(const_cast<GlsSettings &>(s).money.state)
        .load(std::memory_order_acquire);
}

constexpr MoneySettings kNoMoneySettings{};

// The current environment with its money set up; null when it cannot be
// initialised.
GlsSettings *ready_settings() noexcept {
    if (chkglsinit() != 0) return nullptr;
    GlsSettings &s = current_settings();
    if (money_state(s) == kMoneyUnset) rmoninit();
    return money_state(s) == kMoneyUnset ? nullptr : &s;
}

}  // namespace

void parse_dbmoney(NumericConventions &c, MoneySettings &m, gl_locale *loc,
                   const char *value) noexcept {
    bool full = false;
    const char *p = read_symbol(loc, value, m.front, true, full);
    // The separator: the "." or "," that ended the front symbol, or the
    // character after a full one.
    char separator[5] = {};
    int separator_len = 0;
    if (*p != '\0') {
        separator_len = first_char_length(loc, p);
        if (separator_len == 0) separator_len = 1;
        std::memcpy(separator, p, static_cast<std::size_t>(separator_len));
        p += separator_len;
    }
    read_symbol(loc, p, m.back, false, full);
    std::memcpy(c.decimal_point, separator, sizeof separator);
    c.decimal_point_len = separator_len;
    std::memcpy(c.mon_decimal_point, separator, sizeof separator);
    c.mon_decimal_point_len = separator_len;
    c.p_cs_precedes = m.front[0] != '\0' ? 1 : 0;
    if (m.back[0] != '\0') {
        store_symbol(c.currency_symbol, m.back);
    } else if (m.front[0] != '\0') {
        store_symbol(c.currency_symbol, m.front);
    }
    const char *thousands = std::strcmp(c.decimal_point, ",") == 0 ? "." : ",";
    store_text(c.thousands_sep, c.thousands_sep_len, thousands);
    store_text(c.mon_thousands_sep, c.mon_thousands_sep_len, thousands);
}

void setup_money(gls_env_t &env) noexcept {
    if (env.settings == nullptr || env.settings->conventions == nullptr) return;
    GlsSettings &s = *env.settings;
    if (money_state(s) != kMoneyUnset) return;
    NumericConventions &c = *s.conventions;
    MoneySettings &m = s.money;
    gl_locale *loc = client_locale_of(env);
    const char *value = setting_value(s, kDbmoney);
    if (value == nullptr && std::strncmp(client_name(s), "en_US", 5) == 0) value = kEnglishDbmoney;
    copy_locale_conventions(c, loc, lconv_of(loc));
    m.front[0] = '\0';
    m.back[0] = '\0';
    int state = kMoneyFromLocale;
    if (value != nullptr) {
        // A copy that cannot be made is only a missing record of the value.
        char *copy = ::strdup(value);
        std::free(m.dbmoney);
        m.dbmoney = copy;
        parse_dbmoney(c, m, loc, value);
        state = kMoneyFromDbmoney;
    } else {
        cut_symbol(loc, c.currency_symbol, c.p_cs_precedes > 0 ? m.front : m.back);
    }
    settle_characters(c, loc);
    std::atomic_ref<int>(m.state).store(state, std::memory_order_release);
}

const NumericConventions &conventions() noexcept {
    const GlsSettings *s = ready_settings();
    if (s != nullptr) return *s->conventions;
    // The environment cannot be initialised: the built-in values answer.
    static const NumericConventions builtin = [] {
        NumericConventions c{};
        fill_builtin(c);
        return c;
    }();
    return builtin;
}

const MoneySettings &money_settings() noexcept {
    const GlsSettings *s = ready_settings();
    return s != nullptr ? s->money : kNoMoneySettings;
}

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

TARNWICK_API void rmoninit(void) noexcept {
    if (chkglsinit() != 0) return;
    if (money_state(current_settings()) != kMoneyUnset) return;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    setup_money(*CheckGlsEnv());
}

TARNWICK_API void getdbmoney(void) noexcept {
    rmoninit();
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    gls_env_t &env = *CheckGlsEnv();
    if (env.settings == nullptr || env.settings->conventions == nullptr) return;
    gl_locale *loc = client_locale_of(env);
    copy_locale_conventions(*env.settings->conventions, loc, lconv_of(loc));
}

TARNWICK_API void init_local_lconv(const gl_lconv_t *lconv) noexcept {
    if (lconv == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    gls_env_t &env = *CheckGlsEnv();
    if (env.settings == nullptr || env.settings->conventions == nullptr) return;
    copy_locale_conventions(*env.settings->conventions, client_locale_of(env), *lconv);
}

TARNWICK_API void init_dflt_lconv(void) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    GlsSettings &s = current_settings();
    if (s.conventions != nullptr) fill_builtin(*s.conventions);
}

TARNWICK_API int genlcscale(void) noexcept {
    const int digits = conventions().frac_digits;
    // An unset count (the C library's CHAR_MAX) is taken as the largest.
    return digits < 0 || digits > kScaleMax ? kScaleMax : digits;
}

TARNWICK_API int rfrontlen(void) noexcept {
    return static_cast<int>(std::strlen(money_settings().front));
}

TARNWICK_API int rbacklen(void) noexcept {
    return static_cast<int>(std::strlen(money_settings().back));
}

}  // extern "C"
