// Locale objects: the locale object file reader and writer, the static
// objects, loading categories from specifiers and the environment, copying
// and freeing.
//
// Fixtures are written by the library's own writer from category data built
// here, into a scratch installation (TARNWICKDIR) holding the generated
// registry. Allocation goes through counting slots 13 and 8, so every test
// can check that nothing is left allocated.
#include "gls/locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gls/lco_write.h"
#include "gls/registry.h"
#include "support/fixture.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_names.h"
#include "tarnwick/gls_util.h"

namespace {

using namespace tarnwick::gls;

// ---- Allocation through counting slots ------------------------------------------

long g_live = 0;     // blocks allocated through slot 13 and not yet freed
// Each call to counting_malloc uses up one unit of this budget. At 0 every request fails, which
// lets a test find out how each allocation failure is handled. Tests put it back to -1 when they
// are done.
long g_budget = -1;  // allocations left before failing; negative: unlimited

// When the budget is exhausted, null is returned without calling malloc and without counting. A
// positive budget is decremented before malloc runs, so a request that malloc itself refuses still
// uses up a unit. Only non-null results raise g_live. Example: with a budget of 2, the first two
// requests succeed and the third returns null.
void *counting_malloc(std::size_t n) {
    if (g_budget == 0) return nullptr;
    if (g_budget > 0) --g_budget;
    void *p = std::malloc(n);
    if (p != nullptr) ++g_live;
    return p;
}
// A null pointer leaves g_live unchanged, matching counting_malloc, which never counts a failed
// allocation. g_live only returns to its starting value if every counted block comes back through
// this hook.
void counting_free(void *p) {
    if (p != nullptr) --g_live;
    std::free(p);
}

// ---- Category data built in test memory -------------------------------------------

struct TableFree {
    // The deleter hands the table back to the library's own free_cktable, so tables built here are
    // released the way the library expects.
    void operator()(CkTable *t) const { free_cktable(t); }
};
using Table = std::unique_ptr<CkTable, TableFree>;

// A table with 2-byte items from keys given as byte strings.
Table make_table(int longest, int shortest, const std::vector<std::pair<std::string, int>> &keys,
                 int default_item = 0) {
    // The default item is encoded in the same 2-byte form as the key items. Every key that is
    // never inserted reads back as this value.
    unsigned char def[2];
    set_item_u16(def, static_cast<std::uint16_t>(default_item));
    CkTable *raw = nullptr;
    // The table is created with 2-byte items and keys between shortest and longest bytes long.
    // Failures are reported through EXPECT, so the remaining checks of the test still run.
    EXPECT_EQ(create_cktable(2, longest, shortest, 0, def, &raw), kGlOk);
    // Key bytes are passed as unsigned char with an explicit length. This keeps high lead bytes
    // such as 0xA1 and lets keys be of different lengths in one table.
    for (const auto &[key, value] : keys) {
        unsigned char item[2];
        set_item_u16(item, static_cast<std::uint16_t>(value));
        EXPECT_EQ(
            insert_key(*raw, reinterpret_cast<const unsigned char *>(key.data()), key.size(), item),
            kGlOk);
    }
    // From here the returned Table owns the raw table.
    return Table(raw);
}

// Everything a locale file holds, owning its storage; starts as a copy of the
// built-in default locale's data.
struct Source {
    // Each category is copied by value from the built-in default locale. Pointer members such as
    // tables and strings still point into the default locale's data. A Source that changes nothing
    // therefore describes the default locale exactly.
    Source() {
        const gl_locale &d = *default_locale();
        ctype = *d.ctype;
        collate = *d.collate;
        numeric = *d.numeric;
        monetary = *d.monetary;
        time = *d.time;
        messages = *d.messages;
    }
    // Copying is deleted because the category structs hold pointers into this object's own
    // containers. A copy would keep pointing into the original's storage.
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // The text is stored in a deque, whose elements never move on emplace_back, so mb pointers
    // handed out earlier stay valid. Four zero bytes are appended after the text. The returned
    // length counts only the text, and the wide part is left as the library's empty string.
    // Example: str("$") stores "$" plus four NULs and yields len_bytes 1.
    LcString str(std::string_view s) {
        texts.emplace_back(s);
        texts.back().append(4, '\0');
        return LcString{texts.back().data(), static_cast<std::uint32_t>(s.size()),
                        kLcEmptyString.wc, 0};
    }
    // The Table is moved into the vector, and the pointer to the heap table stays valid even when
    // the vector reallocates. The table is freed when the Source is destroyed.
    CkTable *keep(Table t) {
        tables.push_back(std::move(t));
        return tables.back().get();
    }
    // The vector is moved into a deque, so its buffer keeps its address and the returned pointer
    // stays valid for the life of the Source.
    const gl_wchar_t *wide(std::vector<gl_wchar_t> chars) {
        wides.push_back(std::move(chars));
        return wides.back().data();
    }
    // Each with[] flag decides whether its category is written at all. The indices follow the
    // order ctype, collate, numeric, monetary, time, messages. A null pointer leaves that section
    // out of the file, which is how the numeric-only fixture is made. The compressed flag chooses
    // which of the two table forms is written.
    LcoDescription describe(bool compressed = false) const {
        LcoDescription d{};
        d.codeset = codeset.c_str();
        d.ctype = with[0] ? &ctype : nullptr;
        d.collate = with[1] ? &collate : nullptr;
        d.numeric = with[2] ? &numeric : nullptr;
        d.monetary = with[3] ? &monetary : nullptr;
        d.time = with[4] ? &time : nullptr;
        d.messages = with[5] ? &messages : nullptr;
        d.compressed = compressed;
        return d;
    }

