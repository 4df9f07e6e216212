// Initialisation of a GLS environment for the client role: which locale
// files to load (CLIENT_LOCALE, else the LC_* variables of DBNLS mode, else
// en_US.819), the database locale and the converters between the two, the
// date settings; the mapping of engine failures to the library's numbers;
// and the release of what an environment loaded.
//
// Everything here that changes an environment runs under env_mutex. The
// thread that initialises may come back into initgls through its own
// variable reads (the first read of a thread makes its operating-system
// block, which checks the client locale): init_in_progress answers it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "gls/locale.h"
#include "gls/mb.h"
#include "glsenv/glsenv.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/gls_names.h"
#include "tarnwick/gls_util.h"
#include "tarnwick/glsenv.h"

extern "C" {
// Starts at 1. set8bitfsys changes it only when GLS8BITFSYS is exactly "1" or "0". initgls calls
// set8bitfsys only after the client role has initialised.
TARNWICK_API int _8bitfsys = 1;
}

namespace tarnwick::glsenv {
namespace {

// The locale loaded when neither CLIENT_LOCALE nor DBNLS mode names one. It is also the text every
// category name records and the locale the converters take the client's code set from.
constexpr const char *kDefaultSpec = "en_US.819";
// The text kept as the CLIENT_LOCALE copy when the default is used. It differs from kDefaultSpec,
// which is what is actually loaded.
constexpr const char *kDefaultClientCopy = "en_US.8859-1";
// A locale name of this many characters or more is refused.
constexpr std::size_t kSpecLimit = 286;
// Category names are cut to this many characters, so arrays that hold one, such as the
// generic-name buffer, have one more byte for the NUL.
constexpr std::size_t kCategoryNameMax = 36;
// engine_file refuses a longer name, and that category then loads from the platform's files
// instead.
constexpr std::size_t kEngineFileMax = 32;  // longest file name a category loads
// A category with no engine file is loaded as this prefix plus its source, e.g. "os/de_DE.UTF-8".
constexpr const char *kOsDirectory = "os/";

// cat_names: the category keywords of composite locale names, by slot.
constexpr const char *kCatNames[kCategoryCount] = {"GL_CTYPE",    "GL_COLLATE", "GL_NUMERIC",
                                                   "GL_MONETARY", "GL_TIME",    "GL_MESSAGES"};
// The order matches kCatNames, the rows of Sources and the category_names and category_kinds
// arrays, so a slot indexes all of them alike.
enum Slot : int { kCtype, kCollate, kNumeric, kMonetary, kTime, kMessages };

// aliastab: legacy code-set aliases and their locales.
constexpr struct {
    const char *alias;
    const char *locale;
} kAliases[] = {{"ascii", "en_US.8859-1"}, {"8859-1", "en_US.8859-1"}, {"gb", "zh_CN.gb"},
                {"gb2312", "zh_CN.gb"},    {"ksc1", "ko_KR.ksc"},      {"ks5601", "ko_KR.ksc"},
                {"ksc", "ko_KR.ksc"},      {"jis208", "ja_JP.ujis"},   {"big5", "zh_TW.big5"},
                {"sjis208", "ja_JP.sjis"}, {"sbig5", "zh_TW.sbig5"},   {"sjis", "ja_JP.sjis"},
                {"ccdc", "zh_TW.ccdc"},    {"ujis", "ja_JP.ujis"},     {"cccii", "zh_TW.cccii"}};
// Pins the row count, so adding or removing an alias must also change this number.
static_assert(std::size(kAliases) == 15);

// Copies at most max bytes plus a NUL, so out needs max + 1 bytes; callers pass sizeof out - 1 or
// kCategoryNameMax.
void copy_cut(char *out, std::size_t max, const char *text) noexcept {
    std::size_t n = std::strlen(text);
    if (n > max) n = max;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// ---- get_locale -------------------------------------------------------------------

// The per-category sources of a locale name: the value given for each
// category keyword in a composite one, else the whole text for all six.
// Empty text for a category a composite one does not list.
struct Sources {
    // One row per slot, each holding up to kSpecLimit - 1 characters plus its NUL.
    char names[kCategoryCount][kSpecLimit];
};

// Only spaces and tabs count; newlines are kept as part of a value.
bool is_blank(char c) noexcept {
    return c == ' ' || c == '\t';
}

// The name is composite if any keyword appears anywhere in it. For "GL_CTYPE = fr_FR.819 ;
// GL_TIME=de_DE.819", slot 0 gets "fr_FR.819", slot 4 gets "de_DE.819" and the other four stay
// empty. A plain "ja_JP.sjis" goes into all six rows.
void split_sources(const char *spec, Sources &out) noexcept {
    bool composite = false;
    for (const char *keyword : kCatNames) composite = composite || std::strstr(spec, keyword);
    for (int slot = 0; slot < kCategoryCount; ++slot) {
        char *name = out.names[slot];
        name[0] = '\0';
        if (!composite) {
            copy_cut(name, kSpecLimit - 1, spec);
            continue;
        }
        // Only the first occurrence of the keyword counts. A keyword not followed by '=' leaves
        // its slot empty.
        const char *found = std::strstr(spec, kCatNames[slot]);
        if (found == nullptr) continue;
        const char *p = found + std::strlen(kCatNames[slot]);
        while (is_blank(*p)) ++p;
        if (*p != '=') continue;
        ++p;
        while (is_blank(*p)) ++p;
        std::size_t len = 0;
        while (p[len] != '\0' && p[len] != ';') ++len;
        while (len > 0 && is_blank(p[len - 1])) --len;
        // A value too long for the row is cut rather than refused.
        if (len >= kSpecLimit) len = kSpecLimit - 1;
        std::memcpy(name, p, len);
        name[len] = '\0';
    }
}

// The engine file of a specifier when the installation has it.
bool engine_file(const char *source, char (&file)[GL_LC_FNAME_SIZE(0)]) noexcept {
    // Fails on an empty source, on a specifier the engine cannot turn into a file name, and on a
    // file that gl_path_search cannot find. The file found is only closed again; this call only
    // checks that it exists.
    int err = 0;
    if (source[0] == '\0' || gl_lc_spec2lc_fname(&err, source, file, nullptr, nullptr) != 0) {
        return false;
    }
    // load_files writes each file into a "KEY = value ;" list, so a longer name or one containing
    // '=' is left to the platform path.
    if (std::strlen(file) > kEngineFileMax || std::strchr(file, '=') != nullptr) return false;
    std::FILE *f = gl_path_search(&err, file, "lc", "11");
    if (f == nullptr) return false;
    _gl_ext_fclose(f);
    return true;
}

// Loads the six categories named by files (by slot). The engine's code on
// failure (12, mixed code sets, counts as one), 0 with *out on success.
int load_files(const char (&files)[kCategoryCount][kSpecLimit + 3], gl_locale **out) noexcept {
    // The list reads "GL_CTYPE = f ; GL_COLLATE = f ; ..." for all six slots. A list that does not
    // fit returns GL_LC_E_NOFILE, and that code lets get_locale_impl retry with platform files.
    char list[GL_LC_NAMES_SIZE + 1];
    std::size_t used = 0;
    for (int slot = 0; slot < kCategoryCount; ++slot) {
        const int n = std::snprintf(list + used, sizeof list - used, "%s = %s ; ", kCatNames[slot],
                                    files[slot]);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof list - used) return GL_LC_E_NOFILE;
        used += static_cast<std::size_t>(n);
    }
    gl_locale *loc = nullptr;
    // The engine fills an empty locale. A failure to create one is reported as out of memory.
    if (gl_create_null_locale_4(&loc) != 0) return GL_CV_E_NOMEM;
    char *names = gl_setlocale_4(loc, GL_LC_ALL, list);
    // If no names come back, the locale's own error is the result. If names come back but the load
    // mixed code sets, it still fails with GL_LC_E_MIXED. Anything else is success.
    int code = names == nullptr ? loc->error : (loc->error == GL_LC_E_MIXED ? GL_LC_E_MIXED : 0);
    // A missing result with no error code still counts as a failure, so it can never read as
    // success.
    if (names == nullptr && code == 0) code = GL_LC_E_NOLOAD;
    gl_destroystring(names);
    if (code != 0) {
        gl_lc_unload(loc);
        return code;
    }
    // Clears any leftover code so the locale handed out reads as error-free.
    loc->error = 0;
    *out = loc;
    return 0;
}

// A null spec, or one of kSpecLimit (286) or more characters, returns TW_E_GLS_LOAD itself, while
// a failed load returns -1; callers test only for non-zero.
int get_locale_impl(gl_locale **out, const char *spec, int *kinds) noexcept {
    if (spec == nullptr || std::strlen(spec) >= kSpecLimit) {
        set_glserror(TW_E_GLS_LOAD);
        return TW_E_GLS_LOAD;
    }
    static_assert(sizeof(Sources) < 4096);
    Sources sources;
    split_sources(spec, sources);
    // Each row has kSpecLimit + 3 bytes, so "os/" plus a source of up to 285 characters and its
    // NUL (3 + 285 + 1 = 289) fits.
    char files[kCategoryCount][kSpecLimit + 3];
    // 1 marks a category loaded from an engine file, 0 one loaded from the platform's files.
    int local_kinds[kCategoryCount];
    bool any_engine = false;
    for (int slot = 0; slot < kCategoryCount; ++slot) {
        const char *source = sources.names[slot];
        char file[GL_LC_FNAME_SIZE(0)];
        // The same source as an earlier category gives the same file.
        int same = -1;
        // For a plain name all six sources match, so the engine lookup runs once and slots 1 to 5
        // copy slot 0.
        for (int earlier = 0; earlier < slot && same < 0; ++earlier) {
            if (std::strcmp(sources.names[earlier], source) == 0) same = earlier;
        }
        if (same >= 0) {
            std::memcpy(files[slot], files[same], sizeof files[slot]);
            local_kinds[slot] = local_kinds[same];
        } else if (engine_file(source, file)) {
            copy_cut(files[slot], sizeof files[slot] - 1, file);
            local_kinds[slot] = 1;
        } else {
            // An empty source, as in a category a composite name leaves out, becomes plain "os/".
            std::snprintf(files[slot], sizeof files[slot], "%s%s", kOsDirectory, source);
            local_kinds[slot] = 0;
        }
        any_engine = any_engine || local_kinds[slot] == 1;
    }
    gl_locale *loc = nullptr;
    int code = load_files(files, &loc);
    // The retry happens only when some category used an engine file and the load failed with one
    // of these three codes. Other failures are final.
    if ((code == GL_LC_E_NOFILE || code == GL_LC_E_BADARG || code == GL_LC_E_BADLCO) &&
        any_engine) {
        // Once more with every category from the platform's files.
        for (int slot = 0; slot < kCategoryCount; ++slot) {
            std::snprintf(files[slot], sizeof files[slot], "%s%s", kOsDirectory,
                          sources.names[slot]);
            local_kinds[slot] = 0;
        }
        code = load_files(files, &loc);
    }
    // On failure the caller still gets a locale: the shared null locale carrying the engine's
    // code, which is also stored as the GLS error.
    if (code != 0) {
        gl_locale *null = gl_get_null_locale();
        null->error = code;
        *out = null;
        set_glserror(code);
        return -1;
    }
    // kinds is written only on success and may be null.
    if (kinds != nullptr) std::memcpy(kinds, local_kinds, sizeof local_kinds);
    *out = loc;
    return 0;
}

// ---- Converters ------------------------------------------------------------------

bool known_codeset(const char *spec) noexcept {
    // True only for a non-empty spec whose code set the engine can number.
    int err = 0;
    return spec != nullptr && spec[0] != '\0' &&
           gl_lc_spec2cs_num(&err, spec, nullptr) != GL_NO_CODESET;
}

void unload_conv(gl_conv *&cv) noexcept {
    if (cv != nullptr) gl_cv_unload(cv);
    cv = nullptr;
}

// All four converters are unloaded first. The client/db pair loads only when a database locale is
// given and both code sets are known. The second pair is tried only if the first did not fail. A
// pair whose code sets are unknown is skipped, and the call still returns 0.
int load_converters(GlsSettings &s, const char *db, const char *client, const char *a,
                    const char *b) noexcept {
    unload_conv(s.client_to_db);
    unload_conv(s.db_to_client);
    unload_conv(s.output_conv);
    unload_conv(s.input_conv);
    const bool db_given = db != nullptr && db[0] != '\0';
    const bool both_known = db_given && known_codeset(db) && known_codeset(client);
    bool failed = false;
    if (both_known) {
        // get_csc_desc takes the target first, so client_to_db converts from the client's code set
        // into the database's.
        failed = get_csc_desc(&s.client_to_db, db, client) < 0 ||
                 get_csc_desc(&s.db_to_client, client, db) < 0;
    }
    if ((!both_known || !failed) && known_codeset(a) && known_codeset(b)) {
        failed = get_csc_desc(&s.output_conv, a, b) < 0 || get_csc_desc(&s.input_conv, b, a) < 0;
    }
    if (!failed) return 0;
    // The error is read before unloading, so the cleanup cannot change the code that is reported.
    const int code = get_glserror();
    unload_conv(s.client_to_db);
    unload_conv(s.db_to_client);
    unload_conv(s.output_conv);
    unload_conv(s.input_conv);
    // Any failure leaves all four converters unloaded, not just the pair that failed.
    return code == GL_CV_E_NOMEM ? TW_E_GLS_NOMEM : TW_E_GLS_NOCONV;
}

// ---- init_fe ---------------------------------------------------------------------------

void publish_locale(gls_env_t &env, gl_locale *loc) noexcept {
    // A release store: everything written to the locale before it is published is visible to a
    // thread that loads the pointer with acquire.
    std::atomic_ref<gl_locale *>(env.locale).store(loc, std::memory_order_release);
}

// A failed initialisation: what was loaded goes; a locale that failed to
// load stays as the static null locale carrying the engine's code.
int init_failed(gls_env_t &env, GlsSettings &s, int error, gl_locale *failed_locale) noexcept {
    // release_loaded publishes null first. A failed locale, when given, is published after it, so
    // the environment ends up holding the null locale with its code.
    release_loaded(env);
    if (failed_locale != nullptr) publish_locale(env, failed_locale);
    (void)s;
    set_glserror(error);
    return -1;
}

// The engine's generic form ll_TT.<code-set number> of a platform locale
// name (ll_TT.<anything>) whose file declared codeset; false when the name
// has another shape or the code set is unknown.
bool generic_name(const char *platform, const char *codeset, char (&out)[kCategoryNameMax + 1]) {
    // For "de_DE.ISO8859-1" the dot must sit at index 5 and the underscore at index 2. A name with
    // no dot gives a length of 0 and is refused.
    const char *dot = std::strchr(platform, '.');
    const std::size_t lang_len = dot != nullptr ? static_cast<std::size_t>(dot - platform) : 0;
    if (lang_len != 5 || platform[2] != '_') return false;
    int err = 0;
    const uint16_t number = gl_cs_name2cs_num(&err, codeset, nullptr);
    if (number == GL_NO_CODESET) return false;
    // "%.5s" keeps only the ll_TT part, so the result is "de_DE." followed by the engine's
    // code-set number.
    std::snprintf(out, sizeof out, "%.5s.%u", platform, static_cast<unsigned>(number));
    return true;
}

int init_client(gls_env_t &env, GlsSettings &s) noexcept {
    // The default environment's copies come from the variables of the time:
    // those of an earlier initialisation go.
    if (&env == &gls_env) clear_copies(s);
    int err = 0;
    gl_cache_registry(&err, nullptr);
    const char *dbnls = setting_value(s, kDbnls);
    // Only the exact texts "1" and "2" select a mode; any other value, or none, gives 0.
    s.dbnls_mode =
        dbnls != nullptr && (std::strcmp(dbnls, "1") == 0 || std::strcmp(dbnls, "2") == 0)
            ? dbnls[0] - '0'
            : 0;
    // Bit 1 is set only when CLIENT_LOCALE was given. The DBNLS copies and the DB_LOCALE copy
    // below depend on it.
    s.explicit_flags = 0;

    const char *client = setting_value(s, kClientLocale);
    gl_locale *loc = nullptr;
    // Starts as all engine files; a successful get_locale_impl overwrites it.
    int kinds[kCategoryCount] = {1, 1, 1, 1, 1, 1};
    // The locale name the converters take the client's code set from.
    char client_spec[kSpecLimit];
    if (client != nullptr) {
        copy_cut(client_spec, sizeof client_spec - 1, client);
        if (!keep_copy(s, kClientLocale, client_spec, false)) {
            return init_failed(env, s, TW_ENV_NOMEM, nullptr);
        }
        // On failure loc is the null locale carrying the engine's code, and it is passed on so
        // init_failed publishes it.
        if (get_locale_impl(&loc, client_spec, kinds) != 0) {
            return init_failed(env, s, get_glserror(), loc);
        }
        // Every category records the full CLIENT_LOCALE text, cut to 36 characters.
        for (auto &name : s.category_names) copy_cut(name, kCategoryNameMax, client_spec);
        s.explicit_flags |= 1;
    } else if (s.dbnls_mode != 0) {
        // The sixth slot (messages) reads LC_CTYPE again, because no LC_MESSAGES variable is
        // consulted.
        static constexpr GlsVar kLcVars[kCategoryCount] = {kLcCtype,    kLcCollate, kLcNumeric,
                                                           kLcMonetary, kLcTime,    kLcCtype};
        const char *values[kCategoryCount];
        for (int slot = 0; slot < kCategoryCount; ++slot) {
            values[slot] = setting_value(s, kLcVars[slot]);
            // DBNLS mode needs all of these variables; any missing one fails the initialisation.
            if (values[slot] == nullptr) return init_failed(env, s, TW_E_GLS_DBNLS, nullptr);
        }
        // Each slot takes at most 12 bytes for the keyword, 3 for " = ", the value and 3 for " ;
        // ". A longer value makes snprintf report truncation, which fails with TW_E_GLS_LOAD.
        char composite[kCategoryCount * (12 + 3 + kSpecLimit + 3) + 1];
        std::size_t used = 0;
        for (int slot = 0; slot < kCategoryCount; ++slot) {
            const int n = std::snprintf(composite + used, sizeof composite - used, "%s = %s ; ",
                                        kCatNames[slot], values[slot]);
            if (n < 0 || static_cast<std::size_t>(n) >= sizeof composite - used) {
                return init_failed(env, s, TW_E_GLS_LOAD, nullptr);
            }
            used += static_cast<std::size_t>(n);
        }
        if (get_locale_impl(&loc, composite, kinds) != 0) {
            return init_failed(env, s, get_glserror(), loc);
        }
        for (int slot = 0; slot < kCategoryCount; ++slot) {
            copy_cut(s.category_names[slot], kCategoryNameMax, values[slot]);
        }
        // In this mode the client's code set comes from the LC_CTYPE value.
        copy_cut(client_spec, sizeof client_spec - 1, values[kCtype]);
    } else {
        if (get_locale_impl(&loc, kDefaultSpec, kinds) != 0) {
            // An installation without locale files still works: the engine's
            // built-in locale (single-byte, English names) stands in for the
            // default. Any other failure, and every named locale, fails.
            if (get_glserror() != GL_LC_E_NOFILE) return init_failed(env, s, get_glserror(), loc);
            // The built-in locale counts as engine-loaded in every slot, so no generic names are
            // derived for it below.
            loc = gl_get_default_locale();
            for (int &k : kinds) k = 1;
        }
        for (auto &name : s.category_names) copy_cut(name, kCategoryNameMax, kDefaultSpec);
        if (!keep_copy(s, kClientLocale, kDefaultClientCopy, true)) {
            // loc is not published yet, so it is unloaded here; init_failed's release would not
            // reach it.
            gl_lc_unload(loc);
            return init_failed(env, s, TW_ENV_NOMEM, nullptr);
        }
        copy_cut(client_spec, sizeof client_spec - 1, kDefaultSpec);
    }
    // The locale is published and recorded before the ASCII check. A failure then goes through
    // release_loaded, which unloads client_locale.
    publish_locale(env, loc);
    s.client_locale = loc;
    if (!keeps_ascii(loc)) return init_failed(env, s, TW_E_GLS_ASCII, nullptr);

    // Only categories loaded from the platform's files (kind 0) get the generic ll_TT.<number>
    // name; engine categories keep the name they were given.
    for (int slot = 0; slot < kCategoryCount; ++slot) {
        s.category_kinds[slot] = kinds[slot];
        if (kinds[slot] != 0) continue;
        char generic[kCategoryNameMax + 1];
        if (generic_name(s.category_names[slot], loc->names[slot].codeset, generic)) {
            copy_cut(s.category_names[slot], kCategoryNameMax, generic);
        }
    }
    // When DBNLS mode and CLIENT_LOCALE are both set, the five LC_* copies take the names just
    // derived. kCopied is indexed by slot, kCtype through kTime.
    if (s.dbnls_mode != 0 && s.explicit_flags != 0) {
        static constexpr GlsVar kCopied[] = {kLcCtype, kLcCollate, kLcNumeric, kLcMonetary,
                                             kLcTime};
        for (int slot = kCtype; slot <= kTime; ++slot) {
            if (!keep_copy(s, kCopied[slot], s.category_names[slot], true)) {
                return init_failed(env, s, TW_ENV_NOMEM, nullptr);
            }
        }
    }
    // category_names[kCtype] may already be in generic form here, and the converters take the
    // client's code set from it.
    if (s.dbnls_mode != 0 && s.explicit_flags == 0) {
        // The legacy mode's client locale is its CTYPE locale, in generic form.
        copy_cut(client_spec, sizeof client_spec - 1, s.category_names[kCtype]);
    }

    const char *db = setting_value(s, kDbLocale);
    char db_spec[kSpecLimit];
    if (db != nullptr) {
        copy_cut(db_spec, sizeof db_spec - 1, db);
        if (!keep_copy(s, kDbLocale, db_spec, false)) {
            return init_failed(env, s, TW_ENV_NOMEM, nullptr);
        }
    } else {
        // Without DB_LOCALE the database locale is the client's CTYPE name. It is kept as a copy
        // only when CLIENT_LOCALE was given outside DBNLS mode.
        copy_cut(db_spec, sizeof db_spec - 1, s.category_names[kCtype]);
        if (s.explicit_flags != 0 && s.dbnls_mode == 0 && !keep_copy(s, kDbLocale, db_spec, true)) {
            return init_failed(env, s, TW_ENV_NOMEM, nullptr);
        }
    }
    // Both the output and input converters are asked for between the client's code set and itself.
    if (const int rc = load_converters(s, db_spec, client_spec, client_spec, client_spec);
        rc != 0) {
        return init_failed(env, s, rc, nullptr);
    }
    // By default the database locale is the client locale object itself. A separate one is loaded
    // only when a client-to-database converter exists, and release_loaded unloads it only when it
    // differs.
    s.db_locale = loc;
    if (s.client_to_db != nullptr) {
        gl_locale *db_loc = nullptr;
        if (get_locale_impl(&db_loc, db_spec, nullptr) != 0) {
            return init_failed(env, s, get_glserror(), nullptr);
        }
        s.db_locale = db_loc;
    }
    // Date settings come last; a failure there still releases everything loaded so far.
    if (initdatetime() != 0) return init_failed(env, s, get_glserror(), nullptr);
    return 0;
}

// Roles 0 to 15 give distinct bits in the 16-bit initialised_roles mask.
uint16_t role_bit(int role) noexcept {
    return static_cast<uint16_t>(1u << role);
}

}  // namespace

// Single-byte locales pass at once. Otherwise the first character of "ABCDE" must be exactly one
// byte long and followed by 'B', i.e. ASCII letters must keep their byte values.
bool keeps_ascii(gl_locale *loc) noexcept {
    if (gls::mb::single_byte(*loc)) return true;
    static constexpr char kLetters[] = "ABCDE";
    const char *next = gl_full_mbsnext(loc, kLetters);
    return next == kLetters + 1 && *next == 'B';
}

// Publishes null before anything is freed and resets the role bits, so the next initgls loads
// again. init_failed, init_fe and freegls all use it.
void release_loaded(gls_env_t &env) noexcept {
    GlsSettings *s = env.settings;
    publish_locale(env, nullptr);
    if (s == nullptr) return;
    clear_date_settings(*s);
    // When no converter was loaded, db_locale and client_locale are the same object, and it is
    // unloaded once.
    if (s->db_locale != nullptr && s->db_locale != s->client_locale) gl_lc_unload(s->db_locale);
    gl_lc_unload(s->client_locale);
    s->client_locale = nullptr;
    s->db_locale = nullptr;
    unload_conv(s->client_to_db);
    unload_conv(s->db_to_client);
    unload_conv(s->output_conv);
    unload_conv(s->input_conv);
    std::atomic_ref<uint16_t>(s->initialised_roles).store(0, std::memory_order_release);
    s->init_in_progress = 0;
    s->explicit_flags = 0;
    s->dbnls_mode = 0;
    for (auto &name : s->category_names) name[0] = '\0';
    for (int &kind : s->category_kinds) kind = 0;
    std::atomic_ref<int>(s->money.state).store(kMoneyUnset, std::memory_order_release);
    // dbmoney is heap memory owned by the settings; the state is reset to unset before it goes.
    std::free(s->money.dbmoney);
    s->money.dbmoney = nullptr;
    s->money.front[0] = '\0';
    s->money.back[0] = '\0';
}

}  // namespace tarnwick::glsenv

