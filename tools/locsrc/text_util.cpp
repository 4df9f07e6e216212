// Whole-file reading through zlib's gz interface, which passes files that are
// not compressed through unchanged, so one reader serves the gzipped charmaps
// and the plain locale sources.
#include "text_util.h"

#include <zlib.h>

#include <cstdio>

#include "source_error.h"

namespace tarnwick::locsrc {

// The 64 KiB buffer lives on the stack, and the text grows by whatever count each gzread call
// returns.
std::string read_source_file(const std::filesystem::path &file) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) {
        throw SourceError(file.string(), 0, "cannot open the file");
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        int got = gzread(in, buffer, sizeof buffer);
        if (got < 0) {
            int code = 0;
            // The message is copied into a std::string before gzclose, because gzclose frees the
            // zlib state that the returned pointer belongs to.
            std::string reason = gzerror(in, &code);
            gzclose(in);
            throw SourceError(file.string(), 0, "cannot read the file: " + reason);
        }
        // Zero means end of input. A short positive count is appended and the loop asks for more.
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    gzclose(in);
    return text;
}

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t &pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    // Casting to unsigned char keeps bytes above 0x7F from comparing as negative numbers.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return char32_t{lead};
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0;  // smallest code point allowed for this length (no overlong forms)
    // The lead byte fixes the sequence length, and its low bits start the code point. A
    // continuation byte (10xxxxxx) or a lead of 0xF8 or above falls to the final else and is
    // rejected.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Here pos < size, so the subtraction cannot wrap. A sequence cut off by the end of text is
    // rejected before any byte past the end is read.
    if (text.size() - pos < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, which is below least (0x80), so it is rejected as overlong. F4 90 80 80
    // gives 0x110000, which is past the Unicode range.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return cp;
}

std::optional<char32_t> code_point_of_symbol(std::string_view name) {
    // Sizes 5 to 9 allow "U" plus 4 to 8 digits. Eight hex digits fill at most 32 bits, so cp
    // cannot overflow before the range check.
    if (name.size() < 5 || name.size() > 9 || name[0] != 'U') {
        return std::nullopt;
    }
    char32_t cp = 0;
    for (char c : name.substr(1)) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        cp = (cp << 4) | digit;
    }
    if (cp > 0x10FFFF) {
        return std::nullopt;
    }
    return cp;
}

std::string symbol_of_code_point(char32_t cp) {
    char buffer[16];
    // Values up to 0xFFFF get four digits and larger ones get eight. "<U" plus eight digits plus
    // ">" plus the terminator is 12 bytes, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, cp > 0xFFFF ? "<U%08X>" : "<U%04X>",
                  static_cast<unsigned>(cp));
    return buffer;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        // Surrogates and values beyond U+10FFFF have no UTF-8 form. They become U+FFFD, which then
        // takes the three-byte branch.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace tarnwick::locsrc
