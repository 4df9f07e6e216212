// Charmap reader. The file is read line by line; a CHARMAP line is split into
// its symbol (or symbol range) and its byte sequence, the rest of the line
// being the character's name, which is ignored.
//
// WIDTH ranges "<a>...<b>" follow the convention of the platform's tools: the
// range runs over the byte sequences of the code set from the bytes of <a> to
// the bytes of <b> (both of one length), so that for example "<U3000>...
// <U7199>" in EUC-JP covers every two-byte character and not the code points
// between U+3000 and U+7199. When the two ends are not both in the code set
// or differ in length, the range is taken over code points instead (the same
// thing for UTF-8). A range whose end bytes come before its start bytes covers
// nothing, as for the platform's tools, and is noted.
#include "charmap.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

#include "source_error.h"
#include "text_util.h"

namespace tarnwick::locsrc {

namespace {

// Newline is not listed because parse cuts the text at each '\n' before trimming. '\r' is listed,
// so a CRLF line end is trimmed away with the other blanks.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the next blank-separated field of rest.
std::string_view next_field(std::string_view &rest) {
    // Leading blanks are skipped first, so the field never starts with a blank. On a blank or
    // empty rest the result is empty and rest ends up empty. Rest keeps the blank that ended the
    // field, and the next call trims it.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) {
        ++end;
    }
    std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

// One <name> or <name>..<name> / <name>...<name> field.
struct SymbolField {
    std::string first;
    std::string last;  // empty unless a range
};

// Paints widths onto disjoint code point intervals; a later paint overrides
// what it covers. Keys are interval starts.
class WidthPainter {
  public:
    // Keeps intervals_ disjoint and sorted by start. Example: with [10,20] at width 1, paint(15,
    // 17, 2) cuts it to [10,14], re-adds its end as [18,20] at width 1, and stores [15,17] at
    // width 2.
    void paint(char32_t first, char32_t last, int width) {
        // Split an interval that starts before first and reaches into it.
        auto it = intervals_.upper_bound(first);
        if (it != intervals_.begin()) {
            auto prev = std::prev(it);
            // Because the intervals are disjoint, only this one interval, starting before first,
            // can overlap it. It keeps its part before first, and its part past last comes back as
            // a new interval.
            if (prev->second.last >= first) {
                Interval tail = prev->second;
                prev->second.last = first - 1;
                if (tail.last > last) {
                    intervals_[last + 1] = Interval{tail.last, tail.width};
                }
                // An interval starting exactly at first was cut above to an empty [first, first -
                // 1], so it is removed rather than kept.
                if (prev->first == first) {
                    intervals_.erase(prev);
                }
            }
        }
        // Drop or cut the intervals that start inside [first, last].
        it = intervals_.lower_bound(first);
        while (it != intervals_.end() && it->first <= last) {
            Interval covered = it->second;
            it = intervals_.erase(it);
            // An interval reaching beyond last keeps its part from last + 1 on. Since intervals
            // are disjoint, no later one can start inside [first, last], so the scan stops.
            if (covered.last > last) {
                intervals_[last + 1] = Interval{covered.last, covered.width};
                break;
            }
        }
        // By now no interval starts in [first, last], so this adds a fresh entry.
        intervals_[first] = Interval{last, width};
    }

    // Walks the map in start order and joins neighbours that touch and share a width: [1,5] and
    // [6,9], both at width 2, become [1,9], while [1,5] and [7,9] stay apart. The output is sorted
    // and disjoint, as the binary search in Charmap::width needs.
    std::vector<WidthRange> ranges() const {
        std::vector<WidthRange> out;
        for (const auto &[first, interval] : intervals_) {
            if (!out.empty() && out.back().last + 1 == first &&
                out.back().width == interval.width) {
                out.back().last = interval.last;
            } else {
                out.push_back(WidthRange{first, interval.last, interval.width});
            }
        }
        return out;
    }

