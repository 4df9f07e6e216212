// The locale object: six categories read from locale object files (".lco"),
// the data derived from them at load, and the operations that load, copy and
// free categories.
//
// Vocabulary:
//   category       2 CTYPE, 3 COLLATE, 4 NUMERIC, 5 MONETARY, 6 TIME,
//                  7 MESSAGES (1 stands for all); slot = category - 2;
//   category data  what one category's section of a file holds (CtypeData
//                  and so on): one heap block with an arena for its arrays
//                  and strings. Objects share it after gl_copy_cat; refs
//                  counts the holders and the last one frees it. Static data
//                  (the two static objects' categories) has refs < 0 and is
//                  never freed;
//   null category  a category pointer to the static null data of its kind:
//                  no tables, empty strings, counts 0, integers -1. Category
//                  pointers are never null, so readers need no null checks
//                  except for the tables (CtypeData::chars, case_table,
//                  CollateData::rows), which are null in a null category;
//   string         an LcString: the file's bytes in the locale's code set
//                  (len_bytes of them, then four NUL bytes, so that the text
//                  also ends as a wide string) and its wide copy (len_chars
//                  characters, then 0), built at load with the CTYPE
//                  character table;
//   derived data   what an object owns alone and rebuilds whenever its
//                  categories change: the single-byte tables, the
//                  conventions record, the era table and the flags.
//
// Objects are built by one thread and then only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gls/cktable.h"
#include "gls/util.h"
#include "tarnwick/gls_locale.h"

