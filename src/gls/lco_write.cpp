// Writer of locale object files. Layout of what it writes (the reader takes
// any white space between values; this is the one form written):
//
//   FILE_TYPE=locale_object
//   COMPILER_VERSION=11
//   HEADER_LINES=<3 + header lines>
//   <header lines>
//   <code-set name>
//   ### LC_CTYPE
//   <character table><class count>
//   <bit> <name>                        one line per class
//   <case table><pair count>
//   <upper> <lower>                     one line per pair, 8 hex digits each
//   <expansion>                         shortest text that reads back exactly
//   ### LC_COLLATE
//   as_specified                        (or thai_smo, and nothing more)
//   <row table><flag> <R> <P> <E> <X> <maximum weight>
//   <pass flags>                        one line, 4 hex digits each (P > 0)
//   <n> <row> <chars...>                one line per element (n 1 hex digit)
//   <n> <chars...>                      one line per expansion
//   <weights of row r>                  one line per row (P > 0)
//   ### LC_NUMERIC, ### LC_MONETARY, ### LC_TIME, ### LC_MESSAGES
//                                       one value or counted list per line
// A string is "0", or its length, a blank and its bytes in lower-case hex.
#include "gls/lco_write.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace tarnwick::gls {
namespace {

// Indexed by TimeData::calendar in put_time; slot 0 holds no name, and valid_time bounds the
// calendar before any lookup.
constexpr const char *kCalendarNames[] = {nullptr, "gregorian", "hebrew", "islamic"};

// Tests the six C white-space characters directly, without depending on the current locale; any of
// them inside a name would split it where the reader separates values.
bool is_white(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// ---- Checks -----------------------------------------------------------------------

bool valid_table(const CkTable *t) noexcept {
    // A table is accepted only with 2-byte items and a longest key within kCkFileKeyLimit; a null
    // pointer fails here, so callers need no separate null check.
    return t != nullptr && t->item_size == 2 && t->longest_key <= kCkFileKeyLimit;
}

bool valid_string(const LcString &s) noexcept {
    // A null byte pointer fails even when len_bytes is 0, so an empty string still needs a valid
    // pointer.
    return s.mb != nullptr && s.len_bytes <= static_cast<std::uint32_t>(kLcMaxStringBytes);
}

bool valid_strings(const LcString *s, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (!valid_string(s[i])) return false;
    }
    return true;
}

// The range of a signed byte, which is the range put_byte_int can write and read back unchanged.
bool valid_byte_int(int v) noexcept {
    return v >= -128 && v <= 127;
}

bool valid_grouping(const LcGrouping &g) noexcept {
    // count is checked before the loop so sizes is never read past kLcMaxGroups entries.
    if (g.count < 0 || g.count > kLcMaxGroups) return false;
    for (int i = 0; i < g.count; ++i) {
        if (!valid_byte_int(g.sizes[i])) return false;
    }
    return true;
}

bool valid_ctype(const CtypeData &c) noexcept {
    if (!valid_table(c.chars) || !valid_table(c.case_table)) return false;
    if (c.class_count < 0 || c.class_count > kLcMaxClasses) return false;
    if (c.class_count > 0 && c.classes == nullptr) return false;
    for (int i = 0; i < c.class_count; ++i) {
        const LcClass &k = c.classes[i];
        // Each class goes out as "<bit> <name>" on one line, so the name must be 1 to 127
        // characters with no white space, or the reader would split it into extra values.
        if (k.bit < 0 || k.bit > kLcMaxClassBit || k.name == nullptr) return false;
        const std::size_t n = std::strlen(k.name);
        if (n == 0 || n > 127) return false;
        for (std::size_t j = 0; j < n; ++j) {
            if (is_white(k.name[j])) return false;
        }
    }
    if (c.pair_count < 0 || c.pair_count > kLcMaxCasePairs) return false;
    if (c.pair_count > 0 && c.pairs == nullptr) return false;
    // The case table's items must stay within pair_count, so no item can point past the written
    // pairs.
    if (!table_items_within(*c.case_table, static_cast<unsigned>(c.pair_count))) return false;
    // A NaN or infinity would not be written as a plain number by to_chars in put_ctype, so only
    // finite positive values pass.
    return std::isfinite(c.expansion) && c.expansion > 0;
}

bool valid_sequence(const CollSequence &s) noexcept {
    return s.length >= 1 && s.length <= kLcMaxSequence && s.chars != nullptr;
}

bool valid_collate(const CollateData &c) noexcept {
    // The Thai mode writes a single keyword and nothing else, so none of the table fields are
    // checked for it.
    if (c.mode == kCollThai) return true;
    if (c.mode != kCollTable || !valid_table(c.rows)) return false;
    if (c.weight_flag < 0 || c.max_weight < 0 || c.highest_row < 0 || c.highest_row > kLcMaxRow ||
        c.pass_count < 0 || c.pass_count > kLcMaxPasses || c.element_count < 0 ||
        c.element_count > kLcMaxElements || c.expansion_count < 0 ||
        c.expansion_count > kLcMaxExpansions) {
        return false;
    }
    // The pointers are required only when their counts are positive; with pass_count 0 the weights
    // loop below runs zero times and weights may be null.
    if ((c.pass_count > 0 && (c.pass_flags == nullptr || c.weights == nullptr)) ||
        (c.element_count > 0 && c.elements == nullptr) ||
        (c.expansion_count > 0 && c.expansions == nullptr)) {
        return false;
    }
    for (int i = 0; i < c.element_count; ++i) {
        // An element's row must not exceed highest_row, because rows above it have no weight line
        // in the file.
        if (!valid_sequence(c.elements[i].seq) || c.elements[i].row > c.highest_row) return false;
    }
    for (int i = 0; i < c.expansion_count; ++i) {
        if (!valid_sequence(c.expansions[i])) return false;
    }
    // One weight per row and pass, with rows 0..highest_row; for example, highest_row 2 and
    // pass_count 3 give 9 weights.
    const std::size_t weights =
        static_cast<std::size_t>(c.highest_row + 1) * static_cast<std::size_t>(c.pass_count);
    for (std::size_t i = 0; i < weights; ++i) {
        const std::uint16_t w = c.weights[i];
        // A weight with the kCollExpansionRef bit set carries an expansion index in its low 14
        // bits, and that index must name one of the expansion_count expansions that are written.
        if ((w & kCollExpansionRef) != 0 && (w & 0x3FFF) >= c.expansion_count) return false;
    }
    // Row-table items must stay within highest_row, the last row whose weights are written.
    return table_items_within(*c.rows, static_cast<unsigned>(c.highest_row));
}

bool valid_numeric(const NumericData &n) noexcept {
    return valid_string(n.decimal_point) && valid_string(n.thousands_sep) &&
           valid_grouping(n.grouping) && valid_string(n.positive_sign) &&
           valid_string(n.negative_sign);
}

bool valid_monetary(const MonetaryData &m) noexcept {
    const LcString *texts[] = {&m.int_curr_symbol,   &m.currency_symbol, &m.mon_decimal_point,
                               &m.mon_thousands_sep, &m.positive_sign,   &m.negative_sign};
    for (const LcString *s : texts) {
        if (!valid_string(*s)) return false;
    }
    for (int v : m.values) {
        if (!valid_byte_int(v)) return false;
    }
    return valid_grouping(m.mon_grouping);
}

bool valid_list(const LcString *list, int count, int limit) noexcept {
    // An empty list may have a null pointer, but a non-empty one may not, and no list may hold
    // more than its limit.
    if (count < 0 || count > limit || (count > 0 && list == nullptr)) return false;
    return valid_strings(list, count);
}

bool valid_time(const TimeData &t) noexcept {
    return t.calendar >= kGregorian && t.calendar <= kIslamic &&
           valid_strings(t.abday, kLcWeekdays) && valid_strings(t.day, kLcWeekdays) &&
           valid_list(t.abmon, t.abmon_count, kLcMaxMonths) &&
           valid_list(t.mon, t.mon_count, kLcMaxMonths) &&
           valid_strings(t.formats, kLcTimeFormats) &&
           valid_list(t.eras, t.era_count, kLcMaxEras) &&
           valid_strings(t.era_formats, kLcEraFormats) &&
           valid_list(t.alt_digits, t.alt_digit_count, kLcMaxAltDigits);
}

bool valid_header(const LcoDescription &d) noexcept {
    if (d.codeset == nullptr) return false;
    const std::size_t n = std::strlen(d.codeset);
    // The reader skips white space before the name and keeps the rest of
    // its line.
    if (n == 0 || n >= kLcCodesetNameSize - 1 || is_white(d.codeset[0]) ||
        std::strchr(d.codeset, '\n') != nullptr) {
        return false;
    }
    // A header line with a newline would add a line that HEADER_LINES does not count.
    if (d.header_line_count > 0 && d.header_lines == nullptr) return false;
    for (std::size_t i = 0; i < d.header_line_count; ++i) {
        if (d.header_lines[i] == nullptr || std::strchr(d.header_lines[i], '\n') != nullptr) {
            return false;
        }
    }
    return true;
}

bool valid(const LcoDescription &d) noexcept {
    // A null category is allowed and its section is then left out; every present category must
    // pass its own check before anything is written.
    return valid_header(d) && (d.ctype == nullptr || valid_ctype(*d.ctype)) &&
           (d.collate == nullptr || valid_collate(*d.collate)) &&
           (d.numeric == nullptr || valid_numeric(*d.numeric)) &&
           (d.monetary == nullptr || valid_monetary(*d.monetary)) &&
           (d.time == nullptr || valid_time(*d.time)) &&
           (d.messages == nullptr || valid_strings(d.messages->strings, kLcMessageStrings));
}

// ---- Text ------------------------------------------------------------------------

void put_int(CkTextOut &out, int v) noexcept {
    // The values passed here are kept non-negative by the checks, so the unsigned cast does not
    // change them.
    out.decimal(static_cast<std::uint32_t>(v));
}

// Signed bytes as the reader takes them: -1 is written 255.
void put_byte_int(CkTextOut &out, int v) noexcept {
    // Only the low 8 bits are kept: -128 becomes 128 and 127 stays 127.
    out.decimal(static_cast<std::uint32_t>(v) & 0xFF);
}

void put_string(CkTextOut &out, const LcString &s) noexcept {
    // A length of 0 is written as "0" alone; one byte 0x2c is written as "1 2c".
    out.decimal(s.len_bytes);
    if (s.len_bytes > 0) {
        out.put(' ');
        for (std::uint32_t i = 0; i < s.len_bytes; ++i) {
            out.hex(static_cast<unsigned char>(s.mb[i]), 2);
        }
    }
    out.put('\n');
}

void put_strings(CkTextOut &out, const LcString *s, int n) noexcept {
    for (int i = 0; i < n; ++i) put_string(out, s[i]);
}

void put_list(CkTextOut &out, const LcString *s, int n) noexcept {
    // The count goes on its own line before the strings, because the length of the list varies.
    put_int(out, n);
    out.put('\n');
    put_strings(out, s, n);
}

void put_grouping(CkTextOut &out, const LcGrouping &g) noexcept {
    // All sizes go on one line after the count; for example, count 2 with sizes 3 and -1 gives "2
    // 3 255".
    put_int(out, g.count);
    for (int i = 0; i < g.count; ++i) {
        out.put(' ');
        put_byte_int(out, g.sizes[i]);
    }
    out.put('\n');
}

void put_marker(CkTextOut &out, int category) noexcept {
    // category_slot maps the category to its index in kLcMarkers.
    out.put(kLcMarkers[category_slot(category)]);
    out.put('\n');
}

[[nodiscard]] GlError put_ctype(CkTextOut &out, const CtypeData &c, bool compressed) noexcept {
    put_marker(out, kLcCtype);
    // A table error stops this section at once, and write_lco then discards everything written so
    // far.
    if (const GlError e = write_cktable(*c.chars, kCkHex16Items, compressed, out); e != kGlOk) {
        return e;
    }
    put_int(out, c.class_count);
    out.put('\n');
    for (int i = 0; i < c.class_count; ++i) {
        put_int(out, c.classes[i].bit);
        out.put(' ');
        out.put(c.classes[i].name);
        out.put('\n');
    }
    if (const GlError e = write_cktable(*c.case_table, kCkHex16Items, compressed, out);
        e != kGlOk) {
        return e;
    }
    put_int(out, c.pair_count);
    out.put('\n');
    for (int i = 1; i <= c.pair_count; ++i) {
        out.hex(c.pairs[i].upper, 8);
        out.put(' ');
        out.hex(c.pairs[i].lower, 8);
        out.put('\n');
    }
    char text[64];
    // std::to_chars without a format gives the shortest text that reads back to the same double.
    const auto r = std::to_chars(text, text + sizeof text, c.expansion);
    // This is kGlBadArgument even though the buffer holds 64 characters.
    if (r.ec != std::errc{}) return kGlBadArgument;
    out.put(text, static_cast<std::size_t>(r.ptr - text));
    out.put('\n');
    return kGlOk;
}

void put_sequence_chars(CkTextOut &out, const CollSequence &s) noexcept {
    for (int i = 0; i < s.length; ++i) {
        out.put(' ');
        out.hex(s.chars[i], 8);
    }
    out.put('\n');
}

[[nodiscard]] GlError put_collate(CkTextOut &out, const CollateData &c, bool compressed) noexcept {
    put_marker(out, kLcCollate);
    if (c.mode == kCollThai) {
        // Thai mode is the keyword and nothing more, which matches valid_collate skipping every
        // table field in this mode.
        out.put("thai_smo\n");
        return kGlOk;
    }
    out.put("as_specified\n");
    if (const GlError e = write_cktable(*c.rows, kCkHex16Items, compressed, out); e != kGlOk) {
        return e;
    }
    // This order is the one the reader expects: flag, highest row R, pass count P, element count
    // E, expansion count X, then maximum weight.
    const int header[] = {c.weight_flag,   c.highest_row,     c.pass_count,
                          c.element_count, c.expansion_count, c.max_weight};
    for (std::size_t i = 0; i < std::size(header); ++i) {
        if (i > 0) out.put(' ');
        put_int(out, header[i]);
    }
    out.put('\n');
    for (int p = 0; p < c.pass_count; ++p) {
        if (p > 0) out.put(' ');
        out.hex(c.pass_flags[p], 4);
    }
    // With P 0 no pass-flag line is written at all, not even an empty one.
    if (c.pass_count > 0) out.put('\n');
    for (int i = 0; i < c.element_count; ++i) {
        const CollElement &el = c.elements[i];
        // The length is written as one hex digit, the first value on the element's line.
        out.hex(static_cast<std::uint32_t>(el.seq.length), 1);
        out.put(' ');
        out.hex(el.row, 4);
        put_sequence_chars(out, el.seq);
    }
    for (int i = 0; i < c.expansion_count; ++i) {
        out.hex(static_cast<std::uint32_t>(c.expansions[i].length), 1);
        put_sequence_chars(out, c.expansions[i]);
    }
    // With no passes there are no weight lines, so the null weights pointer allowed for P 0 is
    // never read.
    if (c.pass_count == 0) return kGlOk;
    // Rows run from 0 to highest_row inclusive, one line each, with P weights taken through
    // coll_weight.
    for (int r = 0; r <= c.highest_row; ++r) {
        for (int p = 0; p < c.pass_count; ++p) {
            if (p > 0) out.put(' ');
            out.hex(coll_weight(c, p, r), 4);
        }
        out.put('\n');
    }
    return kGlOk;
}

void put_numeric(CkTextOut &out, const NumericData &n) noexcept {
    put_marker(out, kLcNumeric);
    put_string(out, n.decimal_point);
    put_string(out, n.thousands_sep);
    put_grouping(out, n.grouping);
    put_string(out, n.positive_sign);
    put_string(out, n.negative_sign);
}

void put_monetary(CkTextOut &out, const MonetaryData &m) noexcept {
    put_marker(out, kLcMonetary);
    put_string(out, m.int_curr_symbol);
    put_string(out, m.currency_symbol);
    put_string(out, m.mon_decimal_point);
    put_string(out, m.mon_thousands_sep);
    put_grouping(out, m.mon_grouping);
    put_string(out, m.positive_sign);
    put_string(out, m.negative_sign);
    // The kLcMonetaryInts byte values share one line after the two signs, each written the way
    // put_byte_int writes signed bytes.
    for (int i = 0; i < kLcMonetaryInts; ++i) {
        if (i > 0) out.put(' ');
        put_byte_int(out, m.values[i]);
    }
    out.put('\n');
}

void put_time(CkTextOut &out, const TimeData &t) noexcept {
    put_marker(out, kLcTime);
    out.put(kCalendarNames[t.calendar]);
    out.put('\n');
    put_strings(out, t.abday, kLcWeekdays);
    put_strings(out, t.day, kLcWeekdays);
    put_list(out, t.abmon, t.abmon_count);
    put_list(out, t.mon, t.mon_count);
    put_strings(out, t.formats, kLcTimeFormats);
    put_list(out, t.eras, t.era_count);
    put_strings(out, t.era_formats, kLcEraFormats);
    put_list(out, t.alt_digits, t.alt_digit_count);
}

void put_messages(CkTextOut &out, const MessagesData &m) noexcept {
    put_marker(out, kLcMessages);
    put_strings(out, m.strings, kLcMessageStrings);
}

}  // namespace

