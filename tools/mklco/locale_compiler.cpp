// Locale compiler: category data from a POSIX locale source and a charmap.
//
// Collation (table mode). The source's order gives every entry numeric
// weights per level (locsrc::numeric_weights: positions in the order). The
// object keeps four passes: the source's first three levels, ranked densely
// per level into 14-bit weights, and a last pass in which every character has
// the same weight with kCollByCode, so that strings equal in the first three
// levels still order by character code and only equal strings compare equal.
//   - A primary made of several symbols (ß as "ss", æ as "ae") becomes an
//     expansion: the characters of the code set whose primary is exactly each
//     symbol stand in for it in the first pass, and characters spelling the
//     weights of each lower level in that pass. A primary whose symbols no
//     characters stand for is one primary value instead.
//   - Collating elements whose characters the code set holds are units with
//     rows of their own, weighted like characters.
//   - Primaries fold when there are more than fit in 14 bits (UTF-8): runs of
//     consecutive primaries that each belong to one character whose codes
//     rise along the run share one weight with kCollByCode, which keeps the
//     order exact. Should that not suffice, neighbouring runs are merged
//     (ordered by code within, an approximation that the notes report).
//   - Characters the order does not list sort after all others, by code.
// Rows are the distinct weight tuples; row 0 is the tuple of unlisted
// characters and the table's default.
#include "locale_compiler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "text_util.h"

namespace tarnwick::mklco {
namespace {

using gls::kCollByCode;
using gls::kCollExpansionRef;

constexpr std::uint16_t kIgnored = 1;
constexpr std::uint16_t kFirstWeight = 2;
constexpr std::uint16_t kTopWeight = 0x3FFF;                      // highest 14-bit weight
constexpr std::size_t kWeightValues = kTopWeight - kFirstWeight;  // values below the top
constexpr int kSourceLevels = 3;

[[noreturn]] void fail(const Target &target, const std::string &message) {
    throw std::runtime_error(target.locale + " in " + target.codeset + ": " + message);
}

// ---- Characters of the code set ------------------------------------------------------

struct CodeChar {
    std::string bytes;
    char32_t cp;
    gl_wchar_t wc;
};

gl_wchar_t wide_of(std::string_view bytes) {
    gl_wchar_t v = 0;
    for (const char b : bytes) v = (v << 8) | static_cast<unsigned char>(b);
    return v;
}

// Every byte sequence of at most 4 bytes that the charmap decodes, by wide value.
std::vector<CodeChar> code_chars(const locsrc::Charmap &charmap) {
    std::vector<CodeChar> chars;
    for (const auto &[bytes, cp] : charmap.to_unicode) {
        if (bytes.empty() || bytes.size() > 4) continue;
        chars.push_back({bytes, cp, wide_of(bytes)});
    }
    std::sort(chars.begin(), chars.end(),
              [](const CodeChar &a, const CodeChar &b) { return a.wc < b.wc; });
    return chars;
}

TablePtr new_table(const std::vector<CodeChar> &chars, const Target &target) {
    int longest = 1;
    int shortest = 4;
    for (const CodeChar &c : chars) {
        longest = std::max(longest, static_cast<int>(c.bytes.size()));
        shortest = std::min(shortest, static_cast<int>(c.bytes.size()));
    }
    gls::CkTable *table = nullptr;
    if (gls::create_cktable(2, longest, std::min(shortest, longest), 0, nullptr, &table) !=
        gls::kGlOk) {
        fail(target, "cannot create a table");
    }
    return TablePtr(table);
}

void insert(gls::CkTable &table, std::string_view bytes, std::uint16_t item, const Target &target) {
    unsigned char data[2];
    gls::set_item_u16(data, item);
    if (gls::insert_key(table, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                        data) != gls::kGlOk) {
        fail(target, "cannot insert a table key");
    }
}

// ---- Text in the code set ---------------------------------------------------------------

std::string in_quotes(std::u32string_view text) {
    return "\"" + locsrc::to_utf8(text) + "\"";
}

class Encoder {
  public:
    Encoder(const locsrc::Charmap &charmap, const locsrc::CtypeCategory *ctype, CompiledLocale &out,
            const Target &target)
        : charmap_(charmap), ctype_(ctype), out_(out), target_(target) {}

    std::optional<std::string> exact(std::u32string_view text) const {
        std::string bytes;
        for (const char32_t c : text) {
            const std::string *b = charmap_.encode(c);
            if (b == nullptr) return std::nullopt;
            bytes += *b;
        }
        return bytes;
    }

    // Characters the code set lacks take their first transliteration that it
    // holds, else the source's default_missing, else they are dropped.
    std::string text(std::u32string_view text, const std::string &what) {
        std::string bytes;
        for (const char32_t c : text) {
            if (const std::string *b = charmap_.encode(c)) {
                bytes += *b;
                continue;
            }
            const std::u32string *replacement = transliterate(std::u32string(1, c));
            if (replacement == nullptr && ctype_ != nullptr) {
                for (const std::u32string &alt : ctype_->default_missing) {
                    if (exact(alt)) {
                        replacement = &alt;
                        break;
                    }
                }
            }
            note(what + ": " + locsrc::symbol_of_code_point(c) +
                 (replacement != nullptr ? " written as " + in_quotes(*replacement) : " dropped"));
            if (replacement != nullptr) bytes += *exact(*replacement);
        }
        return bytes;
    }

