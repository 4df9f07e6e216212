// Multibyte characters and strings: the character walk and its error codes
// at buffer ends, wide encoding, classes, case (also changing byte length),
// width, trailing blanks, the string library and streams.
//
// Fixtures are locale files written by the library's writer into a scratch
// directory and loaded from there:
//   sb    single-byte, ASCII classes plus e-acute (0xE9/0xC9)
//   utf8  1 to 3 byte characters: ASCII, C2..DF xx, E3 81 80..BF (full
//         width), sharp s C3 9F whose upper case is the 3-byte E1 BA 9E
//   sjis  ASCII, half-width kana A1..DF, two-byte 81..84 with trail bytes
//   ucs2  every character 2 bytes (shortest 2): terminator 00 00
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "support/fixture.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_mb.h"
#include "tarnwick/gls_util.h"

namespace {

using namespace tarnwick::gls;

// Short aliases for the library's class bits, so the class tables below fit on one line each.
constexpr unsigned kUp = GL_CT_UPPER, kLo = GL_CT_LOWER, kAl = GL_CT_ALPHA, kDi = GL_CT_DIGIT,
                   kSp = GL_CT_SPACE, kCn = GL_CT_CNTRL, kPu = GL_CT_PUNCT, kGr = GL_CT_GRAPH,
                   kPr = GL_CT_PRINT, kBl = GL_CT_BLANK;
// The test ClassesByNameAndCharacter checks that gl_ctype(utf8, "full_width") answers this same
// 2048. That ties entry 0 of the locale's own class list to this bit.
constexpr unsigned kFull = 2048;  // the locale class "full_width", bit 0

// Classes for a byte 0..127. The order of the tests matters: blank and tab are caught before the
// control range, so tab (9) gets space, blank and control, not control alone. Every byte that
// falls through to the end is punctuation. For example '!' (33) gets punct, graph and print.
unsigned ascii_class(unsigned b) {
    if (b >= 'a' && b <= 'z') return kLo | kAl | kGr | kPr;
    if (b >= 'A' && b <= 'Z') return kUp | kAl | kGr | kPr;
    if (b >= '0' && b <= '9') return kDi | kGr | kPr;
    if (b == ' ') return kSp | kBl | kPr;
    if (b == '\t') return kSp | kBl | kCn;
    if (b < 32 || b == 127) return kCn;
    return kPu | kGr | kPr;
}

// Deleter that lets unique_ptr release a CkTable through free_cktable.
struct TableFree {
    void operator()(CkTable *t) const { free_cktable(t); }
};

// CTYPE data being built, and the file written from it.
class Fixture {
  public:
    // Builds two key tables with the same key lengths. chars_ maps each character's bytes to its
    // class bits, and cases_ maps them to an index into pairs_.
    Fixture(int longest, int shortest) {
        CkTable *t = nullptr;
        EXPECT_EQ(create_cktable(2, longest, shortest, 0, nullptr, &t), kGlOk);
        chars_.reset(t);
        EXPECT_EQ(create_cktable(2, longest, shortest, 0, nullptr, &t), kGlOk);
        cases_.reset(t);
        // Entry 0 of pairs_ is a placeholder, so real case pairs get indexes from 1. load() leaves
        // it out of pair_count.
        pairs_.push_back({0, 0});
    }
    // Stores the bits as a 16-bit item under the key bytes. The fixtures add some keys twice: sb
    // adds 0xE9 first with no class and again as a lower-case letter. The tests expect the later
    // item to be the one read, since _gl_im_iswctype(sb, 0xE9, GL_CT_ALPHA) must answer
    // GL_CT_ALPHA.
    void add(const std::string &key, unsigned bits) {
        unsigned char item[2];
        set_item_u16(item, static_cast<std::uint16_t>(bits));
        ASSERT_EQ(insert_key(*chars_, reinterpret_cast<const unsigned char *>(key.data()),
                             key.size(), item),
                  kGlOk);
    }
    // Appends the pair as numeric values, then stores its index under both spellings. A lookup by
    // either the upper or the lower key therefore finds the same pair. In add_ascii the first
    // call, ("A", "a"), becomes index 1 with values 0x41 and 0x61.
    void add_pair(const std::string &upper, const std::string &lower) {
        pairs_.push_back({value(upper), value(lower)});
        unsigned char item[2];
        set_item_u16(item, static_cast<std::uint16_t>(pairs_.size() - 1));
        for (const std::string *k : {&upper, &lower}) {
            ASSERT_EQ(insert_key(*cases_, reinterpret_cast<const unsigned char *>(k->data()),
                                 k->size(), item),
                      kGlOk);
        }
    }
    // Gives every byte 0..127 its ASCII class. It then pairs each lower-case letter with the byte
    // 32 below it, for example 'a' (97) with 'A' (65).
    void add_ascii() {
        for (unsigned b = 0; b < 128; ++b)
            add(std::string(1, static_cast<char>(b)), ascii_class(b));
        for (char c = 'a'; c <= 'z'; ++c) {
            add_pair(std::string(1, static_cast<char>(c - 32)), std::string(1, c));
        }
    }
    // Declares one locale class, "full_width", at index 0. Only the utf8 fixture calls this, so
    // the other locales answer 0 for that name.
    void full_width_class() { classes_ = {{0, "full_width"}}; }

