// Tests of the generated locale files: the build tree is the installation
// (TARNWICKDIR), and the platform's own locales, compiled from the same
// sources and charmaps into LOCPATH, are the reference for classes and case.
#include <ctype.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "charmap.h"
#include "gls/locale.h"
#include "platform_locale.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_time.h"

namespace {

using namespace tarnwick;

// Each entry is loaded twice: by its spec, and by "os/" followed by the platform name. The
// platform name also names the reference locale and, after its dot, the charmap.
struct Shipped {
    const char *spec;      // ours
    const char *platform;  // the platform's name, also our os/ name
};
// Twenty entries. Every test loops over them or a subset, so a locale added to the compiler is
// only checked if it is listed here too.
const Shipped kShipped[] = {
    {"en_US.819", "en_US.ISO-8859-1"}, {"en_US.1252", "en_US.CP1252"},
    {"en_US.utf8", "en_US.UTF-8"},     {"de_DE.819", "de_DE.ISO-8859-1"},
    {"de_DE.utf8", "de_DE.UTF-8"},     {"fr_FR.819", "fr_FR.ISO-8859-1"},
    {"fr_FR.utf8", "fr_FR.UTF-8"},     {"es_ES.819", "es_ES.ISO-8859-1"},
    {"es_ES.utf8", "es_ES.UTF-8"},     {"ja_JP.sjis", "ja_JP.WINDOWS-31J"},
    {"ja_JP.ujis", "ja_JP.EUC-JP"},    {"ja_JP.utf8", "ja_JP.UTF-8"},
    {"zh_CN.gb", "zh_CN.GB2312"},      {"zh_TW.big5", "zh_TW.BIG5"},
    {"ko_KR.ksc", "ko_KR.EUC-KR"},     {"ru_RU.915", "ru_RU.ISO-8859-5"},
    {"ru_RU.koi-8", "ru_RU.KOI8-R"},   {"th_TH.thai620", "th_TH.TIS-620"},
    {"he_IL.916", "he_IL.ISO-8859-8"}, {"ar_SA.1256", "ar_SA.CP1256"},
};

// Owns one loaded engine locale and unloads it on destruction. A failed load is recorded rather
// than thrown, so tests must check ok() before dereferencing. Copying is deleted because two
// copies would unload the same locale twice.
class Loaded {
  public:
    explicit Loaded(const char *spec) { status_ = gl_lc_load(&loc_, spec, nullptr, nullptr); }
    ~Loaded() { gl_lc_unload(loc_); }
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;
    // All three conditions must hold: the loader returned 0, it produced a locale, and that locale
    // carries no error code.
    bool ok() const { return status_ == 0 && loc_ != nullptr && loc_->error == 0; }
    const gl_locale &operator*() const { return *loc_; }
    const gl_locale *operator->() const { return loc_; }
    gl_locale_t *get() const { return loc_; }

