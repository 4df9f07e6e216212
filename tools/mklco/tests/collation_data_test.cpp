// Collation of the generated locales against the platform's: word lists
// sorted with the engine's comparison must be in the platform's order
// (strcoll_l on the locale compiled by localedef from the same source and
// charmap) on at least 99.5% of adjacent pairs, and the engine's sort keys
// must order exactly as its comparison.
//
// Word lists: Debian's (wamerican, wngerman, wfrench, wspanish) for the
// Latin locales, converted to the locale's code set (words it cannot hold
// are skipped). Locales of other scripts have no list, so one is derived
// from the American list: every letter becomes one of 26 letters of the
// script (upper case to the script's upper case where it has one), and a
// quarter of the words stay in ASCII, so that the lists mix both. About
// 12000 words are taken, evenly spread over each list.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gls/coll.h"
#include "gls/locale.h"
#include "platform_locale.h"
#include "tarnwick/gls_coll.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"

namespace {

constexpr std::size_t kWords = 12000;
constexpr double kRequiredAgreement = 0.995;

struct Script {
    const char32_t *lower;  // 26 letters
    const char32_t *upper;  // 26 letters, or null when the script has no case
};

const char32_t kCyrillicLower[] = U"абвгдежзийклмнопрстуфхцчшщ";
const char32_t kCyrillicUpper[] = U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩ";
const char32_t kHebrew[] = U"אבגדהוזחטיכלמנסעפצקרשתםןףך";
const char32_t kArabic[] = U"ابتثجحخدذرزسشصضطظعغفقكلمنه";
const char32_t kHiragana[] = U"あいうえおかきくけこさしすせそたちつてとなにぬねのは";
const char32_t kKatakana[] = U"アイウエオカキクケコサシスセソタチツテトナニヌネノハ";
const char32_t kHangul[] = U"가나다라마바사아자차카타파하고노도로모보소오조초코토";
const char32_t kHanzi[] = U"一人大中上下不了我在有他是的子出可小山水火木天日月口";

struct Case {
    const char *spec;      // ours
    const char *platform;  // the platform's locale, also the charmap after the dot
    const char *list;      // word list, or null for a derived one
    Script script;         // for derived lists
};

const Case kCases[] = {
    {"en_US.819", "en_US.ISO-8859-1", "american-english", {}},
    {"en_US.1252", "en_US.CP1252", "american-english", {}},
    {"en_US.utf8", "en_US.UTF-8", "american-english", {}},
    {"de_DE.819", "de_DE.ISO-8859-1", "ngerman", {}},
    {"de_DE.utf8", "de_DE.UTF-8", "ngerman", {}},
    {"fr_FR.819", "fr_FR.ISO-8859-1", "french", {}},
    {"fr_FR.utf8", "fr_FR.UTF-8", "french", {}},
    {"es_ES.819", "es_ES.ISO-8859-1", "spanish", {}},
    {"es_ES.utf8", "es_ES.UTF-8", "spanish", {}},
    {"ja_JP.sjis", "ja_JP.WINDOWS-31J", nullptr, {kHiragana, kKatakana}},
    {"ja_JP.ujis", "ja_JP.EUC-JP", nullptr, {kHiragana, kKatakana}},
    {"ja_JP.utf8", "ja_JP.UTF-8", nullptr, {kHiragana, kKatakana}},
    {"zh_CN.gb", "zh_CN.GB2312", nullptr, {kHanzi, nullptr}},
    {"zh_TW.big5", "zh_TW.BIG5", nullptr, {kHanzi, nullptr}},
    {"ko_KR.ksc", "ko_KR.EUC-KR", nullptr, {kHangul, nullptr}},
    {"ru_RU.915", "ru_RU.ISO-8859-5", nullptr, {kCyrillicLower, kCyrillicUpper}},
    {"ru_RU.koi-8", "ru_RU.KOI8-R", nullptr, {kCyrillicLower, kCyrillicUpper}},
    {"he_IL.916", "he_IL.ISO-8859-8", nullptr, {kHebrew, nullptr}},
    {"ar_SA.1256", "ar_SA.CP1256", nullptr, {kArabic, nullptr}},
};

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::vector<std::string> read_list(const std::string &name) {
    std::ifstream in("/usr/share/dict/" + name);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) words.push_back(line);
    }
    return words;
}

