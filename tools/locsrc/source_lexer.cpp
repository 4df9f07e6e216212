/*
 * Splits a locale source into logical lines of tokens. Each next_line call skips blanks and
 * comments, joins physical lines that end in the escape character, and returns the tokens of one
 * logical line, while line_ counts physical lines for SourceError messages. Words, <symbols> and
 * strings are read one UTF-8 code point at a time, so bad UTF-8 fails, and numeric escapes are
 * refused. An escape_char or comment_char line changes escape_ or comment_ for everything after
 * it, so lines must be read in file order. describe turns a token back into text for messages.
 */
#include "source_lexer.h"

#include <cctype>

#include "source_error.h"
#include "text_util.h"

namespace tarnwick::locsrc::detail {

namespace {

// Newline is not a blank: it ends a logical line, and next_line handles it itself.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// '<' ends a word, so abc<U0061> gives a word and a symbol. The escape character and '>' do not
// end a word.
bool ends_word(char c) {
    return is_blank(c) || c == '\n' || c == ';' || c == ',' || c == '(' || c == ')' || c == '"' ||
           c == '<';
}

}  // namespace

// Always throws, so a caller never goes on past a failed check; read_code_point relies on this
// before it dereferences the optional.
void Lexer::fail(int line, const std::string &message) const {
    throw SourceError(file_, line, message);
}

bool Lexer::at_line_end() const {
    return pos_ >= text_.size() || text_[pos_] == '\n';
}

// The escape character followed by the end of the physical line (a carriage
// return before the newline is allowed).
bool Lexer::at_continuation() const {
    // With escape '/', "/\r\n" counts as a continuation, but "/ \n" does not, because of the
    // blank.
    if (pos_ >= text_.size() || text_[pos_] != escape_) {
        return false;
    }
    std::size_t next = pos_ + 1;
    while (next < text_.size() && text_[next] == '\r') {
        ++next;
    }
    return next < text_.size() && text_[next] == '\n';
}

void Lexer::skip_continuation() {
    // Only called after at_continuation() is true, so find always finds a newline and never
    // returns npos.
    pos_ = text_.find('\n', pos_) + 1;
    ++line_;
}

void Lexer::skip_blanks() {
    for (;;) {
        // Loops so that blanks at the start of a continued line are skipped too.
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            ++pos_;
        }
        if (!at_continuation()) {
            return;
        }
        skip_continuation();
    }
}

// Called with pos_ after an escape character inside a word or string. A
// numeric escape (/x41, /d65, /o101, /101) names a byte of some charmap's
// code set, which a reader without a charmap cannot know.
void Lexer::reject_numeric_escape() const {
    auto digit_at = [&](std::size_t i) {
        return i < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[i]));
    };
    char c = pos_ < text_.size() ? text_[pos_] : '\0';
    // With escape '/', "/d65" and "/101" fail. "/xy" does not, because 'y' is not a hex digit, so
    // the escaped 'x' is kept.
    bool numeric =
        (c >= '0' && c <= '9') || ((c == 'x' || c == 'd' || c == 'o') && digit_at(pos_ + 1));
    if (numeric) {
        fail(line_, std::string("numeric escape ") + escape_ + c +
                        "...: byte values depend on a charmap; write <Uxxxx>");
    }
}

char32_t Lexer::read_code_point() {
    // Callers cut the decoded bytes out as text_.substr(start, pos_ - start), which relies on pos_
    // being moved past the character.
    std::optional<char32_t> cp = decode_utf8(text_, pos_);
    if (!cp) {
        fail(line_, "invalid UTF-8");
    }
    return *cp;
}

void Lexer::read_word(Token &token) {
    token.kind = TokenKind::kWord;
    // Stops at a continuation before looking at the escape, so "abc/" at a line end ends the word
    // rather than escaping the newline.
    while (pos_ < text_.size() && !ends_word(text_[pos_]) && !at_continuation()) {
        if (text_[pos_] == escape_) {
            ++pos_;
            // An escape followed by a newline was already caught as a continuation, so this break
            // is reached only when the escape is the last byte of the text.
            if (at_line_end()) {
                break;
            }
            reject_numeric_escape();
        }
        // The escape itself is dropped and the escaped character is kept as raw UTF-8, so "a/;b"
        // gives the word "a;b".
        std::size_t start = pos_;
        read_code_point();
        token.text.append(text_.substr(start, pos_ - start));
    }
}

// Reads <name> with pos_ at the "<"; escape + character stands for the
// character.
void Lexer::read_symbol(std::string &name) {
    int start_line = line_;
    ++pos_;
    for (;;) {
        // Unlike a string, a symbol cannot go on past a continuation; a newline inside it is an
        // error that reports the line where it began.
        if (at_line_end()) {
            fail(start_line, "unterminated symbol <" + name);
        }
        char c = text_[pos_];
        if (c == '>') {
            ++pos_;
            break;
        }
        if (c == escape_) {
            ++pos_;
            if (at_line_end()) {
                fail(start_line, "unterminated symbol <" + name);
            }
        }
        std::size_t start = pos_;
        read_code_point();
        name.append(text_.substr(start, pos_ - start));
    }
    if (name.empty()) {
        fail(start_line, "empty symbol <>");
    }
}

