// DATE masks: the caller's mm/dd/yyyy-style masks turned into locale
// formats, with their field order and era kind.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "datetime/date.h"
#include "datetime/date_chars.h"

namespace tarnwick::datetime {
namespace {

// The calendar suffix taken from the mask's last two characters: C1, J1, J2, or none.
enum class Suffix { kNone, kC1, kJ1, kJ2 };

// A mask element: its letters (matched without regard to case), its locale
// format and the field it stands for (0: none). A null format marks the
// plain years, whose format depends on the calendar suffix.
struct Element {
    const char *letters;
    const char *format;
    int field;
    // era is true for the e, g and n year elements; convert_mask uses it to decide era_kind when
    // the mask has no suffix.
    bool era;
    bool four_digits;
};
// The first element that matches at a position is taken.
constexpr Element kElements[] = {
    {"ddd", "%a", 0, false, false},
    {"dd", "%d", kFieldDay, false, false},
    {"ww", "%a", 0, false, false},
    {"mmm", "%b", kFieldMonth, false, false},
    {"mm", "%m", kFieldMonth, false, false},
    {"eyyyy", "%EC%04.4Ey", kFieldYear, true, true},
    {"eyy", "%EC%02.2Ey", kFieldYear, true, false},
    {"gyyyy", "%Eg%04.4Ey", kFieldYear, true, true},
    {"nyyyy", "%Eg%04.4Ey", kFieldYear, true, true},
    {"gyy", "%Eg%02.2Ey", kFieldYear, true, false},
    {"nyy", "%Eg%02.2Ey", kFieldYear, true, false},
    {"nnnnyyyy", "%EC%04.4Ey", kFieldYear, true, true},
    {"nnnnyy", "%EC%02.2Ey", kFieldYear, true, false},
    {"yyyy", nullptr, kFieldYear, false, true},
    {"yy", nullptr, kFieldYear, false, false},
};

// The most format bytes one mask byte turns into.
constexpr std::size_t kMaxExpansion = 5;

// The rows of kElements whose letters start with first, in table order.
struct ElementSpan {
    // A half-open range [begin, end) of rows in kElements.
    int begin;
    int end;
};
// The row indices are written out by hand, so reordering or adding rows in kElements means
// updating this switch too. Within each range the longer letters come first, so "ddd" is tried
// before "dd". Both 'g' and 'n' get rows 7 to 12, which mix g and n rows; match_letters rejects
// the rows whose letters differ.
constexpr ElementSpan elements_starting_with(char first) {
    switch (first) {
        case 'd':
            return {0, 2};
        case 'w':
            return {2, 3};
        case 'm':
            return {3, 5};
        case 'e':
            return {5, 7};
        case 'g':
        case 'n':
            return {7, 13};
        case 'y':
            return {13, 15};
        default:
            return {0, 0};
    }
}
// This checks the table's size and three boundary rows only, not every index used by
// elements_starting_with.
static_assert(std::size(kElements) == 15 && kElements[13].letters[0] == 'y' &&
              kElements[12].letters[0] == 'n' && kElements[7].letters[0] == 'g');

// Only ASCII letters are changed, so the bytes of multibyte characters pass through unchanged.
char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns the length of letters when the mask text at p matches them within end, ignoring case on
// the mask side, and 0 otherwise; the table's letters are already lower-case.
std::size_t match_letters(const char *p, const char *end, const char *letters) {
    std::size_t n = 0;
    for (; letters[n] != '\0'; ++n) {
        if (p + n >= end || lower_ascii(p[n]) != letters[n]) return 0;
    }
    return n;
}

// Reads p[0] and p[1], so the caller must provide two bytes. The letter is matched without regard
// to case, but the digit must match exactly.
Suffix suffix_of(const char *p) {
    const char c = lower_ascii(p[0]);
    if (c == 'c' && p[1] == '1') return Suffix::kC1;
    if (c == 'j' && p[1] == '1') return Suffix::kJ1;
    if (c == 'j' && p[1] == '2') return Suffix::kJ2;
    return Suffix::kNone;
}

// Used for the plain "yyyy" and "yy" elements: with J2 they become %EC era years, with C1 or J1
// they become %Eg era years, and with no suffix they become %iY or %iy.
const char *plain_year_format(bool four_digits, Suffix suffix) {
    switch (suffix) {
        case Suffix::kJ2:
            return four_digits ? "%EC%04.4Ey" : "%EC%02.2Ey";
        case Suffix::kC1:
        case Suffix::kJ1:
            return four_digits ? "%Eg%04.4Ey" : "%Eg%02.2Ey";
        default:
            return four_digits ? "%iY" : "%iy";
    }
}

// With a null buffer it only counts bytes, which is how convert_mask measures a format. It does no
// bounds checking, so a non-null buffer must hold the measured length plus the terminating NUL.
class FormatOut {
  public:
    explicit FormatOut(char *out) : out_(out) {}
    void put(const char *text, std::size_t n) {
        if (out_ != nullptr) std::memcpy(out_ + len_, text, n);
        len_ += n;
    }
    std::size_t finish() {
        if (out_ != nullptr) out_[len_] = '\0';
        return len_;
    }