    // A currency symbol the code set cannot hold takes the transliteration of
    // the whole symbol, else the international symbol without its separator.
    std::string currency(std::u32string_view symbol, std::u32string_view international) {
        if (std::optional<std::string> bytes = exact(symbol)) return *bytes;
        const std::u32string code(international.substr(0, 3));
        const std::u32string *replacement = transliterate(std::u32string(symbol));
        if (replacement == nullptr && exact(code)) replacement = &code;
        if (replacement == nullptr) return text(symbol, "currency_symbol");
        note("currency_symbol: " + in_quotes(symbol) + " written as " + in_quotes(*replacement));
        return *exact(*replacement);
    }

    void note(const std::string &line) { out_.notes.push_back(target_.locale + " " + line); }

  private:
    // The first transliteration of from that the code set holds.
    const std::u32string *transliterate(const std::u32string &from) const {
        if (ctype_ == nullptr) return nullptr;
        auto it = ctype_->translit.find(from);
        if (it == ctype_->translit.end()) return nullptr;
        for (const std::u32string &alt : it->second) {
            if (exact(alt)) return &alt;
        }
        return nullptr;
    }

    const locsrc::Charmap &charmap_;
    const locsrc::CtypeCategory *ctype_;
    CompiledLocale &out_;
    const Target &target_;
};

gls::LcString lc_string(CompiledLocale &out, std::string bytes) {
    if (bytes.size() > static_cast<std::size_t>(gls::kLcMaxStringBytes)) {
        throw std::runtime_error("string over 65535 bytes");
    }
    const std::string &kept = out.texts.emplace_back(std::move(bytes));
    return gls::LcString{kept.c_str(), static_cast<std::uint32_t>(kept.size()),
                         gls::kLcEmptyString.wc, 0};
}

gls::LcGrouping grouping_of(const std::vector<int> &sizes) {
    gls::LcGrouping g{};
    for (const int size : sizes) {
        if (g.count == gls::kLcMaxGroups) break;
        g.sizes[g.count++] = std::clamp(size, -1, 127);
    }
    return g;
}

// ---- CTYPE ------------------------------------------------------------------------------

struct ClassMask {
    const char *name;
    std::uint16_t mask;
};
constexpr ClassMask kClassMasks[] = {
    {"upper", 1},  {"lower", 2},   {"alpha", 4},   {"digit", 8},    {"space", 16},  {"cntrl", 32},
    {"punct", 64}, {"graph", 128}, {"print", 256}, {"xdigit", 512}, {"blank", 1024}};
constexpr std::uint16_t kFullWidthMask = 2048;  // locale class bit 0

void build_ctype(const locsrc::LocaleSource &source, const locsrc::Charmap &charmap,
                 const std::vector<CodeChar> &chars, const Target &target, CompiledLocale &out) {
    if (!source.ctype) fail(target, "the source has no LC_CTYPE");
    const locsrc::CtypeCategory &ctype = *source.ctype;
    std::vector<std::pair<const locsrc::CodePointSet *, std::uint16_t>> sets;
    for (const ClassMask &c : kClassMasks) {
        auto it = ctype.classes.find(c.name);
        if (it != ctype.classes.end()) sets.emplace_back(&it->second, c.mask);
    }

    TablePtr table = new_table(chars, target);
    TablePtr case_table = new_table(chars, target);
    bool any_full_width = false;
    std::map<std::pair<gl_wchar_t, gl_wchar_t>, std::uint16_t> pair_index;
    out.pairs.push_back({0, 0});
    double expansion = 1.0;

    auto mapped = [&](const std::map<char32_t, char32_t> &map, char32_t cp) -> const std::string * {
        auto it = map.find(cp);
        if (it == map.end() || it->second == cp) return nullptr;
        return charmap.encode(it->second);
    };
    for (const CodeChar &c : chars) {
        std::uint16_t bits = 0;
        for (const auto &[set, mask] : sets) {
            if (set->contains(c.cp)) bits |= mask;
        }
        if (charmap.width(c.cp) == 2) {
            bits |= kFullWidthMask;
            any_full_width = true;
        }
        insert(*table, c.bytes, bits, target);

        const std::string *upper = mapped(ctype.toupper, c.cp);
        const std::string *lower = mapped(ctype.tolower, c.cp);
        if (upper == nullptr && lower == nullptr) continue;
        const gls::LcCasePair pair{upper != nullptr ? wide_of(*upper) : c.wc,
                                   lower != nullptr ? wide_of(*lower) : c.wc};
        auto [it, added] = pair_index.try_emplace({pair.upper, pair.lower},
                                                  static_cast<std::uint16_t>(out.pairs.size()));
        if (added) {
            if (out.pairs.size() > static_cast<std::size_t>(gls::kLcMaxCasePairs)) {
                fail(target, "more than 65535 case pairs");
            }
            out.pairs.push_back(pair);
        }
        insert(*case_table, c.bytes, it->second, target);
        for (const std::string *to : {upper, lower}) {
            if (to != nullptr) {
                expansion = std::max(expansion, static_cast<double>(to->size()) /
                                                    static_cast<double>(c.bytes.size()));
            }
        }
    }

    if (any_full_width) out.classes.push_back({0, "full_width"});
    out.ctype.chars = table.get();
    out.ctype.case_table = case_table.get();
    out.tables.push_back(std::move(table));
    out.tables.push_back(std::move(case_table));
    out.ctype.class_count = static_cast<int>(out.classes.size());
    out.ctype.classes = out.classes.empty() ? nullptr : out.classes.data();
    out.ctype.pair_count = static_cast<int>(out.pairs.size()) - 1;
    out.ctype.pairs = out.pairs.data();
    out.ctype.expansion = expansion;
}

// ---- COLLATE ----------------------------------------------------------------------------

using Weights = std::vector<std::uint32_t>;  // one level's positions

// Dense ranks of the distinct non-empty values, in lexicographic order.
std::map<Weights, std::uint16_t> rank_level(const std::vector<const Weights *> &values,
                                            const Target &target) {
    std::map<Weights, std::uint16_t> ranks;
    for (const Weights *w : values) {
        if (!w->empty()) ranks.emplace(*w, 0);
    }
    if (ranks.size() > kWeightValues) fail(target, "too many distinct weights at a lower level");
    std::uint16_t next = kFirstWeight;
    for (auto &[w, rank] : ranks) rank = next++;
    return ranks;
}

class CollationBuilder {
  public:
    CollationBuilder(const locsrc::CollateCategory &collate, const std::vector<CodeChar> &chars,
                     const Target &target, CompiledLocale &out, Encoder &encoder)
        : collate_(collate), chars_(chars), target_(target), out_(out), encoder_(encoder) {}

