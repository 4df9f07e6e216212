// DATETIME and INTERVAL format masks: the format in force, format
// qualifiers, writing and reading through the locale time engine, DBTIME
// and GL_DATETIME, USE_DTENV, INTERVAL masks and keyword formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "dt_support.h"
#include "gls/locale.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/tcb.h"

namespace {

using namespace dttest;

constexpr int kNoError = 0;
constexpr int kHourMinuteDt = TW_DTQUAL(TW_TU_HOUR, TW_TU_MINUTE);

// Fixture for the DATETIME mask tests that adds `write`, which calls `dttofmtasc` with a chosen
// buffer size and checks that no byte at or past that size is touched.
class DtMask : public DatetimeFixture {
  protected:
    // The text of d through fmt, with guard bytes checked after size.
    std::string write(const datetime_t &d, const char *fmt, int size = 64, int want = 0) {
        // 128 bytes leave the bytes after the default size of 64 as a guard area. A `size` of 128
        // or more leaves nothing to check.
        char buf[128];
        // Each byte starts as '#', so any byte the call writes past `size` shows up in the loop
        // below.
        std::memset(buf, '#', sizeof buf);
        // A null `fmt` is allowed here. It asks for the format in force, so the message prints
        // "(null)" instead of passing a null pointer to the stream.
        EXPECT_EQ(dttofmtasc(&d, buf, size, fmt), want) << (fmt ? fmt : "(null)");
        for (int i = size; i < static_cast<int>(sizeof buf); ++i) {
            EXPECT_EQ(buf[i], '#') << "byte " << i << " written past the size " << size;
        }
        // After an expected failure the buffer's contents are undefined for the test, so an empty
        // string is returned and the caller ignores it.
        return want == 0 ? std::string(buf) : std::string();
    }
};

// `getfmtqual` gives the qualifier a format covers: from its highest field to its lowest.
// Text-only formats give 0, and bad formats give an error code in the same return value. "%a %H"
// covers YEAR TO HOUR, because a weekday needs a full date. A bare "%F" counts as two fraction
// digits. Digit counts 1 and 3 are accepted, while 0 and 7 are refused.
TEST_F(DtMask, FormatsCoverQualifiers) {
    struct Row {
        const char *format;
        int want;
    };
    const Row rows[] = {
        {"%H:%M", kHourMinuteDt},
        {"%Y-%m-%d", kYTD},
        {"%d.%m.%iy", kYTD},
        {"%Y-%m-%d %H:%M:%S%F3", kYTF3},
        {"%T", TW_DTQUAL(TW_TU_HOUR, TW_TU_SECOND)},
        {"%R", kHourMinuteDt},
        {"%a %H", TW_DTQUAL(TW_TU_YEAR, TW_TU_HOUR)},
        {"%c", TW_DTQUAL(TW_TU_YEAR, TW_TU_F2)},
        {"%EC%02.2Ey", TW_DTQUAL(TW_TU_YEAR, TW_TU_F2)},
        {"%S%.4F", TW_DTQUAL(TW_TU_SECOND, TW_TU_F4)},
        {"%F", TW_QUAL(2, TW_TU_FRACTION, TW_TU_F2)},
        {"%F1", TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1)},
        {"at %% and text", 0},
        {"", 0},
        {"%S%F7", TW_E_FRACDIGITS},
        {"%S%F0", TW_E_FRACDIGITS},
        {"%H:%", TW_E_FMTDIRECTIVE},
    };
    for (const Row &r : rows) EXPECT_EQ(getfmtqual(r.format), r.want) << r.format;
}

