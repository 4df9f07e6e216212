// Tokenizer of POSIX locale source files, shared by the category readers.
//
// The file is cut into logical lines: a physical line that ends in the escape
// character continues on the next one. Outside strings, the comment character
// at the start of a token comments out the rest of the physical line. Tokens:
//   word       a run of characters up to a blank, ';', ',', '(', ')', '"' or
//              '<' (escape + character gives the character itself)
//   symbol     <name>, kept without the angle brackets
//   string     "...": a sequence of literal characters and <symbols>;
//              escape + character inside gives the character itself
// Numeric escapes (escape + x41, d65, o101 or 101) are refused: they name
// bytes of a charmap's code set, and these sources are read without one.
//   ; , ( )    punctuation
// An "escape_char C" or "comment_char C" line takes effect from the next line
// on; the lexer handles it itself and still hands the line to the caller.
// Literal text is UTF-8 and is decoded to code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::locsrc::detail {

enum class TokenKind { kWord, kSymbol, kString, kSemicolon, kComma, kOpenParen, kCloseParen };

// One piece of a string token: a <symbol> (symbol non-empty) or one literal
// code point.
struct StringUnit {
    char32_t code_point = 0;
    std::string symbol;
};

struct Token {
    TokenKind kind = TokenKind::kWord;
    int line = 0;                   // physical line the token starts on
    std::string text;               // word text (UTF-8) or symbol name
    std::vector<StringUnit> units;  // string tokens only
};

class Lexer {
  public:
    // text must outlive the lexer. file is used in error messages only.
    Lexer(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {}

    // Reads the next non-empty logical line into tokens. Returns false at the
    // end of the text (tokens is then empty). Throws SourceError for an
    // unterminated string or symbol or invalid UTF-8.
    bool next_line(std::vector<Token> &tokens);

    const std::string &file() const noexcept { return file_; }
    // Physical line of the last character read.
    int line() const noexcept { return line_; }

    [[noreturn]] void fail(int line, const std::string &message) const;

  private:
    bool at_line_end() const;
    bool at_continuation() const;
    void skip_blanks();
    void skip_continuation();
    void reject_numeric_escape() const;
    char32_t read_code_point();
    void read_word(Token &token);
    void read_symbol(std::string &name);
    void read_string(Token &token);
    bool read_control_line(std::vector<Token> &tokens);

    std::string_view text_;
    std::string file_;
    std::size_t pos_ = 0;
    int line_ = 1;
    char escape_ = '\\';  // the POSIX defaults, until the file says otherwise
    char comment_ = '#';
};

// Describes a token for messages: the word, <symbol>, "string" or punctuation.
std::string describe(const Token &token);

}  // namespace tarnwick::locsrc::detail