    void build() {
        gather();
        assign_primaries();
        assign_lower_levels();
        make_expansions();
        write_rows();
    }

  private:
    // A unit of the collation: a character of the code set (the first
    // chars_.size() states), or a collating element whose characters the
    // code set holds.
    struct CharState {
        bool listed = false;
        bool element = false;
        gl_wchar_t code = 0;          // a character's code; an element's first character's
        std::vector<gl_wchar_t> seq;  // an element's characters
        std::vector<Weights> levels;  // kSourceLevels entries when listed
        int expansion = -1;           // index into out_.expansions
        std::uint16_t pass[kSourceLevels + 1] = {};
    };

    void gather() {
        const locsrc::CollationPositions positions = locsrc::collation_positions(collate_);
        std::unordered_map<char32_t, const locsrc::CollateEntry *> by_cp;
        std::map<std::uint32_t, std::size_t> section_use;
        for (const locsrc::CollateEntry &entry : collate_.order) {
            if (locsrc::CollateCategory::is_code_point(entry.key)) {
                by_cp.emplace(static_cast<char32_t>(entry.key), &entry);
                ++section_use[entry.section];
            }
        }
        levels_ = std::min<std::size_t>(collate_.levels, kSourceLevels);
        // The level rules of the section that orders most characters.
        std::uint32_t main_section = 0;
        std::size_t most = 0;
        for (const auto &[section, n] : section_use) {
            if (n > most) {
                most = n;
                main_section = section;
            }
        }
        if (main_section < collate_.sections.size())
            rules_ = collate_.sections[main_section].levels;

        state_.resize(chars_.size());
        for (std::size_t i = 0; i < chars_.size(); ++i) {
            state_[i].code = chars_[i].wc;
            auto it = by_cp.find(chars_[i].cp);
            if (it == by_cp.end()) continue;
            CharState &s = state_[i];
            s.listed = true;
            s.levels = locsrc::numeric_weights(collate_, positions, *it->second);
            s.levels.resize(kSourceLevels + 1);
            if (levels_ < kSourceLevels) {
                for (std::size_t l = levels_; l < kSourceLevels; ++l) s.levels[l].clear();
            }
        }
        gather_elements(positions);
    }

    // Collating elements of the order whose characters the code set holds
    // become units with weights of their own, like characters.
    void gather_elements(const locsrc::CollationPositions &positions) {
        std::size_t lacking = 0;
        for (const locsrc::CollateEntry &entry : collate_.order) {
            if (locsrc::CollateCategory::is_code_point(entry.key)) continue;
            const locsrc::CollatingElement *e = collate_.find_element(entry.key);
            if (e == nullptr || e->expansion.empty()) continue;
            CharState s;
            for (const char32_t cp : e->expansion) {
                const std::optional<std::string> bytes = encoder_.exact(std::u32string(1, cp));
                if (!bytes) break;
                s.seq.push_back(wide_of(*bytes));
            }
            if (s.seq.size() != e->expansion.size()) {
                ++lacking;
                continue;
            }
            if (s.seq.size() > static_cast<std::size_t>(gls::kLcMaxSequence) ||
                state_.size() - chars_.size() >= static_cast<std::size_t>(gls::kLcMaxElements)) {
                encoder_.note("collation: no room for the collating element " + e->name);
                continue;
            }
            s.listed = true;
            s.element = true;
            s.code = s.seq.front();
            s.levels = locsrc::numeric_weights(collate_, positions, entry);
            s.levels.resize(kSourceLevels + 1);
            for (std::size_t l = levels_; l < kSourceLevels; ++l) s.levels[l].clear();
            state_.push_back(std::move(s));
        }
        const std::size_t kept = state_.size() - chars_.size();
        if (kept > 0 || lacking > 0) {
            encoder_.note("collation: " + std::to_string(kept) + " collating elements kept, " +
                          std::to_string(lacking) + " need characters the code set lacks");
        }
    }

