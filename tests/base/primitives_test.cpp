// Byte, string and packed-form primitives, the static class tables and their
// loaders. Each test case runs in its own process, so a test that reloads the
// class tables leaves nothing behind for the next one.
#include "tarnwick/primitives.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/tcb.h"
#include "support/fixture.h"
#include "tarnwick/errors.h"
#include "tarnwick/tcb.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;

// The bytes of a field, for comparing stored images.
Bytes bytes_of(const char *p, std::size_t n) {
    // Copies n bytes as unsigned, so stored images compare with plain byte lists.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return Bytes(u, u + n);
}

// Fill byte put around outputs, so a write beyond the expected width shows as a changed guard; it
// appears as 0x5A in the byte lists below.
constexpr char kGuard = '\x5A';

// ---- Strings ----------------------------------------------------------------

struct CompareCase {
    const char *a;
    const char *b;
    int expected;
};

// The results are exactly -1, 0 and 1, not byte differences; bytes compare unsigned, so "\x80"
// sorts above "\x7F", and a prefix sorts first.
TEST(PrimitivesStrings, StcmprIsUnsignedThreeWay) {
    const CompareCase cases[] = {
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"\x80", "\x7F", 1},
        {"a\xE9", "az", 1},
        {"ABC", "abc", -1},
        {"abcdefghij", "abcdefghik", -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stcmpr(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

// Only bytes that _qx2lowmap changes are folded: '[' (0x5B) is left as it is and sorts below 'a',
// and 0xC9 and 0xE9 stay distinct.
TEST(PrimitivesStrings, StcmpriFoldsThroughTheLibraryTable) {
    const CompareCase cases[] = {
        {"ABC", "abc", 0},    {"abc", "ABD", -1}, {"Zeta", "alpha", 1},
        {"AB", "abc", -1},    {"[", "a", -1},  // '[' is above 'A' but below 'a'
        {"\xC9", "\xE9", -1},                  // no folding of high bytes in the static map
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stcmpri(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
    // The map is the library's own: changing it changes the comparison.
    _qx2lowmap[static_cast<unsigned char>('x')] = 'y';
    EXPECT_EQ(stcmpri("x1", "Y1"), 0);
}

// The results are 0 or -1 only: a mismatch either way gives -1.
TEST(PrimitivesStrings, CmprstrComparesWords) {
    struct Case {
        const char *a;
        const char *b;
        int n;
        int expected;
    };
    // " x" against "" is 0 because the leading blank ends the first word at once; n of 0 compares
    // nothing; two null pointers are equal and one null pointer is a mismatch.
    const Case cases[] = {
        {"abc def", "abc", 10, 0},  // a blank ends a word like a NUL
        {"abc", "abc ", 10, 0},    {"abcd", "abc", 10, -1}, {"abc", "abcd", 10, -1},
        {"abcd", "abce", 3, 0},  // all n bytes matched
        {"abcd", "abce", 4, -1},   {"abx", "aby", 10, -1},  {"", "", 5, 0},
        {" x", "", 5, 0},          {"abc", "abd", 0, 0},    {nullptr, nullptr, 5, 0},
        {nullptr, "abc", 5, -1},   {"abc", nullptr, 5, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cmprstr(c.a, c.b, c.n), c.expected)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " n=" << c.n;
    }
}

// c is compared with each byte taken as signed: -23 finds 0xE9 but 233 does not, and a value above
// the byte range such as '!' + 256 finds nothing.
TEST(PrimitivesStrings, StchrTakesBytesAsSigned) {
    const char text[] = "caf\xE9!";
    EXPECT_EQ(stchr(text, 'a'), text + 1);
    EXPECT_EQ(stchr(text, -23), text + 3);  // 0xE9 as a signed byte
    EXPECT_EQ(stchr(text, 233), nullptr);
    EXPECT_EQ(stchr(text, 0), nullptr);  // the terminator is never found
    EXPECT_EQ(stchr(text, 'z'), nullptr);
    EXPECT_EQ(stchr(text, '!' + 256), nullptr);
}

// Reads decimal digits from the first byte only: a sign or a leading blank gives 0, and the value
// wraps modulo 2^32, so "4294967297x" gives 1.
TEST(PrimitivesStrings, IsatolReadsLeadingDigits) {
    const struct {
        const char *text;
        uint32_t expected;
    } cases[] = {
        {"123abc", 123},
        {"-5", 0},
        {"", 0},
        {" 7", 0},
        {"+7", 0},
        {"007", 7},
        {"4294967295", 4294967295u},
        {"4294967296", 0},  // wraps modulo 2^32
        {"4294967297x", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(isatol(c.text), c.expected) << c.text;
}

// stcopy and stcat take the source first and the destination second and return the destination.
TEST(PrimitivesStrings, CopyConcatenateAndMeasure) {
    char buf[16];
    EXPECT_EQ(stcopy("abc", buf), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(stcat("de", buf), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(stleng(buf), 5);
    EXPECT_EQ(stleng(""), 0);

    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // stnleng counts at most n bytes and gives 0 for n of 0 or below.
    EXPECT_EQ(stnleng(unterminated, 4), 4);  // never reads past n
    EXPECT_EQ(stnleng("ab", 10), 2);
    EXPECT_EQ(stnleng("ab", 1), 1);
    EXPECT_EQ(stnleng("ab", 0), 0);
    EXPECT_EQ(stnleng("ab", -3), 0);
}

// ---- Bytes ------------------------------------------------------------------

TEST(PrimitivesBytes, BycmprIsUnsignedThreeWay) {
    // Three-way over exactly n bytes, unsigned, NUL included; n of 0 or below gives 0.
    EXPECT_EQ(bycmpr("abc", "abd", 3), -1);
    EXPECT_EQ(bycmpr("abd", "abc", 3), 1);
    EXPECT_EQ(bycmpr("abc", "abd", 2), 0);
    EXPECT_EQ(bycmpr("\x80", "\x01", 1), 1);
    EXPECT_EQ(bycmpr("a\0b", "a\0c", 3), -1);  // NUL is an ordinary byte
    EXPECT_EQ(bycmpr("x", "y", 0), 0);
    EXPECT_EQ(bycmpr("x", "y", -1), 0);
}

// The shorter field counts as padded with 0x20: "ab" against "ab\t" compares 0x20 with 0x09 and
// gives 1, while "ab \x80" compares 0x20 with 0x80 and gives -1.
TEST(PrimitivesBytes, CharcmpPadsTheShorterFieldWithBlanks) {
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    const Case cases[] = {
        {"ab", "ab   ", 0},    {"ab", "ab\t", 1},  // a tab sorts below the padding blank
        {"ab", "abc", -1},     {"ab", "ab  c", -1}, {"ab", "ab \x01", 1},
        {"ab", "ab \x80", -1},  // bytes compare unsigned
        {"abc", "ab", 1},      {"ab\t", "ab", -1},  {"ab   ", "ab", 0},
        {"abd", "abc  ", 1},  // a difference in the common part decides
        {"", "   ", 0},        {"", "", 0},         {"ab", "ab", 0},
        // Long padding runs, whose blanks are skipped a word at a time.
        {"ab", "ab" + std::string(40, ' '), 0},
        {"ab", "ab" + std::string(17, ' ') + "\t", 1},
        {"ab" + std::string(16, ' ') + "z" + std::string(7, ' '), "ab", 1},
    };
    // The lengths are passed explicitly, so the fields need no terminator.
    for (const auto &c : cases) {
        EXPECT_EQ(charcmp(c.a.data(), static_cast<int>(c.a.size()), c.b.data(),
                          static_cast<int>(c.b.size())),
                  c.expected)
            << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

// Length with trailing 0x20 bytes removed; a tab, a NUL or 0xA0 at the end still counts, and inner
// blanks are kept.
TEST(PrimitivesBytes, BlankTrimmedLengths) {
    struct Case {
        std::string field;
        int expected;
    };
    const Case cases[] = {
        {"ab  ", 2},
        {"   ", 0},
        {"", 0},
        {"abc", 3},
        {"a b ", 3},
        {" a", 2},
        {"ab\t", 3},
        {"ab\0 "s, 3},
        {"ab\xA0 ", 3},  // only 0x20 is trimmed
        // Wide fields: blanks are skipped in 8-byte steps, then byte by byte.
        {std::string(17, ' '), 0},
        {"x" + std::string(16, ' '), 1},
        {"abcdefghij" + std::string(13, ' '), 10},
        {"a" + std::string(7, ' ') + "b" + std::string(8, ' '), 9},
        {std::string(15, 'z') + "\t" + std::string(8, ' '), 16},
    };
    // Without a GLS environment byleng takes the single-byte rule, as zdx_byleng always does.
    ASSERT_EQ(zdx_get_gl_locale_thread(), nullptr);
    for (const auto &c : cases) {
        const int n = static_cast<int>(c.field.size());
        EXPECT_EQ(zdx_byleng(c.field.data(), n), c.expected) << '"' << c.field << '"';
        EXPECT_EQ(byleng(c.field.data(), n), c.expected) << '"' << c.field << '"';
    }
    // Only n bytes are looked at.
    EXPECT_EQ(zdx_byleng("ab  cd", 4), 2);
    EXPECT_EQ(byleng("ab  cd", 4), 2);
}

// n of -1 trims the whole string; a positive n trims only within the first n bytes; n of 0 changes
// nothing.
TEST(PrimitivesBytes, SttrmrtTrimsInPlace) {
    struct Case {
        const char *text;
        int n;
        const char *expected;
    };
    const Case cases[] = {
        {"ab  ", -1, "ab"},  {"   ", -1, ""},
        {"abc", -1, "abc"},  {"a   x", 3, "a"},  // only the first n bytes are trimmed
        {"abcd", 2, "abcd"},                     // nothing trimmed: no NUL written
        {"ab  ", 0, "ab  "},
    };
    for (const auto &c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        _sttrmrt(buf, c.n);
        EXPECT_STREQ(buf, c.expected) << '"' << c.text << "\" n=" << c.n;
    }
}

// c is compared with the bytes taken as signed: -1 matches 0xFF, 255 does not; a count of 0 or
// below is filled, giving 1.
TEST(PrimitivesBytes, IsRangeFilledTakesBytesAsSigned) {
    EXPECT_EQ(_gIsRangeFilled("\xFF\xFF\xFF", 3, -1), 1);
    EXPECT_EQ(_gIsRangeFilled("\xFF\xFF\xFF", 3, 255), 0);
    EXPECT_EQ(_gIsRangeFilled("aaa", 3, 'a'), 1);
    EXPECT_EQ(_gIsRangeFilled("aab", 3, 'a'), 0);
    EXPECT_EQ(_gIsRangeFilled("baa", 3, 'a'), 0);
    EXPECT_EQ(_gIsRangeFilled("aab", 2, 'a'), 1);
    EXPECT_EQ(_gIsRangeFilled("x", 0, 'a'), 1);
    EXPECT_EQ(_gIsRangeFilled("x", -4, 'a'), 1);
}

TEST(PrimitivesBytes, CopyAndFillHandleOverlapAndEmptyCounts) {
    char buf[] = "abcdefgh";
    // bycopy takes source, destination, count; copying "abcde" two bytes forward over itself must
    // give "ababcdeh", so the overlap is handled.
    bycopy(buf, buf + 2, 5);  // forward overlap
    EXPECT_STREQ(buf, "ababcdeh");
    std::strcpy(buf, "abcdefgh");
    // bylcopy with the same order copies "cdefg" backward onto the start, leaving "cdefgfgh".
    bylcopy(buf + 2, buf, 5);  // backward overlap
    EXPECT_STREQ(buf, "cdefgfgh");

    std::strcpy(buf, "abcdefgh");
    // Counts of 0 or below copy and fill nothing.
    bycopy("zz", buf, 0);
    bycopy("zz", buf, -1);
    byfill(buf, 0, 'x');
    byfill(buf, -5, 'x');
    EXPECT_STREQ(buf, "abcdefgh");
    byfill(buf + 1, 3, 'x');
    EXPECT_STREQ(buf, "axxxefgh");
    // Only the low byte of c is stored: 0x1FF gives 0xFF.
    byfill(buf, 1, 0x1FF);  // the low byte of c
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0xFF);
}

// The second 16-bit word becomes 1 and the first and third are untouched; a repeat stores 1 again.
TEST(PrimitivesBytes, SetwaitStoresOneInTheSecondWord) {
    int16_t record[3] = {7, 0, 9};
    setwait(record);
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(record[1], 1);
    EXPECT_EQ(record[2], 9);
    setwait(record);
    EXPECT_EQ(record[1], 1);
}

// ---- CHAR and VARCHAR -------------------------------------------------------

TEST(PrimitivesPacked, LdcharDropsTrailingBlanks) {
    // ldchar takes source, length, output; it copies length bytes, drops trailing blanks and
    // terminates, so length 0 gives "".
    char out[16];
    std::memset(out, kGuard, sizeof out);
    ldchar("ab  ", 4, out);
    EXPECT_STREQ(out, "ab");
    ldchar("   ", 3, out);
    EXPECT_STREQ(out, "");
    ldchar("a b", 3, out);
    EXPECT_STREQ(out, "a b");
    ldchar("abc", 0, out);
    EXPECT_STREQ(out, "");
}

// Copies up to width bytes and pads with blanks; a null source gives all blanks; no terminator is
// written, so the guard right after width must survive; a width of 0 or below writes nothing.
TEST(PrimitivesPacked, StcharPadsWithoutTerminating) {
    struct Case {
        const char *src;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"ab", 4, "ab  "}, {nullptr, 3, "   "}, {"abcdef", 3, "abc"}, {"", 2, "  "},
        {"abc", 3, "abc"}, {"ab", 0, ""},       {"ab", -2, ""},
    };
    for (const auto &c : cases) {
        char out[8];
        std::memset(out, kGuard, sizeof out);
        stchar(c.src, out, c.width);
        EXPECT_EQ(std::string(out, c.expected.size()), c.expected) << c.width;
        EXPECT_EQ(out[c.expected.size()], kGuard) << "wrote past width " << c.width;
    }
}

// Source and destination may be the same buffer.
TEST(PrimitivesPacked, StcharPadsInPlace) {
    char buf[8] = "ab";
    stchar(buf, buf, 5);
    EXPECT_EQ(std::string(buf, 5), "ab   ");
}

// The field is one length byte followed by width blank-padded data bytes; ldvarchar with maxlen
// 100 must still stop at the length byte's count.
TEST(PrimitivesPacked, StvarcharRoundTrips) {
    struct Case {
        const char *src;
        int width;
        unsigned char length_byte;
        std::string field;
    };
    const Case cases[] = {
        {"abc", 5, 3, "abc  "},
        {"", 3, 0, "   "},
        {"abcde", 5, 5, "abcde"},
        // A longer text is cut to the width and the length byte says what was
        // kept, so a loader given a large maxlen stays inside the field.
        {"abcdefgh", 5, 5, "abcde"},
        {"abcdefgh", 0, 0, ""},
    };
    for (const auto &c : cases) {
        char field[16];
        std::memset(field, kGuard, sizeof field);
        stvarchar(c.src, field, c.width);
        const auto width = static_cast<std::size_t>(c.width);
        EXPECT_EQ(static_cast<unsigned char>(field[0]), c.length_byte) << c.src;
        EXPECT_EQ(std::string(field + 1, width), c.field) << c.src;
        EXPECT_EQ(field[1 + width], kGuard) << "wrote past the field for " << c.src;

        char out[32];
        ldvarchar(field, 100, out);
        EXPECT_EQ(std::string(out), c.field.substr(0, c.length_byte)) << c.src;
    }
}

// The length byte holds the stored count mod 256: 260 gives 4 and 256 gives 0, while all 260 data
// bytes, field[1]..field[260], are still written.
TEST(PrimitivesPacked, StvarcharLengthByteKeepsTheLowBitsOfWhatWasStored) {
    const std::string text(300, 'x');
    std::vector<char> field(262, kGuard);
    stvarchar(text.c_str(), field.data(), 260);
    EXPECT_EQ(static_cast<unsigned char>(field[0]), 260 & 0xFF);
    EXPECT_EQ(field[260], 'x');
    EXPECT_EQ(field[261], kGuard);

    const std::string exact(256, 'y');
    stvarchar(exact.c_str(), field.data(), 256);
    EXPECT_EQ(static_cast<unsigned char>(field[0]), 0);
}

// A null source writes length byte 1 and one NUL data byte and nothing more: the third byte keeps
// the guard.
TEST(PrimitivesPacked, StvarcharNullWritesTheNullVarchar) {
    char field[8];
    std::memset(field, kGuard, sizeof field);
    stvarchar(nullptr, field, 5);
    EXPECT_EQ(bytes_of(field, 3), (Bytes{0x01, 0x00, 0x5A}));

    char out[8];
    ldvarchar(field, 5, out);
    EXPECT_EQ(out[0], '\0');
}

// Copies min(maxlen, length byte) bytes and terminates: maxlen 3 gives "hel", 9 gives all five,
// and 0 or below gives "".
TEST(PrimitivesPacked, LdvarcharStopsAtMaxlen) {
    const char field[] = "\x05hello";
    char out[8];
    ldvarchar(field, 3, out);
    EXPECT_STREQ(out, "hel");
    ldvarchar(field, 0, out);
    EXPECT_STREQ(out, "");
    ldvarchar(field, -1, out);
    EXPECT_STREQ(out, "");
    ldvarchar(field, 9, out);
    EXPECT_STREQ(out, "hello");
}

// ---- Integers -----------------------------------------------------------------

TEST(PrimitivesPacked, LongsAreBigEndian) {
    // stlong writes big-endian on any host and ldlong reverses it exactly, INT32_MIN and INT32_MAX
    // included.
    const struct {
        int32_t value;
        Bytes stored;
    } cases[] = {
        {0x01020304, {0x01, 0x02, 0x03, 0x04}}, {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {-2, {0xFF, 0xFF, 0xFF, 0xFE}},         {INT32_MIN, {0x80, 0x00, 0x00, 0x00}},
        {INT32_MAX, {0x7F, 0xFF, 0xFF, 0xFF}},  {0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        char buf[4];
        stlong(c.value, buf);
        EXPECT_EQ(bytes_of(buf, 4), c.stored) << c.value;
        EXPECT_EQ(ldlong(buf), c.value);
    }
}

// Only the low 16 bits are stored, low byte first: 0x12345 keeps 0x2345 as 45 23; exactly two
// bytes are written.
TEST(PrimitivesPacked, StshortStoresTheLowBitsInHostOrder) {
    char buf[3] = {kGuard, kGuard, kGuard};
    stshort(258, buf);
    EXPECT_EQ(bytes_of(buf, 3), (Bytes{0x02, 0x01, 0x5A}));
    stshort(0x12345, buf);
    EXPECT_EQ(bytes_of(buf, 2), (Bytes{0x45, 0x23}));
    stshort(-2, buf);
    EXPECT_EQ(bytes_of(buf, 2), (Bytes{0xFE, 0xFF}));
}

// ---- Floating point -----------------------------------------------------------

TEST(PrimitivesPacked, FloatsInHostAndNetworkOrder) {
    // The expected host images are little-endian.
    const Bytes single_le = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
    const Bytes single_be = {0x3F, 0x80, 0x00, 0x00};
    const Bytes double_le = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // 1.0
    const Bytes double_be = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};

    char buf[8];
    stfloat(1.0, buf);
    EXPECT_EQ(bytes_of(buf, 4), single_le);
    EXPECT_EQ(ldfloat(buf), 1.0);
    stdbl(1.0, buf);
    EXPECT_EQ(bytes_of(buf, 8), double_le);
    EXPECT_EQ(lddbl(buf), 1.0);

    // Flag 1 asks for the big-endian image; any other flag is host order.
    for (int flag : {0, 1, 2, -1}) {
        const bool big = flag == 1;
        network_stfloat(1.0, buf, flag);
        EXPECT_EQ(bytes_of(buf, 4), big ? single_be : single_le) << flag;
        EXPECT_EQ(network_ldfloat(buf, flag), 1.0) << flag;
        network_stdbl(1.0, buf, flag);
        EXPECT_EQ(bytes_of(buf, 8), big ? double_be : double_le) << flag;
        EXPECT_EQ(network_lddbl(buf, flag), 1.0) << flag;
    }

    // An asymmetric value catches a reversal applied twice or not at all.
    network_stdbl(-1234.5678, buf, 1);
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0xC0);
    EXPECT_EQ(network_lddbl(buf, 1), -1234.5678);
    EXPECT_NE(lddbl(buf), -1234.5678);
}

// The double is rounded to single: 0.1 comes back as 0.1f, and 1e300 overflows to infinity.
TEST(PrimitivesPacked, StfloatRoundsToSingle) {
    char buf[4];
    stfloat(0.1, buf);
    EXPECT_EQ(ldfloat(buf), static_cast<double>(0.1f));
    stfloat(1e300, buf);
    EXPECT_TRUE(std::isinf(ldfloat(buf)));
}

// The NULL float image is all 0xFF; the third argument asks for NULL, and the loader then returns
// NaN and sets the indicator to 1, else 0.
TEST(PrimitivesPacked, FloatNullForms) {
    EXPECT_EQ(bytes_of(reinterpret_cast<const char *>(fltnull), 8), Bytes(8, 0xFF));

    char buf[8];
    int16_t ind = -7;
    stfltnull(2.5, buf, 1);
    EXPECT_EQ(bytes_of(buf, 4), Bytes(4, 0xFF));
    EXPECT_TRUE(std::isnan(ldfltnull(buf, &ind)));
    EXPECT_EQ(ind, 1);
    stfltnull(2.5, buf, 0);
    EXPECT_EQ(ldfltnull(buf, &ind), 2.5);
    EXPECT_EQ(ind, 0);

    // A NaN that is not all ones is a value, not NULL.
    const char other_nan[4] = {'\xFF', '\xFF', '\xFF', '\x7F'};
    // The top byte 0x7F differs from the NULL image, so this NaN is a value and the indicator is
    // 0.
    EXPECT_TRUE(std::isnan(ldfltnull(other_nan, &ind)));
    EXPECT_EQ(ind, 0);

    stdblnull(2.5, buf, 1);
    EXPECT_EQ(bytes_of(buf, 8), Bytes(8, 0xFF));
    ind = -7;
    EXPECT_TRUE(std::isnan(lddblnull(buf, &ind)));
    EXPECT_EQ(ind, 1);
    stdblnull(2.5, buf, 0);
    EXPECT_EQ(lddblnull(buf, &ind), 2.5);
    EXPECT_EQ(ind, 0);
    // All eight bytes must be 0xFF for a double NULL.
    buf[7] = '\x7F';  // seven 0xFF bytes are not NULL
    lddblnull(buf, &ind);
    EXPECT_EQ(ind, 0);
}

TEST(PrimitivesPacked, NetworkNullForms) {
    char buf[8];
    int16_t ind = -7;
    // Arguments are value, buffer, NULL flag and order flag; the all-0xFF NULL image is the same
    // in either order.
    network_stfltnull(0.0, buf, 1, 1);
    EXPECT_EQ(bytes_of(buf, 4), Bytes(4, 0xFF));
    EXPECT_TRUE(std::isnan(network_ldfltnull(buf, &ind, 1)));
    EXPECT_EQ(ind, 1);

    network_stfltnull(1.0, buf, 0, 1);
    EXPECT_EQ(bytes_of(buf, 4), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(network_ldfltnull(buf, &ind, 1), 1.0);
    EXPECT_EQ(ind, 0);

    network_stdblnull(0.0, buf, 1, 1);
    EXPECT_EQ(bytes_of(buf, 8), Bytes(8, 0xFF));
    EXPECT_TRUE(std::isnan(network_lddblnull(buf, &ind, 1)));
    EXPECT_EQ(ind, 1);

    network_stdblnull(1.0, buf, 0, 1);
    EXPECT_EQ(bytes_of(buf, 8), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(network_lddblnull(buf, &ind, 1), 1.0);
    EXPECT_EQ(ind, 0);
    // Order flag 0 round-trips in host order.
    network_stdblnull(1.0, buf, 0, 0);
    EXPECT_EQ(network_lddblnull(buf, &ind, 0), 1.0);
}

// ---- Class tables ---------------------------------------------------------------

// The static flags, written as the ranges they are documented in.
struct ClassRange {
    int first;
    int last;
    unsigned char flags;
};
// Contiguous ranges whose flags are checked byte by byte against _qxctype; the test below proves
// they cover 0..255 once each.
constexpr ClassRange kStaticClasses[] = {
    {0x00, 0x08, 32}, {0x09, 0x0D, 40}, {0x0E, 0x1F, 32}, {0x20, 0x20, 136},
    {0x21, 0x2F, 16}, {0x30, 0x39, 4},  {0x3A, 0x40, 16}, {0x41, 0x46, 65},
    {0x47, 0x5A, 1},  {0x5B, 0x60, 16}, {0x61, 0x66, 66}, {0x67, 0x7A, 2},
    {0x7B, 0x7E, 16}, {0x7F, 0x7F, 32}, {0x80, 0xAC, 2},  {0xAD, 0xFF, 16},
};

unsigned char expected_static_flags(int c) {
    for (const auto &r : kStaticClasses) {
        if (c >= r.first && c <= r.last) return r.flags;
    }
    // A byte no range covers fails the test and counts as flags 0.
    ADD_FAILURE() << "no range for " << c;
    return 0;
}

// Byte value of a table entry of character c.
unsigned flags_of(int c) {
    // Entry 0 of _qxctype is the end-of-file entry, so character c sits at index c + 1 and the
    // table reaches at least index 257.
    return _qxctype[c + 1];
}

TEST(PrimitivesClasses, StaticTablesFollowTheRules) {
    int next = 0;  // the ranges cover 0..255 once each, in order
    for (const auto &r : kStaticClasses) {
        // The ranges must start where the last one ended, so every byte is checked against exactly
        // one range.
        ASSERT_EQ(r.first, next);
        next = r.last + 1;
    }
    ASSERT_EQ(next, 256);

    EXPECT_EQ(_qxctype[0], 0);  // end-of-file
    EXPECT_EQ(_qxctype[257], 0);
    EXPECT_EQ(_qx2lowmap[256], 0);
    EXPECT_EQ(_qx2upmap[256], 0);
    for (int c = 0; c <= 0xFF; ++c) {
        EXPECT_EQ(flags_of(c), expected_static_flags(c)) << "byte " << c;
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        // The case maps move only ASCII letters, by 32; every other byte maps to itself.
        EXPECT_EQ(_qx2lowmap[c], upper ? c + 32 : c) << "byte " << c;
        EXPECT_EQ(_qx2upmap[c], lower ? c - 32 : c) << "byte " << c;
    }
}

// Puts 0xFF into every high-half entry, so a loader that rewrites them is seen and one that does
// not leaves 0xFF.
void scramble_high_half() {
    for (int c = 0x80; c <= 0xFF; ++c) _qxctype[c + 1] = 0xFF;
}

void expect_fixed_high_half() {
    for (int c = 0x80; c <= 0xFF; ++c) {
        // The fixed rule: 2 for 0x80..0xAC and 16 for 0xAD..0xFF, the last two rows of
        // kStaticClasses.
        EXPECT_EQ(flags_of(c), c <= 0xAC ? 2u : 16u) << "byte " << c;
    }
}

TEST(PrimitivesClasses, Rld8bitarrRestoresOnlyTheHighHalf) {
    // 'a' and the 0xC9 mapping are altered as well, to show that rld8bitarr leaves both alone.
    scramble_high_half();
    _qxctype['a' + 1] = 0;
    _qx2lowmap[0xC9] = 0xE9;
    rld8bitarr();
    expect_fixed_high_half();
    EXPECT_EQ(flags_of('a'), 0u);       // below 0x80: untouched
    EXPECT_EQ(_qx2lowmap[0xC9], 0xE9);  // case maps: untouched
}

// rldctype with DBNLS from the process environment or from the installation's file.
class PrimitivesClassLoading : public ::testing::Test {
  protected:
    // Called once the test's configuration is in place: the first block of a
    // thread also initialises the client locale (and so reads the variable
    // table); make that happen before the loaders need the block.
    void ready() {
        CheckOsInit();
        // The first call may create the block; the second must find it.
        ASSERT_NE(CheckOsInit(), nullptr);
    }

    // Entries that tell the platform's C classes from the static tables.
    void expect_platform_c_classes() {
        // Where the platform's C classes differ from the static tables: '0' has both digit flags,
        // and the high bytes get no class and no folding.
        EXPECT_EQ(flags_of('0'), unsigned{TW_CT_DIGIT | TW_CT_XDIGIT});
        EXPECT_EQ(flags_of('\t'), unsigned{TW_CT_CNTRL | TW_CT_SPACE | TW_CT_BLANK});
        EXPECT_EQ(flags_of(' '), unsigned{TW_CT_SPACE | TW_CT_BLANK});
        EXPECT_EQ(flags_of('G'), unsigned{TW_CT_UPPER});
        EXPECT_EQ(flags_of('!'), unsigned{TW_CT_PUNCT});
        EXPECT_EQ(flags_of(0x80), 0u);
        EXPECT_EQ(flags_of(0xE9), 0u);
        EXPECT_EQ(_qxctype[0], 0);
        EXPECT_EQ(_qx2lowmap[0x51], 'q');  // Q
        EXPECT_EQ(_qx2upmap[0x71], 'Q');   // q
        EXPECT_EQ(_qx2lowmap[0xC9], 0xC9);
    }

    // Gives each test its own environment variables and installation file.
    tarnwick::test::IsolatedInstall install;
};

// With DBNLS unset the first rldctype applies the fixed high-half rule.
TEST_F(PrimitivesClassLoading, WithoutDbnlsLoadsTheFixedRuleOnce) {
    ready();
    scramble_high_half();
    EXPECT_EQ(rldctype(), 0);
    expect_fixed_high_half();

    // Later calls return at once without touching the tables.
    scramble_high_half();
    EXPECT_EQ(rldctype(), 0);
    // The second call left the scrambled 0xFF in place.
    EXPECT_EQ(flags_of(0x80), 0xFFu);
}

TEST_F(PrimitivesClassLoading, DbnlsValuesOtherThanOneOrTwoKeepTheFixedRule) {
    install.env.set("DBNLS", "3");
    ready();
    scramble_high_half();
    EXPECT_EQ(rldctype(), 0);
    expect_fixed_high_half();
    // '0' keeps the digit flag alone, unlike the platform classes.
    EXPECT_EQ(flags_of('0'), unsigned{TW_CT_DIGIT});
}

TEST_F(PrimitivesClassLoading, DbnlsOneLoadsThePlatformClasses) {
    install.env.set("DBNLS", "1");
    ready();
    EXPECT_EQ(rldctype(), 0);
    expect_platform_c_classes();
}

// DBNLS set in the installation file alone is honoured like the variable.
TEST_F(PrimitivesClassLoading, DbnlsTwoFromTheInstallationFile) {
    install.write_rc("DBNLS 2\n");
    ready();
    EXPECT_EQ(rldctype(), 0);
    expect_platform_c_classes();
}

// A locale name the platform refuses makes the first call fail with TW_E_CLASSLOAD.
TEST_F(PrimitivesClassLoading, RefusedEnvironmentLocaleFails) {
    install.env.set("DBNLS", "1");
    install.env.set("LC_ALL", "xx_NOWHERE.none");
    ready();
    EXPECT_EQ(rldctype(), TW_E_CLASSLOAD);
    EXPECT_EQ(rldctype(), 0);  // the once-flag is set whatever the first result
}

TEST_F(PrimitivesClassLoading, ConcurrentFirstCallsLoadOnce) {
    ready();
    constexpr int kThreads = 8;
    // Each thread counts itself down, then spins until all have arrived, so the first calls to
    // rldctype run together.
    std::atomic<int> waiting{kThreads};
    std::atomic<int> failures{0};
    scramble_high_half();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            if (rldctype() != 0) failures.fetch_add(1);
            // Whoever returns sees complete tables.
            if (flags_of(0xFF) != 16u || flags_of(0x80) != 2u) failures.fetch_add(1);
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    expect_fixed_high_half();
}

// rldnlsctype loads the named locale's classes whatever DBNLS says.
TEST_F(PrimitivesClassLoading, RldnlsctypeLoadsANamedLocale) {
    ready();
    EXPECT_EQ(rldnlsctype("C"), 0);
    expect_platform_c_classes();
}

TEST_F(PrimitivesClassLoading, RldnlsctypeRejectedLocaleLeavesTheTables) {
    ready();
    const std::string before(reinterpret_cast<const char *>(_qxctype), sizeof _qxctype);
    // A rejected name returns TW_E_NLS_CTYPE and leaves every byte of the table as it was.
    EXPECT_EQ(rldnlsctype("xx_NOWHERE.none"), TW_E_NLS_CTYPE);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(_qxctype), sizeof _qxctype), before);
}

TEST(PrimitivesClassLoadingNoBlock, FailsBeforeTouchingTheTables) {
    tarnwick::test::IsolatedInstall install;
    ASSERT_EQ(tarnwick::base::current_ostcb(), nullptr);
    const std::string before(reinterpret_cast<const char *>(_qxctype), sizeof _qxctype);

    // The next block allocation fails: ldctypearr then reports TW_E_CLASSLOAD and rldnlsctype
    // TW_E_NOMEM, both with the table unchanged.
    tarnwick::base::fail_next_block_allocations(1);
    EXPECT_EQ(ldctypearr(), TW_E_CLASSLOAD);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(_qxctype), sizeof _qxctype), before);

    tarnwick::base::fail_next_block_allocations(1);
    EXPECT_EQ(rldnlsctype("C"), TW_E_NOMEM);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(_qxctype), sizeof _qxctype), before);
    // Resets the count so later allocations succeed.
    tarnwick::base::fail_next_block_allocations(0);
}

}  // namespace
