// Reader of locale object files (".lco").
//
// The text, each line ending with a newline:
//   FILE_TYPE=locale_object
//   COMPILER_VERSION=11
//   <name>=<n>            n header lines in all; lines 4..n are skipped
//   <code-set name>       after optional white space; at most 20 bytes are
//                         read and the last byte read (the newline) dropped
//   ### LC_CTYPE ... ### LC_MESSAGES
//                         the sections, each after its marker line; lines
//                         before a marker are skipped
//
// Values inside sections, white space before each skipped:
//   integer   1 to 39 decimal digits, clamped to 2^31 - 1;
//   hex k     exactly k hex digits;
//   wide      hex 8;
//   string    integer L (at most kLcMaxStringBytes); when L > 0 one blank and
//             L bytes as 2 hex digits each, no blanks among them;
//   grouping  integer count (0..15; more is error 4), then count integers;
//   name      1 to 127 non-blank characters.
// Integers that stand for signed bytes (group sizes, the eight monetary
// integers) are 0..255, 255 being -1.
//
// CTYPE:    character table; class count, then per class its bit (0..4) and
//           name; case table; pair count M, then M pairs of wide characters;
//           the rest of the pair line; one line: a positive number (the case
//           expansion), or nothing for 4.
// COLLATE:  "as_specified" or "thai_smo" on a line of its own (Thai: nothing
//           follows); row table; weight-table flag, highest row R, passes P,
//           elements E, expansions X, maximum weight; P pass flags (hex 4);
//           E times length n (hex 1, 1..15), row (hex 4, at most R), n wide;
//           X times length n (hex 1, 1..15), n wide; for each row 0..R and
//           each pass a weight (hex 4).
// NUMERIC:  strings decimal point, thousands separator; grouping; strings
//           positive and negative sign.
// MONETARY: strings international and local currency symbol, decimal point,
//           thousands separator; grouping; strings positive and negative
//           sign; eight integers.
// TIME:     the calendar line ("gregorian", "hebrew" or "islamic"; at most
//           31 bytes with its newline; another name is error 50); 7 + 7
//           strings; count (0..20) and strings, twice; six strings; era count
//           and era strings (syntax at EraRecord in locale.h); three strings;
//           alternative digit count and strings.
// MESSAGES: four strings.
//
// Every reader builds its category data apart and hands it over complete; on
// any failure everything it allocated is freed.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "gls/locale.h"

namespace tarnwick::gls {
namespace {

// Both lines are compared whole. A line longer than the buffer is marked truncated and never
// matches.
constexpr const char kFileTypeLine[] = "FILE_TYPE=locale_object";
constexpr const char kVersionLine[] = "COMPILER_VERSION=11";
// Lines longer than 127 characters come back truncated. Header, collation mode and expansion lines
// that are truncated are rejected.
constexpr std::size_t kLineBufferSize = 128;
constexpr std::size_t kMarkerBufferSize = 32;
// At most 31 calendar characters are stored. Anything longer is truncated and matches no calendar.
constexpr std::size_t kCalendarBufferSize = 32;
constexpr int kCodesetReadMax = 20;
constexpr int kMaxNameChars = 127;
// Used when the CTYPE section ends without an expansion line or the line is empty.
constexpr double kDefaultExpansion = 4.0;

// ---- Lines --------------------------------------------------------------------------

struct Line {
    std::size_t length;  // characters stored (without the newline)
    bool truncated;      // the line had more characters than the buffer held
};

// Reads one line; the newline is consumed and not stored. False at the end
// of input before any character.
bool read_line(CkTextIn &in, char *buf, std::size_t size, Line &line) noexcept {
    // The line is reset first so an early return still leaves a zero length and no truncation.
    line = Line{0, false};
    int c = in.get();
    // Only end of input before the first character fails. A last line without a newline is still
    // returned as a line.
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        // One byte is kept for the terminator. Extra characters are consumed and dropped, so
        // reading always resumes at the start of the next line.
        if (line.length + 1 < size) {
            buf[line.length++] = static_cast<char>(c);
        } else {
            line.truncated = true;
        }
        c = in.get();
    }
    buf[line.length] = '\0';
    return true;
}

// A truncated line never matches, even when its stored part equals the expected text.
bool line_is(CkTextIn &in, const char *expected) noexcept {
    char buf[kLineBufferSize];
    Line line;
    return read_line(in, buf, sizeof buf, line) && !line.truncated &&
           std::strcmp(buf, expected) == 0;
}

}  // namespace