std::vector<std::string> spread(const std::vector<std::string> &all, std::size_t n) {
    if (all.size() <= n) return all;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(all[i * all.size() / n]);
    return out;
}

std::vector<std::string> derived(const std::vector<std::string> &american, const Script &script) {
    std::vector<std::string> out;
    std::size_t i = 0;
    for (const std::string &w : american) {
        if (w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'") !=
            std::string::npos) {
            continue;
        }
        if (i++ % 4 == 0) {
            out.push_back(w);
            continue;
        }
        std::string m;
        for (const char c : w) {
            if (c >= 'a' && c <= 'z') {
                m += utf8(script.lower[c - 'a']);
            } else if (c >= 'A' && c <= 'Z') {
                m += utf8((script.upper != nullptr ? script.upper : script.lower)[c - 'A']);
            } else {
                m += c;
            }
        }
        out.push_back(m);
    }
    return out;
}

// The words the charmap holds, converted; duplicates dropped.
std::vector<std::string> convert(const std::vector<std::string> &words, const char *charmap) {
    iconv_t cd = iconv_open(charmap, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charmap;
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const std::string &w : words) {
        std::string in = w;
        std::string buf(w.size() * 4 + 4, '\0');
        char *ip = in.data();
        std::size_t il = in.size();
        char *op = buf.data();
        std::size_t ol = buf.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) continue;
        buf.resize(buf.size() - ol);
        if (seen.insert(buf).second) out.push_back(buf);
    }
    iconv_close(cd);
    return out;
}

using tarnwick::mklco::test::PlatformLocale;

struct LocaleFree {
    void operator()(gl_locale_t *l) const { gl_lc_unload(l); }
};

std::string key_of(gl_locale_t *loc, const std::string &s) {
    std::string key(s.size() * 16 + 16, '\0');
    const int n = gl_full_mbsxfrm(loc, reinterpret_cast<unsigned char *>(key.data()), s.c_str(),
                                  static_cast<int>(key.size()));
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(key.size()));
    key.resize(static_cast<std::size_t>(std::max(n, 0)));
    return key;
}

TEST(CollationData, WordListsSortAsThePlatformSortsThem) {
    const std::vector<std::string> american = read_list("american-english");
    if (american.empty()) GTEST_SKIP() << "no /usr/share/dict/american-english (wamerican)";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.spec);
        std::vector<std::string> source =
            c.list != nullptr ? read_list(c.list) : derived(american, c.script);
        if (source.empty()) {
            std::printf("%-12s skipped: no word list %s\n", c.spec, c.list);
            continue;
        }
        const char *charmap = std::strchr(c.platform, '.') + 1;
        std::vector<std::string> words = convert(spread(source, kWords + kWords / 10), charmap);
        ASSERT_GE(words.size(), 10000u);

        gl_locale_t *loc = nullptr;
        ASSERT_EQ(gl_lc_load(&loc, c.spec, nullptr, nullptr), 0);
        std::unique_ptr<gl_locale_t, LocaleFree> hold(loc);
        PlatformLocale platform(c.platform);
        if (platform.get() == nullptr) {
            std::printf("%-12s skipped: the platform locale %s is not compiled\n", c.spec,
                        c.platform);
            continue;
        }

        std::vector<std::string> ours = words;
        std::stable_sort(ours.begin(), ours.end(), [&](const std::string &a, const std::string &b) {
            return _gl_im_mbscoll(loc, a.c_str(), b.c_str()) < 0;
        });
        ASSERT_EQ(gl_errno(loc), 0);
        std::size_t agree = 0;
        std::vector<std::string> samples;
        for (std::size_t i = 0; i + 1 < ours.size(); ++i) {
            if (strcoll_l(ours[i].c_str(), ours[i + 1].c_str(), platform.get()) <= 0) {
                ++agree;
            } else if (samples.size() < 5) {
                samples.push_back(ours[i] + " | " + ours[i + 1]);
            }
        }
        const double agreement = static_cast<double>(agree) / static_cast<double>(ours.size() - 1);
        std::printf("%-12s %zu words, %.4f of adjacent pairs in the platform's order\n", c.spec,
                    ours.size(), agreement);
        for (const std::string &s : samples) std::printf("    %s\n", s.c_str());
        EXPECT_GE(agreement, kRequiredAgreement);

        // Keys: memcmp order is the comparison's order, equal keys for equal strings.
        for (std::size_t i = 0; i + 1 < ours.size(); ++i) {
            const int cmp = _gl_im_mbscoll(loc, ours[i].c_str(), ours[i + 1].c_str());
            const int keys = key_of(loc, ours[i]).compare(key_of(loc, ours[i + 1]));
            ASSERT_EQ((keys > 0) - (keys < 0), (cmp > 0) - (cmp < 0))
                << ours[i] << " / " << ours[i + 1];
        }
    }
}

