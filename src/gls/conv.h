// Code-set conversion: the conversion object, the reader and writer of
// conversion files (".cvo"), and the converters.
//
// Vocabulary:
//   item        the data of one source character in a conversion table:
//               byte 0 holds flags and the output length (bits below), then
//               up to target_max_len output bytes; bytes past the length are
//               zero (the text form cannot hold anything else);
//   table       a character-keyed table keyed by the source bytes (1 to 4),
//               items of target_max_len + 1 bytes; make_conversion_table
//               gives it an all-zero default item, the reader takes the
//               default the file holds;
//   plain item  a valid item without the terminator and substitution bits
//               that writes at least one byte, which the fast paths convert
//               without further checks (a whole 4-byte store of its entry
//               then reaches at most 3 bytes past the output);
//   run         one call's cursor: input position and count, output position
//               (null when only counting) and space.
//
// A conversion file is text, each line ending with a newline:
//   FILE_TYPE=codeset_conversion_object
//   COMPILER_VERSION=9
//   <name>=<n>            n header lines in all; lines 4..n are skipped
//   <source stateful> <target stateful>
//   four shift sequences  each one hex digit of length (0..4), then the bytes
//                         as two hex digits each, no blanks inside
//   <target min> <target max> <further> <further> <source min> <source max>
//   <single-byte table flag>
//   <expansion factor>    a decimal number, at most 79 characters
//   the table in character-keyed text form, conversion items, keys of at
//   most 4 bytes; then the shifted-state table when the source is stateful.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gls/cktable.h"
#include "gls/util.h"
#include "tarnwick/gls_conv.h"

namespace tarnwick::gls {

// Bits of item byte 0.
inline constexpr unsigned kCvLengthMask = 0x07;
inline constexpr unsigned kCvTerminator = 0x08;  // the source string terminator
inline constexpr unsigned kCvValid = 0x10;       // no meaning beyond "valid"
inline constexpr unsigned kCvInexact = 0x20;     // sets the substitution indicator
inline constexpr unsigned kCvTargetShifted = 0x40;
inline constexpr unsigned kCvSourceShift = 0x80;  // toggles the source shift state
// An item with none of these bits marks an invalid sequence.
inline constexpr unsigned kCvMeaningBits = 0xF8;

// A specifier or code-set name that names no known code set.
inline constexpr GlError kCvBadSpecifier = static_cast<GlError>(7);

inline constexpr int kCvMaxTargetLen = 4;
inline constexpr int kCvShiftSequences = 4;
inline constexpr int kCvMaxSequenceLen = 4;
// Longest expansion-factor text.
inline constexpr int kCvMaxFactorLen = 79;

// The conversion files' directory and version for the path search.
inline constexpr const char *kCvDirectory = "cv";
inline constexpr const char *kCvVersion = "9";

struct CvShiftSequence {
    int length;  // 0..kCvMaxSequenceLen
    unsigned char bytes[kCvMaxSequenceLen];
};

// Which converter an object uses; chosen at load.
enum class CvKind : int {
    kMultibyte,
    kSingleByte,
    kLittleEndianSource,
    kLittleEndianTarget,
    kStateful,  // either side has shift states
};

// One call's cursor. The converters advance in, out and the counts past
// every character they convert and stop on the first they cannot.
struct ConvRun {
    const unsigned char *in;
    std::size_t in_left;  // meaningful when bounded
    unsigned char *out;   // null: count only
    std::size_t out_left;
    bool bounded;          // false: terminator-driven, the input is unbounded
    bool substituted;      // set when an inexact item was converted
    gl_cv_state_t *state;  // the stateful converter's state (never null there)
};

// How a run ended. The engine codes: kDone 0, kIncomplete 7, kNoKey and
// kInvalid 1, kNoRoom 14.
enum class ConvStatus : int {
    kDone,
    kIncomplete,  // the input ends inside a key
    kNoKey,       // the walk does not end on a complete key
    kInvalid,     // the key's item has no meaning bit
    kNoRoom,      // the output space is smaller than the character's output
};

using ConvertFn = ConvStatus (*)(const gl_conv &cv, ConvRun &run) noexcept;

// Fast-path entry of a one-byte source character (root_fast): the output
// bytes in the order they are written in the low 32 bits (zero past the
// length), the length in bits 32..34; kCvSlowEntry for bytes that take the
// general path (keys continuing past the byte, invalid, terminator or
// inexact items).
inline constexpr std::uint64_t kCvSlowEntry = ~std::uint64_t{0};
inline constexpr std::uint64_t kCvFastLimit = std::uint64_t{8} << 32;

// Lead table (lead, lead_entries): for tables with two-byte keys and
// targets of at most 3 bytes, one 32-bit entry per character of one byte
// and per two-byte character: the output bytes in the order written in
// three bytes of the word, and in the fourth (the last written) the output
// length (0..3) or kCvPairSlow. lead[b0] is b0 itself for a first byte that
// is a whole key or takes the general path (lead_entries[b0] is its entry),
// and the start of a row of 256 entries, one per second byte, at or past
// kCvLeadRowsStart for a first byte that only begins longer keys. All in
// one block from alloc().
inline constexpr int kCvPairMaxTarget = 3;
inline constexpr unsigned kCvPairMetaShift = std::endian::native == std::endian::little ? 24 : 0;
inline constexpr std::uint32_t kCvPairSlow = std::uint32_t{0x80} << kCvPairMetaShift;
inline constexpr std::uint32_t kCvPairOutputMask = ~(std::uint32_t{0xFF} << kCvPairMetaShift);
inline constexpr std::uint32_t kCvLeadRowsStart = 256;

// Two-byte table (u8_entries), for an object that maps bytes 01..7f to
// themselves and whose target has characters of one byte: entry b for a
// character of one byte b (b < 0x80), entry kCvU8PairBase + ((b0 & 0x1f) << 6
// | (b1 & 0x3f)) for a key b0 b1 with b0 in c0..df and b1 in 80..bf. An entry
// is kCvU8Plain | the output byte for a plain item, 0 for anything else
// (other keys, items that are not plain): those take the general path.
inline constexpr std::size_t kCvU8PairBase = 128;
inline constexpr std::size_t kCvU8Entries = kCvU8PairBase + 32 * 64;
inline constexpr std::uint16_t kCvU8Plain = 0x100;

}  // namespace tarnwick::gls

