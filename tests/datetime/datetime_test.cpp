// DATETIME values: qualifiers, the digit layout, the standard text, the
// current time, extending, DATE conversion and the arithmetic with
// INTERVALs, checked against an independent calendar.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "datetime/date.h"
#include "dt_support.h"
#include "tarnwick/date.h"
#include "tarnwick/tcb.h"

namespace {

using namespace dttest;
namespace tdt = tarnwick::datetime;

// Exercises the DATETIME routines through gtest: qualifier checks and names, packing field bytes
// into a decimal_t, reading and writing the standard text, extending to another qualifier, DATE
// conversion, the current time and its clock, and arithmetic with INTERVALs. Most tests are tables
// of rows, each run through one call and checked against a return code and the text the support
// helper writes back. The fixture tests expect a current time of 2026-06-05 12:34:56.78 unless
// they install fake_clock, whose two globals must be set before each read. Random tests use fixed
// seeds and check against the support Calendar, so any failure repeats. kNoError marks rows
// expected to succeed.
constexpr int kNoError = 0;

// ---- Qualifiers ----

TEST(DatetimeQualifier, ValidityFollowsTheUnitsAndWidths) {
    // Each row states whether the qualifier should be accepted as a DATETIME qualifier and whether
    // as an INTERVAL qualifier; the two answers differ, e.g. MONTH TO DAY is only a DATETIME and
    // HOUR(3) only an INTERVAL.
    struct Row {
        int qual;
        bool as_datetime;
        bool as_interval;
        const char *what;
    };
    const Row rows[] = {
        {kYTS, true, false, "YEAR TO SECOND mixes the interval classes"},
        {kYTF5, true, false, "YEAR TO FRACTION(5)"},
        {kYTM, true, true, "YEAR TO MONTH"},
        {TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND), false, true, "DAY(9) TO SECOND"},
        {TW_INVQUAL(2, TW_TU_YEAR, TW_TU_MONTH), false, true, "YEAR(2) TO MONTH"},
        {TW_INVQUAL(3, TW_TU_HOUR, TW_TU_HOUR), false, true, "HOUR(3)"},
        {TW_INVQUAL(2, TW_TU_MONTH, TW_TU_DAY), true, false, "MONTH TO DAY"},
        {TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1), true, true, "FRACTION TO FRACTION(1)"},
        {TW_QUAL(3, TW_TU_FRACTION, TW_TU_F3), true, true, "FRACTION TO FRACTION(3)"},
        {TW_QUAL(4, TW_TU_FRACTION, TW_TU_F3), false, false, "fraction start with extra digits"},
        {TW_QUAL(25, TW_TU_DAY, TW_TU_F5), false, false, "25 digits"},
        {TW_QUAL(2, TW_TU_HOUR, TW_TU_DAY), false, false, "end before start"},
        {TW_QUAL(2, TW_TU_YEAR, TW_TU_DAY), false, false, "no digits left for the leading field"},
        {TW_INVQUAL(10, TW_TU_DAY, TW_TU_DAY), false, false, "ten leading digits"},
        {TW_QUAL(3, 3, 4), false, false, "odd start below FRACTION(1)"},
        {TW_QUAL(4, TW_TU_DAY, 5), false, false, "odd end below FRACTION(1)"},
        {0, false, false, "zero"},
        {-1, false, false, "negative"},
    };
    // Fields in order exponent, sign, ndigits, digits: the normal zero, with no digits, exponent
    // -64 and sign 1.
    const decimal_t zero{-64, 1, 0, {}};
    for (const Row &r : rows) {
        // A zero DATETIME fails the field check, but only an invalid
        // qualifier gives -1268.
        EXPECT_EQ(chk_dtinv(&zero, r.qual, 1) != TW_E_BADQUAL, r.as_datetime) << r.what;
        // A last argument of 0 asks for the INTERVAL rules and 1 for the DATETIME rules, so one
        // row checks the qualifier both ways.
        EXPECT_EQ(chk_dtinv(&zero, r.qual, 0) != TW_E_BADQUAL, r.as_interval) << r.what;
    }
}

// rtudesc returns the length it wrote, which is why the text is built from buf and n rather than
// read up to a terminator.
TEST(DatetimeQualifier, DescribesItselfAsText) {
    struct Row {
        int qual;
        int isinterval;
        const char *want;
    };
    const Row rows[] = {
        {kYTF3, 0, "year to fraction(3)"},
        {kYTS, 0, "year to second"},
        {TW_INVQUAL(5, TW_TU_DAY, TW_TU_SECOND), 1, "day(5) to second"},
        {TW_INVQUAL(2, TW_TU_DAY, TW_TU_SECOND), 1, "day to second"},
        {TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH), 1, "year to month"},
        {TW_INVQUAL(2, TW_TU_YEAR, TW_TU_MONTH), 1, "year(2) to month"},
        {TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1), 1, "fraction to fraction(1)"},
    };
    for (const Row &r : rows) {
        char buf[64];
        // The leading precision appears only for INTERVALs whose width is not the default: DAY(2)
        // reads "day" and YEAR(4) "year", while DAY(5) and YEAR(2) keep their digits.
        const int n = rtudesc(r.qual, buf, sizeof buf, r.isinterval);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), r.want);
    }
    // With room for 4 bytes only "year" is written and nothing else, so the fifth '-' and the
    // array's terminator stay and the string reads "year-".
    char small[6] = "-----";
    EXPECT_EQ(rtudesc(kYTS, small, 4, 0), 4);
    EXPECT_EQ(std::string(small), "year-");
    // The error number is cleared first so the expectation below sees only this call's failure,
    // which returns 0 characters.
    set_toerrno(0);
    EXPECT_EQ(rtudesc(TW_INVQUAL(4, TW_TU_YEAR, TW_TU_DAY), small, 6, 1), 0);
    EXPECT_EQ(get_toerrno(), TW_E_BADQUAL);
    EXPECT_STREQ(rtuname(TW_TU_MINUTE), "minute");
    // Every fraction unit, including an odd value such as 3, has the one name "fraction"; a unit
    // past the table gives a null pointer.
    EXPECT_STREQ(rtuname(TW_TU_F4), "fraction");
    EXPECT_STREQ(rtuname(3), "fraction");
    EXPECT_EQ(rtuname(16), nullptr);
}

