// Code-set conversion: the conversion file writer and reader, the choice of
// converter, the five converters with their error positions, output space
// sweeps and shift states, loading by specifiers, names and file names, the
// sentinels, and malformed files with allocation counting.
//
// Fixtures are conversion files made with the writer from small tables:
//   multibyte  ASCII, two-byte characters 81..84 40..7e to three bytes, one
//              inexact byte, a key with an invalid item, an unmapped byte;
//   single     single-byte with a reversed upper half;
//   le_source  two-byte little-endian source to single bytes;
//   le_target  single bytes to a two-byte little-endian target;
//   shift_out  a target with shift sequences ESC $ B / ESC ( B;
//   shift_in   a source with SO/SI shift bytes and a shifted-state table.
// Each test case runs in a process of its own, so slots and log switches set
// by one case never reach another.
#include "gls/conv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixture.h"
#include "tarnwick.h"

namespace {

using namespace tarnwick::gls;
using namespace std::string_literals;
using tarnwick::test::ScopedEnv;
using tarnwick::test::TempDir;

// Short alias for the valid flag. The fixture tables OR it with kCvInexact or kCvTargetShifted,
// and a mapping whose flags are 0 stands for an invalid item.
constexpr unsigned kValid = kCvValid;

// ---------------------------------------------------------------- fixtures

struct Mapping {
    // The source bytes of one table entry. Keys may hold NUL, so they are passed on with an
    // explicit length and never as C strings.
    std::string key;
    // Handed straight to set_conversion. A value of 0 marks the key as an invalid sequence, which
    // the converters report with error 1.
    unsigned flags;
    // The target bytes. An empty string with the valid flag makes the key convert to nothing; with
    // flags 0 or kCvSourceShift it carries no output.
    std::string out;
};

// Everything cvo_text needs for one conversion file. The defaults describe a stateless file from
// single bytes to single bytes with expansion 1.
struct Spec {
    // The writer rejects a stateful source without a shifted table, and a shifted table without a
    // stateful source.
    int source_stateful = 0;
    int target_stateful = 0;
    // Four shift sequences, written as a length followed by hex bytes. In shift_out_spec,
    // StatefulTarget shows that the first one enters the shifted target state and the second one
    // leaves it.
    std::array<std::string, 4> shifts;
    // Target character lengths. The largest one also sets the table's item size, and the reader
    // accepts only 1..4 for it.
    int target_min = 1;
    int target_max = 1;
    int source_min = 1;
    int source_max = 1;
    // Written as the last integer of the field line. When it is set, the loaded converter keeps no
    // single-byte table, though it still converts.
    int sb_flag = 0;
    // The factor that gl_iconv_expansion reads back and that gl_cv_outbuflen multiplies by. With
    // 3, gl_cv_outbuflen(cv, 5) gives 15.
    float expansion = 1;
    // Longest and shortest key lengths for make_conversion_table; a longest of 5 is rejected
    // there.
    int longest = 1;
    int shortest = 1;
    std::vector<Mapping> table;
    // The table used while the source is shifted. cvo_text builds it only when source_stateful is
    // nonzero.
    std::vector<Mapping> shifted;
    // Extra header lines. The writer adds three fixed lines to their count, so two lines give
    // HEADER_LINES=5.
    std::vector<std::string> header_lines;
    // Chooses the writer's compressed table form. The round-trip test requires both forms to read
    // back to the same converter and the same text.
    bool compressed = false;
};

// Releases tables from make_conversion_table or create_cktable with free_cktable when the owning
// pointer goes away.
struct TableDeleter {
    void operator()(CkTable *t) const { free_cktable(t); }
};
using Table = std::unique_ptr<CkTable, TableDeleter>;

// Views a string's bytes as unsigned for the table API. The pointer is only valid while s is
// unchanged and alive.
const unsigned char *u(const std::string &s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}

// Creates an empty conversion table sized by the spec's target_max, longest and shortest, then
// enters the mappings in order. Each failure is reported with the length of the offending key.
Table build_table(const Spec &spec, const std::vector<Mapping> &maps) {
    CkTable *t = nullptr;
    EXPECT_EQ(make_conversion_table(spec.target_max, spec.longest, spec.shortest, &t), kGlOk);
    for (const Mapping &m : maps) {
        EXPECT_EQ(set_conversion(*t, u(m.key), m.key.size(), m.flags, u(m.out), m.out.size()),
                  kGlOk)
            << "key of " << m.key.size() << " bytes";
    }
    return Table(t);
}

// The conversion file text of a spec, through the writer.
std::string cvo_text(const Spec &spec) {
    Table table = build_table(spec, spec.table);
    // A shifted table exists only for a stateful source. Otherwise the description's shifted
    // pointer stays null, which is the pairing the writer demands.
    Table shifted = spec.source_stateful != 0 ? build_table(spec, spec.shifted) : Table();
    // These pointers point into spec.header_lines, so they stay valid for the write below as long
    // as spec does.
    std::vector<const char *> lines;
    for (const std::string &l : spec.header_lines) lines.push_back(l.c_str());
    CvoDescription d{};
    d.header_lines = lines.data();
    d.header_line_count = lines.size();
    d.source_stateful = spec.source_stateful;
    d.target_stateful = spec.target_stateful;
    // Copies each of the four sequences. An empty string gives length 0, which the writer prints
    // as a lone 0 line.
    for (int i = 0; i < 4; ++i) {
        d.shift[i].length = static_cast<int>(spec.shifts[i].size());
        std::memcpy(d.shift[i].bytes, spec.shifts[i].data(), spec.shifts[i].size());
    }
    d.target_min_len = spec.target_min;
    d.target_max_len = spec.target_max;
    // Marker values. The round-trip test expects 7 and 9 back, and they are the third and fourth
    // numbers of the field line.
    d.further[0] = 7;
    d.further[1] = 9;
    d.source_min_len = spec.source_min;
    d.source_max_len = spec.source_max;
    d.sb_table_flag = spec.sb_flag;
    d.expansion = spec.expansion;
    d.table = table.get();
    d.shifted_table = shifted.get();
    d.compressed = spec.compressed;
    CkTextOut out;
    // The writer appends to out. On a rejected description it leaves out as it was, which
    // WriterRejectsWhatTheReaderCannotRead checks.
    EXPECT_EQ(write_cvo(d, out), kGlOk);
    // Returns the whole text, so callers can edit or cut it to make malformed files.
    return std::string(out.data(), out.size());
}

std::string byte(int b) {
    return std::string(1, static_cast<char>(b));
}

// Entry i of the result is the mapping for byte i: entry 0 is the NUL terminator, and 1..0x7f map
// to themselves. shift_in_spec relies on this indexing to rewrite A..Z.
std::vector<Mapping> ascii(unsigned terminator_flags = kCvTerminator) {
    // The s suffix gives the NUL key and output a length of 1 rather than 0.
    std::vector<Mapping> maps{{"\0"s, terminator_flags, "\0"s}};
    for (int b = 1; b < 0x80; ++b) maps.push_back({byte(b), kValid, byte(b)});
    return maps;
}

// Two-byte keys 81..84 40..7e and one-byte keys a0..df both go to three bytes, so target_max,
// longest and the factor fit the longest output.
Spec multibyte_spec() {
    Spec s;
    s.target_max = 3;
    s.source_max = 2;
    s.longest = 2;
    s.expansion = 3;
    s.table = ascii();
    for (int lead = 0x81; lead <= 0x84; ++lead) {
        for (int trail = 0x40; trail <= 0x7e; ++trail) {
            // Lead 81 with trail 40 gives e3 80 80; lead 84 with trail 7e gives e3 83 be, as in
            // the "last two-byte" case.
            s.table.push_back({byte(lead) + byte(trail), kValid,
                               "\xe3"s + byte(0x80 + lead - 0x81) + byte(0x80 + trail - 0x40)});
        }
    }
    // One-byte keys a0..df give ef bd followed by b - 0x20, so a1 becomes ef bd 81.
    for (int b = 0xa0; b <= 0xdf; ++b)
        s.table.push_back({byte(b), kValid, "\xef\xbd"s + byte(b - 0x20)});
    // Converts to '?' and sets the substitution flag that gl_cv_mconv reports through its last
    // argument.
    s.table.push_back({"\xe0", kValid | kCvInexact, "?"});
    s.table.push_back({"\x85\x40", 0, ""});  // a key whose item marks an invalid sequence
    return s;
}

// The upper half is reversed: b becomes 0xff - (b - 0x80), so 80 becomes ff and a0 becomes df.
Spec single_spec() {
    Spec s;
    s.table = ascii();
    for (int b = 0x80; b <= 0xff; ++b) {
        if (b == 0x90) {
            s.table.push_back({byte(b), kValid | kCvInexact, "?"});
        } else if (b == 0x92) {
            s.table.push_back({byte(b), kValid, ""});  // converts to nothing
        } else if (b != 0x91) {                        // 0x91 keeps the invalid default item
            s.table.push_back({byte(b), kValid, byte(0xff - (b - 0x80))});
        }
    }
    return s;
}

// Keys are built high byte first, and input is read low byte first. So input 41 00 finds key 00 41
// and gives A.
Spec le_source_spec() {
    Spec s;
    s.source_min = s.source_max = 2;
    s.longest = s.shortest = 2;
    s.table.push_back({"\0\0"s, kCvTerminator, "\0"s});
    for (int b = 1; b < 0x100; ++b) s.table.push_back({"\0"s + byte(b), kValid, byte(b)});
    // Reached by input ac 20 and substituted, as the "inexact" case of LittleEndianSource shows.
    s.table.push_back({"\x20\xac", kValid | kCvInexact, "?"});
    return s;
}

// Each output item is written with its bytes reversed: A, mapped to 00 41, gives 41 00, and a4,
// mapped to 20 ac, gives ac 20.
Spec le_target_spec() {
    Spec s;
    s.target_min = s.target_max = 2;
    s.expansion = 2;
    s.table.push_back({"\0"s, kCvTerminator, "\0\0"s});
    for (int b = 1; b < 0x100; ++b) {
        s.table.push_back({byte(b), kValid, b == 0xa4 ? "\x20\xac"s : "\0"s + byte(b)});
    }
    return s;
}

// EUC-like: two-byte characters a1..a4 a1..fe to three bytes (a1 a1
// inexact), 8e a1..df to two bytes, three-byte keys 8f a1..a2 a1..fe; with
// a two-byte target, every character to two bytes little-endian.
Spec euc_spec(bool two_byte_target) {
    Spec s;
    s.target_min = two_byte_target ? 2 : 1;
    s.target_max = two_byte_target ? 2 : 3;
    s.source_max = 3;
    s.longest = 3;
    s.expansion = 3;
    // With the two-byte target it keeps the last two bytes, otherwise all three. So a2 a1 becomes
    // e4 a2 a1, or a2 a1.
    const auto out = [&](int a, int b, int c) {
        return two_byte_target ? byte(b) + byte(c) : byte(a) + byte(b) + byte(c);
    };
    s.table.push_back({"\0"s, kCvTerminator, two_byte_target ? "\0\0"s : "\0"s});
    for (int b = 1; b < 0x80; ++b)
        s.table.push_back({byte(b), kValid, two_byte_target ? byte(b) + "\0"s : byte(b)});
    for (int lead = 0xa1; lead <= 0xa4; ++lead) {
        for (int trail = 0xa1; trail <= 0xfe; ++trail) {
            // Only a1 a1 is inexact, so substitution turns up wherever that character appears in
            // the long-text rounds.
            const unsigned flags = lead == 0xa1 && trail == 0xa1 ? kValid | kCvInexact : kValid;
            s.table.push_back({byte(lead) + byte(trail), flags, out(0xe4, lead, trail)});
        }
    }
    for (int b = 0xa1; b <= 0xdf; ++b) {
        // 8e b becomes ef b, or b ff with the two-byte target.
        s.table.push_back(
            {"\x8e"s + byte(b), kValid, two_byte_target ? byte(b) + "\xff"s : "\xef"s + byte(b)});
    }
    // Three-byte keys led by 8f are why source_max and longest are 3 here.
    for (int second = 0xa1; second <= 0xa2; ++second) {
        for (int third = 0xa1; third <= 0xfe; ++third) {
            s.table.push_back(
                {"\x8f"s + byte(second) + byte(third), kValid, out(0xe5, second, third)});
        }
    }
    return s;
}

// Bytes 80..9f are marked target-shifted and become 30 21 up to 30 40. The converter must write
// the first sequence before them and the second after them.
Spec shift_out_spec() {
    Spec s;
    s.target_stateful = 1;
    s.shifts = {"\x1b$B", "\x1b(B", "\x0e", ""};
    s.target_max = 2;
    // The factor 8 covers a shifted character with both sequences: 3 + 2 + 3 bytes for one input
    // byte.
    s.expansion = 8;
    s.table = ascii();
    for (int b = 0x80; b < 0xa0; ++b) {
        s.table.push_back({byte(b), kValid | kCvTargetShifted, "\x30"s + byte(b - 0x80 + 0x21)});
    }
    return s;
}

// UTF-8 to a single-byte target: c2 80..c3 bf to 80..ff except c3 a9
// (inexact, to "e"), c3 80 (an invalid item), c2 81 (unmapped) and c2 a4 (to
// nothing); a key c4 41 whose second byte is not a continuation byte; whole
// keys d0 and ff of one byte; e2 82 ac and f0 9f 98 80 (inexact) longer.
Spec utf8_single_spec() {
    Spec s;
    s.source_max = 4;
    s.longest = 4;
    s.table = ascii();
    for (int cp = 0x80; cp <= 0xff; ++cp) {
        // Encodes cp as two UTF-8 bytes. For example, cp e9 gives c3 a9: 0xc0 | 3, then 0x80 |
        // 0x29.
        const std::string key = byte(0xc0 | cp >> 6) + byte(0x80 | (cp & 0x3f));
        if (cp == 0xe9) {
            s.table.push_back({key, kValid | kCvInexact, "e"});
        } else if (cp == 0xc0) {
            s.table.push_back({key, 0, ""});
        } else if (cp == 0xa4) {
            s.table.push_back({key, kValid, ""});
        } else if (cp != 0x81) {
            s.table.push_back({key, kValid, byte(cp)});
        }
    }
    // The key's second byte is not a continuation byte, yet it is still a table key.
    s.table.push_back({"\xc4\x41", kValid, "X"});
    s.table.push_back({"\xd0", kValid, "Z"});
    s.table.push_back({"\xff", kValid, "Y"});
    s.table.push_back({"\xe2\x82\xac", kValid, "\xa4"});
    s.table.push_back({"\xf0\x9f\x98\x80", kValid | kCvInexact, "?"});
    return s;
}

// SO in the main table and SI in the shifted table carry kCvSourceShift and no output. In the
// shifted table, A..Z become a..z.
Spec shift_in_spec() {
    Spec s;
    s.source_stateful = 1;
    s.table = ascii();
    s.table.push_back({"\x0e", kCvSourceShift, ""});
    s.shifted = ascii();
    // Relies on ascii()'s indexing (entry b is byte b) to change only the outputs of A..Z.
    for (int b = 'A'; b <= 'Z'; ++b) s.shifted[static_cast<std::size_t>(b)].out = byte(b + 0x20);
    s.shifted.push_back({"\x0f", kCvSourceShift, ""});
    return s;
}

struct ConvDeleter {
    void operator()(gl_conv *cv) const { free_conv(cv); }
};
using Conv = std::unique_ptr<gl_conv, ConvDeleter>;

// Reads a conversion file text from memory. A failed load is reported here and gives an empty
// Conv, which callers check with ASSERT_NE.
Conv load_text(const std::string &text) {
    gl_conv *cv = nullptr;
    const GlError e = load_cvo(text.data(), text.size(), &cv);
    EXPECT_EQ(e, kGlOk);
    return Conv(cv);
}

// Writes the spec and reads it straight back; this is how the converter tests get their objects.
Conv load(const Spec &spec) {
    return load_text(cvo_text(spec));
}

// ---------------------------------------------------------------- running

struct Result {
    // What gl_cv_mconv returned: 0 when all input converted, -1 otherwise.
    int ret;
    // gl_errno after the call. It only matters when ret is -1, and run_cases compares it only
    // then.
    int error;
    // The bytes from the buffer start up to where the output pointer ended.
    std::string out;
    // How far the input pointer moved, so a failed call shows exactly where it stopped.
    std::size_t consumed;
    // The substitution flag as the converter set it. It starts at -1, so a call that never writes
    // it does not pass for 0.
    int substituted;
};

// Passed as inleft, it makes convert hand a null count pointer, so the text ends at its terminator
// item.
constexpr int kTerminated = -1;  // inleft absent: terminator-driven
// Fill byte for the output buffer; a byte still equal to it was not written.
constexpr char kGuard = '\xAA';

// Converts in (inleft bytes, or terminator-driven) into space bytes, and
// checks what every conversion must keep: counts that agree with the
// pointers, nothing written past the space, and at most 8 bytes written
// past the output.
Result convert(gl_conv *cv, const std::string &in, int inleft, int space,
               gl_cv_state_t *state = nullptr) {
    // 16 guard bytes past the space catch any write beyond the limit the converter was given.
    std::string buf(static_cast<std::size_t>(space) + 16, kGuard);
    const char *p = in.data();
    int left = inleft;
    char *o = buf.data();
    int room = space;
    int subst = -1;
    // Cleared so that gl_errno reports this call rather than an earlier failure on the same
    // object.
    cv->error = 0;
    const int ret =
        gl_cv_mconv(cv, state, &p, inleft == kTerminated ? nullptr : &left, &o, &room, &subst);
    Result r{ret, gl_errno(cv), std::string(buf.data(), o), static_cast<std::size_t>(p - in.data()),
             subst};
    // The remaining space must fall by exactly the bytes between the buffer start and the moved
    // output pointer.
    EXPECT_EQ(static_cast<int>(r.out.size()), space - room);
    // With a count, its decrease must equal how far the input pointer moved.
    if (inleft != kTerminated) {
        EXPECT_EQ(static_cast<int>(r.consumed), inleft - left);
    }
    // Nothing beyond space bytes may change, even when the call fails.
    for (std::size_t i = static_cast<std::size_t>(space); i < buf.size(); ++i) {
        EXPECT_EQ(buf[i], kGuard) << "written past the space at " << i;
    }
    // Inside the space, bytes after the output may differ from the guard only within 8 bytes of
    // its end. With 3 bytes written, positions 3..10 may change, but 11 onward must not.
    for (std::size_t i = r.out.size(); i < static_cast<std::size_t>(space); ++i) {
        EXPECT_TRUE(buf[i] == kGuard || i < r.out.size() + 8) << "junk after the output at " << i;
    }
    return r;
}

// Converts the whole input with a 4096-byte space, more than any fixture input here needs.
Result convert_all(gl_conv *cv, const std::string &in, gl_cv_state_t *state = nullptr) {
    return convert(cv, in, static_cast<int>(in.size()), 4096, state);
}

// Hex dumps make NULs and high bytes readable in failure messages while still comparing every
// byte.
std::string hex(const std::string &s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

// A conversion case: input, inleft (kTerminated for none), space, then the
// expected result, error code, output, bytes consumed and substitution.
struct Case {
    const char *name;
    std::string in;
    int inleft;
    int space;
    int ret;
    int error;
    std::string out;
    std::size_t consumed;
    int substituted;
};

// Each case is a fresh call on the same object, and SCOPED_TRACE names the case in any failure.
void run_cases(gl_conv *cv, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = convert(cv, c.in, c.inleft, c.space);
        EXPECT_EQ(r.ret, c.ret);
        // A successful call may leave any error code, so the code is compared only when the call
        // fails.
        if (c.ret != 0) {
            EXPECT_EQ(r.error, c.error);
        }
        EXPECT_EQ(hex(r.out), hex(c.out));
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(r.substituted, c.substituted);
    }
}

// Slots 13 and 8: live block count, and an allocation that fails.
int live_blocks = 0;
// Counts every counting_malloc call, including the one made to fail, so fail_at picks the call by
// its order.
int allocations = 0;
int fail_at = -1;  // the allocation number that fails (0-based), -1 none

void *counting_malloc(std::size_t size) {
    // Compares before incrementing, so fail_at 0 fails the first call; the failed call adds no
    // live block.
    if (allocations++ == fail_at) return nullptr;
    ++live_blocks;
    return std::malloc(size);
}

void counting_free(void *p) {
    // Freeing null is allowed and must not lower the count.
    if (p != nullptr) --live_blocks;
    std::free(p);
}

// Routes the library's allocation and release through the counters. An ASSERT failure here ends
// only this helper, not the calling test.
void route_allocation() {
    int err = 0;
    ASSERT_EQ(
        gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(counting_malloc)), 0);
    ASSERT_EQ(gl_setextfunc(&err, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free)),
              0);
}

