// DATE text: the fast numeric reader and writer, the field reader, and the
// readers and writers under a set of date settings.
//
// The fast paths (read_numeric_date, write_numeric_date) touch only ASCII
// digits and separators and never call the locale engine; everything else
// (names, eras, other calendars, locale formats) goes through it.
#include <cstring>

#include "datetime/date.h"
#include "datetime/date_chars.h"
#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

constexpr bool is_digit(char c) {
    return is_ascii_digit(c);
}
constexpr bool is_space(char c) {
    return is_ascii_space(c);
}

const char *skip_spaces(const char *p, const char *end) {
    while (p < end && is_space(*p)) ++p;
    return p;
}

// Reads up to max_digits digits at p; the value, and p and the count moved.
int read_digits(const char *&p, const char *end, int max_digits, int &count) {
    int value = 0;
    count = 0;
    while (p < end && count < max_digits && is_digit(*p)) {
        value = value * 10 + (*p++ - '0');
        ++count;
    }
    return value;
}

bool valid_order(const int order[3]) {
    for (int i = 0; i < 3; ++i) {
        if (order[i] < kFieldDay || order[i] > kFieldYear) return false;
    }
    return true;
}

// A year of one or two digits placed in its century; a longer one as it is.
DateStatus full_year(int month, int day, int year, int digits, char century, int &out) {
    if (digits > 2) {
        out = year;
        return DateStatus::kOk;
    }
    int c = 0;
    if (DateStatus s = century_for(month, day, year, century, c); s != DateStatus::kOk) return s;
    if (c > 99) return DateStatus::kBadFormat;
    out = c * 100 + year % 100;
    return DateStatus::kOk;
}

// The first name of either list that matches at p: its position in the
// list and its length; -1 when none does.
int match_list(const LocaleText &text, const char *p, const char *end, const NameList &full,
               const NameList &abbrev, std::size_t &len) {
    for (const NameList *list : {&full, &abbrev}) {
        for (int i = 0; i < list->count; ++i) {
            if ((len = text.match(p, end, list->names[i])) != 0) return i;
        }
    }
    return -1;
}

// ---- The field reader ----------------------------------------------------------------

struct FieldValue {
    int value = 0;
    int digits = 0;
    bool read = false;
};

class FieldScanner {
  public:
    FieldScanner(std::string_view text, int era_kind, ReadMode mode, const DateSettings &s)
        : p_(text.data()),
          end_(text.data() + text.size()),
          era_kind_(era_kind),
          strict_(mode == ReadMode::kStrict),
          settings_(s),
          text_(s.locale) {}

    DateStatus scan(const int order[3], ScannedDate &out) {
        FieldValue fields[4];                       // by field kind
        bool separated[3] = {false, false, false};  // a separator came before field i
        int read_count = 0;
        p_ = skip_spaces(p_, end_);
        for (int i = 0; i < 3; ++i) {
            const int kind = order[i];
            FieldValue &f = fields[kind];
            skipped_separator_ = false;
            DateStatus s = kind == kFieldDay     ? read_day(f)
                           : kind == kFieldMonth ? read_month(f, out)
                                                 : read_year(f, i, separated, out);
            if (s != DateStatus::kOk) return s;
            if (!f.read) {
                // A day or month whose digits a four-digit year took.
                if (!split_year(order, i, fields)) return missing(kind);
                continue;
            }
            separated[i] = skipped_separator_;
            ++read_count;
            if (i == 2 && read_count == 3 && separated[1] != separated[2]) {
                return DateStatus::kBadText;
            }
        }
        if (DateStatus s = check_rest(); s != DateStatus::kOk) return s;
        out.day = fields[kFieldDay].value;
        out.month = fields[kFieldMonth].value;
        out.year = negative_year_ ? -fields[kFieldYear].value : fields[kFieldYear].value;
        out.year_digits = fields[kFieldYear].digits;
        return DateStatus::kOk;
    }

  private:
    static DateStatus missing(int kind) {
        return kind == kFieldDay     ? DateStatus::kBadDay
               : kind == kFieldMonth ? DateStatus::kBadMonth
                                     : DateStatus::kBadYear;
    }

