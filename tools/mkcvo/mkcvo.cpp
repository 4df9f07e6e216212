// The conversion compiler: writes conversion files (.cvo) between two code
// sets from the platform's charmaps, going through Unicode.
//
// Usage: tarnwick_mkcvo [--charmaps DIR] OUTDIR [SOURCE TARGET]
//   With only OUTDIR it writes every shipped pair (cvo_pairs.h); with two
//   registry names of shipped code sets, that one pair. Files are named by
//   the code-set numbers (ssssdddd.cvo), the name gl_cv_load searches.
//
// The table is keyed by every byte sequence of the source charmap whose code
// point the target charmap can encode; the item holds the target's bytes for
// that code point. Where a charmap lists one sequence or code point more than
// once the charmap reader's rule decides (first line wins in each direction;
// one-way lines only decode), so vendor duplicates decode to their code point
// and that code point encodes to the preferred sequence.
//
// A source character the target cannot hold gets no key: converting it is an
// invalid sequence (error 1), the way the platform's converters report it
// without transliteration. Two exceptions keep the files in step with the
// platform's converters (see kFallbacks):
//  - a few code points that the Japanese and Korean code sets hold under a
//    neighbouring code point (the vendors' readings of one JIS or KS
//    character) convert to that character;
//  - the tag characters U+E0000..U+E007F, which carry no text, convert to
//    nothing when the target cannot hold them, with the inexact bit.
//
// Lengths: the source and target minimum lengths come from the charmaps'
// mb_cur_min; the maxima are the longest key and the longest output the
// table holds (a charmap's mb_cur_max may exceed what any mapped character
// takes, as UTF-8's 6 does), so items stay as small as the pair allows.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "charmap.h"
#include "cvo_pairs.h"
#include "gls/conv.h"
#include "tarnwick/gls_names.h"