// Slot 7: records every conversion file tried.
std::vector<std::string> opened;

// Records only .cvo paths, so other files opened along the way do not upset the order checks.
// Every call is still handed to fopen.
FILE *recording_fopen(const char *path, const char *mode) {
    if (std::string_view(path).ends_with(".cvo")) opened.emplace_back(path);
    return std::fopen(path, mode);
}

// Reads a file whole and in binary; a missing file gives an empty string.
std::string slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs a test in a scratch directory with GLSLOG on, so that gls.log can be
// read.
class LogInScratchDir {
  public:
    // The base members are built before old_, but the working directory is read here before the
    // change below, so old_ holds the caller's directory.
    LogInScratchDir() : old_(std::filesystem::current_path()) {
        env_.set("GLSLOG", "on");
        // Unset so that a GLSDEBUG value in the caller's environment takes no part in the logged
        // text.
        env_.unset("GLSDEBUG");
        // log() reads gls.log from the scratch directory, so the log is expected in the working
        // directory.
        std::filesystem::current_path(dir_.path());
    }
    // Restores the directory before dir_ is destroyed, so the scratch directory is no longer the
    // working directory when it goes away.
    ~LogInScratchDir() { std::filesystem::current_path(old_); }
    LogInScratchDir(const LogInScratchDir &) = delete;
    LogInScratchDir &operator=(const LogInScratchDir &) = delete;
    // Reads the log as it stands at this moment; it may grow between calls.
    std::string log() const { return slurp(dir_.path() / "gls.log"); }