namespace tarnwick::gls {

// ---- Categories and codes ---------------------------------------------------

inline constexpr int kLcAll = GL_LC_ALL;
inline constexpr int kLcCtype = GL_LC_CTYPE;
inline constexpr int kLcCollate = GL_LC_COLLATE;
inline constexpr int kLcNumeric = GL_LC_NUMERIC;
inline constexpr int kLcMonetary = GL_LC_MONETARY;
inline constexpr int kLcTime = GL_LC_TIME;
inline constexpr int kLcMessages = GL_LC_MESSAGES;
inline constexpr int kLcCategoryCount = 6;
constexpr int category_slot(int category) noexcept {
    return category - kLcCtype;
}
constexpr bool is_category(int category) noexcept {
    return category >= kLcAll && category <= kLcMessages;
}

// Keywords (also the environment variables) and file markers, by slot.
inline constexpr const char *kLcKeywords[kLcCategoryCount] = {
    "GL_CTYPE", "GL_COLLATE", "GL_NUMERIC", "GL_MONETARY", "GL_TIME", "GL_MESSAGES"};
inline constexpr const char *kLcMarkers[kLcCategoryCount] = {"### LC_CTYPE",   "### LC_COLLATE",
                                                             "### LC_NUMERIC", "### LC_MONETARY",
                                                             "### LC_TIME",    "### LC_MESSAGES"};

inline constexpr GlError kLcBadGrouping = static_cast<GlError>(GL_LC_E_GROUPING);
inline constexpr GlError kLcBadCopySource = static_cast<GlError>(GL_LC_E_COPYSOURCE);
inline constexpr GlError kLcBadCopyTarget = static_cast<GlError>(GL_LC_E_COPYTARGET);
inline constexpr GlError kLcUnknownCalendar = static_cast<GlError>(GL_LC_E_CALENDAR);
inline constexpr GlError kLcWrongVersion = static_cast<GlError>(GL_LC_E_VERSION);
inline constexpr GlError kLcCannotLoad = static_cast<GlError>(GL_LC_E_NOLOAD);
inline constexpr GlError kLcNeedsCtype = static_cast<GlError>(GL_LC_E_NEEDCTYPE);
inline constexpr GlError kLcCodesetDiffers = static_cast<GlError>(GL_LC_E_CODESET);

// ---- Limits -------------------------------------------------------------------

inline constexpr std::size_t kLcCodesetNameSize = 21;  // 20 characters and NUL
inline constexpr std::size_t kLcFileNameMax = 32;
inline constexpr std::size_t kLcFileNameSize = kLcFileNameMax + 1;
inline constexpr std::size_t kLcDirectoryMax = GL_LC_DIR_MAX;
inline constexpr std::size_t kLcNamesSize = GL_LC_NAMES_SIZE;
inline constexpr int kLcMaxStringBytes = 65535;
inline constexpr int kLcMaxGroups = 15;
inline constexpr int kLcMaxClassBit = 4;  // 2048 << 4 is the highest 16-bit mask
inline constexpr int kLcMaxClasses = 64;
inline constexpr int kLcMaxCasePairs = 65535;  // indexes are 2-byte items
inline constexpr int kLcMaxRow = 65535;
inline constexpr int kLcMaxPasses = 16;
inline constexpr int kLcMaxElements = 65535;
inline constexpr int kLcMaxExpansions = 0x4000;  // 14-bit references
inline constexpr int kLcMaxSequence = 15;        // characters of an element or expansion
inline constexpr int kLcWeekdays = 7;
inline constexpr int kLcMaxMonths = 20;
inline constexpr int kLcTimeFormats = 6;
inline constexpr int kLcEraFormats = 3;
inline constexpr int kLcMaxEras = 1024;
inline constexpr int kLcMaxAltDigits = 1024;
inline constexpr int kLcMessageStrings = 4;
inline constexpr int kLcMonetaryInts = 8;
inline constexpr std::size_t kLcCalendarNameSize = 32;

// ---- Category data ---------------------------------------------------------------

// Bump allocator of one category's arrays and strings (memory through
// alloc/release); freed as a whole with the category.
struct LcArena {
    void *chunks;  // linked through each chunk's first word
    unsigned char *next;
    unsigned char *end;
};

struct LcString {
    const char *mb;  // never null
    std::uint32_t len_bytes;
    const gl_wchar_t *wc;  // never null; empty until derived
    std::uint32_t len_chars;
};

// Group sizes from the right of the integer digits. Sizes are the file's
// integers taken as signed bytes: 255 (-1) ends grouping, 0 repeats the
// previous size.
struct LcGrouping {
    int count;  // 0..kLcMaxGroups
    int sizes[kLcMaxGroups];
};

// A class of the locale's own: its mask is 2048 << bit.
struct LcClass {
    int bit;  // 0..kLcMaxClassBit
    const char *name;
};

// Upper- and lower-case character of a case pair (0: none).
struct LcCasePair {
    gl_wchar_t upper;
    gl_wchar_t lower;
};

struct CtypeData {
    int refs;        // holders; negative for static data
    CkTable *chars;  // class bits of every character (2-byte items), keys of 1..4 bytes
    int class_count;
    const LcClass *classes;
    CkTable *case_table;  // case-pair index of a character (2-byte items, 0: none)
    int pair_count;       // pairs[1..pair_count]; pairs[0] is {0, 0}
    const LcCasePair *pairs;
    double expansion;  // bytes of case-converted text per input byte, at most
    // Derived at load: true when every byte below 0x80 is a character of one
    // byte of chars (false also when not known).
    bool ascii_one_byte;
    // Derived at load: which pairs of bytes lead C0..DF, second 80..BF are
    // characters of exactly two bytes (bit second - 0x80 of word
    // lead - 0xC0; none when not known), so text of such pairs needs no
    // walk.
    std::uint64_t pair_chars[32];
    // Derived at load: how many leads from C2 on have every pair of
    // pair_chars (C2 up to C2 + full_pair_leads, excluded), so a check can
    // pass such pairs by their lead alone.
    std::uint8_t full_pair_leads;
    LcArena arena;
};

enum CollateMode : int { kCollNull = 0, kCollTable = 1, kCollThai = 2 };

// A collating element's or expansion's characters.
struct CollSequence {
    int length;  // 1..kLcMaxSequence
    const gl_wchar_t *chars;
};
struct CollElement {
    std::uint16_t row;
    CollSequence seq;
};

// Weight values: 0 none, 1 ignored in this pass, bit kCollExpansionRef an
// expansion reference (low 14 bits index expansions), bit kCollByCode equal
// weights ordered by character code. Every row of the row table (default
// item included) and of every element is at most highest_row, and every
// expansion reference indexes an expansion: the reader checks both.
inline constexpr std::uint16_t kCollExpansionRef = 0x4000;
inline constexpr std::uint16_t kCollByCode = 0x8000;
inline constexpr std::uint16_t kCollPassForward = 0x0001;  // pass flag: forward

struct CollateData {
    int refs;
    int mode;         // CollateMode; the rest is empty unless kCollTable
    CkTable *rows;    // row of every character (2-byte items)
    int weight_flag;  // 1: plain weight tables
    int highest_row;  // R: rows 0..R
    int pass_count;   // P
    int element_count;
    int expansion_count;
    int max_weight;
    const std::uint16_t *pass_flags;  // P
    const CollElement *elements;      // in file order (the first match wins)
    const CollSequence *expansions;
    // Pass-major: weights[pass * (R + 1) + row].
    const std::uint16_t *weights;
    // Derived at load: element indexes sorted by first character, file order
    // among equal first characters; the longest element or expansion (1 when
    // there is none).
    const std::uint32_t *elements_by_first;
    int longest_sequence;
    // Derived at load with elements_by_first: the characters below 0x80 that
    // start an element (bit set), how many elements those are (the first of
    // elements_by_first), and the range of the other first characters
    // (empty: lo above hi).
    std::uint64_t element_starts_ascii[2];
    int elements_below_0x80;
    gl_wchar_t element_first_lo;
    gl_wchar_t element_first_hi;
    // Derived at load: the characters below 0x100 that occur in an element
    // past its first character (bit set). No element spans a position whose
    // character is not in the set, so text parses into the same units up to
    // there whatever follows.
    std::uint64_t element_inner[4];
    // The same for characters from 0x100 on, by their value's low 10 bits
    // (so a set bit only says the character may be inside an element).
    std::uint64_t element_inner_high[16];
    // Derived at load: some element is of one character (which then takes
    // the element's row wherever it stands).
    bool element_of_one;
    // Derived at load: per pass, 256 comparison keys by byte (pass-major),
    // see coll_byte_key.
    const std::uint32_t *byte_keys;
    // Derived at load where the row table has longer keys: per pass, the
    // comparison keys of the pairs of bytes lead 0xC0..0xDF, second
    // 0x80..0xBF (pass-major, 2048 each), see coll_pair_key; else null.
    const std::uint32_t *pair_keys;
    // Derived at load: every byte from 1 to 0x7F is a key of the row table.
    bool ascii_rows;
    // Derived at load: some row that text can reach weighs 0 in a pass (its
    // character ends the reading there, so common starts cannot be passed
    // over).
    bool zero_weights;
    LcArena arena;
};

inline std::uint16_t coll_weight(const CollateData &c, int pass, int row) noexcept {
    return c.weights[static_cast<std::size_t>(pass) * static_cast<std::size_t>(c.highest_row + 1) +
                     static_cast<std::size_t>(row)];
}

// A byte's comparison key in a pass, when the byte alone is its unit: the
// weight's value << 9, the code rule's bit << 8 and then the byte, so keys
// order as the weights do. kCollKeyUnusual (set) where the byte needs the
// full reading: it starts an element, expands, ends the reading or is
// ignored. Where the row table has longer keys (multibyte text) only bytes
// below 0x80 with a row of their own have keys. Needs the element-start
// facts derived first.
inline constexpr std::uint32_t kCollKeyUnusual = 0x80000000u;
inline std::uint32_t coll_byte_key(const CollateData &c, int pass, unsigned byte) noexcept {
    const bool starts = byte < 0x80
                            ? (c.element_starts_ascii[byte >> 6] >> (byte & 63) & 1) != 0
                            : byte >= c.element_first_lo && byte <= c.element_first_hi;
    if (c.rows->longest_key > 1 && (byte >= 0x80 || (c.rows->root.flags[byte] & kCkEnds) == 0)) {
        return kCollKeyUnusual;
    }
    const std::uint32_t row = item_u16(root_item(*c.rows, static_cast<unsigned char>(byte)));
    const unsigned w = coll_weight(c, pass, static_cast<int>(row));
    const unsigned value = w & 0x3FFF;
    if (starts || (w & kCollExpansionRef) != 0 || value <= 1) return kCollKeyUnusual;
    return (w & kCollByCode) != 0 ? value << 9 | 0x100 | byte : value << 9;
}

// The comparison key in a pass of a character of two bytes lead, second
// (lead 0xC0..0xDF, second 0x80..0xBF) when it alone is its unit: the
// weight's value << 17, the code rule's bit << 16 and then the character's
// value, so keys order as the weights do. kCollKeyUnusual where the pair is
// no key of the row table or needs the full reading (it may start an
// element, expands, ends the reading or is ignored). Whether the pair is a
// character at all is for the reader to check against the character table.
inline constexpr unsigned kCollPairLeads = 32;
inline std::uint32_t coll_pair_key(const CollateData &c, int pass, unsigned lead,
                                   unsigned second) noexcept {
    const CkNode &root = c.rows->root;
    if ((root.flags[lead] & kCkChild) == 0) return kCollKeyUnusual;
    const CkNode &node = *root.children[lead];
    if ((node.flags[second] & kCkEnds) == 0) return kCollKeyUnusual;
    const unsigned code = lead << 8 | second;
    if (code >= c.element_first_lo && code <= c.element_first_hi) return kCollKeyUnusual;
    const unsigned row = item_u16(node.data + second * c.rows->item_stride);
    const unsigned w = coll_weight(c, pass, static_cast<int>(row));
    const unsigned value = w & 0x3FFF;
    if ((w & kCollExpansionRef) != 0 || value <= 1) return kCollKeyUnusual;
    return (w & kCollByCode) != 0 ? value << 17 | 0x10000 | code : value << 17;
}

struct NumericData {
    int refs;
    LcString decimal_point;
    LcString thousands_sep;
    LcGrouping grouping;
    LcString positive_sign;
    LcString negative_sign;
    LcArena arena;
};

struct MonetaryData {
    int refs;
    LcString int_curr_symbol;
    LcString currency_symbol;
    LcString mon_decimal_point;
    LcString mon_thousands_sep;
    LcGrouping mon_grouping;
    LcString positive_sign;
    LcString negative_sign;
    // The file's integers as signed bytes (255 reads as -1, unset), in the
    // order int_frac_digits, frac_digits, p_cs_precedes, p_sep_by_space,
    // n_cs_precedes, n_sep_by_space, p_sign_posn, n_sign_posn.
    int values[kLcMonetaryInts];
    LcArena arena;
};
enum MonetaryValue : int {
    kIntFracDigits,
    kFracDigits,
    kPCsPrecedes,
    kPSepBySpace,
    kNCsPrecedes,
    kNSepBySpace,
    kPSignPosn,
    kNSignPosn
};

enum Calendar : int { kCalendarNull = 0, kGregorian = 1, kHebrew = 2, kIslamic = 3 };

// Roles of the six time strings and three era formats, in file order.
enum TimeFormat : int {
    kDateTimeFormat,  // %c
    kDateFormat,      // %x
    kTimeFormat,      // %X
    kAmString,
    kPmString,
    kTime12Format  // %r
};
enum EraFormat : int { kEraDateFormat, kEraTimeFormat, kEraDateTimeFormat };
// Roles of the four MESSAGES strings, in file order.
enum MessageString : int { kYesExpr, kNoExpr, kYesStr, kNoStr };

// A name of the TIME category folded to lower case with CTYPE's case table
// (one of the time parser's lookup caches).
struct LcFolded {
    const gl_wchar_t *wc;  // len characters, then 0
    std::uint32_t len;
};

struct TimeData {
    int refs;
    int calendar;                             // Calendar
    char calendar_name[kLcCalendarNameSize];  // as in the file, without the newline
    LcString abday[kLcWeekdays];              // first weekday list, Sunday first
    LcString day[kLcWeekdays];                // second weekday list
    int abmon_count;                          // 0..kLcMaxMonths
    LcString abmon[kLcMaxMonths];             // first month list
    int mon_count;
    LcString mon[kLcMaxMonths];  // second month list
    LcString formats[kLcTimeFormats];
    int era_count;
    LcString *eras;  // era strings, see EraRecord
    LcString era_formats[kLcEraFormats];
    int alt_digit_count;
    LcString *alt_digits;
    // Lookup caches of the time parser, built at load: the names folded.
    // folded_ready is false in static data, whose names the parser folds as
    // it goes.
    bool folded_ready;
    LcFolded folded_abday[kLcWeekdays];
    LcFolded folded_day[kLcWeekdays];
    LcFolded folded_abmon[kLcMaxMonths];
    LcFolded folded_mon[kLcMaxMonths];
    LcFolded folded_ampm[2];
    LcArena arena;
};

struct MessagesData {
    int refs;
    LcString strings[kLcMessageStrings];
    LcArena arena;
};

// One era, parsed from an era string
//   direction:offset:start:end:name:format[:second name]
// direction "+" or "-"; offset a decimal integer (sign allowed); start and
// end dates year/month/day with an optional "-" on the year; end may instead
// be "+*" or "-*" (no end towards the future or the past: open_end +1 or -1,
// end date 0/0/0). The name and the second name may be empty; the format
// may not hold ":". Years are astronomical (year 0 is 1 BC, -1 is 2 BC),
// months 1..12, days 1..31; the locale compiler converts the BC years of
// its sources.
struct EraRecord {
    int direction;  // +1 or -1
    int offset;
    int start_year;
    int start_month;
    int start_day;
    int end_year;
    int end_month;
    int end_day;
    int open_end;  // 0, +1 or -1
    const gl_wchar_t *name;
    const gl_wchar_t *second_name;
    const gl_wchar_t *year_format;
};

// ---- Names ----------------------------------------------------------------------------

struct LcNames {
    char codeset[kLcCodesetNameSize];  // from the file header
    char file[kLcFileNameSize];        // the name the category was loaded from
    gl_wchar_t wc_codeset[kLcCodesetNameSize];
    gl_wchar_t wc_file[kLcFileNameSize];
};

// ---- Flags --------------------------------------------------------------------------

inline constexpr unsigned kLocSingleByte = 0x01;    // the character table's keys are one byte
inline constexpr unsigned kLocPlainWeights = 0x02;  // COLLATE weight-table flag is 1
// Features of the collation (table mode), for choosing comparison variants.
inline constexpr unsigned kLocCollExpansions = 0x04;
inline constexpr unsigned kLocCollElements = 0x08;
inline constexpr unsigned kLocCollBackward = 0x10;  // some pass reads backwards
inline constexpr unsigned kLocCollThai = 0x20;
inline constexpr unsigned kLocGregorian = 0x40;

}  // namespace tarnwick::gls