GlError write_lco(const LcoDescription &d, CkTextOut &out) noexcept {
    // Validation runs before any output, so a bad description leaves out unchanged.
    if (!valid(d)) return kGlBadArgument;
    // The starting size lets any failure remove this call's partial text and keep whatever out
    // held before.
    const std::size_t mark = out.size();
    out.put("FILE_TYPE=locale_object\nCOMPILER_VERSION=11\n");
    out.put(kLcoCountName);
    out.put('=');
    // The 3 counts the FILE_TYPE, COMPILER_VERSION and count lines; with 2 header lines the count
    // is 5, and the code-set line is not included.
    out.decimal(static_cast<std::uint32_t>(3 + d.header_line_count));
    out.put('\n');
    for (std::size_t i = 0; i < d.header_line_count; ++i) {
        out.put(d.header_lines[i]);
        out.put('\n');
    }
    out.put(d.codeset);
    out.put('\n');
    GlError e = kGlOk;
    // Only the ctype and collate writers can fail on their own, so any later section is written
    // only if both succeed.
    if (d.ctype != nullptr) e = put_ctype(out, *d.ctype, d.compressed);
    if (e == kGlOk && d.collate != nullptr) e = put_collate(out, *d.collate, d.compressed);
    if (e == kGlOk) {
        if (d.numeric != nullptr) put_numeric(out, *d.numeric);
        if (d.monetary != nullptr) put_monetary(out, *d.monetary);
        if (d.time != nullptr) put_time(out, *d.time);
        if (d.messages != nullptr) put_messages(out, *d.messages);
        // Errors from the output itself are collected in its status and picked up here.
        e = out.status();
    }
    // On failure the buffer goes back to its state at mark, so no partial file text is left
    // behind.
    if (e != kGlOk) out.truncate(mark);
    return e;
}