TEST_F(DtMask, WritesThroughTheFormatWithinTheSize) {
    datetime_t d = dt("1999-12-31 23:59:59.123", kYTF3);
    EXPECT_EQ(write(d, "%Y-%m-%d %H:%M:%S"), "1999-12-31 23:59:59");
    EXPECT_EQ(write(d, "%iY-%m-%d %H:%M:%S"), "1999-12-31 23:59:59");
    EXPECT_EQ(write(d, "%H:%M"), "23:59");
    // %F3 writes three fraction digits with no decimal point of its own, so "59" and "123" join as
    // "59123".
    EXPECT_EQ(write(d, "%H:%M:%S%F3"), "23:59:59123");
    EXPECT_EQ(write(d, "%d/%m/%y"), "31/12/99");
    EXPECT_EQ(write(d, "%a %d %b %Y"), "Fri 31 Dec 1999");
    // 1999 is not a leap year (1999 % 4 != 0), so 31 December is day 365.
    EXPECT_EQ(write(d, "%j"), "365");
    // %w counts Sunday as 0, so Friday 31 December 1999 gives 5.
    EXPECT_EQ(write(d, "week day %w"), "week day 5");
    EXPECT_EQ(write(d, "no directives"), "no directives");
    EXPECT_EQ(write(d, ""), "");
    // A narrower value is extended first: missing leading fields from now.
    datetime_t hm = dt("10:20", kHourMinuteDt);
    // "10:20" is HOUR TO MINUTE, so the year, month and day come from the fixed now (2026-06-05),
    // and the seconds become 00.
    EXPECT_EQ(write(hm, "%Y-%m-%d %H:%M:%S"), "2026-06-05 10:20:00");
    // Exactly full, and one byte short: never a byte past the size.
    EXPECT_EQ(write(d, "%Y-%m-%d %H:%M:%S", 20), "1999-12-31 23:59:59");
    write(d, "%Y-%m-%d %H:%M:%S", 19, TW_E_NOROOM);
    // One byte holds only the terminator, so even "23:59" does not fit.
    write(d, "%H:%M", 1, TW_E_NOROOM);
    EXPECT_EQ(dttofmtasc(&d, nullptr, 10, "%Y"), TW_E_NOROOM);
    write(d, "%Q", 64, TW_E_FMTDIRECTIVE);
    write(d, "%S%F9", 64, TW_E_FRACDIGITS);
    // A value set to NULL by `rsetnull` writes as empty text through any format.
    datetime_t null_value{};
    null_value.qual = kYTS;
    rsetnull(TW_HOST_DATETIME, reinterpret_cast<char *>(&null_value));
    EXPECT_EQ(write(null_value, "%Y"), "");
}

// With no format passed, the locale's own date-and-time format applies. GL_DATETIME replaces it,
// and DBTIME in turn wins over GL_DATETIME.
TEST_F(DtMask, FormatInForceTakesDbtimeBeforeGlDatetime) {
    datetime_t d = dt("1999-12-31 23:59:59", kYTS);
    // en_US has its own date-and-time format.
    EXPECT_EQ(write(d, nullptr), "Fri 31 Dec 1999 11:59:59 PM");
    install_.env.set("GL_DATETIME", "%d.%m.%Y %H:%M");
    EXPECT_EQ(write(d, nullptr), "31.12.1999 23:59");
    install_.env.set("DBTIME", "%H:%M:%S");
    EXPECT_EQ(write(d, nullptr), "23:59:59");
    // Given a null pointer, `getdatetimefmt` converts the format in force (here DBTIME) and stores
    // an allocated copy through `fmt`. The conversion adds a width of 02 to each field directive.
    char *fmt = nullptr;
    ASSERT_EQ(getdatetimefmt(&fmt), 0);
    EXPECT_STREQ(fmt, "%02H:%02M:%02S");
    std::free(fmt);
    // Given a caller's string, it converts that string instead. The pointer is replaced by an
    // allocation, which is why `free` is called on the result and never on `own`.
    char own[] = "%y%m%d";
    fmt = own;
    ASSERT_EQ(getdatetimefmt(&fmt), 0);
    EXPECT_STREQ(fmt, "%02y%02m%02d");
    std::free(fmt);
}

// In these rows %Y gains width 04 and the other fields gain 02. A '-' flag keeps its place before
// the width, an explicit width stays as written, and a bare %F becomes %F2. A trailing J2 turns %y
// into era years ("%EC%02.2Ey") and C1 does the same for %Y ("%Eg%04.4Ey"); in those rows the
// other fields gain no width. "%%" and %e pass through unchanged.
TEST_F(DtMask, DbtimeConversionAddsWidthsAndEraYears) {
    struct Row {
        const char *dbtime;
        const char *want;
    };
    const Row rows[] = {
        {"%Y-%m-%d %H:%M:%S", "%04Y-%02m-%02d %02H:%02M:%02S"},
        {"%-d/%5m %F", "%-02d/%5m %F2"},
        {"%S.%F3", "%02S.%F3"},
        {"%y-%m-%dJ2", "%EC%02.2Ey-%m-%d"},
        {"%Y/%mC1", "%Eg%04.4Ey/%m"},
        {"%%d %e", "%%d %e"},
    };
    for (const Row &r : rows) {
        // The row's string goes in as the format to convert. The result is a separate allocation,
        // freed after the check.
        char *fmt = const_cast<char *>(r.dbtime);
        ASSERT_EQ(getdatetimefmt(&fmt), 0) << r.dbtime;
        EXPECT_STREQ(fmt, r.want) << r.dbtime;
        std::free(fmt);
    }
    // A trailing bare '%' has no directive letter and is refused.
    char bad[] = "%Y %";
    char *fmt = bad;
    EXPECT_EQ(getdatetimefmt(&fmt), TW_E_FMTDIRECTIVE);
}

