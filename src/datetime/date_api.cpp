// The C entry points of the DATE family (tarnwick/date.h).
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/tcb.h"
#include "datetime/date.h"
#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "tarnwick/date.h"
#include "tarnwick/gls_time.h"

using namespace tarnwick::datetime;

namespace {

// The locale whose error code the locale-style functions set.
gl_locale *locale_of(const DateSettings &settings) noexcept {
    // A null settings.locale stands for the built-in default, so the failure code is then recorded
    // on the default locale's error field.
    return settings.locale != nullptr ? settings.locale : tarnwick::gls::default_locale();
}

}  // namespace

// These asserts tie the public header's constants to the internal ones, so a value changed on one
// side only stops the build.
static_assert(TW_DATE_NULL == kNullDate && TW_DATE_MIN == kMinDate && TW_DATE_MAX == kMaxDate);
static_assert(TW_FMTSTR_SIZE == kMaskSize && TW_DATE_TEXT_SIZE == kDateTextSize);

extern "C" {

TARNWICK_API int rleapyear(int year) noexcept {
    return is_leap_year(year) ? 1 : 0;
}

// The NULL DATE answers 0 (Sunday) without arithmetic. Any other value, even one outside the DATE
// range, gets a weekday: day 0 gives (0 + 693595) % 7 = 0, a Sunday.
TARNWICK_API int rdayofweek(int32_t date) noexcept {
    return date == kNullDate ? 0 : day_of_week(date);
}

// mdy is filled in month, day, year order even on failure. A NULL or out-of-range DATE writes
// 0/0/0, and a null mdy still gets the status back.
TARNWICK_API int rjulmdy(int32_t date, int16_t mdy[3]) noexcept {
    CivilDate c{};
    DateStatus s = mdy_from_date(date, c);
    if (mdy != nullptr) {
        mdy[0] = static_cast<int16_t>(c.month);
        mdy[1] = static_cast<int16_t>(c.day);
        mdy[2] = static_cast<int16_t>(c.year);
    }
    return to_int(s);
}

// The triple is month, day, year, and *date keeps its old value on any failure.
TARNWICK_API int rmdyjul(const int16_t mdy[3], int32_t *date) noexcept {
    if (mdy == nullptr || date == nullptr) return TW_E_DATETEXT;
    return to_int(date_from_mdy(mdy[0], mdy[1], mdy[2], *date));
}

// *date is left unchanged when there is no data-type block, because today() then answers false.
TARNWICK_API void rtoday(int32_t *date) noexcept {
    int32_t t = 0;
    if (date != nullptr && today(t)) *date = t;
}

// A non-null date fixes today until the next call with null. That call clears the switch and
// zeroes quarter_stamp, because block->today was overwritten with the fixed date and must not be
// reused as the clock's cached date.
TARNWICK_API void rsettoday(const int32_t *date) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return;
    if (date != nullptr) {
        block->today = *date;
        block->switches |= tarnwick::base::kSwitchTodayFixed;
    } else {
        block->quarter_stamp = 0;
        block->switches &= ~tarnwick::base::kSwitchTodayFixed;
    }
}

// Forces the one-time DBCENTURY read now; the mode is discarded.
TARNWICK_API void getdbcentury(void) noexcept {
    (void)century_mode();
}

TARNWICK_API int validate_dbcentury(int mode, int dflt) noexcept {
    return is_century_mode(mode) ? mode : dflt;
}

// The mask is built in a local buffer, so the status comes back even when out is null. Otherwise
// out receives all kMaskSize bytes, an empty mask on kBadFormat.
TARNWICK_API int fmtstr(char *out) noexcept {
    char mask[kMaskSize];
    DateStatus s = dbdate_mask(mask);
    if (out != nullptr) std::memcpy(out, mask, kMaskSize);
    return to_int(s);
}

TARNWICK_API char *getdbdate(char *out) noexcept {
    if (out == nullptr) return nullptr;
    return dbdate_from_platform(out) ? out : nullptr;
}

TARNWICK_API int fmtdate_to_gl_date(const char *mask, char **out, int *era_kind, int order[3],
                                    int all_fields) noexcept {
    if (mask == nullptr || out == nullptr || era_kind == nullptr || order == nullptr) {
        return TW_E_DATEFMT;
    }
    // Without an environment the mask still converts; era elements then
    // take the built-in settings.
    DateSettings settings;
    if (current_settings(settings) != 0) settings = DateSettings{};
    MaskInfo info;
    const std::string_view m(mask);
    // Two passes: measure with a null output, allocate len + 1, then write. The caller owns *out
    // and must release it with free.
    const std::size_t len = convert_mask(m, settings, info, nullptr);
    auto *text = static_cast<char *>(std::malloc(len + 1));
    if (text == nullptr) return TW_E_OUTOFMEM;
    (void)convert_mask(m, settings, info, text);
    // With all_fields set, a mask lacking a day, month or year frees the text and leaves every
    // output untouched.
    if (all_fields != 0 && !(info.has_day && info.has_month && info.has_year)) {
        std::free(text);
        return TW_E_DATEFMT;
    }
    *out = text;
    *era_kind = info.era_kind;
    for (int i = 0; i < 3; ++i) order[i] = info.order[i];
    return 0;
}

// The single int carries either the century or the error number from century_for.
TARNWICK_API int getcentury(int month, int day, int year) noexcept {
    int century = 0;
    const DateStatus s = century_for(month, day, year, century_mode(), century);
    return s == DateStatus::kOk ? century : to_int(s);
}

// Century 0 is not one of R, C, F, P, so call_century_mode uses the process mode.
TARNWICK_API int rstrdate(const char *text, int32_t *date) noexcept {
    return zdx_strdate(text, date, 0);
}