using namespace tarnwick::glsenv;

extern "C" {

// Only kRoleClient is served; any other role returns -1. The initialised bit is checked under the
// recursive mutex, so a second thread waits for the first to finish.
TARNWICK_API int initgls(int role) noexcept {
    // The callbacks exist for the client role only.
    if (role != kRoleClient) return -1;
    register_callbacks();
    gls_env_t *env = CheckGlsEnv();
    GlsSettings *s = env->settings;
    if (s == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    if ((s->initialised_roles & role_bit(role)) != 0) return 0;
    // The lock is recursive, so the initialising thread gets here again; it is answered 0 without
    // loading twice.
    if (s->init_in_progress != 0) return 0;  // this thread, reading its variables
    s->init_in_progress = 1;
    if (init_client(*env, *s) != 0) {
        s->init_in_progress = 0;
        // getiniterr turns the GLS error into a library number and returns it as initgls's result.
        return getiniterr();
    }
    s->role = role;
    set8bitfsys();
    s->init_in_progress = 0;
    // The role bit is published last, with release, after every other field has been set.
    std::atomic_ref<uint16_t>(s->initialised_roles)
        .store(static_cast<uint16_t>(s->initialised_roles | role_bit(role)),
               std::memory_order_release);
    set_glserror(0);
    return 0;
}

// rmoninit runs only after initgls succeeded; a failure returns initgls's code.
TARNWICK_API int thr_initgls(int role) noexcept {
    const int rc = initgls(role);
    if (rc != 0) return rc;
    rmoninit();
    return 0;
}

// Returns 0 when chkglsinit does. Otherwise it changes the thread locale's GL_MB_E_INCOMPLETE or
// GL_LC_E_BADLCO code to GL_LC_E_BADARG and returns -1.
TARNWICK_API int zdx_gl_init(void) noexcept {
    if (chkglsinit() == 0) return 0;
    gl_locale *loc = zdx_get_gl_locale_thread();
    if (loc != nullptr && (loc->error == GL_MB_E_INCOMPLETE || loc->error == GL_LC_E_BADLCO)) {
        loc->error = GL_LC_E_BADARG;
    }
    return -1;
}

// Unlike initgls, it reloads even an initialised environment: whatever was loaded is released
// first. A failure returns -1 rather than a mapped code, and neither role nor set8bitfsys is
// touched.
TARNWICK_API int init_fe(void) noexcept {
    gls_env_t *env = CheckGlsEnv();
    if (env->settings == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    GlsSettings &s = *env->settings;
    // A re-entry from the initialising thread returns 0 before anything is released.
    if (s.init_in_progress != 0) return 0;
    // Whatever the environment held is replaced, not leaked; on success it
    // counts as initialised for the client role.
    release_loaded(*env);
    s.init_in_progress = 1;
    const int rc = init_client(*env, s);
    s.init_in_progress = 0;
    if (rc != 0) return -1;
    std::atomic_ref<uint16_t>(s.initialised_roles)
        .store(static_cast<uint16_t>(s.initialised_roles | role_bit(kRoleClient)),
               std::memory_order_release);
    return 0;
}

// Only a null out is refused here; get_locale_impl checks the rest.
TARNWICK_API int get_locale(gl_locale_t **out, const char *spec, int *kinds) noexcept {
    if (out == nullptr) return -1;
    return get_locale_impl(out, spec, kinds);
}

// Replaces the converters of the current settings under the environment lock, with
// load_converters' rules and codes.
TARNWICK_API int initcscdesc(const char *db, const char *client, const char *a,
                             const char *b) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    return load_converters(current_settings(), db, client, a, b);
}

// *out is cleared first, so it is null on every failure. A non-negative result from gl_cv_load is
// returned as it is.
TARNWICK_API int get_csc_desc(gl_conv_t **out, const char *target, const char *source) noexcept {
    if (out == nullptr) return -1;
    *out = nullptr;
    gl_conv_t *cv = nullptr;
    const int rc = gl_cv_load(&cv, target, source, nullptr, nullptr);
    if (rc >= 0) {
        *out = cv;
        return rc;
    }
    // A failed load leaves a sentinel that converts nothing: keep none.
    set_glserror(gl_errno(cv));
    return -1;
}

// Engine codes are folded into four library numbers; any other value, 0 included, passes through
// unchanged. The result is also stored as the GLS error.
TARNWICK_API int getiniterr(void) noexcept {
    int e = get_glserror();
    switch (e) {
        case 8:
        case 9:
        case 11:
        case 21:
            e = TW_E_GLS_LOAD;
            break;
        case 12:
        case 58:
            e = TW_E_GLS_MIXED;
            break;
        case 3:
        case -2:
            e = TW_E_GLS_NOMEM;
            break;
        case -1:
        case -3:
        case -4:
        case -5:
        case -6:
        case -7:
        case -8:
            e = TW_E_GLS_ENVVAR;
            break;
        default:
            break;
    }
    set_glserror(e);
    return e;
}

// Any value other than exactly "1" or "0", or no value, leaves _8bitfsys as it was.
TARNWICK_API void set8bitfsys(void) noexcept {
    const char *value = idx_ggetenv("GLS8BITFSYS", TW_IDX_GLS8BITFSYS);
    if (value == nullptr) return;
    if (std::strcmp(value, "1") == 0) _8bitfsys = 1;
    if (std::strcmp(value, "0") == 0) _8bitfsys = 0;
}

// Matching is exact and case-sensitive. The result points at a static string that must not be
// freed or written, and an unknown alias gives null.
TARNWICK_API char *getalsloc(const char *alias) noexcept {
    if (alias == nullptr) return nullptr;
    for (const auto &row : kAliases) {
        if (std::strcmp(row.alias, alias) == 0) return const_cast<char *>(row.locale);
    }
    return nullptr;
}

// Also drops the engine's registry cache, which init_client fills through gl_cache_registry.
TARNWICK_API void freegls(void) noexcept {
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    release_loaded(*CheckGlsEnv());
    gl_free_registry_cache();
}

// Returns -1 when nothing was saved; that check runs before the lock. The locale is restored only
// if saved, but both converters are always taken from their saved slots, even when one is null.
TARNWICK_API int restoreploc(gls_env_t *env) noexcept {
    if (env == nullptr || env->settings == nullptr) return -1;
    GlsSettings &s = *env->settings;
    if (s.saved_locale == nullptr && s.saved_conv[0] == nullptr && s.saved_conv[1] == nullptr) {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    if (s.saved_locale != nullptr) {
        s.client_locale = s.saved_locale;
        publish_locale(*env, s.saved_locale);
        s.saved_locale = nullptr;
    }
    s.output_conv = s.saved_conv[0];
    s.input_conv = s.saved_conv[1];
    s.saved_conv[0] = s.saved_conv[1] = nullptr;
    return 0;
}

// Restores only the saved locale; saved converters are left in place.
TARNWICK_API int restorelang(gls_env_t *env) noexcept {
    if (env == nullptr || env->settings == nullptr || env->settings->saved_locale == nullptr) {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    GlsSettings &s = *env->settings;
    s.client_locale = s.saved_locale;
    publish_locale(*env, s.saved_locale);
    s.saved_locale = nullptr;
    return 0;
}

// Restores only the converters and returns -1 when neither was saved.
TARNWICK_API int restorelocsp(gls_env_t *env) noexcept {
    if (env == nullptr || env->settings == nullptr) return -1;
    GlsSettings &s = *env->settings;
    if (s.saved_conv[0] == nullptr && s.saved_conv[1] == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(env_mutex());
    s.output_conv = s.saved_conv[0];
    s.input_conv = s.saved_conv[1];
    s.saved_conv[0] = s.saved_conv[1] = nullptr;
    return 0;
}

}  // extern "C"