  private:
    struct Interval {
        char32_t last;
        int width;
    };
    std::map<char32_t, Interval> intervals_;
};

// A WIDTH line is held until the whole file is read, because its ranges need the finished
// to_unicode and from_unicode tables. line lets errors and notes name the WIDTH line after parsing
// has moved on.
struct WidthLine {
    SymbolField symbols;
    int width = 0;
    int line = 0;
};

class CharmapParser {
  public:
    explicit CharmapParser(std::string file_name) : file_(std::move(file_name)) {}

    // Reads the text in one pass, cutting it at '\n' and keeping a 1-based line count in line_ for
    // errors and notes. Outside a section only header lines, CHARMAP, WIDTH and WIDTH_DEFAULT are
    // accepted; inside one, every line that is not END is a mapping or width line. Header lines
    // change escape_ and comment_ only for the lines after them.
    Charmap parse(std::string_view text) {
        enum class Section { kNone, kCharmap, kWidth };
        Section section = Section::kNone;
        bool seen_charmap = false;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view line = trim(text.substr(pos, end - pos));
            // Past the last line end this sets pos to text.size() + 1, which ends the loop; a
            // final line without '\n' is still read.
            pos = end + 1;
            ++line_;
            if (line.empty()) {
                continue;
            }
            // The comment character is tested before any field is split, so a comment line never
            // reaches the section handling. Inside CHARMAP it may still carry a one-way mapping.
            if (line.front() == comment_) {
                handle_comment(line, section == Section::kCharmap);
                continue;
            }
            std::string_view rest = line;
            std::string_view head = next_field(rest);
            if (section == Section::kCharmap) {
                if (head == "END") {
                    expect_end(rest, "CHARMAP");
                    section = Section::kNone;
                } else {
                    add_mapping(head, rest, true);
                }
            } else if (section == Section::kWidth) {
                if (head == "END") {
                    expect_end(rest, "WIDTH");
                    section = Section::kNone;
                } else {
                    add_width(head, rest);
                }
            } else if (head == "CHARMAP") {
                // Only CHARMAP is limited to one section; WIDTH sections may repeat, and all their
                // lines are kept in file order.
                if (seen_charmap) {
                    fail("a second CHARMAP section");
                }
                seen_charmap = true;
                section = Section::kCharmap;
            } else if (head == "WIDTH") {
                section = Section::kWidth;
            } else if (head == "WIDTH_DEFAULT") {
                // WIDTH_DEFAULT is honoured anywhere outside a section, and a later line replaces
                // an earlier one.
                charmap_.width_default = parse_width(next_field(rest));
            } else if (!head.empty() && head.front() == '<') {
                handle_header(head, rest);
            } else {
                fail("unexpected line \"" + std::string(head) + "\"");
            }
        }
        if (section != Section::kNone) {
            line_ = 0;
            fail(section == Section::kCharmap ? "no END CHARMAP" : "no END WIDTH");
        }
        if (!seen_charmap) {
            line_ = 0;
            fail("no CHARMAP section");
        }
        // Widths are resolved only here, after every CHARMAP line, so a WIDTH section written
        // before the CHARMAP section still sees all the mappings.
        apply_widths();
        // charmap_ is moved out, so a parser serves a single parse call.
        return std::move(charmap_);
    }

  private:
    // Reports the line held in line_; apply_widths sets line_ to each WIDTH line's own line before
    // checking that line.
    [[noreturn]] void fail(const std::string &message) const {
        throw SourceError(file_, line_, message);
    }

