// Collation: the pass procedure (directions, ignored characters, the code
// rule, expansions, elements, characters without rows), sort keys and their
// agreement with the comparison, the single-byte variants and their choice,
// the Thai mode, code order, and errors.
//
// Fixtures are small locales written by the library's writer (CTYPE and
// COLLATE in one file) and loaded from a scratch directory:
//   letters  single-byte; a..z and A..Z. Pass 1: the letter (case folded);
//            pass 2: lower before upper. '-' is ignored in every pass.
//   Variants of it add a backward pass, expansions, elements, rows shared
//   under the code rule, or leave characters out of the row table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "gls/coll.h"
#include "gls/lco_write.h"
#include "gls/locale.h"
#include "support/fixture.h"
#include "tarnwick/gls_coll.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_mb.h"

namespace {

using namespace tarnwick::gls;

struct TableFree {
    void operator()(CkTable *t) const { free_cktable(t); }
};
struct LocaleFree {
    void operator()(gl_locale_t *l) const { gl_lc_unload(l); }
};
using TablePtr = std::unique_ptr<CkTable, TableFree>;

gl_wchar_t value_of(const std::string &key) {
    gl_wchar_t v = 0;
    for (unsigned char c : key) v = v << 8 | c;
    return v;
}

std::vector<gl_wchar_t> wide(const std::string &s, int char_bytes = 1) {
    std::vector<gl_wchar_t> w;
    for (std::size_t i = 0; i + char_bytes <= s.size(); i += static_cast<std::size_t>(char_bytes)) {
        w.push_back(value_of(s.substr(i, static_cast<std::size_t>(char_bytes))));
    }
    w.push_back(0);
    return w;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

// A locale under construction: characters (CTYPE), rows and weights
// (COLLATE). Rows not given a character stay unused; characters without a
// row take the row table's default (row 0) unless left out of it.
class CollFixture {
  public:
    CollFixture(int longest = 1, int shortest = 1) : longest_(longest), shortest_(shortest) {}

    void character(const std::string &key) { chars_.push_back(key); }
    void row(const std::string &key, std::uint16_t r) {
        if (std::find(chars_.begin(), chars_.end(), key) == chars_.end()) chars_.push_back(key);
        rows_[key] = r;
    }
    // Weights of a row, one per pass.
    void weights(std::uint16_t r, std::vector<std::uint16_t> w) {
        if (weights_.size() <= r) weights_.resize(r + 1u);
        weights_[r] = std::move(w);
    }
    void passes(std::vector<std::uint16_t> flags) { pass_flags_ = std::move(flags); }
    void element(std::uint16_t r, const std::string &chars) {
        element_chars_.push_back(wide(chars));
        element_chars_.back().pop_back();
        element_rows_.push_back(r);
    }
    // An element of characters given by value (multibyte ones included).
    void element(std::uint16_t r, std::vector<gl_wchar_t> chars) {
        element_chars_.push_back(std::move(chars));
        element_rows_.push_back(r);
    }
    std::uint16_t expansion(const std::string &chars) {
        expansion_chars_.push_back(wide(chars));
        expansion_chars_.back().pop_back();
        return static_cast<std::uint16_t>(kCollExpansionRef | (expansion_chars_.size() - 1));
    }
    void max_weight(int w) { max_weight_ = w; }
    void thai() { thai_ = true; }

    // The letters fixture: rows 2.. for a..z, each pass-1 weight shared by
    // both cases, pass 2 lower (2) before upper (3); '-' row 1 ignored.
    void letters(std::vector<std::uint16_t> flags = {kCollPassForward, kCollPassForward}) {
        passes(flags);
        weights(0, {0x3FFF, 0x3FFF});
        row("-", 1);
        weights(1, {1, 1});
        for (int i = 0; i < 26; ++i) {
            const auto r = static_cast<std::uint16_t>(2 + 2 * i);
            row(std::string(1, static_cast<char>('a' + i)), r);
            row(std::string(1, static_cast<char>('A' + i)), static_cast<std::uint16_t>(r + 1));
            weights(r, {static_cast<std::uint16_t>(10 + i), 2});
            weights(static_cast<std::uint16_t>(r + 1), {static_cast<std::uint16_t>(10 + i), 3});
        }
        max_weight(100);
    }

    gl_locale_t *load() {
        CkTable *t = nullptr;
        EXPECT_EQ(create_cktable(2, longest_, shortest_, 0, nullptr, &t), kGlOk);
        TablePtr chars(t);
        EXPECT_EQ(create_cktable(2, longest_, shortest_, 0, nullptr, &t), kGlOk);
        TablePtr cases(t);
        EXPECT_EQ(create_cktable(2, longest_, shortest_, 0, nullptr, &t), kGlOk);
        TablePtr rows(t);
        unsigned char item[2];
        for (const std::string &c : chars_) {
            set_item_u16(item, GL_CT_PRINT);
            EXPECT_EQ(insert_key(*chars, reinterpret_cast<const unsigned char *>(c.data()),
                                 c.size(), item),
                      kGlOk);
            auto it = rows_.find(c);
            if (it == rows_.end()) continue;
            set_item_u16(item, it->second);
            EXPECT_EQ(insert_key(*rows, reinterpret_cast<const unsigned char *>(c.data()), c.size(),
                                 item),
                      kGlOk);
        }
        CtypeData ct = *default_locale()->ctype;
        ct.chars = chars.get();
        ct.case_table = cases.get();
        ct.pair_count = 0;
        ct.class_count = 0;
        ct.classes = nullptr;

        CollateData co{};
        std::vector<std::uint16_t> flat;
        std::vector<CollElement> elements;
        std::vector<CollSequence> expansions;
        if (thai_) {
            co.mode = kCollThai;
        } else {
            co.mode = kCollTable;
            co.rows = rows.get();
            co.weight_flag = 1;
            co.highest_row = static_cast<int>(weights_.size()) - 1;
            co.pass_count = static_cast<int>(pass_flags_.size());
            co.pass_flags = pass_flags_.data();
            for (std::size_t p = 0; p < pass_flags_.size(); ++p) {
                for (const auto &w : weights_) flat.push_back(p < w.size() ? w[p] : 0);
            }
            co.weights = flat.data();
            for (std::size_t i = 0; i < element_rows_.size(); ++i) {
                elements.push_back({element_rows_[i],
                                    {static_cast<int>(element_chars_[i].size()),
                                     element_chars_[i].data()}});
            }
            for (const auto &e : expansion_chars_) {
                expansions.push_back({static_cast<int>(e.size()), e.data()});
            }
            co.element_count = static_cast<int>(elements.size());
            co.elements = elements.data();
            co.expansion_count = static_cast<int>(expansions.size());
            co.expansions = expansions.data();
            co.max_weight = max_weight_;
        }
        LcoDescription desc{};
        desc.codeset = "test";
        desc.ctype = &ct;
        desc.collate = &co;
        const std::string name = "coll" + std::to_string(++files_) + ".lco";
        std::FILE *f = std::fopen((dir_.path() / name).c_str(), "wb");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(write_lco(desc, f), kGlOk);
        std::fclose(f);
        gl_locale_t *loc = nullptr;
        EXPECT_EQ(create_locale(&loc), kGlOk);
        const std::string dir = dir_.path().string() + "/";
        EXPECT_EQ(load_category(*loc, kLcCtype, name.c_str(), dir.c_str()), kGlOk);
        EXPECT_EQ(load_category(*loc, kLcCollate, name.c_str(), dir.c_str()), kGlOk);
        EXPECT_EQ(refresh_locale(*loc), kGlOk);
        loc_.reset(loc);
        return loc;
    }

  private:
    int longest_;
    int shortest_;
    std::vector<std::string> chars_;
    std::map<std::string, std::uint16_t> rows_;
    std::vector<std::vector<std::uint16_t>> weights_;
    std::vector<std::uint16_t> pass_flags_;
    std::vector<std::vector<gl_wchar_t>> element_chars_;
    std::vector<std::uint16_t> element_rows_;
    std::vector<std::vector<gl_wchar_t>> expansion_chars_;
    int max_weight_ = 2;
    bool thai_ = false;
    int files_ = 0;
    tarnwick::test::TempDir dir_;
    std::unique_ptr<gl_locale_t, LocaleFree> loc_;
};

std::string key_of(gl_locale_t *loc, const std::string &s) {
    std::vector<unsigned char> buf(8);
    int n = gl_full_mbsxfrm(loc, buf.data(), s.c_str(), static_cast<int>(buf.size()));
    if (n >= static_cast<int>(buf.size())) {
        buf.resize(static_cast<std::size_t>(n) + 1);
        n = gl_full_mbsxfrm(loc, buf.data(), s.c_str(), static_cast<int>(buf.size()));
    }
    EXPECT_GE(n, 0) << s;
    return std::string(reinterpret_cast<const char *>(buf.data()), n < 0 ? 0 : static_cast<std::size_t>(n));
}

// Every comparison entry and the keys agree on the order of a and b in a
// single-byte locale; that order is returned.
int order_everywhere(gl_locale_t *loc, const std::string &a, const std::string &b) {
    const int mb = sign(_gl_im_mbscoll(loc, a.c_str(), b.c_str()));
    EXPECT_EQ(gl_errno(loc), 0);
    const auto wa = wide(a);
    const auto wb = wide(b);
    EXPECT_EQ(sign(gl_full_wcscoll(loc, wa.data(), wb.data())), mb) << a << " / " << b;
    EXPECT_EQ(sign(_zdx_gl_full_wcscoll(loc, wa.data(), static_cast<int>(a.size()), wb.data(),
                                        static_cast<int>(b.size()))),
              mb);
    EXPECT_EQ(sign(_zdx_gl_im_mbfscoll(loc, a.data(), static_cast<int>(a.size()), b.data(),
                                       static_cast<int>(b.size()))),
              mb);
    for (auto fn : {_gl_is_mbscoll_back, _gl_is_mbscoll_exp, _gl_is_mbscoll_elem,
                    _gl_is_mbscoll_exp_elem}) {
        EXPECT_EQ(sign(fn(loc, a.c_str(), b.c_str())), mb) << a << " / " << b;
    }
    const coll::CompareFn chosen = coll::chosen_compare(*loc);
    EXPECT_EQ(sign(chosen(loc, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size()))),
              mb);
    const std::string ka = key_of(loc, a);
    const std::string kb = key_of(loc, b);
    EXPECT_EQ(sign(ka.compare(kb)), mb) << "keys of " << a << " / " << b;
    EXPECT_EQ(gl_errno(loc), 0);
    return mb;
}

struct OrderCase {
    const char *a;
    const char *b;
    int expected;
};

void expect_orders(gl_locale_t *loc, std::initializer_list<OrderCase> cases) {
    for (const OrderCase &c : cases) {
        EXPECT_EQ(order_everywhere(loc, c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(order_everywhere(loc, c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(Collation, PassesDecideInTurnAndIgnoredCharactersDoNotCount) {
    CollFixture fx;
    fx.letters();
    gl_locale_t *loc = fx.load();
    expect_orders(loc, {
                           {"abc", "abd", -1},
                           {"abc", "ABD", -1},   // pass 1 decides before case
                           {"abc", "Abc", -1},   // then pass 2: lower first
                           {"aBc", "Abc", -1},   // the first difference in pass 2
                           {"ab", "abc", -1},    // out of weights first
                           {"", "a", -1},
                           {"a-b", "ab", 0},     // ignored in every pass
                           {"-", "", 0},
                           {"--a", "a-", 0},
                           {"zebra", "Zebra", -1},
                       });
}

TEST(Collation, BackwardPassOrdersByTheLastDifference) {
    CollFixture fx;
    fx.letters({kCollPassForward, 0});
    gl_locale_t *loc = fx.load();
    // Tie in pass 1; pass 2 differs at positions 0 and 2 (or 0 and 1):
    // read backwards, the later position decides.
    expect_orders(loc, {
                           {"Aba", "abA", -1},
                           {"aBc", "Abc", 1},
                           {"abc", "abd", -1},
                       });
    EXPECT_EQ(coll::chosen_compare(*loc), &_zdx_gl_is_mbfscoll_back);
}

TEST(Collation, SharedWeightWithCodeRuleOrdersByCode) {
    CollFixture fx;
    fx.passes({kCollPassForward});
    fx.weights(0, {0x3FFF});
    // x, y and z share one weight under the code rule; w stands alone below.
    fx.row("z", 1);
    fx.row("x", 2);
    fx.row("y", 3);
    fx.row("w", 4);
    fx.row("v", 5);
    fx.weights(5, {6});
    fx.weights(1, {kCollByCode | 5});
    fx.weights(2, {kCollByCode | 5});
    fx.weights(3, {kCollByCode | 5});
    fx.weights(4, {4});
    fx.max_weight(6);
    gl_locale_t *loc = fx.load();
    expect_orders(loc, {{"x", "y", -1}, {"y", "z", -1}, {"w", "x", -1}, {"zx", "zy", -1},
                        {"xz", "yx", -1}, {"x", "x", 0},
                        {"z", "v", -1}, {"zz", "vx", -1}});
}

TEST(Collation, ExpansionsAndElements) {
    CollFixture fx;
    fx.letters();
    // '&' expands to "ae" in pass 1 and sorts after it in pass 2 (its own
    // weight there); "ch" is one element between c and d.
    const std::uint16_t ae = fx.expansion("ae");
    fx.row("&", 60);
    fx.weights(60, {ae, 4});
    fx.element(61, "ch");
    fx.weights(61, {static_cast<std::uint16_t>(10 + 2), 4});  // primary of c ...
    fx.max_weight(100);
    gl_locale_t *loc = fx.load();
    EXPECT_EQ(coll::chosen_compare(*loc), &_zdx_gl_is_mbfscoll_exp_elem);
    expect_orders(loc, {
                           {"&", "ae", 1},      // equal in pass 1, then 4 against 2
                           {"&", "af", -1},
                           {"&b", "aeb", 1},
                           {"ad", "&", -1},
                           {"c", "ch", -1},      // ch is c with a later pass 2
                           {"ch", "ci", -1},
                           {"cha", "chb", -1},
                       });
}

TEST(Collation, ElementsTakeTheFirstListedMatch) {
    CollFixture fx;
    fx.letters();
    // "ch" sorts after every letter; "chh" comes later in the list and so
    // never matches where "ch" does.
    fx.element(60, "ch");
    fx.element(61, "chh");
    fx.weights(60, {50, 2});
    fx.weights(61, {5, 2});
    fx.max_weight(100);
    gl_locale_t *loc = fx.load();
    EXPECT_EQ(coll::chosen_compare(*loc), &_zdx_gl_is_mbfscoll_elem);
    expect_orders(loc, {
                           {"cz", "ch", -1},
                           {"ch", "d", 1},
                           {"chh", "ch", 1},  // ch, then h
                           {"chh", "a", 1},
                           {"c", "b", 1},
                       });
}

TEST(Collation, VariantChoiceFollowsTheFeatures) {
    struct Case {
        bool backward;
        bool expansions;
        bool elements;
        coll::CompareFn expected;
    };
    const Case cases[] = {
        {false, false, false, &_zdx_gl_is_mbfscoll_back},
        {true, false, false, &_zdx_gl_is_mbfscoll_back},
        {false, true, false, &_zdx_gl_is_mbfscoll_exp},
        {false, false, true, &_zdx_gl_is_mbfscoll_elem},
        {false, true, true, &_zdx_gl_is_mbfscoll_exp_elem},
        {true, true, false, &_zdx_gl_im_mbfscoll},
        {true, false, true, &_zdx_gl_im_mbfscoll},
        {true, true, true, &_zdx_gl_im_mbfscoll},
    };
    for (const Case &c : cases) {
        CollFixture fx;
        fx.letters(c.backward ? std::vector<std::uint16_t>{kCollPassForward, 0}
                              : std::vector<std::uint16_t>{kCollPassForward, kCollPassForward});
        if (c.expansions) {
            fx.row("&", 60);
            fx.weights(60, {fx.expansion("ae"), 4});
        }
        if (c.elements) {
            fx.element(61, "ch");
            fx.weights(61, {50, 2});
        }
        fx.weights(62, {0, 0});
        fx.max_weight(100);
        gl_locale_t *loc = fx.load();
        EXPECT_EQ(coll::chosen_compare(*loc), c.expected)
            << c.backward << c.expansions << c.elements;
        // Whatever the choice, every entry gives the general results.
        expect_orders(loc, {{"&c", "aec", 1}, {"cha", "chb", -1},
                            {"Abc", "abC", c.backward ? -1 : 1}});
    }
}

TEST(Collation, LongStringsGoPastTheLocalBuffers) {
    for (const bool backward : {false, true}) {
        CollFixture fx;
        fx.letters({kCollPassForward, static_cast<std::uint16_t>(backward ? 0 : kCollPassForward)});
        gl_locale_t *loc = fx.load();
        const std::string base(700, 'q');
        expect_orders(loc, {{(base + "a").c_str(), (base + "b").c_str(), -1},
                            {(base + "a").c_str(), (base + "A").c_str(), -1},
                            {(base + "-").c_str(), base.c_str(), 0}});
    }
}

TEST(Collation, KeysAreWeightsInKeyDigits) {
    CollFixture fx;
    fx.letters();
    gl_locale_t *loc = fx.load();
    // Maximum weight 100: one digit, the weight itself (w - 2 + 2); passes
    // separated by 1; a final 0 not counted.
    unsigned char key[16];
    std::memset(key, 0xEE, sizeof key);
    ASSERT_EQ(gl_full_mbsxfrm(loc, key, "aB", sizeof key), 5);
    const unsigned char expected[] = {10, 11, 1, 2, 3, 0, 0xEE};
    EXPECT_EQ(std::memcmp(key, expected, sizeof expected), 0);

    // Too small a buffer: the whole length, nothing past size.
    std::memset(key, 0xEE, sizeof key);
    EXPECT_EQ(gl_full_mbsxfrm(loc, key, "abc", 3), 7);
    EXPECT_EQ(key[2], 12);
    EXPECT_EQ(key[3], 0xEE);
    EXPECT_EQ(gl_full_mbsxfrm(loc, nullptr, "abc", 0), 7);
    const auto w = wide("abc");
    EXPECT_EQ(gl_wcsxfrm(loc, key, w.data(), 7), 7);  // exactly the key: no room for the 0
    EXPECT_EQ(key[7], 0xEE);
    EXPECT_EQ(gl_errno(loc), 0);

    // The code rule adds the code in two digits (largest code 0xFF), and a
    // maximum weight of 300 takes two digits.
    CollFixture big;
    big.passes({kCollPassForward});
    big.weights(0, {0x3FFF});
    big.row("x", 1);
    big.row("y", 2);
    big.weights(1, {kCollByCode | 5});
    big.weights(2, {300});
    big.max_weight(300);
    gl_locale_t *b = big.load();
    std::memset(key, 0xEE, sizeof key);
    ASSERT_EQ(gl_full_mbsxfrm(b, key, "xy", sizeof key), 6);
    // 5 - 2 = 3 -> (0, 3); 'x' 120 -> (0, 120); 298 = 1 * 254 + 44.
    const unsigned char expected2[] = {2, 5, 2, 122, 3, 46, 0};
    EXPECT_EQ(std::memcmp(key, expected2, sizeof expected2), 0);
    // Characters of up to four bytes: codes in five digits, and weights of
    // two digits on both sides of 254.
    CollFixture wide_codes(4, 1);
    wide_codes.passes({kCollPassForward});
    wide_codes.weights(0, {0x3FFF});
    wide_codes.row("x", 1);
    wide_codes.row("y", 2);
    wide_codes.row("\xF0\x90\x80\x80", 3);
    wide_codes.weights(1, {kCollByCode | 5});
    wide_codes.weights(2, {300});
    wide_codes.weights(3, {kCollByCode | 260});
    // Codes of two digits and the first of three.
    const std::pair<const char *, std::uint16_t> two_digit_codes[] = {
        {"\xC3\xA9", 4}, {"\xFC\x03", 5}, {"\xFC\x04", 6}};
    for (const auto &[c, r] : two_digit_codes) {
        wide_codes.row(c, r);
        wide_codes.weights(r, {kCollByCode | 7});
    }
    wide_codes.max_weight(300);
    gl_locale_t *w4 = wide_codes.load();
    unsigned char key4[24];
    ASSERT_EQ(gl_full_mbsxfrm(w4, key4, "xy\xF0\x90\x80\x80", sizeof key4), 16);
    // 298 = 1 * 254 + 44, 258 = 1 * 254 + 4; 0xF0908080 in digits 0, 246,
    // 74, 39, 86.
    const unsigned char expected4[] = {2, 5, 2, 2, 2, 2, 122, 3, 46, 3, 6, 2, 248, 76, 41, 88, 0};
    EXPECT_EQ(std::memcmp(key4, expected4, sizeof expected4), 0);
    // 0xC3A9 = 197 * 254 + 51, 0xFC03 = 253 * 254 + 253, 0xFC04 = 254 * 254.
    ASSERT_EQ(gl_full_mbsxfrm(w4, key4, "\xC3\xA9\xFC\x03\xFC\x04", sizeof key4), 21);
    const unsigned char expected5[] = {2, 7, 2, 2, 2, 199, 53,  2, 7, 2, 2, 2, 255,
                                       255, 2, 7, 2, 2, 3, 2,  2, 0};
    EXPECT_EQ(std::memcmp(key4, expected5, sizeof expected5), 0);
    EXPECT_EQ(coll::key_digits(253), 1);
    EXPECT_EQ(coll::key_digits(254), 2);
    EXPECT_EQ(coll::key_digits(64516), 3);
    EXPECT_EQ(coll::key_digits(16387064), 4);
    EXPECT_EQ(coll::key_digits(4162314256ull), 5);
}

// UTF-8-like multibyte locale: ASCII letters a..c, é (C3 A9) between a and
// b, and C3 BF a character without a row.
class MultibyteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fx_.passes({kCollPassForward, kCollPassForward});
        fx_.weights(0, {0x3FFF, 2});
        fx_.row("a", 1);
        fx_.row("\xC3\xA9", 2);
        fx_.row("b", 3);
        fx_.row("c", 4);
        fx_.row("z", 5);
        fx_.weights(1, {10, 2});
        fx_.weights(2, {10, 3});
        fx_.weights(3, {11, 2});
        fx_.weights(4, {12, 2});
        fx_.weights(5, {13, 2});
        fx_.character("\xC3\xBF");
        fx_.max_weight(13);
        loc_ = fx_.load();
    }
    CollFixture fx_{2, 1};
    gl_locale_t *loc_ = nullptr;
};

TEST_F(MultibyteTest, ComparesAndKeysAgree) {
    const std::vector<std::string> words = {"a", "\xC3\xA9", "ab", "\xC3\xA9" "b", "ba", "c",
                                            "a\xC3\xA9", "\xC3\xA9" "a", "", "cab"};
    for (const std::string &x : words) {
        for (const std::string &y : words) {
            const int c = sign(_gl_im_mbscoll(loc_, x.c_str(), y.c_str()));
            const std::string kx = key_of(loc_, x);
            const std::string ky = key_of(loc_, y);
            EXPECT_EQ(sign(kx.compare(ky)), c) << x << " / " << y;
            const int wlen_x = _zdx_gl_im_mbfstowcfs(loc_, nullptr, x.c_str(), -1, 100);
            std::vector<gl_wchar_t> wx(static_cast<std::size_t>(wlen_x) + 1);
            _zdx_gl_im_mbfstowcfs(loc_, wx.data(), x.c_str(), -1, wlen_x + 1);
            const int wlen_y = _zdx_gl_im_mbfstowcfs(loc_, nullptr, y.c_str(), -1, 100);
            std::vector<gl_wchar_t> wy(static_cast<std::size_t>(wlen_y) + 1);
            _zdx_gl_im_mbfstowcfs(loc_, wy.data(), y.c_str(), -1, wlen_y + 1);
            EXPECT_EQ(sign(gl_full_wcscoll(loc_, wx.data(), wy.data())), c);
        }
    }
    EXPECT_LT(_gl_im_mbscoll(loc_, "a", "\xC3\xA9"), 0);
    EXPECT_LT(_gl_im_mbscoll(loc_, "\xC3\xA9", "ab"), 0);
    EXPECT_EQ(gl_errno(loc_), 0);
    EXPECT_EQ(coll::chosen_compare(*loc_), &_zdx_gl_im_mbfscoll);
}

TEST_F(MultibyteTest, CharacterWithoutRowEndsTheReading) {
    EXPECT_EQ(_gl_im_mbscoll(loc_, "a\xC3\xBFz", "a"), 0);
    EXPECT_EQ(_gl_im_mbscoll(loc_, "a\xC3\xBF" "b", "a\xC3\xBF" "c"), 0);  // in a common start
    EXPECT_EQ(_zdx_gl_im_mbfscoll(loc_, "ab\xC3\xBF" "b", 5, "ab\xC3\xBF" "c", 5), 0);
    EXPECT_LT(_gl_im_mbscoll(loc_, "a\xC3\xBF" "c", "ab"), 0);
    const gl_wchar_t w[] = {'a', 0xC3BF, 'z', 0};
    const gl_wchar_t v[] = {'a', 0};
    EXPECT_EQ(gl_full_wcscoll(loc_, w, v), 0);
    EXPECT_EQ(key_of(loc_, "a\xC3\xBFz"), key_of(loc_, "a"));
    EXPECT_EQ(gl_errno(loc_), 0);
}

TEST_F(MultibyteTest, BytesThatAreNoCharacterAreErrorOne) {
    struct Case {
        const char *a;
        int alen;
        const char *b;
        int blen;
    };
    // Bad bytes early, late (after the strings already differ), and a
    // character cut by a counted length.
    const Case cases[] = {{"\xFF", -1, "a", -1},     {"a", -1, "b\xC3", -1},
                          {"ab\xFF", -1, "ab\xFF", -1}, {"\xC3\xA9\xFFz", -1, "\xC3\xA9\xFFy", -1},
                          {"ab\xFF", -1, "c", -1},   {"a\xC3\xA9", 2, "a", 1},
                          {"b", 1, "a\x80", 2}};
    for (const Case &c : cases) {
        loc_->error = 0;
        EXPECT_EQ(_zdx_gl_im_mbfscoll(loc_, c.a, c.alen, c.b, c.blen), 0) << c.a;
        EXPECT_EQ(gl_errno(loc_), GL_CO_E_BADCHAR) << c.a;
        loc_->error = 0;
        EXPECT_EQ(_zdx_gl_mbscmp(loc_, c.a, c.alen, c.b, c.blen), 0) << c.a;
        EXPECT_EQ(gl_errno(loc_), GL_CO_E_BADCHAR) << c.a;
    }
    loc_->error = 0;
    unsigned char key[8];
    EXPECT_EQ(gl_full_mbsxfrm(loc_, key, "a\xFF", sizeof key), -1);
    EXPECT_EQ(gl_errno(loc_), GL_CO_E_BADCHAR);
}

// UTF-8-like locale where every byte below 0x80 is a character (so rests are
// checked eight bytes at a time), with an element that starts with an ASCII
// letter ("l" and a middle dot C2 B7) and one that starts with a character
// of two bytes (D0 98 and CC 86); both sort after every letter. With
// ascii_rows every byte from 1 to 0x7F has a row (so common starts are read
// eight bytes at a time), ordered by value after the letters; C4 80 is a
// character without a row. With one_char_element "k" is also an element of
// its own, sorting after every letter.
void elements_multibyte(CollFixture &fx, bool ascii_rows = false, bool one_char_element = false) {
    fx.letters();
    for (int b = 0; b < 0x80; ++b) fx.character(std::string(1, static_cast<char>(b)));
    fx.row("\xC2\xB7", 60);  // middle dot: below every letter
    fx.weights(60, {5, 2});
    fx.row("\xC3\xA9", 61);  // e acute: e, then later in pass 2
    fx.weights(61, {10 + 4, 4});
    fx.row("\xD0\x98", 62);
    fx.weights(62, {42, 2});
    fx.row("\xCC\x86", 63);
    fx.weights(63, {6, 2});
    fx.element(64, std::vector<gl_wchar_t>{'l', 0xC2B7});
    fx.weights(64, {40, 2});
    fx.element(65, std::vector<gl_wchar_t>{0xD098, 0xCC86});
    fx.weights(65, {43, 2});
    fx.character("\xC4\x80");
    if (one_char_element) {
        fx.element(66, "k");
        fx.weights(66, {45, 2});
    }
    if (ascii_rows) {
        for (int b = 1; b < 0x80; ++b) {
            const std::string c(1, static_cast<char>(b));
            if (std::isalpha(b) || b == '-') continue;
            fx.row(c, static_cast<std::uint16_t>(100 + b));
            fx.weights(static_cast<std::uint16_t>(100 + b), {static_cast<std::uint16_t>(100 + b), 2});
        }
    }
    fx.max_weight(300);
}

class ElementsMultibyteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        elements_multibyte(fx_);
        loc_ = fx_.load();
    }
    // Wide values of a multibyte string, terminated.
    std::vector<gl_wchar_t> wide_of(const std::string &s) {
        const int n = _zdx_gl_im_mbfstowcfs(loc_, nullptr, s.c_str(), -1, 100);
        std::vector<gl_wchar_t> w(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, 0);
        _zdx_gl_im_mbfstowcfs(loc_, w.data(), s.c_str(), -1, n + 1);
        return w;
    }
    CollFixture fx_{2, 1};
    gl_locale_t *loc_ = nullptr;
};

TEST_F(ElementsMultibyteTest, ElementsCountWhereverTheStringsDiffer) {
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    const Case cases[] = {
        // A common start that ends inside an element of a: x, l-dot, a
        // against x, l, b (cut at "xl", the rests would give the dot < b).
        {"xl\xC2\xB7" "a", "xlb", 1},
        {"l\xC2\xB7", "lz", 1},
        {"al\xC2\xB7" "b", "al\xC2\xB7" "a", 1},
        {"\xD0\x98\xCC\x86" "a", "\xD0\x98" "b", 1},
        {"\xD0\x98\xCC\x86", "\xD0\x98\xCC\x86", 0},
        {"abc\xC3\xA9", "abce", 1},  // tie in pass 1, pass 2 decides
        {"abcdefghijklmnopq", "abcdefghijklmnopr", -1},
        {"abcdefghijkl\xC3\xA9mnop", "abcdefghijklemnoq", -1},
    };
    for (const Case &c : cases) {
        for (int flip = 0; flip < 2; ++flip) {
            const std::string &a = flip == 0 ? c.a : c.b;
            const std::string &b = flip == 0 ? c.b : c.a;
            const int expected = flip == 0 ? c.expected : -c.expected;
            EXPECT_EQ(sign(_gl_im_mbscoll(loc_, a.c_str(), b.c_str())), expected) << a << " / " << b;
            EXPECT_EQ(sign(_zdx_gl_im_mbfscoll(loc_, a.data(), static_cast<int>(a.size()),
                                               b.data(), static_cast<int>(b.size()))),
                      expected)
                << a << " / " << b;
            EXPECT_EQ(sign(key_of(loc_, a).compare(key_of(loc_, b))), expected) << a << " / " << b;
            const std::vector<gl_wchar_t> wa = wide_of(a);
            const std::vector<gl_wchar_t> wb = wide_of(b);
            EXPECT_EQ(sign(gl_full_wcscoll(loc_, wa.data(), wb.data())), expected) << a << " / " << b;
        }
    }
    EXPECT_EQ(gl_errno(loc_), 0);
}

TEST_F(ElementsMultibyteTest, BadBytesAnywhereInTheRestAreErrorOne) {
    struct Case {
        const char *a;
        int alen;
        const char *b;
        int blen;
    };
    // Each pair is decided by its first characters; the bad byte lies in
    // a word of eight ASCII bytes, in the bytes after the last whole word,
    // or after a good character of two bytes.
    const Case cases[] = {
        {"b", -1, "aaaaaaaaaaaaaa\xFF" "aaaaaaaa", -1},
        {"b", -1, "aaaaaaaaa\xFF", -1},
        {"b", -1, "aaaaaaaaa\xC3\xA9" "aaaaaaaaaaa\xC3", -1},
        {"aaaaa\x80", -1, "b", -1},
        {"b", 1, "aaaaaaaa\xC3\xA9", 9},
        {"b", 1, "aaaaaaaa\xD0", 9},
    };
    for (const Case &c : cases) {
        loc_->error = 0;
        EXPECT_EQ(_zdx_gl_im_mbfscoll(loc_, c.a, c.alen, c.b, c.blen), 0) << c.a << " / " << c.b;
        EXPECT_EQ(gl_errno(loc_), GL_CO_E_BADCHAR) << c.a << " / " << c.b;
    }
    // The same rests without the bad bytes are fine; a zero byte inside a
    // counted string is a character (here one without a row, so the reading
    // ends there).
    loc_->error = 0;
    EXPECT_GT(_gl_im_mbscoll(loc_, "b", "aaaaaaaaa\xC3\xA9" "aaaaaaaaaaa"), 0);
    EXPECT_EQ(_zdx_gl_im_mbfscoll(loc_, "a\0b", 3, "a\0c", 3), 0);
    EXPECT_LT(_zdx_gl_im_mbfscoll(loc_, "b\0aaaaaaaaaa", 12, "c\0", 2), 0);
    EXPECT_EQ(gl_errno(loc_), 0);
}

TEST_F(ElementsMultibyteTest, RestsOfEveryLengthAreCheckedToTheirLastByte) {
    // Decided by the first characters ("b" against "a"); the rest of a
    // holds one bad byte, or a good two-byte character, at every position
    // of rests of up to 20 bytes: the words read near the end overlap bytes
    // already checked, which must neither hide a bad byte nor be read again
    // as one.
    for (std::size_t n = 1; n <= 20; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            for (const bool bad : {true, false}) {
                std::string rest(n, 'a');
                if (bad) {
                    rest[at] = '\xFF';
                } else {
                    rest.replace(at, 1, "\xC3\xA9");
                }
                const std::string a = "a" + rest;
                const int want_error = bad ? GL_CO_E_BADCHAR : 0;
                const int want = bad ? 0 : -1;
                loc_->error = 0;
                EXPECT_EQ(sign(_gl_im_mbscoll(loc_, a.c_str(), "b")), want) << n << " " << at;
                EXPECT_EQ(gl_errno(loc_), want_error) << n << " " << at;
                loc_->error = 0;
                EXPECT_EQ(sign(_zdx_gl_im_mbfscoll(loc_, "b", 1, a.data(),
                                                   static_cast<int>(a.size()))),
                          -want)
                    << n << " " << at;
                EXPECT_EQ(gl_errno(loc_), want_error) << n << " " << at;
            }
        }
    }
}

TEST(Collation, ArgumentErrors) {
    CollFixture fx;
    fx.letters();
    gl_locale_t *loc = fx.load();
    const gl_wchar_t w[] = {'a', 0};
    auto check = [&](int result, int error) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(gl_errno(loc), error);
        loc->error = 0;
    };
    check(gl_full_wcscoll(loc, nullptr, w), GL_CO_E_NULLSTR);
    check(_zdx_gl_full_wcscoll(loc, w, 1, nullptr, 1), GL_CO_E_NULLSTR);
    check(_zdx_gl_full_wcscoll(loc, w, -1, w, 1), GL_CO_E_MIXED);
    check(_zdx_gl_full_wcscoll(loc, w, -2, w, -2), GL_CO_E_BADLEN);
    check(_gl_im_mbscoll(loc, "a", nullptr), GL_CO_E_NULLSTR);
    check(_zdx_gl_im_mbfscoll(loc, "a", 1, "a", -1), GL_CO_E_MIXED);
    check(_zdx_gl_is_mbfscoll_back(loc, "a", -1, "b", 1), GL_CO_E_MIXED);
    check(_gl_is_mbscoll_exp_elem(loc, nullptr, "b"), GL_CO_E_NULLSTR);
    check(_zdx_gl_thaismoncoll(loc, "a", 1, "a", -1), GL_CO_E_MIXED);
    check(gl_wcscmp(loc, w, nullptr), GL_CO_E_NULLSTR);
    check(_zdx_gl_wcfscmp(loc, w, 1, w, -1), GL_CO_E_MIXED);
    check(gl_wcsncmp(loc, w, w, -1), GL_CO_E_BADINDEX);
    check(gl_full_mbsncmp(loc, "a", "b", -3), GL_CO_E_BADINDEX);
    check(_zdx_gl_mbscmp(loc, nullptr, 1, "a", 1), GL_CO_E_NULLSTR);
    unsigned char key[4];
    EXPECT_EQ(gl_wcsxfrm(loc, key, nullptr, 4), -1);
    check(0, GL_CO_E_NULLSTR);
    EXPECT_EQ(gl_full_mbsxfrm(loc, nullptr, "a", 4), -1);
    check(0, GL_CO_E_NULLSTR);
    EXPECT_EQ(gl_full_mbsxfrm(loc, key, "a", -1), -1);
    check(0, GL_CO_E_BADLEN);
    // A null locale is the default locale: bytes in code order.
    EXPECT_LT(_gl_im_mbscoll(nullptr, "B", "a"), 0);
    EXPECT_EQ(_gl_im_mbscoll(nullptr, "abc", "abc"), 0);
}

TEST(Collation, CodeOrderComparesCharacterValues) {
    // Shift-JIS-like: 0xB1 is one byte, 0x81 0x40 two, so by value 0xB1
    // comes first although its byte is larger.
    CollFixture fx(2, 1);
    fx.character("a");
    fx.character("b");
    fx.character("\xB1");
    fx.character("\x81\x40");
    fx.letters();
    gl_locale_t *loc = fx.load();
    EXPECT_LT(gl_full_mbscmp(loc, "\xB1", "\x81\x40"), 0);
    EXPECT_GT(gl_full_mbscmp(loc, "a\x81\x40", "a\xB1"), 0);
    EXPECT_EQ(gl_full_mbscmp(loc, "ab", "ab"), 0);
    EXPECT_LT(gl_full_mbscmp(loc, "a", "ab"), 0);
    EXPECT_EQ(gl_full_mbsncmp(loc, "a\x81\x40" "a", "a\x81\x40" "b", 2), 0);
    EXPECT_LT(gl_full_mbsncmp(loc, "a\x81\x40" "a", "a\x81\x40" "b", 3), 0);
    EXPECT_EQ(gl_full_mbsncmp(loc, "a", "b", 0), 0);
    EXPECT_EQ(_zdx_gl_mbscmp(loc, "abX", 2, "abY", 2), 0);
    EXPECT_LT(_zdx_gl_mbscmp(loc, "ab", 1, "ab", 2), 0);
    const gl_wchar_t a[] = {'a', 0x8140, 0};
    const gl_wchar_t b[] = {'a', 0xB1, 0};
    EXPECT_GT(gl_wcscmp(loc, a, b), 0);
    EXPECT_EQ(gl_wcsncmp(loc, a, b, 1), 0);
    EXPECT_GT(_zdx_gl_wcfscmp(loc, a, 2, b, 2), 0);
    EXPECT_EQ(_zdx_gl_wcfscmp(loc, a, 1, b, 1), 0);
    EXPECT_EQ(gl_errno(loc), 0);
}

TEST(Collation, ThaiMode) {
    CollFixture fx;
    for (int c = 1; c < 256; ++c) fx.character(std::string(1, static_cast<char>(c)));
    fx.thai();
    gl_locale_t *loc = fx.load();
    EXPECT_EQ(coll::chosen_compare(*loc), &_zdx_gl_thaismoncoll);
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"\xE0\xA1", "\xA2", -1},          // vowel and ko kai against kho khai
        {"\xE0\xA2", "\xA1", 1},
        {"\xA1\xE0\xA2", "\xA1\xA2", 1},   // same consonant after the vowel: vowel later
        {"\xA1\xE8", "\xA1", 1},           // a mark only in a
        {"\xA1\xE8", "\xA1\xE9", -1},      // first mark difference
        {"\xA1\xE8\xA2", "\xA1\xA3", -1},  // the mark waits: the base letters decide
        {"\xA1\xA2", "\xA1\xA2  ", 0},     // trailing blanks: the remembered result
        {"\xA1\xE8", "\xA1  ", 1},
        {"\xA1\xA2", "\xA1\xA2\xA3", -1},
        {"abc", "abd", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(_gl_thaismocoll(loc, c.a, c.b)), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(sign(_gl_im_mbscoll(loc, c.a, c.b)), c.expected);
        const std::string a(c.a);
        const std::string b(c.b);
        EXPECT_EQ(sign(_zdx_gl_thaismoncoll(loc, a.data(), static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size()))),
                  c.expected);
        EXPECT_EQ(sign(gl_full_wcscoll(loc, wide(a).data(), wide(b).data())), c.expected);
    }
    // Counted strings are not read past their length.
    EXPECT_EQ(_zdx_gl_thaismoncoll(loc, "\xA1\xA2", 1, "\xA1\xA3", 1), 0);

    // Keys: the primary part (a leading vowel after its consonant, mapped
    // letters), 0, then (position, mapped mark) pairs.
    unsigned char key[16];
    std::memset(key, 0xEE, sizeof key);
    ASSERT_EQ(_gl_thaismoxfrm(loc, key, "\xE0\xA1\xE8", sizeof key), 5);
    const unsigned char expected[] = {0xA1, 0xE0, 0, 3, 0x8F, 0};
    EXPECT_EQ(std::memcmp(key, expected, sizeof expected), 0);
    ASSERT_EQ(gl_full_mbsxfrm(loc, key, "\xD1\xD3", sizeof key), 3);
    const unsigned char mapped[] = {0x80, 0x81, 0, 0};
    EXPECT_EQ(std::memcmp(key, mapped, sizeof mapped), 0);
    EXPECT_EQ(_gl_thaismoxfrm(loc, key, "\xE0\xA1\xE8", 2), 5);
    const gl_wchar_t bad[] = {0x1234, 0};
    EXPECT_EQ(gl_wcsxfrm(loc, key, bad, sizeof key), -1);
    EXPECT_EQ(gl_errno(loc), GL_CO_E_BADCHAR);
}

