// DATE values and their text forms.
//
// A DATE is a signed 32-bit count of days: day 0 is 31 December 1899, day 1
// is 1 January 1900, on the Gregorian calendar carried back to year 1 with no
// gap. Valid values run from kMinDate (1 January 0001) to kMaxDate
// (31 December 9999); kNullDate is the NULL DATE.
//
// Vocabulary used across the family:
//   civil date   year 1..9999, month 1..12, day 1..days_in_month;
//   field order  three slots, each kFieldDay, kFieldMonth or kFieldYear, in
//                the order the fields are written in a date text;
//   date format  a locale-format text ("%m/%d/%iY") read and written by the
//                locale engine's time formatter and parser;
//   century mode the DBCENTURY letter R, C, F or P that places two-digit
//                years; 0 stands for "unset" and acts as R.
//
// The readers and writers here work on an explicit DateSettings record and an
// explicit century mode; the C functions fill both from the current GLS
// environment and DBCENTURY. None of them allocates except where noted.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "tarnwick/errors.h"

struct gentcb;
struct gl_locale;

namespace tarnwick::datetime {

inline constexpr std::int32_t kNullDate = INT32_MIN;
inline constexpr std::int32_t kMinDate = -693594;  // 1 January 0001
inline constexpr std::int32_t kMaxDate = 2958464;  // 31 December 9999

// The library's error numbers this family returns. Anything the locale
// environment reports passes through as a plain int.
enum class [[nodiscard]] DateStatus : int{
    kOk = 0,
    kBadYear = TW_E_BADYEAR,
    kBadMonth = TW_E_BADMONTH,
    kBadDay = TW_E_BADDAY,
    kDateRange = TW_E_DATERANGE,
    kNoMemory = TW_E_OUTOFMEM,
    kBadFormat = TW_E_DATEFMT,
    kBadText = TW_E_DATETEXT,
    kEraYear = TW_E_ERAYEAR,
    kNoEra = TW_E_NOERA,
    kBadField = TW_E_TIMEFIELD,
    kNoRoom = TW_E_NOROOM,
    kBadDirective = TW_E_FMTDIRECTIVE,
    kNoLocale = TW_E_NOLOCALE,
};
constexpr int to_int(DateStatus s) {
    return static_cast<int>(s);
}

// ---- Calendar ------------------------------------------------------------------------

struct CivilDate {
    int year;
    int month;
    int day;
};

constexpr bool is_leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int days_in_month(int year, int month) {
    constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kLengths[month - 1];
}

// Days from 1 January to the first of month in that year (0 for January).
constexpr int days_before_month(int year, int month) {
    constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return kBefore[month - 1] + (month > 2 && is_leap_year(year) ? 1 : 0);
}

// The DATE of a valid civil date (unchecked). Counts from 1 March of year 0,
// so that the leap day ends each year: January and February belong to the
// year before (as months 13 and 14), whole years give 1461 / 4 days less the
// century corrections, months before this one (979 m - 2919) / 32 days. All
// in unsigned 32-bit steps; 693900 is the DATE distance from that origin to
// day 0.
constexpr std::int32_t days_from_civil(int year, int month, int day) {
    const bool early = month <= 2;
    const auto y = static_cast<std::uint32_t>(year - (early ? 1 : 0));      // 0..9999
    const auto m = static_cast<std::uint32_t>(early ? month + 12 : month);  // 3..14
    const std::uint32_t century = y / 100;
    const std::uint32_t year_days = 1461 * y / 4 - century + century / 4;
    const std::uint32_t month_days = (979 * m - 2919) / 32;
    return static_cast<std::int32_t>(year_days + month_days + static_cast<std::uint32_t>(day) - 1) -
           693900;
}

// Month (1..12, January and February last) and day of every day of a year
// counted from 1 March, as month * 256 + day: one load instead of the
// division chain that splits a day of the year.
struct MarchYearDays {
    std::uint16_t month_day[366];
    constexpr MarchYearDays() : month_day{} {
        constexpr int kLength[12] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 29};
        int d = 0;
        for (int m = 0; m < 12; ++m) {
            const int month = m < 10 ? m + 3 : m - 9;
            for (int day = 1; day <= kLength[m]; ++day) {
                month_day[d++] = static_cast<std::uint16_t>(month * 256 + day);
            }
        }
    }
};
inline constexpr MarchYearDays kMarchYearDays{};

