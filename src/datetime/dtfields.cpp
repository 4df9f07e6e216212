// The DECIMAL digits of a DATETIME or INTERVAL and the field form: spreading
// a value into fields and packing fields back into the normal DECIMAL form.
//
// The digits are laid out in a fixed window of base-100 positions, -3 (the
// fifth fraction digit) up to 9 (the top byte of a nine-digit leading YEAR
// field); a value's bytes never fall outside it.
#include <algorithm>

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

// The normal DECIMAL form of the window: leading and trailing zero bytes
// dropped, zero as no digits with exponent -64.
void load_slots(const unsigned char (&slots)[kSlots], bool negative, decimal_t &out) {
    int first = 0;
    while (first < kSlots && slots[first] == 0) ++first;
    if (first == kSlots) {
        out.exponent = -64;
        out.sign = 1;
        out.ndigits = 0;
        return;
    }
    int last = kSlots - 1;
    while (slots[last] == 0) --last;
    out.ndigits = static_cast<int16_t>(last - first + 1);
    out.exponent = static_cast<int16_t>(kTopPosition - first + 1);
    out.sign = negative ? 0 : 1;
    std::copy(slots + first, slots + last + 1, out.digits);
}

}  // namespace

void unpack_fields(const decimal_t &d, const Qualifier &q, Fields &out) noexcept {
    out = Fields{};
    unsigned char slots[kSlots];
    spread_digits(d, slots);
    out.negative = d.sign == 0;
    if (!q.fraction_start()) {
        const int base = position_of(q.start);
        const int bytes = (q.leading_digits() + 1) / 2;
        int64_t lead = 0;
        for (int k = bytes - 1; k >= 0; --k) {
            if (base + k <= kTopPosition) lead = lead * 100 + slots[slot_of(base + k)];
        }
        out.at(q.start) = lead;
        for (int u = q.start + 2; u <= q.last_whole_unit(); u += 2) {
            out.at(u) = slots[slot_of(position_of(u))];
        }
    }
    if (q.fraction_digits() > 0) {
        const int32_t f = slots[slot_of(-1)] * 1000 + slots[slot_of(-2)] * 10 + slots[slot_of(-3)] / 10;
        out.fraction = f - f % fraction_step(q);
    }
}

void pack_fields(const Fields &f, const Qualifier &q, decimal_t &out) noexcept {
    unsigned char slots[kSlots] = {};
    if (!q.fraction_start()) {
        const int base = position_of(q.start);
        const int bytes = (q.leading_digits() + 1) / 2;
        uint64_t lead = static_cast<uint64_t>(f.at(q.start));
        // Valid qualifiers keep every byte inside the window; the bound
        // keeps any other one there too.
        for (int k = 0; k < bytes && base + k <= kTopPosition; ++k) {
            slots[slot_of(base + k)] = static_cast<unsigned char>(lead % 100);
            lead /= 100;
        }
        for (int u = q.start + 2; u <= q.last_whole_unit(); u += 2) {
            slots[slot_of(position_of(u))] = static_cast<unsigned char>(f.at(u));
        }
    }
    if (q.fraction_digits() > 0) {
        const int32_t frac = f.fraction - f.fraction % fraction_step(q);
        slots[slot_of(-1)] = static_cast<unsigned char>(frac / 1000);
        slots[slot_of(-2)] = static_cast<unsigned char>(frac / 10 % 100);
        slots[slot_of(-3)] = static_cast<unsigned char>(frac % 10 * 10);
    }
    load_slots(slots, f.negative, out);
}

void fields_to_bytes(const decimal_t &d, const Qualifier &q, unsigned char *bytes) noexcept {
    unsigned char slots[kSlots];
    spread_digits(d, slots);
    const BytePositions range = byte_positions(q);
    for (int p = range.top; p >= range.bottom; --p) *bytes++ = slots[slot_of(p)];
}

void bytes_to_decimal(const unsigned char *bytes, const Qualifier &q, bool negative,
                      decimal_t &out) noexcept {
    unsigned char slots[kSlots] = {};
    const BytePositions range = byte_positions(q);
    for (int p = range.top; p >= range.bottom; --p) slots[slot_of(p)] = *bytes++;
    load_slots(slots, negative, out);
}

bool digits_in_range(const decimal_t &d) noexcept {
    const int n = std::clamp<int>(d.ndigits, 0, 16);
    return std::all_of(d.digits, d.digits + n, [](unsigned char c) { return c <= 99; });
}

}  // namespace tarnwick::datetime
