// Code-set conversion with the installed conversion files (gls/cv9 of
// TARNWICKDIR; when unset, the build tree holding this program) against the
// C library's iconv and ICU's ucnv, with memcpy of the same bytes as the
// ceiling:
//   BM_Text/<pair>/<converter>    about 1 MB of realistic text per call,
//                                 input bytes per second;
//   BM_Field/<pair>/<converter>   one call per field of about 16 bytes
//                                 (cut at character boundaries), so the
//                                 time per iteration is the time per call.
// Texts: Latin-1 prose (mostly ASCII words, a few accented ones, as in
// French, German or Spanish text) and Japanese prose (kanji of JIS level 1,
// hiragana and katakana runs, ideographic punctuation, some ASCII words and
// digits), made once with a fixed seed and carried into each source code
// set by iconv.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick/gls_conv.h"

#if TARNWICK_BENCH_ICU
#include <unicode/ucnv.h>
#endif

namespace {

// Encodes one code point as UTF-8 in one, two or three bytes. Every value from 0x800 upward takes
// the three-byte form, so results are right only below 0x10000, which covers every caller here.
// Example: 0x3042 gives 0xE3 (0x3042 >> 12 = 3), then 0x81 (bits 6..11 are 0x01), then 0x82 (the
// low six bits are 0x02).
std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The whole of text through iconv; empty when any of it fails.
std::string through_iconv(const char *to, const char *from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four output bytes per input byte plus slack lets one iconv call convert the whole text here.
    // An empty input also yields an empty result, which looks the same as a failure.
    std::string out(text.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    char *o = out.data();
    std::size_t o_left = out.size();
    const bool ok = iconv(cd, &in, &in_left, &o, &o_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) return {};
    // o_left is the output iconv left unwritten, so this trims the string to the bytes produced.
    out.resize(out.size() - o_left);
    return out;
}

constexpr std::size_t kTextBytes = 1 << 20;

std::string latin_prose_utf8() {
    static const char *const words[] = {
        "the",     "and",    "of",     "la",     "le",       "der",      "die",     "und",
        "que",     "el",     "de",     "pour",   "mit",      "une",      "est",     "ist",
        "order",   "table",  "client", "server", "année",    "café",     "élève",   "garçon",
        "über",    "Straße", "niño",   "años",   "déjà",     "naïve",    "Müller",  "größer",
        "señor",   "où",     "être",   "très",   "français", "Köln",     "São",     "coração",
        "données", "Größe",  "mañana", "réseau", "système",  "Bücher",   "año",     "première",
        "2024",    "42",     "Paris",  "Zürich", "Málaga",   "Ångström", "Øresund", "Île"};
    // The seed is fixed, so every run and every converter sees the same text.
    std::mt19937 rng(20240611);
    std::string text;
    std::size_t sentence = 0;
    // The loop stops after the first word that takes the text to kTextBytes or past it, so the
    // text is a little over 1 MiB. In Latin-1 the accented letters shrink from two bytes to one,
    // so the 819_to_utf8 input is somewhat shorter.
    while (text.size() < kTextBytes) {
        std::string_view w = words[rng() % std::size(words)];
        text += w;
        // Every 12th word closes a sentence, one time in three with a line break. Between other
        // words a comma appears one time in nine.
        if (++sentence % 12 == 0) {
            text += rng() % 3 == 0 ? ".\n" : ". ";
        } else {
            text += rng() % 9 == 0 ? ", " : " ";
        }
    }
    return text;
}

// Kanji of the first JIS level (the common ones) that both Japanese code
// sets hold, in Unicode order.
std::vector<std::string> common_kanji() {
    std::vector<std::string> kanji;
    // Walks code points upward from 0x4E00 and keeps those that both EUC-JP and CP932 accept
    // through iconv. It stops when 2000 are kept or 0x9FA0 is reached. Each candidate opens two
    // iconv descriptors, a cost paid once at start-up.
    for (char32_t cp = 0x4E00; cp < 0x9FA0 && kanji.size() < 2000; ++cp) {
        const std::string c = utf8_of(cp);
        if (!through_iconv("EUC-JP", "UTF-8", c).empty() &&
            !through_iconv("CP932", "UTF-8", c).empty()) {
            kanji.push_back(c);
        }
    }
    return kanji;
}

std::string japanese_prose_utf8() {
    const std::vector<std::string> kanji = common_kanji();
    static const char *const ascii[] = {"SQL", "2024", "ID", "OK", "42", "PC", "Tokyo", "3.5"};
    std::mt19937 rng(20240612);
    std::string text;
    while (text.size() < kTextBytes) {
        // Draws the kind of run out of 20: 8 give one to three kanji, 8 give one to four hiragana,
        // 2 give two to five katakana, 1 gives an ASCII word and 1 gives punctuation.
        const unsigned kind = rng() % 20;
        if (kind < 8) {
            for (unsigned n = 1 + rng() % 3; n > 0; --n) text += kanji[rng() % kanji.size()];
        } else if (kind < 16) {
            // Offsets 0..82 span U+3041 to U+3093.
            for (unsigned n = 1 + rng() % 4; n > 0; --n) text += utf8_of(0x3041 + rng() % 83);
        } else if (kind < 18) {
            // Offsets 0..85 span U+30A1 to U+30F6.
            for (unsigned n = 2 + rng() % 4; n > 0; --n) text += utf8_of(0x30A1 + rng() % 86);
        } else if (kind == 18) {
            text += ascii[rng() % std::size(ascii)];
        } else {
            text += rng() % 4 == 0 ? "\xe3\x80\x82\n" : "\xe3\x80\x81";  // 。 、
        }
    }
    return text;
}

// One conversion under test. Source and target are named once per implementation, since the
// library registry, iconv and ICU spell some code sets differently (CP932 against windows-31j).
struct Pair {
    const char *label;
    const char *source;  // registry names
    const char *target;
    const char *iconv_source;
    const char *iconv_target;
    const char *icu_source;
    const char *icu_target;
    std::string text;                 // in the source code set
    std::vector<std::string> fields;  // of about 16 bytes
};

// Fields of at least 16 bytes, cut after whole characters (as iconv sees
// them).
std::vector<std::string> fields_of(const Pair &p) {
    // Decodes one character per iconv call by giving it room for a single four-byte UTF-32LE unit,
    // so the input pointer always rests on a character boundary. A field is cut as soon as it
    // spans 16 bytes or more. Example: with 3-byte characters a field closes after six of them, at
    // 18 bytes.
    std::vector<std::string> fields;
    iconv_t cd = iconv_open("UTF-32LE", p.iconv_source);
    std::size_t start = 0;
    char buffer[8];
    char *in = const_cast<char *>(p.text.data());
    std::size_t in_left = p.text.size();
    // At most 4096 fields are taken. Bytes after the last field, fewer than 16, form no field.
    while (in_left > 0 && fields.size() < 4096) {
        char *o = buffer;
        std::size_t o_left = 4;  // one character at a time
        // Once the one unit is written, the next character does not fit and iconv returns -1 with
        // o_left at 0. Only a failure that wrote nothing ends the scan.
        if (iconv(cd, &in, &in_left, &o, &o_left) == static_cast<std::size_t>(-1) && o_left == 4) {
            break;
        }
        const auto end = static_cast<std::size_t>(in - p.text.data());
        if (end - start >= 16) {
            fields.push_back(p.text.substr(start, end - start));
            start = end;
        }
    }
    iconv_close(cd);
    return fields;
}

std::vector<Pair> &pairs() {
    // Built once, on first use, which happens during registration in main before any benchmark
    // runs. The benchmarks hold pointers into this vector, so it must not change afterwards.
    static std::vector<Pair> all = [] {
        const std::string latin = latin_prose_utf8();
        const std::string japanese = japanese_prose_utf8();
        std::vector<Pair> v = {
            {"819_to_utf8", "8859-1", "utf8", "ISO-8859-1", "UTF-8", "ISO-8859-1", "UTF-8", {}, {}},
            {"utf8_to_819", "utf8", "8859-1", "UTF-8", "ISO-8859-1", "UTF-8", "ISO-8859-1", {}, {}},
            {"sjis_to_utf8", "sjis", "utf8", "CP932", "UTF-8", "windows-31j", "UTF-8", {}, {}},
            {"ujis_to_utf8", "ujis", "utf8", "EUC-JP", "UTF-8", "EUC-JP", "UTF-8", {}, {}},
        };
        // Each pair's text is in its source code set: Latin-1 from the Latin prose, the UTF-8
        // prose unchanged for utf8_to_819, and the Japanese prose carried into CP932 and EUC-JP.
        v[0].text = through_iconv("ISO-8859-1", "UTF-8", latin);
        v[1].text = latin;
        v[2].text = through_iconv("CP932", "UTF-8", japanese);
        v[3].text = through_iconv("EUC-JP", "UTF-8", japanese);
        // Fields are cut only after every text is in place, since fields_of reads p.text.
        for (Pair &p : v) p.fields = fields_of(p);
        return v;
    }();
    return all;
}

// ---- The converters: each converts one input into out and returns the
// bytes written, or -1 on failure. ----------------------------------------

class Ours {
  public:
    explicit Ours(const Pair &p) {
        // Arguments go target first, then source. Any result but 1 from gl_cv_load leaves the
        // object invalid, so the benchmark skips it.
        if (gl_cv_load(&cv_, p.target, p.source, nullptr, nullptr) != 1) cv_ = nullptr;
    }
    ~Ours() {
        if (cv_ != nullptr) gl_cv_unload(cv_);
    }
    bool valid() const { return cv_ != nullptr; }
    long convert(std::string_view in, char *out, std::size_t space) {
        const char *i = in.data();
        int left = static_cast<int>(in.size());
        char *o = out;
        // The library takes int counts, so room is clamped to INT_MAX.
        int room = static_cast<int>(space > INT_MAX ? INT_MAX : space);
        if (gl_cv_mconv(cv_, nullptr, &i, &left, &o, &room, nullptr) != 0) return -1;
        // A nonzero status counts as failure whatever was written. Otherwise the bytes written are
        // read off the advanced output pointer.
        return o - out;
    }

  private:
    gl_conv_t *cv_ = nullptr;
};

class Iconv {
  public:
    // The descriptor is opened once per benchmark and reused by every call. iconv_open reports
    // failure as (iconv_t)-1, which valid tests.
    explicit Iconv(const Pair &p) : cd_(iconv_open(p.iconv_target, p.iconv_source)) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    long convert(std::string_view in, char *out, std::size_t space) {
        char *i = const_cast<char *>(in.data());
        std::size_t left = in.size();
        char *o = out;
        std::size_t room = space;
        // Any iconv error, including running out of output space, becomes -1.
        if (iconv(cd_, &i, &left, &o, &room) == static_cast<std::size_t>(-1)) return -1;
        return o - out;
    }

  private:
    iconv_t cd_;
};

#if TARNWICK_BENCH_ICU
class Icu {
  public:
    explicit Icu(const Pair &p) {
        UErrorCode e = U_ZERO_ERROR;
        // ICU calls do nothing when e already holds a failure. So if the first open fails, target_
        // stays null and close releases only what was opened.
        source_ = ucnv_open(p.icu_source, &e);
        target_ = ucnv_open(p.icu_target, &e);
        if (U_FAILURE(e)) close();
    }
    ~Icu() { close(); }
    bool valid() const { return source_ != nullptr && target_ != nullptr; }
    long convert(std::string_view in, char *out, std::size_t space) {
        UErrorCode e = U_ZERO_ERROR;
        const char *i = in.data();
        char *o = out;
        UChar *pivot_source = pivot_;
        UChar *pivot_target = pivot_;
        // Converts source_ to target_ through pivot_ as UTF-16. With reset and flush both true,
        // each call starts from a clean state and ends its input. The pivot pointers restart at
        // the buffer's head on every call.
        ucnv_convertEx(target_, source_, &o, out + space, &i, in.data() + in.size(), pivot_,
                       &pivot_source, &pivot_target, pivot_ + std::size(pivot_), true, true, &e);
        // A too-small output buffer also sets a failure status and gives -1.
        return U_FAILURE(e) ? -1 : o - out;
    }

  private:
    void close() {
        if (source_ != nullptr) ucnv_close(source_);
        if (target_ != nullptr) ucnv_close(target_);
        source_ = target_ = nullptr;
    }
    UConverter *source_ = nullptr;
    UConverter *target_ = nullptr;
    UChar pivot_[1024];
};
#endif

// The ceiling: copies the bytes unchanged and ignores space. Both callers size out well above the
// input length.
class Memcpy {
  public:
    explicit Memcpy(const Pair &) {}
    bool valid() const { return true; }
    long convert(std::string_view in, char *out, std::size_t) {
        std::memcpy(out, in.data(), in.size());
        // Marks the copied bytes as observed, so the compiler keeps the copy.
        benchmark::ClobberMemory();
        return static_cast<long>(in.size());
    }
};

template <class Converter>
void text_bench(benchmark::State &state, const Pair *p) {
    Converter c(*p);
    if (!c.valid()) {
        state.SkipWithError("cannot open the converter");
        return;
    }
    // Three output bytes per input byte plus slack, enough for these pairs, whose widest growth is
    // into three-byte UTF-8 characters.
    std::string out(p->text.size() * 3 + 16, '\0');
    // One untimed conversion checks that the text converts. Results inside the timed loop are not
    // checked again.
    if (c.convert(p->text, out.data(), out.size()) < 0) {
        state.SkipWithError("the text does not convert");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.convert(p->text, out.data(), out.size()));
    }
    // Rates are counted in input bytes, so converters of one pair compare directly even though
    // their output sizes differ.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p->text.size()));
}

template <class Converter>
void field_bench(benchmark::State &state, const Pair *p) {
    Converter c(*p);
    if (!c.valid() || p->fields.empty()) {
        state.SkipWithError("cannot open the converter");
        return;
    }
    // A field closes at most one character past 16 bytes, so 128 bytes leaves room for threefold
    // growth.
    char out[128];
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string &f = p->fields[i];
        // The converter and any descriptor it holds are opened before the loop, so opening cost
        // stays outside the time per call.
        benchmark::DoNotOptimize(c.convert(f, out, sizeof out));
        // Field lengths differ, so bytes are summed per call rather than derived from the
        // iteration count.
        bytes += f.size();
        // Cycles through the fields in order, wrapping back to the first.
        if (++i == p->fields.size()) i = 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// TARNWICKDIR defaults to the build tree: this program is in <build>/bench.
void default_installation() {
    // A TARNWICKDIR already in the environment always wins.
    if (std::getenv("TARNWICKDIR") != nullptr) return;
    char path[4096];
    // readlink does not terminate the path, so its returned length n sizes the string below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    std::string dir(path, static_cast<std::size_t>(n));
    // Drops the last two path components: <build>/bench/conv_data_bench becomes <build>/bench,
    // then <build>.
    for (int up = 0; up < 2; ++up) dir.erase(dir.rfind('/'));
    setenv("TARNWICKDIR", dir.c_str(), 0);
}

template <class Converter>
void register_converter(const char *name) {
    // Registers two benchmarks per pair for this converter, each given the pair's address in the
    // static vector.
    for (const Pair &p : pairs()) {
        benchmark::RegisterBenchmark(("BM_Text/" + std::string(p.label) + "/" + name).c_str(),
                                     text_bench<Converter>, &p);
        benchmark::RegisterBenchmark(("BM_Field/" + std::string(p.label) + "/" + name).c_str(),
                                     field_bench<Converter>, &p);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // Must run before any benchmark opens a converter, since Ours loads its conversion files from
    // TARNWICKDIR.
    default_installation();
    // The first registration builds all texts and fields through pairs(). Benchmarks then run in
    // registration order: every pair with ours, then iconv, ICU when built in, and memcpy.
    register_converter<Ours>("ours");
    register_converter<Iconv>("iconv");
#if TARNWICK_BENCH_ICU
    register_converter<Icu>("icu");
#endif
    register_converter<Memcpy>("memcpy");
    benchmark::Initialize(&argc, argv);
    // Flags that Initialize did not consume end the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