// The shipped locales: keys order exactly as the comparison, on words with
// accents, case, punctuation and expanding letters.
TEST(Collation, ShippedLocalesKeysAgreeWithComparison) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    const char *latin1[] = {"a", "A", "\xE1", "\xC4", "\xE4", "ae", "\xE6", "af", "ss", "\xDF",
                            "st", "co-op", "coop", "co op", "r\xE9sum\xE9", "resume", "Resume",
                            "c\xF4te", "cot\xE9", "10", "9", "\xF1", "n", "o", "Zo\xEB", "zoe"};
    for (const char *spec : {"en_US.819", "de_DE.819", "fr_FR.819", "es_ES.819", "en_US.1252",
                             "en_US.utf8", "de_DE.utf8", "fr_FR.utf8", "ru_RU.915"}) {
        SCOPED_TRACE(spec);
        gl_locale_t *loc = nullptr;
        ASSERT_EQ(gl_lc_load(&loc, spec, nullptr, nullptr), 0);
        std::unique_ptr<gl_locale_t, LocaleFree> hold(loc);
        std::vector<std::string> words;
        for (const char *w : latin1) {
            std::string s(w);
            if (std::string(spec).ends_with("utf8")) {
                std::string u;
                for (unsigned char c : s) {
                    if (c < 0x80) {
                        u += static_cast<char>(c);
                    } else {
                        u += static_cast<char>(0xC0 | c >> 6);
                        u += static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
                s = u;
            }
            words.push_back(s);
        }
        for (const std::string &x : words) {
            for (const std::string &y : words) {
                const int c = sign(_gl_im_mbscoll(loc, x.c_str(), y.c_str()));
                EXPECT_EQ(sign(key_of(loc, x).compare(key_of(loc, y))), c) << x << " / " << y;
                EXPECT_EQ(sign(coll::chosen_compare(*loc)(loc, x.c_str(), -1, y.c_str(), -1)), c);
            }
        }
        EXPECT_EQ(gl_errno(loc), 0);
    }
}

// ---- Common starts -----------------------------------------------------------------------
// The comparison skips the strings' common start on bytes and backs up to a
// position that is a unit boundary of both; the comparison of wide values
// reads every unit from the start and the keys read each string alone, so
// both serve as the reference for pairs built around that boundary.

// Wide values of a counted string (a zero byte is a character).
std::vector<gl_wchar_t> wide_counted(gl_locale_t *loc, const std::string &s) {
    std::vector<gl_wchar_t> w(s.size() + 1, 0);
    const int n = _zdx_gl_im_mbfstowcfs(loc, w.data(), s.data(), static_cast<int>(s.size()),
                                        static_cast<int>(w.size()));
    EXPECT_GE(n, 0) << s;
    w.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    return w;
}

// The order of a and b by every byte entry, terminated (when they hold no
// zero byte) and counted, checked against the wide comparison and the keys.
void expect_as_reference(gl_locale_t *loc, const std::string &a, const std::string &b) {
    const std::vector<gl_wchar_t> wa = wide_counted(loc, a);
    const std::vector<gl_wchar_t> wb = wide_counted(loc, b);
    const int want = sign(_zdx_gl_full_wcscoll(loc, wa.data(), static_cast<int>(wa.size()),
                                               wb.data(), static_cast<int>(wb.size())));
    EXPECT_EQ(sign(_zdx_gl_im_mbfscoll(loc, a.data(), static_cast<int>(a.size()), b.data(),
                                       static_cast<int>(b.size()))),
              want)
        << a << " / " << b;
    if (a.find('\0') == std::string::npos && b.find('\0') == std::string::npos) {
        EXPECT_EQ(sign(_gl_im_mbscoll(loc, a.c_str(), b.c_str())), want) << a << " / " << b;
        EXPECT_EQ(sign(key_of(loc, a).compare(key_of(loc, b))), want) << a << " / " << b;
        EXPECT_EQ(sign(coll::chosen_compare(*loc)(loc, a.c_str(), -1, b.c_str(), -1)), want);
    }
    EXPECT_EQ(gl_errno(loc), 0) << a << " / " << b;
}

// Each pair, terminated and counted, compares as 0 with the error of bytes
// that are no character.
void expect_bad_pairs(gl_locale_t *loc,
                      std::initializer_list<std::pair<std::string, std::string>> bad) {
    for (const auto &[a, b] : bad) {
        for (const bool counted : {false, true}) {
            loc->error = 0;
            const int r = counted ? _zdx_gl_im_mbfscoll(loc, a.data(), static_cast<int>(a.size()),
                                                        b.data(), static_cast<int>(b.size()))
                                  : _gl_im_mbscoll(loc, a.c_str(), b.c_str());
            EXPECT_EQ(r, 0) << a << " / " << b;
            EXPECT_EQ(gl_errno(loc), GL_CO_E_BADCHAR) << a << " / " << b;
        }
    }
    loc->error = 0;
}

// Pairs of base with one character changed at every position, and base
// against each of its starts.
std::vector<std::pair<std::string, std::string>> changed_everywhere(const std::string &base,
                                                                    char to) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < base.size(); ++i) {
        std::string c = base;
        c[i] = to;
        pairs.emplace_back(base, c);
        pairs.emplace_back(base.substr(0, i), base);
    }
    return pairs;
}

