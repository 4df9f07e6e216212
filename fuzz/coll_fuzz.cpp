// Fuzzes collation: arbitrary byte strings compared and keyed under small
// locales made here and read back through the locale file reader:
//   single  single-byte; letters with a backward second pass, an expansion
//           ('&' as "ae"), an element ("ch"), rows sharing a weight under the
//           code rule, an ignored character, and a row with weight 0; also
//           with every pass forward;
//   multi   1 to 3 byte characters (ASCII and NUL, C2 xx, C3 xx, D0 xx,
//           E3 81 xx), expansions (one only in the second pass), elements
//           starting with ASCII and with a two-byte character, an element
//           of one character, characters without a row;
//   thai    the Thai mode;
//   default the built-in default locale (a null locale pointer).
// Input: byte 0 chooses the locale, byte 1 where the rest splits into the two
// strings. Properties: no crash, leak or out-of-bounds access; comparison is
// antisymmetric; in table mode memcmp of whole keys orders as the
// comparison, and keys of bytes are those of their wide values; keys never
// write past their size and report the same length whatever the size;
// every entry point agrees with the general comparison, and comparisons of
// bytes agree with those of their wide values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gls/coll.h"
#include "gls/lco_write.h"
#include "gls/locale.h"
#include "tarnwick/gls_coll.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_mb.h"

namespace {

using namespace tarnwick::gls;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "coll_fuzz: %s\n", what);
    std::abort();
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

struct Builder {
    int longest;
    std::vector<std::string> chars;
    std::vector<std::pair<std::string, std::uint16_t>> rows;
    std::vector<std::vector<std::uint16_t>> weights;  // by row, per pass
    std::vector<std::uint16_t> pass_flags;
    std::vector<std::vector<gl_wchar_t>> sequences;  // elements, then expansions
    std::vector<std::uint16_t> element_rows;
    std::size_t element_count = 0;
    bool thai = false;

    void row(const std::string &key, std::uint16_t r) {
        chars.push_back(key);
        rows.emplace_back(key, r);
    }
    void set(std::uint16_t r, std::vector<std::uint16_t> w) {
        if (weights.size() <= r) weights.resize(r + 1u, std::vector<std::uint16_t>(pass_flags.size(), 2));
        weights[r] = std::move(w);
    }

    gl_locale *build() {
        CkTable *ct = nullptr;
        CkTable *cases = nullptr;
        CkTable *rt = nullptr;
        if (create_cktable(2, longest, 1, 0, nullptr, &ct) != kGlOk ||
            create_cktable(2, longest, 1, 0, nullptr, &cases) != kGlOk ||
            create_cktable(2, longest, 1, 0, nullptr, &rt) != kGlOk) {
            fail("tables");
        }
        unsigned char item[2];
        for (const std::string &c : chars) {
            set_item_u16(item, GL_CT_PRINT);
            if (insert_key(*ct, reinterpret_cast<const unsigned char *>(c.data()), c.size(), item) !=
                kGlOk) {
                fail("key");
            }
        }
        for (const auto &[key, r] : rows) {
            set_item_u16(item, r);
            if (insert_key(*rt, reinterpret_cast<const unsigned char *>(key.data()), key.size(),
                           item) != kGlOk) {
                fail("row");
            }
        }
        CtypeData ctype = *default_locale()->ctype;
        ctype.chars = ct;
        ctype.case_table = cases;
        ctype.pair_count = 0;
        CollateData co{};
        std::vector<std::uint16_t> flat;
        std::vector<CollElement> elements;
        std::vector<CollSequence> expansions;
        if (thai) {
            co.mode = kCollThai;
        } else {
            co.mode = kCollTable;
            co.rows = rt;
            co.weight_flag = 1;
            co.highest_row = static_cast<int>(weights.size()) - 1;
            co.pass_count = static_cast<int>(pass_flags.size());
            co.pass_flags = pass_flags.data();
            for (std::size_t p = 0; p < pass_flags.size(); ++p) {
                for (const auto &w : weights) flat.push_back(w[p]);
            }
            co.weights = flat.data();
            for (std::size_t i = 0; i < sequences.size(); ++i) {
                const CollSequence seq{static_cast<int>(sequences[i].size()), sequences[i].data()};
                if (i < element_count) {
                    elements.push_back({element_rows[i], seq});
                } else {
                    expansions.push_back(seq);
                }
            }
            co.element_count = static_cast<int>(elements.size());
            co.elements = elements.data();
            co.expansion_count = static_cast<int>(expansions.size());
            co.expansions = expansions.data();
            co.max_weight = 300;
        }
        LcoDescription d{};
        d.codeset = "fuzz";
        d.ctype = &ctype;
        d.collate = &co;
        CkTextOut text;
        if (write_lco(d, text) != kGlOk) fail("write");
        gl_locale *loc = nullptr;
        if (create_locale(&loc) != kGlOk) fail("create");
        for (int category : {kLcCtype, kLcCollate}) {
            CkTextIn in(text.data(), text.size());
            if (read_one_category(*loc, category, in) != kGlOk) fail("read");
        }
        if (refresh_locale(*loc) != kGlOk) fail("refresh");
        free_cktable(ct);
        free_cktable(cases);
        free_cktable(rt);
        return loc;
    }
};

