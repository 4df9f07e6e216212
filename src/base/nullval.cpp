// NULL forms of host variables: rsetnull writes them, risnull tests them.
// SQL type codes (0..51) are first mapped to their host codes through
// sqlctype; host code 102 (int) shares the form of 103 (32-bit long).
// Fields are written and read through memcpy: callers hand in byte
// addresses with no alignment promise.
#include "base/nullval.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "tarnwick/types.h"

namespace tarnwick::base {
namespace {

// One entry per way a host variable marks NULL; null_form chooses it, and write_null and
// holds_null both switch on it, so each form is written and tested in the same field.
enum class NullForm {
    kNone,        // the type has no NULL form
    kEmptyText,   // first byte 0
    kShort,       // 16-bit -32768
    kLong,        // 32-bit -2147483648
    kFloat,       // four 0xFF bytes
    kDouble,      // eight 0xFF bytes
    kDecimal,     // decimal_t sign -1
    kDateTime,    // the decimal_t after the qualifier has sign -1
    kLocator,     // lc_indicator -1
    kInt8,        // sign 0
    kCollection,  // COLL_ISNULL in cl_flags
    kVarBinary,   // TW_VB_ISNULL in vb_flags
    kBoolean,     // one byte 0xFF
};

// Codes inside sqlctype's 52 entries are taken as SQL codes (5, DECIMAL, gives 107), so host codes
// 100..124 pass through unchanged. SQL 9, 24..39 and 46..51 map to -1 or 0, which null_form
// answers with kNone.
int host_code(int type) noexcept {
    if (type >= 0 && type < static_cast<int>(std::size(sqlctype))) return sqlctype[type];
    if (type == TW_HOST_INT) return TW_HOST_LONG;
    return type;
}

// Any code not listed falls to kNone, including -1, 0, TW_HOST_FIXBIN and TW_HOST_INT. TW_HOST_INT
// never arrives here because host_code has already turned it into TW_HOST_LONG.
NullForm null_form(int host) noexcept {
    switch (host) {
        case TW_HOST_CHAR:
        case TW_HOST_FIXCHAR:
        case TW_HOST_STRING:
        case TW_HOST_VARCHAR:
        case TW_HOST_FILE:
        case TW_HOST_LVARCHAR:
            return NullForm::kEmptyText;
        case TW_HOST_SHORT:
            return NullForm::kShort;
        case TW_HOST_LONG:
        case TW_HOST_DATE:
            return NullForm::kLong;
        case TW_HOST_FLOAT:
            return NullForm::kFloat;
        case TW_HOST_DOUBLE:
            return NullForm::kDouble;
        case TW_HOST_DECIMAL:
        case TW_HOST_MONEY:
            return NullForm::kDecimal;
        case TW_HOST_DATETIME:
        case TW_HOST_INTERVAL:
            return NullForm::kDateTime;
        case TW_HOST_LOCATOR:
            return NullForm::kLocator;
        case TW_HOST_INT8:
            return NullForm::kInt8;
        case TW_HOST_COLLECTION:
        case TW_HOST_ROW:
            return NullForm::kCollection;
        case TW_HOST_VARBIN:
        case TW_HOST_LVARCHARPTR:
            return NullForm::kVarBinary;
        case TW_HOST_BOOLEAN:
            return NullForm::kBoolean;
        default:
            return NullForm::kNone;
    }
}

// Copies sizeof(T) bytes in host order to base + offset, so a field can be written at any byte
// address.
template <typename T>
void store(char *base, std::size_t offset, T value) noexcept {
    std::memcpy(base + offset, &value, sizeof value);
}

// Mirror of store; the value is assembled through memcpy, so an unaligned offset into the caller's
// record is allowed.
template <typename T>
T load(const char *base, std::size_t offset) noexcept {
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

// True only when each of the n bytes is 0xFF; the callers use n 4 for SMALLFLOAT and 8 for FLOAT.
bool all_ff(const char *p, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) != 0xFF) return false;
    }
    return true;
}

// Only the three 16-bit header fields are written (exponent 0, sign -1, ndigits 0); the 16 digit
// bytes keep whatever they held.
void set_decimal_null(char *p) noexcept {
    store<int16_t>(p, offsetof(decimal_t, exponent), 0);
    store<int16_t>(p, offsetof(decimal_t, sign), -1);
    store<int16_t>(p, offsetof(decimal_t, ndigits), 0);
}

}  // namespace