// A wrong first line gives kGlBadFile and a wrong second line kLcWrongVersion, so a locale object
// from another compiler version can be told apart from a file of another kind.
GlError read_file_header(CkTextIn &in, char (&codeset)[kLcCodesetNameSize]) noexcept {
    if (!line_is(in, kFileTypeLine)) return kGlBadFile;
    if (!line_is(in, kVersionLine)) return kLcWrongVersion;

    char buf[kLineBufferSize];
    Line line;
    if (!read_line(in, buf, sizeof buf, line) || line.truncated) return kGlBadFile;
    const char *eq = std::strchr(buf, '=');
    if (eq == nullptr || eq == buf || eq[1] == '\0') return kGlBadFile;
    unsigned long count = 0;
    for (const char *p = eq + 1; *p != '\0'; ++p) {
        // Accumulation stops once the count passes 1000000, so count * 10 cannot overflow. For
        // example, "=3" means no extra lines and "=5" skips two.
        if (*p < '0' || *p > '9' || count > 1000000) return kGlBadFile;
        count = count * 10 + static_cast<unsigned long>(*p - '0');
    }
    if (count < 3) return kGlBadFile;
    for (unsigned long i = 3; i < count; ++i) {
        if (!read_line(in, buf, sizeof buf, line)) return kGlBadFile;
    }

    // If skip_space reports failure, the header counts as bad.
    if (!in.skip_space()) return kGlBadFile;
    int n = 0;
    char name[kCodesetReadMax + 1];
    // Reading stops after a newline, at end of input or after 20 bytes. For "UTF-8\n" six bytes
    // are read and n becomes 5 after the drop.
    for (int c; n < kCodesetReadMax && (c = in.get()) != EOF;) {
        name[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    --n;  // the last byte read
    // Covers a bare newline (n 0) and end of input before any byte (n -1).
    if (n <= 0) return kGlBadFile;
    std::memcpy(codeset, name, static_cast<std::size_t>(n));
    // The rest of the buffer is zeroed so the name is terminated and same_codeset sees no stale
    // bytes.
    std::memset(codeset + n, 0, kLcCodesetNameSize - static_cast<std::size_t>(n));
    return kGlOk;
}

// Finds the category's marker as a whole line. Lines that do not start with the marker's first
// character are skipped byte by byte without being stored, so they may have any length. End of
// input before the marker gives kGlBadFile.
GlError skip_to_marker(CkTextIn &in, int category) noexcept {
    const char *marker = kLcMarkers[category_slot(category)];
    char buf[kMarkerBufferSize];
    Line line;
    for (;;) {
        int c = in.get();
        if (c == EOF) return kGlBadFile;
        if (c != marker[0]) {
            // Not the marker: the rest of the line is passed over unstored.
            while (c != EOF && c != '\n') c = in.get();
            if (c == EOF) return kGlBadFile;
            continue;
        }
        // The first character goes back so read_line sees the whole candidate line. A candidate
        // that does not match has already been consumed, and the loop goes on.
        in.unget(c);
        if (!read_line(in, buf, sizeof buf, line)) return kGlBadFile;
        if (!line.truncated && std::strcmp(buf, marker) == 0) return kGlOk;
    }
}

namespace {

// Whether an item of a key ending in node (slots with kCkEnds) is above the
// limit; without a branch per slot.
bool node_over_limit(const CkTable &table, const CkNode &node, unsigned limit) noexcept {
    // Each of the 256 slots adds (slot ends a key) AND (its 16-bit item exceeds limit) into one
    // mask. The item of byte b is at data + b * item_stride.
    unsigned over = 0;
    for (unsigned b = 0; b < 256; ++b) {
        over |= static_cast<unsigned>((node.flags[b] & kCkEnds) != 0) &
                static_cast<unsigned>(item_u16(node.data + b * table.item_stride) > limit);
    }
    return over != 0;
}

// Every key's item below node, checked in place (no key is built and no
// call made per key: row tables of large code sets hold tens of thousands).
// Nodes of compressed tables share flag and data arrays; a pair already
// checked (remembered in seen, a small cache by data address) is not
// checked again.
struct CheckedArrays {
    const std::uint8_t *flags[64];
    const unsigned char *data[64];
};

// The cache slot comes from address bits 6 and up. Both pointers must match to skip a check, so a
// collision only overwrites the slot and causes a recheck, never a wrong skip.
bool node_items_within(const CkTable &table, const CkNode &node, unsigned limit,
                       CheckedArrays &seen) noexcept {
    const std::size_t slot = (reinterpret_cast<std::uintptr_t>(node.data) >> 6) % 64;
    if (seen.flags[slot] != node.flags || seen.data[slot] != node.data) {
        if (node_over_limit(table, node, limit)) return false;
        seen.flags[slot] = node.flags;
        seen.data[slot] = node.data;
    }
    // A node without a children array has only key ends, all covered by node_over_limit.
    if (node.children == nullptr) return true;
    for (unsigned b = 0; b < 256; ++b) {
        if ((node.flags[b] & kCkChild) != 0 &&
            !node_items_within(table, *node.children[b], limit, seen)) {
            return false;
        }
    }
    return true;
}
}  // namespace

// Checks every item a lookup can return: the default item, the 256 root items, then every node.
// Callers use it so that indexes stored in items (case pair numbers, collation rows) stay within
// the arrays they index.
bool table_items_within(const CkTable &table, unsigned limit) noexcept {
    if (item_u16(table.default_item) > limit) return false;
    for (unsigned b = 0; b < 256; ++b) {
        if (item_u16(root_item(table, static_cast<unsigned char>(b))) > limit) return false;
    }
    // Zero-initialised, the cache holds null pointers and so matches no real node arrays.
    CheckedArrays seen{};
    return node_items_within(table, table.root, limit, seen);
}

namespace {

// ---- Values ---------------------------------------------------------------------------

[[nodiscard]] GlError read_int(CkTextIn &in, int limit, int &value) noexcept {
    // The limit is inclusive. Since integer() clamps large values to 2^31 - 1, an oversized number
    // fails any lower limit instead of wrapping.
    std::uint32_t v = 0;
    if (!in.integer(v) || v > static_cast<std::uint32_t>(limit)) return kGlBadFile;
    value = static_cast<int>(v);
    return kGlOk;
}

// An integer 0..255 taken as a signed byte.
[[nodiscard]] GlError read_byte_int(CkTextIn &in, int &value) noexcept {
    int v = 0;
    if (const GlError e = read_int(in, 255, v); e != kGlOk) return e;
    // For example, 255 becomes -1, 128 becomes -128, and 127 stays 127.
    value = v > 127 ? v - 256 : v;
    return kGlOk;
}

[[nodiscard]] GlError read_hex(CkTextIn &in, int digits, std::uint32_t &value) noexcept {
    // The digit count is exact: hex 4 reads four digits, no more and no fewer.
    in.skip_space();
    return in.hex(digits, value) ? kGlOk : kGlBadFile;
}

[[nodiscard]] GlError read_wide(CkTextIn &in, gl_wchar_t &value) noexcept {
    std::uint32_t v = 0;
    if (const GlError e = read_hex(in, 8, v); e != kGlOk) return e;
    value = v;
    return kGlOk;
}

// The string's bytes are allocated with four zero bytes after the text, so the narrow text is
// always terminated. The wide side points at the empty string until widen fills it.
[[nodiscard]] GlError read_string(CkTextIn &in, LcArena &arena, LcString &out) noexcept {
    int len = 0;
    if (const GlError e = read_int(in, kLcMaxStringBytes, len); e != kGlOk) return e;
    auto *mb = static_cast<char *>(arena_alloc(arena, static_cast<std::size_t>(len) + 4));
    if (mb == nullptr) return kGlNoMemory;
    // Exactly one blank separates the length from the bytes. For length 0 nothing more is read, so
    // "0" alone is a complete empty string.
    if (len > 0 && in.get() != ' ') return kGlBadFile;
    for (int i = 0; i < len; ++i) {
        std::uint32_t byte = 0;
        if (!in.hex(2, byte)) return kGlBadFile;
        mb[i] = static_cast<char>(static_cast<unsigned char>(byte));
    }
    std::memset(mb + len, 0, 4);
    // len_chars is 0 and wc is the empty wide text until the init step widens the string with
    // CTYPE.
    out = LcString{mb, static_cast<std::uint32_t>(len), kLcEmptyString.wc, 0};
    return kGlOk;
}

[[nodiscard]] GlError read_strings(CkTextIn &in, LcArena &arena, LcString *out, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (const GlError e = read_string(in, arena, out[i]); e != kGlOk) return e;
    }
    return kGlOk;
}

// A count, then that many strings in a new array (null for none).
[[nodiscard]] GlError read_string_list(CkTextIn &in, LcArena &arena, int limit, int &count,
                                       LcString *&list) noexcept {
    // The count is checked against limit before anything is allocated. A zero count leaves the
    // list null and reads nothing more.
    if (const GlError e = read_int(in, limit, count); e != kGlOk) return e;
    list = nullptr;
    if (count == 0) return kGlOk;
    list = static_cast<LcString *>(
        arena_alloc(arena, static_cast<std::size_t>(count) * sizeof(LcString)));
    if (list == nullptr) return kGlNoMemory;
    // Entries not yet read hold the empty string rather than uninitialised memory if a later
    // string fails.
    for (int i = 0; i < count; ++i) list[i] = kLcEmptyString;
    return read_strings(in, arena, list, count);
}

[[nodiscard]] GlError read_grouping(CkTextIn &in, LcGrouping &out) noexcept {
    std::uint32_t count = 0;
    if (!in.integer(count)) return kGlBadFile;
    // A count above kLcMaxGroups gets its own error, kLcBadGrouping, rather than kGlBadFile.
    if (count > static_cast<std::uint32_t>(kLcMaxGroups)) return kLcBadGrouping;
    // The grouping is built in a local and copied only on success, so out is untouched on failure.
    LcGrouping g{};
    g.count = static_cast<int>(count);
    for (int i = 0; i < g.count; ++i) {
        if (const GlError e = read_byte_int(in, g.sizes[i]); e != kGlOk) return e;
    }
    out = g;
    return kGlOk;
}

// The wide copy of a string, with the character table of CTYPE.
[[nodiscard]] GlError widen(const CkTable &chars, LcArena &arena, LcString &s) noexcept {
    // Room for len_bytes wide characters plus the terminator. mb_to_wide's count n is stored as
    // len_chars and terminated at wc[n].
    auto *wc = static_cast<gl_wchar_t *>(
        arena_alloc(arena, (static_cast<std::size_t>(s.len_bytes) + 1) * sizeof(gl_wchar_t)));
    if (wc == nullptr) return kGlNoMemory;
    const long n = mb_to_wide(chars, s.mb, s.len_bytes, wc);
    // A negative count from mb_to_wide rejects the file.
    if (n < 0) return kGlBadFile;
    wc[n] = 0;
    s.wc = wc;
    s.len_chars = static_cast<std::uint32_t>(n);
    return kGlOk;
}

[[nodiscard]] GlError widen_all(const CkTable &chars, LcArena &arena, LcString *s, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (const GlError e = widen(chars, arena, s[i]); e != kGlOk) return e;
    }
    return kGlOk;
}

// A missing CTYPE or a CTYPE without a character table both give null, which read_with_strings
// reports as kLcNeedsCtype.
const CkTable *ctype_chars(const CtypeData *ctype) noexcept {
    return ctype == nullptr ? nullptr : ctype->chars;
}

// ---- Category data blocks -----------------------------------------------------------

void init_strings(LcString *s, int n) noexcept {
    for (int i = 0; i < n; ++i) s[i] = kLcEmptyString;
}

// Every string of new data starts empty (never with a null text).
void init_data(CtypeData &) noexcept {}
// CTYPE and COLLATE hold no LcString fields, so the zeroed memory from new_data is already their
// start state.
void init_data(CollateData &) noexcept {}
void init_data(NumericData &d) noexcept {
    LcString *texts[] = {&d.decimal_point, &d.thousands_sep, &d.positive_sign, &d.negative_sign};
    for (LcString *s : texts) *s = kLcEmptyString;
}
void init_data(MonetaryData &d) noexcept {
    LcString *texts[] = {&d.int_curr_symbol,   &d.currency_symbol, &d.mon_decimal_point,
                         &d.mon_thousands_sep, &d.positive_sign,   &d.negative_sign};
    for (LcString *s : texts) *s = kLcEmptyString;
}
void init_data(TimeData &d) noexcept {
    init_strings(d.abday, kLcWeekdays);
    init_strings(d.day, kLcWeekdays);
    init_strings(d.abmon, kLcMaxMonths);
    init_strings(d.mon, kLcMaxMonths);
    init_strings(d.formats, kLcTimeFormats);
    init_strings(d.era_formats, kLcEraFormats);
}
void init_data(MessagesData &d) noexcept {
    init_strings(d.strings, kLcMessageStrings);
}

// The block is zeroed, given one reference (the reader's), then its strings are set to the empty
// string. fail() releases that reference if reading stops.
template <typename Data>
Data *new_data() noexcept {
    auto *d = static_cast<Data *>(alloc(sizeof(Data)));
    if (d == nullptr) return nullptr;
    std::memset(static_cast<void *>(d), 0, sizeof(Data));
    d->refs = 1;
    init_data(*d);
    return d;
}

// ---- CTYPE ----------------------------------------------------------------------------

[[nodiscard]] GlError read_class_name(CkTextIn &in, LcArena &arena, const char *&out) noexcept {
    // Reads up to 127 non-blank characters into the arena. A 128th rejects the file. The character
    // that ended the name is put back for the next read.
    char name[kMaxNameChars + 1];
    if (!in.skip_space()) return kGlBadFile;
    int n = 0;
    int c = in.get();
    for (; c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v';
         c = in.get()) {
        if (n == kMaxNameChars) return kGlBadFile;
        name[n++] = static_cast<char>(c);
    }
    in.unget(c);
    auto *copy = static_cast<char *>(arena_alloc(arena, static_cast<std::size_t>(n) + 1));
    if (copy == nullptr) return kGlNoMemory;
    std::memcpy(copy, name, static_cast<std::size_t>(n));
    copy[n] = '\0';
    out = copy;
    return kGlOk;
}

// The rest of the pair line, then the expansion line.
[[nodiscard]] GlError read_expansion(CkTextIn &in, double &out) noexcept {
    // After the last case pair, only blanks may follow on that line. End of input there means the
    // default of 4, and any other character rejects the file.
    int c = in.get();
    while (c == ' ' || c == '\t' || c == '\r') c = in.get();
    if (c == EOF) {
        out = kDefaultExpansion;
        return kGlOk;
    }
    if (c != '\n') return kGlBadFile;
    char buf[kLineBufferSize];
    Line line;
    // No further line, or an empty one, also means the default. A line "  2.5 \r" is trimmed to
    // "2.5" and gives 2.5.
    if (!read_line(in, buf, sizeof buf, line) || line.length == 0) {
        out = kDefaultExpansion;
        return kGlOk;
    }
    if (line.truncated) return kGlBadFile;
    const char *end = buf + line.length;
    while (end > buf && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;
    const char *begin = buf;
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, end, v);
    // The whole trimmed text must be one positive finite number. from_chars ignores the process
    // locale's decimal point.
    if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(v) || v <= 0) return kGlBadFile;
    out = v;
    return kGlOk;
}

