// NULL forms: every SQL and host type code, written by rsetnull and seen by
// risnull, each written at its own field and nowhere else.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tarnwick/types.h"

namespace {

// What rsetnull must change in a buffer of 0xAB bytes: the changed bytes at
// their offsets. An empty list: the type has no NULL form.
struct Form {
    // Offset from the start of the value's buffer.
    std::size_t offset;
    std::vector<unsigned char> bytes;
};

// Little-endian images, as the bytes of the value lie on a little-endian host.
std::vector<unsigned char> le16(int16_t v) {
    return {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
}
std::vector<unsigned char> le32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
            static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
}

// Maps a host code to the NULL image rsetnull must leave over the 0xAB fill; the default case
// covers every code that has no NULL form.
std::vector<Form> expected_form(int host) {
    const std::size_t dec = offsetof(datetime_t, dec);
    // Three 16-bit fields give six bytes: 00 00 FF FF 00 00.
    std::vector<unsigned char> decimal_null;  // exponent 0, sign -1, ndigits 0
    for (int16_t v : {int16_t{0}, int16_t{-1}, int16_t{0}}) {
        auto b = le16(v);
        decimal_null.insert(decimal_null.end(), b.begin(), b.end());
    }
    switch (host) {
        case 100:
        case 108:
        case 109:
        case 114:
        case 116:
        case 119:
            // A single NUL byte at the start of the value.
            return {{0, {0}}};
        case 101:
            return {{0, le16(INT16_MIN)}};
        case 102:
        case 103:
        case 110:
            return {{0, le32(INT32_MIN)}};
        case 104:
            return {{0, {0xFF, 0xFF, 0xFF, 0xFF}}};
        case 105:
            return {{0, std::vector<unsigned char>(8, 0xFF)}};
        case 107:
        case 111:
            return {{0, decimal_null}};
        case 112:
        case 115:
            // These two codes take the decimal image at the dec member, not at offset 0.
            return {{dec, decimal_null}};
        case 113:
            return {{offsetof(blob_locator_t, lc_indicator), le32(-1)}};
        case 117: {
            std::vector<unsigned char> z(8, 0);
            // Two ranges: eight zero bytes at offset 0, then a zero 16-bit sign at the sign
            // member, copied after them.
            return {{0, z}, {offsetof(int8val_t, sign), le16(0)}};
        }
        case 118:
        case 123:  // 0xAB.. | 0x4 in the flags word
            // The low byte 0xAB with bit 0x4 set gives 0xAF; the other three bytes of the flags
            // word stay 0xAB.
            return {{offsetof(coll_desc_t, cl_flags), {0xAF, 0xAB, 0xAB, 0xAB}}};
        case 121:
        case 124:
            // These bytes equal the fill, so the buffer must come back unchanged, yet the list is
            // not empty, so risnull is still expected to report NULL.
            return {{offsetof(var_binary_t, vb_flags), {0xAB, 0xAB}}};
        case 122:
            return {{0, {0xFF}}};
        default:
            return {};
    }
}

int host_of(int type) {
    // 102 becomes 103 before any lookup; codes 0..51 go through sqlctype, and anything else is
    // taken as a host code as it stands.
    if (type == 102) return 103;
    if (type >= 0 && type <= 51) return sqlctype[type];
    return type;
}

TEST(NullForms, EveryTypeCodeWritesItsFormAndNothingElse) {
    std::vector<int> codes;
    // The range runs past both ends of the codes with forms, so codes with no NULL form must still
    // return 0, write nothing and not read as NULL.
    for (int t = -2; t <= 130; ++t) codes.push_back(t);
    for (int t : codes) {
        alignas(8) unsigned char buf[128];
        // Filling with 0xAB makes any byte written outside the expected form show up in the memcmp
        // below.
        std::memset(buf, 0xAB, sizeof buf);
        unsigned char want[128];
        std::memcpy(want, buf, sizeof buf);
        auto form = expected_form(host_of(t));
        for (const Form &f : form) std::memcpy(want + f.offset, f.bytes.data(), f.bytes.size());

        EXPECT_EQ(rsetnull(t, reinterpret_cast<char *>(buf)), 0) << "type " << t;
        EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0) << "type " << t;
        // risnull reads back the image that rsetnull has just written.
        EXPECT_EQ(risnull(t, reinterpret_cast<char *>(buf)), form.empty() ? 0 : 1) << "type " << t;
    }
}