// kNone writes nothing, so an unmapped type leaves the buffer as it was. The collection and
// var-binary cases read the existing flags and OR in one bit, so p must point at a record whose
// flag field already holds its other bits.
void write_null(int type, char *p) noexcept {
    switch (null_form(host_code(type))) {
        case NullForm::kNone:
            break;
        case NullForm::kEmptyText:
            p[0] = 0;
            break;
        case NullForm::kShort:
            store<int16_t>(p, 0, INT16_MIN);
            break;
        case NullForm::kLong:
            store<int32_t>(p, 0, INT32_MIN);
            break;
        case NullForm::kFloat:
            std::memset(p, 0xFF, 4);
            break;
        case NullForm::kDouble:
            std::memset(p, 0xFF, 8);
            break;
        case NullForm::kDecimal:
            set_decimal_null(p);
            break;
        case NullForm::kDateTime:
            set_decimal_null(p + offsetof(datetime_t, dec));
            break;
        // Only lc_indicator, at offset 20, changes; size, buffer, file and flag fields are left
        // untouched.
        case NullForm::kLocator:
            store<int32_t>(p, offsetof(blob_locator_t, lc_indicator), -1);
            break;
        // Magnitude and sign are all cleared, so a later read sees 0 with sign 0, the NULL marker
        // of int8val_t.
        case NullForm::kInt8:
            store<uint32_t>(p, offsetof(int8val_t, low), 0);
            store<uint32_t>(p, offsetof(int8val_t, high), 0);
            store<int16_t>(p, offsetof(int8val_t, sign), 0);
            break;
        case NullForm::kCollection: {
            constexpr std::size_t at = offsetof(coll_desc_t, cl_flags);
            store<int32_t>(p, at, load<int32_t>(p, at) | COLL_ISNULL);
            break;
        }
        case NullForm::kVarBinary: {
            constexpr std::size_t at = offsetof(var_binary_t, vb_flags);
            store<int16_t>(p, at, static_cast<int16_t>(load<int16_t>(p, at) | TW_VB_ISNULL));
            break;
        }
        // Boolean uses a single byte; 0xFF is the NULL image, distinct from any 0 or 1 value.
        case NullForm::kBoolean:
            p[0] = static_cast<char>(0xFF);
            break;
    }
}

// Each case checks only the field write_null sets. A decimal with sign -1 counts as NULL whatever
// its digits, an INT8 with sign 0 counts as NULL whatever its magnitude, and any text whose first
// byte is 0 counts as NULL, so an empty string and a NULL string look the same.
bool holds_null(int type, const char *p) noexcept {
    switch (null_form(host_code(type))) {
        case NullForm::kNone:
            return false;
        case NullForm::kEmptyText:
            return p[0] == 0;
        case NullForm::kShort:
            return load<int16_t>(p, 0) == INT16_MIN;
        case NullForm::kLong:
            return load<int32_t>(p, 0) == INT32_MIN;
        case NullForm::kFloat:
            return all_ff(p, 4);
        case NullForm::kDouble:
            return all_ff(p, 8);
        case NullForm::kDecimal:
            return load<int16_t>(p, offsetof(decimal_t, sign)) == -1;
        case NullForm::kDateTime:
            return load<int16_t>(p, offsetof(datetime_t, dec) + offsetof(decimal_t, sign)) == -1;
        case NullForm::kLocator:
            return load<int32_t>(p, offsetof(blob_locator_t, lc_indicator)) == -1;
        case NullForm::kInt8:
            return load<int16_t>(p, offsetof(int8val_t, sign)) == 0;
        case NullForm::kCollection:
            return (load<int32_t>(p, offsetof(coll_desc_t, cl_flags)) & COLL_ISNULL) != 0;
        case NullForm::kVarBinary:
            return (load<int16_t>(p, offsetof(var_binary_t, vb_flags)) & TW_VB_ISNULL) != 0;
        case NullForm::kBoolean:
            return static_cast<unsigned char>(p[0]) == 0xFF;
    }
    // Reached only when the form value lies outside the enumerators.
    return false;
}

}  // namespace tarnwick::base