// The conversion object. One allocation; the tables are the object's.
// Invariant shared with the locale object: the int error code is the first
// member, so the object's address is its error context (gl_errno).
// Fields from shift to sb_table_flag are as read from the file.
struct gl_conv {
    int error{};
    unsigned char *sb_table{};  // sb_bytes when built, else null
    int source_stateful{};
    int target_stateful{};
    tarnwick::gls::CvShiftSequence shift[tarnwick::gls::kCvShiftSequences]{};  // enter, leave, kept
    int target_min_len{};
    int target_max_len{};  // 1..kCvMaxTargetLen
    int further[2]{};      // read and kept
    int source_min_len{};
    int source_max_len{};
    int sb_table_flag{};  // 0: build sb_table for a single-byte pair
    float expansion{};    // finite, >= 0
    tarnwick::gls::CkTable *table{};
    tarnwick::gls::CkTable *shifted_table{};  // only when source_stateful
    tarnwick::gls::ConvertFn convert{};
    tarnwick::gls::CvKind kind{};
    // Derived at load: the fast-path entry of every first byte (for the
    // multibyte, little-endian-target and single-byte converters), and the
    // lead table (lead_entries null when there is none).
    std::uint64_t root_fast[256]{};
    std::uint32_t lead[256]{};
    std::uint32_t *lead_entries{};
    bool ascii_identity{};  // multibyte converter; bytes 01..7f map to themselves
    // Derived at load for a multibyte source whose characters of two bytes
    // have UTF-8's shape, converted to a single-byte target (null when not
    // built): see kCvU8PairBase.
    std::uint16_t *u8_entries{};
    unsigned char sb_bytes[256]{};
};