// ---- Digit layout ----

TEST(DatetimeDigits, FieldBytesPackIntoOneDecimalNumber) {
    // Each byte is one two-digit field value (0 to 99), in qualifier order; the year takes two
    // bytes, e.g. 19 and 99 for 1999.
    struct Row {
        int qual;
        std::vector<unsigned char> bytes;
        int exponent;  // of the normal form
    };
    const Row rows[] = {
        {kYTS, {19, 99, 12, 31, 23, 59, 59}, 7},
        {kYTF3, {19, 99, 12, 31, 23, 59, 59, 12, 30}, 7},
        {kYTF5, {19, 99, 12, 31, 23, 59, 59, 12, 34, 50}, 7},
        {TW_INVQUAL(3, TW_TU_DAY, TW_TU_HOUR), {1, 5, 12}, 5},
        {TW_QUAL(3, TW_TU_FRACTION, TW_TU_F3), {12, 30}, 0},
        {TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND), {9, 87, 65, 43, 21, 23, 59, 59}, 8},
    };
    for (const Row &r : rows) {
        decimal_t d{};
        // The third argument picks the sign: 1 packs a positive value, 0 a negative one.
        ASSERT_EQ(dtpack(r.bytes.data(), r.qual, 1, &d), 0) << r.qual;
        // With a nonzero first byte the exponent is (length - end + 11) / 2.
        EXPECT_EQ(d.exponent, r.exponent) << r.qual;
        // Worked against YEAR TO SECOND, whose bytes give an exponent of 7, the formula from the
        // macros must match the stored row.
        EXPECT_EQ(d.exponent, (TW_QUAL_LEN(r.qual) - TW_QUAL_END(r.qual) + 11) / 2) << r.qual;
        EXPECT_EQ(d.sign, 1);
        // Holds more bytes than any row needs; only the first r.bytes.size() are compared.
        unsigned char back[13] = {};
        ASSERT_EQ(dtunpack(&d, r.qual, back), 0);
        EXPECT_EQ(std::vector<unsigned char>(back, back + r.bytes.size()), r.bytes) << r.qual;
    }
    // A minute byte of 100 has three digits, so the field check rejects it, while a zero qualifier
    // is refused before any field is looked at.
    const unsigned char bad[7] = {19, 99, 12, 31, 23, 100, 0};
    decimal_t d{};
    EXPECT_EQ(dtpack(bad, kYTS, 1, &d), TW_E_TIMEFIELD);
    EXPECT_EQ(dtpack(bad, 0, 1, &d), TW_E_BADQUAL);
}

TEST(DatetimeDigits, LeadingZerosNormaliseAndNegativeIntervalsKeepTheirSign) {
    // The zero century byte is dropped in the normal form, so the exponent falls from 7 to 6 and
    // only three digit bytes (50, 1, 2) remain.
    const unsigned char year_50[4] = {0, 50, 1, 2};  // 0050-01-02
    decimal_t d{};
    ASSERT_EQ(dtpack(year_50, kYTD, 1, &d), 0);
    EXPECT_EQ(d.exponent, 6);
    EXPECT_EQ(d.ndigits, 3);
    const unsigned char zero[2] = {0, 0};
    // Asked for a negative sign, an all-zero value is still stored as the normal zero: no digits,
    // exponent -64, sign 1.
    ASSERT_EQ(dtpack(zero, TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE), 0, &d), 0);
    EXPECT_EQ(d.ndigits, 0);
    EXPECT_EQ(d.exponent, -64);
    EXPECT_EQ(d.sign, 1) << "zero is always positive";
    // A nonzero value packed with 0 keeps the negative sign, shown by sign 0.
    const unsigned char hm[2] = {5, 7};
    ASSERT_EQ(dtpack(hm, TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE), 0, &d), 0);
    EXPECT_EQ(d.sign, 0);
}

// ---- Standard text ----

class DatetimeText : public DatetimeFixture {};

