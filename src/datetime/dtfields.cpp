// The DECIMAL digits of a DATETIME or INTERVAL and the field form: spreading
// a value into fields and packing fields back into the normal DECIMAL form.
//
// The digits are laid out in a fixed window of base-100 positions, -3 (the
// fifth fraction digit) up to 9 (the top byte of a nine-digit leading YEAR
// field); a value's bytes never fall outside it.
#include <algorithm>
#include <cstring>

#include "datetime/dtvalue.h"

namespace tarnwick::datetime {
namespace {

constexpr int kTopPosition = 9;
constexpr int kBottomPosition = -3;
constexpr int kSlots = kTopPosition - kBottomPosition + 1;

constexpr int slot_of(int position) {
    return kTopPosition - position;
}

constexpr int position_of(int unit) {
    return (kUnitSecond - unit) / 2;
}

// The value's digits placed by position; digits outside the window are
// dropped (a well-formed value has none).
void spread_digits(const decimal_t &d, unsigned char (&slots)[kSlots]) {
    std::fill_n(slots, kSlots, 0);
    if (d.sign == -1) return;
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    for (int i = 0; i < n; ++i) {
        const int position = d.exponent - 1 - i;
        if (position >= kBottomPosition && position <= kTopPosition) {
            slots[slot_of(position)] = d.digits[i];
        }
    }
}

}  // namespace

void load_digits(const unsigned char *bytes, int count, int top, bool negative,
                 decimal_t &out) noexcept {
    int first = 0;
    while (first < count && bytes[first] == 0) ++first;
    if (first == count) {
        out.exponent = -64;
        out.sign = 1;
        out.ndigits = 0;
        return;
    }
    int last = count - 1;
    while (bytes[last] == 0) --last;
    out.ndigits = static_cast<int16_t>(last - first + 1);
    out.exponent = static_cast<int16_t>(top - first + 1);
    out.sign = negative ? 0 : 1;
    std::memcpy(out.digits, bytes + first, static_cast<size_t>(last - first + 1));
}

void unpack_fields(const decimal_t &d, const Qualifier &q, Fields &out) noexcept {
    out = Fields{};
    if (d.sign == -1) return;
    out.negative = d.sign == 0;
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    const int exponent = d.exponent;
    // The byte at a position, 0 where the value has none.
    auto byte = [&](int position) -> unsigned {
        const auto i = static_cast<unsigned>(exponent - 1 - position);
        return i < static_cast<unsigned>(n) ? d.digits[i] : 0u;
    };
    if (!q.fraction_start()) {
        const int base = position_of(q.start);
        const int bytes = std::min((q.leading_digits() + 1) / 2, kTopPosition - base + 1);
        int64_t lead = 0;
        for (int k = bytes - 1; k >= 0; --k) lead = lead * 100 + byte(base + k);
        out.at(q.start) = lead;
        for (int u = q.start + 2; u <= q.last_whole_unit(); u += 2) out.at(u) = byte(position_of(u));
    }
    if (q.fraction_digits() > 0) {
        const auto f = static_cast<int32_t>(byte(-1) * 1000 + byte(-2) * 10 + byte(-3) / 10);
        out.fraction = f - f % fraction_step(q);
    }
}

void pack_fields(const Fields &f, const Qualifier &q, decimal_t &out) noexcept {
    // The qualifier's bytes from the top position down, then the normal
    // form: leading and trailing zero bytes dropped.
    const BytePositions range = byte_positions(q);
    const int count = std::min(range.count(), kSlots);
    unsigned char b[kSlots];
    auto at = [&](int position) -> unsigned char & { return b[range.top - position]; };
    if (!q.fraction_start()) {
        const int base = position_of(q.start);
        auto lead = static_cast<uint64_t>(f.at(q.start));
        for (int p = base; p <= range.top && range.top - p < count; ++p) {
            at(p) = static_cast<unsigned char>(lead % 100);
            lead /= 100;
        }
        for (int u = q.start + 2; u <= q.last_whole_unit(); u += 2) {
            at(position_of(u)) = static_cast<unsigned char>(f.at(u));
        }
    }
    if (q.fraction_digits() > 0) {
        const int32_t frac = f.fraction - f.fraction % fraction_step(q);
        const unsigned char pairs[3] = {static_cast<unsigned char>(frac / 1000),
                                        static_cast<unsigned char>(frac / 10 % 100),
                                        static_cast<unsigned char>(frac % 10 * 10)};
        for (int p = -1; p >= range.bottom && range.top - p < count; --p) at(p) = pairs[-p - 1];
    }
    load_digits(b, count, range.top, f.negative, out);
}

void fields_to_bytes(const decimal_t &d, const Qualifier &q, unsigned char *bytes) noexcept {
    unsigned char slots[kSlots];
    spread_digits(d, slots);
    const BytePositions range = byte_positions(q);
    for (int p = range.top; p >= range.bottom; --p) *bytes++ = slots[slot_of(p)];
}

void bytes_to_decimal(const unsigned char *bytes, const Qualifier &q, bool negative,
                      decimal_t &out) noexcept {
    const BytePositions range = byte_positions(q);
    load_digits(bytes, std::min(range.count(), kSlots), range.top, negative, out);
}

bool digits_in_range(const decimal_t &d) noexcept {
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    return std::all_of(d.digits, d.digits + n, [](unsigned char c) { return c <= 99; });
}

}  // namespace tarnwick::datetime