  private:
    TempDir dir_;
    ScopedEnv env_;
    std::filesystem::path old_;
};

// ---------------------------------------------------------------- writer and reader

TEST(CvoFile, WriterTextUpToTheTable) {
    Spec s = single_spec();
    s.header_lines = {"SOURCE=latin", "TARGET=reversed"};
    s.shifts = {"", "\x1b\x28", "", "\x0e"};
    s.sb_flag = 1;
    s.expansion = 1.5f;
    const std::string text = cvo_text(s);
    // Expected start of the file: file type, version 9, HEADER_LINES as 3 plus the two extra
    // lines, then the stateful pair. Next come the four shift lines as length then hex (0, 2 1b
    // 28, 0, 1 0e), the field line (target min and max, 7 and 9, source min and max, sb flag) and
    // the factor.
    const std::string head =
        "FILE_TYPE=codeset_conversion_object\n"
        "COMPILER_VERSION=9\n"
        "HEADER_LINES=5\n"
        "SOURCE=latin\n"
        "TARGET=reversed\n"
        "0 0\n"
        "0\n"
        "21b28\n"
        "0\n"
        "10e\n"
        "1 1 7 9 1 1 1\n"
        "1.5\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The rest of the file must be exactly what write_cktable gives for the same table in its
    // uncompressed conversion-item form.
    Table table = build_table(s, s.table);
    CkTextOut expected;
    ASSERT_EQ(write_cktable(*table, kCkConversionItems, false, expected), kGlOk);
    EXPECT_EQ(text.substr(head.size()), std::string(expected.data(), expected.size()));
}

// For every fixture, both plain and compressed, the loaded fields must match the spec, and
// describe_conv plus write_cvo must give back byte-identical text.
TEST(CvoFile, EveryFixtureReadsBackAndWritesTheSameText) {
    const std::pair<const char *, Spec> specs[] = {
        {"multibyte", multibyte_spec()}, {"single", single_spec()},
        {"le_source", le_source_spec()}, {"le_target", le_target_spec()},
        {"shift_out", shift_out_spec()}, {"shift_in", shift_in_spec()}};
    for (const auto &[name, spec] : specs) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(name) + (compressed ? " compressed" : " plain"));
            Spec s = spec;
            s.compressed = compressed;
            const std::string text = cvo_text(s);
            Conv cv = load_text(text);
            ASSERT_NE(cv, nullptr);
            EXPECT_EQ(cv->target_max_len, s.target_max);
            EXPECT_EQ(cv->further[0], 7);
            EXPECT_EQ(cv->further[1], 9);
            EXPECT_EQ(cv->expansion, s.expansion);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(std::string(reinterpret_cast<const char *>(cv->shift[i].bytes),
                                      static_cast<std::size_t>(cv->shift[i].length)),
                          s.shifts[static_cast<std::size_t>(i)]);
            }
            // The compressed choice is set from the loop so that the rewrite uses the same table
            // form as the text it is compared with.
            CvoDescription d = describe_conv(*cv);
            d.compressed = compressed;
            CkTextOut again;
            ASSERT_EQ(write_cvo(d, again), kGlOk);
            EXPECT_EQ(std::string(again.data(), again.size()), text);
        }
    }
}

// The reader takes the default item a file holds; the writer writes it back
// (a fuzzing find: a file with a valid default item could not be rewritten).
TEST(CvoFile, DefaultItemIsKept) {
    // The default item handed to create_cktable; its first byte carries the valid flag and is
    // compared after loading.
    const unsigned char def[3] = {kValid | 1, 'D', 0};
    CkTable *t = nullptr;
    ASSERT_EQ(create_cktable(3, 2, 1, 0, def, &t), kGlOk);
    Table table(t);
    ASSERT_EQ(set_conversion(*table, u("\x81\x40"), 2, kValid, u("XY"), 2), kGlOk);
    CvoDescription d{};
    d.target_min_len = 1;
    d.target_max_len = 2;
    d.source_min_len = 1;
    d.source_max_len = 2;
    d.expansion = 2;
    d.table = table.get();
    CkTextOut text;
    ASSERT_EQ(write_cvo(d, text), kGlOk);
    Conv cv = load_text(std::string(text.data(), text.size()));
    ASSERT_NE(cv, nullptr);
    // The reader keeps the file's default item rather than replacing it.
    EXPECT_EQ(cv->table->default_item[0], def[0]);
    CkTextOut again;
    ASSERT_EQ(write_cvo(describe_conv(*cv), again), kGlOk);
    EXPECT_EQ(std::string(again.data(), again.size()), std::string(text.data(), text.size()));
    // Keys still decide: a byte without a key is no character.
    EXPECT_EQ(convert_all(cv.get(), "\x81\x40").out, "XY");
    // A has no key, so it fails with the unmapped code 1 even though the default item is marked
    // valid.
    EXPECT_EQ(convert_all(cv.get(), "A").error, 1);
}

// Each description is wrong in exactly one way. write_cvo must return kGlBadArgument and append
// nothing to the output.
TEST(CvoFile, WriterRejectsWhatTheReaderCannotRead) {
    const Spec s = single_spec();
    Table table = build_table(s, s.table);
    Table two_byte_items;
    CkTable *t = nullptr;
    // Two-byte items, while every description below declares target_max 1.
    ASSERT_EQ(make_conversion_table(2, 1, 1, &t), kGlOk);
    two_byte_items.reset(t);
    const char *bad_line[] = {"A\nB"};
    // A valid baseline with one-byte source and target; each case changes one field of a fresh
    // copy.
    const auto base = [&] {
        CvoDescription d{};
        d.target_min_len = d.target_max_len = d.source_min_len = d.source_max_len = 1;
        d.expansion = 1;
        d.table = table.get();
        return d;
    };
    std::vector<std::pair<const char *, CvoDescription>> cases;
    CvoDescription d = base();
    d.target_max_len = 5;
    cases.emplace_back("target max 5", d);
    d = base();
    d.further[1] = -1;
    cases.emplace_back("negative integer", d);
    d = base();
    d.shift[2].length = 5;
    cases.emplace_back("sequence of 5", d);
    d = base();
    d.expansion = -1;
    cases.emplace_back("negative factor", d);
    d = base();
    d.header_lines = bad_line;
    d.header_line_count = 1;
    cases.emplace_back("newline in a header line", d);
    d = base();
    d.table = two_byte_items.get();
    cases.emplace_back("items of the wrong size", d);
    d = base();
    d.source_stateful = 1;
    cases.emplace_back("stateful source without a shifted table", d);
    d = base();
    d.shifted_table = table.get();
    cases.emplace_back("shifted table without a stateful source", d);
    for (auto &[name, desc] : cases) {
        CkTextOut out;
        // The pre-filled text shows that a rejected write adds nothing.
        out.put("kept");
        EXPECT_EQ(write_cvo(desc, out), kGlBadArgument) << name;
        EXPECT_EQ(std::string(out.data(), out.size()), "kept") << name;
    }
    // Table building rejects a longest key of 5, item flags 0x07, and an output longer than the
    // one-byte items.
    EXPECT_EQ(make_conversion_table(1, 5, 1, &t), kGlBadArgument);
    EXPECT_EQ(set_conversion(*table, u("A"), 1, 0x07, nullptr, 0), kGlBadArgument);
    EXPECT_EQ(set_conversion(*table, u("A"), 1, kValid, u("AB"), 2), kGlBadArgument);
}

