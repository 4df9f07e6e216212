// Locale number and money formatting and reading.
//
// Most cases run in a small locale built here: a copy of the built-in
// default locale whose NUMERIC and MONETARY data are replaced by values the
// case chooses (Conventions), so grouping rules and money layouts can be
// set cell by cell. Multibyte behaviour uses the generated locales of the
// build tree, and the agreement cases compare with the C library's printf
// and strfmon under the platform's locales compiled by localedef from the
// same sources.
#include "gls/numfmt.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gls/locale.h"
#include "support/fixture.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_fmt.h"
#include "tarnwick/gls_locale.h"

namespace {

using namespace tarnwick::gls;
namespace nf = tarnwick::gls::numfmt;

// ---- A locale of chosen conventions ----------------------------------------------

// The built-in default locale (single-byte, ASCII classes) with NUMERIC and
// MONETARY data owned here. Defaults: "." and "," with groups of 3, signs
// "+" and "-"; money "$", "USD ", groups of 3, 2 fraction digits and the
// placement 1 0 1 0 1 1.
class Conventions {
  public:
    // Copies every category of the default locale into a new object. It then points NUMERIC and
    // MONETARY at this object's own copies, so each case can change them without touching the
    // default.
    Conventions() {
        EXPECT_EQ(gl_create_null_locale_4(&loc_), 0);
        EXPECT_EQ(gl_copy_cat(loc_, gl_get_default_locale(), GL_LC_ALL), 0);
        // The original pointers are kept; the destructor puts them back before the object is
        // freed.
        saved_numeric_ = loc_->numeric;
        saved_monetary_ = loc_->monetary;
        num_ = *saved_numeric_;
        mon_ = *saved_monetary_;
        loc_->numeric = &num_;
        loc_->monetary = &mon_;
        num_.decimal_point = text(".");
        num_.thousands_sep = text(",");
        grouping(num_.grouping, {3});
        num_.positive_sign = text("+");
        num_.negative_sign = text("-");
        mon_.int_curr_symbol = text("USD ");
        mon_.currency_symbol = text("$");
        mon_.mon_decimal_point = text(".");
        mon_.mon_thousands_sep = text(",");
        grouping(mon_.mon_grouping, {3});
        mon_.positive_sign = text("");
        mon_.negative_sign = text("-");
        // Copied into values in index order. placement() and LocaleValues later change single
        // entries through their k… indexes.
        const int values[] = {2, 2, 1, 0, 1, 0, 1, 1};
        std::memcpy(mon_.values, values, sizeof values);
    }
    // Restores the pointers copied from the default, so the free sees those and not the member
    // copies.
    ~Conventions() {
        loc_->numeric = saved_numeric_;
        loc_->monetary = saved_monetary_;
        gl_free_nonshared_loc(loc_);
    }
    Conventions(const Conventions &) = delete;
    Conventions &operator=(const Conventions &) = delete;

    gl_locale_t *get() const { return loc_; }
    // The data loc_ points at, so an assignment through these takes effect on the next call.
    NumericData &num() { return num_; }
    MonetaryData &mon() { return mon_; }

    // A single-byte string: bytes, four NULs, and the bytes widened.
    LcString text(const std::string &s) {
        // Deques keep earlier strings at their addresses when more are added, so older LcStrings
        // stay valid. The length field leaves out the four NULs.
        auto &mb = mb_.emplace_back(s + std::string(4, '\0'));
        auto &wc = wc_.emplace_back();
        // Each byte is widened on its own, so "\xa0" becomes 0xa0.
        for (unsigned char c : s) wc.push_back(c);
        wc.push_back(0);
        return LcString{mb.data(), static_cast<std::uint32_t>(s.size()), wc.data(),
                        static_cast<std::uint32_t>(s.size())};
    }
    // An empty list gives count 0, which GroupingRules shows means no grouping.
    static void grouping(LcGrouping &g, std::initializer_list<int> sizes) {
        g.count = 0;
        for (int s : sizes) g.sizes[g.count++] = s;
    }
    // Sets the positive and negative variant together, so a LayoutTable cell applies to both
    // signs.
    void placement(int cs, int sep, int posn) {
        mon_.values[kPCsPrecedes] = mon_.values[kNCsPrecedes] = cs;
        mon_.values[kPSepBySpace] = mon_.values[kNSepBySpace] = sep;
        mon_.values[kPSignPosn] = mon_.values[kNSignPosn] = posn;
    }

  private:
    gl_locale_t *loc_ = nullptr;
    NumericData *saved_numeric_ = nullptr;
    MonetaryData *saved_monetary_ = nullptr;
    NumericData num_{};
    MonetaryData mon_{};
    std::deque<std::string> mb_;
    std::deque<std::vector<gl_wchar_t>> wc_;
};

// Output of a formatter call; "ERR<code>" on failure.
template <class... A>
std::string fnum(gl_locale_t *loc, const char *format, A... args) {
    char buf[512];
    const int r = gl_mbsfnum(loc, buf, sizeof buf, format, args...);
    // A failure becomes "ERR" and the code, so tables compare errors as text: "%" gives "ERR15".
    if (r < 0) return "ERR" + std::to_string(gl_errno(loc));
    // The count returned must match the text, terminator excluded.
    EXPECT_EQ(static_cast<std::size_t>(r), std::strlen(buf)) << format;
    return buf;
}
template <class... A>
std::string fmon(gl_locale_t *loc, const char *format, A... args) {
    char buf[512];
    // Same as fnum, through the money formatter.
    const int r = gl_mbsfmon(loc, buf, sizeof buf, format, args...);
    if (r < 0) return "ERR" + std::to_string(gl_errno(loc));
    EXPECT_EQ(static_cast<std::size_t>(r), std::strlen(buf)) << format;
    return buf;
}

// A null result gives an empty vector, which never equals widen("") (one 0). A null answer from
// gl_wc_nl_langinfo therefore fails the comparison.
std::vector<gl_wchar_t> wide_text(const gl_wchar_t *s) {
    std::vector<gl_wchar_t> w;
    if (s == nullptr) return w;
    for (; *s != 0; ++s) w.push_back(*s);
    w.push_back(0);
    return w;
}

// Zero-extends each byte.
std::vector<gl_wchar_t> widen(const char *s) {
    std::vector<gl_wchar_t> w;
    for (; *s != 0; ++s) w.push_back(static_cast<unsigned char>(*s));
    w.push_back(0);
    return w;
}

// ---- Generated locales ------------------------------------------------------------

class Loaded {
  public:
    explicit Loaded(const char *spec) {
        // The status is kept so tests ASSERT ok() before using get().
        status_ = gl_lc_load(&loc_, spec, nullptr, nullptr);
        EXPECT_EQ(status_, 0) << spec;
    }
    ~Loaded() { gl_lc_unload(loc_); }
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;
    gl_locale_t *get() const { return loc_; }
    bool ok() const { return status_ == 0; }

