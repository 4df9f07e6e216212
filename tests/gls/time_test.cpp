// The locale time formatter and parser, centuries of two-digit years, and
// the time queries.
//
// Most cases run in the built-in default locale (English names, no eras,
// no alternative digits). Eras, alternative digits and other calendars use
// small locales written by the library's own writer from the default
// locale's data with a TIME category of the test's making. The shipped
// locales (built data) must format and read back their own formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "support/fixture.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/gls_time.h"
#include "tarnwick/gls_util.h"

namespace {

using namespace tarnwick::gls;

// ---- Records ---------------------------------------------------------------------

struct Tm {
    int f[12] = {};
};

// A record of a date and time; weekday and day of year as given.
Tm make_tm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int fraction = 0, int weekday = 0, int yearday = 0) {
    Tm t;
    t.f[GL_TM_FRACTION] = fraction;
    t.f[GL_TM_SEC] = second;
    t.f[GL_TM_MIN] = minute;
    t.f[GL_TM_HOUR] = hour;
    t.f[GL_TM_MDAY] = day;
    // Months are stored from 0 and years as an offset from 1900. make_tm(2024, 3, 7) holds month 2
    // and year 124, the form that every expected record and every show() comparison uses.
    t.f[GL_TM_MON] = month - 1;
    t.f[GL_TM_YEAR] = year - 1900;
    t.f[GL_TM_WDAY] = weekday;
    t.f[GL_TM_YDAY] = yearday;
    return t;
}

// Thursday 7 March 2024, 13:04:05.123456 (day 66 of the year).
Tm sample() {
    // Day of year counts from 0. January's 31 days and February's 29 put 7 March 2024 at 60 + 7 −
    // 1 = 66, which %j writes 1-based as "067".
    return make_tm(2024, 3, 7, 13, 4, 5, 123456, 4, 66);
}

// The DATE helper's starting record: day of month 1, all else 0.
Tm blank_tm() {
    Tm t;
    // Parsing starts from this record, so fields the text does not give stay at 1 (day) or 0.
    // Expected records for partial reads are built from it for the same reason.
    t.f[GL_TM_MDAY] = 1;
    return t;
}

int code_of(gl_locale_t *loc) {
    // A null locale argument stands for the default locale, which is where the library leaves its
    // error code after a failing call.
    return gl_errno(loc != nullptr ? loc : gl_get_default_locale());
}

// Formats into a 512-byte buffer; "" on failure (the code is then in the
// locale).
std::string format(gl_locale_t *loc, const char *fmt, const Tm &t) {
    char buf[512];
    // Filling with 'x' first makes the terminator visible. On failure the first byte must have
    // become '\0'. On success strlen must stop exactly at the returned count, so the text has no
    // embedded zero and is terminated.
    std::memset(buf, 'x', sizeof buf);
    const int n = gl_mbsftime(loc, buf, sizeof buf, fmt, t.f);
    if (n == 0) {
        EXPECT_EQ(buf[0], '\0') << fmt;
        return "";
    }
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buf)) << fmt;
    return std::string(buf, static_cast<std::size_t>(n));
}

std::u32string widen(std::string_view s) {
    // Each char becomes one code unit unchanged. The wide and narrow forms can only agree on ASCII
    // text, which is all this file passes in.
    return std::u32string(s.begin(), s.end());
}

// ---- Locales of the test's making ----------------------------------------------------

struct LocaleFree {
    // Lets Locale own a loaded locale and release it through gl_lc_unload when it leaves scope.
    void operator()(gl_locale *loc) const { gl_lc_unload(loc); }
};
using Locale = std::unique_ptr<gl_locale, LocaleFree>;

// The default locale's data with a TIME category to change.
struct TimeSource {
    TimeSource() {
        // Copies each category of the built-in default locale by value. Pointers inside the copies
        // still refer to the default data until a set_ call or an assignment to a field replaces
        // them.
        const gl_locale &d = *default_locale();
        ctype = *d.ctype;
        collate = *d.collate;
        numeric = *d.numeric;
        monetary = *d.monetary;
        time = *d.time;
        messages = *d.messages;
    }
    LcString str(std::string_view s) {
        // The deque keeps earlier strings in place when more are added, so every LcString handed
        // out stays valid while this source lives. Each text is followed by four zero bytes that
        // its length does not count. Its wide form is the shared empty one.
        texts.emplace_back(s);
        texts.back().append(4, '\0');
        return LcString{texts.back().data(), static_cast<std::uint32_t>(s.size()),
                        kLcEmptyString.wc, 0};
    }
    void set_eras(const std::vector<std::string> &list) {
        // Only the entry list is cleared; the texts stay in the deque. time.eras is set after the
        // pushes because they may move the vector's storage.
        eras.clear();
        for (const std::string &e : list) eras.push_back(str(e));
        time.eras = eras.data();
        time.era_count = static_cast<int>(eras.size());
    }
    void set_alt_digits(const std::vector<std::string> &list) {
        alt_digits.clear();
        for (const std::string &e : list) alt_digits.push_back(str(e));
        time.alt_digits = alt_digits.data();
        time.alt_digit_count = static_cast<int>(alt_digits.size());
    }
    void set_months(const std::vector<std::string> &full, const std::vector<std::string> &abbr) {
        // Replaces the first full.size() full names and abbr.size() abbreviations, and takes those
        // sizes as the counts. The Hebrew list sets fourteen.
        for (std::size_t i = 0; i < full.size(); ++i) time.mon[i] = str(full[i]);
        for (std::size_t i = 0; i < abbr.size(); ++i) time.abmon[i] = str(abbr[i]);
        time.mon_count = static_cast<int>(full.size());
        time.abmon_count = static_cast<int>(abbr.size());
    }
    Locale load() {
        // Writes the six categories as locale text with the library's writer, then reads that text
        // into a new empty locale under the name "time.lco". The result is built from the written
        // text, so load can be called again after further changes, as the AM/PM case does.
        LcoDescription d{};
        d.codeset = "8859-1";
        d.ctype = &ctype;
        d.collate = &collate;
        d.numeric = &numeric;
        d.monetary = &monetary;
        d.time = &time;
        d.messages = &messages;
        CkTextOut out;
        // A failed write or read is reported but does not stop the load, so later checks on the
        // locale show the damage.
        EXPECT_EQ(write_lco(d, out), kGlOk);
        gl_locale *loc = nullptr;
        EXPECT_EQ(create_locale(&loc), kGlOk);
        CkTextIn in(out.data(), out.size());
        EXPECT_EQ(read_locale_text(*loc, in, "time.lco"), kGlOk);
        return Locale(loc);
    }

    CtypeData ctype;
    CollateData collate;
    NumericData numeric;
    MonetaryData monetary;
    TimeData time;
    MessagesData messages;
    std::deque<std::string> texts;
    // The arrays that time.eras and time.alt_digits point into; they must outlive any load that
    // reads them.
    std::vector<LcString> eras, alt_digits;
};

// Eras in the style of the shipped ones: an era's first (partial) year has
// an entry of its own, and the list runs from the newest era backwards.
Locale era_locale() {
    // Each entry is colon-separated: direction, the era year at its start, start date, end ('*'
    // for open), the name %EC writes, the era year format and the short form %Eg writes. 2024
    // falls in the first entry: 2 + (2024 − 2020) = 6, written "Reiwa 06". The backward entry
    // counts years into the past from 7 January 1989.
    TimeSource s;
    s.set_eras({"+:2:2020/01/01:+*:Reiwa:%EC %Ey:R",
                "+:1:2019/05/01:2019/12/31:Reiwa:%EC Gannen:R",
                "+:1:1989/01/08:2019/04/30:Heisei:%EC %Ey:H",
                "-:1:1989/01/07:-*:Before:%Ey %EC:B"});
    // %Ex uses this date format and %Ec the date-time one. No era time format is set, so %EX falls
    // back to the plain %X.
    s.time.era_formats[kEraDateFormat] = s.str("%EY/%m/%d");
    s.time.era_formats[kEraDateTimeFormat] = s.str("%EY/%m/%d %H.%M");
    // Ten strings, for the values 0 to 9, so larger numbers come out in base ten with one string
    // per digit.
    s.set_alt_digits({"zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
                      "nine"});
    return s.load();
}

// ---- Formatting ------------------------------------------------------------------

struct FormatCase {
    const char *format;
    const char *expected;
};