    void read_number(FieldValue &f, int max_digits) {
        f.value = read_digits(p_, end_, max_digits, f.digits);
        f.read = f.digits > 0;
    }

    // Day: in strict mode at most one separator character, then only blanks.
    DateStatus read_day(FieldValue &f) {
        if (strict_) {
            if (p_ < end_ && !is_digit(*p_)) {
                p_ += text_.char_len(p_, end_);
                p_ = skip_spaces(p_, end_);
                skipped_separator_ = true;
            }
        } else {
            while (p_ < end_ && !is_digit(*p_)) {
                p_ += text_.char_len(p_, end_);
                skipped_separator_ = true;
            }
        }
        if (p_ < end_ && is_digit(*p_)) read_number(f, 2);
        if (!f.read && p_ < end_) return DateStatus::kBadDay;
        return DateStatus::kOk;
    }

    // Month: a name of either list, or one or two digits. In strict mode one
    // non-blank character at most may come before it.
    DateStatus read_month(FieldValue &f, ScannedDate &out) {
        int skipped_nonblank = 0;
        while (p_ < end_) {
            if (is_digit(*p_)) {
                read_number(f, 2);
                return DateStatus::kOk;
            }
            std::size_t len = 0;
            int m = match_list(text_, p_, end_, settings_.months, settings_.month_abbrevs, len);
            if (m >= 0) {
                f.value = m + 1;
                f.digits = 2;
                f.read = true;
                out.month_named = true;
                p_ += len;
                return DateStatus::kOk;
            }
            if (!is_space(*p_) && strict_ && ++skipped_nonblank > 1) return DateStatus::kBadMonth;
            p_ += text_.char_len(p_, end_);
            skipped_separator_ = true;
        }
        return DateStatus::kOk;
    }

    // Finds the first era name at or after the current position.
    void find_era(ScannedDate &out) {
        for (const char *q = p_; q < end_; q += text_.char_len(q, end_)) {
            std::size_t len = 0;
            int e = match_list(text_, q, end_, settings_.eras, settings_.era_abbrevs, len);
            if (e >= 0) {
                out.era = e;
                era_begin_ = q;
                era_end_ = q + len;
                return;
            }
        }
    }

    // Year: an era name first where the era form asks for one, then one to
    // four digits. In strict mode blanks and one other character at most
    // may come before it (the era name and a sign aside).
    DateStatus read_year(FieldValue &f, int index, const bool *separated, ScannedDate &out) {
        const bool has_eras = settings_.eras.count > 0 || settings_.era_abbrevs.count > 0;
        if (era_kind_ >= 1 && era_kind_ <= 3 && has_eras) {
            find_era(out);
            if (out.era < 0 && era_kind_ != 2) return DateStatus::kNoEra;
        }
        int nonblank = 0;
        bool blanks = false;
        const char *last_nonblank = nullptr;
        while (p_ < end_ && !is_digit(*p_)) {
            if (p_ == era_begin_) {
                p_ = era_end_;
                continue;
            }
            if (is_space(*p_)) {
                blanks = true;
            } else {
                ++nonblank;
                last_nonblank = p_;
            }
            p_ += text_.char_len(p_, end_);
        }
        // With era kind 2 a "-" right before the digits is the year's sign
        // when a separator came before it, when it leads the text, or when
        // the two fields before the year ran together.
        if (era_kind_ == 2 && last_nonblank != nullptr && *last_nonblank == '-' &&
            last_nonblank + 1 == p_ &&
            (nonblank > 1 || index == 0 || (index == 2 && !separated[1]))) {
            negative_year_ = true;
            --nonblank;
        }
        skipped_separator_ = blanks || nonblank > 0;
        if (strict_ && nonblank > 1) return DateStatus::kBadYear;
        if (p_ < end_) read_number(f, 4);
        return DateStatus::kOk;
    }

