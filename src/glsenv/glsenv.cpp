// The GLS environments: the static default, the current one, and the client
// locale check that the first operating-system block call runs.
//
// The current environment pointer, the count and the save area are
// process-wide, as the environment list is; clients switch environments with
// SetGlsEnv around their calls.
#include "glsenv/glsenv.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tarnwick/env.h"
#include "tarnwick/primitives.h"

namespace tarnwick::glsenv {
namespace {

constexpr GlsSettings make_default_settings() {
    GlsSettings s{};
    s.role = kRoleClient;
    return s;
}

// The settings of the static default environment.
constinit GlsSettings default_settings = make_default_settings();

// Serialises the first initialisation of an environment, so two threads
// making their first calls together initialise it once.
std::mutex init_mutex;

constexpr const char *kDefaultClientLocaleCopy = "en_US.8859-1";

// Records the client locale setting of an environment. The locale engine is
// not bound yet (issue 4 brings the client locale environment): this keeps
// the setting exactly as the full initialisation does, and loads nothing.
// given is the CLIENT_LOCALE value, read by the caller. Called under
// init_mutex.
int record_client_locale(GlsSettings *s, const char *given) noexcept {
    std::atomic_ref<char *> slot(s->vars[kClientLocale]);
    if (slot.load(std::memory_order_acquire) != nullptr) return 0;
    bool given_here = given != nullptr && given[0] != '\0';
    char *copy = ::strdup(given_here ? given : kDefaultClientLocaleCopy);
    if (copy == nullptr) return -23102;
    if (given_here) {
        s->explicit_flags |= 1;
    } else {
        s->defaulted |= defaulted_bit(kClientLocale);
    }
    // Published last: lookups on other threads read the copies without the lock.
    slot.store(copy, std::memory_order_release);
    return 0;
}

}  // namespace

// No converter exists until the locale engine is bound (issue 4); values
// then pass unchanged.
bool has_input_converter() noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env->settings != nullptr && env->settings->input_conv != nullptr;
}

bool has_client_to_db_converter() noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env->settings != nullptr && env->settings->client_to_db != nullptr;
}

char *convert_input(std::string_view) noexcept {
    return nullptr;
}
char *convert_client_to_db(std::string_view) noexcept {
    return nullptr;
}

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

TARNWICK_API gls_env_t gls_env = {nullptr, &default_settings, nullptr};
TARNWICK_API gls_env_t *gls_env_global = nullptr;
TARNWICK_API int glsenv_count = 0;
TARNWICK_API void *glsenv_savearea = nullptr;

TARNWICK_API void *CheckSaveAreaInit(void) noexcept {
    return glsenv_savearea;
}

// The current-environment pointer and the count are plain process-wide
// variables of the C interface; the library touches them through atomic_ref so
// that the lazy set-up of two threads' first calls is well defined.
TARNWICK_API gls_env_t *CheckGlsEnv(void) noexcept {
    std::atomic_ref<gls_env_t *> current(gls_env_global);
    gls_env_t *expected = nullptr;
    current.compare_exchange_strong(expected, &gls_env, std::memory_order_acq_rel);
    int zero = 0;
    std::atomic_ref<int>(glsenv_count).compare_exchange_strong(zero, 1, std::memory_order_acq_rel);
    return current.load(std::memory_order_acquire);
}

TARNWICK_API void SetGlsEnv(gls_env_t *env) noexcept {
    std::atomic_ref<gls_env_t *> current(gls_env_global);
    if (std::atomic_ref<int>(glsenv_count).load(std::memory_order_acquire) == 1 &&
        env == &gls_env) {
        gls_env_t *expected = nullptr;
        current.compare_exchange_strong(expected, &gls_env, std::memory_order_acq_rel);
        return;
    }
    current.store(env, std::memory_order_release);
}

TARNWICK_API gls_env_t *zdx_get_glsenv_thread(void) noexcept {
    gls_env_t *env = std::atomic_ref<gls_env_t *>(gls_env_global).load(std::memory_order_acquire);
    return env != nullptr ? env : &gls_env;
}

TARNWICK_API gl_locale_t *zdx_get_gl_locale_thread(void) noexcept {
    return zdx_get_glsenv_thread()->locale;
}

TARNWICK_API int chkglsinit(void) noexcept {
    gls_env_t *env = CheckGlsEnv();
    GlsSettings *s = env->settings;
    if (s == nullptr) return -1;
    constexpr uint16_t kClientMask = 1u << kRoleClient;
    {
        std::lock_guard<std::mutex> lock(init_mutex);
        if ((s->initialised_roles & kClientMask) != 0 || s->init_in_progress != 0) return 0;
    }
    // Read outside the lock: the lookup may load the variable table, whose
    // own load makes the thread's first block and so comes back here.
    const char *given = idx_ggetenv("CLIENT_LOCALE", TW_IDX_CLIENT_LOCALE);
    std::lock_guard<std::mutex> lock(init_mutex);
    if ((s->initialised_roles & kClientMask) != 0) return 0;
    s->init_in_progress = 1;
    int rc = record_client_locale(s, given);
    if (rc == 0) {
        s->role = kRoleClient;
        s->initialised_roles = static_cast<uint16_t>(s->initialised_roles | kClientMask);
    }
    s->init_in_progress = 0;
    return rc;
}

TARNWICK_API char *ggetglsenv(const char *name) noexcept {
    if (name == nullptr) return nullptr;
    const gls_env_t *env = zdx_get_glsenv_thread();
    if (env->settings == nullptr) return nullptr;
    for (int v = 0; v < kGlsVarCount; ++v) {
        // LANG is kept by the environment but never answered here.
        if (v == kLang) continue;
        if (_qx2lowmap[static_cast<unsigned char>(name[0])] !=
            _qx2lowmap[static_cast<unsigned char>(kGlsVarNames[v][0])]) {
            continue;
        }
        if (stcmpri(name, kGlsVarNames[v]) == 0) {
            return std::atomic_ref<char *>(env->settings->vars[v]).load(std::memory_order_acquire);
        }
    }
    return nullptr;
}

}  // extern "C"