    // Writes the file and loads it; the object lives as long as the fixture.
    gl_locale_t *load(const char *codeset, double expansion = 1.0) {
        // Starts from a copy of the default locale's CTYPE data and swaps in pointers to this
        // fixture's tables. The members must therefore stay alive while write_lco reads them.
        // pair_count leaves out the placeholder entry 0.
        CtypeData ct = *default_locale()->ctype;
        ct.chars = chars_.get();
        ct.case_table = cases_.get();
        ct.pairs = pairs_.data();
        ct.pair_count = static_cast<int>(pairs_.size() - 1);
        ct.classes = classes_.data();
        ct.class_count = static_cast<int>(classes_.size());
        // The test CaseMappingMayChangeByteLength reads this back: gl_case_conv_outbuflen(utf8,
        // 11) is 17 for 1.5 (11 × 1.5 = 16.5, rounded up), and 11 for sb, which loads with the
        // default 1.0.
        ct.expansion = expansion;
        LcoDescription desc{};
        desc.codeset = codeset;
        desc.ctype = &ct;
        // The file is named after the code set and written into the scratch directory.
        // load_category then gets the bare name and the directory with a trailing slash.
        const std::string name = std::string(codeset) + ".lco";
        std::FILE *f = std::fopen((dir_.path() / name).c_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(write_lco(desc, f), kGlOk);
        std::fclose(f);
        gl_locale_t *loc = nullptr;
        EXPECT_EQ(create_locale(&loc), kGlOk);
        EXPECT_EQ(load_category(*loc, kLcCtype, name.c_str(), (dir_.path().string() + "/").c_str()),
                  kGlOk)
            << codeset;
        // The refresh comes after the CTYPE category is loaded and before the tests use the
        // object.
        EXPECT_EQ(refresh_locale(*loc), kGlOk);
        // loc_ owns the object and unloads it when the fixture dies. Each fixture calls load()
        // once.
        loc_.reset(loc);
        return loc;
    }

    // Folds the key bytes big-endian into one number. For example "\xC3\xA9" gives 0xC3 << 8 |
    // 0xA9 = 0xC3A9, and the ucs2 key 00 41 gives 0x41. These are the values the character readers
    // report.
    static gl_wchar_t value(const std::string &key) {
        gl_wchar_t v = 0;
        for (unsigned char c : key) v = v << 8 | c;
        return v;
    }

  private:
    // Deleter that releases a loaded locale through gl_lc_unload.
    struct LocaleFree {
        void operator()(gl_locale_t *l) const { gl_lc_unload(l); }
    };
    // Declared first, so it is destroyed last. Members are destroyed in reverse order, so the
    // locale is unloaded first, then the tables are freed, and only then is the directory removed.
    tarnwick::test::TempDir dir_;
    std::unique_ptr<CkTable, TableFree> chars_, cases_;
    // Entry 0 is the placeholder pushed by the constructor.
    std::vector<LcCasePair> pairs_;
    std::vector<LcClass> classes_;
    std::unique_ptr<gl_locale_t, LocaleFree> loc_;
};

// Builds a string from byte values. Embedded zeros and bytes above 127 survive, which a literal
// passed through a const char * would cut at the first zero.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// Each test gets four freshly written and loaded locales. Only the raw pointers below are used by
// the tests.
class MbTest : public ::testing::Test {
  public:
    // The arguments are (longest, shortest) key length: sb 1 and 1, utf8 up to 3, sjis up to 2,
    // ucs2 always 2.
    MbTest() : sb_fx_(1, 1), utf8_fx_(3, 1), sjis_fx_(2, 1), ucs2_fx_(2, 2) {
        sb_fx_.add_ascii();
        // Every high byte becomes a character with no class, so sb reads 0xFF as the value 0xFF
        // rather than failing. The next two lines then give E9 and C9 their letter classes.
        for (unsigned b = 128; b < 256; ++b) sb_fx_.add(std::string(1, static_cast<char>(b)), 0);
        sb_fx_.add("\xE9", kLo | kAl | kGr | kPr);
        sb_fx_.add("\xC9", kUp | kAl | kGr | kPr);
        sb_fx_.add_pair("\xC9", "\xE9");
        sb = sb_fx_.load("8859-1");

        utf8_fx_.add_ascii();
        // Every lead byte C2..DF with every trail byte 80..BF is a two-byte character with graph
        // and print. The lines that follow re-add a few of these keys with their own classes.
        for (int lead = 0xC2; lead <= 0xDF; ++lead) {
            for (int t = 0x80; t <= 0xBF; ++t) utf8_fx_.add(bytes({lead, t}), kGr | kPr);
        }
        utf8_fx_.add("\xC2\x80", kCn);  // a two-byte control
        // A two-byte blank. TrailingBlanks counts it among the trailing blanks of a string.
        utf8_fx_.add("\xC2\xA0", kSp | kBl | kPr);
        utf8_fx_.add("\xC3\xA9", kLo | kAl | kGr | kPr);
        utf8_fx_.add("\xC3\x89", kUp | kAl | kGr | kPr);
        utf8_fx_.add_pair("\xC3\x89", "\xC3\xA9");
        // Sharp s is a lower-case letter whose pair, added two lines below, has a three-byte upper
        // case. This is the case where the byte length changes.
        utf8_fx_.add("\xC3\x9F", kLo | kAl | kGr | kPr);
        utf8_fx_.add("\xE1\xBA\x9E", kUp | kAl | kGr | kPr);
        utf8_fx_.add_pair("\xE1\xBA\x9E", "\xC3\x9F");
        // The range E3 81 80..BF is the only one given the full_width bit, which DisplayWidths
        // reads as two columns.
        for (int t = 0x80; t <= 0xBF; ++t) {
            utf8_fx_.add(bytes({0xE3, 0x81, t}), kAl | kGr | kPr | kFull);
        }
        utf8_fx_.full_width_class();
        utf8 = utf8_fx_.load("utf8", 1.5);

        sjis_fx_.add_ascii();
        // Single-byte half-width kana A1..DF. gl_full_mbtowc reads B1 as the value 0xB1.
        for (int b = 0xA1; b <= 0xDF; ++b) sjis_fx_.add(bytes({b}), kGr | kPr);
        // Two-byte characters 81..84 with trail bytes 40..FC, all but 7F. Trail 41 is the byte of
        // 'A', which MultibyteStringLibraryMatchesOnlyAtCharacterStarts depends on.
        for (int lead = 0x81; lead <= 0x84; ++lead) {
            for (int t = 0x40; t <= 0xFC; ++t) {
                if (t != 0x7F) sjis_fx_.add(bytes({lead, t}), kGr | kPr);
            }
        }
        sjis = sjis_fx_.load("sjis");

        // Each ASCII character becomes 00 followed by its byte. Only 'A' and 'a' get a case pair,
        // and 30 42 is the one non-ASCII character.
        for (int b = 0; b < 128; ++b)
            ucs2_fx_.add(bytes({0, b}), ascii_class(static_cast<unsigned>(b)));
        ucs2_fx_.add("\x30\x42", kAl | kGr | kPr);
        ucs2_fx_.add_pair(bytes({0, 'A'}), bytes({0, 'a'}));
        ucs2 = ucs2_fx_.load("ucs2");
    }

