// Locale source reader: the file and category structure, copy and include,
// and the LC_CTYPE, LC_NUMERIC, LC_MONETARY, LC_TIME and LC_MESSAGES
// statements. LC_COLLATE statements go to the collation builder.
//
// copy "name" takes the named file's category. While the category being read
// is still empty (for LC_COLLATE: nothing but define/undef seen), the copied
// category is taken from the reader's cache, keyed by file, category and, for
// LC_COLLATE, the defines in force; statements after it extend it. LC_COLLATE
// also accepts copy or include after other statements: the named file's
// section is then read statement by statement into the same builder. Other
// categories accept copy only as their first statement.
//
// A copy or include of a collation file that is already part of the
// category is skipped: it could only define the same entries again (om_ET
// copies am_ET and then om_KE, and both copy iso14651_t1).
//
// A file's categories being read are tracked, so a copy that comes back to
// one of them is reported as a cycle instead of recursing without end.
#include "locale_source.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <set>
#include <tuple>

#include "collate_builder.h"
#include "source_error.h"
#include "source_lexer.h"
#include "text_util.h"

namespace tarnwick::locsrc {

using detail::CollateBuilder;
using detail::Lexer;
using detail::StringUnit;
using detail::Token;
using detail::TokenKind;

// Sorts the ranges by their first code point, then merges each range into the previous one when it
// overlaps or directly follows it. For example, {5..9},{1..3},{4..4} sorts to
// {1..3},{4..4},{5..9}; 4 <= 3+1 gives {1..4}, then 5 <= 4+1 gives {1..9}. contains() depends on
// the sorted, disjoint result.
void CodePointSet::normalize() {
    std::sort(ranges.begin(), ranges.end(),
              [](const CodePointRange &a, const CodePointRange &b) { return a.first < b.first; });
    std::vector<CodePointRange> merged;
    for (const CodePointRange &r : ranges) {
        // Adjacent ranges are joined as well as overlapping ones, so {1..3} and {4..6} become one
        // range {1..6}.
        if (!merged.empty() && r.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, r.last);
        } else {
            merged.push_back(r);
        }
    }
    ranges = std::move(merged);
}

// Binary search: upper_bound finds the first range starting after cp, so the range just before it
// is the only one that can hold cp. With {1..4},{10..12}: cp 11 lands at the end, and {10..12}
// holds it; cp 7 lands at {10..12}, and {1..4} ends before 7, so the answer is false. Correct only
// on a set that normalize() has sorted and merged.
bool CodePointSet::contains(char32_t cp) const {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const CodePointRange &r) { return c < r.first; });
    // When it is ranges.begin(), cp is below every range's first code point, or the set is empty.
    return it != ranges.begin() && std::prev(it)->last >= cp;
}

// Counts code points, with both ends of each range included, so {0x41..0x5A} counts 26.
// Overlapping ranges are counted twice unless normalize() has merged them.
std::size_t CodePointSet::size() const {
    std::size_t n = 0;
    for (const CodePointRange &r : ranges) {
        n += static_cast<std::size_t>(r.last - r.first) + 1;
    }
    return n;
}

namespace {

// kSkipped marks categories whose sections are read up to their END line and then thrown away.
enum class Category { kCtype, kCollate, kNumeric, kMonetary, kTime, kMessages, kSkipped };

struct CategoryName {
    std::string_view name;
    Category category;
};

// Lookup table for category_of; a top-level word missing from it is reported by the callers as
// "expected a category".
constexpr CategoryName kCategoryNames[] = {
    {"LC_CTYPE", Category::kCtype},
    {"LC_COLLATE", Category::kCollate},
    {"LC_NUMERIC", Category::kNumeric},
    {"LC_MONETARY", Category::kMonetary},
    {"LC_TIME", Category::kTime},
    {"LC_MESSAGES", Category::kMessages},
    {"LC_IDENTIFICATION", Category::kSkipped},
    {"LC_PAPER", Category::kSkipped},
    {"LC_NAME", Category::kSkipped},
    {"LC_ADDRESS", Category::kSkipped},
    {"LC_TELEPHONE", Category::kSkipped},
    {"LC_MEASUREMENT", Category::kSkipped},
};

// Linear search over the table; returns nullopt for any name it does not list.
std::optional<Category> category_of(std::string_view name) {
    for (const CategoryName &c : kCategoryNames) {
        if (c.name == name) {
            return c.category;
        }
    }
    return std::nullopt;
}

bool is_word(const Token &token, std::string_view text) {
    return token.kind == TokenKind::kWord && token.text == text;
}

// Both ".." and "..." are accepted as the range marker in code point lists.
bool is_ellipsis(const Token &token) {
    return is_word(token, "..") || is_word(token, "...");
}

// ---- values ---------------------------------------------------------------

std::u32string decode_units(const std::vector<StringUnit> &units, const Lexer &lexer, int line) {
    std::u32string out;
    // Each unit is either a literal code point (empty symbol) or a <name> that
    // code_point_of_symbol must turn into one code point; any other symbol is reported at the
    // string's line.
    for (const StringUnit &unit : units) {
        if (unit.symbol.empty()) {
            out += unit.code_point;
        } else if (std::optional<char32_t> cp = code_point_of_symbol(unit.symbol)) {
            out += *cp;
        } else {
            lexer.fail(line, "<" + unit.symbol + "> is not a <Uxxxx> symbol");
        }
    }
    return out;
}

// decode_utf8 moves pos past each sequence it decodes, so the loop stops once pos reaches the end
// of the text.
std::u32string decode_word(const std::string &text) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        out += *decode_utf8(text, pos);  // the lexer has checked the UTF-8
    }
    return out;
}

// Text made of the tokens tokens[i..end): strings, symbols and words, written
// next to each other.
std::u32string text_of(const std::vector<Token> &tokens, std::size_t i, std::size_t end,
                       const Lexer &lexer) {
    std::u32string out;
    // Tokens are joined with nothing between them: for example <U0041> followed by "bc" gives
    // U"Abc". Semicolons, parentheses and other kinds are reported as unexpected.
    for (; i < end; ++i) {
        const Token &t = tokens[i];
        switch (t.kind) {
            case TokenKind::kString:
                out += decode_units(t.units, lexer, t.line);
                break;
            case TokenKind::kSymbol: {
                std::optional<char32_t> cp = code_point_of_symbol(t.text);
                if (!cp) {
                    lexer.fail(t.line, "<" + t.text + "> is not a <Uxxxx> symbol");
                }
                out += *cp;
                break;
            }
            case TokenKind::kWord:
                out += decode_word(t.text);
                break;
            default:
                lexer.fail(t.line, "unexpected " + detail::describe(t));
        }
    }
    return out;
}

