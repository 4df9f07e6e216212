// INTERVAL values: the standard text with its sign and blanking, copies
// between qualifiers, the number form, scaling and division.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "dt_support.h"
#include "tarnwick/decimal.h"

namespace {

using namespace dttest;

constexpr int kNoError = 0;
// The first argument of `TW_INVQUAL` is the digit count of the leading field. DAY(3) holds up to
// 999, which is why "1234 12" is refused below.
constexpr int kDay3Hour = TW_INVQUAL(3, TW_TU_DAY, TW_TU_HOUR);
constexpr int kDay2Hour = TW_INVQUAL(2, TW_TU_DAY, TW_TU_HOUR);
constexpr int kHourMinute = TW_INVQUAL(2, TW_TU_HOUR, TW_TU_MINUTE);
constexpr int kDay9Second = TW_INVQUAL(9, TW_TU_DAY, TW_TU_SECOND);
constexpr int kYearMonth = TW_INVQUAL(4, TW_TU_YEAR, TW_TU_MONTH);
constexpr int kFraction1 = TW_QUAL(1, TW_TU_FRACTION, TW_TU_F1);

class IntervalTest : public DatetimeFixture {};

// Parses a decimal using the explicit text length and flags any parse error.
decimal_t number(const char *text) {
    decimal_t d{};
    EXPECT_EQ(deccvasc(text, static_cast<int>(std::strlen(text)), &d), 0) << text;
    return d;
}

TEST_F(IntervalTest, TextCarriesTheSignAndBlanksLeadingZeros) {
    struct Row {
        const char *text;
        int qual;
        const char *want;
        int err;
    };
    // The leading field is right-aligned in its digit count plus one place for the sign: DAY(3)
    // gives four characters, as in "  -5". A blank after the minus is accepted. A negative zero
    // loses its sign. Empty text and a lone "-" give NULL, which writes as "". '+' is refused.
    // Non-leading fields keep their ranges, so hour 24 and month 12 are refused. YEAR TO DAY mixes
    // the two INTERVAL classes.
    const Row rows[] = {
        {"  -5 12", kDay3Hour, "  -5 12", kNoError},
        {"- 5 12", kDay3Hour, "  -5 12", kNoError},
        {"5 12", kDay3Hour, "   5 12", kNoError},
        {"0 0", kDay3Hour, "   0 00", kNoError},
        {"-0 00", kDay3Hour, "   0 00", kNoError},
        {"123 4", kDay3Hour, " 123 04", kNoError},
        {"-123456789 23:59:59.12345", TW_INVQUAL(9, TW_TU_DAY, TW_TU_F5),
         "-123456789 23:59:59.12345", kNoError},
        {"5:07", kHourMinute, "  5:07", kNoError},
        {"-.5", kFraction1, "-.5", kNoError},
        {"1999-11", kYearMonth, " 1999-11", kNoError},
        {"0-00", kYearMonth, "    0-00", kNoError},
        {"", kDay3Hour, "", kNoError},
        {"-", kDay3Hour, "", kNoError},
        {"1234 12", kDay3Hour, nullptr, TW_E_DTLEADING},
        {"100", TW_INVQUAL(2, TW_TU_DAY, TW_TU_DAY), nullptr, TW_E_DTLEADING},
        {"--5 12", kDay3Hour, nullptr, TW_E_DTFIELD},
        {"+5 12", kDay3Hour, nullptr, TW_E_DTFIELD},
        {"5 24", kDay3Hour, nullptr, TW_E_TIMEFIELD},
        {"5-12", kYearMonth, nullptr, TW_E_TIMEFIELD},
        {"5 12", TW_INVQUAL(4, TW_TU_YEAR, TW_TU_DAY), nullptr, TW_E_BADQUAL},
    };
    for (const Row &r : rows) {
        interval_t i{};
        i.qual = static_cast<int16_t>(r.qual);
        ASSERT_EQ(incvasc(r.text, &i), r.err) << '"' << r.text << '"';
        if (r.err == kNoError) {
            EXPECT_EQ(text(i), r.want) << '"' << r.text << '"';
        }
    }
    interval_t bad{};
    // Qualifier 0 is refused when writing.
    bad.qual = 0;
    char buf[TW_DT_TEXTSIZE];
    EXPECT_EQ(intoasc(&bad, buf), TW_E_BADQUAL);
}

TEST_F(IntervalTest, CopiesBetweenQualifiersDropLowerFields) {
    struct Row {
        const char *text;
        int from;
        int to;
        const char *want;
        int err;
    };
    // Fields below the target's last unit are dropped, and higher fields fold into the target's
    // leading unit. "1 12" becomes 129600 seconds (36 × 3600). 0.25 seconds fits FRACTION, but
    // 1.25 does not. 100 days overflows DAY(2). Year-month and day-time values cannot convert into
    // each other.
    const Row rows[] = {
        {"5:30", kHourMinute, kDay2Hour, "  0 05", kNoError},
        {"1-06", kYearMonth, TW_INVQUAL(4, TW_TU_MONTH, TW_TU_MONTH), "   18", kNoError},
        {"18", TW_INVQUAL(3, TW_TU_MONTH, TW_TU_MONTH), kYearMonth, "    1-06", kNoError},
        {"1 12:30:45.5", TW_INVQUAL(2, TW_TU_DAY, TW_TU_F1),
         TW_INVQUAL(3, TW_TU_HOUR, TW_TU_MINUTE), "  36:30", kNoError},
        {"1 12", kDay2Hour, TW_INVQUAL(9, TW_TU_SECOND, TW_TU_SECOND), "    129600", kNoError},
        {"-1 12", kDay2Hour, TW_INVQUAL(3, TW_TU_HOUR, TW_TU_HOUR), " -36", kNoError},
        {"0.25", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F2), TW_QUAL(2, TW_TU_FRACTION, TW_TU_F2), " .25",
         kNoError},
        {"12:30", kHourMinute, kDay9Second, "         0 12:30:00", kNoError},
        {"", kHourMinute, kDay2Hour, "", kNoError},
        {"100", TW_INVQUAL(3, TW_TU_DAY, TW_TU_DAY), TW_INVQUAL(2, TW_TU_DAY, TW_TU_DAY), nullptr,
         TW_E_INVFIT},
        {"1.25", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_F2), TW_QUAL(2, TW_TU_FRACTION, TW_TU_F2),
         nullptr, TW_E_INVFIT},
        {"1-06", kYearMonth, kDay2Hour, nullptr, TW_E_QUALMIX},
        {"30", TW_INVQUAL(2, TW_TU_SECOND, TW_TU_SECOND), kDay2Hour, nullptr, TW_E_QUALMIX},
    };
    for (const Row &r : rows) {
        interval_t in = iv(r.text, r.from);
        // `out` starts as a non-NULL value, so the check below proves that a failed `invextend`
        // makes it NULL. Only its qualifier is then changed to the target's.
        interval_t out = iv("7", TW_INVQUAL(2, TW_TU_DAY, TW_TU_DAY));
        out.qual = static_cast<int16_t>(r.to);
        ASSERT_EQ(invextend(&in, &out), r.err) << r.text;
        if (r.err == kNoError) {
            EXPECT_EQ(text(out), r.want) << r.text;
        } else {
            EXPECT_EQ(out.dec.sign, -1) << "a failed copy leaves NULL: " << r.text;
        }
    }
}