// Strings whose first bytes differ, or that differ first after a common
// start of bytes below 0x80, are ordered by the bytes that differ alone
// only where both are units with a first-pass weight of their own: not
// where one starts an element or lies inside one, shares its weight with
// the other (the case), is ignored, expands, has no row, ends the string or
// leads a character of two bytes, nor where the first pass reads
// backwards; where they do not decide, the rests past the common start
// compare as the whole strings only at a boundary of units and with every
// pass forward. Every pair of the words below in both orders, in locales
// where every byte below 0x80 has a row and where some have none.
TEST(Collation, FirstDifferingBytesDecideOnlyWhereBothAreUnitsOfTheirOwn) {
    const auto single_byte = [](CollFixture &fx, bool ascii_rows,
                                std::vector<std::uint16_t> flags = {kCollPassForward,
                                                                    kCollPassForward}) {
        fx.letters(flags);
        fx.element(60, "ch");
        fx.weights(60, {50, 2});
        fx.row("&", 61);
        fx.weights(61, {fx.expansion("ae"), 4});
        for (int c = 1; c < 0x80 && ascii_rows; ++c) {
            const std::string key(1, static_cast<char>(c));
            if (std::isalpha(c) || c == '-' || c == '&') continue;
            const auto r = static_cast<std::uint16_t>(100 + c);
            fx.row(key, r);
            fx.weights(r, {r, 2});
        }
        fx.max_weight(300);
    };
    CollFixture single;
    single_byte(single, false);
    CollFixture single_rows;
    single_byte(single_rows, true);
    CollFixture multi(2, 1);
    elements_multibyte(multi, false, true);
    CollFixture multi_rows(2, 1);
    elements_multibyte(multi_rows, true, true);
    CollFixture backward;
    backward.letters({0, kCollPassForward});
    // A backward second pass after a common start, where "'" weighs only
    // there: the rests alone would not order "xBa" and "xB'a" as the whole.
    CollFixture second_backward;
    single_byte(second_backward, true, {kCollPassForward, 0});
    second_backward.row("'", 90);
    second_backward.weights(90, {1, 2});
    const std::string words[] = {"xBa",  "xB'a",
        "a",    "A",    "b",     "Ba",    "Ab",    "aB",   "-b",   "-a",   "ch",  "ci",
        "cH",   "&a",   "&b",    "ae",    "af",    "lb",   "ka",   "kb",   "#a",  "#b",
        "ea",   "f",    "abc",   "abd",   "abC",   "ab-c", "abch", "abci", "ab",  "ab&",
        "abae", "xlb",  "xla",   "xka",   "xkb",   "abe",  "ab#",  "ab$",
        "abcdefghijkx",  "abcdefghijky", "abcdefghijk",  "abcdefghijkch", "abcdefghijkCi",
        "l\xC2\xB7",     "xl\xC2\xB7",  "\xC3\xA9" "a", "ab\xC3\xA9",    "\xC4\x80" "b",
        "ab\xC4\x80" "c", "abcdefghij\xC3\xA9"};
    int which = 0;
    for (gl_locale_t *loc :
         {single.load(), single_rows.load(), multi.load(), multi_rows.load(), backward.load(),
          second_backward.load()}) {
        SCOPED_TRACE(which++);
        for (const std::string &a : words) {
            for (const std::string &b : words) expect_as_reference(loc, a, b);
        }
    }
}

