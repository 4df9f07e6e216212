// Code-set conversion through gl_cv_mconv with synthetic tables, written
// with the conversion file writer and loaded by the reader:
//   latin1_utf8   one-byte keys, bytes 80..ff to two bytes (the 819 to
//                 utf8 shape);
//   utf8_latin1   the way back: keys of one and two bytes to one byte;
//   sjis_utf8     a double-byte code set, leads 81..9f and e0..ef with
//                 trails 40..7e and 80..fc, and single bytes a1..df, to
//                 three bytes;
//   latin1_ucs2le one-byte keys to a two-byte little-endian target;
//   single        a single-byte pair.
// The peer is the C library's iconv on the real code sets (ISO-8859-1,
// UTF-8, SHIFT_JIS, UCS-2LE), on the same texts; the tables' contents differ
// from the real ones but their shapes and the work per character match.
// Throughput is reported as input bytes per second.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gls/conv.h"

namespace {

using namespace tarnwick::gls;

// Builds a table with make_conversion_table from target_max, longest and shortest, fills it
// through fill, writes it with write_cvo and loads the text back with load_cvo, so every benchmark
// runs on the loaded form. Any failing step returns nullptr, which run_conv reports as a skip. The
// caller owns the result and releases it with free_conv.
gl_conv *build(int target_max, int longest, int shortest, int source_max, int target_min,
               void (*fill)(CkTable &)) {
    CkTable *table = nullptr;
    if (make_conversion_table(target_max, longest, shortest, &table) != kGlOk) return nullptr;
    fill(*table);
    CvoDescription d{};
    d.target_min_len = target_min;
    d.target_max_len = target_max;
    d.source_min_len = 1;
    d.source_max_len = source_max;
    // The expansion factor is set to the widest target length.
    d.expansion = static_cast<float>(target_max);
    d.table = table;
    CkTextOut text;
    const GlError e = write_cvo(d, text);
    // The table is released right after writing, before the load, and on the error path as well.
    free_cktable(table);
    if (e != kGlOk) return nullptr;
    gl_conv *cv = nullptr;
    return load_cvo(text.data(), text.size(), &cv) == kGlOk ? cv : nullptr;
}

// Copies the key and output bytes into four-byte arrays; the lists used in this file hold at most
// three bytes. The result of set_conversion is discarded.
void set(CkTable &t, std::initializer_list<unsigned> key, unsigned flags,
         std::initializer_list<unsigned> out) {
    unsigned char k[4];
    unsigned char o[4];
    std::size_t nk = 0;
    std::size_t no = 0;
    for (unsigned v : key) k[nk++] = static_cast<unsigned char>(v);
    for (unsigned v : out) o[no++] = static_cast<unsigned char>(v);
    (void)set_conversion(t, k, nk, flags, o, no);
}

// Byte 0 maps to 0 with the terminator flag, and bytes 1 to 7f map to themselves.
void fill_ascii(CkTable &t) {
    set(t, {0}, kCvTerminator, {0});
    for (unsigned b = 1; b < 0x80; ++b) set(t, {b}, kCvValid, {b});
}

gl_conv *latin1_utf8() {
    // The arguments are: target at most 2 bytes, keys of exactly 1 byte, source at most 1, target
    // at least 1.
    return build(2, 1, 1, 1, 1, [](CkTable &t) {
        fill_ascii(t);
        // High bytes take the two-byte UTF-8 form: 0xE9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
        for (unsigned b = 0x80; b < 0x100; ++b)
            set(t, {b}, kCvValid, {0xc0 | b >> 6, 0x80 | (b & 0x3f)});
    });
}

gl_conv *utf8_latin1() {
    return build(1, 2, 1, 2, 1, [](CkTable &t) {
        fill_ascii(t);
        // This is the inverse of latin1_utf8: the two-byte sequence is the key and the original
        // byte the output, so C3 A9 maps back to E9.
        for (unsigned b = 0x80; b < 0x100; ++b)
            set(t, {0xc0 | b >> 6, 0x80 | (b & 0x3f)}, kCvValid, {b});
    });
}

gl_conv *sjis_utf8() {
    return build(3, 2, 1, 2, 1, [](CkTable &t) {
        fill_ascii(t);
        unsigned n = 0;
        // Covers 31 + 16 = 47 lead bytes times 188 trails (40 to fc without 7f), 8836 entries.
        // Since 8836 is below 0x5000, each entry gets its own cp upward from 0x4e00.
        for (unsigned lead = 0x81; lead <= 0xef; ++lead) {
            if (lead > 0x9f && lead < 0xe0) continue;
            for (unsigned trail = 0x40; trail <= 0xfc; ++trail) {
                if (trail == 0x7f) continue;
                // The output is the three-byte UTF-8 form of cp: n = 0 gives cp 0x4e00 and the
                // bytes E4 B8 80.
                const unsigned cp = 0x4e00 + n++ % 0x5000;
                set(t, {lead, trail}, kCvValid,
                    {0xe0 | cp >> 12, 0x80 | (cp >> 6 & 0x3f), 0x80 | (cp & 0x3f)});
            }
        }
        // Single bytes a1 to df get three-byte outputs starting EF BD, so a1 gives EF BD A1.
        for (unsigned b = 0xa1; b <= 0xdf; ++b)
            set(t, {b}, kCvValid, {0xef, 0xbd, 0x80 | (b & 0x3f)});
    });
}

// Target length is fixed at 2, and byte 0 terminates with two zero bytes.
gl_conv *latin1_ucs2le() {
    return build(2, 1, 1, 1, 2, [](CkTable &t) {
        set(t, {0}, kCvTerminator, {0, 0});
        for (unsigned b = 1; b < 0x100; ++b) set(t, {b}, kCvValid, {0, b});
    });
}

gl_conv *single() {
    return build(1, 1, 1, 1, 1, [](CkTable &t) {
        fill_ascii(t);
        // Flipping bit 5 maps each high byte to another high byte, 0xE9 to 0xC9, one byte each
        // way.
        for (unsigned b = 0x80; b < 0x100; ++b) set(t, {b}, kCvValid, {b ^ 0x20});
    });
}

// Western European text: mostly ASCII, about one byte in eight accented.
std::string latin1_text(std::size_t size, int high_per_256) {
    // Uses a fixed seed and appends one byte per step, so the text is exactly size bytes. A high
    // byte from 0xC0 to 0xFF is chosen when a draw in 0..255 falls below high_per_256, so 32 gives
    // about one in eight and 0 gives pure ASCII. Other bytes are a blank one time in eight and
    // otherwise a lowercase letter.
    std::mt19937 rng(11);
    std::string s;
    while (s.size() < size) {
        if (static_cast<int>(rng() % 256) < high_per_256) {
            s += static_cast<char>(0xc0 + rng() % 0x40);
        } else {
            s += static_cast<char>(rng() % 8 == 0 ? ' ' : 'a' + rng() % 26);
        }
    }
    return s;
}

std::string latin1_to_utf8(const std::string &in) {
    // A reference UTF-8 encoding using the same formula as the tables; it builds the UTF-8 input
    // and checks output.
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xc0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Japanese text: two-byte characters of rows 17 to 46 (leads 89..97),
// ASCII and half-width katakana. mixed: each character drawn on its own
// (11 in 16 two-byte), the worst case for prediction; runs: runs of 5 to 40
// two-byte characters between runs of 1 to 12 ASCII characters, with a
// half-width run now and then, as running text has them.
std::string sjis_text(std::size_t size, bool runs) {
    std::mt19937 rng(13);
    std::string s;
    // Uses leads 0x89 to 0x97 (15 values). The trail draw of 0x40 to 0xfb is bumped by one from
    // 0x7f up, giving 0x40 to 0xfc without 0x7f, 188 values, all present in the sjis_utf8 table.
    const auto two_byte = [&] {
        s += static_cast<char>(0x89 + rng() % 15);
        unsigned trail = 0x40 + rng() % 0xbc;
        if (trail >= 0x7f) ++trail;
        s += static_cast<char>(trail);
    };
    const auto ascii = [&] { s += static_cast<char>('a' + rng() % 26); };
    // 0xa1 plus 0 to 62 gives 0xa1 to 0xdf, the single-byte range of the table.
    const auto kana = [&] { s += static_cast<char>(0xa1 + rng() % 0x3f); };
    while (s.size() < size) {
        if (!runs) {
            // Draws 0 to 10 give two-byte characters, 11 to 14 ASCII and 15 half-width: 11, 4 and
            // 1 in 16.
            const unsigned r = rng() % 16;
            if (r < 11) {
                two_byte();
            } else if (r < 15) {
                ascii();
            } else {
                kana();
            }
            continue;
        }
        for (unsigned n = 5 + rng() % 36; n > 0; --n) two_byte();
        for (unsigned n = 1 + rng() % 12; n > 0; --n) ascii();
        if (rng() % 8 == 0) {
            for (unsigned n = 1 + rng() % 6; n > 0; --n) kana();
        }
    }
    while (s.size() > size) s.pop_back();
    // Whole characters only.
    std::size_t pos = 0;
    // Walks from the start by characters, two bytes for leads 81 to 9f, the only leads the text
    // uses. If the cut fell inside a two-byte character, pos ends one past the end and the lone
    // lead is dropped.
    while (pos < s.size()) {
        const auto c = static_cast<unsigned char>(s[pos]);
        pos += c >= 0x81 && c <= 0x9f ? 2 : 1;
    }
    if (pos > s.size()) s.pop_back();
    return s;
}

// 64 KiB of input per throughput run.
constexpr std::size_t kTextSize = 64 * 1024;

void run_conv(benchmark::State &state, gl_conv *cv, const std::string &in) {
    if (cv == nullptr) {
        state.SkipWithError("cannot build the table");
        return;
    }
    // Four bytes per input byte plus 16 exceeds any table here, whose widest output is three bytes
    // for a one-byte key.
    std::vector<char> out(in.size() * 4 + 16);
    int written = 0;
    for (auto _ : state) {
        const char *p = in.data();
        // Pointers and counts are reset every iteration because gl_cv_mconv advances p and o and
        // decrements left and space.
        int left = static_cast<int>(in.size());
        char *o = out.data();
        int space = static_cast<int>(out.size());
        int subst;
        // A non-zero return marks the run failed and ends the loop.
        if (gl_cv_mconv(cv, nullptr, &p, &left, &o, &space, &subst) != 0) {
            state.SkipWithError("conversion failed");
            break;
        }
        // Only the last iteration's output length is kept, and it is reported as the out_bytes
        // counter.
        written = static_cast<int>(o - out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["out_bytes"] = written;
    // run_conv takes ownership of cv and frees it; the nullptr path has nothing to free.
    free_conv(cv);
}

void run_iconv(benchmark::State &state, const char *to, const char *from, const std::string &in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> out(in.size() * 4 + 16);
    for (auto _ : state) {
        char *p = const_cast<char *>(in.data());
        std::size_t left = in.size();
        char *o = out.data();
        std::size_t space = out.size();
        // iconv returns (size_t)-1 on error, which ends the run as failed.
        if (iconv(cd, &p, &left, &o, &space) == static_cast<std::size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    iconv_close(cd);
}

// ---- Throughput ----

void BM_conv_latin1_utf8(benchmark::State &state) {
    // The argument is the number of accented bytes per 256, passed as high_per_256.
    run_conv(state, latin1_utf8(), latin1_text(kTextSize, static_cast<int>(state.range(0))));
}
void BM_iconv_latin1_utf8(benchmark::State &state) {
    run_iconv(state, "UTF-8", "ISO-8859-1",
              latin1_text(kTextSize, static_cast<int>(state.range(0))));
}
// Argument: accented bytes per 256.
BENCHMARK(BM_conv_latin1_utf8)->Arg(0)->Arg(32)->Arg(128);
BENCHMARK(BM_iconv_latin1_utf8)->Arg(0)->Arg(32)->Arg(128);

void BM_conv_utf8_latin1(benchmark::State &state) {
    // The input is the UTF-8 form of Latin-1 text, so it grows with the argument: at 32 accented
    // per 256, 65536 Latin-1 bytes become about 73728 bytes, and throughput counts those UTF-8
    // bytes.
    run_conv(state, utf8_latin1(),
             latin1_to_utf8(latin1_text(kTextSize, static_cast<int>(state.range(0)))));
}
void BM_iconv_utf8_latin1(benchmark::State &state) {
    run_iconv(state, "ISO-8859-1", "UTF-8",
              latin1_to_utf8(latin1_text(kTextSize, static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_conv_utf8_latin1)->Arg(8)->Arg(32);
BENCHMARK(BM_iconv_utf8_latin1)->Arg(8)->Arg(32);

void BM_conv_sjis_utf8(benchmark::State &state) {
    // A non-zero argument selects runs, zero selects mixed.
    run_conv(state, sjis_utf8(), sjis_text(kTextSize, state.range(0) != 0));
}
void BM_iconv_sjis_utf8(benchmark::State &state) {
    run_iconv(state, "UTF-8", "SHIFT_JIS", sjis_text(kTextSize, state.range(0) != 0));
}
// Argument: 1 runs, 0 mixed.
BENCHMARK(BM_conv_sjis_utf8)->Arg(1)->Arg(0);
BENCHMARK(BM_iconv_sjis_utf8)->Arg(1)->Arg(0);

void BM_conv_latin1_ucs2le(benchmark::State &state) {
    run_conv(state, latin1_ucs2le(), latin1_text(kTextSize, 32));
}
void BM_iconv_latin1_ucs2le(benchmark::State &state) {
    run_iconv(state, "UCS-2LE", "ISO-8859-1", latin1_text(kTextSize, 32));
}
BENCHMARK(BM_conv_latin1_ucs2le);
BENCHMARK(BM_iconv_latin1_ucs2le);

void BM_conv_single_byte(benchmark::State &state) {
    // No C-library peer is registered for this synthetic pair.
    run_conv(state, single(), latin1_text(kTextSize, 32));
}
BENCHMARK(BM_conv_single_byte);

// ---- Short fields: one call per 16-byte field ----

void BM_conv_latin1_utf8_field16(benchmark::State &state) {
    gl_conv *cv = latin1_utf8();
    // 256 fields of 16 bytes, 4096 bytes in all. i & 255 cycles through them, so field 3 starts at
    // byte 48.
    const std::string text = latin1_text(16 * 256, 32);
    // 64 bytes hold the largest output, 16 high bytes at two bytes each, which is 32.
    char out[64];
    std::size_t i = 0;
    for (auto _ : state) {
        const char *p = text.data() + (i++ & 255) * 16;
        int left = 16;
        char *o = out;
        int space = sizeof out;
        int subst;
        benchmark::DoNotOptimize(gl_cv_mconv(cv, nullptr, &p, &left, &o, &space, &subst));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 16));
    // After timing, the first field is converted again and compared with the reference encoding.
    // This checks that the table and gl_cv_mconv give the expected UTF-8 for it.
    const char *p = text.data();
    int left = 16;
    char *o = out;
    int space = sizeof out;
    int subst;
    if (gl_cv_mconv(cv, nullptr, &p, &left, &o, &space, &subst) != 0 ||
        std::string(out, o) != latin1_to_utf8(text.substr(0, 16))) {
        state.SkipWithError("wrong result");
    }
    free_conv(cv);
}
BENCHMARK(BM_conv_latin1_utf8_field16);

void BM_iconv_latin1_utf8_field16(benchmark::State &state) {
    iconv_t cd = iconv_open("UTF-8", "ISO-8859-1");
    const std::string text = latin1_text(16 * 256, 32);
    char out[64];
    std::size_t i = 0;
    for (auto _ : state) {
        char *p = const_cast<char *>(text.data()) + (i++ & 255) * 16;
        std::size_t left = 16;
        char *o = out;
        std::size_t space = sizeof out;
        benchmark::DoNotOptimize(iconv(cd, &p, &left, &o, &space));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 16));
    iconv_close(cd);
}
BENCHMARK(BM_iconv_latin1_utf8_field16);

void BM_conv_sjis_utf8_field16(benchmark::State &state) {
    gl_conv *cv = sjis_utf8();
    std::string text;
    // 16-byte fields of whole characters.
    const std::string source = sjis_text(kTextSize, true);
    std::vector<std::string> fields;
    for (std::size_t pos = 0; fields.size() < 256;) {
        std::string f;
        // Appends whole characters until the field has at least 15 bytes. A two-byte character at
        // 14 bytes ends it at 16, so fields hold 15 or 16 bytes and never split a character.
        while (f.size() < 15) {
            const auto c = static_cast<unsigned char>(source[pos]);
            // The lead test includes e0 to ef, matching the table, though sjis_text never writes
            // those leads.
            const std::size_t n = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xef) ? 2 : 1;
            f.append(source, pos, n);
            pos += n;
        }
        fields.push_back(f);
    }
    // The largest field output is 16 half-width bytes at three bytes each, 48, which fits within
    // 64.
    char out[64];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string &f = fields[i++ & 255];
        const char *p = f.data();
        int left = static_cast<int>(f.size());
        char *o = out;
        int space = sizeof out;
        int subst;
        benchmark::DoNotOptimize(gl_cv_mconv(cv, nullptr, &p, &left, &o, &space, &subst));
        benchmark::DoNotOptimize(out);
    }
    free_conv(cv);
}
BENCHMARK(BM_conv_sjis_utf8_field16);

// The lookup alone: counting only, no output written.
void BM_conv_sjis_utf8_count(benchmark::State &state) {
    gl_conv *cv = sjis_utf8();
    const std::string in = sjis_text(kTextSize, true);
    for (auto _ : state) {
        const char *p = in.data();
        int left = static_cast<int>(in.size());
        // A space of 1 << 30 is far beyond 64 KiB at three bytes per byte, so counting is never
        // cut short for lack of space. No output pointer is given.
        int space = 1 << 30;
        int subst;
        benchmark::DoNotOptimize(gl_mconvlen(cv, nullptr, &p, &left, &space, &subst));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    free_conv(cv);
}
BENCHMARK(BM_conv_sjis_utf8_count);

}  // namespace