TEST_F(DtMask, ReadsThroughTheFormat) {
    struct Row {
        const char *text;
        const char *format;
        int qual;
        const char *want;
        int err;
    };
    // Trailing blanks are accepted. Fields below the target qualifier, like the time in the YEAR
    // TO DAY row, are read and then dropped. "99" becomes 2099 under the default century rule with
    // today fixed in 2026. A date-only target of "23:59" takes its date from now. A weekday that
    // contradicts the date, like Monday for 31 December 1999, fails to match.
    const Row rows[] = {
        {"1999-12-31 23:59:59", "%Y-%m-%d %H:%M:%S", kYTS, "1999-12-31 23:59:59", kNoError},
        {"1999-12-31 23:59:59  ", "%Y-%m-%d %H:%M:%S", kYTD, "1999-12-31", kNoError},
        {"31.12.99", "%d.%m.%y", kYTD, "2099-12-31", kNoError},
        {"23:59", "%H:%M", kYTS, "2026-06-05 23:59:00", kNoError},
        {"59.123", "%S.%F3", TW_DTQUAL(TW_TU_SECOND, TW_TU_F3), "59.123", kNoError},
        {"Fri 31 Dec 1999", "%a %d %b %Y", kYTD, "1999-12-31", kNoError},
        {"", "%Y", kYTD, nullptr, TW_E_EMPTYTEXT},
        {"1999", "", kYTD, nullptr, TW_E_NOMATCH},
        {"1999/12/31", "%Y-%m-%d", kYTD, nullptr, TW_E_NOMATCH},
        {"1999-12-31 x", "%Y-%m-%d", kYTD, nullptr, TW_E_TIMEFIELD},
        {"1999-13-31", "%Y-%m-%d", kYTD, nullptr, TW_E_TIMEFIELD},
        {"02-30", "%m-%d", TW_DTQUAL(TW_TU_MONTH, TW_TU_DAY), nullptr, TW_E_TIMEFIELD},
        {"Mon 31 Dec 1999", "%a %d %b %Y", kYTD, nullptr, TW_E_NOMATCH},
        {"1999", "%Y", 0, nullptr, TW_E_BADQUAL},
    };
    for (const Row &r : rows) {
        datetime_t d{};
        d.qual = static_cast<int16_t>(r.qual);
        ASSERT_EQ(dtcvfmtasc(r.text, r.format, &d), r.err) << r.text << " / " << r.format;
        if (r.err == kNoError) {
            EXPECT_EQ(text(d), r.want) << r.text << " / " << r.format;
        }
    }
    // A two-digit year follows the century mode of the call.
    datetime_t d{};
    d.qual = kYTD;
    // Century mode 'P' reads the same "99" as 1999.
    ASSERT_EQ(zdx_dtcvfmtasc("31.12.99", "%d.%m.%y", &d, 'P'), 0);
    EXPECT_EQ(text(d), "1999-12-31");
}

// DBTIME and CLIENT_LOCALE go into `prepare_environment` because they must be set before the
// library's first call in `SetUp`.
class DtMaskJapanese : public DtMask {
    void prepare_environment() override {
        install_.env.set("CLIENT_LOCALE", "ja_JP.utf8");
        install_.env.set("DBTIME", "%y-%m-%dJ2");
    }
};

// The J2 suffix writes the year as its era year. 1 May 2019 is year 01 of its era, so "01-05-01"
// appears rather than the Gregorian "19-05-01". Reading the text back with a null format uses the
// same DBTIME and restores 2019.
TEST_F(DtMaskJapanese, EraSuffixInDbtimeWritesAndReadsEraYears) {
    datetime_t d = dt("2019-05-01", kYTD);
    const std::string written = write(d, nullptr);
    EXPECT_NE(written.find("01-05-01"), std::string::npos) << written;
    EXPECT_NE(written, "19-05-01");
    datetime_t back{};
    back.qual = kYTD;
    ASSERT_EQ(dtcvfmtasc(written.c_str(), nullptr, &back), 0) << written;
    EXPECT_EQ(text(back), "2019-05-01");
}