TEST_F(IntervalTest, NumbersCountTheLastWholeUnit) {
    struct Row {
        const char *text;
        int qual;
        const char *number;
    };
    // The number counts the last whole unit, with the fraction as decimals. "1 12:30:00" DAY TO
    // SECOND gives 86400 + 45000 = 131400 seconds, and "5:30.25" MINUTE TO F2 gives 330.25
    // seconds.
    const Row rows[] = {
        {"1 12:30:00", TW_INVQUAL(2, TW_TU_DAY, TW_TU_SECOND), "131400"},
        {"-2-06", kYearMonth, "-30"},
        {"5:30.25", TW_INVQUAL(2, TW_TU_MINUTE, TW_TU_F2), "330.25"},
        {"3 04", kDay2Hour, "76"},
        {".5", kFraction1, "0.5"},
        {"999999999 23:59:59.99999", TW_INVQUAL(9, TW_TU_DAY, TW_TU_F5), "86399999999999.99999"},
    };
    for (const Row &r : rows) {
        interval_t i = iv(r.text, r.qual);
        decimal_t got{};
        ASSERT_EQ(rinvtodec(&i.dec, i.qual, &got), 0) << r.text;
        const decimal_t want = number(r.number);
        EXPECT_EQ(deccmp(&got, &want), 0) << r.text;
        // And back again.
        decimal_t back{};
        // Converting the number back with the same qualifier must give the same stored decimal.
        ASSERT_EQ(rdectoinv(&got, &back, r.qual), 0) << r.text;
        EXPECT_TRUE(same_decimal(back, i.dec)) << r.text;
    }
    struct Back {
        const char *number;
        int qual;
        const char *want;
        int err;
    };
    // Digits below the qualifier's last unit are truncated, not rounded: 5.9 hours gives 5, and
    // 131400.999 seconds drops its .999. 1e15 seconds is over 11 billion days, beyond DAY(9). 1.5
    // has a whole second that FRACTION cannot hold. Each failure leaves `out` NULL.
    const Back backs[] = {
        {"131400.999", TW_INVQUAL(2, TW_TU_DAY, TW_TU_SECOND), "  1 12:30:00", kNoError},
        {"5.9", TW_INVQUAL(2, TW_TU_HOUR, TW_TU_HOUR), "  5", kNoError},
        {"-0.123456", TW_QUAL(3, TW_TU_FRACTION, TW_TU_F3), "-.123", kNoError},
        {"1e15", kDay9Second, nullptr, TW_E_INVFIT},
        {"1e40", kDay9Second, nullptr, TW_E_INVFIT},
        {"1.5", kFraction1, nullptr, TW_E_INVFIT},
    };
    for (const Back &b : backs) {
        const decimal_t n = number(b.number);
        interval_t out{};
        out.qual = static_cast<int16_t>(b.qual);
        ASSERT_EQ(rdectoinv(&n, &out.dec, b.qual), b.err) << b.number;
        if (b.err == kNoError) {
            EXPECT_EQ(text(out), b.want) << b.number;
        } else {
            EXPECT_EQ(out.dec.sign, -1) << b.number;
        }
    }
}

