// Arbitrary bytes through the multibyte walkers, converters and case
// functions of a utf8-like locale (1..3 byte characters, one case pair that
// changes byte length) and of a two-byte locale, written to a scratch
// directory at start-up. The first input byte picks the locale; the rest is
// an exact-size heap copy, so any read past the length shows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "tarnwick/gls_mb.h"

namespace {

using namespace tarnwick::gls;

// Stores value as a two-byte item under the key given as a list of bytes; the insert's result is
// discarded, and the keys used here are one to three bytes long.
void add(CkTable &t, std::initializer_list<unsigned> key, unsigned value) {
    unsigned char k[4];
    std::size_t n = 0;
    for (unsigned b : key) k[n++] = static_cast<unsigned char>(b);
    unsigned char item[2];
    set_item_u16(item, static_cast<std::uint16_t>(value));
    (void)insert_key(t, k, n, item);
}

// Copies the default CTYPE with the given tables, writes it as a locale object file in a fresh
// temporary directory, then loads it back through load_category and refreshes it. Any failure
// aborts, so fuzzing never starts with a partly built locale. The locale comes from the file, so
// callers can free chars and cases once this returns.
gl_locale_t *load(CkTable *chars, CkTable *cases, const LcCasePair *pairs, int pair_count,
                  const char *codeset) {
    CtypeData ct = *default_locale()->ctype;
    ct.chars = chars;
    ct.case_table = cases;
    ct.pairs = pairs;
    ct.pair_count = pair_count;
    ct.expansion = 1.5;
    LcoDescription d{};
    d.codeset = codeset;
    d.ctype = &ct;
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array.
    char dir[] = "/tmp/tarnwick-mbfuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    const std::string name = std::string(codeset) + ".lco";
    const std::string path = std::string(dir) + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || write_lco(d, f) != kGlOk) std::abort();
    std::fclose(f);
    gl_locale_t *loc = nullptr;
    if (create_locale(&loc) != kGlOk) std::abort();
    if (load_category(*loc, kLcCtype, name.c_str(), (std::string(dir) + "/").c_str()) != kGlOk) {
        std::abort();
    }
    if (refresh_locale(*loc) != kGlOk) std::abort();
    // The file and directory are removed only after loading and refreshing succeed; a failure
    // aborts first and leaves them behind.
    std::remove(path.c_str());
    ::rmdir(dir);
    return loc;
}

struct Locales {
    gl_locale_t *utf8;
    gl_locale_t *ucs2;
};