    // The fixtures own the loaded objects; the pointers below point into them.
    Fixture sb_fx_, utf8_fx_, sjis_fx_, ucs2_fx_;
    gl_locale_t *sb = nullptr, *utf8 = nullptr, *sjis = nullptr, *ucs2 = nullptr;
};

// ---- Character conversion ---------------------------------------------------------

TEST_F(MbTest, ReadsCharactersAndReportsBadOrCutSequences) {
    // A pointer to member selects the locale, because the case table is built before any object is
    // named. n is the byte count passed; result is the length, 0 for the terminator or -1.
    struct Case {
        gl_locale_t *MbTest::*loc;
        std::string in;
        int n;
        int result;
        gl_wchar_t value;
        int error;
    };
    // Worked cases: "\xC3\xA9x" with n 3 reads 2 bytes as 0xC3A9. With n 1 the lead byte alone is
    // cut (error 7), while E3 41 is a whole sequence with no key (error 1). n 0 is also error 7,
    // and a lone NUL returns 0.
    const Case cases[] = {
        {&MbTest::utf8, "a", 1, 1, 'a', 0},
        {&MbTest::utf8, "\xC3\xA9x", 3, 2, 0xC3A9, 0},
        {&MbTest::utf8, "\xE3\x81\x82", 3, 3, 0xE38182, 0},
        {&MbTest::utf8, "\xC3\xA9", 1, -1, 0, 7},      // first byte only
        {&MbTest::utf8, "\xE3\x81\x82", 2, -1, 0, 7},  // cut inside
        {&MbTest::utf8, "\xE3\x41", 2, -1, 0, 1},      // E3 41 is no key
        {&MbTest::utf8, "\xFF", 1, -1, 0, 1},
        {&MbTest::utf8, std::string(1, '\0'), 1, 0, 0, 0},
        {&MbTest::utf8, "a", 0, -1, 0, 7},
        {&MbTest::sb, "\xE9", 1, 1, 0xE9, 0},
        {&MbTest::sb, "\xFF", 1, 1, 0xFF, 0},
        {&MbTest::sjis, "\x82\xA0", 2, 2, 0x82A0, 0},
        {&MbTest::sjis, "\xB1", 1, 1, 0xB1, 0},
        {&MbTest::sjis, "\x82", 1, -1, 0, 7},
        {&MbTest::ucs2, bytes({0, 'A'}), 2, 2, 'A', 0},
        {&MbTest::ucs2, bytes({0, 0}), 2, 0, 0, 0},
        {&MbTest::ucs2, bytes({0}), 1, -1, 0, 7},
    };
    for (const Case &c : cases) {
        gl_locale_t *loc = this->*c.loc;
        // Exact-size heap copies: a read past n shows under the sanitizers.
        std::vector<char> buf(c.in.begin(), c.in.begin() + (c.n > 0 ? c.n : 0));
        // For n 0 the copy is empty, so the literal itself is passed.
        const char *s = buf.empty() ? c.in.data() : buf.data();
        // Seeded with a value no case expects. A result of 0 must still store 0, which shows the
        // terminator was written.
        gl_wchar_t v = 12345;
        EXPECT_EQ(gl_full_mbtowc(loc, &v, s, c.n), c.result) << c.in;
        if (c.result >= 0) {
            EXPECT_EQ(v, c.value) << c.in;
        }
        if (c.error != 0) {
            EXPECT_EQ(gl_errno(loc), c.error) << c.in;
        }
        // gl_full_mblen must give the same length or error result as the reader.
        EXPECT_EQ(gl_full_mblen(loc, s, c.n), c.result) << c.in;
        // The counted reader is called only with a positive count. The terminated form, count -1,
        // is tested after the loop.
        if (c.n > 0) {
            EXPECT_EQ(_zdx_gl_full_mbtowc(loc, &v, s, c.n), c.result) << c.in;
        }
    }
    gl_wchar_t v;
    // A null source returns 0.
    EXPECT_EQ(gl_full_mbtowc(utf8, &v, nullptr, 3), 0);
    // Terminated: the length stops before the terminator, so a lead byte
    // before it is incomplete and the terminator itself has no byte.
    EXPECT_EQ(_zdx_gl_full_mbtowc(utf8, &v, "\xC3\xA9", -1), 2);
    // Here "\xC3" is a lead byte directly before the terminator, so it is cut: error 7.
    EXPECT_EQ(_zdx_gl_full_mbtowc(utf8, &v, "\xC3", -1), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
    // Unlike gl_full_mbtowc on a lone NUL with n 1, which returns 0, the terminated form fails on
    // an empty string.
    EXPECT_EQ(_zdx_gl_full_mbtowc(utf8, &v, "", -1), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
}

// A value is written as its bytes big-endian, and never in fewer bytes than the locale's shortest
// length. ucs2 writes 0 as 00 00 and 0x10000 as three bytes. utf8 writes 0x01020304 as four bytes
// although its longest key has three. sb cannot write 0x100.
TEST_F(MbTest, WritesValuesBigEndianInAtLeastTheShortestLength) {
    char out[8];
    struct Case {
        gl_locale_t *MbTest::*loc;
        gl_wchar_t wc;
        std::string bytes;  // empty: error 1
    };
    const Case cases[] = {
        {&MbTest::utf8, 'A', "A"},
        {&MbTest::utf8, 0xC3A9, "\xC3\xA9"},
        {&MbTest::utf8, 0xE38182, "\xE3\x81\x82"},
        {&MbTest::utf8, 0x01020304, "\x01\x02\x03\x04"},
        {&MbTest::ucs2, 0x41, bytes({0, 0x41})},
        {&MbTest::ucs2, 0, bytes({0, 0})},
        {&MbTest::ucs2, 0x10000, bytes({1, 0, 0})},
        {&MbTest::sb, 0xE9, "\xE9"},
        {&MbTest::sb, 0x100, ""},
    };
    // gl_wclen must match the byte count, or give -1 where the write fails.
    for (const Case &c : cases) {
        gl_locale_t *loc = this->*c.loc;
        const int n = gl_full_wctomb(loc, out, c.wc);
        if (c.bytes.empty()) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(gl_errno(loc), 1);
            EXPECT_EQ(gl_wclen(loc, c.wc), -1);
            continue;
        }
        // ASSERT, so a wrong length stops the case before out is read with it.
        ASSERT_EQ(n, static_cast<int>(c.bytes.size())) << c.wc;
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.bytes);
        EXPECT_EQ(gl_wclen(loc, c.wc), n);
    }
}

// ---- String conversion and lengths --------------------------------------------------

TEST_F(MbTest, ConvertsStringsBothWays) {
    // Seven bytes, four characters: 'a' (1 byte), 0xC3A9 (2), 0xE38182 (3) and 'z' (1).
    const char *text = "a\xC3\xA9\xE3\x81\x82z";
    gl_wchar_t w[8];
    // With room for 8 the terminator is written too, at w[4].
    ASSERT_EQ(_gl_im_mbstowcs(utf8, w, text, 8), 4);
    EXPECT_EQ(w[0], 'a');
    EXPECT_EQ(w[1], 0xC3A9u);
    EXPECT_EQ(w[2], 0xE38182u);
    EXPECT_EQ(w[4], 0u);
    EXPECT_EQ(gl_mbstowcslen(utf8, text), 4);
    // The maximum stops the conversion without a terminator.
    w[2] = 99;
    // With a maximum of 2 only two values are stored. w[2] keeps the 99 set above.
    EXPECT_EQ(_gl_im_mbstowcs(utf8, w, text, 2), 2);
    EXPECT_EQ(w[2], 99u);
    // Counted: a character cut by the end is error 1.
    EXPECT_EQ(_zdx_gl_im_mbfstowcfs(utf8, w, text, 3, 8), 2);
    EXPECT_EQ(_zdx_gl_im_mbfstowcfs(utf8, w, text, 2, 8), -1);
    EXPECT_EQ(gl_errno(utf8), 1);
    // A negative byte count is error 9.
    EXPECT_EQ(_zdx_gl_im_mbfstowcfs(utf8, w, text, -2, 8), -1);
    EXPECT_EQ(gl_errno(utf8), 9);
    // Bytes widened one by one.
    EXPECT_EQ(_gl_is_mbstowcs(sb, w, "\xE9z", 8), 2);
    EXPECT_EQ(w[0], 0xE9u);
    // The counted form goes past an embedded NUL: "a", NUL, "b" give 3 values, and the NUL becomes
    // 0.
    EXPECT_EQ(_zdx_gl_is_mbfstowcfs(sb, w, "a\0b", 3, 8), 3);
    EXPECT_EQ(w[1], 0u);

    // Encoded lengths 1, 2 and 3, so 6 bytes without the terminator.
    const gl_wchar_t wide[] = {'a', 0xC3A9, 0xE38182, 0};
    char out[16];
    std::memset(out, 'x', sizeof out);
    // Room for 16 fits the 6 bytes and the terminator, which EXPECT_STREQ needs.
    EXPECT_EQ(gl_full_wcstombs(utf8, out, wide, 16), 6);
    EXPECT_STREQ(out, "a\xC3\xA9\xE3\x81\x82");
    // A character that does not fit ends the output, without terminator.
    std::memset(out, 'x', sizeof out);
    // With a limit of 5, 'a' and 0xC3A9 use 3 bytes. The three-byte character would need 6, so the
    // output stops and out[3] keeps the 'x' fill.
    EXPECT_EQ(gl_full_wcstombs(utf8, out, wide, 5), 3);
    EXPECT_EQ(out[3], 'x');
    // The terminator is written only when it fits.
    EXPECT_EQ(gl_full_wcstombs(utf8, out, wide, 6), 6);
    EXPECT_EQ(out[6], 'x');
    // The counted form converts the first 2 wide values: 1 + 2 = 3 bytes.
    EXPECT_EQ(_zdx_gl_full_wcstombs(utf8, out, wide, 2, 16), 3);
    const gl_wchar_t ucs[] = {'A', 0};
    // The count of 2 leaves out the two-byte terminator, but the terminator is still written: 4
    // bytes in all.
    EXPECT_EQ(gl_full_wcstombs(ucs2, out, ucs, 16), 2);
    EXPECT_EQ(std::string(out, 4), bytes({0, 'A', 0, 0}));
    const gl_wchar_t big[] = {0x100, 0};
    EXPECT_EQ(_gl_is_wcstombs(sb, out, big, 16), -1);
    EXPECT_EQ(gl_errno(sb), 1);
    // A count of 1 converts only 'a', so the out-of-range values later in wide are never reached.
    EXPECT_EQ(_zdx_gl_is_wcstombs(sb, out, wide, 1, 16), 1);
}

TEST_F(MbTest, MeasuresStrings) {
    const gl_wchar_t wide[] = {'a', 'b', 0};
    EXPECT_EQ(gl_wcslen(utf8, wide), 2);
    // Three elements, terminator included, give 12 bytes, that is 4 bytes each.
    EXPECT_EQ(gl_wcsbytes(utf8, wide), 12);
    // gl_mbsbytes counts the terminator (3 + 1); the _nt form does not.
    EXPECT_EQ(gl_mbsbytes(utf8, "a\xC3\xA9"), 4);
    EXPECT_EQ(gl_mbsbytes_nt(utf8, "a\xC3\xA9"), 3);
    EXPECT_EQ(_gl_im_mbslen(utf8, "a\xC3\xA9\xE3\x81\x82"), 3);
    // Five bytes hold 'a', 0xC3A9 and two bytes of the three-byte character, which is then cut:
    // error 7.
    EXPECT_EQ(_zdx_gl_im_mbfslen(utf8, "a\xC3\xA9\xE3\x81\x82", 5), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
    EXPECT_EQ(_gl_im_mbslen(utf8, "a\xC3"), -1);
    // A null string is error 2.
    EXPECT_EQ(gl_mbsbytes(utf8, nullptr), -1);
    EXPECT_EQ(gl_errno(utf8), 2);
    // A ucs2 text of 'A', 0x3042 and the terminator 00 00: 6 bytes and 2 characters.
    const std::string u = bytes({0, 'A', 0x30, 0x42, 0, 0});
    EXPECT_EQ(gl_mbsbytes(ucs2, u.c_str()), 6);
    EXPECT_EQ(_gl_im_mbslen(ucs2, u.c_str()), 2);
    // 'a', the two-byte 82 A0 and the single kana byte B1: three characters.
    EXPECT_EQ(_gl_im_mbslen(sjis, "a\x82\xA0\xB1"), 3);
}

// ---- Traversal ------------------------------------------------------------------------

TEST_F(MbTest, StepsIndexesAndReplaces) {
    // Characters start at offsets 0, 1, 3 and 6; the terminator is at 7.
    const char *s = "a\xC3\xA9\xE3\x81\x82z";
    EXPECT_EQ(gl_full_mbsnext(utf8, s + 1), s + 3);
    // Two bytes cannot hold the three-byte character at s + 3.
    EXPECT_EQ(_zdx_gl_full_mbsnext(utf8, s + 3, 2), nullptr);
    EXPECT_EQ(gl_errno(utf8), 7);
    EXPECT_EQ(_zdx_gl_full_mbsnext(utf8, s + 3, 3), s + 6);
    // Stepping back from s + 6 lands on the start of the character before it.
    EXPECT_EQ(gl_full_mbsprev(utf8, s, s + 6), s + 3);
    EXPECT_EQ(gl_full_mbsprev(utf8, s, s + 5), s + 1);  // inside the third
    // No character lies before the start: error 5.
    EXPECT_EQ(gl_full_mbsprev(utf8, s, s), nullptr);
    EXPECT_EQ(gl_errno(utf8), 5);
    int len = 0;
    // s + 4 lies inside the character at s + 3. The call returns that start and stores its length,
    // 3.
    EXPECT_EQ(gl_full_charoffset(utf8, s, s + 4, &len), s + 3);
    EXPECT_EQ(len, 3);
    // A pointer before the string's start is error 7.
    EXPECT_EQ(gl_full_charoffset(utf8, s + 1, s, &len), nullptr);
    EXPECT_EQ(gl_errno(utf8), 7);
    // Indexes count characters from 0, so index 2 is the three-byte character.
    EXPECT_EQ(gl_full_getmbsi(utf8, s, 2), s + 3);
    // Only indexes 0..3 name characters.
    EXPECT_EQ(gl_full_getmbsi(utf8, s, 4), nullptr);
    // The null-tolerant form returns the terminator (s + 7) for an index past the end.
    EXPECT_EQ(gl_getmbsinull(utf8, s, 9), s + 7);
    // A negative index is error 4.
    EXPECT_EQ(gl_full_getmbsi(utf8, s, -1), nullptr);
    EXPECT_EQ(gl_errno(utf8), 4);

    char buf[16] = "a\xC3\xA9z";
    // Replacing the two-byte character at index 1 with a three-byte one moves "z" and the
    // terminator one byte right.
    EXPECT_EQ(gl_full_putmbsi(utf8, buf, 1, "\xE3\x81\x82"), buf + 1);
    EXPECT_STREQ(buf, "a\xE3\x81\x82z");
    // A shorter replacement moves the tail back left.
    EXPECT_EQ(gl_full_putmbsi(utf8, buf, 1, "b"), buf + 1);
    EXPECT_STREQ(buf, "abz");
    // "abz" has indexes 0..2 only.
    EXPECT_EQ(gl_full_putmbsi(utf8, buf, 3, "b"), nullptr);

    char u[6] = {0, 'A', 0, 'B', 'x', 'x'};
    // Writes a two-byte terminator over 00 42 and returns where it starts. The string is then one
    // character, 4 bytes with the terminator.
    EXPECT_EQ(gl_mbsterm(ucs2, u + 2), u + 2);
    EXPECT_EQ(gl_mbsbytes(ucs2, u), 4);
    EXPECT_EQ(gl_ismbsterm(ucs2, u + 2), 1);
    EXPECT_EQ(gl_ismbsterm(ucs2, u), 0);
}

// ---- Classes and case ---------------------------------------------------------------------

TEST_F(MbTest, ClassesByNameAndCharacter) {
    // Names map to class masks. A name the locale does not define, or a class only another locale
    // has, gives 0.
    EXPECT_EQ(gl_ctype(utf8, "alnum"), 12);
    EXPECT_EQ(gl_ctype(utf8, "blank"), 1024);
    EXPECT_EQ(gl_ctype(utf8, "full_width"), 2048);
    EXPECT_EQ(gl_ctype(sb, "full_width"), 0);
    EXPECT_EQ(gl_ctype(sb, "nonsense"), 0);
    // The result is the character's bits masked by the request, so the lower-case 0xC3A9 answers
    // only GL_CT_LOWER.
    EXPECT_EQ(_gl_im_iswctype(utf8, 0xC3A9, GL_CT_LOWER | GL_CT_UPPER), GL_CT_LOWER);
    EXPECT_EQ(_gl_im_iswctype(utf8, 0xE38182, 2048), 2048);
    // A value with no key answers 0 even for the mask -1.
    EXPECT_EQ(_gl_im_iswctype(utf8, 0xE3FFFF, -1), 0);
    EXPECT_EQ(_gl_im_iswctype(sb, 0xE9, GL_CT_ALPHA), GL_CT_ALPHA);
    // In sb, values past one byte have no class.
    EXPECT_EQ(_gl_im_iswctype(sb, 0x1E9, GL_CT_ALPHA), 0);
    EXPECT_EQ(_gl_im_ismctype(utf8, "\xC3\x89", GL_CT_UPPER), GL_CT_UPPER);
    // One byte cuts C3 89, so no class.
    EXPECT_EQ(_zdx_gl_im_ismctype(utf8, "\xC3\x89", 1, GL_CT_UPPER), 0);
    EXPECT_EQ(_gl_im_ismctype(sb, "\xC9", GL_CT_UPPER), GL_CT_UPPER);
}

TEST_F(MbTest, CaseMappingMayChangeByteLength) {
    // Case maps go through the pairs. Both directions can change byte length: 0xE1BA9E (3 bytes)
    // lowers to 0xC39F (2 bytes).
    EXPECT_EQ(_gl_im_towupper(utf8, 0xC3A9), 0xC389u);
    EXPECT_EQ(_gl_im_towlower(utf8, 0xE1BA9E), 0xC39Fu);
    EXPECT_EQ(_gl_im_towupper(utf8, 'q'), static_cast<gl_wchar_t>('Q'));
    // A character with no pair maps to itself, and so does an sb value past one byte.
    EXPECT_EQ(_gl_im_towupper(utf8, 0xE38182), 0xE38182u);
    EXPECT_EQ(_gl_im_towupper(sb, 0xE9), 0xC9u);
    EXPECT_EQ(_gl_im_towupper(sb, 0x1E9), 0x1E9u);

    char out[8] = {};
    // The result packs input length × 256 + output length: sharp s takes 2 bytes in and gives 3
    // out, so 2 × 256 + 3 = 515.
    EXPECT_EQ(_gl_im_tomupper(utf8, out, "\xC3\x9F"), 2 * 256 + 3);
    EXPECT_EQ(std::string(out, 3), "\xE1\xBA\x9E");
    EXPECT_EQ(_gl_im_tomlower(utf8, out, "\xE1\xBA\x9E"), 3 * 256 + 2);
    EXPECT_EQ(std::string(out, 2), "\xC3\x9F");
    // No pair: copied, equal lengths.
    EXPECT_EQ(_gl_im_tomupper(utf8, out, "\xE3\x81\x82"), 3 * 256 + 3);
    // One byte in and one out: 1 × 256 + 1 = 0x101.
    EXPECT_EQ(_gl_im_tomupper(sb, out, "\xE9"), 0x101);
    EXPECT_EQ(out[0], '\xC9');
    // A single byte cuts the two-byte sharp s: error 7.
    EXPECT_EQ(_zdx_gl_im_tomupper(utf8, out, "\xC3\x9F", 1), -1);
    EXPECT_EQ(gl_errno(utf8), 7);

    char buf[32];
    const char *text =
        "stra\xC3\x9F"
        "e \xC3\xA9";
    // 10 bytes in, 11 out: "stra" (4), sharp s to 3 bytes, "e", blank, and the 2-byte e-acute. The
    // result leaves out the terminator, which needs a 12th byte.
    EXPECT_EQ(gl_tombsupper(utf8, buf, sizeof buf, text), 11);
    EXPECT_STREQ(buf,
                 "STRA\xE1\xBA\x9E"
                 "E \xC3\x89");
    // With exactly 11 bytes there is no room for the terminator, so the call fails with error 14.
    EXPECT_EQ(gl_tombsupper(utf8, buf, 11, text), -1);  // no room for the terminator
    EXPECT_EQ(gl_errno(utf8), 14);
    EXPECT_EQ(gl_tombslower(sb, buf, sizeof buf, "AB\xC9"), 3);
    EXPECT_STREQ(buf, "ab\xE9");
    EXPECT_EQ(gl_case_conv_outbuflen(utf8, 11), 17);
    EXPECT_EQ(gl_case_conv_outbuflen(sb, 11), 11);

    gl_wchar_t w[] = {'a', 0xC39F, 0xE38182, 0};
    // Works in place on wide values, so growing from 2 to 3 bytes needs no room. The 3 returned is
    // the character count, and 0xE38182 has no pair, so it is unchanged.
    EXPECT_EQ(gl_towcsupper(utf8, w, w), 3);
    EXPECT_EQ(w[0], static_cast<gl_wchar_t>('A'));
    EXPECT_EQ(w[1], 0xE1BA9Eu);
    EXPECT_EQ(w[2], 0xE38182u);
    EXPECT_EQ(gl_towcslower(utf8, w, w), 3);
    EXPECT_EQ(w[1], 0xC39Fu);
}

// ---- Width and trailing blanks ------------------------------------------------------------

TEST_F(MbTest, DisplayWidths) {
    // NUL has width 0 and 'a' width 1; a full_width character takes 2. The control 1 is not
    // printable: error 7.
    EXPECT_EQ(gl_wcwidth(utf8, 0), 0);
    EXPECT_EQ(gl_wcwidth(utf8, 'a'), 1);
    EXPECT_EQ(gl_wcwidth(utf8, 0xE38182), 2);
    EXPECT_EQ(gl_wcwidth(utf8, 1), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
    EXPECT_EQ(gl_mbwidth(utf8, "\x01"), 1);  // a non-printable single byte
    // The two-byte control fails, unlike the single byte just above.
    EXPECT_EQ(gl_mbwidth(utf8, "\xC2\x80"), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
    EXPECT_EQ(gl_mbwidth(utf8, ""), 0);
    // Widths 1 + 2 + 1 = 4 columns.
    const char *s =
        "a\xE3\x81\x82"
        "b";
    // The third argument counts characters. 10 stops at the terminator (4 columns), while 2 takes
    // 'a' and the kana: 1 + 2 = 3.
    EXPECT_EQ(gl_mbswidth(utf8, s, 10), 4);
    EXPECT_EQ(gl_mbswidth(utf8, s, 2), 3);
    EXPECT_EQ(gl_mbswidth(utf8, s, 0), 0);
    // A negative count is error 4.
    EXPECT_EQ(gl_mbswidth(utf8, s, -1), -1);
    EXPECT_EQ(gl_errno(utf8), 4);
    // The end is a pointer: s..s + 4 holds 'a' and the kana, so 3 columns. Reversed pointers are
    // error 5.
    EXPECT_EQ(gl_mbspwidth(utf8, s, s + 4), 3);
    EXPECT_EQ(gl_mbspwidth(utf8, s + 1, s), -1);
    EXPECT_EQ(gl_errno(utf8), 5);
    // Inside a string the control byte fails, though gl_mbwidth gave it width 1 alone.
    EXPECT_EQ(gl_mbswidth(utf8, "a\x01", 5), -1);
    // Without a full_width class every printable character is 1 wide.
    EXPECT_EQ(gl_mbswidth(sjis, "a\x82\xA0", 5), 2);
    const gl_wchar_t w[] = {'a', 0xE38182, 'b', 0};
    // The wide forms give the same columns: w..w + 2 is 'a' and the kana.
    EXPECT_EQ(gl_wcswidth(utf8, w, 5), 4);
    EXPECT_EQ(gl_wcspwidth(utf8, w, w + 2), 3);
    EXPECT_EQ(gl_wcspwidth(utf8, w + 1, w), -1);
}

TEST_F(MbTest, TrailingBlanks) {
    // Trailing blanks do not count: "ab" plus two blanks has length 2, whether counted to 4 or
    // read to the terminator.
    const gl_wchar_t ab[] = {'a', 'b', ' ', ' ', 0};
    const gl_wchar_t blanks[] = {' ', ' ', 0};
    const gl_wchar_t tabbed[] = {'a', '\t', 0};  // tab is a control: kept
    EXPECT_EQ(_zdx_gl_wcsntslen(utf8, ab, 4), 2);
    EXPECT_EQ(_zdx_gl_wcsntslen(utf8, ab, -1), 2);
    // A string of only blanks gives 0.
    EXPECT_EQ(gl_wcsntslen(utf8, blanks), 0);
    EXPECT_EQ(gl_wcsntslen(utf8, tabbed), 2);
    // 'a', e-acute, blank, the two-byte blank C2 A0 and blank. Without the trailing blanks that is
    // 2 characters in 3 bytes.
    const char *s = "a\xC3\xA9 \xC2\xA0 ";
    EXPECT_EQ(gl_mbsntslen(utf8, s), 2);
    EXPECT_EQ(gl_mbsntsbytes(utf8, s), 3);
    EXPECT_EQ(_zdx_gl_mbsntsbytes(utf8, s, 3), 3);
    EXPECT_EQ(_zdx_gl_mbsntslen(utf8, "ab  ", 4), 2);
    // gl_mbsp points where the trailing blanks begin, or returns null when there are none.
    EXPECT_EQ(gl_mbsp(utf8, s), s + 3);
    EXPECT_EQ(gl_mbsp(utf8, "ab"), nullptr);
    char buf[] = "xy  ";
    // Truncates in place and returns the buffer.
    EXPECT_STREQ(gl_mbsntstrunc(sb, buf), "xy");
    gl_wchar_t w[] = {'a', ' ', 0};
    // The wide truncation writes 0 at the first trailing blank.
    EXPECT_EQ(gl_wcsntstrunc(utf8, w), w);
    EXPECT_EQ(w[1], 0u);
}

// ---- String library --------------------------------------------------------------------

TEST_F(MbTest, WideStringLibrary) {
    gl_wchar_t d[16] = {'a', 'b', 0};
    const gl_wchar_t s[] = {'c', 0xE38182, 0};
    // d becomes 'a', 'b', 'c', 0xE38182: four values.
    EXPECT_EQ(gl_wcscat(utf8, d, s), d);
    EXPECT_EQ(gl_wcslen(utf8, d), 4);
    EXPECT_EQ(gl_wcschr(utf8, d, 0xE38182), d + 3);
    // Searching for 0 finds the terminator.
    EXPECT_EQ(gl_wcschr(utf8, d, 0), d + 4);
    EXPECT_EQ(gl_wcsrchr(utf8, d, 'z'), nullptr);
    const gl_wchar_t ab[] = {'b', 'a', 0};
    // 'a' and 'b' are both in the set, so the span is 2. The complement span stops at 'c', which s
    // holds.
    EXPECT_EQ(gl_wcsspn(utf8, d, ab), 2);
    EXPECT_EQ(gl_wcscspn(utf8, d, s), 2);
    EXPECT_EQ(gl_wcspbrk(utf8, d, s), d + 2);
    EXPECT_EQ(gl_wcswcs(utf8, d, s), d + 2);
    // Copies the two values of s, then fills with 0 up to 4, which d[2] and d[3] show.
    EXPECT_EQ(gl_wcsncpy(utf8, d, s, 4), d);
    EXPECT_EQ(d[2], 0u);
    EXPECT_EQ(d[3], 0u);

    // Counted twins: no terminator written, lengths answered.
    gl_wchar_t c[8] = {'x', 'y', 9, 9, 9, 9};
    // Counted: two values in c plus one from s make 3. c[3] keeps its 9 because no terminator is
    // written.
    EXPECT_EQ(_zdx_gl_wcscat(utf8, c, 2, s, 1), 3);
    EXPECT_EQ(c[2], static_cast<gl_wchar_t>('c'));
    EXPECT_EQ(c[3], 9u);
    // The last argument limits how many values are taken: 0 appends nothing and the length stays
    // 3, while 1 copies one.
    EXPECT_EQ(_zdx_gl_wcsncat(utf8, c, 3, s, 2, 0), 3);
    EXPECT_EQ(_zdx_gl_wcsncpy(utf8, c, 3, s, 2, 1), 1);
    // One counted value of s does not reach 0xE38182.
    EXPECT_EQ(_zdx_gl_wcschr(utf8, s, 1, 0xE38182), nullptr);
    // A negative source length is error 56. A negative destination length in cat is 9, and a null
    // destination is 2.
    EXPECT_EQ(_zdx_gl_wcswcs(utf8, d, -1, s, 2), nullptr);
    EXPECT_EQ(gl_errno(utf8), 56);
    EXPECT_EQ(_zdx_gl_wcscat(utf8, c, -3, s, 1), -1);
    EXPECT_EQ(gl_errno(utf8), 9);
    EXPECT_EQ(_zdx_gl_wcscpy(utf8, nullptr, 2, s, 1), -1);
    EXPECT_EQ(gl_errno(utf8), 2);
}

TEST_F(MbTest, MultibyteStringLibraryMatchesOnlyAtCharacterStarts) {
    // 82 A0 82 41 in the sjis-like set: the byte 41 ('A') inside the second
    // character is no match.
    const char *s =
        "\x82\xA0\x82\x41"
        "A";
    // The 41 at offset 3 is a trail byte of 82 41, so the only 'A' found is the one at offset 4.
    EXPECT_EQ(gl_full_mbschr(sjis, s, "A"), s + 4);
    EXPECT_EQ(gl_full_mbsmbs(sjis, s, "A"), s + 4);
    EXPECT_EQ(gl_full_mbsrchr(sjis, s, "\x82\xA0"), s);
    // Both characters of s are in the set, so the span is 4 bytes. The complement span up to 'A'
    // is also 4.
    EXPECT_EQ(gl_full_mbsspn(sjis, s, "\x82\xA0\x82\x41"), 4);
    EXPECT_EQ(gl_full_mbscspn(sjis, s, "A"), 4);
    // The first character of s found in the set is 82 41, at s + 2.
    EXPECT_EQ(gl_full_mbspbrk(sjis, s, "A\x82\x41"), s + 2);
    // Four counted bytes stop before the lone 'A'.
    EXPECT_EQ(_zdx_gl_full_mbschr(sjis, s, 4, "A"), nullptr);

    char d[32] = "a";
    EXPECT_EQ(gl_full_mbscat(utf8, d, "\xC3\xA9\xE3\x81\x82"), d);
    EXPECT_STREQ(d, "a\xC3\xA9\xE3\x81\x82");
    // The count is in characters: 2 copies e-acute and the kana and leaves out 'z'.
    EXPECT_EQ(gl_mbsncpy(utf8, d, "\xC3\xA9\xE3\x81\x82z", 2), d);
    EXPECT_STREQ(d, "\xC3\xA9\xE3\x81\x82");
    EXPECT_EQ(gl_mbsncat(utf8, d, "\xC3\x89z", 1), d);
    EXPECT_STREQ(d, "\xC3\xA9\xE3\x81\x82\xC3\x89");
    // Copies one character, so 2 bytes. The next call appends 0 characters and leaves the length
    // at 2.
    EXPECT_EQ(_zdx_gl_mbsncpy(utf8, d, 0, "\xC3\xA9\xE3\x81\x82", 5, 1), 2);
    EXPECT_EQ(_zdx_gl_mbsncat(utf8, d, 2, "z", 1, 0), 2);
    // A negative destination length is error 56.
    EXPECT_EQ(_zdx_gl_full_mbscpy(utf8, d, -1, "xy", 2), -1);
    EXPECT_EQ(gl_errno(utf8), 56);
    char u[8] = {0, 'A', 0, 0, 'x', 'x', 'x', 'x'};
    // Appends 00 42 where the two-byte terminator stood and writes a new one, 6 bytes in all. The
    // temporary string lives until the end of the call.
    EXPECT_EQ(gl_full_mbscat(ucs2, u, bytes({0, 'B', 0, 0}).c_str()), u);
    EXPECT_EQ(std::string(u, 6), bytes({0, 'A', 0, 'B', 0, 0}));
}

// ---- Streams -----------------------------------------------------------------------------

struct Bytes {
    // The bytes to read from, or the bytes written so far.
    std::string data;
    // Read cursor for get_byte.
    std::size_t pos = 0;
    // put_byte fails once data holds this many bytes.
    std::size_t put_limit = 100;
};
// Returns the next byte as 0..255, so a byte such as 0xE3 cannot be taken for the -1 that marks
// the end.
int get_byte(void *p) {
    auto *b = static_cast<Bytes *>(p);
    return b->pos < b->data.size() ? static_cast<unsigned char>(b->data[b->pos++]) : -1;
}
// Fails with -1 when the limit is reached, else appends and returns the byte.
int put_byte(int c, void *p) {
    auto *b = static_cast<Bytes *>(p);
    if (b->data.size() >= b->put_limit) return -1;
    b->data.push_back(static_cast<char>(c));
    return c;
}

TEST_F(MbTest, ReadsAndWritesCharactersThroughByteFunctions) {
    struct Case {
        std::string in;
        int result;
        int count;
        int error;
    };
    // count is the number of bytes taken from the source. One character reads 3 bytes and leaves
    // 'z'. An empty source is error 16, a cut character is 7 after 2 bytes, and E3 41 is 1 after 2
    // bytes.
    const Case cases[] = {
        {"\xE3\x81\x82z", 0, 3, 0},
        {"", -1, 0, 16},
        {"\xE3\x81", -1, 2, 7},
        {"\xE3\x41", -1, 2, 1},
    };
    for (const Case &c : cases) {
        Bytes in{c.in};
        char buf[4];
        int count = -1;
        EXPECT_EQ(gl_getmb(utf8, buf, get_byte, &in, &count), c.result) << c.in;
        EXPECT_EQ(count, c.count) << c.in;
        if (c.error != 0) {
            EXPECT_EQ(gl_errno(utf8), c.error) << c.in;
        }
    }
    Bytes out;
    int count = -1;
    // Writes one character, the two bytes of e-acute, and leaves 'z'.
    EXPECT_EQ(gl_putmb(utf8, "\xC3\xA9z", put_byte, &out, &count), 0);
    EXPECT_EQ(out.data, "\xC3\xA9");
    // A byte count of 2 cuts the three-byte character: error 7.
    EXPECT_EQ(_zdx_gl_putmb(utf8, "\xE3\x81\x82", 2, put_byte, &out, &count), -1);
    EXPECT_EQ(gl_errno(utf8), 7);
    Bytes tight{"", 0, 1};
    // The first byte goes out and the second fails: error 13, and count shows the 1 byte written.
    EXPECT_EQ(gl_putmb(utf8, "\xE3\x81\x82", put_byte, &tight, &count), -1);
    EXPECT_EQ(gl_errno(utf8), 13);
    EXPECT_EQ(count, 1);
    Bytes term;
    // The ucs2 terminator is written as both of its bytes.
    EXPECT_EQ(gl_putmb(ucs2, bytes({0, 0}).c_str(), put_byte, &term, &count), 0);
    EXPECT_EQ(term.data, bytes({0, 0}));
}

TEST_F(MbTest, ReadsAndWritesLinesOnStreams) {
    // Ends with the kana and no newline. sizeof - 1 keeps the literal's NUL out of the stream.
    char text[] = "a\xC3\xA9\n\xE3\x81\x82";
    std::FILE *f = fmemopen(text, sizeof text - 1, "r");
    ASSERT_NE(f, nullptr);
    char buf[16];
    // Reads through the newline and terminates the buffer.
    EXPECT_EQ(gl_fgetmbs(utf8, buf, sizeof buf, f), buf);
    EXPECT_STREQ(buf, "a\xC3\xA9\n");
    EXPECT_EQ(gl_fgetmbs(utf8, buf, sizeof buf, f), nullptr);  // no newline
    EXPECT_EQ(gl_errno(utf8), 16);
    std::fclose(f);

    f = fmemopen(text, sizeof text - 1, "r");
    // Four bytes hold 'a' and e-acute (3 bytes), but not the newline and the terminator as well:
    // error 14.
    EXPECT_EQ(gl_fgetmbs(utf8, buf, 4, f), nullptr);  // newline and terminator do not fit
    EXPECT_EQ(gl_errno(utf8), 14);
    std::fclose(f);

    f = fmemopen(text, sizeof text - 1, "r");
    gl_wchar_t w[8];
    // The wide line is 'a', 0xC3A9, newline and 0.
    EXPECT_EQ(gl_fgetwcs(utf8, w, 8, f), w);
    EXPECT_EQ(w[1], 0xC3A9u);
    EXPECT_EQ(w[2], static_cast<gl_wchar_t>('\n'));
    EXPECT_EQ(w[3], 0u);
    gl_wchar_t wc = 0;
    // Continues on the same stream with the character after the newline.
    EXPECT_EQ(gl_full_fgetwc(utf8, &wc, f), 0);
    EXPECT_EQ(wc, 0xE38182u);
    std::fclose(f);

    // The newline of a two-byte set is 00 0A.
    std::string u = bytes({0, 'A', 0, '\n'});
    f = fmemopen(u.data(), u.size(), "r");
    // The ucs2 line keeps 00 0A and gets a two-byte terminator: 6 bytes.
    EXPECT_EQ(gl_fgetmbs(ucs2, buf, sizeof buf, f), buf);
    EXPECT_EQ(std::string(buf, 6), bytes({0, 'A', 0, '\n', 0, 0}));
    std::fclose(f);

    // Zeroed, so EXPECT_STREQ finds the end of what the writes leave.
    char out[32] = {};
    f = fmemopen(out, sizeof out, "w");
    const gl_wchar_t ws[] = {'x', 0xC3A9, 0};
    // The writers add no terminator, so each output follows directly on the last.
    EXPECT_EQ(gl_fputmbs(utf8, "a\xE3\x81\x82", f), 0);
    EXPECT_EQ(gl_fputwcs(utf8, ws, f), 0);
    EXPECT_EQ(gl_fputmb(utf8, "\xC3\x89", f), 0);
    // sb cannot encode 0x100; nothing is written, so out ends after C3 89.
    EXPECT_EQ(gl_fputwc(sb, 0x100, f), -1);
    std::fclose(f);
    EXPECT_STREQ(out, "a\xE3\x81\x82x\xC3\xA9\xC3\x89");
}

// The name caches fold case with the locale's pairs.
TEST_F(MbTest, NameCachesFoldWithTheLocale) {
    gl_wc_cache_t *wc = nullptr;
    const gl_wchar_t name[] = {0xC3A9, 't', 0xC3A9, 0};
    // Caches the name with the value 7. Validation folds case with the locale's pairs, so
    // upper-case text matches: it returns the 3 characters matched, stops before '!' and stores
    // the cached value.
    ASSERT_EQ(_gl_cache_wc_string(utf8, &wc, name, 7), 0);
    const gl_wchar_t text[] = {0xC389, 'T', 0xC389, '!', 0};
    int value = 0;
    EXPECT_EQ(_gl_validate_wc_string(utf8, wc, text, &value), 3);
    EXPECT_EQ(value, 7);
    _gl_free_wc_cache(&wc);

    gl_mb_cache_t *mb = nullptr;
    // The single-byte form of the same check, with e-acute against E-acute and the value 5.
    ASSERT_EQ(_gl_cache_mb_string(sb, &mb, "\xE9t\xE9", 5), 0);
    EXPECT_EQ(_gl_validate_mb_string(sb, mb, "\xC9T\xC9", &value), 3);
    EXPECT_EQ(value, 5);
    _gl_free_mb_cache(&mb);
}

}  // namespace