TEST_F(DatetimeText, ReadsFieldsWithTheirDelimitersAndErrors) {
    const int hour_f3 = TW_DTQUAL(TW_TU_HOUR, TW_TU_F3);
    const int frac3 = TW_QUAL(3, TW_TU_FRACTION, TW_TU_F3);
    const int month_day = TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY);
    struct Row {
        const char *text;
        int qual;
        const char *want;  // text written back, when err is 0
        int err;
    };
    // The rows show the reading rules: blanks may follow a delimiter but not precede it, a missing
    // field or a leading minus gives the field error, extra digits after the last field give the
    // trailing error, a five-digit year gives the leading error, calendar checks apply
    // (2001-02-29, year 0, 02-30), and a bare '.' after the last field is accepted.
    const Row rows[] = {
        {"1999-12-31 23:59:59", kYTS, "1999-12-31 23:59:59", kNoError},
        {"  1999- 12-31 \t 7:8:9  ", kYTS, "1999-12-31 07:08:09", kNoError},
        {"1999-1-5", kYTD, "1999-01-05", kNoError},
        {"999-12-31", kYTD, "0999-12-31", kNoError},
        {"1999-12-31 23:59:59.", kYTS, "1999-12-31 23:59:59", kNoError},
        {"23:59:59.999", hour_f3, "23:59:59.999", kNoError},
        {"23:59:59.9", hour_f3, "23:59:59.900", kNoError},
        {"23:59:59", hour_f3, "23:59:59.000", kNoError},
        {".123", frac3, ".123", kNoError},
        {"00.5", frac3, ".500", kNoError},
        {"02-29", month_day, "02-29", kNoError},
        {"1999-12-31 24:00:00", kYTS, nullptr, TW_E_TIMEFIELD},
        {"1999-12-31", kYTS, nullptr, TW_E_DTFIELD},
        {"1999-12-31 23:59", kYTS, nullptr, TW_E_DTFIELD},
        {"1999 -12-31", kYTD, nullptr, TW_E_DTFIELD},
        {"1999-12-31 x", kYTS, nullptr, TW_E_DTFIELD},
        {"-1999-12-31", kYTD, nullptr, TW_E_DTFIELD},
        {"1999-12-31 23:59:59.5", kYTS, nullptr, TW_E_DTTRAILING},
        {"1999-12-31 23:59:59x", kYTS, nullptr, TW_E_DTTRAILING},
        {"23:59:59.1234", hour_f3, nullptr, TW_E_DTTRAILING},
        {"12345-01-01", kYTD, nullptr, TW_E_DTLEADING},
        {"1999-123-01", kYTD, nullptr, TW_E_TIMEFIELD},
        {"2000-13-01", kYTD, nullptr, TW_E_TIMEFIELD},
        {"2001-02-29", kYTD, nullptr, TW_E_TIMEFIELD},
        {"0000-01-01", kYTD, nullptr, TW_E_TIMEFIELD},
        {"02-30", month_day, nullptr, TW_E_TIMEFIELD},
        {"1.5", frac3, nullptr, TW_E_TIMEFIELD},
        {"5", frac3, nullptr, TW_E_TIMEFIELD},
        {"0", frac3, nullptr, TW_E_FRACTION},
        {"1999-12-31", TW_QUAL(2, TW_TU_YEAR, TW_TU_DAY), nullptr, TW_E_BADQUAL},
    };
    for (const Row &r : rows) {
        datetime_t d{};
        // dtcvasc takes the target qualifier from d.qual, so it must be set before the call.
        d.qual = static_cast<int16_t>(r.qual);
        // ASSERT stops at the first wrong return code, since later text checks on a failed
        // conversion would say nothing useful.
        ASSERT_EQ(dtcvasc(r.text, &d), r.err) << '"' << r.text << '"';
        if (r.err == kNoError) {
            EXPECT_EQ(text(d), r.want) << '"' << r.text << '"';
        }
    }
}

// Blank or whitespace-only text is not an error: it returns 0 and replaces the earlier value with
// NULL, which the text helper writes as an empty string.
TEST_F(DatetimeText, BlankTextIsNullAndNullWritesNothing) {
    for (const char *blank : {"", "   ", " \t\n"}) {
        datetime_t d = dt("1999-12-31", kYTD);
        ASSERT_EQ(dtcvasc(blank, &d), 0);
        EXPECT_EQ(risnull(TW_HOST_DATETIME, reinterpret_cast<const char *>(&d)), 1);
        EXPECT_EQ(text(d), "");
    }
}

TEST_F(DatetimeText, ShortYearsTakeTheirCenturyFromTheMode) {
    // Today is 5 June 2026.
    struct Row {
        const char *text;
        int qual;
        int mode;
        const char *want;
    };
    // Against 5 June 2026, the rows show each mode: 'R' keeps the current century (99 becomes
    // 2099), 'C' picks the nearer year (1999 is 27 years away, 2099 is 73), 'P' goes back and 'F'
    // forward, with the same date 26-06-05 counting as not past and 26-05 as not future.
    const Row rows[] = {
        {"99-12-31", kYTD, 'R', "2099-12-31"}, {"99-12-31", kYTD, 'C', "1999-12-31"},
        {"99-12-31", kYTD, 'P', "1999-12-31"}, {"99-12-31", kYTD, 'F', "2099-12-31"},
        {"26-06-05", kYTD, 'P', "1926-06-05"}, {"26-06-05", kYTD, 'F', "2126-06-05"},
        {"26-06-05", kYTD, 'C', "2026-06-05"}, {"9-12-31", kYTD, 'R', "2009-12-31"},
        {"30", TW_DTQUAL(TW_TU_YEAR, TW_TU_YEAR), 'P', "1930"},
        {"26-07", kYTM, 'P', "1926-07"},      {"26-05", kYTM, 'F', "2126-05"},
    };
    for (const Row &r : rows) {
        datetime_t d{};
        d.qual = static_cast<int16_t>(r.qual);
        ASSERT_EQ(zdx_dtcvasc(r.text, &d, r.mode), 0) << r.text << ' ' << char(r.mode);
        EXPECT_EQ(text(d), r.want) << r.text << ' ' << char(r.mode);
    }
    datetime_t d{};
    d.qual = kYTD;
    // A mode only fills in the century; a month of 13 still fails the field check.
    EXPECT_EQ(zdx_dtcvasc("99-13-01", &d, 'R'), TW_E_TIMEFIELD);
}

TEST_F(DatetimeText, CenturiesFollowTheLibrarysCurrentTime) {
    // Without a date fixed in the locale engine, its "today" is the
    // library's current DATETIME, here fixed with rdtsetcurr.
    gl_reset_time();
    // Now is 2099-12-31 23:00, so "00" becomes 2000 for 'R' and 'P' but 2100, one day ahead, for
    // 'C' and 'F'.
    fix_now({20, 99, 12, 31, 23, 0, 0, 0, 0, 0});
    struct Row {
        int mode;
        const char *want;
    };
    for (const Row &r : {Row{'R', "2000-01-01"}, Row{'C', "2100-01-01"}, Row{'P', "2000-01-01"},
                         Row{'F', "2100-01-01"}}) {
        datetime_t d{};
        d.qual = kYTD;
        ASSERT_EQ(zdx_dtcvasc("00-01-01", &d, r.mode), 0) << char(r.mode);
        EXPECT_EQ(text(d), r.want) << char(r.mode);
    }
}