const Locales &locales() {
    // Built once, on the first call, and shared by every input.
    static const Locales l = [] {
        // Entry 2 pairs a three-byte form with a two-byte one, so a case change alters the byte
        // length; the case table below gives both of those keys the value 2, matching that
        // position.
        static const LcCasePair pairs[] = {
            {0, 0}, {'A', 'a'}, {0xE1BA9E, 0xC39F}, {0xC389, 0xC3A9}};
        CkTable *chars = nullptr;
        CkTable *cases = nullptr;
        (void)create_cktable(2, 3, 1, 0, nullptr, &chars);
        (void)create_cktable(2, 3, 1, 0, nullptr, &cases);
        // Every byte below 128 is a one-byte character, with space given its own class value.
        for (unsigned b = 0; b < 128; ++b) add(*chars, {b}, b == ' ' ? 0x510 : 0x104);
        for (unsigned a = 0xC2; a <= 0xDF; ++a) {
            for (unsigned b = 0x80; b <= 0xBF; ++b) add(*chars, {a, b}, a == 0xC2 ? 0x20 : 0x106);
        }
        // Of the three-byte sequences, only E3 81 xx and E1 BA 9E are in the table.
        for (unsigned c = 0x80; c <= 0xBF; ++c) add(*chars, {0xE3, 0x81, c}, 0x904);
        add(*chars, {0xE1, 0xBA, 0x9E}, 0x105);
        add(*cases, {'A'}, 1);
        add(*cases, {'a'}, 1);
        add(*cases, {0xE1, 0xBA, 0x9E}, 2);
        add(*cases, {0xC3, 0x9F}, 2);
        add(*cases, {0xC3, 0x89}, 3);
        add(*cases, {0xC3, 0xA9}, 3);
        Locales out{};
        // The tables are freed and the same pointers are created again for the second locale.
        out.utf8 = load(chars, cases, pairs, 3, "utf8");
        free_cktable(chars);
        free_cktable(cases);
        (void)create_cktable(2, 2, 2, 0, nullptr, &chars);
        (void)create_cktable(2, 2, 2, 0, nullptr, &cases);
        // Every key of this locale is two bytes: 00 followed by any byte, or 30 followed by
        // 40..5F.
        for (unsigned b = 0; b < 256; ++b) add(*chars, {0, b}, 0x104);
        for (unsigned b = 0x40; b < 0x60; ++b) add(*chars, {0x30, b}, 0x904);
        add(*cases, {0, 'A'}, 1);
        add(*cases, {0, 'a'}, 1);
        out.ucs2 = load(chars, cases, pairs, 1, "ucs2");
        free_cktable(chars);
        free_cktable(cases);
        return out;
    }();
    return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const Locales &l = locales();
    gl_locale_t *loc = (data[0] & 1) != 0 ? l.ucs2 : l.utf8;
    const int n = static_cast<int>(size - 1);
    std::vector<char> heap(data + 1, data + size);
    const char *s = heap.data();

    // Counted walks never read past n bytes.
    int left = n;
    const char *p = s;
    // A zero length is retried with gl_full_mblen, and any length still not positive moves on by
    // one byte, so the walk always advances and ends.
    while (left > 0) {
        gl_wchar_t wc;
        int r = _zdx_gl_full_mbtowc(loc, &wc, p, left);
        if (r < 0) break;
        if (r == 0) r = gl_full_mblen(loc, p, left);
        if (r <= 0) r = 1;
        (void)_gl_im_iswctype(loc, wc, -1);
        (void)_zdx_gl_im_ismctype(loc, p, left, -1);
        char out[4];
        const int cr = _zdx_gl_im_tomupper(loc, out, p, left);
        // The bits of the result above the low eight may not exceed the bytes left, so a count
        // beyond them aborts.
        if (cr >= 0 && (cr >> 8) > left) std::abort();
        p += r;
        left -= r;
    }
    // At most one wide character per byte plus a terminator, hence n + 1 slots; more than n
    // characters aborts.
    std::vector<gl_wchar_t> wide(static_cast<std::size_t>(n) + 1);
    const int chars = _zdx_gl_im_mbfstowcfs(loc, wide.data(), s, n, n + 1);
    if (chars > n) std::abort();
    (void)_zdx_gl_im_mbfslen(loc, s, n);
    (void)_zdx_gl_mbsntsbytes(loc, s, n);
    (void)_zdx_gl_full_mbschr(loc, s, n, "a");
    if (chars >= 0) {
        // The wide characters came from n bytes, so writing them back must fit in exactly n.
        std::vector<char> back(static_cast<std::size_t>(n));
        const int bytes = _zdx_gl_full_wcstombs(loc, back.data(), wide.data(), chars, n);
        if (bytes < 0 || bytes > n) std::abort();
        for (int i = 0; i < chars; ++i)
            wide[static_cast<std::size_t>(i)] =
                _gl_im_towupper(loc, wide[static_cast<std::size_t>(i)]);
        (void)_zdx_gl_wcsntslen(loc, wide.data(), chars);
    }

    // Terminated forms on a copy that ends with a full terminator.
    std::vector<char> z(heap);
    // Four NUL bytes exceed the longest character of either locale, so a terminated walk reaches
    // its end inside the copy.
    z.insert(z.end(), 4, '\0');
    if (gl_mbsbytes(loc, z.data()) >= 0) {
        // The case-conversion bound for n + 4 bytes, plus 8 spare bytes, sizes the output of both
        // conversions.
        const int room = gl_case_conv_outbuflen(loc, n + 4) + 8;
        std::vector<char> up(static_cast<std::size_t>(room));
        (void)gl_tombsupper(loc, up.data(), room, z.data());
        (void)gl_tombslower(loc, up.data(), room, z.data());
        (void)gl_mbswidth(loc, z.data(), n);
        (void)gl_mbsp(loc, z.data());
        (void)gl_getmbsinull(loc, z.data(), n / 2);
        (void)gl_full_mbsprev(loc, z.data(), z.data() + n);
    }
    return 0;
}