// ---------------------------------------------------------------- converter choice

TEST(CvoFile, ConverterChoice) {
    struct Row {
        const char *name;
        Spec spec;
        CvKind kind;
        bool sb_table;
    };
    // With sb_flag set, the converter is still single-byte, but it keeps no single-byte table.
    Spec single_no_table = single_spec();
    single_no_table.sb_flag = 1;
    // Two bytes on both sides: the little-endian source converter is chosen over the little-endian
    // target one.
    Spec le_both = le_source_spec();
    le_both.target_min = le_both.target_max = 2;
    le_both.table = {{"\0A"s, kValid, "\0B"s}};
    // A stateful target wins over the little-endian source.
    Spec le_source_stateful_target = le_source_spec();
    le_source_stateful_target.target_stateful = 1;
    // Four-byte source lengths still choose the little-endian source converter.
    Spec four_byte_source = le_source_spec();
    four_byte_source.source_min = four_byte_source.source_max = 4;
    const Row rows[] = {
        {"multibyte", multibyte_spec(), CvKind::kMultibyte, false},
        {"single", single_spec(), CvKind::kSingleByte, true},
        {"single, flag set", single_no_table, CvKind::kSingleByte, false},
        {"le source", le_source_spec(), CvKind::kLittleEndianSource, false},
        {"le source and target: source first", le_both, CvKind::kLittleEndianSource, false},
        {"le source, stateful target", le_source_stateful_target, CvKind::kStateful, false},
        {"le target", le_target_spec(), CvKind::kLittleEndianTarget, false},
        {"shift out", shift_out_spec(), CvKind::kStateful, false},
        {"shift in", shift_in_spec(), CvKind::kStateful, false},
        {"four-byte le source", four_byte_source, CvKind::kLittleEndianSource, false},
        {"utf8 to single bytes", utf8_single_spec(), CvKind::kMultibyte, false},
    };
    // Each row is loaded through the writer, and both the kind and whether a single-byte table
    // exists are checked.
    for (const Row &row : rows) {
        Conv cv = load(row.spec);
        ASSERT_NE(cv, nullptr) << row.name;
        EXPECT_EQ(cv->kind, row.kind) << row.name;
        EXPECT_EQ(cv->sb_table != nullptr, row.sb_table) << row.name;
    }
}

// ---------------------------------------------------------------- converters

TEST(Conversion, Multibyte) {
    Conv cv = load(multibyte_spec());
    // Errors are checked at their positions. Code 1 covers an unmapped byte, an invalid item and
    // an unmapped trail; 7 means the input or the count ends inside a two-byte key; 14 means the
    // next character does not fit. In "no room for three bytes", A takes one byte and 81 40 finds
    // only two. The substitution flag stays 1 even when a later byte fails.
    run_cases(cv.get(),
              {
                  {"ascii", "AB", 2, 16, 0, 0, "AB", 2, 0},
                  {"two-byte", "A\x81\x40Z", 4, 16, 0, 0, "A\xe3\x80\x80Z", 4, 0},
                  {"last two-byte", "\x84\x7e", 2, 16, 0, 0, "\xe3\x83\xbe", 2, 0},
                  {"one-byte three-byte", "\xa1", 1, 16, 0, 0, "\xef\xbd\x81", 1, 0},
                  {"inexact", "A\xe0", 2, 16, 0, 0, "A?", 2, 1},
                  {"unmapped byte",
                   "A\xff"
                   "B",
                   3, 16, -1, 1, "A", 1, 0},
                  {"invalid item", "A\x85\x40", 3, 16, -1, 1, "A", 1, 0},
                  {"unmapped trail", "A\x81\x30", 3, 16, -1, 1, "A", 1, 0},
                  {"ends inside a character", "A\x81", 2, 16, -1, 7, "A", 1, 0},
                  {"count ends inside", "A\x81\x40", 2, 16, -1, 7, "A", 1, 0},
                  {"inexact, then unmapped", "\xe0\xff", 2, 16, -1, 1, "?", 1, 1},
                  {"terminator ends the text", "AB\0CD"s, kTerminated, 16, 0, 0, "AB\0"s, 3, 0},
                  {"terminator after two-byte", "\x81\x41\0Z"s, kTerminated, 16, 0, 0,
                   "\xe3\x80\x81\0"s, 3, 0},
                  {"terminator is a character when counted", "A\0B"s, 3, 16, 0, 0, "A\0B"s, 3, 0},
                  {"no room for three bytes", "A\x81\x40", 3, 3, -1, 14, "A", 1, 0},
                  {"no room at all", "A", 1, 0, -1, 14, "", 0, 0},
                  {"empty input", "", 0, 0, 0, 0, "", 0, 0},
                  {"exact room", "A\x81\x40", 3, 4, 0, 0, "A\xe3\x80\x80", 3, 0},
              });
}

TEST(Conversion, SingleByte) {
    Conv cv = load(single_spec());
    // 92 writes zero bytes, so a 1-byte space still takes both input bytes. The NUL item is
    // written too, so two bytes of space fail on it.
    run_cases(cv.get(), {
                            {"ascii", "Hello", 5, 16, 0, 0, "Hello", 5, 0},
                            {"upper half", "\x80\xff\xa0", 3, 16, 0, 0, "\xff\x80\xdf", 3, 0},
                            {"inexact",
                             "a\x90"
                             "b",
                             3, 16, 0, 0, "a?b", 3, 1},
                            {"invalid",
                             "ab\x91"
                             "c",
                             4, 16, -1, 1, "ab", 2, 0},
                            {"converts to nothing",
                             "a\x92"
                             "b",
                             3, 16, 0, 0, "ab", 3, 0},
                            {"nothing needs no room", "a\x92", 2, 1, 0, 0, "a", 2, 0},
                            {"no room", "abc", 3, 2, -1, 14, "ab", 2, 0},
                            {"terminator", "ab\0c"s, kTerminated, 16, 0, 0, "ab\0"s, 3, 0},
                            {"terminator needs room", "ab\0"s, kTerminated, 2, -1, 14, "ab", 2, 0},
                        });
    unsigned char *table = nullptr;
    // Returns a copy of the single-byte map indexed by input byte. Invalid and empty items both
    // read 0, like NUL.
    ASSERT_EQ(gl_cv_sb_table(cv.get(), &table), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table['A'], 'A');
    EXPECT_EQ(table[0x80], 0xff);
    EXPECT_EQ(table[0x90], '?');
    EXPECT_EQ(table[0x91], 0);  // invalid
    EXPECT_EQ(table[0x92], 0);  // converts to nothing
    cv.reset();                 // the copy outlives the object
    EXPECT_EQ(table[0xff], 0x80);
    // The copy belongs to the caller and is released with _gl_free_ptr.
    _gl_free_ptr(table);

    Spec s = single_spec();
    s.sb_flag = 1;
    Conv no_table = load(s);
    // Preset to a non-null value to show that the call writes null when no table is kept.
    table = reinterpret_cast<unsigned char *>(1);
    EXPECT_EQ(gl_cv_sb_table(no_table.get(), &table), 0);
    EXPECT_EQ(table, nullptr);
    // Without the table, the converter still maps 80 to ff.
    EXPECT_EQ(convert_all(no_table.get(), "\x80").out, "\xff");
}

TEST(Conversion, LittleEndianSource) {
    Conv cv = load(le_source_spec());
    // Pairs are read low byte first: e9 00 finds key 00 e9, while 00 01 looks up key 01 00, which
    // is absent. The terminator pair 00 00 is consumed and written as one NUL.
    run_cases(cv.get(), {
                            {"two characters", "A\0B\0"s, 4, 16, 0, 0, "AB", 4, 0},
                            {"three bytes left: one, then 7", "A\0B"s, 3, 16, -1, 7, "A", 2, 0},
                            {"one byte left", "A"s, 1, 16, -1, 7, "", 0, 0},
                            {"byte order", "\xe9\0"s, 2, 16, 0, 0, "\xe9", 2, 0},
                            {"inexact", "\xac\x20"s, 2, 16, 0, 0, "?", 2, 1},
                            {"unmapped", "A\0\0\x01"s, 4, 16, -1, 1, "A", 2, 0},
                            {"terminator", "A\0\0\0B\0"s, kTerminated, 16, 0, 0, "A\0"s, 4, 0},
                            {"no room", "A\0B\0"s, 4, 1, -1, 14, "A", 2, 0},
                        });
}

TEST(Conversion, LittleEndianTarget) {
    Conv cv = load(le_target_spec());
    // The source is single bytes, so each consumed byte writes two. Three bytes of room hold one
    // character only, and half a character is never written.
    run_cases(cv.get(), {
                            {"reversed", "A\xa4", 2, 16, 0, 0, "A\0\xac\x20"s, 2, 0},
                            {"one byte of room for two", "A", 1, 1, -1, 14, "", 0, 0},
                            {"three bytes of room", "AB", 2, 3, -1, 14, "A\0"s, 1, 0},
                            {"terminator", "A\0B"s, kTerminated, 16, 0, 0, "A\0\0\0"s, 2, 0},
                        });
}