TEST_F(DatetimeText, EveryQualifierRoundTripsRandomValues) {
    std::mt19937 rng(4242);
    Calendar cal;
    // Starts step by 2 and ends step by 2 up to SECOND and then by 1 through each fraction unit,
    // covering every start and end pair.
    for (int start = TW_TU_YEAR; start <= TW_TU_FRACTION; start += 2) {
        for (int end = start; end <= TW_TU_F5; end += (end < TW_TU_SECOND ? 2 : 1)) {
            // A FRACTION start needs TW_QUAL with length end - 10; every other start uses
            // TW_DTQUAL.
            const int qual = start == TW_TU_FRACTION ? TW_QUAL(end - 10, start, end)
                                                      : TW_DTQUAL(start, end);
            for (int i = 0; i < 200; ++i) {
                const int y = 1 + static_cast<int>(rng() % 9999);
                const int m = 1 + static_cast<int>(rng() % 12);
                // The day is drawn within the month's length, so every generated text is a real
                // date and dtcvasc must accept it.
                const int dd = 1 + static_cast<int>(rng() % static_cast<unsigned>(Calendar::length(y, m)));
                char full[96];
                std::snprintf(full, sizeof full, "%04d-%02d-%02d %02u:%02u:%02u.%05u", y, m, dd,
                              static_cast<unsigned>(rng() % 24), static_cast<unsigned>(rng() % 60),
                              static_cast<unsigned>(rng() % 60), static_cast<unsigned>(rng() % 100000));
                datetime_t d{};
                d.qual = kYTF5;
                ASSERT_EQ(dtcvasc(full, &d), 0) << full;
                datetime_t cut{};
                cut.qual = static_cast<int16_t>(qual);
                // Cutting the full value down to qual gives a value whose fields must pass the
                // DATETIME check before its text is written.
                ASSERT_EQ(dtextend(&d, &cut), 0);
                ASSERT_EQ(chk_dtinv(&cut.dec, qual, 1), 0) << full << " qual " << qual;
                const std::string written = text(cut);
                datetime_t back{};
                back.qual = static_cast<int16_t>(qual);
                ASSERT_EQ(dtcvasc(written.c_str(), &back), 0) << written;
                // Reading the written text back must give the same decimal, proving the writer and
                // reader agree for this qualifier.
                ASSERT_TRUE(same_decimal(back.dec, cut.dec)) << written << " qual " << qual;
            }
        }
    }
}

// ---- Extending, DATE and the current time ----

class DatetimeValues : public DatetimeFixture {};

TEST_F(DatetimeValues, ExtendingFillsFromNowAndDefaults) {
    struct Row {
        const char *text;
        int from;
        int to;
        const char *want;
    };
    // The rows show both directions: leading fields missing from the source come from now
    // (2026-06-05), trailing ones default to day 01 and zero time, and surplus fraction digits are
    // cut, not rounded, so 59.99999 becomes 59.99 and 23:59:59.
    const Row rows[] = {
        {"10:20", TW_DTQUAL(TW_TU_HOUR, TW_TU_MINUTE), TW_DTQUAL(TW_TU_YEAR, TW_TU_MINUTE),
         "2026-06-05 10:20"},
        {"1999-12", kYTM, kYTS, "1999-12-01 00:00:00"},
        {"15", TW_DTQUAL(TW_TU_DAY, TW_TU_DAY), kYTD, "2026-06-15"},
        {"1999-12-31 23:59:59", kYTS, TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY), "12-31"},
        {"1999-12-31 23:59:59.99999", kYTF5, TW_DTQUAL(TW_TU_SECOND, TW_TU_F2), "59.99"},
        {"1999-12-31 23:59:59.99999", kYTF5, kYTS, "1999-12-31 23:59:59"},
        {".5", TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1), kYTF3, "2026-06-05 12:34:56.500"},
    };
    for (const Row &r : rows) {
        datetime_t in = dt(r.text, r.from);
        datetime_t out{};
        out.qual = static_cast<int16_t>(r.to);
        ASSERT_EQ(dtextend(&in, &out), 0) << r.text;
        EXPECT_EQ(text(out), r.want) << r.text;
    }
    datetime_t in = dt("1999-12", kYTM);
    datetime_t out{};
    // A zero target qualifier is refused with the qualifier error.
    out.qual = 0;
    EXPECT_EQ(dtextend(&in, &out), TW_E_BADQUAL);
}

TEST_F(DatetimeValues, DateConversionsBothWays) {
    decimal_t d{};
    // DATE 0 is 1899-12-31, which fixes the day count the later numbers use.
    ASSERT_EQ(rdatedt(0, &d, kYTS), 0);
    char buf[TW_DT_TEXTSIZE];
    ASSERT_EQ(rdtimestr(&d, kYTS, buf), 0);
    EXPECT_STREQ(buf, "1899-12-31 00:00:00");
    ASSERT_EQ(rdatedt(TW_DATE_NULL, &d, kYTS), 0);
    // A null DATE gives a decimal with sign -1, the null marker, and still returns 0.
    EXPECT_EQ(d.sign, -1);
    EXPECT_EQ(rdatedt(TW_DATE_MAX + 1, &d, kYTS), TW_E_DATERANGE);

    int32_t date = 0;
    datetime_t leap = dt("2000-02-29 13:00:00", kYTS);
    ASSERT_EQ(rdttodate(&leap.dec, leap.qual, &date), 0);
    // 2000-02-29 is 36584 days after 1899-12-31; the 13:00 time part is dropped.
    EXPECT_EQ(date, 36584);
    // Without a year the year of now (2026) is taken.
    datetime_t md = dt("03-01", TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY));
    ASSERT_EQ(rdttodate(&md.dec, md.qual, &date), 0);
    // 2026-03-01 is DATE 46081, taking its year from now because the value has none.
    EXPECT_EQ(date, 46081);
    datetime_t none{};
    none.qual = kYTD;
    // A null DATETIME converts to the null DATE without an error.
    rsetnull(TW_HOST_DATETIME, reinterpret_cast<char *>(&none));
    ASSERT_EQ(rdttodate(&none.dec, none.qual, &date), 0);
    EXPECT_EQ(date, TW_DATE_NULL);
}