GlError write_lco(const LcoDescription &d, std::FILE *file) noexcept {
    CkTextOut out;
    // The whole text is built in memory first, so nothing reaches the file when validation or
    // formatting fails.
    if (const GlError e = write_lco(d, out); e != kGlOk) return e;
    // A short write returns kCkWriteFailed, but part of the text may already be in the file.
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) return kCkWriteFailed;
    return kGlOk;
}

LcoDescription describe_locale(const gl_locale &loc) noexcept {
    LcoDescription d{};
    // The ctype category's code set is preferred; if it is empty, the loop takes the first slot
    // whose code set is not empty.
    d.codeset = loc.names[category_slot(kLcCtype)].codeset;
    // If every slot is empty, codeset is left pointing at an empty name, and valid_header then
    // rejects the description.
    for (int slot = 0; d.codeset[0] == '\0' && slot < kLcCategoryCount; ++slot) {
        d.codeset = loc.names[slot].codeset;
    }
    // Null categories stay null in the description, so write_lco leaves their sections out of the
    // file.
    if (!is_null_category(loc, kLcCtype)) d.ctype = loc.ctype;
    if (!is_null_category(loc, kLcCollate)) d.collate = loc.collate;
    if (!is_null_category(loc, kLcNumeric)) d.numeric = loc.numeric;
    if (!is_null_category(loc, kLcMonetary)) d.monetary = loc.monetary;
    if (!is_null_category(loc, kLcTime)) d.time = loc.time;
    if (!is_null_category(loc, kLcMessages)) d.messages = loc.messages;
    return d;
}

}  // namespace tarnwick::gls