namespace tarnwick::gls {

// ---- Loading --------------------------------------------------------------

// Reads a conversion file's text into cv, which must be zeroed. Chooses the
// converter and builds the derived tables. Logs the header messages and
// "CVO file loaded successfully.". On failure cv holds no table. Errors:
// kGlNotFound (8) wrong line 1, 2 or 3, or the header ends early;
// kGlBadFile (11) malformed fields (also a target maximum length outside
// 1..4) or table; kGlKeyTooLong (21); kGlNoMemory.
[[nodiscard]] GlError read_cvo(CkTextIn &in, gl_conv &cv) noexcept;

// A new object read from text in memory or from an open stream; *out is the
// object (release with free_conv) or null with the error returned.
[[nodiscard]] GlError load_cvo(const char *data, std::size_t size, gl_conv **out) noexcept;
[[nodiscard]] GlError load_cvo(std::FILE *stream, gl_conv **out) noexcept;
// Searches a conversion file (directory "cv", version "9"), reads it and
// closes it. kGlNotFound when it cannot be opened.
[[nodiscard]] GlError load_cvo_file(const char *file, gl_conv **out) noexcept;

// Frees an object made by load_cvo; null is ignored, a sentinel left alone.
void free_conv(gl_conv *cv) noexcept;

// The sentinels. sentinel_for picks the one that stands for a failed load
// with this error (3: memory; 7: specifier; anything else: names and files,
// whose error code becomes e).
gl_conv *sentinel_for(GlError e) noexcept;
bool is_sentinel(const gl_conv *cv) noexcept;

// ---- Converting -------------------------------------------------------------

// Sets up the converter of a read object (its kind, convert and derived
// tables) from its fields and tables. kGlNoMemory when the lead table
// cannot be allocated (nothing is then left allocated by them).
[[nodiscard]] GlError choose_converter(gl_conv &cv) noexcept;

// The multibyte converter without its fast paths: every character by the
// strict walk of the table. For checking the fast paths against; any
// object with kind kMultibyte.
ConvStatus convert_by_walk(const gl_conv &cv, ConvRun &run) noexcept;

// The engine error code of a status.
constexpr int status_code(ConvStatus s) noexcept {
    switch (s) {
        case ConvStatus::kDone:
            return kGlOk;
        case ConvStatus::kIncomplete:
            return GL_CV_E_INCOMPLETE;
        case ConvStatus::kNoKey:
        case ConvStatus::kInvalid:
            return GL_CV_E_ILSEQ;
        case ConvStatus::kNoRoom:
            return GL_CV_E_2BIG;
    }
    return GL_CV_E_ILSEQ;
}

// ---- Writing ------------------------------------------------------------------

// What a conversion file holds: the input of write_cvo. The tables are the
// caller's; build them with make_conversion_table and set_conversion.
struct CvoDescription {
    // Header lines after the count line (each without a newline); may be
    // null when the count is 0.
    const char *const *header_lines;
    std::size_t header_line_count;
    int source_stateful;  // 0 or 1
    int target_stateful;
    CvShiftSequence shift[kCvShiftSequences];  // enter, leave, two kept
    int target_min_len;
    int target_max_len;  // 1..4
    int further[2];
    int source_min_len;
    int source_max_len;
    int sb_table_flag;
    float expansion;  // finite, >= 0
    const CkTable *table;
    const CkTable *shifted_table;  // required exactly when source_stateful
    bool compressed;               // the tables' text form
};

// The name of the header count line.
inline constexpr const char *kCvoCountName = "HEADER_LINES";

// Appends the file text of d to out; on failure out is as it was. Errors:
// kGlBadArgument (a negative integer, target_max_len outside 1..4, a table
// whose items are not target_max_len + 1 bytes or whose keys may be longer
// than 4, a shift sequence longer than 4, a header line with a newline, an
// expansion that is not finite and >= 0, a missing or unexpected shifted
// table), kGlNoMemory.
[[nodiscard]] GlError write_cvo(const CvoDescription &d, CkTextOut &out) noexcept;
// As above, to a file in one write; kCkWriteFailed when the write fails.
[[nodiscard]] GlError write_cvo(const CvoDescription &d, std::FILE *file) noexcept;

// An empty conversion table for a target of at most target_max_len bytes per
// character: items of target_max_len + 1 bytes, all-zero default.
[[nodiscard]] GlError make_conversion_table(int target_max_len, int longest_key, int shortest_key,
                                            CkTable **out) noexcept;
// Sets the item of a source key: flags (bits of kCvMeaningBits) and the
// output bytes. kGlBadArgument for flags outside kCvMeaningBits or output
// longer than the table's items hold; errors of insert_key.
[[nodiscard]] GlError set_conversion(CkTable &table, const unsigned char *key, std::size_t key_len,
                                     unsigned flags, const unsigned char *output,
                                     std::size_t output_len) noexcept;

// The description of a loaded object (its tables borrowed, no header lines,
// uncompressed), so that it can be written again.
CvoDescription describe_conv(const gl_conv &cv) noexcept;

}  // namespace tarnwick::gls