extern "C" {

// Host type of each SQL type; -1 and 0 mark types without a host form.
const int sqlctype[52] = {
    TW_HOST_CHAR,        // 0 char
    TW_HOST_SHORT,       // 1 smallint
    TW_HOST_LONG,        // 2 integer
    TW_HOST_DOUBLE,      // 3 float
    TW_HOST_FLOAT,       // 4 smallfloat
    TW_HOST_DECIMAL,     // 5 decimal
    TW_HOST_LONG,        // 6 serial
    TW_HOST_DATE,        // 7 date
    TW_HOST_MONEY,       // 8 money
    -1,                  // 9 null
    TW_HOST_DATETIME,    // 10 datetime
    TW_HOST_LOCATOR,     // 11 byte
    TW_HOST_LOCATOR,     // 12 text
    TW_HOST_VARCHAR,     // 13 varchar
    TW_HOST_INTERVAL,    // 14 interval
    TW_HOST_CHAR,        // 15 nchar
    TW_HOST_VARCHAR,     // 16 nvarchar
    TW_HOST_INT8,        // 17 int8
    TW_HOST_INT8,        // 18 serial8
    TW_HOST_COLLECTION,  // 19 set
    TW_HOST_COLLECTION,  // 20 multiset
    TW_HOST_COLLECTION,  // 21 list
    TW_HOST_ROW,         // 22 row
    TW_HOST_COLLECTION,  // 23 collection
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,
    -1,                // 24..39
    TW_HOST_VARBIN,    // 40 variable udt
    TW_HOST_FIXBIN,    // 41 fixed udt
    TW_HOST_INT8,      // 42
    TW_HOST_LVARCHAR,  // 43 lvarchar
    TW_HOST_VARBIN,    // 44 send/receive
    TW_HOST_BOOLEAN,   // 45 boolean
    -1,
    -1,
    -1,  // 46..48
    0,
    0,
    0,  // 49..51
};

// A null ptr writes nothing. The result is 0 on every path, including types with no NULL form.
TARNWICK_API int rsetnull(int type, char *ptr) noexcept {
    if (ptr != nullptr) tarnwick::base::write_null(type, ptr);
    return 0;
}

// A null ptr is answered with 0 (not NULL) rather than dereferenced.
TARNWICK_API int risnull(int type, const char *ptr) noexcept {
    if (ptr == nullptr) return 0;
    return tarnwick::base::holds_null(type, ptr) ? 1 : 0;
}

}  // extern "C"

// The record layouts the public header promises.
static_assert(sizeof(decimal_t) == 22 && offsetof(decimal_t, digits) == 6);
// Two 32-bit halves end at 8. The int16_t sign brings the size to 10, and alignment pads it to 12.
static_assert(sizeof(int8val_t) == 12 && offsetof(int8val_t, sign) == 8);
// decimal_t holds only 16-bit fields and bytes, so it aligns to 2 and starts right after qual: 2 +
// 22 = 24.
static_assert(sizeof(datetime_t) == 24 && offsetof(datetime_t, dec) == 2);
static_assert(sizeof(interval_t) == 24 && offsetof(interval_t, dec) == 2);
// Two 16-bit fields plus four 32-bit fields give 2 + 2 + 4 × 4 = 20.
static_assert(offsetof(blob_locator_t, lc_indicator) == 20, "fifth of the seven 32-bit fields");
// 20 + 4 for lc_indicator + 4 for lc_mode + 4 for lc_bufsize = 32.
static_assert(offsetof(blob_locator_t, lc_flags) == 32);
// With an 8-byte cl_curs: 8 + 8 = 16, cl_len 16, cl_cardinality 20, cl_isfixed 24 plus 2 bytes of
// padding, cl_elsize 28, cl_flags 32.
static_assert(offsetof(coll_desc_t, cl_curs) == 8 && offsetof(coll_desc_t, cl_flags) == 32);
// The var-binary flags sit at offset 0, the field write_null and holds_null address for both
// TW_HOST_VARBIN and TW_HOST_LVARCHARPTR.
static_assert(offsetof(var_binary_t, vb_flags) == 0);