    std::string describe(std::size_t i) const {
        if (i < chars_.size()) return locsrc::symbol_of_code_point(chars_[i].cp);
        std::string text;
        for (const gl_wchar_t wc : state_[i].seq) text += std::to_string(wc) + " ";
        return "the collating element of codes " + text;
    }

    // Level 1: one weight per primary position, folded when there are more
    // positions than 14-bit values.
    void assign_primaries() {
        // The characters whose primary is exactly one position, by position;
        // the one with the lowest lower levels stands for it in expansions.
        std::map<std::uint32_t, std::vector<std::size_t>> holders;
        for (std::size_t i = 0; i < chars_.size(); ++i) {
            const CharState &s = state_[i];
            if (s.listed && s.levels[0].size() == 1) holders[s.levels[0][0]].push_back(i);
        }
        for (const auto &[position, list] : holders) {
            representative_[position] =
                *std::min_element(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
                    return std::tie(state_[a].levels[1], state_[a].levels[2]) <
                           std::tie(state_[b].levels[1], state_[b].levels[2]);
                });
        }
        // Primary values: single positions, and the primaries of several
        // positions that cannot expand because no character of the code set
        // has one of them (computed ideograph weights in compatibility
        // characters): such a primary is one value, ranked after the values
        // it begins with. A primary whose every position has a character
        // expands. Elements share their value; they never stand in for a
        // position in an expansion.
        std::map<Weights, std::vector<std::size_t>> values;
        for (const auto &[position, list] : holders) values[Weights{position}] = list;
        std::size_t whole = 0;
        for (std::size_t i = 0; i < state_.size(); ++i) {
            const CharState &s = state_[i];
            if (!s.listed || s.levels[0].empty() ||
                (i < chars_.size() && s.levels[0].size() == 1)) {
                continue;
            }
            if (s.levels[0].size() > 1) {
                bool all = true;
                for (const std::uint32_t p : s.levels[0]) all = all && holders.contains(p);
                if (all) {
                    expanding_.push_back(i);
                    continue;
                }
                ++whole;
            }
            values[s.levels[0]].push_back(i);
        }
        if (whole > 0) {
            encoder_.note("collation: " + std::to_string(whole) +
                          " primaries of several weights rank as one (no character of the code set"
                          " has some of the weights)");
        }

        // Groups of values sharing one weight.
        struct Group {
            std::vector<const Weights *> values;
            bool foldable;  // every value has one character, codes rising
            gl_wchar_t last_code;
        };
        std::vector<Group> groups;
        const bool fold = values.size() > kWeightValues;
        for (const auto &[value, list] : values) {
            // An element's code (its first character's) is not its own: it
            // never shares a weight by code.
            const bool single = list.size() == 1 && !state_[list.front()].element;
            const gl_wchar_t code = state_[list.front()].code;
            if (fold && single && !groups.empty() && groups.back().foldable &&
                groups.back().last_code < code) {
                groups.back().values.push_back(&value);
                groups.back().last_code = code;
            } else {
                groups.push_back({{&value}, single, code});
            }
        }
        std::size_t merge = 1;
        if (groups.size() > kWeightValues) {
            merge = (groups.size() + kWeightValues - 1) / kWeightValues;
            encoder_.note("collation: " + std::to_string(groups.size()) +
                          " primary groups merged by " + std::to_string(merge) +
                          ", ordered by code within");
        }
        // Unlisted characters sort after every primary: the weight above the
        // highest, so that small code sets keep weights (and key digits) small.
        unlisted_primary_ = static_cast<std::uint16_t>(
            groups.empty() ? kFirstWeight : kFirstWeight + (groups.size() - 1) / merge + 1);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto weight = static_cast<std::uint16_t>(kFirstWeight + g / merge);
            const bool by_code = merge > 1 || groups[g].values.size() > 1;
            for (const Weights *v : groups[g].values) {
                primary_[*v] = static_cast<std::uint16_t>(weight | (by_code ? kCollByCode : 0));
            }
        }
        for (std::size_t i = 0; i < state_.size(); ++i) {
            CharState &s = state_[i];
            if (!s.listed) {
                s.pass[0] = static_cast<std::uint16_t>(unlisted_primary_ | kCollByCode);
            } else if (s.levels[0].empty()) {
                s.pass[0] = kIgnored;
            } else if (auto it = primary_.find(s.levels[0]); it != primary_.end()) {
                s.pass[0] = it->second;  // expanding units get theirs with the expansion
            }
        }
    }