    // This name is written as the file's code-set line. The writer refuses names that start with a
    // blank or run to 21 characters, as the writer-refusal cases show.
    std::string codeset = "8859-1";
    // Indices match describe: 0 ctype, 1 collate, 2 numeric, 3 monetary, 4 time, 5 messages.
    bool with[6] = {true, true, true, true, true, true};
    CtypeData ctype;
    CollateData collate;
    NumericData numeric;
    MonetaryData monetary;
    TimeData time;
    MessagesData messages;
    // The deques keep element addresses stable, because LcString and CollSequence values hold raw
    // pointers into them.
    std::deque<std::string> texts;
    std::vector<Table> tables;
    std::deque<std::vector<gl_wchar_t>> wides;
    // These arrays back the pointer fields of the category structs. The make_ functions fill them
    // and then point the structs at their data().
    std::vector<LcClass> classes;
    std::vector<LcCasePair> pairs;
    std::vector<std::uint16_t> pass_flags, weights;
    std::vector<CollElement> elements;
    std::vector<CollSequence> expansions;
    std::vector<LcString> eras, alt_digits;
};

// write_lco writes the description into an in-memory CkTextOut, and the bytes are returned as a
// string. A failed write is only reported, so the caller may get an incomplete text.
std::string text_of(const LcoDescription &d) {
    CkTextOut out;
    EXPECT_EQ(write_lco(d, out), kGlOk);
    return std::string(out.data(), out.size());
}
// The Source must outlive only this call, because the text is fully produced before returning.
std::string text_of(const Source &s, bool compressed = false) {
    return text_of(s.describe(compressed));
}

// A single-byte locale with every feature: a class of its own, a two-pass
// collation (second pass backward) with an element, an expansion, ignored
// rows and code-ordered weights, grouping, monetary values, eras and
// alternative digits.
void make_rich(Source &s) {
    // Each class pairs a bit number with a name. Bits 0 and 3 are accepted, while bit 5 is refused
    // by both the writer and the reader in the failure cases.
    s.classes = {{0, "full_width"}, {3, "vowel"}};
    s.ctype.classes = s.classes.data();
    s.ctype.class_count = 2;
    // The reader keeps this value as ctype_expansion, which is checked as exactly 1.5.
    s.ctype.expansion = 1.5;

    // Rows: default 0 (ignored), a/A 1, b 2, c 3, x 4 (expands to "ab"), h 5;
    // the element "ch" has row 6.
    s.collate.rows =
        s.keep(make_table(1, 1, {{"a", 1}, {"A", 1}, {"b", 2}, {"c", 3}, {"x", 4}, {"h", 5}}));
    // Rows 0 through 6 make seven rows, which is why the weight table has seven entries per pass.
    // Row 6 is the row of the "ch" element.
    s.collate.weight_flag = 0;
    s.collate.highest_row = 6;
    // Two passes are used, the first flagged forward and the second without the flag. The reader
    // turns the second pass into kLocCollBackward.
    s.collate.pass_count = 2;
    s.pass_flags = {kCollPassForward, 0};
    s.collate.pass_flags = s.pass_flags.data();
    // The element maps the two-character sequence "ch" onto row 6. This makes the longest
    // collating sequence two characters.
    s.elements = {CollElement{6, CollSequence{2, s.wide({'c', 'h'})}}};
    s.collate.elements = s.elements.data();
    s.collate.element_count = 1;
    // This is expansion index 0, which row 4 refers to through kCollExpansionRef | 0 in both
    // passes.
    s.expansions = {CollSequence{2, s.wide({'a', 'b'})}};
    s.collate.expansions = s.expansions.data();
    s.collate.expansion_count = 1;
    // by_row[r][p] is the weight of row r in pass p. Row 3's first-pass weight carries
    // kCollByCode, and row 4 refers to expansion 0 instead of holding a weight.
    const std::uint16_t by_row[7][2] = {{1, 1},
                                        {2, 2},
                                        {3, 2},
                                        {4 | kCollByCode, 3},
                                        {kCollExpansionRef | 0, kCollExpansionRef | 0},
                                        {6, 2},
                                        {7, 4}};
    // Weights are stored pass-major at index p * 7 + r. Example: row 6, pass 1 lands at 13 and
    // holds 4, which coll_weight(c, 1, 6) later returns. Row 3, pass 1 lands at 10 and holds 3.
    s.weights.assign(14, 0);
    for (int r = 0; r < 7; ++r) {
        for (int p = 0; p < 2; ++p) s.weights[static_cast<std::size_t>(p * 7 + r)] = by_row[r][p];
    }
    s.collate.weights = s.weights.data();
    // Seven is the largest plain weight in the table, from row 6 in pass 0.
    s.collate.max_weight = 7;

    s.numeric.thousands_sep = s.str(",");
    // Grouping has two sizes, 3 then 2. It reads back into the lconv record as the bytes 0x03
    // 0x02.
    s.numeric.grouping = LcGrouping{2, {3, 2}};

    s.monetary.int_curr_symbol = s.str("USD ");
    s.monetary.currency_symbol = s.str("$");
    s.monetary.mon_decimal_point = s.str(".");
    s.monetary.mon_thousands_sep = s.str(",");
    // The -1 in the second size reads back in mon_grouping as the byte 0xFF.
    s.monetary.mon_grouping = LcGrouping{2, {3, -1}};
    s.monetary.negative_sign = s.str("-");
    // The last value, -1, is the n_sign_posn slot. The writer puts it out as 255, as the text "2 2
    // 1 0 1 0 1 255" used by the malformed-file cases shows. The reader turns it back into -1.
    const int values[kLcMonetaryInts] = {2, 2, 1, 0, 1, 0, 1, -1};
    std::memcpy(s.monetary.values, values, sizeof values);

    // Era fields are separated by colons: direction, offset, start date, end date or an open end
    // (+* or -*), name, year format and an optional second name. The reader checks Reiwa as
    // direction 1, offset 2, start 2019-05-01, open end. Heisei is checked as closed, ending
    // 2019-04-30. BC has direction -1, start year -1 and only six fields.
    s.eras = {s.str("+:2:2019/05/01:+*:Reiwa:%EC%Ey:R"),
              s.str("+:1:1989/01/08:2019/04/30:Heisei:%EC%Ey:H"),
              s.str("-:1:-0001/12/31:-*:BC:%EC %Ey")};
    s.time.eras = s.eras.data();
    s.time.era_count = 3;
    s.time.era_formats[kEraDateFormat] = s.str("%EY%m/%d");
    s.alt_digits = {s.str("zero"), s.str("one"), s.str("two")};
    s.time.alt_digits = s.alt_digits.data();
    s.time.alt_digit_count = 3;
    // Thirteen months are allowed, but the writer and the reader both refuse a count of 21.
    s.time.mon_count = 13;
    s.time.mon[12] = s.str("Undecimber");
}

// German month names, to tell categories of two files apart.
void make_german(Source &s) {
    const char *months[] = {"Januar", "Februar", "Maerz",     "April",   "Mai",      "Juni",
                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    // Only month names change, and they are what tells the German fixture apart from the others.
    for (int i = 0; i < 12; ++i) s.time.mon[i] = s.str(months[i]);
    // A comma decimal point lets a test see which file the numeric category came from.
    s.numeric.decimal_point = s.str(",");
    // Reversed code order in one pass.
    s.weights.clear();
    // There are 256 weights, one per byte value, falling from 257 for byte 0 to 2 for byte 255.
    // The environment test recognises the German collation by row 0 weighing 257.
    for (int b = 0; b < 256; ++b) s.weights.push_back(static_cast<std::uint16_t>(257 - b));
    s.collate.weights = s.weights.data();
}

// A two-byte code set: ASCII as one-byte characters, two-byte characters with
// lead bytes A1 and A2 (class print, graph and the locale's own full_width,
// case pair A2A1/A2C1), Thai-mode collation.
void make_multibyte(Source &s) {
    // A code-set name other than the single-byte one makes the reader clear kLocSingleByte and
    // skip the byte tables.
    s.codeset = "eucjp";
    std::vector<std::pair<std::string, int>> chars, cases;
    // ASCII bytes 0 through 127 keep the default locale's class items and nonzero case indexes,
    // each looked up in the default tables by its one-byte key.
    for (int b = 0; b < 128; ++b) {
        const auto key = std::string(1, static_cast<char>(b));
        chars.emplace_back(key, item_u16(root_item(*default_locale()->ctype->chars,
                                                   static_cast<unsigned char>(b))));
        const unsigned char c = static_cast<unsigned char>(b);
        if (const unsigned char *item = find_key(*default_locale()->ctype->case_table, &c, 1);
            item != nullptr && item_u16(item) != 0) {
            cases.emplace_back(key, item_u16(item));
        }
    }
    // Every two-byte key with lead A1 or A2 and a trail from A1 to FE gets the same class item,
    // 188 keys in all.
    for (int lead : {0xA1, 0xA2}) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            chars.emplace_back(std::string{static_cast<char>(lead), static_cast<char>(trail)},
                               0x100 | 0x80 | 0x800);
        }
    }
    // Both members of the new pair point at case index 27. This is the entry appended after the
    // default's pairs 0 to 26.
    cases.emplace_back("\xA2\xA1", 27);
    cases.emplace_back("\xA2\xC1", 27);
    s.ctype.chars = s.keep(make_table(2, 1, chars));
    s.ctype.case_table = s.keep(make_table(2, 1, cases));
    // The default's 27 case pairs are copied, so indexes 0 through 26 mean the same as in the
    // default tables.
    s.pairs.assign(default_locale()->ctype->pairs, default_locale()->ctype->pairs + 27);
    s.pairs.push_back(LcCasePair{0xA2A1, 0xA2C1});
    s.ctype.pairs = s.pairs.data();
    // The count is set to 27, the highest case index now in use. A count below an index in use is
    // refused, as the "case index" writer case and the "pair count below case indexes" reader case
    // show.
    s.ctype.pair_count = 27;
    s.classes = {{0, "full_width"}};
    s.ctype.classes = s.classes.data();
    s.ctype.class_count = 1;
    s.ctype.expansion = 2;
    // Collation data is cleared to a value-initialised struct with only the Thai mode set. The
    // reader then sets kLocCollThai instead of building weight tables.
    s.collate = CollateData{};
    s.collate.mode = kCollThai;
    // Two two-byte characters each become one wide character made of lead and trail. Example:
    // bytes A1 A2 become 0xA1A2, as the multibyte test checks.
    s.time.mon[0] = s.str("\xA1\xA2\xA1\xA3");
    s.messages.strings[kYesStr] = s.str("\xA2\xA1");
}

// ---- Reading text --------------------------------------------------------------------

struct LocaleFree {
    // The deleter releases through the library's unload call, which is also what tests use on
    // objects loaded through the C interface.
    void operator()(gl_locale *loc) const { gl_lc_unload(loc); }
};
using Locale = std::unique_ptr<gl_locale, LocaleFree>;

// Reads a whole-locale text from memory into a new object.
GlError read_text(const std::string &text, Locale *out = nullptr) {
    // A new locale object is filled from the in-memory text under the name "test.lco", which is
    // what names_of reports afterwards. On any error every category must be null, so a failed read
    // leaves nothing half-loaded. The object is kept only when the caller asked for it and the
    // read succeeded. Otherwise it is destroyed here, which keeps g_live balanced.
    gl_locale *loc = nullptr;
    EXPECT_EQ(create_locale(&loc), kGlOk);
    CkTextIn in(text.data(), text.size());
    const GlError e = read_locale_text(*loc, in, "test.lco");
    if (e != kGlOk) {
        for (int c = kLcCtype; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*loc, c));
    }
    if (out != nullptr && e == kGlOk) {
        out->reset(loc);
    } else {
        destroy_locale(loc);
    }
    return e;
}

