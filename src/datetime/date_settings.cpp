// The date settings of the current GLS environment.
#include <atomic>

#include "datetime/date.h"
#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "tarnwick/tcb.h"

namespace tarnwick::datetime {
namespace {

// Names cached by the environment: as many as the client locale has.
NameList name_list(char **names, int count) {
    // A null array or a count of zero or less gives an empty list.
    if (names == nullptr || count <= 0) return {};
    return {names, count};
}

}  // namespace

int ready_environment() noexcept {
    // Once the client role is in, each call only reads the mask.
    const gls_env_t *env = zdx_get_glsenv_thread();
    // The fast path is an acquire load of the role mask; if the client bit is not set, chkglsinit
    // runs.
    if (env->settings != nullptr &&
        (std::atomic_ref<std::uint16_t>(env->settings->initialised_roles)
             .load(std::memory_order_acquire) &
         (1u << glsenv::kRoleClient)) != 0) {
        return 0;
    }
    const int rc = chkglsinit();
    if (rc == 0) return 0;
    // Codes below -1 are returned as they are. For -1, the recorded GLS error is used if it is
    // negative, and TW_E_NOLOCALE otherwise.
    if (rc < -1) return rc;
    const int recorded = get_glserror();
    return recorded < 0 ? recorded : TW_E_NOLOCALE;
}

int current_settings(DateSettings &out) noexcept {
    if (int rc = ready_environment(); rc != 0) return rc;
    const gls_env_t *env = zdx_get_glsenv_thread();
    const glsenv::GlsSettings *s = env->settings;
    // out is reset first, so without environment settings only the locale is filled in.
    out = DateSettings{};
    out.locale = env->locale;
    if (s == nullptr) return 0;
    out.format = s->date_format_set != 0 || s->date_format != nullptr ? s->date_format : nullptr;
    for (int i = 0; i < 3; ++i) out.order[i] = s->date_order[i];
    out.era_kind = s->era_kind;
    out.dbdate_style = s->dbdate_style;
    out.gregorian = s->gregorian != 0;
    const gl_locale *loc = env->locale;
    // Without time data in the locale, 12 month and abbreviation slots are assumed. Without a
    // locale the era count is 0, so both era lists are empty.
    const int months = loc != nullptr && loc->time != nullptr ? loc->time->mon_count : 12;
    const int abbrevs = loc != nullptr && loc->time != nullptr ? loc->time->abmon_count : 12;
    const int eras = loc != nullptr ? loc->era_count : 0;
    out.months = name_list(s->month_names, months);
    out.month_abbrevs = name_list(s->month_abbrevs, abbrevs);
    out.eras = name_list(s->era_names, eras);
    out.era_abbrevs = name_list(s->era_abbrevs, eras);
    return 0;
}

}  // namespace tarnwick::datetime
