// DECIMAL from floating point: the double's shortest-free, correctly rounded
// decimal digits (as ecvt gives them) at 16 or 17 significant digits (8 or 9
// for a float), loaded through the normaliser.
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/tcb.h"
#include "tarnwick/env.h"
#include "types/decimal.h"

namespace tarnwick::types {

// Reads the environment setting at most once per control block: the read flag is set first and the
// on flag only when the value is exactly "1", so later calls answer from the switches alone.
// Without a block, the environment is read on every call.
bool use_prec16() noexcept {
    auto read = [] {
        const char *v = idx_ggetenv("ZDX_USE_PREC_16", TW_IDX_ZDX_USE_PREC_16);
        return v != nullptr && std::strcmp(v, "1") == 0;
    };
    gentcb *block = CheckGenInit();
    if (block == nullptr) return read();
    if ((block->switches & base::kSwitchPrec16Read) == 0) {
        block->switches |= base::kSwitchPrec16Read;
        if (read()) block->switches |= base::kSwitchPrec16On;
    }
    return (block->switches & base::kSwitchPrec16On) != 0;
}

DecStatus decimal_from_double(double value, int digits, decimal_t &out) noexcept {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    // A double whose eight bytes all equal 0xFF is the null marker, the same bytes
    // decimal_to_double writes for a null DECIMAL, so null round-trips through double.
    static constexpr unsigned char kNullDouble[sizeof value] = {0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF};
    if (std::memcmp(bytes, kNullDouble, sizeof value) == 0) {
        set_decimal_null(out);
        return DecStatus::kOk;
    }
    if (!std::isfinite(value)) return DecStatus::kNotFinite;
    // Negative zero compares equal to 0.0, so both zeros load as plain zero with no sign.
    if (value == 0.0) {
        set_decimal_zero(out);
        return DecStatus::kOk;
    }
    // The precision passed to to_chars is digits - 1 places after the point, which gives exactly
    // digits significant characters, clamped to what the digit buffer holds.
    if (digits < 1) digits = 1;
    if (digits > kDecMaxDecimalChars) digits = kDecMaxDecimalChars;
    // d.ddddde+XX: the digits, and the decimal position XX + 1.
    char text[64];
    // Example: 12345.0 with digits 3 gives "1.23e+04", so chars "123", exp10 4 and position 5. Odd
    // parity packs '1' as units, giving digits [1, 23], and exponent ((5 + 1) & ~1) / 2 = 3, which
    // is 12300.
    const auto res = std::to_chars(text, text + sizeof text, std::fabs(value),
                                   std::chars_format::scientific, digits - 1);
    char chars[kDecMaxDecimalChars + 1];
    int n = 0;
    const char *p = text;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') chars[n++] = *p;
    }
    int exp10 = 0;
    // Skips the 'e' and a '+' sign, which from_chars does not accept; a '-' is left for it to
    // read.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp10);
    const int position = exp10 + 1;
    unsigned char packed[kDecMaxDigits];
    const int count = pack_decimal_chars(chars, static_cast<std::size_t>(n), packed, position & 1);
    return load_decimal(out, value < 0 ? kDecSignNegative : kDecSignPositive, ((position + 1) & ~1) / 2,
                        packed, count);
}

}  // namespace tarnwick::types