    // The one-way form is the comment character, "IRREVERSIBLE", the comment character again, then
    // an ordinary mapping, e.g. "%IRREVERSIBLE%<U0041> /x41" with '%' as comment and '/' as escape
    // character. It counts only inside CHARMAP. Elsewhere it is ignored, like any comment other
    // than "alias NAME".
    void handle_comment(std::string_view line, bool in_charmap) {
        std::string_view body = line.substr(1);
        constexpr std::string_view kIrreversible = "IRREVERSIBLE";
        if (in_charmap && body.substr(0, kIrreversible.size()) == kIrreversible &&
            body.size() > kIrreversible.size() && body[kIrreversible.size()] == comment_) {
            std::string_view rest = body.substr(kIrreversible.size() + 1);
            std::string_view head = next_field(rest);
            add_mapping(head, rest, false);
            return;
        }
        std::string_view rest = body;
        // next_field skips the blanks before "alias", so "% alias NAME" and "%alias NAME" both add
        // NAME. An "alias" with no name adds nothing.
        if (next_field(rest) == "alias") {
            std::string_view alias = next_field(rest);
            if (!alias.empty()) {
                charmap_.aliases.emplace_back(alias);
            }
        }
    }

    // Only the field after END is checked; anything after it is ignored.
    void expect_end(std::string_view rest, std::string_view name) {
        if (next_field(rest) != name) {
            fail("expected END " + std::string(name));
        }
    }

    void handle_header(std::string_view head, std::string_view rest) {
        // Only the first field is the value; any further text on the line is ignored.
        std::string_view value = next_field(rest);
        if (value.empty()) {
            fail("no value for " + std::string(head));
        }
        if (head == "<code_set_name>") {
            charmap_.code_set_name = value;
        } else if (head == "<mb_cur_max>" || head == "<mb_cur_min>") {
            int n = 0;
            for (char c : value) {
                // The n > 100 check stops the sum well before int overflow, so long digit strings
                // fail here. A shorter value above 6, such as "7", fails the range check below.
                if (c < '0' || c > '9' || n > 100) {
                    fail("bad number \"" + std::string(value) + "\"");
                }
                n = n * 10 + (c - '0');
            }
            // mb_cur_max counts only for mapping lines read after it: parse_bytes compares against
            // the value current at that line, which is 1 until this header appears.
            if (n < 1 || n > 6) {
                fail(std::string(head) + " out of range 1 to 6");
            }
            (head == "<mb_cur_max>" ? charmap_.mb_cur_max : charmap_.mb_cur_min) = n;
        } else if (head == "<escape_char>" || head == "<comment_char>") {
            // The new escape or comment character applies from the next line on; lines already
            // read keep the old one.
            if (value.size() != 1) {
                fail(std::string(head) + " must be one character");
            }
            (head == "<escape_char>" ? escape_ : comment_) = value.front();
        } else {
            fail("unknown header line " + std::string(head));
        }
    }

    // Reads "<name>" at field[pos], leaving pos after the ">".
    std::string read_symbol(std::string_view field, std::size_t &pos) {
        // The escape character makes the next character literal, so with '/' as escape "<a/>b>"
        // names "a>b". An escape that is the last character of the field is kept as itself, and
        // the symbol is then unterminated.
        if (pos >= field.size() || field[pos] != '<') {
            fail("expected a <symbol>");
        }
        std::string name;
        ++pos;
        while (pos < field.size() && field[pos] != '>') {
            if (field[pos] == escape_ && pos + 1 < field.size()) {
                ++pos;
            }
            name += field[pos++];
        }
        if (pos >= field.size()) {
            fail("unterminated symbol <" + name);
        }
        ++pos;
        if (name.empty()) {
            fail("empty symbol <>");
        }
        return name;
    }

    // A lone symbol must fill the whole field, and a range needs exactly the ellipsis between two
    // symbols. With ".." as ellipsis, "<U0041>...<U0042>" fails in read_symbol, because the third
    // '.' is not '<'.
    SymbolField parse_symbols(std::string_view field, std::string_view ellipsis) {
        SymbolField out;
        std::size_t pos = 0;
        out.first = read_symbol(field, pos);
        if (pos == field.size()) {
            return out;
        }
        if (field.substr(pos, ellipsis.size()) != ellipsis) {
            fail("expected " + std::string(ellipsis) + " between two symbols in \"" +
                 std::string(field) + "\"");
        }
        pos += ellipsis.size();
        out.last = read_symbol(field, pos);
        if (pos != field.size()) {
            fail("unexpected text after the symbol range \"" + std::string(field) + "\"");
        }
        return out;
    }