gl_locale *single_locale(bool backward) {
    Builder b{1};
    b.pass_flags = {kCollPassForward, static_cast<std::uint16_t>(backward ? 0 : kCollPassForward),
                    kCollPassForward};
    b.set(0, {0x3FFF, 2, 2});
    b.row("-", 1);
    b.set(1, {1, 1, 1});
    for (int i = 0; i < 26; ++i) {
        const auto r = static_cast<std::uint16_t>(2 + 2 * i);
        b.row(std::string(1, static_cast<char>('a' + i)), r);
        b.row(std::string(1, static_cast<char>('A' + i)), static_cast<std::uint16_t>(r + 1));
        b.set(r, {static_cast<std::uint16_t>(10 + i), 2, kCollByCode | 2});
        b.set(static_cast<std::uint16_t>(r + 1), {static_cast<std::uint16_t>(10 + i), 3, kCollByCode | 2});
    }
    b.row("0", 60);
    b.row("1", 60);
    b.set(60, {kCollByCode | 40, 2, 2});
    b.row("!", 61);
    b.set(61, {0, 0, 0});
    b.sequences = {{'c', 'h'}, {'a', 'e'}};
    b.element_rows = {62};
    b.element_count = 1;
    b.set(62, {50, 2, 2});
    b.row("&", 63);
    b.set(63, {kCollExpansionRef | 0, kCollExpansionRef | 0, 4});
    return b.build();
}

gl_locale *multi_locale() {
    Builder b{3};
    b.pass_flags = {kCollPassForward, kCollPassForward};
    b.set(0, {0x3FFF, 2});
    for (int c = 1; c < 128; ++c) {
        b.row(std::string(1, static_cast<char>(c)), static_cast<std::uint16_t>(1 + c % 40));
    }
    for (int r = 1; r <= 40; ++r) b.set(static_cast<std::uint16_t>(r), {static_cast<std::uint16_t>(r + 3), kCollByCode | 2});
    for (int t = 0x80; t < 0xC0; ++t) {
        for (int l : {0xC3, 0xD0}) {
            const std::string key = {static_cast<char>(l), static_cast<char>(t)};
            if (t % 5 == 0) {
                b.chars.push_back(key);  // no row
            } else {
                b.row(key, static_cast<std::uint16_t>(41 + t % 7));
            }
        }
        b.row(std::string("\xE3\x81") + static_cast<char>(t), 48);
        // Lead C2 whole (so its pairs pass by the lead alone); C2 A0
        // expands in the second pass only.
        b.row(std::string("\xC2") + static_cast<char>(t), t == 0xA0 ? 53 : 52);
    }
    for (int r = 41; r < 48; ++r) b.set(static_cast<std::uint16_t>(r), {static_cast<std::uint16_t>(r), 3});
    b.chars.push_back(std::string(1, '\0'));  // every byte below 0x80 a character
    b.sequences = {{'l', 0xC381}, {0xD081, 0xC382, 'x'}, {'k'}, {'a', 0xC381, 'e'}};
    b.element_rows = {49, 50, 51};
    b.element_count = 3;
    b.set(48, {kCollExpansionRef | 0, 4});
    b.set(49, {60, 2});
    b.set(50, {2, 5});
    b.set(51, {45, 2});
    b.set(52, {kCollByCode | 46, 2});
    b.set(53, {30, kCollExpansionRef | 0});
    return b.build();
}