// The civil date of a DATE in kMinDate..kMaxDate (unchecked); the inverse of
// days_from_civil. Counts from 1 March of year 0 as well, in unsigned 32-bit
// steps: the century and the day of it from 4n + 3 over 146097, the year of
// the century and the day of the year from one 64-bit product (2939745 is
// 2^32 x 4 / 1461 rounded up), and month and day from the day of the year by
// the table above. Exact over the whole DATE range, which the tests walk
// against an independent calendar.
constexpr CivilDate civil_from_days(std::int32_t date) {
    const auto n = static_cast<std::uint32_t>(date + 693900);  // days since 1 March 0
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t n2 = n1 % 146097 | 3;  // 4 x (day of the century) + 3
    const std::uint64_t p2 = 2939745ull * n2;
    const auto year_of_century = static_cast<std::uint32_t>(p2 >> 32);
    const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;
    const std::uint32_t month_day = kMarchYearDays.month_day[day_of_year];
    const bool next_year = day_of_year >= 306;  // January and February
    return {static_cast<int>(100 * century + year_of_century + (next_year ? 1 : 0)),
            static_cast<int>(month_day >> 8), static_cast<int>(month_day & 0xFF)};
}

constexpr bool in_date_range(std::int32_t date) {
    return date >= kMinDate && date <= kMaxDate;
}