    // Each byte is the escape character, an optional x or d, then digits of that base: at most 2
    // hex, or 3 octal or decimal digits. Reading stops at the first character outside the base.
    // With '/' as escape, "/x8e/xa1" gives 0x8E 0xA1, "/101" gives 0x41, and "/d300" fails for
    // being above 0xFF.
    std::string parse_bytes(std::string_view field) {
        std::string bytes;
        std::size_t pos = 0;
        while (pos < field.size()) {
            if (field[pos] != escape_ || pos + 1 >= field.size()) {
                fail("bad byte sequence \"" + std::string(field) + "\"");
            }
            ++pos;
            int base = 8;
            std::size_t max_digits = 3;
            if (field[pos] == 'x' || field[pos] == 'X') {
                base = 16;
                max_digits = 2;
                ++pos;
            } else if (field[pos] == 'd' || field[pos] == 'D') {
                base = 10;
                ++pos;
            }
            int value = 0;
            std::size_t digits = 0;
            while (pos < field.size() && digits < max_digits) {
                char c = field[pos];
                // A character that is no digit at all maps to 99, above every base, so it ends the
                // digit run just as an out-of-base digit does.
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : 99;
                if (d >= base) {
                    break;
                }
                value = value * base + d;
                ++digits;
                ++pos;
            }
            if (digits == 0 || value > 0xFF) {
                fail("bad byte sequence \"" + std::string(field) + "\"");
            }
            bytes += static_cast<char>(static_cast<unsigned char>(value));
        }
        if (bytes.empty()) {
            fail("missing byte sequence");
        }
        if (bytes.size() > static_cast<std::size_t>(charmap_.mb_cur_max)) {
            fail("byte sequence \"" + std::string(field) + "\" longer than <mb_cur_max>");
        }
        return bytes;
    }

    // Only the field after the symbols is the byte sequence; the rest of the line, the character's
    // name, is dropped. A single symbol that is not <Uxxxx> goes to named_bytes with no code
    // point.
    void add_mapping(std::string_view head, std::string_view rest, bool reversible) {
        SymbolField symbols = parse_symbols(head, "..");
        std::string bytes = parse_bytes(next_field(rest));
        std::optional<char32_t> first = code_point_of_symbol(symbols.first);
        if (symbols.last.empty()) {
            if (first) {
                add_one(bytes, *first, reversible);
            } else {
                charmap_.named_bytes.emplace_back(symbols.first, bytes);
            }
            return;
        }
        std::optional<char32_t> last = code_point_of_symbol(symbols.last);
        if (!first || !last) {
            fail("a range must run between two <Uxxxx> symbols");
        }
        if (*last < *first) {
            fail("range runs backwards");
        }
        // A range gives one mapping per code point while the bytes count up as a big-endian
        // number: "<U3000>..<U3002> /xa1/xa1" maps A1A1, A1A2 and A1A3 to U+3000, U+3001 and
        // U+3002. The loop breaks before stepping past last, so cp never wraps.
        for (char32_t cp = *first;; ++cp) {
            add_one(bytes, cp, reversible);
            if (cp == *last) {
                break;
            }
            // Next byte sequence: the bytes as one big-endian number plus one.
            std::size_t i = bytes.size();
            // A byte that was 0xFF wraps to 0 and carries into the byte before it, so A1FF becomes
            // A200. A carry out of the first byte, as from FFFF, fails because no longer sequence
            // is made.
            while (i > 0) {
                --i;
                unsigned char b = static_cast<unsigned char>(bytes[i]);
                bytes[i] = static_cast<char>(static_cast<unsigned char>(b + 1));
                if (b != 0xFF) {
                    break;
                }
                if (i == 0) {
                    fail("range runs past the largest byte sequence of its length");
                }
            }
        }
    }