  private:
    gl_locale_t *loc_ = nullptr;
    int status_ = -1;
};

using tarnwick::mklco::test::PlatformLocale;

// Builds the string from the byte length rather than from a terminator, so the comparison sees
// exactly the stored bytes.
std::string text(const gls::LcString &s) {
    return std::string(s.mb, s.len_bytes);
}

// Both names must load the same content. The checks are the header's code set, a non-null COLLATE
// category, twelve month names and a non-empty yes expression.
TEST(LocaleData, EveryShippedLocaleLoadsByBothNames) {
    for (const Shipped &s : kShipped) {
        SCOPED_TRACE(s.spec);
        Loaded ours(s.spec);
        ASSERT_TRUE(ours.ok());
        // The "os/" prefix selects the copy the compiler writes under the platform's locale name.
        const std::string os_name = std::string("os/") + s.platform;
        Loaded os(os_name.c_str());
        ASSERT_TRUE(os.ok());
        EXPECT_STREQ(ours->names[0].codeset, os->names[0].codeset);
        EXPECT_FALSE(gls::is_null_category(*ours, gls::kLcCollate));
        EXPECT_EQ(ours->time->mon_count, 12);
        EXPECT_EQ(ours->messages->strings[gls::kYesExpr].len_bytes > 0, true);
    }
}

// The GL_* variables are cleared so that nothing but the installation directory decides what
// loads. The default locale must then be en_US's data: day[1] is Monday (day[0] being Sunday), the
// currency symbol is "$", and the result is not the static built-in locale.
TEST(LocaleData, DefaultAndEnglishLoadWithOnlyTheInstallationDirectory) {
    for (const char *name : {"GL_ALL", "GL_LANG", "GL_CTYPE", "GL_COLLATE", "GL_NUMERIC",
                             "GL_MONETARY", "GL_TIME", "GL_MESSAGES", "GL_PATH"}) {
        unsetenv(name);
    }
    Loaded en("en_US.819");
    ASSERT_TRUE(en.ok());
    EXPECT_EQ(text(en->time->mon[0]), "January");
    gl_locale_t *def = nullptr;
    ASSERT_EQ(gl_createlocale_4(&def), 0);
    EXPECT_FALSE(gls::is_static_locale(def));
    EXPECT_EQ(text(def->time->day[1]), "Monday");
    EXPECT_EQ(text(def->monetary->currency_symbol), "$");
    gl_lc_unload(def);
}

// Currency symbols the target code set cannot hold are replaced by the source's transliteration;
// the first three cases expect the ASCII forms. The UTF-8 case expects the symbol's own bytes,
// unreplaced.
TEST(LocaleData, TextsTheCodeSetCannotHoldAreTransliterated) {
    struct Case {
        const char *spec;
        const char *symbol;
    };
    const Case cases[] = {{"de_DE.819", "EUR"},
                          {"ko_KR.ksc", "KRW"},
                          {"he_IL.916", "ILS"},
                          {"de_DE.utf8", "\xE2\x82\xAC"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        Loaded loc(c.spec);
        ASSERT_TRUE(loc.ok());
        EXPECT_EQ(text(loc->monetary->currency_symbol), c.symbol);
    }
    // For both Russian code sets only the length is checked: the symbol must be longer than one
    // byte.
    for (const char *spec : {"ru_RU.915", "ru_RU.koi-8"}) {
        Loaded loc(spec);
        ASSERT_TRUE(loc.ok());
        EXPECT_GT(loc->monetary->currency_symbol.len_bytes, 1u) << spec;
    }
    // ja_JP must carry eras both in its TIME category and on the locale itself. It must also carry
    // 100 alternative digits, one for each number from 0 to 99.
    Loaded ja("ja_JP.utf8");
    ASSERT_TRUE(ja.ok());
    EXPECT_GT(ja->time->era_count, 0);
    EXPECT_GT(ja->era_count, 0);
    EXPECT_EQ(ja->time->alt_digit_count, 100);
    // th_TH is compiled with the Thai collation mode rather than with tables, and the loaded
    // locale must report that mode.
    Loaded th("th_TH.thai620");
    ASSERT_TRUE(th.ok());
    EXPECT_EQ(th->collate->mode, gls::kCollThai);
}

// Era names and years as the platform's strftime writes them, in the
// shipped locales with eras (years BC, eras counted into the past, the
// first years of eras), and the text read back to the same date.
TEST(LocaleData, ErasAsThePlatformWritesThemAndReadBack) {
    // Year, month and day as written, unshifted; the code below subtracts 1900 and 1 to build the
    // tm fields.
    struct Date {
        int year, month, day;
    };
    struct Case {
        const char *ours;
        const char *platform;
        std::vector<Date> dates;
    };
    // The dates include eras' first and last days, years before the first era, year 1 and year 0
    // (one year before year 1). Year 0 is only written, never read back.
    const Case cases[] = {
        {"th_TH.thai620", "th_TH.TIS-620", {{2024, 3, 7}, {2567, 12, 31}, {1, 1, 1}, {0, 6, 1}}},
        {"zh_TW.big5",
         "zh_TW.BIG5",
         {{2024, 3, 7},
          {1913, 1, 1},
          {1912, 6, 1},
          {1911, 12, 31},
          {1911, 1, 1},
          {1910, 5, 5},
          {1, 1, 1}}},
        {"ja_JP.utf8",
         "ja_JP.UTF-8",
         {{2024, 3, 7},
          {2019, 5, 1},
          {2019, 4, 30},
          {1989, 1, 8},
          {1989, 1, 7},
          {1926, 12, 25},
          {1872, 12, 31},
          {1, 1, 1},
          {0, 6, 1}}},
    };
    // Era name, year within the era, full era year, month and day. The "|" separators give the
    // reader fixed points between fields.
    const char *format = "%EC|%Ey|%EY|%m|%d";
    for (const Case &c : cases) {
        Loaded ours(c.ours);
        ASSERT_TRUE(ours.ok()) << c.ours;
        PlatformLocale platform(c.platform);
        ASSERT_NE(platform.get(), nullptr) << c.platform;
        for (const Date &d : c.dates) {
            SCOPED_TRACE(std::string(c.ours) + " " + std::to_string(d.year) + "-" +
                         std::to_string(d.month) + "-" + std::to_string(d.day));
            struct tm t = {};
            // Years are offset from 1900 as in struct tm: for example 2024 gives 124 and year 0
            // gives -1900. The engine's tm array takes the same offset directly.
            t.tm_year = d.year - 1900;
            t.tm_mon = d.month - 1;
            t.tm_mday = d.day;
            char expected[200];
            // strftime_l returns 0 when the result does not fit or is empty, so a positive count
            // is required before comparing.
            ASSERT_GT(strftime_l(expected, sizeof expected, format, &t, platform.get()), 0u);
            int tm[GL_TM_FIELDS] = {};
            tm[GL_TM_YEAR] = t.tm_year;
            tm[GL_TM_MON] = t.tm_mon;
            tm[GL_TM_MDAY] = t.tm_mday;
            char written[200];
            // The engine must write byte for byte what the platform writes, with the same format
            // on the same fields.
            ASSERT_GT(gl_mbsftime(ours.get(), written, sizeof written, format, tm), 0);
            EXPECT_STREQ(written, expected);

            // The date check of reading takes years from 1 on.
            if (d.year < 1) continue;
            int back[GL_TM_FIELDS] = {};
            // The reader parses the platform's text, not the engine's. It must return a pointer to
            // the terminator, so the whole string is consumed.
            const char *end = gl_mbsptime(ours.get(), expected, "%EC|%Ey|%EY|%m|%d", back, 'R');
            ASSERT_NE(end, nullptr) << "code " << ours->error;
            EXPECT_EQ(*end, '\0');
            EXPECT_EQ(back[GL_TM_YEAR] + 1900, d.year);
            EXPECT_EQ(back[GL_TM_MON] + 1, d.month);
            EXPECT_EQ(back[GL_TM_MDAY], d.day);
        }
    }
}

// Class masks of the engine and the platform's test of each.
struct ClassTest {
    // One engine class bit, paired with the platform's byte test and wide test for the same class.
    std::uint16_t mask;
    int (*byte_test)(int, locale_t);
    int (*wide_test)(wint_t, locale_t);
};
// Eleven masks, 1 through 1024. The same bits appear in sb_class and in the CTYPE chars table
// items. The next bit, 2048, is the full_width class checked further down.
const ClassTest kClassTests[] = {
    {1, isupper_l, iswupper_l},     {2, islower_l, iswlower_l},   {4, isalpha_l, iswalpha_l},
    {8, isdigit_l, iswdigit_l},     {16, isspace_l, iswspace_l},  {32, iscntrl_l, iswcntrl_l},
    {64, ispunct_l, iswpunct_l},    {128, isgraph_l, iswgraph_l}, {256, isprint_l, iswprint_l},
    {512, isxdigit_l, iswxdigit_l}, {1024, isblank_l, iswblank_l}};

// Only single-byte locales take part. For all 256 bytes, every class bit and both case mappings
// must match the reference locale compiled into LOCPATH.
TEST(LocaleData, SingleByteClassesAndCaseAgreeWithThePlatform) {
    for (const Shipped &s : kShipped) {
        Loaded ours(s.spec);
        ASSERT_TRUE(ours.ok()) << s.spec;
        // Multibyte locales are skipped here; the next test covers them through the CTYPE tables.
        if ((ours->flags & gls::kLocSingleByte) == 0) continue;
        SCOPED_TRACE(s.platform);
        PlatformLocale platform(s.platform);
        ASSERT_NE(platform.get(), nullptr) << "compile it into " TARNWICK_MKLCO_LOCPATH;
        for (int b = 0; b < 256; ++b) {
            for (const ClassTest &t : kClassTests) {
                EXPECT_EQ((ours->sb_class[b] & t.mask) != 0, t.byte_test(b, platform.get()) != 0)
                    << "byte " << b << " mask " << t.mask;
            }
            EXPECT_EQ(ours->sb_upper[b], toupper_l(b, platform.get())) << "byte " << b;
            EXPECT_EQ(ours->sb_lower[b], tolower_l(b, platform.get())) << "byte " << b;
        }
    }
}

// Multibyte locales: every character of the charmap, through the CTYPE
// tables (the platform's wide characters are code points, ours the bytes).
TEST(LocaleData, MultibyteClassesAndCaseAgreeWithThePlatform) {
    for (const Shipped &s : kShipped) {
        const std::string platform_name = s.platform;
        const std::string charmap_name = platform_name.substr(platform_name.find('.') + 1);
        // Of the UTF-8 locales only en_US.UTF-8 is checked. The others share its charmap, whose
        // characters would be walked again.
        if (charmap_name == "UTF-8" && platform_name != "en_US.UTF-8") continue;
        Loaded ours(s.spec);
        ASSERT_TRUE(ours.ok()) << s.spec;
        // The reverse of the single-byte test's filter, so each locale is covered by exactly one
        // of the two tests.
        if ((ours->flags & gls::kLocSingleByte) != 0) continue;
        SCOPED_TRACE(s.platform);
        PlatformLocale platform(s.platform);
        ASSERT_NE(platform.get(), nullptr);
        // The charmap's to_unicode pairs each byte sequence with its code point. It links the
        // engine's byte-based wide values to the platform's code points.
        const locsrc::Charmap charmap = locsrc::read_platform_charmap(charmap_name);
        const gls::CtypeData &ctype = *ours->ctype;
        int mismatches = 0;
        for (const auto &[bytes, cp] : charmap.to_unicode) {
            // Sequences longer than 4 bytes are skipped, because the engine only holds 1 to 4
            // bytes. After more than 20 mismatches the remaining characters are skipped, which
            // bounds the output.
            if (bytes.size() > 4 || mismatches > 20) continue;
            const auto *key = reinterpret_cast<const unsigned char *>(bytes.data());
            // Every charmap character the engine can hold must have an item in the chars table.
            const unsigned char *item = gls::find_key(*ctype.chars, key, bytes.size());
            ASSERT_NE(item, nullptr);
            const std::uint16_t bits = gls::item_u16(item);
            for (const ClassTest &t : kClassTests) {
                if (((bits & t.mask) != 0) != (t.wide_test(cp, platform.get()) != 0)) {
                    ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp) << " mask "
                                  << std::dec << t.mask;
                    ++mismatches;
                }
            }
            // A character with no case item uses pair 0. Its zero upper and lower map back to the
            // character itself in code_point.
            const unsigned char *pair_item = gls::find_key(*ctype.case_table, key, bytes.size());
            const gls::LcCasePair pair =
                ctype.pairs[pair_item == nullptr ? 0 : gls::item_u16(pair_item)];
            // Code sets may give one code point several byte sequences, so
            // the answers are compared as code points.
            auto code_point = [&](gl_wchar_t w) -> wint_t {
                // A zero wide value means no mapping, so the character's own code point is
                // returned.
                if (w == 0) return cp;
                std::string b;
                // Wide values are the bytes read big-endian, so the bytes are rebuilt by
                // prepending low bytes. For example, 0x889F gives 0x9F first, then 0x88 in front,
                // yielding the two bytes 88 9F.
                for (; w != 0; w >>= 8) b.insert(b.begin(), static_cast<char>(w & 0xFF));
                const std::optional<char32_t> c = charmap.decode(b);
                // A byte sequence the charmap cannot decode becomes WEOF, which never equals a
                // platform answer held in the code set.
                return c ? static_cast<wint_t>(*c) : WEOF;
            };
            // The platform maps code points whatever the code set holds; a
            // mapping to a character outside the code set is none.
            auto held = [&](wint_t c) {
                // A platform mapping to a code point the charmap cannot encode is counted as no
                // mapping, which means the character itself.
                return charmap.encode(static_cast<char32_t>(c)) != nullptr ? c : cp;
            };
            const wint_t upper = held(towupper_l(cp, platform.get()));
            const wint_t lower = held(towlower_l(cp, platform.get()));
            if (code_point(pair.upper) != upper || code_point(pair.lower) != lower) {
                ADD_FAILURE() << "case of U+" << std::hex << static_cast<std::uint32_t>(cp)
                              << ": ours " << pair.upper << " " << pair.lower << ", platform "
                              << upper << " " << lower;
                ++mismatches;
            }
        }
    }
}

TEST(LocaleData, WideCharactersAreFullWidthByTheCharmap) {
    Loaded ja("ja_JP.sjis");
    ASSERT_TRUE(ja.ok());
    // In Shift-JIS the charmap's width data produces exactly one extra class, full_width.
    ASSERT_EQ(ja->ctype->class_count, 1);
    EXPECT_STREQ(ja->ctype->classes[0].name, "full_width");
    const unsigned char kanji[] = {0x88, 0x9F};  // U+4E9C
    const unsigned char *item = gls::find_key(*ja->ctype->chars, kanji, 2);
    ASSERT_NE(item, nullptr);
    // Bit 2048 is the full_width class: it must be set on the two-byte kanji and clear on the
    // single-byte half-width katakana.
    EXPECT_NE(gls::item_u16(item) & 2048, 0);
    const unsigned char katakana[] = {0xB1};  // half-width
    item = gls::find_key(*ja->ctype->chars, katakana, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(gls::item_u16(item) & 2048, 0);
    Loaded de("de_DE.819");
    ASSERT_TRUE(de.ok());
    // The 8859-1 locale has no wide characters, so it gets no extra class.
    EXPECT_EQ(de->ctype->class_count, 0);
}

}  // namespace

// The pass procedure of table-mode collation over single-byte text, as a
// reference: per pass the weights (expansions spelled out, ignored weights
// skipped, reversed for a backward pass) compared as (weight, code when the
// weight orders by code).
int reference_compare(const gls::CollateData &c, const std::string &a, const std::string &b) {
    // Returns one pass's list of (weight, code) pairs for a string. Each byte's row comes from the
    // rows table, and its weight from that row for the pass.
    auto weights = [&](const std::string &s, int pass) {
        std::vector<std::pair<int, int>> out;
        // The lambda receives itself as an argument so it can recurse over an expansion's
        // characters.
        auto add = [&](unsigned char ch, auto &self) -> void {
            const std::uint16_t row = gls::item_u16(gls::root_item(*c.rows, ch));
            const std::uint16_t w = gls::coll_weight(c, pass, row);
            // An expansion reference holds the expansion's index in its low 14 bits. Each
            // character of that expansion is weighted in turn, as if it appeared in the string.
            if ((w & gls::kCollExpansionRef) != 0) {
                const gls::CollSequence &e = c.expansions[w & 0x3FFF];
                for (int i = 0; i < e.length; ++i)
                    self(static_cast<unsigned char>(e.chars[i]), self);
                return;
            }
            // Weight 1 means ignored in this pass, so it adds nothing.
            if (w == 1) return;
            // The flag bits are masked off the weight. The code is kept only when the weight
            // orders by code, otherwise it is 0, so equal weights tie.
            out.emplace_back(w & 0x3FFF, (w & gls::kCollByCode) != 0 ? ch : 0);
        };
        for (const char ch : s) add(static_cast<unsigned char>(ch), add);
        // A backward pass compares its weights from the end of the string, which reversing the
        // list achieves.
        if ((c.pass_flags[pass] & gls::kCollPassForward) == 0) std::reverse(out.begin(), out.end());
        return out;
    };
    // Passes are tried in order and the first differing pass decides. Pair vectors compare
    // lexicographically, so a list that is a prefix of the other sorts first: "a" before "ab".
    for (int p = 0; p < c.pass_count; ++p) {
        const auto wa = weights(a, p);
        const auto wb = weights(b, p);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return 0;
}

// Every ordered pair of the words is compared, and only signs are checked. The platform name is
// the spec's first six characters plus the charmap, for example "de_DE." plus "ISO-8859-1". In the
// word list, "p\xEA" and "che" are separate literals because a hex escape would otherwise swallow
// the following hex digit c.
TEST(LocaleData, SingleByteCollationOrdersWordsAsThePlatform) {
    // Latin-1 words: case, accents, ß and æ against their spellings, digits
    // and punctuation.
    const std::vector<std::string> latin = {"a",
                                            "A",
                                            "b",
                                            "B",
                                            "z",
                                            "Z",
                                            "\xE1",
                                            "\xC1",
                                            "\xE4",
                                            "\xC4",
                                            "\xE9",
                                            "e",
                                            "E",
                                            "f",
                                            "ss",
                                            "\xDF",
                                            "st",
                                            "sr",
                                            "ae",
                                            "\xE6",
                                            "af",
                                            "ad",
                                            "resume",
                                            "r\xE9sum\xE9",
                                            "Resume",
                                            "1",
                                            "9",
                                            "10",
                                            "cote",
                                            "c\xF4te",
                                            "cot\xE9",
                                            "c\xF4t\xE9",
                                            "\xF1",
                                            "n",
                                            "o",
                                            "peach",
                                            "p\xEA"
                                            "che",
                                            "Peach"};
    for (const char *name : {"en_US.819", "de_DE.819", "fr_FR.819", "es_ES.819", "en_US.1252"}) {
        SCOPED_TRACE(name);
        Loaded ours(name);
        ASSERT_TRUE(ours.ok());
        const std::string platform_name =
            std::string(name).substr(0, 6) +
            (std::string(name).ends_with("1252") ? "CP1252" : "ISO-8859-1");
        PlatformLocale platform(platform_name.c_str());
        ASSERT_NE(platform.get(), nullptr);
        for (const std::string &a : latin) {
            for (const std::string &b : latin) {
                const int theirs = strcoll_l(a.c_str(), b.c_str(), platform.get());
                // The loaded locale's COLLATE tables are compared through the reference pass
                // procedure, not through the engine's own comparison.
                const int mine = reference_compare(*ours->collate, a, b);
                EXPECT_EQ((mine > 0) - (mine < 0), (theirs > 0) - (theirs < 0)) << a << " vs " << b;
            }
        }
    }
}