gl_locale *thai_locale() {
    Builder b{1};
    for (int c = 1; c < 256; ++c) b.chars.push_back(std::string(1, static_cast<char>(c)));
    b.thai = true;
    return b.build();
}

gl_locale *locales[5];

std::string key_of(gl_locale *loc, const std::string &s, int *length) {
    std::vector<unsigned char> buf(64, 0xA5);
    int n = gl_full_mbsxfrm(loc, buf.data(), s.c_str(), 48);
    for (std::size_t i = 48; i < buf.size(); ++i) {
        if (buf[i] != 0xA5) fail("key written past its size");
    }
    *length = n;
    if (n < 0) return {};
    if (n >= 48) {
        buf.assign(static_cast<std::size_t>(n) + 1, 0);
        if (gl_full_mbsxfrm(loc, buf.data(), s.c_str(), n + 1) != n) fail("key length changed");
    }
    return std::string(reinterpret_cast<const char *>(buf.data()), static_cast<std::size_t>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (locales[0] == nullptr) {
        locales[0] = single_locale(true);
        locales[1] = multi_locale();
        locales[2] = thai_locale();
        locales[3] = nullptr;
        locales[4] = single_locale(false);
    }
    if (size < 2) return 0;
    gl_locale *loc = locales[data[0] % 5];
    gl_locale &l = loc != nullptr ? *loc : *default_locale();
    const std::size_t rest = size - 2;
    const std::size_t split = rest == 0 ? 0 : data[1] % (rest + 1);
    // Counted copies keep NUL bytes; terminated ones stop at the first.
    const std::string a(reinterpret_cast<const char *>(data + 2), split);
    const std::string b(reinterpret_cast<const char *>(data + 2 + split), rest - split);
    const std::string ta(a.c_str());
    const std::string tb(b.c_str());

    l.error = 0;
    const int ab = _gl_im_mbscoll(loc, ta.c_str(), tb.c_str());
    const int e1 = l.error;
    l.error = 0;
    const int ba = _gl_im_mbscoll(loc, tb.c_str(), ta.c_str());
    const int e2 = l.error;
    if ((e1 == 0) != (e2 == 0)) fail("an error one way only");
    // The Thai rules are the fixed ones and are not checked for symmetry.
    if (e1 == 0 && l.collate->mode != kCollThai && sign(ab) != -sign(ba)) {
        fail("not antisymmetric");
    }
    l.error = 0;
    if (sign(coll::chosen_compare(l)(loc, ta.c_str(), -1, tb.c_str(), -1)) != sign(ab) &&
        e1 == 0) {
        fail("chosen comparison differs");
    }
    for (auto fn : {_gl_is_mbscoll_back, _gl_is_mbscoll_exp, _gl_is_mbscoll_elem,
                    _gl_is_mbscoll_exp_elem}) {
        l.error = 0;
        if (sign(fn(loc, ta.c_str(), tb.c_str())) != sign(ab) && e1 == 0) fail("variant differs");
    }

    int na = 0;
    int nb = 0;
    l.error = 0;
    const std::string ka = key_of(loc, ta, &na);
    const std::string kb = key_of(loc, tb, &nb);
    if (e1 == 0 && l.collate->mode == kCollTable && na >= 0 && nb >= 0 &&
        sign(ka.compare(kb)) != sign(ab)) {
        fail("keys order differently");
    }
    // A key of bytes is that of their wide values, byte for byte.
    if (l.collate->mode == kCollTable && na >= 0) {
        std::vector<gl_wchar_t> w(ta.size() + 1);
        l.error = 0;
        const int n = _zdx_gl_im_mbfstowcfs(loc, w.data(), ta.data(), static_cast<int>(ta.size()),
                                            static_cast<int>(w.size()));
        if (n < 0) fail("a key of bytes that are no character");
        w.resize(static_cast<std::size_t>(n));
        w.push_back(0);
        std::vector<unsigned char> wk(static_cast<std::size_t>(na) + 1);
        if (gl_wcsxfrm(loc, wk.data(), w.data(), na + 1) != na ||
            std::memcmp(wk.data(), ka.data(), static_cast<std::size_t>(na)) != 0) {
            fail("key differs from that of the wide values");
        }
    }

    // Counted forms agree with terminated ones on strings without NUL bytes;
    // wide forms and code order: no crash, no reading past.
    l.error = 0;
    const int counted = _zdx_gl_im_mbfscoll(loc, a.data(), static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size()));
    if (a == ta && b == tb && l.collate->mode == kCollTable &&
        ((l.error == 0) != (e1 == 0) || sign(counted) != sign(ab))) {
        fail("counted comparison differs");
    }
    // The wide values of whole strings compare as their bytes: that reading
    // skips no common start and keeps every unit.
    if (l.collate->mode == kCollTable && l.error == 0) {
        std::vector<gl_wchar_t> va(a.size() + 1);
        std::vector<gl_wchar_t> vb(b.size() + 1);
        const int la = _zdx_gl_im_mbfstowcfs(loc, va.data(), a.data(), static_cast<int>(a.size()),
                                             static_cast<int>(va.size()));
        const int lb = _zdx_gl_im_mbfstowcfs(loc, vb.data(), b.data(), static_cast<int>(b.size()),
                                             static_cast<int>(vb.size()));
        l.error = 0;
        if (la >= 0 && lb >= 0 &&
            sign(_zdx_gl_full_wcscoll(loc, va.data(), la, vb.data(), lb)) != sign(counted)) {
            fail("wide comparison differs");
        }
    }
    (void)_zdx_gl_thaismoncoll(loc, a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()));
    (void)_zdx_gl_mbscmp(loc, a.data(), static_cast<int>(a.size()), b.data(),
                         static_cast<int>(b.size()));
    (void)gl_full_mbsncmp(loc, ta.c_str(), tb.c_str(), data[1] % 8);
    std::vector<gl_wchar_t> wa;
    std::vector<gl_wchar_t> wb;
    for (std::size_t i = 0; i + 2 <= a.size(); i += 2) {
        wa.push_back(static_cast<gl_wchar_t>(static_cast<unsigned char>(a[i]) << (a[i + 1] & 24) |
                                             static_cast<unsigned char>(a[i + 1])));
    }
    for (const char c : b) wb.push_back(static_cast<unsigned char>(c));
    l.error = 0;
    const int wc = _zdx_gl_full_wcscoll(loc, wa.data(), static_cast<int>(wa.size()), wb.data(),
                                        static_cast<int>(wb.size()));
    const int we = l.error;
    l.error = 0;
    const int cw = _zdx_gl_full_wcscoll(loc, wb.data(), static_cast<int>(wb.size()), wa.data(),
                                        static_cast<int>(wa.size()));
    if (we == 0 && l.error == 0 && sign(wc) != -sign(cw) && l.collate->mode == kCollTable) {
        fail("wide comparison not antisymmetric");
    }
    (void)_zdx_gl_wcfscmp(loc, wa.data(), static_cast<int>(wa.size()), wb.data(),
                          static_cast<int>(wb.size()));
    wa.push_back(0);
    unsigned char key[32];
    (void)gl_wcsxfrm(loc, key, wa.data(), static_cast<int>(data[1] % sizeof key));
    (void)_gl_thaismoxfrm(loc, key, ta.c_str(), static_cast<int>(data[1] % sizeof key));
    l.error = 0;
    return 0;
}