// The ";"-separated values after the keyword, each the tokens between two
// semicolons. A trailing semicolon is allowed.
std::vector<std::pair<std::size_t, std::size_t>> split_values(const std::vector<Token> &tokens,
                                                              std::size_t from) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = from;
    // The loop runs one step past the last token so that the final value is closed off. For [kw,
    // a, ;, b, ;] from 1 it returns (1,2) and (3,4), and the trailing semicolon adds nothing. For
    // [kw, ;, a] it returns (1,1) and (2,3): the empty value stays, and callers reject it. For
    // [kw] alone it returns nothing.
    for (std::size_t i = from; i <= tokens.size(); ++i) {
        if (i == tokens.size() || tokens[i].kind == TokenKind::kSemicolon) {
            // An empty span is kept only when a semicolon closes it; an empty span at the very end
            // is the trailing-semicolon case and is dropped.
            if (i > start || i < tokens.size()) {
                out.emplace_back(start, i);
            }
            start = i + 1;
        }
    }
    return out;
}

// Each ";"-separated value must be exactly one string token, and at least one value must be given;
// both errors are reported at the keyword's line.
std::vector<std::u32string> string_list(const std::vector<Token> &tokens, const Lexer &lexer) {
    std::vector<std::u32string> out;
    for (auto [begin, end] : split_values(tokens, 1)) {
        if (begin == end || tokens[begin].kind != TokenKind::kString || end - begin != 1) {
            lexer.fail(tokens[0].line, tokens[0].text + " takes a list of \"strings\"");
        }
        out.push_back(decode_units(tokens[begin].units, lexer, tokens[begin].line));
    }
    if (out.empty()) {
        lexer.fail(tokens[0].line, tokens[0].text + " needs a value");
    }
    return out;
}

// Accepts exactly the keyword followed by one string token.
std::u32string one_string(const std::vector<Token> &tokens, const Lexer &lexer) {
    if (tokens.size() != 2 || tokens[1].kind != TokenKind::kString) {
        lexer.fail(tokens[0].line, tokens[0].text + " takes one \"string\"");
    }
    return decode_units(tokens[1].units, lexer, tokens[1].line);
}

// from_chars for int accepts a leading "-" but not "+", and the whole text must be consumed, so
// "12a" fails; a value outside int's range sets ec and fails too.
int parse_int(const Token &token, const Lexer &lexer) {
    int value = 0;
    const std::string &text = token.text;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (token.kind != TokenKind::kWord || text.empty() || ec != std::errc() ||
        ptr != text.data() + text.size()) {
        lexer.fail(token.line, "expected a number, not " + detail::describe(token));
    }
    return value;
}

// For example "grouping 3;2" yields {3,2}. Each value must be a single token, so "3 4;2" is
// rejected before any number is parsed.
std::vector<int> int_list(const std::vector<Token> &tokens, const Lexer &lexer) {
    std::vector<int> out;
    for (auto [begin, end] : split_values(tokens, 1)) {
        if (end - begin != 1) {
            lexer.fail(tokens[0].line, tokens[0].text + " takes numbers separated by \";\"");
        }
        out.push_back(parse_int(tokens[begin], lexer));
    }
    if (out.empty()) {
        lexer.fail(tokens[0].line, tokens[0].text + " needs a value");
    }
    return out;
}

int one_int(const std::vector<Token> &tokens, const Lexer &lexer) {
    if (tokens.size() != 2) {
        lexer.fail(tokens[0].line, tokens[0].text + " takes one number");
    }
    return parse_int(tokens[1], lexer);
}

// A single code point: <Uxxxx>, a one-character word or a one-character string.
char32_t code_point_of(const Token &token, const Lexer &lexer) {
    if (token.kind == TokenKind::kSymbol) {
        if (std::optional<char32_t> cp = code_point_of_symbol(token.text)) {
            return *cp;
        }
        lexer.fail(token.line, "<" + token.text + "> is not a <Uxxxx> symbol");
    }
    std::u32string text;
    if (token.kind == TokenKind::kWord) {
        text = decode_word(token.text);
    } else if (token.kind == TokenKind::kString) {
        text = decode_units(token.units, lexer, token.line);
    }
    if (text.size() != 1) {
        lexer.fail(token.line, "expected one character, not " + detail::describe(token));
    }
    return text[0];
}

// ---- LC_CTYPE ---------------------------------------------------------------

constexpr std::string_view kStandardClasses[] = {"upper", "lower",  "alpha", "digit",
                                                 "space", "cntrl",  "punct", "graph",
                                                 "print", "xdigit", "blank"};

// These class names act as LC_CTYPE keywords without first being declared by charclass.
bool is_standard_class(std::string_view name) {
    return std::find(std::begin(kStandardClasses), std::end(kStandardClasses), name) !=
           std::end(kStandardClasses);
}

// Items "a;b;<U0041>..<U005A>;<U0061>..(2)..<U007A>" from tokens[i] on; each
// range or character is handed to add(first, last, step).
void code_point_items(const std::vector<Token> &tokens, std::size_t i, const Lexer &lexer,
                      const std::function<void(char32_t, char32_t, char32_t)> &add) {
    // Checked access, so a list that stops in the middle of a range (for example, ending right
    // after "..") is reported as "list ends too early" at the last token's line rather than read
    // past the end.
    auto at = [&](std::size_t k) -> const Token & {
        if (k >= tokens.size()) {
            lexer.fail(tokens.back().line, "list ends too early");
        }
        return tokens[k];
    };
    // Trace for <U0061>..(2)..<U007A>: first = U+0061 and i moves to the "..". At the "(", n is
    // read from the next token, then ")" and a second ".." are checked, step becomes 2 and i skips
    // those four tokens. last = U+007A, and add(0x61, 0x7A, 2) is called.
    while (i < tokens.size()) {
        char32_t first = code_point_of(at(i), lexer);
        ++i;
        char32_t last = first;
        char32_t step = 1;
        if (i < tokens.size() && is_ellipsis(tokens[i])) {
            ++i;
            // Only the stepped form has a parenthesis after the first ellipsis; a plain a..b keeps
            // step 1.
            if (at(i).kind == TokenKind::kOpenParen) {
                int n = parse_int(at(i + 1), lexer);
                if (at(i + 2).kind != TokenKind::kCloseParen || !is_ellipsis(at(i + 3)) || n < 1) {
                    lexer.fail(at(i).line, "expected ..(n).. with n at least 1");
                }
                step = static_cast<char32_t>(n);
                i += 4;
            }
            last = code_point_of(at(i), lexer);
            ++i;
            // A range whose last code point is below its first is rejected, so add() always
            // receives first <= last.
            if (last < first) {
                lexer.fail(tokens[i - 1].line, "range runs backwards");
            }
        }
        add(first, last, step);
        // Items are separated by ";". A trailing semicolon is accepted because the loop then stops
        // at the end of the tokens.
        if (i < tokens.size()) {
            if (tokens[i].kind != TokenKind::kSemicolon) {
                lexer.fail(tokens[i].line, "expected \";\", not " + detail::describe(tokens[i]));
            }
            ++i;
        }
    }
}