// Only the first occurrence is replaced. A missing pattern fails the test and returns the text
// unchanged, so a stale pattern cannot silently test nothing.
std::string replace(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The length comes from len_chars, so the result does not rely on a terminator.
std::u32string wide_of(const LcString &s) {
    return std::u32string(s.wc, s.wc + s.len_chars);
}
// Era record fields are zero-terminated wide strings, so reading stops at the first 0.
std::u32string wide_z(const gl_wchar_t *p) {
    std::u32string s;
    while (*p != 0) s.push_back(*p++);
    return s;
}
// The length comes from len_bytes, so the four padding zeros after each text are left out.
std::string bytes_of(const LcString &s) {
    return std::string(s.mb, s.len_bytes);
}

// ---- Fixtures ------------------------------------------------------------------------

class LocaleTest : public ::testing::Test {
  protected:
    // The allocation hooks are installed first so that every library allocation afterwards is
    // counted. Host locale and log variables are unset so the environment cannot pick files or
    // turn on logging. A freshly generated registry is written into the scratch installation. The
    // memstream buffer comes from the C library and is released with std::free, not through the
    // hook. The live count is taken after all of this, so blocks still held are measured against
    // this point.
    void SetUp() override {
        int err = 0;
        ASSERT_EQ(
            gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(counting_malloc)),
            0);
        ASSERT_EQ(
            gl_setextfunc(&err, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free)), 0);
        for (const char *name :
             {"GL_PATH", "GL_ALL", "GL_LANG", "GL_CTYPE", "GL_COLLATE", "GL_NUMERIC", "GL_MONETARY",
              "GL_TIME", "GL_MESSAGES", "GLSLOG", "GLSDEBUG"}) {
            install_.env.unset(name);
        }
        // Any registry cached by an earlier test is dropped before the new one is written.
        gl_free_registry_cache();
        char *text = nullptr;
        std::size_t size = 0;
        std::FILE *out = open_memstream(&text, &size);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(write_registry(out), 0);
        std::fclose(out);
        install_.dir.write("inst/gls/cm3/registry", std::string(text, size));
        std::free(text);
        live_at_start_ = g_live;
    }
    // The registry cache is freed before the check because its blocks were allocated through the
    // counting hook and would otherwise look like a leak.
    void TearDown() override {
        gl_free_registry_cache();
        EXPECT_EQ(g_live, live_at_start_) << "blocks left allocated";
    }

    // Installs a locale file below gls/lc11.
    void install(const std::string &relative, const std::string &text) {
        // Relative names passed to gl_setlocale_4 in the loading tests are resolved below this
        // directory.
        install_.dir.write("inst/gls/lc11/" + relative, text);
    }
    std::string dir() const { return install_.dir.path().string(); }

    tarnwick::test::IsolatedInstall install_;
    long live_at_start_ = 0;
};

// A null specifier only asks for the current names. The returned string belongs to the caller and
// goes back through gl_destroystring. "<null>" marks a failed query.
std::string names_of(gl_locale *loc, int category = GL_LC_ALL) {
    char *names = gl_setlocale_4(loc, category, nullptr);
    if (names == nullptr) return "<null>";
    std::string result(names);
    gl_destroystring(names);
    return result;
}

// This builds the list form gl_setlocale_4 returns for all categories: each keyword in kLcKeywords
// order followed by " = file ; ". Example: "builtin" gives "GL_CTYPE = builtin ; GL_COLLATE =
// builtin ; " and so on.
std::string all_names(const std::string &file) {
    std::string s;
    for (const char *k : kLcKeywords) s += std::string(k) + " = " + file + " ; ";
    return s;
}

// ---- The static objects ----------------------------------------------------------------

TEST_F(LocaleTest, DefaultLocaleIsAUsableSingleByteLocale) {
    gl_locale *loc = gl_get_default_locale();
    EXPECT_EQ(loc, default_locale());
    // All three flags must be set, since the mask and the expected value are the same.
    EXPECT_EQ(loc->flags & (kLocSingleByte | kLocPlainWeights | kLocGregorian),
              kLocSingleByte | kLocPlainWeights | kLocGregorian);
    // Classes and case through the byte tables and through the tables.
    EXPECT_EQ(loc->sb_class['a'], 2 | 4 | 128 | 256 | 512);
    EXPECT_EQ(loc->sb_class[' '], 16 | 256 | 1024);
    EXPECT_EQ(loc->sb_class['!'], 64 | 128 | 256);
    EXPECT_EQ(loc->sb_class[0xE9], 0);
    EXPECT_EQ(loc->sb_upper['q'], 'Q');
    EXPECT_EQ(loc->sb_lower['Q'], 'q');
    EXPECT_EQ(loc->sb_upper['1'], '1');
    // The case table yields an index into pairs instead of a character, so upper case comes from
    // pairs[index].
    const unsigned char z = 'z';
    const unsigned index = item_u16(find_key(*loc->ctype->case_table, &z, 1));
    EXPECT_EQ(loc->ctype->pairs[index].upper, gl_wchar_t{'Z'});
    EXPECT_EQ(item_u16(find_key(*loc->ctype->chars, &z, 1)), loc->sb_class['z']);
    // Code-order collation.
    const CollateData &c = *loc->collate;
    // In code order 'A' (0x41) must weigh less than 'a' (0x61) in the first pass.
    EXPECT_LT(coll_weight(c, 0, item_u16(root_item(*c.rows, 'A'))),
              coll_weight(c, 0, item_u16(root_item(*c.rows, 'a'))));
    // "C" conventions, English Gregorian time.
    EXPECT_STREQ(loc->conventions.decimal_point, ".");
    EXPECT_STREQ(loc->conventions.thousands_sep, "");
    EXPECT_STREQ(loc->conventions.num_negative_sign, "-");
    EXPECT_EQ(loc->conventions.frac_digits, -1);
    EXPECT_EQ(loc->conventions.wc_decimal_point[0], gl_wchar_t{'.'});
    EXPECT_EQ(bytes_of(loc->time->mon[11]), "December");
    EXPECT_EQ(wide_of(loc->time->abday[0]), U"Sun");
    EXPECT_EQ(bytes_of(loc->time->formats[kDateFormat]), "%m/%d/%y");
    EXPECT_EQ(bytes_of(loc->messages->strings[kNoStr]), "no");
    // The default locale reports "builtin" as the file of every category.
    EXPECT_EQ(names_of(loc), all_names("builtin"));
}

TEST_F(LocaleTest, NullLocaleHasOnlyNullCategories) {
    gl_locale *loc = gl_get_null_locale();
    EXPECT_EQ(loc, null_locale());
    for (int c = kLcCtype; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*loc, c));
    // Even the null locale reports expansion factors of 1.0, not 0.
    EXPECT_EQ(loc->ctype_expansion, 1.0);
    EXPECT_EQ(loc->collate_longest, 1.0);
    EXPECT_EQ(loc->ctype->chars, nullptr);
    EXPECT_EQ(loc->collate->mode, kCollNull);
    EXPECT_STREQ(loc->conventions.decimal_point, "");
    EXPECT_EQ(loc->conventions.n_sign_posn, -1);
    // Without a ctype category the upper-case byte table maps every byte to itself.
    EXPECT_EQ(loc->sb_upper['a'], 'a');

    // A fresh null object is the same thing, allocated.
    gl_locale *fresh = nullptr;
    // The function returns 0 on success and allocates a new object distinct from the static one.
    // Its names are all empty.
    ASSERT_EQ(gl_create_null_locale_4(&fresh), 0);
    ASSERT_NE(fresh, loc);
    for (int c = kLcCtype; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*fresh, c));
    EXPECT_EQ(names_of(fresh), all_names(""));
    gl_lc_unload(fresh);
}

// Every operation on a static object must either do nothing or fail without allocating or freeing,
// so g_live must not move.
TEST_F(LocaleTest, StaticObjectsAreNeverFreedOrChanged) {
    const long live = g_live;
    for (gl_locale *loc : {gl_get_null_locale(), gl_get_default_locale()}) {
        gl_lc_unload(loc);
        gl_free_nonshared_loc(loc);
        EXPECT_EQ(gl_setlocale_4(loc, GL_LC_ALL, "default.lco"), nullptr);
        EXPECT_EQ(loc->error, GL_LC_E_BADARG);
        EXPECT_EQ(gl_free_category(loc, GL_LC_TIME), -1);
        EXPECT_EQ(gl_make_null_category(loc, GL_LC_ALL), -1);
        EXPECT_EQ(gl_copy_cat(loc, gl_get_default_locale(), GL_LC_TIME), -1);
        EXPECT_EQ(loc->error, GL_LC_E_COPYTARGET);
        // The error is cleared because these objects are shared by all tests, and a leftover code
        // would show up in later checks.
        loc->error = 0;
    }
    // Null handles are accepted by both release calls.
    gl_lc_unload(nullptr);
    gl_free_nonshared_loc(nullptr);
    EXPECT_EQ(g_live, live);
    EXPECT_EQ(bytes_of(default_locale()->time->day[1]), "Monday");
    EXPECT_TRUE(is_null_category(*null_locale(), kLcTime));
}

// ---- Writer and reader ----------------------------------------------------------------

