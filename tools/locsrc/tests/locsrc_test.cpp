// Tests of the locale-source front end against the platform's charmaps and
// locale sources (package "locales"), and against small files written here
// for the rules and the malformed inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "charmap.h"
#include "locale_source.h"
#include "source_error.h"
#include "text_util.h"
#include "timefmt.h"

namespace {

using namespace tarnwick::locsrc;
namespace fs = std::filesystem;

// A scratch directory, removed with everything in it at the end of the test.
class TempDir {
  public:
    // mkdtemp rewrites the trailing XXXXXX of pattern in place, so after the call pattern names
    // the directory it created. A failure is only recorded: the test goes on and later writes
    // under a path that need not exist.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "locsrc_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        // Set even after a failed mkdtemp, so the destructor and write() always have a path to
        // work with.
        path_ = pattern;
    }
    // The error_code overload of remove_all keeps a failed removal from throwing out of a
    // destructor; such a failure is ignored.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Copying is deleted so that no two objects remove the same directory.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // Creates or truncates name inside the directory. Binary mode writes the bytes of text
    // exactly, with no newline translation, so the line counts the readers report match the text.
    // The temporary stream is flushed and closed at the end of its statement, before the path is
    // returned. Write errors are not reported.
    fs::path write(const std::string &name, const std::string &text) const {
        fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

// Turns UTF-32 text into UTF-8 through to_utf8, for failure messages and for comparing strings in
// readable form.
std::string utf8(std::u32string_view text) {
    return to_utf8(text);
}

// ---- charmaps ----------------------------------------------------------------

std::string bytes(std::initializer_list<unsigned> values) {
    // Builds a byte string from numbers. Each value is narrowed to char, so only its low 8 bits
    // are kept; bytes({0xE2, 0x82, 0xAC}) is a string of three chars. This lets sequences with the
    // high bit set be written without escapes.
    std::string out;
    for (unsigned v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

// One sequence the test checks in both directions: decode(bytes) must give code_point,
// encode(code_point) must give bytes back, and width(code_point) must equal width.
struct KnownMapping {
    std::string bytes;
    char32_t code_point;
    int width;
};

// min_mappings and max_mappings bound the size of mappings. They are equal for the single-byte
// sets and form a band for the large multibyte ones.
struct CharmapCase {
    const char *file;
    const char *code_set_name;
    int mb_cur_max;
    std::size_t min_mappings;
    std::size_t max_mappings;
    std::vector<KnownMapping> known;  // each must decode and encode both ways
};

// The code sets the conversion compiler works with. Counts and mappings are
// those of the platform's charmaps (glibc 2.36 data), checked by hand.
const std::vector<CharmapCase> &required_charmaps() {
    // A function-local static, built on the first call and handed out by reference on every later
    // one.
    static const std::vector<CharmapCase> cases = {
        {"ISO-8859-1", "ISO-8859-1", 1, 256, 256, {{bytes({0xE9}), 0xE9, 1}}},
        {"CP1252", "CP1252", 1, 251, 251, {{bytes({0x80}), 0x20AC, 1}, {"A", U'A', 1}}},
        {"IBM437", "IBM437", 1, 256, 256, {{bytes({0x9B}), 0xA2, 1}}},
        {"IBM850", "IBM850", 1, 256, 256, {{bytes({0xD5}), 0x131, 1}}},
        {"UTF-8",
         "UTF-8",
         6,
         200000,
         1200000,
         {{bytes({0xE2, 0x82, 0xAC}), 0x20AC, 1},
          {bytes({0xE4, 0xB8, 0x80}), 0x4E00, 2},  // from a range line
          {bytes({0xCC, 0x81}), 0x301, 0},
          {bytes({0xF0, 0x9F, 0x98, 0x80}), 0x1F600, 2}}},
        {"WINDOWS-31J",
         "WINDOWS-31J",
         2,
         9000,
         10000,
         {{bytes({0x5C}), 0x5C, 1}, {bytes({0x82, 0xA0}), 0x3042, 2}, {bytes({0xB1}), 0xFF71, 1}}},
        {"EUC-JP",
         "EUC-JP",
         3,
         13000,
         14000,
         {{bytes({0xA4, 0xA2}), 0x3042, 2},
          {bytes({0x8E, 0xB1}), 0xFF71, 1},
          {bytes({0x8F, 0xB0, 0xA1}), 0x4E02, 2}}},
        {"GB2312", "GB2312", 2, 7000, 8000, {{bytes({0xB0, 0xA1}), 0x554A, 2}}},
        {"BIG5", "BIG5", 2, 13000, 15000, {{bytes({0xA4, 0x40}), 0x4E00, 2}}},
        {"EUC-KR", "EUC-KR", 2, 8000, 9000, {{bytes({0xB0, 0xA1}), 0xAC00, 2}}},
        {"ISO-8859-5", "ISO-8859-5", 1, 256, 256, {{bytes({0xB0}), 0x410, 1}}},
        {"KOI8-R", "KOI8-R", 1, 256, 256, {{bytes({0xC1}), 0x430, 1}}},
        {"TIS-620", "TIS-620", 1, 200, 256, {{bytes({0xA1}), 0xE01, 1}, {bytes({0xD1}), 0xE31, 0}}},
        {"ISO-8859-8", "ISO-8859-8", 1, 200, 256, {{bytes({0xE0}), 0x5D0, 1}}},
        {"CP1256", "CP1256", 1, 256, 256, {{bytes({0xC7}), 0x627, 1}}},
    };
    return cases;
}

// SCOPED_TRACE adds the charmap name to each failure inside the loop, so one report names the
// failing code set.
TEST(Charmap, ReadsTheRequiredPlatformCharmaps) {
    for (const CharmapCase &c : required_charmaps()) {
        SCOPED_TRACE(c.file);
        Charmap charmap = read_platform_charmap(c.file);
        EXPECT_EQ(charmap.code_set_name, c.code_set_name);
        EXPECT_EQ(charmap.mb_cur_max, c.mb_cur_max);
        // Every required set is expected to have a shortest sequence of one byte.
        EXPECT_EQ(charmap.mb_cur_min, 1);
        EXPECT_GE(charmap.mappings.size(), c.min_mappings);
        EXPECT_LE(charmap.mappings.size(), c.max_mappings);
        // Every byte sequence decodes, and every code point encodes to bytes
        // that decode to it again.
        for (const auto &[seq, cp] : charmap.to_unicode) {
            // ASSERT inside the loop stops the whole test at the first empty or overlong sequence.
            ASSERT_FALSE(seq.empty());
            ASSERT_LE(seq.size(), static_cast<std::size_t>(charmap.mb_cur_max));
        }
        // Round trip: each code point's bytes must decode back to that code point. The symbol text
        // is printed when they do not.
        for (const auto &[cp, seq] : charmap.from_unicode) {
            ASSERT_EQ(charmap.decode(seq), cp) << symbol_of_code_point(cp);
        }
        for (const KnownMapping &m : c.known) {
            SCOPED_TRACE(symbol_of_code_point(m.code_point));
            EXPECT_EQ(charmap.decode(m.bytes), m.code_point);
            // encode returns a pointer, null when the code point has no encoding, so it is checked
            // before the next line dereferences it.
            ASSERT_NE(charmap.encode(m.code_point), nullptr);
            EXPECT_EQ(*charmap.encode(m.code_point), m.bytes);
            EXPECT_EQ(charmap.width(m.code_point), m.width);
        }
    }
}

TEST(Charmap, OneWayLinesDecodeButNeverEncode) {
    // WINDOWS-31J lists the NEC-selected duplicates of the IBM extensions as
    // "%IRREVERSIBLE%" lines: 0xED40 reads as U+7E8A, which writes as 0xFA5C.
    Charmap charmap = read_platform_charmap("WINDOWS-31J");
    // Both sequences decode to the same code point, but encode gives only the second: the
    // irreversible line entered the decoding table only.
    EXPECT_EQ(charmap.decode(bytes({0xED, 0x40})), U'\u7E8A');
    EXPECT_EQ(charmap.decode(bytes({0xFA, 0x5C})), U'\u7E8A');
    ASSERT_NE(charmap.encode(0x7E8A), nullptr);
    EXPECT_EQ(*charmap.encode(0x7E8A), bytes({0xFA, 0x5C}));
    // Its backwards WIDTH line covers nothing and is noted, not an error.
    ASSERT_EQ(charmap.notes.size(), 1u);
    EXPECT_NE(charmap.notes[0].find("backwards"), std::string::npos);
}

TEST(Charmap, RulesOnASmallFile) {
    TempDir dir;
    // The header sets '%' as comment and '/' as escape. The "% alias" line, although it begins
    // with the comment character, supplies the alias list checked below. Duplicate, range and
    // one-way lines cover each rule the assertions test.
    fs::path file = dir.write("SMALL",
                              "<code_set_name> SMALL\n"
                              "<comment_char> %\n"
                              "<escape_char> /\n"
                              "<mb_cur_max> 2\n"
                              "% alias SMALL-ALIAS\n"
                              "CHARMAP\n"
                              "<U0041>     /x41         LATIN CAPITAL LETTER A\n"
                              "<U00C0>..<U00C2> /x81/xfe  carries into the first byte\n"
                              "<U4E01>     /x90/x40\n"
                              "<U3000>     /x90/x41\n"
                              "<U4E00>     /x90/x42\n"
                              "<U0042>     /d66\n"
                              "<U0043>     /103\n"
                              "<U0041>     /x44         a second listing of A\n"
                              "<U0045>     /x41         a second user of /x41\n"
                              "%IRREVERSIBLE%<U0046>     /x46\n"
                              "END CHARMAP\n"
                              "WIDTH_DEFAULT 1\n"
                              "WIDTH\n"
                              "<U4E01>...<U4E00> 2\n"
                              "<U0300>...<U0302> 0\n"
                              "END WIDTH\n");
    // read_charmap reads a file path, while read_platform_charmap takes a name from the platform's
    // set.
    Charmap charmap = read_charmap(file);
    EXPECT_EQ(charmap.aliases, std::vector<std::string>{"SMALL-ALIAS"});
    // A range steps its bytes like a big-endian number.
    EXPECT_EQ(charmap.decode(bytes({0x81, 0xFE})), U'\u00C0');
    EXPECT_EQ(charmap.decode(bytes({0x81, 0xFF})), U'\u00C1');
    EXPECT_EQ(charmap.decode(bytes({0x82, 0x00})), U'\u00C2');
    // /d66 is a decimal escape and /103 an octal one; the test expects them to decode as the
    // letters B and C.
    EXPECT_EQ(charmap.decode("B"), U'B');
    EXPECT_EQ(charmap.decode("C"), U'C');
    // Duplicates: in each direction the first listing wins, and each loser
    // is noted. E, listed once, still encodes to the bytes A took.
    EXPECT_EQ(*charmap.encode(U'A'), "A");
    // A is listed at /x41 and again at /x44, and E is listed at /x41. Decoding /x44 gives A (its
    // only listing), and /x41 keeps A, its first user. Encoding A keeps its first bytes, and E
    // still encodes to /x41. The two losing listings give the two notes.
    EXPECT_EQ(charmap.decode("D"), U'A');
    EXPECT_EQ(charmap.decode("A"), U'A');
    EXPECT_EQ(*charmap.encode(U'E'), "A");
    EXPECT_EQ(charmap.notes.size(), 2u);
    // One-way line.
    EXPECT_EQ(charmap.decode("F"), U'F');
    EXPECT_EQ(charmap.encode(U'F'), nullptr);
    // "<U4E01>...<U4E00>" runs over the bytes /x90/x40../x90/x42, which
    // include U+3000 although it lies outside the code point range.
    EXPECT_EQ(charmap.width(0x4E01), 2);
    EXPECT_EQ(charmap.width(0x3000), 2);
    EXPECT_EQ(charmap.width(0x4E00), 2);
    // 0x4DFF is in no WIDTH line and falls back to WIDTH_DEFAULT 1.
    EXPECT_EQ(charmap.width(0x4DFF), 1);
    // Ends outside the code set: a code point range.
    EXPECT_EQ(charmap.width(0x301), 0);
    EXPECT_EQ(charmap.width(0x303), 1);
}

// One malformed input, with the line the error must carry and a substring of its message.
struct BadFile {
    const char *text;
    int line;  // 0: the file as a whole
    const char *message;
};

TEST(Charmap, MalformedFilesAreErrorsWithTheirLine) {
    // Each text sets '/' as escape first, so the escapes in the lines after it are read as byte
    // escapes. Without an <mb_cur_max> header, a two-byte sequence is refused as "longer than", so
    // the default limit is below two bytes. In the mb_cur_max 1 case, the range from /xff carries
    // past one byte.
    const BadFile cases[] = {
        {"<escape_char> /\nCHARMAP\n<U0041> /xZZ\nEND CHARMAP\n", 3, "bad byte sequence"},
        {"<escape_char> /\nCHARMAP\n<U0041> /x4\n<U0042 /x42\nEND CHARMAP\n", 4,
         "unterminated symbol"},
        {"<escape_char> /\nCHARMAP\n<U0041> /x41/x42\nEND CHARMAP\n", 3, "longer than"},
        {"<escape_char> /\nCHARMAP\n<a>..<b> /x41\nEND CHARMAP\n", 3, "range"},
        {"<escape_char> /\nCHARMAP\n<U0042>..<U0041> /x41\nEND CHARMAP\n", 3, "backwards"},
        {"<escape_char> /\n<mb_cur_max> 1\nCHARMAP\n<U00FF>..<U0101> /xff\nEND CHARMAP\n", 4,
         "largest byte sequence"},
        {"<escape_char> /\nCHARMAP\n<U0041> /x41\n", 0, "no END CHARMAP"},
        {"<escape_char> /\n<code_set_name>\nCHARMAP\nEND CHARMAP\n", 2, "no value"},
        {"<escape_char> /\n<frobnicate> 1\n", 2, "unknown header"},
        {"<escape_char> /\nWIDTH\n<U0041> x\nEND WIDTH\nCHARMAP\nEND CHARMAP\n", 3, "bad width"},
        {"", 0, "no CHARMAP"},
    };
    TempDir dir;
    // All cases reuse the file "BAD", each write truncating the last, so every error names the
    // same path.
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.text);
        fs::path file = dir.write("BAD", c.text);
        try {
            read_charmap(file);
            ADD_FAILURE() << "no error";
        } catch (const SourceError &e) {
            // Errors carry the path as passed to read_charmap, a line (0 for the file as a whole)
            // and a message.
            EXPECT_EQ(e.file(), file.string());
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that does not exist is a SourceError too, not some other exception.
    EXPECT_THROW(read_charmap(dir.path() / "MISSING"), SourceError);
}

// ---- locale sources: the platform's files -------------------------------------

TEST(LocaleSource, CtypeThroughCopyChains) {
    // en_US copies en_GB, which copies i18n, which copies i18n_ctype.
    LocaleSourceReader reader;
    // The default reader reads the platform's locale directory. Following the chain of copy
    // statements must bring LC_CTYPE from i18n_ctype into en_US.
    LocaleSource en = reader.read("en_US");
    ASSERT_TRUE(en.ctype);
    const CtypeCategory &ctype = *en.ctype;
    const CodePointSet &upper = ctype.classes.at("upper");
    const CodePointSet &lower = ctype.classes.at("lower");
    // toupper is keyed by the lowercase letter: 'a' is 'A' + 0x20, so toupper.at(c + 0x20) must
    // give c, and tolower maps back the other way.
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        EXPECT_TRUE(upper.contains(c));
        EXPECT_FALSE(lower.contains(c));
        EXPECT_EQ(ctype.toupper.at(c + 0x20), c);
        EXPECT_EQ(ctype.tolower.at(c), c + 0x20);
    }
    // Every code point in each span is in the class except one, whose exclusion the test checks.
    for (char32_t c = 0xC0; c <= 0xDE; ++c) {
        EXPECT_EQ(upper.contains(c), c != 0xD7) << symbol_of_code_point(c);
    }
    for (char32_t c = 0xDF; c <= 0xFF; ++c) {
        EXPECT_EQ(lower.contains(c), c != 0xF7) << symbol_of_code_point(c);
    }
    // toupper maps 0xFF outside the range 0..0xFF, to 0x178. 0xDF has no entry at all, which
    // contains() confirms instead of at() throwing.
    EXPECT_EQ(ctype.toupper.at(0xE9), 0xC9u);
    EXPECT_EQ(ctype.toupper.at(0xFF), 0x178u);
    EXPECT_FALSE(ctype.toupper.contains(0xDF));
    EXPECT_TRUE(ctype.classes.at("digit").contains(U'7'));
    EXPECT_FALSE(ctype.classes.at("digit").contains(U'a'));
    EXPECT_TRUE(ctype.classes.at("xdigit").contains(U'f'));
    EXPECT_TRUE(ctype.classes.at("blank").contains(U'\t'));
    EXPECT_TRUE(ctype.classes.at("combining").contains(0x301));
    EXPECT_FALSE(ctype.maps.at("totitle").empty());
    // size() counts code points, not ranges, so this checks that alpha spans a large part of the
    // code space.
    EXPECT_GT(ctype.classes.at("alpha").size(), 100000u);
}

// Each locale's currency symbol must have a transliteration, and one of its alternatives must be
// the expected replacement.
TEST(LocaleSource, CurrencySymbolsAndTheirTransliterations) {
    // The symbols that code sets such as 819, 915, 916 and ksc cannot hold,
    // with the replacement a compiler would take instead.
    struct Case {
        const char *locale;
        char32_t symbol;
        std::u32string replacement;  // one of the alternatives
    };
    const Case cases[] = {
        {"de_DE", 0x20AC, U"EUR"},
        {"ru_RU", 0x20BD, U"RUB"},
        {"he_IL", 0x20AA, U"ILS"},
        {"ko_KR", 0x20A9, U"KRW"},
    };
    LocaleSourceReader reader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleSource source = reader.read(c.locale);
        // Both categories must be present, since the symbol comes from LC_MONETARY and its
        // transliteration from LC_CTYPE.
        ASSERT_TRUE(source.monetary && source.ctype);
        EXPECT_EQ(source.monetary->currency_symbol, std::u32string(1, c.symbol));
        auto it = source.ctype->translit.find(std::u32string(1, c.symbol));
        ASSERT_NE(it, source.ctype->translit.end());
        // translit maps a string to a list of alternatives. The replacement may be any entry of
        // that list, which is why std::find is used and not an index.
        EXPECT_NE(std::find(it->second.begin(), it->second.end(), c.replacement), it->second.end());
    }
    LocaleSource de = reader.read("de_DE");
    // int_curr_symbol keeps its trailing space: four characters, not three.
    EXPECT_EQ(de.monetary->int_curr_symbol, U"EUR ");
    EXPECT_EQ(de.monetary->frac_digits, 2);
    EXPECT_EQ(de.monetary->p_cs_precedes, 0);
    EXPECT_EQ(de.numeric->decimal_point, U",");
    // grouping is read as a list of integers, here two groups of 3.
    EXPECT_EQ(de.numeric->grouping, (std::vector<int>{3, 3}));
    EXPECT_EQ(de.messages->yesstr, U"ja");
    // Numbers from LC_TIME keep their source values as they are.
    EXPECT_EQ(de.time->first_weekday, 2);
    EXPECT_EQ(de.time->week_1stweek, 4);
}

// Reads ja_JP LC_TIME and checks names, era strings in both raw and parsed form, and alternative
// digits.
TEST(LocaleSource, TimeNamesErasAndAlternativeDigits) {
    LocaleSourceReader reader;
    LocaleSource ja = reader.read("ja_JP");
    ASSERT_TRUE(ja.time);
    const TimeCategory &time = *ja.time;
    ASSERT_EQ(time.abmon.size(), 12u);
    // The first month's short name is padded with a leading space, so 1 and 12 take the same
    // width.
    EXPECT_EQ(time.abmon[0], U" 1\u6708");
    EXPECT_EQ(time.abmon[11], U"12\u6708");
    EXPECT_EQ(time.day[0], U"\u65E5\u66DC\u65E5");
    EXPECT_EQ(time.am_pm, (std::vector<std::u32string>{U"\u5348\u524D", U"\u5348\u5F8C"}));
    EXPECT_EQ(time.era_d_fmt, U"%EY%m\u6708%d\u65E5");

    // era keeps the raw strings and eras the parsed records, one per string, in the same order,
    // hence 11 of each.
    ASSERT_EQ(time.era.size(), 11u);
    ASSERT_EQ(time.eras.size(), 11u);
    // The raw fields are direction, offset, start date, end date (here "+*" for open), name and
    // format; the next lines check each of them in eras[0].
    EXPECT_EQ(time.era[0], U"+:2:2020/01/01:+*:\u4EE4\u548C:%EC%Ey\u5E74");
    const Era &reiwa = time.eras[0];
    EXPECT_EQ(reiwa.direction, 1);
    EXPECT_EQ(reiwa.offset, 2);
    EXPECT_EQ(reiwa.start_year, 2020);
    // open_end is 1 for an era that runs on into the future ("+*"), -1 for one that runs into the
    // past ("-*") and 0 for one with an end date.
    EXPECT_EQ(reiwa.open_end, 1);
    EXPECT_EQ(reiwa.name, U"\u4EE4\u548C");
    EXPECT_EQ(reiwa.format, U"%EC%Ey\u5E74");
    // A closed era: open_end is 0, so the end date fields hold values.
    const Era &heisei_first = time.eras[3];
    EXPECT_EQ(heisei_first.start_year, 1989);
    EXPECT_EQ(heisei_first.start_month, 1);
    EXPECT_EQ(heisei_first.start_day, 8);
    EXPECT_EQ(heisei_first.open_end, 0);
    EXPECT_EQ(heisei_first.end_year, 1989);
    EXPECT_EQ(heisei_first.end_month, 12);
    EXPECT_EQ(heisei_first.end_day, 31);
    // The last era's start year is negative and it runs open into the past.
    EXPECT_EQ(time.eras.back().start_year, -1);
    EXPECT_EQ(time.eras.back().open_end, -1);

    // One entry for each value from 0 to 99, indexed by the value.
    ASSERT_EQ(time.alt_digits.size(), 100u);
    EXPECT_EQ(time.alt_digits[0], U"\u3007");
    EXPECT_EQ(time.alt_digits[10], U"\u5341");
    EXPECT_EQ(time.alt_digits[99], U"\u4E5D\u5341\u4E5D");

    // th_TH has no alternative digits in this data; its era is the Buddhist one.
    LocaleSource th = reader.read("th_TH");
    // The Buddhist era is kept as written in the source: start_year is -543 here, before
    // era_in_time_order turns it into -542.
    ASSERT_TRUE(th.time);
    EXPECT_TRUE(th.time->alt_digits.empty());
    ASSERT_EQ(th.time->eras.size(), 1u);
    EXPECT_EQ(th.time->eras[0].start_year, -543);
    EXPECT_EQ(th.time->eras[0].format, U"%EC %Ey");
    LocaleSource fa = reader.read("fa_IR");
    // Only the first ten entries are required, and index 1 must hold the two-character string
    // checked below.
    ASSERT_GE(fa.time->alt_digits.size(), 10u);
    EXPECT_EQ(fa.time->alt_digits[1], U"\u06F0\u06F1");
}

// Source eras in time order: the era year of a date y is offset + (y -
// start year) x direction, and the era runs from its start in the sense of
// the direction. The expected records give the years the platform's
// formatter writes for such eras.
TEST(LocaleSource, ErasInTimeOrder) {
    // Expected values of era_in_time_order for one era string. The end date is compared only when
    // open_end is 0.
    struct Case {
        const char32_t *text;
        int direction, offset, start_year, start_month, start_day;
        int open_end, end_year, end_month, end_day;
    };
    // Worked example for the first case: with offset 1, start -542 and direction 1, 2024 gives 1 +
    // (2024 - (-542)) x 1 = 2567. For "Down", 2000 gives 1 + (2000 - 2009) x (-1) = 10. For
    // "BackDown", 1989 gives -4 + (1989 - 1980) x 1 = 5. "Open" becomes a closed era from its end
    // at 9999/12/31 back to 2000, with offset -7998 so that 2000 is year 1.
    const Case cases[] = {
        // Year -543 is 544 BC, astronomical -542: 2024 is year 2567.
        {U"+:1:-543/01/01:+*:BE:%EC %Ey", 1, 1, -542, 1, 1, 1, 0, 1, 1},
        // Years counted into the past: 1911 is year 1, 1910 year 2.
        {U"+:1:1911/12/31:-*:Before:%EC%Ey", -1, 1, 1911, 12, 31, -1, 0, 1, 1},
        {U"+:1:-0001/12/31:-*:BC:%EC%Ey", -1, 1, 0, 12, 31, -1, 0, 1, 1},
        {U"+:1:1999/12/31:1990/01/01:Back:%Ey", -1, 1, 1999, 12, 31, 0, 1990, 1, 1},
        {U"+:6:1873/01/01:1912/07/29:Meiji:%Ey", 1, 6, 1873, 1, 1, 0, 1912, 7, 29},
        // Years falling as time runs from the start: counted from the end
        // (2000 is year 10, 2009 year 1; 1989 year 5, 1980 year -4).
        {U"-:10:2000/01/01:2009/12/31:Down:%Ey", -1, 1, 2009, 12, 31, 0, 2000, 1, 1},
        {U"-:5:1989/12/31:1980/01/01:BackDown:%Ey", 1, -4, 1980, 1, 1, 0, 1989, 12, 31},
        {U"-:1:2000/01/01:+*:Open:%Ey", -1, -7998, 9999, 12, 31, 0, 2000, 1, 1},
        {U"-:1:-0001/01/01:-*:OpenBC:%Ey", 1, 1, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(to_utf8(c.text));
        const std::optional<Era> source = parse_era(c.text);
        ASSERT_TRUE(source);
        // parse_era gives the era as the source writes it; era_in_time_order rewrites it so that
        // its start is the earliest date and its direction follows the years.
        const Era era = era_in_time_order(*source);
        EXPECT_EQ(era.direction, c.direction);
        EXPECT_EQ(era.offset, c.offset);
        EXPECT_EQ(era.start_year, c.start_year);
        EXPECT_EQ(era.start_month, c.start_month);
        EXPECT_EQ(era.start_day, c.start_day);
        EXPECT_EQ(era.open_end, c.open_end);
        // Open eras leave the end date undefined, so it is compared only for closed ones.
        if (c.open_end == 0) {
            EXPECT_EQ(era.end_year, c.end_year);
            EXPECT_EQ(era.end_month, c.end_month);
            EXPECT_EQ(era.end_day, c.end_day);
        }
        // Reordering changes dates and counting only; name and format pass through unchanged.
        EXPECT_EQ(era.name, source->name);
        EXPECT_EQ(era.format, source->format);
    }
}

// Reads en_US collation, converts its symbolic weights to numbers and checks that the primary,
// secondary and tertiary levels separate the letters as expected.
TEST(LocaleSource, CollationWeightsGiveAMultiLevelOrder) {
    LocaleSourceReader reader;
    LocaleSource en = reader.read("en_US");
    ASSERT_TRUE(en.collate);
    const CollateCategory &collate = *en.collate;
    // At least three levels are needed, since the assertions below compare level indices 0 to 2.
    ASSERT_GE(collate.levels, 3u);
    CollationPositions positions = collation_positions(collate);
    // unresolved lists the weight symbols that have no position in the order, and it must be
    // empty.
    EXPECT_TRUE(positions.unresolved.empty());

    // Indexes the order by key, so each lookup below does not scan the whole order.
    std::map<CollateSymbol, const CollateEntry *> entries;
    for (const CollateEntry &entry : collate.order) {
        entries[entry.key] = &entry;
    }
    // Returns one vector of numbers per level for a key. When the key is missing it records a
    // failure and returns an empty list.
    auto weights = [&](CollateSymbol key) {
        auto it = entries.find(key);
        EXPECT_NE(it, entries.end()) << collate.symbol_text(key);
        return it == entries.end() ? std::vector<std::vector<std::uint32_t>>{}
                                   : numeric_weights(collate, positions, *it->second);
    };
    auto a = weights(U'a');
    auto big_a = weights(U'A');
    auto b = weights(U'b');
    ASSERT_EQ(a.size(), collate.levels);
    // Weight vectors compare lexicographically: a and A share a primary weight, which sorts before
    // b's.
    EXPECT_EQ(a[0], big_a[0]);
    EXPECT_LT(a[0], b[0]);
    EXPECT_NE(a[2], big_a[2]);          // case is a third-level difference
    EXPECT_EQ(weights(0xE1)[0], a[0]);  // á differs from a at level 2 only
    EXPECT_NE(weights(0xE1)[1], a[1]);
    // An IGNORE weight becomes an empty vector at its level.
    EXPECT_TRUE(weights(0)[0].empty());  // NUL is ignored at level 1

    // The platform's en_US and de_DE share one collation object.
    LocaleSource de = reader.read("de_DE");
    // The test compares pointers: the reader gives two locales with the same collation source one
    // shared CollateCategory.
    EXPECT_EQ(de.collate.get(), en.collate.get());

    // sv_SE moves ä after z (reorder-after <AFTER-Z>); cs_CZ sorts the
    // collating element "ch" after h.
    LocaleSource sv = reader.read("sv_SE");
    // Positions must be computed for each collation separately; sv_positions belongs to sv.collate
    // only.
    CollationPositions sv_positions = collation_positions(*sv.collate);
    // Scans the order for key and returns its level-0 weights, or an empty vector after a failure
    // when the key is absent.
    auto sv_primary = [&](CollateSymbol key) {
        for (const CollateEntry &entry : sv.collate->order) {
            if (entry.key == key) {
                return numeric_weights(*sv.collate, sv_positions, entry)[0];
            }
        }
        ADD_FAILURE() << "no entry";
        return std::vector<std::uint32_t>{};
    };
    // After the reorder, the weight of 0xE4 sorts after z, and 0xE5 sorts before 0xE4.
    EXPECT_LT(sv_primary(U'z'), sv_primary(0xE4));
    EXPECT_LT(sv_primary(0xE5), sv_primary(0xE4));

    LocaleSource cs = reader.read("cs_CZ");
    // find_symbol takes the name without angle brackets; find_element gives the collating element
    // that symbol names, whose expansion is the two-letter string.
    std::optional<CollateSymbol> ch = cs.collate->find_symbol("c-h");
    ASSERT_TRUE(ch);
    ASSERT_NE(cs.collate->find_element(*ch), nullptr);
    EXPECT_EQ(cs.collate->find_element(*ch)->expansion, U"ch");
    // Positions for cs_CZ, used the same way as for sv_SE above.
    CollationPositions cs_positions = collation_positions(*cs.collate);
    auto cs_primary = [&](CollateSymbol key) {
        for (const CollateEntry &entry : cs.collate->order) {
            if (entry.key == key) {
                return numeric_weights(*cs.collate, cs_positions, entry)[0];
            }
        }
        ADD_FAILURE() << "no entry";
        return std::vector<std::uint32_t>{};
    };
    // The element sorts on its own primary weight, strictly between h and i.
    EXPECT_LT(cs_primary(U'h'), cs_primary(*ch));
    EXPECT_LT(cs_primary(*ch), cs_primary(U'i'));
}

// The directives of the library's time formatter, for checking translated
// formats: "%" [flags] [width] [.precision] [E|O] letter.
bool formatter_accepts(std::u32string_view format, std::string &why) {
    // One set of allowed letters for each modifier: none, E or O. The letter after a directive's
    // flags, width and precision must be in the set of its modifier.
    const std::u32string_view plain = U"aAbhBcCdDeHIjmMnprRStTuwxXyY%";
    const std::u32string_view era = U"CyYcxX";
    const std::u32string_view alt = U"CdeHImMSuwyj";
    // Characters other than '%' are skipped. At each '%' the parser moves over a directive and
    // leaves i on its letter, which the loop's ++i then passes.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != U'%') {
            continue;
        }
        // The flags accepted are '0' and '-', and any number of them may come before the width.
        ++i;
        while (i < format.size() && (format[i] == U'0' || format[i] == U'-')) ++i;
        while (i < format.size() && format[i] >= U'0' && format[i] <= U'9') ++i;
        // Precision: a '.' followed by digits, which may be none. "%2.1H" passes 2, then ".1",
        // then H.
        if (i < format.size() && format[i] == U'.') {
            ++i;
            while (i < format.size() && format[i] >= U'0' && format[i] <= U'9') ++i;
        }
        // Only one modifier is taken. A second E or O is read as the letter and then refused.
        char32_t modifier = 0;
        if (i < format.size() && (format[i] == U'E' || format[i] == U'O')) {
            modifier = format[i++];
        }
        // A format ending in "%" or "%E" reaches here with no letter left.
        if (i >= format.size()) {
            why = "ends inside a directive";
            return false;
        }
        // "%Ed" picks the era set, which has no d, so it fails; "%%" picks the plain set, which
        // holds '%', so it passes.
        std::u32string_view letters = modifier == U'E' ? era : modifier == U'O' ? alt : plain;
        // why names the refused letter, for the failure message.
        if (letters.find(format[i]) == std::u32string_view::npos) {
            why = "directive " + utf8(std::u32string(1, format[i]));
            return false;
        }
    }
    return true;
}

// Reads every locale source in the platform directory. It checks each distinct collation once, and
// each time format after translation.
TEST(LocaleSource, EveryPlatformLocaleReads) {
    // Every locale of the platform reads without error; its collation has no
    // weight without an entry, and its time formats translate into
    // directives the formatter knows.
    LocaleSourceReader reader;
    // Collations shared by several locales are checked once: insert().second is true only the
    // first time a pointer is seen.
    std::set<const CollateCategory *> checked;
    int locales = 0;
    for (const fs::directory_entry &file : fs::directory_iterator(kPlatformLocaleDir)) {
        std::string name = file.path().filename().string();
        // Files named with these prefixes are skipped and are not read as locales.
        if (name.starts_with("translit_") || name.starts_with("iso14651_")) {
            continue;
        }
        SCOPED_TRACE(name);
        LocaleSource source;
        // A read error is recorded and the loop moves on, so one bad locale does not hide failures
        // in the others.
        try {
            source = reader.read(name);
        } catch (const SourceError &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ++locales;
        if (source.collate && checked.insert(source.collate.get()).second) {
            EXPECT_TRUE(collation_positions(*source.collate).unresolved.empty());
        }
        if (source.time) {
            const TimeCategory &t = *source.time;
            for (const std::u32string *format :
                 {&t.d_t_fmt, &t.d_fmt, &t.t_fmt, &t.t_fmt_ampm, &t.date_fmt, &t.era_d_fmt,
                  &t.era_t_fmt, &t.era_d_t_fmt}) {
                std::string why;
                // Every field is translated, empty ones included; translating "" gives "", which
                // passes.
                std::u32string translated = translate_time_format(*format).format;
                EXPECT_TRUE(formatter_accepts(translated, why))
                    << utf8(*format) << " -> " << utf8(translated) << ": " << why;
            }
        }
    }
    // A lower bound, so the loop cannot pass by reading next to nothing.
    EXPECT_GT(locales, 300);
}

// ---- locale sources: rules on small files --------------------------------------

TEST(LocaleSource, CtypeRulesOnSmallFiles) {
    TempDir dir;
    // The first line is read with the default '#'. comment_char and escape_char take effect from
    // the line after their own. "..(2).." steps by two, and the trailing '/' continues the list
    // through the comment line onto "z".
    dir.write("base",
              "# the default comment character, until the next line\n"
              "comment_char %\n"
              "escape_char /\n"
              "LC_CTYPE\n"
              "upper <U0041>..<U0043>;<U0058>\n"
              "lower <U0061>..(2)..<U0067>;/\n"
              "% a comment inside a continued list /\n"
              "      z\n"
              "toupper (<U0061>,<U0041>);(b,B)\n"
              "translit_start\n"
              "include \"table\";\"\"\n"
              "<U00C6> \"<U0041><U0045>\";<U0041>\n"
              "translit_end\n"
              "END LC_CTYPE\n");
    dir.write("table",
              "LC_CTYPE\ntranslit_start\n<U00C6> \"AE-from-table\"\n<U00D8> O\ntranslit_end\n"
              "END LC_CTYPE\n");
    // derived copies base, then adds to it: the charclass and charconv declarations, a quoted
    // class and map, an added upper letter, and outdigit.
    dir.write("derived",
              "LC_CTYPE\n"
              "copy \"base\"\n"
              "charclass jdigit;jspace\n"
              "charconv tojfull\n"
              "jdigit <UFF10>..<UFF19>\n"
              "class \"hanzi\"; <U4E00>..<U4E01>\n"
              "upper Y\n"
              "tojfull (<U0030>,<UFF10>)\n"
              "map \"totitle\"; (<U01C6>,<U01C5>)\n"
              "outdigit <U0660>..<U0669>\n"
              "END LC_CTYPE\n");
    // A reader given a directory resolves the names passed to read and to copy inside it.
    LocaleSourceReader reader(dir.path());
    LocaleSource base = reader.read("base");
    const CtypeCategory &ctype = *base.ctype;
    const CodePointSet &lower = ctype.classes.at("lower");
    // a, c, e and g from the stepped range plus z make five single-point ranges.
    EXPECT_EQ(lower.ranges.size(), 5u);  // a c e g z
    EXPECT_TRUE(lower.contains(U'e'));
    EXPECT_FALSE(lower.contains(U'f'));
    EXPECT_TRUE(lower.contains(U'z'));
    EXPECT_EQ(ctype.toupper.at(U'b'), U'B');
    // The file's own entry beats the included table; the table fills in.
    EXPECT_EQ(ctype.translit.at(U"\u00C6"), (std::vector<std::u32string>{U"AE", U"A"}));
    // The file's own entry comes first; the included table only fills code points the file left
    // out.
    EXPECT_EQ(ctype.translit.at(U"\u00D8"), std::vector<std::u32string>{U"O"});
    // Include names are recorded as written.
    EXPECT_EQ(ctype.translit_includes, std::vector<std::string>{"table"});

    LocaleSource derived = reader.read("derived");
    const CtypeCategory &d = *derived.ctype;
    // Adding Y next to the copied X merges the two into one range, so A..C and X..Y stay two
    // ranges.
    EXPECT_EQ(d.classes.at("upper").ranges.size(), 2u);  // A-C, X-Y
    EXPECT_TRUE(d.classes.at("upper").contains(U'Y'));
    EXPECT_EQ(d.classes.at("jdigit").size(), 10u);
    // A class declared with charclass but never given members exists and is empty.
    EXPECT_TRUE(d.classes.at("jspace").ranges.empty());
    EXPECT_EQ(d.classes.at("hanzi").size(), 2u);
    EXPECT_EQ(d.maps.at("tojfull").at(U'0'), 0xFF10u);
    // Maps declared either way, by charconv or by map "name", are found under their names in maps.
    EXPECT_EQ(d.maps.at("totitle").at(0x1C6), 0x1C5u);
    EXPECT_EQ(d.outdigits.size(), 10u);
    // The transliteration copied from base also carries the entry base took from its included
    // table.
    EXPECT_EQ(d.translit.at(U"\u00D8"), std::vector<std::u32string>{U"O"});
}

TEST(LocaleSource, CollationRulesOnSmallFiles) {
    // base declares a single symbol and a symbol range, uses <HIGH> undeclared, and chooses level
    // directions by ifdef. An ellipsis line ".. ..;<HIGH>" fills the code points between <U0062>
    // and <U0065>.
    TempDir dir;
    dir.write("base",
              "comment_char %\nescape_char /\n"
              "LC_COLLATE\n"
              "collating-symbol <LOW>\n"
              "collating-symbol <S0100>..<S0102>\n"
              "collating-element <a-e> from \"<U0061><U0065>\"\n"
              "<LOW>\n"
              "<HIGH> % used without a declaration, as the platform's sources do\n"
              "ifdef BACKWARD\n"
              "order_start <LATIN>;forward;backward,position\n"
              "else\n"
              "order_start <LATIN>;forward;forward\n"
              "endif\n"
              "<U0061> <U0061>;<LOW>\n"
              "<a-e> \"<U0061><U0065>\";<LOW>\n"
              "<U0062> <U0062>;IGNORE\n"
              ".. ..;<HIGH>\n"
              "<U0065>\n"
              "order_end\n"
              "END LC_COLLATE\n");
    // The define comes before the copy, so base's ifdef takes the backward,position branch.
    // reorder-after moves <U0065> directly behind <U0061>.
    dir.write("derived",
              "LC_COLLATE\n"
              "define BACKWARD\n"
              "copy \"base\"\n"
              "reorder-after <U0061>\n"
              "<U0065>\n"
              "reorder-end\n"
              "END LC_COLLATE\n");
    // Two copies of files that both hold base: base is read once.
    dir.write("twice", "LC_COLLATE\ncopy \"derived\"\ncopy \"extends\"\nEND LC_COLLATE\n");
    dir.write("extends",
              "LC_COLLATE\ncopy \"base\"\nreorder-after <U0062>\n<U0061>\nreorder-end\n"
              "END LC_COLLATE\n");
    // All files are looked up in the scratch directory.
    LocaleSourceReader reader(dir.path());

    // Lists the order's keys as symbol text, so the expected order can be written as strings.
    auto keys = [](const CollateCategory &c) {
        std::vector<std::string> out;
        for (const CollateEntry &e : c.order) out.push_back(c.symbol_text(e.key));
        return out;
    };
    // For each level of the key's entry, joins the weight symbols into text, or gives "IGNORE" for
    // an empty weight.
    auto weight_texts = [](const CollateCategory &c, CollateSymbol key) {
        std::vector<std::string> out;
        for (const CollateEntry &e : c.order) {
            if (e.key != key) continue;
            for (std::size_t level = 0; level < c.levels; ++level) {
                std::string text;
                for (CollateSymbol s : c.weight(e, level)) text += c.symbol_text(s);
                // An entry that was not found adds nothing, and the comparison then fails on the
                // shorter vector.
                out.push_back(text.empty() ? "IGNORE" : text);
            }
        }
        return out;
    };

    LocaleSource base = reader.read("base");
    const CollateCategory &b = *base.collate;
    // <LOW> and <HIGH> come first as entries of their own. The ellipsis adds <U0063> and <U0064>
    // between <U0062> and <U0065>.
    EXPECT_EQ(keys(b), (std::vector<std::string>{"<LOW>", "<HIGH>", "<U0061>", "<a-e>", "<U0062>",
                                                 "<U0063>", "<U0064>", "<U0065>"}));
    // Two levels, from "forward;forward". Two sections: the entries before order_start and the
    // LATIN section.
    ASSERT_EQ(b.levels, 2u);
    ASSERT_EQ(b.sections.size(), 2u);
    EXPECT_EQ(b.sections[1].name, "LATIN");
    // Without a define in base, the else branch applies and level 2 is not backward.
    EXPECT_FALSE(b.sections[1].levels[1].backward);
    // The symbol range counts as one declaration, whose last name is S0102.
    EXPECT_EQ(b.declared_symbols.size(), 2u);
    EXPECT_EQ(b.declared_symbols[1].last, "S0102");
    // The ellipsis entries take their own symbol at level 1 and <HIGH> at level 2.
    EXPECT_EQ(weight_texts(b, U'c'), (std::vector<std::string>{"<U0063>", "<HIGH>"}));
    EXPECT_EQ(weight_texts(b, U'b'), (std::vector<std::string>{"<U0062>", "IGNORE"}));
    // An entry with no weights gets its own symbol at every level.
    EXPECT_EQ(weight_texts(b, U'e'), (std::vector<std::string>{"<U0065>", "<U0065>"}));
    // The quoted string weight expands into two symbols at level 1.
    CollateSymbol a_e = *b.find_symbol("a-e");
    EXPECT_EQ(weight_texts(b, a_e), (std::vector<std::string>{"<U0061><U0065>", "<LOW>"}));

    LocaleSource derived = reader.read("derived");
    const CollateCategory &d = *derived.collate;
    // <U0065> moved to follow <U0061>, ahead of <a-e>; the rest keep their order.
    EXPECT_EQ(keys(d), (std::vector<std::string>{"<LOW>", "<HIGH>", "<U0061>", "<U0065>", "<a-e>",
                                                 "<U0062>", "<U0063>", "<U0064>"}));
    // The define reached the copy, which took the backward,position line.
    EXPECT_TRUE(d.sections[1].levels[1].backward);  // the define reached the copy
    EXPECT_TRUE(d.sections[1].levels[1].position);

    LocaleSource twice = reader.read("twice");
    // twice combines both reorders on a single copy of base: derived puts e after a, and extends
    // puts a after b, giving e, <a-e>, b, a.
    EXPECT_EQ(keys(*twice.collate),
              (std::vector<std::string>{"<LOW>", "<HIGH>", "<U0065>", "<a-e>", "<U0062>", "<U0061>",
                                        "<U0063>", "<U0064>"}));
}

TEST(LocaleSource, MalformedSourcesAreErrorsWithFileAndLine) {
    struct Case {
        // Name and text pairs; only the first name is read, and the others are reached through
        // copy.
        std::vector<std::pair<std::string, std::string>> files;  // the first is read
        std::string error_file;
        int line;
        const char *message;
    };
    const std::string numeric = "LC_NUMERIC\n";
    const Case cases[] = {
        {{{"a", "LC_NUMERIC\ndecimal_point \"abc\nEND LC_NUMERIC\n"}},
         "a",
         2,
         "unterminated string"},
        {{{"a", "LC_NUMERIC\ndecimal_point \"<U00ZZ>\"\nEND LC_NUMERIC\n"}},
         "a",
         2,
         "not a <Uxxxx> symbol"},
        {{{"a", "escape_char /\nLC_NUMERIC\ndecimal_point \"/x2c\"\nEND LC_NUMERIC\n"}},
         "a",
         3,
         "numeric escape"},
        {{{"a", "LC_NUMERIC\ndecimal_point \"\xC3\"\nEND LC_NUMERIC\n"}}, "a", 2, "invalid UTF-8"},
        {{{"a", "LC_NUMERIC\ndecimal_point <U002C\nEND LC_NUMERIC\n"}},
         "a",
         2,
         "unterminated symbol"},
        {{{"a", "LC_NUMERIC\ndecimal_point \",\"\n"}}, "a", 1, "no END line"},
        {{{"a", "LC_NUMERIC\nEND LC_TIME\n"}}, "a", 2, "expected END LC_NUMERIC"},
        {{{"a", "LC_NUMERIC\ngrouping 3;x\nEND LC_NUMERIC\n"}}, "a", 2, "expected a number"},
        {{{"a", "LC_MONETARY\ncurrency \"$\"\nEND LC_MONETARY\n"}}, "a", 2, "unknown"},
        {{{"a", "LC_TIME\nabday \"S\";\"M\"\nEND LC_TIME\n"}}, "a", 2, "7 strings"},
        {{{"a", "LC_TIME\nera \"+:1:2000/13/01:+*:X:%EC\"\nEND LC_TIME\n"}},
         "a",
         2,
         "malformed era"},
        {{{"a", "LC_TIME\nd_fmt \"%d\"\ncopy \"b\"\nEND LC_TIME\n"}, {"b", ""}},
         "a",
         3,
         "first statement"},
        {{{"a", "LC_TIME\ncopy \"missing\"\nEND LC_TIME\n"}}, "a", 2, "no locale source"},
        {{{"a", "LC_TIME\ncopy \"../a\"\nEND LC_TIME\n"}}, "a", 2, "bad file name"},
        {{{"a", "LC_TIME\ncopy \"b\"\nEND LC_TIME\n"}, {"b", "LC_NUMERIC\nEND LC_NUMERIC\n"}},
         "a",
         2,
         "has no LC_TIME"},
        {{{"a", "LC_TIME\ncopy \"a\"\nEND LC_TIME\n"}}, "a", 2, "cycle"},
        {{{"a", "LC_TIME\ncopy \"b\"\nEND LC_TIME\n"},
          {"b", "LC_TIME\ncopy \"c\"\nEND LC_TIME\n"},
          {"c", "\nLC_TIME\ncopy \"a\"\nEND LC_TIME\n"}},
         "c",
         3,
         "cycle"},
        {{{"a", "LC_COLLATE\n<U0061>\ncopy \"b\"\nEND LC_COLLATE\n"},
          {"b", "LC_COLLATE\n<U0062>\ncopy \"a\"\nEND LC_COLLATE\n"}},
         "b",
         3,
         "cycle"},
        {{{"a", "LC_CTYPE\nupper <U0041>..<U0040>\nEND LC_CTYPE\n"}}, "a", 2, "backwards"},
        {{{"a", "LC_CTYPE\ntoupper (<U0061>;<U0041>)\nEND LC_CTYPE\n"}}, "a", 2, "expected ("},
        {{{"a", "LC_CTYPE\nuppercase <U0041>\nEND LC_CTYPE\n"}}, "a", 2, "unknown"},
        {{{"a", "LC_CTYPE\ntranslit_start\n<U00C6> \"AE\"\nEND LC_CTYPE\n"}},
         "a",
         4,
         "translit_start without translit_end"},
        {{{"a", "LC_CTYPE\ninclude \"b\";\"\"\nEND LC_CTYPE\n"}}, "a", 2, "outside translit"},
        {{{"a", "LC_COLLATE\n<U0061>\n<U0061>\nEND LC_COLLATE\n"}}, "a", 3, "already defined"},
        {{{"a", "LC_COLLATE\nreorder-after <U0061>\nEND LC_COLLATE\n"}},
         "a",
         2,
         "not in the order"},
        {{{"a", "LC_COLLATE\norder_start forward\n<U0061>\n..\norder_end\nEND LC_COLLATE\n"}},
         "a",
         4,
         "ellipsis without an end"},
        {{{"a", "LC_COLLATE\nifdef X\n<U0061>\nEND LC_COLLATE\n"}}, "a", 4, "without endif"},
        {{{"a",
           "LC_COLLATE\norder_start forward\n<U0061> <U0061>;<U0061>\norder_end\n"
           "END LC_COLLATE\n"}},
         "a",
         3,
         "more weights"},
        {{{"a", "LC_COLLATE\norder_start forward;sideways\norder_end\nEND LC_COLLATE\n"}},
         "a",
         2,
         "unexpected"},
        {{{"a", "LC_COLLATE\nfrobnicate\nEND LC_COLLATE\n"}}, "a", 2, "unknown"},
        {{{"a", "LC_FOO\nEND LC_FOO\n"}}, "a", 1, "expected a category"},
        {{{"a", "LC_NUMERIC\nEND LC_NUMERIC\nLC_NUMERIC\nEND LC_NUMERIC\n"}},
         "a",
         3,
         "given twice"},
    };
    // A new TempDir for each case, so files of one case never reach another.
    for (const Case &c : cases) {
        TempDir dir;
        for (const auto &[name, text] : c.files) {
            dir.write(name, text);
        }
        // The trace shows the text of the file that is read.
        SCOPED_TRACE(c.files[0].second);
        LocaleSourceReader reader(dir.path());
        try {
            reader.read(c.files[0].first);
            ADD_FAILURE() << "no error";
        } catch (const SourceError &e) {
            // The expected path is built the same way the reader builds it from its directory and
            // the file name.
            EXPECT_EQ(e.file(), (dir.path() / c.error_file).string()) << e.what();
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A directory that does not exist makes read throw SourceError, not return an empty source.
    LocaleSourceReader reader("/nonexistent-locsrc-dir");
    EXPECT_THROW(reader.read("en_US"), SourceError);
}

// ---- time formats ------------------------------------------------------------

TEST(TimeFormat, TranslationTable) {
    // source is translated and must give expected, with changes counting the edits made.
    struct Case {
        std::u32string source;
        std::u32string expected;
        std::size_t changes;
    };
    // %Z, %z, %s and the week numbers are dropped with the separator next to them, so "%T (%Z)"
    // becomes "%T". Padding flags become width and precision: %k becomes %2.1H, %-d becomes %.1d,
    // %5d becomes %05d. Unknown letters and a trailing '%' are dropped. E and O remain only where
    // the formatter accepts them.
    const Case cases[] = {
        // Dropped with their separator.
        {U"%a %b %e %H:%M:%S %Z %Y", U"%a %b %e %H:%M:%S %Y", 1},
        {U"%H:%M:%S %Z", U"%H:%M:%S", 1},
        {U"%Z %H:%M", U"%H:%M", 1},
        {U"%T (%Z)", U"%T", 1},
        {U"%A, %d %B %Y, %Z %I:%M", U"%A, %d %B %Y %I:%M", 1},
        {U"%r\u1361%Z\u1361%Y", U"%r\u1361%Y", 1},
        {U"%T %z", U"%T", 1},
        {U"%s", U"", 1},
        {U"week %U, %V, %W", U"week", 3},
        {U"%Z, %H", U"%H", 1},
        {U"%a; %s; %b", U"%a; %b", 1},
        {U"%OU", U"", 1},
        // Padding.
        {U"%k:%M", U"%2.1H:%M", 1},
        {U"%l:%M %p", U"%2.1I:%M %p", 1},
        {U"%-d.%-m.%Y", U"%.1d.%.1m.%Y", 2},
        {U"%-e %B", U"%.1d %B", 1},
        {U"%-k %-l %-j", U"%.1H %.1I %.1j", 3},
        {U"%_d %_j %_H", U"%2.1d %3.1j %2.1H", 3},
        {U"%0e %0k %0l", U"%d %H %I", 3},
        {U"%5d %3e", U"%05d %3.1d", 2},
        {U"%10B", U"%10B", 0},
        // Letters.
        {U"%P", U"%p", 1},
        {U"%F", U"%Y-%m-%d", 1},
        {U"%G %g", U"%Y %y", 2},
        {U"%+", U"%a %b %e %H:%M:%S %Y", 1},
        {U"%^a %#B", U"%a %B", 2},
        {U"%q!", U"!", 1},
        {U"100%", U"100", 1},
        {U"%1 tann", U" tann", 1},
        // Modifiers.
        {U"%EC%Ey\u5E74 %EY %Ec %Ex %EX", U"%EC%Ey\u5E74 %EY %Ec %Ex %EX", 0},
        {U"%Ed", U"%d", 1},
        {U"%Od %Oe %OH %OI %Om %OM %OS %Oy %OC", U"%Od %Oe %OH %OI %Om %OM %OS %Oy %OC", 0},
        {U"%OB %Ob %Op", U"%B %b %p", 3},
        {U"%-Od", U"%Od", 1},
        // Unchanged.
        {U"%a %A %b %h %B %c %C %d %D %e %H %I %j %m %M %n %p %r %R %S %t %T %u %w %x %X %y %Y %%",
         U"%a %A %b %h %B %c %C %d %D %e %H %I %j %m %M %n %p %r %R %S %t %T %u %w %x %X %y %Y %%",
         0},
        {U"%Y\u5E74%m\u6708%d\u65E5", U"%Y\u5E74%m\u6708%d\u65E5", 0},
        {U"", U"", 0},
    };
    // Each case is checked for exact output, for the number of changes, and for acceptance by
    // formatter_accepts.
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(c.source));
        TimeFormatTranslation t = translate_time_format(c.source);
        EXPECT_EQ(utf8(t.format), utf8(c.expected));
        // The change count is checked as well as the text, so an edit that leaves the text
        // unchanged still counts.
        EXPECT_EQ(t.changes.size(), c.changes);
        std::string why;
        EXPECT_TRUE(formatter_accepts(t.format, why)) << why;
        for (const TimeFormatChange &change : t.changes) {
            // Every change carries a reason and starts at a '%' directive.
            EXPECT_FALSE(change.reason.empty());
            EXPECT_EQ(change.from.front(), U'%');
        }
    }
}

// Changes come in source order. Each records the directive's text, its replacement and the reason.
TEST(TimeFormat, ChangesNameWhatWasReplaced) {
    TimeFormatTranslation t = translate_time_format(U"%a %-d %Z");
    ASSERT_EQ(t.changes.size(), 2u);
    // from holds the full directive with its flag; to holds the replacement that was written.
    EXPECT_EQ(t.changes[0].from, U"%-d");
    EXPECT_EQ(t.changes[0].to, U"%.1d");
    EXPECT_EQ(t.changes[1].from, U"%Z");
    // A dropped directive has an empty replacement, and its reason mentions the time zone.
    EXPECT_EQ(t.changes[1].to, U"");
    EXPECT_NE(t.changes[1].reason.find("zone"), std::string::npos);
}

}  // namespace