// Every case formats sample(), Thursday 7 March 2024 13:04:05.123456, with a null locale, which
// means the default one. %F writes six fraction digits and a digit 0 to 5 after it limits them.
// %iF adds a dot and defaults to two digits.
TEST(TimeFormat, EveryDirectiveInTheDefaultLocale) {
    const FormatCase cases[] = {
        {"%a", "Thu"},
        {"%A", "Thursday"},
        {"%b", "Mar"},
        {"%h", "Mar"},
        {"%B", "March"},
        {"%c", "Thu Mar  7 13:04:05 2024"},
        {"%C", "20"},
        {"%g", "20"},
        {"%d", "07"},
        {"%D", "03/07/24"},
        {"%e", " 7"},
        {"%F", "123456"},
        {"%F3", "123"},
        {"%F0|", "|"},
        {"%F6", "1234566"},  // only 0..5 belong to the directive
        {"%.2F", "12"},
        {"%H", "13"},
        {"%I", "01"},
        {"%j", "067"},
        {"%m", "03"},
        {"%M", "04"},
        {"%n", "\n"},
        {"%p", "PM"},
        {"%r", "01:04:05 PM"},
        {"%R", "13:04"},
        {"%S", "05"},
        {"%t", "\t"},
        {"%T", "13:04:05"},
        {"%u", "4"},
        {"%w", "4"},
        {"%x", "03/07/24"},
        {"%X", "13:04:05"},
        {"%y", "24"},
        {"%Y", "2024"},
        {"%%", "%"},
        {"%iY", "2024"},
        {"%iy", "24"},
        {"%iF", ".12"},
        {"%iF3", ".123"},
        {"%iF5", ".12345"},
        {"at %H:%M, %d %B", "at 13:04, 07 March"},
        // Width, precision and flags.
        {"%5d", "   07"},
        {"%-5d|", "07   |"},
        {"%05d", "00007"},
        {"%-05d|", "07   |"},  // a "0" after "-" is ignored
        {"%.1d", "7"},
        {"%.4Y", "2024"},
        {"%6Y", "  2024"},
        {"%+Y", "+2024"},
        {"% Y", " 2024"},
        {"%2.1H", "13"},
        {"%.3e", "007"},
        {"%3e", "  7"},
        {"%10A", "  Thursday"},
        {"%-10a|", "Thu       |"},
        {"%.3B", "Mar"},
        {"%8.3A", "     Thu"},
        // No eras or alternative digits here: the E and O are skipped.
        {"%EC", "20"},
        {"%Ey", "24"},
        {"%EY", "2024"},
        {"%Ex", "03/07/24"},
        {"%Od", "07"},
        {"%OD", "03/07/24"},
    };
    for (const FormatCase &c : cases) {
        EXPECT_EQ(format(nullptr, c.format, sample()), c.expected) << c.format;
    }
}

TEST(TimeFormat, DayHourAndFractionEdges) {
    Tm t = sample();
    t.f[GL_TM_MDAY] = 5;
    // %e pads the day with a blank and %d pads it with a zero. The width 5 then pads the
    // zero-padded "05" with blanks on the left.
    EXPECT_EQ(format(nullptr, "%e|%d|%5d", t), " 5|05|   05");
    t.f[GL_TM_MDAY] = 10;
    EXPECT_EQ(format(nullptr, "%e", t), "10");

    // Midnight is 12 AM and noon is 12 PM for %I, while %H keeps the 24-hour value.
    const std::pair<int, const char *> hours[] = {
        {0, "12 AM 00"}, {1, "01 AM 01"}, {11, "11 AM 11"}, {12, "12 PM 12"}, {13, "01 PM 13"},
        {23, "11 PM 23"}};
    for (const auto &[hour, expected] : hours) {
        t.f[GL_TM_HOUR] = hour;
        EXPECT_EQ(format(nullptr, "%I %p %H", t), expected) << hour;
    }

    t.f[GL_TM_FRACTION] = 123456;
    EXPECT_EQ(format(nullptr, "%iF3 %F", t), ".123 123456");
    // The fraction is in millionths. %F writes 1200 as "001200", %F2 writes its first two digits
    // "00", and %iF4 writes ".0012".
    t.f[GL_TM_FRACTION] = 1200;
    EXPECT_EQ(format(nullptr, "%F %F2 %iF4", t), "001200 00 .0012");

    // %Y writes the year's absolute value; years run from 0 to 9999.
    EXPECT_EQ(format(nullptr, "%Y %C %y", make_tm(5, 1, 1)), "0005 00 05");
    // 9999 is the top year: century 99 and two-digit year 99.
    EXPECT_EQ(format(nullptr, "%Y %C %y", make_tm(9999, 12, 31)), "9999 99 99");
    // The record gives day 365 counted from 0, which %j writes 1-based as 366, the last day of the
    // leap year 2024.
    EXPECT_EQ(format(nullptr, "%j", make_tm(2024, 12, 31, 0, 0, 0, 0, 0, 365)), "366");
    // Sunday is 0 for %w and 7 for %u.
    EXPECT_EQ(format(nullptr, "%w %u %a", make_tm(2024, 3, 3, 0, 0, 0, 0, 0)), "0 7 Sun");
}

struct RangeCase {
    const char *format;
    int field;
    int value;
    int code;
};

// Each case sets one field of sample() just past its range and expects empty output with that
// field's code. Year fields count from 1900, so 8100 is year 10000 and -1901 is year -1.
TEST(TimeFormat, FieldsOutOfRangeFailWithTheirCodes) {
    const RangeCase cases[] = {
        {"%a", GL_TM_WDAY, 7, GL_TM_E_WEEKDAY},    {"%A", GL_TM_WDAY, -1, GL_TM_E_WEEKDAY},
        {"%u", GL_TM_WDAY, 7, GL_TM_E_WEEKDAY},    {"%w", GL_TM_WDAY, -1, GL_TM_E_WEEKDAY},
        {"%b", GL_TM_MON, 12, GL_TM_E_MONTH},      {"%B", GL_TM_MON, -1, GL_TM_E_MONTH},
        {"%m", GL_TM_MON, 12, GL_TM_E_MONTH},      {"%D", GL_TM_MON, 12, GL_TM_E_MONTH},
        {"%D", GL_TM_MDAY, 0, GL_TM_E_DAY},        {"%D", GL_TM_YEAR, 8100, GL_TM_E_YEAR},
        {"%d", GL_TM_MDAY, 0, GL_TM_E_DAY},        {"%e", GL_TM_MDAY, 100, GL_TM_E_DAY},
        {"%C", GL_TM_YEAR, 8100, GL_TM_E_YEAR},    {"%y", GL_TM_YEAR, -1901, GL_TM_E_YEAR},
        {"%Y", GL_TM_YEAR, 8100, GL_TM_E_YEAR},    {"%F", GL_TM_FRACTION, 1000000, GL_TM_E_FRACTION},
        {"%iF", GL_TM_FRACTION, -1, GL_TM_E_FRACTION},
        {"%H", GL_TM_HOUR, 24, GL_TM_E_HOUR},      {"%I", GL_TM_HOUR, -1, GL_TM_E_HOUR},
        {"%p", GL_TM_HOUR, 24, GL_TM_E_HOUR},      {"%j", GL_TM_YDAY, 366, GL_TM_E_YEARDAY},
        {"%M", GL_TM_MIN, 60, GL_TM_E_MINUTE},     {"%S", GL_TM_SEC, 60, GL_TM_E_SECOND},
        {"%T", GL_TM_SEC, -1, GL_TM_E_SECOND},
    };
    for (const RangeCase &c : cases) {
        Tm t = sample();
        t.f[c.field] = c.value;
        EXPECT_EQ(format(nullptr, c.format, t), "") << c.format << " " << c.value;
        // The code is read right after the failing call, before any other call can replace it.
        EXPECT_EQ(code_of(nullptr), c.code) << c.format << " " << c.value;
    }
    // The edges themselves are accepted.
    Tm t = sample();
    // %d accepts 99 although March has 31 days: formatting checks the day against 1 to 99 (100
    // fails for %e above), not against the month.
    t.f[GL_TM_MDAY] = 99;
    EXPECT_EQ(format(nullptr, "%d", t), "99");
    // -1900 is year 0, the lowest accepted, written with four digits.
    t.f[GL_TM_YEAR] = -1900;
    EXPECT_EQ(format(nullptr, "%Y", t), "0000");
}

// These are directive errors: an unknown letter, %i on a directive without an i form, and %iF with
// a digit above 5. A format ending in '%' or in a width with no letter counts as having no format.
TEST(TimeFormat, BadFormatsFail) {
    const std::pair<const char *, int> cases[] = {
        {"%Q", GL_TM_E_DIRECTIVE},  {"%iQ", GL_TM_E_DIRECTIVE}, {"%iF7", GL_TM_E_DIRECTIVE},
        {"%iH", GL_TM_E_DIRECTIVE}, {"abc%", GL_TM_E_NOFORMAT}, {"%5", GL_TM_E_NOFORMAT},
        {"%k", GL_TM_E_DIRECTIVE},  {"%Z", GL_TM_E_DIRECTIVE},
    };
    for (const auto &[fmt, code] : cases) {
        EXPECT_EQ(format(nullptr, fmt, sample()), "") << fmt;
        EXPECT_EQ(code_of(nullptr), code) << fmt;
    }
    char buf[8] = "x";
    // Even a null format leaves a terminated, empty buffer.
    EXPECT_EQ(gl_mbsftime(nullptr, buf, sizeof buf, nullptr, sample().f), 0);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_NOFORMAT);
    EXPECT_EQ(buf[0], '\0');
}