void Lexer::read_string(Token &token) {
    token.kind = TokenKind::kString;
    int start_line = line_;
    ++pos_;
    for (;;) {
        // A string may run over several physical lines; the escape and newline add nothing to it.
        if (at_continuation()) {
            skip_continuation();
            continue;
        }
        if (at_line_end()) {
            fail(start_line, "unterminated string");
        }
        char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            return;
        }
        StringUnit unit;
        // A symbol inside a string is kept by name, and the caller decodes it. A unit holds either
        // a symbol or a code point, and describe tells them apart by symbol.empty().
        if (c == '<') {
            read_symbol(unit.symbol);
        } else {
            // An escaped '<' or '"' is taken as a literal code point.
            if (c == escape_) {
                ++pos_;
                reject_numeric_escape();
            }
            unit.code_point = read_code_point();
        }
        token.units.push_back(std::move(unit));
    }
}

// "escape_char C" and "comment_char C": the character is taken as it is, so
// that the line can name the current escape or comment character.
bool Lexer::read_control_line(std::vector<Token> &tokens) {
    for (std::string_view keyword :
         {std::string_view("escape_char"), std::string_view("comment_char")}) {
        if (text_.substr(pos_, keyword.size()) != keyword) {
            continue;
        }
        std::size_t after = pos_ + keyword.size();
        // A blank must follow the keyword, so "escape_charX" is read as an ordinary word.
        if (after >= text_.size() || !is_blank(text_[after])) {
            continue;
        }
        Token name;
        name.line = line_;
        name.text = keyword;
        pos_ = after;
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            ++pos_;
        }
        // The value must be one ASCII byte, because escape_ and comment_ are compared with single
        // bytes.
        if (at_line_end() || static_cast<unsigned char>(text_[pos_]) >= 0x80) {
            fail(line_, std::string(keyword) + " needs one ASCII character");
        }
        Token value;
        value.line = line_;
        value.text = std::string(1, text_[pos_]);
        (keyword == "escape_char" ? escape_ : comment_) = text_[pos_];
        ++pos_;
        while (pos_ < text_.size() && is_blank(text_[pos_])) {
            ++pos_;
        }
        if (!at_line_end() && text_[pos_] != comment_) {
            fail(line_, std::string(keyword) + " needs one character");
        }
        // Both keyword and value are words, so the parser sees this like any other two-word line.
        tokens.push_back(std::move(name));
        tokens.push_back(std::move(value));
        return true;
    }
    return false;
}

bool Lexer::next_line(std::vector<Token> &tokens) {
    tokens.clear();
    for (;;) {
        skip_blanks();
        if (pos_ >= text_.size()) {
            // A last line with no final newline is still returned; false means the text is used up
            // and no tokens are left.
            return !tokens.empty();
        }
        char c = text_[pos_];
        if (c == '\n') {
            ++pos_;
            ++line_;
            // Blank and comment-only lines give no tokens and are skipped, so a returned line is
            // never empty.
            if (!tokens.empty()) {
                return true;
            }
            continue;
        }
        if (c == comment_) {
            // The comment ends with the physical line. If that line ends in
            // the escape character, the logical line still goes on: the
            // platform's sources put comments inside continued lists.
            std::size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) {
                pos_ = text_.size();
                continue;
            }
            std::size_t last = end;
            while (last > pos_ && text_[last - 1] == '\r') {
                --last;
            }
            // With escape '/', "% note /" followed by more list items continues the logical line.
            // The check against pos_ + 1 keeps the comment character from counting as that escape.
            if (last > pos_ + 1 && text_[last - 1] == escape_) {
                pos_ = end + 1;
                ++line_;
            } else {
                // Stops at the newline so that the next pass ends the logical line there.
                pos_ = end;
            }
            continue;
        }
        // Only the first token of a logical line can start a control line.
        if (tokens.empty() && read_control_line(tokens)) {
            continue;
        }
        Token token;
        token.line = line_;
        switch (c) {
            case ';':
                token.kind = TokenKind::kSemicolon;
                ++pos_;
                break;
            case ',':
                token.kind = TokenKind::kComma;
                ++pos_;
                break;
            case '(':
                token.kind = TokenKind::kOpenParen;
                ++pos_;
                break;
            case ')':
                token.kind = TokenKind::kCloseParen;
                ++pos_;
                break;
            case '"':
                read_string(token);
                break;
            case '<':
                token.kind = TokenKind::kSymbol;
                read_symbol(token.text);
                break;
            default:
                read_word(token);
                break;
        }
        tokens.push_back(std::move(token));
    }
}

std::string describe(const Token &token) {
    switch (token.kind) {
        case TokenKind::kWord:
            return "\"" + token.text + "\"";
        case TokenKind::kSymbol:
            return "<" + token.text + ">";
        case TokenKind::kString: {
            std::string out = "\"";
            for (const StringUnit &unit : token.units) {
                out += unit.symbol.empty() ? to_utf8(std::u32string(1, unit.code_point))
                                           : "<" + unit.symbol + ">";
            }
            return out + "\"";
        }
        case TokenKind::kSemicolon:
            return "\";\"";
        case TokenKind::kComma:
            return "\",\"";
        case TokenKind::kOpenParen:
            return "\"(\"";
        case TokenKind::kCloseParen:
            return "\")\"";
    }
    // Reached only for a kind outside the enumerators.
    return "?";
}

}  // namespace tarnwick::locsrc::detail