[[nodiscard]] GlError read_ctype_into(CkTextIn &in, CtypeData &d) noexcept {
    // The character table's items are 2 bytes, read as 16-bit hex values.
    if (const GlError e = read_cktable(in, 2, kCkHex16Items, kCkFileKeyLimit, &d.chars);
        e != kGlOk) {
        return e;
    }
    // ascii_one_byte holds only when every byte 0..0x7F is a complete one-byte key with no child.
    d.ascii_one_byte = d.chars != nullptr;
    for (int b = 0; b < 0x80 && d.ascii_one_byte; ++b) {
        d.ascii_one_byte = d.chars->root.flags[b] == kCkEnds;
    }
    // For each lead byte 0xC0..0xDF with children, one 64-bit mask marks the second bytes
    // 0x80..0xBF that end a two-byte key. Lead 0xC3 with second byte 0xA9 sets bit 0x29 of
    // pair_chars[3].
    for (unsigned lead = 0xC0; d.chars != nullptr && lead <= 0xDF; ++lead) {
        if ((d.chars->root.flags[lead] & kCkChild) == 0) continue;
        for (unsigned b = 0x80; b <= 0xBF; ++b) {
            if (d.chars->root.children[lead]->flags[b] == kCkEnds) {
                d.pair_chars[lead - 0xC0] |= std::uint64_t{1} << (b - 0x80);
            }
        }
    }
    // Counts the leads from 0xC2 up, without a gap, whose 64 second bytes all end keys. The count
    // is at most 30, and if 0xC2..0xC5 are full and 0xC6 is not, it is 4.
    d.full_pair_leads = 0;
    while (d.full_pair_leads < 0xDF - 0xC2 + 1 &&
           d.pair_chars[2 + d.full_pair_leads] == ~std::uint64_t{0}) {
        ++d.full_pair_leads;
    }
    int count = 0;
    // A count of 0 leaves classes null and class_count 0.
    if (const GlError e = read_int(in, kLcMaxClasses, count); e != kGlOk) return e;
    if (count > 0) {
        auto *classes = static_cast<LcClass *>(
            arena_alloc(d.arena, static_cast<std::size_t>(count) * sizeof(LcClass)));
        if (classes == nullptr) return kGlNoMemory;
        for (int i = 0; i < count; ++i) {
            if (const GlError e = read_int(in, kLcMaxClassBit, classes[i].bit); e != kGlOk)
                return e;
            if (const GlError e = read_class_name(in, d.arena, classes[i].name); e != kGlOk) {
                return e;
            }
        }
        d.classes = classes;
        d.class_count = count;
    }
    if (const GlError e = read_cktable(in, 2, kCkHex16Items, kCkFileKeyLimit, &d.case_table);
        e != kGlOk) {
        return e;
    }
    int pairs = 0;
    if (const GlError e = read_int(in, kLcMaxCasePairs, pairs); e != kGlOk) return e;
    // One extra entry: entry 0 is a zero pair, so index 0 in the case table means "no pair", and
    // entries 1..pairs hold the file's pairs in order.
    auto *list = static_cast<LcCasePair *>(
        arena_alloc(d.arena, (static_cast<std::size_t>(pairs) + 1) * sizeof(LcCasePair)));
    if (list == nullptr) return kGlNoMemory;
    list[0] = LcCasePair{0, 0};
    for (int i = 1; i <= pairs; ++i) {
        if (const GlError e = read_wide(in, list[i].upper); e != kGlOk) return e;
        if (const GlError e = read_wide(in, list[i].lower); e != kGlOk) return e;
    }
    d.pairs = list;
    d.pair_count = pairs;
    // Case table items are pair indexes, so all must be at most the pair count before fold_char
    // indexes pairs with them.
    if (!table_items_within(*d.case_table, static_cast<unsigned>(pairs))) return kGlBadFile;
    return read_expansion(in, d.expansion);
}

