// Date-time formats written with the keywords of another SQL dialect
// (YYYY-MM-DD HH24:MI:SS) turned into locale formats (%iY-%m-%e %H:%M:%S).
#include <cstring>

#include "datetime/dtmask.h"
#include "tarnwick/gls_mb.h"

namespace tarnwick::datetime {
namespace {

struct Keyword {
    const char *text;
    const char *element;
};

// First match wins, so longer keywords stand before their prefixes.
constexpr Keyword kKeywords[] = {
    {"YYYY", "%iY"}, {"YY", "%iy"}, {"RR", "%iy"},  {"MM", "%m"},   {"MONTH", "%B"}, {"MON", "%b"},
    {"DAY", "%A"},   {"DD", "%e"},  {"DY", "%a"},   {"D", "%w"},    {"AM", "%p"},    {"PM", "%p"},
    {"HH12", "%I"},  {"HH24", "%H"}, {"HH", "%I"},  {"MI", "%M"},   {"SS", "%S"},
};

// Keywords with no locale-format equivalent, with the number of characters
// compared.
struct Refused {
    const char *text;
    int compared;
};
constexpr Refused kRefused[] = {
    {"CC", 2},    {"SCC", 3},   {"SYYYY", 5}, {"Y", 1},     {"YYY", 3}, {"IYYY", 4}, {"IYY", 3},
    {"IY", 2},    {"I", 1},     {"Y,YYY", 5}, {"SYEAR", 5}, {"YEAR", 4}, {"BC", 2},  {"AD", 2},
    {"B.C.", 3},  {"A.D.", 3},  {"Q", 1},     {"RM", 2},    {"WW", 2},  {"IW", 2},   {"W", 1},
    {"DDD", 3},   {"J", 1},     {"A.M.", 4},  {"P.M.", 4},  {"SSSSS", 5}, {"TH", 2}, {"SP", 2},
    {"SPTH", 4},  {"THSP", 4},
};

// Size of the work area the converted format is built in.
constexpr std::size_t kWorkArea = 1008;

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first n characters of text equal keyword without regard to case.
bool starts_with(const char *text, const char *keyword, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\0' || upper(text[i]) != keyword[i]) return false;
    }
    return true;
}

bool starts_with(const char *text, const char *keyword) {
    return starts_with(text, keyword, std::strlen(keyword));
}

// Bytes of the character at p (1 for a byte that starts none) and whether
// the locale counts it as a letter or a digit.
int character_at(gl_locale *loc, const char *p, bool &word) {
    gl_wchar_t wc = 0;
    const int n = _zdx_gl_full_mbtowc(loc, &wc, p, -1);
    if (n <= 0) {
        word = false;
        return 1;
    }
    word = _gl_im_iswctype(loc, wc, GL_CT_ALPHA | GL_CT_DIGIT) != 0;
    return n;
}

}  // namespace

int keyword_format_to_locale(const char *format, gl_locale *loc, char *out, int size) noexcept {
    if (out == nullptr || size < 1) return TW_E_KWNOROOM;
    char work[kWorkArea];
    std::size_t used = 0;
    auto put = [&](const char *s, std::size_t n) {
        if (used + n >= kWorkArea) return false;
        std::memcpy(work + used, s, n);
        used += n;
        return true;
    };
    const char *p = format != nullptr ? format : "";
    while (*p != '\0') {
        const char *pass_start = p;
        // Characters that are neither letters nor digits pass unchanged.
        while (*p != '\0' && *p != '"') {
            bool word = false;
            const int n = character_at(loc, p, word);
            if (word) break;
            if (!put(p, static_cast<std::size_t>(n))) return TW_E_KWNOROOM;
            p += n;
        }
        // Quoted literals, without their quotes.
        while (*p == '"') {
            const char *close = std::strchr(p + 1, '"');
            if (close == nullptr) return TW_E_KWUNKNOWN;
            if (!put(p + 1, static_cast<std::size_t>(close - p - 1))) return TW_E_KWNOROOM;
            p = close + 1;
        }
        if (*p != '\0') {
            if (starts_with(p, "DDD") || starts_with(p, "SSSSS")) return TW_E_KWNOEQUIV;
            for (const Keyword &k : kKeywords) {
                if (starts_with(p, k.text)) {
                    if (!put(k.element, std::strlen(k.element))) return TW_E_KWNOROOM;
                    p += std::strlen(k.text);
                    break;
                }
            }
        }
        if (p == pass_start) {
            for (const Refused &r : kRefused) {
                if (starts_with(p, r.text, static_cast<std::size_t>(r.compared))) return TW_E_KWNOEQUIV;
            }
            return TW_E_KWUNKNOWN;
        }
    }
    if (used + 1 > static_cast<std::size_t>(size)) return TW_E_KWNOROOM;
    std::memcpy(out, work, used);
    out[used] = '\0';
    return 0;
}

}  // namespace tarnwick::datetime
