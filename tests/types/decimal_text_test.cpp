// DECIMAL text: reading (deccvasc), fixed and exponent notation (dectoasc,
// dectoexp, dbltoasc), the digit strings of the ecvt family and the
// thousands-separator check, in the conventions of the default client
// locale en_US (decimal point ".", separator ",", grouping 3).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "base/tcb.h"
#include "support/fixture.h"
#include "tarnwick/decimal.h"
#include "tarnwick/errors.h"

namespace {

class DecimalText : public ::testing::Test {
  protected:
    void SetUp() override { TARNWICK_REQUIRE_BUILT_DATA(); }
    // As a member, install_ is constructed before SetUp runs and lives until the test ends.
    tarnwick::test::BuiltInstall install_;
};

std::string describe(const decimal_t &d) {
    if (d.sign == -1) return d.ndigits == 0 && d.exponent == 0 ? "NULL" : "NULL?";
    if (d.ndigits == 0) return d.exponent == -64 && d.sign == 1 ? "0" : "0?";
    std::string s = d.sign == 0 ? "-[" : "[";
    for (int i = 0; i < d.ndigits && i < 16; ++i) {
        if (i > 0) s += ' ';
        s += std::to_string(d.digits[i]);
    }
    return s + "]e" + std::to_string(d.exponent);
}

int read(const std::string &text, decimal_t &d) {
    // Passes the string's own length, so texts with blanks, newlines or long runs are read exactly
    // as given.
    return deccvasc(text.data(), static_cast<int>(text.size()), &d);
}

// ---- Reading -----------------------------------------------------------------------

TEST_F(DecimalText, DeccvascReadsNumbers) {
    // A text, the code deccvasc must return, and the record expected afterwards; failed reads
    // expect zero.
    struct Case {
        std::string text;
        int rc;
        const char *expected;
    };
    // Empty and all-blank texts read as NULL, and text after a newline is ignored. Hexadecimal
    // text is taken as a 32-bit value, so 0xFFFFFFFF is -1. 1e124 is 0.01 × 100^63, the top
    // exponent, and 1e-130 is 0.01 × 100^-64, the bottom one. Beyond these, an explicit exponent
    // makes the text not a number, while overlong digit runs give overflow or underflow with a
    // clamped record.
    const Case cases[] = {
        {"", 0, "NULL"},
        {"    ", 0, "NULL"},
        {"0", 0, "0"},
        {".", 0, "0"},
        {"-0", 0, "0"},
        {"000.000", 0, "0"},
        {"1234.5", 0, "[12 34 50]e2"},
        {"  -1234.5  ", 0, "-[12 34 50]e2"},
        {"+7", 0, "[7]e1"},
        {"0.001", 0, "[10]e-1"},
        {".5", 0, "[50]e0"},
        {"5.", 0, "[5]e1"},
        {"007", 0, "[7]e1"},
        {"1e3", 0, "[10]e2"},
        {"1.5E-3", 0, "[15]e-1"},
        {"1e", 0, "[1]e1"},
        {"2e+2", 0, "[2]e2"},
        {"12\n", 0, "[12]e1"},
        {"12\ngarbage", 0, "[12]e1"},
        {"1,234,567.5", 0, "[1 23 45 67 50]e4"},
        {"1,234", 0, "[12 34]e2"},
        {"0x1F", 0, "[31]e1"},
        {"-0x10", 0, "-[16]e1"},
        {"0XfF  ", 0, "[2 55]e2"},
        {"0x", 0, "0"},
        {"0x80000000", 0, "NULL"},  // the 32-bit value is the NULL long
        {"0xFFFFFFFF", 0, "-[1]e1"},
        // Decimal exponent limits: 125 loads clamped and succeeds.
        {"1e124", 0, "[1]e63"},
        {"1e125", TW_E_NOTNUMBER, "0"},
        {"1e-129", 0, "[10]e-64"},
        {"1e-130", 0, "[1]e-64"},  // decimal exponent -129: the lowest accepted
        {"1e-131", TW_E_NOTNUMBER, "0"},
        {"0.01e-129", TW_E_NOTNUMBER, "0"},
        {"9e123", 0, "[90]e62"},
        {"1e-128", 0, "[1]e-63"},
        {std::string(300, '9'), TW_E_OVERFLOW, "[99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99]e63"},
        {"0." + std::string(200, '0') + "1", TW_E_UNDERFLOW, "[10]e-64"},
        {"1e99999999999999999999", TW_E_NOTNUMBER, "0"},
        // Not numbers: the output is zero.
        {"-", TW_E_NOTNUMBER, "0"},
        {"+", TW_E_NOTNUMBER, "0"},
        {"abc", TW_E_NOTNUMBER, "0"},
        {"- 5", TW_E_NOTNUMBER, "0"},
        {"1.2.3", TW_E_NOTNUMBER, "0"},
        {"12a", TW_E_NOTNUMBER, "0"},
        {"12 3", TW_E_NOTNUMBER, "0"},
        {"12,34", TW_E_NOTNUMBER, "0"},
        {"1.5,0", TW_E_NOTNUMBER, "0"},  // separator after the point
        {"1234,567", TW_E_NOTNUMBER, "0"},
        {"0x1G", TW_E_NOTNUMBER, "0"},
        {"e5", TW_E_NOTNUMBER, "0"},
        {"--5", TW_E_NOTNUMBER, "0"},
    };
    // Each read starts from [42]e5, so a field the reader forgets to set shows up.
    for (const Case &c : cases) {
        decimal_t d{};
        d.sign = 1;
        d.exponent = 5;
        d.ndigits = 1;
        d.digits[0] = 42;
        EXPECT_EQ(read(c.text, d), c.rc) << '"' << c.text << '"';
        EXPECT_EQ(describe(d), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(DecimalText, DeccvascKeepsThirtyTwoDigitsAndTruncatesTheRest) {
    decimal_t d{};
    // 40 digits with even alignment: 32 survive, the rest become zeros.
    ASSERT_EQ(read("1234567890123456789012345678901234567899", d), 0);
    EXPECT_EQ(describe(d), "[12 34 56 78 90 12 34 56 78 90 12 34 56 78 90 12]e20");
    // Odd alignment: the first digit holds one decimal digit, 31 survive.
    ASSERT_EQ(read("123456789012345678901234567890123456789", d), 0);
    EXPECT_EQ(describe(d), "[1 23 45 67 89 1 23 45 67 89 1 23 45 67 89 1]e20");
    // Dropped, not rounded.
    ASSERT_EQ(read("0.999999999999999999999999999999999999", d), 0);
    EXPECT_EQ(describe(d), "[99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99]e0");
}

TEST_F(DecimalText, DeccvascHonoursTheLengthAndANul) {
    decimal_t d{};
    const char text[] = "12345";
    // deccvasc reads at most the given length and stops earlier at a NUL. A length of 0 or below,
    // or a null pointer, gives NULL with code 0.
    EXPECT_EQ(deccvasc(text, 3, &d), 0);
    EXPECT_EQ(describe(d), "[1 23]e2");
    const char with_nul[] = {'4', '2', '\0', 'x'};
    EXPECT_EQ(deccvasc(with_nul, 4, &d), 0);
    EXPECT_EQ(describe(d), "[42]e1");
    EXPECT_EQ(deccvasc(text, 0, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    EXPECT_EQ(deccvasc(text, -5, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
    EXPECT_EQ(deccvasc(nullptr, 5, &d), 0);
    EXPECT_EQ(describe(d), "NULL");
}

TEST_F(DecimalText, ThousandsSeparatorCheck) {
    struct Case {
        const char *text;
        int valid;
    };
    const Case cases[] = {
        {"1,234,567.5", 1}, {"12,34", 0},       {"1,234", 1},   {"123", 1},      {"1234", 0},
        {"  -1,234", 1},    {"1,2345", 0},      {",123", 1},    {"1,234 ", 1},   {"1,234e5", 1},
        {"1,234   \n", 1},  {"12,345,678", 1},  {"1,23,456", 0}, {"+999,999", 1}, {"", 1},
    };
    // Groups after a separator must have exactly three digits, and a leading run of four digits
    // without separators, as in 1234, is rejected while 123 is not. Empty text passes.
    for (const Case &c : cases) EXPECT_EQ(chk_if_thous_sep_valid(c.text), c.valid) << c.text;
    // The same text read as a number: a separator followed by trailing blanks
    // or an exponent is fine.
    decimal_t d{};
    EXPECT_EQ(read("1,234 ", d), 0);
    EXPECT_EQ(describe(d), "[12 34]e2");
    EXPECT_EQ(read("1,234e2", d), 0);
    EXPECT_EQ(describe(d), "[12 34]e3");
    // 1234 followed by a blank still reads as a number, so the reader does not apply the check's
    // rule to digit runs without separators.
    EXPECT_EQ(read("1234 ", d), 0);
}

// ---- Fixed notation -----------------------------------------------------------------

struct FieldCase {
    const char *value;
    int len;
    int places;
    std::string expected;
    int rc;
};

// Builds the value, or a NULL when value is null, and fills a field of len characters followed by
// four '#' guards; a changed guard means the call wrote past the field. Only the field is
// returned; rc receives the call's code.
std::string field_of(const char *value, int len, int places, int *rc, bool dbl = false) {
    decimal_t d{};
    if (value == nullptr) {
        d.sign = -1;
    } else {
        EXPECT_EQ(deccvasc(value, static_cast<int>(std::strlen(value)), &d), 0) << value;
    }
    std::string out(static_cast<std::size_t>(len) + 4, '#');
    *rc = dbl ? dbltoasc(&d, out.data(), len, places) : dectoasc(&d, out.data(), len, places);
    EXPECT_EQ(out.substr(static_cast<std::size_t>(len)), "####") << "wrote past the field";
    return out.substr(0, static_cast<std::size_t>(len));
}

TEST_F(DecimalText, DectoascFitsTheField) {
    // With places -1, dectoasc chooses how many decimals fit; the field is padded with blanks and
    // never terminated. When nothing fits, every character is '*' and the code is -1; a
    // zero-length field also gives -1. Values too wide for fixed notation use exponent form, so
    // 12345678901 in eight places is 1.235e10. A NULL fills the field with blanks.
    const FieldCase cases[] = {
        {"1234.5", 10, -1, "1234.5    ", 0},
        {"1234.5", 4, -1, "1235", 0},
        {"1234.5", 6, -1, "1234.5", 0},
        {"1234.5", 5, -1, "1235 ", 0},
        {"-0.001", 8, 2, "0.00    ", 0},  // no minus for digits that are all zero
        {"-0.006", 8, 2, "-0.01   ", 0},
        {"1e40", 8, -1, "1e40    ", 0},
        {"-1e40", 3, -1, "***", -1},
        {"12345678901", 8, -1, "1.235e10", 0},
        {"0", 5, -1, "0.0  ", 0},
        {"0", 1, -1, "0", 0},
        {"1234", 8, -1, "1234.0  ", 0},
        {"1234", 4, -1, "1234", 0},
        {"1234", 8, 2, "1234.00 ", 0},
        {"-1234.5678", 12, 2, "-1234.57    ", 0},
        {"0.5", 3, 0, "1  ", 0},
        {"0.4", 3, 0, "0  ", 0},
        {"9.996", 6, 2, "10.00 ", 0},
        {"0.000123", 10, -1, "0.000123  ", 0},
        {"0.000123", 6, -1, "0.0001", 0},
        {"0.0000123", 6, -1, "1e-05 ", 0},  // below the point by more than 3: exponent form
        {"0.0000123", 8, -1, "1.23e-05", 0},
        {"123.456", 5, -1, "123.5", 0},
        {"123.456", 3, -1, "123", 0},
        {"123.456", 2, -1, "**", -1},
        {"1e-100", 7, -1, "1e-100 ", 0},
        {"-1e-100", 6, -1, "******", -1},
        {nullptr, 5, 2, "     ", 0},
        {"5", 0, -1, "", -1},
        {"0.1", 8, 40, "0.100000", 0},
    };
    for (const FieldCase &c : cases) {
        int rc = 0;
        EXPECT_EQ(field_of(c.value, c.len, c.places, &rc), c.expected)
            << (c.value ? c.value : "NULL") << " len " << c.len << " places " << c.places;
        EXPECT_EQ(rc, c.rc) << (c.value ? c.value : "NULL");
    }
}

TEST_F(DecimalText, DbltoascUsesTheSignAndEndsTheFraction) {
    // dbltoasc differs from dectoasc in two ways these cases show. A negative value whose kept
    // digits are all zero keeps its minus. For values below 1, trailing zero places are written as
    // NUL bytes, not zeros.
    const FieldCase cases[] = {
        {"-0.001", 8, 2, std::string("-0.0\0   ", 8), 0},  // the sign stays
        {"0.25", 8, 4, std::string("0.25\0\0  ", 8), 0},
        {"0.5", 6, 3, std::string("0.5\0\0 ", 6), 0},
        {"0.0001", 6, 3, std::string("0.0\0\0 ", 6), 0},
        {"12.5", 8, 3, "12.500  ", 0},  // not below 1: zeros stay
    };
    for (const FieldCase &c : cases) {
        int rc = 0;
        EXPECT_EQ(field_of(c.value, c.len, c.places, &rc, true), c.expected) << c.value;
        EXPECT_EQ(rc, c.rc) << c.value;
    }
}

TEST_F(DecimalText, DectoexpWritesAsManyDigitsAsFit) {
    struct Case {
        const char *value;
        int len;
        std::string expected;
        int rc;
    };
    const Case cases[] = {
        {"12345678901", 8, "1.235e10", 0},
        {"12345678901", 5, "1e10 ", 0},
        {"12345678901", 4, "####", 1},  // room is kept for a decimal point
        {"12345678901", 3, "###", 1},
        {"-12345678901", 9, "-1.235e10", 0},
        {"0.00012", 10, "1.2e-04   ", 0},
        {"9.9999e99", 8, "1e100   ", 0},  // rounding lengthens the exponent
        {"9.6e99", 4, "####", 1},          // and then it no longer fits
        {"1.5e-100", 9, "1.5e-100 ", 0},
    };
    for (const Case &c : cases) {
        decimal_t d{};
        ASSERT_EQ(deccvasc(c.value, static_cast<int>(std::strlen(c.value)), &d), 0) << c.value;
        int position = 0;
        int negative = 0;
        // Only the position and sign from dececvt are used; dectoexp takes them as arguments
        // alongside the record.
        ASSERT_NE(dececvt(&d, 1, &position, &negative), nullptr);
        std::string out(static_cast<std::size_t>(c.len) + 4, '#');
        EXPECT_EQ(dectoexp(&d, out.data(), c.len, position, negative), c.rc) << c.value;
        // When the code is 1, the expected text is the test's own '#' fill, so the field must show
        // nothing else; in every case the four guard characters must survive.
        EXPECT_EQ(out.substr(0, static_cast<std::size_t>(c.len)), c.expected.substr(0, static_cast<std::size_t>(c.len)))
            << c.value;
        EXPECT_EQ(out.substr(static_cast<std::size_t>(c.len)), "####") << c.value;
    }
}

TEST_F(DecimalText, TextRoundTripsThroughDectoasc) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit(0, 99);
    std::uniform_int_distribution<int> count(1, 16);
    // Exponents stay between -10 and 12. With an 80-character field and places -1, every value
    // must print and read back to the identical record.
    std::uniform_int_distribution<int> exponent(-10, 12);
    for (int k = 0; k < 3000; ++k) {
        unsigned char digits[16];
        const int n = count(rng);
        for (int i = 0; i < n; ++i) digits[i] = static_cast<unsigned char>(digit(rng));
        decimal_t d{};
        ASSERT_EQ(decload(&d, k & 1, exponent(rng), digits, n), 0);
        char field[80];
        ASSERT_EQ(dectoasc(&d, field, sizeof field, -1), 0);
        decimal_t back{};
        // The whole field, trailing blanks included, is read back.
        ASSERT_EQ(deccvasc(field, sizeof field, &back), 0) << std::string(field, sizeof field);
        EXPECT_EQ(describe(back), describe(d)) << std::string(field, sizeof field);
    }
}

// ---- Digit strings ------------------------------------------------------------------

TEST_F(DecimalText, DeccvtDigitStrings) {
    // count means total digits in mode 0 and digits after the point in mode 1, so 1234.5 with
    // count 1 in mode 1 gives five digits. position is where the point falls in the digit string.
    struct Case {
        const char *value;
        int count;
        int mode;
        const char *digits;
        int position;
        int negative;
    };
    // In mode 2, leading zeros below the point are not written: 0.05 with two places gives only 5
    // at position -1. A zero gives count zeros at position 0, and a count below zero in mode 0
    // gives an empty string.
    const Case cases[] = {
        {"1234.5", 3, 0, "123", 4, 0},
        {"1234.5", 4, 0, "1235", 4, 0},
        {"1234.5", 8, 0, "12345000", 4, 0},
        {"-1234.5", 1, 1, "12345", 4, 1},
        {"1234.5", 0, 1, "1235", 4, 0},
        {"9.99", 1, 1, "100", 2, 0},       // carry out adds a digit in mode 1
        {"9.99", 2, 0, "10", 2, 0},        // and not in mode 0
        {"0.05", 2, 2, "5", -1, 0},
        {"0.0001", 2, 2, "10000", -3, 0},  // count + position below 0: count - position
        {"0.4", 0, 2, "0", 0, 0},
        {"0.6", 0, 2, "1", 1, 0},
        {"0.001", 1, 1, "0", 0, 0},        // left of the first digit
        {"0", 3, 0, "000", 0, 0},
        {"0", 2, 2, "00", 0, 0},
        {"5", -4, 0, "", 2, 0},
    };
    for (const Case &c : cases) {
        decimal_t d{};
        ASSERT_EQ(deccvasc(c.value, static_cast<int>(std::strlen(c.value)), &d), 0);
        // 99 in both outputs shows whether the call set them.
        int position = 99;
        int negative = 99;
        const char *text = deccvt(&d, c.count, &position, &negative, c.mode);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.digits) << c.value << " mode " << c.mode << " count " << c.count;
        EXPECT_EQ(position, c.position) << c.value << " mode " << c.mode;
        EXPECT_EQ(negative, c.negative) << c.value;
        char buf[64];
        // zdx_deccvt fills the caller's buffer. Mode 2 is left out here because the buffered form
        // counts differently, as the next test shows.
        if (c.mode != 2) {
            position = negative = 99;
            ASSERT_EQ(zdx_deccvt(&d, c.count, &position, &negative, c.mode, buf, sizeof buf), 0);
            EXPECT_STREQ(buf, c.digits) << c.value;
            EXPECT_EQ(position, c.position) << c.value;
        }
    }
    decimal_t null{};
    null.sign = -1;
    int position = 0;
    int negative = 0;
    // A NULL gives count blanks from dececvt and an empty string from decfcvt with count 0.
    EXPECT_STREQ(dececvt(&null, 3, &position, &negative), "   ");
    EXPECT_STREQ(decfcvt(&null, 0, &position, &negative), "");
}

TEST_F(DecimalText, DeccvtGrowsItsBufferAndZdxChecksTheCallers) {
    decimal_t d{};
    ASSERT_EQ(deccvasc("1.5", 3, &d), 0);
    int position = 0;
    int negative = 0;
    // A count of 500 is met in full, with zeros after the two real digits.
    const char *text = dececvt(&d, 500, &position, &negative);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 500u);
    EXPECT_EQ(std::string(text, 3), "150");

    char buf[4] = {'#', '#', '#', '#'};
    // The caller's buffer must hold count digits plus the terminator, so count 3 fits in 4 bytes
    // and count 4 does not; a zero-size buffer fails too.
    EXPECT_EQ(zdx_dececvt(&d, 3, &position, &negative, buf, 4), 0);
    EXPECT_STREQ(buf, "150");
    EXPECT_EQ(zdx_dececvt(&d, 4, &position, &negative, buf, 4), TW_E_NOROOM);
    EXPECT_EQ(zdx_dececvt(&d, 1, &position, &negative, buf, 0), TW_E_NOROOM);
    // Mode 2 of the buffered form grows the count by the position's magnitude.
    decimal_t small{};
    ASSERT_EQ(deccvasc("0.05", 4, &small), 0);
    char out[16];
    // So 0.05 with count 2 writes three digits, 500, where deccvt in mode 2 gave only 5.
    EXPECT_EQ(zdx_deccvt(&small, 2, &position, &negative, 2, out, sizeof out), 0);
    EXPECT_STREQ(out, "500");
    EXPECT_EQ(position, -1);
}

TEST(DecimalTextNoBlock, DigitStringsNeedTheThreadBlock) {
    // A fresh process: the thread's data-type block does not exist yet and
    // cannot be made.
    decimal_t d{};
    // The record [5]e1 is the value 5.
    d.sign = 1;
    d.exponent = 1;
    d.ndigits = 1;
    d.digits[0] = 5;
    // Block allocations fail while this is set, so the thread block cannot be made. Both forms
    // report it: zdx_dececvt with TW_E_NOMEM and dececvt with a null pointer.
    tarnwick::base::fail_next_block_allocations(1000);
    int position = 0;
    int negative = 0;
    char buf[16];
    EXPECT_EQ(zdx_dececvt(&d, 3, &position, &negative, buf, sizeof buf), TW_E_NOMEM);
    EXPECT_EQ(dececvt(&d, 3, &position, &negative), nullptr);
    // Once allocations succeed again the block is made, and three digits come back.
    tarnwick::base::fail_next_block_allocations(0);
    EXPECT_STREQ(dececvt(&d, 3, &position, &negative), "500");
}

}  // namespace
