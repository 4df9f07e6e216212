// The GLS environments: the static default, the current one, the client
// locale check that the first operating-system block call runs, the copies of
// the locale-related variables and the conversion of values and file names
// with the current environment's converters.
//
// The current environment pointer, the count and the save area are
// process-wide, as the environment list is; clients switch environments with
// SetGlsEnv around their calls. Initialisation and release run under
// env_mutex; the variable copies and the initialised-roles mask are published
// with release stores so that lookups on other threads read them unlocked.
#include "glsenv/glsenv.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tarnwick/env.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/primitives.h"

namespace tarnwick::glsenv {
namespace {

// The numeric conventions record of the static default environment.
constinit NumericConventions default_conventions{};

constexpr GlsSettings make_default_settings() {
    GlsSettings s{};
    s.role = kRoleClient;
    s.conventions = &default_conventions;
    return s;
}

// The settings of the static default environment.
constinit GlsSettings default_settings = make_default_settings();

const char *non_empty(const char *value) noexcept {
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::recursive_mutex &env_mutex() noexcept {
    static std::recursive_mutex mutex;
    return mutex;
}

GlsSettings &current_settings() noexcept {
    gls_env_t *env = CheckGlsEnv();
    return env->settings != nullptr ? *env->settings : default_settings;
}

char *load_copy(const GlsSettings &s, GlsVar v) noexcept {
    return std::atomic_ref<char *>(const_cast<GlsSettings &>(s).vars[v])
        .load(std::memory_order_acquire);
}

const char *setting_value(const GlsSettings &s, GlsVar v) noexcept {
    // A created environment is what its copies say; the default one follows
    // the variables, so that it picks up changes when initialised again.
    const char *copy = &s != &default_settings ? load_copy(s, v) : nullptr;
    if (copy != nullptr && (s.defaulted & defaulted_bit(v)) == 0) return non_empty(copy);
    return non_empty(idx_ggetenv2(kGlsVarNames[v], kGlsVarIndexes[v]));
}

bool keep_copy(GlsSettings &s, GlsVar v, const char *value, bool defaulted) noexcept {
    char *old = load_copy(s, v);
    char *copy = nullptr;
    if (value != nullptr) {
        if (old != nullptr && std::strcmp(old, value) == 0) {
            copy = old;
        } else {
            copy = ::strdup(value);
            if (copy == nullptr) return false;
        }
    }
    if (defaulted) {
        s.defaulted |= defaulted_bit(v);
    } else {
        s.defaulted &= ~defaulted_bit(v);
    }
    if (copy == old) return true;
    std::atomic_ref<char *>(s.vars[v]).store(copy, std::memory_order_release);
    std::free(old);
    return true;
}

void clear_copies(GlsSettings &s) noexcept {
    for (char *&copy : s.vars) {
        char *old = std::atomic_ref<char *>(copy).exchange(nullptr, std::memory_order_acq_rel);
        std::free(old);
    }
    s.defaulted = 0;
}

bool has_input_converter() noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env->settings != nullptr && env->settings->input_conv != nullptr;
}

bool has_client_to_db_converter() noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    return env->settings != nullptr && env->settings->client_to_db != nullptr;
}

char *convert_text(gl_conv *cv, std::string_view text) noexcept {
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 8)) return nullptr;
    const int in_len = static_cast<int>(text.size());
    const int room = gl_cv_outbuflen(cv, in_len);
    if (room < 0 || room > INT32_MAX - 16) return nullptr;
    // The converter may use up to 8 bytes past what it writes.
    const int space = room + 8;
    auto *out = static_cast<char *>(std::malloc(static_cast<std::size_t>(space) + 1));
    if (out == nullptr) return nullptr;
    const char *in = text.data();
    int inleft = in_len;
    char *pos = out;
    int outspace = space;
    if (gl_cv_mconv(cv, nullptr, &in, &inleft, &pos, &outspace, nullptr) != 0 || inleft != 0) {
        std::free(out);
        return nullptr;
    }
    *pos = '\0';
    return out;
}

char *convert_input(std::string_view text) noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    if (env->settings == nullptr || env->settings->input_conv == nullptr) return nullptr;
    return convert_text(env->settings->input_conv, text);
}

char *convert_client_to_db(std::string_view text) noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    if (env->settings == nullptr || env->settings->client_to_db == nullptr) return nullptr;
    return convert_text(env->settings->client_to_db, text);
}

NameConversion convert_output_name(const char *name, char *buf, std::size_t size) noexcept {
    const gls_env_t *env = zdx_get_glsenv_thread();
    if (env->settings == nullptr || env->settings->output_conv == nullptr) {
        return NameConversion::kUnchanged;
    }
    char *converted = convert_text(env->settings->output_conv, name);
    if (converted == nullptr) return NameConversion::kFailed;
    const std::size_t len = std::strlen(converted);
    const bool fits = len < size;
    if (fits) std::memcpy(buf, converted, len + 1);
    std::free(converted);
    return fits ? NameConversion::kConverted : NameConversion::kFailed;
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
    // Every call of the data-type families comes here: once both are set,
    // plain loads answer.
    if (gls_env_t *env = current.load(std::memory_order_acquire);
        env != nullptr && std::atomic_ref<int>(glsenv_count).load(std::memory_order_acquire) != 0) {
        return env;
    }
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
    return std::atomic_ref<gl_locale *>(zdx_get_glsenv_thread()->locale)
        .load(std::memory_order_acquire);
}

TARNWICK_API int chkglsinit(void) noexcept {
    gls_env_t *env = CheckGlsEnv();
    GlsSettings *s = env->settings;
    if (s == nullptr) return -1;
    const uint16_t mask =
        std::atomic_ref<uint16_t>(s->initialised_roles).load(std::memory_order_acquire);
    if ((mask & (1u << s->role)) != 0) return 0;
    // initgls answers 0 at once to the thread that is initialising (its
    // variable reads come back here); other threads wait for it.
    return initgls(s->role);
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
            return load_copy(*env->settings, static_cast<GlsVar>(v));
        }
    }
    return nullptr;
}

}  // extern "C"