namespace {

namespace fs = std::filesystem;
namespace gls = tarnwick::gls;
using tarnwick::locsrc::Charmap;
using tarnwick::mkcvo::ConvCodeset;
using tarnwick::mkcvo::ConvPair;

struct TableDeleter {
    void operator()(gls::CkTable *t) const noexcept { gls::free_cktable(t); }
};
using TablePtr = std::unique_ptr<gls::CkTable, TableDeleter>;

struct Conversion {
    TablePtr table;
    int source_min_len = 1;
    int source_max_len = 1;
    int target_min_len = 1;
    int target_max_len = 1;
    float expansion = 0;
    std::size_t keys = 0;
    std::size_t unmapped = 0;  // source characters the target cannot hold
};

// The lengths a converter would take for a little-endian fixed-width code
// set; a charmap's byte sequences are in file order, so such a pair cannot
// be written from charmaps.
// A code point the target lacks, converted as another one the target has.
struct Fallback {
    std::string_view target;  // registry name of the target code set
    char32_t code_point;
    char32_t equivalent;
    bool exact;  // false: a different character (the inexact bit)
};

// The JIS X 0208 characters that the WINDOWS-31J charmap lists under the
// vendor's code points (the EUC-JP charmap, like the standard, under the
// others), and the KS X 1001 won sign, which the EUC-KR charmap lists in
// its fullwidth form. Yen sign and overline fold into the ASCII positions
// that JIS-Roman gives them, losing the distinction.
constexpr Fallback kFallbacks[] = {
    {"sjis", 0x00A2, 0xFFE0, true},   // cent sign
    {"sjis", 0x00A3, 0xFFE1, true},   // pound sign
    {"sjis", 0x00AC, 0xFFE2, true},   // not sign
    {"sjis", 0x2014, 0x2015, true},   // em dash, JIS 1-29
    {"sjis", 0x2016, 0x2225, true},   // double vertical line
    {"sjis", 0x2212, 0xFF0D, true},   // minus sign
    {"sjis", 0x301C, 0xFF5E, true},   // wave dash
    {"sjis", 0x00A5, 0x005C, false},  // yen sign
    {"sjis", 0x203E, 0x007E, false},  // overline
    {"ujis", 0x00A5, 0x005C, false}, {"ujis", 0x203E, 0x007E, false},
    {"ksc", 0x20A9, 0xFFE6, true},  // won sign
};

constexpr char32_t kFirstTag = 0xE0000;
constexpr char32_t kLastTag = 0xE007F;

bool fixed_width_2_or_4(int min_len, int max_len) {
    return min_len == max_len && (min_len == 2 || min_len == 4);
}

Conversion build_conversion(const ConvPair &pair, const Charmap &source, const Charmap &target) {
    const std::string what = std::string(pair.source->name) + " to " + pair.target->name;
    struct Mapping {
        const std::string *key;
        const std::string *output;
        unsigned flags;
    };
    static const std::string nothing;
    std::vector<Mapping> mappings;
    Conversion conv;
    std::size_t longest_key = 1;
    std::size_t longest_output = 1;
    double expansion = 0;
    for (const auto &[bytes, code_point] : source.to_unicode) {
        const std::string *output = target.encode(code_point);
        unsigned flags = gls::kCvValid;
        for (const Fallback &f : kFallbacks) {
            if (output == nullptr && f.target == pair.target->name && f.code_point == code_point) {
                output = target.encode(f.equivalent);
                if (!f.exact) flags |= gls::kCvInexact;
            }
        }
        if (output == nullptr && code_point >= kFirstTag && code_point <= kLastTag) {
            output = &nothing;
            flags |= gls::kCvInexact;
        }
        if (output == nullptr) {
            ++conv.unmapped;
            continue;
        }
        // The NUL character is the source's string terminator.
        if (bytes == std::string_view("", 1)) flags |= gls::kCvTerminator;
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(gls::kCkFileKeyLimit) ||
            output->size() > static_cast<std::size_t>(gls::kCvMaxTargetLen)) {
            throw std::runtime_error(what + ": a character of " + std::to_string(bytes.size()) +
                                     " bytes maps to " + std::to_string(output->size()) +
                                     " bytes; keys and outputs must have 1 to 4");
        }
        mappings.push_back({&bytes, output, flags});
        longest_key = std::max(longest_key, bytes.size());
        longest_output = std::max(longest_output, output->size());
        expansion = std::max(
            expansion, static_cast<double>(output->size()) / static_cast<double>(bytes.size()));
    }
    if (mappings.empty()) throw std::runtime_error(what + ": no character converts");

    conv.source_max_len = static_cast<int>(longest_key);
    conv.target_max_len = static_cast<int>(longest_output);
    conv.source_min_len = std::min(source.mb_cur_min, conv.source_max_len);
    conv.target_min_len = std::min(target.mb_cur_min, conv.target_max_len);
    if (fixed_width_2_or_4(conv.source_min_len, conv.source_max_len) ||
        fixed_width_2_or_4(conv.target_min_len, conv.target_max_len)) {
        throw std::runtime_error(what +
                                 ": fixed-width code sets of 2 or 4 bytes are read "
                                 "little-endian; charmaps cannot describe them");
    }
    conv.expansion = static_cast<float>(expansion);
    conv.keys = mappings.size();

    gls::CkTable *raw = nullptr;
    if (gls::make_conversion_table(conv.target_max_len, conv.source_max_len, 1, &raw) !=
        gls::kGlOk) {
        throw std::runtime_error(what + ": cannot create the table");
    }
    conv.table.reset(raw);
    for (const Mapping &m : mappings) {
        const auto *key = reinterpret_cast<const unsigned char *>(m.key->data());
        if (gls::set_conversion(*conv.table, key, m.key->size(), m.flags,
                                reinterpret_cast<const unsigned char *>(m.output->data()),
                                m.output->size()) != gls::kGlOk) {
            throw std::runtime_error(what + ": cannot insert a key");
        }
    }
    return conv;
}

std::string file_name(const ConvPair &pair) {
    char name[GL_CV_FNAME_SIZE(0)];
    int err = 0;
    if (gl_cs_nums2cv_fname(&err, pair.source->number, pair.target->number, name, nullptr) != 0) {
        throw std::runtime_error(std::string("no file name for ") + pair.source->name + " to " +
                                 pair.target->name);
    }
    return name;
}