    // Every line lands in mappings, and each map keeps the first value given for a key. A repeat
    // with the same value passes silently; a differing one is noted. One-way lines never touch
    // from_unicode.
    void add_one(const std::string &bytes, char32_t cp, bool reversible) {
        charmap_.mappings.push_back(CharmapMapping{bytes, cp, reversible, line_});
        auto [it, fresh] = charmap_.to_unicode.try_emplace(bytes, cp);
        if (!fresh && it->second != cp) {
            note(symbol_of_code_point(cp) + " repeats bytes " + hex(bytes) + " of " +
                 symbol_of_code_point(it->second) + "; the first one is kept");
        }
        if (reversible) {
            auto [at, added] = charmap_.from_unicode.try_emplace(cp, bytes);
            if (!added && at->second != bytes) {
                note(symbol_of_code_point(cp) + " listed again as " + hex(bytes) +
                     "; the first one, " + hex(at->second) + ", is kept");
            }
        }
    }

    // Writes each byte as "/x" and two lowercase hex digits, e.g. 0x8E 0xA1 as "/x8e/xa1",
    // whatever the file's escape character is.
    static std::string hex(const std::string &bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out;
        for (char c : bytes) {
            auto b = static_cast<unsigned char>(c);
            out += "/x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
        }
        return out;
    }

