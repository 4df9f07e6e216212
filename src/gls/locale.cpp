// Locale objects: category data ownership, the object's derived data
// (flags, single-byte tables, conventions record, era table, wide names) and
// the era string parser.
#include "gls/locale.h"

#include <strings.h>

#include <cstring>

#include "gls/registry.h"

namespace tarnwick::gls {

// ---- Arena ----------------------------------------------------------------------

namespace {

// Chunks are at least 4096 bytes. A request that does not fit in that, counting the header, gets a
// chunk of exactly its size plus the header.
constexpr std::size_t kChunkSize = 4096;
constexpr std::size_t kChunkHeader = 16;  // the link, padded to keep blocks aligned
constexpr std::size_t kAlign = 8;

}  // namespace

// Rounds size up to a multiple of 8 and takes the block from the current chunk's remaining room.
// When the block does not fit, a new chunk is linked at the head and whatever was left in the old
// chunk is never used. Example: size 13 rounds to 16; with 10 bytes left, a 4096-byte chunk is
// added and the block starts 16 bytes into it.
void *arena_alloc(LcArena &arena, std::size_t size) noexcept {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    // A zero-byte request still takes 8 bytes, so every call returns a distinct block.
    if (size == 0) size = kAlign;
    // next is null before the first allocation, so the pointer subtraction is only done once a
    // chunk exists.
    if (arena.next == nullptr || size > static_cast<std::size_t>(arena.end - arena.next)) {
        // Keeps size + kChunkHeader from wrapping around. On this failure, or when alloc fails,
        // null is returned and the arena is unchanged.
        if (size > SIZE_MAX - kChunkHeader) return nullptr;
        const std::size_t chunk =
            size + kChunkHeader > kChunkSize ? size + kChunkHeader : kChunkSize;
        auto *p = static_cast<unsigned char *>(alloc(chunk));
        if (p == nullptr) return nullptr;
        // The chunk's first word keeps the previous head, so the chunks form a list that
        // arena_release walks newest first.
        std::memcpy(p, &arena.chunks, sizeof(void *));
        arena.chunks = p;
        arena.next = p + kChunkHeader;
        arena.end = p + chunk;
    }
    void *block = arena.next;
    arena.next += size;
    return block;
}

// Reads each chunk's link before releasing that chunk, then zeroes the arena. Releasing it again
// does nothing, and allocating from it starts a fresh chunk.
void arena_release(LcArena &arena) noexcept {
    void *chunk = arena.chunks;
    while (chunk != nullptr) {
        void *next;
        std::memcpy(&next, chunk, sizeof(void *));
        release(chunk);
        chunk = next;
    }
    arena = LcArena{nullptr, nullptr, nullptr};
}

// ---- Category data --------------------------------------------------------------

namespace {

// True when the caller held the last reference of allocated data.
template <typename Data>
bool drop_ref(Data *d) noexcept {
    // Null and static data (refs < 0) return false, so they are never freed. Example: refs 2
    // becomes 1 and returns false; refs 1 becomes 0 and returns true.
    if (d == nullptr || d->refs < 0) return false;
    return --d->refs == 0;
}

}  // namespace

void release_ctype(CtypeData *d) noexcept {
    // The tables live outside the arena, so they are freed one by one before the arena's chunks
    // and then the data block itself; only CTYPE and COLLATE hold tables.
    if (!drop_ref(d)) return;
    free_cktable(d->chars);
    free_cktable(d->case_table);
    arena_release(d->arena);
    release(d);
}

void release_collate(CollateData *d) noexcept {
    if (!drop_ref(d)) return;
    free_cktable(d->rows);
    arena_release(d->arena);
    release(d);
}

void release_numeric(NumericData *d) noexcept {
    if (!drop_ref(d)) return;
    arena_release(d->arena);
    release(d);
}

void release_monetary(MonetaryData *d) noexcept {
    if (!drop_ref(d)) return;
    arena_release(d->arena);
    release(d);
}

void release_time(TimeData *d) noexcept {
    if (!drop_ref(d)) return;
    arena_release(d->arena);
    release(d);
}

void release_messages(MessagesData *d) noexcept {
    if (!drop_ref(d)) return;
    arena_release(d->arena);
    release(d);
}

// Each step takes the character-table key that match_prefix finds at the current position and
// packs its bytes, first byte highest, into one wide value. Example: bytes C3 A9 matched as one
// two-byte key give 0xC3A9. At the first position with no match it returns -1, and out may already
// hold some characters.
long mb_to_wide(const CkTable &chars, const char *mb, std::size_t n, gl_wchar_t *out) noexcept {
    const auto *s = reinterpret_cast<const unsigned char *>(mb);
    long count = 0;
    std::size_t i = 0;
    while (i < n) {
        const CkMatch m = match_prefix(chars, s + i, n - i);
        if (m.item == nullptr) return -1;
        gl_wchar_t v = 0;
        for (std::size_t k = 0; k < m.length; ++k) v = v << 8 | s[i + k];
        out[count++] = v;
        i += m.length;
    }
    return count;
}

// ---- Era strings ----------------------------------------------------------------

namespace {

bool is_digit(gl_wchar_t c) noexcept {
    return c >= '0' && c <= '9';
}

// Reads an optionally signed decimal number of 1 to 9 digits from
// text[pos, end); advances pos.
bool era_number(const gl_wchar_t *text, std::size_t end, std::size_t &pos, bool sign_allowed,
                int &value) noexcept {
    // A sign is taken only where sign_allowed. A sign with no digit after it fails at the digit
    // check, though pos has already moved past the sign.
    bool negative = false;
    if (sign_allowed && pos < end && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int v = 0;
    int digits = 0;
    while (pos < end && is_digit(text[pos])) {
        // At most 9 digits keeps v below 10^9, within int range.
        if (++digits > 9) return false;
        v = v * 10 + static_cast<int>(text[pos] - '0');
        ++pos;
    }
    if (digits == 0) return false;
    value = negative ? -v : v;
    return true;
}

// A whole field year/month/day.
bool era_date(const gl_wchar_t *text, std::size_t begin, std::size_t end, int &year, int &month,
              int &day) noexcept {
    // Each separator must be '/', and the day must end the field (pos == end), so trailing text
    // fails. Only the year takes a sign. Example: "-44/3/15" gives year -44, month 3, day 15. Days
    // are checked only against 1..31, not against the month's length.
    std::size_t pos = begin;
    if (!era_number(text, end, pos, true, year) || pos >= end || text[pos] != '/') return false;
    ++pos;
    if (!era_number(text, end, pos, false, month) || pos >= end || text[pos] != '/') return false;
    ++pos;
    if (!era_number(text, end, pos, false, day) || pos != end) return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

// Splits the text at every ':' into 6 or 7 fields. Fields 0 to 3 are parsed and fields 4 to 6 are
// copied as texts. Example: "+:0:2000/1/1:+*:X:%EC" has 6 fields, gives open_end +1 with end date
// 0/0/0, and an empty second name.
bool parse_era(const gl_wchar_t *text, std::size_t len, gl_wchar_t *texts,
               EraRecord &out) noexcept {
    constexpr int kMaxFields = 7;
    std::size_t begin[kMaxFields];
    std::size_t end[kMaxFields];
    int fields = 0;
    std::size_t start = 0;
    // i runs to len itself, so the end of the text closes the last field just as a ':' would; an
    // empty text makes one empty field.
    for (std::size_t i = 0; i <= len; ++i) {
        if (i < len && text[i] != ':') continue;
        // An eighth field makes the string malformed.
        if (fields == kMaxFields) return false;
        begin[fields] = start;
        end[fields] = i;
        ++fields;
        start = i + 1;
    }
    if (fields < 6) return false;

    EraRecord r{};
    // The direction field must be exactly one character, '+' or '-'.
    if (end[0] - begin[0] != 1 || (text[begin[0]] != '+' && text[begin[0]] != '-')) return false;
    r.direction = text[begin[0]] == '+' ? 1 : -1;
    std::size_t pos = begin[1];
    // The offset must fill its whole field; "12x" fails.
    if (!era_number(text, end[1], pos, true, r.offset) || pos != end[1]) return false;
    if (!era_date(text, begin[2], end[2], r.start_year, r.start_month, r.start_day)) return false;
    // "+*" or "-*" marks an open end. The end date then keeps the zeros of the value-initialised
    // r.
    if (end[3] - begin[3] == 2 && text[begin[3] + 1] == '*' &&
        (text[begin[3]] == '+' || text[begin[3]] == '-')) {
        r.open_end = text[begin[3]] == '+' ? 1 : -1;
    } else if (!era_date(text, begin[3], end[3], r.end_year, r.end_month, r.end_day)) {
        return false;
    }

    // Texts: name, year format, second name, each terminated.
    auto copy = [&](int field) {
        const gl_wchar_t *from = texts;
        if (field < fields) {
            const std::size_t n = end[field] - begin[field];
            std::memcpy(texts, text + begin[field], n * sizeof(gl_wchar_t));
            texts += n;
        }
        *texts++ = 0;
        return from;
    };
    r.name = copy(4);
    r.year_format = copy(5);
    r.second_name = copy(6);
    // out is written only after every check passes, so a malformed string leaves it as it was.
    out = r;
    return true;
}

// ---- Objects ----------------------------------------------------------------------

GlError create_locale(gl_locale **out) noexcept {
    *out = nullptr;
    // The new object is filled by init_null_locale, so each category points to static null data
    // and no derived block is owned yet.
    auto *loc = static_cast<gl_locale *>(alloc(sizeof(gl_locale)));
    if (loc == nullptr) return kGlNoMemory;
    init_null_locale(*loc);
    *out = loc;
    return kGlOk;
}

namespace {

// Resets the pointers and count after releasing, so a later refresh or destroy does not release
// the blocks again.
void free_derived(gl_locale &loc) noexcept {
    release(loc.conventions_block);
    loc.conventions_block = nullptr;
    release(loc.eras);
    loc.eras = nullptr;
    loc.era_count = 0;
}

}  // namespace

void destroy_locale(gl_locale *loc) noexcept {
    if (loc == nullptr || is_static_locale(loc)) return;
    // Drops every category from kLcCtype through kLcMessages; each data block is freed only when
    // this object held its last reference.
    for (int c = kLcCtype; c <= kLcMessages; ++c) drop_category(*loc, c);
    free_derived(*loc);
    release(loc);
}

// A number that is no category counts as null.
bool is_null_category(const gl_locale &loc, int category) noexcept {
    switch (category) {
        case kLcCtype:
            return loc.ctype == null_ctype();
        case kLcCollate:
            return loc.collate == null_collate();
        case kLcNumeric:
            return loc.numeric == null_numeric();
        case kLcMonetary:
            return loc.monetary == null_monetary();
        case kLcTime:
            return loc.time == null_time();
        case kLcMessages:
            return loc.messages == null_messages();
        default:
            return true;
    }
}

// The category pointer goes back to the static null data, so category pointers are never null. A
// number that is no category returns before the names are touched, so no slot is computed for it.
void drop_category(gl_locale &loc, int category) noexcept {
    switch (category) {
        case kLcCtype:
            release_ctype(loc.ctype);
            loc.ctype = null_ctype();
            break;
        case kLcCollate:
            release_collate(loc.collate);
            loc.collate = null_collate();
            break;
        case kLcNumeric:
            release_numeric(loc.numeric);
            loc.numeric = null_numeric();
            break;
        case kLcMonetary:
            release_monetary(loc.monetary);
            loc.monetary = null_monetary();
            break;
        case kLcTime:
            release_time(loc.time);
            loc.time = null_time();
            break;
        case kLcMessages:
            release_messages(loc.messages);
            loc.messages = null_messages();
            break;
        default:
            return;
    }
    // Zeroing the whole names entry empties both the narrow names and their wide copies.
    std::memset(&loc.names[category_slot(category)], 0, sizeof(LcNames));
}

namespace {

// Counts one more holder; static data (refs < 0) is returned without counting.
template <typename Data>
Data *hold(Data *d) noexcept {
    if (d->refs >= 0) ++d->refs;
    return d;
}

}  // namespace

// The target's own data is let go first, then the source's is held, and the names are copied by
// value. Derived data is not refreshed here.
void share_category(gl_locale &target, const gl_locale &source, int category) noexcept {
    drop_category(target, category);
    switch (category) {
        case kLcCtype:
            target.ctype = hold(source.ctype);
            break;
        case kLcCollate:
            target.collate = hold(source.collate);
            break;
        case kLcNumeric:
            target.numeric = hold(source.numeric);
            break;
        case kLcMonetary:
            target.monetary = hold(source.monetary);
            break;
        case kLcTime:
            target.time = hold(source.time);
            break;
        case kLcMessages:
            target.messages = hold(source.messages);
            break;
        default:
            return;
    }
    target.names[category_slot(category)] = source.names[category_slot(category)];
}

// A case-insensitive match of the names is enough. Otherwise both names are looked up in the
// registry, and two names it does not know (kNoCodeset) never match each other.
bool same_codeset(const char *a, const char *b) noexcept {
    if (strcasecmp(a, b) == 0) return true;
    int err = 0;
    const std::uint16_t na = codeset_number(&err, a, nullptr);
    const std::uint16_t nb = codeset_number(&err, b, nullptr);
    return na != kNoCodeset && na == nb;
}

// ---- Derived data ---------------------------------------------------------------

namespace {

// The collation flags other than kLocCollThai are set only in table mode. kLocCollBackward is set
// when any pass lacks the forward bit: pass_flags {1, 0} set it.
void set_flags(gl_locale &loc) noexcept {
    unsigned flags = 0;
    const CtypeData &ct = *loc.ctype;
    // A null CTYPE has no character table, so it never gets kLocSingleByte.
    if (ct.chars != nullptr && ct.chars->longest_key == 1) flags |= kLocSingleByte;
    const CollateData &co = *loc.collate;
    if (co.mode == kCollThai) flags |= kLocCollThai;
    if (co.mode == kCollTable) {
        if (co.weight_flag == 1) flags |= kLocPlainWeights;
        if (co.expansion_count > 0) flags |= kLocCollExpansions;
        if (co.element_count > 0) flags |= kLocCollElements;
        for (int p = 0; p < co.pass_count; ++p) {
            if ((co.pass_flags[p] & kCollPassForward) == 0) flags |= kLocCollBackward;
        }
    }
    if (loc.time->calendar == kGregorian) flags |= kLocGregorian;
    loc.flags = flags;
    loc.ctype_expansion = ct.expansion;
    loc.collate_longest = co.longest_sequence;
}

// Every byte first gets class 0 and itself as upper and lower case. These defaults stay unless the
// character table has one-byte keys.
void build_byte_tables(gl_locale &loc) noexcept {
    for (unsigned b = 0; b < 256; ++b) {
        loc.sb_class[b] = 0;
        loc.sb_upper[b] = loc.sb_lower[b] = static_cast<unsigned char>(b);
    }
    if ((loc.flags & kLocSingleByte) == 0) return;
    const CtypeData &ct = *loc.ctype;
    for (unsigned b = 0; b < 256; ++b) {
        const auto key = static_cast<unsigned char>(b);
        if (const unsigned char *item = find_key(*ct.chars, &key, 1)) {
            // Bytes that are no key of the character table keep class 0.
            loc.sb_class[b] = item_u16(item);
        }
        if (ct.case_table == nullptr) continue;
        const unsigned char *item = find_key(*ct.case_table, &key, 1);
        if (item == nullptr) continue;
        const unsigned index = item_u16(item);
        // Index 0 means the byte has no pair. Indexes beyond pair_count are skipped, so pairs is
        // read only within 1..pair_count.
        if (index == 0 || index > static_cast<unsigned>(ct.pair_count)) continue;
        const LcCasePair &pair = ct.pairs[index];
        // A case character of 0 or above 0xFF cannot be stored in a byte, so the byte maps to
        // itself.
        if (pair.upper != 0 && pair.upper <= 0xFF)
            loc.sb_upper[b] = static_cast<unsigned char>(pair.upper);
        if (pair.lower != 0 && pair.lower <= 0xFF)
            loc.sb_lower[b] = static_cast<unsigned char>(pair.lower);
    }
}

// Lays out the conventions texts in one block: first the wide copies, then
// the multibyte texts (each with its four NULs) and the groupings.
class ConventionsBuilder {
  public:
    // Sizes are counted before allocate, and copy must then be called for exactly the items
    // counted. Each string takes len_chars + 1 wide characters and len_bytes + 4 bytes; a grouping
    // takes count + 1 bytes.
    void count(const LcString &s) noexcept {
        wide_ += s.len_chars + 1;
        bytes_ += s.len_bytes + 4;
    }
    void count(const LcGrouping &g) noexcept { bytes_ += static_cast<std::size_t>(g.count) + 1; }
    [[nodiscard]] bool allocate() noexcept {
        block_ = alloc(wide_ * sizeof(gl_wchar_t) + bytes_);
        if (block_ == nullptr) return false;
        next_wide_ = static_cast<gl_wchar_t *>(block_);
        // The byte area starts right after the wide area, which holds all wide_ characters.
        next_byte_ = reinterpret_cast<char *>(next_wide_ + wide_);
        return true;
    }
    void copy(const LcString &s, char *&mb, gl_wchar_t *&wc) noexcept {
        std::memcpy(next_byte_, s.mb, s.len_bytes);
        std::memset(next_byte_ + s.len_bytes, 0, 4);
        mb = next_byte_;
        next_byte_ += s.len_bytes + 4;
        std::memcpy(next_wide_, s.wc, s.len_chars * sizeof(gl_wchar_t));
        next_wide_[s.len_chars] = 0;
        wc = next_wide_;
        next_wide_ += s.len_chars + 1;
    }
    char *copy(const LcGrouping &g) noexcept {
        char *out = next_byte_;
        for (int i = 0; i < g.count; ++i) {
            // Only each size's low byte is kept, so -1 becomes 255. Example: sizes {3, -1} become
            // the bytes 3, 0xFF, 0.
            out[i] = static_cast<char>(static_cast<unsigned char>(g.sizes[i] & 0xFF));
        }
        out[g.count] = 0;
        next_byte_ += g.count + 1;
        return out;
    }
    void *block() const noexcept { return block_; }

  private:
    std::size_t wide_ = 0;
    std::size_t bytes_ = 0;
    void *block_ = nullptr;
    gl_wchar_t *next_wide_ = nullptr;
    char *next_byte_ = nullptr;
};

// Ten strings and two groupings go into one block. The old block is released only after the new
// one is allocated, so kGlNoMemory leaves the previous record and block in place.
[[nodiscard]] GlError build_conventions(gl_locale &loc) noexcept {
    const NumericData &n = *loc.numeric;
    const MonetaryData &m = *loc.monetary;
    const LcString *texts[] = {&n.decimal_point,   &n.thousands_sep,     &m.int_curr_symbol,
                               &m.currency_symbol, &m.mon_decimal_point, &m.mon_thousands_sep,
                               &m.positive_sign,   &m.negative_sign,     &n.positive_sign,
                               &n.negative_sign};
    ConventionsBuilder b;
    for (const LcString *s : texts) b.count(*s);
    b.count(n.grouping);
    b.count(m.mon_grouping);
    if (!b.allocate()) return kGlNoMemory;
    gl_lconv_t c{};
    b.copy(n.decimal_point, c.decimal_point, c.wc_decimal_point);
    b.copy(n.thousands_sep, c.thousands_sep, c.wc_thousands_sep);
    c.grouping = b.copy(n.grouping);
    b.copy(m.int_curr_symbol, c.int_curr_symbol, c.wc_int_curr_symbol);
    b.copy(m.currency_symbol, c.currency_symbol, c.wc_currency_symbol);
    b.copy(m.mon_decimal_point, c.mon_decimal_point, c.wc_mon_decimal_point);
    b.copy(m.mon_thousands_sep, c.mon_thousands_sep, c.wc_mon_thousands_sep);
    c.mon_grouping = b.copy(m.mon_grouping);
    b.copy(m.positive_sign, c.positive_sign, c.wc_positive_sign);
    b.copy(m.negative_sign, c.negative_sign, c.wc_negative_sign);
    b.copy(n.positive_sign, c.num_positive_sign, c.wc_num_positive_sign);
    b.copy(n.negative_sign, c.num_negative_sign, c.wc_num_negative_sign);
    // This order matches MonetaryData::values, so values[i] goes to the i-th field.
    signed char *ints[kLcMonetaryInts] = {&c.int_frac_digits, &c.frac_digits,   &c.p_cs_precedes,
                                          &c.p_sep_by_space,  &c.n_cs_precedes, &c.n_sep_by_space,
                                          &c.p_sign_posn,     &c.n_sign_posn};
    for (int i = 0; i < kLcMonetaryInts; ++i) *ints[i] = static_cast<signed char>(m.values[i]);
    release(loc.conventions_block);
    loc.conventions_block = b.block();
    loc.conventions = c;
    return kGlOk;
}

// The era table: era_count records, then their texts.
[[nodiscard]] GlError build_era_table(gl_locale &loc) noexcept {
    const TimeData &t = *loc.time;
    // With no eras the old table is freed and the count set to 0.
    if (t.era_count == 0) {
        release(loc.eras);
        loc.eras = nullptr;
        loc.era_count = 0;
        return kGlOk;
    }
    std::size_t chars = 0;
    // Each era reserves len_chars + 3 characters, the room parse_era needs. Example: eras of 20
    // and 25 characters reserve 51 characters after the two records.
    for (int i = 0; i < t.era_count; ++i) chars += t.eras[i].len_chars + 3;
    const std::size_t records = static_cast<std::size_t>(t.era_count) * sizeof(EraRecord);
    auto *block = static_cast<EraRecord *>(alloc(records + chars * sizeof(gl_wchar_t)));
    if (block == nullptr) return kGlNoMemory;
    auto *texts =
        reinterpret_cast<gl_wchar_t *>(reinterpret_cast<unsigned char *>(block) + records);
    for (int i = 0; i < t.era_count; ++i) {
        // The TIME reader has parsed every era string already.
        if (!parse_era(t.eras[i].wc, t.eras[i].len_chars, texts, block[i])) {
            release(block);
            return kGlBadFile;
        }
        // texts moves by the whole reserved room, not by what parse_era used, so each era's texts
        // start where the count above placed them.
        texts += t.eras[i].len_chars + 3;
    }
    release(loc.eras);
    loc.eras = block;
    loc.era_count = t.era_count;
    return kGlOk;
}

// Every byte of each array is zero-extended into the wide copy, including the bytes after the NUL,
// so each wide copy ends where its narrow name does.
void widen_names(LcNames &n) noexcept {
    for (std::size_t i = 0; i < kLcCodesetNameSize; ++i) {
        n.wc_codeset[i] = static_cast<unsigned char>(n.codeset[i]);
    }
    for (std::size_t i = 0; i < kLcFileNameSize; ++i) {
        n.wc_file[i] = static_cast<unsigned char>(n.file[i]);
    }
}

}  // namespace

// The order matters: build_byte_tables reads the kLocSingleByte flag that set_flags has just set.
// When the conventions fail, the era table is not rebuilt and keeps its previous state.
GlError refresh_locale(gl_locale &loc) noexcept {
    set_flags(loc);
    build_byte_tables(loc);
    for (LcNames &n : loc.names) widen_names(n);
    if (const GlError e = build_conventions(loc); e != kGlOk) return e;
    return build_era_table(loc);
}

}  // namespace tarnwick::gls
