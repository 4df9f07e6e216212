// Time format translation; the rules are listed in timefmt.h.
#include "timefmt.h"

namespace tarnwick::locsrc {

namespace {

// Number directives: the letter, its usual number of digits, and the letter
// the formatter writes it with.
struct NumberDirective {
    char32_t letter;
    // The Translator uses this as the width for the "_" flag when the source gives none, so %_j
    // becomes %3.1j.
    int digits;
    // Only k and l differ from their target. The Translator adds "2.1" to them so that the hour
    // stays blank-padded.
    char32_t target;
};

constexpr NumberDirective kNumbers[] = {
    {U'C', 2, U'C'}, {U'd', 2, U'd'}, {U'e', 2, U'e'}, {U'H', 2, U'H'}, {U'I', 2, U'I'},
    {U'j', 3, U'j'}, {U'k', 2, U'H'}, {U'l', 2, U'I'}, {U'm', 2, U'm'}, {U'M', 2, U'M'},
    {U'S', 2, U'S'}, {U'u', 1, U'u'}, {U'w', 1, U'w'}, {U'y', 2, U'y'}, {U'Y', 4, U'Y'},
};

// This is a linear scan of kNumbers. It returns a pointer into the constant table, or nullptr for
// a letter that is not a number, such as 'a'.
const NumberDirective *find_number(char32_t letter) {
    for (const NumberDirective &n : kNumbers) {
        if (n.letter == letter) {
            return &n;
        }
    }
    return nullptr;
}

// Letters the formatter takes as they are (names, composite formats and
// the like); numbers are in kNumbers.
constexpr std::u32string_view kPlainLetters = U"aAbhBcDnprRtTxX%";
// Letters after E and O that the formatter has forms for.
constexpr std::u32string_view kEraLetters = U"CyYcxX";
// A letter after O that is missing here loses the O. The exceptions are U, V and W, which are
// dropped whole.
constexpr std::u32string_view kAltDigitLetters = U"CdeHImMSuwyj";
// Dropped with their separator: no time zone, epoch seconds or week numbers.
constexpr std::u32string_view kDroppedLetters = U"ZzsUVW";

// This widens each byte to one code point. It is only used on the output of std::to_string, which
// is ASCII digits.
std::u32string ascii(std::string_view text) {
    return std::u32string(text.begin(), text.end());
}

// Characters that separate the fields of a format: blanks, the no-break and
// ideographic spaces, and the Ethiopic word space the platform's Ethiopic
// locales put between fields.
bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1361 || c == 0x3000;
}

// '+' is accepted so that %+ reaches its own branch. Digits and blanks are not accepted, so a "%"
// before them ends as "not a directive".
bool is_directive_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'%' || c == U'+';
}

// The translator makes one pass over src_. run copies plain text, and directive consumes
// everything from a "%" through its letter, appending to out_.format.
class Translator {
  public:
    explicit Translator(std::u32string_view source) : src_(source) {}

    TimeFormatTranslation run() {
        while (pos_ < src_.size()) {
            if (src_[pos_] != U'%') {
                out_.format += src_[pos_++];
                continue;
            }
            directive();
        }
        // out_ is moved out here, which is why translate_time_format builds a fresh Translator for
        // each format.
        return std::move(out_);
    }

  private:
    // Call this only after pos_ has moved past the directive, because "from" is the source text in
    // [start, pos_).
    void change(std::size_t start, std::u32string to, std::string reason) {
        out_.changes.push_back(TimeFormatChange{std::u32string(src_.substr(start, pos_ - start)),
                                                to, std::move(reason)});
        out_.format += to;
    }