TEST(Conversion, StatefulTarget) {
    Conv cv = load(shift_out_spec());
    const std::string enter = "\x1b$B", leave = "\x1b(B";
    struct Row {
        const char *name;
        std::string in;
        int inleft;
        // Copied into the state; when set, the converter must end the text unshifted.
        int end_of_input;
        int space;
        int ret;
        std::string out;
        // The target shift the state must hold after the call.
        int target_shift;
    };
    // In "room for all three parts", 3 + 2 + 3 bytes fill 8 exactly. With 7, the character and its
    // sequences are dropped together. In "short before the last", A takes 1 and the remaining 7
    // cannot hold the shifted character with both sequences.
    const Row rows[] = {
        {"ends unshifted with end of input", "A\x80\x81", 3, 1, 64, 0,
         "A" + enter + "\x30\x21\x30\x22" + leave, 0},
        {"stays shifted without it", "A\x80\x81", 3, 0, 64, 0, "A" + enter + "\x30\x21\x30\x22", 1},
        {"leaves before an unshifted character",
         "\x80"
         "A",
         2, 0, 64, 0, enter + "\x30\x21" + leave + "A", 0},
        {"terminator leaves as a character", "\x80\0Z"s, kTerminated, 1, 64, 0,
         enter + "\x30\x21" + leave + "\0"s, 0},
        {"room for all three parts", "\x80", 1, 1, 8, 0, enter + "\x30\x21" + leave, 0},
        {"one byte short: nothing", "\x80", 1, 1, 7, -1, "", 0},
        {"short before the last", "A\x80", 2, 1, 8, -1, "A", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Fields in order: reset set, end of input from the row, and both shift fields cleared.
        gl_cv_state_t state{1, row.end_of_input, 0, 0};
        const Result r = convert(cv.get(), row.in, row.inleft, row.space, &state);
        EXPECT_EQ(r.ret, row.ret);
        if (row.ret != 0) {
            EXPECT_EQ(r.error, 14);
        }
        EXPECT_EQ(hex(r.out), hex(row.out));
        EXPECT_EQ(state.target_shift, row.target_shift);
        EXPECT_EQ(state.reset, 1);  // the caller's to clear
    }

    // A text in two pieces: the state carries the shifted target across.
    gl_cv_state_t state{1, 0, 0, 0};
    EXPECT_EQ(convert_all(cv.get(), "A\x80", &state).out, "A" + enter + "\x30\x21");
    EXPECT_EQ(state.target_shift, 1);
    // With reset cleared, the second piece continues in the shifted state, and end of input now
    // asks for the leave sequence.
    state.reset = 0;
    state.end_of_input = 1;
    EXPECT_EQ(convert_all(cv.get(), "\x81", &state).out, "\x30\x22" + leave);
    EXPECT_EQ(state.target_shift, 0);
    // A reset request starts unshifted whatever the state says.
    state = {1, 0, 1, 1};
    // Both shift fields say shifted, yet reset makes the converter write the enter sequence again.
    EXPECT_EQ(convert_all(cv.get(), "\x81", &state).out, enter + "\x30\x22");

    // Without a state: reset and end of input.
    const char *p = "\x80";
    int left = 1;
    char buf[16];
    char *o = buf;
    int room = sizeof buf;
    // A null state acts as reset plus end of input, so the leave sequence follows the character.
    ASSERT_EQ(gl_miconv(cv.get(), &p, &left, &o, &room, nullptr), 0);
    EXPECT_EQ(std::string(buf, o), enter + "\x30\x21" + leave);
}

TEST(Conversion, StatefulSource) {
    Conv cv = load(shift_in_spec());
    // SO switches to the shifted table, where A and B become a and b; SI switches back. The shift
    // bytes themselves write nothing.
    EXPECT_EQ(convert_all(cv.get(),
                          "AB\x0e"
                          "AB\x0f"
                          "AB")
                  .out,
              "ABabAB");
    gl_cv_state_t state{1, 0, 0, 0};
    // The state remembers at the end of the piece that SO was read.
    EXPECT_EQ(convert_all(cv.get(), "A\x0e", &state).out, "A");
    EXPECT_EQ(state.source_shift, 1);
    // Clearing reset lets C be read in the shifted table.
    state.reset = 0;
    EXPECT_EQ(convert_all(cv.get(),
                          "C\x0f"
                          "C",
                          &state)
                  .out,
              "cC");
    EXPECT_EQ(state.source_shift, 0);
    // An error keeps the state before the offending character.
    state = {1, 0, 0, 0};
    // 80 has no entry in the shifted table, which holds only ASCII and SI.
    const Result bad = convert_all(cv.get(),
                                   "\x0e"
                                   "A\x80",
                                   &state);
    EXPECT_EQ(bad.ret, -1);
    EXPECT_EQ(bad.error, 1);
    EXPECT_EQ(bad.out, "a");
    // SO and A were consumed; the error stops in front of 80.
    EXPECT_EQ(bad.consumed, 2u);
    EXPECT_EQ(state.source_shift, 1);
}

// Every output space from 0 to past the full length: either everything
// converts, or error 14 with whole characters written, exactly those of the
// input consumed.
TEST(Conversion, OutputSpaceSweep) {
    // Builds a long EUC-like run: ASCII, 24 two-byte characters, a three-byte 8f key, an 8e pair,
    // 24 more two-byte characters, and ASCII again.
    std::string euc_run = "ab";
    for (int i = 0; i < 24; ++i) euc_run += "\xa2"s + byte(0xa1 + i);
    euc_run += "\x8f\xa1\xa1\x8e\xb1";
    for (int i = 0; i < 24; ++i) euc_run += "\xa3"s + byte(0xa1 + i);
    euc_run += "cd";
    const std::pair<const char *, std::pair<Spec, std::string>> rows[] = {
        {"multibyte", {multibyte_spec(), "A\x81\x40\xa1Z\xe0\x84\x7e"}},
        {"single", {single_spec(), "a\x80\x92\x90z"}},
        {"le_source", {le_source_spec(), "A\0\xe9\0\xac\x20Z\0"s}},
        {"le_target", {le_target_spec(), "A\xa4Z"}},
        // Runs of two-byte characters long enough for the lead table's
        // counted loop to meet the end of the space anywhere.
        {"euc", {euc_spec(false), euc_run}},
        {"euc_le", {euc_spec(true), euc_run}},
        {"shift_out",
         {shift_out_spec(),
          "A\x80\x81"
          "B\x82"}},
        {"shift_in",
         {shift_in_spec(),
          "A\x0e"
          "BC\x0f"
          "D"}},
    };
    for (const auto &[name, row] : rows) {
        const auto &[spec, input] = row;
        Conv cv = load(spec);
        const Result full = convert_all(cv.get(), input);
        ASSERT_EQ(full.ret, 0) << name;
        // Spaces run from 0 to four past the full length. From the full length on, the result must
        // equal the full conversion.
        for (int space = 0; space <= static_cast<int>(full.out.size()) + 4; ++space) {
            SCOPED_TRACE(std::string(name) + " space " + std::to_string(space));
            const Result r = convert(cv.get(), input, static_cast<int>(input.size()), space);
            if (space >= static_cast<int>(full.out.size())) {
                EXPECT_EQ(r.ret, 0);
                EXPECT_EQ(r.out, full.out);
                continue;
            }
            EXPECT_EQ(r.ret, -1);
            EXPECT_EQ(r.error, 14);
            // The consumed input converts alone to the output (without the
            // end-of-input leave sequence, which belongs to the last
            // character only).
            gl_cv_state_t state{1, 0, 0, 0};
            // End of input is left clear, so the prefix output lacks the leave sequence, just as
            // the cut-off conversion does.
            const Result prefix = convert_all(cv.get(), input.substr(0, r.consumed), &state);
            EXPECT_EQ(hex(r.out), hex(prefix.out));
            // The partial output must also be a prefix of the full output.
            EXPECT_EQ(full.out.compare(0, r.out.size(), r.out), 0);
        }
    }
}

// Long text takes other paths than short fields (whole ASCII words, ASCII
// runs found within words, characters of one and two bytes from the lead
// table, three-byte keys between them); every path converts as the
// characters do one by one, counts as it writes, stops at the same error
// positions and fills the space the same way.
TEST(Conversion, LongTextAgreesWithCharacters) {
    struct Row {
        const char *name;
        Spec spec;
        std::vector<std::string> chars;  // the first three are the common ones
        std::string incomplete;          // the start of a longer key
    };
    const std::vector<std::string> euc_chars = {"a",
                                                "B",
                                                " ",
                                                "\xa1\xa2",
                                                "\xa4\xfe",
                                                "\xa1\xa1",
                                                "\x8e\xb1",
                                                "\x8f\xa1\xa1",
                                                "\x8f\xa2\xfe",
                                                "\x7f",
                                                "\0"s};
    const Row rows[] = {
        {"multibyte",
         multibyte_spec(),
         {"a", "B", " ", "\x81\x40", "\x84\x7e", "\xa1", "\xdf", "\x7f", "\xe0", "\0"s},
         "\x81"},
        {"euc", euc_spec(false), euc_chars, "\x8f\xa1"},
        {"euc_le", euc_spec(true), euc_chars, "\x8f"},
    };
    for (const Row &row : rows) {
        Conv cv = load(row.spec);
        // Fixed seed, so every run builds the same texts.
        std::mt19937 rng(5);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(std::string(row.name) + " round " + std::to_string(round));
            std::string in;
            std::string expected;
            std::vector<std::size_t> ends{0};  // input offsets between characters
            int substituted = 0;
            // Between 20 and 219 characters.
            const std::size_t count = 20 + rng() % 200;
            // Mostly ASCII runs with other characters between, or mostly
            // other characters.
            const bool mostly_ascii = round % 2 == 0;
            for (std::size_t i = 0; i < count; ++i) {
                // In mostly-ASCII rounds, a common character is chosen when rng() % 3 is nonzero
                // (two times in three); in the other rounds, one time in three.
                const bool common = (rng() % 3 == 0) != mostly_ascii;
                const std::string &c = row.chars[common ? rng() % 3 : rng() % row.chars.size()];
                in += c;
                // The expected output is each character converted on its own, joined in order.
                const Result one = convert_all(cv.get(), c);
                expected += one.out;
                // The whole text's flag must equal the OR of the per-character flags.
                substituted |= one.substituted;
                ends.push_back(in.size());
            }
            const Result all = convert_all(cv.get(), in);
            ASSERT_EQ(all.ret, 0);
            ASSERT_EQ(hex(all.out), hex(expected));
            EXPECT_EQ(all.substituted, substituted);
            // Counting gives the same length.
            const char *p = in.data();
            int left = static_cast<int>(in.size());
            int space = 1 << 20;
            // gl_mconvlen counts without writing; the space must fall by the same length the
            // writing pass produced.
            ASSERT_EQ(gl_mconvlen(cv.get(), nullptr, &p, &left, &space, nullptr), 0);
            EXPECT_EQ((1 << 20) - space, static_cast<int>(expected.size()));
            // An unmapped byte somewhere: everything before it converts.
            const std::size_t cut = ends[rng() % ends.size()];
            // ff is unmapped in all three fixtures, so conversion must stop exactly at the cut.
            const Result bad = convert_all(cv.get(), in.substr(0, cut) + "\xff" + in.substr(cut));
            EXPECT_EQ(bad.ret, -1);
            EXPECT_EQ(bad.error, 1);
            EXPECT_EQ(bad.consumed, cut);
            // Input that ends inside a key.
            const Result cut_short = convert_all(cv.get(), in.substr(0, cut) + row.incomplete);
            EXPECT_EQ(cut_short.error, 7);
            EXPECT_EQ(cut_short.consumed, cut);
            // Too little space: whole characters, as many as fit, counted
            // the same way.
            const int room = static_cast<int>(rng() % (expected.size() + 1));
            const Result part = convert(cv.get(), in, static_cast<int>(in.size()), room);
            if (room < static_cast<int>(expected.size())) {
                EXPECT_EQ(part.error, 14);
                // The converter may stop only on a character boundary.
                EXPECT_NE(std::find(ends.begin(), ends.end(), part.consumed), ends.end());
                EXPECT_EQ(hex(part.out),
                          hex(convert_all(cv.get(), in.substr(0, part.consumed)).out));
                // At most 2 bytes of the space may stay unused, since no character here needs more
                // than 3.
                EXPECT_GT(part.out.size() + 3, static_cast<std::size_t>(room));  // no room for more
                p = in.data();
                left = static_cast<int>(in.size());
                space = room;
                // Counting with the same space must fail at the same input position and count the
                // same length.
                EXPECT_EQ(gl_mconvlen(cv.get(), nullptr, &p, &left, &space, nullptr), -1);
                EXPECT_EQ(static_cast<std::size_t>(p - in.data()), part.consumed);
                EXPECT_EQ(room - space, static_cast<int>(part.out.size()));
            }
        }
    }
}