TEST(TimeFormat, NeverWritesPastTheSize) {
    const Tm t = sample();
    // "2024-03-07" needs 11 bytes with the terminator.
    for (int size = 0; size <= 12; ++size) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        // The format writes the ten characters "03-07-2024". Every size from 0 to 12 is tried,
        // which covers both failure codes and the exact boundary at 11.
        const int n = gl_mbsftime(nullptr, buf, size, "%m-%d-%iY", t.f);
        if (size >= 11) {
            EXPECT_EQ(n, 10);
            EXPECT_STREQ(buf, "03-07-2024");
        } else {
            EXPECT_EQ(n, 0) << size;
            // %iY cannot be written with 6..9 bytes: its own code.
            EXPECT_EQ(code_of(nullptr), size >= 6 && size <= 9 ? GL_TM_E_NOYEAR : GL_TM_E_NOROOM)
                << size;
            // With size 0 not even the terminator may be written, so the first byte is checked
            // only from size 1.
            if (size > 0) {
                EXPECT_EQ(buf[0], '\0');
            }
        }
        // Bytes from index size on must still hold '#'. This shows that neither the text nor the
        // terminator went past the given size, on success or on failure.
        for (int i = size; i < 16; ++i) ASSERT_EQ(buf[i], '#') << "size " << size << " byte " << i;
    }

    gl_wchar_t wbuf[16];
    const std::u32string wfmt = widen("%H:%M");
    for (int size = 0; size <= 7; ++size) {
        // 0x23 is '#' as a wide unit. "13:04" takes five units and needs six with the terminator,
        // so only sizes 6 and 7 succeed.
        std::fill(std::begin(wbuf), std::end(wbuf), 0x23u);
        // gl_wchar_t and char32_t buffers are used interchangeably through reinterpret_cast, for
        // the format here and for the output below.
        const int n = gl_wcsftime(nullptr, wbuf, size, reinterpret_cast<const gl_wchar_t *>(wfmt.c_str()), t.f);
        EXPECT_EQ(n, size >= 6 ? 5 : 0) << size;
        for (int i = size; i < 16; ++i) ASSERT_EQ(wbuf[i], 0x23u) << "size " << size;
    }
    // wbuf still holds the output of the last round, size 7.
    EXPECT_EQ(std::u32string(reinterpret_cast<const char32_t *>(wbuf), 5), U"13:04");
}

TEST(TimeFormat, ExtremeFieldValuesAreRefused) {
    // Every field at the ends of int: range codes, no arithmetic overflow
    // (the sanitizer build checks the latter).
    const std::pair<const char *, int> cases[] = {
        {"%m", GL_TM_E_MONTH}, {"%j", GL_TM_E_YEARDAY}, {"%Y", GL_TM_E_YEAR},
        {"%d", GL_TM_E_DAY},   {"%I", GL_TM_E_HOUR},    {"%e", GL_TM_E_DAY},
        {"%u", GL_TM_E_WEEKDAY}, {"%F", GL_TM_E_FRACTION}, {"%5m", GL_TM_E_MONTH},
    };
    for (int extreme : {INT32_MAX, INT32_MIN}) {
        Tm t;
        // Every field gets the same extreme, so any field a directive reads is out of range. Each
        // format must report the code of the field it needs first, without computing anything from
        // the huge values.
        std::fill(std::begin(t.f), std::end(t.f), extreme);
        for (const auto &[fmt, code] : cases) {
            EXPECT_EQ(format(nullptr, fmt, t), "") << fmt << " " << extreme;
            EXPECT_EQ(code_of(nullptr), code) << fmt << " " << extreme;
        }
    }
}

// The default locale's names are ASCII. Widening the narrow output char by char must therefore
// give exactly the wide output of the widened format.
TEST(TimeFormat, WideAndMultibyteFormsAgree) {
    const char *formats[] = {"%c", "%A %e %B %Y", "%r %iF3", "%10a|%-8b|%05j", "plain text"};
    for (const char *fmt : formats) {
        const std::u32string wfmt = widen(fmt);
        gl_wchar_t out[128];
        // 128 units is ample for these formats, so n is the full length.
        const int n = gl_wcsftime(nullptr, out, 128, reinterpret_cast<const gl_wchar_t *>(wfmt.c_str()),
                                  sample().f);
        EXPECT_EQ(std::u32string(reinterpret_cast<const char32_t *>(out), static_cast<std::size_t>(n)),
                  widen(format(nullptr, fmt, sample())))
            << fmt;
    }
}

TEST(TimeFormat, MeasuringGivesTheLongestOutput) {
    // Wednesday and September are the longest names.
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, "%A %B %d %Y"), 9 + 1 + 9 + 1 + 2 + 1 + 4);
    // %c expands to "%a %b %e %H:%M:%S %Y": 3+1+3+1+2+1+8+1+4 = 24 characters.
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, "%c"), 24);
    // A width sets the length of a name directive and a precision cuts it: 12 for %12a, 2 for %.2B
    // and 6 for %-6p, plus the two '|'.
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, "%12a|%.2B|%-6p"), 12 + 1 + 2 + 1 + 6);
    // %F is six digits, %iF3 is the dot and three digits, and %j is three digits.
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, "%F %iF3 %j"), 6 + 1 + 4 + 1 + 3);
    const std::u32string wide = widen("%x %X");
    // %x is "%m/%d/%y" and %X is "%H:%M:%S", eight characters each, plus the blank: 17.
    EXPECT_EQ(gl_wcsfmtexpand(nullptr, 1, reinterpret_cast<const gl_wchar_t *>(wide.c_str())), 17);

    // Among the calls here only 1 is accepted as the second argument. 2 gives -1 with
    // GL_TM_E_RANGE.
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 2, "%c"), -1);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_RANGE);
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, "%Q"), -1);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_DIRECTIVE);
    EXPECT_EQ(gl_mbsfmtexpand(nullptr, 1, nullptr), -1);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_NOFORMAT);

    // No record gives more than the measure.
    const char *fmt = "%c %r %A %B %e %p %5j";
    // The measure is taken once and compared with the formatted output of many records.
    const int most = gl_mbsfmtexpand(nullptr, 1, fmt);
    for (int day = 0; day < 400; day += 7) {
        // Days 0, 7, …, 399 vary the year, month, day, hour and weekday through the remainders.
        // The weekday need not agree with the date for formatting to succeed.
        Tm t = make_tm(2000 + day % 13, 1 + day % 12, 1 + day % 28, day % 24, 0, 0, 0, day % 7,
                       day % 365);
        EXPECT_LE(static_cast<int>(format(nullptr, fmt, t).size()), most);
    }
}

TEST(TimeFormat, FormatsThatNameThemselvesEnd) {
    TimeSource s;
    // Each of the three formats leads back to itself. %c's format is "%c", and %x's is "<%X>",
    // which refers to %X, whose format is "%x".
    s.time.formats[kDateTimeFormat] = s.str("%c");
    s.time.formats[kDateFormat] = s.str("<%X>");
    s.time.formats[kTimeFormat] = s.str("%x");
    Locale loc = s.load();
    // Formatting through such a cycle ends with GL_TM_E_RANGE instead of expanding without end.
    EXPECT_EQ(format(loc.get(), "%c", sample()), "");
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_RANGE);
    EXPECT_EQ(format(loc.get(), "%x", sample()), "");
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_RANGE);
    // Measuring the same cycle also gives -1.
    EXPECT_EQ(gl_mbsfmtexpand(loc.get(), 1, "%X"), -1);
}

// ---- Eras and alternative digits ---------------------------------------------------

TEST(TimeFormat, EraForms) {
    Locale loc = era_locale();
    struct Case {
        Tm t;
        const char *format;
        const char *expected;
    };
    // Heisei began 8 January 1989, so 7 January 1990 is still its year 1. In the backward era,
    // year n runs from 8 January of 1989 − n to 7 January of 1990 − n. For n = 89 that covers 8
    // January 1900 to 7 January 1901, so 1 June 1900 is year 89.
    const Case cases[] = {
        {make_tm(2024, 3, 7), "%EC|%Eg|%Ey|%EY", "Reiwa|R|06|Reiwa 06"},
        {make_tm(2020, 1, 1), "%EY", "Reiwa 02"},
        {make_tm(2019, 6, 1), "%EY|%Ey", "Reiwa Gannen|01"},
        {make_tm(2019, 4, 30), "%EY", "Heisei 31"},
        // Years within an era turn on the anniversary of its start.
        {make_tm(1990, 1, 7), "%Ey", "01"},
        {make_tm(1990, 1, 8), "%Ey", "02"},
        {make_tm(1989, 1, 8), "%EC %Ey", "Heisei 01"},
        // A backward era counts its years into the past.
        {make_tm(1988, 12, 31), "%EY", "01 Before"},
        {make_tm(1987, 12, 31), "%EY", "02 Before"},
        {make_tm(1900, 6, 1), "%.1Ey %Eg", "89 B"},
        {make_tm(2024, 3, 7), "%Ex", "Reiwa 06/03/07"},
        {make_tm(2024, 3, 7, 13, 4), "%Ec", "Reiwa 06/03/07 13.04"},
        // No era time format: the plain one.
        {make_tm(2024, 3, 7, 13, 4, 5), "%EX", "13:04:05"},
        {make_tm(2024, 3, 7), "%10EC|%-6Eg|", "     Reiwa|R     |"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(format(loc.get(), c.format, c.t), c.expected) << c.format;
    }
    // E is accepted only on the directives that have era forms, so %Ed is a directive error.
    EXPECT_EQ(format(loc.get(), "%Ed", sample()), "");
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_DIRECTIVE);
    Tm bad = sample();
    bad.f[GL_TM_MON] = 12;
    // An out-of-range month fails even for %EC, because finding the era needs the whole date.
    EXPECT_EQ(format(loc.get(), "%EC", bad), "");
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_MONTH);
}

