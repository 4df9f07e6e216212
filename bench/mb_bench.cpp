// Walking UTF-8 text character by character with class tests: the engine's
// walk (_zdx_gl_full_mbtowc, _gl_im_iswctype) over a utf8-like locale
// against the C library's mbrtowc and iswalpha under C.UTF-8.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "tarnwick/gls_mb.h"

namespace {

using namespace tarnwick::gls;

// Stores the class bits as a 2-byte item under the key; insert errors are ignored.
void add(CkTable &t, const unsigned char *key, std::size_t n, unsigned bits) {
    unsigned char item[2];
    set_item_u16(item, static_cast<std::uint16_t>(bits));
    (void)insert_key(t, key, n, item);
}

// A utf8-like locale with every 1..3 byte character, written to a scratch
// directory and loaded.
gl_locale_t *utf8_locale() {
    // Built once on the first call and shared by both engine benchmarks for the life of the
    // process.
    static gl_locale_t *loc = [] {
        CkTable *t = nullptr;
        (void)create_cktable(2, 3, 1, 0, nullptr, &t);
        for (unsigned b = 0; b < 128; ++b) {
            const auto k = static_cast<unsigned char>(b);
            // ASCII bytes get ALPHA and PRINT only where std::isalpha agrees under the C locale
            // current at first call. Every other byte, digits and spaces included, gets no bits.
            unsigned bits = std::isalpha(static_cast<int>(b)) ? GL_CT_ALPHA | GL_CT_PRINT : 0;
            add(*t, &k, 1, bits);
        }
        // 30 lead bytes times 64 trail bytes gives 1920 two-byte keys, all marked ALPHA and PRINT.
        for (unsigned a = 0xC2; a <= 0xDF; ++a) {
            for (unsigned b = 0x80; b <= 0xBF; ++b) {
                const unsigned char k[] = {static_cast<unsigned char>(a),
                                           static_cast<unsigned char>(b)};
                add(*t, k, 2, GL_CT_ALPHA | GL_CT_PRINT);
            }
        }
        for (unsigned a = 0xE0; a <= 0xEF; ++a) {
            // Under lead 0xE0 the second byte starts at 0xA0, which drops overlong forms. That
            // gives 32 × 64 = 2048 keys for 0xE0 plus 15 × 64 × 64 = 61440 for the other leads.
            for (unsigned b = a == 0xE0 ? 0xA0 : 0x80; b <= 0xBF; ++b) {
                for (unsigned c = 0x80; c <= 0xBF; ++c) {
                    const unsigned char k[] = {static_cast<unsigned char>(a),
                                               static_cast<unsigned char>(b),
                                               static_cast<unsigned char>(c)};
                    add(*t, k, 3, GL_CT_ALPHA | GL_CT_PRINT);
                }
            }
        }
        // Starts from the default ctype, then swaps in the new character table and an empty case
        // table with no pairs.
        CtypeData ct = *default_locale()->ctype;
        ct.chars = t;
        CkTable *cases = nullptr;
        (void)create_cktable(2, 3, 1, 0, nullptr, &cases);
        ct.case_table = cases;
        ct.pair_count = 0;
        LcoDescription d{};
        d.codeset = "utf8";
        d.ctype = &ct;
        // The locale is written to a file and loaded back from it, so the benchmarks use data that
        // came through the file loader.
        char dir[] = "/tmp/tarnwick-mbbench-XXXXXX";
        if (::mkdtemp(dir) == nullptr) std::abort();
        const std::string path = std::string(dir) + "/utf8.lco";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (const GlError e = write_lco(d, f); e != kGlOk) {
            std::fprintf(stderr, "write %d\n", e);
            std::abort();
        }
        std::fclose(f);
        gl_locale_t *l = nullptr;
        if (create_locale(&l) != kGlOk) std::abort();
        if (const GlError e =
                load_category(*l, kLcCtype, "utf8.lco", (std::string(dir) + "/").c_str());
            e != kGlOk && std::fprintf(stderr, "load %d\n", e) > 0)
            std::abort();
        if (refresh_locale(*l) != kGlOk) std::abort();
        // The scratch file and directory are removed right after loading; the benchmarks use the
        // locale only after this point.
        std::remove(path.c_str());
        ::rmdir(dir);
        // Both tables are freed once written; the loaded locale was read from the file, not from
        // them.
        free_cktable(t);
        free_cktable(cases);
        return l;
    }();
    return loc;
}

// Mixed text: mostly ASCII with 2- and 3-byte characters.
const std::string &text() {
    static const std::string s = [] {
        std::string out;
        // Whole copies of the piece are appended until the size reaches 64 KiB, so the length is
        // the first multiple of the piece length at or above 65536.
        while (out.size() < 64 * 1024)
            out +=
                "Gr\xC3\xBC\xC3\x9F"
                "e aus K\xC3\xB6ln, \xE6\x97\xA5\xE6\x9C\xAC ok. ";
        return out;
    }();
    return s;
}

void BM_EngineWalk(benchmark::State &state) {
    gl_locale_t *loc = utf8_locale();
    const std::string &s = text();
    for (auto _ : state) {
        const char *p = s.data();
        // The engine functions take int lengths, which holds 64 KiB easily.
        int left = static_cast<int>(s.size());
        long alpha = 0;
        while (left > 0) {
            gl_wchar_t wc;
            const int n = _zdx_gl_full_mbtowc(loc, &wc, p, left);
            // A result of zero or below ends the walk early, yet the bytes processed still count
            // the whole text.
            if (n <= 0) break;
            alpha += _gl_im_iswctype(loc, wc, GL_CT_ALPHA) != 0;
            p += n;
            left -= n;
        }
        benchmark::DoNotOptimize(alpha);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(s.size()));
}
BENCHMARK(BM_EngineWalk);

void BM_EngineWalkMbClass(benchmark::State &state) {
    gl_locale_t *loc = utf8_locale();
    const std::string &s = text();
    for (auto _ : state) {
        const char *p = s.data();
        int left = static_cast<int>(s.size());
        long alpha = 0;
        while (left > 0) {
            // Tests the class on the multibyte bytes themselves, with no wide character in
            // between, then advances with mbsnext.
            alpha += _zdx_gl_im_ismctype(loc, p, left, GL_CT_ALPHA) != 0;
            const char *next = _zdx_gl_full_mbsnext(loc, p, left);
            if (next == nullptr) break;
            // next - p is the byte length of the character just passed.
            left -= static_cast<int>(next - p);
            p = next;
        }
        benchmark::DoNotOptimize(alpha);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(s.size()));
}
BENCHMARK(BM_EngineWalkMbClass);

void BM_LibcWalk(benchmark::State &state) {
    // Sets LC_ALL for the whole process; the locale is restored to "C" once the measurements end.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
        state.SkipWithError("no C.UTF-8 locale");
        return;
    }
    const std::string &s = text();
    for (auto _ : state) {
        const char *p = s.data();
        std::size_t left = s.size();
        std::mbstate_t st{};
        long alpha = 0;
        while (left > 0) {
            wchar_t wc;
            const std::size_t n = std::mbrtowc(&wc, p, left, &st);
            // mbrtowc returns 0 for a NUL, and (size_t)-1 or -2 for invalid or incomplete input;
            // both of those exceed left, so every such case stops the walk.
            if (n == 0 || n > left) break;
            alpha += std::iswalpha(static_cast<wint_t>(wc)) != 0;
            p += n;
            left -= n;
        }
        benchmark::DoNotOptimize(alpha);
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(s.size()));
    std::setlocale(LC_ALL, "C");
}
BENCHMARK(BM_LibcWalk);

}  // namespace