// ---- COLLATE ----------------------------------------------------------------------------

[[nodiscard]] GlError read_sequence(CkTextIn &in, CollSequence &out) noexcept {
    // Only the length is read here, one hex digit, so 1..15. Zero is rejected. The characters
    // follow later, through read_sequence_chars.
    std::uint32_t n = 0;
    if (const GlError e = read_hex(in, 1, n); e != kGlOk) return e;
    if (n == 0) return kGlBadFile;
    out.length = static_cast<int>(n);
    return kGlOk;
}

// Allocates exactly seq.length wide characters and reads each as hex 8. seq.chars is set only once
// all have been read.
[[nodiscard]] GlError read_sequence_chars(CkTextIn &in, LcArena &arena,
                                          CollSequence &seq) noexcept {
    auto *chars = static_cast<gl_wchar_t *>(
        arena_alloc(arena, static_cast<std::size_t>(seq.length) * sizeof(gl_wchar_t)));
    if (chars == nullptr) return kGlNoMemory;
    for (int i = 0; i < seq.length; ++i) {
        if (const GlError e = read_wide(in, chars[i]); e != kGlOk) return e;
    }
    seq.chars = chars;
    return kGlOk;
}

template <typename T>
T *new_array(LcArena &arena, std::size_t n) noexcept {
    return static_cast<T *>(arena_alloc(arena, n * sizeof(T)));
}