TEST_F(IntervalTest, ScalingAndDivision) {
    struct Row {
        const char *text;
        int qual;
        double factor;
        bool divide;
        int result_qual;
        const char *want;
        int err;
    };
    // 1 12 × 0.5 gives 18 hours in HOUR TO MINUTE. 1 day ÷ 3 gives 8 hours. 1 year ÷ 5 is 2.4
    // months, kept as 2. 50 days × 3 is 150, which overflows DAY(2).
    const Row rows[] = {
        {"1 12", kDay2Hour, 2.0, false, kDay2Hour, "  3 00", kNoError},
        {"1 12", kDay2Hour, 0.5, false, TW_INVQUAL(3, TW_TU_HOUR, TW_TU_MINUTE), "  18:00", kNoError},
        {"0:10", kHourMinute, 1.5, false, kHourMinute, "  0:15", kNoError},
        {"0:10", kHourMinute, -3.0, false, kHourMinute, " -0:30", kNoError},
        {"1 00", kDay2Hour, 3.0, true, kDay2Hour, "  0 08", kNoError},
        {"1-00", kYearMonth, 5.0, true, kYearMonth, "    0-02", kNoError},
        {"50 00", kDay2Hour, 3.0, false, kDay2Hour, nullptr, TW_E_INVFIT},
        {"1 00", kDay2Hour, 0.0, true, kDay2Hour, nullptr, TW_E_DIVZERO},
        {"1-00", kYearMonth, 2.0, false, kDay2Hour, nullptr, TW_E_QUALMIX},
    };
    for (const Row &r : rows) {
        interval_t in = iv(r.text, r.qual);
        interval_t out{};
        out.qual = static_cast<int16_t>(r.result_qual);
        const int rc = r.divide ? invdivdbl(&in, r.factor, &out) : invmuldbl(&in, r.factor, &out);
        ASSERT_EQ(rc, r.err) << r.text << (r.divide ? " / " : " * ") << r.factor;
        if (r.err == kNoError) {
            EXPECT_EQ(text(out), r.want) << r.text << (r.divide ? " / " : " * ") << r.factor;
        }
    }
    interval_t in = iv("1 12", kDay2Hour);
    interval_t out{};
    out.qual = kDay2Hour;
    // A NaN factor is refused.
    EXPECT_EQ(invmuldbl(&in, std::nan(""), &out), TW_E_NOTFINITE);
    const decimal_t three = number("3");
    // A decimal factor works like a double one: 36 hours × 3 = 108 hours, or 4 days 12 hours.
    ASSERT_EQ(invmuldec(&in, &three, &out), 0);
    EXPECT_EQ(text(out), "  4 12");
    decimal_t null_factor{};
    rsetnull(TW_HOST_DECIMAL, reinterpret_cast<char *>(&null_factor));
    // A NULL decimal divisor is not an error. It makes the result NULL.
    ASSERT_EQ(invdivdec(&in, &null_factor, &out), 0);
    EXPECT_EQ(out.dec.sign, -1);
}