// Writing, reading and writing again gives the same text, for every kind of
// data and both table forms.
TEST_F(LocaleTest, LocalesRoundTripThroughTheWriter) {
    struct Case {
        const char *name;
        void (*build)(Source &);
    };
    // The "default" builder changes nothing, so it round-trips the built-in data.
    const Case cases[] = {
        {"default", [](Source &) {}},
        {"rich", make_rich},
        {"german", make_german},
        {"multibyte", make_multibyte},
    };
    // Every builder is written in both table forms, and the re-described locale must write the
    // identical text.
    for (const Case &c : cases) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? " compressed" : ""));
            Source s;
            c.build(s);
            const std::string first = text_of(s, compressed);
            Locale loc;
            ASSERT_EQ(read_text(first, &loc), kGlOk);
            // describe_locale rebuilds a description from the loaded object. The table form is set
            // to match the first write before comparing.
            LcoDescription again = describe_locale(*loc);
            again.compressed = compressed;
            EXPECT_EQ(text_of(again), first);
            EXPECT_EQ(names_of(loc.get()), all_names("test.lco"));
            EXPECT_EQ(std::string(loc->names[0].codeset), s.codeset);
            // The wide copy of the file name starts with 't' from "test.lco".
            EXPECT_EQ(loc->names[5].wc_file[0], gl_wchar_t{'t'});
        }
    }
}

TEST_F(LocaleTest, ReaderFillsEveryCategory) {
    Source s;
    make_rich(s);
    Locale loc;
    ASSERT_EQ(read_text(text_of(s), &loc), kGlOk);

    // kLocPlainWeights is in the mask but not in the expected value, so it must be clear for this
    // data.
    EXPECT_EQ(
        loc->flags & (kLocSingleByte | kLocPlainWeights | kLocCollExpansions | kLocCollElements |
                      kLocCollBackward | kLocGregorian),
        kLocSingleByte | kLocCollExpansions | kLocCollElements | kLocCollBackward | kLocGregorian);
    EXPECT_EQ(loc->ctype_expansion, 1.5);
    // The element "ch" and the expansion "ab" are both two characters long.
    EXPECT_EQ(loc->collate_longest, 2.0);
    ASSERT_EQ(loc->ctype->class_count, 2);
    EXPECT_STREQ(loc->ctype->classes[1].name, "vowel");
    EXPECT_EQ(loc->ctype->classes[1].bit, 3);

    const CollateData &c = *loc->collate;
    EXPECT_EQ(c.highest_row, 6);
    EXPECT_EQ(c.pass_flags[1], 0);
    // This is by_row[3][0], which keeps its kCollByCode bit after reading.
    EXPECT_EQ(coll_weight(c, 0, 3), 4 | kCollByCode);
    EXPECT_EQ(coll_weight(c, 1, 6), 4);
    // '?' is not a key, so it gets the default item 0.
    EXPECT_EQ(item_u16(root_item(*c.rows, 'x')), 4);
    EXPECT_EQ(item_u16(root_item(*c.rows, '?')), 0);
    ASSERT_EQ(c.element_count, 1);
    EXPECT_EQ(c.elements[0].row, 6);
    EXPECT_EQ(c.elements[0].seq.chars[1], gl_wchar_t{'h'});
    EXPECT_EQ(c.elements_by_first[0], 0u);
    EXPECT_EQ(c.expansions[0].chars[0], gl_wchar_t{'a'});

    const gl_lconv_t &lc = loc->conventions;
    EXPECT_STREQ(lc.thousands_sep, ",");
    // Grouping sizes become bytes in the lconv record: 3 and 2 give "\x03\x02".
    EXPECT_STREQ(lc.grouping, "\x03\x02");
    EXPECT_STREQ(lc.mon_grouping, "\x03\xFF");
    EXPECT_STREQ(lc.int_curr_symbol, "USD ");
    EXPECT_EQ(lc.wc_currency_symbol[0], gl_wchar_t{'$'});
    EXPECT_EQ(lc.wc_currency_symbol[1], 0u);
    EXPECT_EQ(lc.int_frac_digits, 2);
    EXPECT_EQ(lc.p_cs_precedes, 1);
    EXPECT_EQ(lc.n_sign_posn, -1);
    EXPECT_EQ(loc->monetary->values[kNSignPosn], -1);
    EXPECT_EQ(loc->numeric->grouping.sizes[1], 2);
    // The lconv record points at its own copies, not at the category strings.
    EXPECT_NE(lc.decimal_point, loc->numeric->decimal_point.mb) << "the record holds copies";

    const TimeData &t = *loc->time;
    EXPECT_EQ(t.mon_count, 13);
    EXPECT_EQ(wide_of(t.mon[12]), U"Undecimber");
    EXPECT_EQ(t.alt_digit_count, 3);
    EXPECT_EQ(wide_of(t.alt_digits[2]), U"two");
    EXPECT_EQ(wide_of(t.era_formats[kEraDateFormat]), U"%EY%m/%d");
    EXPECT_STREQ(t.calendar_name, "gregorian");

    // Era records.
    ASSERT_EQ(loc->era_count, 3);
    // The first era string is the open-ended one, so its end fields stay unset and open_end is 1.
    const EraRecord &reiwa = loc->eras[0];
    EXPECT_EQ(reiwa.direction, 1);
    EXPECT_EQ(reiwa.offset, 2);
    EXPECT_EQ(reiwa.start_year, 2019);
    EXPECT_EQ(reiwa.start_month, 5);
    EXPECT_EQ(reiwa.start_day, 1);
    EXPECT_EQ(reiwa.open_end, 1);
    EXPECT_EQ(wide_z(reiwa.name), U"Reiwa");
    EXPECT_EQ(wide_z(reiwa.year_format), U"%EC%Ey");
    EXPECT_EQ(wide_z(reiwa.second_name), U"R");
    const EraRecord &heisei = loc->eras[1];
    EXPECT_EQ(heisei.open_end, 0);
    EXPECT_EQ(heisei.end_year, 2019);
    EXPECT_EQ(heisei.end_month, 4);
    EXPECT_EQ(heisei.end_day, 30);
    const EraRecord &bc = loc->eras[2];
    // "-*" as the end gives open_end -1 together with the backward direction.
    EXPECT_EQ(bc.direction, -1);
    EXPECT_EQ(bc.start_year, -1);
    EXPECT_EQ(bc.open_end, -1);
    EXPECT_EQ(wide_z(bc.second_name), U"") << "six fields: no second name";
}

TEST_F(LocaleTest, MultibyteStringsGetWideCopiesByCharacter) {
    Source s;
    make_multibyte(s);
    Locale loc;
    ASSERT_EQ(read_text(text_of(s), &loc), kGlOk);
    // kLocSingleByte must be clear and kLocCollThai set.
    EXPECT_EQ(loc->flags & (kLocSingleByte | kLocCollThai), kLocCollThai);
    // Each two-byte character becomes one wide value, lead then trail: A1 A2 gives 0xA1A2.
    EXPECT_EQ(wide_of(loc->time->mon[0]), (std::u32string{0xA1A2, 0xA1A3}));
    EXPECT_EQ(wide_of(loc->messages->strings[kYesStr]), std::u32string{0xA2A1});
    // ASCII strings widen byte by byte.
    EXPECT_EQ(wide_of(loc->time->mon[1]), U"February");
    EXPECT_EQ(loc->ctype->pairs[27].lower, 0xA2C1u);
    // No byte tables for a multibyte code set.
    EXPECT_EQ(loc->sb_class['a'], 0);
    EXPECT_EQ(loc->sb_upper['a'], 'a');

    // A string that is no text of the code set fails the initialisation.
    s.numeric.thousands_sep = s.str("\xA1");
    EXPECT_EQ(read_text(text_of(s)), kGlBadFile);
}

TEST_F(LocaleTest, EmptyStringIsWrittenAsZero) {
    Source s;
    s.numeric.thousands_sep = s.str("");
    s.numeric.grouping = LcGrouping{1, {3}};
    const std::string text = text_of(s);
    // Each string line is a byte count followed by the bytes in hex. An empty string is just "0",
    // and grouping is written as a count followed by the sizes.
    EXPECT_NE(text.find("### LC_NUMERIC\n1 2e\n0\n1 3\n1 2b\n1 2d\n### LC_MONETARY\n0\n"),
              std::string::npos)
        << text;
    Locale loc;
    ASSERT_EQ(read_text(text, &loc), kGlOk);
    const LcString &sep = loc->numeric->thousands_sep;
    EXPECT_EQ(sep.len_bytes, 0u);
    // After reading, an empty string still has four zero bytes behind mb and a zero wide
    // terminator.
    EXPECT_EQ(std::memcmp(sep.mb, "\0\0\0\0", 4), 0);
    EXPECT_EQ(sep.wc[0], 0u);
    EXPECT_STREQ(loc->conventions.thousands_sep, "");
}