  private:
    gl_locale_t *loc_ = nullptr;
    int status_ = -1;
};

// ---- Number formatter: directives ----------------------------------------------------

enum class Kind { kNone, kInt, kLong, kDouble, kString };
// One formatter case. Only the field named by kind is passed.
struct Row {
    const char *format;
    Kind kind;
    long i;
    double d;
    const char *s;
    const char *expected;
};
Row I(const char *f, long v, const char *e) {
    return {f, Kind::kInt, v, 0, nullptr, e};
}
Row L(const char *f, long v, const char *e) {
    return {f, Kind::kLong, v, 0, nullptr, e};
}
Row D(const char *f, double v, const char *e) {
    return {f, Kind::kDouble, 0, v, nullptr, e};
}
Row S(const char *f, const char *v, const char *e) {
    return {f, Kind::kString, 0, 0, v, e};
}
Row N(const char *f, const char *e) {
    return {f, Kind::kNone, 0, 0, nullptr, e};
}

// kInt casts to int, so the variadic argument has the size %d reads. kNone passes no argument.
std::string run_row(gl_locale_t *loc, const Row &r) {
    switch (r.kind) {
        case Kind::kInt:
            return fnum(loc, r.format, static_cast<int>(r.i));
        case Kind::kLong:
            return fnum(loc, r.format, r.i);
        case Kind::kDouble:
            return fnum(loc, r.format, r.d);
        case Kind::kString:
            return fnum(loc, r.format, r.s);
        case Kind::kNone:
            break;
    }
    return fnum(loc, r.format);
}

TEST(NumberFormat, Directives) {
    Conventions c;
    const double inf = HUGE_VAL;
    // Notable rows: "%0-8d" zero-fills while "%-08d" left-aligns, and "%#08x" puts the zeros
    // before "0x". %.0f rounds halves to even (0.5 to 0, 1.5 to 2, 2.5 to 2). "%'g" does not group
    // an exponent form, and a zero flag on nan pads with blanks. An unfinished directive gives
    // code 15, and a directive the formatter does not take gives 22.
    const Row rows[] = {
        // integers, bases, flags
        I("%'d", 1234567, "1,234,567"),
        I("%i", -5, "-5"),
        I("%+d", 5, "+5"),
        I("% d", 5, " 5"),
        I("% d", -5, "-5"),
        I("%+ d", 5, "+5"),
        I("%b", 5, "101"),
        I("%q", 5, "11"),
        I("%o", 8, "10"),
        I("%#o", 8, "010"),
        I("%#o", 0, "0"),
        I("%#.3o", 8, "010"),
        I("%x", 255, "ff"),
        I("%X", 255, "FF"),
        I("%#x", 31, "0x1f"),
        I("%#X", 31, "0X1F"),
        I("%#08x", 31, "00000x1f"),
        I("%08d", -42, "-0000042"),
        I("%-08d|", 42, "42      |"),
        I("%0-8d|", 42, "00000042|"),
        I("%.5d", 42, "00042"),
        I("%8.5d|", -42, "  -00042|"),
        I("%-6d|", 42, "42    |"),
        I("%d", 0, "0"),
        I("%.0d", 0, "0"),
        I("%x", -1, "ffffffff"),
        I("%u", -1, "4294967295"),
        I("%d", INT_MIN, "-2147483648"),
        I("%hd", 70000, "4464"),
        I("%hu", -1, "65535"),
        L("%ld", LONG_MIN, "-9223372036854775808"),
        L("%lx", -1L, "ffffffffffffffff"),
        L("%lu", -1L, "18446744073709551615"),
        L("%lb", LONG_MIN, "1000000000000000000000000000000000000000000000000000000000000000"),
        L("%Ld", 5, "5"),
        L("%lld", 5, "5"),
        I("%'b", 255, "11,111,111"),
        I("%'+10d|", 1234, "    +1,234|"),
        I("%'010d|", 1234567, "01,234,567|"),
        I("%'.8d", 1234, "00001,234"),
        I("%'#x", 0x12345, "0x12,345"),
        I("<%d>%%", 7, "<7>%"),
        // doubles
        D("%'.2f", 1234567.891, "1,234,567.89"),
        D("%.2f", 2.675, "2.67"),
        D("%.0f", 0.5, "0"),
        D("%.0f", 1.5, "2"),
        D("%.0f", 2.5, "2"),
        D("%#.0f", 3.0, "3."),
        D("%f", 1.0 / 3, "0.333333"),
        D("%.20f", 0.1, "0.10000000000000000555"),
        D("%.3f", 5e-324, "0.000"),
        D("%e", 12345.678, "1.234568e+04"),
        D("%E", 12345.678, "1.234568E+04"),
        D("%.0e", 15.0, "2e+01"),
        D("%#.0e", 15.0, "2.e+01"),
        D("%e", 0.0, "0.000000e+00"),
        D("%g", 0.0001, "0.0001"),
        D("%g", 0.00001, "1e-05"),
        D("%g", 100000.0, "100000"),
        D("%g", 1e6, "1e+06"),
        D("%G", 1e20, "1E+20"),
        D("%#g", 1.0, "1.00000"),
        D("%.0g", 123.0, "1e+02"),
        D("%.17g", 0.1, "0.10000000000000001"),
        D("%'g", 1234567.0, "1.23457e+06"),
        D("%'.10g", 1234567.0, "1,234,567"),
        D("%+.1f", 0.0, "+0.0"),
        D("%.1f", -0.0, "-0.0"),
        D("% .1f", 2.0, " 2.0"),
        D("%010.2f", -3.5, "-000003.50"),
        D("%'015.2f", 1234.5, "00000001,234.50"),
        D("%-9.1f|", 2.25, "2.2      |"),
        D("%9.1e|", 2.25, "  2.2e+00|"),
        D("%'f", 1e15, "1,000,000,000,000,000.000000"),
        D("%f", inf, "inf"),
        D("%E", -inf, "-INF"),
        D("%05f", std::nan(""), "  nan"),
        D("%+G", inf, "+INF"),
        D("%'.1f", -inf, "-inf"),
        // characters and strings
        I("%c", 'A', "A"),
        I("%3c|", 'A', "  A|"),
        I("%-3c|", 'A', "A  |"),
        S("%s", "abc", "abc"),
        S("%5s|", "abc", "  abc|"),
        S("%-5s|", "abc", "abc  |"),
        S("%.2s", "abcdef", "ab"),
        S("%.0s|", "abc", "|"),
        S("%s", nullptr, "(null)"),
        S("%s", "", ""),
        // literals and errors
        N("plain text", "plain text"),
        N("", ""),
        N("100%%", "100%"),
        N("%", "ERR15"),
        N("abc%", "ERR15"),
        N("%'", "ERR15"),
        N("%5.3", "ERR15"),
        N("%ll", "ERR15"),
        N("%1", "ERR15"),
        N("%k", "ERR22"),
        N("%5%", "ERR22"),
        N("%n", "ERR22"),
        N("%\xe9", "ERR22"),
    };
    for (const Row &r : rows) {
        EXPECT_EQ(run_row(c.get(), r), r.expected) << "format " << r.format;
    }
}

// Signs and separators of several characters, and empty ones.
TEST(NumberFormat, LocaleSignsAndSeparators) {
    Conventions c;
    c.num().thousands_sep = c.text("<>");
    c.num().positive_sign = c.text("pos");
    c.num().negative_sign = c.text("neg");
    c.num().decimal_point = c.text("::");
    EXPECT_EQ(fnum(c.get(), "%'d", 1234567), "1<>234<>567");
    // The blank flag writes as many blanks as the positive sign has characters: "pos" gives three.
    EXPECT_EQ(fnum(c.get(), "%+d|% d|%d", 5, 5, -5), "pos5|   5|neg5");
    EXPECT_EQ(fnum(c.get(), "%'+.2f", 1234.5), "pos1<>234::50");
    // Zero padding counts the three-character sign: "neg" plus five digits fill the 8 columns.
    EXPECT_EQ(fnum(c.get(), "%08d", -42), "neg00042");
    EXPECT_EQ(fnum(c.get(), "%8d|", -42), "   neg42|");
    // Empty texts: "." for the point, "+" and "-" for the signs, no grouping.
    c.num().thousands_sep = c.text("");
    c.num().positive_sign = c.text("");
    c.num().negative_sign = c.text("");
    c.num().decimal_point = c.text("");
    EXPECT_EQ(fnum(c.get(), "%'d|%+d|%d|%.1f", 1234567, 5, -5, 2.5), "1234567|+5|-5|2.5");
}

TEST(NumberFormat, GroupingRules) {
    struct Case {
        // Sizes apply from the rightmost digit.
        std::initializer_list<int> sizes;
        long value;
        const char *expected;
    };
    // Worked case: {2, 3, 0} on 12345678 takes 78, then 456, then 0 repeats 3 for 123. {1, 2, -1}
    // on 1234567 takes 7, then 56, then stops, leaving 1234.
    const Case cases[] = {
        {{3}, 1234567, "1,234,567"},
        {{3}, 123, "123"},
        {{3}, 1234, "1,234"},
        {{3, 2}, 1234567, "12,34,567"},       // the last size repeats
        {{3, 0}, 1234567, "1,234,567"},       // 0 repeats the previous size
        {{2, 3, 0}, 12345678, "123,456,78"},  // ... from where it stands
        {{3, -1}, 1234567, "1234,567"},       // -1 ends grouping
        {{1, 2, -1}, 1234567, "1234,56,7"},
        {{4}, 1234, "1234"},
        {{4}, 12345, "1,2345"},
        {{1}, 1234, "1,2,3,4"},
        {{}, 1234567, "1234567"},
        {{0}, 1234567, "1234567"},
        {{-1}, 1234567, "1234567"},
        {{3}, -1234567, "-1,234,567"},
        {{3}, LONG_MAX, "9,223,372,036,854,775,807"},
    };
    for (const Case &k : cases) {
        Conventions c;
        // Both groupings are set so that integer, double and money output are all checked.
        Conventions::grouping(c.num().grouping, k.sizes);
        Conventions::grouping(c.mon().mon_grouping, k.sizes);
        SCOPED_TRACE(k.expected);
        EXPECT_EQ(fnum(c.get(), "%'ld", k.value), k.expected);
        if (k.value == LONG_MAX) continue;  // no double holds it
        EXPECT_EQ(fnum(c.get(), "%'.1f", static_cast<double>(k.value)),
                  std::string(k.expected) + ".0");
        // "!" drops the symbol and ".0" the fraction, so the money text must equal the grouped
        // integer.
        EXPECT_EQ(fmon(c.get(), "%!.0n", static_cast<double>(k.value)), k.expected);
    }
}

TEST(NumberFormat, ArgumentPositions) {
    Conventions c;
    gl_locale_t *loc = c.get();
    EXPECT_EQ(fnum(loc, "%2$s %1$d", 7, "seven"), "seven 7");
    EXPECT_EQ(fnum(loc, "%1$d %1$d %1$x", 255), "255 255 ff");
    // An unnumbered directive takes the argument after the last one used: %2$ uses 2, %d takes 3,
    // %1$ takes 1.
    EXPECT_EQ(fnum(loc, "%2$d %d %1$d", 1, 2, 3), "2 3 1");
    // Stars take the arguments just before the value.
    EXPECT_EQ(fnum(loc, "%3$*.*f|", 8, 2, 3.14159), "    3.14|");
    EXPECT_EQ(fnum(loc, "%*.*f|", 8, 2, 3.14159), "    3.14|");
    // A negative star width means left alignment with width 5.
    EXPECT_EQ(fnum(loc, "%*d|%-*d|", -5, 42, 4, 7), "42   |7   |");
    // A negative precision falls back to the default of six digits.
    EXPECT_EQ(fnum(loc, "%.*f", -1, 1.5), "1.500000");
    EXPECT_EQ(fnum(loc, "%2$ld %1$f %3$s", 2.5, 9L, "x"), "9 2.500000 x");
    EXPECT_EQ(fnum(loc, "%2$d", 1, 2), "ERR9");    // argument 1 is never used
    EXPECT_EQ(fnum(loc, "%1$d %1$s", 1), "ERR9");  // two kinds for one argument
    EXPECT_EQ(fnum(loc, "%129$d", 1), "ERR9");     // beyond the numbered arguments
    EXPECT_EQ(fnum(loc, "%1$*d", 1), "ERR9");      // a star before argument 1
    EXPECT_EQ(fnum(loc, "%0$d", 1), "ERR22");      // "0" is a flag, "$" no conversion
    EXPECT_EQ(fnum(loc, "%1$y", 1), "ERR22");
}

// Widths and precisions that no output can hold fail without running long.
TEST(NumberFormat, AbsurdWidthsAndPrecisions) {
    Conventions c;
    gl_locale_t *loc = c.get();
    // Widths and precisions with no room in any output give code 14 before any output is built.
    EXPECT_EQ(fnum(loc, "%2147483647d", 1), "ERR14");
    EXPECT_EQ(fnum(loc, "%99999999999999999999d", 1), "ERR14");
    EXPECT_EQ(fnum(loc, "%.2147483647f", 1.0), "ERR14");
    EXPECT_EQ(fnum(loc, "%.99999999999e", 1.0), "ERR14");
    EXPECT_EQ(fnum(loc, "%#.2147483647g", 1.0), "ERR14");
    EXPECT_EQ(fnum(loc, "%.2147483647d", 1), "ERR14");
    EXPECT_EQ(fnum(loc, "%*d", INT_MIN, 1), "ERR14");
    EXPECT_EQ(fnum(loc, "%'.100f", DBL_MAX), "ERR14");  // 309 digits, 102 separators, ...
    // Precisions past a double's digits are zeros.
    std::vector<char> big(5000);
    // "0." plus 1500 digits is 1502 characters.
    ASSERT_EQ(gl_mbsfnum(loc, big.data(), 5000, "%.1500f", 0.1), 1502);
    EXPECT_EQ(std::string(big.data(), 22), "0.10000000000000000555");
    // Offsets 1100 to 1501, the last 402 characters, are all zeros.
    EXPECT_EQ(std::string(big.data() + 1100, 402), std::string(402, '0'));
    char want[5000];
    std::snprintf(want, sizeof want, "%.1500f", 0.1);
    EXPECT_STREQ(big.data(), want);
    std::snprintf(want, sizeof want, "%#.1000g", 1e-300);
    ASSERT_EQ(gl_mbsfnum(loc, big.data(), 5000, "%#.1000g", 1e-300),
              static_cast<int>(std::strlen(want)));
    EXPECT_STREQ(big.data(), want);
    ASSERT_GT(gl_mbsfnum(loc, big.data(), 5000, "%f", -DBL_MAX), 300);
    std::snprintf(want, sizeof want, "%f", -DBL_MAX);
    EXPECT_STREQ(big.data(), want);
}

// The digits of f, e and g agree with the C library (the "C" locale)
// over values of every magnitude and precisions on both sides of the
// integer fast path.
TEST(NumberFormat, DoublesAgreeWithTheCLibrary) {
    // A fixed seed, so every run checks the same values.
    std::mt19937_64 rng(20240611);
    std::vector<double> values = {0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  0.005,
                                  1e-5,
                                  9.5e-7,
                                  1e22,
                                  1e23,
                                  5e-324,
                                  2e-308,
                                  9007199254740993.0,
                                  4503599627370495.5,
                                  0.045,
                                  1.005,
                                  123456789.125,
                                  9223372036854775807.0};
    for (int i = 0; i < 3000; ++i) {
        // Random 64-bit patterns taken as doubles reach every exponent. Infinities and NaNs are
        // skipped.
        const std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        values.push_back(v);
        // Values near the integer path's limits, with short fractions.
        values.push_back(
            std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 70) - 30));
    }
    const char *formats[] = {"%.0f", "%.2f",  "%.6f", "%.17f", "%.19f", "%.20f", "%.3e",
                             "%.0e", "%.16e", "%g",   "%.1g",  "%.12g", "%#.3g", "%#g"};
    char ours[2048];
    char want[2048];
    for (double v : values) {
        for (const char *f : formats) {
            std::snprintf(want, sizeof want, f, v);
            // A null locale formats with the default.
            ASSERT_GE(gl_mbsfnum(nullptr, ours, sizeof ours, f, v), 0);
            ASSERT_STREQ(ours, want) << f << " of " << std::hexfloat << v;
        }
    }
}

