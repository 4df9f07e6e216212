// Collation with the generated locales (gls/lc11 of TARNWICKDIR; when unset,
// the build tree holding this program) against the C library's strcoll_l and
// strxfrm_l (the platform locale compiled by the data tests into the build
// tree, else the system's) and ICU's collator, on the same words:
//   BM_Compare/<locale>/<pairs>/<implementation>   one comparison per
//       iteration, cycling through 4096 pairs:
//         random  two words drawn at random from the list;
//         late    a word against itself with one later letter changed
//                 (the strings agree for most of their length);
//         accent  a word with accents against the same word without them
//                 (equal in the first pass; the accent pass decides).
//   BM_Key/<locale>/<implementation>   one sort key per iteration.
// Words: /usr/share/dict/french (wfrench), accented words included; in
// Latin-1 for the 8859-1 locale and UTF-8 for the utf8 one. ICU compares
// UTF-8 with ucol_strcollUTF8 and, as its fastest form, UTF-16 prepared
// beforehand with ucol_strcoll; its keys come from ucol_getSortKey on
// UTF-16.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tarnwick/gls_coll.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"

#if TARNWICK_BENCH_ICU
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#endif

namespace {

// Converts UTF-8 text to the code set named by to through iconv. It returns an empty string when
// the converter cannot be opened, a character cannot be converted or input is left over, and
// callers treat empty as not representable. The output buffer allows four bytes per input byte
// plus four and is shrunk to the bytes written.
std::string convert(const char *to, const std::string &text) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(text.size() * 4 + 4, '\0');
    // iconv's input parameter is a non-const char pointer, hence the cast; iconv only advances the
    // pointer.
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    char *o = out.data();
    std::size_t o_left = out.size();
    const bool ok = iconv(cd, &in, &in_left, &o, &o_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok || in_left != 0) return {};
    out.resize(out.size() - o_left);
    return out;
}