TEST(NullForms, SqlCodesMapThroughTheHostTable) {
    struct {
        int sql, host;
    } rows[] = {{0, 100},  {2, 103},  {3, 105},  {4, 104},  {6, 103},  {9, -1},
                {13, 114}, {17, 117}, {22, 123}, {23, 118}, {40, 121}, {41, 120},
                {42, 117}, {45, 122}, {46, -1},  {49, 0}};
    // Codes whose entry is -1 or 0 get no form from expected_form, so they end up on the no-NULL
    // path of the first test.
    for (auto r : rows) EXPECT_EQ(sqlctype[r.sql], r.host) << "sql " << r.sql;
}

TEST(NullForms, RecordFieldsByName) {
    blob_locator_t loc;
    std::memset(&loc, 0, sizeof loc);
    // A text locator is NULL through lc_indicator alone; lc_size keeps its 0.
    rsetnull(TW_SQL_TEXT, reinterpret_cast<char *>(&loc));
    EXPECT_EQ(loc.lc_indicator, -1);
    EXPECT_EQ(loc.lc_size, 0);
    EXPECT_EQ(risnull(TW_HOST_LOCATOR, reinterpret_cast<char *>(&loc)), 1);

    coll_desc_t coll;
    std::memset(&coll, 0, sizeof coll);
    coll.cl_flags = 0x100;
    rsetnull(TW_SQL_LIST, reinterpret_cast<char *>(&coll));
    // The NULL bit is ORed in, so 0x100 survives; one code sets the bit and another code reads it.
    EXPECT_EQ(coll.cl_flags, 0x100 | COLL_ISNULL);
    EXPECT_EQ(risnull(TW_SQL_ROW, reinterpret_cast<char *>(&coll)), 1);

    // Only TW_VB_REALLOC is set, so the value starts as not NULL; setting adds TW_VB_ISNULL and
    // leaves vb_size alone.
    var_binary_t vb = {TW_VB_REALLOC, 5, 8, nullptr};
    EXPECT_EQ(risnull(TW_HOST_LVARCHARPTR, reinterpret_cast<char *>(&vb)), 0);
    rsetnull(TW_SQL_UDT_VAR, reinterpret_cast<char *>(&vb));
    EXPECT_EQ(vb.vb_flags, TW_VB_REALLOC | TW_VB_ISNULL);
    EXPECT_EQ(vb.vb_size, 5);

    interval_t iv;
    std::memset(&iv, 0, sizeof iv);
    iv.qual = 0x1234;
    rsetnull(TW_SQL_INTERVAL, reinterpret_cast<char *>(&iv));
    // Only the embedded decimal changes: the qualifier keeps 0x1234 and dec.sign becomes -1.
    EXPECT_EQ(iv.qual, 0x1234);
    EXPECT_EQ(iv.dec.sign, -1);
}

TEST(NullForms, ValuesThatAreNotNull) {
    decimal_t d = {0, 0, 0, {}};  // sign 0: a negative zero-digit value, not NULL
    EXPECT_EQ(risnull(TW_SQL_DECIMAL, reinterpret_cast<char *>(&d)), 0);
    // The raw code 5 is accepted by both calls, and the value round-trips to NULL.
    rsetnull(5, reinterpret_cast<char *>(&d));
    EXPECT_EQ(risnull(5, reinterpret_cast<char *>(&d)), 1);

    double zero = 0.0;
    EXPECT_EQ(risnull(TW_SQL_FLOAT, reinterpret_cast<char *>(&zero)), 0);
    int16_t s = -32767;
    // One above INT16_MIN is an ordinary value, as is 0.0 above.
    EXPECT_EQ(risnull(TW_SQL_SMALLINT, reinterpret_cast<char *>(&s)), 0);
    // An empty string is a NULL CHAR; a null pointer reads as not NULL, and rsetnull given one
    // still returns 0.
    EXPECT_EQ(risnull(TW_SQL_CHAR, ""), 1);
    EXPECT_EQ(risnull(TW_SQL_CHAR, "a"), 0);
    EXPECT_EQ(risnull(TW_SQL_CHAR, nullptr), 0);
    EXPECT_EQ(rsetnull(TW_SQL_CHAR, nullptr), 0);
}

TEST(NullForms, UnalignedAddresses) {
    alignas(8) char buf[40] = {};
    // buf + 1 is misaligned for every listed type, so both calls must work on storage at any
    // address.
    for (int t : {TW_HOST_LONG, TW_HOST_SHORT, TW_HOST_DECIMAL, TW_HOST_INT8, TW_HOST_DATETIME}) {
        rsetnull(t, buf + 1);
        EXPECT_EQ(risnull(t, buf + 1), 1) << "type " << t;
    }
}

}  // namespace
