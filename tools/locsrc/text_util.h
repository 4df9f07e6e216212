// Helpers shared by the locale-source readers: whole-file input (plain or
// gzip-compressed), UTF-8 decoding of literal characters in the sources, and
// the <Uxxxx> spelling of code points used in messages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::locsrc {

// The whole content of file. A gzip-compressed file is inflated; any other
// file is read as it is. Throws SourceError (line 0) when the file cannot be
// opened or read.
std::string read_source_file(const std::filesystem::path &file);

// Decodes the UTF-8 sequence at text[pos]. On success returns the code point
// and advances pos past the sequence; on an invalid, overlong, surrogate or
// truncated sequence returns nothing and leaves pos unchanged.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t &pos);

// The code point of a symbol name "Uxxxx" or "Uxxxxxxxx" (4 to 8 hexadecimal
// digits, no other character), if it is one and is at most U+10FFFF.
std::optional<char32_t> code_point_of_symbol(std::string_view name);

// "<U0041>" or "<U0001D41A>": the spelling the sources use.
std::string symbol_of_code_point(char32_t cp);

// UTF-8 form of a UTF-32 string, for messages and reports. Code points that
// cannot be encoded come out as U+FFFD.
std::string to_utf8(std::u32string_view text);

}  // namespace tarnwick::locsrc