// Every output size from 0 up: nothing is written past the size, too small
// sizes fail with 14 and leave the empty string, and from the length plus
// the terminator on the text is complete.
TEST(NumberFormat, EveryOutputSize) {
    Conventions c;
    struct Case {
        const char *expected;
        // Formats into the buffer with the given size and returns the formatter's result.
        std::function<int(char *, int)> call;
    };
    gl_locale_t *loc = c.get();
    const Case cases[] = {
        {"1,234,567", [&](char *o, int n) { return gl_mbsfnum(loc, o, n, "%'d", 1234567); }},
        {"a1,234,567.00b",
         [&](char *o, int n) { return gl_mbsfnum(loc, o, n, "a%'.2fb", 1234567.0); }},
        {"         abc|", [&](char *o, int n) { return gl_mbsfnum(loc, o, n, "%12s|", "abc"); }},
    };
    for (const Case &k : cases) {
        const std::size_t len = std::strlen(k.expected);
        for (int size = 0; size <= static_cast<int>(len) + 2; ++size) {
            // Eight guard bytes of 0x55 past the size show any write beyond it.
            std::vector<char> buf(static_cast<std::size_t>(size) + 8, '\x55');
            const int r = k.call(buf.data(), size);
            for (std::size_t i = static_cast<std::size_t>(size); i < buf.size(); ++i) {
                ASSERT_EQ(buf[i], '\x55') << k.expected << " size " << size << " byte " << i;
            }
            // Success needs one byte more than the text, for the terminator.
            if (size > static_cast<int>(len)) {
                EXPECT_EQ(r, static_cast<int>(len));
                EXPECT_STREQ(buf.data(), k.expected);
            } else {
                EXPECT_EQ(r, -1);
                EXPECT_EQ(gl_errno(loc), GL_FMT_E_NOROOM);
                // Size 0 allows no write at all, so buf[0] is still a guard byte.
                if (size > 0) {
                    EXPECT_EQ(buf[0], '\0');
                }
            }
        }
    }
    // The wide form counts characters.
    const auto fmt = widen("%'d");
    for (int size = 0; size <= 10; ++size) {
        std::vector<gl_wchar_t> buf(static_cast<std::size_t>(size) + 4, 0x55);
        const int r = gl_wcsfnum(c.get(), buf.data(), size, fmt.data(), 1234567);
        // "1,234,567" has 9 characters, so 10 elements are needed.
        EXPECT_EQ(r, size >= 10 ? 9 : -1) << size;
        for (std::size_t i = static_cast<std::size_t>(size); i < buf.size(); ++i) {
            EXPECT_EQ(buf[i], 0x55u);
        }
    }
    // A null buffer is code NOROOM, but a null format is BADARG.
    EXPECT_EQ(gl_mbsfnum(c.get(), nullptr, 10, "x"), -1);
    EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_NOROOM);
    EXPECT_EQ(gl_mbsfnum(c.get(), nullptr, 0, nullptr), -1);
    EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_BADARG);
}

TEST(NumberFormat, WideForm) {
    Conventions c;
    c.num().thousands_sep = c.text("\xa0");  // a byte above 127 widens to itself
    gl_wchar_t out[64];
    const auto fmt = widen("<%'d|%s|%c|%5.1f>");
    const gl_wchar_t s[] = {0x3042, 'x', 0};
    // In the wide form %c writes 0x1234 as it is. %5.1f of 2.25 is "  2.2", two blanks and three
    // characters.
    const int r = gl_wcsfnum(c.get(), out, 64, fmt.data(), 1234, s, 0x1234, 2.25);
    const gl_wchar_t want[] = {'<',    '1', 0xa0, '2', '3', '4', '|', 0x3042, 'x', '|',
                               0x1234, '|', ' ',  ' ', '2', '.', '2', '>',    0};
    ASSERT_EQ(r, 18);
    EXPECT_EQ(std::vector<gl_wchar_t>(out, out + 19), std::vector<gl_wchar_t>(want, want + 19));
    EXPECT_EQ(gl_wcsfnum(c.get(), out, 64, widen("%").data()), -1);
    EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_INCOMPLETE);
    // A character the single-byte code set cannot encode fails in the
    // multibyte form.
    char buf[16];
    // The same character through the multibyte form cannot be encoded.
    EXPECT_EQ(gl_mbsfnum(c.get(), buf, 16, "%c", 0x1234), -1);
    EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_BADCHAR);
}

// The default locale stands in for a null locale pointer.
TEST(NumberFormat, NullLocaleIsTheDefault) {
    char buf[32];
    // The default locale groups nothing, so "%'d" is the plain digits: 12 characters.
    ASSERT_EQ(gl_mbsfnum(nullptr, buf, 32, "%'d %+.1f", 1234567, 2.5), 12);
    EXPECT_STREQ(buf, "1234567 +2.5");
    EXPECT_EQ(gl_mbsfnum(nullptr, buf, 32, "%"), -1);
    EXPECT_EQ(gl_errno(gl_get_default_locale()), GL_FMT_E_INCOMPLETE);
}

