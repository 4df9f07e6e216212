// Helpers shared by the DATETIME and INTERVAL tests: values from text, text
// from values, a fixed "now" and an independent Gregorian calendar.
#pragma once

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datetime/dtvalue.h"
#include "support/fixture.h"
#include "tarnwick/datetime.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_time.h"

namespace dttest {

constexpr int kYTS = TW_DTQUAL(TW_TU_YEAR, TW_TU_SECOND);
constexpr int kYTD = TW_DTQUAL(TW_TU_YEAR, TW_TU_DAY);
constexpr int kYTM = TW_DTQUAL(TW_TU_YEAR, TW_TU_MONTH);
constexpr int kYTF3 = TW_DTQUAL(TW_TU_YEAR, TW_TU_F3);
constexpr int kYTF5 = TW_DTQUAL(TW_TU_YEAR, TW_TU_F5);

inline datetime_t dt(const char *text, int qual) {
    datetime_t d{};
    d.qual = static_cast<int16_t>(qual);
    EXPECT_EQ(dtcvasc(text, &d), 0) << text;
    return d;
}

inline interval_t iv(const char *text, int qual) {
    interval_t i{};
    i.qual = static_cast<int16_t>(qual);
    EXPECT_EQ(incvasc(text, &i), 0) << text;
    return i;
}

inline std::string text(const datetime_t &d) {
    char buf[TW_DT_TEXTSIZE];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(dttoasc(&d, buf), 0);
    return buf;
}

inline std::string text(const interval_t &i) {
    char buf[TW_DT_TEXTSIZE];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(intoasc(&i, buf), 0);
    return buf;
}

inline bool same_decimal(const decimal_t &a, const decimal_t &b) {
    if (a.sign != b.sign || a.ndigits != b.ndigits) return false;
    if (a.sign == -1) return true;
    return (a.ndigits == 0 || a.exponent == b.exponent) &&
           std::memcmp(a.digits, b.digits, static_cast<size_t>(a.ndigits)) == 0;
}

// Runs every test with the generated installation data, UTC local time,
// today fixed at 5 June 2026 for the century rules, and "now" fixed at
// 2026-06-05 12:34:56.78 unless a test returns to the clock.
class DatetimeFixture : public ::testing::Test {
  protected:
    // Variables a test needs before the library's first call.
    virtual void prepare_environment() {}
    void SetUp() override {
        TARNWICK_REQUIRE_BUILT_DATA();
        prepare_environment();
        install_.env.set("TZ", "UTC");
        ::tzset();
        gl_set_current_time(6, 5, 2026);
        fix_now({20, 26, 6, 5, 12, 34, 56, 78, 0, 0});
    }
    void TearDown() override {
        rdtsetcurr(nullptr);
        gl_reset_time();
        tarnwick::datetime::set_clock_reader(nullptr);
    }
    // Field bytes of YEAR TO FRACTION(5): century, year, month ... fraction.
    static void fix_now(std::vector<unsigned char> bytes) {
        datetime_t now{};
        now.qual = kYTF5;
        ASSERT_EQ(dtpack(bytes.data(), now.qual, 1, &now.dec), 0);
        ASSERT_EQ(rdtsetcurr(&now), 0);
    }
    tarnwick::test::BuiltInstall install_;
};

// An independent Gregorian calendar: DATE day numbers from a table of year
// starts summed year by year from 1 January 0001 (DATE -693594).
class Calendar {
  public:
    Calendar() : year_start_(10002) {
        int64_t day = -693594;
        for (int y = 1; y <= 10001; ++y) {
            year_start_[static_cast<size_t>(y)] = day;
            day += leap(y) ? 366 : 365;
        }
    }
    static bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
    static int length(int y, int m) {
        static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return m == 2 && leap(y) ? 29 : kLengths[m - 1];
    }
    int64_t day_number(int y, int m, int d) const {
        int64_t n = year_start_[static_cast<size_t>(y)];
        for (int i = 1; i < m; ++i) n += length(y, i);
        return n + d - 1;
    }
    // false outside 1 January 0001 .. 31 December 9999.
    bool civil(int64_t n, int &y, int &m, int &d) const {
        if (n < year_start_[1] || n >= year_start_[10000]) return false;
        y = 1;
        int hi = 10000;
        while (hi - y > 1) {
            const int mid = (y + hi) / 2;
            (year_start_[static_cast<size_t>(mid)] <= n ? y : hi) = mid;
        }
        int64_t rest = n - year_start_[static_cast<size_t>(y)];
        m = 1;
        while (rest >= length(y, m)) rest -= length(y, m++);
        d = static_cast<int>(rest) + 1;
        return true;
    }

  private:
    std::vector<int64_t> year_start_;
};

}  // namespace dttest
