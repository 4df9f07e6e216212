// Reader of POSIX locale sources (the platform's /usr/share/i18n/locales)
// into one plain struct per category.
//
// Text values are UTF-32: <Uxxxx> symbols and literal (UTF-8) characters of
// the sources are decoded; symbols of any other form are an error outside
// LC_COLLATE, since no charmap is consulted. "copy" is resolved against the
// reader's directory, recursively; the categories read that way are cached
// by the reader, so a file that many locales copy (iso14651_t1_common, i18n)
// is read once per reader. LC_IDENTIFICATION, LC_PAPER, LC_NAME, LC_ADDRESS,
// LC_TELEPHONE and LC_MEASUREMENT are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::locsrc {

inline constexpr std::string_view kPlatformLocaleDir = "/usr/share/i18n/locales";

struct CodePointRange {
    char32_t first = 0;
    char32_t last = 0;
};

// A set of code points as ranges. The readers hand out normalised sets:
// ranges sorted, disjoint and not adjacent. add() appends and may break that
// until normalize() runs.
struct CodePointSet {
    std::vector<CodePointRange> ranges;

    void add(char32_t first, char32_t last) { ranges.push_back({first, last}); }
    void normalize();
    bool contains(char32_t cp) const;  // the set must be normalised
    std::size_t size() const;          // number of code points
};

// LC_CTYPE.
struct CtypeCategory {
    // The standard classes (upper lower alpha digit space cntrl punct graph
    // print xdigit blank) and the extra classes of `class` and `charclass`,
    // by name. A class listed by the source is present even when empty.
    std::map<std::string, CodePointSet> classes;
    std::map<char32_t, char32_t> toupper;
    std::map<char32_t, char32_t> tolower;
    // Other mappings (`map "totitle"`, `charconv` names), by name.
    std::map<std::string, std::map<char32_t, char32_t>> maps;
    std::vector<char32_t> outdigits;
    // Transliterations: source text to its replacements, most preferred
    // first. Holds the source's own entries and, where those say nothing
    // about a source text, the entries of the files it includes and copies.
    std::map<std::u32string, std::vector<std::u32string>> translit;
    std::vector<std::u32string> default_missing;  // empty when not given
    std::vector<std::string> translit_includes;   // names included by this category itself
};

// LC_COLLATE.
//
// A collation symbol id names an entry key or a weight: ids below
// kFirstNamedSymbol are code points; ids from kFirstNamedSymbol on are
// symbol_names[id - kFirstNamedSymbol] (collating symbols, collating elements,
// and symbols the source uses without declaring them); kUndefinedSymbol is
// the UNDEFINED entry.
using CollateSymbol = std::uint32_t;
inline constexpr CollateSymbol kFirstNamedSymbol = 0x110000;
inline constexpr CollateSymbol kUndefinedSymbol = 0xFFFFFFFF;

struct CollatingElement {
    std::string name;
    std::u32string expansion;  // the characters it stands for
};

// "collating-symbol <first>" or a range "<first>..<last>" of names that end
// in hexadecimal digits.
struct CollatingSymbolDecl {
    std::string first;
    std::string last;  // empty unless a range
};

struct CollateLevelRule {
    bool backward = false;
    bool position = false;
};

// One order_start section. Section 0 is always the unnamed one that holds
// the entries written outside any order_start (collating symbols, mostly).
struct CollateSection {
    std::string name;  // the script name without angle brackets, or empty
    std::vector<CollateLevelRule> levels;
};

// An entry of the order. Its weights, one per level, are kept in the
// category's weight pool (see CollateCategory::weight).
struct CollateEntry {
    CollateSymbol key = 0;
    std::uint32_t section = 0;
    std::uint32_t weights = 0;  // offset of the entry's weights in weight_pool
};

struct CollateCategory {
    std::vector<std::string> symbol_names;
    std::unordered_map<std::string, CollateSymbol> symbol_ids;

