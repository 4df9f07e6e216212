// Several GLS environments side by side: value sets of the fifteen
// variables, the list of created environments (GlsEnv_List, in creation
// order) with reuse of one whose settings match, creation, initialisation and
// the release of them all.
//
// The list is owned here and changed only under env_mutex.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "glsenv/glsenv.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_names.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/primitives.h"

namespace tarnwick::glsenv {
namespace {

// The C header's count must match the enum, since gls_env_values_t's values array is filled and
// read with kGlsVarCount slots.
static_assert(kGlsVarCount == TW_GLS_VAR_COUNT);
static_assert(kClientLocale == TW_GLS_CLIENT_LOCALE && kGlDatetime == TW_GLS_GL_DATETIME);

// GlsEnv_List: the created environments in creation order.
gls_env_t *env_list = nullptr;

// A variable's current value: the process environment, then the files and
// defaults (not the current environment's copies).
const char *current_value(GlsVar v) noexcept {
    // Goes through the variable's row of the defaults table, so a variable unset in the process
    // can still get a value from the files or defaults.
    return idx_ggetenv2(kGlsVarNames[v], kGlsVarIndexes[v]);
}

const char *value_of(const gls_env_values_t *values, int v) noexcept {
    // A null set counts as giving no variable at all.
    return values != nullptr ? values->values[v] : nullptr;
}

// An environment, its settings and its conventions record in one block.
struct EnvBlock {
    // env must stay the first member: destroy_env turns the env pointer back into its EnvBlock,
    // and env->settings and settings.conventions point into this same block.
    gls_env_t env;
    GlsSettings settings;
    NumericConventions conventions;
};

// Releases a created environment that is not current.
void destroy_env(gls_env_t *env) noexcept {
    clear_copies(*env->settings);
    // One free releases all three parts, since CreateGlsEnv allocates them with a single calloc.
    std::free(reinterpret_cast<EnvBlock *>(env));
}

}  // namespace

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

// Takes a snapshot of the current values in one allocation: the header, then each non-null string.
// With two values, "en_US.utf8" and "DMY4", bytes is sizeof(gls_env_values_t) + 11 + 5.
TARNWICK_API gls_env_values_t *CreateGlsEnvLocale(void) noexcept {
    const char *values[kGlsVarCount];
    std::size_t bytes = sizeof(gls_env_values_t);
    for (int v = 0; v < kGlsVarCount; ++v) {
        values[v] = current_value(static_cast<GlsVar>(v));
        if (values[v] != nullptr) bytes += std::strlen(values[v]) + 1;
    }
    auto *set = static_cast<gls_env_values_t *>(std::malloc(bytes));
    if (set == nullptr) return nullptr;
    // The strings are placed right after the header; unset variables stay null.
    char *text = reinterpret_cast<char *>(set + 1);
    for (int v = 0; v < kGlsVarCount; ++v) {
        set->values[v] = nullptr;
        if (values[v] == nullptr) continue;
        const std::size_t n = std::strlen(values[v]) + 1;
        std::memcpy(text, values[v], n);
        set->values[v] = text;
        text += n;
    }
    return set;
}

// 0 means env's copy of var matches the given value; -1 means it differs or an argument is bad.
TARNWICK_API int CompareLocaleField(const gls_env_t *env, const gls_env_values_t *values,
                                    int var) noexcept {
    if (env == nullptr || env->settings == nullptr || var < 0 || var >= kGlsVarCount) return -1;
    const GlsSettings &s = *env->settings;
    const char *stored = load_copy(s, static_cast<GlsVar>(var));
    const char *given = value_of(values, var);
    if (stored == nullptr) return given == nullptr ? 0 : -1;
    // If only the environment has a value, it still matches when that copy came from a default.
    if (given == nullptr)
        return (s.defaulted & defaulted_bit(static_cast<GlsVar>(var))) != 0 ? 0 : -1;
    return stcmpri(stored, given) == 0 ? 0 : -1;
}

TARNWICK_API int CompareLocale(const gls_env_t *env, const gls_env_values_t *values) noexcept {
    if (env == nullptr || env->settings == nullptr) return -1;
    const GlsSettings &s = *env->settings;
    const auto differs = [&](GlsVar v) { return CompareLocaleField(env, values, v) != 0; };
    // The locale variables are checked first; any difference rejects the environment.
    if (differs(kClientLocale) || differs(kDbLocale) || differs(kDbnls)) return -1;
    // The language and category variables matter only when both sides have DBNLS.
    if (load_copy(s, kDbnls) != nullptr && value_of(values, kDbnls) != nullptr) {
        for (GlsVar v : {kDblang, kLang, kLcCtype, kLcCollate, kLcNumeric, kLcMonetary, kLcTime}) {
            if (differs(v)) return -1;
        }
    }
    if (differs(kDbmoney) || differs(kDbtime) || differs(kDbdate)) return -1;
    // GL_DATE is compared only when neither side has DBDATE.
    if (load_copy(s, kDbdate) == nullptr && value_of(values, kDbdate) == nullptr &&
        differs(kGlDate)) {
        return -1;
    }
    return differs(kGlDatetime) ? -1 : 0;
}

// The first environment in creation order that matches is the one returned, and the lock keeps the
// list from changing during the walk.
TARNWICK_API int CheckExistingGlsEnv(const gls_env_values_t *values, gls_env_t **out) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    for (gls_env_t *env = env_list; env != nullptr; env = env->next) {
        if (CompareLocale(env, values) == 0) {
            if (out != nullptr) *out = env;
            return 0;
        }
    }
    return -1;
}