    void assign_lower_levels() {
        for (std::size_t l = 1; l < kSourceLevels; ++l) {
            std::vector<const Weights *> values;
            for (const CharState &s : state_) {
                if (s.listed) values.push_back(&s.levels[l]);
            }
            const std::map<Weights, std::uint16_t> ranks = rank_level(values, target_);
            for (CharState &s : state_) {
                if (!s.listed) {
                    s.pass[l] = kFirstWeight;
                } else if (l >= levels_) {
                    s.pass[l] = kIgnored;
                } else {
                    s.pass[l] = s.levels[l].empty() ? kIgnored : ranks.at(s.levels[l]);
                }
            }
        }
        assign_last_pass();
    }

    // The last pass: the source's fourth level (each character's own place
    // in the order, in the shipped sources), under the code rule so that
    // only equal strings are equal. Characters the order does not list come
    // first, by code; listed ones without a fourth weight are ignored.
    // Values fold like primaries: runs of values that each belong to one
    // character, codes rising, share a weight.
    void assign_last_pass() {
        std::map<Weights, std::vector<std::size_t>> holders;
        for (std::size_t i = 0; i < state_.size(); ++i) {
            const CharState &s = state_[i];
            if (s.listed && collate_.levels > kSourceLevels && !s.levels[kSourceLevels].empty()) {
                holders[s.levels[kSourceLevels]].push_back(i);
            }
        }
        // Folding is exact, so it always runs: fewer distinct weights keep
        // the maximum weight, and with it the key digits, small.
        const std::size_t room = kWeightValues - 1;  // kFirstWeight is the unlisted characters'
        const bool fold = true;
        std::vector<std::vector<std::size_t>> groups;
        gl_wchar_t last_code = 0;
        bool open = false;
        for (const auto &[value, list] : holders) {
            const gl_wchar_t code = state_[list.front()].code;
            const bool single = list.size() == 1 && !state_[list.front()].element;
            if (fold && open && single && last_code < code) {
                groups.back().push_back(list.front());
            } else {
                groups.push_back(list);
            }
            open = single;
            last_code = code;
        }
        std::size_t merge = 1;
        if (groups.size() > room) {
            merge = (groups.size() + room - 1) / room;
            encoder_.note("collation: " + std::to_string(groups.size()) +
                          " groups of the last pass merged by " + std::to_string(merge) +
                          ", ordered by code within");
        }
        for (CharState &s : state_) {
            s.pass[kSourceLevels] = s.listed && collate_.levels > kSourceLevels
                                        ? kIgnored
                                        : static_cast<std::uint16_t>(kFirstWeight | kCollByCode);
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto weight = static_cast<std::uint16_t>(kFirstWeight + 1 + g / merge);
            for (const std::size_t i : groups[g]) {
                state_[i].pass[kSourceLevels] = static_cast<std::uint16_t>(weight | kCollByCode);
            }
        }
    }

    // The index of an expansion of these characters, shared by equal
    // sequences; -1 when the list is full or the sequence too long.
    int expansion_index(std::vector<gl_wchar_t> seq) {
        if (seq.empty() || seq.size() > static_cast<std::size_t>(gls::kLcMaxSequence)) return -1;
        auto it = expansion_of_.find(seq);
        if (it != expansion_of_.end()) return it->second;
        if (out_.expansions.size() >= static_cast<std::size_t>(gls::kLcMaxExpansions)) return -1;
        const std::vector<gl_wchar_t> &kept = out_.sequences.emplace_back(std::move(seq));
        const int index = static_cast<int>(out_.expansions.size());
        out_.expansions.push_back({static_cast<int>(kept.size()), kept.data()});
        expansion_of_.emplace(kept, index);
        return index;
    }

    // The characters spelling a lower-level weight: split into `pieces`
    // runs, each some character's whole weight at that level, the longer
    // runs first (ǆ at level 2, <BASE><BASE><CARON> after its two primaries
    // d and z, as d and ž); else one character per symbol; empty when the
    // code set has no such characters.
    static std::vector<gl_wchar_t> spell(const Weights &symbols, std::size_t pieces,
                                         const std::map<Weights, gl_wchar_t> &whole) {
        std::vector<gl_wchar_t> out;
        auto split = [&](auto &self, std::size_t from, std::size_t left) -> bool {
            if (left == 0 || from == symbols.size()) return left == 0 && from == symbols.size();
            for (std::size_t n = symbols.size() - from - (left - 1); n > 0; --n) {
                auto it =
                    whole.find(Weights(symbols.begin() + static_cast<std::ptrdiff_t>(from),
                                       symbols.begin() + static_cast<std::ptrdiff_t>(from + n)));
                if (it == whole.end()) continue;
                out.push_back(it->second);
                if (self(self, from + n, left - 1)) return true;
                out.pop_back();
            }
            return false;
        };
        if (pieces <= symbols.size() && split(split, 0, pieces)) return out;
        out.clear();
        if (split(split, 0, symbols.size())) return out;
        return {};
    }

