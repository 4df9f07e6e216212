// Locale specifiers: parsing the short and long forms and deriving the names
// the engine works with.
//
// Vocabulary:
//   short specifier   ll_tt.codeset[@modifier]: two letters of language, "_",
//                     two letters of territory, ".", a registered code-set
//                     name or number (1 to 21 characters, not starting with
//                     "#"), and an optional "@" with 0 to 4 letters or digits;
//   long specifier    entries "KEYWORD = short" separated by " ; " (the six
//                     category keywords, each at most once, all entries of
//                     one code set);
//   locale file name  ll_tt/xxxx[modifier].lco, lower case, the code-set
//                     number in four hex digits (at most 18 characters);
//   normalised form   ll_TT.nnnnn[@modifier], the number in decimal (at most
//                     16 characters);
//   directory mark    a prefix written before a relative name, followed by
//                     the byte 0xFF, which the path search turns into "/".
//
// Every operation stores its engine error code in err (a null err is
// allowed) and writes its output only on success, never past out.size().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick::gls {

// Longest text the converters accept as a specifier: a long specifier of the
// six categories with the longest keyword text and short specifiers, each
// entry followed by " ; ". Longer text is no specifier.
inline constexpr std::size_t kSpecMax = 285;
// Longest short specifier: 2 + 1 + 2 + 1 + 21 + 1 + 4.
inline constexpr std::size_t kShortSpecMax = 32;
// Longest locale file name: 5 + 1 + 4 + 4 + 4.
inline constexpr std::size_t kLocaleFileNameMax = 18;
// Longest normalised short specifier: 5 + 1 + 5 + 1 + 4.
inline constexpr std::size_t kNormalSpecMax = 16;
// Sum of the six keywords' lengths.
inline constexpr std::size_t kKeywordsTotal = 57;

// Buffer sizes (with the terminating NUL) of the operations' outputs.
inline constexpr std::size_t kFileNameSize = kKeywordsTotal + 6 * (3 + kLocaleFileNameMax + 3) + 1;
constexpr std::size_t file_name_size(std::size_t dir_len) noexcept {
    return kFileNameSize + 6 * (dir_len + 1);
}
inline constexpr std::size_t kMessageDirSize = 11;
inline constexpr std::size_t kNormalSize = kKeywordsTotal + 6 * (3 + kNormalSpecMax + 3) + 1;
constexpr std::size_t conversion_file_name_size(std::size_t dir_len) noexcept {
    return dir_len + 1 + 12 + 1;
}
inline constexpr std::size_t kLangTerrSize = 6;     // ll_TT
inline constexpr std::size_t kCodesetTextSize = 6;  // up to 65535
inline constexpr std::size_t kModifierSize = 5;
inline constexpr std::size_t kPiecesSpecSize = kNormalSpecMax + 1;
inline constexpr std::size_t kShortSpecSize = kShortSpecMax + 1;
inline constexpr std::size_t kLongSpecSize = kKeywordsTotal + 6 * (3 + kShortSpecMax) + 5 * 3 + 1;

static_assert(kSpecMax == kKeywordsTotal + 6 * (3 + kShortSpecMax + 3));

// Category numbers are those of the locale object: 2 GL_CTYPE, 3 GL_COLLATE,
// 4 GL_NUMERIC, 5 GL_MONETARY, 6 GL_TIME, 7 GL_MESSAGES (1 stands for all).
inline constexpr int kCategoryAll = 1;
inline constexpr int kCategoryMessages = 7;

// The category keyword at the start of text: its number and length, or
// number 0 when text starts with none.
struct CategoryMatch {
    int number;
    std::size_t length;
};
CategoryMatch match_category(std::string_view text) noexcept;

// One parsed short specifier.
struct ShortSpec {
    char lang_terr[6];  // "ll_tt", lower case
    char modifier[5];   // 0 to 4 letters or digits
    std::uint16_t codeset;
    std::size_t length;  // characters of text it spans
};
// Parses a short specifier at the start of text (text may go on after it).
// The code set is looked up with the registry (a path, or null).
[[nodiscard]] bool parse_short_spec(void *err, std::string_view text, const char *registry,
                                    ShortSpec *out) noexcept;

// What may end a long specifier.
enum class LongEnd {
    kSeparatorOptional,  // " ; " after the last entry or not
    kSeparatorRequired,  // " ; " after every entry
    kSixEntries,         // " ; " after every entry; reading stops after six
};
struct LongEntry {
    int category;
    ShortSpec spec;
    std::size_t spec_offset;  // where spec starts in the text
    bool separated;           // followed by " ; "
};
struct LongSpec {
    LongEntry entries[6];
    int count;
};
[[nodiscard]] bool parse_long_spec(void *err, std::string_view text, const char *registry,
                                   LongEnd end, LongSpec *out) noexcept;

// The operations of the public interface; see include/tarnwick/gls_names.h
// for their contracts. Each answers 0 or -1 unless said otherwise.
int spec_to_file_name(void *err, std::string_view spec, const char *registry, std::string_view dir,
                      std::span<char> out) noexcept;
int spec_to_message_dir(void *err, std::string_view spec, const char *registry,
                        std::span<char> out) noexcept;
int spec_to_normalised(void *err, std::string_view spec, const char *registry,
                       std::span<char> out) noexcept;
std::uint16_t spec_to_codeset(void *err, std::string_view spec, const char *registry) noexcept;
int conversion_file_name(void *err, std::uint16_t source, std::uint16_t target,
                         std::string_view dir, std::span<char> out) noexcept;
int split_file_name(void *err, const char *file_name, std::span<char> lang_terr,
                    std::span<char> codeset, std::span<char> modifier) noexcept;
int join_pieces(void *err, const char *lang_terr, const char *codeset, const char *modifier,
                std::span<char> out) noexcept;
bool is_spec(void *err, std::string_view spec, const char *registry) noexcept;
int short_to_long(void *err, std::string_view spec, const char *registry,
                  std::span<char> out) noexcept;
int spec_to_short(void *err, std::string_view spec, const char *registry,
                  std::span<char> out) noexcept;
int spec_to_category(void *err, std::string_view spec, int category, const char *registry,
                     std::span<char> out) noexcept;
int file_to_spec(void *err, const char *path, std::span<char> out) noexcept;

}  // namespace tarnwick::gls