    std::vector<std::string> scripts;  // `script` declarations, in order
    std::vector<CollatingSymbolDecl> declared_symbols;
    std::vector<CollatingElement> elements;
    std::vector<std::pair<std::string, std::string>> symbol_equivalences;
    std::vector<CollateSection> sections;
    std::size_t levels = 0;  // number of weights per entry (0 when nothing is ordered)
    bool codepoint_collation = false;

    // The collation order after every copy, reorder-after and ellipsis has
    // been applied: first is lowest.
    std::vector<CollateEntry> order;
    // The weights of all entries. At an entry's offset: the number of levels
    // (always `levels`), then per level a count n and n symbols. A weight is a
    // sequence of symbols, empty for IGNORE; weights the source left out are
    // the key itself. One pool instead of a vector per entry keeps copies of
    // a large order (tens of thousands of entries) cheap.
    std::vector<CollateSymbol> weight_pool;

    // Files whose LC_COLLATE section went into this category, in the order
    // read. A copy or include of a file already listed is skipped: it could
    // only define the same entries again.
    std::vector<std::string> sources;

    // Weight of entry at level (level < levels).
    std::span<const CollateSymbol> weight(const CollateEntry &entry, std::size_t level) const;

    static bool is_code_point(CollateSymbol id) { return id < kFirstNamedSymbol; }
    // "<U0061>", "<S0061>", "UNDEFINED".
    std::string symbol_text(CollateSymbol id) const;
    // The id of "U0061" or "S0061" (no angle brackets), if the category uses it.
    std::optional<CollateSymbol> find_symbol(std::string_view name) const;
    const CollatingElement *find_element(CollateSymbol id) const;
};

// Numeric weights for a later compiler: every entry's position in the order
// (first entry 1) stands for its symbol, so a weight sequence becomes a
// sequence of positions and comparing positions level by level gives the
// collation.
struct CollationPositions {
    std::vector<std::uint32_t> code_points;  // by code point; 0: not in the order
    std::vector<std::uint32_t> named;        // by id - kFirstNamedSymbol; 0: not in the order
    std::uint32_t undefined = 0;             // position of UNDEFINED, or 0
    // Weight symbols that no entry of the order defines, each once, as
    // written ("<name>"); a compiler should refuse such a collation.
    std::vector<std::string> unresolved;

    // Position of symbol, or 0 when no entry defines it.
    std::uint32_t of(CollateSymbol symbol) const;
};

CollationPositions collation_positions(const CollateCategory &collate);

// The weights of entry as positions, per level; a symbol with no position
// (listed in `unresolved`) is left out.
std::vector<std::vector<std::uint32_t>> numeric_weights(const CollateCategory &collate,
                                                        const CollationPositions &positions,
                                                        const CollateEntry &entry);

// LC_NUMERIC.
struct NumericCategory {
    std::u32string decimal_point;
    std::u32string thousands_sep;
    std::vector<int> grouping;  // as written: -1 ends grouping
};

// LC_MONETARY. An integer the source does not give is -1.
struct MonetaryCategory {
    std::u32string int_curr_symbol;
    std::u32string currency_symbol;
    std::u32string mon_decimal_point;
    std::u32string mon_thousands_sep;
    std::vector<int> mon_grouping;
    std::u32string positive_sign;
    std::u32string negative_sign;
    int int_frac_digits = -1;
    int frac_digits = -1;
    int p_cs_precedes = -1;
    int p_sep_by_space = -1;
    int n_cs_precedes = -1;
    int n_sep_by_space = -1;
    int p_sign_posn = -1;
    int n_sign_posn = -1;
    int int_p_cs_precedes = -1;
    int int_p_sep_by_space = -1;
    int int_n_cs_precedes = -1;
    int int_n_sep_by_space = -1;
    int int_p_sign_posn = -1;
    int int_n_sign_posn = -1;
};