    // Removes a dropped directive's separator: brackets around it alone;
    // then a list separator after it ("," or ";" and a blank), or else the
    // separators before it (with a comma before them) when it ends a field,
    // or else the separators after it when it starts the format.
    void drop_separator() {
        std::u32string &f = out_.format;
        // The dropped directive has already appended "", so f.back() is the character before it.
        // "(%Z)" loses both brackets, and the rules below then look at what follows.
        if (!f.empty() && pos_ < src_.size() &&
            ((f.back() == U'(' && src_[pos_] == U')') ||
             (f.back() == U'[' && src_[pos_] == U']'))) {
            f.pop_back();
            ++pos_;
        }
        // In "%Z, %H", the comma and all blanks after it are skipped, leaving "%H".
        if (pos_ + 1 < src_.size() && (src_[pos_] == U',' || src_[pos_] == U';') &&
            is_blank(src_[pos_ + 1])) {
            ++pos_;
            while (pos_ < src_.size() && is_blank(src_[pos_])) {
                ++pos_;
            }
            return;
        }
        // The end of the source counts as a separator here.
        bool blank_after = pos_ == src_.size() || is_blank(src_[pos_]);
        if (!f.empty() && is_blank(f.back()) && blank_after) {
            while (!f.empty() && is_blank(f.back())) {
                f.pop_back();
            }
            // "%d, %Z" becomes "%d, " after the drop, then "%d," once the blanks are popped, then
            // "%d".
            if (!f.empty() && f.back() == U',') {
                f.pop_back();
            }
            return;
        }
        // An empty f means the dropped directive opened the format, so "%Z %H" becomes "%H".
        if (f.empty() || is_blank(f.back())) {
            while (pos_ < src_.size() && is_blank(src_[pos_])) {
                ++pos_;
            }
        }
    }