TEST(NumberFormat, MultibyteLocales) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    {
        Loaded fr("fr_FR.utf8");
        ASSERT_TRUE(fr.ok());
        // The separator is U+202F, three bytes.
        EXPECT_EQ(fnum(fr.get(), "%'d|%'.2f", 1234567, -1234.5),
                  "1\xe2\x80\xaf"
                  "234\xe2\x80\xaf"
                  "567|-1\xe2\x80\xaf"
                  "234,50");
        gl_wchar_t out[32];
        const auto fmt = widen("%'d");
        // Five wide characters. The separator is one value, its three bytes read big-endian:
        // 0xE280AF.
        ASSERT_EQ(gl_wcsfnum(fr.get(), out, 32, fmt.data(), 1234), 5);
        EXPECT_EQ(out[1], 0xE280AFu);
        // Bytes that are no character, in the format or in an argument.
        EXPECT_EQ(fnum(fr.get(), "\xff%d", 1), "ERR1");
        EXPECT_EQ(fnum(fr.get(), "%\xc3", 1), "ERR1");
        EXPECT_EQ(fnum(fr.get(), "%s", "a\xe2\x82"), "ERR1");
        // A multibyte literal is copied whole; the buffer never holds half.
        char buf[4];
        // Four bytes of literal leave no room for the terminator, so the call fails and the buffer
        // holds "".
        EXPECT_EQ(gl_mbsfnum(fr.get(), buf, 4, "ab\xc3\xa9"), -1);
        EXPECT_STREQ(buf, "");
    }
    {
        // Widths count display columns: these characters take two.
        Loaded ja("ja_JP.utf8");
        ASSERT_TRUE(ja.ok());
        const char *nihon = "\xe6\x97\xa5\xe6\x9c\xac";
        // Two characters of two columns each fill 4 columns, so %5s adds one blank.
        EXPECT_EQ(fnum(ja.get(), "%5s|", nihon), std::string(" ") + nihon + "|");
        EXPECT_EQ(fnum(ja.get(), "%.3s|", nihon), "\xe6\x97\xa5|");
        // One two-column character in a width of 4 gets two blanks.
        EXPECT_EQ(fnum(ja.get(), "%4c|", 0xe697a5), "  \xe6\x97\xa5|");
    }
}

// ---- Money formatter ----------------------------------------------------------------

// The layout table, cell by cell: a negative amount with sign "-" and a
// positive one (no sign), with symbol "$" and value "1.50".
TEST(MoneyFormat, LayoutTable) {
    struct Cell {
        // cs: whether the symbol comes first; sep: the blank rule; posn: where the sign goes.
        int cs, sep, posn;
        const char *negative;
        const char *positive;
    };
    const Cell cells[] = {
        {1, 0, 0, "($1.50)", "($1.50)"},
        {1, 1, 0, "($ 1.50)", "($ 1.50)"},
        {1, 2, 0, "($1.50)", "($1.50)"},
        {1, 0, 1, "-$1.50", "$1.50"},
        {1, 1, 1, "-$ 1.50", "$ 1.50"},
        {1, 2, 1, "- $1.50", " $1.50"},
        {1, 0, 2, "$1.50-", "$1.50"},
        {1, 1, 2, "$ 1.50-", "$ 1.50"},
        {1, 2, 2, "$1.50-", "$1.50"},
        {1, 0, 3, "-$1.50", "$1.50"},
        {1, 1, 3, "-$ 1.50", "$ 1.50"},
        {1, 2, 3, "- $1.50", " $1.50"},
        {1, 0, 4, "$-1.50", "$1.50"},
        {1, 1, 4, "$- 1.50", "$ 1.50"},
        {1, 2, 4, "$ -1.50", "$ 1.50"},
        {0, 0, 0, "(1.50$)", "(1.50$)"},
        {0, 1, 0, "(1.50 $)", "(1.50 $)"},
        {0, 2, 0, "(1.50$)", "(1.50$)"},
        {0, 0, 1, "-1.50$", "1.50$"},
        {0, 1, 1, "-1.50 $", "1.50 $"},
        {0, 2, 1, "-1.50$", "1.50$"},
        {0, 0, 2, "1.50$-", "1.50$"},
        {0, 1, 2, "1.50 $-", "1.50 $"},
        {0, 2, 2, "1.50$ -", "1.50$ "},
        {0, 0, 3, "1.50-$", "1.50$"},
        {0, 1, 3, "1.50 -$", "1.50 $"},
        {0, 2, 3, "1.50- $", "1.50 $"},
        {0, 0, 4, "1.50$-", "1.50$"},
        {0, 1, 4, "1.50 $-", "1.50 $"},
        {0, 2, 4, "1.50$ -", "1.50$ "},
        // Values outside their ranges write nothing but the padding.
        {2, 0, 1, "", ""},
        {1, 3, 1, "", ""},
        {1, 0, 5, "", ""},
        {-2, 0, 1, "", ""},
        // Unset values read as the symbol first, no blank, the sign first.
        {-1, -1, -1, "-$1.50", "$1.50"},
    };
    for (const Cell &k : cells) {
        Conventions c;
        // Sets the positive and negative values alike, so both amounts use the cell.
        c.placement(k.cs, k.sep, k.posn);
        SCOPED_TRACE(testing::Message() << k.cs << " " << k.sep << " " << k.posn);
        EXPECT_EQ(fmon(c.get(), "%n", -1.5), k.negative);
        EXPECT_EQ(fmon(c.get(), "%n", 1.5), k.positive);
        const bool empty = k.negative[0] == 0;
        // A width of 9 right-aligns the negative text. Cells with nothing to write give 9 blanks.
        EXPECT_EQ(fmon(c.get(), "%9n|", -1.5),
                  empty ? std::string(9, ' ') + "|"
                        : std::string(9 - std::strlen(k.negative), ' ') + k.negative + "|");
    }
}

TEST(MoneyFormat, Flags) {
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    // Worked case "%#6n" on 1234.5: six digits grouped would be "001,234", and blanks take the
    // place of the two filler digits. A leading blank then matches the width of "-$". "%.0n"
    // rounds halves to even: 1234.5 to 1,234 and 1235.5 to 1,236.
    const Case cases[] = {
        {"%n", 1234.5, "$1,234.50"},
        {"%i", 1234.5, "USD 1,234.50"},
        {"%n", -1234.5, "-$1,234.50"},
        {"%n", 0.0, "$0.00"},
        {"%n", -0.001, "-$0.00"},
        {"%(n", -1234.5, "($1,234.50)"},
        {"%(n", 1234.5, "$1,234.50"},
        {"%!n", -1234.5, "-1,234.50"},
        {"%^n", 1234567.0, "$1234567.00"},
        {"%+n", 5.0, "$5.00"},  // the positive sign is empty here
        {"%.0n", 1234.5, "$1,234"},
        {"%.0n", 1235.5, "$1,236"},
        {"%.3n", 1.0005, "$1.000"},
        {"%.1i", 2.25, "USD 2.2"},
        {"%12n|", 1234.5, "   $1,234.50|"},
        {"%-12n|", 1234.5, "$1,234.50   |"},
        {"%3n", 1234.5, "$1,234.50"},
        // Left precision: fill to 6 digits and their separator, then align
        // with the negative layout ("-$" is one column wider than "$").
        {"%#6n", 1234.5, " $  1,234.50"},
        {"%#6n", -1234.5, "-$  1,234.50"},
        {"%=*#6n", 1234.5, " $**1,234.50"},
        {"%=0#6n", 1234.5, " $001,234.50"},
        {"%#2n", 1234.5, " $1,234.50"},
        {"%^#6n", 1234.5, " $  1234.50"},
        {"%(#6n", 1234.5, " $  1,234.50 "},
        {"%(#6n", -1234.5, "($  1,234.50)"},
        {"%(#6.0n|", 7.0, " $      7 |"},
        {"%-14#6n|", 1.0, " $      1.00  |"},
        // Directive with literals.
        {"Total: %n.", 3.0, "Total: $3.00."},
        {"%%%n%%", 3.0, "%$3.00%"},
        {"%n", HUGE_VAL, "$inf"},
        {"%n", -HUGE_VAL, "-$inf"},
        // Errors
        {"%", 1.0, "ERR15"},
        {"%=", 1.0, "ERR15"},
        {"%#", 1.0, "ERR15"},
        {"%12.", 1.0, "ERR15"},
        {"%d", 1.0, "ERR20"},
        {"%#5.2x", 1.0, "ERR20"},
        {"%N", 1.0, "ERR20"},
        // Absurd widths and precisions fail at once instead of filling.
        {"%=x#2147483647n", 1.0, "ERR14"},
        {"%#99999999999n", 1.0, "ERR14"},
        {"%2147483647n", 1.0, "ERR14"},
        {"%.2147483647n", 1.0, "ERR14"},
    };
    // Each case uses a fresh locale, so placement changes made in one case cannot reach another.
    for (const Case &k : cases) {
        Conventions c;
        EXPECT_EQ(fmon(c.get(), k.format, k.value), k.expected) << k.format << " " << k.value;
    }
}