TEST_F(DtMask, LocaleStyleFunctionsReportEngineCodes) {
    datetime_t d = dt("1999-12-31 23:59:59", kYTS);
    // Eight bytes fit "23:59" with its terminator but not the 11 bytes "1999-12-31" needs. These
    // functions return -1 and leave the engine's own code in `gl_errno` of the thread's locale.
    char buf[8];
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(zdx_gl_format_datetime(buf, sizeof buf, &d, "%Y-%m-%d"), -1);
    EXPECT_EQ(gl_errno(loc), GL_TM_E_NOROOM);
    EXPECT_EQ(zdx_gl_format_datetime(buf, sizeof buf, &d, "%H:%M"), 0);
    EXPECT_STREQ(buf, "23:59");

    datetime_t out{};
    ASSERT_EQ(zdx_gl_convert_datetime(&out, "10:20", "%H:%M"), 0);
    // The result's qualifier runs from YEAR down to the format's last field. The date is filled
    // from the fixed now.
    EXPECT_EQ(out.qual, TW_DTQUAL(TW_TU_YEAR, TW_TU_MINUTE));
    EXPECT_EQ(text(out), "2026-06-05 10:20");
    EXPECT_EQ(zdx_gl_convert_datetime(&out, "10:61", "%H:%M"), -1);
    EXPECT_EQ(gl_errno(loc), GL_TM_E_MINUTE);
    EXPECT_EQ(zdx_gl_convert_datetime(&out, "hello", "hello"), -1);
    EXPECT_EQ(gl_errno(loc), GL_TM_E_DIRECTIVE);
    // A month and day with no year are refused as NOYEAR rather than as an out-of-range day.
    EXPECT_EQ(zdx_gl_convert_datetime(&out, "02-30", "%m-%d"), -1);
    EXPECT_EQ(gl_errno(loc), GL_TM_E_NOYEAR);
}

// `qualtofmt` keeps only the directives inside the qualifier, with the literals between kept
// fields. %T, %D and %c are first expanded into their parts, so each can be cut. It returns an
// allocated string, or null for qualifier 0.
TEST_F(DtMask, QualifierFormatsKeepTheirDirectives) {
    struct Row {
        int qual;
        const char *format;
        const char *want;
    };
    const Row rows[] = {
        {kHourMinuteDt, "%Y-%m-%d %H:%M:%S", "%H:%M"},
        {kYTM, "%Y-%m-%d %H:%M:%S", "%Y-%m"},
        {kYTM, "%m/%d/%Y", "%m/%Y"},
        {TW_DTQUAL(TW_TU_HOUR, TW_TU_F3), "%d %H:%M:%S.%F3", "%H:%M:%S.%F3"},
        {kYTS, "%T on %D", "%H:%M:%S on %m/%d/%y"},
        {kYTD, "%c", "%a %d %b %Y"},
        {TW_DTQUAL(TW_TU_DAY, TW_TU_DAY), "%Y-%m-%d", "%d"},
    };
    for (const Row &r : rows) {
        char *cut = qualtofmt(r.qual, r.format);
        ASSERT_NE(cut, nullptr) << r.format;
        EXPECT_STREQ(cut, r.want) << r.format;
        std::free(cut);
    }
    EXPECT_EQ(qualtofmt(0, "%Y"), nullptr);
}

// GL_DATETIME also changes the standard DATETIME text written by `dttoasc`, but INTERVAL text
// stays standard. Unsetting the variable restores "YYYY-MM-DD hh:mm:ss".
TEST_F(DtMask, GlDatetimeSteersTheStandardWriter) {
    datetime_t d = dt("1999-12-31 23:59:59", kYTS);
    install_.env.set("GL_DATETIME", "%d.%m.%Y %H:%M");
    EXPECT_EQ(text(d), "31.12.1999 23:59");
    interval_t i = iv("5 12", TW_INVQUAL(3, TW_TU_DAY, TW_TU_HOUR));
    EXPECT_EQ(text(i), "   5 12") << "INTERVALs keep their standard text";
    install_.env.unset("GL_DATETIME");
    EXPECT_EQ(text(d), "1999-12-31 23:59:59");
}