TEST(Collation, CommonStartsEndOnUnitsOfBothStringsInSingleByteText) {
    CollFixture fx;
    fx.letters();
    // '.' occurs inside the element "l." and 'h' inside "ch": a common start
    // that stops before either must back up to the unit that holds it.
    fx.row(".", 60);
    fx.weights(60, {5, 2});
    fx.element(61, "l.");
    fx.weights(61, {40, 2});
    fx.element(62, "ch");
    fx.weights(62, {50, 2});
    const std::uint16_t ae = fx.expansion("ae");
    fx.row("&", 63);
    fx.weights(63, {ae, 4});
    fx.max_weight(100);
    gl_locale_t *loc = fx.load();
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"aaaaaaaaach", "aaaaaaaaaci"},     // an element against its first letter
        {"aaaaaaaaach", "aaaaaaaaac"},      // ... and against the end
        {"ch", "ci"},
        {"hhhhhhhhhhhha", "hhhhhhhhhhhhb"}, // back over inner letters to the start
        {"hhhhhhhhhhhh", "hhhhhhhhhhhhc"},
        {"xchhhhhhhhhhha", "xchhhhhhhhhhhb"},
        {"abcdefghijkl.", "abcdefghijkl"},
        {"abcdefghijkl.a", "abcdefghijklb"},
        {"l.l.l.l.l.x", "l.l.l.l.l.y"},
        {"l.l.l.l.l.", "l.l.l.l.l"},
        {"c-h", "ch"},                      // ignored characters break elements
        {"c-ha", "cha"},
        {"ch-a", "cha"},
        {"cH", "ch"},
        {"aaaaaaaaa&b", "aaaaaaaaaaeb"},    // an expansion past the common start
        {"aaaaaaaaa&", "aaaaaaaaa&"},
        {"aaaaaaaaa&", "aaaaaaaaa&-"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyZ"},
        {std::string("ab\0ch", 5), std::string("ab\0ci", 5)},  // zero bytes in counted text
        {std::string("ab\0", 3), std::string("ab", 2)},
    };
    for (const auto &p : changed_everywhere("abcdefghijklmnopqrstuvwxyzabcd", 'h')) pairs.push_back(p);
    for (const auto &p : changed_everywhere("fffffffcfffffffffffff", '.')) pairs.push_back(p);
    for (const auto &[a, b] : pairs) {
        expect_as_reference(loc, a, b);
        expect_as_reference(loc, b, a);
    }

    // A character of weight 0 ends the reading, in a common start too.
    CollFixture zero;
    zero.letters();
    zero.row("!", 60);
    zero.weights(60, {0, 0});
    gl_locale_t *z = zero.load();
    for (const auto &[a, b] : std::vector<std::pair<std::string, std::string>>{
             {"!ba", "!"}, {"ab!x", "ab!y"}, {"aaaaaaaaaaaa!b", "aaaaaaaaaaaa!"}}) {
        expect_as_reference(z, a, b);
        expect_as_reference(z, b, a);
    }
}