// "(" and "+" change the placement for the rest of the call.
TEST(MoneyFormat, PlacementChangesLastForTheCall) {
    Conventions c;
    // The "(" of the first directive still holds for the second.
    EXPECT_EQ(fmon(c.get(), "%(n %n", -1.0, -1.0), "($1.00) ($1.00)");
    EXPECT_EQ(fmon(c.get(), "%n %n", -1.0, -1.0), "-$1.00 -$1.00");  // a new call starts afresh
    // When "(" and "+" appear in the same directive, the later of the two decides.
    EXPECT_EQ(fmon(c.get(), "%(+n", -1.0), "-$1.00");
    EXPECT_EQ(fmon(c.get(), "%+(n", -1.0), "($1.00)");
    // A later "+" replaces the "(" of an earlier directive.
    EXPECT_EQ(fmon(c.get(), "%(n %+n", -1.0, -1.0), "($1.00) -$1.00");
    // "+" lifts a sign position of 0 to 1 for positive amounts too.
    c.placement(1, 0, 0);
    c.mon().positive_sign = c.text("+");
    EXPECT_EQ(fmon(c.get(), "%n %+n %n", 1.0, 1.0, 1.0), "($1.00) +$1.00 $1.00");
}

TEST(MoneyFormat, LocaleValues) {
    {
        Conventions c;  // unset fraction digits give 2
        c.mon().values[kFracDigits] = -1;
        // Three international fraction digits give "USD 1.000".
        c.mon().values[kIntFracDigits] = 3;
        EXPECT_EQ(fmon(c.get(), "%n|%i", 1234.5, 1.0), "$1,234.50|USD 1.000");
    }
    {
        Conventions c;  // an empty negative sign writes "-"; an empty point the number's
        c.mon().negative_sign = c.text("");
        c.mon().mon_decimal_point = c.text("");
        c.num().decimal_point = c.text(",");
        EXPECT_EQ(fmon(c.get(), "%n", -2.5), "-$2,50");
    }
    {
        Conventions c;  // a blank fill leaves out a blank before the value
        c.placement(1, 1, 1);
        // The blank from sep 1 stays between the symbol and the value with the default fill, but
        // not with 'x' as fill.
        EXPECT_EQ(fmon(c.get(), "%#3n|%=x#3n", 5.0, 5.0), " $  5.00| $ xx5.00");
    }
    // The built-in default locale has no money conventions at all.
    char buf[32];
    // No symbol, no grouping and default digits: "-1234.50|2.00" is 13 characters.
    ASSERT_EQ(gl_mbsfmon(nullptr, buf, 32, "%n|%i", -1234.5, 2.0), 13);
    EXPECT_STREQ(buf, "-1234.50|2.00");
}

TEST(MoneyFormat, EveryOutputSize) {
    Conventions c;
    const std::string want = "($1,234.50)";
    for (int size = 0; size <= static_cast<int>(want.size()) + 2; ++size) {
        std::vector<char> buf(static_cast<std::size_t>(size) + 8, '\x55');
        const int r = gl_mbsfmon(c.get(), buf.data(), size, "%(n", -1234.5);
        for (std::size_t i = static_cast<std::size_t>(size); i < buf.size(); ++i) {
            ASSERT_EQ(buf[i], '\x55') << size;
        }
        // Success needs room for the 11 characters plus the terminator.
        if (size > static_cast<int>(want.size())) {
            EXPECT_EQ(r, static_cast<int>(want.size()));
            EXPECT_EQ(buf.data(), want);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_NOROOM);
        }
    }
    gl_wchar_t out[16];
    const auto fmt = widen("%n");
    // "$12.50" is six wide characters; size 6 leaves no room for the terminator.
    ASSERT_EQ(gl_wcsfmon(c.get(), out, 16, fmt.data(), 12.5), 6);
    EXPECT_EQ(std::vector<gl_wchar_t>(out, out + 7), widen("$12.50"));
    EXPECT_EQ(gl_wcsfmon(c.get(), out, 6, fmt.data(), 12.5), -1);
}

// ---- Readers ---------------------------------------------------------------------------

TEST(NumberRead, Directives) {
    Conventions c;
    gl_locale_t *loc = c.get();
    int i = 0;
    double d = 0;
    unsigned u = 0;
    short h = 0;
    long l = 0;
    char s[8] = {};
    gl_wchar_t ch = 0;
    // Literals must match. "%'d" reads the grouped 1,234, and "%7s" stops after seven characters.
    // %c takes the next character, 'h', with no blank skipped.
    EXPECT_EQ(gl_mbspnum(loc, "x 1,234 and 5.5e1 ff -7 abcdefghij Q", "x %'d and %f %x %hd %7s %c",
                         &i, &d, &u, &h, s, &ch),
              6);
    EXPECT_EQ(i, 1234);
    EXPECT_EQ(d, 55.0);
    EXPECT_EQ(u, 255u);
    EXPECT_EQ(h, -7);
    EXPECT_STREQ(s, "abcdefg");
    EXPECT_EQ(ch, 'h');
    // Leading blanks are skipped, %x takes the 0x prefix and %b reads binary.
    EXPECT_EQ(gl_mbspnum(loc, "  -9223372036854775808 0x1F 101", "%ld %x %b", &l, &u, &i), 3);
    EXPECT_EQ(l, LONG_MIN);
    EXPECT_EQ(u, 31u);
    EXPECT_EQ(i, 5);
    // Numbered directives store into their own arguments: 12 goes to h.
    EXPECT_EQ(gl_mbspnum(loc, "12 34", "%2$hd %1$d", &i, &h), 2);
    EXPECT_EQ(i, 34);
    EXPECT_EQ(h, 12);
    // A width of 3 stops the first field at "123", and the next field takes "45".
    EXPECT_EQ(gl_mbspnum(loc, "12345", "%3d%u", &i, &u), 2);  // a width limits a field
    EXPECT_EQ(i, 123);
    EXPECT_EQ(u, 45u);
    // The star takes the width, 1, from the arguments, so the field reads "1" and stops.
    EXPECT_EQ(gl_mbspnum(loc, "1,5", "%*d", 1, &i), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(gl_mbspnum(loc, "100%", "%d%%", &i), 1);

    struct Bad {
        const char *text;
        const char *format;
        int code;
    };
    const Bad bad[] = {
        {"abc", "%d", GL_FMT_E_CONV},    {"1 x", "%d y", GL_FMT_E_CONV},
        {"", "%f", GL_FMT_E_CONV},       {"5", "%", GL_FMT_E_INCOMPLETE},
        {"5", "%k", GL_FMT_E_CONV},      {"2147483648", "%d", GL_FMT_E_RANGE},
        {"-1", "%u", GL_FMT_E_RANGE},    {"70000", "%hd", GL_FMT_E_RANGE},
        {"1e999", "%f", GL_FMT_E_RANGE}, {"abc", "%s", GL_FMT_E_BADARG},
        {"\xff", "%d", GL_FMT_E_CONV},   {"5", "\xe9%d", GL_FMT_E_CONV},
    };
    for (const Bad &b : bad) {
        int a = 0;
        // a is passed twice so that formats with two directives have two targets.
        EXPECT_EQ(gl_mbspnum(loc, b.text, b.format, &a, &a), -1) << b.text << " " << b.format;
        EXPECT_EQ(gl_errno(loc), b.code) << b.text << " " << b.format;
    }
    // A null target is BADARG.
    EXPECT_EQ(gl_mbspnum(loc, "5", "%d", static_cast<int *>(nullptr)), -1);
    EXPECT_EQ(gl_errno(loc), GL_FMT_E_BADARG);

    // Wide form.
    const auto text = widen("7 2.5");
    const auto fmt = widen("%d %f");
    EXPECT_EQ(gl_wcspnum(loc, text.data(), fmt.data(), &i, &d), 2);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
}

// What the formatter writes the reader reads back, in every shipped kind of
// code set.
TEST(NumberRead, RoundTripsInGeneratedLocales) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    const double values[] = {0.0, 1.25, -1234567.5, 1e-7, 98765.4321};
    for (const char *spec : {"en_US.819", "de_DE.utf8", "fr_FR.819", "ja_JP.sjis", "ru_RU.koi-8"}) {
        Loaded loc(spec);
        ASSERT_TRUE(loc.ok());
        for (double v : values) {
            char buf[128];
            // The grouped text must read back through "%'g" to the same value.
            ASSERT_GT(gl_mbsfnum(loc.get(), buf, 128, "%'.10g", v), 0);
            double back = 0;
            ASSERT_EQ(gl_mbspnum(loc.get(), buf, "%'g", &back), 1) << spec << " " << buf;
            EXPECT_DOUBLE_EQ(back, v) << spec << " " << buf;
            ASSERT_GT(gl_mbsfmon(loc.get(), buf, 128, "%n", v), 0);
            ASSERT_EQ(gl_mbspmon(loc.get(), buf, "%n", &back), 1) << spec << " " << buf;
            // Money rounds to the locale's fraction digits, so a tolerance of 0.5 covers the
            // locales with none.
            EXPECT_NEAR(back, v, 0.5) << spec << " " << buf;
            ASSERT_GT(gl_mbsfmon(loc.get(), buf, 128, "%i", v), 0);
            ASSERT_EQ(gl_mbspmon(loc.get(), buf, "%i", &back), 1) << spec << " " << buf;
            EXPECT_NEAR(back, v, 0.5) << spec << " " << buf;
            char *end = nullptr;
            ASSERT_GT(gl_mbsfnum(loc.get(), buf, 128, "%.17g", v), 0);
            // %.17g must read back exactly and be consumed to the terminator.
            EXPECT_EQ(gl_mbstod(loc.get(), buf, &end), v) << spec << " " << buf;
            EXPECT_EQ(*end, '\0') << buf;
        }
    }
}