TEST_F(DatetimeValues, FixedNowAndInvalidQualifierInDtcurrent) {
    datetime_t now{};
    now.qual = 0x7777;
    // An invalid qualifier such as 0x7777 is replaced with YEAR TO FRACTION(3), which is written
    // back into now.qual.
    ASSERT_EQ(dtcurrent(&now), 0);
    EXPECT_EQ(now.qual, kYTF3);
    EXPECT_EQ(text(now), "2026-06-05 12:34:56.780");
    now.qual = TW_DTQUAL(TW_TU_HOUR, TW_TU_SECOND);
    ASSERT_EQ(dtcurrent(&now), 0);
    EXPECT_EQ(text(now), "12:34:56");
    datetime_t bad{};
    bad.qual = kYTD;
    // rdtsetcurr checks its argument: zero fields under YEAR TO DAY fail the field check, a zero
    // qualifier the qualifier check.
    EXPECT_EQ(rdtsetcurr(&bad), TW_E_TIMEFIELD) << "a zero YEAR TO DAY is no date";
    bad.qual = 0;
    EXPECT_EQ(rdtsetcurr(&bad), TW_E_BADQUAL);
}

// A clock the tests move by hand: seconds since the epoch and microseconds.
int64_t fake_seconds = 0;
// Read by fake_clock on each call, so each step sets both before asking for the time.
int32_t fake_micros = 0;
// Has the noexcept reference signature that set_clock_reader takes; it copies the two globals out
// unchanged.
void fake_clock(int64_t &s, int32_t &us) noexcept {
    s = fake_seconds;
    us = fake_micros;
}

TEST_F(DatetimeValues, ClockCacheAdvancesAndBreaksDownAgain) {
    // Clearing the fixed current time makes dtcurrent read the installed clock reader instead.
    ASSERT_EQ(rdtsetcurr(nullptr), 0);
    tdt::set_clock_reader(&fake_clock);
    struct Step {
        int64_t seconds;
        int32_t micros;
        const char *want;
    };
    // 1780662896 is 2026-06-05 12:34:56 UTC.
    const Step steps[] = {
        {1780662896, 789012, "2026-06-05 12:34:56.780"},
        {1780662899, 999999, "2026-06-05 12:34:59.990"},
        {1780662903, 0, "2026-06-05 12:35:03.000"},  // minute carried in the cache
        {1780664399, 500000, "2026-06-05 12:59:59.500"},
        {1780664400, 10000, "2026-06-05 13:00:00.010"},  // the hour rolls over
        {1780662896, 0, "2026-06-05 12:34:56.000"},      // the clock went back
        {1798761599, 0, "2026-12-31 23:59:59.000"},
        {1798761600, 0, "2027-01-01 00:00:00.000"},
    };
    for (const Step &s : steps) {
        fake_seconds = s.seconds;
        fake_micros = s.micros;
        datetime_t now{};
        now.qual = kYTF3;
        ASSERT_EQ(dtcurrent(&now), 0);
        EXPECT_EQ(text(now), s.want) << s.seconds;
    }
    // rutccurrent gives the seconds of the last clock read, here the New Year step.
    EXPECT_EQ(rutccurrent(), 1798761600);
    decimal_t d{};
    ASSERT_EQ(rdatetime(951782400, &d, kYTS), 0);  // 2000-02-29 00:00:00 UTC
    char buf[TW_DT_TEXTSIZE];
    ASSERT_EQ(rdtimestr(&d, kYTS, buf), 0);
    EXPECT_STREQ(buf, "2000-02-29 00:00:00");
    struct tm parts {};
    const time_t t = 951782400;
    // zdx_localtime fills the given struct and returns its address.
    ASSERT_EQ(zdx_localtime(&t, &parts), &parts);
    EXPECT_EQ(parts.tm_mday, 29);
}

TEST_F(DatetimeValues, DbtodayShiftsNowAndToday) {
    ASSERT_EQ(rdtsetcurr(nullptr), 0);
    // The environment comes from the fixture's install_, so DBTODAY holds only for this test.
    install_.env.set("DBTODAY", "2001-02-03 04:05:06");
    tdt::set_clock_reader(&fake_clock);
    fake_seconds = 1780662896;  // 2026-06-05 12:34:56 UTC
    fake_micros = 0;
    datetime_t now{};
    now.qual = kYTS;
    ASSERT_EQ(dtcurrent(&now), 0);
    // On the first read the DBTODAY value is shown in place of the clock's 2026-06-05 12:34:56.
    EXPECT_EQ(text(now), "2001-02-03 04:05:06");
    // The offset was fixed when DBTODAY was read; the clock moves on.
    fake_seconds += 86400 + 10;
    ASSERT_EQ(dtcurrent(&now), 0);
    EXPECT_EQ(text(now), "2001-02-04 04:05:16");
    int32_t today = 0;
    rtoday(&today);
    // 36925 is 2001-02-04 in the DATE count from 1899-12-31.
    EXPECT_EQ(today, 36925);  // 4 February 2001
    const int32_t fixed = 40000;
    // A date set with rsettoday takes precedence over DBTODAY in rtoday.
    rsettoday(&fixed);
    rtoday(&today);
    EXPECT_EQ(today, fixed) << "rsettoday wins over DBTODAY";
}