// Writes through a temporary name, so an interrupted run leaves no partial
// file under the final name.
void write_file(const fs::path &path, const gls::CvoDescription &d) {
    const fs::path temporary = fs::path(path).concat(".tmp");
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error(temporary.string() + ": cannot open for writing");
    const gls::GlError e = gls::write_cvo(d, file);
    const bool closed = std::fclose(file) == 0;
    if (e != gls::kGlOk || !closed) {
        fs::remove(temporary);
        throw std::runtime_error(path.string() + ": write failed (error " +
                                 std::to_string(static_cast<int>(e)) + ")");
    }
    fs::rename(temporary, path);
}

void write_pair(const ConvPair &pair, const Charmap &source, const Charmap &target,
                const fs::path &out_dir) {
    const Conversion conv = build_conversion(pair, source, target);
    const std::string lines[] = {
        std::string("SOURCE=") + pair.source->name + " " + pair.source->charmap,
        std::string("TARGET=") + pair.target->name + " " + pair.target->charmap,
        "GENERATOR=tarnwick_mkcvo from the platform charmaps; do not edit",
        "UNMAPPED=" + std::to_string(conv.unmapped),
    };
    const char *header[std::size(lines)];
    for (std::size_t i = 0; i < std::size(lines); ++i) header[i] = lines[i].c_str();

    gls::CvoDescription d{};
    d.header_lines = header;
    d.header_line_count = std::size(header);
    d.target_min_len = conv.target_min_len;
    d.target_max_len = conv.target_max_len;
    d.source_min_len = conv.source_min_len;
    d.source_max_len = conv.source_max_len;
    d.sb_table_flag = 0;  // single-byte pairs get their byte table at load
    d.expansion = conv.expansion;
    d.table = conv.table.get();
    d.compressed = true;
    const std::string numbered = file_name(pair);
    write_file(out_dir / numbered, d);
    // Opening by code-set names looks for source_target.cvo: the same file.
    const fs::path by_names =
        out_dir / (std::string(pair.source->name) + "_" + pair.target->name + ".cvo");
    fs::remove(by_names);
    fs::create_symlink(numbered, by_names);
}

int run(int argc, char **argv) {
    fs::path charmap_dir(tarnwick::locsrc::kPlatformCharmapDir);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--charmaps" && i + 1 < argc) {
            charmap_dir = argv[++i];
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() != 1 && args.size() != 3) {
        std::fprintf(stderr, "usage: tarnwick_mkcvo [--charmaps DIR] OUTDIR [SOURCE TARGET]\n");
        return 2;
    }
    const fs::path out_dir = args[0];
    std::vector<ConvPair> pairs;
    if (args.size() == 3) {
        const ConvCodeset *source = tarnwick::mkcvo::find_conv_codeset(args[1]);
        const ConvCodeset *target = tarnwick::mkcvo::find_conv_codeset(args[2]);
        if (source == nullptr || target == nullptr || source == target) {
            std::fprintf(stderr, "tarnwick_mkcvo: %s to %s: not a pair of shipped code sets\n",
                         args[1].c_str(), args[2].c_str());
            return 2;
        }
        pairs.push_back({source, target});
    } else {
        pairs = tarnwick::mkcvo::shipped_pairs();
    }
    fs::create_directories(out_dir);

    std::map<std::string, Charmap> charmaps;  // each read once
    auto charmap = [&](const ConvCodeset &c) -> const Charmap & {
        auto it = charmaps.find(c.charmap);
        if (it == charmaps.end()) {
            it = charmaps
                     .emplace(c.charmap,
                              tarnwick::locsrc::read_platform_charmap(c.charmap, charmap_dir))
                     .first;
        }
        return it->second;
    };
    for (const ConvPair &pair : pairs) {
        write_pair(pair, charmap(*pair.source), charmap(*pair.target), out_dir);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarnwick_mkcvo: %s\n", e.what());
        return 1;
    }
}