TEST(MoneyRead, Amounts) {
    Conventions c;
    gl_locale_t *loc = c.get();
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"$1,234.50", 1234.5}, {"-$1,234.50", -1234.5}, {"($3.00)", -3.0},
        {"1234.5", 1234.5},    {"  $ 7", 7.0},          {"USD 12.25", 12.25},
        {"USD12", 12.0},       {"-0.25", -0.25},        {"  $***5.00", 5.0},
    };
    for (const Case &k : cases) {
        double v = 0;
        // "%=*n" lets '*' be read as fill, as in "  $***5.00". Both the symbol and the
        // international one ("USD12", with no blank) are accepted.
        EXPECT_EQ(gl_mbspmon(loc, k.text, "%=*n", &v), 1) << k.text;
        EXPECT_EQ(v, k.value) << k.text;
    }
    double a = 0;
    double b = 0;
    EXPECT_EQ(gl_mbspmon(loc, "from $1.00 to $2.50", "from %n to %n", &a, &b), 2);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.5);
    struct Bad {
        const char *text;
        const char *format;
        int code;
    };
    const Bad bad[] = {{"$", "%n", GL_FMT_E_CONV},
                       {"abc", "%n", GL_FMT_E_CONV},
                       {"1", "%d", GL_FMT_E_MONCONV},
                       {"1", "%#", GL_FMT_E_INCOMPLETE},
                       {"1 x", "%n y", GL_FMT_E_CONV}};
    for (const Bad &k : bad) {
        EXPECT_EQ(gl_mbspmon(loc, k.text, k.format, &a), -1) << k.text;
        EXPECT_EQ(gl_errno(loc), k.code) << k.text;
    }
    // The locale's own layout: trailing sign and symbol.
    c.placement(0, 1, 2);
    // With symbol after, a blank and sign after, "1,234.50 $-" reads as negative.
    EXPECT_EQ(gl_mbspmon(loc, "1,234.50 $-", "%n", &a), 1);
    EXPECT_EQ(a, -1234.5);
    const auto text = widen("12.75 $");
    const auto fmt = widen("%n");
    EXPECT_EQ(gl_wcspmon(loc, text.data(), fmt.data(), &a), 1);
    EXPECT_EQ(a, 12.75);
}

TEST(StringToNumber, Integers) {
    Conventions c;
    gl_locale_t *loc = c.get();
    struct Case {
        const char *text;
        int base;
        int grouping;
        std::int64_t value;  // as int32 for the signed form
        long consumed;
        int code;
    };
    // Range and grouping failures return 0x7FFFFFFF, even for values below the minimum such as
    // "-2147483649". Grouped input must match the grouping to its end, or it fails with GROUPING
    // and 0 bytes consumed. "1234" fails because it has no separator.
    const Case cases[] = {
        {"1234", 10, 0, 1234, 4, 0},
        {"  -42xyz", 10, 0, -42, 5, 0},
        {"+7", 10, 0, 7, 2, 0},
        {"0x1F", 0, 0, 31, 4, 0},
        {"0x1F", 16, 0, 31, 4, 0},
        {"017", 0, 0, 15, 3, 0},
        {"z", 36, 0, 35, 1, 0},
        {"abc", 10, 0, 0, 0, 0},
        {"-", 10, 0, 0, 0, 0},
        {"-2147483648", 10, 0, INT32_MIN, 11, 0},
        {"2147483647", 10, 0, INT32_MAX, 10, 0},
        {"2147483648", 10, 0, 0x7FFFFFFF, 10, GL_FMT_E_RANGE},
        {"-2147483649", 10, 0, 0x7FFFFFFF, 11, GL_FMT_E_RANGE},
        {"99999999999999999999999", 10, 0, 0x7FFFFFFF, 23, GL_FMT_E_RANGE},
        {"", 10, 0, 0x7FFFFFFF, 0, GL_FMT_E_RANGE},
        {"12", 1, 0, 0, 0, GL_FMT_E_BADARG},
        {"12", 37, 0, 0, 0, GL_FMT_E_BADARG},
        // grouped: the whole rest is the number
        {"1,234,567", 10, 1, 1234567, 9, 0},
        {" -1,234", 10, 1, -1234, 7, 0},
        {"123", 10, 1, 123, 3, 0},
        {"1234", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_GROUPING},
        {"1,23,456", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_GROUPING},
        {"1,234x", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_GROUPING},
        {",234", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_GROUPING},
        {"1,234,", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_GROUPING},
        {"-", 10, 1, 0x7FFFFFFF, 0, GL_FMT_E_RANGE},
        {"2,147,483,648", 10, 1, 0x7FFFFFFF, 13, GL_FMT_E_RANGE},
        {"ff,fff", 16, 1, 0xfffff, 6, 0},
    };
    for (const Case &k : cases) {
        char *end = nullptr;
        // Reset each time, so a code left by an earlier case cannot pass for this one's.
        loc->error = 0;
        const std::int32_t v = gl_mbstol(loc, k.text, &end, k.base, k.grouping);
        EXPECT_EQ(v, static_cast<std::int32_t>(k.value)) << k.text;
        EXPECT_EQ(loc->error, k.code) << k.text;
        EXPECT_EQ(end - k.text, k.consumed) << k.text;
        // The wide form agrees.
        const auto w = widen(k.text);
        gl_wchar_t *wend = nullptr;
        loc->error = 0;
        EXPECT_EQ(gl_wcstol(loc, w.data(), &wend, k.base, k.grouping), v) << k.text;
        EXPECT_EQ(loc->error, k.code) << k.text;
        EXPECT_EQ(wend - w.data(), k.consumed) << k.text;
    }
    // A 256-character grouped text is refused.
    const std::string long_text(256, '1');
    loc->error = 0;
    EXPECT_EQ(gl_mbstol(loc, long_text.c_str(), nullptr, 10, 1), 0x7FFFFFFF);
    EXPECT_EQ(loc->error, GL_FMT_E_GROUPING);
    // Grouping sizes as the formatter uses them.
    Conventions::grouping(c.num().grouping, {3, 2});
    // {3, 2} repeats the 2 after the first group of 3.
    EXPECT_EQ(gl_mbstol(loc, "12,34,567", nullptr, 10, 1), 1234567);
    Conventions::grouping(c.num().grouping, {3, -1});
    EXPECT_EQ(gl_mbstol(loc, "1234,567", nullptr, 10, 1), 1234567);
    // Locale signs.
    c.num().negative_sign = c.text("neg");
    // The locale's negative sign and "-" are both read.
    EXPECT_EQ(gl_mbstol(loc, "neg5", nullptr, 10, 0), -5);
    EXPECT_EQ(gl_mbstol(loc, "-5", nullptr, 10, 0), -5);

    // Unsigned: the 32-bit range, negation as strtoul does.
    loc->error = 0;
    EXPECT_EQ(gl_mbstoul(loc, "4294967295", nullptr, 10, 0), 4294967295u);
    // "-1" wraps to 4294967295 with no error.
    EXPECT_EQ(gl_mbstoul(loc, "-1", nullptr, 10, 0), 4294967295u);
    EXPECT_EQ(loc->error, 0);
    // One past the 32-bit range gives 0x7FFFFFFF and RANGE.
    EXPECT_EQ(gl_mbstoul(loc, "4294967296", nullptr, 10, 0), 0x7FFFFFFFu);
    EXPECT_EQ(loc->error, GL_FMT_E_RANGE);
    Conventions::grouping(c.num().grouping, {3});
    const auto w = widen("4,294,967,295");
    EXPECT_EQ(gl_wcstoul(loc, w.data(), nullptr, 10, 1), 4294967295u);
}

TEST(StringToNumber, Doubles) {
    Conventions c;
    c.num().decimal_point = c.text(",");
    gl_locale_t *loc = c.get();
    struct Case {
        const char *text;
        double value;
        long consumed;
        int code;
    };
    // The point is ",". "1.5" stops before '.', and "2e" or "2e+" without exponent digits consume
    // only the "2".
    const Case cases[] = {
        {"3,25", 3.25, 4, 0},
        {" -1,5e3x", -1500.0, 7, 0},
        {"1.5", 1.0, 1, 0},
        {"2e", 2.0, 1, 0},
        {"2e+", 2.0, 1, 0},
        {",5", 0.5, 2, 0},
        {"0,000001234", 1.234e-6, 11, 0},
        {"123456789012345678901234567890", 1.2345678901234568e29, 30, 0},
        {"1e400", HUGE_VAL, 5, GL_FMT_E_RANGE},
        {"-1e400", -HUGE_VAL, 6, GL_FMT_E_RANGE},
        {"1e-400", 0.0, 6, GL_FMT_E_RANGE},
        {"INF", HUGE_VAL, 3, 0},
        {"-infinity", -HUGE_VAL, 9, 0},
        {"abc", 0.0, 0, 0},
        {"", 0.0, 0, GL_FMT_E_RANGE},
    };
    for (const Case &k : cases) {
        char *end = nullptr;
        loc->error = 0;
        EXPECT_EQ(gl_mbstod(loc, k.text, &end), k.value) << k.text;
        EXPECT_EQ(end - k.text, k.consumed) << k.text;
        EXPECT_EQ(loc->error, k.code) << k.text;
    }
    EXPECT_TRUE(std::isnan(gl_mbstod(loc, "nan", nullptr)));
    // A mantissa far longer than a double carries.
    const std::string digits = "1" + std::string(1000, '0') + "e-1000";
    // 1 followed by 1000 zeros, times 10 to the -1000, is exactly 1.
    EXPECT_EQ(gl_mbstod(loc, digits.c_str(), nullptr), 1.0);
    const std::string fraction = "0," + std::string(1000, '0') + "1e1001";
    // 1000 zeros after the point, then 1, is 10 to the -1001; e1001 brings it back to 1.
    EXPECT_EQ(gl_mbstod(loc, fraction.c_str(), nullptr), 1.0);
    const auto w = widen("-2,5");
    gl_wchar_t *wend = nullptr;
    EXPECT_EQ(gl_wcstod(loc, w.data(), &wend), -2.5);
    EXPECT_EQ(wend - w.data(), 4);
}