    // A day or month field found no digits: when a four-digit year just
    // before it (or two fields before it, with a two-digit field between)
    // ran into it, the year keeps its first two digits and hands the last
    // two on.
    bool split_year(const int order[3], int index, FieldValue *fields) {
        const int kind = order[index];
        if (kind == kFieldYear) return false;
        FieldValue &year = fields[kFieldYear];
        if (!year.read || year.digits != 4) return false;
        const int hi = year.value / 100;
        const int lo = year.value % 100;
        if (index >= 1 && order[index - 1] == kFieldYear) {
            fields[kind] = {lo, 2, true};
        } else if (index == 2 && order[0] == kFieldYear && fields[order[1]].digits == 2) {
            fields[kind] = fields[order[1]];
            fields[order[1]] = {lo, 2, true};
        } else {
            return false;
        }
        year = {hi, 2, true};
        return true;
    }

    DateStatus check_rest() const {
        for (const char *q = p_; q < end_; ++q) {
            if (q == era_begin_) {
                q = era_end_ - 1;
                continue;
            }
            if (strict_ ? !is_space(*q) : is_digit(*q)) return DateStatus::kBadText;
        }
        return DateStatus::kOk;
    }

    const char *p_;
    const char *end_;
    int era_kind_;
    bool strict_;
    const DateSettings &settings_;
    LocaleText text_;
    bool skipped_separator_ = false;
    bool negative_year_ = false;
    const char *era_begin_ = nullptr;
    const char *era_end_ = nullptr;
};

bool blank(std::string_view text) {
    for (char c : text) {
        if (!is_space(c)) return false;
    }
    return true;
}

// A bounded text under construction; fits() stays false once anything did
// not fit.
class Builder {
  public:
    void add(const char *text) { add(text, std::strlen(text)); }
    void add(const char *text, std::size_t n) {
        if (n >= sizeof buf_ - len_) {
            ok_ = false;
            return;
        }
        std::memcpy(buf_ + len_, text, n);
        len_ += n;
        buf_[len_] = '\0';
    }
    // value (0..9999) with at least min_digits digits.
    void add_number(int value, int min_digits) {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 8);
        while (n < min_digits && n < 8) digits[n++] = '0';
        char forward[8];
        for (int i = 0; i < n; ++i) forward[i] = digits[n - 1 - i];
        add(forward, static_cast<std::size_t>(n));
    }
    bool fits() const { return ok_; }
    const char *text() const { return buf_; }

  private:
    char buf_[256] = {};
    std::size_t len_ = 0;
    bool ok_ = true;
};

// Fields with an era name, or in a calendar that is not Gregorian: a text
// normalised for the locale engine's parser, read through a matching
// format.
DateStatus convert_through_format(const ScannedDate &f, const DateSettings &s, char century,
                                  std::int32_t &date) {
    Builder text;
    Builder format;
    if (!s.gregorian && f.month_named && f.month >= 1 && f.month <= s.months.count &&
        s.months.names[f.month - 1] != nullptr) {
        text.add(s.months.names[f.month - 1]);
        text.add(" ");
        format.add("%b %d ");
    } else {
        text.add_number(f.month, 1);
        text.add(" ");
        format.add("%m %d ");
    }
    text.add_number(f.day, 1);
    text.add(" ");
    const int digits = f.year_digits < 1 ? 1 : f.year_digits;
    const int magnitude = f.year < 0 ? -f.year : f.year;
    if (f.era >= 0) {
        const NameList &names = s.eras.count > f.era ? s.eras : s.era_abbrevs;
        const char *name = names.names[f.era];
        text.add(name != nullptr ? name : "");
        text.add_number(magnitude, digits);
        const char spec[] = {'%', 'E',
                             'C', '%',
                             '0', static_cast<char>('0' + digits),
                             '.', static_cast<char>('0' + digits),
                             'E', 'y',
                             '\0'};
        format.add(spec);
    } else {
        if (f.year < 0) text.add("-");
        text.add_number(magnitude, digits);
        format.add(f.year_digits == 4 ? "%iY" : "%iy");
    }
    if (!text.fits() || !format.fits()) return DateStatus::kBadText;
    return read_formatted_date(text.text(), format.text(), s, century, date);
}

const char *dhl_rdefmtdate() noexcept {
    return idx_ggetenv("DHL_RDEFMTDATE", TW_IDX_DHL_RDEFMTDATE);
}

}  // namespace