TEST_F(LocaleTest, HeaderAndLayoutVariantsRead) {
    Source s;
    const std::string text = text_of(s);
    // Extra header lines counted by line 3, blank lines before the code-set
    // name, stray lines before markers, and no expansion line (4).
    std::string variant = replace(text, "HEADER_LINES=3\n", "HDR=5\nsource x\n# built\n\n  \n");
    // A stray line before a section marker is ignored.
    variant = replace(variant, "### LC_NUMERIC", "junk\n### LC_NUMERIC");
    const std::string expansion_line = "\n1\n### LC_COLLATE";
    // With the expansion line blank, the reader falls back to an expansion of 4.0.
    variant = replace(variant, expansion_line, "\n\n### LC_COLLATE");
    Locale loc;
    ASSERT_EQ(read_text(variant, &loc), kGlOk);
    EXPECT_EQ(loc->ctype_expansion, 4.0);
    EXPECT_STREQ(loc->names[2].codeset, "8859-1");

    // The writer's header lines.
    const char *lines[] = {"SOURCE=en_US", "CHARMAP=ISO-8859-1"};
    LcoDescription d = s.describe();
    d.header_lines = lines;
    d.header_line_count = 2;
    const std::string with_lines = text_of(d);
    const std::string header =
        "FILE_TYPE=locale_object\nCOMPILER_VERSION=11\nHEADER_LINES=5\nSOURCE=en_US\n"
        "CHARMAP=ISO-8859-1\n8859-1\n### LC_CTYPE\n";
    EXPECT_EQ(with_lines.substr(0, header.size()), header);
    ASSERT_EQ(read_text(with_lines), kGlOk);
}

TEST_F(LocaleTest, WriterRefusesWhatTheReaderWouldNotReadBack) {
    struct Case {
        const char *name;
        void (*spoil)(Source &);
    };
    const Case cases[] = {
        {"long code-set name", [](Source &s) { s.codeset = "a-code-set-name-of-20"; }},
        {"blank before the code-set name", [](Source &s) { s.codeset = " 8859-1"; }},
        {"class bit",
         [](Source &s) {
             s.classes = {{5, "x"}};
             s.ctype.classes = s.classes.data();
             s.ctype.class_count = 1;
         }},
        {"class name",
         [](Source &s) {
             s.classes = {{1, "two words"}};
             s.ctype.classes = s.classes.data();
             s.ctype.class_count = 1;
         }},
        {"case index", [](Source &s) { s.ctype.pair_count = 25; }},
        {"expansion", [](Source &s) { s.ctype.expansion = 0; }},
        {"grouping", [](Source &s) { s.numeric.grouping.count = 16; }},
        {"group size",
         [](Source &s) {
             s.numeric.grouping = LcGrouping{1, {200}};
         }},
        {"monetary integer", [](Source &s) { s.monetary.values[3] = 128; }},
        {"months", [](Source &s) { s.time.mon_count = 21; }},
        {"calendar", [](Source &s) { s.time.calendar = 4; }},
        {"row above highest", [](Source &s) { s.collate.highest_row = 100; }},
        {"expansion reference",
         [](Source &s) {
             s.weights.assign(256, kCollExpansionRef);
             s.collate.weights = s.weights.data();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Source s;
        c.spoil(s);
        CkTextOut out;
        EXPECT_EQ(write_lco(s.describe(), out), kGlBadArgument);
        // A refused write must leave the output empty, not half written.
        EXPECT_EQ(out.size(), 0u);
    }
}

// ---- Malformed files ----------------------------------------------------------------------

TEST_F(LocaleTest, MalformedFilesFailWithTheirCodes) {
    Source rich;
    make_rich(rich);
    const std::string text = text_of(rich);
    const std::string marker_ctype = "### LC_CTYPE\n";
    struct Case {
        const char *name;
        std::string text;
        int error;
    };
    // The first "\n26\n" in the rich text is taken as the case-pair count, which the cases below
    // replace.
    const std::size_t pairs_at = text.find("\n26\n");
    ASSERT_NE(pairs_at, std::string::npos);
    // Each case changes one token of the rich text. "0 6 2 1 1 7" is the collation header, which
    // holds weight flag 0, highest row 6, two passes and max weight 7. "2 0006 00000063" is the
    // element's length, row and first character. "4000 4000" is row 4's pair of expansion
    // references.
    const Case cases[] = {
        {"empty", "", GL_LC_E_BADLCO},
        {"file type", replace(text, "locale_object", "codeset_object"), GL_LC_E_BADLCO},
        {"compiler version 10", replace(text, "COMPILER_VERSION=11", "COMPILER_VERSION=10"),
         GL_LC_E_VERSION},
        {"header count below 3", replace(text, "HEADER_LINES=3", "HEADER_LINES=2"), GL_LC_E_BADLCO},
        {"header count missing", replace(text, "HEADER_LINES=3", "HEADER_LINES="), GL_LC_E_BADLCO},
        {"header skips everything", replace(text, "HEADER_LINES=3", "HEADER_LINES=99999"),
         GL_LC_E_BADLCO},
        {"key length 5", replace(text, marker_ctype + "1 1 0", marker_ctype + "5 1 0"),
         GL_LC_E_KEYLEN},
        {"class bit 5", replace(text, "0 full_width", "5 full_width"), GL_LC_E_BADLCO},
        {"class name too long", replace(text, "0 full_width", "0 " + std::string(128, 'n')),
         GL_LC_E_BADLCO},
        {"absurd class count", replace(text, "\n2\n0 full_width", "\n65\n0 full_width"),
         GL_LC_E_BADLCO},
        {"absurd pair count", text.substr(0, pairs_at) + "\n99999999\n" + text.substr(pairs_at + 4),
         GL_LC_E_BADLCO},
        {"pair count below case indexes",
         text.substr(0, pairs_at) + "\n25\n" + text.substr(pairs_at + 4), GL_LC_E_BADLCO},
        {"broken hex in a pair", replace(text, "00000041 00000061", "00000041 0000006g"),
         GL_LC_E_BADLCO},
        {"bad expansion", replace(text, "\n1.5\n", "\n1.5x\n"), GL_LC_E_BADLCO},
        {"negative expansion", replace(text, "\n1.5\n", "\n-2\n"), GL_LC_E_BADLCO},
        {"collation mode", replace(text, "as_specified", "as_written"), GL_LC_E_BADLCO},
        {"absurd highest row", replace(text, "0 6 2 1 1 7", "0 65536 2 1 1 7"), GL_LC_E_BADLCO},
        {"absurd passes", replace(text, "0 6 2 1 1 7", "0 6 17 1 1 7"), GL_LC_E_BADLCO},
        {"rows beyond the highest", replace(text, "0 6 2 1 1 7", "0 5 2 1 1 7"), GL_LC_E_BADLCO},
        {"element length 0", replace(text, "2 0006 00000063", "0 0006 00000063"), GL_LC_E_BADLCO},
        {"element row", replace(text, "2 0006 00000063", "2 0007 00000063"), GL_LC_E_BADLCO},
        {"expansion reference", replace(text, "4000 4000", "4001 4000"), GL_LC_E_BADLCO},
        {"grouping of 16", replace(text, "2 3 2\n", "16 3 2\n"), GL_LC_E_GROUPING},
        {"group size 256", replace(text, "2 3 2\n", "2 3 256\n"), GL_LC_E_BADLCO},
        {"broken hex in a string", replace(text, "1 2e\n", "1 2x\n"), GL_LC_E_BADLCO},
        {"string without blank", replace(text, "1 2e\n", "1\n2e\n"), GL_LC_E_BADLCO},
        {"absurd string length", replace(text, "1 2e\n", "99999999 2e\n"), GL_LC_E_BADLCO},
        {"monetary integer 256", replace(text, "2 2 1 0 1 0 1 255", "2 2 1 0 1 0 1 256"),
         GL_LC_E_BADLCO},
        {"unknown calendar", replace(text, "gregorian\n", "julian\n"), GL_LC_E_CALENDAR},
        {"month count 21", replace(text, "\n13\n", "\n21\n"), GL_LC_E_BADLCO},
        {"malformed era", replace(text, "2b3a323a", "2b3a783a"), GL_LC_E_BADLCO},
        {"marker missing", replace(text, "### LC_MESSAGES", "### LC_MESSAGE"), GL_LC_E_BADLCO},
        {"marker out of order",
         replace(replace(text, "### LC_NUMERIC", "### LC_XXX"), "### LC_MONETARY",
                 "### LC_NUMERIC"),
         GL_LC_E_BADLCO},
    };
    // The snapshot includes the tables the Source built, so only allocations by the reader are
    // checked.
    const long live = g_live;  // the source's tables
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_text(c.text), c.error);
        EXPECT_EQ(g_live, live);
    }

    // Through the C interface: the handle is left on the null locale, which
    // carries the code.
    install_.dir.write("lcdir/default.lco", cases[2].text);
    gl_locale *loc = nullptr;
    EXPECT_EQ(gl_createlocale2_4(&loc, (dir() + "/lcdir/").c_str()), -1);
    EXPECT_EQ(loc, gl_get_null_locale());
    EXPECT_EQ(gl_errno(loc), GL_LC_E_VERSION);
}