// The UTF-8 to single-byte fast path against the strict walk of the same
// table: random text of characters that take it, that leave it (longer
// keys, misshapen or whole-key lead bytes, inexact, invalid, unmapped,
// empty and terminator items) and of broken sequences, every length of
// input (so that it is cut anywhere, inside characters too) and every
// output space, writing and counting.
TEST(Conversion, Utf8ToSingleByteAgreesWithTheWalk) {
    Conv cv = load(utf8_single_spec());
    ASSERT_NE(cv, nullptr);
    // This fixture must load with u8_entries set.
    ASSERT_NE(cv->u8_entries, nullptr);
    // ASCII and two-byte characters that map to single bytes.
    const std::vector<std::string> common = {"a", "B", " ", "\xc3\xa4", "\xc2\xa0", "\xc3\xbf"};
    // Characters with longer keys, inexact, invalid, unmapped, empty and terminator items,
    // one-byte whole keys, the c4 41 key, and broken pieces: a lone continuation byte, a lone
    // lead, and a cut three-byte sequence.
    const std::vector<std::string> others = {
        "\x7f",   "\0"s,         "\xc2\x80",         "\xc3\xa9",         "\xc2\xa4",
        "\xc4\x41", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xd0",             "\xff",
        "\xc2\x81", "\xc3\x80",     "\x80",             "\xc3",             "\xe2\x82"};
    // The walk's result for input in and space bytes (out null: counting).
    const auto by_walk = [&](const std::string &in, int space, bool write) {
        // Counting still gets a buffer of the space size, but only the written length is used.
        std::string buf(static_cast<std::size_t>(space), '\0');
        ConvRun run{u(in),
                    in.size(),
                    write ? reinterpret_cast<unsigned char *>(buf.data()) : nullptr,
                    static_cast<std::size_t>(space),
                    true,
                    false,
                    nullptr};
        // The walk reads the same loaded table, so any difference from gl_cv_mconv lies in the
        // route taken, not in the data.
        const ConvStatus status = convert_by_walk(*cv, run);
        const std::size_t written = static_cast<std::size_t>(space) - run.out_left;
        // When counting, the result holds '?' repeated to the written length, since only the
        // length is compared.
        return Result{status == ConvStatus::kDone ? 0 : -1, status_code(status),
                      write ? buf.substr(0, written) : std::string(written, '?'),
                      static_cast<std::size_t>(run.in - u(in)), run.substituted ? 1 : 0};
    };
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t count = 1 + rng() % 24;
        // The share of other characters rises with the round: 1, 2, 3 and 4 eighths, then again.
        const unsigned other_share = 1 + round % 4;  // in eighths
        for (std::size_t i = 0; i < count; ++i) {
            text += rng() % 8 < other_share ? others[rng() % others.size()]
                                            : common[rng() % common.size()];
        }
        // Every prefix of the text, so input also ends inside characters.
        for (std::size_t len = 0; len <= text.size(); ++len) {
            const std::string in = text.substr(0, len);
            // Up to one past the input length, which holds any full output here because no item is
            // longer than its key.
            for (int space = 0; space <= static_cast<int>(len) + 1; ++space) {
                SCOPED_TRACE(hex(in) + "space " + std::to_string(space));
                const Result fast = convert(cv.get(), in, static_cast<int>(len), space);
                const Result walked = by_walk(in, space, true);
                ASSERT_EQ(fast.ret, walked.ret);
                ASSERT_EQ(fast.error, walked.error);
                ASSERT_EQ(hex(fast.out), hex(walked.out));
                ASSERT_EQ(fast.consumed, walked.consumed);
                ASSERT_EQ(fast.substituted, walked.substituted);
                const char *p = in.data();
                int left = static_cast<int>(len);
                int room = space;
                // Counting: the position and remaining room must match the walk run in counting
                // mode.
                const int ret = gl_mconvlen(cv.get(), nullptr, &p, &left, &room, nullptr);
                const Result counted = by_walk(in, space, false);
                ASSERT_EQ(ret, counted.ret);
                ASSERT_EQ(static_cast<std::size_t>(p - in.data()), counted.consumed);
                ASSERT_EQ(static_cast<std::size_t>(space - room), counted.out.size());
                // Counting and writing must give the same length.
                ASSERT_EQ(counted.out.size(), fast.out.size());
            }
        }
    }
}

TEST(Conversion, CountingAgreesWithWriting) {
    Conv cv = load(shift_out_spec());
    const std::string input =
        "A\x80\x81"
        "B";
    const Result written = convert_all(cv.get(), input);
    const char *p = input.data();
    int left = static_cast<int>(input.size());
    int space = 1000;
    int subst = -1;
    // End of input is set so that the count includes the leave sequence, as convert_all's
    // null-state run does.
    gl_cv_state_t state{1, 1, 0, 0};
    ASSERT_EQ(gl_mconvlen(cv.get(), &state, &p, &left, &space, &subst), 0);
    EXPECT_EQ(1000 - space, static_cast<int>(written.out.size()));
    // The whole input was counted, so the count pointer reaches 0.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(subst, 0);
    // The space rule holds when counting too.
    p = input.data();
    left = static_cast<int>(input.size());
    space = 3;
    // A null output pointer means counting. With space 3, A takes 1; then 80 needs 3 + 2 bytes and
    // fails with 2 left, with p just past A.
    EXPECT_EQ(gl_cv_mconv(cv.get(), nullptr, &p, &left, nullptr, &space, nullptr), -1);
    EXPECT_EQ(gl_errno(cv.get()), 14);
    EXPECT_EQ(p, input.data() + 1);
    EXPECT_EQ(space, 2);
}