// Collating elements (a letter and a combining mark, or a middle dot, that
// sort as one letter) and compatibility characters (ligatures, fractions,
// numerals that sort as several letters, ideographic symbols whose weights
// no character has alone): every pair of a small set in the
// platform's order, and keys in the comparison's order. Where the platform
// finds two strings equal either order is right (only equal strings are
// equal here).
TEST(CollationData, ElementsAndCompatibilityCharactersSortAsThePlatformSortsThem) {
    struct Pair {
        const char *ours;
        const char *platform;
    };
    const Pair cases[] = {{"en_US.utf8", "en_US.UTF-8"},
                          {"en_US.819", "en_US.ISO-8859-1"},
                          {"ru_RU.koi-8", "ru_RU.KOI8-R"}};
    const std::vector<std::string> utf8_words = {
        // L and l with a middle dot sort as the letters with the dot.
        "La", "Lb", "L\u00B7a", "L\u00B7b", "\u013Fa", "la", "l\u00B7a", "l\u00B7", "\u0140a", "lb",
        "l\u00B7l", "ll", "lm", "L\u00B7", "L", "l",
        // Cyrillic short i, composed and decomposed.
        "\u0418\u0306", "\u0419", "\u0418", "\u0418\u0306\u0430", "\u0419\u0430", "\u0418\u0430",
        "\u0418\u0431", "\u0439\u0430", "\u0438\u0306\u0431", "\u043A",
        // An acute accent with no element of its own.
        "e\u0301", "\u00E9", "e", "f", "e\u0301a", "\u00E9b", "eb",
        // Ligatures, fractions, numerals, squared units.
        "\uFB01x", "fix", "fiy", "fjx", "fi", "\uFB01", "\uFB00", "ff", "ffi", "\uFB03", "fg",
        "\u00BD", "1/2", "12", "1", "\u2163", "iv", "IV", "iw", "\u33A1", "m2", "m3", "\u00C6",
        "AE", "Ae", "af", "\u0133", "ij", "ik", "\u01C6", "dz", "d\u017E", "dza",
        // Weights computed for ideographs, which no character has alone.
        "\u3358", "0", "09", "0a", "\u2E80", "\u4E36", "\u4E36a"};
    for (const Pair &c : cases) {
        SCOPED_TRACE(c.ours);
        const char *charmap = std::strchr(c.platform, '.') + 1;
        const std::vector<std::string> words = convert(utf8_words, charmap);
        ASSERT_GE(words.size(), 8u);
        gl_locale_t *loc = nullptr;
        ASSERT_EQ(gl_lc_load(&loc, c.ours, nullptr, nullptr), 0);
        std::unique_ptr<gl_locale_t, LocaleFree> hold(loc);
        PlatformLocale platform(c.platform);
        ASSERT_NE(platform.get(), nullptr);
        for (const std::string &a : words) {
            for (const std::string &b : words) {
                const int theirs = strcoll_l(a.c_str(), b.c_str(), platform.get());
                const int ours = _gl_im_mbscoll(loc, a.c_str(), b.c_str());
                const int keys = key_of(loc, a).compare(key_of(loc, b));
                if (theirs != 0) {
                    EXPECT_EQ(ours > 0, theirs > 0) << a << " / " << b;
                }
                EXPECT_EQ((keys > 0) - (keys < 0), (ours > 0) - (ours < 0)) << a << " / " << b;
            }
        }
        EXPECT_EQ(gl_errno(loc), 0);
    }
}

}  // namespace