// A mode line comes first. "thai_smo" ends the section, while "as_specified" is followed by the
// row table, six header integers, pass flags, elements, expansions and weights, in file order.
// Lookup aids derived from these are then built.
[[nodiscard]] GlError read_collate_into(CkTextIn &in, CollateData &d) noexcept {
    char buf[kLineBufferSize];
    Line line;
    if (!read_line(in, buf, sizeof buf, line) || line.truncated) return kGlBadFile;
    // The Thai mode reads nothing more and treats every sequence as one character long.
    if (std::strcmp(buf, "thai_smo") == 0) {
        d.mode = kCollThai;
        d.longest_sequence = 1;
        return kGlOk;
    }
    if (std::strcmp(buf, "as_specified") != 0) return kGlBadFile;
    d.mode = kCollTable;
    if (const GlError e = read_cktable(in, 2, kCkHex16Items, kCkFileKeyLimit, &d.rows);
        e != kGlOk) {
        return e;
    }
    // Each header integer is read in file order against its own inclusive limit.
    const std::pair<int *, int> header[] = {
        {&d.weight_flag, 0x7FFFFFFF},           {&d.highest_row, kLcMaxRow},
        {&d.pass_count, kLcMaxPasses},          {&d.element_count, kLcMaxElements},
        {&d.expansion_count, kLcMaxExpansions}, {&d.max_weight, 0x7FFFFFFF}};
    for (const auto &[field, limit] : header) {
        if (const GlError e = read_int(in, limit, *field); e != kGlOk) return e;
    }
    // Rows run from 0 to highest_row, so there is one more row than the highest index.
    const auto rows = static_cast<std::size_t>(d.highest_row) + 1;
    const auto passes = static_cast<std::size_t>(d.pass_count);

    // Each array gets one spare element, so its size is non-zero even when the count is zero.
    auto *flags = new_array<std::uint16_t>(d.arena, passes + 1);
    if (flags == nullptr) return kGlNoMemory;
    for (std::size_t p = 0; p < passes; ++p) {
        std::uint32_t v = 0;
        if (const GlError e = read_hex(in, 4, v); e != kGlOk) return e;
        flags[p] = static_cast<std::uint16_t>(v);
    }
    d.pass_flags = flags;

    int longest = 1;
    auto *elements = new_array<CollElement>(d.arena, static_cast<std::size_t>(d.element_count) + 1);
    if (elements == nullptr) return kGlNoMemory;
    for (int i = 0; i < d.element_count; ++i) {
        if (const GlError e = read_sequence(in, elements[i].seq); e != kGlOk) return e;
        std::uint32_t row = 0;
        if (const GlError e = read_hex(in, 4, row); e != kGlOk) return e;
        // Element rows must index an existing row of the weight table.
        if (row > static_cast<std::uint32_t>(d.highest_row)) return kGlBadFile;
        elements[i].row = static_cast<std::uint16_t>(row);
        if (const GlError e = read_sequence_chars(in, d.arena, elements[i].seq); e != kGlOk) {
            return e;
        }
        // longest_sequence is the longest element or expansion, and at least 1.
        longest = std::max(longest, elements[i].seq.length);
    }
    d.elements = elements;

    auto *expansions =
        new_array<CollSequence>(d.arena, static_cast<std::size_t>(d.expansion_count) + 1);
    if (expansions == nullptr) return kGlNoMemory;
    for (int i = 0; i < d.expansion_count; ++i) {
        if (const GlError e = read_sequence(in, expansions[i]); e != kGlOk) return e;
        if (const GlError e = read_sequence_chars(in, d.arena, expansions[i]); e != kGlOk) {
            return e;
        }
        longest = std::max(longest, expansions[i].length);
    }
    d.expansions = expansions;
    d.longest_sequence = longest;

    auto *weights = new_array<std::uint16_t>(d.arena, rows * passes + 1);
    if (weights == nullptr) return kGlNoMemory;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t p = 0; p < passes; ++p) {
            std::uint32_t w = 0;
            if (const GlError e = read_hex(in, 4, w); e != kGlOk) return e;
            // A weight with kCollExpansionRef set carries an expansion index in its low 14 bits,
            // which must be below expansion_count. With 3 expansions, index 2 passes and index 3
            // is rejected.
            if ((w & kCollExpansionRef) != 0 &&
                (w & 0x3FFF) >= static_cast<std::uint32_t>(d.expansion_count)) {
                return kGlBadFile;
            }
            // The file lists weights row by row, but they are stored pass by pass. With 10 rows,
            // pass 1 of row 4 is at index 14.
            weights[p * rows + r] = static_cast<std::uint16_t>(w);
        }
    }
    d.weights = weights;
    // Row table items are row numbers, so none may exceed highest_row.
    if (!table_items_within(*d.rows, static_cast<unsigned>(d.highest_row))) return kGlBadFile;

    // Elements by first character; the list order decides among equals.
    auto *order = new_array<std::uint32_t>(d.arena, static_cast<std::size_t>(d.element_count) + 1);
    if (order == nullptr) return kGlNoMemory;
    // std::sort is not stable, so the comparator breaks ties by list index to keep file order
    // among elements with equal first characters.
    for (int i = 0; i < d.element_count; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order, order + d.element_count, [&](std::uint32_t a, std::uint32_t b) {
        const gl_wchar_t ca = elements[a].seq.chars[0];
        const gl_wchar_t cb = elements[b].seq.chars[0];
        return ca != cb ? ca < cb : a < b;
    });
    d.elements_by_first = order;
    int below = 0;
    // The sorted order puts elements starting below 0x80 first, and each such start sets a bit in
    // a two-word mask. For example, 0x63 sets bit 35 of word 1.
    for (; below < d.element_count && elements[order[below]].seq.chars[0] < 0x80; ++below) {
        const gl_wchar_t code = elements[order[below]].seq.chars[0];
        d.element_starts_ascii[code >> 6] |= std::uint64_t{1} << (code & 63);
    }
    d.elements_below_0x80 = below;
    // lo 1 and hi 0 make an empty range when no element starts at 0x80 or above.
    d.element_first_lo = 1;
    d.element_first_hi = 0;
    if (below < d.element_count) {
        d.element_first_lo = elements[order[below]].seq.chars[0];
        d.element_first_hi = elements[order[d.element_count - 1]].seq.chars[0];
    }
    for (int i = 0; i < d.element_count; ++i) {
        // element_of_one records whether any element is a single character.
        if (elements[i].seq.length == 1) d.element_of_one = true;
        for (int k = 1; k < elements[i].seq.length; ++k) {
            const gl_wchar_t code = elements[i].seq.chars[k];
            // Non-first characters below 0x100 get exact bits. Higher codes share 16 words by
            // (code >> 6) & 15, so distinct codes can set the same bit. For example, 0x1234 sets
            // bit 52 of word 8.
            if (code < 0x100) {
                d.element_inner[code >> 6] |= std::uint64_t{1} << (code & 63);
            } else {
                d.element_inner_high[code >> 6 & 15] |= std::uint64_t{1} << (code & 63);
            }
        }
    }
    // Whether a row that text can reach (a key's, the default item's, an
    // element's) weighs 0 in some pass.
    struct ZeroWeights {
        const CollateData &d;
        bool found = false;
        // A weight counts as zero only when both the expansion flag and the 14-bit value are
        // clear.
        void row(std::uint32_t r) {
            for (int p = 0; p < d.pass_count; ++p) {
                const std::uint16_t w = coll_weight(d, p, static_cast<int>(r));
                if ((w & (kCollExpansionRef | 0x3FFF)) == 0) found = true;
            }
        }
    } zero{d};
    // Walking every key costs a large table a quarter of its load; it is
    // needed only when some row, reachable or not, weighs 0.
    bool any_zero = false;
    // The cheap scan over every row comes first. Only a zero somewhere justifies walking the keys.
    for (int r = 0; r <= d.highest_row && !any_zero; ++r) {
        zero.row(static_cast<std::uint32_t>(r));
        any_zero = zero.found;
    }
    // The flag is reset because the first scan also counted rows that text cannot reach.
    zero.found = false;
    if (any_zero) {
        if (d.rows->default_item != nullptr) zero.row(item_u16(d.rows->default_item));
        for (int i = 0; i < d.element_count; ++i) zero.row(elements[i].row);
        (void)for_each_key(
            *d.rows,
            [](void *context, const unsigned char *, std::size_t, const unsigned char *item) {
                static_cast<ZeroWeights *>(context)->row(item_u16(item));
                return true;
            },
            &zero);
    }
    d.zero_weights = zero.found;
    // Every byte 1..0x7F must end a one-byte key of the row table. Byte 0 is not checked.
    d.ascii_rows = true;
    for (unsigned b = 1; b < 0x80; ++b) {
        if ((d.rows->root.flags[b] & kCkEnds) == 0) d.ascii_rows = false;
    }
    // Precomputes coll_byte_key for each pass and each byte value, at p * 256 + byte.
    auto *keys = new_array<std::uint32_t>(d.arena, passes * 256 + 1);
    if (keys == nullptr) return kGlNoMemory;
    for (std::size_t p = 0; p < passes; ++p) {
        for (unsigned b = 0; b < 256; ++b) keys[p * 256 + b] = coll_byte_key(d, static_cast<int>(p), b);
    }
    d.byte_keys = keys;
    // Pair keys are built only when the row table has keys longer than one byte. Entry i covers
    // lead 0xC0 + i / 64 and second byte 0x80 + i % 64, so i = 70 is lead 0xC1 with 0x86.
    if (d.rows->longest_key > 1) {
        constexpr std::size_t kPerPass = kCollPairLeads * 64;
        auto *pairs = new_array<std::uint32_t>(d.arena, passes * kPerPass + 1);
        if (pairs == nullptr) return kGlNoMemory;
        for (std::size_t p = 0; p < passes; ++p) {
            for (unsigned i = 0; i < kPerPass; ++i) {
                pairs[p * kPerPass + i] = coll_pair_key(d, static_cast<int>(p), 0xC0 + i / 64, 0x80 + i % 64);
            }
        }
        d.pair_keys = pairs;
    }
    return kGlOk;
}