// Pairs "(<U0061>,<U0041>);(...)" from tokens[i] on.
void code_point_pairs(const std::vector<Token> &tokens, std::size_t i, const Lexer &lexer,
                      std::map<char32_t, char32_t> &map) {
    // Each pair must be exactly five tokens, ( from , to ); the two code point tokens are checked
    // by code_point_of. Because the pair is stored with operator[], a later pair for the same
    // source replaces an earlier one.
    while (i < tokens.size()) {
        if (i + 5 > tokens.size() || tokens[i].kind != TokenKind::kOpenParen ||
            tokens[i + 2].kind != TokenKind::kComma ||
            tokens[i + 4].kind != TokenKind::kCloseParen) {
            lexer.fail(tokens[std::min(i, tokens.size() - 1)].line, "expected (<from>,<to>)");
        }
        map[code_point_of(tokens[i + 1], lexer)] = code_point_of(tokens[i + 3], lexer);
        i += 5;
        if (i < tokens.size()) {
            if (tokens[i].kind != TokenKind::kSemicolon) {
                lexer.fail(tokens[i].line, "expected \";\", not " + detail::describe(tokens[i]));
            }
            ++i;
        }
    }
}

}  // namespace

// ---- the reader -------------------------------------------------------------

struct LocaleSourceReader::Impl {
    std::filesystem::path dir;
    // Caches of copied categories, one map per category, keyed by the copied file's path; each
    // entry is shared by every later copy of that file's category.
    std::map<std::string, std::shared_ptr<const CtypeCategory>> ctype_cache;
    // The key also carries the defines in force joined with "|", because ifdef can make one file
    // give different collations under different defines.
    std::map<std::string, std::shared_ptr<const CollateCategory>> collate_cache;
    std::map<std::string, std::shared_ptr<const NumericCategory>> numeric_cache;
    std::map<std::string, std::shared_ptr<const MonetaryCategory>> monetary_cache;
    std::map<std::string, std::shared_ptr<const TimeCategory>> time_cache;
    std::map<std::string, std::shared_ptr<const MessagesCategory>> messages_cache;
    std::set<std::string> in_progress;  // "file|category" keys being read

    // Joins name to dir and requires a regular file there. The error_code overload means a
    // filesystem error is reported as a missing source instead of escaping as an exception.
    std::filesystem::path resolve(const std::string &name, const Lexer &lexer, int line) const;

    // Builds keys such as dir/x|LC_COLLATE|A|B from the file path, the category name and the
    // suffix; in_progress uses these to spot cycles.
    static std::string section_key(const std::filesystem::path &file,
                                   std::string_view category_name, const std::string &suffix) {
        return file.string() + "|" + std::string(category_name) + suffix;
    }

    // Reads the named file's section of category, handing each statement of
    // it to body (the body consumes lines up to and including END).
    void read_section(const std::string &name, std::string_view category_name,
                      const std::string &key_suffix, const Lexer &lexer, int line,
                      const std::function<void(Lexer &, int)> &body);

    // Returns the cached category when there is one. Otherwise it reads the named file's section
    // with parse, caches the result and returns it, so each file and category is parsed at most
    // once for each reader.
    template <class Model>
    std::shared_ptr<const Model> copied(std::map<std::string, std::shared_ptr<const Model>> &cache,
                                        const std::string &name, std::string_view category_name,
                                        const std::string &key_suffix, const Lexer &lexer, int line,
                                        const std::function<Model(Lexer &, int)> &parse);

    CtypeCategory parse_ctype(Lexer &lexer, int start_line);
    // The defines are taken by value and become the new builder's starting set, which lets a
    // copied section be read under the defines of the place that copied it.
    std::shared_ptr<const CollateCategory> parse_collate(Lexer &lexer, int start_line,
                                                         std::set<std::string> defines);
    // Reads an LC_COLLATE section into builder; returns its END line.
    int collate_body(Lexer &lexer, int start_line, CollateBuilder &builder);
    NumericCategory parse_numeric(Lexer &lexer, int start_line);
    MonetaryCategory parse_monetary(Lexer &lexer, int start_line);
    TimeCategory parse_time(Lexer &lexer, int start_line);
    MessagesCategory parse_messages(Lexer &lexer, int start_line);

    // Used both by copy at the head of LC_CTYPE and by translit include; both go through the same
    // cache.
    std::shared_ptr<const CtypeCategory> ctype_of(const std::string &name, const Lexer &lexer,
                                                  int line);
};

namespace {

// Marks a file's category as being read for as long as it lives.
class ReadingMark {
  public:
    // insert() reports false when the key is already present. The mark then does not own that
    // entry and leaves it for the outer reader to erase.
    ReadingMark(std::set<std::string> &set, std::string key) : set_(set), key_(std::move(key)) {
        inserted_ = set_.insert(key_).second;
    }
    // Erases only a key that this mark inserted itself, so a mark that found a cycle leaves the
    // outer entry in place.
    ~ReadingMark() {
        if (inserted_) {
            set_.erase(key_);
        }
    }
    ReadingMark(const ReadingMark &) = delete;
    ReadingMark &operator=(const ReadingMark &) = delete;

    // False when the category was being read already: a copy cycle.
    bool inserted() const { return inserted_; }

  private:
    std::set<std::string> &set_;
    std::string key_;
    bool inserted_ = false;
};

// Reads statements of the section named category_name until its END line.
// statement() receives each other line; returns the END line.
int read_statements(Lexer &lexer, std::string_view category_name, int start_line,
                    std::vector<Token> &tokens,
                    const std::function<void(const std::vector<Token> &)> &statement) {
    // An END line must name this section's own category. escape_char and comment_char lines are
    // skipped and never reach statement.
    while (lexer.next_line(tokens)) {
        if (is_word(tokens[0], "END")) {
            if (tokens.size() != 2 || !is_word(tokens[1], category_name)) {
                lexer.fail(tokens[0].line, "expected END " + std::string(category_name));
            }
            return tokens[0].line;
        }
        if (is_word(tokens[0], "escape_char") || is_word(tokens[0], "comment_char")) {
            continue;
        }
        statement(tokens);
    }
    // Reached only when the input runs out before the END line.
    lexer.fail(start_line, std::string(category_name) + " has no END line");
}

// Accepts copy "name" or include "name"; include alone may add ;"repertoire". The name must be
// made of literal characters, with no <symbol> units, and it may not be empty, ".", ".." or
// contain "/". As a result, dir / name always names an entry directly inside dir.
std::string copy_name(const std::vector<Token> &tokens, const Lexer &lexer) {
    bool ok = tokens.size() == 2 && tokens[1].kind == TokenKind::kString;
    // include "name";"repertoire": the second string is a repertoire map name,
    // which this reader has no use for.
    if (tokens.size() == 4 && is_word(tokens[0], "include") &&
        tokens[1].kind == TokenKind::kString && tokens[2].kind == TokenKind::kSemicolon &&
        tokens[3].kind == TokenKind::kString) {
        ok = true;
    }
    if (!ok) {
        lexer.fail(tokens[0].line, tokens[0].text + " takes a \"name\"");
    }
    std::string name;
    for (const StringUnit &unit : tokens[1].units) {
        if (!unit.symbol.empty()) {
            lexer.fail(tokens[0].line, "bad file name in " + tokens[0].text);
        }
        // Each code point is encoded to UTF-8 on its own and appended.
        name += to_utf8(std::u32string(1, unit.code_point));
    }
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        lexer.fail(tokens[0].line, "bad file name \"" + name + "\" in " + tokens[0].text);
    }
    return name;
}

}  // namespace

