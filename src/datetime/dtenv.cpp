// The locale environment as the DATETIME text functions ask for it on every
// call: whether it is initialised, and whether GL_DATETIME is set.
//
// Both answers come from checks that cost a few loads when nothing changed
// since the last call of the thread. GL_DATETIME is looked up in full
// (process environment, the environment's copies, the configuration table)
// whenever it is set, and its absence is remembered together with what the
// lookup depended on: the process environment's array, its length and last
// entry (the C library appends a new variable at the end and closes the gap
// of a removed one, so adding GL_DATETIME changes one of them), the current
// GLS environment and its copy of the variable, and the configuration table.
#include <atomic>
#include <cstddef>

#include "datetime/dtmask.h"
#include "glsenv/glsenv.h"
#include "tarnwick/env.h"

extern "C" char **environ;

namespace tarnwick::datetime {
namespace {

struct Absence {
    bool valid = false;
    char **array = nullptr;
    std::size_t count = 0;
    const char *last = nullptr;
    const gls_env_t *env = nullptr;
    const char *copy = nullptr;
    const env_var_t *table = nullptr;
    int table_count = 0;
};
thread_local Absence gl_datetime_absence;

const char *environment_copy(const gls_env_t *env) {
    if (env->settings == nullptr) return nullptr;
    return std::atomic_ref<char *>(env->settings->vars[glsenv::kGlDatetime])
        .load(std::memory_order_acquire);
}

bool still_absent(const Absence &a) {
    char **array = environ;
    if (!a.valid || array != a.array) return false;
    if (a.count == 0 ? array != nullptr && array[0] != nullptr
                     : array[a.count - 1] != a.last || array[a.count] != nullptr) {
        return false;
    }
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env == a.env && environment_copy(env) == a.copy && Qel_EVars == a.table &&
           Num_EVars == a.table_count;
}

}  // namespace

int ready_locale() noexcept {
    const gls_env_t *env =
        std::atomic_ref<gls_env_t *>(gls_env_global).load(std::memory_order_acquire);
    if (env != nullptr && env->settings != nullptr) {
        glsenv::GlsSettings &s = *env->settings;
        const uint16_t roles =
            std::atomic_ref<uint16_t>(s.initialised_roles).load(std::memory_order_acquire);
        if ((roles & (1u << s.role)) != 0) return 0;
    }
    const int rc = chkglsinit();
    return rc > 0 ? to_int(DtStatus::kNoLocale) : rc;
}

bool gl_datetime_set() noexcept {
    Absence &a = gl_datetime_absence;
    if (still_absent(a)) return false;
    const char *v = idx_ggetenv("GL_DATETIME", TW_IDX_GL_DATETIME);
    if (v != nullptr && v[0] != '\0') {
        a.valid = false;
        return true;
    }
    a.array = environ;
    a.count = 0;
    if (a.array != nullptr) {
        while (a.array[a.count] != nullptr) ++a.count;
    }
    a.last = a.count > 0 ? a.array[a.count - 1] : nullptr;
    a.env = zdx_get_glsenv_thread();
    a.copy = environment_copy(a.env);
    a.table = Qel_EVars;
    a.table_count = Num_EVars;
    a.valid = true;
    return false;
}

}  // namespace tarnwick::datetime