// Case and row indexes are bounded in every slot a lookup can reach: the
// default, each root slot, and the items of keys of every length.
TEST_F(LocaleTest, ItemLimitsCoverKeysOfEveryLength) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, int>> keys;
        int default_item;
        // The lowest limit is the largest item any lookup can reach in the case. The table must be
        // within it and must not be within the limit minus one.
        unsigned lowest_limit;  // the smallest limit the table is within
    };
    // Each case places its largest item somewhere else: a root slot, a two-byte key, a three-byte
    // key or the default item.
    const Case cases[] = {
        {"root", {{"a", 3}, {"\xa1\xa1", 1}}, 0, 3},
        {"two-byte key", {{"a", 1}, {"\xa1\xa1", 1}, {"\xa1\xfe", 6}}, 0, 6},
        {"three-byte key", {{"a", 1}, {"\x8f\xa1\xa1", 9}, {"\x8f\xa1\xa2", 2}}, 0, 9},
        {"default", {{"a", 1}, {"\xa1\xa1", 2}}, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table t = make_table(3, 1, c.keys, c.default_item);
        EXPECT_TRUE(table_items_within(*t, c.lowest_limit));
        EXPECT_FALSE(table_items_within(*t, c.lowest_limit - 1));
    }
}

TEST_F(LocaleTest, EveryTruncationFailsCleanly) {
    Source s;
    make_rich(s);
    // The compressed form is used, and every prefix short of the whole text is read.
    const std::string text = text_of(s, true);
    const long live = g_live;
    // Cut inside line 2, the version is wrong; inside the calendar line, the
    // calendar is unknown.
    const std::size_t version_end = text.find("\nHEADER_LINES");
    // Adding 12 skips the "### LC_TIME\n" marker. The next 9 characters are "gregorian", so cuts
    // inside it leave a calendar name the reader does not know.
    const std::size_t calendar = text.find("### LC_TIME\n") + 12;
    for (std::size_t n = 0; n + 1 < text.size(); ++n) {
        const std::string cut = text.substr(0, n);
        const GlError e = read_text(cut);
        ASSERT_TRUE(e == kGlBadFile || (e == kLcWrongVersion && n <= version_end) ||
                    (e == kLcUnknownCalendar && n > calendar && n < calendar + 9))
            << n << " " << e;
        // Every failed read must have freed all it allocated.
        ASSERT_EQ(g_live, live) << n;
    }
    // The last newline is not needed.
    EXPECT_EQ(read_text(text.substr(0, text.size() - 1)), kGlOk);
}

// The budget rises from 0 until the read succeeds. Each failure on the way must be kGlNoMemory and
// must leave g_live at the snapshot. The second variant uses multibyte data in the compressed
// form.
TEST_F(LocaleTest, AllocationFailuresFailCleanly) {
    for (int variant = 0; variant < 2; ++variant) {
        Source s;
        variant == 0 ? make_rich(s) : make_multibyte(s);
        const std::string text = text_of(s, variant == 1);
        const long live = g_live;
        for (long budget = 0;; ++budget) {
            // The cap stops the loop if no budget ever lets the read succeed.
            ASSERT_LT(budget, 1000) << "never succeeds";
            g_budget = budget;
            gl_locale *loc = nullptr;
            CkTextIn in(text.data(), text.size());
            GlError e = create_locale(&loc);
            // If create_locale itself fails, no object is read into or destroyed.
            if (e == kGlOk) {
                e = read_locale_text(*loc, in, "x.lco");
                destroy_locale(loc);
            }
            g_budget = -1;
            ASSERT_EQ(g_live, live) << budget;
            if (e == kGlOk) break;
            ASSERT_EQ(e, kGlNoMemory) << budget;
        }
    }
}

// ---- Loading -----------------------------------------------------------------------------

class LoadingTest : public LocaleTest {
  protected:
    // Five files are installed: en_us/0333.lco (rich, 8859-1), de_de/0333.lco (German months, code
    // set "819"), fr_fr/04e4.lco (cp1252), default.lco (first month "Native") and numeric.lco with
    // only its numeric section.
    void SetUp() override {
        LocaleTest::SetUp();
        Source en;
        make_rich(en);
        install("en_us/0333.lco", text_of(en));
        Source de;
        make_german(de);
        de.codeset = "819";
        install("de_de/0333.lco", text_of(de));
        Source cp;
        cp.codeset = "cp1252";
        cp.time.mon[0] = cp.str("Janvier");
        install("fr_fr/04e4.lco", text_of(cp));
        Source def;
        def.time.mon[0] = def.str("Native");
        install("default.lco", text_of(def));
        Source numeric_only;
        numeric_only.with[0] = numeric_only.with[1] = numeric_only.with[3] = numeric_only.with[4] =
            numeric_only.with[5] = false;
        install("numeric.lco", text_of(numeric_only));
    }

    // Each fresh object starts with all categories null and is released through gl_lc_unload.
    Locale fresh() {
        gl_locale *loc = nullptr;
        EXPECT_EQ(gl_create_null_locale_4(&loc), 0);
        return Locale(loc);
    }
};

std::string month(const gl_locale *loc, int i = 0) {
    return bytes_of(loc->time->mon[i]);
}

TEST_F(LoadingTest, DefaultClientLocaleLoadsWithOnlyTarnwickdirSet) {
    gl_locale *raw = nullptr;
    // The locale name is resolved through the generated registry to en_us/0333.lco. A return of 0
    // means success.
    ASSERT_EQ(gl_lc_load(&raw, "en_US.819", nullptr, nullptr), 0);
    Locale loc(raw);
    EXPECT_EQ(names_of(raw), all_names("en_us/0333.lco"));
    EXPECT_EQ(month(raw, 12), "Undecimber");
    EXPECT_EQ(raw->error, 0);
    EXPECT_STREQ(raw->conventions.currency_symbol, "$");
    // Other spellings of the same locale.
    gl_locale *again = nullptr;
    // Case differences and the 8859-1 spelling of the code set resolve to the same file.
    ASSERT_EQ(gl_lc_load(&again, "EN_us.8859-1", nullptr, nullptr), 0);
    gl_lc_unload(again);
}

TEST_F(LoadingTest, CategoriesComeFromTheEnvironment) {
    // GL_ALL unset: GL_COLLATE names collation, GL_LANG the rest.
    install_.env.set("GL_COLLATE", "de_de/0333.lco");
    install_.env.set("GL_LANG", "en_us/0333.lco");
    Locale loc = fresh();
    // An empty specifier takes each category from the environment.
    char *names = gl_setlocale_4(loc.get(), GL_LC_ALL, "");
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names,
                 "GL_CTYPE = en_us/0333.lco ; GL_COLLATE = de_de/0333.lco ; "
                 "GL_NUMERIC = en_us/0333.lco ; GL_MONETARY = en_us/0333.lco ; "
                 "GL_TIME = en_us/0333.lco ; GL_MESSAGES = en_us/0333.lco ; ");
    gl_destroystring(names);
    // Row 0 weighing 257 is the German file's reversed code order.
    EXPECT_EQ(coll_weight(*loc->collate, 0, 0), 257) << "the German collation";
    EXPECT_EQ(month(loc.get()), "January");

    // GL_ALL wins over both.
    install_.env.set("GL_ALL", "de_de/0333.lco");
    // Asking for one category returns just its file name, not the list form.
    ASSERT_NE(names = gl_setlocale_4(loc.get(), GL_LC_TIME, ""), nullptr);
    EXPECT_STREQ(names, "de_de/0333.lco");
    gl_destroystring(names);
    EXPECT_EQ(month(loc.get()), "Januar");

    // Nothing set: default.lco; "native" also reads default.lco.
    for (const char *name : {"GL_ALL", "GL_LANG", "GL_COLLATE"}) install_.env.unset(name);
    Locale other = fresh();
    EXPECT_EQ(names_of(other.get()), all_names(""));
    ASSERT_NE(names = gl_setlocale_4(other.get(), GL_LC_ALL, ""), nullptr);
    gl_destroystring(names);
    EXPECT_EQ(names_of(other.get()), all_names("default.lco"));
    EXPECT_EQ(month(other.get()), "Native");
    // "native" also reads default.lco, but the name reported stays "native".
    install_.env.set("GL_TIME", "native");
    ASSERT_NE(names = gl_setlocale_4(loc.get(), GL_LC_TIME, ""), nullptr);
    EXPECT_STREQ(names, "native");
    gl_destroystring(names);
    EXPECT_EQ(month(loc.get()), "Native");
}

TEST_F(LoadingTest, CategoryListLoadsEachCategoryFromItsFile) {
    const std::string list =
        "GL_CTYPE = en_us/0333.lco ; GL_COLLATE = de_de/0333.lco ; GL_NUMERIC = en_us/0333.lco ; "
        "GL_MONETARY = en_us/0333.lco ; GL_TIME = de_de/0333.lco ; "
        "GL_MESSAGES = en_us/0333.lco ; ";
    Locale loc = fresh();
    char *names = gl_setlocale_4(loc.get(), GL_LC_ALL, list.c_str());
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(std::string(names), list);
    gl_destroystring(names);
    EXPECT_EQ(month(loc.get()), "Januar");
    EXPECT_STREQ(loc->conventions.decimal_point, ".");
    // The en file is 8859-1 and the de file is "819", and mixing them raises no code-set error.
    EXPECT_EQ(loc->error, 0) << "819 and 8859-1 are one code set";

    // The same through a long specifier.
    gl_locale *raw = nullptr;
    // Locale names in a long specifier are resolved one by one. de_DE.8859-1 finds the same file
    // as de_DE.819.
    ASSERT_EQ(gl_lc_load(&raw,
                         "GL_CTYPE = en_US.819 ; GL_COLLATE = de_DE.819 ; GL_NUMERIC = de_DE.819 ; "
                         "GL_MONETARY = en_US.819 ; GL_TIME = de_DE.8859-1 ; "
                         "GL_MESSAGES = en_US.819 ; ",
                         nullptr, nullptr),
              0);
    Locale loaded(raw);
    EXPECT_EQ(names_of(raw, GL_LC_NUMERIC), "de_de/0333.lco");
    EXPECT_STREQ(raw->conventions.decimal_point, ",");
    EXPECT_STREQ(raw->conventions.currency_symbol, "$");
    EXPECT_EQ(month(raw), "Januar");
}