// ---- Information, conventions, versions, number to string ---------------------------------

TEST(LocaleInfo, Items) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    Loaded en("en_US.819");
    ASSERT_TRUE(en.ok());
    gl_locale_t *loc = en.get();
    struct Case {
        int item;
        const char *expected;
    };
    // Month items past the twelfth, up to GL_NL_MON_1 + 19, exist but answer "".
    const Case cases[] = {
        {GL_NL_ABDAY_1, "Sun"},    {GL_NL_ABDAY_1 + 6, "Sat"},
        {GL_NL_DAY_1, "Sunday"},   {GL_NL_DAY_1 + 6, "Saturday"},
        {GL_NL_MON_1, "January"},  {GL_NL_MON_1 + 11, "December"},
        {GL_NL_MON_1 + 12, ""},    {GL_NL_MON_1 + 19, ""},
        {GL_NL_ABMON_1, "Jan"},    {GL_NL_ABMON_1 + 11, "Dec"},
        {GL_NL_ABMON_1 + 19, ""},  {GL_NL_RADIXCHAR, "."},
        {GL_NL_THOUSEP, ","},      {GL_NL_CRNCYSTR, "$"},
        {GL_NL_CODESET, "8859-1"}, {GL_NL_CALENDAR, "gregorian"},
        {GL_NL_ERA, ""},           {GL_NL_ALT_DIGITS, ""},
    };
    for (const Case &k : cases) {
        const char *mb = gl_nl_langinfo(loc, k.item);
        ASSERT_NE(mb, nullptr) << k.item;
        EXPECT_STREQ(mb, k.expected) << k.item;
        // The wide answer must match the multibyte one; a null wide answer would fail.
        EXPECT_EQ(wide_text(gl_wc_nl_langinfo(loc, k.item)), widen(k.expected)) << k.item;
    }
    // The rest name the object's own strings.
    const TimeData &t = *loc->time;
    const MessagesData &m = *loc->messages;
    const struct {
        int item;
        const LcString &text;
    } own[] = {{GL_NL_D_T_FMT, t.formats[kDateTimeFormat]},
               {GL_NL_D_FMT, t.formats[kDateFormat]},
               {GL_NL_T_FMT, t.formats[kTimeFormat]},
               {GL_NL_T_FMT_AMPM, t.formats[kTime12Format]},
               {GL_NL_AM_STR, t.formats[kAmString]},
               {GL_NL_PM_STR, t.formats[kPmString]},
               {GL_NL_ERA_D_FMT, t.era_formats[0]},
               {GL_NL_ERA_T_FMT, t.era_formats[1]},
               {GL_NL_ERA_D_T_FMT, t.era_formats[2]},
               {GL_NL_YESEXPR, m.strings[kYesExpr]},
               {GL_NL_NOEXPR, m.strings[kNoExpr]},
               {GL_NL_YESSTR, m.strings[kYesStr]},
               {GL_NL_NOSTR, m.strings[kNoStr]}};
    for (const auto &k : own) {
        // Compared by pointer: the answer is the object's own string.
        EXPECT_EQ(gl_nl_langinfo(loc, k.item), k.text.mb) << k.item;
        EXPECT_EQ(gl_wc_nl_langinfo(loc, k.item), k.text.wc) << k.item;
    }
    EXPECT_STREQ(gl_nl_langinfo(loc, GL_NL_D_FMT), "%m/%d/%Y");
    // Out-of-range items return null and BADARG from both forms.
    for (int bad : {-1, GL_NL_ITEMS, INT_MAX}) {
        loc->error = 0;
        EXPECT_EQ(gl_nl_langinfo(loc, bad), nullptr);
        EXPECT_EQ(loc->error, GL_FMT_E_BADARG);
        EXPECT_EQ(gl_wc_nl_langinfo(loc, bad), nullptr);
    }
    // Japanese eras and alternative digits.
    Loaded ja("ja_JP.utf8");
    ASSERT_TRUE(ja.ok());
    ASSERT_GT(ja.get()->time->era_count, 0);
    EXPECT_EQ(gl_nl_langinfo(ja.get(), GL_NL_ERA), ja.get()->time->eras[0].mb);
    EXPECT_STRNE(gl_nl_langinfo(ja.get(), GL_NL_ALT_DIGITS), "");
    // A null locale pointer reads the built-in default.
    EXPECT_STREQ(gl_nl_langinfo(nullptr, GL_NL_DAY_1 + 1), "Monday");
    EXPECT_STREQ(gl_nl_langinfo(nullptr, GL_NL_CODESET), "8859-1");
}

TEST(LocaleInfo, ConventionsVersionsAndLengths) {
    EXPECT_STREQ(gl_version(), "zedodi-3.13.VI3");
    EXPECT_STREQ(gl_cm_version(), "3");
    EXPECT_STREQ(gl_lc_version(), "11");
    EXPECT_STREQ(gl_cv_version(), "9");
    // A null locale answers with the default's own conventions object.
    EXPECT_EQ(gl_localeconv(nullptr), &gl_get_default_locale()->conventions);
    EXPECT_STREQ(gl_localeconv(nullptr)->decimal_point, ".");
    EXPECT_EQ(gl_mb_loc_max(nullptr), 1);
    EXPECT_EQ(gl_mb_loc_min(nullptr), 1);

    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    struct Case {
        const char *spec;
        int max;
        const char *point;
        const char *symbol;
        int frac_digits;
    };
    const Case cases[] = {{"en_US.819", 1, ".", "$", 2},
                          {"de_DE.utf8", 4, ",", "\xe2\x82\xac", 2},
                          {"ja_JP.sjis", 2, ".", "\x81\x8f", 0}};
    for (const Case &k : cases) {
        Loaded loc(k.spec);
        ASSERT_TRUE(loc.ok());
        EXPECT_EQ(gl_mb_loc_max(loc.get()), k.max) << k.spec;
        EXPECT_EQ(gl_mb_loc_min(loc.get()), 1) << k.spec;
        const gl_lconv_t *lc = gl_localeconv(loc.get());
        // The result points into the loaded object.
        EXPECT_EQ(lc, &loc.get()->conventions);
        EXPECT_STREQ(lc->decimal_point, k.point) << k.spec;
        EXPECT_STREQ(lc->currency_symbol, k.symbol) << k.spec;
        EXPECT_EQ(lc->frac_digits, k.frac_digits) << k.spec;
    }
}

TEST(LocaleInfo, NumberToString) {
    Conventions c;
    char buf[16];
    gl_wchar_t wbuf[16];
    struct Case {
        std::int32_t value;
        const char *expected;
    };
    for (const Case &k : {Case{0, "0"}, Case{-1, "-1"}, Case{INT32_MAX, "2147483647"},
                          Case{INT32_MIN, "-2147483648"}}) {
        EXPECT_EQ(gl_ltombs(c.get(), k.value, buf), buf);
        EXPECT_STREQ(buf, k.expected);
        EXPECT_EQ(gl_ltowcs(c.get(), k.value, wbuf), wbuf);
        // The comparison includes the terminator.
        EXPECT_EQ(std::vector<gl_wchar_t>(wbuf, wbuf + std::strlen(k.expected) + 1),
                  widen(k.expected));
    }
    EXPECT_STREQ(gl_ultombs(c.get(), UINT32_MAX, buf), "4294967295");
    EXPECT_EQ(gl_ultowcs(c.get(), 7, wbuf), wbuf);
    EXPECT_EQ(wbuf[0], '7');
    c.num().negative_sign = c.text("neg");
    EXPECT_STREQ(gl_ltombs(c.get(), -12, buf), "neg12");
    // A null buffer returns null and BADARG.
    EXPECT_EQ(gl_ltombs(c.get(), 1, nullptr), nullptr);
    EXPECT_EQ(gl_errno(c.get()), GL_FMT_E_BADARG);
}

// ---- Internal entries other parts use -----------------------------------------------------------