// USE_DTENV=1 makes the standard reader use DBTIME, cut to the target's qualifier, for every
// value.
class DtMaskUseDtenv : public DtMask {
    void prepare_environment() override {
        install_.env.set("USE_DTENV", "1");
        install_.env.set("DBTIME", "%d/%m/%Y %H:%M:%S");
    }
};

// "12/1999" matches DBTIME cut to YEAR TO MONTH ("%m/%Y"). The standard "1999-12-31" no longer
// matches. `rdtimestr` writes the standard text of the result.
TEST_F(DtMaskUseDtenv, ReadsThroughTheQualifiersFormat) {
    ASSERT_EQ(get_usedtenv(), 1);
    struct Row {
        const char *text;
        int qual;
        const char *want;
        int err;
    };
    const Row rows[] = {
        {"31/12/1999 23:59:59", kYTS, "1999-12-31 23:59:59", kNoError},
        {"31/12/1999", kYTD, "1999-12-31", kNoError},
        {"12/1999", kYTM, "1999-12", kNoError},
        {"23:59", kHourMinuteDt, "23:59", kNoError},
        {"1999-12-31", kYTD, nullptr, TW_E_NOMATCH},
    };
    for (int round = 0; round < 2; ++round) {  // the second round uses the kept formats
        for (const Row &r : rows) {
            datetime_t d{};
            d.qual = static_cast<int16_t>(r.qual);
            ASSERT_EQ(dtcvasc(r.text, &d), r.err) << r.text;
            if (r.err == kNoError) {
                char buf[TW_DT_TEXTSIZE];
                ASSERT_EQ(rdtimestr(&d.dec, d.qual, buf), 0);
                EXPECT_STREQ(buf, r.want) << r.text;
            }
        }
    }
    // A new format in force replaces the kept ones.
    install_.env.set("DBTIME", "%Y.%m.%d");
    datetime_t d{};
    d.qual = kYTD;
    ASSERT_EQ(dtcvasc("1999.12.31", &d), 0);
    EXPECT_EQ(text(d), "1999-12-31");
}