    // Each pass of an expanding unit refers to an expansion of its own: the
    // first to characters whose primary is each of its primaries, the
    // others to characters spelling its weight at that level (ligatures
    // and numerals keep their secondary and tertiary weights). Where the
    // code set has no such characters, that pass takes the primary's
    // expansion.
    void make_expansions() {
        std::vector<bool> expands(state_.size());
        for (const std::size_t i : expanding_) expands[i] = true;
        std::map<Weights, gl_wchar_t> whole[kSourceLevels];
        for (std::size_t i = 0; i < chars_.size(); ++i) {
            const CharState &s = state_[i];
            if (!s.listed || expands[i]) continue;
            for (std::size_t l = 1; l < kSourceLevels; ++l) {
                if (!s.levels[l].empty()) whole[l].try_emplace(s.levels[l], chars_[i].wc);
            }
        }
        std::size_t approximate = 0;
        for (const std::size_t i : expanding_) {
            CharState &s = state_[i];
            std::vector<gl_wchar_t> primary;
            for (const std::uint32_t p : s.levels[0]) {
                primary.push_back(chars_[representative_.at(p)].wc);
            }
            const int index = expansion_index(std::move(primary));
            if (index < 0) {
                s.levels[0].resize(1);
                s.pass[0] = primary_.at(s.levels[0]);
                encoder_.note("collation: no room to expand " + describe(i));
                continue;
            }
            s.pass[0] = static_cast<std::uint16_t>(kCollExpansionRef | index);
            for (std::size_t l = 1; l < kSourceLevels; ++l) {
                if (l >= levels_ || s.levels[l].empty()) continue;  // ignored in this pass
                int own = expansion_index(spell(s.levels[l], s.levels[0].size(), whole[l]));
                if (own < 0) {
                    own = index;
                    ++approximate;
                }
                s.pass[l] = static_cast<std::uint16_t>(kCollExpansionRef | own);
            }
        }
        if (approximate > 0) {
            encoder_.note("collation: " + std::to_string(approximate) +
                          " lower-level weights of expansions are their primary's (no characters"
                          " of the code set spell them)");
        }
    }

    void write_rows() {
        constexpr std::size_t kPasses = kSourceLevels + 1;
        using Tuple = std::array<std::uint16_t, kPasses>;
        std::map<Tuple, std::uint16_t> rows;
        std::vector<Tuple> by_row;
        const Tuple unlisted{static_cast<std::uint16_t>(unlisted_primary_ | kCollByCode),
                             kFirstWeight, kFirstWeight, kFirstWeight | kCollByCode};
        rows.emplace(unlisted, 0);
        by_row.push_back(unlisted);

        TablePtr table = new_table(chars_, target_);
        std::vector<std::pair<std::size_t, std::uint16_t>> element_rows;
        for (std::size_t i = 0; i < state_.size(); ++i) {
            Tuple t;
            std::copy(std::begin(state_[i].pass), std::end(state_[i].pass), t.begin());
            auto [it, added] = rows.try_emplace(t, static_cast<std::uint16_t>(by_row.size()));
            if (added) {
                if (by_row.size() > static_cast<std::size_t>(gls::kLcMaxRow)) {
                    fail(target_, "more than 65536 collation rows");
                }
                by_row.push_back(t);
            }
            if (state_[i].element) {
                element_rows.emplace_back(i, it->second);
            } else {
                insert(*table, chars_[i].bytes, it->second, target_);
            }
        }
        // The first element of the list that matches wins: longest first.
        std::stable_sort(element_rows.begin(), element_rows.end(),
                         [&](const auto &a, const auto &b) {
                             return state_[a.first].seq.size() > state_[b.first].seq.size();
                         });
        for (const auto &[i, row] : element_rows) {
            const std::vector<gl_wchar_t> &seq = out_.sequences.emplace_back(state_[i].seq);
            out_.elements.push_back({row, {static_cast<int>(seq.size()), seq.data()}});
        }

        int max_weight = kFirstWeight;
        out_.weights.assign(by_row.size() * kPasses, 0);
        for (std::size_t r = 0; r < by_row.size(); ++r) {
            for (std::size_t p = 0; p < kPasses; ++p) {
                const std::uint16_t w = by_row[r][p];
                out_.weights[p * by_row.size() + r] = w;
                if ((w & kCollExpansionRef) == 0) max_weight = std::max(max_weight, w & 0x3FFF);
            }
        }
        for (std::size_t p = 0; p < kPasses; ++p) {
            const bool backward = p < levels_ && p < rules_.size() && rules_[p].backward;
            out_.pass_flags.push_back(backward ? 0 : gls::kCollPassForward);
        }

        gls::CollateData &c = out_.collate;
        c.mode = gls::kCollTable;
        c.rows = table.get();
        out_.tables.push_back(std::move(table));
        c.weight_flag = 1;
        c.highest_row = static_cast<int>(by_row.size()) - 1;
        c.pass_count = static_cast<int>(kPasses);
        c.element_count = static_cast<int>(out_.elements.size());
        c.elements = out_.elements.empty() ? nullptr : out_.elements.data();
        c.expansion_count = static_cast<int>(out_.expansions.size());
        c.max_weight = max_weight;
        c.pass_flags = out_.pass_flags.data();
        c.expansions = out_.expansions.empty() ? nullptr : out_.expansions.data();
        c.weights = out_.weights.data();
    }

    const locsrc::CollateCategory &collate_;
    const std::vector<CodeChar> &chars_;
    const Target &target_;
    CompiledLocale &out_;
    Encoder &encoder_;
    std::size_t levels_ = 0;
    std::vector<locsrc::CollateLevelRule> rules_;
    std::vector<CharState> state_;
    std::vector<std::size_t> expanding_;
    std::map<std::uint32_t, std::size_t> representative_;  // position -> character index
    std::map<Weights, std::uint16_t> primary_;             // primary value -> pass-1 weight
    std::map<std::vector<gl_wchar_t>, int> expansion_of_;
    std::uint16_t unlisted_primary_ = kTopWeight;
};

