// The GLS environments: the static default, the current one, and the client
// locale check that the first operating-system block call runs.
//
// The current environment pointer, the count and the save area are
// process-wide, as the environment list is; clients switch environments with
// SetGlsEnv around their calls.
#include "glsenv/glsenv.h"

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

char *copy_text(const char *text) noexcept {
    std::size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

// Records the client locale setting of an environment. The locale engine is
// not bound yet (issue 4 brings the client locale environment): this keeps
// the setting exactly as the full initialisation does, and loads nothing.
// given is the CLIENT_LOCALE value, read by the caller. Called under
// init_mutex.
int record_client_locale(GlsSettings *s, const char *given) noexcept {
    if (s->vars[kClientLocale] != nullptr) return 0;
    if (given != nullptr && given[0] != '\0') {
        s->vars[kClientLocale] = copy_text(given);
        s->explicit_flags |= 1;
    } else {
        s->vars[kClientLocale] = copy_text(kDefaultClientLocaleCopy);
        s->defaulted |= defaulted_bit(kClientLocale);
    }
    return s->vars[kClientLocale] != nullptr ? 0 : -23102;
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

TARNWICK_API void *CheckSaveAreaInit(void) {
    return glsenv_savearea;
}

TARNWICK_API gls_env_t *CheckGlsEnv(void) {
    if (gls_env_global == nullptr) gls_env_global = &gls_env;
    if (glsenv_count == 0) glsenv_count = 1;
    return gls_env_global;
}

TARNWICK_API void SetGlsEnv(gls_env_t *env) {
    if (glsenv_count == 1 && env == &gls_env) {
        if (gls_env_global == nullptr) gls_env_global = &gls_env;
        return;
    }
    gls_env_global = env;
}

TARNWICK_API gls_env_t *zdx_get_glsenv_thread(void) {
    return gls_env_global != nullptr ? gls_env_global : &gls_env;
}

TARNWICK_API gl_locale_t *zdx_get_gl_locale_thread(void) {
    return zdx_get_glsenv_thread()->locale;
}

TARNWICK_API int chkglsinit(void) {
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

TARNWICK_API char *ggetglsenv(const char *name) {
    if (name == nullptr) return nullptr;
    const gls_env_t *env = zdx_get_glsenv_thread();
    if (env->settings == nullptr) return nullptr;
    for (int v = 0; v < kGlsVarCount; ++v) {
        // LANG is kept by the environment but never answered here.
        if (v == kLang) continue;
        if (stcmpri(name, kGlsVarNames[v]) == 0) return env->settings->vars[v];
    }
    return nullptr;
}

}  // extern "C"