// Removes the accents of the Latin-1 letters of a UTF-8 word (C3 xx).
std::string unaccented(const std::string &w) {
    // The table is indexed by the second byte minus 0x80, so it covers C3 80 to C3 BF. The entries
    // x, /, s, T and t are treated as having no replacement, and those two bytes are copied
    // unchanged.
    static const char kBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        // Only a C3 lead with a byte after it is examined. A second byte below 0x80 makes index
        // wrap to a huge unsigned value, which the index < 64 test rejects.
        if ((c == 0xC3) && i + 1 < w.size()) {
            const unsigned low = static_cast<unsigned char>(w[i + 1]);
            const unsigned index = low - 0x80;
            if (index < 64 && kBase[index] != 'x' && kBase[index] != '/' && kBase[index] != 's' &&
                kBase[index] != 'T' && kBase[index] != 't') {
                out += kBase[index];
                // Skips the second byte, which the single base letter has replaced.
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Holds parallel lists: a[i] is compared with b[i], and each set holds 4096 pairs once built.
struct Pairs {
    std::vector<std::string> a;
    std::vector<std::string> b;
};

struct Data {
    std::vector<std::string> words;  // UTF-8
    Pairs random;
    Pairs late;
    Pairs accent;
    // Stays false when the word list is too short, and every benchmark then skips.
    bool ok = false;
};

const Data &data() {
    // Built once, on the first call, as a function-local static and shared by all benchmarks, so
    // the dictionary is read and the pairs drawn only once. The UTF-8 words are converted to each
    // target's code set later, per benchmark.
    static Data d = [] {
        Data d;
        std::ifstream in("/usr/share/dict/french");
        for (std::string line; std::getline(in, line);) {
            // Keeps only words that convert to ISO-8859-1, so every pair can be expressed in both
            // the Latin-1 and the UTF-8 locale.
            if (!line.empty() && convert("ISO-8859-1", line).size() > 0) d.words.push_back(line);
        }
        // With fewer than 1000 words, d is returned with ok false and no pairs.
        if (d.words.size() < 1000) return d;
        // A fixed seed gives the same pairs in every run and for every implementation.
        std::mt19937 rng(42);
        std::uniform_int_distribution<std::size_t> pick(0, d.words.size() - 1);
        std::vector<std::string> accented;
        for (const std::string &w : d.words) {
            // A word counts as accented when removing accents changes it.
            if (unaccented(w) != w) accented.push_back(w);
        }
        for (std::size_t i = 0; i < 4096; ++i) {
            d.random.a.push_back(d.words[pick(rng)]);
            d.random.b.push_back(d.words[pick(rng)]);
            std::string w;
            do {
                w = d.words[pick(rng)];
            } while (w.size() < 8 || static_cast<unsigned char>(w.back()) >= 0x80);
            std::string v = w;
            // Bumps the last letter, with 'z' wrapping to 'a'. A word ending in 'e' gets 'f', so
            // the two strings agree up to their final byte.
            v.back() = v.back() == 'z' ? 'a' : static_cast<char>(v.back() + 1);
            d.late.a.push_back(w);
            d.late.b.push_back(v);
            // Steps through the accented words with a fixed stride, wrapping at their count, so
            // the accent set spreads over the list without drawing from rng.
            const std::string &acc = accented[i * 7919 % accented.size()];
            d.accent.a.push_back(acc);
            d.accent.b.push_back(unaccented(acc));
        }
        d.ok = true;
        return d;
    }();
    return d;
}

// The locales under test: ours by specifier, the platform's by name.
struct Target {
    const char *name;      // benchmark label
    const char *ours;      // our specifier
    const char *platform;  // platform locale
    const char *charset;   // iconv name of the code set
};
// Each target pairs our specifier with the platform locale and the iconv code set of the same
// language and encoding.
const Target kTargets[] = {{"latin1", "fr_FR.819", "fr_FR.ISO-8859-1", "ISO-8859-1"},
                           {"utf8", "fr_FR.utf8", "fr_FR.UTF-8", "UTF-8"}};

gl_locale_t *our_locale(const char *spec) {
    // TARNWICKDIR is set to the build tree only when the environment does not already name a
    // directory.
    if (std::getenv("TARNWICKDIR") == nullptr) setenv("TARNWICKDIR", TARNWICK_BUILD_TREE, 1);
    gl_locale_t *loc = nullptr;
    // Any non-zero result from gl_lc_load counts as failure and yields nullptr, which callers
    // report as a skipped benchmark.
    if (gl_lc_load(&loc, spec, nullptr, nullptr) != 0) return nullptr;
    return loc;
}

locale_t platform_locale(const char *name) {
    const std::string tree = std::string(TARNWICK_BUILD_TREE) + "/tools/mklco/platform-locales";
    // Points the C library first at the locales compiled into the build tree; LOCPATH is removed
    // again right after the attempt.
    if (std::getenv("LOCPATH") == nullptr) setenv("LOCPATH", tree.c_str(), 1);
    locale_t loc = newlocale(LC_ALL_MASK, name, nullptr);
    unsetenv("LOCPATH");
    // If the build tree has no such locale, a second attempt without LOCPATH falls back to the
    // system's locales.
    if (loc == nullptr) loc = newlocale(LC_ALL_MASK, name, nullptr);
    return loc;
}

// Words that do not convert become empty strings in place, which keeps a and b aligned index by
// index.
std::vector<std::string> in_charset(const std::vector<std::string> &v, const char *charset) {
    std::vector<std::string> out;
    for (const std::string &s : v) out.push_back(convert(charset, s));
    return out;
}

enum class Impl { kOurs, kGlibc, kIcuUtf8, kIcuUtf16 };

#if TARNWICK_BENCH_ICU
// Each UTF-8 byte yields at most one UTF-16 unit, so s.size() + 1 units are enough. The string is
// then cut to the n units reported.
std::vector<std::u16string> utf16(const std::vector<std::string> &v) {
    std::vector<std::u16string> out;
    for (const std::string &s : v) {
        std::u16string u(s.size() + 1, u'\0');
        int32_t n = 0;
        UErrorCode e = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar *>(u.data()), static_cast<int32_t>(u.size()), &n,
                      s.data(), static_cast<int32_t>(s.size()), &e);
        u.resize(static_cast<std::size_t>(n));
        out.push_back(u);
    }
    return out;
}
#endif

// Runs one pair per iteration. The pair set is chosen through the member pointer and converted to
// the target's code set before timing, and i cycles from 0 to 4095 and back to 0. Results are
// summed into sum so no call can be discarded, and one item is counted per iteration.
void compare(benchmark::State &state, const Target &t, Pairs Data::*which, Impl impl) {
    const Data &d = data();
    if (!d.ok) {
        state.SkipWithError("no /usr/share/dict/french (wfrench)");
        return;
    }
    const Pairs &p = d.*which;
    const std::vector<std::string> a = in_charset(p.a, t.charset);
    const std::vector<std::string> b = in_charset(p.b, t.charset);
    const std::size_t n = a.size();
    long sum = 0;
    std::size_t i = 0;
    switch (impl) {
        case Impl::kOurs: {
            gl_locale_t *loc = our_locale(t.ours);
            if (loc == nullptr) {
                state.SkipWithError("our locale does not load");
                return;
            }
            for (auto _ : state) {
                sum += _gl_im_mbscoll(loc, a[i].c_str(), b[i].c_str());
                if (++i == n) i = 0;
            }
            // Errors are read from the locale once, after the loop, so a failure marks the whole
            // run and no check is paid per call.
            if (gl_errno(loc) != 0) state.SkipWithError("comparison failed");
            gl_lc_unload(loc);
            break;
        }
        case Impl::kGlibc: {
            locale_t loc = platform_locale(t.platform);
            if (loc == nullptr) {
                state.SkipWithError("no platform locale");
                return;
            }
            for (auto _ : state) {
                sum += strcoll_l(a[i].c_str(), b[i].c_str(), loc);
                if (++i == n) i = 0;
            }
            freelocale(loc);
            break;
        }
        case Impl::kIcuUtf8:
        case Impl::kIcuUtf16: {
#if TARNWICK_BENCH_ICU
            UErrorCode e = U_ZERO_ERROR;
            UCollator *coll = ucol_open("fr_FR", &e);
            if (U_FAILURE(e)) {
                state.SkipWithError("ucol_open failed");
                return;
            }
            // ICU is fed the original UTF-8 words, not the converted ones, so its figures for the
            // Latin-1 target are also on UTF-8 input.
            const std::vector<std::string> ua = p.a;
            const std::vector<std::string> ub = p.b;
            if (impl == Impl::kIcuUtf8) {
                for (auto _ : state) {
                    sum += ucol_strcollUTF8(coll, ua[i].data(), static_cast<int32_t>(ua[i].size()),
                                            ub[i].data(), static_cast<int32_t>(ub[i].size()), &e);
                    if (++i == n) i = 0;
                }
            } else {
                // The UTF-16 copies are built before the timed loop, so only ucol_strcoll is
                // measured.
                const std::vector<std::u16string> wa = utf16(ua);
                const std::vector<std::u16string> wb = utf16(ub);
                for (auto _ : state) {
                    sum += ucol_strcoll(coll, reinterpret_cast<const UChar *>(wa[i].data()),
                                        static_cast<int32_t>(wa[i].size()),
                                        reinterpret_cast<const UChar *>(wb[i].data()),
                                        static_cast<int32_t>(wb[i].size()));
                    if (++i == n) i = 0;
                }
            }
            ucol_close(coll);
#else
            // Without ICU, both ICU variants are still registered and report this skip.
            state.SkipWithError("built without ICU");
            return;
#endif
            break;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Builds one sort key per iteration into a 1024-byte buffer from the 4096 words of the random
// set's first list. It sums the returned lengths to keep the calls live and otherwise follows
// compare step for step.
void key(benchmark::State &state, const Target &t, Impl impl) {
    const Data &d = data();
    if (!d.ok) {
        state.SkipWithError("no /usr/share/dict/french (wfrench)");
        return;
    }
    const std::vector<std::string> words = in_charset(d.random.a, t.charset);
    const std::size_t n = words.size();
    unsigned char out[1024];
    long sum = 0;
    std::size_t i = 0;
    switch (impl) {
        case Impl::kOurs: {
            gl_locale_t *loc = our_locale(t.ours);
            if (loc == nullptr) {
                state.SkipWithError("our locale does not load");
                return;
            }
            for (auto _ : state) {
                sum += gl_full_mbsxfrm(loc, out, words[i].c_str(), sizeof out);
                benchmark::DoNotOptimize(out);
                if (++i == n) i = 0;
            }
            if (gl_errno(loc) != 0) state.SkipWithError("key failed");
            gl_lc_unload(loc);
            break;
        }
        case Impl::kGlibc: {
            locale_t loc = platform_locale(t.platform);
            if (loc == nullptr) {
                state.SkipWithError("no platform locale");
                return;
            }
            for (auto _ : state) {
                sum += static_cast<long>(strxfrm_l(reinterpret_cast<char *>(out), words[i].c_str(),
                                                   sizeof out, loc));
                benchmark::DoNotOptimize(out);
                if (++i == n) i = 0;
            }
            freelocale(loc);
            break;
        }
        case Impl::kIcuUtf8:
        case Impl::kIcuUtf16: {
#if TARNWICK_BENCH_ICU
            UErrorCode e = U_ZERO_ERROR;
            UCollator *coll = ucol_open("fr_FR", &e);
            if (U_FAILURE(e)) {
                state.SkipWithError("ucol_open failed");
                return;
            }
            // ICU's keys come from UTF-16 converted from the UTF-8 words before the loop, for both
            // targets.
            const std::vector<std::u16string> w = utf16(d.random.a);
            for (auto _ : state) {
                sum += ucol_getSortKey(coll, reinterpret_cast<const UChar *>(w[i].data()),
                                       static_cast<int32_t>(w[i].size()), out, sizeof out);
                benchmark::DoNotOptimize(out);
                if (++i == n) i = 0;
            }
            ucol_close(coll);
#else
            state.SkipWithError("built without ICU");
            return;
#endif
            break;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

struct Registrar {
    // A static object whose constructor runs during static initialisation. It registers 2 targets
    // × 3 pair sets × 4 implementations = 24 comparison benchmarks, named like
    // BM_Compare/utf8/accent/icu_utf16.
    Registrar() {
        const std::pair<const char *, Pairs Data::*> sets[] = {
            {"random", &Data::random}, {"late", &Data::late}, {"accent", &Data::accent}};
        const std::pair<const char *, Impl> impls[] = {{"ours", Impl::kOurs},
                                                       {"glibc", Impl::kGlibc},
                                                       {"icu_utf8", Impl::kIcuUtf8},
                                                       {"icu_utf16", Impl::kIcuUtf16}};
        for (const Target &t : kTargets) {
            for (const auto &[set_name, set] : sets) {
                for (const auto &[impl_name, impl] : impls) {
                    const std::string name =
                        std::string("BM_Compare/") + t.name + "/" + set_name + "/" + impl_name;
                    // The target, member pointer and implementation are handed to
                    // RegisterBenchmark as extra arguments for compare.
                    benchmark::RegisterBenchmark(name.c_str(), compare, t, set, impl);
                }
            }
            for (const auto &[impl_name, impl] : impls) {
                // key has a single ICU path, on UTF-16, so icu_utf8 is left out and each target
                // gets three key benchmarks: ours, glibc and icu_utf16.
                if (impl == Impl::kIcuUtf8) continue;
                const std::string name = std::string("BM_Key/") + t.name + "/" + impl_name;
                benchmark::RegisterBenchmark(name.c_str(), key, t, impl);
            }
        }
    }
} registrar;

}  // namespace