TEST_F(DatetimeValues, UnusableDbtodayIsIgnored) {
    ASSERT_EQ(rdtsetcurr(nullptr), 0);
    // 2001-02-30 fails the field check, so DBTODAY is ignored and the clock is used as is.
    install_.env.set("DBTODAY", "2001-02-30 04:05:06");
    tdt::set_clock_reader(&fake_clock);
    fake_seconds = 1780662896;
    datetime_t now{};
    now.qual = kYTS;
    ASSERT_EQ(dtcurrent(&now), 0);
    EXPECT_EQ(text(now), "2026-06-05 12:34:56");
    // rtoday reads the clock set with set_clock, not the reader; it is reset to nullptr before the
    // expectation so a failure leaves no override behind.
    tdt::set_clock([]() noexcept -> std::time_t { return static_cast<std::time_t>(fake_seconds); });
    int32_t today = 0;
    rtoday(&today);
    tdt::set_clock(nullptr);
    // 46177 is 2026-06-05: 96 days after 2026-03-01, which is 46081.
    EXPECT_EQ(today, 46177);
}

TEST_F(DatetimeValues, FieldCheckOfOutsideValues) {
    struct Row {
        std::vector<unsigned char> bytes;
        int qual;
        int isdatetime;
        int want;
    };
    // DATETIME rows follow the calendar (2000 is a leap year, 1900 is not, day 0 is no day);
    // INTERVAL rows allow any leading value but limit the rest, so DAY(2) TO HOUR takes 99 days
    // and 23 hours but not 24, and YEAR(4) TO MONTH stops at 11 months.
    const Row rows[] = {
        {{20, 0, 2, 29}, kYTD, 1, 0},
        {{19, 0, 2, 29}, kYTD, 1, TW_E_TIMEFIELD},
        {{2, 29}, TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY), 1, 0},
        {{31, 23}, TW_DTQUAL(TW_TU_DAY, TW_TU_HOUR), 1, 0},
        {{0, 23}, TW_DTQUAL(TW_TU_DAY, TW_TU_HOUR), 1, TW_E_TIMEFIELD},
        {{23, 60}, TW_DTQUAL(TW_TU_HOUR, TW_TU_MINUTE), 1, TW_E_TIMEFIELD},
        {{99, 23}, TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR), 0, 0},
        {{99, 24}, TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR), 0, TW_E_TIMEFIELD},
        {{0, 99, 11}, TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH), 0, 0},
        {{0, 99, 12}, TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH), 0, TW_E_TIMEFIELD},
    };
    for (const Row &r : rows) {
        decimal_t d{};
        ASSERT_EQ(dtpack(r.bytes.data(), r.qual, 1, &d), 0);
        EXPECT_EQ(chk_dtinv(&d, r.qual, r.isdatetime), r.want) << r.qual;
    }
    // One digit byte of 150 cannot be a two-digit field, so even a one-field INTERVAL fails the
    // field check.
    decimal_t garbage{1, 1, 1, {150}};
    EXPECT_EQ(chk_dtinv(&garbage, TW_INVQUAL(2, TW_TU_DAY, TW_TU_DAY), 0), TW_E_TIMEFIELD);
    decimal_t negative{};
    const unsigned char day[1] = {5};
    // Packed with a negative sign, the day is refused as a DATETIME.
    ASSERT_EQ(dtpack(day, TW_DTQUAL(TW_TU_DAY, TW_TU_DAY), 0, &negative), 0);
    EXPECT_EQ(chk_dtinv(&negative, TW_DTQUAL(TW_TU_DAY, TW_TU_DAY), 1), TW_E_TIMEFIELD);
}

// ---- DATETIME + INTERVAL ----

class DatetimeArithmetic : public DatetimeFixture {};

constexpr int kMonthIv = TW_INVQUAL(2, TW_TU_MONTH, TW_TU_MONTH);
constexpr int kDayIv = TW_INVQUAL(2, TW_TU_DAY, TW_TU_DAY);
constexpr int kYearMonthIv = TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH);
constexpr int kDaySecondIv = TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND);

// Rows show days carrying through month ends (2000-01-31 + 30 days = 2000-03-01, 1900-02-28 + 1 =
// 1900-03-01), while month steps are not clamped, so 2000-01-31 + 1 month fails as 2000-02-31
// would not exist.
TEST_F(DatetimeArithmetic, AddingCarriesThroughTheCalendar) {
    struct Row {
        const char *dt_text;
        int dt_qual;
        const char *iv_text;
        int iv_qual;
        bool subtract;
        const char *want;
        int err;
    };
    const int hour_min = TW_DTQUAL(TW_TU_HOUR, TW_TU_MINUTE);
    const int month_day = TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY);
    const Row rows[] = {
        {"2000-01-31", kYTD, "30", kDayIv, false, "2000-03-01", kNoError},
        {"2000-01-31", kYTD, "1", kMonthIv, false, nullptr, TW_E_DTRESULT},
        {"2000-03-31", kYTD, "1", kMonthIv, true, nullptr, TW_E_DTRESULT},
        {"2000-02-29", kYTD, "1-00", kYearMonthIv, false, nullptr, TW_E_DTRESULT},
        {"2000-02-29", kYTD, "4-00", kYearMonthIv, false, "2004-02-29", kNoError},
        {"1999-12-31 23:59:59", kYTS, "1", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_SECOND), false,
         "2000-01-01 00:00:00", kNoError},
        {"2000-01-01 00:00:00", kYTS, "-0 00:00:01", kDaySecondIv, false, "1999-12-31 23:59:59",
         kNoError},
        {"2000-01-01 00:00:00", kYTS, "0 00:00:01", kDaySecondIv, true, "1999-12-31 23:59:59",
         kNoError},
        {"1900-02-28", kYTD, "1", kDayIv, false, "1900-03-01", kNoError},
        {"2000-05", kYTM, "-5", kMonthIv, false, "1999-12", kNoError},
        {"2000-12", kYTM, "0-01", kYearMonthIv, false, "2001-01", kNoError},
        {"2000-12", kYTM, "24", kMonthIv, false, "2002-12", kNoError},
        {"9999-12-31", kYTD, "1", kDayIv, false, nullptr, TW_E_BADYEAR},
        {"0001-01-01", kYTD, "1", kDayIv, true, nullptr, TW_E_BADYEAR},
        {"9999-12", kYTM, "1", kMonthIv, false, nullptr, TW_E_DTRESULT},
        {"0001-01", kYTM, "1", kMonthIv, true, nullptr, TW_E_DTRESULT},
        {"12-31", month_day, "1", kDayIv, false, nullptr, TW_E_DTRESULT},
        {"12-30", month_day, "1", kDayIv, false, "12-31", kNoError},
        {"23:30", hour_min, "1:00", TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE), false, nullptr,
         TW_E_DTRESULT},
        {"31 23", TW_DTQUAL(TW_TU_DAY, TW_TU_HOUR), "0 01", TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR),
         false, nullptr, TW_E_DTRESULT},
        {"2000-01-01", kYTD, "1 01", TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR), false, nullptr,
         TW_E_QUALMIX},
        {"10:00", hour_min, "1 01", TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR), false, nullptr,
         TW_E_QUALMIX},
        {"2000-01", kYTM, "1", kDayIv, false, nullptr, TW_E_QUALMIX},
        // A DATETIME of fractions only cannot take whole seconds.
        {".5", TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1), "0.2", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F1),
         false, ".7", kNoError},
        {".5", TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1), "5.0", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F1),
         false, nullptr, TW_E_DTRESULT},
    };
    for (const Row &r : rows) {
        datetime_t d = dt(r.dt_text, r.dt_qual);
        interval_t i = iv(r.iv_text, r.iv_qual);
        datetime_t out{};
        // dtsubinv takes the INTERVAL away; the rows with a negative INTERVAL show that adding it
        // gives the same result.
        const int rc = r.subtract ? dtsubinv(&d, &i, &out) : dtaddinv(&d, &i, &out);
        ASSERT_EQ(rc, r.err) << r.dt_text << (r.subtract ? " - " : " + ") << r.iv_text;
        // The result takes the DATETIME's qualifier even when the call fails.
        EXPECT_EQ(out.qual, r.dt_qual);
        if (r.err == kNoError) {
            EXPECT_EQ(text(out), r.want) << r.dt_text << " + " << r.iv_text;
        }
    }
}