std::filesystem::path LocaleSourceReader::Impl::resolve(const std::string &name, const Lexer &lexer,
                                                        int line) const {
    std::filesystem::path file = dir / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        lexer.fail(line, "no locale source \"" + name + "\" in " + dir.string());
    }
    return file;
}

// Resolves the file and marks its section as being read. It then scans the file's top-level
// categories: other sections are read to their END and dropped, and the first matching section is
// passed to body. A second section of the same category later in the file is never read.
void LocaleSourceReader::Impl::read_section(const std::string &name, std::string_view category_name,
                                            const std::string &key_suffix, const Lexer &lexer,
                                            int line,
                                            const std::function<void(Lexer &, int)> &body) {
    std::filesystem::path file = resolve(name, lexer, line);
    // The mark stays alive while body runs, so any nested copy that leads back to this section
    // finds the key and is reported as a cycle.
    ReadingMark mark(in_progress, section_key(file, category_name, key_suffix));
    if (!mark.inserted()) {
        lexer.fail(line, "copy cycle: " + name + " " + std::string(category_name) +
                             " is already being read");
    }

    std::string text = read_source_file(file);
    Lexer inner(text, file.string());
    std::vector<Token> tokens;
    while (inner.next_line(tokens)) {
        if (is_word(tokens[0], "escape_char") || is_word(tokens[0], "comment_char")) {
            continue;
        }
        // In the copied file, every top-level line other than escape_char and comment_char must be
        // a bare, known category name.
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::kWord ||
            !category_of(tokens[0].text)) {
            inner.fail(tokens[0].line, "expected a category, not " + detail::describe(tokens[0]));
        }
        std::string found = tokens[0].text;
        int start = tokens[0].line;
        if (found == category_name) {
            body(inner, start);
            return;
        }
        read_statements(inner, found, start, tokens, [](const std::vector<Token> &) {});
    }
    // Reached when the file ends without a section of the requested category.
    lexer.fail(line, name + " has no " + std::string(category_name));
}

template <class Model>
std::shared_ptr<const Model> LocaleSourceReader::Impl::copied(
    std::map<std::string, std::shared_ptr<const Model>> &cache, const std::string &name,
    std::string_view category_name, const std::string &key_suffix, const Lexer &lexer, int line,
    const std::function<Model(Lexer &, int)> &parse) {
    // The key leaves out the category name because each category has its own cache map. dir / name
    // is the same path that resolve() will check.
    std::string key = (dir / name).string() + key_suffix;
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<const Model> model;
    // On a cache miss, the section is parsed from a fresh lexer over the copied file; model is set
    // only inside body.
    read_section(name, category_name, key_suffix, lexer, line, [&](Lexer &inner, int start) {
        model = std::make_shared<const Model>(parse(inner, start));
    });
    cache.emplace(key, model);
    return model;
}

std::shared_ptr<const CtypeCategory> LocaleSourceReader::Impl::ctype_of(const std::string &name,
                                                                        const Lexer &lexer,
                                                                        int line) {
    // The suffix is empty: only LC_COLLATE depends on defines, so a CTYPE cache key is just the
    // file path.
    return copied<CtypeCategory>(
        ctype_cache, name, "LC_CTYPE", "", lexer, line,
        [this](Lexer &inner, int start) { return parse_ctype(inner, start); });
}