TEST(NumberFormatInternal, ArgumentArraysAndTheIntegerWriter) {
    Conventions c;
    gl_locale &loc = *c.get();
    char out[64];
    const nf::Arg args[] = {nf::Arg::of(std::int64_t{-1234}), nf::Arg::of(2.5), nf::Arg::of("str"),
                            nf::Arg::of_unsigned(255)};
    // Arguments are taken in order, then "%2$g" reads the 2.5 again: 21 characters.
    ASSERT_EQ(nf::format_number(loc, out, 64, "%'d %.1f %s %x %2$g", args, 4), 21);
    EXPECT_STREQ(out, "-1,234 2.5 str ff 2.5");
    const nf::Arg as_double[] = {nf::Arg::of(std::int64_t{3})};
    // An integer argument is accepted for %.2f.
    ASSERT_EQ(nf::format_number(loc, out, 64, "%.2f", as_double, 1), 4);
    EXPECT_STREQ(out, "3.00");
    // Two directives against one argument: BADARG.
    EXPECT_EQ(nf::format_number(loc, out, 64, "%d %d", args, 1), -1);  // too few
    EXPECT_EQ(loc.error, GL_FMT_E_BADARG);
    EXPECT_EQ(nf::format_number(loc, out, 64, "%d", args + 1, 1), -1);  // a double for %d
    EXPECT_EQ(nf::format_number(loc, out, 64, "%s", args, 1), -1);      // an integer for %s
    const gl_wchar_t wide[] = {'x', 0};
    const nf::Arg wide_arg[] = {nf::Arg::of(wide)};
    EXPECT_EQ(nf::format_number(loc, out, 64, "%s", wide_arg, 1), -1);  // the other form
    const double amounts[] = {-5.0, 1.0};
    // Amounts are taken in order from the array; three directives for two amounts fail.
    ASSERT_EQ(nf::format_money(loc, out, 64, "%n|%n", amounts, 2), 12);
    EXPECT_STREQ(out, "-$5.00|$1.00");
    EXPECT_EQ(nf::format_money(loc, out, 64, "%n %n %n", amounts, 2), -1);

    // The time formatter's pieces: "%2.1H"-style modifiers and the integer
    // writer without a terminator.
    const gl_wchar_t mods[] = {'-', '0', '2', '.', '1', 'H', 0};
    nf::Modifiers m;
    // Five modifier characters are consumed; the result stops before 'H'.
    EXPECT_EQ(nf::scan_modifiers(mods, m), 5);
    EXPECT_EQ(m.flags, unsigned{nf::kFlagLeft});  // "0" after "-" is ignored
    EXPECT_EQ(m.width, 2);
    EXPECT_EQ(m.precision, 1);
    gl_wchar_t w[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    nf::Modifiers pad{0, 2, 1};
    // The arguments here are value, negative flag, base, upper-case flag and modifiers. Width 2
    // gives " 5" with no terminator, so w[2] keeps its 9.
    ASSERT_EQ(nf::format_integer(loc, w, 8, 5, false, 10, false, pad), 2);
    EXPECT_EQ(w[0], ' ');
    EXPECT_EQ(w[1], '5');
    EXPECT_EQ(w[2], 9u);
    nf::Modifiers zeros{nf::kFlagZero, 4, -1};
    // Zero flag, width 4, negative: "-007" fills the 4 bytes exactly; a size of 3 is NOROOM.
    ASSERT_EQ(nf::format_integer(loc, out, 4, 7, true, 10, false, zeros), 4);
    EXPECT_EQ(std::string(out, 4), "-007");
    EXPECT_EQ(nf::format_integer(loc, out, 3, 7, true, 10, false, zeros), -1);
    EXPECT_EQ(loc.error, GL_FMT_E_NOROOM);
    EXPECT_EQ(nf::format_integer(loc, out, 8, 7, false, 37, false, zeros), -1);
    EXPECT_EQ(loc.error, GL_FMT_E_BADARG);
    // Base 36 with upper case writes 35 as 'Z'.
    ASSERT_EQ(nf::format_integer(loc, out, 8, 35, false, 36, true, nf::Modifiers{}), 1);
    EXPECT_EQ(out[0], 'Z');
}

// ---- Agreement with the C library under the platform's locales --------------------------

struct Shipped {
    const char *spec;      // ours
    const char *platform;  // localedef's name
};
// Each library locale paired with the platform name it is compiled under.
const Shipped kAgreement[] = {
    {"en_US.819", "en_US.ISO-8859-1"}, {"en_US.utf8", "en_US.UTF-8"},
    {"de_DE.819", "de_DE.ISO-8859-1"}, {"fr_FR.819", "fr_FR.ISO-8859-1"},
    {"es_ES.utf8", "es_ES.UTF-8"},     {"ja_JP.sjis", "ja_JP.WINDOWS-31J"},
    {"zh_TW.big5", "zh_TW.BIG5"},      {"ko_KR.ksc", "ko_KR.EUC-KR"},
    {"ru_RU.koi-8", "ru_RU.KOI8-R"},   {"th_TH.thai620", "th_TH.TIS-620"},
    {"he_IL.916", "he_IL.ISO-8859-8"}, {"ar_SA.1256", "ar_SA.CP1256"},
};

// The platform locale compiled from the same source and charmap into the
// build tree (once; later runs reuse it), or empty when localedef cannot.
std::string platform_locale_dir(const std::string &name) {
    namespace fs = std::filesystem;
    // Compiled locales live under the build tree and are reused while their LC_MONETARY file
    // exists.
    const fs::path dir = fs::path(tarnwick::test::built_data_dir()) / "tests" / "numfmt-locales";
    if (fs::exists(dir / name / "LC_MONETARY")) return dir.string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The pid in the name keeps concurrent runs from building into the same directory before the
    // rename.
    const fs::path tmp = dir / (name + ".tmp" + std::to_string(::getpid()));
    const std::string lang = name.substr(0, name.find('.'));
    const std::string charmap = name.substr(name.find('.') + 1);
    // The -c option makes localedef write its output even when there are warnings.
    const std::string cmd =
        "localedef -c -i " + lang + " -f " + charmap + " '" + tmp.string() + "' >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    if (!fs::exists(tmp / "LC_MONETARY")) {
        fs::remove_all(tmp, ec);
        // This compile failed, but a concurrent one may have finished.
        return fs::exists(dir / name / "LC_MONETARY") ? dir.string() : std::string();
    }
    fs::rename(tmp, dir / name, ec);  // another process may have won: either copy serves
    // Removes the temporary tree when the rename did not move it.
    fs::remove_all(tmp, ec);
    return dir.string();
}

TEST(PlatformAgreement, GroupedNumbersAndMoney) {
    tarnwick::test::BuiltInstall install;
    TARNWICK_REQUIRE_BUILT_DATA();
    const double values[] = {0.0, 0.5, 1234.5, -1234.5, 1234567.891, -0.004, 99.995, 1e9, -7.0};
    int compared = 0;
    for (const Shipped &s : kAgreement) {
        SCOPED_TRACE(s.spec);
        const std::string dir = platform_locale_dir(s.platform);
        if (dir.empty()) continue;  // the machine cannot compile this one
        // The C library looks up the locale names there.
        setenv("LOCPATH", dir.c_str(), 1);
        locale_t pl = newlocale(LC_ALL_MASK, s.platform, nullptr);
        if (pl == nullptr) continue;
        Loaded ours(s.spec);
        ASSERT_TRUE(ours.ok());
        // Makes snprintf and localeconv on this thread use the platform locale.
        const locale_t previous = uselocale(pl);
        const lconv *lc = localeconv();
        const gl_lconv_t *our = gl_localeconv(ours.get());
        // Compare only what both define alike.
        const bool same_numbers = std::strcmp(lc->thousands_sep, our->thousands_sep) == 0 &&
                                  std::strcmp(lc->decimal_point, our->decimal_point) == 0;
        const bool same_money = std::strcmp(lc->currency_symbol, our->currency_symbol) == 0 &&
                                std::strcmp(lc->mon_thousands_sep, our->mon_thousands_sep) == 0 &&
                                std::strcmp(lc->mon_decimal_point, our->mon_decimal_point) == 0 &&
                                std::strcmp(lc->negative_sign, our->negative_sign) == 0 &&
                                std::strcmp(lc->positive_sign, our->positive_sign) == 0;
        for (double v : values) {
            char ours_buf[256];
            char want[256];
            if (same_numbers) {
                const char *grouped = "%'.2f";  // the flag is POSIX, not ISO C
                std::snprintf(want, sizeof want, grouped, v);
                ASSERT_GT(gl_mbsfnum(ours.get(), ours_buf, sizeof ours_buf, "%'.2f", v), 0);
                EXPECT_STREQ(ours_buf, want) << v;
                ++compared;
            }
            if (!same_money) continue;
            for (const char *f : {"%n", "%!n", "%^n", "%+n", "%(n"}) {
                // "(" changes only the negative layout here; the C library
                // changes both.
                if (f[1] == '(' && v >= 0) continue;
                // strfmon_l is given the locale directly.
                ASSERT_GE(strfmon_l(want, sizeof want, pl, f, v), 0);
                ASSERT_GT(gl_mbsfmon(ours.get(), ours_buf, sizeof ours_buf, f, v), 0);
                EXPECT_STREQ(ours_buf, want) << f << " " << v;
                ++compared;
            }
        }
        // Restores the previous thread locale before pl is freed.
        uselocale(previous);
        freelocale(pl);
    }
    // Skipped rather than passed when no locale could be compared.
    if (compared == 0) GTEST_SKIP() << "no platform locale could be compiled";
}

}  // namespace