// ---- NUMERIC, MONETARY, TIME, MESSAGES ---------------------------------------------------

void log_failure(const char *what, bool initialising) noexcept {
    // "read" marks a failure while parsing and "initialize" a failure while widening or folding
    // afterwards.
    log_message("Failed to %s %s information", initialising ? "initialize" : "read", what);
}

// Fields are read in the file's order for the section, with no widening yet.
[[nodiscard]] GlError read_numeric_into(CkTextIn &in, NumericData &d) noexcept {
    if (const GlError e = read_string(in, d.arena, d.decimal_point); e != kGlOk) return e;
    if (const GlError e = read_string(in, d.arena, d.thousands_sep); e != kGlOk) return e;
    if (const GlError e = read_grouping(in, d.grouping); e != kGlOk) return e;
    if (const GlError e = read_string(in, d.arena, d.positive_sign); e != kGlOk) return e;
    return read_string(in, d.arena, d.negative_sign);
}

// Widens the four strings using CTYPE's character table.
[[nodiscard]] GlError init_numeric(const CkTable &chars, NumericData &d) noexcept {
    LcString *texts[] = {&d.decimal_point, &d.thousands_sep, &d.positive_sign, &d.negative_sign};
    for (LcString *s : texts) {
        if (const GlError e = widen(chars, d.arena, *s); e != kGlOk) return e;
    }
    return kGlOk;
}

[[nodiscard]] GlError read_monetary_into(CkTextIn &in, MonetaryData &d) noexcept {
    LcString *first[] = {&d.int_curr_symbol, &d.currency_symbol, &d.mon_decimal_point,
                         &d.mon_thousands_sep};
    for (LcString *s : first) {
        if (const GlError e = read_string(in, d.arena, *s); e != kGlOk) return e;
    }
    if (const GlError e = read_grouping(in, d.mon_grouping); e != kGlOk) return e;
    if (const GlError e = read_string(in, d.arena, d.positive_sign); e != kGlOk) return e;
    if (const GlError e = read_string(in, d.arena, d.negative_sign); e != kGlOk) return e;
    // All eight monetary integers are signed bytes, so 255 is stored as -1.
    for (int &v : d.values) {
        if (const GlError e = read_byte_int(in, v); e != kGlOk) return e;
    }
    return kGlOk;
}

[[nodiscard]] GlError init_monetary(const CkTable &chars, MonetaryData &d) noexcept {
    LcString *texts[] = {&d.int_curr_symbol,   &d.currency_symbol, &d.mon_decimal_point,
                         &d.mon_thousands_sep, &d.positive_sign,   &d.negative_sign};
    for (LcString *s : texts) {
        if (const GlError e = widen(chars, d.arena, *s); e != kGlOk) return e;
    }
    return kGlOk;
}

struct CalendarName {
    const char *name;
    Calendar kind;
};
constexpr CalendarName kCalendars[] = {
    {"gregorian", kGregorian}, {"hebrew", kHebrew}, {"islamic", kIslamic}};

[[nodiscard]] GlError read_time_into(CkTextIn &in, TimeData &d) noexcept {
    char buf[kCalendarBufferSize];
    Line line;
    // A truncated calendar line matches no name and gives kLcUnknownCalendar, as does any unlisted
    // name.
    if (!read_line(in, buf, sizeof buf, line)) return kGlBadFile;
    d.calendar = kCalendarNull;
    for (const CalendarName &c : kCalendars) {
        if (!line.truncated && std::strcmp(buf, c.name) == 0) d.calendar = c.kind;
    }
    if (d.calendar == kCalendarNull) return kLcUnknownCalendar;
    // The name is copied with its terminator.
    std::memcpy(d.calendar_name, buf, line.length + 1);

    if (const GlError e = read_strings(in, d.arena, d.abday, kLcWeekdays); e != kGlOk) return e;
    if (const GlError e = read_strings(in, d.arena, d.day, kLcWeekdays); e != kGlOk) return e;
    // Each month count is read before its strings. Slots past the count stay empty.
    if (const GlError e = read_int(in, kLcMaxMonths, d.abmon_count); e != kGlOk) return e;
    if (const GlError e = read_strings(in, d.arena, d.abmon, d.abmon_count); e != kGlOk) return e;
    if (const GlError e = read_int(in, kLcMaxMonths, d.mon_count); e != kGlOk) return e;
    if (const GlError e = read_strings(in, d.arena, d.mon, d.mon_count); e != kGlOk) return e;
    if (const GlError e = read_strings(in, d.arena, d.formats, kLcTimeFormats); e != kGlOk) {
        return e;
    }
    if (const GlError e = read_string_list(in, d.arena, kLcMaxEras, d.era_count, d.eras);
        e != kGlOk) {
        return e;
    }
    if (const GlError e = read_strings(in, d.arena, d.era_formats, kLcEraFormats); e != kGlOk) {
        return e;
    }
    return read_string_list(in, d.arena, kLcMaxAltDigits, d.alt_digit_count, d.alt_digits);
}

