// The legacy NLS settings (Qel_DBVars) of DBNLS mode, and _os_clr_env, which
// writes the legacy defaults into the process environment.
//
// Qel_DBVars and the static texts of _os_clr_env are process-wide and
// unguarded: they are set up before threads share the library.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/env.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/primitives.h"

extern "C" {
env_dbvars_t Qel_DBVars = {};
}

namespace tarnwick::os {
namespace {

// Copies value into a field of capacity bytes, cut to capacity - 1 bytes; no
// value stores the empty text.
template <std::size_t N>
void store_field(char (&field)[N], const char *value) noexcept {
    std::size_t len = value != nullptr ? std::strlen(value) : 0;
    if (len > N - 1) len = N - 1;
    if (len > 0) std::memmove(field, value, len);
    field[len] = '\0';
}

// True when value, cut as store_field cuts it, equals the field.
template <std::size_t N>
bool field_equals(const char (&field)[N], const char *value) noexcept {
    if (value == nullptr) value = "";
    return std::strncmp(field, value, N - 1) == 0;
}

// The collation set-up for LC_COLLATE: the platform's collation of DBNLS
// mode (nothing outside that mode).
int setup_collation(const char *value) noexcept {
    return _osetcollate(value);
}

}  // namespace

int set_lang_field(const char *category, const char *value) noexcept {
    if (category == nullptr) return 0;
    if (std::strcmp(category, "LC_COLLATE") == 0) {
        int rc = setup_collation(value);
        if (rc == 0) store_field(Qel_DBVars.lc_collate, value);
        return rc;
    }
    if (std::strcmp(category, "LC_CTYPE") == 0) {
        store_field(Qel_DBVars.lc_ctype, value);
        return rldnlsctype(Qel_DBVars.lc_ctype);
    }
    if (std::strcmp(category, "DBNLS") == 0) store_field(Qel_DBVars.dbnls, value);
    return 0;
}

int reset_lang_fields(int check) noexcept {
    const char *dbnls = lookup("DBNLS", TW_IDX_DBNLS);
    store_field(Qel_DBVars.dbnls, dbnls != nullptr ? dbnls : "0");

    const char *ctype = lookup("LC_CTYPE", TW_IDX_LC_CTYPE);
    if (check == 0) {
        store_field(Qel_DBVars.lc_ctype, ctype);
    } else if (!field_equals(Qel_DBVars.lc_ctype, ctype)) {
        store_field(Qel_DBVars.lc_ctype, ctype);
        int rc = rldnlsctype(Qel_DBVars.lc_ctype);
        if (rc != 0) return rc;
    }

    const char *collate = lookup("LC_COLLATE", TW_IDX_LC_COLLATE);
    if (check == 0) {
        store_field(Qel_DBVars.lc_collate, collate);
    } else if (!field_equals(Qel_DBVars.lc_collate, collate)) {
        store_field(Qel_DBVars.lc_collate, collate);
        int rc = setup_collation(Qel_DBVars.lc_collate);
        if (rc != 0) return rc;
    }
    return 0;
}

char *lang_field(const char *category) noexcept {
    if (category == nullptr) return nullptr;
    if (std::strcmp(category, "LC_COLLATE") == 0) return Qel_DBVars.lc_collate;
    if (std::strcmp(category, "LC_CTYPE") == 0) return Qel_DBVars.lc_ctype;
    if (std::strcmp(category, "DBNLS") == 0) return Qel_DBVars.dbnls;
    return nullptr;
}

void clear_process_env() noexcept {
    // putenv keeps these texts as the environment entries, so they are static.
    static char dbnls[] = "DBNLS=0";
    static char dbmoney[16];
    static char dbdate[16];
    static char dbpath[] = "DBPATH=.";
    ::putenv(dbnls);
    std::snprintf(dbmoney, sizeof dbmoney, "%s%s", "DBMONEY=", "$.");
    ::putenv(dbmoney);
    std::snprintf(dbdate, sizeof dbdate, "%s%s", "DBDATE=", "MDY4/");
    ::putenv(dbdate);
    ::putenv(dbpath);
}

}  // namespace tarnwick::os
