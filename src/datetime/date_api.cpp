// The C entry points of the DATE family (tarnwick/date.h).
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/tcb.h"
#include "datetime/date.h"
#include "tarnwick/date.h"

using namespace tarnwick::datetime;

static_assert(TW_DATE_NULL == kNullDate && TW_DATE_MIN == kMinDate && TW_DATE_MAX == kMaxDate);
static_assert(TW_FMTSTR_SIZE == kMaskSize);

extern "C" {

TARNWICK_API int rleapyear(int year) noexcept {
    return is_leap_year(year) ? 1 : 0;
}

TARNWICK_API int rdayofweek(int32_t date) noexcept {
    return date == kNullDate ? 0 : day_of_week(date);
}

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

TARNWICK_API int rmdyjul(const int16_t mdy[3], int32_t *date) noexcept {
    if (mdy == nullptr || date == nullptr) return TW_E_DATETEXT;
    return to_int(date_from_mdy(mdy[0], mdy[1], mdy[2], *date));
}

TARNWICK_API void rtoday(int32_t *date) noexcept {
    int32_t t = 0;
    if (date != nullptr && today(t)) *date = t;
}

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

TARNWICK_API void getdbcentury(void) noexcept {
    (void)century_mode();
}

TARNWICK_API int validate_dbcentury(int mode, int dflt) noexcept {
    return is_century_mode(mode) ? mode : dflt;
}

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
    const std::size_t len = convert_mask(m, settings, info, nullptr);
    auto *text = static_cast<char *>(std::malloc(len + 1));
    if (text == nullptr) return TW_E_OUTOFMEM;
    (void)convert_mask(m, settings, info, text);
    if (all_fields != 0 && !(info.has_day && info.has_month && info.has_year)) {
        std::free(text);
        return TW_E_DATEFMT;
    }
    *out = text;
    *era_kind = info.era_kind;
    for (int i = 0; i < 3; ++i) order[i] = info.order[i];
    return 0;
}

}  // extern "C"