[[nodiscard]] GlError init_time(const CkTable &chars, TimeData &d) noexcept {
    // Lists with a zero count are null here, and widen_all then does nothing with them.
    const std::pair<LcString *, int> lists[] = {
        {d.abday, kLcWeekdays},         {d.day, kLcWeekdays},
        {d.abmon, d.abmon_count},       {d.mon, d.mon_count},
        {d.formats, kLcTimeFormats},    {d.eras, d.era_count},
        {d.era_formats, kLcEraFormats}, {d.alt_digits, d.alt_digit_count}};
    for (const auto &[list, n] : lists) {
        if (const GlError e = widen_all(chars, d.arena, list, n); e != kGlOk) return e;
    }
    // Every era string must parse; the objects' era tables rely on it.
    std::size_t longest = 0;
    for (int i = 0; i < d.era_count; ++i)
        longest = std::max<std::size_t>(longest, d.eras[i].len_chars);
    // With no eras, no scratch buffer is needed.
    if (d.era_count == 0) return kGlOk;
    // A scratch buffer of longest + 3 wide characters, shared by every era and freed with release
    // rather than through the arena.
    auto *texts = static_cast<gl_wchar_t *>(alloc((longest + 3) * sizeof(gl_wchar_t)));
    if (texts == nullptr) return kGlNoMemory;
    GlError result = kGlOk;
    // Parsing stops at the first era that fails, and the buffer is freed either way.
    for (int i = 0; i < d.era_count && result == kGlOk; ++i) {
        EraRecord r;
        if (!parse_era(d.eras[i].wc, d.eras[i].len_chars, texts, r)) result = kGlBadFile;
    }
    release(texts);
    return result;
}