TEST(TimeFormat, NoEraHoldingTheDateIsAnError) {
    TimeSource s;
    // One closed era from 2000 to 2009. Dates on either side of it are held by no entry.
    s.set_eras({"+:1:2000/01/01:2009/12/31:Noughties:%EC %Ey"});
    Locale loc = s.load();
    EXPECT_EQ(format(loc.get(), "%EC", make_tm(2005, 6, 1)), "Noughties");
    for (const Tm &t : {make_tm(1999, 12, 31), make_tm(2010, 1, 1)}) {
        EXPECT_EQ(format(loc.get(), "%EC", t), "");
        EXPECT_EQ(code_of(loc.get()), GL_TM_E_RANGE);
    }
}

TEST(TimeFormat, AlternativeDigits) {
    Locale loc = era_locale();
    Tm t = sample();
    // A value below the number of digit strings is one string, a larger one
    // is written digit by digit.
    EXPECT_EQ(format(loc.get(), "%Od|%Oe|%Om|%Oy|%OH", t), "seven|seven|three|twofour|onethree");
    // With day 5, %OD writes month 3, day 5 and year 24 in alternative digits. There is no zero
    // padding: "five" stands for 5 alone.
    t.f[GL_TM_MDAY] = 5;
    EXPECT_EQ(format(loc.get(), "%OD", t), "three/five/twofour");
    // %OY writes all four digits of 2024, %Ou and %Ow write Thursday's 4, and %Oj writes the
    // 1-based 67 as "sixseven".
    EXPECT_EQ(format(loc.get(), "%OY %Ou %Ow %Oj", t), "twozerotwofour four four sixseven");
    // For 9:30:00 the hour is "nine", minute 30 is two strings, and second 0 is the single string
    // "zero".
    EXPECT_EQ(format(loc.get(), "%OT", make_tm(2024, 1, 1, 9, 30, 0)), "nine:threezero:zero");
    // Names take no digits: O is ignored on them; fixed forms never use them.
    EXPECT_EQ(format(loc.get(), "%Ob %iy", t), "Mar 24");
    // Width and the '-' flag pad alternative digits with blanks just as they pad plain numbers.
    EXPECT_EQ(format(loc.get(), "%12Om|%-6Od|", t), "       three|five  |");
}

TEST(TimeFormat, AlternativeDigitsBelowTheirCountAreOneString) {
    TimeSource s;
    std::vector<std::string> digits;
    // Forty strings, "<0>" to "<39>", so the base becomes forty.
    for (int i = 0; i < 40; ++i) digits.push_back("<" + std::to_string(i) + ">");
    s.set_alt_digits(digits);
    Locale loc = s.load();
    Tm t = sample();
    t.f[GL_TM_MDAY] = 31;
    // The day of year stays 66 from sample(). Values below 40 are one string and larger ones are
    // written in base 40. So 31 is "<31>", the 1-based day 67 = 1×40 + 27 gives "<1><27>", and
    // 2024 = 1×1600 + 10×40 + 24 gives "<1><10><24>".
    EXPECT_EQ(format(loc.get(), "%Od %Oj %OY", t), "<31> <1><27> <1><10><24>");
}

// ---- Parsing ---------------------------------------------------------------------

struct ParseCase {
    const char *text;
    const char *format;
    Tm expected;
    int rest;  // characters of the text left unread
};

// Reads text into a blank record; expects success.
Tm parse(gl_locale_t *loc, const char *text, const char *fmt, int century = 'R',
         const char **end = nullptr) {
    // Always starts from blank_tm() and reports the locale's code on failure. The caller can learn
    // where reading stopped through end.
    Tm t = blank_tm();
    const char *e = gl_mbsptime(loc, text, fmt, t.f, century);
    EXPECT_NE(e, nullptr) << text << " / " << fmt << " code " << code_of(loc);
    if (end != nullptr) *end = e;
    return t;
}

// The record of day yday (0-based) of year; false past the year's end.
bool date_of(int year, int yday, Tm &t, int hour = 0, int minute = 0, int second = 0) {
    // _gl_gregorian_yearday takes a day, a 0-based month and a year, and gives the 0-based day of
    // year. 31 December's value marks the year's end, so loops over yday stop after day 364 or
    // 365.
    if (yday > _gl_gregorian_yearday(31, 11, year)) return false;
    int month = 11;
    while (_gl_gregorian_yearday(1, month, year) > yday) --month;
    const int day = yday - _gl_gregorian_yearday(1, month, year) + 1;
    t = make_tm(year, month + 1, day, hour, minute, second, 0,
                _gl_gregorian_weekday(day, month, year), yday);
    return true;
}

std::string show(const Tm &t) {
    std::string s;
    // Joins every field with blanks, so records compare as strings and a failure prints all twelve
    // fields.
    for (int v : t.f) s += std::to_string(v) + " ";
    return s;
}

class TimeParse : public ::testing::Test {
  protected:
    // Today is held at 5 June 2026 (month, day, year), so two-digit years resolve the same way
    // whenever the suite runs. TearDown returns to the clock.
    void SetUp() override { gl_set_current_time(6, 5, 2026); }
    void TearDown() override { gl_reset_time(); }
};

TEST(TimeFormat, ANullTimeCategoryStillWritesNumbers) {
    // The null locale has no names or formats and no calendar: numbers are
    // Gregorian, names empty, and the month range is the twelve months.
    gl_locale_t *null = gl_get_null_locale();
    // Names come out empty ("[]"), while numbers and padding work as in the default locale.
    EXPECT_EQ(format(null, "%5d|%d|%Y|[%a]|%m", sample()), "   07|07|2024|[]|03");
    Tm t = blank_tm();
    // A whole date read in the null locale still gets weekday 4 and day of year 66 from the
    // Gregorian calendar.
    ASSERT_NE(gl_mbsptime(null, "7 3 2024", "%d %m %Y", t.f, 'R'), nullptr);
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66)));
}

TEST_F(TimeParse, EveryDirectiveInTheDefaultLocale) {
    // Holds the Gregorian weekday and day of year, which the parser fills in whenever the text
    // gives a whole date.
    const Tm date = make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66);
    const Tm full = sample();
    // Returns a copy of t with one field changed, for cases that set only one or two fields.
    auto with = [](Tm t, int field, int value) {
        t.f[field] = value;
        return t;
    };
    Tm time_only = blank_tm();
    time_only.f[GL_TM_HOUR] = 13;
    time_only.f[GL_TM_MIN] = 4;
    time_only.f[GL_TM_SEC] = 5;
    // Names match regardless of case. A blank in the format matches any run of blanks, including
    // none, while %n needs at least one (see the failures). "12 AM" gives hour 0. ".25" is the
    // leading millionths, 250000. %iF3 stops after three digits and %F after six, leaving the rest
    // unread. In mode R, "99" becomes 2099, and "19" for %C alone gives year offset 0.
    const ParseCase cases[] = {
        {"03/07/2024 13:04:05.123456", "%m/%d/%Y %H:%M:%S.%F", full, 0},
        {"Thursday, March 7, 2024", "%A, %B %d, %Y", date, 0},
        {"thu MAR  7 2024", "%a %b %e %Y", date, 0},
        {"Thu Mar  7 13:04:05 2024", "%c", with(full, GL_TM_FRACTION, 0), 0},
        {"03/07/24", "%D", date, 0},
        {"03/07/24", "%x", date, 0},
        {"20240307", "%Y%m%d", date, 0},
        {"2024 3 7", "%C%y %m %e", date, 0},
        {"07  03   2024", "%d %m %Y", date, 0},
        {"0703 2024", "%d %m%Y", date, 0},
        {"  7.3.2024", "%e.%m.%Y", date, 0},
        {"13:04:05", "%T", time_only, 0},
        {"13:04:05", "%X", time_only, 0},
        {"01:04:05 PM", "%r", time_only, 0},
        {"1:04:05 pm", "%I:%M:%S %p", time_only, 0},
        {"13:04:05x", "%R:%S", time_only, 1},
        {"12 AM", "%I %p", with(blank_tm(), GL_TM_HOUR, 0), 0},
        {"12 PM", "%I %p", with(blank_tm(), GL_TM_HOUR, 12), 0},
        {"12", "%I", with(blank_tm(), GL_TM_HOUR, 12), 0},
        {"7", "%u", with(blank_tm(), GL_TM_WDAY, 0), 0},
        {"6", "%w", with(blank_tm(), GL_TM_WDAY, 6), 0},
        {"Sat", "%A", with(blank_tm(), GL_TM_WDAY, 6), 0},
        {"067", "%j", with(blank_tm(), GL_TM_YDAY, 66), 0},
        {"2024 067 03/07", "%Y %j %m/%d", date, 0},
        {".25", "%iF", with(blank_tm(), GL_TM_FRACTION, 250000), 0},
        {".123456", "%iF3", with(blank_tm(), GL_TM_FRACTION, 123000), 3},
        {"1234567", "%F", with(blank_tm(), GL_TM_FRACTION, 123456), 1},
        {"2024", "%iY", with(blank_tm(), GL_TM_YEAR, 124), 0},
        {"100%", "%j%%", with(blank_tm(), GL_TM_YDAY, 99), 0},
        {"a \t\n b", "a%nb", blank_tm(), 0},
        {"a\tb", "a%tb", blank_tm(), 0},
        {"ab", "a b", blank_tm(), 0},
        {"Mar", "%h", with(blank_tm(), GL_TM_MON, 2), 0},
        {"May 2024", "%b %Y", with(with(blank_tm(), GL_TM_MON, 4), GL_TM_YEAR, 124), 0},
        // Two-digit years take the century of today (2026) in mode R.
        {"6/5/99", "%m/%d/%y", make_tm(2099, 6, 5, 0, 0, 0, 0, 5, 155), 0},
        {"19", "%C", with(blank_tm(), GL_TM_YEAR, 0), 0},
        // Width and precision raise the digits a number may take.
        {"00007", "%05d", with(blank_tm(), GL_TM_MDAY, 7), 0},
        {" 9:30", "%2.1H:%M", with(with(blank_tm(), GL_TM_HOUR, 9), GL_TM_MIN, 30), 0},
        {"02024", "%.5Y", with(blank_tm(), GL_TM_YEAR, 124), 0},
    };
    // Each case reads into a blank record with mode R and compares all twelve fields. rest counts
    // the characters after the point where reading stopped.
    for (const ParseCase &c : cases) {
        const char *end = nullptr;
        const Tm t = parse(nullptr, c.text, c.format, 'R', &end);
        EXPECT_EQ(show(t), show(c.expected)) << c.text << " / " << c.format;
        if (end != nullptr) {
            EXPECT_EQ(std::strlen(end), static_cast<std::size_t>(c.rest)) << c.text;
        }
    }
}