// One pass over the section. first tells whether copy is still allowed, in_translit switches
// between transliteration rules and ordinary keywords, and includes are kept with their lines so
// they can be merged after END. Once the section is done, every class set is normalized.
CtypeCategory LocaleSourceReader::Impl::parse_ctype(Lexer &lexer, int start_line) {
    CtypeCategory model;
    bool first = true;
    bool in_translit = false;
    std::vector<std::pair<std::string, int>> includes;
    std::vector<Token> tokens;
    int end_line = read_statements(lexer, "LC_CTYPE", start_line, tokens, [&](const auto &t) {
        const Token &head = t[0];
        // first is cleared on every statement, the copy included, so a second copy is rejected as
        // well.
        bool was_first = first;
        first = false;
        if (is_word(head, "copy")) {
            if (!was_first) {
                lexer.fail(head.line, "copy must be the first statement of LC_CTYPE");
            }
            // The copy replaces the whole model with a value copy of the cached category; the
            // statements that follow extend that copy and leave the cache untouched.
            model = *ctype_of(copy_name(t, lexer), lexer, head.line);
            return;
        }
        if (in_translit) {
            if (is_word(head, "translit_end")) {
                in_translit = false;
            } else if (is_word(head, "include")) {
                std::string name = copy_name(t, lexer);
                model.translit_includes.push_back(name);
                includes.emplace_back(name, head.line);
            } else if (is_word(head, "default_missing")) {
                model.default_missing.clear();
                for (auto [begin, end] : split_values(t, 1)) {
                    model.default_missing.push_back(text_of(t, begin, end, lexer));
                }
            } else if (is_word(head, "translit_ignore")) {
                // Characters to drop when nothing else fits; not needed here.
            } else {
                // source replacement;replacement;...
                if (head.kind != TokenKind::kSymbol && head.kind != TokenKind::kString &&
                    head.kind != TokenKind::kWord) {
                    lexer.fail(head.line, "bad transliteration source " + detail::describe(head));
                }
                // The source is only the first token. For example, <U00C4>
                // "<U0041><U0308>";<U0041> maps the text of <U00C4> to two alternative
                // replacements, tried in the order given.
                std::u32string from = text_of(t, 0, 1, lexer);
                std::vector<std::u32string> to;
                for (auto [begin, end] : split_values(t, 1)) {
                    to.push_back(text_of(t, begin, end, lexer));
                }
                if (to.empty()) {
                    lexer.fail(head.line, "transliteration without a replacement");
                }
                // A repeated source keeps its last rule. Included tables are merged later with
                // try_emplace, so the category's own rules take priority over them.
                model.translit[from] = std::move(to);
            }
            return;
        }
        if (head.kind != TokenKind::kWord) {
            lexer.fail(head.line, "expected an LC_CTYPE keyword, not " + detail::describe(head));
        }
        const std::string &word = head.text;
        if (word == "translit_start") {
            in_translit = true;
        } else if (word == "class") {
            // The form is class "name" followed by a list; the semicolon after the name is
            // optional.
            if (t.size() < 2 || t[1].kind != TokenKind::kString) {
                lexer.fail(head.line, "class takes a \"name\" and a list");
            }
            std::string name = to_utf8(decode_units(t[1].units, lexer, head.line));
            std::size_t from = 2;
            if (from < t.size() && t[from].kind == TokenKind::kSemicolon) {
                ++from;
            }
            // operator[] creates the class when it is new, so repeated class statements for one
            // name add to the same set.
            CodePointSet &set = model.classes[name];
            code_point_items(t, from, lexer, [&](char32_t a, char32_t b, char32_t step) {
                if (step == 1) {
                    set.add(a, b);
                } else {
                    // A stepped range adds each code point a, a+step, ... up to b; for example
                    // 0x61..(2)..0x65 adds 0x61, 0x63 and 0x65.
                    for (char32_t c = a; c <= b; c += step) set.add(c, c);
                }
            });
        } else if (is_standard_class(word) || model.classes.contains(word)) {
            CodePointSet &set = model.classes[word];
            code_point_items(t, 1, lexer, [&](char32_t a, char32_t b, char32_t step) {
                if (step == 1) {
                    set.add(a, b);
                } else {
                    for (char32_t c = a; c <= b; c += step) set.add(c, c);
                }
            });
        } else if (word == "charclass" || word == "charconv") {
            // Declares names only: operator[] creates an empty entry, and that entry lets a later
            // statement headed by the name reach the class or map branches.
            for (auto [begin, end] : split_values(t, 1)) {
                if (end - begin != 1 || t[begin].kind != TokenKind::kWord) {
                    lexer.fail(head.line, word + " takes names separated by \";\"");
                }
                if (word == "charclass") {
                    model.classes[t[begin].text];
                } else {
                    model.maps[t[begin].text];
                }
            }
        } else if (word == "toupper" || word == "tolower") {
            // Pairs go into the chosen case map; a later pair with the same source code point
            // replaces the earlier one.
            code_point_pairs(t, 1, lexer, word == "toupper" ? model.toupper : model.tolower);
        } else if (word == "map") {
            // The map name may be a word or a string, and an optional ";" may follow it before the
            // pairs.
            if (t.size() < 2 ||
                (t[1].kind != TokenKind::kString && t[1].kind != TokenKind::kWord)) {
                lexer.fail(head.line, "map takes a name and a list of pairs");
            }
            std::string name = t[1].kind == TokenKind::kWord
                                   ? t[1].text
                                   : to_utf8(decode_units(t[1].units, lexer, head.line));
            std::size_t from = 2;
            if (from < t.size() && t[from].kind == TokenKind::kSemicolon) {
                ++from;
            }
            code_point_pairs(t, from, lexer, model.maps[name]);
        } else if (model.maps.contains(word)) {
            code_point_pairs(t, 1, lexer, model.maps[word]);
        } else if (word == "outdigit") {
            // outdigit replaces any earlier list; ranges are expanded into every code point they
            // cover, step by step, in order.
            model.outdigits.clear();
            code_point_items(t, 1, lexer, [&](char32_t a, char32_t b, char32_t step) {
                for (char32_t c = a; c <= b; c += step) model.outdigits.push_back(c);
            });
        } else if (word == "default_missing") {
            model.default_missing.clear();
            for (auto [begin, end] : split_values(t, 1)) {
                model.default_missing.push_back(text_of(t, begin, end, lexer));
            }
        } else if (word == "translit_end" || word == "include") {
            lexer.fail(head.line, word + " outside translit_start");
        } else {
            lexer.fail(head.line, "unknown LC_CTYPE keyword \"" + word + "\"");
        }
    });
    // The section reached END with a translit_start still open.
    if (in_translit) {
        lexer.fail(end_line, "translit_start without translit_end");
    }
    // Included tables fill in what the category's own entries leave open.
    for (const auto &[name, line] : includes) {
        // Each include is resolved through ctype_of, which is cached and can recurse into further
        // files. try_emplace keeps entries already present, so if two includes define the same
        // source, the first include wins.
        std::shared_ptr<const CtypeCategory> included = ctype_of(name, lexer, line);
        for (const auto &[from, to] : included->translit) {
            model.translit.try_emplace(from, to);
        }
    }
    // Classes that were copied and then extended may be unsorted or overlapping, so every set is
    // normalized once the section is complete.
    for (auto &[name, set] : model.classes) {
        set.normalize();
    }
    return model;
}

// Records this file as a source first, so that a later copy or include of the same file into this
// builder is skipped. Statements other than copy and include go to the builder; so does a copy or
// include met while the builder is skipping an ifdef branch.
int LocaleSourceReader::Impl::collate_body(Lexer &lexer, int start_line, CollateBuilder &builder) {
    builder.add_source(lexer.file());
    std::vector<Token> tokens;
    return read_statements(lexer, "LC_COLLATE", start_line, tokens, [&](const auto &t) {
        const Token &head = t[0];
        if (!(is_word(head, "copy") || is_word(head, "include")) || builder.skipping()) {
            builder.statement(t, lexer);
            return;
        }
        std::string name = copy_name(t, lexer);
        std::filesystem::path file = resolve(name, lexer, head.line);
        // std::set keeps the defines sorted, so {"B","A"} and {"A","B"} both give the suffix
        // "|A|B" and share one cache entry.
        std::set<std::string> defines = builder.defines();
        std::string suffix;
        for (const std::string &d : defines) {
            suffix += "|" + d;
        }
        // The cycle check comes before has_source, so returning to a section that is still being
        // read is an error rather than a silent skip.
        if (in_progress.contains(section_key(file, "LC_COLLATE", suffix))) {
            lexer.fail(head.line, "copy cycle: " + name + " LC_COLLATE is already being read");
        }
        // The file's section is already in this category; reading it again would only define the
        // same entries a second time.
        if (builder.has_source(file.string())) {
            return;
        }
        // Once the builder holds anything beyond defines, nothing can be adopted. The named
        // section is read statement by statement into this same builder under the current defines,
        // with no caching, because the result depends on what came before.
        if (!builder.empty()) {
            read_section(name, "LC_COLLATE", suffix, lexer, head.line,
                         [&](Lexer &inner, int start) { collate_body(inner, start, builder); });
            return;
        }
        // While the builder is still empty, the copied collation is parsed once for each file and
        // set of defines by its own builder and then adopted; statements after the copy extend it.
        std::string key = file.string() + suffix;
        auto it = collate_cache.find(key);
        if (it == collate_cache.end()) {
            std::shared_ptr<const CollateCategory> parsed;
            read_section(
                name, "LC_COLLATE", suffix, lexer, head.line,
                [&](Lexer &inner, int start) { parsed = parse_collate(inner, start, defines); });
            it = collate_cache.emplace(key, std::move(parsed)).first;
        }
        builder.adopt(it->second);
    });
}