// Lower case of a character by CTYPE's case table (itself when it has none).
gl_wchar_t fold_char(const CtypeData &ct, gl_wchar_t wc) noexcept {
    // The key is the character's big-endian bytes: at least the table's shortest key, and enough
    // bytes for the value. 0xE9 with shortest key 1 gives {0xE9}, while 0x130 gives {0x01, 0x30}.
    // A length outside 1..4 leaves the character unchanged.
    if (ct.case_table == nullptr || ct.chars == nullptr) return wc;
    int n = ct.chars->shortest_key;
    if (wc > 0xFFFFFF) {
        n = std::max(n, 4);
    } else if (wc > 0xFFFF) {
        n = std::max(n, 3);
    } else if (wc > 0xFF) {
        n = std::max(n, 2);
    }
    if (n < 1 || n > 4) return wc;
    unsigned char key[4];
    gl_wchar_t v = wc;
    for (int i = n - 1; i >= 0; --i) {
        key[i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
    const unsigned char *item = find_key(*ct.case_table, key, static_cast<std::size_t>(n));
    if (item == nullptr) return wc;
    const unsigned index = item_u16(item);
    // Index 0 (the zero pair) or an index past the list means no mapping, and a zero lower case
    // keeps the original.
    if (index == 0 || index > static_cast<unsigned>(ct.pair_count)) return wc;
    const gl_wchar_t lower = ct.pairs[index].lower;
    return lower != 0 ? lower : wc;
}

// The time parser's lookup caches: every name folded to lower case.
[[nodiscard]] GlError fold_time_names(const CtypeData &ct, TimeData &d) noexcept {
    // Each folded copy is allocated in the time data's arena and terminated, with the same length
    // as its source.
    auto fold = [&](const LcString &from, LcFolded &to) {
        auto *wc = static_cast<gl_wchar_t *>(
            arena_alloc(d.arena, (from.len_chars + 1) * sizeof(gl_wchar_t)));
        if (wc == nullptr) return false;
        for (std::uint32_t i = 0; i < from.len_chars; ++i) wc[i] = fold_char(ct, from.wc[i]);
        wc[from.len_chars] = 0;
        to = LcFolded{wc, from.len_chars};
        return true;
    };
    // Once ok is false, no further fold runs, so no more allocations follow a failure.
    bool ok = true;
    for (int i = 0; i < kLcWeekdays; ++i) ok = ok && fold(d.abday[i], d.folded_abday[i]);
    for (int i = 0; i < kLcWeekdays; ++i) ok = ok && fold(d.day[i], d.folded_day[i]);
    for (int i = 0; i < d.abmon_count; ++i) ok = ok && fold(d.abmon[i], d.folded_abmon[i]);
    for (int i = 0; i < d.mon_count; ++i) ok = ok && fold(d.mon[i], d.folded_mon[i]);
    // The AM and PM strings come from the format strings.
    ok = ok && fold(d.formats[kAmString], d.folded_ampm[0]);
    ok = ok && fold(d.formats[kPmString], d.folded_ampm[1]);
    if (!ok) return kGlNoMemory;
    // folded_ready is set only after every name is folded.
    d.folded_ready = true;
    return kGlOk;
}

[[nodiscard]] GlError read_messages_into(CkTextIn &in, MessagesData &d) noexcept {
    return read_strings(in, d.arena, d.strings, kLcMessageStrings);
}

[[nodiscard]] GlError init_messages(const CkTable &chars, MessagesData &d) noexcept {
    return widen_all(chars, d.arena, d.strings, kLcMessageStrings);
}

// Frees data that failed half-way (it has the one reference of its reader).
template <typename Data, void (*Release)(Data *)>
GlError fail(Data *d, GlError e) noexcept {
    // Releasing drops the reader's single reference, freeing the half-built data.
    Release(d);
    return e;
}

// Runs a reader of category data with strings: read, then widen with CTYPE.
template <typename Data, void (*Release)(Data *), GlError (*Read)(CkTextIn &, Data &) noexcept,
          GlError (*Init)(const CkTable &, Data &) noexcept>
GlError read_with_strings(CkTextIn &in, const CtypeData *ctype, const char *what,
                          Data **out) noexcept {
    *out = nullptr;
    // The section is read in full before CTYPE is consulted. Without CTYPE's character table, the
    // strings cannot be widened and the result is kLcNeedsCtype.
    Data *d = new_data<Data>();
    if (d == nullptr) return kGlNoMemory;
    if (const GlError e = Read(in, *d); e != kGlOk) {
        log_failure(what, false);
        return fail<Data, Release>(d, e);
    }
    const CkTable *chars = ctype_chars(ctype);
    const GlError e = chars == nullptr ? kLcNeedsCtype : Init(*chars, *d);
    if (e != kGlOk) {
        log_failure(what, true);
        return fail<Data, Release>(d, e);
    }
    *out = d;
    return kGlOk;
}

}  // namespace

// The data is handed out only when the whole section has been read. On failure out stays null and
// the data is released.
GlError read_ctype(CkTextIn &in, CtypeData **out) noexcept {
    *out = nullptr;
    auto *d = new_data<CtypeData>();
    if (d == nullptr) return kGlNoMemory;
    if (const GlError e = read_ctype_into(in, *d); e != kGlOk) {
        return fail<CtypeData, release_ctype>(d, e);
    }
    *out = d;
    return kGlOk;
}

// Works as read_ctype does. out is set only on success.
GlError read_collate(CkTextIn &in, CollateData **out) noexcept {
    *out = nullptr;
    auto *d = new_data<CollateData>();
    if (d == nullptr) return kGlNoMemory;
    if (const GlError e = read_collate_into(in, *d); e != kGlOk) {
        return fail<CollateData, release_collate>(d, e);
    }
    *out = d;
    return kGlOk;
}

GlError read_numeric(CkTextIn &in, const CtypeData *ctype, NumericData **out) noexcept {
    return read_with_strings<NumericData, release_numeric, read_numeric_into, init_numeric>(
        in, ctype, "numeric", out);
}

GlError read_monetary(CkTextIn &in, const CtypeData *ctype, MonetaryData **out) noexcept {
    return read_with_strings<MonetaryData, release_monetary, read_monetary_into, init_monetary>(
        in, ctype, "monetary", out);
}

GlError read_time(CkTextIn &in, const CtypeData *ctype, TimeData **out) noexcept {
    const GlError e = read_with_strings<TimeData, release_time, read_time_into, init_time>(
        in, ctype, "time", out);
    if (e != kGlOk) return e;
    // The strings are widened, so CTYPE is there.
    if (const GlError f = fold_time_names(*ctype, **out); f != kGlOk) {
        log_failure("time", true);
        release_time(*out);
        *out = nullptr;
        return f;
    }
    return kGlOk;
}

GlError read_messages(CkTextIn &in, const CtypeData *ctype, MessagesData **out) noexcept {
    return read_with_strings<MessagesData, release_messages, read_messages_into, init_messages>(
        in, ctype, "messages", out);
}

// ---- Categories into objects --------------------------------------------------------------

namespace {

// Reads the section of category into loc, replacing a null category.
[[nodiscard]] GlError read_section(gl_locale &loc, int category, CkTextIn &in) noexcept {
    // loc is written only on success, so a failed category keeps its previous value.
    switch (category) {
        case kLcCtype: {
            CtypeData *d = nullptr;
            if (const GlError e = read_ctype(in, &d); e != kGlOk) return e;
            loc.ctype = d;
            return kGlOk;
        }
        case kLcCollate: {
            CollateData *d = nullptr;
            if (const GlError e = read_collate(in, &d); e != kGlOk) return e;
            loc.collate = d;
            return kGlOk;
        }
        case kLcNumeric: {
            NumericData *d = nullptr;
            // The string sections use the CTYPE already in loc, so CTYPE must be read before them.
            if (const GlError e = read_numeric(in, loc.ctype, &d); e != kGlOk) return e;
            loc.numeric = d;
            return kGlOk;
        }
        case kLcMonetary: {
            MonetaryData *d = nullptr;
            if (const GlError e = read_monetary(in, loc.ctype, &d); e != kGlOk) return e;
            loc.monetary = d;
            return kGlOk;
        }
        case kLcTime: {
            TimeData *d = nullptr;
            if (const GlError e = read_time(in, loc.ctype, &d); e != kGlOk) return e;
            loc.time = d;
            return kGlOk;
        }
        case kLcMessages: {
            MessagesData *d = nullptr;
            if (const GlError e = read_messages(in, loc.ctype, &d); e != kGlOk) return e;
            loc.messages = d;
            return kGlOk;
        }
        default:
            return kGlBadArgument;
    }
}

// The whole buffer is copied, zero padding included.
void set_codeset(gl_locale &loc, int category, const char (&codeset)[kLcCodesetNameSize]) noexcept {
    std::memcpy(loc.names[category_slot(category)].codeset, codeset, kLcCodesetNameSize);
}

}  // namespace

// A category other than CTYPE must share CTYPE's code set when CTYPE is loaded. CTYPE itself, or a
// locale without CTYPE, always passes.
GlError check_category_codeset(const gl_locale &loc, int category, const char *codeset) noexcept {
    if (category != kLcCtype && !is_null_category(loc, kLcCtype) &&
        !same_codeset(codeset, loc.names[category_slot(kLcCtype)].codeset)) {
        return kLcCodesetDiffers;
    }
    return kGlOk;
}

GlError read_marked_section(gl_locale &loc, int category, const char (&codeset)[kLcCodesetNameSize],
                            CkTextIn &in) noexcept {
    // The code set is recorded only after the section has been stored.
    if (const GlError e = read_section(loc, category, in); e != kGlOk) return e;
    set_codeset(loc, category, codeset);
    return kGlOk;
}

GlError read_one_category(gl_locale &loc, int category, CkTextIn &in) noexcept {
    // The category is dropped first, so a failure anywhere later leaves it null. Then come the
    // header, the code-set check, the marker and the section, in that order.
    drop_category(loc, category);
    char codeset[kLcCodesetNameSize];
    if (const GlError e = read_file_header(in, codeset); e != kGlOk) return e;
    if (const GlError e = check_category_codeset(loc, category, codeset); e != kGlOk) return e;
    if (const GlError e = skip_to_marker(in, category); e != kGlOk) return e;
    return read_marked_section(loc, category, codeset, in);
}

// One header serves all six sections, read in category order from kLcCtype to kLcMessages, each
// after its marker. Any failure, including one in refresh_locale, drops every category, so loc is
// not left partly loaded.
GlError read_locale_text(gl_locale &loc, CkTextIn &in, const char *file_name) noexcept {
    char codeset[kLcCodesetNameSize];
    GlError e = read_file_header(in, codeset);
    for (int c = kLcCtype; e == kGlOk && c <= kLcMessages; ++c) {
        e = skip_to_marker(in, c);
        if (e == kGlOk) e = read_section(loc, c, in);
        if (e != kGlOk) break;
        LcNames &names = loc.names[category_slot(c)];
        set_codeset(loc, c, codeset);
        // The file name is cut at kLcFileNameMax characters and always terminated.
        std::strncpy(names.file, file_name, kLcFileNameMax);
        names.file[kLcFileNameMax] = '\0';
    }
    // refresh_locale runs only once all six categories have loaded.
    if (e == kGlOk) e = refresh_locale(loc);
    if (e != kGlOk) {
        for (int c = kLcCtype; c <= kLcMessages; ++c) drop_category(loc, c);
    }
    return e;
}

}  // namespace tarnwick::gls