TEST_F(TimeParse, FailuresGiveTheirCodesAndLeaveTheRecord) {
    struct Case {
        const char *text;
        const char *format;
        int code;
    };
    // Each cause has its own code: a day past the month's end (2100 is not a leap year), a weekday
    // name or number that disagrees with the date, a value out of range, or no digits at all. %iF
    // needs its '.', and %n needs at least one blank.
    const Case cases[] = {
        {"2/30/2001", "%m/%d/%Y", GL_TM_E_DAY},
        {"2/29/2100", "%m/%d/%Y", GL_TM_E_DAY},
        {"Monday 03/07/2024", "%A %m/%d/%Y", GL_TM_E_WEEKNAME},
        {"1 03/07/2024", "%u %m/%d/%Y", GL_TM_E_WEEKNAME},
        {"00/07/2024", "%m/%d/%Y", GL_TM_E_MONTH},
        {"13/07/2024", "%m/%d/%Y", GL_TM_E_MONTH},
        {"01/01/0000", "%m/%d/%Y", GL_TM_E_YEAR},
        {"x", "%m", GL_TM_E_NOMONTH},
        {"x", "%d", GL_TM_E_NODAY},
        {"32", "%d", GL_TM_E_DAY},
        {"0", "%e", GL_TM_E_DAY},
        {"", "%H", GL_TM_E_NOHOUR},
        {"24", "%H", GL_TM_E_HOUR},
        {"13", "%I", GL_TM_E_HOUR},
        {"0", "%I", GL_TM_E_HOUR},
        {"x", "%M", GL_TM_E_NOMINUTE},
        {"60", "%M", GL_TM_E_MINUTE},
        {"x", "%S", GL_TM_E_NOSECOND},
        {"60", "%S", GL_TM_E_SECOND},
        {"x", "%F", GL_TM_E_NOFRACTION},
        {"12", "%iF", GL_TM_E_MISMATCH},
        {".x", "%iF", GL_TM_E_NOFRACTION},
        {"x", "%Y", GL_TM_E_NOYEAR},
        // A width lets a number take more digits than any value has.
        {"1234567890123456789012345", "%30Y", GL_TM_E_RANGE},
        {"x", "%y", GL_TM_E_NOYEAR},
        {"x", "%C", GL_TM_E_NOYEAR},
        {"0", "%j", GL_TM_E_YEARDAY},
        {"367", "%j", GL_TM_E_YEARDAY},
        {"0", "%u", GL_TM_E_WEEKDAY},
        {"8", "%u", GL_TM_E_WEEKDAY},
        {"7", "%w", GL_TM_E_RANGE},
        {"x", "%w", GL_TM_E_WEEKNAME},
        {"Funday", "%a", GL_TM_E_WEEKNAME},
        {"Smarch", "%B", GL_TM_E_MONTHNAME},
        {"XM", "%p", GL_TM_E_MISMATCH},
        {"ab", "ac", GL_TM_E_MISMATCH},
        {"a", "ab", GL_TM_E_MISMATCH},
        {"ab", "a%nb", GL_TM_E_MISMATCH},
        {"10", "%Q", GL_TM_E_DIRECTIVE},
        {"10", "%iH", GL_TM_E_DIRECTIVE},
        {"10", "%", GL_TM_E_NOFORMAT},
    };
    for (const Case &c : cases) {
        Tm t = sample();
        // Each failure must leave the record exactly as sample(), so a failed read writes none of
        // the fields.
        EXPECT_EQ(gl_mbsptime(nullptr, c.text, c.format, t.f, 'R'), nullptr) << c.text;
        EXPECT_EQ(code_of(nullptr), c.code) << c.text << " / " << c.format;
        EXPECT_EQ(show(t), show(sample())) << c.text;
    }
    Tm t = sample();
    // A null format is refused with GL_TM_E_NOFORMAT.
    EXPECT_EQ(gl_mbsptime(nullptr, "1", nullptr, t.f, 'R'), nullptr);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_NOFORMAT);
}

TEST_F(TimeParse, ExtremeRecordsAndTodays) {
    // Fields the text does not give may hold anything.
    Tm t;
    std::fill(std::begin(t.f), std::end(t.f), INT32_MAX);
    // Every field is INT32_MAX. Mode C turns "24" into year 124 (2024 is nearest 2026) and leaves
    // the other fields as they were, without checking them.
    ASSERT_NE(gl_mbsptime(nullptr, "24", "%y", t.f, 'C'), nullptr);
    EXPECT_EQ(t.f[GL_TM_YEAR], 124);
    EXPECT_EQ(t.f[GL_TM_MON], INT32_MAX);
    std::fill(std::begin(t.f), std::end(t.f), INT32_MIN);
    // With INT32_MIN everywhere, %d writes day 5. No whole date is read, so nothing is checked
    // against the odd month and year.
    ASSERT_NE(gl_mbsptime(nullptr, "5", "%d", t.f, 'R'), nullptr);
    EXPECT_EQ(t.f[GL_TM_MDAY], 5);
    // Today fixed far away: no candidate century exists.
    gl_set_current_time(1, 1, INT32_MAX);
    EXPECT_EQ(gl_getcentury(nullptr, 1, 1, 5, 'C'), -1);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_YEAR);
}

TEST_F(TimeParse, EmptyAmOrPmStringsMatchNothing) {
    TimeSource s;
    // The first locale has only an empty AM string. The second, loaded from the same source after
    // one more change, has both strings empty.
    s.time.formats[kAmString] = s.str("");
    Locale one = s.load();
    s.time.formats[kPmString] = s.str("");
    Locale both = s.load();
    // Without "PM" the hour is before noon; with both empty %p says nothing.
    EXPECT_EQ(parse(one.get(), "5 PM", "%I %p").f[GL_TM_HOUR], 17);
    // Since the empty AM string matches nothing, text without "PM" leaves the hour before noon: 5
    // stays 5 and 12 becomes 0.
    EXPECT_EQ(parse(one.get(), "5 ", "%I %p").f[GL_TM_HOUR], 5);
    EXPECT_EQ(parse(one.get(), "12 ", "%I %p").f[GL_TM_HOUR], 0);
    // With both strings empty, %p reads nothing and changes nothing, so %I's 12 stays 12.
    EXPECT_EQ(parse(both.get(), "12", "%I%p").f[GL_TM_HOUR], 12);
}

TEST_F(TimeParse, NamesThatBeginWithBlanks) {
    // Month lists like " 3" (padded to the width of "12"): the blank before
    // the name in the format takes the name's own blank too.
    TimeSource s;
    std::vector<std::string> months;
    // Months one to nine get a leading blank, as in " 3", while "11" has none.
    for (int m = 1; m <= 12; ++m) months.push_back((m < 10 ? " " : "") + std::to_string(m));
    s.set_months(months, months);
    Locale loc = s.load();
    for (int month : {3, 11}) {
        // "%d %b" writes "07  3" for March, with two blanks, and "07 11" for November.
        const std::string text = format(loc.get(), "%d %b", make_tm(2024, month, 7));
        EXPECT_EQ(parse(loc.get(), text.c_str(), "%d %b").f[GL_TM_MON], month - 1) << text;
        // With no blank in the format, the name's own leading blank must still be accepted.
        EXPECT_EQ(parse(loc.get(), text.c_str(), "%d%b").f[GL_TM_MON], month - 1) << text;
    }
}