TARNWICK_API int CreateGlsEnv(const gls_env_values_t *values, gls_env_t **out, int init) noexcept {
    // calloc leaves every copy null and the defaulted and initialised-roles masks zero.
    auto *block = static_cast<EnvBlock *>(std::calloc(1, sizeof(EnvBlock)));
    if (block == nullptr) return TW_E_NOMEM;
    gls_env_t *env = &block->env;
    env->settings = &block->settings;
    GlsSettings &s = block->settings;
    s.conventions = &block->conventions;
    s.role = kRoleClient;
    for (int v = 0; v < kGlsVarCount; ++v) {
        const char *given = value_of(values, v);
        // A given value wins; any other variable is copied from the current process value.
        const char *value = given != nullptr ? given : current_value(static_cast<GlsVar>(v));
        if (value == nullptr) continue;
        s.vars[v] = ::strdup(value);
        if (s.vars[v] == nullptr) {
            // The copies made so far are freed; the rest are still null.
            destroy_env(env);
            return TW_E_NOMEM;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    // In a fresh process this raises the count from 0 to 1 for the default, so the increment below
    // brings it to 2.
    CheckGlsEnv();  // the default counts first
    std::atomic_ref<int>(glsenv_count).fetch_add(1, std::memory_order_acq_rel);
    if (init != 0) {
        // On failure the count is undone and the environment is never added to the list.
        if (const int rc = InitGlsEnv(env); rc != 0) {
            std::atomic_ref<int>(glsenv_count).fetch_sub(1, std::memory_order_acq_rel);
            release_loaded(*env);
            destroy_env(env);
            return rc;
        }
    }
    // Appending at the tail keeps the creation order that CheckExistingGlsEnv scans.
    gls_env_t **tail = &env_list;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = env;
    if (out != nullptr) *out = env;
    return 0;
}

TARNWICK_API int InitGlsEnv(gls_env_t *env) noexcept {
    if (env == nullptr || env->settings == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    gls_env_t *previous = CheckGlsEnv();
    // env is made current before initgls, so initialisation works on env's settings.
    std::atomic_ref<gls_env_t *>(gls_env_global).store(env, std::memory_order_release);
    const int rc = initgls(env->settings->role);
    if (rc == 0) {
        setup_money(*env);
        return 0;
    }
    // The previous environment becomes current again; if it has no CLIENT_LOCALE copy, it gets one
    // marked as defaulted.
    std::atomic_ref<gls_env_t *>(gls_env_global).store(previous, std::memory_order_release);
    if (previous->settings != nullptr && load_copy(*previous->settings, kClientLocale) == nullptr &&
        !keep_copy(*previous->settings, kClientLocale, "en_US.8859-1", true)) {
        return TW_E_GLS_NOMEM;
    }
    return rc;
}

TARNWICK_API void FreeAllGlsEnv(void) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    // The environments are freed from the head, and each is unlinked before it is released.
    while (env_list != nullptr) {
        gls_env_t *env = env_list;
        env_list = env->next;
        release_loaded(*env);
        destroy_env(env);
    }
    std::atomic_ref<gls_env_t *>(gls_env_global).store(&gls_env, std::memory_order_release);
    std::atomic_ref<int>(glsenv_count).store(1, std::memory_order_release);
    // The default environment returns to its first state: its copies came
    // from the variables and are read again when it is next initialised.
    const bool loaded = (gls_env.settings->initialised_roles != 0);
    release_loaded(gls_env);
    clear_copies(*gls_env.settings);
    // The registry cache is freed only if the default environment had been initialised.
    if (loaded) gl_free_registry_cache();
}

}  // extern "C"