DateStatus read_numeric_date(std::string_view text, const int order[3], ReadMode mode, char century,
                             std::int32_t &date) noexcept {
    if (!valid_order(order)) return DateStatus::kBadFormat;
    const char *p = text.data();
    const char *end = p + text.size();
    p = skip_spaces(p, end);
    int value[4] = {0, 0, 0, 0};  // by field kind
    int digits[4] = {0, 0, 0, 0};
    int fields = 0;
    int separators = 0;
    int total_digits = 0;
    for (int i = 0; i < 3 && p < end; ++i) {
        if (!is_digit(*p)) {
            if (fields == 0) break;
            ++p;
            p = skip_spaces(p, end);
            if (p == end || !is_digit(*p)) break;
            ++separators;
        }
        const int kind = order[i];
        value[kind] = read_digits(p, end, kind == kFieldYear ? 4 : 2, digits[kind]);
        total_digits += digits[kind];
        ++fields;
    }
    if (skip_spaces(p, end) != end) return DateStatus::kBadFormat;
    if (mode == ReadMode::kStrict && separators != 0 && separators != 2) {
        return DateStatus::kBadFormat;
    }
    if (fields == 3) {
        if (separators != 2 && total_digits != 6 && total_digits != 8) {
            return DateStatus::kBadFormat;
        }
    } else if (fields == 2 && digits[kFieldYear] == 4 && total_digits == 6) {
        // Fields run together (991231 read as year, month, day): the year
        // keeps two digits, the field after it takes the other two, and
        // the value read last moves on to the field that was not read.
        const int lo = value[kFieldYear] % 100;
        if (order[0] == kFieldYear) {
            value[order[2]] = value[order[1]];
            value[order[1]] = lo;
        } else if (order[1] == kFieldYear) {
            value[order[2]] = lo;
        } else {
            return DateStatus::kBadFormat;
        }
        value[kFieldYear] /= 100;
        digits[kFieldYear] = 2;
    } else {
        return DateStatus::kBadFormat;
    }
    int year = 0;
    if (DateStatus s = full_year(value[kFieldMonth], value[kFieldDay], value[kFieldYear],
                                 digits[kFieldYear], century, year);
        s != DateStatus::kOk) {
        return s;
    }
    return date_from_mdy(value[kFieldMonth], value[kFieldDay], year, date);
}

DateStatus scan_date_fields(std::string_view text, const int order[3], int era_kind, ReadMode mode,
                            const DateSettings &settings, ScannedDate &out) noexcept {
    if (!valid_order(order)) return DateStatus::kBadFormat;
    out = ScannedDate{};
    FieldScanner scanner(text, era_kind, mode, settings);
    return scanner.scan(order, out);
}

DateStatus scan_date(std::string_view text, const int order[3], int era_kind, ReadMode mode,
                     const DateSettings &settings, char century, std::int32_t &date) noexcept {
    if (blank(text)) {
        if (dhl_rdefmtdate() == nullptr) date = kNullDate;
        return DateStatus::kOk;
    }
    ScannedDate f;
    if (DateStatus s = scan_date_fields(text, order, era_kind, mode, settings, f);
        s != DateStatus::kOk) {
        return s;
    }
    if (f.era < 0 && settings.gregorian) {
        int year = 0;
        if (f.year < 0) {
            year = f.year;  // a year before the era's start needs an era name
        } else if (DateStatus s = full_year(f.month, f.day, f.year, f.year_digits, century, year);
                   s != DateStatus::kOk) {
            return s;
        }
        return date_from_mdy(f.month, f.day, year, date);
    }
    return convert_through_format(f, settings, century, date);
}

DateStatus read_date(const char *text, const DateSettings &settings, char century,
                     std::int32_t &date) noexcept {
    date = kNullDate;
    if (settings.format == nullptr) return DateStatus::kBadFormat;
    if (settings.dbdate_style == 0) {
        return read_formatted_date(text, settings.format, settings, century, date);
    }
    const std::string_view view(text);
    if (settings.era_kind == 0 && settings.gregorian &&
        read_numeric_date(view, settings.order, ReadMode::kStrict, century, date) ==
            DateStatus::kOk) {
        return DateStatus::kOk;
    }
    date = kNullDate;
    return scan_date(view, settings.order, settings.era_kind, ReadMode::kStrict, settings, century,
                     date);
}