// Reads the section into a fresh builder that starts with the given defines; finish() then checks
// for constructs left open and returns the category.
std::shared_ptr<const CollateCategory> LocaleSourceReader::Impl::parse_collate(
    Lexer &lexer, int start_line, std::set<std::string> defines) {
    CollateBuilder builder(std::move(defines));
    int end_line = collate_body(lexer, start_line, builder);
    return builder.finish(lexer, end_line);
}

namespace {

// Handles copy for the categories that accept it as their first statement
// only. Returns true when the statement was a copy.
template <class Model, class Load>
bool handle_copy(const std::vector<Token> &t, bool &first, Model &model, const Lexer &lexer,
                 std::string_view category_name, Load load) {
    // first is cleared on every statement, so a copy is accepted only as the section's very first
    // statement, and returns false for any other keyword.
    bool was_first = first;
    first = false;
    if (!is_word(t[0], "copy")) {
        return false;
    }
    if (!was_first) {
        lexer.fail(t[0].line, "copy must be the first statement of " + std::string(category_name));
    }
    // The dereference assigns a copy of the cached category to model, so statements that follow
    // change the copy and leave the cache as it is.
    model = *load(copy_name(t, lexer), t[0].line);
    return true;
}

}  // namespace

NumericCategory LocaleSourceReader::Impl::parse_numeric(Lexer &lexer, int start_line) {
    NumericCategory model;
    bool first = true;
    std::vector<Token> tokens;
    read_statements(lexer, "LC_NUMERIC", start_line, tokens, [&](const auto &t) {
        // A copied LC_NUMERIC section is parsed by this same function over the copied file's
        // lexer, and its result is cached.
        auto load = [&](const std::string &name, int line) {
            return copied<NumericCategory>(
                numeric_cache, name, "LC_NUMERIC", "", lexer, line,
                [this](Lexer &inner, int start) { return parse_numeric(inner, start); });
        };
        if (handle_copy(t, first, model, lexer, "LC_NUMERIC", load)) {
            return;
        }
        if (is_word(t[0], "decimal_point")) {
            model.decimal_point = one_string(t, lexer);
        } else if (is_word(t[0], "thousands_sep")) {
            model.thousands_sep = one_string(t, lexer);
        } else if (is_word(t[0], "grouping")) {
            model.grouping = int_list(t, lexer);
        } else {
            lexer.fail(t[0].line, "unknown LC_NUMERIC keyword " + detail::describe(t[0]));
        }
    });
    return model;
}

MonetaryCategory LocaleSourceReader::Impl::parse_monetary(Lexer &lexer, int start_line) {
    MonetaryCategory model;
    // Tables of keywords and member pointers: each row ties one keyword to one field, and
    // model.*f.field assigns to it.
    struct StringField {
        std::string_view name;
        std::u32string MonetaryCategory::*field;
    };
    static constexpr StringField kStrings[] = {
        {"int_curr_symbol", &MonetaryCategory::int_curr_symbol},
        {"currency_symbol", &MonetaryCategory::currency_symbol},
        {"mon_decimal_point", &MonetaryCategory::mon_decimal_point},
        {"mon_thousands_sep", &MonetaryCategory::mon_thousands_sep},
        {"positive_sign", &MonetaryCategory::positive_sign},
        {"negative_sign", &MonetaryCategory::negative_sign},
    };
    struct IntField {
        std::string_view name;
        int MonetaryCategory::*field;
    };
    static constexpr IntField kInts[] = {
        {"int_frac_digits", &MonetaryCategory::int_frac_digits},
        {"frac_digits", &MonetaryCategory::frac_digits},
        {"p_cs_precedes", &MonetaryCategory::p_cs_precedes},
        {"p_sep_by_space", &MonetaryCategory::p_sep_by_space},
        {"n_cs_precedes", &MonetaryCategory::n_cs_precedes},
        {"n_sep_by_space", &MonetaryCategory::n_sep_by_space},
        {"p_sign_posn", &MonetaryCategory::p_sign_posn},
        {"n_sign_posn", &MonetaryCategory::n_sign_posn},
        {"int_p_cs_precedes", &MonetaryCategory::int_p_cs_precedes},
        {"int_p_sep_by_space", &MonetaryCategory::int_p_sep_by_space},
        {"int_n_cs_precedes", &MonetaryCategory::int_n_cs_precedes},
        {"int_n_sep_by_space", &MonetaryCategory::int_n_sep_by_space},
        {"int_p_sign_posn", &MonetaryCategory::int_p_sign_posn},
        {"int_n_sign_posn", &MonetaryCategory::int_n_sign_posn},
    };
    bool first = true;
    std::vector<Token> tokens;
    read_statements(lexer, "LC_MONETARY", start_line, tokens, [&](const auto &t) {
        auto load = [&](const std::string &name, int line) {
            return copied<MonetaryCategory>(
                monetary_cache, name, "LC_MONETARY", "", lexer, line,
                [this](Lexer &inner, int start) { return parse_monetary(inner, start); });
        };
        if (handle_copy(t, first, model, lexer, "LC_MONETARY", load)) {
            return;
        }
        // String keywords are tried first, then int keywords, then mon_grouping. A head that is
        // not a word, or a word that matches none of them, falls through to the unknown-keyword
        // error.
        if (t[0].kind == TokenKind::kWord) {
            for (const StringField &f : kStrings) {
                if (f.name == t[0].text) {
                    model.*f.field = one_string(t, lexer);
                    return;
                }
            }
            for (const IntField &f : kInts) {
                if (f.name == t[0].text) {
                    model.*f.field = one_int(t, lexer);
                    return;
                }
            }
            if (t[0].text == "mon_grouping") {
                model.mon_grouping = int_list(t, lexer);
                return;
            }
        }
        lexer.fail(t[0].line, "unknown LC_MONETARY keyword " + detail::describe(t[0]));
    });
    return model;
}