TEST(Collation, CommonStartsEndOnUnitsOfBothStringsInMultibyteText) {
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        CollFixture fx(2, 1);
        elements_multibyte(fx, variant > 0, variant == 2);
        gl_locale_t *loc = fx.load();
        std::vector<std::pair<std::string, std::string>> pairs = {
            {"abcdefghijkl\xC3\xA9mnop", "abcdefghijkl\xC3\xA9mnoq"},
            {"aaaaaaaaal\xC2\xB7" "a", "aaaaaaaaalb"},  // the dot of an element differs
            {"aaaaaaaaal\xC2\xB7", "aaaaaaaaal"},
            {"aaaaaaaaal\xC2\xB7", "aaaaaaaaal\xC3\xA9"},
            {"aaaaaaaa\xD0\x98\xCC\x86" "b", "aaaaaaaa\xD0\x98" "b"},
            {"aaaaaaaa\xD0\x98\xCC\x86", "aaaaaaaa\xD0\x98\xCC\x86" "a"},
            {"ab\xC3\xA9\xC2\xB7", "ab\xC3\xA9\xD0\x98"},
            {"\xC3\xA9l\xC2\xB7x", "\xC3\xA9l\xC2\xB7y"},
            {"\xC2\xB7\xC2\xB7\xC2\xB7" "a", "\xC2\xB7\xC2\xB7\xC2\xB7" "b"},
            {"l\xC2\xB7l\xC2\xB7l\xC2\xB7", "l\xC2\xB7l\xC2\xB7l"},
            {"aaaaaaaa-l\xC2\xB7", "aaaaaaaa-lb"},     // ignored characters next to it
            {"aaaaaaaal-\xC2\xB7", "aaaaaaaal\xC2\xB7"},
            {"aaaaaaaa\xC4\x80x", "aaaaaaaa\xC4\x80y"},  // no row: the reading ends
            {"abcdefghij#x", "abcdefghij#y"},           // no row without ascii_rows
            {"abcdefghij#x", "abcdefghij$x"},
            {std::string("abcdefghij\0x", 12), std::string("abcdefghij\0y", 12)},
            {"aaaaaaaaak", "aaaaaaaaaz"},                // one-character element
            {"aaaaaaaaka", "aaaaaaaaza"},
            // Ties in pass 1 (e acute against e), then runs of equal bytes
            // that end inside or next to an element.
            {"\xC3\xA9" "abcdefghijkl\xC2\xB7x", "eabcdefghijkl\xC2\xB7y"},
            {"\xC3\xA9" "abcdefghijkl\xC2\xB7", "eabcdefghijklb"},
            {"\xC3\xA9" "abcdefghijkl", "eabcdefghijkl\xC2\xB7"},
            {"\xC3\xA9" "aaaaaaaaaaaa", "eaaaaaaaaaaab"},
            {"x\xC3\xA9l\xC2\xB7" "a", "xel\xC2\xB7" "b"},
            {"\xC3\xA9" "abcdefghijklmnopqrstuvwxyz", "eabcdefghijklmnopqrstuvwxyz"},
            {"\xC3\xA9" "ab\xD0\x98\xCC\x86" "c", "eab\xD0\x98" "c"},
        };
        for (const auto &p : changed_everywhere("abcdefghijklmnopqrstuvwx", 'z')) pairs.push_back(p);
        const auto whole = [&](const std::string &t) {
            return _zdx_gl_im_mbfstowcfs(loc, nullptr, t.data(), static_cast<int>(t.size()), 100) >= 0;
        };
        for (const auto &p : changed_everywhere("abc\xC3\xA9" "defghijklmnopqrs", 'l')) {
            if (whole(p.first) && whole(p.second)) pairs.push_back(p);
        }
        loc->error = 0;
        for (const auto &[a, b] : pairs) {
            expect_as_reference(loc, a, b);
            expect_as_reference(loc, b, a);
        }
        // Bytes that are no character after the first difference, in the
        // common start, and a character cut at the end.
        expect_bad_pairs(loc, {
                                  {"aaaaaaaaab\xFF", "aaaaaaaaac"},
                                  {"aaaaaaaaa\xFF" "b", "aaaaaaaaa\xFF" "c"},
                                  {"aaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaac\xC3"},
                                  {"aaaaaaaal\xC2", "aaaaaaaal\xC2"},
                              });
    }
}

