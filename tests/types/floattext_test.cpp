// Floating-point text: _gftoasc and _gnftoasc, the locale-formatted writer
// and reader, the format check and the FLOAT display path.
#include "tarnwick/floattext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "support/fixture.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/tcb.h"
#include "tarnwick/value.h"
#include "types/floattext.h"

namespace {

// Fill byte for everything past the size given to a writer; any byte past size that no longer
// holds it shows a write beyond the limit.
constexpr char kGuard = '#';

// The default client locale (en_US, DBMONEY unset): decimal point ".".
class FloatTextTest : public ::testing::Test {
  protected:
    // Install for the default client locale; the German and DBMONEY tests below build their own
    // install with the environment set instead of using this fixture.
    tarnwick::test::BuiltInstall install;
};

struct TextCase {
    // Written into a buffer of size bytes, terminator included.
    double value;
    int size;
    const char *expected;  // null: no text (the conversion status is set)
};

// Calls f(value, buf, size) on a buffer with guard bytes after size; checks
// the guard and answers the text (or null).
template <typename F>
const char *text_within(F f, double value, int size, std::string &buf) {
    // The buffer runs 16 bytes past size, all guard, while the writer is told only size, so a
    // write up to 16 bytes too far is caught.
    buf.assign(static_cast<std::size_t>(size) + 16, kGuard);
    const char *r = f(value, buf.data(), size);
    // Searching from index size: npos means every byte from size on is still the guard. With size
    // 13, bytes 13 to 28 must all be '#'.
    EXPECT_EQ(buf.find_first_not_of(kGuard, static_cast<std::size_t>(size)), std::string::npos)
        << "wrote past " << size << " bytes for " << value;
    // Null is returned as it came; the guard check above has run either way.
    return r;
}

// Values inside the range come out plain and values outside it in exponent form with six fraction
// digits. 1e124 stays "1e124" while 1e125 becomes "1.000000e+125". Size counts the terminator: 14
// bytes hold the 13 characters of "1.000000e+200", 13 bytes give 12 stars, and size 1 leaves only
// the terminator.
TEST_F(FloatTextTest, GftoascShowsRangeValuesThroughDecimal) {
    const TextCase cases[] = {
        {1234.5, 20, "1234.5"},
        {-0.25, 20, "-0.25"},
        {0.1, 30, "0.10000000000000001"},  // the 17 digits of the double
        {1e200, 20, "1.000000e+200"},
        {-1e-200, 20, "-1.000000e-200"},
        {0.0, 20, "0.000000e+00"},
        {1e124, 20, "1e124"},
        {1e125, 20, "1.000000e+125"},
        {1e200, 14, "1.000000e+200"},  // exactly fills size - 1
        {1e200, 13, "************"},   // one short: stays inside the buffer
        {1e200, 2, "*"},
        {1234.5, 1, ""},
    };
    for (const auto &c : cases) {
        std::string buf;
        // _gftoasc already takes (value, buffer, size), so it is passed without an adapter.
        const char *r = text_within(_gftoasc, c.value, c.size, buf);
        // ASSERT ends the test on a null result, so EXPECT_STREQ never reads through a null
        // pointer.
        ASSERT_NE(r, nullptr) << c.value;
        EXPECT_STREQ(r, c.expected) << c.value << " in " << c.size;
    }
}

TEST_F(FloatTextTest, GftoascRefusesWhatItCannotShow) {
    std::string buf(8, kGuard);
    // Clearing the status before each call keeps a code left by an earlier call from passing the
    // check that follows.
    set_toerrno(0);
    EXPECT_EQ(_gftoasc(std::numeric_limits<double>::quiet_NaN(), buf.data(), 8), nullptr);
    EXPECT_EQ(get_toerrno(), TW_E_NOTFINITE);
    set_toerrno(0);
    EXPECT_EQ(_gftoasc(std::numeric_limits<double>::infinity(), buf.data(), 8), nullptr);
    EXPECT_EQ(get_toerrno(), TW_E_NOTFINITE);
    set_toerrno(0);
    EXPECT_EQ(_gftoasc(1.0, buf.data(), 0), nullptr);
    EXPECT_EQ(get_toerrno(), TW_E_FIELDSIZE);
    // None of the refused calls wrote anything, not even a terminator.
    EXPECT_EQ(buf, std::string(8, kGuard));
}

// The fraction in exponent form gets as many digits as the size leaves, up to 15. For -1e200,
// sizes 9, 10 and 11 give 7, 9 and 10 characters.
TEST_F(FloatTextTest, GnftoascFitsTheExponentFormToTheBuffer) {
    // Adapts the four-argument writer to the three-argument shape text_within calls; flag 1 asks
    // for double precision.
    auto as_double = [](double v, char *out, int size) { return _gnftoasc(v, out, size, 1); };
    const TextCase cases[] = {
        {-1e200, 8, "*******"},
        {-1e200, 9, "-1e+200"},
        {-1e200, 10, "-1.0e+200"},
        {-1e200, 11, "-1.00e+200"},
        {1e200, 40, "1.000000000000000e+200"},  // at most 15 digits after the point
        {1.5e-150, 12, "1.5000e-150"},
        {1.5e-150, 11, "1.500e-150"},
        {0.0, 8, "0e+00"},
        {0.0, 10, "0.00e+00"},
        {1234.5, 20, "1234.5"},
    };
    for (const auto &c : cases) {
        std::string buf;
        const char *r = text_within(as_double, c.value, c.size, buf);
        ASSERT_NE(r, nullptr) << c.value;
        EXPECT_STREQ(r, c.expected) << c.value << " in " << c.size;
    }
    // A float keeps its own nine digits.
    char out[32];
    // 0.1f widened to double still carries the float's rounding. With flag 0 the writer prints the
    // nine digits a float holds, not the 17 of a double.
    ASSERT_NE(_gnftoasc(static_cast<double>(0.1f), out, sizeof out, 0), nullptr);
    EXPECT_STREQ(out, "0.100000001");
}

// Every size from 1 to 40 for values in and out of the DECIMAL range: the
// text stays inside the buffer and is terminated.
TEST_F(FloatTextTest, BothWritersStayWithinEverySize) {
    // The values sit on both sides of the range limits, include both zeros, the smallest subnormal
    // and a value near the largest double, so the plain and exponent paths run at every size.
    const double values[] = {0.0,    -0.0,    1.0,     -1234.5678, 1e-130,  9.87654321e123,
                             1e-131, -1e-300, 1.5e300, -1.797e308, 4.9e-324};
    auto as_float = [](double v, char *out, int size) { return _gnftoasc(v, out, size, 0); };
    auto as_double = [](double v, char *out, int size) { return _gnftoasc(v, out, size, 1); };
    for (double v : values) {
        for (int size = 1; size <= 40; ++size) {
            std::string buf;
            const char *a = text_within(_gftoasc, v, size, buf);
            ASSERT_NE(a, nullptr) << v << " " << size;
            // A length below size means the terminator fitted inside the buffer too.
            EXPECT_LT(std::strlen(a), static_cast<std::size_t>(size));
            const char *b = text_within(as_double, v, size, buf);
            ASSERT_NE(b, nullptr) << v << " " << size;
            EXPECT_LT(std::strlen(b), static_cast<std::size_t>(size));
            // The float form runs only for magnitudes a float can hold (FLT_MAX is about 3.4e38).
            // Its text is not checked; only the guard is.
            if (std::fabs(v) <= 3e38) text_within(as_float, v, size, buf);
        }
    }
}

// A format passes with exactly one e, E, f, g or G conversion, which may carry flags, width,
// precision and an l. "%%" is literal text and counts for nothing. Two conversions, other letters,
// L, an incomplete "%" or "%5", or no conversion at all give -1.
TEST(FloatFormat, ChkDoubleFmtWantsExactlyOneFloatingConversion) {
    const struct {
        const char *fmt;
        int rc;
    } cases[] = {
        {"%.2f", 0},
        {"%5.2le %%", 0},
        {"%e", 0},
        {"%G", 0},
        {"%lf", 0},
        {"%'+ #-10.3g", 0},
        {"value: %E units", 0},
        {"%% %f", 0},
        {"%d", -1},
        {"%e %e", -1},
        {"%f%d", -1},
        {"", -1},
        {"%%", -1},
        {"%", -1},
        {"%5", -1},
        {"%Lf", -1},
        {"abc", -1},
        {"%s", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(chk_double_fmt(c.fmt), c.rc) << '"' << c.fmt << '"';
    }
    // A null format is refused the same way as one with no conversion.
    EXPECT_EQ(chk_double_fmt(nullptr), -1);
}

// With no format the text resembles %G: 1e20 gives "1E+20", 0.00001 gives "1E-05", and -2/3 gets
// six significant digits. Size counts the terminator, so "1234.5" fits in 7 but not 6, and "%.3f"
// of 1234.5 needs 9. Text around the conversion is kept, as in "pi=3.142e+00!".
TEST_F(FloatTextTest, FormatDoubleWritesByFormatOrG) {
    const struct {
        double value;
        const char *fmt;
        int size;
        int rc;
        const char *expected;
    } cases[] = {
        {1234.5, nullptr, 20, 0, "1234.5"},
        {1e20, nullptr, 20, 0, "1E+20"},
        {0.0001, nullptr, 20, 0, "0.0001"},
        {0.00001, nullptr, 20, 0, "1E-05"},
        {-2.0 / 3.0, nullptr, 20, 0, "-0.666667"},
        {3.14159, "%.2f", 20, 0, "3.14"},
        {3.14159, "pi=%8.3e!", 20, 0, "pi=3.142e+00!"},
        {1234.5, "%d", 20, TW_E_BADFORMAT, nullptr},
        {1234.5, "%f %f", 20, TW_E_BADFORMAT, nullptr},
        {1234.5, nullptr, 7, 0, "1234.5"},
        {1234.5, nullptr, 6, TW_E_FIELDSIZE, nullptr},
        {1234.5, "%.3f", 9, 0, "1234.500"},
        {1234.5, "%.3f", 8, TW_E_FIELDSIZE, nullptr},
    };
    for (const auto &c : cases) {
        // Guard bytes follow c.size, so failed calls are also checked for writing nothing past the
        // field.
        std::string buf(static_cast<std::size_t>(c.size) + 8, kGuard);
        const std::string what = std::to_string(c.value) + " " + (c.fmt ? c.fmt : "(none)");
        EXPECT_EQ(zdx_gl_format_double(buf.data(), c.size, c.value, c.fmt), c.rc) << what;
        // A failing call is checked only for staying inside the field, not for its text.
        if (c.rc == 0) {
            EXPECT_STREQ(buf.c_str(), c.expected) << what;
        }
        EXPECT_EQ(buf.find_first_not_of(kGuard, static_cast<std::size_t>(c.size)),
                  std::string::npos)
            << what;
    }
}

// True for the all-bits-set double the reader stores for blank text, as checked at the end of the
// next test.
bool is_null_double(double d) {
    return std::bit_cast<uint64_t>(d) == ~uint64_t{0};
}

// Without a format, "0x" text is read as an unsigned 32-bit number ("0x1FFFFFFFF" fails), and the
// number at the start is taken with the rest ignored, so "12abc" gives 12. With a format, only
// blanks may surround the number, so "1.5e" and "1.5x" fail, as does literal text such as "kg".
TEST_F(FloatTextTest, ConvertDoubleReadsTextWithAndWithoutFormat) {
    const struct {
        const char *text;
        const char *fmt;
        int rc;
        double value;
    } cases[] = {
        {"0x10", nullptr, 0, 16.0},
        {"0x10", "%e", 0, 16.0},
        {"  0xFFFFFFFF", nullptr, 0, 4294967295.0},
        {"0x1FFFFFFFF", nullptr, TW_E_NOTNUMBER, 0},  // beyond 32 bits
        {"1.5", "%lf", 0, 1.5},
        {" -2.5e3 ", "%e", 0, -2500.0},
        {"1.5e", "%e", TW_E_NOTNUMBER, 0},
        {"1.5x", "%e", TW_E_NOTNUMBER, 0},
        {"12abc", nullptr, 0, 12.0},  // without a format the number at the start
        {"1.5e", nullptr, 0, 1.5},
        {"abc", nullptr, TW_E_NOTNUMBER, 0},
        {"-", nullptr, TW_E_NOTNUMBER, 0},
        {"1e999", nullptr, TW_E_NOTNUMBER, 0},
        {"1.5", "%d", TW_E_NOTNUMBER, 0},
        {"1.5", "%e %e", TW_E_NOTNUMBER, 0},
        {"  2.5", "%10e", 0, 2.5},  // through the locale number reader
        {"2.5 kg", "%e kg", TW_E_NOTNUMBER, 0},
        {"1e5", "%5e", 0, 1e5},
        {"1.5e", "%5e", TW_E_NOTNUMBER, 0},
    };
    for (const auto &c : cases) {
        // Preset so a failing conversion can be shown to leave the output at 42.
        double out = 42.0;
        const std::string what = std::string(c.text) + " / " + (c.fmt ? c.fmt : "(none)");
        EXPECT_EQ(zdx_gl_convert_double(&out, c.text, c.fmt), c.rc) << what;
        EXPECT_EQ(out, c.rc == 0 ? c.value : 42.0) << what;
    }
    // Blank text gives the null double both with no format and with a format.
    for (const char *fmt : {static_cast<const char *>(nullptr), "%e"}) {
        double out = 1.0;
        ASSERT_EQ(zdx_gl_convert_double(&out, "   ", fmt), 0);
        EXPECT_TRUE(is_null_double(out));
    }
}

// Each failure leaves a code in the thread's locale, and the code differs by cause: 22 after the
// bad format, 9 after unreadable text.
TEST_F(FloatTextTest, ConvertDoubleLeavesItsCodeInTheLocale) {
    double out = 0.0;
    EXPECT_EQ(zdx_gl_convert_double(&out, "1", "%d"), TW_E_NOTNUMBER);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 22);
    EXPECT_EQ(zdx_gl_convert_double(&out, "abc", nullptr), TW_E_NOTNUMBER);
    EXPECT_EQ(gl_errno(zdx_get_gl_locale_thread()), 9);
}

// A German client writes and reads "," as the decimal point.
TEST(FloatTextGerman, WritesAndReadsTheComma) {
    TARNWICK_REQUIRE_BUILT_DATA();
    tarnwick::test::BuiltInstall install;
    // The client locale is set after the install is built, and the calls below already write ",",
    // so they read the environment in force at call time.
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    char out[32];
    ASSERT_EQ(zdx_gl_format_double(out, sizeof out, 1234.5, nullptr), 0);
    EXPECT_STREQ(out, "1234,5");
    ASSERT_EQ(zdx_gl_format_double(out, sizeof out, 1234.5, "%.2f"), 0);
    EXPECT_STREQ(out, "1234,50");
    ASSERT_NE(_gftoasc(1234.5, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "1234,5");
    ASSERT_NE(_gnftoasc(1e200, out, 12, 1), nullptr);
    EXPECT_STREQ(out, "1,0000e+200");
    double d = 0.0;
    // The German reader takes "." as a group separator, so "1.234,5" reads as 1234.5.
    ASSERT_EQ(zdx_gl_convert_double(&d, "1.234,5", nullptr), 0);
    EXPECT_EQ(d, 1234.5);
    ASSERT_EQ(zdx_gl_convert_double(&d, " 2,5", "%10e"), 0);  // the locale number reader
    EXPECT_EQ(d, 2.5);
}

// DBMONEY "DM," in the English client: the locale writes ".", the text in
// force has ",".
TEST(FloatTextDbmoney, SwapsTheLocalesPointForTheOneInForce) {
    TARNWICK_REQUIRE_BUILT_DATA();
    tarnwick::test::BuiltInstall install;
    // The trailing comma of "DM," makes "," the point in force: the formatted writer, the default
    // writer and the width-formatted reader all use it.
    install.env.set("DBMONEY", "DM,");
    char out[32];
    ASSERT_EQ(zdx_gl_format_double(out, sizeof out, 1234.5, "%.1f"), 0);
    EXPECT_STREQ(out, "1234,5");
    ASSERT_EQ(zdx_gl_format_double(out, sizeof out, 1234.5, nullptr), 0);
    EXPECT_STREQ(out, "1234,5");
    double d = 0.0;
    ASSERT_EQ(zdx_gl_convert_double(&d, "1234,5", "%8e"), 0);
    EXPECT_EQ(d, 1234.5);
}

// ---- FLOAT display ----------------------------------------------------------------

struct DisplayCase {
    // True for a SMALLFLOAT value, which reaches the display path as a double.
    double value;
    bool single;
    // Display width; 0 lets the exponent form take its places from fltprec, as in the case giving
    // "1.000e+200".
    int field;
    // Stored into the global dbfltprec before each call.
    int fltprec;
    int rc;
    const char *expected;
};

// In plain form fltprec sets the fraction digits (1234.5 with 2 gives "1234.50"). Below 1 the
// fraction ends at its last digit, and zero keeps one digit. A 12-wide field with fltprec 16 gives
// four exponent places, one fewer for a minus. A field too narrow for any text fills with stars,
// returns TW_E_FIELDSIZE and still reports the length.
TEST_F(FloatTextTest, DisplayTextOfFloatAndSmallfloat) {
    const DisplayCase cases[] = {
        {1234.5, false, 20, 2, 0, "1234.50"},
        {-0.5, false, 20, 3, 0, "-0.5"},           // below 1 the fraction ends at its last digit
        {0.0, false, 20, 2, 0, "0.0"},             // an all-zero fraction keeps one digit
        {1e200, false, 12, 16, 0, "1.0000e+200"},  // exponent form with 4 places
        {-1e200, false, 12, 16, 0, "-1.000e+200"},
        {1e200, false, 0, 3, 0, "1.000e+200"},
        {1e200, false, 8, 16, 0, "1e+200"},
        {1e200, false, 5, 16, TW_E_FIELDSIZE, "*****"},
        {2.5f, true, 10, 1, 0, "2.5"},
    };
    for (const auto &c : cases) {
        // dbfltprec is global, so each case sets it before the call; it is left at 16 for the
        // infinity check.
        dbfltprec = c.fltprec;
        char out[tarnwick::types::kDisplaySize];
        // Starting at -1 shows that the call itself set the length checked at 319.
        int length = -1;
        const std::string what = std::to_string(c.value) + " field " + std::to_string(c.field);
        EXPECT_EQ(tarnwick::types::float_display_text(c.value, c.single, c.field, out, length),
                  c.rc)
            << what;
        EXPECT_STREQ(out, c.expected) << what;
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << what;
    }
    dbfltprec = 16;
    char out[tarnwick::types::kDisplaySize];
    int length = 0;
    EXPECT_EQ(tarnwick::types::float_display_text(std::numeric_limits<double>::infinity(), false,
                                                  20, out, length),
              TW_E_NOTFINITE);
    // A value that is not finite leaves an empty string in the output.
    EXPECT_STREQ(out, "");
}

}  // namespace