// One pass, one row: every character by its code.
void build_code_order(const std::vector<CodeChar> &chars, const Target &target,
                      CompiledLocale &out) {
    TablePtr table = new_table(chars, target);
    for (const CodeChar &c : chars) insert(*table, c.bytes, 0, target);
    out.pass_flags = {gls::kCollPassForward};
    out.weights = {static_cast<std::uint16_t>(kFirstWeight | kCollByCode)};
    gls::CollateData &c = out.collate;
    c.mode = gls::kCollTable;
    c.rows = table.get();
    out.tables.push_back(std::move(table));
    c.weight_flag = 1;
    c.highest_row = 0;
    c.pass_count = 1;
    c.max_weight = kFirstWeight;
    c.pass_flags = out.pass_flags.data();
    c.weights = out.weights.data();
}

void build_collate(const locsrc::LocaleSource &source, const std::vector<CodeChar> &chars,
                   const Target &target, CompiledLocale &out, Encoder &encoder) {
    if (target.thai_mode) {
        out.collate.mode = gls::kCollThai;
        return;
    }
    if (!source.collate || source.collate->order.empty() || source.collate->codepoint_collation) {
        build_code_order(chars, target, out);
        return;
    }
    CollationBuilder(*source.collate, chars, target, out, encoder).build();
}

// ---- NUMERIC, MONETARY ------------------------------------------------------------------

void build_numeric(const locsrc::LocaleSource &source, Encoder &encoder, CompiledLocale &out) {
    locsrc::NumericCategory numeric;
    if (source.numeric) numeric = *source.numeric;
    out.numeric.decimal_point =
        lc_string(out, encoder.text(numeric.decimal_point, "decimal_point"));
    out.numeric.thousands_sep =
        lc_string(out, encoder.text(numeric.thousands_sep, "thousands_sep"));
    out.numeric.grouping = grouping_of(numeric.grouping);
    // The sources give number signs only for money; numbers take the plain signs.
    out.numeric.positive_sign = lc_string(out, "+");
    out.numeric.negative_sign = lc_string(out, "-");
}

void build_monetary(const locsrc::LocaleSource &source, Encoder &encoder, CompiledLocale &out) {
    locsrc::MonetaryCategory m;
    if (source.monetary) m = *source.monetary;
    gls::MonetaryData &d = out.monetary;
    d.int_curr_symbol = lc_string(out, encoder.text(m.int_curr_symbol, "int_curr_symbol"));
    d.currency_symbol = lc_string(out, encoder.currency(m.currency_symbol, m.int_curr_symbol));
    d.mon_decimal_point = lc_string(out, encoder.text(m.mon_decimal_point, "mon_decimal_point"));
    d.mon_thousands_sep = lc_string(out, encoder.text(m.mon_thousands_sep, "mon_thousands_sep"));
    d.mon_grouping = grouping_of(m.mon_grouping);
    d.positive_sign = lc_string(out, encoder.text(m.positive_sign, "positive_sign"));
    d.negative_sign = lc_string(out, encoder.text(m.negative_sign, "negative_sign"));
    const int values[gls::kLcMonetaryInts] = {m.int_frac_digits, m.frac_digits,   m.p_cs_precedes,
                                              m.p_sep_by_space,  m.n_cs_precedes, m.n_sep_by_space,
                                              m.p_sign_posn,     m.n_sign_posn};
    for (int i = 0; i < gls::kLcMonetaryInts; ++i) d.values[i] = std::clamp(values[i], -1, 127);
}

// ---- TIME, MESSAGES ---------------------------------------------------------------------

std::u32string u32(std::string_view ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

std::u32string era_date(int year, int month, int day) {
    return u32(std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day));
}