// One era of the era list: "direction:offset:start:end:name:format", with
// dates written year/month/day, as the source writes it: a negative year is
// a year BC (there is no year 0), and the end may lie before the start.
struct Era {
    int direction = 1;  // +1: era years rise from the start towards the end; -1: they fall
    int offset = 0;     // the era year of the start date
    int start_year = 0;
    int start_month = 1;
    int start_day = 1;
    // 0: the era ends on the end date. +1 or -1: "+*" or "-*", the era runs
    // without end towards the future or the past, and the end date is unused.
    int open_end = 0;
    int end_year = 0;
    int end_month = 1;
    int end_day = 1;
    std::u32string name;
    std::u32string format;  // format of the full era year
};

// LC_TIME. Formats are as the source writes them; translating them to the
// formatter's directives is timefmt.h's business.
struct TimeCategory {
    std::vector<std::u32string> abday;       // 7, Sunday first
    std::vector<std::u32string> day;         // 7
    std::vector<std::u32string> abmon;       // 12
    std::vector<std::u32string> mon;         // 12
    std::vector<std::u32string> ab_alt_mon;  // empty or 12
    std::vector<std::u32string> alt_mon;     // empty or 12
    std::vector<std::u32string> am_pm;       // 2
    std::u32string d_t_fmt;
    std::u32string d_fmt;
    std::u32string t_fmt;
    std::u32string t_fmt_ampm;
    std::u32string date_fmt;
    std::vector<std::u32string> era;  // as written
    std::vector<Era> eras;            // era, parsed
    std::u32string era_d_fmt;
    std::u32string era_t_fmt;
    std::u32string era_d_t_fmt;
    std::vector<std::u32string> alt_digits;
    int week_ndays = 7;
    int week_1stday = 19971130;  // yyyymmdd of a day that starts a week (a Sunday)
    int week_1stweek = 4;
    int first_weekday = 1;  // 1 is the day of week_1stday
    int first_workday = 2;
    int cal_direction = 1;
};

// LC_MESSAGES.
struct MessagesCategory {
    std::u32string yesexpr;
    std::u32string noexpr;
    std::u32string yesstr;
    std::u32string nostr;
};

// A locale source file: the categories it defines (directly or by copy).
struct LocaleSource {
    std::string name;
    std::filesystem::path file;
    std::optional<CtypeCategory> ctype;
    // Shared with every other locale of the reader that copies the same
    // collation without changing it.
    std::shared_ptr<const CollateCategory> collate;
    std::optional<NumericCategory> numeric;
    std::optional<MonetaryCategory> monetary;
    std::optional<TimeCategory> time;
    std::optional<MessagesCategory> messages;
};

// Parses era text "+:2:2020/01/01:+*:name:format" (escapes already removed).
// Returns nothing when it is malformed.
std::optional<Era> parse_era(std::u32string_view text);

// The era in time order, as the library's era strings hold it: years are
// astronomical (year 0 is 1 BC), the era runs from its start in the sense
// of time given by direction, and its years rise that way. An era whose
// years fall as time runs from its start counts instead from its other
// end, which for an era without end is the formatter's first or last day
// (0/1/1 or 9999/12/31).
Era era_in_time_order(const Era &era);

// Reads locale sources from one directory, keeping what copy and include
// statements read for later calls. Not thread-safe. Every reading function
// throws SourceError with file and line on malformed input, a missing file or
// a copy cycle.
class LocaleSourceReader {
  public:
    explicit LocaleSourceReader(
        std::filesystem::path dir = std::filesystem::path(kPlatformLocaleDir));
    ~LocaleSourceReader();
    LocaleSourceReader(const LocaleSourceReader &) = delete;
    LocaleSourceReader &operator=(const LocaleSourceReader &) = delete;

    // The locale source called name in the reader's directory.
    LocaleSource read(std::string_view name);
    // A locale source anywhere; its copy statements still resolve against the
    // reader's directory.
    LocaleSource read_file(const std::filesystem::path &file);

    const std::filesystem::path &dir() const noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::locsrc