// Characters of two bytes take their weights from a table of pairs (lead
// C0..DF, second 80..BF): the pairs at its edges and just outside it, ones
// whose weight orders by code, is ignored or expands, one that starts an
// element next to one that does not, a pair the character table reads as
// the start of a longer character, and letters that start an element next
// to such characters. Every order is checked against the wide comparison
// and the keys.
TEST(Collation, CharactersOfTwoBytesWeighAsTheirRows) {
    CollFixture fx(3, 1);
    fx.letters();
    fx.row("\xC0\x80", 60);
    fx.weights(60, {kCollByCode | 45, 2});  // a value of their own, then by code
    fx.row("\xC0\x81", 61);
    fx.weights(61, {kCollByCode | 45, 3});
    fx.row("\xDF\xBF", 62);
    fx.weights(62, {12, 4});  // 'c' in the first pass
    fx.row("\xDF\xBE", 63);
    fx.weights(63, {1, 1});  // ignored
    fx.row("\xC3\xA9", 64);
    fx.weights(64, {fx.expansion("ae"), 5});
    fx.row("\xE0\x80", 65);
    fx.weights(65, {11, 4});
    fx.row("\xC4\xC0", 66);
    fx.weights(66, {11, 5});
    fx.row("\xD1\x80", 67);  // only ever read as the start of D1 80 80
    fx.weights(67, {14, 2});
    fx.row("\xD1\x80\x80", 68);
    fx.weights(68, {14, 3});
    fx.row("\xC5\x81", 69);
    fx.weights(69, {13, 2});
    fx.row("\xC5\x80", 70);
    fx.weights(70, {13, 3});
    fx.element(71, std::vector<gl_wchar_t>{0xC581, 'a'});
    fx.weights(71, {40, 2});
    fx.element(72, std::vector<gl_wchar_t>{'l', 0xDFBF});
    fx.weights(72, {41, 2});
    fx.character("\xC3\xBF");  // no row: ends the reading
    gl_locale_t *loc = fx.load();
    const std::string pieces[] = {"f", "c", "\xC0\x80", "\xC0\x81", "\xDF\xBF", "\xDF\xBE",
                                  "\xC3\xA9", "\xE0\x80", "\xC4\xC0", "\xD1\x80\x80",
                                  "\xC5\x81", "\xC5\x80", "\xC3\xBF", "l"};
    std::vector<std::string> words;
    for (const std::string &p : pieces) {
        for (const std::string &w : {p, p + "a", "b" + p, "ab" + p + "c", p + p}) words.push_back(w);
    }
    for (const std::string &a : words) {
        for (const std::string &b : words) expect_as_reference(loc, a, b);
    }
    // A pair cut by the end, a lead without its second byte, and a pair the
    // character table continues: bytes that are no character.
    expect_bad_pairs(loc, {{"\xD1\x80" "a", "b"},
                           {"b", "\xD1\x80"},
                           {"a\xC0", "b"},
                           {"\xC0" "a", "\xC0" "b"},
                           {"\xDF\xBF\xBF", "\xDF\xBF" "a"},
                           {"ab\xC0\xC0", "ac"}});
    // Pairs cut by a counted length before their second byte.
    for (const auto &[a, n] : {std::pair<std::string, int>{"\xC0\x80", 1}, {"ab\xDF\xBF", 3}}) {
        loc->error = 0;
        EXPECT_EQ(_zdx_gl_im_mbfscoll(loc, a.data(), n, "b", 1), 0) << a;
        EXPECT_EQ(gl_errno(loc), GL_CO_E_BADCHAR) << a;
    }
    loc->error = 0;
}