TEST_F(DatetimeArithmetic, NullOperandsGiveNullAndTheOperandIsUnchanged) {
    datetime_t d = dt("2000-01-31", kYTD);
    // Empty text gives a null INTERVAL.
    interval_t i = iv("", kDayIv);
    datetime_t out = dt("1999-01-01", kYTD);
    // A null operand gives a null result with return 0, replacing out's earlier value.
    ASSERT_EQ(dtaddinv(&d, &i, &out), 0);
    EXPECT_EQ(out.dec.sign, -1);
    ASSERT_EQ(dtsubinv(&d, &i, &out), 0);
    EXPECT_EQ(out.dec.sign, -1);
    i = iv("3", kDayIv);
    // The result may be the DATETIME operand itself; the INTERVAL stays as it was, written with
    // its DAY(2) width as "  3".
    ASSERT_EQ(dtsubinv(&d, &i, &d), 0);
    EXPECT_EQ(text(d), "2000-01-28");
    EXPECT_EQ(text(i), "  3");
}

// Random YEAR TO SECOND plus DAY(9) TO SECOND against the independent
// calendar: the sum lands on the right second, or -1204 outside the DATE
// range.
TEST_F(DatetimeArithmetic, RandomDayTimeSumsAgreeWithTheCalendar) {
    Calendar cal;
    std::mt19937_64 rng(1999123123);
    for (int n = 0; n < 20000; ++n) {
        const int y = 1 + static_cast<int>(rng() % 9999);
        const int m = 1 + static_cast<int>(rng() % 12);
        const int d = 1 + static_cast<int>(rng() % static_cast<uint64_t>(Calendar::length(y, m)));
        const int64_t second_of_day = static_cast<int64_t>(rng() % 86400);
        // Mostly spans of a few years, sometimes up to the full range.
        const int64_t span_days = static_cast<int64_t>(rng() % (n % 10 == 0 ? 3700000 : 2000));
        const int64_t span_seconds = static_cast<int64_t>(rng() % 86400);
        const bool negative = (rng() & 1) != 0;
        char dtext[64];
        char itext[64];
        std::snprintf(dtext, sizeof dtext, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                      static_cast<int>(second_of_day / 3600),
                      static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60));
        std::snprintf(itext, sizeof itext, "%s%lld %02d:%02d:%02d", negative ? "-" : "",
                      static_cast<long long>(span_days), static_cast<int>(span_seconds / 3600),
                      static_cast<int>(span_seconds / 60 % 60), static_cast<int>(span_seconds % 60));
        datetime_t a = dt(dtext, kYTS);
        interval_t i = iv(itext, kDaySecondIv);
        datetime_t sum{};
        const int rc = dtaddinv(&a, &i, &sum);

        // The expected sum is worked in whole seconds from the Calendar's day number of the start.
        const int64_t span = (span_days * 86400 + span_seconds) * (negative ? -1 : 1);
        const int64_t total = cal.day_number(y, m, d) * 86400 + second_of_day + span;
        // Rounds toward minus infinity so sec stays in 0..86399, e.g. total -1 gives day -1 and
        // sec 86399.
        const int64_t day = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
        const int64_t sec = total - day * 86400;
        int wy = 0;
        int wm = 0;
        int wd = 0;
        // civil fails outside the DATE range, where the sum must fail with the year error.
        if (!cal.civil(day, wy, wm, wd)) {
            ASSERT_EQ(rc, TW_E_BADYEAR) << dtext << " + " << itext;
            continue;
        }
        ASSERT_EQ(rc, 0) << dtext << " + " << itext;
        char want[64];
        std::snprintf(want, sizeof want, "%04d-%02d-%02d %02d:%02d:%02d", wy, wm, wd,
                      static_cast<int>(sec / 3600), static_cast<int>(sec / 60 % 60),
                      static_cast<int>(sec % 60));
        ASSERT_EQ(text(sum), want) << dtext << " + " << itext;

        // The difference of the sum and the start is the interval again.
        interval_t back{};
        back.qual = kDaySecondIv;
        // Subtracting the start from the sum into DAY(9) TO SECOND must give the INTERVAL back.
        ASSERT_EQ(dtsub(&sum, &a, &back), 0);
        // For a zero span any zero result is accepted, whatever i holds.
        ASSERT_TRUE(same_decimal(back.dec, i.dec) || (span == 0 && back.dec.ndigits == 0))
            << dtext << " + " << itext << " back " << text(back);
    }
}