namespace {

// The field order a locale format writes, for reading its output back.
void order_of_format(const char *format, int order[3]) {
    int n = 0;
    bool seen[4] = {false, false, false, false};
    auto add = [&](int kind) {
        if (n < 3 && !seen[kind]) {
            seen[kind] = true;
            order[n++] = kind;
        }
    };
    for (const char *f = format; *f != '\0'; ++f) {
        if (*f != '%' || f[1] == '\0') continue;
        ++f;
        while (*f != '\0' && std::strchr("-0+ '.123456789", *f) != nullptr) ++f;
        if (*f == 'E' || *f == 'O' || *f == 'i') ++f;
        switch (*f) {
            case 'd':
            case 'e':
                add(kFieldDay);
                break;
            case 'm':
            case 'b':
            case 'B':
            case 'h':
                add(kFieldMonth);
                break;
            case 'y':
            case 'Y':
                add(kFieldYear);
                break;
            case 'D':
                add(kFieldMonth);
                add(kFieldDay);
                add(kFieldYear);
                break;
            default:
                break;
        }
        if (*f == '\0') break;
    }
    for (int kind = kFieldDay; kind <= kFieldYear && n < 3; ++kind) add(kind);
}

}  // namespace

DateStatus written_fields(std::int32_t date, const DateSettings &settings,
                          ScannedDate &fields) noexcept {
    char text[kDateTextSize];
    if (DateStatus s = write_date(date, settings, text, sizeof text); s != DateStatus::kOk) {
        return s;
    }
    int order[3] = {settings.order[0], settings.order[1], settings.order[2]};
    int era_kind = settings.era_kind;
    if (settings.dbdate_style == 0) {
        order_of_format(settings.format, order);
        era_kind = std::strstr(settings.format, "%E") != nullptr ? 3 : 0;
    }
    return scan_date_fields(text, order, era_kind, ReadMode::kStrict, settings, fields);
}

// ---- Writing -------------------------------------------------------------------------

int write_numeric_date(std::int32_t date, const char *format, char *out, int size) noexcept {
    if (format == nullptr || out == nullptr || size <= 0 || !in_date_range(date)) return -1;
    const CivilDate c = civil_from_days(date);
    // Built in a local buffer first: a directive writes at most 4 bytes, and
    // longer formats go to the locale formatter.
    char buf[72];
    char *o = buf;
    char *const limit = buf + sizeof buf - 4;
    auto two = [&o](int v) {
        o[0] = static_cast<char>('0' + v / 10);
        o[1] = static_cast<char>('0' + v % 10);
        o += 2;
    };
    for (const char *f = format; *f != '\0'; ++f) {
        if (o >= limit) return -1;
        if (*f != '%') {
            if (static_cast<unsigned char>(*f) >= 0x80) return -1;
            *o++ = *f;
            continue;
        }
        ++f;
        if (*f == 'i' && (f[1] == 'y' || f[1] == 'Y')) ++f;
        switch (*f) {
            case 'd':
                two(c.day);
                break;
            case 'm':
                two(c.month);
                break;
            case 'y':
                two(c.year % 100);
                break;
            case 'Y':
                two(c.year / 100);
                two(c.year % 100);
                break;
            default:
                return -1;
        }
    }
    const auto len = static_cast<int>(o - buf);
    if (len >= size) return -1;
    std::memcpy(out, buf, static_cast<std::size_t>(len));
    out[len] = '\0';
    return len;
}

DateStatus write_date(std::int32_t date, const DateSettings &settings, char *out,
                      int size) noexcept {
    if (settings.format == nullptr) {
        if (out != nullptr && size > 0) out[0] = '\0';
        return DateStatus::kBadFormat;
    }
    return write_formatted_date(date, settings.format, settings, out, size);
}

}  // namespace tarnwick::datetime