// The locale object. Invariant shared with the conversion object: the int
// error code is the first member, so the object's address is its error
// context (gl_errno).
struct gl_locale {
    int error;
    unsigned flags;
    double ctype_expansion;  // CtypeData::expansion; 1.0 with a null CTYPE
    double collate_longest;  // CollateData::longest_sequence; 1.0 with a null COLLATE
    tarnwick::gls::LcNames names[tarnwick::gls::kLcCategoryCount];  // by slot
    tarnwick::gls::CtypeData *ctype;
    tarnwick::gls::CollateData *collate;
    tarnwick::gls::NumericData *numeric;
    tarnwick::gls::MonetaryData *monetary;
    tarnwick::gls::TimeData *time;
    tarnwick::gls::MessagesData *messages;

    // Derived, owned by the object alone.
    // Single-byte tables: class bits of each byte (0 for bytes that are no
    // character), and its upper- and lower-case byte (the byte itself when it
    // has none, or when the pair's character is above 255). Identity maps and
    // no classes unless kLocSingleByte.
    std::uint16_t sb_class[256];
    unsigned char sb_upper[256];
    unsigned char sb_lower[256];
    gl_lconv_t conventions;  // texts in conventions_block, or static empties
    void *conventions_block;
    int era_count;
    tarnwick::gls::EraRecord *eras;  // era_count records and their texts, one block; or null
};

