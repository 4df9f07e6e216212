// The date settings of an environment: the date format from DBDATE, else
// GL_DATE, else the client locale; the field order and era kind that DBDATE
// gives; the Gregorian flag; and the lower-cased month and era names the
// date readers match against.
//
// DBDATE, read left to right: up to three field letters (D day, M month, Y
// year; after Y a length: 2, Y or y for two digits, 4 for four), each year
// optionally preceded by an era form (EY era style 1, GY and NY era style 2);
// then a separator (, - . / or 0 for none; "/" when absent); then optionally
// a calendar suffix C or J with 1 or 2. The format is built slot by slot and
// never longer than 18 characters.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/glsenv.h"

namespace tarnwick::glsenv {
namespace {

constexpr std::size_t kFormatMax = TW_GLS_DATEFMT_SIZE - 1;
constexpr const char *kDefaultFormat = "%m/%d/%iY";
constexpr int kDay = 1;
constexpr int kMonth = 2;
constexpr int kYear = 3;
constexpr int kDefaultOrder[3] = {kMonth, kDay, kYear};

struct DateField {
    int field = 0;      // kDay, kMonth, kYear; 0 for an empty slot
    int digits = 0;     // years: 2 or 4
    int era_style = 0;  // years: 0 none, 1 (%EC), 2 (%Eg)
};

struct ParsedDbdate {
    DateField slots[3];
    char separator = '/';
    int era_kind = 0;
};

bool is_separator(char c) noexcept {
    return c == ',' || c == '-' || c == '.' || c == '/' || c == '0';
}

// Reads a DBDATE value; false when it is empty or malformed.
bool parse_dbdate(const char *text, ParsedDbdate &out) noexcept {
    if (text == nullptr || text[0] == '\0') return false;
    const char *p = text;
    int count = 0;
    while (count < 3 && *p != '\0') {
        DateField f;
        // An era form stands before its year letter and is no field.
        if (p[1] == 'Y') {
            if (*p == 'E' || *p == 'e') {
                f.era_style = 1;
                out.era_kind = 3;
                ++p;
            } else if (*p == 'G' || *p == 'g') {
                f.era_style = 2;
                out.era_kind = 3;
                ++p;
            } else if (*p == 'N' || *p == 'n') {
                f.era_style = 2;
                out.era_kind = 1;
                ++p;
            }
        }
        switch (*p) {
            case 'D':
            case 'd':
                f.field = kDay;
                ++p;
                break;
            case 'M':
            case 'm':
                f.field = kMonth;
                ++p;
                break;
            case 'Y':
            case 'y':
                f.field = kYear;
                ++p;
                if (*p == '2' || *p == 'Y' || *p == 'y') {
                    f.digits = 2;
                    ++p;
                } else if (*p == '4') {
                    f.digits = 4;
                    ++p;
                } else if (f.era_style != 0) {
                    f.digits = 2;
                } else {
                    return false;
                }
                break;
            default:
                return false;
        }
        out.slots[count++] = f;
    }
    if (is_separator(*p)) out.separator = *p++;
    if (*p == '\0') return true;
    // A calendar suffix of exactly two characters.
    int kind = 0;
    if (*p == 'C' || *p == 'c') kind = 2;
    if (*p == 'J' || *p == 'j') kind = 1;
    int style = 0;
    if (p[1] == '1') style = 2;
    if (p[1] == '2') style = 1;
    if (kind == 0 || style == 0 || p[2] != '\0') return false;
    out.era_kind = kind;
    for (DateField &f : out.slots) {
        if (f.field == kYear) f.era_style = style;
    }
    return true;
}

bool append(char *out, std::size_t &used, const char *text) noexcept {
    const std::size_t n = std::strlen(text);
    if (used + n > kFormatMax) return false;
    std::memcpy(out + used, text, n);
    used += n;
    out[used] = '\0';
    return true;
}

const char *year_piece(const DateField &f) noexcept {
    const bool four = f.digits == 4;
    switch (f.era_style) {
        case 1:
            return four ? "%EC%04.4Ey" : "%EC%02.2Ey";
        case 2:
            return four ? "%Eg%04.4Ey" : "%Eg%02.2Ey";
        default:
            return four ? "%iY" : "%iy";
    }
}

// The format of a parsed value into out (kFormatMax + 1 bytes); false when
// it would be longer than kFormatMax.
bool build_format(const ParsedDbdate &d, char (&out)[kFormatMax + 1]) noexcept {
    std::size_t used = 0;
    out[0] = '\0';
    const char separator[2] = {d.separator, '\0'};
    for (int i = 0; i < 3; ++i) {
        const DateField &f = d.slots[i];
        const char *piece = f.field == kDay     ? "%d"
                            : f.field == kMonth ? "%m"
                            : f.field == kYear  ? year_piece(f)
                                                : "";
        if (!append(out, used, piece)) return false;
        if (i < 2 && d.separator != '0' && !append(out, used, separator)) return false;
    }
    return true;
}

// The locale the date settings come from.
gl_locale *date_locale(const GlsSettings &s) noexcept {
    return s.client_locale != nullptr ? s.client_locale : zdx_get_gl_locale_thread();
}

// The en_us rule: the TIME category's file name starts with these bytes (the
// engine's built-in locale, which stands in when no locale files exist, is
// English too).
bool english_time(const gl_locale *loc) noexcept {
    if (loc == nullptr || loc == gl_get_default_locale()) return true;
    return std::strncmp(loc->names[gls::category_slot(gls::kLcTime)].file, "en_us", 5) == 0;
}

// Releases a name list (null-terminated, one allocation).
void free_names(char **&list) noexcept {
    std::free(list);
    list = nullptr;
}

std::size_t wide_length(const gl_wchar_t *ws) noexcept {
    std::size_t n = 0;
    while (ws != nullptr && ws[n] != 0) ++n;
    return n;
}

// A null-terminated list of the lower-cased multibyte forms of count wide
// names, in one allocation; null when count is 0 or memory runs out.
char **build_names(gl_locale *loc, const gl_wchar_t *const *wide, int count) noexcept {
    if (count <= 0) return nullptr;
    std::size_t text_bytes = 0;
    std::size_t longest = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t n = wide_length(wide[i]);
        text_bytes += 4 * n + 4;
        if (n > longest) longest = n;
    }
    const std::size_t head = static_cast<std::size_t>(count + 1) * sizeof(char *);
    auto *block = static_cast<char *>(std::malloc(head + text_bytes));
    auto *lowered = static_cast<gl_wchar_t *>(std::malloc((longest + 1) * sizeof(gl_wchar_t)));
    if (block == nullptr || lowered == nullptr) {
        std::free(block);
        std::free(lowered);
        return nullptr;
    }
    auto **list = reinterpret_cast<char **>(block);
    char *text = block + head;
    for (int i = 0; i < count; ++i) {
        const std::size_t n = wide_length(wide[i]);
        if (n > 0) std::memcpy(lowered, wide[i], n * sizeof(gl_wchar_t));
        lowered[n] = 0;
        gl_towcslower(loc, lowered, lowered);
        const int room = static_cast<int>(4 * n + 4);
        int written = _zdx_gl_full_wcstombs(loc, text, lowered, static_cast<int>(n), room);
        if (written < 0) written = 0;  // a name the code set cannot hold matches nothing
        text[written] = '\0';
        list[i] = text;
        text += written + 1;
    }
    list[count] = nullptr;
    std::free(lowered);
    return list;
}

char **build_names(gl_locale *loc, const gls::LcString *names, int count) noexcept {
    const gl_wchar_t *wide[gls::kLcMaxMonths];
    if (count > gls::kLcMaxMonths) count = gls::kLcMaxMonths;
    for (int i = 0; i < count; ++i) wide[i] = names[i].wc;
    return build_names(loc, wide, count);
}

// The era names (second names when second is set) of loc.
char **build_era_names(gl_locale *loc, bool second) noexcept {
    if (loc->era_count <= 0 || loc->eras == nullptr) return nullptr;
    const int count = loc->era_count;
    auto *wide = static_cast<const gl_wchar_t **>(
        std::malloc(static_cast<std::size_t>(count) * sizeof(gl_wchar_t *)));
    if (wide == nullptr) return nullptr;
    for (int i = 0; i < count; ++i) {
        wide[i] = second ? loc->eras[i].second_name : loc->eras[i].name;
    }
    char **list = build_names(loc, wide, count);
    std::free(wide);
    return list;
}

// The settled date settings, before they are stored.
struct DateSettingsResult {
    char *format = nullptr;  // new text
    int order[3] = {kDefaultOrder[0], kDefaultOrder[1], kDefaultOrder[2]};
    int era_kind = 0;
    int style = 1;
};

int settle_format(const GlsSettings &s, const char *dbdate, const char *gldate, char *buf,
                  DateSettingsResult &r) noexcept {
    if (dbdate != nullptr) {
        const int rc = dbdate_to_gl_date(dbdate, &r.format, &r.era_kind, r.order, nullptr);
        if (rc != 0) return rc;
        if (buf != nullptr) std::memcpy(buf, r.format, std::strlen(r.format) + 1);
        r.style = 1;
        return 0;
    }
    const char *text = nullptr;
    if (gldate != nullptr) {
        text = gldate;
        r.style = 0;
    } else {
        gl_locale *loc = date_locale(s);
        const gls::LcString *own =
            loc != nullptr && !english_time(loc) ? &loc->time->formats[gls::kDateFormat] : nullptr;
        if (own != nullptr && own->len_bytes > 0) {
            text = own->mb;
            r.style = 0;
        } else {
            text = kDefaultFormat;
        }
    }
    r.format = ::strdup(text);
    return r.format != nullptr ? 0 : TW_E_OUTOFMEM;
}

const char *non_empty(const char *value) noexcept {
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

int settle_and_store(const char *dbdate, const char *gldate, char *buf, int flag) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    GlsSettings &s = current_settings();
    DateSettingsResult r;
    if (const int rc = settle_format(s, dbdate, gldate, buf, r); rc != 0) return rc;
    if (flag == 0) {
        std::free(r.format);
        return 0;
    }
    if (dbdate != nullptr && !keep_copy(s, kDbdate, dbdate, false)) {
        std::free(r.format);
        return TW_E_OUTOFMEM;
    }
    std::free(s.date_format);
    s.date_format = r.format;
    s.date_format_set = 1;
    std::memcpy(s.date_order, r.order, sizeof s.date_order);
    s.era_kind = r.era_kind;
    s.dbdate_style = r.style;
    return 0;
}

}  // namespace

