// The static locale data: the null data of each category, the null locale
// and the built-in default locale. All of it is constant-initialised and
// never freed; the only member ever written is an object's error code.
//
// The default locale is a single-byte locale whose 256 bytes are all
// characters:
//   CTYPE     ASCII classes (bytes 128..255 have none), case pairs A-Z/a-z,
//             expansion 1;
//   COLLATE   table-driven, one forward pass, each byte its own row with the
//             weight byte + 2 (code order);
//   NUMERIC   decimal point ".", no thousands separator or grouping, signs
//             "+" and "-";
//   MONETARY  the C library's "C" values: empty texts, no grouping, every
//             integer -1 (unset);
//   TIME      Gregorian; English names; formats "%a %b %e %H:%M:%S %Y",
//             "%m/%d/%y", "%H:%M:%S", "AM", "PM", "%I:%M:%S %p"; no eras, no
//             alternative digits;
//   MESSAGES  "^[yY]", "^[nN]", "yes", "no".
// Its code-set name is "8859-1" and every category's file name "builtin".
#include <bit>
#include <cstdint>

#include "gls/locale.h"

namespace tarnwick::gls {
namespace {

// ---- Texts ------------------------------------------------------------------------

// A string literal as an LcString: the bytes with four NULs after them, and
// the wide copy (the default code set widens each byte).
template <std::size_t N>
struct StaticText {
    // The bytes of the literal followed by four zero bytes: N - 1 characters plus four terminating
    // NULs make N + 3. For example "AM" (N = 3) is stored as 'A', 'M', 0, 0, 0, 0.
    char mb[N + 3];
    // One wide value per byte plus one wide 0. The zeros at the end come from the
    // value-initialisation in the constructor, not from the loop.
    gl_wchar_t wc[N];
    constexpr StaticText(const char (&s)[N]) : mb{}, wc{} {
        // The loop stops before the literal's own NUL (i + 1 < N). Every trailing byte and wide
        // value therefore keeps the zero it got from mb{} and wc{}.
        for (std::size_t i = 0; i + 1 < N; ++i) {
            mb[i] = s[i];
            // The byte is cast through unsigned char so that bytes 128..255 widen to 128..255
            // rather than to negative values.
            wc[i] = static_cast<unsigned char>(s[i]);
        }
    }
    // Both counts are N - 1, so the terminators are never counted. The pointers refer to this
    // object's arrays, so the returned LcString is only good while the StaticText lives; every one
    // here is a namespace-scope constant.
    constexpr LcString str() const {
        return LcString{mb, static_cast<std::uint32_t>(N - 1), wc,
                        static_cast<std::uint32_t>(N - 1)};
    }
};

// With N = 1 this holds four zero bytes and one wide 0, with both lengths 0. Every empty text of
// the null and default data points here through empty_string().
constexpr StaticText kEmpty{""};

constexpr StaticText kSun{"Sun"};
constexpr StaticText kMon{"Mon"};
constexpr StaticText kTue{"Tue"};
constexpr StaticText kWed{"Wed"};
constexpr StaticText kThu{"Thu"};
constexpr StaticText kFri{"Fri"};
constexpr StaticText kSat{"Sat"};
constexpr StaticText kSunday{"Sunday"};
constexpr StaticText kMonday{"Monday"};
constexpr StaticText kTuesday{"Tuesday"};
constexpr StaticText kWednesday{"Wednesday"};
constexpr StaticText kThursday{"Thursday"};
constexpr StaticText kFriday{"Friday"};
constexpr StaticText kSaturday{"Saturday"};
constexpr StaticText kJan{"Jan"};
constexpr StaticText kFeb{"Feb"};
constexpr StaticText kMar{"Mar"};
constexpr StaticText kApr{"Apr"};
constexpr StaticText kMay{"May"};
constexpr StaticText kJun{"Jun"};
constexpr StaticText kJul{"Jul"};
constexpr StaticText kAug{"Aug"};
constexpr StaticText kSep{"Sep"};
constexpr StaticText kOct{"Oct"};
constexpr StaticText kNov{"Nov"};
constexpr StaticText kDec{"Dec"};
constexpr StaticText kJanuary{"January"};
constexpr StaticText kFebruary{"February"};
constexpr StaticText kMarch{"March"};
constexpr StaticText kApril{"April"};
constexpr StaticText kJune{"June"};
constexpr StaticText kJuly{"July"};
constexpr StaticText kAugust{"August"};
constexpr StaticText kSeptember{"September"};
constexpr StaticText kOctober{"October"};
constexpr StaticText kNovember{"November"};
constexpr StaticText kDecember{"December"};
constexpr StaticText kDateTimeFmt{"%a %b %e %H:%M:%S %Y"};
constexpr StaticText kDateFmt{"%m/%d/%y"};
constexpr StaticText kTimeFmt{"%H:%M:%S"};
constexpr StaticText kAm{"AM"};
constexpr StaticText kPm{"PM"};
constexpr StaticText kTime12Fmt{"%I:%M:%S %p"};
constexpr StaticText kYesExprText{"^[yY]"};
constexpr StaticText kNoExprText{"^[nN]"};
constexpr StaticText kYesText{"yes"};
constexpr StaticText kNoText{"no"};
constexpr StaticText kDot{"."};
constexpr StaticText kPlus{"+"};
constexpr StaticText kMinus{"-"};

constexpr LcString empty_string() {
    return kEmpty.str();
}

// ---- Class and case tables ----------------------------------------------------------

enum : std::uint16_t {
    // One bit per class, so a byte's classes combine into a single 16-bit item.
    kUpper = 1,
    kLower = 2,
    kAlpha = 4,
    kDigit = 8,
    kSpace = 16,
    kCntrl = 32,
    kPunct = 64,
    kGraph = 128,
    kPrint = 256,
    kXdigit = 512,
    kBlank = 1024
};

// Bytes 128..255 get no class. Examples: 'A' (65) gets Upper|Alpha|Graph|Print|Xdigit, which is
// 901; a tab (9) gets Cntrl|Space|Blank; 127 gets Cntrl only; ' ' (32) gets Space|Blank|Print but
// not Graph.
constexpr std::uint16_t ascii_class(unsigned b) {
    if (b >= 128) return 0;
    std::uint16_t c = 0;
    if (b < 32 || b == 127) c |= kCntrl;
    if ((b >= 9 && b <= 13) || b == 32) c |= kSpace;
    if (b == 9 || b == 32) c |= kBlank;
    if (b >= 32 && b < 127) c |= kPrint;
    if (b > 32 && b < 127) c |= kGraph;
    if (b >= 'A' && b <= 'Z') c |= kUpper | kAlpha;
    if (b >= 'a' && b <= 'z') c |= kLower | kAlpha;
    if (b >= '0' && b <= '9') c |= kDigit | kXdigit;
    if ((b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f')) c |= kXdigit;
    // Punct is derived from the bits set above, so this test must stay after the alpha and digit
    // tests. '!' is graphic and neither alpha nor digit, so it becomes punct; '7' does not.
    if ((c & kGraph) != 0 && (c & (kAlpha | kDigit)) == 0) c |= kPunct;
    return c;
}

// The index into kAsciiPairs, from 1 to 26, is shared by both cases of a letter. 'C' and 'c' both
// give 3, which selects pairs[3] = {'C', 'c'}. The value 0 means the byte has no pair.
constexpr std::uint16_t ascii_pair(unsigned b) {
    if (b >= 'A' && b <= 'Z') return static_cast<std::uint16_t>(b - 'A' + 1);
    if (b >= 'a' && b <= 'z') return static_cast<std::uint16_t>(b - 'a' + 1);
    return 0;
}

// 256 two-byte items in host order, as a character-keyed table stores them.
struct ItemArray {
    // The alignment of 2 lets a 16-bit load at bytes[2 * b] read the item directly.
    alignas(2) unsigned char bytes[512];
};
// Splits each 16-bit value into its low and high byte and stores them in the host's order, so a
// native 16-bit read of item b gives the value back. For 'A' the value is 901 (0x385): on a
// little-endian host bytes[130] is 0x85 and bytes[131] is 0x03.
template <typename F>
constexpr ItemArray make_items(F value) {
    ItemArray a{};
    for (unsigned b = 0; b < 256; ++b) {
        const std::uint16_t v = value(b);
        const auto lo = static_cast<unsigned char>(v & 0xFF);
        const auto hi = static_cast<unsigned char>(v >> 8);
        const bool little = std::endian::native == std::endian::little;
        a.bytes[2 * b] = little ? lo : hi;
        a.bytes[2 * b + 1] = little ? hi : lo;
    }
    return a;
}

struct FlagArray {
    std::uint8_t flags[256];
};
// Every byte is flagged as ending a key and none as having a child. The walk therefore accepts
// each single byte as a whole one-byte character.
constexpr FlagArray all_keys() {
    FlagArray f{};
    for (auto &x : f.flags) x = kCkEnds;
    return f;
}

constexpr FlagArray kAllKeys = all_keys();
// These are constinit rather than constexpr because the tables built below hold non-const pointers
// into them. They are still filled at compile time.
constinit ItemArray g_zero_items{};
constinit ItemArray g_class_items = make_items(ascii_class);
constinit ItemArray g_pair_items = make_items(ascii_pair);
// Each byte's item is the byte itself, so the collation row of byte b is b.
constinit ItemArray g_row_items =
    make_items([](unsigned b) { return static_cast<std::uint16_t>(b); });
// A zero item shared as the default for all three tables.
constinit unsigned char g_zero_item[2] = {0, 0};

// A one-byte table whose every byte is a key, with items from a static array.
constexpr CkTable static_table(ItemArray &items) {
    // Keys are exactly one byte long and items are two bytes with a stride of two. Default items
    // and data read as zero. The empty arena means the table owns nothing to free.
    CkTable t{};
    t.longest_key = 1;
    t.shortest_key = 1;
    t.flags = 0;
    t.item_size = 2;
    t.item_stride = 2;
    t.default_item = g_zero_item;
    t.default_data = g_zero_items.bytes;
    // The child array is null; no flag in kAllKeys carries kCkChild, so the walk never follows a
    // child.
    t.root = CkNode{kAllKeys.flags, items.bytes, nullptr, true, true};
    t.arena = CkArena{nullptr, nullptr, nullptr, 0};
    return t;
}

// Three tables share the same all-keys root and differ only in their items: class bits, case-pair
// index and collation row.
constinit CkTable g_default_chars = static_table(g_class_items);
constinit CkTable g_default_case = static_table(g_pair_items);
constinit CkTable g_default_rows = static_table(g_row_items);

struct PairArray {
    LcCasePair pairs[27];
};
constexpr PairArray ascii_pairs() {
    // pairs[0] stays zero, because index 0 means "no pair" in the case table.
    PairArray p{};
    // Slots 1..26 hold 'A'..'Z' with 'a'..'z'. For example i = 2 fills pairs[3] with {'C', 'c'}.
    for (unsigned i = 0; i < 26; ++i) p.pairs[i + 1] = LcCasePair{'A' + i, 'a' + i};
    return p;
}
constexpr PairArray kAsciiPairs = ascii_pairs();

struct WeightArray {
    std::uint16_t w[256];
};
constexpr WeightArray code_weights() {
    WeightArray a{};
    // Weights run from 2 (byte 0) to 257 (byte 255), so weight order is code order. 'A' (65)
    // weighs 67 and 'a' (97) weighs 99. The 257 passed to g_default_collate is this largest
    // weight.
    for (unsigned b = 0; b < 256; ++b) a.w[b] = static_cast<std::uint16_t>(b + 2);
    return a;
}
constexpr WeightArray kCodeWeights = code_weights();
// A single pass, compared forward.
constexpr std::uint16_t kForwardPass[1] = {kCollPassForward};

// ---- Category data --------------------------------------------------------------------

constexpr LcArena kNoArena{nullptr, nullptr, nullptr};

// Every category object here carries -1 as its first member, as make_null_monetary does for refs.
// The other members are empty or null, with an expansion of 1.0.
constinit CtypeData g_null_ctype{-1, nullptr, 0, nullptr, nullptr, 0, nullptr, 1.0, false, {}, 0, kNoArena};
constinit CollateData g_null_collate{-1,      kCollNull, nullptr, 0,       0,       0,
                                     0,       0,         0,       nullptr, nullptr, nullptr,
                                     nullptr, nullptr,   1,       {0, 0},
                                     0,       1,         0,       {0, 0, 0, 0},
                                     {},      false,     nullptr,  nullptr,
                                     false,   false,     kNoArena};

constexpr LcGrouping kNoGrouping{};

// Only the decimal point and the signs vary. The thousands separator is always the empty text and
// there is no grouping.
constexpr NumericData make_numeric(LcString point, LcString plus, LcString minus) {
    return NumericData{-1, point, empty_string(), kNoGrouping, plus, minus, kNoArena};
}
// These constexpr copies are kept apart from the constinit globals so that make_conventions can
// read them at compile time. Their texts point into the StaticText constants, not into the
// globals.
constexpr NumericData kNullNumeric = make_numeric(empty_string(), empty_string(), empty_string());
constexpr NumericData kDefaultNumeric = make_numeric(kDot.str(), kPlus.str(), kMinus.str());
constinit NumericData g_null_numeric = kNullNumeric;
constinit NumericData g_default_numeric = kDefaultNumeric;

// Starts from value-initialisation, then sets every text to the shared empty string and every
// integer to -1. An integer of -1 means unset, as in the "C" locale.
constexpr MonetaryData make_null_monetary() {
    MonetaryData m{};
    m.refs = -1;
    m.int_curr_symbol = m.currency_symbol = m.mon_decimal_point = m.mon_thousands_sep =
        empty_string();
    m.mon_grouping = kNoGrouping;
    m.positive_sign = m.negative_sign = empty_string();
    for (int &v : m.values) v = -1;
    m.arena = kNoArena;
    return m;
}
constexpr MonetaryData kNullMonetary = make_null_monetary();
constinit MonetaryData g_null_monetary = kNullMonetary;
// The default MONETARY is identical to the null one, including its -1 integers.
constinit MonetaryData g_default_monetary = kNullMonetary;

// Because TimeData t{} is value-initialised, the month counts and calendar name stay zero here.
// Only the texts are pointed at the empty string.
constexpr TimeData make_null_time() {
    TimeData t{};
    t.refs = -1;
    t.calendar = kCalendarNull;
    for (LcString &s : t.abday) s = empty_string();
    for (LcString &s : t.day) s = empty_string();
    for (LcString &s : t.abmon) s = empty_string();
    for (LcString &s : t.mon) s = empty_string();
    for (LcString &s : t.formats) s = empty_string();
    for (LcString &s : t.era_formats) s = empty_string();
    t.arena = kNoArena;
    return t;
}
constexpr TimeData make_default_time() {
    // Builds on the null data, so the era formats stay empty and no eras are set.
    TimeData t = make_null_time();
    t.calendar = kGregorian;
    const char name[] = "gregorian";
    // sizeof name is 10, so the loop copies the nine letters and their NUL.
    for (std::size_t i = 0; i < sizeof name; ++i) t.calendar_name[i] = name[i];
    const LcString abday[] = {kSun.str(), kMon.str(), kTue.str(), kWed.str(),
                              kThu.str(), kFri.str(), kSat.str()};
    const LcString day[] = {kSunday.str(),   kMonday.str(), kTuesday.str(), kWednesday.str(),
                            kThursday.str(), kFriday.str(), kSaturday.str()};
    const LcString abmon[] = {kJan.str(), kFeb.str(), kMar.str(), kApr.str(),
                              kMay.str(), kJun.str(), kJul.str(), kAug.str(),
                              kSep.str(), kOct.str(), kNov.str(), kDec.str()};
    const LcString mon[] = {kJanuary.str(),   kFebruary.str(), kMarch.str(),    kApril.str(),
                            kMay.str(),       kJune.str(),     kJuly.str(),     kAugust.str(),
                            kSeptember.str(), kOctober.str(),  kNovember.str(), kDecember.str()};
    const LcString formats[] = {kDateTimeFmt.str(), kDateFmt.str(), kTimeFmt.str(),
                                kAm.str(),          kPm.str(),      kTime12Fmt.str()};
    // The seven weekday names begin with Sunday, in the order of the arrays above.
    for (int i = 0; i < kLcWeekdays; ++i) {
        t.abday[i] = abday[i];
        t.day[i] = day[i];
    }
    // The counts are set here and not in make_null_time, so the null TIME reports no months.
    t.abmon_count = t.mon_count = 12;
    for (int i = 0; i < 12; ++i) {
        t.abmon[i] = abmon[i];
        t.mon[i] = mon[i];
    }
    // Slots run in the order date-time, date, time, AM, PM, 12-hour time, matching the formats
    // array.
    for (int i = 0; i < kLcTimeFormats; ++i) t.formats[i] = formats[i];
    return t;
}
constinit TimeData g_null_time = make_null_time();
constinit TimeData g_default_time = make_default_time();

constinit MessagesData g_null_messages{
    -1, {empty_string(), empty_string(), empty_string(), empty_string()}, kNoArena};
// In order: the yes expression, the no expression, the yes word and the no word.
constinit MessagesData g_default_messages{
    -1, {kYesExprText.str(), kNoExprText.str(), kYesText.str(), kNoText.str()}, kNoArena};

// Points at the class and case tables, with 26 case pairs; index 0 of kAsciiPairs is the unused
// "no pair" slot.
constinit CtypeData g_default_ctype{-1, &g_default_chars,  0,   nullptr, &g_default_case,
                                    26, kAsciiPairs.pairs, 1.0, false, {}, 0, kNoArena};
constinit CollateData g_default_collate{
    -1,      kCollTable, &g_default_rows, 1,       255, 1,       0, 0, 257, kForwardPass,
    nullptr, nullptr,    kCodeWeights.w,  nullptr, 1,   {0, 0}, 0, 1, 0, {0, 0, 0, 0},
    {},      false,   nullptr, nullptr, false, false, kNoArena};

// ---- Objects -----------------------------------------------------------------------

constexpr gl_lconv_t make_conventions(const NumericData &n, const MonetaryData &m) {
    // Each C-library field points at the bytes or wide copy of the matching LcString. Because
    // StaticText stores NULs after the text, every field reads as a terminated C string. The
    // const_cast only changes the pointer type to the non-const members of gl_lconv_t.
    gl_lconv_t c{};
    c.decimal_point = const_cast<char *>(n.decimal_point.mb);
    c.wc_decimal_point = const_cast<gl_wchar_t *>(n.decimal_point.wc);
    c.thousands_sep = const_cast<char *>(n.thousands_sep.mb);
    c.wc_thousands_sep = const_cast<gl_wchar_t *>(n.thousands_sep.wc);
    // Neither locale has grouping, so both grouping fields point straight at the empty text's
    // bytes.
    c.grouping = const_cast<char *>(kEmpty.mb);
    c.int_curr_symbol = const_cast<char *>(m.int_curr_symbol.mb);
    c.wc_int_curr_symbol = const_cast<gl_wchar_t *>(m.int_curr_symbol.wc);
    c.currency_symbol = const_cast<char *>(m.currency_symbol.mb);
    c.wc_currency_symbol = const_cast<gl_wchar_t *>(m.currency_symbol.wc);
    c.mon_decimal_point = const_cast<char *>(m.mon_decimal_point.mb);
    c.wc_mon_decimal_point = const_cast<gl_wchar_t *>(m.mon_decimal_point.wc);
    c.mon_thousands_sep = const_cast<char *>(m.mon_thousands_sep.mb);
    c.wc_mon_thousands_sep = const_cast<gl_wchar_t *>(m.mon_thousands_sep.wc);
    c.mon_grouping = const_cast<char *>(kEmpty.mb);
    c.positive_sign = const_cast<char *>(m.positive_sign.mb);
    c.wc_positive_sign = const_cast<gl_wchar_t *>(m.positive_sign.wc);
    c.negative_sign = const_cast<char *>(m.negative_sign.mb);
    c.wc_negative_sign = const_cast<gl_wchar_t *>(m.negative_sign.wc);
    c.num_positive_sign = const_cast<char *>(n.positive_sign.mb);
    c.wc_num_positive_sign = const_cast<gl_wchar_t *>(n.positive_sign.wc);
    c.num_negative_sign = const_cast<char *>(n.negative_sign.mb);
    c.wc_num_negative_sign = const_cast<gl_wchar_t *>(n.negative_sign.wc);
    // Every monetary integer is -1 (unset), for the null and default locales alike.
    c.int_frac_digits = c.frac_digits = c.p_cs_precedes = c.p_sep_by_space = c.n_cs_precedes =
        c.n_sep_by_space = c.p_sign_posn = c.n_sign_posn = -1;
    return c;
}

template <std::size_t N>
constexpr void set_name(char *text, gl_wchar_t *wide, const char (&s)[N]) {
    // N includes the literal's NUL, so the name is stored terminated in both forms. "8859-1"
    // copies 7 bytes and "builtin" copies 8.
    for (std::size_t i = 0; i < N; ++i) {
        text[i] = s[i];
        wide[i] = static_cast<unsigned char>(s[i]);
    }
}

constexpr gl_locale make_null_locale() {
    // Value-initialisation leaves sb_class all zero, so in the null locale no byte has any class.
    gl_locale loc{};
    loc.error = 0;
    loc.flags = 0;
    loc.ctype_expansion = 1.0;
    loc.collate_longest = 1.0;
    loc.ctype = &g_null_ctype;
    loc.collate = &g_null_collate;
    loc.numeric = &g_null_numeric;
    loc.monetary = &g_null_monetary;
    loc.time = &g_null_time;
    loc.messages = &g_null_messages;
    // Identity case maps: in the null locale every byte is its own upper and lower case.
    for (unsigned b = 0; b < 256; ++b) {
        loc.sb_upper[b] = loc.sb_lower[b] = static_cast<unsigned char>(b);
    }
    loc.conventions = make_conventions(kNullNumeric, kNullMonetary);
    // There is no allocated conventions block and there are no eras, so nothing here is ever
    // freed.
    loc.conventions_block = nullptr;
    loc.era_count = 0;
    loc.eras = nullptr;
    return loc;
}

constexpr gl_locale make_default_locale() {
    gl_locale loc = make_null_locale();
    // The default locale is marked single-byte, so the mb.h routines take the byte paths and read
    // sb_class, sb_upper and sb_lower instead of the tables.
    loc.flags = kLocSingleByte | kLocPlainWeights | kLocGregorian;
    loc.ctype = &g_default_ctype;
    loc.collate = &g_default_collate;
    loc.numeric = &g_default_numeric;
    loc.monetary = &g_default_monetary;
    loc.time = &g_default_time;
    loc.messages = &g_default_messages;
    // Every category entry gets the same code-set and file name.
    for (LcNames &n : loc.names) {
        set_name(n.codeset, n.wc_codeset, "8859-1");
        set_name(n.file, n.wc_file, "builtin");
    }
    // These per-byte arrays repeat g_class_items and the case pairs for the single-byte paths. 'a'
    // (97) maps up to 65, and 'Z' (90) maps down to 122. All other bytes keep the identity set by
    // make_null_locale.
    for (unsigned b = 0; b < 256; ++b) {
        loc.sb_class[b] = ascii_class(b);
        if (b >= 'a' && b <= 'z') loc.sb_upper[b] = static_cast<unsigned char>(b - 32);
        if (b >= 'A' && b <= 'Z') loc.sb_lower[b] = static_cast<unsigned char>(b + 32);
    }
    // NUMERIC comes from the default data and MONETARY from the null data, so decimal_point is "."
    // while the monetary fields stay empty or -1.
    loc.conventions = make_conventions(kDefaultNumeric, kNullMonetary);
    return loc;
}

// Written only in their error codes (by the operations that report through
// them, and by failed creations, which leave handles on the null locale).
constinit gl_locale g_null_locale = make_null_locale();
constinit gl_locale g_default_locale = make_default_locale();
// A constant copy of the null locale for init_null_locale. Copying g_null_locale instead could
// carry over an error code that an operation has stored in it.
constexpr gl_locale kNullTemplate = make_null_locale();

}  // namespace

// The exported empty text: zero lengths, four zero bytes and one wide 0.
const LcString kLcEmptyString = empty_string();

gl_locale *null_locale() noexcept {
    return &g_null_locale;
}
gl_locale *default_locale() noexcept {
    return &g_default_locale;
}
bool is_static_locale(const gl_locale *loc) noexcept {
    // Compares addresses only, so a copy made by init_null_locale is not a static locale even
    // though its data is the same.
    return loc == &g_null_locale || loc == &g_default_locale;
}

// These accessors hand out the shared null category data that the null locale and its copies point
// at.
CtypeData *null_ctype() noexcept {
    return &g_null_ctype;
}
CollateData *null_collate() noexcept {
    return &g_null_collate;
}
NumericData *null_numeric() noexcept {
    return &g_null_numeric;
}
MonetaryData *null_monetary() noexcept {
    return &g_null_monetary;
}
TimeData *null_time() noexcept {
    return &g_null_time;
}
MessagesData *null_messages() noexcept {
    return &g_null_messages;
}

void init_null_locale(gl_locale &loc) noexcept {
    // The copy leaves loc's category pointers on the shared null data, with error 0, flags 0 and
    // identity case maps.
    loc = kNullTemplate;
}

}  // namespace tarnwick::gls