namespace tarnwick::gls {

static_assert(offsetof(gl_locale, error) == 0, "the error code must come first");

// ---- The static objects ---------------------------------------------------------

gl_locale *null_locale() noexcept;
gl_locale *default_locale() noexcept;
bool is_static_locale(const gl_locale *loc) noexcept;

// Static null data of each kind (category pointers of a null category).
CtypeData *null_ctype() noexcept;
CollateData *null_collate() noexcept;
NumericData *null_numeric() noexcept;
MonetaryData *null_monetary() noexcept;
TimeData *null_time() noexcept;
MessagesData *null_messages() noexcept;

// The empty string (static).
extern const LcString kLcEmptyString;

// ---- Objects ------------------------------------------------------------------------

// Sets every member of an object to the null state (nothing is released).
void init_null_locale(gl_locale &loc) noexcept;
// A new object with every category null; kGlNoMemory.
[[nodiscard]] GlError create_locale(gl_locale **out) noexcept;
// Lets go of every category and frees the derived data and the object; the
// static objects and null are ignored.
void destroy_locale(gl_locale *loc) noexcept;

bool is_null_category(const gl_locale &loc, int category) noexcept;
// Lets go of a category's data (freed once unheld) and makes it null with
// empty names. Derived data is not refreshed.
void drop_category(gl_locale &loc, int category) noexcept;
// Makes target hold source's data of one category (2..7), with its names.
void share_category(gl_locale &target, const gl_locale &source, int category) noexcept;

// Rebuilds the derived data from the categories: flags, doubles, the
// single-byte tables, the conventions record, the era table and the wide
// copies of the names. On kGlNoMemory the previous record and era table stay
// (they are copies, so they stay readable).
[[nodiscard]] GlError refresh_locale(gl_locale &loc) noexcept;

// True when two code-set names stand for one code set: equal ignoring case,
// or the same number in the registry (searched).
bool same_codeset(const char *a, const char *b) noexcept;

// ---- Category data ------------------------------------------------------------------

void *arena_alloc(LcArena &arena, std::size_t size) noexcept;  // 8-byte aligned; null on failure
void arena_release(LcArena &arena) noexcept;

// Frees category data of any kind once refs drops to 0; static data is left.
void release_ctype(CtypeData *d) noexcept;
void release_collate(CollateData *d) noexcept;
void release_numeric(NumericData *d) noexcept;
void release_monetary(MonetaryData *d) noexcept;
void release_time(TimeData *d) noexcept;
void release_messages(MessagesData *d) noexcept;

// Converts n bytes of multibyte text with the character table into wide
// characters (out: room for n); the number of characters, or -1 when the
// bytes are no sequence of characters.
long mb_to_wide(const CkTable &chars, const char *mb, std::size_t n, gl_wchar_t *out) noexcept;

// Parses an era string of len wide characters (syntax at EraRecord). The
// name, year format and second name are copied, each terminated, to texts
// (room for len + 3 characters), and out's pointers point there. False (out
// untouched) when the string is malformed.
[[nodiscard]] bool parse_era(const gl_wchar_t *text, std::size_t len, gl_wchar_t *texts,
                             EraRecord &out) noexcept;

// ---- Reading ------------------------------------------------------------------------

// True when every item of a table with 2-byte items is at most limit: each
// key's, the default and every root slot (single-byte lookups index the root
// directly). The reader requires it of case tables (limit: the pair count)
// and row tables (the highest row).
bool table_items_within(const CkTable &table, unsigned limit) noexcept;

// Reads a file's header: lines 1 and 2 (kGlBadFile, kLcWrongVersion), the
// count line and the lines it skips, and the code-set name line into
// codeset.
[[nodiscard]] GlError read_file_header(CkTextIn &in, char (&codeset)[kLcCodesetNameSize]) noexcept;
// Skips lines up to and including the category's marker line (kGlBadFile
// when the input ends first).
[[nodiscard]] GlError skip_to_marker(CkTextIn &in, int category) noexcept;

// Section readers: the section after its marker. On success *out is new
// category data with refs 1; on failure null and nothing allocated. Strings
// get their wide copies with ctype's character table (kLcNeedsCtype when
// ctype is null or a null category; kGlBadFile when a string is no text of
// the code set); those two failures are initialisation failures and the
// reader logs them as such. Errors: kGlBadFile, kGlKeyTooLong, kGlNoMemory,
// kLcBadGrouping, kLcUnknownCalendar, kLcNeedsCtype.
[[nodiscard]] GlError read_ctype(CkTextIn &in, CtypeData **out) noexcept;
[[nodiscard]] GlError read_collate(CkTextIn &in, CollateData **out) noexcept;
[[nodiscard]] GlError read_numeric(CkTextIn &in, const CtypeData *ctype,
                                   NumericData **out) noexcept;
[[nodiscard]] GlError read_monetary(CkTextIn &in, const CtypeData *ctype,
                                    MonetaryData **out) noexcept;
[[nodiscard]] GlError read_time(CkTextIn &in, const CtypeData *ctype, TimeData **out) noexcept;
[[nodiscard]] GlError read_messages(CkTextIn &in, const CtypeData *ctype,
                                    MessagesData **out) noexcept;

// Reads one category (2..7) from a file's text into loc: header, code-set
// check against loc's CTYPE (kLcCodesetDiffers), marker, section. The
// category is dropped first and stays null on failure; on success it holds
// the new data and the header's code-set name (the file name is the
// caller's). Derived data is not refreshed.
[[nodiscard]] GlError read_one_category(gl_locale &loc, int category, CkTextIn &in) noexcept;
// The steps of read_one_category after the header: the code-set check
// against loc's CTYPE (kLcCodesetDiffers), and the section after its marker
// with the code-set name recorded on success.
[[nodiscard]] GlError check_category_codeset(const gl_locale &loc, int category,
                                             const char *codeset) noexcept;
[[nodiscard]] GlError read_marked_section(gl_locale &loc, int category,
                                          const char (&codeset)[kLcCodesetNameSize],
                                          CkTextIn &in) noexcept;
// Reads a whole-locale file's text (header and the six sections in order)
// into loc, whose categories must all be null; records file_name for every
// category and refreshes. On failure loc's categories are null again.
[[nodiscard]] GlError read_locale_text(gl_locale &loc, CkTextIn &in,
                                       const char *file_name) noexcept;

// ---- Loading ------------------------------------------------------------------------

// Loads one category (2..7) as gl_setlocale_4 describes, with an optional
// directory that every file name is joined to. Derived data is not
// refreshed.
[[nodiscard]] GlError load_category(gl_locale &loc, int category, const char *spec,
                                    const char *dir) noexcept;
// gl_setlocale_4 with a directory. The result is new text (release()) or
// null with loc.error set.
char *set_categories(gl_locale &loc, int category, const char *spec, const char *dir) noexcept;
// gl_createlocale2_4 into a new object; *out is the object or null.
[[nodiscard]] GlError load_whole_locale(const char *dir, gl_locale **out) noexcept;
// gl_copy_cat.
[[nodiscard]] GlError copy_categories(gl_locale &target, const gl_locale &source,
                                      int category) noexcept;

}  // namespace tarnwick::gls
