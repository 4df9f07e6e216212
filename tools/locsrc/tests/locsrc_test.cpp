// Tests of the locale-source front end against the platform's charmaps
// (package "locales"), and against small files written here for the rules
// and the malformed inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charmap.h"
#include "source_error.h"
#include "text_util.h"

namespace {

using namespace tarnwick::locsrc;
namespace fs = std::filesystem;

// A scratch directory, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "locsrc_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    fs::path write(const std::string &name, const std::string &text) const {
        fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

// ---- charmaps ----------------------------------------------------------------

std::string bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

struct KnownMapping {
    std::string bytes;
    char32_t code_point;
    int width;
};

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

TEST(Charmap, ReadsTheRequiredPlatformCharmaps) {
    for (const CharmapCase &c : required_charmaps()) {
        SCOPED_TRACE(c.file);
        Charmap charmap = read_platform_charmap(c.file);
        EXPECT_EQ(charmap.code_set_name, c.code_set_name);
        EXPECT_EQ(charmap.mb_cur_max, c.mb_cur_max);
        EXPECT_EQ(charmap.mb_cur_min, 1);
        EXPECT_GE(charmap.mappings.size(), c.min_mappings);
        EXPECT_LE(charmap.mappings.size(), c.max_mappings);
        // Every byte sequence decodes, and every code point encodes to bytes
        // that decode to it again.
        for (const auto &[seq, cp] : charmap.to_unicode) {
            ASSERT_FALSE(seq.empty());
            ASSERT_LE(seq.size(), static_cast<std::size_t>(charmap.mb_cur_max));
        }
        for (const auto &[cp, seq] : charmap.from_unicode) {
            ASSERT_EQ(charmap.decode(seq), cp) << symbol_of_code_point(cp);
        }
        for (const KnownMapping &m : c.known) {
            SCOPED_TRACE(symbol_of_code_point(m.code_point));
            EXPECT_EQ(charmap.decode(m.bytes), m.code_point);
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
    Charmap charmap = read_charmap(file);
    EXPECT_EQ(charmap.aliases, std::vector<std::string>{"SMALL-ALIAS"});
    // A range steps its bytes like a big-endian number.
    EXPECT_EQ(charmap.decode(bytes({0x81, 0xFE})), U'\u00C0');
    EXPECT_EQ(charmap.decode(bytes({0x81, 0xFF})), U'\u00C1');
    EXPECT_EQ(charmap.decode(bytes({0x82, 0x00})), U'\u00C2');
    EXPECT_EQ(charmap.decode("B"), U'B');
    EXPECT_EQ(charmap.decode("C"), U'C');
    // Duplicates: in each direction the first listing wins, and each loser
    // is noted. E, listed once, still encodes to the bytes A took.
    EXPECT_EQ(*charmap.encode(U'A'), "A");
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
    EXPECT_EQ(charmap.width(0x4DFF), 1);
    // Ends outside the code set: a code point range.
    EXPECT_EQ(charmap.width(0x301), 0);
    EXPECT_EQ(charmap.width(0x303), 1);
}

struct BadFile {
    const char *text;
    int line;  // 0: the file as a whole
    const char *message;
};

TEST(Charmap, MalformedFilesAreErrorsWithTheirLine) {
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
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.text);
        fs::path file = dir.write("BAD", c.text);
        try {
            read_charmap(file);
            ADD_FAILURE() << "no error";
        } catch (const SourceError &e) {
            EXPECT_EQ(e.file(), file.string());
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(read_charmap(dir.path() / "MISSING"), SourceError);
}

}  // namespace