void clear_date_settings(GlsSettings &s) noexcept {
    std::free(s.date_format);
    s.date_format = nullptr;
    s.date_format_set = 0;
    std::memset(s.date_order, 0, sizeof s.date_order);
    s.era_kind = 0;
    s.dbdate_style = 0;
    free_names(s.month_names);
    free_names(s.month_abbrevs);
    free_names(s.era_names);
    free_names(s.era_abbrevs);
    s.gregorian = 0;
}

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

TARNWICK_API int dbdate_to_gl_date(const char *text, char **format, int *era_kind, int *order,
                                   char *buf) noexcept {
    if (format == nullptr || era_kind == nullptr || order == nullptr) return TW_E_DATETEXT;
    ParsedDbdate parsed;
    if (!parse_dbdate(text, parsed)) return TW_E_DATEFMT;
    char built[kFormatMax + 1];
    if (!build_format(parsed, built)) return TW_E_OUTOFMEM;
    char *out = buf;
    if (out == nullptr) {
        out = static_cast<char *>(std::malloc(TW_GLS_DATEFMT_SIZE));
        if (out == nullptr) return TW_E_OUTOFMEM;
    }
    std::memcpy(out, built, std::strlen(built) + 1);
    *format = out;
    *era_kind = parsed.era_kind;
    for (int i = 0; i < 3; ++i) order[i] = parsed.slots[i].field;
    return 0;
}