// The numeric formats the library writes and reads without the locale
// engine must give exactly what the engine gives: random formats of those
// directives with flags, widths and precisions, on random values, against
// gl_mbsftime and gl_mbsptime with the same converted format and record.
TEST_F(DtMask, PreparedFormatsMatchTheEngine) {
    // A fixed seed makes every run build the same 3000 formats and values.
    std::mt19937 rng(31);
    const char *letters = "YmdHMSFy";
    const char *literals = "-/: .T,";
    // The locale engine is started before the thread's locale is fetched and used directly.
    ASSERT_EQ(chkglsinit(), 0);
    gl_locale_t *loc = zdx_get_gl_locale_thread();
    ASSERT_NE(loc, nullptr);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int compared_reads = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string format;
        // Each format has one to five directives. A directive may have a '-' flag, a '0' flag, a
        // width of 0–6, a precision of 0–6 and, for %F, a digit count of 1–5. A directive may also
        // be followed by one literal.
        for (int k = 1 + pick(5); k > 0; --k) {
            format += '%';
            if (pick(4) == 0) format += "-";
            if (pick(3) == 0) format += "0";
            if (pick(3) == 0) format += std::to_string(pick(7));
            if (pick(4) == 0) format += "." + std::to_string(pick(7));
            const char letter = letters[pick(8)];
            format += letter;
            if (letter == 'F' && pick(2) == 0) format += static_cast<char>('1' + pick(5));
            if (pick(2) == 0) format += literals[pick(7)];
        }
        char *converted = format.data();
        ASSERT_EQ(getdatetimefmt(&converted), 0) << format;
        char text[96];
        // Days stop at 28 so that every month is valid. Years run 1–9999, and the fraction has the
        // five digits YEAR TO FRACTION(5) needs.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%05d", 1 + pick(9999),
                      1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60), pick(100000));
        datetime_t d = dt(text, kYTF5);
        // The value as the format covers it (a %F beyond five digits covers
        // two), in the record the engine is given.
        datetime_t covered{};
        covered.qual = static_cast<int16_t>(getfmtqual(converted));
        ASSERT_GT(covered.qual, 0) << converted;
        // `dtextend` narrows the full value to the qualifier the format covers. The engine then
        // receives only those fields, through `dtdectotm`.
        ASSERT_EQ(dtextend(&d, &covered), 0);
        int tm[GL_TM_FIELDS];
        ASSERT_EQ(dtdectotm(&covered.dec, covered.qual, tm), 0);
        char engine[128];
        // The engine reports failure only through `loc->error`, so the error is cleared before
        // each call.
        loc->error = 0;
        gl_mbsftime(loc, engine, sizeof engine, converted, tm);
        const bool engine_failed = loc->error != 0;
        char ours[128];
        // Our writer receives the unconverted format and converts it itself. The engine receives
        // the converted one.
        const int rc = dttofmtasc(&d, ours, sizeof ours, format.c_str());
        if (!engine_failed) {
            ASSERT_EQ(rc, 0) << format << " on " << text;
            ASSERT_STREQ(ours, engine) << format << " (" << converted << ") on " << text;
            // Reading the engine's text back: the same fields as the engine
            // reads, or the same refusal.
            char *reading = format.data();
            int parsed[GL_TM_FIELDS] = {};
            // The engine's field record starts at zero, except the day of month, which starts at
            // 1.
            parsed[GL_TM_MDAY] = 1;
            datetime_t back{};
            back.qual = kYTF5;
            const int read_rc = dtcvfmtasc(engine, format.c_str(), &back);
            const char *end = nullptr;
            // The format is converted again for reading. This copy is a separate allocation, freed
            // once the engine has read with it.
            if (getdatetimefmt(&reading) == 0) {
                // The reading form differs from the writing form only in
                // era years, which these formats do not have.
                end = gl_mbsptime(loc, engine, reading, parsed, 0);
                std::free(reading);
            }
            // Fields are compared only when the engine consumed the whole text and our reader
            // succeeded. Seconds through months within the format's qualifier are compared, while
            // years and fractions are not. When the engine stops early without failing, nothing is
            // checked.
            if (end != nullptr && *end == '\0' && read_rc == 0) {
                int ours_tm[GL_TM_FIELDS];
                ASSERT_EQ(dtdectotm(&back.dec, back.qual, ours_tm), 0);
                const int qual = getfmtqual(converted);
                for (int field : {GL_TM_SEC, GL_TM_MIN, GL_TM_HOUR, GL_TM_MDAY, GL_TM_MON}) {
                    const int unit = field == GL_TM_SEC ? TW_TU_SECOND
                                     : field == GL_TM_MIN ? TW_TU_MINUTE
                                     : field == GL_TM_HOUR ? TW_TU_HOUR
                                     : field == GL_TM_MDAY ? TW_TU_DAY
                                                           : TW_TU_MONTH;
                    if (unit < TW_QUAL_START(qual) || unit > TW_QUAL_END(qual)) continue;
                    ASSERT_EQ(ours_tm[field], parsed[field]) << format << " reading " << engine;
                }
                ++compared_reads;
            } else if (end == nullptr) {
                ASSERT_NE(read_rc, 0) << format << " reading " << engine;
            }
        } else {
            // When the engine cannot write the value, our writer must fail too.
            ASSERT_NE(rc, 0) << format << " on " << text;
        }
        std::free(converted);
    }
    // More than 100 compared reads shows that the read comparison actually ran over many formats.
    EXPECT_GT(compared_reads, 100);
}

// ---- INTERVAL masks ----

class IntervalMask : public DatetimeFixture {};

