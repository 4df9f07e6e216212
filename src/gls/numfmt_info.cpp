// The locale information items (gl_nl_langinfo), the conventions record,
// the version texts, the character length bounds and the number-to-string
// conversions (gl_ltombs and the others).
#include <cstring>

#include "gls/numfmt_internal.h"

namespace tarnwick::gls::numfmt {
namespace {

// Wide copies of the calendar names, by Calendar.
constexpr gl_wchar_t kWcGregorian[] = {'g', 'r', 'e', 'g', 'o', 'r', 'i', 'a', 'n', 0};
constexpr gl_wchar_t kWcHebrew[] = {'h', 'e', 'b', 'r', 'e', 'w', 0};
constexpr gl_wchar_t kWcIslamic[] = {'i', 's', 'l', 'a', 'm', 'i', 'c', 0};

// The text of an item: an LcString, or (code set and calendar) the names.
struct Item {
    // Set for items kept as a locale string; when it stays null, mb and wc carry the code set or
    // calendar name instead, and both langinfo calls test this field first.
    const LcString *text = nullptr;
    const char *mb = nullptr;
    // For the calendar item this comes from the fixed wide names above, while mb holds the
    // locale's own calendar_name.
    const gl_wchar_t *wc = nullptr;
};

// Answers the empty locale string for an index at or past count, so shorter month, era and digit
// lists still yield a text; e.g. with mon_count 10 the twelfth month item (index 11) gives
// kLcEmptyString.
const LcString &nth(const LcString *list, int count, int i) noexcept {
    return i < count ? list[i] : kLcEmptyString;
}

// False for an item outside 0..73.
bool item_of(const gl_locale &loc, int item, Item &out) noexcept {
    // Both the time and messages data are dereferenced before the item is checked, so they must be
    // present even for numeric or monetary items.
    const TimeData &t = *loc.time;
    const MessagesData &msg = *loc.messages;
    // Ranges come before the switch; day names index fixed arrays directly, while month lists go
    // through nth because their counts vary.
    if (item >= GL_NL_ABDAY_1 && item < GL_NL_DAY_1) {
        out.text = &t.abday[item - GL_NL_ABDAY_1];
        return true;
    }
    if (item >= GL_NL_DAY_1 && item < GL_NL_MON_1) {
        out.text = &t.day[item - GL_NL_DAY_1];
        return true;
    }
    if (item >= GL_NL_MON_1 && item < GL_NL_ABMON_1) {
        out.text = &nth(t.mon, t.mon_count, item - GL_NL_MON_1);
        return true;
    }
    if (item >= GL_NL_ABMON_1 && item < GL_NL_RADIXCHAR) {
        out.text = &nth(t.abmon, t.abmon_count, item - GL_NL_ABMON_1);
        return true;
    }
    switch (item) {
        case GL_NL_D_T_FMT:
            out.text = &t.formats[kDateTimeFormat];
            return true;
        case GL_NL_RADIXCHAR:
            out.text = &loc.numeric->decimal_point;
            return true;
        case GL_NL_THOUSEP:
            out.text = &loc.numeric->thousands_sep;
            return true;
        case GL_NL_YESSTR:
            out.text = &msg.strings[kYesStr];
            return true;
        case GL_NL_NOSTR:
            out.text = &msg.strings[kNoStr];
            return true;
        case GL_NL_CRNCYSTR:
            out.text = &loc.monetary->currency_symbol;
            return true;
        case GL_NL_CODESET:
            out.mb = loc.names[category_slot(kLcCtype)].codeset;
            out.wc = loc.names[category_slot(kLcCtype)].wc_codeset;
            return true;
        case GL_NL_D_FMT:
            out.text = &t.formats[kDateFormat];
            return true;
        case GL_NL_T_FMT:
            out.text = &t.formats[kTimeFormat];
            return true;
        case GL_NL_T_FMT_AMPM:
            out.text = &t.formats[kTime12Format];
            return true;
        case GL_NL_AM_STR:
            out.text = &t.formats[kAmString];
            return true;
        case GL_NL_PM_STR:
            out.text = &t.formats[kPmString];
            return true;
        case GL_NL_ERA:
            // Only the first entry of the era list is answered, or the empty string when the list
            // is empty.
            out.text = &nth(t.eras, t.era_count, 0);
            return true;
        case GL_NL_ERA_D_FMT:
            out.text = &t.era_formats[kEraDateFormat];
            return true;
        case GL_NL_ERA_T_FMT:
            out.text = &t.era_formats[kEraTimeFormat];
            return true;
        case GL_NL_ERA_D_T_FMT:
            out.text = &t.era_formats[kEraDateTimeFormat];
            return true;
        case GL_NL_ALT_DIGITS:
            out.text = &nth(t.alt_digits, t.alt_digit_count, 0);
            return true;
        case GL_NL_YESEXPR:
            out.text = &msg.strings[kYesExpr];
            return true;
        case GL_NL_NOEXPR:
            out.text = &msg.strings[kNoExpr];
            return true;
        case GL_NL_CALENDAR:
            switch (t.calendar) {
                case kGregorian:
                    out.wc = kWcGregorian;
                    break;
                case kHebrew:
                    out.wc = kWcHebrew;
                    break;
                case kIslamic:
                    out.wc = kWcIslamic;
                    break;
                default:
                    out.wc = kLcEmptyString.wc;
                    break;
            }
            // Only kCalendarNull maps the multibyte name to the empty string, so a calendar
            // outside the three named ones can give a non-empty mb text with an empty wide one.
            out.mb = t.calendar == kCalendarNull ? kLcEmptyString.mb : t.calendar_name;
            return true;
        default:
            return false;
    }
}

// Writes the decimal text of a value with the locale's negative sign.
template <class Out, class CharT>
CharT *integer_text(gl_locale_t *handle, std::uint32_t magnitude, bool negative,
                    CharT *out) noexcept {
    // The locale is resolved before the null check so the error code can be stored in it.
    gl_locale &loc = mb::locale_of(handle);
    if (out == nullptr) {
        loc.error = kBadArgument;
        return nullptr;
    }
    // The contract gives out room for the sign, 10 digits and the
    // terminator; the sink is sized to exactly that.
    const LcString &minus = detail::or_default(loc.numeric->negative_sign, detail::kMinusText);
    // Room is counted in output units: bytes for the multibyte form, characters for the wide one;
    // e.g. a one-byte minus in a locale whose shortest character is 2 bytes gives 1 + 20 + 2 = 23
    // bytes.
    const long sign_units = sizeof(CharT) == 1 ? minus.len_bytes : minus.len_chars;
    const long digit_units = sizeof(CharT) == 1 ? 10L * mb::shortest_char(loc) : 10L;
    const long term_units = sizeof(CharT) == 1 ? mb::shortest_char(loc) : 1L;
    // The sink keeps its default terminate, so it reserves the terminator units out of this size
    // itself.
    Out o(loc, out, static_cast<int>(sign_units + digit_units + term_units));
    // An empty negative_sign has already fallen back to kMinusText, so negatives always carry a
    // sign.
    if (negative) o.text(minus);
    // Ten places hold any 32-bit magnitude (at most 4294967295); digits fill from the right, and
    // the do-while writes a single 0 for zero.
    char digits[10];
    char *p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // Digits go in as portable characters, so a multibyte sink encodes each to the locale's
    // shortest length when that is not one byte.
    o.ascii_run(p, digits + sizeof digits - p);
    // An overflow becomes kNoRoom with the output cleared where possible; on success the caller's
    // own buffer is returned.
    if (o.finish() < 0) {
        loc.error = kNoRoom;
        return nullptr;
    }
    return out;
}

// Negating in unsigned arithmetic gives INT32_MIN its magnitude 2147483648 without signed
// overflow.
std::uint32_t magnitude_of(std::int32_t v) noexcept {
    return v < 0 ? 0U - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

}  // namespace
}  // namespace tarnwick::gls::numfmt

namespace nf = tarnwick::gls::numfmt;
using tarnwick::gls::mb::locale_of;

// An unknown item sets kBadArgument in the locale and answers null; string items answer their
// multibyte text, code set and calendar the mb field.
extern "C" const char *gl_nl_langinfo(gl_locale_t *loc, int item) noexcept {
    gl_locale &l = locale_of(loc);
    nf::Item it;
    if (!nf::item_of(l, item, it)) {
        l.error = nf::kBadArgument;
        return nullptr;
    }
    return it.text != nullptr ? it.text->mb : it.mb;
}

// Same lookup as gl_nl_langinfo, answering the wide copy or the wide name.
extern "C" const gl_wchar_t *gl_wc_nl_langinfo(gl_locale_t *loc, int item) noexcept {
    gl_locale &l = locale_of(loc);
    nf::Item it;
    if (!nf::item_of(l, item, it)) {
        l.error = nf::kBadArgument;
        return nullptr;
    }
    return it.text != nullptr ? it.text->wc : it.wc;
}

// Answers the address of the conventions record held inside the locale, not a copy.
extern "C" const gl_lconv_t *gl_localeconv(gl_locale_t *loc) noexcept {
    return &locale_of(loc).conventions;
}

// Each version call answers a fixed static string.
extern "C" const char *gl_version(void) noexcept {
    return "zedodi-3.13.VI3";
}
extern "C" const char *gl_cm_version(void) noexcept {
    return "3";
}
extern "C" const char *gl_lc_version(void) noexcept {
    return "11";
}
extern "C" const char *gl_cv_version(void) noexcept {
    return "9";
}

// Both bounds come from the locale's encoding; the shortest one also sizes portable characters and
// terminators in MbOut.
extern "C" int gl_mb_loc_max(gl_locale_t *loc) noexcept {
    return tarnwick::gls::mb::longest_char(locale_of(loc));
}
extern "C" int gl_mb_loc_min(gl_locale_t *loc) noexcept {
    return tarnwick::gls::mb::shortest_char(locale_of(loc));
}

// Signed values pass their magnitude plus a negative flag; the unsigned variants below always pass
// false.
extern "C" char *gl_ltombs(gl_locale_t *loc, int32_t value, char *out) noexcept {
    return nf::integer_text<nf::detail::MbOut>(loc, nf::magnitude_of(value), value < 0, out);
}
extern "C" gl_wchar_t *gl_ltowcs(gl_locale_t *loc, int32_t value, gl_wchar_t *out) noexcept {
    return nf::integer_text<nf::detail::WcOut>(loc, nf::magnitude_of(value), value < 0, out);
}
extern "C" char *gl_ultombs(gl_locale_t *loc, uint32_t value, char *out) noexcept {
    return nf::integer_text<nf::detail::MbOut>(loc, value, false, out);
}
extern "C" gl_wchar_t *gl_ultowcs(gl_locale_t *loc, uint32_t value, gl_wchar_t *out) noexcept {
    return nf::integer_text<nf::detail::WcOut>(loc, value, false, out);
}