TARNWICK_API int nogetenv_getglsfmt(const char *dbdate, const char *gldate, char *buf,
                                    int flag) noexcept {
    return settle_and_store(dbdate, gldate, buf, flag);
}

TARNWICK_API int getglsfmt(const char *dbdate, const char *gldate, char *buf, int flag) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    const GlsSettings &s = current_settings();
    if (dbdate == nullptr) dbdate = setting_value(s, kDbdate);
    if (gldate == nullptr) gldate = non_empty(setting_value(s, kGlDate));
    // The values may be the environment's own copies, which storing replaces.
    char *dbdate_copy = dbdate != nullptr ? ::strdup(dbdate) : nullptr;
    char *gldate_copy = gldate != nullptr ? ::strdup(gldate) : nullptr;
    int rc = TW_E_OUTOFMEM;
    if ((dbdate == nullptr || dbdate_copy != nullptr) &&
        (gldate == nullptr || gldate_copy != nullptr)) {
        rc = settle_and_store(dbdate_copy, gldate_copy, buf, flag);
    }
    std::free(dbdate_copy);
    std::free(gldate_copy);
    return rc;
}

TARNWICK_API int initdatetime(void) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    GlsSettings &s = current_settings();
    clear_date_settings(s);
    if (const int rc = getglsfmt(nullptr, nullptr, nullptr, 1); rc != 0) {
        set_glserror(rc);
        return -1;
    }
    gl_locale *loc = date_locale(s);
    if (loc == nullptr) {
        s.gregorian = 1;
        return 0;
    }
    s.gregorian = std::strncmp(loc->time->calendar_name, "gregorian", 9) == 0 ? 1 : 0;
    const tarnwick::gls::TimeData &t = *loc->time;
    s.month_names = build_names(loc, t.mon, t.mon_count);
    s.month_abbrevs = build_names(loc, t.abmon, t.abmon_count);
    s.era_names = build_era_names(loc, false);
    s.era_abbrevs = build_era_names(loc, true);
    const bool missing =
        (t.mon_count > 0 && s.month_names == nullptr) ||
        (t.abmon_count > 0 && s.month_abbrevs == nullptr) ||
        (loc->era_count > 0 && (s.era_names == nullptr || s.era_abbrevs == nullptr));
    if (missing) {
        clear_date_settings(s);
        set_glserror(TW_E_OUTOFMEM);
        return -1;
    }
    return 0;
}

}  // extern "C"