// The key of s is that of its wide values byte for byte, written into
// buffers of every size up to the whole key and its end (the bytes past
// what each writes left as they were).
void expect_key_as_wide(gl_locale_t *loc, const std::string &s) {
    std::vector<gl_wchar_t> w = wide_counted(loc, s);
    w.push_back(0);
    const int n = gl_wcsxfrm(loc, nullptr, w.data(), 0);
    ASSERT_GE(n, 0) << s;
    for (int size = 0; size <= n + 1; ++size) {
        std::vector<unsigned char> from_mb(static_cast<std::size_t>(n) + 2, 0xEE);
        std::vector<unsigned char> from_wide = from_mb;
        EXPECT_EQ(gl_full_mbsxfrm(loc, from_mb.data(), s.c_str(), size), n) << s;
        EXPECT_EQ(gl_wcsxfrm(loc, from_wide.data(), w.data(), size), n) << s;
        EXPECT_EQ(from_mb, from_wide) << s << " " << size;
    }
    EXPECT_EQ(gl_errno(loc), 0) << s;
}

// Keys of terminated multibyte text are written pass by pass straight from
// the bytes where every pass reads forwards: the same bytes as the units
// read and kept give, with elements, ignored characters, characters
// without a row, weights by code of one and two bytes, characters of
// three bytes, and expansions in the first pass or only in a later one.
TEST(Collation, MultibyteKeysAreThoseOfTheWideValues) {
    CollFixture fx(3, 1);
    elements_multibyte(fx, true);
    fx.row("\xC5\x93", 70);  // expands in the first pass
    fx.weights(70, {fx.expansion("oe"), 4});
    fx.row("\xC3\xA6", 71);  // ... only in the second
    fx.weights(71, {10, fx.expansion("ae")});
    fx.row("\xC3\xB1", 72);  // ordered by code in both passes
    fx.weights(72, {kCollByCode | 23, kCollByCode | 5});
    fx.row("~", 73);
    fx.weights(73, {kCollByCode | 90, kCollByCode | 2});
    fx.row("\xE2\x82\xAC", 74);  // three bytes
    fx.weights(74, {kCollByCode | 91, 2});
    fx.row("\xC2\xA0", 75);  // ignored
    fx.weights(75, {1, 1});
    gl_locale_t *loc = fx.load();
    for (const char *s :
         {"", "a", "abc", "l\xC2\xB7" "a", "lla", "\xD0\x98\xCC\x86x", "\xC3\xA9t\xC3\xA9",
          "c\xC5\x93ur", "\xC3\xA6on", "ab\xC3\xA6", "\xC3\xB1~a\xC3\xB1", "x\xE2\x82\xAC" "y",
          "a\xC2\xA0" "b-c", "ab\xC4\x80" "cd", "Zz-Ab~"}) {
        expect_key_as_wide(loc, s);
    }
    // Bytes that are no character, also past a character without a row
    // (which ends every pass): the error, and nothing written.
    for (const char *s : {"a\xFF", "ab\xC4\x80" "c\xFF", "\xC3", "ab\xC3\xA9\xC3", "\xC0\x80"}) {
        loc->error = 0;
        unsigned char key[64];
        std::memset(key, 0xEE, sizeof key);
        EXPECT_EQ(gl_full_mbsxfrm(loc, key, s, sizeof key), -1) << s;
        EXPECT_EQ(gl_errno(loc), GL_CO_E_BADCHAR) << s;
        EXPECT_EQ(std::count(key, key + sizeof key, 0xEE), static_cast<long>(sizeof key)) << s;
    }
    loc->error = 0;
}