TimeCategory LocaleSourceReader::Impl::parse_time(Lexer &lexer, int start_line) {
    TimeCategory model;
    struct ListField {
        std::string_view name;
        std::vector<std::u32string> TimeCategory::*field;
        std::size_t count;  // required number of strings; 0: any
    };
    // Lists with a fixed size are checked against count; era and alt_digits may have any number of
    // strings.
    static constexpr ListField kLists[] = {
        {"abday", &TimeCategory::abday, 7},
        {"day", &TimeCategory::day, 7},
        {"abmon", &TimeCategory::abmon, 12},
        {"mon", &TimeCategory::mon, 12},
        {"ab_alt_mon", &TimeCategory::ab_alt_mon, 12},
        {"alt_mon", &TimeCategory::alt_mon, 12},
        {"am_pm", &TimeCategory::am_pm, 2},
        {"era", &TimeCategory::era, 0},
        {"alt_digits", &TimeCategory::alt_digits, 0},
    };
    struct StringField {
        std::string_view name;
        std::u32string TimeCategory::*field;
    };
    static constexpr StringField kStrings[] = {
        {"d_t_fmt", &TimeCategory::d_t_fmt},     {"d_fmt", &TimeCategory::d_fmt},
        {"t_fmt", &TimeCategory::t_fmt},         {"t_fmt_ampm", &TimeCategory::t_fmt_ampm},
        {"date_fmt", &TimeCategory::date_fmt},   {"era_d_fmt", &TimeCategory::era_d_fmt},
        {"era_t_fmt", &TimeCategory::era_t_fmt}, {"era_d_t_fmt", &TimeCategory::era_d_t_fmt},
    };
    struct IntField {
        std::string_view name;
        int TimeCategory::*field;
    };
    static constexpr IntField kInts[] = {
        {"first_weekday", &TimeCategory::first_weekday},
        {"first_workday", &TimeCategory::first_workday},
        {"cal_direction", &TimeCategory::cal_direction},
    };
    bool first = true;
    // The line of the last era statement. A nonzero value also means this section set era itself,
    // so eras is rebuilt only in that case; a copied category keeps the eras it already holds.
    int era_line = 0;
    std::vector<Token> tokens;
    read_statements(lexer, "LC_TIME", start_line, tokens, [&](const auto &t) {
        auto load = [&](const std::string &name, int line) {
            return copied<TimeCategory>(
                time_cache, name, "LC_TIME", "", lexer, line,
                [this](Lexer &inner, int start) { return parse_time(inner, start); });
        };
        if (handle_copy(t, first, model, lexer, "LC_TIME", load)) {
            return;
        }
        if (t[0].kind == TokenKind::kWord) {
            const std::string &word = t[0].text;
            for (const ListField &f : kLists) {
                if (f.name == word) {
                    std::vector<std::u32string> list = string_list(t, lexer);
                    // For example abday with six strings fails with "abday needs 7 strings, not
                    // 6".
                    if (f.count != 0 && list.size() != f.count) {
                        lexer.fail(t[0].line, word + " needs " + std::to_string(f.count) +
                                                  " strings, not " + std::to_string(list.size()));
                    }
                    model.*f.field = std::move(list);
                    if (word == "era") {
                        era_line = t[0].line;
                    }
                    return;
                }
            }
            for (const StringField &f : kStrings) {
                if (f.name == word) {
                    model.*f.field = one_string(t, lexer);
                    return;
                }
            }
            for (const IntField &f : kInts) {
                if (f.name == word) {
                    model.*f.field = one_int(t, lexer);
                    return;
                }
            }
            if (word == "week") {
                // int_list always returns at least one value, so week[0] exists. Values not given
                // keep what the model already held, for example from a copy.
                std::vector<int> week = int_list(t, lexer);
                if (week.size() > 3) {
                    lexer.fail(t[0].line, "week takes at most three numbers");
                }
                model.week_ndays = week[0];
                if (week.size() > 1) model.week_1stday = week[1];
                if (week.size() > 2) model.week_1stweek = week[2];
                return;
            }
        }
        lexer.fail(t[0].line, "unknown LC_TIME keyword " + detail::describe(t[0]));
    });
    // Eras are parsed after END, so the reported line is that of the era statement, since the
    // strings do not carry their own lines.
    if (era_line != 0) {
        model.eras.clear();
        for (const std::u32string &text : model.era) {
            std::optional<Era> era = parse_era(text);
            if (!era) {
                lexer.fail(era_line, "malformed era \"" + to_utf8(text) + "\"");
            }
            model.eras.push_back(std::move(*era));
        }
    }
    return model;
}

MessagesCategory LocaleSourceReader::Impl::parse_messages(Lexer &lexer, int start_line) {
    MessagesCategory model;
    bool first = true;
    std::vector<Token> tokens;
    read_statements(lexer, "LC_MESSAGES", start_line, tokens, [&](const auto &t) {
        auto load = [&](const std::string &name, int line) {
            return copied<MessagesCategory>(
                messages_cache, name, "LC_MESSAGES", "", lexer, line,
                [this](Lexer &inner, int start) { return parse_messages(inner, start); });
        };
        if (handle_copy(t, first, model, lexer, "LC_MESSAGES", load)) {
            return;
        }
        if (is_word(t[0], "yesexpr")) {
            model.yesexpr = one_string(t, lexer);
        } else if (is_word(t[0], "noexpr")) {
            model.noexpr = one_string(t, lexer);
        } else if (is_word(t[0], "yesstr")) {
            model.yesstr = one_string(t, lexer);
        } else if (is_word(t[0], "nostr")) {
            model.nostr = one_string(t, lexer);
        } else {
            lexer.fail(t[0].line, "unknown LC_MESSAGES keyword " + detail::describe(t[0]));
        }
    });
    return model;
}

// ---- eras -------------------------------------------------------------------

namespace {

// Only ASCII digits pass. from_chars parses into a signed int, so "-100" is accepted, while empty
// text or trailing characters are rejected.
bool parse_number(std::u32string_view text, int &value) {
    std::string ascii;
    for (char32_t c : text) {
        if (c > 0x7F) {
            return false;
        }
        ascii += static_cast<char>(c);
    }
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return !ascii.empty() && ec == std::errc() && ptr == ascii.data() + ascii.size();
}

// "yyyy/mm/dd", the year possibly negative.
bool parse_date(std::u32string_view text, int &year, int &month, int &day) {
    // The search starts at index 1 so that the year keeps at least one character before the first
    // "/". For example "-0100/01/05" gives year -100, month 1, day 5. The checks are month 1 to 12
    // and day 1 to 31.
    std::size_t first = text.find(U'/', 1);
    if (first == std::u32string_view::npos) {
        return false;
    }
    std::size_t second = text.find(U'/', first + 1);
    if (second == std::u32string_view::npos) {
        return false;
    }
    return parse_number(text.substr(0, first), year) &&
           parse_number(text.substr(first + 1, second - first - 1), month) &&
           parse_number(text.substr(second + 1), day) && month >= 1 && month <= 12 && day >= 1 &&
           day <= 31;
}

}  // namespace