TEST_F(IntervalTest, DividingIntervalsUsesACommonQualifier) {
    struct Row {
        const char *a;
        int aq;
        const char *b;
        int bq;
        double want;
        int err;
    };
    // The quotient uses a qualifier common to both operands: 36 h ÷ 6 h = 6, 36 h ÷ 0.5 h = 72 and
    // -18 months ÷ 4 = -4.5. Mixing year-month with day-time gives BADQUAL here, not QUALMIX.
    const Row rows[] = {
        {"1 12", kDay2Hour, "0 06", kDay2Hour, 6.0, kNoError},
        {"1 12", kDay2Hour, "0:30", kHourMinute, 72.0, kNoError},
        {"-1-06", kYearMonth, "4", TW_INVQUAL(2, TW_TU_MONTH, TW_TU_MONTH), -4.5, kNoError},
        {"1 00", kDay2Hour, "0 00", kDay2Hour, 0, TW_E_DIVZERO},
        {"1-00", kYearMonth, "1 00", kDay2Hour, 0, TW_E_BADQUAL},
    };
    for (const Row &r : rows) {
        interval_t a = iv(r.a, r.aq);
        interval_t b = iv(r.b, r.bq);
        double q = -1;
        ASSERT_EQ(invdivinv(&a, &b, &q), r.err) << r.a << " / " << r.b;
        if (r.err == kNoError) {
            EXPECT_DOUBLE_EQ(q, r.want) << r.a << " / " << r.b;
        }
    }
    // A NULL dividend returns success, and the result is the NULL double, every byte 0xFF.
    interval_t a = iv("", kDay2Hour);
    interval_t b = iv("1 00", kDay2Hour);
    double q = 0;
    ASSERT_EQ(invdivinv(&a, &b, &q), 0);
    unsigned char bytes[sizeof q];
    std::memcpy(bytes, &q, sizeof q);
    for (unsigned char c : bytes) EXPECT_EQ(c, 0xFF) << "the NULL double";
}

// Random copies from DAY(9) TO FRACTION(5) into coarser qualifiers keep the
// count of the coarser unit (lower fields dropped, never rounded).
TEST_F(IntervalTest, RandomCopiesTruncateToTheTargetUnit) {
    // A fixed seed keeps the 5000 random spans the same on every run.
    std::mt19937_64 rng(7);
    const int targets[] = {
        TW_INVQUAL(9, TW_TU_HOUR, TW_TU_HOUR), TW_INVQUAL(9, TW_TU_MINUTE, TW_TU_SECOND),
        TW_INVQUAL(9, TW_TU_DAY, TW_TU_F2), TW_INVQUAL(9, TW_TU_SECOND, TW_TU_F3)};
    // `unit_seconds` divides total seconds into the whole-unit count for the HOUR target.
    // `fraction_keep` divides the five fraction digits down to those the target keeps: 1000 leaves
    // two (12345 gives 12) and 100 leaves three (123). A value of 0 means the target has no
    // fraction.
    const int64_t unit_seconds[] = {3600, 1, 1, 1};
    const int64_t fraction_keep[] = {0, 0, 1000, 100};
    for (int n = 0; n < 5000; ++n) {
        // Spans that fit every target: up to 9999 days.
        const int64_t days = static_cast<int64_t>(rng() % 10000);
        const int64_t secs = static_cast<int64_t>(rng() % 86400);
        const int64_t frac = static_cast<int64_t>(rng() % 100000);
        char textbuf[64];
        std::snprintf(textbuf, sizeof textbuf, "%lld %02d:%02d:%02d.%05d", static_cast<long long>(days),
                      static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                      static_cast<int>(secs % 60), static_cast<int>(frac));
        interval_t in = iv(textbuf, TW_INVQUAL(9, TW_TU_DAY, TW_TU_F5));
        for (size_t t = 0; t < std::size(targets); ++t) {
            interval_t out{};
            out.qual = static_cast<int16_t>(targets[t]);
            ASSERT_EQ(invextend(&in, &out), 0) << textbuf;
            decimal_t got{};
            ASSERT_EQ(rinvtodec(&out.dec, out.qual, &got), 0);
            const int64_t total_seconds = days * 86400 + secs;
            char want[64];
            // Integer division truncates, as the copy must. 3 days 05:59:59 gives 77 hours.
            if (fraction_keep[t] == 0) {
                std::snprintf(want, sizeof want, "%lld",
                              static_cast<long long>(total_seconds / unit_seconds[t]));
            } else {
                const int64_t kept = frac / fraction_keep[t];
                // `%0*lld` zero-pads the kept digits to the target's width, so a fraction of 01234
                // at F2 gives ".01".
                std::snprintf(want, sizeof want, "%lld.%0*lld", static_cast<long long>(total_seconds),
                              fraction_keep[t] == 1000 ? 2 : 3, static_cast<long long>(kept));
            }
            const decimal_t expected = number(want);
            ASSERT_EQ(deccmp(&got, &expected), 0) << textbuf << " into " << targets[t] << " want " << want;
        }
    }
}

}  // namespace