  private:
    char *out_;
    std::size_t len_ = 0;
};

}  // namespace

// Returns the format's length without its NUL, and writes nothing when out is null. info is reset
// first, then refilled with the field order, which fields are present and the era kind.
std::size_t convert_mask(std::string_view mask, const DateSettings &settings, MaskInfo &info,
                         char *out) noexcept {
    info = MaskInfo{};
    const LocaleText chars(settings.locale);
    const char *p = mask.data();
    const char *end = p + mask.size();

    // A calendar suffix is the mask's last character pair, when a character
    // starts there.
    const char *elements_end = end;
    Suffix suffix = Suffix::kNone;
    if (mask.size() >= 2) {
        const char *q = p;
        while (q < end - 2) q += chars.char_len(q, end);
        if (q == end - 2 && (suffix = suffix_of(q)) != Suffix::kNone) elements_end = q;
    }

    FormatOut o(out);
    int fields = 0;
    bool era_element = false;
    while (p < elements_end) {
        const Element *found = nullptr;
        std::size_t n = 0;
        const ElementSpan span = elements_starting_with(lower_ascii(*p));
        for (int i = span.begin; i < span.end; ++i) {
            if ((n = match_letters(p, elements_end, kElements[i].letters)) != 0) {
                found = &kElements[i];
                break;
            }
        }
        // Text that is no element is copied a whole character at a time.
        if (found == nullptr) {
            // Copied as it is; a "%" stays a literal "%" in the format.
            const int len = chars.char_len(p, elements_end);
            if (*p == '%') {
                o.put("%%", 2);
            } else {
                o.put(p, static_cast<std::size_t>(len));
            }
            p += len;
            continue;
        }
        const char *format = found->format != nullptr
                                 ? found->format
                                 : plain_year_format(found->four_digits, suffix);
        o.put(format, std::strlen(format));
        era_element = era_element || found->era;
        if (found->field != 0) {
            // Only the first three fields go into order; any later field still sets the has_
            // flags.
            if (fields < 3) info.order[fields++] = found->field;
            info.has_day = info.has_day || found->field == kFieldDay;
            info.has_month = info.has_month || found->field == kFieldMonth;
            info.has_year = info.has_year || found->field == kFieldYear;
        }
        p += n;
    }
    // A suffix decides the era kind on its own. Without one, an era element gives
    // settings.era_kind when dbdate_style is 1, and 1 otherwise; a mask with no era element gives
    // 0.
    switch (suffix) {
        case Suffix::kC1:
            info.era_kind = 2;
            break;
        case Suffix::kJ1:
        case Suffix::kJ2:
            info.era_kind = 1;
            break;
        default:
            info.era_kind = era_element ? (settings.dbdate_style == 1 ? settings.era_kind : 1) : 0;
            break;
    }
    return o.finish();
}

namespace {

// Empty text also counts as blank, so write_with_mask returns kOk for it without touching out.
bool blank(std::string_view text) {
    for (char c : text) {
        if (!is_ascii_space(c)) return false;
    }
    return true;
}

// True only when order holds day, month and year, each exactly once.
bool is_permutation(const int order[3]) {
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (order[i] < kFieldDay || order[i] > kFieldYear || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    return true;
}

DateStatus empty_field_error(int kind) {
    return kind == kFieldDay     ? DateStatus::kBadDay
           : kind == kFieldMonth ? DateStatus::kBadMonth
                                 : DateStatus::kBadYear;
}

// "-" and "/" separate fields and blanks do not count: a first or second
// field with nothing in it is refused with the error of its kind.
DateStatus check_empty_fields(std::string_view text, const int order[3]) {
    // Only the first two fields are checked, because the loop stops at the second separator. With
    // order month, day, year, "/15/2024" gives kBadMonth and "03//2024" gives kBadDay.
    int field = 0;
    bool content = false;
    for (char c : text) {
        if (c == '-' || c == '/') {
            if (!content) return empty_field_error(order[field]);
            if (++field == 2) break;
            content = false;
        } else if (c != ' ' && c != '\t') {
            content = true;
        }
    }
    return DateStatus::kOk;
}

}  // namespace

DateStatus write_with_mask(std::int32_t date, std::string_view mask, const DateSettings &settings,
                           char *out, int size) noexcept {
    if (blank(mask)) return DateStatus::kOk;
    MaskInfo info;
    // A mask byte becomes at most five format bytes ("yy" is "%EC%02.2Ey"),
    // so a short mask needs no measuring.
    char local[512];
    // A mask shorter than 102 bytes (512 / 5) needs at most 101 × 5 = 505 bytes plus the NUL, so
    // the local buffer is enough without measuring. A longer mask is measured by a first
    // convert_mask call that writes nothing.
    const std::size_t len = mask.size() < sizeof local / kMaxExpansion
                                ? mask.size() * kMaxExpansion
                                : convert_mask(mask, settings, info, nullptr);
    char *format = local;
    // Adds one byte for the NUL that FormatOut::finish writes.
    if (len >= sizeof local) {
        format = static_cast<char *>(std::malloc(len + 1));
        if (format == nullptr) return DateStatus::kNoMemory;
    }
    (void)convert_mask(mask, settings, info, format);
    const DateStatus s = write_formatted_date(date, format, settings, out, size);
    if (format != local) std::free(format);
    return s;
}

DateStatus read_with_mask(std::string_view text, std::string_view mask,
                          const DateSettings &settings, char century, std::int32_t &date) noexcept {
    MaskInfo info;
    (void)convert_mask(mask, settings, info, nullptr);
    if (!info.has_day || !info.has_month || !info.has_year || !is_permutation(info.order)) {
        return DateStatus::kBadFormat;
    }
    if (DateStatus s = check_empty_fields(text, info.order); s != DateStatus::kOk) return s;
    // The numeric reader is a shortcut used only for masks with no era in a Gregorian setting. If
    // it fails, the text is not refused here but goes on to scan_date.
    if (info.era_kind == 0 && settings.gregorian &&
        read_numeric_date(text, info.order, ReadMode::kLenient, century, date) == DateStatus::kOk) {
        return DateStatus::kOk;
    }
    return scan_date(text, info.order, info.era_kind, ReadMode::kLenient, settings, century, date);
}

// Compares raw bytes, and only at positions where a character starts, so a match never begins
// inside a multibyte character. Returns the byte offset of the match, or -1. An empty sub matches
// at offset 0, even when text is empty, because the check also runs at end.
std::ptrdiff_t find_substring(gl_locale *loc, std::string_view text,
                              std::string_view sub) noexcept {
    const LocaleText chars(loc);
    const char *p = text.data();
    const char *end = p + text.size();
    for (;;) {
        if (static_cast<std::size_t>(end - p) >= sub.size() &&
            std::memcmp(p, sub.data(), sub.size()) == 0) {
            return p - text.data();
        }
        if (p >= end) return -1;
        p += chars.char_len(p, end);
    }
}

}  // namespace tarnwick::datetime