// The environment is checked before text. An environment failure therefore leaves *date untouched,
// while a null text stores the NULL DATE.
TARNWICK_API int zdx_strdate(const char *text, int32_t *date, int century) noexcept {
    if (date == nullptr) return TW_E_DATETEXT;
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    if (text == nullptr) {
        *date = kNullDate;
        return TW_E_DATETEXT;
    }
    return to_int(read_date(text, settings, call_century_mode(century), *date));
}

// out must hold kDateTextSize bytes. On an environment failure it is emptied before the error
// returns.
TARNWICK_API int rdatestr(int32_t date, char *out) noexcept {
    if (out == nullptr) return TW_E_NOROOM;
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) {
        out[0] = '\0';
        return rc;
    }
    return to_int(write_date(date, settings, out, kDateTextSize));
}

// The fields are as written: an era year stays unconverted and may be negative. mdy is untouched
// on failure.
TARNWICK_API int rgetglsdate(int32_t date, int16_t mdy[3]) noexcept {
    if (mdy == nullptr) return TW_E_DATETEXT;
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    ScannedDate fields;
    if (DateStatus s = written_fields(date, settings, fields); s != DateStatus::kOk) {
        return to_int(s);
    }
    mdy[0] = static_cast<int16_t>(fields.month);
    mdy[1] = static_cast<int16_t>(fields.day);
    mdy[2] = static_cast<int16_t>(fields.year);
    return 0;
}

// Unlike the zdx_ variants, scandate always uses the process century mode.
TARNWICK_API int scandate(int32_t *date, const int order[3], int era_kind, const char *text,
                          int lenient) noexcept {
    if (date == nullptr || order == nullptr || text == nullptr) return TW_E_DATETEXT;
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    return to_int(scan_date(text, order, era_kind,
                            lenient != 0 ? ReadMode::kLenient : ReadMode::kStrict, settings,
                            century_mode(), *date));
}

// The environment is checked first, so its error takes precedence over a null mask or out.
TARNWICK_API int rfmtdate(int32_t date, const char *mask, char *out) noexcept {
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    if (mask == nullptr) return TW_E_DATEFMT;
    if (out == nullptr) return TW_E_NOROOM;
    return to_int(write_with_mask(date, mask, settings, out, kDateTextSize));
}

TARNWICK_API int rdefmtdate(int32_t *date, const char *mask, const char *text) noexcept {
    return zdx_defmtdate(date, mask, text, 0);
}

TARNWICK_API int zdx_defmtdate(int32_t *date, const char *mask, const char *text,
                               int century) noexcept {
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    if (mask == nullptr) return TW_E_DATEFMT;
    if (date == nullptr || text == nullptr) return TW_E_DATETEXT;
    return to_int(read_with_mask(text, mask, settings, call_century_mode(century), *date));
}

// A size of 0 or less returns before out is touched. A null fmt empties out, since size is at
// least 1 here.
TARNWICK_API int dtofmtasc(int32_t date, const char *fmt, char *out, int size) noexcept {
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    if (out == nullptr || size <= 0) return TW_E_NOROOM;
    if (fmt == nullptr) {
        out[0] = '\0';
        return TW_E_FMTDIRECTIVE;
    }
    return to_int(write_formatted_date(date, fmt, settings, out, size));
}

TARNWICK_API int dcvfmtasc(int32_t *date, const char *fmt, const char *text) noexcept {
    DateSettings settings;
    if (int rc = current_settings(settings); rc != 0) return rc;
    if (date == nullptr) return TW_E_DATETEXT;
    *date = kNullDate;
    if (fmt == nullptr) return TW_E_FMTDIRECTIVE;
    if (text == nullptr) return TW_E_DATETEXT;
    return to_int(read_formatted_date(text, fmt, settings, century_mode(), *date));
}

// Locale-style convention: 0, or -1 with the failure code stored in the locale's error. A null
// date is reported as GL_TM_E_RANGE. An environment failure returns -1 without setting any code.
TARNWICK_API int zdx_gl_format_date(char *out, int size, const int32_t *date,
                                    const char *fmt) noexcept {
    DateSettings settings;
    if (current_settings(settings) != 0) return -1;
    const int code =
        date != nullptr ? format_date_for_locale(out, size, *date, fmt, settings) : GL_TM_E_RANGE;
    if (code == 0) return 0;
    locale_of(settings)->error = code;
    return -1;
}

// Same convention as zdx_gl_format_date, but the text is read under the process century mode.
TARNWICK_API int zdx_gl_convert_date(int32_t *date, const char *text, const char *fmt) noexcept {
    DateSettings settings;
    if (current_settings(settings) != 0) return -1;
    const int code = date != nullptr
                         ? convert_date_for_locale(*date, text, fmt, settings, century_mode())
                         : GL_TM_E_RANGE;
    if (code == 0) return 0;
    locale_of(settings)->error = code;
    return -1;
}

TARNWICK_API int _initmdarray(void) noexcept {
    return load_name_tables();
}

// *pos is a byte offset. -1 covers a null argument, no match, and an offset too large for int, and
// *pos is written only on success.
TARNWICK_API int scan_for_substring(const char *text, const char *sub, int *pos) noexcept {
    if (text == nullptr || sub == nullptr || pos == nullptr) return -1;
    const gls_env_t *env = zdx_get_glsenv_thread();
    const std::ptrdiff_t at = find_substring(env->locale, text, sub);
    if (at < 0 || at > INT_MAX) return -1;
    *pos = static_cast<int>(at);
    return 0;
}

}  // extern "C"