TEST_F(TimeParse, FieldsNotInTheTextKeepTheRecordsValues) {
    Tm t = sample();
    // Only the hour and minute are written; everything else keeps sample()'s values.
    ASSERT_NE(gl_mbsptime(nullptr, "23:59", "%H:%M", t.f, 'R'), nullptr);
    Tm expected = sample();
    expected.f[GL_TM_HOUR] = 23;
    expected.f[GL_TM_MIN] = 59;
    EXPECT_EQ(show(t), show(expected));

    // A date read whole gets its weekday and day of year.
    t = sample();
    ASSERT_NE(gl_mbsptime(nullptr, "1/1/2000", "%m/%d/%Y", t.f, 'R'), nullptr);
    // Month, day and year come from the text. Weekday 6 (1 January 2000 was a Saturday) and day of
    // year 0 are computed. The time fields keep sample()'s values.
    expected = make_tm(2000, 1, 1, 13, 4, 5, 123456, 6, 0);
    EXPECT_EQ(show(t), show(expected));
}

TEST_F(TimeParse, TwoDigitYearsFollowTheCenturyMode) {
    struct Case {
        const char *text;
        int mode;
        int year;
    };
    // Today is 5 June 2026.
    const Case cases[] = {
        {"6/5/26", 'R', 2026}, {"6/5/26", 'C', 2026}, {"6/5/26", 'P', 1926},
        {"6/5/26", 'F', 2126}, {"6/5/26", 'X', 2026}, {"1/1/77", 'C', 1977},
        {"1/1/75", 'C', 2075}, {"6/4/26", 'P', 2026}, {"6/6/26", 'F', 2026},
        {"6/4/26", 'F', 2126},
    };
    // Today is 5 June 2026. R takes today's century. C takes the year nearest today: 1 January
    // 1977 is about 49 years back and 2077 about 51 ahead, so 1977, while for 75 the year 2075 is
    // nearer. P takes the latest date strictly before today (5 June 1926, but 4 June 2026). F
    // takes the earliest date strictly after today (5 June 2126, but 6 June 2026).
    for (const Case &c : cases) {
        const Tm t = parse(nullptr, c.text, "%m/%d/%y", c.mode);
        EXPECT_EQ(t.f[GL_TM_YEAR] + 1900, c.year) << c.text << " " << static_cast<char>(c.mode);
    }
    // Without month and day the first of January stands in.
    EXPECT_EQ(parse(nullptr, "26", "%y", 'P').f[GL_TM_YEAR] + 1900, 2026);
}

TEST_F(TimeParse, WideTextAndPosition) {
    const std::u32string text = widen("Thu 7 March 2024, rest");
    const std::u32string fmt = widen("%a %e %B %Y");
    Tm t = blank_tm();
    const gl_wchar_t *end = gl_wcsptime(nullptr, reinterpret_cast<const gl_wchar_t *>(text.c_str()),
                                        reinterpret_cast<const gl_wchar_t *>(fmt.c_str()), t.f, 'R');
    ASSERT_NE(end, nullptr);
    // "Thu 7 March 2024" is 16 units, so reading stops there and leaves ", rest".
    EXPECT_EQ(end - reinterpret_cast<const gl_wchar_t *>(text.c_str()), 16);
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66)));
}

TEST_F(TimeParse, ParsingAndFormattingAllocateNothing) {
    // Static storage lets the local struct's static function reach the counter without a capture.
    static long allocations = 0;
    struct Counting {
        static void *malloc_fn(std::size_t n) {
            ++allocations;
            return std::malloc(n);
        }
    };
    int err = 0;
    // Routes the library's allocations through the counting function. The hook is removed with
    // nullptr at the end.
    ASSERT_EQ(gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(Counting::malloc_fn)), 0);
    char buf[64];
    Tm t = sample();
    for (int i = 0; i < 10; ++i) {
        // Each round formats sample() and reads the text back into the same record.
        ASSERT_GT(gl_mbsftime(nullptr, buf, sizeof buf, "%m/%d/%Y %H:%M:%S %A", t.f), 0);
        ASSERT_NE(gl_mbsptime(nullptr, buf, "%m/%d/%Y %H:%M:%S %A", t.f, 'R'), nullptr);
    }
    // Ten rounds of formatting and reading must call the allocator zero times.
    EXPECT_EQ(allocations, 0);
    ASSERT_EQ(gl_setextfunc(&err, TW_GL_EXT_MALLOC, nullptr), 0);
}

TEST_F(TimeParse, ErasReadBack) {
    Locale loc = era_locale();
    struct Case {
        const char *text;
        const char *format;
        int year;
        int month;
        int day;
    };
    // "Heisei05 1 8" gives 1993 because Heisei year 5 starts on 8 January 1993, while 2 January of
    // year 5 lies in 1994. The unnamed %Ey takes the first entry holding the date, which is Reiwa
    // with year 2 in 2020, so year 31 is 2020 + 29 = 2049.
    const Case cases[] = {
        {"Reiwa 06/03/07", "%EY/%m/%d", 2024, 3, 7},
        {"reiwa 2/01/01", "%EY/%m/%d", 2020, 1, 1},
        {"Reiwa Gannen/06/01", "%EY/%m/%d", 2019, 6, 1},
        // Year 1 of Reiwa is found in the earlier era of that name.
        {"Reiwa 1/06/01", "%EY/%m/%d", 2019, 6, 1},
        {"Heisei 31/04/30", "%Ex", 2019, 4, 30},
        {"Heisei 1/01/07", "%EY/%m/%d", 1990, 1, 7},
        {"Heisei 2/01/08", "%EY/%m/%d", 1990, 1, 8},
        {"2 Before/06/01", "%EY/%m/%d", 1987, 6, 1},
        // Heisei years turn on 8 January.
        {"H 5 1 2", "%Eg %Ey %m %d", 1994, 1, 2},
        {"Heisei05 1 8", "%EC%Ey %m %d", 1993, 1, 8},
        // An era year without a name: the first era that holds the date.
        {"31 4 30", "%Ey %m %d", 2049, 4, 30},
    };
    for (const Case &c : cases) {
        const Tm t = parse(loc.get(), c.text, c.format);
        EXPECT_EQ(t.f[GL_TM_YEAR] + 1900, c.year) << c.text;
        EXPECT_EQ(t.f[GL_TM_MON] + 1, c.month) << c.text;
        EXPECT_EQ(t.f[GL_TM_MDAY], c.day) << c.text;
    }
    // Heisei ends on 30 April 2019, its year 31, so year 40 is past it. The Gannen entry starts on
    // 1 May 2019, so 1 January does not lie in it. An unknown era name gives GL_TM_E_RANGE.
    const std::pair<const char *, int> failures[] = {
        {"Heisei 40/01/01", GL_TM_E_ERAYEAR},
        {"Reiwa Gannen/01/01", GL_TM_E_ERAYEAR},
        {"Showa 5/01/01", GL_TM_E_RANGE},
    };
    for (const auto &[text, code] : failures) {
        Tm t = blank_tm();
        EXPECT_EQ(gl_mbsptime(loc.get(), text, "%EY/%m/%d", t.f, 'R'), nullptr) << text;
        EXPECT_EQ(code_of(loc.get()), code) << text;
    }
}

// Era strings hold astronomical years (year 0 is 1 BC): an era that began
// in 544 BC starts in year -542, and its years run on through year 0.
TEST_F(TimeParse, ErasStartingBeforeYearOne) {
    TimeSource s;
    s.set_eras({"+:1:-542/1/1:+*:BE:%EC %Ey"});
    Locale loc = s.load();
    // Era year = year − (−542) + 1. So 2024 gives 2567, year 1 gives 544, and year 0 (1 BC) gives
    // 543.
    const std::pair<Tm, const char *> cases[] = {{make_tm(2024, 3, 7), "BE 2567"},
                                                 {make_tm(1, 1, 1), "BE 544"},
                                                 {make_tm(0, 6, 1), "BE 543"}};
    for (const auto &[t, text] : cases) {
        EXPECT_EQ(format(loc.get(), "%EY", t), text);
    }
    const Tm back = parse(loc.get(), "BE 2567 3 7", "%EY %m %d");
    // Reading the era year reverses the same sum: 2567 + (−542) − 1 = 2024.
    EXPECT_EQ(back.f[GL_TM_YEAR] + 1900, 2024);
}

TEST_F(TimeParse, AlternativeDigitsReadBack) {
    Locale loc = era_locale();
    // Each field is read as a run of digit strings: "twofour" is 24, and "zerothree" is the month
    // 3.
    const Tm t = parse(loc.get(), "twofour-zerothree-seven", "%Oy-%Om-%Od");
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66)));
    // Plain digits are taken where no alternative digit matches.
    EXPECT_EQ(parse(loc.get(), "07", "%Od").f[GL_TM_MDAY], 7);
    // %OR is "%H:%M": the hour comes from "onethree" and the minute from "zerofive".
    EXPECT_EQ(parse(loc.get(), "onethree:zerofive", "%OR").f[GL_TM_HOUR], 13);
}

