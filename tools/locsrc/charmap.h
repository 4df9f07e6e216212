// Reader of POSIX charmap files (the platform's /usr/share/i18n/charmaps,
// gzip-compressed or plain) into a table between byte sequences and Unicode
// code points, with the display width of each code point.
//
// Accepted syntax: the header lines <code_set_name>, <mb_cur_max>,
// <mb_cur_min>, <escape_char> and <comment_char>; "% alias NAME" comment
// lines; a CHARMAP ... END CHARMAP section of "<Uxxxx> bytes [comment]" lines
// and "<Uxxxx>..<Uyyyy> bytes" ranges; a WIDTH ... END WIDTH section of
// "<Uxxxx> n" and "<Uxxxx>...<Uyyyy> n" lines; a WIDTH_DEFAULT line. Byte
// sequences are escape-prefixed /xNN (hexadecimal), /dNNN (decimal) or /NNN
// (octal) bytes. Lines written "%IRREVERSIBLE%<Uxxxx> bytes" (with the file's
// comment character) are read as one-way mappings, bytes to code point only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::locsrc {

inline constexpr std::string_view kPlatformCharmapDir = "/usr/share/i18n/charmaps";

// One line of the CHARMAP section (a range contributes one per code point).
struct CharmapMapping {
    std::string bytes;  // 1 to mb_cur_max bytes
    char32_t code_point = 0;
    bool reversible = true;  // false: bytes to code point only (an %IRREVERSIBLE% line)
    int line = 0;            // line of the file it came from
};

// Code points first..last (inclusive) have this display width.
struct WidthRange {
    char32_t first = 0;
    char32_t last = 0;
    int width = 1;
};

// A code set as its charmap describes it.
//
// Duplicates: a charmap may list one byte sequence or one code point more
// than once. Each direction is decided on its own: the first line in file
// order that lists the byte sequence gives its code point, and the first line
// that lists the code point gives its bytes (a one-way line never does). So
// a code point listed once with bytes that an earlier line took still encodes
// to them (many to one), while those bytes decode to the earlier code point.
// The mappings that lost are still in `mappings`, and each is described in
// `notes`. The platform's charmaps of the code sets in use list no duplicates
// apart from one-way lines.
struct Charmap {
    std::string code_set_name;
    std::vector<std::string> aliases;  // from "% alias NAME" lines
    int mb_cur_min = 1;
    int mb_cur_max = 1;

    std::vector<CharmapMapping> mappings;  // in file order, ranges expanded
    std::unordered_map<std::string, char32_t> to_unicode;
    std::unordered_map<char32_t, std::string> from_unicode;
    // Characters named by a symbol that is not <Uxxxx> (old charmaps), with
    // their bytes; they have no code point and take part in neither map.
    std::vector<std::pair<std::string, std::string>> named_bytes;

    // From the WIDTH section: sorted, disjoint and merged where adjacent ranges
    // have one width. A code point outside every range has width_default. A
    // WIDTH range "<a>...<b>" covers the characters whose bytes lie between
    // those of <a> and <b> in the code set (see charmap.cpp).
    std::vector<WidthRange> widths;
    int width_default = 1;

    // "file:line: ..." for each duplicate that lost and each WIDTH range that
    // covers nothing.
    std::vector<std::string> notes;

    std::optional<char32_t> decode(std::string_view bytes) const;
    const std::string *encode(char32_t code_point) const;  // nullptr: not in the code set
    int width(char32_t code_point) const;
};

// Reads the charmap in file. Throws SourceError with file and line for a
// malformed file, or line 0 when it cannot be read.
Charmap read_charmap(const std::filesystem::path &file);

// Reads the charmap called name in dir: dir/name.gz if it exists, else
// dir/name.
Charmap read_platform_charmap(std::string_view name,
                              const std::filesystem::path &dir = kPlatformCharmapDir);

}  // namespace tarnwick::locsrc
