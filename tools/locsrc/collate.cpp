// LC_COLLATE: the statement handlers of the collation builder, and the
// numbering of a finished order.
//
// Rules taken from the platform's sources and tools:
// - Entries written outside order_start (the collating symbols that give the
//   weights their order) go to the end of the order, in section 0.
// - order_start starts a section or reopens one of that name; its entries
//   follow the section's last entry, or go to the end of the order.
// - reorder-after <x> puts the entries that follow right after <x>, one after
//   another; an entry already in the order moves. Outside reorder-after an
//   entry may be given once only.
// - An ellipsis line ".." (or "...") between two code point entries stands for
//   every code point between them, in code point order; in its weights ".."
//   stands for the code point itself.
// - An entry with fewer weights than levels gets the entry itself for the
//   missing ones; "IGNORE" is an empty weight.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "collate_builder.h"
#include "text_util.h"

namespace tarnwick::locsrc {

using detail::Token;
using detail::TokenKind;

// Symbol ids come in three kinds: code points stand for themselves, kUndefinedSymbol is UNDEFINED,
// and named symbols are numbered from kFirstNamedSymbol in intern order. An id past symbol_names
// prints as "<?>".
std::string CollateCategory::symbol_text(CollateSymbol id) const {
    if (id == kUndefinedSymbol) {
        return "UNDEFINED";
    }
    if (is_code_point(id)) {
        return symbol_of_code_point(id);
    }
    std::size_t index = id - kFirstNamedSymbol;
    return index < symbol_names.size() ? "<" + symbol_names[index] + ">" : "<?>";
}

std::optional<CollateSymbol> CollateCategory::find_symbol(std::string_view name) const {
    // <Uxxxx> names resolve straight to their code point without a table lookup, so they are found
    // even if never interned.
    if (std::optional<char32_t> cp = code_point_of_symbol(name)) {
        return *cp;
    }
    auto it = symbol_ids.find(std::string(name));
    if (it == symbol_ids.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Searches elements by name one by one. Code points, UNDEFINED and named symbols that are not
// collating elements all give nullptr.
const CollatingElement *CollateCategory::find_element(CollateSymbol id) const {
    if (is_code_point(id) || id == kUndefinedSymbol) {
        return nullptr;
    }
    const std::string &name = symbol_names[id - kFirstNamedSymbol];
    for (const CollatingElement &element : elements) {
        if (element.name == name) {
            return &element;
        }
    }
    return nullptr;
}

std::span<const CollateSymbol> CollateCategory::weight(const CollateEntry &entry,
                                                       std::size_t level) const {
    // An entry's pool block holds its level count, then for each level a count followed by that
    // many symbols. Example: at offset 10 the pool [2, 1, 65, 2, 5, 6] gives level 0 = {65} from
    // slot 11. Skipping 1 + 1 slots then gives level 1 = {5, 6} from slot 13. level must be below
    // the entry's stored level count.
    std::size_t at = entry.weights + 1;
    for (std::size_t i = 0; i < level; ++i) {
        at += 1 + weight_pool[at];
    }
    return std::span<const CollateSymbol>(weight_pool).subspan(at + 1, weight_pool[at]);
}

std::uint32_t CollationPositions::of(CollateSymbol symbol) const {
    if (symbol == kUndefinedSymbol) {
        return undefined;
    }
    if (CollateCategory::is_code_point(symbol)) {
        return symbol < code_points.size() ? code_points[symbol] : 0;
    }
    std::size_t index = symbol - kFirstNamedSymbol;
    return index < named.size() ? named[index] : 0;
}

// Positions are 1-based ranks in collate.order, so 0 can mean "not in the order". code_points is
// sized to the highest code point key plus one, and named to the count of interned names. Example:
// an order of U+0061, <x>, UNDEFINED ranks U+0061 1, <x> 2 and undefined 3.
CollationPositions collation_positions(const CollateCategory &collate) {
    CollationPositions out;
    CollateSymbol highest = 0;
    for (const CollateEntry &entry : collate.order) {
        if (CollateCategory::is_code_point(entry.key)) {
            highest = std::max(highest, entry.key);
        }
    }
    out.code_points.assign(collate.order.empty() ? 0 : std::size_t{highest} + 1, 0);
    out.named.assign(collate.symbol_names.size(), 0);
    std::uint32_t next = 1;
    for (const CollateEntry &entry : collate.order) {
        if (entry.key == kUndefinedSymbol) {
            out.undefined = next;
        } else if (CollateCategory::is_code_point(entry.key)) {
            out.code_points[entry.key] = next;
        } else {
            out.named[entry.key - kFirstNamedSymbol] = next;
        }
        ++next;
    }
    // Each weight symbol that has no position is reported once, in the order of its first use.
    std::unordered_set<CollateSymbol> reported;
    for (const CollateEntry &entry : collate.order) {
        for (std::size_t level = 0; level < collate.levels; ++level) {
            for (CollateSymbol symbol : collate.weight(entry, level)) {
                if (out.of(symbol) == 0 && reported.insert(symbol).second) {
                    out.unresolved.push_back(collate.symbol_text(symbol));
                }
            }
        }
    }
    return out;
}

// Turns each level's weight symbols into positions. A symbol without a position is dropped, and an
// IGNORE level stays an empty vector.
std::vector<std::vector<std::uint32_t>> numeric_weights(const CollateCategory &collate,
                                                        const CollationPositions &positions,
                                                        const CollateEntry &entry) {
    std::vector<std::vector<std::uint32_t>> out(collate.levels);
    for (std::size_t level = 0; level < collate.levels; ++level) {
        for (CollateSymbol symbol : collate.weight(entry, level)) {
            if (std::uint32_t position = positions.of(symbol); position != 0) {
                out[level].push_back(position);
            }
        }
    }
    return out;
}

namespace detail {

namespace {

bool is_word(const Token &token, std::string_view text) {
    return token.kind == TokenKind::kWord && token.text == text;
}

bool is_ellipsis(const Token &token) {
    return is_word(token, "..") || is_word(token, "...");
}

// Splits "S0200" into "S" and 0x200; false when the name does not end in
// hexadecimal digits.
bool split_hex_suffix(const std::string &name, std::string &prefix, std::uint32_t &value) {
    std::size_t start = name.size();
    while (start > 0 && std::isxdigit(static_cast<unsigned char>(name[start - 1])) &&
           name.size() - start < 8) {
        --start;
    }
    if (start == name.size()) {
        return false;
    }
    prefix = name.substr(0, start);
    auto [ptr, ec] = std::from_chars(name.data() + start, name.data() + name.size(), value, 16);
    return ec == std::errc() && ptr == name.data() + name.size();
}

std::size_t index(std::int32_t node) {
    return static_cast<std::size_t>(node);
}

}  // namespace

// The adopted category stays shared and untouched until a statement changes the order; then
// materialize copies it.
void CollateBuilder::adopt(std::shared_ptr<const CollateCategory> collate) {
    base_ = std::move(collate);
    empty_ = false;
}

// A file counts as already read if it is among this builder's own sources or those of the adopted
// category.
bool CollateBuilder::has_source(const std::string &file) const {
    auto listed = [&](const std::vector<std::string> &sources) {
        return std::find(sources.begin(), sources.end(), file) != sources.end();
    };
    return listed(model_.sources) || (base_ && listed(base_->sources));
}

void CollateBuilder::add_source(const std::string &file) {
    model_.sources.push_back(file);
}

// Turns an adopted category into the builder's list, before it changes.
void CollateBuilder::materialize() {
    if (!base_) {
        return;
    }
    // Taking base_ first makes any later call return at once. The copy brings the base's pool
    // along, so each node's weights offset stays valid. The base's sources come first, then this
    // builder's.
    std::shared_ptr<const CollateCategory> base = std::move(base_);
    std::vector<std::string> own_sources = std::move(model_.sources);
    model_ = *base;
    model_.sources.insert(model_.sources.end(), own_sources.begin(), own_sources.end());
    nodes_ = std::move(model_.order);
    model_.order.clear();
    std::size_t n = nodes_.size();
    next_.resize(n);
    prev_.resize(n);
    node_of_.clear();
    node_of_.reserve(n);
    section_last_.assign(model_.sections.size(), -1);
    // Rebuilds the doubly linked list over nodes_ in the base's order. Because the loop runs in
    // order, section_last_ ends at the last node of each section.
    for (std::size_t i = 0; i < n; ++i) {
        auto node = static_cast<std::int32_t>(i);
        prev_[i] = node - 1;
        next_[i] = i + 1 < n ? node + 1 : -1;
        node_of_[nodes_[i].key] = node;
        section_last_[nodes_[i].section] = node;
    }
    head_ = n > 0 ? 0 : -1;
    tail_ = static_cast<std::int32_t>(n) - 1;
}

// Code points need no interning. A new name takes the next id after the names so far, and a
// repeated name gets its first id back.
CollateSymbol CollateBuilder::intern(const std::string &name) {
    if (std::optional<char32_t> cp = code_point_of_symbol(name)) {
        return *cp;
    }
    auto [it, added] = model_.symbol_ids.try_emplace(
        name, static_cast<CollateSymbol>(kFirstNamedSymbol + model_.symbol_names.size()));
    if (added) {
        model_.symbol_names.push_back(name);
    }
    return it->second;
}

// The innermost condition's active already includes its enclosing one, so only the back of the
// stack needs checking.
bool CollateBuilder::skipping() const {
    return !conditions_.empty() && !conditions_.back().active;
}

// Each Condition records whether its branch is active, whether some branch has held, and whether
// the enclosing code was active. Example: with only B defined, "ifdef A / elifdef B / else" gives
// inactive, active, inactive. Conditionals are handled even while skipping, so nesting stays
// balanced; an ifdef nested in a skipped branch has outer false and never turns active.
void CollateBuilder::conditional(const std::vector<Token> &tokens, const Lexer &lexer) {
    const Token &head = tokens[0];
    const std::string &word = head.text;
    auto name = [&]() -> const std::string & {
        if (tokens.size() != 2 || tokens[1].kind != TokenKind::kWord) {
            lexer.fail(head.line, word + " needs one name");
        }
        return tokens[1].text;
    };
    if (word == "ifdef" || word == "ifndef") {
        bool outer = !skipping();
        bool holds = defines_.contains(name()) == (word == "ifdef");
        conditions_.push_back(Condition{outer && holds, holds, outer});
    } else if (word == "elifdef" || word == "elifndef") {
        if (conditions_.empty()) {
            lexer.fail(head.line, word + " without ifdef");
        }
        Condition &c = conditions_.back();
        bool holds = defines_.contains(name()) == (word == "elifdef");
        c.active = c.outer_active && !c.taken && holds;
        c.taken = c.taken || holds;
    } else if (word == "else") {
        if (conditions_.empty() || tokens.size() != 1) {
            lexer.fail(head.line, "else without ifdef");
        }
        Condition &c = conditions_.back();
        c.active = c.outer_active && !c.taken;
        c.taken = true;
    } else {  // endif
        if (conditions_.empty() || tokens.size() != 1) {
            lexer.fail(head.line, "endif without ifdef");
        }
        conditions_.pop_back();
    }
}

// define and undef neither mark the builder non-empty nor copy an adopted category; every other
// live statement does both before changing anything. A keyword while an ellipsis waits for its end
// is an error, because only an entry can end it.
void CollateBuilder::statement(const std::vector<Token> &tokens, const Lexer &lexer) {
    static const std::unordered_set<std::string> kConditionals = {"ifdef",    "ifndef", "elifdef",
                                                                  "elifndef", "else",   "endif"};
    static const std::unordered_set<std::string> kKeywords = {
        "collating-symbol", "collating-element", "symbol-equivalence",
        "script",           "order_start",       "order_end",
        "reorder-after",    "reorder-end",       "codepoint_collation"};
    const Token &head = tokens[0];
    bool word = head.kind == TokenKind::kWord;
    if (word && kConditionals.contains(head.text)) {
        conditional(tokens, lexer);
        return;
    }
    if (skipping()) {
        return;
    }
    if (word && (head.text == "define" || head.text == "undef")) {
        if (tokens.size() != 2 || tokens[1].kind != TokenKind::kWord) {
            lexer.fail(head.line, head.text + " needs one name");
        }
        if (head.text == "define") {
            defines_.insert(tokens[1].text);
        } else {
            defines_.erase(tokens[1].text);
        }
        return;
    }
    empty_ = false;
    materialize();
    if (word && kKeywords.contains(head.text)) {
        if (pending_.active) {
            lexer.fail(pending_.line, "ellipsis without an end");
        }
        keyword(tokens, lexer);
    } else {
        entry(tokens, lexer);
    }
}

// A collating-symbol range is only checked here, then stored unexpanded. Both ends need one prefix
// and hex suffixes in ascending order, as in <S0100>..<S01FF>.
void CollateBuilder::keyword(const std::vector<Token> &tokens, const Lexer &lexer) {
    const Token &head = tokens[0];
    const std::string &word = head.text;
    auto symbol_arg = [&](std::size_t i) -> const std::string & {
        if (i >= tokens.size() || tokens[i].kind != TokenKind::kSymbol) {
            lexer.fail(head.line, word + " needs a <symbol>");
        }
        return tokens[i].text;
    };
    if (word == "collating-symbol") {
        CollatingSymbolDecl decl{symbol_arg(1), ""};
        if (tokens.size() == 4 && is_ellipsis(tokens[2])) {
            decl.last = symbol_arg(3);
            std::string first_prefix;
            std::string last_prefix;
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            if (!split_hex_suffix(decl.first, first_prefix, first) ||
                !split_hex_suffix(decl.last, last_prefix, last) || first_prefix != last_prefix ||
                last < first) {
                lexer.fail(head.line, "bad collating-symbol range");
            }
        } else if (tokens.size() != 2) {
            lexer.fail(head.line, "collating-symbol takes one <symbol> or a range");
        }
        model_.declared_symbols.push_back(std::move(decl));
    } else if (word == "collating-element") {
        const std::string &name = symbol_arg(1);
        if (tokens.size() != 4 || !is_word(tokens[2], "from") ||
            tokens[3].kind != TokenKind::kString) {
            lexer.fail(head.line, "expected collating-element <name> from \"...\"");
        }
        // String units written as <Uxxxx> symbols become code points, and any other symbol fails.
        // The name is interned so that entries can refer to it.
        CollatingElement element{name, {}};
        for (const StringUnit &unit : tokens[3].units) {
            if (unit.symbol.empty()) {
                element.expansion += unit.code_point;
            } else if (std::optional<char32_t> cp = code_point_of_symbol(unit.symbol)) {
                element.expansion += *cp;
            } else {
                lexer.fail(head.line, "<" + unit.symbol + "> is not a <Uxxxx> symbol");
            }
        }
        if (element.expansion.size() < 2) {
            lexer.fail(head.line, "a collating element needs two or more characters");
        }
        intern(name);
        model_.elements.push_back(std::move(element));
    } else if (word == "symbol-equivalence") {
        if (tokens.size() != 3 || tokens[2].kind != TokenKind::kSymbol) {
            lexer.fail(head.line, "expected symbol-equivalence <symbol> <symbol>");
        }
        model_.symbol_equivalences.emplace_back(symbol_arg(1), tokens[2].text);
    } else if (word == "script") {
        if (tokens.size() != 2) {
            lexer.fail(head.line, "script takes one <name>");
        }
        model_.scripts.push_back(symbol_arg(1));
    } else if (word == "order_start") {
        order_start(tokens, lexer);
    } else if (word == "order_end") {
        if (!in_order_) {
            lexer.fail(head.line, "order_end without order_start");
        }
        in_order_ = false;
    } else if (word == "reorder-after") {
        if (tokens.size() != 2) {
            lexer.fail(head.line, "reorder-after takes one <symbol>");
        }
        // The target must already be placed. The entries that follow go right after it, in its
        // section, and the cursor moves on with each one.
        auto it = node_of_.find(intern(symbol_arg(1)));
        if (it == node_of_.end()) {
            lexer.fail(head.line,
                       "reorder-after <" + tokens[1].text + ">, which is not in the order");
        }
        in_reorder_ = true;
        cursor_ = it->second;
        section_ = nodes_[index(cursor_)].section;
    } else if (word == "reorder-end") {
        if (!in_reorder_) {
            lexer.fail(head.line, "reorder-end without reorder-after");
        }
        // reorder-end only clears the flag, so later entries go to the open section's cursor or,
        // outside order_start, to the end of the order.
        in_reorder_ = false;
    } else {  // codepoint_collation
        model_.codepoint_collation = true;
    }
}

std::uint32_t CollateBuilder::section_of(const std::string &name,
                                         std::vector<CollateLevelRule> levels, const Lexer &lexer,
                                         int line) {
    // Section 0 is made first, before any named section, to hold entries written outside
    // order_start.
    if (model_.sections.empty()) {
        model_.sections.push_back(CollateSection{});
        section_last_.push_back(-1);
    }
    // The first order_start fixes the level count for the whole category, and every later one must
    // give the same count.
    if (model_.levels == 0) {
        model_.levels = levels.size();
    } else if (levels.size() != model_.levels) {
        lexer.fail(line, "order_start gives " + std::to_string(levels.size()) +
                             " levels; an earlier one gave " + std::to_string(model_.levels));
    }
    // Only a named section can be reopened, and reopening replaces its level rules; an unnamed
    // order_start always makes a new section. The search starts at 1 because section 0 is never
    // reopened.
    if (!name.empty()) {
        for (std::size_t i = 1; i < model_.sections.size(); ++i) {
            if (model_.sections[i].name == name) {
                model_.sections[i].levels = std::move(levels);
                return static_cast<std::uint32_t>(i);
            }
        }
    }
    model_.sections.push_back(CollateSection{name, std::move(levels)});
    section_last_.push_back(-1);
    return static_cast<std::uint32_t>(model_.sections.size() - 1);
}

// Takes an optional <name> with an optional ';', then level rules separated by ';'. Each rule is a
// direction and/or "position", separated by commas. Example: "order_start
// <LATIN>;forward;backward;forward,position" gives section LATIN with three levels.
void CollateBuilder::order_start(const std::vector<Token> &tokens, const Lexer &lexer) {
    int line = tokens[0].line;
    if (in_order_) {
        lexer.fail(line, "order_start inside an order_start section");
    }
    std::size_t i = 1;
    std::string name;
    if (i < tokens.size() && tokens[i].kind == TokenKind::kSymbol) {
        name = tokens[i].text;
        ++i;
        if (i < tokens.size() && tokens[i].kind == TokenKind::kSemicolon) {
            ++i;
        }
    }
    std::vector<CollateLevelRule> levels;
    CollateLevelRule rule;
    bool have_word = false;
    bool seen_direction = false;
    if (i < tokens.size()) {
        // Running up to i == tokens.size() closes the last level, so a trailing ';' leaves an
        // empty level and fails.
        for (; i <= tokens.size(); ++i) {
            if (i == tokens.size() || tokens[i].kind == TokenKind::kSemicolon) {
                if (!have_word) {
                    lexer.fail(line, "empty level in order_start");
                }
                levels.push_back(rule);
                rule = CollateLevelRule{};
                have_word = seen_direction = false;
                continue;
            }
            const Token &t = tokens[i];
            // A comma is accepted only after a word, so ",forward" fails.
            if (t.kind == TokenKind::kComma && have_word) {
                continue;
            }
            if (t.kind == TokenKind::kWord && (t.text == "forward" || t.text == "backward")) {
                if (seen_direction) {
                    lexer.fail(line, "two directions for one level in order_start");
                }
                rule.backward = t.text == "backward";
                have_word = seen_direction = true;
            } else if (t.kind == TokenKind::kWord && t.text == "position") {
                rule.position = true;
                have_word = true;
            } else {
                lexer.fail(line, "unexpected " + describe(t) + " in order_start");
            }
        }
    }
    if (levels.empty()) {
        // "order_start" alone: one forward level.
        levels.push_back(CollateLevelRule{});
    }
    section_ = section_of(name, std::move(levels), lexer, line);
    in_order_ = true;
    in_reorder_ = false;
    // Entries go after the section's last entry, or after the end of the whole order when the
    // section has none.
    std::int32_t last = section_last_[section_];
    cursor_ = last >= 0 ? last : tail_;
}

// ';' starts a new level, so "<a>;<b> <c>" gives two levels, and an empty level, as in "<a>;;<c>",
// fails. No weights at all gives an empty list, and finish later fills every level with the entry
// itself.
std::vector<std::vector<Token>> CollateBuilder::split_weights(const std::vector<Token> &tokens,
                                                              std::size_t from,
                                                              const Lexer &lexer) {
    std::vector<std::vector<Token>> levels;
    if (from >= tokens.size()) {
        return levels;
    }
    levels.emplace_back();
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == TokenKind::kSemicolon) {
            levels.emplace_back();
        } else if (t.kind == TokenKind::kComma || t.kind == TokenKind::kOpenParen ||
                   t.kind == TokenKind::kCloseParen) {
            lexer.fail(t.line, "unexpected " + describe(t) + " in weights");
        } else {
            levels.back().push_back(t);
        }
    }
    for (const auto &level : levels) {
        if (level.empty()) {
            lexer.fail(tokens[0].line, "empty weight");
        }
    }
    return levels;
}

// Appends the weights to the pool (level count, then per level a count and
// the symbols) and returns their offset.
std::uint32_t CollateBuilder::store_weights(const std::vector<std::vector<Token>> &levels,
                                            CollateSymbol key, bool in_ellipsis, const Lexer &lexer,
                                            int line) {
    // Fewer levels than order_start gave are allowed, and finish fills in the rest. Before any
    // order_start the count is unknown and nothing is checked.
    if (model_.levels > 0 && levels.size() > model_.levels) {
        lexer.fail(line, "more weights than the " + std::to_string(model_.levels) +
                             " levels of order_start");
    }
    std::vector<CollateSymbol> &pool = model_.weight_pool;
    auto offset = static_cast<std::uint32_t>(pool.size());
    pool.push_back(static_cast<CollateSymbol>(levels.size()));
    for (const auto &level : levels) {
        std::size_t count_at = pool.size();
        pool.push_back(0);
        // IGNORE is an empty weight only when it stands alone in its level; the count slot then
        // stays 0.
        if (level.size() == 1 && is_word(level[0], "IGNORE")) {
            continue;
        }
        for (const Token &t : level) {
            switch (t.kind) {
                case TokenKind::kSymbol:
                    pool.push_back(intern(t.text));
                    break;
                case TokenKind::kString:
                    // A string adds one symbol per unit, so "xy" weighs as two symbols.
                    for (const StringUnit &unit : t.units) {
                        pool.push_back(unit.symbol.empty() ? unit.code_point : intern(unit.symbol));
                    }
                    break;
                case TokenKind::kWord:
                    if (is_ellipsis(t)) {
                        if (!in_ellipsis) {
                            lexer.fail(t.line, "\"..\" as a weight outside an ellipsis line");
                        }
                        pool.push_back(key);
                    } else {
                        // Any other word adds one symbol for each UTF-8 character in it.
                        std::size_t pos = 0;
                        while (pos < t.text.size()) {
                            pool.push_back(*decode_utf8(t.text, pos));
                        }
                    }
                    break;
                default:
                    lexer.fail(t.line, "unexpected " + describe(t) + " in weights");
            }
        }
        // Fills in the level's count once its symbols are known. Example: on an ellipsis line for
        // key k, the weights "<a>;IGNORE;.." append [3, 1, id(a), 0, 1, k].
        pool[count_at] = static_cast<CollateSymbol>(pool.size() - count_at - 1);
    }
    return offset;
}

// A key is a <symbol> (interned), UNDEFINED, or a word holding exactly one UTF-8 character, which
// stands for its code point. Any other word or token kind fails.
CollateSymbol CollateBuilder::key_of(const Token &token, const Lexer &lexer) {
    if (token.kind == TokenKind::kSymbol) {
        return intern(token.text);
    }
    if (token.kind == TokenKind::kWord) {
        if (token.text == "UNDEFINED") {
            return kUndefinedSymbol;
        }
        std::size_t pos = 0;
        char32_t cp = *decode_utf8(token.text, pos);
        if (pos == token.text.size()) {
            return cp;
        }
        lexer.fail(token.line, "unknown LC_COLLATE keyword " + describe(token));
    }
    lexer.fail(token.line, "bad collation entry " + describe(token));
}

void CollateBuilder::entry(const std::vector<Token> &tokens, const Lexer &lexer) {
    const Token &head = tokens[0];
    int line = head.line;
    // An ellipsis line only records its start, which is the entry placed last at the insertion
    // point, and its weights; the next entry line ends it.
    if (is_ellipsis(head)) {
        if (pending_.active) {
            lexer.fail(line, "two ellipsis lines in a row");
        }
        // The insertion point is cursor_ inside order_start or reorder-after and tail_ elsewhere,
        // matching where place puts the next entry.
        std::int32_t last = in_order_ || in_reorder_ ? cursor_ : tail_;
        if (last < 0 || !CollateCategory::is_code_point(nodes_[index(last)].key)) {
            lexer.fail(line, "an ellipsis must follow a code point entry");
        }
        pending_.active = true;
        pending_.after = nodes_[index(last)].key;
        pending_.line = line;
        pending_.weights = split_weights(tokens, 1, lexer);
        return;
    }
    CollateSymbol key = key_of(head, lexer);
    if (pending_.active) {
        if (!CollateCategory::is_code_point(key) || key <= pending_.after) {
            lexer.fail(line, "an ellipsis must end with a code point above its start");
        }
        pending_.active = false;
        // Fills the code points strictly between start and end, each with its own copy of the
        // ellipsis weights, with ".." standing for that code point. Example: <U0061>, "..",
        // <U0064> places U+0062 and U+0063, then U+0064 itself.
        for (char32_t cp = pending_.after + 1; cp < key; ++cp) {
            place(cp, store_weights(pending_.weights, cp, true, lexer, pending_.line), lexer,
                  pending_.line);
        }
    }
    place(key, store_weights(split_weights(tokens, 1, lexer), key, false, lexer, line), lexer,
          line);
}

// The node stays in nodes_ but leaves the list, so finish never sees it. If it was its section's
// last entry, the node before it takes over when in the same section; otherwise the section counts
// as empty. A cursor on the node moves back, so the next insert lands in the same spot.
void CollateBuilder::unlink(std::int32_t node) {
    std::int32_t before = prev_[index(node)];
    std::int32_t after = next_[index(node)];
    (before >= 0 ? next_[index(before)] : head_) = after;
    (after >= 0 ? prev_[index(after)] : tail_) = before;
    std::uint32_t section = nodes_[index(node)].section;
    if (section_last_[section] == node) {
        section_last_[section] =
            before >= 0 && nodes_[index(before)].section == section ? before : -1;
    }
    if (cursor_ == node) {
        cursor_ = before;
    }
}

// Inserts node after anchor; anchor -1 means at the front.
void CollateBuilder::insert_after(std::int32_t anchor, std::int32_t node) {
    // An anchor of -1 inserts before head_, and an after of -1 makes node the new tail_.
    std::int32_t after = anchor >= 0 ? next_[index(anchor)] : head_;
    prev_[index(node)] = anchor;
    next_[index(node)] = after;
    (anchor >= 0 ? next_[index(anchor)] : head_) = node;
    (after >= 0 ? prev_[index(after)] : tail_) = node;
}

void CollateBuilder::place(CollateSymbol key, std::uint32_t weights, const Lexer &lexer, int line) {
    // A key already in the order may be given again only after reorder-after, where it moves: the
    // old node is unlinked and a new node appended.
    if (auto it = node_of_.find(key); it != node_of_.end()) {
        if (!in_reorder_) {
            lexer.fail(line, "the order of " + model_.symbol_text(key) + " is already defined");
        }
        unlink(it->second);
    }
    if (model_.sections.empty()) {
        model_.sections.push_back(CollateSection{});
        section_last_.push_back(-1);
    }
    bool at_cursor = in_order_ || in_reorder_;
    std::uint32_t section = at_cursor ? section_ : 0;
    // Outside order_start and reorder-after, entries go to the end of the whole order, in section
    // 0.
    std::int32_t anchor = at_cursor ? cursor_ : tail_;
    auto node = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(CollateEntry{key, section, weights});
    next_.push_back(-1);
    prev_.push_back(-1);
    insert_after(anchor, node);
    node_of_[key] = node;
    std::int32_t &last = section_last_[section];
    // The section's last entry moves on only when the section had none or the insert came right
    // after it. An insert in the middle leaves it.
    if (last < 0 || last == anchor) {
        last = node;
    }
    // Moving the cursor onto the new node makes consecutive entries follow one another.
    if (at_cursor) {
        cursor_ = node;
    }
}

std::shared_ptr<const CollateCategory> CollateBuilder::finish(const Lexer &lexer, int end_line) {
    if (!conditions_.empty()) {
        lexer.fail(end_line, "ifdef without endif");
    }
    if (pending_.active) {
        lexer.fail(pending_.line, "ellipsis without an end");
    }
    if (in_order_) {
        lexer.fail(end_line, "order_start without order_end");
    }
    // An adopted category that no statement touched is returned as it is, still shared.
    if (base_) {
        return base_;
    }
    auto out = std::make_shared<CollateCategory>(std::move(model_));
    // Entries with no order_start mean one level.
    if (out->levels == 0 && head_ >= 0) {
        out->levels = 1;
    }
    // Compact the pool into the final order, filling in missing levels: the
    // size first, then the copy through plain pointers (this runs over tens
    // of thousands of entries for each locale that changes a large order).
    const std::vector<CollateSymbol> &old_pool = out->weight_pool;
    std::size_t size = 0;
    std::size_t count = 0;
    // The first pass sizes the new pool. Each entry takes one slot for its level count; each given
    // level takes its count plus its symbols, and each missing level takes two slots. Only linked
    // nodes are visited, so moved-away nodes and their weights are dropped. Example: with 3 levels
    // and one given level [1, 65], the entry takes 1 + 2 + 2 + 2 = 7 slots.
    for (std::int32_t node = head_; node >= 0; node = next_[index(node)]) {
        std::size_t at = nodes_[index(node)].weights;
        std::size_t given = old_pool[at++];
        size += 1;
        for (std::size_t level = 0; level < out->levels; ++level) {
            if (level < given) {
                size += 1 + old_pool[at];
                at += 1 + old_pool[at];
            } else {
                size += 2;
            }
        }
        ++count;
    }
    std::vector<CollateSymbol> pool(size);
    CollateSymbol *to = pool.data();
    const CollateSymbol *from_base = old_pool.data();
    out->order.resize(count);
    CollateEntry *entry_out = out->order.data();
    // Each entry's offset is rewritten to its place in the new pool. A missing level becomes a
    // count of 1 and the entry's own key, so the example above becomes [3, 1, 65, 1, key, 1, key].
    for (std::int32_t node = head_; node >= 0; node = next_[index(node)]) {
        CollateEntry entry = nodes_[index(node)];
        const CollateSymbol *from = from_base + entry.weights;
        std::size_t given = *from++;
        entry.weights = static_cast<std::uint32_t>(to - pool.data());
        *to++ = static_cast<CollateSymbol>(out->levels);
        for (std::size_t level = 0; level < out->levels; ++level) {
            if (level < given) {
                // The count slot and its symbols go over in one memcpy.
                std::size_t n = 1 + *from;
                std::memcpy(to, from, n * sizeof(CollateSymbol));
                to += n;
                from += n;
            } else {
                *to++ = 1;
                *to++ = entry.key;
            }
        }
        *entry_out++ = entry;
    }
    // order now holds the entries in list order, which is the order collation_positions ranks.
    out->weight_pool = std::move(pool);
    return out;
}

}  // namespace detail

}  // namespace tarnwick::locsrc