// Rests of ASCII and pairs C2..DF 80..BF are checked many bytes at a time
// where the character table reads every such pair as a character: bytes
// that are no character (a lone lead or second byte, a lead before the
// zero byte, pairs outside that range whether the table has them or not)
// at every position and alignment give the error exactly when the
// conversion to wide values fails, also where the table lacks one pair of
// the range (leads before it pass by the lead alone), or the first pair of
// the range.
TEST(Collation, RestsOfPairsFailExactlyWhereTheConversionDoes) {
    for (const std::string lacking : {"", "\xD5\x85", "\xC2\x80"}) {
        SCOPED_TRACE(lacking);
        CollFixture fx(3, 1);
        fx.letters();
        for (int b = 0; b < 0x80; ++b) fx.character(std::string(1, static_cast<char>(b)));
        for (int lead = 0xC2; lead <= 0xDF; ++lead) {
            for (int second = 0x80; second <= 0xBF; ++second) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
                if (pair == lacking) continue;
                fx.character(pair);
            }
        }
        fx.character("\xC0\x80");      // a pair outside the range, in the table
        fx.character("\xE0\xA0\x80");  // a character of three bytes
        gl_locale_t *loc = fx.load();
        const std::string tails[] = {"\xC3\xA9", "\xC3", "\xC3" "a", "\xA9", "\xC3\xA9\xA9",
                                     "\xC0\x80", "\xC1\xBF", "\xE0\xA0\x80", "\xE0\xA0",
                                     "\xD5\x85", "\xD4\xBF", "\xDF\xBF", "\xFF", "\xC2\x80\xDF",
                                     "\xC2\x80", "\xC2\xBF"};
        alignas(16) char buf[96];
        for (const std::string &tail : tails) {
            for (std::size_t before = 0; before <= 33; ++before) {
                for (const std::string &after : {std::string(), std::string("bc\xC3\xA9")}) {
                    const std::string rest = std::string(before, 'a') + tail + after;
                    const bool whole =
                        _zdx_gl_im_mbfstowcfs(loc, nullptr, rest.c_str(), -1, 1000) >= 0;
                    for (std::size_t offset = 0; offset < 16; ++offset) {
                        // "b" and then the rest: the first letters decide.
                        buf[offset] = 'b';
                        std::memcpy(buf + offset + 1, rest.c_str(), rest.size() + 1);
                        // Against a word whose rest is empty or holds a
                        // pair, on either side.
                        for (const char *other : {"a", "ac\xC3\xA9"}) {
                            for (const bool swap : {false, true}) {
                                loc->error = 0;
                                const int r = swap ? -_gl_im_mbscoll(loc, other, buf + offset)
                                                   : _gl_im_mbscoll(loc, buf + offset, other);
                                EXPECT_GT(r, whole ? 0 : -1) << rest << " " << other;
                                EXPECT_EQ(gl_errno(loc), whole ? 0 : GL_CO_E_BADCHAR)
                                    << rest << " " << offset << " " << other << " " << swap;
                            }
                        }
                    }
                }
            }
        }
        loc->error = 0;
    }
}

// Terminated strings whose terminator is the last byte before a page that
// cannot be read: a common start read a word at a time must not touch it.
TEST(Collation, CommonStartsStopAtTheLastReadablePage) {
    const long page = sysconf(_SC_PAGESIZE);
    ASSERT_GT(page, 0);
    const auto size = static_cast<std::size_t>(page);
    auto map_guarded = [&]() {
        void *m = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(m, MAP_FAILED);
        EXPECT_EQ(mprotect(static_cast<char *>(m) + size, size, PROT_NONE), 0);
        return static_cast<char *>(m);
    };
    char *ma = map_guarded();
    char *mb = map_guarded();
    CollFixture single;
    single.letters();
    CollFixture multi(2, 1);
    elements_multibyte(multi, true);
    // Pairs equal, differing in the last byte (the common start reaches the
    // page's end) and in the first (the rests are checked to it); the
    // multibyte base holds a character of two bytes, cut by some starts.
    const std::string bases[] = {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopq\xC3\xA9rstuvwxy"};
    int which = 0;
    for (gl_locale_t *loc : {single.load(), multi.load()}) {
        const std::string &base = bases[which++];
        for (std::size_t n = 0; n <= base.size(); ++n) {
            for (const int change : {0, 1, 2}) {
                const std::string a = base.substr(0, n);
                std::string b = a;
                if (n > 0 && change == 1) b.back() = 'z';
                if (n > 0 && change == 2) b.front() = 'z';
                char *pa = ma + size - (a.size() + 1);
                char *pb = mb + size - (b.size() + 1);
                std::memcpy(pa, a.c_str(), a.size() + 1);
                std::memcpy(pb, b.c_str(), b.size() + 1);
                loc->error = 0;
                const int want = sign(_zdx_gl_im_mbfscoll(loc, a.data(), static_cast<int>(a.size()),
                                                          b.data(), static_cast<int>(b.size())));
                const int want_error = gl_errno(loc);
                loc->error = 0;
                EXPECT_EQ(sign(_gl_im_mbscoll(loc, pa, pb)), want) << a << " / " << b;
                EXPECT_EQ(gl_errno(loc), want_error) << a << " / " << b;
                loc->error = 0;
                EXPECT_EQ(sign(_gl_im_mbscoll(loc, pb, pa)), -want) << a << " / " << b;
                EXPECT_EQ(gl_errno(loc), want_error) << a << " / " << b;
            }
        }
    }
    munmap(ma, 2 * size);
    munmap(mb, 2 * size);
}

}  // namespace