TEST_F(IntervalMask, WritesFieldsWithTheirModifiers) {
    struct Row {
        const char *value;
        int qual;
        const char *mask;
        const char *want;
        int err;
    };
    const int hm = TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE);
    const int d3m = TW_INVQUAL(3, TW_TU_DAY, TW_TU_MINUTE);
    // The first directive counts every larger unit as well: "1 4:05" gives 28 hours with %H and
    // 1685 minutes (28 × 60 + 5) with %M. A width pads on the left, '-' pads on the right, and a
    // precision of .3 zero-pads to three digits. %F3 truncates .12345 to .123. A mask with no
    // directives, "%%" included, is copied unchanged. A NULL value writes empty text.
    const Row rows[] = {
        {"5:07", hm, "%H hours %M minutes", "05 hours 07 minutes", kNoError},
        {"-5:07", hm, "%H hours %M minutes", "-05 hours 07 minutes", kNoError},
        {"123 4:05", d3m, "%d days %H:%M", "123 days 04:05", kNoError},
        {"123 4:05", d3m, "%5d|%-4H|%.3M", "  123|04  |005", kNoError},
        {"1 4:05", d3m, "%H hours", "28 hours", kNoError},
        {"1 4:05", d3m, "%M min", "1685 min", kNoError},
        {"2-03", TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH), "%Y years %m months", "0002 years 03 months",
         kNoError},
        {"5.12345", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F5), "%S.%F3", "05.123", kNoError},
        {"5:07", hm, "100%% done", "100%% done", kNoError},  // no directives: copied as it is
        {"", hm, "%H", "", kNoError},
        {"5:07", hm, "%b", nullptr, TW_E_FMTDIRECTIVE},
        {"5:07", hm, "%S%F8", nullptr, TW_E_FRACDIGITS},
        {"1-00", TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH), "%d", nullptr, TW_E_QUALMIX},
        {"5:07", hm, "%Y-%m-%d %H:%M:%S", nullptr, TW_E_BADQUAL},
    };
    for (const Row &r : rows) {
        interval_t i = iv(r.value, r.qual);
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        // 40 is passed as the size so that bytes 40–63 stay '#', which the loop then checks.
        ASSERT_EQ(intofmtasc(&i, buf, 40, r.mask), r.err) << r.mask;
        if (r.err == kNoError) {
            EXPECT_STREQ(buf, r.want) << r.mask;
        }
        for (int k = 40; k < 64; ++k) ASSERT_EQ(buf[k], '#');
    }
    interval_t i = iv("5:07", hm);
    char small[8];
    // The mask itself is longer than eight bytes. "05 hr 07" is eight characters and needs nine
    // bytes, while "05h07" needs six.
    EXPECT_EQ(intofmtasc(&i, small, 8, "%H hours %M"), TW_E_NOROOM) << "mask longer than the size";
    EXPECT_EQ(intofmtasc(&i, small, 8, "%H hr %M"), TW_E_NOROOM) << "text one byte short";
    EXPECT_EQ(intofmtasc(&i, small, 8, "%Hh%M"), 0);
    EXPECT_STREQ(small, "05h07");
    EXPECT_EQ(intofmtasc(&i, nullptr, 8, "%H"), TW_E_NOROOM);
}

TEST_F(IntervalMask, WithoutMaskOrDbtimeTheStandardTextApplies) {
    interval_t i = iv("-5 12", TW_INVQUAL(3, TW_TU_DAY, TW_TU_HOUR));
    char buf[16];
    // A null mask with no DBTIME gives the standard text. "  -5 12" needs eight bytes, so seven is
    // refused.
    ASSERT_EQ(intofmtasc(&i, buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "  -5 12");
    EXPECT_EQ(intofmtasc(&i, buf, 7, nullptr), TW_E_NOROOM);
    interval_t back{};
    back.qual = TW_INVQUAL(3, TW_TU_DAY, TW_TU_HOUR);
    ASSERT_EQ(incvfmtasc("  -5 12", nullptr, &back), 0);
    EXPECT_TRUE(same_decimal(back.dec, i.dec));
    // With DBTIME set, its format is the mask.
    install_.env.set("DBTIME", "%d|%H");
    ASSERT_EQ(intofmtasc(&i, buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "-05|12");
    ASSERT_EQ(incvfmtasc("-05|12", nullptr, &back), 0);
    EXPECT_TRUE(same_decimal(back.dec, i.dec));
}

TEST_F(IntervalMask, ReadsTextAgainstTheMask) {
    struct Row {
        const char *text;
        const char *mask;
        int qual;
        const char *want;
        int err;
    };
    const int hm = TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE);
    const int d4m = TW_INVQUAL(4, TW_TU_DAY, TW_TU_MINUTE);
    // Blanks around fields and literals are flexible, and the mask may order fields differently
    // from the qualifier. A lone %M of 90 carries into "1:30". Missing fields become zero. Text
    // left over, or missing, fails to match. %y and %p are not INTERVAL directives. 70 is out of
    // range for minutes when they are not the first field. 100 does not fit HOUR(2).
    const Row rows[] = {
        {"05 hours 07 minutes", "%H hours %M minutes", hm, "  5:07", kNoError},
        {"  5 hours   7  minutes ", "%H hours %M minutes", hm, "  5:07", kNoError},
        {"-5 hours 07 minutes", "%H hours %M minutes", hm, " -5:07", kNoError},
        {"1234 days 4:05", "%d days %H:%M", d4m, " 1234 04:05", kNoError},
        {"07 minutes 05 hours", "%M minutes %H hours", hm, "  5:07", kNoError},
        {"90", "%M", hm, "  1:30", kNoError},
        {"05.123", "%S.%F3", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F3), "  5.123", kNoError},
        {"3 days", "%d days", d4m, "    3 00:00", kNoError},
        {"3 days", "%d days %H", d4m, nullptr, TW_E_NOMATCH},
        {"", "%H", hm, nullptr, TW_E_EMPTYTEXT},
        {"5 hrs", "%H hours", hm, nullptr, TW_E_NOMATCH},
        {"5 hours extra", "%H hours", hm, nullptr, TW_E_NOMATCH},
        {"hours", "%H hours", hm, nullptr, TW_E_NOMATCH},
        {"99", "%y", hm, nullptr, TW_E_FMTDIRECTIVE},
        {"PM", "%p", hm, nullptr, TW_E_FMTDIRECTIVE},
        {"5", "%S%F7", hm, nullptr, TW_E_FRACDIGITS},
        {"05 70", "%H %M", hm, nullptr, TW_E_TIMEFIELD},
        {"100", "%H", TW_INVQUAL(2, TW_TU_HOUR, TW_TU_HOUR), nullptr, TW_E_INVFIT},
        {"1-02", "%Y-%m", hm, nullptr, TW_E_QUALMIX},
    };
    for (const Row &r : rows) {
        interval_t i{};
        i.qual = static_cast<int16_t>(r.qual);
        ASSERT_EQ(incvfmtasc(r.text, r.mask, &i), r.err) << '"' << r.text << "\" / " << r.mask;
        if (r.err == kNoError) {
            EXPECT_EQ(text(i), r.want) << r.text;
        }
    }
}

