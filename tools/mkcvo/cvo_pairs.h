// The code sets this installation ships conversion files for, with the
// platform charmap each one is generated from and the platform converter's
// name for it (used by the data tests and benchmarks as a reference), and
// the pairs that get a conversion file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick::mkcvo {

struct ConvCodeset {
    const char *name;  // the registry name of the shipped code set
    std::uint16_t number;
    const char *charmap;     // file under /usr/share/i18n/charmaps, without .gz
    const char *iconv_name;  // the same repertoire and byte sequences in iconv
};

// Why these charmaps:
//  - sjis is WINDOWS-31J: 5C and 7E stay backslash and tilde, so ASCII text
//    is unchanged; its vendor rows decode, and encode to the preferred rows.
//  - big5 is plain BIG5, not the HKSCS extension.
//  - koi-8 is KOI8-R, the charmap that the locales of the language use.
inline constexpr ConvCodeset kConvCodesets[] = {
    {"8859-1", 819, "ISO-8859-1", "ISO-8859-1"},
    {"cp1252", 1252, "CP1252", "CP1252"},
    {"cp437", 437, "IBM437", "IBM437"},
    {"pc-latin-1", 850, "IBM850", "IBM850"},
    {"utf8", 57372, "UTF-8", "UTF-8"},
    {"sjis", 57350, "WINDOWS-31J", "CP932"},
    {"ujis", 57351, "EUC-JP", "EUC-JP"},
    {"gb", 57357, "GB2312", "GB2312"},
    {"big5", 57352, "BIG5", "BIG5"},
    {"ksc", 57356, "EUC-KR", "EUC-KR"},
    {"8859-5", 915, "ISO-8859-5", "ISO-8859-5"},
    {"koi-8", 57382, "KOI8-R", "KOI8-R"},
    {"thai620", 57373, "TIS-620", "TIS-620"},
    {"8859-8", 916, "ISO-8859-8", "ISO-8859-8"},
    {"cp1256", 1256, "CP1256", "CP1256"},
};

inline const ConvCodeset *find_conv_codeset(std::string_view name) {
    for (const ConvCodeset &c : kConvCodesets) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Code sets shipped for one language; each converts to each other.
inline constexpr std::string_view kLanguageGroups[][4] = {
    {"8859-1", "cp1252", "cp437", "pc-latin-1"},
    {"sjis", "ujis", {}, {}},
    {"8859-5", "koi-8", {}, {}},
};

struct ConvPair {
    const ConvCodeset *source;
    const ConvCodeset *target;
};

// Every shipped code set to and from utf8, and within each language group.
inline std::vector<ConvPair> shipped_pairs() {
    std::vector<ConvPair> pairs;
    const ConvCodeset *utf8 = find_conv_codeset("utf8");
    for (const ConvCodeset &c : kConvCodesets) {
        if (&c == utf8) continue;
        pairs.push_back({&c, utf8});
        pairs.push_back({utf8, &c});
    }
    for (const auto &group : kLanguageGroups) {
        for (std::string_view s : group) {
            for (std::string_view t : group) {
                if (s.empty() || t.empty() || s == t) continue;
                pairs.push_back({find_conv_codeset(s), find_conv_codeset(t)});
            }
        }
    }
    return pairs;
}

}  // namespace tarnwick::mkcvo