// 0 = Sunday .. 6 = Saturday, for any 32-bit value (day 0 is a Sunday).
constexpr int day_of_week(std::int32_t date) {
    const std::int64_t r = (static_cast<std::int64_t>(date) + 693595) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

// The checks of a month/day/year triple, in the order year, month, day.
constexpr DateStatus check_civil(int year, int month, int day) {
    if (year < 1 || year > 9999) return DateStatus::kBadYear;
    if (month < 1 || month > 12) return DateStatus::kBadMonth;
    if (day < 1 || day > days_in_month(year, month)) return DateStatus::kBadDay;
    return DateStatus::kOk;
}

// The all-zero triple: the NULL DATE, or kBadDay when ZDX_NOZEROMDY is 1.
DateStatus date_of_zero_triple(std::int32_t &date) noexcept;

// rmdyjul: the DATE of a month/day/year triple. An all-zero triple is the
// NULL DATE, or kBadDay when ZDX_NOZEROMDY is 1. On failure date is left.
inline DateStatus date_from_mdy(int month, int day, int year, std::int32_t &date) noexcept {
    if ((month | day | year) == 0) return date_of_zero_triple(date);
    if (DateStatus s = check_civil(year, month, day); s != DateStatus::kOk) return s;
    date = days_from_civil(year, month, day);
    return DateStatus::kOk;
}

// rjulmdy: the civil date of a DATE; the NULL DATE gives 0/0/0 and kOk, a
// value out of range 0/0/0 and kDateRange.
inline DateStatus mdy_from_date(std::int32_t date, CivilDate &out) noexcept {
    if (!in_date_range(date)) {
        out = {0, 0, 0};
        return date == kNullDate ? DateStatus::kOk : DateStatus::kDateRange;
    }
    out = civil_from_days(date);
    return DateStatus::kOk;
}

// The locale time formatter's broken-down record of a valid civil date:
// fraction, second, minute, hour 0; day; month 0..11; years since 1900;
// weekday; day of year 0..365; the rest 0.
void fill_time_record(const CivilDate &c, int tm[12]) noexcept;

// ---- Today ---------------------------------------------------------------------------

// The seconds clock that rtoday reads (time(nullptr) unless replaced; tests
// fix it). Process-wide; set before concurrent use.
using ClockFn = std::time_t (*)() noexcept;
void set_clock(ClockFn clock) noexcept;  // null restores time(nullptr)

// DBTODAY needs DATETIME text and arithmetic: the DATETIME family's reader
// (dbtoday_date) runs the DBTODAY steps of rtoday on the block (read the
// variable once, work out its date) and answers true with today when
// DBTODAY is in force. Replaceable for tests; null ignores DBTODAY.
using DbtodayReader = bool (*)(gentcb &block, std::int32_t &today) noexcept;
void set_dbtoday_reader(DbtodayReader reader) noexcept;

// Today for the calling thread: the date fixed by rsettoday, else DBTODAY's
// date, else the clock's local date, worked out once in each 900-second
// period. False without a data-type block.
bool today(std::int32_t &out) noexcept;

// ---- Century -------------------------------------------------------------------------

constexpr bool is_century_mode(int c) {
    return c == 'R' || c == 'C' || c == 'F' || c == 'P';
}

// The process's DBCENTURY mode, read from the variable on first use: 'R',
// 'C', 'F', 'P', or 0 when the value was none of these (0 acts as R).
char century_mode() noexcept;

// The caller's mode when it is one of R, C, F, P, else the process mode: the
// mode the zdx_ variants use for their call.
char call_century_mode(int requested) noexcept;

// The century (19 for the 1900s) in which mode places a two-digit year with
// that month and day (0: today's), from the locale engine; a year above 99
// gives year / 100. Failures: kBadDay, kBadMonth, kBadYear, kBadText.
DateStatus century_for(int month, int day, int year, char mode, int &century) noexcept;

// ---- Date settings -------------------------------------------------------------------

inline constexpr int kFieldDay = 1;
inline constexpr int kFieldMonth = 2;
inline constexpr int kFieldYear = 3;

// A list of names as the GLS environment caches them: lower-cased, in order.
struct NameList {
    char *const *names = nullptr;
    int count = 0;
};

// The date settings a reader or writer works under.
struct DateSettings {
    const char *format = nullptr;  // date format; null: none
    int order[3] = {kFieldMonth, kFieldDay, kFieldYear};
    int era_kind = 0;      // 0 none; 1, 2, 3 the DBDATE era forms
    int dbdate_style = 1;  // 1 read field by field; 0 read through the format
    bool gregorian = true;
    NameList months;  // full month names
    NameList month_abbrevs;
    NameList eras;  // full era names
    NameList era_abbrevs;
    gl_locale *locale = nullptr;  // the client locale; null: the built-in default
};

// Makes the current GLS environment ready: 0, or the error its set-up
// recorded (TW_E_NOLOCALE when none). Cheap once the environment is up.
int ready_environment() noexcept;

// The date settings of the current GLS environment, after making it ready:
// 0 or the error of ready_environment.
int current_settings(DateSettings &out) noexcept;

// ---- Reading -------------------------------------------------------------------------

enum class ReadMode { kStrict, kLenient };

// The fast numeric reader: digits in the field order with optional one-byte
// separators. kBadFormat for any shape it does not take (the field reader
// may still take it).
DateStatus read_numeric_date(std::string_view text, const int order[3], ReadMode mode, char century,
                             std::int32_t &date) noexcept;

// The fields of a date text as written, before any conversion.
struct ScannedDate {
    int month = 0;  // 1..12 as read (not range-checked)
    int day = 0;
    int year = 0;              // negative when the era form marks it so
    int year_digits = 0;       // 1..4
    int era = -1;              // index of the era name found, or -1
    bool month_named = false;  // the month was written as a name
};

// The field reader's scan: the three fields in the field order.
DateStatus scan_date_fields(std::string_view text, const int order[3], int era_kind, ReadMode mode,
                            const DateSettings &settings, ScannedDate &out) noexcept;

// scandate: the field reader with conversion to a DATE. A blank text gives
// the NULL DATE (or leaves date when DHL_RDEFMTDATE is set).
DateStatus scan_date(std::string_view text, const int order[3], int era_kind, ReadMode mode,
                     const DateSettings &settings, char century, std::int32_t &date) noexcept;

// rstrdate under explicit settings and century mode. date is the NULL DATE
// on failure.
DateStatus read_date(const char *text, const DateSettings &settings, char century,
                     std::int32_t &date) noexcept;

// dcvfmtasc under explicit settings: the text read through a date format.
// A blank text gives the NULL DATE; text left after the date is refused.
DateStatus read_formatted_date(const char *text, const char *format, const DateSettings &settings,
                               char century, std::int32_t &date) noexcept;

// The fields of date as the active settings write it, read back without
// conversion (an era year as written, negative where the era form marks it
// so): rgetglsdate.
DateStatus written_fields(std::int32_t date, const DateSettings &settings,
                          ScannedDate &fields) noexcept;

// ---- Writing -------------------------------------------------------------------------

// The room rdatestr and rfmtdate write into.
inline constexpr int kDateTextSize = 1024;

// Writes date through a date format made only of %d, %m, %y, %Y, %iy, %iY
// and literal ASCII characters, with its terminator, into out[0..size).
// Answers the length written, or -1 (out untouched) when the format has
// anything else, the date is out of range or the text does not fit: the
// locale engine then writes it or reports why it cannot.
int write_numeric_date(std::int32_t date, const char *format, char *out, int size) noexcept;

// dtofmtasc under explicit settings (the numeric writer first, then the
// locale formatter). out receives an empty text on failure when size
// allows.
DateStatus write_formatted_date(std::int32_t date, const char *format, const DateSettings &settings,
                                char *out, int size) noexcept;

// rdatestr under explicit settings.
DateStatus write_date(std::int32_t date, const DateSettings &settings, char *out,
                      int size) noexcept;

// ---- Locale engine -------------------------------------------------------------------

// The library error of a failure code of the locale time formatter or
// parser.
DateStatus status_from_locale_code(int code) noexcept;

// zdx_gl_format_date: date through format (null: the active date format)
// into out. 0, or the time formatter's failure code (22 no format, 9 a date
// out of range).
int format_date_for_locale(char *out, int size, std::int32_t date, const char *format,
                           const DateSettings &settings) noexcept;

// zdx_gl_convert_date: text through format, or through the active settings
// when format is null. 0 with date stored, or a time parser failure code
// (37, 40, 41 for a day, month or year the DATE refuses; 9 otherwise).
int convert_date_for_locale(std::int32_t &date, const char *text, const char *format,
                            const DateSettings &settings, char century) noexcept;

// ---- Masks ---------------------------------------------------------------------------

// What a mask holds besides its locale format.
struct MaskInfo {
    int era_kind = 0;
    int order[3] = {0, 0, 0};  // fields in the order the mask gives them; 0 past the last
    bool has_day = false;
    bool has_month = false;
    bool has_year = false;
};

// Converts a mask (mm/dd/yyyy, ddd mmm dd yyyy, era forms) to a locale
// format. With out null only measures; otherwise out must hold the measured
// length + 1. The length of the format (without its terminator) and the
// mask's field order and era kind. The era kind of an era element comes
// from settings when they are in DBDATE style.
std::size_t convert_mask(std::string_view mask, const DateSettings &settings, MaskInfo &info,
                         char *out) noexcept;

// rfmtdate under explicit settings: a blank mask writes nothing.
DateStatus write_with_mask(std::int32_t date, std::string_view mask, const DateSettings &settings,
                           char *out, int size) noexcept;

// rdefmtdate under explicit settings: the mask gives the field order and era
// kind (it must hold a day, a month and a year); the text is read leniently.
// date is written only on success (or left alone for a blank text under
// DHL_RDEFMTDATE).
DateStatus read_with_mask(std::string_view text, std::string_view mask,
                          const DateSettings &settings, char century, std::int32_t &date) noexcept;

// The byte offset at which sub first occurs in text starting at a character
// of the locale (null: the default), or -1.
std::ptrdiff_t find_substring(gl_locale *loc, std::string_view text, std::string_view sub) noexcept;

// ---- Name tables ---------------------------------------------------------------------

inline constexpr int kNoCatalogFile = -1227;  // the message file cannot be opened
inline constexpr int kMessageCut = -1232;     // the text was longer than the buffer

// The weekday and month names of the message catalogs (for DATETIME masks);
// each entry points into the loaded message text.
struct NameTables {
    const char *weekdays[7];  // Sunday first
    const char *months[12];
    const char *long_months[12];
};

// A message lookup: message number into buf (size bytes with the
// terminator), its whole length into *length; 0, kMessageCut when the text
// was cut, or the catalog's error.
using MessageReader = int (*)(int number, char *buf, int size, int *length) noexcept;
// Replaces the message lookup (null: the library's own) and forgets loaded
// tables. Process-wide; for use before concurrent use.
void set_message_reader(MessageReader read) noexcept;

// _initmdarray: loads the tables once: 0, the catalog's error, or
// TW_E_DATETEXT when a message holds too few names.
int load_name_tables() noexcept;
// The loaded tables, or null.
const NameTables *name_tables() noexcept;

// ---- DBDATE --------------------------------------------------------------------------

inline constexpr std::size_t kMaskSize = 16;  // "dd/mm/gyyyy" and more

// fmtstr: DBDATE (default MDY4/) as a lower-case mask such as "mm/dd/yyyy",
// built once per process and copied into out (kMaskSize bytes). kBadFormat
// with an empty mask when DBDATE does not hold one day, one month and one
// year letter with its "2" or "4".
DateStatus dbdate_mask(char *out) noexcept;

// getdbdate: a DBDATE value (three field letters, "4", the separator) made
// from the platform's own date format, into out (6 bytes); false when the
// format does not give three field letters.
bool dbdate_from_platform(char *out) noexcept;

}  // namespace tarnwick::datetime
