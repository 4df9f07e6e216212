// Locale specifier parsing and the names derived from specifiers. Parsing
// always completes before anything is written, and every writer measures its
// output first, so a failure leaves the caller's buffer untouched.
#include "gls/specifier.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "gls/registry.h"
#include "gls/util.h"

namespace tarnwick::gls {
namespace {

// Stored when the text is no specifier; kBadArgument is stored instead when an output buffer or
// another argument is unusable.
constexpr int kNotSpecifier = 7;
constexpr int kBadArgument = kGlBadArgument;

// Both separators carry their blanks, so "GL_CTYPE=en_us.x" or "a;b" does not parse as a long
// specifier.
constexpr std::string_view kEquals = " = ";
constexpr std::string_view kSeparator = " ; ";
// Written after a directory prefix; file_to_spec also treats this byte as a path separator when it
// finds the relative name.
constexpr char kDirectoryMark = '\xFF';

// In the order a long specifier of all six lists them.
struct CategoryKeyword {
    std::string_view keyword;
    int number;
};
// keyword_of and match_category both search this table; no keyword is a prefix of another, so the
// order only sets the entry order short_to_long writes.
constexpr CategoryKeyword kCategories[] = {
    {"GL_CTYPE", 2},    {"GL_COLLATE", 3}, {"GL_NUMERIC", 4},
    {"GL_MONETARY", 5}, {"GL_TIME", 6},    {"GL_MESSAGES", 7},
};

// Summed at compile time so that every buffer size built on kKeywordsTotal breaks the build if a
// keyword changes.
constexpr std::size_t keywords_total() {
    std::size_t n = 0;
    for (const CategoryKeyword &c : kCategories) n += c.keyword.size();
    return n;
}
static_assert(keywords_total() == kKeywordsTotal);

// An empty view means the number is no category keyword; spec_to_category uses this to reject a
// bad category.
std::string_view keyword_of(int category) noexcept {
    for (const CategoryKeyword &c : kCategories) {
        if (c.number == category) return c.keyword;
    }
    return {};
}

bool is_letter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}
bool is_alnum(char c) noexcept {
    return is_letter(c) || is_digit(c);
}
bool is_hex(char c) noexcept {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Printable, not blank and not "@".
bool is_codeset_char(char c) noexcept {
    // The upper bound excludes DEL, and "@" is excluded because it starts the modifier.
    return c > ' ' && c < 0x7F && c != '@';
}
char to_lower(char c) noexcept {
    // ASCII only: moves a letter across the 32 positions between the cases and leaves every other
    // byte alone.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
char to_upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// ll_tt (letters, "_", letters) at the start of text.
bool is_lang_terr(std::string_view text) noexcept {
    // Only the first five characters are checked; each caller checks what must follow, "." in a
    // specifier or "/" in a file name.
    return text.size() >= 5 && is_letter(text[0]) && is_letter(text[1]) && text[2] == '_' &&
           is_letter(text[3]) && is_letter(text[4]);
}

// Appends to a buffer, or only counts when the buffer is null. The caller
// measures with a counting writer first and writes only when it fits.
class Writer {
  public:
    // Default construction gives a counting writer: with out_ null, put only advances len_.
    Writer() noexcept = default;
    explicit Writer(std::span<char> out) noexcept : out_(out.data()), cap_(out.size()) {}
    void put(std::string_view s) noexcept {
        // Copies only while the text and a NUL still fit, but len_ always grows, so length()
        // reports the full output size even when nothing was copied.
        if (out_ != nullptr && len_ + s.size() < cap_) std::memcpy(out_ + len_, s.data(), s.size());
        len_ += s.size();
    }
    void put(char c) noexcept { put(std::string_view(&c, 1)); }
    void put_hex4(std::uint16_t v) noexcept {
        static constexpr char kHex[] = "0123456789abcdef";
        // Always four digits, most significant first: 819 is 0x333 and comes out as "0333".
        for (int shift = 12; shift >= 0; shift -= 4) put(kHex[(v >> shift) & 0xF]);
    }
    void put_decimal(unsigned v) noexcept {
        // Eight bytes hold the five digits of the largest 16-bit code set plus the NUL snprintf
        // adds.
        char digits[8];
        int n = std::snprintf(digits, sizeof digits, "%u", v);
        put(std::string_view(digits, static_cast<std::size_t>(n)));
    }
    // The directory mark: the prefix and 0xFF, nothing for an empty prefix.
    void put_mark(std::string_view dir) noexcept {
        if (dir.empty()) return;
        put(dir);
        put(kDirectoryMark);
    }
    void finish() noexcept {
        // The NUL goes right after the text, only when there is room; write_out has already made
        // sure there is.
        if (out_ != nullptr && len_ < cap_) out_[len_] = '\0';
    }
    std::size_t length() const noexcept { return len_; }

  private:
    char *out_ = nullptr;
    std::size_t cap_ = 0;
    std::size_t len_ = 0;
};

// Runs emit once to measure and once to write; fails (error 9, nothing
// written) when the output and its NUL would not fit.
template <typename Emit>
int write_out(void *err, std::span<char> out, Emit emit) noexcept {
    // The first pass only counts, so a null or too small buffer is found before any byte of out
    // changes.
    Writer measure;
    emit(measure);
    // Fails on equality because the NUL needs one byte: 10 characters fit an 11-byte buffer, 11 do
    // not.
    if (out.data() == nullptr || measure.length() >= out.size()) {
        set_error(err, kBadArgument);
        return -1;
    }
    Writer writer(out);
    // The second pass must produce the same text as the first; each caller's lambda reads only
    // values fixed before the first pass.
    emit(writer);
    writer.finish();
    return 0;
}

int fail(void *err) noexcept {
    set_error(err, kNotSpecifier);
    return -1;
}

// For "en_us" with code set 819 and no modifier this writes "en_us/0333.lco".
void put_file_name(Writer &w, const ShortSpec &s) noexcept {
    w.put(s.lang_terr);
    w.put('/');
    w.put_hex4(s.codeset);
    w.put(s.modifier);
    w.put(".lco");
}

// Language as parsed (lower case), territory upper-cased, number in decimal: "en_us" with 819 and
// modifier "euro" gives "en_US.819@euro".
void put_normalised(Writer &w, const ShortSpec &s) noexcept {
    w.put(s.lang_terr[0]);
    w.put(s.lang_terr[1]);
    w.put('_');
    w.put(to_upper(s.lang_terr[3]));
    w.put(to_upper(s.lang_terr[4]));
    w.put('.');
    w.put_decimal(s.codeset);
    // ShortSpec is zero-filled before parsing, so an absent modifier is an empty string and no "@"
    // is written.
    if (s.modifier[0] != '\0') {
        w.put('@');
        w.put(s.modifier);
    }
}

// A short specifier spanning the whole text.
bool parse_whole_short(void *err, std::string_view text, const char *registry,
                       ShortSpec *out) noexcept {
    // parse_short_spec stops at the first character it cannot use, so this length check rejects
    // trailing text such as "en_us.utf8 x".
    return parse_short_spec(err, text, registry, out) && out->length == text.size();
}

// A specifier of either form: exactly one of the two is filled, as is_long
// says.
struct AnySpec {
    LongSpec long_spec;
    ShortSpec short_spec;
    bool is_long;
};

// Either form, with the end rule of long specifiers given.
bool parse_any(void *err, std::string_view spec, const char *registry, LongEnd end,
               AnySpec &out) noexcept {
    // Text longer than kSpecMax fails before any parsing.
    if (spec.size() > kSpecMax) return false;
    // The form is chosen by the first characters alone: text starting with a category keyword is
    // parsed only as long, never retried as short.
    out.is_long = match_category(spec).number != 0;
    if (out.is_long) return parse_long_spec(err, spec, registry, end, &out.long_spec);
    return parse_whole_short(err, spec, registry, &out.short_spec);
}

// Compares parsed values, so "en_US" and "en_us" match, and code sets match by number rather than
// by the name written.
bool same_locale(const ShortSpec &a, const ShortSpec &b) noexcept {
    return a.codeset == b.codeset && std::strcmp(a.lang_terr, b.lang_terr) == 0 &&
           std::strcmp(a.modifier, b.modifier) == 0;
}

int copy_text(void *err, std::string_view text, std::span<char> out) noexcept {
    return write_out(err, out, [&](Writer &w) { w.put(text); });
}

}  // namespace

CategoryMatch match_category(std::string_view text) noexcept {
    for (const CategoryKeyword &c : kCategories) {
        if (text.starts_with(c.keyword)) return {c.number, c.keyword.size()};
    }
    return {0, 0};
}

bool parse_short_spec(void *err, std::string_view text, const char *registry,
                      ShortSpec *out) noexcept {
    // The five language and territory characters must be followed by "." at index 5.
    if (!is_lang_terr(text) || text.size() < 6 || text[5] != '.') return false;
    ShortSpec s{};
    // Stored lower case; the "_" at index 2 passes through unchanged.
    for (std::size_t i = 0; i < 5; ++i) s.lang_terr[i] = to_lower(text[i]);
    std::size_t pos = 6;
    const std::size_t name_start = pos;
    // A code-set name may not start with "#".
    if (pos < text.size() && text[pos] == '#') return false;
    while (pos < text.size() && is_codeset_char(text[pos])) {
        // A name longer than kCodesetNameMax characters fails here instead of being cut short.
        if (pos - name_start == kCodesetNameMax) return false;
        ++pos;
    }
    if (pos == name_start) return false;
    // The name is resolved to its number through the registry; an unknown name makes the whole
    // specifier fail.
    s.codeset = codeset_number(err, text.substr(name_start, pos - name_start), registry);
    if (s.codeset == kNoCodeset) return false;
    // The modifier is optional, and "@" followed by no letters or digits gives an empty modifier.
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        std::size_t n = 0;
        while (pos < text.size() && is_alnum(text[pos])) {
            // A fifth modifier character fails the parse, keeping room for the NUL in the
            // five-byte field.
            if (n == kModifierSize - 1) return false;
            s.modifier[n++] = text[pos++];
        }
    }
    // length may stop short of text.size(); each caller decides whether trailing text is allowed.
    s.length = pos;
    *out = s;
    return true;
}

bool parse_long_spec(void *err, std::string_view text, const char *registry, LongEnd end,
                     LongSpec *out) noexcept {
    // Built in a local and copied out only at the end, so *out is untouched when parsing fails.
    LongSpec result{};
    std::size_t pos = 0;
    for (;;) {
        CategoryMatch category = match_category(text.substr(pos));
        if (category.number == 0) return false;
        // Each category may appear once; with six categories this also keeps count within the six
        // slots of entries.
        for (int i = 0; i < result.count; ++i) {
            if (result.entries[i].category == category.number) return false;
        }
        pos += category.length;
        if (!text.substr(pos).starts_with(kEquals)) return false;
        pos += kEquals.size();
        // The entry is filled in place but count advances only after it parses and passes the
        // code-set check.
        LongEntry &entry = result.entries[result.count];
        entry.category = category.number;
        // Where the short specifier starts in text, so spec_to_short and spec_to_category can copy
        // it out verbatim.
        entry.spec_offset = pos;
        if (!parse_short_spec(err, text.substr(pos), registry, &entry.spec)) return false;
        // Every entry must resolve to the same code-set number as the first entry.
        if (result.count > 0 && entry.spec.codeset != result.entries[0].spec.codeset) return false;
        pos += entry.spec.length;
        ++result.count;
        // Text ending right after an entry is accepted only under kSeparatorOptional: "GL_CTYPE =
        // en_us.x" passes there and fails under the other two rules.
        if (pos == text.size()) {
            if (end != LongEnd::kSeparatorOptional) return false;
            break;
        }
        if (!text.substr(pos).starts_with(kSeparator)) return false;
        pos += kSeparator.size();
        entry.separated = true;
        // Under kSixEntries reading stops after the sixth separator, whatever follows.
        if (end == LongEnd::kSixEntries && result.count == 6) break;
        // Text ending right after " ; " closes the specifier; under kSixEntries that means fewer
        // than six entries, which fails.
        if (pos == text.size()) {
            if (end == LongEnd::kSixEntries) return false;
            break;
        }
    }
    *out = result;
    return true;
}

int spec_to_file_name(void *err, std::string_view spec, const char *registry, std::string_view dir,
                      std::span<char> out) noexcept {
    AnySpec any;
    // Each entry of a long specifier keeps its own trailing separator or lack of one, and the
    // output copies that choice.
    if (!parse_any(err, spec, registry, LongEnd::kSeparatorOptional, any)) {
        return fail(err);
    }
    // A short specifier gives a bare file name, with no directory mark.
    if (!any.is_long)
        return write_out(err, out, [&](Writer &w) { put_file_name(w, any.short_spec); });
    // Each entry keeps its keyword and " = ", while its short specifier is replaced by the
    // directory mark and its file name, in the input's entry order.
    return write_out(err, out, [&](Writer &w) {
        for (int i = 0; i < any.long_spec.count; ++i) {
            const LongEntry &e = any.long_spec.entries[i];
            w.put(keyword_of(e.category));
            w.put(kEquals);
            w.put_mark(dir);
            put_file_name(w, e.spec);
            if (e.separated) w.put(kSeparator);
        }
    });
}

int spec_to_message_dir(void *err, std::string_view spec, const char *registry,
                        std::span<char> out) noexcept {
    AnySpec any;
    if (!parse_any(err, spec, registry, LongEnd::kSeparatorOptional, any)) {
        return fail(err);
    }
    // A short specifier is its own messages locale; for a long one the GL_MESSAGES entry is used,
    // and without one the text counts as no specifier.
    const ShortSpec *messages = any.is_long ? nullptr : &any.short_spec;
    for (int i = 0; any.is_long && i < any.long_spec.count; ++i) {
        if (any.long_spec.entries[i].category == kCategoryMessages) {
            messages = &any.long_spec.entries[i].spec;
        }
    }
    if (messages == nullptr) return fail(err);
    // ll_tt/xxxx: the locale file name without modifier and extension.
    return write_out(err, out, [&](Writer &w) {
        w.put(messages->lang_terr);
        w.put('/');
        w.put_hex4(messages->codeset);
    });
}

int spec_to_normalised(void *err, std::string_view spec, const char *registry,
                       std::span<char> out) noexcept {
    AnySpec any;
    // A long specifier must list six entries, each followed by " ; ".
    if (!parse_any(err, spec, registry, LongEnd::kSixEntries, any)) {
        return fail(err);
    }
    if (!any.is_long)
        return write_out(err, out, [&](Writer &w) { put_normalised(w, any.short_spec); });
    // Every entry is written in normalised form and always followed by a separator.
    return write_out(err, out, [&](Writer &w) {
        for (int i = 0; i < any.long_spec.count; ++i) {
            const LongEntry &e = any.long_spec.entries[i];
            w.put(keyword_of(e.category));
            w.put(kEquals);
            put_normalised(w, e.spec);
            w.put(kSeparator);
        }
    });
}

std::uint16_t spec_to_codeset(void *err, std::string_view spec, const char *registry) noexcept {
    // Over-long text skips both parsers and is looked up whole as a code-set name.
    if (spec.size() <= kSpecMax) {
        LongSpec long_spec;
        // Here every entry must end with " ; "; when this fails the text falls through to the
        // short parse and then the whole-text lookup below.
        if (match_category(spec).number != 0 &&
            parse_long_spec(err, spec, registry, LongEnd::kSeparatorRequired, &long_spec)) {
            // All entries share one code set, so the first entry's number answers for the whole
            // specifier.
            return long_spec.entries[0].spec.codeset;
        }
        ShortSpec short_spec;
        if (parse_short_spec(err, spec, registry, &short_spec)) {
            if (short_spec.length == spec.size()) return short_spec.codeset;
            // Text left after a short specifier is looked up on its own as a code-set name.
            return codeset_number(err, spec.substr(short_spec.length), registry);
        }
    }
    return codeset_number(err, spec, registry);
}

int conversion_file_name(void *err, std::uint16_t source, std::uint16_t target,
                         std::string_view dir, std::span<char> out) noexcept {
    // Directory mark, two four-digit hex numbers and ".cvo": from 819 to 437 gives "033301b5.cvo",
    // 12 characters after the mark.
    return write_out(err, out, [&](Writer &w) {
        w.put_mark(dir);
        w.put_hex4(source);
        w.put_hex4(target);
        w.put(".cvo");
    });
}

int split_file_name(void *err, const char *file_name, std::span<char> lang_terr,
                    std::span<char> codeset, std::span<char> modifier) noexcept {
    if (file_name == nullptr) return fail(err);
    // Reads at most one byte past the longest file name.
    const std::string_view text(file_name, ::strnlen(file_name, kLocaleFileNameMax + 1));
    // Either slash may follow ll_tt, and at least one hex digit must come next.
    if (!is_lang_terr(text) || text.size() < 7 || (text[5] != '/' && text[5] != '\\') ||
        !is_hex(text[6])) {
        return fail(err);
    }
    std::size_t pos = 6;
    unsigned number = 0;
    // One to four hex digits in either case: "0333" gives 819.
    for (int n = 0; n < 4 && pos < text.size() && is_hex(text[pos]); ++n, ++pos) {
        char c = to_lower(text[pos]);
        number = number * 16 + static_cast<unsigned>(is_digit(c) ? c - '0' : c - 'a' + 10);
    }
    const std::size_t mod_start = pos;
    // The modifier runs up to "." or the end of the text; nothing after the "." is examined.
    while (pos < text.size() && text[pos] != '.') {
        // A non-alphanumeric or fifth modifier character fails.
        if (!is_alnum(text[pos]) || pos - mod_start == kModifierSize - 1) return fail(err);
        ++pos;
    }
    const std::string_view mod = text.substr(mod_start, pos - mod_start);
    // Buffers are checked only after the name parses, so a bad name reports not-a-specifier even
    // when the buffers are also bad.
    if (lang_terr.size() < kLangTerrSize || codeset.size() < kCodesetTextSize ||
        modifier.size() < kModifierSize || lang_terr.data() == nullptr ||
        codeset.data() == nullptr || modifier.data() == nullptr) {
        set_error(err, kBadArgument);
        return -1;
    }
    // "en_us/0333.lco" splits into "en_US", "819" and an empty modifier: language lower case,
    // territory upper case, number in decimal.
    lang_terr[0] = to_lower(text[0]);
    lang_terr[1] = to_lower(text[1]);
    lang_terr[2] = '_';
    lang_terr[3] = to_upper(text[3]);
    lang_terr[4] = to_upper(text[4]);
    lang_terr[5] = '\0';
    // The number is at most 0xFFFF, whose five decimal digits and NUL fill kCodesetTextSize.
    std::snprintf(codeset.data(), kCodesetTextSize, "%u", number);
    std::memcpy(modifier.data(), mod.data(), mod.size());
    modifier[mod.size()] = '\0';
    return 0;
}

int join_pieces(void *err, const char *lang_terr, const char *codeset, const char *modifier,
                std::span<char> out) noexcept {
    if (lang_terr == nullptr || codeset == nullptr) return fail(err);
    // Only the first five characters of lang_terr are read and checked.
    const std::string_view lt(lang_terr, ::strnlen(lang_terr, 5));
    const std::string_view cs(codeset, ::strnlen(codeset, kCodesetTextSize));
    const std::string_view mod =
        modifier == nullptr ? std::string_view()
                            : std::string_view(modifier, ::strnlen(modifier, kModifierSize));
    // strnlen stops at the buffer size, so a sixth code-set character or a fifth modifier
    // character reaches these checks and fails.
    if (!is_lang_terr(lt) || cs.empty() || cs.size() >= kCodesetTextSize ||
        mod.size() >= kModifierSize) {
        return fail(err);
    }
    // Hex digits are accepted, so the decimal text split_file_name writes passes.
    for (char c : cs) {
        if (!is_hex(c)) return fail(err);
    }
    for (char c : mod) {
        if (!is_alnum(c)) return fail(err);
    }
    // Pieces are joined without changing case: "en_US", "819" and "" give "en_US.819".
    return write_out(err, out, [&](Writer &w) {
        w.put(lt);
        w.put('.');
        w.put(cs);
        if (!mod.empty()) {
            w.put('@');
            w.put(mod);
        }
    });
}

bool is_spec(void *err, std::string_view spec, const char *registry) noexcept {
    AnySpec any;
    if (parse_any(err, spec, registry, LongEnd::kSeparatorOptional, any)) {
        return true;
    }
    // Any parse failure is reported as not a specifier.
    set_error(err, kNotSpecifier);
    return false;
}

int short_to_long(void *err, std::string_view spec, const char *registry,
                  std::span<char> out) noexcept {
    ShortSpec short_spec;
    // Only a short specifier spanning the whole text is accepted.
    if (!parse_whole_short(err, spec, registry, &short_spec)) return fail(err);
    return write_out(err, out, [&](Writer &w) {
        // The text is copied verbatim under each keyword in table order, with " ; " between
        // entries and none after the last.
        for (std::size_t i = 0; i < std::size(kCategories); ++i) {
            if (i > 0) w.put(kSeparator);
            w.put(kCategories[i].keyword);
            w.put(kEquals);
            w.put(spec);
        }
    });
}

int spec_to_short(void *err, std::string_view spec, const char *registry,
                  std::span<char> out) noexcept {
    AnySpec any;
    if (!parse_any(err, spec, registry, LongEnd::kSeparatorOptional, any)) {
        return fail(err);
    }
    // A short specifier is returned exactly as written.
    if (!any.is_long) return copy_text(err, spec, out);
    const LongEntry &first = any.long_spec.entries[0];
    // A long specifier reduces to short only when every entry names the same locale; then the
    // first entry's text, as written, is returned.
    for (int i = 1; i < any.long_spec.count; ++i) {
        if (!same_locale(any.long_spec.entries[i].spec, first.spec)) return fail(err);
    }
    return copy_text(err, spec.substr(first.spec_offset, first.spec.length), out);
}

int spec_to_category(void *err, std::string_view spec, int category, const char *registry,
                     std::span<char> out) noexcept {
    // kCategoryAll asks for the whole locale, which is what spec_to_short answers.
    if (category == kCategoryAll) return spec_to_short(err, spec, registry, out);
    if (keyword_of(category).empty()) {
        set_error(err, kBadArgument);
        return -1;
    }
    AnySpec any;
    if (!parse_any(err, spec, registry, LongEnd::kSeparatorOptional, any)) {
        return fail(err);
    }
    // A short specifier covers every category, so it is returned whole.
    if (!any.is_long) return copy_text(err, spec, out);
    for (int i = 0; i < any.long_spec.count; ++i) {
        const LongEntry &e = any.long_spec.entries[i];
        if (e.category == category) {
            return copy_text(err, spec.substr(e.spec_offset, e.spec.length), out);
        }
    }
    // A long specifier without the requested category counts as no specifier.
    return fail(err);
}

int file_to_spec(void *err, const char *path, std::span<char> out) noexcept {
    if (path == nullptr || *path == '\0') return fail(err);
    // The file must be found before its name is converted; on failure -1 is returned without
    // storing kNotSpecifier.
    std::FILE *file = path_search(err, path, "lc", "11");
    if (file == nullptr) return -1;
    stream_close(file);
    // The relative name is the last two components: ll_tt/xxxx[modifier].lco.
    const char *start = path;
    const char *last = nullptr;
    // start ends just after the second-to-last separator: "/a/en_us/0333.lco" leaves
    // "en_us/0333.lco"; with one separator or none, start stays at path.
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == kDirectoryMark) {
            if (last != nullptr) start = last + 1;
            last = p;
        }
    }
    char lang_terr[kLangTerrSize];
    char codeset[kCodesetTextSize];
    char modifier[kModifierSize];
    // The pieces pass through local buffers of the documented sizes and are joined, giving
    // "en_US.819" for that example.
    if (split_file_name(err, start, lang_terr, codeset, modifier) != 0) return -1;
    return join_pieces(err, lang_terr, codeset, modifier, out);
}

}  // namespace tarnwick::gls