    // A note carries line_ as it stands: the mapping's line while parsing, the WIDTH line during
    // apply_widths.
    void note(const std::string &message) {
        charmap_.notes.push_back(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    // Accepts one or two decimal digits, so widths run from 0 to 99.
    int parse_width(std::string_view field) {
        if (field.empty() || field.size() > 2) {
            fail("bad width \"" + std::string(field) + "\"");
        }
        int n = 0;
        for (char c : field) {
            if (c < '0' || c > '9') {
                fail("bad width \"" + std::string(field) + "\"");
            }
            n = n * 10 + (c - '0');
        }
        return n;
    }

    void add_width(std::string_view head, std::string_view rest) {
        WidthLine w;
        w.symbols = parse_symbols(head, "...");
        w.width = parse_width(next_field(rest));
        w.line = line_;
        width_lines_.push_back(std::move(w));
    }

    // Width lines must name code points, so any other symbol fails. The error names the WIDTH line
    // because apply_widths sets line_ first.
    char32_t width_code_point(const std::string &name) {
        std::optional<char32_t> cp = code_point_of_symbol(name);
        if (!cp) {
            fail("width given for <" + name + ">, which is not a <Uxxxx> symbol");
        }
        return *cp;
    }

    // Each later WIDTH line paints over earlier ones where they overlap, so the last line in file
    // order decides a code point's width. A single symbol is painted as a code point range. So is
    // a range whose ends are not both encodable or have byte sequences of different lengths.
    void apply_widths() {
        if (width_lines_.empty()) {
            return;
        }
        // Byte sequences in the order of the code set: by length, then by value.
        std::vector<std::pair<std::string, char32_t>> by_bytes(charmap_.to_unicode.begin(),
                                                               charmap_.to_unicode.end());
        // std::string's < compares chars as unsigned char, so sequences of one length sort by byte
        // value, e.g. 0x41 before 0x8E.
        auto before = [](const auto &a, const auto &b) {
            return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                                    : a.first < b.first;
        };
        std::sort(by_bytes.begin(), by_bytes.end(), before);
        WidthPainter painter;
        for (const WidthLine &w : width_lines_) {
            line_ = w.line;
            char32_t first = width_code_point(w.symbols.first);
            if (w.symbols.last.empty()) {
                painter.paint(first, first, w.width);
                continue;
            }
            char32_t last = width_code_point(w.symbols.last);
            const std::string *from = charmap_.encode(first);
            const std::string *to = charmap_.encode(last);
            if (from == nullptr || to == nullptr || from->size() != to->size()) {
                if (last < first) {
                    fail("width range runs backwards");
                }
                painter.paint(first, last, w.width);
                continue;
            }
            if (*to < *from) {
                // Nothing lies between; WINDOWS-31J has such a line, written
                // for the bytes of its one-way duplicates.
                note("width range " + hex(*from) + "..." + hex(*to) +
                     " runs backwards in the code set and covers nothing");
                continue;
            }
            // The code point 0 in the key is never compared, so lo is the first sequence equal to
            // or above *from. by_bytes comes from to_unicode, so one-way byte sequences are
            // counted too.
            auto lo = std::lower_bound(by_bytes.begin(), by_bytes.end(),
                                       std::pair<std::string, char32_t>{*from, 0}, before);
            // Paint runs of consecutive code points as one interval.
            bool open = false;
            char32_t run_first = 0;
            char32_t run_last = 0;
            // The code points of a byte range need not be consecutive, and a run grows only while
            // the next code point is one above the last. Example: A1A1→U+3000, A1A2→U+3001,
            // A1A3→U+30FB paints [U+3000, U+3001] and then [U+30FB, U+30FB].
            for (auto it = lo;
                 it != by_bytes.end() && it->first.size() == from->size() && it->first <= *to;
                 ++it) {
                if (open && it->second == run_last + 1) {
                    run_last = it->second;
                    continue;
                }
                if (open) {
                    painter.paint(run_first, run_last, w.width);
                }
                open = true;
                run_first = run_last = it->second;
            }
            if (open) {
                painter.paint(run_first, run_last, w.width);
            }
        }
        // widths is replaced as a whole. With no WIDTH lines the early return leaves it empty, so
        // every code point has width_default.
        charmap_.widths = painter.ranges();
    }

    std::string file_;
    // 1-based number of the line being handled, or 0 for errors about the whole file.
    int line_ = 0;
    // Defaults until the <escape_char> and <comment_char> headers replace them.
    char escape_ = '\\';
    char comment_ = '#';
    Charmap charmap_;
    // WIDTH lines in file order, waiting for apply_widths.
    std::vector<WidthLine> width_lines_;
};

}  // namespace

std::optional<char32_t> Charmap::decode(std::string_view bytes) const {
    // The view is copied into a std::string because to_unicode is keyed by std::string.
    auto it = to_unicode.find(std::string(bytes));
    if (it == to_unicode.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The pointer refers into from_unicode, so it is tied to this Charmap. Only reversible lines put
// bytes there.
const std::string *Charmap::encode(char32_t code_point) const {
    auto it = from_unicode.find(code_point);
    return it == from_unicode.end() ? nullptr : &it->second;
}

int Charmap::width(char32_t code_point) const {
    // upper_bound finds the first range starting above code_point, so the range before it is the
    // only one that can hold it. With widths [U+1100, U+115F, 2], U+1120 gives 2 and U+1200 gives
    // width_default. This needs widths sorted and disjoint, as ranges() makes them.
    auto it = std::upper_bound(widths.begin(), widths.end(), code_point,
                               [](char32_t cp, const WidthRange &r) { return cp < r.first; });
    if (it != widths.begin() && std::prev(it)->last >= code_point) {
        return std::prev(it)->width;
    }
    return width_default;
}

Charmap read_charmap(const std::filesystem::path &file) {
    std::string text = read_source_file(file);
    // The whole file is read before parsing starts, and errors carry file.string() as the file
    // name.
    return CharmapParser(file.string()).parse(text);
}

Charmap read_platform_charmap(std::string_view name, const std::filesystem::path &dir) {
    std::filesystem::path gz = dir / (std::string(name) + ".gz");
    std::error_code ec;
    // The error_code overload returns false on an error instead of throwing, so a failed check
    // falls back to the plain name.
    if (std::filesystem::exists(gz, ec)) {
        return read_charmap(gz);
    }
    return read_charmap(dir / std::string(name));
}

}  // namespace tarnwick::locsrc