void build_time(const locsrc::LocaleSource &source, Encoder &encoder, const Target &target,
                CompiledLocale &out) {
    if (!source.time) fail(target, "the source has no LC_TIME");
    const locsrc::TimeCategory &t = *source.time;
    gls::TimeData &d = out.time;
    d.calendar = gls::kGregorian;
    std::strcpy(d.calendar_name, "gregorian");

    auto format = [&](std::u32string_view text, const char *what) {
        locsrc::TimeFormatTranslation tr = locsrc::translate_time_format(text);
        for (locsrc::TimeFormatChange &c : tr.changes) {
            out.format_changes.push_back({std::move(c), target.locale + " " + what});
        }
        return lc_string(out, encoder.text(tr.format, what));
    };
    auto names = [&](const std::vector<std::u32string> &list, gls::LcString *to, std::size_t n,
                     const char *what) {
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = lc_string(out, i < list.size() ? encoder.text(list[i], what) : std::string());
        }
    };
    names(t.abday, d.abday, gls::kLcWeekdays, "abday");
    names(t.day, d.day, gls::kLcWeekdays, "day");
    d.abmon_count = static_cast<int>(std::min<std::size_t>(t.abmon.size(), gls::kLcMaxMonths));
    names(t.abmon, d.abmon, static_cast<std::size_t>(d.abmon_count), "abmon");
    d.mon_count = static_cast<int>(std::min<std::size_t>(t.mon.size(), gls::kLcMaxMonths));
    names(t.mon, d.mon, static_cast<std::size_t>(d.mon_count), "mon");

    d.formats[gls::kDateTimeFormat] = format(t.d_t_fmt, "d_t_fmt");
    d.formats[gls::kDateFormat] = format(t.d_fmt, "d_fmt");
    d.formats[gls::kTimeFormat] = format(t.t_fmt, "t_fmt");
    d.formats[gls::kAmString] =
        lc_string(out, t.am_pm.size() > 0 ? encoder.text(t.am_pm[0], "am_pm") : std::string());
    d.formats[gls::kPmString] =
        lc_string(out, t.am_pm.size() > 1 ? encoder.text(t.am_pm[1], "am_pm") : std::string());
    d.formats[gls::kTime12Format] = format(t.t_fmt_ampm, "t_fmt_ampm");

    // Era strings: direction:offset:start:end:name:format in time order
    // (astronomical years, direction the sense of time), the format
    // translated like the others; the sources give no second name.
    for (const locsrc::Era &source_era : t.eras) {
        if (out.eras.size() == static_cast<std::size_t>(gls::kLcMaxEras)) break;
        const locsrc::Era era = locsrc::era_in_time_order(source_era);
        std::u32string text = era.direction < 0 ? U"-:" : U"+:";
        text += u32(std::to_string(era.offset)) + U":";
        text += era_date(era.start_year, era.start_month, era.start_day) + U":";
        if (era.open_end != 0) {
            text += era.open_end > 0 ? U"+*" : U"-*";
        } else {
            text += era_date(era.end_year, era.end_month, era.end_day);
        }
        text += U":" + era.name + U":";
        locsrc::TimeFormatTranslation tr = locsrc::translate_time_format(era.format);
        for (locsrc::TimeFormatChange &c : tr.changes) {
            out.format_changes.push_back({std::move(c), target.locale + " era"});
        }
        text += tr.format;
        out.eras.push_back(lc_string(out, encoder.text(text, "era")));
    }
    d.era_count = static_cast<int>(out.eras.size());
    d.eras = out.eras.empty() ? nullptr : out.eras.data();
    d.era_formats[gls::kEraDateFormat] = format(t.era_d_fmt, "era_d_fmt");
    d.era_formats[gls::kEraTimeFormat] = format(t.era_t_fmt, "era_t_fmt");
    d.era_formats[gls::kEraDateTimeFormat] = format(t.era_d_t_fmt, "era_d_t_fmt");
    for (const std::u32string &digit : t.alt_digits) {
        if (out.alt_digits.size() == static_cast<std::size_t>(gls::kLcMaxAltDigits)) break;
        out.alt_digits.push_back(lc_string(out, encoder.text(digit, "alt_digits")));
    }
    d.alt_digit_count = static_cast<int>(out.alt_digits.size());
    d.alt_digits = out.alt_digits.empty() ? nullptr : out.alt_digits.data();
}

void build_messages(const locsrc::LocaleSource &source, Encoder &encoder, CompiledLocale &out) {
    locsrc::MessagesCategory m;
    if (source.messages) m = *source.messages;
    const std::pair<const std::u32string *, const char *> strings[gls::kLcMessageStrings] = {
        {&m.yesexpr, "yesexpr"}, {&m.noexpr, "noexpr"}, {&m.yesstr, "yesstr"}, {&m.nostr, "nostr"}};
    for (int i = 0; i < gls::kLcMessageStrings; ++i) {
        out.messages.strings[i] =
            lc_string(out, encoder.text(*strings[i].first, strings[i].second));
    }
}

}  // namespace

gls::LcoDescription CompiledLocale::description() {
    header_pointers.clear();
    for (const std::string &line : header) header_pointers.push_back(line.c_str());
    return gls::LcoDescription{header_pointers.empty() ? nullptr : header_pointers.data(),
                               header_pointers.size(),
                               codeset.c_str(),
                               &ctype,
                               &collate,
                               &numeric,
                               &monetary,
                               &time,
                               &messages,
                               true};
}

std::unique_ptr<CompiledLocale> compile_locale(const locsrc::LocaleSource &source,
                                               const locsrc::Charmap &charmap,
                                               const Target &target) {
    auto out = std::make_unique<CompiledLocale>();
    out->codeset = target.codeset;
    out->header = {"SOURCE=" + target.locale, "CHARMAP=" + charmap.code_set_name};
    const std::vector<CodeChar> chars = code_chars(charmap);
    if (chars.empty()) fail(target, "the charmap holds no characters");
    Encoder encoder(charmap, source.ctype ? &*source.ctype : nullptr, *out, target);
    build_ctype(source, charmap, chars, target, *out);
    build_collate(source, chars, target, *out, encoder);
    build_numeric(source, encoder, *out);
    build_monetary(source, encoder, *out);
    build_time(source, encoder, target, *out);
    build_messages(source, encoder, *out);
    return out;
}

}  // namespace tarnwick::mklco