// Splits direction:offset:start:end:name:format. Each of the first five fields must end with a
// colon, so text with fewer than five colons yields nullopt.
std::optional<Era> parse_era(std::u32string_view text) {
    std::u32string_view fields[5];
    for (std::u32string_view &field : fields) {
        std::size_t colon = text.find(U':');
        if (colon == std::u32string_view::npos) {
            return std::nullopt;
        }
        field = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    Era era;
    // Only "+" or "-" is accepted as the direction; each maps to +1 or -1.
    if (fields[0] == U"+") {
        era.direction = 1;
    } else if (fields[0] == U"-") {
        era.direction = -1;
    } else {
        return std::nullopt;
    }
    if (!parse_number(fields[1], era.offset) ||
        !parse_date(fields[2], era.start_year, era.start_month, era.start_day)) {
        return std::nullopt;
    }
    // "+*" and "-*" mark an era with no end date, open toward later or earlier times; the end date
    // fields are then left unset by the parse.
    if (fields[3] == U"+*") {
        era.open_end = 1;
    } else if (fields[3] == U"-*") {
        era.open_end = -1;
    } else if (!parse_date(fields[3], era.end_year, era.end_month, era.end_day)) {
        return std::nullopt;
    }
    era.name = fields[4];
    // Everything after the fifth colon, so a format may itself contain colons.
    era.format = text;  // the rest: a format may hold ":"
    return era;
}

// Turns an era into one that counts forward from its earliest point. Years become astronomical (-1
// becomes 0, -100 becomes -99). The direction is multiplied by the sense of time from start to
// end. An era that counts down has its start and end swapped, and its offset recomputed for the
// new start.
Era era_in_time_order(const Era &source) {
    auto astronomical = [](int year) { return year < 0 ? year + 1 : year; };
    Era era = source;
    era.start_year = astronomical(source.start_year);
    if (source.open_end == 0) {
        era.end_year = astronomical(source.end_year);
    }
    const auto start = std::tie(era.start_year, era.start_month, era.start_day);
    const auto end = std::tie(era.end_year, era.end_month, era.end_day);
    // The sense of time from the start to the end.
    const int time = source.open_end != 0 ? source.open_end : (end < start ? -1 : 1);
    era.direction = source.direction * time;
    if (source.direction > 0) {
        return era;
    }
    // Years fall along the era: it starts, in its counting sense, at the far end.
    int year = era.end_year, month = era.end_month, day = era.end_day;
    // An open end has no date, so its far point is taken as 9999/12/31 toward the future or
    // 0/01/01 toward the past.
    if (source.open_end != 0) {
        year = time > 0 ? 9999 : 0;
        month = time > 0 ? 12 : 1;
        day = time > 0 ? 31 : 1;
    }
    // Computed in long long so that years as large as 9999 times the sense cannot overflow int;
    // the result is then clamped back into int's range.
    const long long offset = source.offset - (static_cast<long long>(year) - era.start_year) * time;
    era.offset = static_cast<int>(std::clamp<long long>(offset, INT_MIN, INT_MAX));
    era.open_end = 0;
    era.end_year = era.start_year;
    era.end_month = era.start_month;
    era.end_day = era.start_day;
    era.start_year = year;
    era.start_month = month;
    era.start_day = day;
    return era;
}

// ---- top level --------------------------------------------------------------

LocaleSourceReader::LocaleSourceReader(std::filesystem::path dir)
    : impl_(std::make_unique<Impl>()) {
    impl_->dir = std::move(dir);
}

LocaleSourceReader::~LocaleSourceReader() = default;

const std::filesystem::path &LocaleSourceReader::dir() const noexcept {
    return impl_->dir;
}

// The file is dir / name, and the returned source is labelled with name as given rather than with
// the file name that read_file sets.
LocaleSource LocaleSourceReader::read(std::string_view name) {
    std::filesystem::path file = impl_->dir / std::string(name);
    LocaleSource source = read_file(file);
    source.name = name;
    return source;
}

// Each top-level line must be a bare category name. Each known category may appear once; skipped
// categories are read up to END and dropped, and they may repeat.
LocaleSource LocaleSourceReader::read_file(const std::filesystem::path &file) {
    LocaleSource out;
    // Defaults to the file name; read() replaces it with the name it was called with.
    out.name = file.filename().string();
    out.file = file;
    std::string text = read_source_file(file);
    Lexer lexer(text, file.string());
    // The file's own categories count as being read, so that a copy of this
    // file from inside it is a cycle.
    std::vector<Token> tokens;
    while (lexer.next_line(tokens)) {
        if (is_word(tokens[0], "escape_char") || is_word(tokens[0], "comment_char")) {
            continue;
        }
        std::optional<Category> category;
        if (tokens.size() == 1 && tokens[0].kind == TokenKind::kWord) {
            category = category_of(tokens[0].text);
        }
        if (!category) {
            lexer.fail(tokens[0].line, "expected a category, not " + detail::describe(tokens[0]));
        }
        std::string name = tokens[0].text;
        int start = tokens[0].line;
        // The category counts as being read, so that a copy that leads back
        // to it is a cycle.
        ReadingMark mark(impl_->in_progress, Impl::section_key(file, name, ""));
        // slot is the category's result field; a value already present means the category appeared
        // earlier in this file.
        auto once = [&](const auto &slot) {
            if (slot) {
                lexer.fail(start, name + " given twice");
            }
        };
        switch (*category) {
            case Category::kCtype:
                once(out.ctype);
                out.ctype = impl_->parse_ctype(lexer, start);
                break;
            case Category::kCollate:
                once(out.collate);
                // Top-level reading starts with no defines; define statements inside the section
                // add them through the builder.
                out.collate = impl_->parse_collate(lexer, start, {});
                break;
            case Category::kNumeric:
                once(out.numeric);
                out.numeric = impl_->parse_numeric(lexer, start);
                break;
            case Category::kMonetary:
                once(out.monetary);
                out.monetary = impl_->parse_monetary(lexer, start);
                break;
            case Category::kTime:
                once(out.time);
                out.time = impl_->parse_time(lexer, start);
                break;
            case Category::kMessages:
                once(out.messages);
                out.messages = impl_->parse_messages(lexer, start);
                break;
            case Category::kSkipped:
                // The statements are read and dropped, and only the END line is checked.
                read_statements(lexer, name, start, tokens, [](const std::vector<Token> &) {});
                break;
        }
    }
    return out;
}

}  // namespace tarnwick::locsrc