// Categories that name one file are read from it in one pass; a file whose
// sections are out of order still loads each category from its own section,
// and a bad section stops the load there as it would category by category.
TEST_F(LoadingTest, CategoriesOfOneFileLoadInAnySectionOrder) {
    Source de;
    make_german(de);
    de.codeset = "819";
    const std::string text = text_of(de);
    const std::size_t numeric = text.find("### LC_NUMERIC\n");
    const std::size_t monetary = text.find("### LC_MONETARY\n");
    ASSERT_NE(numeric, std::string::npos);
    ASSERT_NE(monetary, std::string::npos);
    // NUMERIC moved after MESSAGES, at the end of the file.
    install("de_de/moved.lco", text.substr(0, numeric) + text.substr(monetary) +
                                   text.substr(numeric, monetary - numeric));
    // A MONETARY section that does not read.
    install("de_de/badmon.lco", text.substr(0, monetary) + "### LC_MONETARY\nzz\n" +
                                    text.substr(text.find("### LC_TIME\n")));

    Locale in_order = fresh();
    char *names = gl_setlocale_4(in_order.get(), GL_LC_ALL, "de_de/0333.lco");
    ASSERT_NE(names, nullptr);
    gl_destroystring(names);
    Locale moved = fresh();
    ASSERT_NE(names = gl_setlocale_4(moved.get(), GL_LC_ALL, "de_de/moved.lco"), nullptr);
    gl_destroystring(names);
    EXPECT_EQ(moved->error, 0);
    EXPECT_EQ(names_of(moved.get()), all_names("de_de/moved.lco"));
    EXPECT_STREQ(moved->conventions.decimal_point, in_order->conventions.decimal_point);
    EXPECT_STREQ(moved->conventions.decimal_point, ",");
    EXPECT_EQ(month(moved.get()), "Januar");
    for (int c = kLcCtype; c <= kLcMessages; ++c) {
        // Every category records the code set of the file it came from.
        EXPECT_STREQ(moved->names[category_slot(c)].codeset, "819") << c;
    }

    Locale bad = fresh();
    EXPECT_EQ(gl_setlocale_4(bad.get(), GL_LC_ALL, "de_de/badmon.lco"), nullptr);
    EXPECT_EQ(bad->error, GL_LC_E_BADLCO);
    // The load stops at MONETARY. NUMERIC, read before it, keeps its data and file name, while
    // MONETARY and everything after stays null.
    EXPECT_FALSE(is_null_category(*bad, kLcNumeric)) << "categories before stay";
    EXPECT_STREQ(bad->names[category_slot(kLcNumeric)].file, "de_de/badmon.lco");
    for (int c = kLcMonetary; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*bad, c)) << c;
}

TEST_F(LoadingTest, CodeSetOfEveryCategoryMustMatchCtype) {
    Locale loc = fresh();
    const char *list = "GL_CTYPE = en_us/0333.lco ; GL_COLLATE = fr_fr/04e4.lco ; ";
    // The collate file's code set differs from CTYPE's, so the list fails with GL_LC_E_CODESET.
    EXPECT_EQ(gl_setlocale_4(loc.get(), GL_LC_ALL, list), nullptr);
    EXPECT_EQ(loc->error, GL_LC_E_CODESET);
    EXPECT_FALSE(is_null_category(*loc, kLcCtype)) << "categories before stay";
    EXPECT_TRUE(is_null_category(*loc, kLcCollate));
    // The failed category's name entry stays empty.
    EXPECT_STREQ(loc->names[1].file, "");

    // Replacing CTYPE by another code set succeeds but reports the mix.
    Locale mixed = fresh();
    char *names = gl_setlocale_4(mixed.get(), GL_LC_ALL, "en_us/0333.lco");
    ASSERT_NE(names, nullptr);
    gl_destroystring(names);
    // Replacing CTYPE with a cp1252 file succeeds, but the other categories still hold 8859-1
    // data, so the error is set to GL_LC_E_MIXED.
    ASSERT_NE(names = gl_setlocale_4(mixed.get(), GL_LC_CTYPE, "fr_fr/04e4.lco"), nullptr);
    gl_destroystring(names);
    EXPECT_EQ(mixed->error, GL_LC_E_MIXED);
    EXPECT_STREQ(mixed->names[0].codeset, "cp1252");
}

TEST_F(LoadingTest, LoadFailures) {
    Locale loc = fresh();
    struct Case {
        int category;
        std::string spec;
        int error;
    };
    // Categories 0 and 8 are out of range, and a 312-character specifier is refused as an
    // argument. Shorter unknown names fail only when no file is found.
    const Case cases[] = {
        {0, "en_us/0333.lco", GL_LC_E_BADARG},
        {8, "en_us/0333.lco", GL_LC_E_BADARG},
        {GL_LC_TIME, std::string(312, 'x'), GL_LC_E_BADARG},
        {GL_LC_TIME, std::string(33, 'x'), GL_LC_E_NOFILE},
        {GL_LC_TIME, "GL_TIME " + std::string(33, 'x'), GL_LC_E_NOFILE},
        {GL_LC_TIME, "xx_yy/0333.lco", GL_LC_E_NOFILE},
        // Without CTYPE the strings cannot be initialised.
        {GL_LC_NUMERIC, "numeric.lco", GL_LC_E_NEEDCTYPE},
        // The file has no TIME section.
        {GL_LC_TIME, "numeric.lco", GL_LC_E_BADLCO},
        // A list without the category: the whole text is taken as a file name.
        {GL_LC_ALL, "GL_CTYPE = en_us/0333.lco ; ", GL_LC_E_NOFILE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec.substr(0, 40) + " " + std::to_string(c.category));
        // Errors stay on the object, so each case starts from 0.
        loc->error = 0;
        EXPECT_EQ(gl_setlocale_4(loc.get(), c.category, c.spec.c_str()), nullptr);
        EXPECT_EQ(loc->error, c.error);
    }
    // None of the failed loads left a category behind.
    for (int c = kLcCollate; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*loc, c));

    // With CTYPE present a numeric-only file loads its category.
    char *names = gl_setlocale_4(loc.get(), GL_LC_CTYPE, "en_us/0333.lco");
    ASSERT_NE(names, nullptr);
    gl_destroystring(names);
    ASSERT_NE(names = gl_setlocale_4(loc.get(), GL_LC_NUMERIC, "numeric.lco"), nullptr);
    gl_destroystring(names);
    EXPECT_STREQ(loc->conventions.decimal_point, ".");
    // A failed reload leaves the category null.
    EXPECT_EQ(gl_setlocale_4(loc.get(), GL_LC_NUMERIC, "missing.lco"), nullptr);
    EXPECT_TRUE(is_null_category(*loc, kLcNumeric));
    EXPECT_STREQ(loc->conventions.decimal_point, "");

    // Failed creations leave the handle on the null locale.
    gl_locale *raw = nullptr;
    // On failure the handle is set to the null locale, and the error is read from it.
    EXPECT_EQ(gl_lc_load(&raw, "xx_YY.819", nullptr, nullptr), -1);
    EXPECT_EQ(raw, gl_get_null_locale());
    EXPECT_EQ(raw->error, GL_LC_E_NOFILE);
    // A 117-character directory is reported as a missing file, both through gl_lc_load and through
    // gl_createlocale2_4.
    EXPECT_EQ(gl_lc_load(&raw, "en_US.819", nullptr, std::string(117, 'd').c_str()), -1);
    EXPECT_EQ(raw->error, GL_LC_E_NOFILE);
    EXPECT_EQ(gl_createlocale2_4(&raw, std::string(117, 'd').c_str()), -1);
    EXPECT_EQ(raw->error, GL_LC_E_NOFILE);
}

