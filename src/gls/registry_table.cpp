// The built-in code-set name table and the list of code sets this
// installation ships data for. The installed registry file is generated from
// these rows by tools/mkregistry, so the cached and the built-in answers for a
// name cannot drift apart.
#include <iterator>

#include "gls/registry.h"

namespace tarnwick::gls {
namespace {

// Grouped by number; every name stands once. The numbers from 0xE002 up are
// private to the product and fixed by existing data files.
constexpr CodesetName kCanned[] = {
    {"ascii", 364},
    {"c", 819},
    {"posix", 819},
    {"8859-1", 819},
    {"latin-1", 819},
    {"unitedstates", 437},
    {"cp437", 437},
    {"korhstextsbcs", 833},
    {"ccsid833", 833},
    {"korhstdbcs", 834},
    {"ccsid834", 834},
    {"tchhstdbcs", 835},
    {"ccsid835", 835},
    {"schhstextsbcs", 836},
    {"ccsid836", 836},
    {"schhstdbcs", 837},
    {"ccsid837", 837},
    {"pc-latin-1", 850},
    {"pc-latin-2", 852},
    {"pc-data-hebrew", 856},
    {"pc-hebrew-saa", 856},
    {"pc-cyrillic", 866},
    {"cis-1", 866},
    {"pc866", 866},
    {"8859-2", 912},
    {"latin-2", 912},
    {"cyrillic-8bit", 915},
    {"8859-5", 915},
    {"latin-cyrillic", 915},
    {"ccsid932", 932},
    {"sjis-s", 932},
    {"pc-sjis", 932},
    {"korhstmxexsbcs", 933},
    {"csid933", 933},  // sic: the historical spelling, without the second "c"
    {"schmxexsbcs", 935},
    {"ccsid935", 935},
    {"tchhstmxexsbcs", 937},
    {"ccsid937", 937},
    {"tchhstexsbcs", 28709},
    {"ccsid28709", 28709},
    {"8859-3", 57346},
    {"latin-3", 57346},
    {"8859-4", 57347},
    {"latin-4", 57347},
    {"8859-6", 1089},
    {"latin-arabic", 1089},
    {"8859-7", 813},
    {"latin-greek", 813},
    {"8859-8", 916},
    {"latin-hebrew", 916},
    {"8859-9", 920},
    {"latin-5", 920},
    {"iso-7-german", 1011},
    {"646de", 1011},
    {"iso-7-danish", 1017},
    {"pc1046", 1046},
    {"arabic-pc", 1046},
    {"unicode", 57349},
    {"east-europe", 1250},
    {"cp1250", 1250},
    {"pc-slavic", 1251},
    {"cp1251", 1251},
    {"west-europe", 1252},
    {"cp1252", 1252},
    {"pc-greek", 1253},
    {"cp1253", 1253},
    {"pc-latin5", 1254},
    {"cp1254", 1254},
    {"pc-turkish", 1254},
    {"pc-hebrew", 1255},
    {"cp1255", 1255},
    {"pc-arabic", 1256},
    {"cp1256", 1256},
    {"sjis", 57350},
    {"shift-jis", 57350},
    {"ujis", 57351},
    {"eucjp", 5050},
    {"big5", 57352},
    {"big-5", 57352},
    {"sbig5", 57353},
    {"shift-big-5", 57353},
    {"ccdc", 57354},
    {"cccii", 57355},
    {"greek", 737},
    {"ksc", 57356},
    {"ks5601", 57356},
    {"cp949", 57356},
    {"gb", 57357},
    {"gb2312-80", 57357},
    {"guobiao2312", 57357},
    {"ebcdic", 37},
    {"ebcdic-us", 37},
    {"chngcase", 57358},
    {"banga", 57359},
    {"shift1", 57360},
    {"rot13", 57361},
    {"swap0to9", 57362},
    {"pcwin", 57363},
    {"qacvtest", 57365},
    {"swap09-nl", 57366},
    {"qa-unix-client", 57367},
    {"qa-unix-server", 57368},
    {"qa-win-client", 57369},
    {"mik", 57370},
    {"utf8", 57372},
    {"thai", 57373},
    {"thai620", 57373},
    {"sopstw", 57374},
    {"euctw", 57375},
    {"cns", 57375},
    {"cns-extended", 57378},
    {"eucxtw", 57378},
    {"tst", 57376},
    {"qa-win-950", 57377},
    {"qa-win-932", 57379},
    {"koi-8", 57382},
    {"csk", 57383},
    {"mazovia", 57384},
    {"maz", 57384},
    {"roman8", 57385},
    {"qa-win-unicode", 57386},
    {"qa-unix-big5", 57387},
};

// Code sets with locale and conversion files in this installation, each under
// the name its data files are written for.
constexpr CodesetName kShipped[] = {
    {"8859-1", 819}, {"cp1252", 1252}, {"cp437", 437},     {"pc-latin-1", 850}, {"utf8", 57372},
    {"sjis", 57350}, {"ujis", 57351},  {"gb", 57357},      {"big5", 57352},     {"ksc", 57356},
    {"8859-5", 915}, {"koi-8", 57382}, {"thai620", 57373}, {"8859-8", 916},     {"cp1256", 1256},
};

constexpr bool same_text(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool well_formed_name(const char *name) {
    std::size_t n = 0;
    for (; name[n] != '\0'; ++n) {
        char c = name[n];
        if (c <= ' ' || c > '~' || (c >= 'A' && c <= 'Z')) return false;
    }
    return n >= 1 && n <= kCodesetNameMax;
}

// Lookups compare names only, so a repeated name would hide its later rows.
constexpr bool canned_table_valid() {
    for (std::size_t i = 0; i < std::size(kCanned); ++i) {
        if (!well_formed_name(kCanned[i].name) || kCanned[i].number == kNoCodeset) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (same_text(kCanned[i].name, kCanned[j].name)) return false;
        }
    }
    return true;
}

constexpr bool shipped_in_canned() {
    for (const CodesetName &s : kShipped) {
        bool found = false;
        for (const CodesetName &c : kCanned) {
            if (same_text(s.name, c.name)) found = s.number == c.number;
        }
        if (!found) return false;
    }
    return true;
}

static_assert(std::size(kCanned) == 122, "the built-in table has 122 names");
static_assert(canned_table_valid(), "built-in names: lower case, 1..21 characters, unique");
static_assert(shipped_in_canned(), "every shipped code set is a built-in name with its number");

}  // namespace

std::span<const CodesetName> canned_registry() noexcept {
    return kCanned;
}

std::span<const CodesetName> shipped_codesets() noexcept {
    return kShipped;
}

}  // namespace tarnwick::gls