// Random YEAR TO DAY plus year-month INTERVALs: the month moves, the day
// must exist in it, the year stays in 1..9999.
TEST_F(DatetimeArithmetic, RandomMonthSumsKeepTheDay) {
    std::mt19937 rng(20000131);
    for (int n = 0; n < 20000; ++n) {
        const int y = 1 + static_cast<int>(rng() % 9999);
        const int m = 1 + static_cast<int>(rng() % 12);
        const int d = 1 + static_cast<int>(rng() % static_cast<unsigned>(Calendar::length(y, m)));
        // Every tenth draw takes up to 129999 months, more than the 9999 years, so both failure
        // cases occur.
        const int months = static_cast<int>(rng() % (n % 10 == 0 ? 130000 : 100));
        const bool negative = (rng() & 1) != 0;
        char dtext[64];
        char itext[64];
        std::snprintf(dtext, sizeof dtext, "%04d-%02d-%02d", y, m, d);
        std::snprintf(itext, sizeof itext, "%s%d-%02d", negative ? "-" : "", months / 12, months % 12);
        datetime_t a = dt(dtext, kYTD);
        interval_t i = iv(itext, TW_INVQUAL(5, TW_TU_YEAR, TW_TU_MONTH));
        datetime_t sum{};
        const int rc = dtaddinv(&a, &i, &sum);
        // Months are counted from year 0; e.g. 2000-12 plus 1 gives 24012, which is year 2001,
        // month 1.
        const int64_t index = int64_t{y} * 12 + (m - 1) + (negative ? -months : months);
        const int64_t wy = index / 12;
        const int wm = static_cast<int>(index % 12) + 1;
        // A result out of 1..9999 or a day the target month lacks gives the result error, not the
        // year error the day sums give.
        if (wy < 1 || wy > 9999 || d > Calendar::length(static_cast<int>(wy), wm)) {
            ASSERT_EQ(rc, TW_E_DTRESULT) << dtext << " + " << itext;
            continue;
        }
        ASSERT_EQ(rc, 0) << dtext << " + " << itext;
        char want[64];
        std::snprintf(want, sizeof want, "%04d-%02d-%02d", static_cast<int>(wy), wm, d);
        ASSERT_EQ(text(sum), want) << dtext << " + " << itext;
    }
}

// ---- DATETIME - DATETIME ----

TEST_F(DatetimeArithmetic, DifferencesTakeTheirIntervalClass) {
    struct Row {
        const char *a;
        const char *b;
        int dt_qual;
        int iv_qual;
        const char *want;
        int err;
    };
    const int hour_min = TW_DTQUAL(TW_TU_HOUR, TW_TU_MINUTE);
    // The INTERVAL qualifier comes from out.qual; text is right-aligned to its width. A YEAR TO
    // SECOND difference into YEAR TO MONTH gives the mix error, and 366 days into DAY(2) the fit
    // error.
    const Row rows[] = {
        {"2000-03", "1999-12", kYTM, kYearMonthIv, "    0-03", kNoError},
        {"1999-12", "2000-03", kYTM, kYearMonthIv, "   -0-03", kNoError},
        {"2000-03-01 00:00:00", "2000-02-28 23:59:59", kYTS, kDaySecondIv,
         "         1 00:00:01", kNoError},
        {"0001-01-01 00:00:00", "9999-12-31 23:59:59", kYTS, kDaySecondIv,
         "  -3652058 23:59:59", kNoError},
        {"2000-03-01 00:00:00", "1999-03-01 00:00:00", kYTS, kYearMonthIv, nullptr, TW_E_QUALMIX},
        {"2000-03-01 00:00:00", "1999-03-01 00:00:00", kYTS, kDayIv, nullptr, TW_E_INVFIT},
        {"12:00", "10:30", hour_min, TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE), "  1:30", kNoError},
        {"12-01", "11-15", TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY), kDayIv, " 16", kNoError},
    };
    for (const Row &r : rows) {
        datetime_t a = dt(r.a, r.dt_qual);
        datetime_t b = dt(r.b, r.dt_qual);
        interval_t out{};
        out.qual = static_cast<int16_t>(r.iv_qual);
        ASSERT_EQ(dtsub(&a, &b, &out), r.err) << r.a << " - " << r.b;
        if (r.err == kNoError) {
            EXPECT_EQ(text(out), r.want) << r.a << " - " << r.b;
        }
    }
    // The intermediate qualifier keeps the number of digits.
    datetime_t a = dt("2000-03-01 00:00:00", kYTS);
    datetime_t b = dt("10:00", hour_min);  // extended with today's date
    decimal_t diff{};
    int qual = 0;
    // rdtsub chooses its own qualifier, DAY(8) TO SECOND here, wide enough for the digits of the
    // difference.
    ASSERT_EQ(rdtsub(&a.dec, a.qual, &b.dec, b.qual, &diff, &qual), 0);
    EXPECT_EQ(qual, TW_INVQUAL(8, TW_TU_DAY, TW_TU_SECOND));
    char buf[TW_DT_TEXTSIZE];
    ASSERT_EQ(rinvstr(&diff, qual, buf), 0);
    // b reads 2026-06-05 10:00:00 after extension, so the difference from 2000-03-01 is negative.
    EXPECT_STREQ(buf, "    -9592 10:00:00");
}

}  // namespace
