// The Thai mode: TIS-620 text compared and keyed by fixed rules rather than
// tables. Leading vowels (0xE0..0xE4) are written before the consonant they
// follow in speech, so they collate after it; tone and diacritic marks
// (0xE7..0xEC in comparison, 0xE7..0xEE in keys) decide only when the rest
// is equal.
#include <cstring>

#include "gls/coll.h"

namespace tarnwick::gls::coll {
namespace {

bool is_leading_vowel(unsigned c) noexcept {
    return c >= 0xE0 && c <= 0xE4;
}
bool is_mark(unsigned c) noexcept {
    return c >= 0xE7 && c <= 0xEC;
}

// Bytes 0xD0..0xEF: type (1 other, 2 leading vowel, 3 mark moved to the
// secondary part) and the byte written to the key. Outside that range every
// byte is type 1 and maps to itself.
struct ThaiClass {
    unsigned char type;
    unsigned char mapped;
};
constexpr ThaiClass kThaiClasses[0x20] = {
    {1, 0xD0}, {1, 0x80}, {1, 0xD1}, {1, 0x81}, {1, 0x82}, {1, 0x83}, {1, 0x84}, {1, 0x85},  // D0
    {1, 0x86}, {1, 0x87}, {1, 0x88}, {1, 0xDB}, {1, 0xDC}, {1, 0xDD}, {1, 0xDE}, {1, 0xDF},  // D8
    {2, 0xE0}, {2, 0xE1}, {2, 0xE2}, {2, 0xE3}, {2, 0xE4}, {1, 0xE5}, {1, 0xE6}, {3, 0x8E},  // E0
    {3, 0x8F}, {3, 0x90}, {3, 0x91}, {3, 0x92}, {3, 0x93}, {3, 0x94}, {3, 0x95}, {1, 0xEF},  // E8
};
static_assert(sizeof kThaiClasses / sizeof kThaiClasses[0] == 0xF0 - 0xD0);

ThaiClass thai_class(unsigned c) noexcept {
    if (c >= 0xD0 && c < 0xF0) return kThaiClasses[c - 0xD0];
    return ThaiClass{1, static_cast<unsigned char>(c)};
}

// The next byte at or after p that is neither a leading vowel nor a mark
// (0 at the end).
unsigned next_base(const unsigned char *p) noexcept {
    while (*p != 0 && (is_leading_vowel(*p) || is_mark(*p))) ++p;
    return *p;
}

bool only_blanks(const unsigned char *p) noexcept {
    while (*p == ' ') ++p;
    return *p == 0;
}

// Appends to a buffer that counts every byte but stores only those that fit.
struct Part {
    unsigned char *data;
    std::size_t room;
    std::size_t n = 0;
    void put(unsigned char b) noexcept {
        if (n < room) data[n] = b;
        ++n;
    }
};

}  // namespace

int thai_compare(const unsigned char *a, const unsigned char *b) noexcept {
    int remembered = 0;
    for (;;) {
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        const bool mark_a = is_mark(*a);
        const bool mark_b = is_mark(*b);
        if (!mark_a && !mark_b) break;
        if (mark_a && mark_b) {
            if (remembered == 0) remembered = static_cast<int>(*a) - static_cast<int>(*b);
            ++a;
            ++b;
        } else if (mark_a) {
            if (remembered == 0) remembered = 1;
            ++a;
        } else {
            if (remembered == 0) remembered = -1;
            ++b;
        }
    }
    if (*a == 0 && *b == 0) return remembered;
    if (*a == 0) return only_blanks(b) ? remembered : -1;
    if (*b == 0) return only_blanks(a) ? remembered : 1;

    const int ca = *a;
    const int cb = *b;
    const bool vowel_a = is_leading_vowel(*a);
    const bool vowel_b = is_leading_vowel(*b);
    if (!vowel_a && !vowel_b) return ca - cb;
    const int base_a = vowel_a ? static_cast<int>(next_base(a + 1)) : ca;
    const int base_b = vowel_b ? static_cast<int>(next_base(b + 1)) : cb;
    if (vowel_a && vowel_b) return base_a == base_b ? ca - cb : base_a - base_b;
    if (vowel_b) return ca == base_b ? -1 : ca - base_b;
    return base_a == cb ? 1 : base_a - cb;
}

long thai_transform(const unsigned char *s, std::size_t n, unsigned char *out,
                    long size) noexcept {
    // The primary part goes straight to out; the secondary part follows its
    // terminator. Positions count from 1 and stop at 255.
    const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : 0;
    Part primary{out, room};
    {
        unsigned pending = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const ThaiClass k = thai_class(s[i]);
            if (k.type == 3) continue;
            if (k.type == 2 && pending == 0) {
                pending = k.mapped;
                continue;
            }
            primary.put(k.mapped);
            if (pending != 0) primary.put(static_cast<unsigned char>(pending));
            pending = 0;
        }
        if (pending != 0) primary.put(static_cast<unsigned char>(pending));
        primary.put(0);
    }
    const std::size_t start = primary.n;
    Part secondary{start < room ? out + start : nullptr, start < room ? room - start : 0};
    unsigned position = 1;
    unsigned pending = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ThaiClass k = thai_class(s[i]);
        if (k.type == 3) {
            secondary.put(static_cast<unsigned char>(position));
            secondary.put(k.mapped);
        } else if (k.type == 2 && pending == 0) {
            pending = 1;
            if (position < 255) ++position;
        } else {
            pending = 0;
            if (position < 255) ++position;
        }
    }
    const std::size_t total = start + secondary.n;
    if (total < room) out[total] = 0;
    return static_cast<long>(total);
}

}  // namespace tarnwick::gls::coll