TEST(Conversion, BadArgumentsAndErrorsReachTheLog) {
    LogInScratchDir log;
    Conv cv = load(multibyte_spec());
    const char *p = "A";
    int left = 1;
    char buf[8];
    char *o = buf;
    int space = 8;
    const char *null_text = nullptr;
    int negative = -1;
    // A null converter fails with no object to hold an error code.
    EXPECT_EQ(gl_cv_mconv(nullptr, nullptr, &p, &left, &o, &space, nullptr), -1);
    // A null input pointer pointer, then a null input pointer, then a negative count: each gives
    // error 9.
    EXPECT_EQ(gl_cv_mconv(cv.get(), nullptr, nullptr, &left, &o, &space, nullptr), -1);
    EXPECT_EQ(gl_errno(cv.get()), 9);
    cv->error = 0;
    EXPECT_EQ(gl_cv_mconv(cv.get(), nullptr, &null_text, &left, &o, &space, nullptr), -1);
    EXPECT_EQ(gl_errno(cv.get()), 9);
    cv->error = 0;
    EXPECT_EQ(gl_cv_mconv(cv.get(), nullptr, &p, &negative, &o, &space, nullptr), -1);
    EXPECT_EQ(gl_errno(cv.get()), 9);
    const char *const start = p;
    // A null space pointer fails before anything moves.
    EXPECT_EQ(gl_cv_mconv(cv.get(), nullptr, &p, &left, &o, nullptr, nullptr), -1);
    EXPECT_EQ(p, start);  // untouched on bad arguments
    EXPECT_EQ(left, 1);
    EXPECT_EQ(o, buf);

    // Four failures: an unmapped byte, an invalid item, no room, and input ending inside a key.
    // The log must hold the plain message before the GL_EILSEQ one, and a GL_E2BIG one too.
    EXPECT_EQ(convert_all(cv.get(), "\xff").error, 1);
    EXPECT_EQ(convert_all(cv.get(), "\x85\x40").error, 1);
    EXPECT_EQ(convert(cv.get(), "A", 1, 0).error, 14);
    EXPECT_EQ(convert_all(cv.get(), "\x81").error, 7);
    const std::string text = log.log();
    const std::size_t walk = text.find("Error in Translation.\n");
    const std::size_t ilseq = text.find("Error in Translation (GL_EILSEQ)\n");
    const std::size_t big = text.find("Error in Translation (GL_E2BIG)\n");
    EXPECT_NE(walk, std::string::npos) << text;
    EXPECT_NE(ilseq, std::string::npos) << text;
    EXPECT_NE(big, std::string::npos) << text;
    EXPECT_LT(walk, ilseq);  // the unmapped byte came first
    // Loading itself writes a success line to the log.
    EXPECT_NE(text.find("CVO file loaded successfully.\n"), std::string::npos);
}

// ---------------------------------------------------------------- loading

class ConvLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed files go under TARNWICKDIR/inst, and GL_PATH is unset so that a value from
        // outside takes no part.
        env.set("TARNWICKDIR", (dir.path() / "inst").string());
        env.unset("GL_PATH");
        // Maps names to code-set numbers; 8859-1 and latin-1 share 819.
        registry = dir.write("registry", "8859-1 819\nlatin-1 819\nutf8 57372\nsjis 57350\n");
    }
    std::string install(const std::string &name, const std::string &text) {
        // Places a file in inst/gls/cv9, the directory the search tries first.
        return dir.write("inst/gls/cv9/" + name, text);
    }
    TempDir dir;
    ScopedEnv env;
    std::string registry;
};

TEST_F(ConvLoad, SameCodesetNeedsNoConversion) {
    // Preset to a non-null marker so the test sees the call set it to null.
    gl_conv_t *cv = reinterpret_cast<gl_conv_t *>(1);
    // The same number on both sides: success with no converter.
    EXPECT_EQ(gl_cv_load(&cv, "819", "en_us.819", registry.c_str(), nullptr), 0);
    EXPECT_EQ(cv, nullptr);
    cv = reinterpret_cast<gl_conv_t *>(1);
    EXPECT_EQ(gl_cv_load(&cv, "en_US.8859-1", "latin-1", registry.c_str(), nullptr), 0);
    EXPECT_EQ(cv, nullptr);
    cv = reinterpret_cast<gl_conv_t *>(1);
    // Names that differ only in case and an @ modifier count as the same code set.
    EXPECT_EQ(gl_cv_open(&cv, "en_us.UTF8", "de_de.utf8@euro"), 0);
    EXPECT_EQ(cv, nullptr);
    // A null converter works with the query calls: no error, the output length unchanged,
    // expansion 1.
    EXPECT_EQ(gl_errno(nullptr), 0);
    EXPECT_EQ(gl_cv_outbuflen(nullptr, 10), 10);
    EXPECT_EQ(gl_iconv_expansion(nullptr), 1.0f);
}

TEST_F(ConvLoad, LoadsByCodesetNumbers) {
    int err = 0;
    ASSERT_EQ(gl_setextfunc(&err, TW_GL_EXT_FOPEN, reinterpret_cast<gl_extfunc_t>(recording_fopen)),
              0);
    gl_conv_t *cv = nullptr;
    // Not installed: the search names 0333e01c.cvo.
    EXPECT_EQ(gl_cv_load(&cv, "utf8", "en_us.819", registry.c_str(), nullptr), -1);
    // A failed load still stores a converter, which carries error 8 and unloads with 0.
    EXPECT_EQ(gl_errno(cv), 8);
    EXPECT_EQ(gl_cv_unload(cv), 0);
    ASSERT_FALSE(opened.empty());
    // The first .cvo path tried is in the installation directory.
    EXPECT_EQ(opened.front(), (dir.path() / "inst/gls/cv9/0333e01c.cvo").string());

    install("0333e01c.cvo", cvo_text(multibyte_spec()));
    opened.clear();
    // gl_cv_load returns 1 when a file was loaded.
    ASSERT_EQ(gl_cv_load(&cv, "utf8", "en_us.819", registry.c_str(), nullptr), 1);
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(convert_all(cv, "A\x81\x40").out, "A\xe3\x80\x80");
    EXPECT_EQ(gl_iconv_expansion(cv), 3.0f);
    // Expansion 3, so 5 bytes give 15.
    EXPECT_EQ(gl_cv_outbuflen(cv, 5), 15);
    EXPECT_EQ(gl_cv_unload(cv), 0);

    // A caller's directory is opened directly.
    dir.write("elsewhere/e01c0333.cvo", cvo_text(single_spec()));
    opened.clear();
    ASSERT_EQ(
        gl_cv_load(&cv, "en_US.819", "utf8", registry.c_str(), (dir.path() / "elsewhere").c_str()),
        1);
    // With a caller's directory, only the file there is tried.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (dir.path() / "elsewhere/e01c0333.cvo").string());
    EXPECT_EQ(cv->kind, CvKind::kSingleByte);
    EXPECT_EQ(gl_cv_unload(cv), 0);
}

TEST_F(ConvLoad, LoadsByCodesetNames) {
    install("8859-1_utf8.cvo", cvo_text(multibyte_spec()));
    gl_conv_t *cv = nullptr;
    // gl_cv_open returns 1 on loading, while gl_iconv_open and gl_iconv_open1 return 0.
    ASSERT_EQ(gl_cv_open(&cv, "en_us.utf8", "en_us.8859-1@euro"), 1);
    EXPECT_EQ(convert_all(cv, "\xa1").out, "\xef\xbd\x81");
    EXPECT_EQ(gl_cv_unload(cv), 0);
    ASSERT_EQ(gl_iconv_open(&cv, "utf8", "8859-1"), 0);
    EXPECT_EQ(gl_cv_unload(cv), 0);
    // A bare file name is found in the search directory, and an absolute path is opened as given.
    ASSERT_EQ(gl_iconv_open1(&cv, "8859-1_utf8.cvo"), 0);
    EXPECT_EQ(gl_cv_unload(cv), 0);
    const std::string absolute = (dir.path() / "inst/gls/cv9/8859-1_utf8.cvo").string();
    ASSERT_EQ(gl_iconv_open1(&cv, absolute.c_str()), 0);
    EXPECT_EQ(gl_cv_unload(cv), 0);
}

TEST_F(ConvLoad, FailedLoadsEndOnSentinels) {
    // With a source name of 5 characters, the lengths plus 6 reach 1025.
    const std::string long_name(1014, 'x');
    gl_conv_t *cv = nullptr;
    // Every failure must leave a sentinel in cv. It keeps its error code, refuses to convert
    // without touching any argument, offers no single-byte table, and unloads harmlessly.
    const auto check = [&](const char *name, int ret, int error) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ret, -1);
        ASSERT_NE(cv, nullptr);
        EXPECT_EQ(gl_errno(cv), error);
        EXPECT_EQ(is_sentinel(cv), true);
        // A sentinel converts nothing and leaves the arguments alone.
        const char *p = "A";
        int left = 1;
        char buf[4];
        char *o = buf;
        int space = 4;
        int subst = 5;
        EXPECT_EQ(gl_cv_mconv(cv, nullptr, &p, &left, &o, &space, &subst), -1);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(space, 4);
        EXPECT_EQ(subst, 5);
        unsigned char *table = nullptr;
        EXPECT_EQ(gl_cv_sb_table(cv, &table), -1);
        EXPECT_EQ(gl_cv_unload(cv), 0);
        EXPECT_EQ(gl_errno(cv), error);  // unloading leaves it alone
    };
    check("unknown specifier", gl_cv_load(&cv, "nosuch", "en_us.819", registry.c_str(), nullptr),
          7);
    check("null specifier", gl_cv_load(&cv, nullptr, "en_us.819", registry.c_str(), nullptr), 7);
    check("no file", gl_cv_load(&cv, "sjis", "en_us.819", registry.c_str(), nullptr), 8);
    // Unlike gl_cv_open with equal names, gl_iconv_open here fails with 8 rather than returning a
    // null converter.
    check("equal names", gl_iconv_open(&cv, "UTF8", "utf8"), 8);
    check("names too long", gl_iconv_open(&cv, long_name.c_str(), "yyyyy"), 8);
    check("no file name", gl_iconv_open1(&cv, ""), 8);
    check("null file name", gl_iconv_open1(&cv, nullptr), 8);
    // A specifier without a dot has no code-set name, which gives 7 rather than 8.
    check("no code-set name", gl_cv_open(&cv, "en_us", "en_us.819"), 7);
    check("no such names", gl_cv_open(&cv, "en_us.sjis", "en_us.819"), 8);
    // Unloading null fails, and so does loading with nowhere to store the result.
    EXPECT_EQ(gl_cv_unload(nullptr), -1);
    EXPECT_EQ(gl_cv_load(nullptr, "utf8", "819", registry.c_str(), nullptr), -1);

    // One byte shorter, the name is tried as a file.
    const std::string fits(1013, 'x');
    // 1013 + 5 + 6 is 1024, which fits, so the search goes ahead and fails for want of a file.
    check("long name tried", gl_iconv_open(&cv, fits.c_str(), "yyyyy"), 8);
}

