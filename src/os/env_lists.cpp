// The lists of variables a connection sends to the server: the connection
// list (DBPATH, Qel_MVarList and the locale variables) and the session list
// (Qel_SVarList). Names point at the constant lists; values are owned copies
// in the database's code set when the GLS environment converts.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "glsenv/glsenv.h"
#include "os/env.h"

namespace tarnwick::os {
namespace {

constexpr int kConnectSlots = 32;  // DBPATH, 24 listed variables, 7 locale variables
constexpr int kSessionSlots = 63;  // the 62 entries of the session list, and a spare
static_assert(1 + std::size(Qel_MVarList) + std::size(Qel_LVarList) <= kConnectSlots);
static_assert(std::size(Qel_SVarList) < kSessionSlots);

const char kDbpathName[] = "DBPATH";

// A copy of value for the server: converted from the client's to the
// database's code set when there is a converter (the raw text when that
// conversion fails), else unchanged. Null when memory runs out.
char *copy_for_server(const char *value) noexcept {
    if (glsenv::has_client_to_db_converter()) {
        if (char *converted = glsenv::convert_client_to_db(value)) return converted;
    }
    std::size_t n = std::strlen(value) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, value, n);
    return copy;
}

bool open_list(env_varlist_t *list, int slots) noexcept {
    list->count = 0;
    list->names = static_cast<const char **>(
        std::calloc(static_cast<std::size_t>(slots), sizeof(const char *)));
    list->values =
        static_cast<char **>(std::calloc(static_cast<std::size_t>(slots), sizeof(char *)));
    if (list->names != nullptr && list->values != nullptr) return true;
    free_var_list(list);
    return false;
}

bool is_dbnls_mode() noexcept {
    const char *v = lookup("DBNLS", TW_IDX_DBNLS);
    return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "2") == 0);
}

// Every GLS environment of this library is initialised for the client role;
// one that says otherwise sends no locale variables.
bool is_client_role() noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env == nullptr || env->settings == nullptr || env->settings->role == 0 ||
           env->settings->role == glsenv::kRoleClient;
}

}  // namespace

int append_listed(const char **names, char **values, const char *const *list, int listlen,
                  int *count) noexcept {
    if (names == nullptr || values == nullptr || list == nullptr || count == nullptr) return -1;
    for (int i = 0; i < listlen; ++i) {
        if (list[i] == nullptr) continue;
        const char *value = lookup(list[i], -1);
        if (value == nullptr) continue;
        char *copy = copy_for_server(value);
        if (copy == nullptr) return -1;
        names[*count] = list[i];
        values[*count] = copy;
        ++*count;
    }
    return 0;
}

int append_locale_var(const char **names, char **values, int *count, const char *value,
                      int position) noexcept {
    if (names == nullptr || values == nullptr || count == nullptr) return -1;
    if (position < 0 || position >= static_cast<int>(std::size(Qel_LVarList))) return -1;
    if (value == nullptr) return 0;
    char *copy = copy_for_server(value);
    if (copy == nullptr) return -1;
    names[*count] = Qel_LVarList[position];
    values[*count] = copy;
    ++*count;
    return 0;
}

int fill_connect_list(env_varlist_t *list, const char *dbpath) noexcept {
    if (list == nullptr || !open_list(list, kConnectSlots)) return -1;
    int count = 0;
    int rc = 0;
    // Without a DBPATH value there is nothing to send for it.
    if (dbpath != nullptr) {
        char *copy = copy_for_server(dbpath);
        if (copy == nullptr) {
            rc = -1;
        } else {
            list->names[0] = kDbpathName;
            list->values[0] = copy;
            count = 1;
        }
    }
    if (rc == 0) {
        rc = append_listed(list->names, list->values, Qel_MVarList,
                           static_cast<int>(std::size(Qel_MVarList)), &count);
    }
    if (rc == 0 && is_client_role()) {
        if (!is_dbnls_mode()) {
            const char *db_locale = lookup("DB_LOCALE", TW_IDX_DB_LOCALE);
            if (db_locale != nullptr) {
                rc = append_locale_var(list->names, list->values, &count, db_locale, 0);
            }
        } else {
            rc = append_listed(list->names, list->values, Qel_LVarList,
                               static_cast<int>(std::size(Qel_LVarList)), &count);
        }
    }
    list->count = count;
    if (rc != 0) {
        free_var_list(list);
        return -1;
    }
    return 0;
}

int fill_session_list(env_varlist_t *list) noexcept {
    if (list == nullptr || !open_list(list, kSessionSlots)) return -1;
    int count = 0;
    int rc = append_listed(list->names, list->values, Qel_SVarList,
                           static_cast<int>(std::size(Qel_SVarList)), &count);
    list->count = count;
    if (rc != 0) {
        free_var_list(list);
        return -1;
    }
    return 0;
}

void free_var_list(env_varlist_t *list) noexcept {
    if (list == nullptr) return;
    if (list->values != nullptr) {
        for (int i = 0; i < list->count; ++i) std::free(list->values[i]);
    }
    std::free(list->values);
    std::free(static_cast<void *>(list->names));
    list->names = nullptr;
    list->values = nullptr;
    list->count = 0;
}

}  // namespace tarnwick::os