// ---- Keyword formats ----

TEST_F(DtMask, KeywordFormatsBecomeLocaleFormats) {
    struct Row {
        const char *format;
        const char *want;
        int err;
    };
    const Row rows[] = {
        {"YYYY-MM-DD HH24:MI:SS", "%iY-%m-%e %H:%M:%S", kNoError},
        {"yyyy/mm/dd", "%iY/%m/%e", kNoError},
        {"DD \"de\" MONTH", "%e de %B", kNoError},
        {"\"a\"\"b\"MON", "ab%b", kNoError},
        {"DY, DD MON RR HH12:MI AM", "%a, %e %b %iy %I:%M %p", kNoError},
        {"Day D", "%A %w", kNoError},
        {"", "", kNoError},
        {"DDD and HH", nullptr, TW_E_KWNOEQUIV},
        {"HH:SSSSS", nullptr, TW_E_KWNOEQUIV},
        {"YYYY Q", nullptr, TW_E_KWNOEQUIV},
        {"SYYYY", nullptr, TW_E_KWNOEQUIV},
        {"YYYY XX", nullptr, TW_E_KWUNKNOWN},
        {"MM \"open", nullptr, TW_E_KWUNKNOWN},
        {"YYYY1", nullptr, TW_E_KWUNKNOWN},
    };
    for (const Row &r : rows) {
        char buf[64];
        ASSERT_EQ(zdx_to_gl_datetime(r.format, buf, sizeof buf), r.err) << r.format;
        if (r.err == kNoError) {
            EXPECT_STREQ(buf, r.want) << r.format;
        }
    }
    char buf[19];
    // "%iY-%m-%e %H:%M:%S" is 18 characters, so it needs 19 bytes and 18 is one short.
    EXPECT_EQ(zdx_to_gl_datetime("YYYY-MM-DD HH24:MI:SS", buf, 18), TW_E_KWNOROOM);
    EXPECT_EQ(zdx_to_gl_datetime("YYYY-MM-DD HH24:MI:SS", buf, 19), 0);
    EXPECT_EQ(zdx_to_gl_datetime("YYYY", nullptr, 19), TW_E_KWNOROOM);
    EXPECT_EQ(zdx_to_gl_datetime("YYYY", buf, 0), TW_E_KWNOROOM);
    // A null format converts to the empty string.
    EXPECT_EQ(zdx_to_gl_datetime(nullptr, buf, 1), 0);
    EXPECT_STREQ(buf, "");
    std::string long_format(600, ' ');
    long_format += "YYYY";
    std::string out(2000, '\0');
    EXPECT_EQ(zdx_to_gl_datetime(long_format.c_str(), out.data(), 2000), 0);
    // 1100 dashes would fit in 2000 bytes as output, yet the call is refused, while 604 input
    // characters are accepted. The refusal therefore comes from an input length limit.
    std::string too_long(1100, '-');
    EXPECT_EQ(zdx_to_gl_datetime(too_long.c_str(), out.data(), 2000), TW_E_KWNOROOM);
}

}  // namespace