TEST(ConvNames, CodesetNameOfASpecifier) {
    struct Row {
        const char *spec;
        int size;
        int ret;
        const char *out;
    };
    // The return value is the name's length, and size counts the terminator, so 4 fits 819 while 3
    // fails with out reading empty. The name runs from the first dot to @ or the end, so en_us.a.b
    // gives a.b. An empty name fails, and in a category list the first entry's name is taken.
    const Row rows[] = {
        {"en_us.819", 32, 3, "819"},
        {"de_de.8859-1@euro", 32, 6, "8859-1"},
        {"GL_CTYPE = en_us.utf8 ; GL_COLLATE = en_us.utf8 ; ", 32, 4, "utf8"},
        {"en_us.a.b", 32, 3, "a.b"},
        {"en_us.819", 4, 3, "819"},
        {"en_us.819", 3, -1, ""},
        {"en_us", 32, -1, ""},
        {"en_us.", 32, -1, ""},
        {"en_us.@euro", 32, -1, ""},
    };
    for (const Row &row : rows) {
        char out[64] = "";
        EXPECT_EQ(lc_spec2cs_name(row.spec, out, row.size), row.ret) << row.spec;
        EXPECT_STREQ(out, row.out) << row.spec;
    }
    char out[8];
    // A null specifier fails.
    EXPECT_EQ(lc_spec2cs_name(nullptr, out, 8), -1);
}

TEST(ConvNames, OutputLengthRoundsUp) {
    Spec s = multibyte_spec();
    s.expansion = 1.5f;
    Conv cv = load(s);
    EXPECT_EQ(gl_cv_outbuflen(cv.get(), 0), 0);
    // 1.5 times 3 is 4.5, rounded up to 5; 4 gives exactly 6.
    EXPECT_EQ(gl_cv_outbuflen(cv.get(), 3), 5);
    EXPECT_EQ(gl_cv_outbuflen(cv.get(), 4), 6);
    EXPECT_EQ(gl_cv_outbuflen(cv.get(), -1), -1);
    // 3e9 exceeds int and is clamped to INT_MAX.
    EXPECT_EQ(gl_cv_outbuflen(cv.get(), 2000000000), INT_MAX);
    s.expansion = 1;
    Conv one = load(s);
    EXPECT_EQ(gl_cv_outbuflen(one.get(), INT_MAX), INT_MAX);
    // 2^24 + 1 cannot be held in a float, so a float product would give 16777216; the result must
    // be exact.
    EXPECT_EQ(gl_cv_outbuflen(one.get(), 16777217), 16777217);  // exact beyond float precision
}

// ---------------------------------------------------------------- malformed files

// Replaces the first occurrence of from in text.
std::string replace(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    // A missing pattern is reported, so a row that silently equals the good file cannot pass.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CvoFile, MalformedFiles) {
    LogInScratchDir log;
    route_allocation();
    const std::string good = cvo_text(single_spec());
    const std::size_t table_at = good.find("1\n") + 2;  // after the expansion line
    struct Row {
        const char *name;
        std::string text;
        GlError error;
        const char *message;
    };
    // Each row changes the good single-byte file in one place. The FILE_TYPE and version lines
    // must match byte for byte, so a CR or NUL counts as wrong. The header count needs '=', a
    // value of at least 3, and fewer than ten digits even when the value is 3.
    const Row rows[] = {
        {"wrong line 1", replace(good, "FILE_TYPE=codeset", "FILE_TYPE=codeSet"), kGlNotFound,
         "Invalid CVO file. Wrong FILE_TYPE."},
        {"line 1 with a NUL", replace(good, "object\n", "object\0\n"s), kGlNotFound,
         "Invalid CVO file. Wrong FILE_TYPE."},
        {"empty", "", kGlNotFound, "Invalid CVO file. Wrong FILE_TYPE."},
        {"wrong version", replace(good, "VERSION=9", "VERSION=11"), kGlNotFound,
         "Invalid CVO file. Wrong Version."},
        {"version with CR", replace(good, "VERSION=9\n", "VERSION=9\r\n"), kGlNotFound,
         "Invalid CVO file. Wrong Version."},
        {"count line without =", replace(good, "HEADER_LINES=3", "HEADER_LINES 3"), kGlNotFound,
         nullptr},
        {"count below 3", replace(good, "HEADER_LINES=3", "HEADER_LINES=2"), kGlNotFound, nullptr},
        {"absurd count", replace(good, "HEADER_LINES=3", "HEADER_LINES=999999999"), kGlNotFound,
         nullptr},
        {"count of ten digits", replace(good, "HEADER_LINES=3", "HEADER_LINES=0000000003"),
         kGlNotFound, nullptr},
        {"header only", good.substr(0, good.find("0 0\n")), kGlBadFile, nullptr},
        {"truncated fields", good.substr(0, good.find("1 1 7")), kGlBadFile, nullptr},
        {"stateful flag not a number", replace(good, "0 0\n", "0 x\n"), kGlBadFile, nullptr},
        {"sequence of 5", replace(good, "0 0\n0\n", "0 0\n5aabbccddee\n"), kGlBadFile, nullptr},
        {"broken hex in a sequence", replace(good, "0 0\n0\n", "0 0\n2a\n"), kGlBadFile, nullptr},
        {"target max 5", replace(good, "1 1 7 9", "1 5 7 9"), kGlBadFile,
         "cv->target_max_len should be in range 1..4"},
        {"target max 0", replace(good, "1 1 7 9", "1 0 7 9"), kGlBadFile,
         "cv->target_max_len should be in range 1..4"},
        {"no factor", replace(good, "1\n1 ", "x\n1 "), kGlBadFile, nullptr},
        {"factor not a number", replace(good, "0\n1\n", "0\n1e\n"), kGlBadFile, nullptr},
        {"factor too long", replace(good, "0\n1\n", "0\n" + std::string(80, '1') + "\n"),
         kGlBadFile, nullptr},
        {"infinite factor", replace(good, "0\n1\n", "0\n1e99\n"), kGlBadFile, nullptr},
        {"negative factor", replace(good, "0\n1\n", "0\n-1\n"), kGlBadFile, nullptr},
        {"no table", good.substr(0, table_at), kGlBadFile, nullptr},
        {"truncated table", good.substr(0, good.size() - 20), kGlBadFile, nullptr},
        {"key length 5", good.substr(0, table_at) + "5" + good.substr(table_at + 1), kGlKeyTooLong,
         nullptr},
        {"broken hex in the table", replace(good, "0000000", "00000g0"), kGlBadFile, nullptr},
        {"missing shifted table", replace(good, "0 0\n", "1 0\n"), kGlBadFile, nullptr},
    };
    // Guards the offset that the "no table" and "key length 5" rows depend on.
    ASSERT_EQ(good.substr(table_at, 6), "1 1 0 ") << "the table starts after the factor";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        gl_conv *cv = nullptr;
        // Each failure leaves cv null and must free everything it took.
        EXPECT_EQ(load_cvo(row.text.data(), row.text.size(), &cv), row.error);
        EXPECT_EQ(cv, nullptr);
        EXPECT_EQ(live_blocks, 0);
        if (row.message != nullptr) {
            // The log holds the messages of all rows so far; only rows with a message look for it.
            EXPECT_NE(log.log().find(std::string(row.message) + "\n"), std::string::npos);
        }
    }
    // Through the public interface: a sentinel carrying the reader's code,
    // and nothing left allocated.
    TempDir files;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = files.write("bad.cvo", row.text);
        gl_conv_t *cv = nullptr;
        // gl_iconv_open1 hands the reader's code to the sentinel it leaves in cv.
        EXPECT_EQ(gl_iconv_open1(&cv, path.c_str()), -1);
        EXPECT_EQ(gl_errno(cv), row.error);
        EXPECT_EQ(gl_cv_unload(cv), 0);
        EXPECT_EQ(live_blocks, 0);
    }
}

TEST(CvoFile, AllocationFailuresLeaveNothing) {
    route_allocation();
    for (const Spec &spec : {multibyte_spec(), shift_in_spec()}) {
        const std::string text = cvo_text(spec);
        ASSERT_EQ(live_blocks, 0);
        TempDir files;
        const std::string path = files.write("any.cvo", text);
        // Fails allocation 0, then 1, and so on, until the load needs fewer allocations than n and
        // succeeds.
        for (int n = 0;; ++n) {
            allocations = 0;
            fail_at = n;
            gl_conv_t *cv = nullptr;
            const int ret = gl_iconv_open1(&cv, path.c_str());
            // Reset before the checks so that unloading and later code allocate normally.
            fail_at = -1;
            if (ret == 0) {
                // n counts the allocations the successful load made, so more than one is expected.
                EXPECT_GT(n, 1);  // the object and at least one table block
                EXPECT_GT(live_blocks, 0);
                EXPECT_EQ(gl_cv_unload(cv), 0);
                EXPECT_EQ(live_blocks, 0);
                break;
            }
            // Each failing allocation gives error 3 and frees whatever was taken before it.
            EXPECT_EQ(gl_errno(cv), 3) << "failing allocation " << n;
            EXPECT_EQ(live_blocks, 0) << "failing allocation " << n;
            // Bounds the loop in case loading never succeeds.
            ASSERT_LT(n, 10000);
        }
    }
}

}  // namespace