TEST_F(TimeParse, EveryDateOfAFewYearsRoundTrips) {
    Locale eras = era_locale();
    // Every day of six years, each with its own hour and minute, goes through seven formats in
    // both locales. Each text is read back in mode C and formatted again; identical text means
    // every field the format carries came back. 1987 to 2024 lie within 50 years of 2026, so C
    // restores each two-digit year's century. In the default locale the E and O forms fall back to
    // the plain ones.
    const char *formats[] = {"%A %e %B %Y", "%a %d %b %y", "%D %r", "%j %Y", "%Ex", "%Ec", "%OD"};
    for (gl_locale_t *loc : {static_cast<gl_locale_t *>(nullptr), eras.get()}) {
        for (int year : {1987, 1988, 1989, 1990, 2019, 2024}) {
            Tm t;
            for (int yday = 0; date_of(year, yday, t, yday % 24, yday % 60); ++yday) {
                for (const char *fmt : formats) {
                    const std::string text = format(loc, fmt, t);
                    ASSERT_FALSE(text.empty()) << fmt << " " << show(t);
                    Tm back = blank_tm();
                    const char *end = gl_mbsptime(loc, text.c_str(), fmt, back.f, 'C');
                    ASSERT_NE(end, nullptr) << text << " / " << fmt << " code " << code_of(loc);
                    // The whole text must be read, with nothing left over.
                    EXPECT_EQ(*end, '\0') << text;
                    EXPECT_EQ(format(loc, fmt, back), text) << fmt;
                }
            }
        }
    }
}

// ---- Other calendars -------------------------------------------------------------

const std::vector<std::string> kHebrewMonths = {
    "Tishrei", "Heshvan", "Kislev", "Tevet", "Shevat", "Adar", "Nisan",
    "Iyar",    "Sivan",   "Tammuz", "Av",    "Elul",  "Adar I", "Adar II"};

Locale calendar_locale(int calendar) {
    TimeSource s;
    // Sets only the calendar. The Hebrew locale also gets fourteen month names, so a leap year's
    // second Adar has a name.
    s.time.calendar = calendar;
    if (calendar == kHebrew) s.set_months(kHebrewMonths, kHebrewMonths);
    return s.load();
}

TEST_F(TimeParse, HebrewDatesFormatAndReadBack) {
    Locale loc = calendar_locale(kHebrew);
    // 7 March 2024 is 27 Adar I 5784 (5784 is a leap year).
    EXPECT_EQ(format(loc.get(), "%d %B %Y|%m|%y|%a", sample()), "27 Adar I 5784|06|84|Thu");
    // 31 March 2024 lies in Adar II. 7 March 2023 lies in 5783, a common year with a single Adar.
    EXPECT_EQ(format(loc.get(), "%d %B %Y", make_tm(2024, 3, 31)), "21 Adar II 5784");
    EXPECT_EQ(format(loc.get(), "%d %B %Y", make_tm(2023, 3, 7)), "14 Adar 5783");

    // Reading a Hebrew date gives the Gregorian record, weekday and day of year included.
    Tm t = parse(loc.get(), "27 Adar I 5784", "%d %B %Y");
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66)));
    // Mode R puts "84" in today's Hebrew century 57, giving 5784. 1 Adar II 5784 is Monday 11
    // March 2024, day 70 from 0.
    t = parse(loc.get(), "1 Adar II 84", "%d %B %y");
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 11, 0, 0, 0, 0, 1, 70)));
    // Month numbers count a leap year's thirteen months.
    t = parse(loc.get(), "27/06/5784", "%d/%m/%Y");
    // Month 6 of 5784 is Adar I: Tishrei through Shevat are months 1 to 5 of the leap year's
    // thirteen.
    EXPECT_EQ(show(t), show(make_tm(2024, 3, 7, 0, 0, 0, 0, 4, 66)));
    // Adar II does not exist in 5783.
    Tm kept = sample();
    // The failed read leaves kept unchanged.
    EXPECT_EQ(gl_mbsptime(loc.get(), "1 Adar II 5783", "%d %B %Y", kept.f, 'R'), nullptr);
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_RANGE);
    EXPECT_EQ(show(kept), show(sample()));
    // A time alone needs no calendar.
    t = parse(loc.get(), "10:30", "%H:%M");
    EXPECT_EQ(t.f[GL_TM_HOUR], 10);
    // Today, 5 June 2026, falls in Hebrew century 57, so mode R gives 57 for the two-digit year
    // 84.
    EXPECT_EQ(gl_getcentury(loc.get(), 1, 1, 84, 'R'), 57);
}

TEST_F(TimeParse, IslamicDatesFormatAndReadBack) {
    Locale loc = calendar_locale(kIslamic);
    // 1 Muharram of year 1 is 18 July 622.
    const Tm first = make_tm(622, 7, 18, 0, 0, 0, 0, 4, 198);
    // The first day of the calendar formats as day 1, month 1, year 1. The weekday comes from the
    // Gregorian record.
    EXPECT_EQ(format(loc.get(), "%d/%m/%Y %a", first), "01/01/0001 Thu");
    EXPECT_EQ(show(parse(loc.get(), "01/01/0001", "%d/%m/%Y")), show(first));
    // The day before it has no Islamic date, so formatting fails with GL_TM_E_RANGE.
    EXPECT_EQ(format(loc.get(), "%d", make_tm(622, 7, 17)), "");
    EXPECT_EQ(code_of(loc.get()), GL_TM_E_RANGE);
    // In mode C, 1445 is the year ending in 45 nearest today's Islamic year, so the century is 14.
    EXPECT_EQ(gl_getcentury(loc.get(), 1, 1, 45, 'C'), 14);
}

// ---- Centuries, today, day numbers --------------------------------------------------

TEST_F(TimeParse, CenturyDecision) {
    struct Case {
        int month, day, year, mode, century, code;
    };
    // Each case gives month, day, year, mode, the expected century (year / 100) and an error code.
    // With today 5 June 2026, P on 31 December 26 gives 19 because 2026's is still ahead, but 1
    // January 26 gives 20. F on 1 January 27 gives 20, while 1 January 25 gives 21. Lowercase 'r'
    // resolves like 'R'. A year of three or four digits gives its own century: 123 gives 1 and
    // 1999 gives 19.
    const Case cases[] = {
        {6, 5, 26, 'R', 20, 0},     {6, 5, 26, 'C', 20, 0},   {6, 5, 26, 'P', 19, 0},
        {6, 5, 26, 'F', 21, 0},     {12, 31, 26, 'P', 19, 0}, {1, 1, 26, 'P', 20, 0},
        {1, 1, 27, 'F', 20, 0},     {1, 1, 25, 'F', 21, 0},   {1, 1, 77, 'C', 19, 0},
        {1, 1, 75, 'C', 20, 0},     {0, 0, 26, 'C', 20, 0},   {2, 29, 23, 'C', 20, 0},
        {6, 5, 26, 'r', 20, 0},     {1, 1, 123, 'C', 1, 0},   {1, 1, 1999, 'R', 19, 0},
        {2, 30, 24, 'C', -1, GL_TM_E_DAY}, {13, 1, 24, 'F', -1, GL_TM_E_MONTH},
        {4, 31, 24, 'P', -1, GL_TM_E_DAY},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gl_getcentury(nullptr, c.month, c.day, c.year, c.mode), c.century)
            << c.month << "/" << c.day << "/" << c.year << " " << static_cast<char>(c.mode);
        // Only failing cases check the code. Successful calls are not required to clear it.
        if (c.code != 0) {
            EXPECT_EQ(code_of(nullptr), c.code);
        }
    }
    // Near the start of the calendar the previous century has no dates.
    gl_set_current_time(1, 1, 50);
    EXPECT_EQ(gl_getcentury(nullptr, 1, 1, 40, 'C'), -1);
    EXPECT_EQ(code_of(nullptr), GL_TM_E_YEAR);
}

TEST(TimeToday, FixedAndClock) {
    // gl_set_current_time takes month, day and year. 29 February 2028 is a real leap day.
    gl_set_current_time(2, 29, 2028);
    int m = 0, d = 0, y = 0;
    ASSERT_EQ(get_today(&m, &d, &y), 0);
    // Packs month, day and year into one number: 2×1000000 + 29×10000 + 2028 = 2292028.
    EXPECT_EQ(m * 1000000 + d * 10000 + y, 2292028);
    gl_reset_time();
    // After the reset, today comes from the clock. Its year must match the one _gl_ext_currdate
    // fills, in month, day, year order.
    ASSERT_EQ(get_today(&m, &d, &y), 0);
    std::int16_t mdy[3];
    ASSERT_EQ(_gl_ext_currdate(mdy), 0);
    EXPECT_EQ(y, mdy[2]);
    EXPECT_GE(m, 1);
    EXPECT_LE(m, 12);
}