    void directive() {
        std::size_t start = pos_++;
        std::u32string flags;
        // Flags may come in any order and may repeat. All of them are collected before the width.
        while (pos_ < src_.size() &&
               std::u32string_view(U"_-0^#").find(src_[pos_]) != std::u32string_view::npos) {
            flags += src_[pos_++];
        }
        int width = 0;
        // The cap keeps int from overflowing. A longer digit run stops the scan on a digit, which
        // is not a letter, so that directive is dropped as "not a directive".
        while (pos_ < src_.size() && src_[pos_] >= U'0' && src_[pos_] <= U'9' && width < 1000) {
            width = width * 10 + static_cast<int>(src_[pos_++] - U'0');
        }
        char32_t modifier = 0;
        if (pos_ < src_.size() && (src_[pos_] == U'E' || src_[pos_] == U'O')) {
            modifier = src_[pos_++];
        }
        // pos_ stays on the offending character, so run copies it as plain text. Only "%" and the
        // flags, width and modifier read so far are dropped.
        if (pos_ >= src_.size() || !is_directive_letter(src_[pos_])) {
            change(start, U"", "not a directive");
            return;
        }
        char32_t letter = src_[pos_++];
        std::string notes;  // what was lost on the way, for the reason text
        bool changed = false;

        bool upper = flags.find(U'^') != std::u32string::npos;
        bool swap = flags.find(U'#') != std::u32string::npos;
        if (upper || swap) {
            notes = "no case conversion";
            changed = true;
        }

        // Modifiers.
        if (modifier == U'E' && kEraLetters.find(letter) == std::u32string_view::npos) {
            append(notes, "no era form of this letter");
            modifier = 0;
            changed = true;
        }
        if (modifier == U'O') {
            if (letter == U'B' || letter == U'b' || letter == U'h' || letter == U'p') {
                append(notes, letter == U'p' ? "no alternative AM/PM strings"
                                             : "no alternative month names");
                modifier = 0;
                changed = true;
            } else if (letter == U'U' || letter == U'V' || letter == U'W') {
                // Falls to the dropped letters below.
            } else if (kAltDigitLetters.find(letter) == std::u32string_view::npos) {
                append(notes, "no alternative-digit form of this letter");
                modifier = 0;
                changed = true;
            }
        }

        // Here from spans start to pos_, so %OU goes whole, modifier included.
        if (kDroppedLetters.find(letter) != std::u32string_view::npos) {
            change(start, U"",
                   letter == U'Z' || letter == U'z' ? "no time zone"
                   : letter == U's'                 ? "no seconds since the epoch"
                                                    : "no week numbers");
            // This runs after change has appended the empty replacement, so f.back() is the text
            // just before the directive.
            drop_separator();
            return;
        }
        // This returns at once, so flags, width and any notes gathered above are not carried into
        // the replacement.
        if (letter == U'F') {
            change(start, U"%Y-%m-%d", "the formatter's %F is the fraction of a second");
            return;
        }
        if (letter == U'+') {
            change(start, U"%a %b %e %H:%M:%S %Y", "written out, without the time zone");
            return;
        }
        // The letter then goes on to the plain-letter branch as %p.
        if (letter == U'P') {
            letter = U'p';
            append(notes, "no lower-case AM/PM; the locale's own strings");
            changed = true;
        }
        // The letter then goes through the number branch, so %-g becomes %.1y.
        if (letter == U'G' || letter == U'g') {
            letter = letter == U'G' ? U'Y' : U'y';
            append(notes, "the calendar year stands for the ISO week-based year");
            changed = true;
        }

        std::u32string to = U"%";
        if (const NumberDirective *number = find_number(letter); number != nullptr) {
            bool no_pad = flags.find(U'-') != std::u32string::npos;
            bool blank_pad = flags.find(U'_') != std::u32string::npos;
            bool zero_pad = flags.find(U'0') != std::u32string::npos;
            char32_t target = number->target;
            int digits = number->digits;
            // The directives that pad with blanks by default.
            bool blank_default = letter == U'e' || letter == U'k' || letter == U'l';
            // This keeps %O or %E with the letter and drops flags and width, for example %_Od
            // becomes %Od.
            if (modifier != 0) {
                if (no_pad || blank_pad || zero_pad || width != 0) {
                    append(notes, "no padding control for alternative digits or eras");
                    changed = true;
                }
                to += modifier;
                to += letter;
            } else if (no_pad) {
                // %.1e would still put a blank before one digit.
                to += U".1";
                // For example, %-m becomes %.1m and %-e becomes %.1d.
                to += target == U'e' ? U'd' : target;
                changed = true;
            } else if (zero_pad && blank_default) {
                to += target == U'e' ? U'd' : target;
                changed = true;
            } else if (blank_pad && !blank_default) {
                to += ascii(std::to_string(width > 0 ? width : digits)) + U".1";
                to += target;
                changed = true;
            } else if (width > 0) {
                // For example, %5d becomes %05d and %3e becomes %3.1d.
                to += (blank_default && !zero_pad ? U"" : U"0") + ascii(std::to_string(width));
                if (blank_default) {
                    to += U".1";
                }
                to += target == U'e' ? U'd' : target;
                changed = true;
            } else if (target != letter) {
                // %k and %l: the blank-padded hours.
                to += U"2.1";
                to += target;
                changed = true;
            } else {
                to += target;
            }
        } else if (kPlainLetters.find(letter) != std::u32string_view::npos ||
                   (modifier == U'E' && kEraLetters.find(letter) != std::u32string_view::npos)) {
            // The width is kept here (%10A stays %10A), but padding flags are dropped with a note.
            bool padding = flags.find_first_of(U"_-0") != std::u32string::npos;
            if (padding) {
                append(notes, "padding flags do not apply to this directive");
                changed = true;
            }
            if (width > 0 && modifier == 0) {
                to += ascii(std::to_string(width));
            }
            if (modifier != 0) {
                to += modifier;
            }
            to += letter;
        } else {
            // Unlike the dropped letters, this keeps the separators around the unknown directive.
            change(start, U"", "the formatter has no such directive");
            return;
        }

        // This records every rewrite, even one that added no note, so that each change carries a
        // reason. A directive that comes out identical, such as %H, is copied without an entry.
        if (changed || std::u32string_view(to) != src_.substr(start, pos_ - start)) {
            if (notes.empty()) {
                notes = "padding written as width and precision";
            }
            change(start, to, notes);
        } else {
            out_.format += to;
        }
    }

    // Notes are joined with "; " into the single reason string of the change.
    static void append(std::string &notes, const char *text) {
        if (!notes.empty()) {
            notes += "; ";
        }
        notes += text;
    }

    // This view refers to the caller's text, which must outlive the Translator.
    // translate_time_format meets this by running it within the call.
    std::u32string_view src_;
    // This is the index of the next unread source character. directive advances it past everything
    // it consumes.
    std::size_t pos_ = 0;
    TimeFormatTranslation out_;
};

}  // namespace

TimeFormatTranslation translate_time_format(std::u32string_view source) {
    return Translator(source).run();
}

}  // namespace tarnwick::locsrc