TEST_F(LoadingTest, WholeLocaleAndDirectories) {
    gl_locale *raw = nullptr;
    // gl_createlocale_4 reads default.lco from the installation for every category.
    ASSERT_EQ(gl_createlocale_4(&raw), 0);
    EXPECT_EQ(names_of(raw), all_names("default.lco"));
    EXPECT_EQ(month(raw), "Native");
    gl_lc_unload(raw);

    // A caller's directory: the prefix and "default.lco" are joined as they
    // are; gl_lc_load puts "/" between the directory and each file.
    const std::string lc = dir() + "/inst/gls/lc11";
    ASSERT_EQ(gl_createlocale2_4(&raw, (lc + "/").c_str()), 0);
    EXPECT_EQ(month(raw), "Native");
    gl_lc_unload(raw);
    // Without the trailing slash the joined path names no file, so creation fails.
    EXPECT_EQ(gl_createlocale2_4(&raw, lc.c_str()), -1) << "no separator is added";
    ASSERT_EQ(gl_lc_load(&raw, "de_DE.819", nullptr, lc.c_str()), 0);
    EXPECT_EQ(month(raw), "Januar");
    gl_lc_unload(raw);
    // With TARNWICKDIR moved away, only a load given an explicit directory still finds the file.
    install_.env.set("TARNWICKDIR", dir() + "/elsewhere");
    ASSERT_EQ(gl_lc_load(&raw, "de_de/0333.lco", nullptr, lc.c_str()), 0);
    gl_lc_unload(raw);
    EXPECT_EQ(gl_lc_load(&raw, "de_de/0333.lco", nullptr, nullptr), -1);
}

// ---- Copying and freeing ----------------------------------------------------------------

TEST_F(LoadingTest, CopyingRules) {
    gl_locale *raw = nullptr;
    ASSERT_EQ(gl_lc_load(&raw, "en_US.819", nullptr, nullptr), 0);
    Locale source(raw);
    Locale partial = fresh();
    char *names = gl_setlocale_4(partial.get(), GL_LC_CTYPE, "de_de/0333.lco");
    ASSERT_NE(names, nullptr);
    gl_destroystring(names);

    struct Case {
        gl_locale *target;
        gl_locale *source;
        int category;
        int error;
    };
    Locale empty = fresh();
    // partial holds only CTYPE, so it cannot supply TIME or all categories. The null locale
    // supplies nothing. A target already holding CTYPE refuses it, and category 9 is out of range.
    const Case cases[] = {
        {empty.get(), partial.get(), GL_LC_TIME, GL_LC_E_COPYSOURCE},
        {empty.get(), partial.get(), GL_LC_ALL, GL_LC_E_COPYSOURCE},
        {empty.get(), gl_get_null_locale(), GL_LC_CTYPE, GL_LC_E_COPYSOURCE},
        {partial.get(), source.get(), GL_LC_CTYPE, GL_LC_E_COPYTARGET},
        {partial.get(), source.get(), GL_LC_ALL, GL_LC_E_COPYTARGET},
        {empty.get(), source.get(), 9, GL_LC_E_BADARG},
    };
    for (const Case &c : cases) {
        c.target->error = 0;
        EXPECT_EQ(gl_copy_cat(c.target, c.source, c.category), -1) << c.error;
        EXPECT_EQ(c.target->error, c.error);
    }
    // A failed copy must leave the target unchanged.
    EXPECT_TRUE(is_null_category(*empty, kLcCtype)) << "nothing copied on failure";

    // One category into a target that lacks only that one.
    ASSERT_EQ(gl_copy_cat(partial.get(), source.get(), GL_LC_TIME), 0);
    // The category data is shared by pointer, while the era table is built separately for each
    // object.
    EXPECT_EQ(partial->time, source->time);
    EXPECT_EQ(partial->era_count, 3);
    EXPECT_NE(partial->eras, source->eras) << "each object has its own era table";
    EXPECT_EQ(names_of(partial.get(), GL_LC_TIME), "en_us/0333.lco");
    // From the default locale.
    ASSERT_EQ(gl_copy_cat(partial.get(), gl_get_default_locale(), GL_LC_MESSAGES), 0);
    EXPECT_EQ(names_of(partial.get(), GL_LC_MESSAGES), "builtin");
}

TEST_F(LoadingTest, SharedDataLivesUntilItsLastHolderGoes) {
    // Both release orders are tried. Whichever holder goes last must free the shared categories,
    // returning g_live to the start of the test.
    for (bool source_first : {false, true}) {
        SCOPED_TRACE(source_first);
        gl_locale *source = nullptr;
        ASSERT_EQ(gl_lc_load(&source, "en_US.819", nullptr, nullptr), 0);
        gl_locale *copy = nullptr;
        ASSERT_EQ(gl_create_null_locale_4(&copy), 0);
        ASSERT_EQ(gl_copy_cat(copy, source, GL_LC_ALL), 0);
        EXPECT_EQ(copy->ctype, source->ctype);
        EXPECT_EQ(copy->collate, source->collate);
        EXPECT_EQ(copy->flags, source->flags);
        EXPECT_EQ(copy->sb_upper['a'], 'A');
        // The shared categories are the same pointers, but each object has its own conventions
        // strings.
        EXPECT_NE(copy->conventions.currency_symbol, source->conventions.currency_symbol);
        EXPECT_STREQ(copy->conventions.currency_symbol, "$");
        EXPECT_EQ(names_of(copy), names_of(source));
        if (source_first) {
            gl_lc_unload(source);
            EXPECT_EQ(month(copy, 12), "Undecimber") << "still readable";
            EXPECT_EQ(coll_weight(*copy->collate, 1, 6), 4);
            gl_free_nonshared_loc(copy);
        } else {
            gl_free_nonshared_loc(copy);
            EXPECT_EQ(month(source, 12), "Undecimber");
            gl_lc_unload(source);
        }
        EXPECT_EQ(g_live, live_at_start_);
    }
}

TEST_F(LoadingTest, FreedCategoriesBecomeNullAndCanBeCopiedInto) {
    gl_locale *raw = nullptr;
    ASSERT_EQ(gl_lc_load(&raw, "en_US.819", nullptr, nullptr), 0);
    Locale loc(raw);
    // Freeing a category nulls it and resets its conventions to the null locale's values,
    // including frac_digits -1.
    ASSERT_EQ(gl_free_category(raw, GL_LC_MONETARY), 0);
    EXPECT_TRUE(is_null_category(*raw, kLcMonetary));
    EXPECT_STREQ(raw->conventions.currency_symbol, "");
    EXPECT_EQ(raw->conventions.frac_digits, -1);
    EXPECT_EQ(names_of(raw, GL_LC_MONETARY), "");
    // Nulling CTYPE clears kLocSingleByte and resets the byte tables to identity.
    ASSERT_EQ(gl_make_null_category(raw, GL_LC_CTYPE), 0);
    EXPECT_EQ(raw->flags & kLocSingleByte, 0u);
    EXPECT_EQ(raw->sb_upper['a'], 'a');
    EXPECT_EQ(gl_free_category(raw, 0), -1);
    EXPECT_EQ(raw->error, GL_LC_E_BADARG);
    // A null category can be filled again by copying from the default locale.
    ASSERT_EQ(gl_copy_cat(raw, gl_get_default_locale(), GL_LC_CTYPE), 0);
    EXPECT_EQ(raw->sb_upper['a'], 'A');
    ASSERT_EQ(gl_make_null_category(raw, GL_LC_ALL), 0);
    for (int c = kLcCtype; c <= kLcMessages; ++c) EXPECT_TRUE(is_null_category(*raw, c));
    ASSERT_EQ(gl_copy_cat(raw, gl_get_default_locale(), GL_LC_ALL), 0);
    EXPECT_EQ(month(raw), "January");
}

// ---- The log ------------------------------------------------------------------------------

TEST_F(LoadingTest, FailuresAndFreeingAreLogged) {
    // The log is turned on through the environment. The working directory is changed because
    // gls.log is read from the scratch directory afterwards.
    install_.env.set("GLSLOG", "on");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(install_.dir.path());
    Locale loc = fresh();
    // Without CTYPE the numeric strings cannot be set up, which writes a failure to the log.
    EXPECT_EQ(gl_setlocale_4(loc.get(), GL_LC_NUMERIC, "numeric.lco"), nullptr);
    Source bad;
    // The default text's fifth MONETARY line becomes 16. That line is the grouping count, so the
    // load fails with GL_LC_E_GROUPING.
    install("badmon.lco", replace(text_of(bad), "### LC_MONETARY\n0\n0\n0\n0\n0\n",
                                  "### LC_MONETARY\n0\n0\n0\n0\n16\n"));
    char *names = gl_setlocale_4(loc.get(), GL_LC_CTYPE, "en_us/0333.lco");
    ASSERT_NE(names, nullptr);
    gl_destroystring(names);
    EXPECT_EQ(gl_setlocale_4(loc.get(), GL_LC_MONETARY, "badmon.lco"), nullptr);
    EXPECT_EQ(loc->error, GL_LC_E_GROUPING);
    // The pointer is released from the guard and kept, so its address can be matched against the
    // "freeing locale" log line.
    gl_locale *raw = loc.release();
    gl_lc_unload(raw);
    // The working directory is restored before the log is read, so later tests run where they
    // started.
    std::filesystem::current_path(old);

    std::ifstream in(install_.dir.path() / "gls.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("\nFailed to initialize numeric information\n"), std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("\nFailed to read monetary information\n"), std::string::npos);
    char freeing[64];
    // The expected line is built from the freed object's address in hex.
    std::snprintf(freeing, sizeof freeing, "\nfreeing locale 0x%lx\n",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(raw)));
    EXPECT_NE(log.str().find(freeing), std::string::npos);
}

}  // namespace