TEST(TimeDays, JulianAndLeapYears) {
    struct Case {
        int month, day, year;
        std::int32_t days;
        int code;
    };
    // Day numbers count from 31 December 1899 as 0, so 1 January 1900 is 1 and earlier days are
    // negative. 1900 has no 29 February. Years outside 1 to 9999 fail.
    const Case cases[] = {
        {12, 31, 1899, 0, 0},       {1, 1, 1900, 1, 0},         {1, 1, 1, -693594, 0},
        {12, 31, 9999, 2958464, 0}, {2, 29, 2000, 36584, 0},    {2, 29, 1900, 0, GL_TM_E_DAY},
        {4, 31, 2024, 0, GL_TM_E_DAY}, {0, 1, 2024, 0, GL_TM_E_MONTH},
        {13, 1, 2024, 0, GL_TM_E_MONTH}, {1, 1, 0, 0, GL_TM_E_YEAR}, {1, 1, 10000, 0, GL_TM_E_YEAR},
    };
    for (const Case &c : cases) {
        // Starting from 12345 shows that a failing call leaves the output untouched.
        std::int32_t days = 12345;
        const int r = get_julian(nullptr, c.month, c.day, c.year, &days);
        if (c.code == 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(days, c.days) << c.month << "/" << c.day << "/" << c.year;
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(code_of(nullptr), c.code);
            EXPECT_EQ(days, 12345);
        }
    }
    for (const auto &[year, leap] :
         {std::pair{1900, 0}, std::pair{2000, 1}, std::pair{2024, 1}, std::pair{2023, 0},
          std::pair{4, 1}, std::pair{2100, 0}}) {
        // Leap years are those divisible by 4, except centuries not divisible by 400: 1900 is not,
        // 2000 is, and 2100 is not.
        EXPECT_EQ(leapyear(year), leap) << year;
    }
}

// ---- Queries ---------------------------------------------------------------------

std::vector<std::string> time_info(gl_locale_t *loc, int item, int expect = 0) {
    // list starts as a non-null value that is not a list, and count as -1. A call that leaves
    // count unset therefore copies nothing.
    char **list = reinterpret_cast<char **>(1);
    int count = -1;
    EXPECT_EQ(gl_mbstimeinfo(loc, item, &list, &count), expect);
    std::vector<std::string> out;
    // The strings are copied out before the list is released with _gl_free_ptr.
    for (int i = 0; i < count; ++i) out.emplace_back(list[i]);
    _gl_free_ptr(list);
    return out;
}

TEST(TimeQueries, FormatsErasAndNameLists) {
    // In the default locale, 0 is the date-time format, 61 the date, 62 the time and 63 the
    // twelve-hour time. 67 and 68 (set by era_locale) and 69, 1 and 64 are empty here.
    const std::pair<int, const char *> formats[] = {
        {0, "%a %b %e %H:%M:%S %Y"}, {61, "%m/%d/%y"}, {62, "%H:%M:%S"}, {63, "%I:%M:%S %p"},
        {67, ""}, {68, ""}, {69, ""}, {1, ""}, {64, ""}};
    for (const auto &[item, text] : formats) EXPECT_STREQ(gl_get_ltime_fmts(nullptr, item), text);

    // A null locale gives -1 here, unlike the calls that take null as the default locale. The
    // default locale itself has no eras.
    EXPECT_EQ(gl_get_era_count(nullptr), -1);
    EXPECT_EQ(gl_get_era_count(gl_get_default_locale()), 0);

    using V = std::vector<std::string>;
    // Items 1 to 4 are the full and abbreviated weekday and month names, starting from Sunday and
    // January. 5 is the era names, 6 the era short forms, 7 the alternative digits and 8 the AM
    // and PM strings. 0, 9 and -1 are out of range.
    EXPECT_EQ(time_info(nullptr, 1),
              (V{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(time_info(nullptr, 2)[6], "Sat");
    EXPECT_EQ(time_info(nullptr, 3).size(), 12u);
    EXPECT_EQ(time_info(nullptr, 4)[11], "Dec");
    EXPECT_EQ(time_info(nullptr, 8), (V{"AM", "PM"}));
    EXPECT_TRUE(time_info(nullptr, 5).empty());
    EXPECT_TRUE(time_info(nullptr, 7).empty());
    for (int item : {0, 9, -1}) {
        EXPECT_TRUE(time_info(nullptr, item, -1).empty());
        EXPECT_EQ(code_of(nullptr), GL_TM_E_RANGE);
    }

    Locale loc = era_locale();
    EXPECT_EQ(gl_get_era_count(loc.get()), 4);
    // There is one entry per era line, so Reiwa appears twice.
    EXPECT_EQ(time_info(loc.get(), 5), (V{"Reiwa", "Reiwa", "Heisei", "Before"}));
    EXPECT_EQ(time_info(loc.get(), 6), (V{"R", "R", "H", "B"}));
    EXPECT_EQ(time_info(loc.get(), 7).size(), 10u);
    EXPECT_STREQ(gl_get_ltime_fmts(loc.get(), 67), "%EY/%m/%d");
    EXPECT_STREQ(gl_get_ltime_fmts(loc.get(), 68), "%EY/%m/%d %H.%M");
}

// ---- The shipped locales ----------------------------------------------------------

std::vector<std::string> shipped_locales() {
    // Every file in each directory under gls/lc11 of the built data, except the "os" directory,
    // named as "directory/file", with "default.lco" added at the end.
    std::vector<std::string> names;
    const std::filesystem::path root = std::filesystem::path(tarnwick::test::built_data_dir()) / "gls" / "lc11";
    for (const auto &dir : std::filesystem::directory_iterator(root)) {
        if (!dir.is_directory() || dir.path().filename() == "os") continue;
        for (const auto &file : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(dir.path().filename().string() + "/" + file.path().filename().string());
        }
    }
    names.push_back("default.lco");
    return names;
}

TEST(TimeShipped, EveryLocaleFormatReadsBack) {
    TARNWICK_REQUIRE_BUILT_DATA();
    tarnwick::test::BuiltInstall install;
    // The same today as the TimeParse fixture, so mode C resolves years alike.
    gl_set_current_time(6, 5, 2026);
    const std::vector<std::string> locales = shipped_locales();
    ASSERT_GE(locales.size(), 20u);
    for (const std::string &name : locales) {
        gl_locale_t *raw = nullptr;
        ASSERT_EQ(gl_lc_load(&raw, name.c_str(), nullptr, nullptr), 0) << name;
        Locale loc(raw);
        std::vector<std::string> formats;
        // The locale's own date-time, date, time, twelve-hour and era formats. Empty ones are left
        // out.
        for (int item : {0, 61, 62, 63, 67, 68, 69}) {
            const std::string f = gl_get_ltime_fmts(raw, item);
            if (!f.empty()) formats.push_back(f);
        }
        // Names and numbers byte-wise where the locale allows it.
        formats.emplace_back("%a %A %b %B %d %p %I");
        formats.emplace_back("%m/%d/%Y %H:%M:%S");
        // Era formats of the test's own may meet dates that no era of the
        // locale holds (zh_TW's eras begin in 1912).
        const std::size_t own = formats.size();
        if (gl_get_era_count(raw) > 0) {
            // An era year needs the month and day to find its era.
            for (const char *f : {"%EC %Ey/%m/%d", "%EY %m %d", "%Ec", "%Ex", "%EX"}) {
                formats.emplace_back(f);
            }
        }
        // The alternative-digit format is added only when the locale lists digit strings (item 7).
        if (!time_info(raw, 7).empty()) formats.emplace_back("%Oy %Om %Od %OH %OM %OS");
        int checked = 0;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const std::string &fmt = formats[i];
            // The measure for each format bounds every output checked below.
            const int most = gl_mbsfmtexpand(raw, 1, fmt.c_str());
            ASSERT_GT(most, 0) << name << " " << fmt;
            // Dates from 1868 to 2100 touch every era of the shipped lists.
            for (int year = 1868; year <= 2100; ++year) {
                Tm t;
                // Starting at day year % 89 and taking every 89th day gives about four dates a
                // year at shifting positions. The hour is yday % 24, the minute year % 60 and the
                // second yday % 60.
                for (int yday = year % 89; date_of(year, yday, t, yday % 24, year % 60, yday % 60);
                     yday += 89) {
                    const std::string text = format(raw, fmt.c_str(), t);
                    if (text.empty() && i >= own && code_of(raw) == GL_TM_E_RANGE) continue;
                    ASSERT_FALSE(text.empty())
                        << name << " " << fmt << " " << show(t) << " code " << code_of(raw);
                    EXPECT_LE(static_cast<int>(text.size()), most) << name << " " << fmt;
                    Tm back = blank_tm();
                    // Read back in mode C, with today in 2026.
                    const char *end = gl_mbsptime(raw, text.c_str(), fmt.c_str(), back.f, 'C');
                    ASSERT_NE(end, nullptr)
                        << name << " " << fmt << " [" << text << "] code " << code_of(raw);
                    EXPECT_EQ(*end, '\0') << name << " " << fmt << " [" << text << "]";
                    // The read-back record must format to the same text.
                    EXPECT_EQ(format(raw, fmt.c_str(), back), text) << name << " " << fmt;
                    ++checked;
                }
            }
        }
        // Every locale must complete at least one round trip.
        EXPECT_GT(checked, 0) << name;
    }
    gl_reset_time();
}

}  // namespace
