// DECIMAL addition, subtraction, multiplication and division.
//
// Results are fixed to the digit: a sum is exact over a window of 17 digits
// from the larger operand's first digit (the smaller operand's digits below
// it are dropped, not rounded); products are exact; a quotient is computed
// to 17 significant digits, truncated. The normaliser then rounds half up on
// the 17th significant digit. Sums work lane-wise on digit words (base 100,
// eight digits a word); products and quotients on the operands read as
// integers below 10^32, in 64-bit words. Nothing allocates.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The window sum is written out in assembly on x86-64 when optimising (its
// operands need more registers than an unoptimised build leaves). Sanitizer
// builds take the portable steps instead: the sanitizers see nothing inside
// assembly, and the tests that compare the short way with the general one
// then check the portable steps too.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TW_SANITIZED_BUILD 1
#endif
#if defined(__x86_64__) && defined(__OPTIMIZE__) && !defined(TW_SANITIZED_BUILD)
#define TW_SUM_WINDOW_ASM 1
#endif

#include "types/decimal.h"
#include "types/decimal_internal.h"
#include "types/decimal_words.h"

namespace tarnwick::types {

using detail::DigitWords;
using detail::u128;

namespace {

// Positions of the sum buffer: 0 takes a carry out of a's first digit, a's
// digits stand at 1..16, and the smaller operand reaches down to 17.
constexpr int kSumWindow = 17;

// a + b or a - b on magnitudes, |a| >= |b|; the sign is given. Written
// without branches on the data: which operand is larger and whether the
// signs differ are as likely as not. Operands travel in registers: spilling
// them to memory in pieces costs more than the arithmetic.
[[gnu::always_inline]] inline DecStatus add_magnitudes(DigitWords a, DigitWords b, bool subtract, bool negative,
                                                       decimal_t &r) noexcept {
    // b at positions 1 + shift onwards, cut after position 17; a shift of 17
    // or more (and a zero b) leaves nothing of it.
    const int shift = a.exponent - b.exponent < kSumWindow ? a.exponent - b.exponent : kSumWindow;
    const int bits = 8 * (1 + shift);  // 8..144
    const int rem = bits & 63;
    // The 192-bit string (b.hi, b.lo, 0) moved down by bits.
    const uint64_t hi_down = b.hi >> rem;
    const uint64_t lo_down = b.lo >> rem | (b.hi << 1) << (63 - rem);
    const uint64_t tail = (b.lo << 1) << (63 - rem);
    const bool one_word = bits >= 64;
    const bool two_words = bits >= 128;
    uint64_t b0 = one_word ? 0 : hi_down;
    uint64_t b1 = two_words ? 0 : (one_word ? hi_down : lo_down);
    uint64_t b2 = (two_words ? hi_down : (one_word ? lo_down : tail)) & 0xFFFF000000000000ULL;
    // a - b = a + (99...9 - b) + 1 over the 24 positions, the carry out of
    // the first one dropped.
    constexpr uint64_t kNines = 0x6363636363636363ULL;
    const uint64_t flip = 0 - static_cast<uint64_t>(subtract);
    b0 ^= (b0 ^ (kNines - b0)) & flip;
    b1 ^= (b1 ^ (kNines - b1)) & flip;
    b2 ^= (b2 ^ (kNines - b2)) & flip;
    unsigned carry = subtract;
    const uint64_t r2 = detail::add_lanes(a.lo << 56, b2, carry);
    const uint64_t r1 = detail::add_lanes(a.hi << 56 | a.lo >> 8, b1, carry);
    const uint64_t r0 = detail::add_lanes(a.hi >> 8, b0, carry);
    // Usually the first digit stands at position 0 (a carry) or 1; deeper
    // cancellation takes the general way.
    if (r0 < (1ULL << 48)) return detail::finish_words(r0, r1, r2, 0, a.exponent + 1, negative, r);
    const int drop = (r0 >> 56) == 0 ? 8 : 0;
    uint64_t d0 = r0 << drop | r1 >> (56 - drop) >> 8;
    uint64_t d1 = r1 << drop | r2 >> (56 - drop) >> 8;
    unsigned up = ((r2 << drop) >> 56) >= 50;
    return detail::store_rounded(d0, d1, up, a.exponent + 1 - drop / 8, negative, r);
}

// Reads both operands; a NULL or an unusable one decides the result, which
// is then written, and true is returned.
[[gnu::always_inline]] inline bool read_operands(const decimal_t &x, const decimal_t &y, decimal_t &r, DigitWords &a, DigitWords &b,
                   DecStatus &status) noexcept {
    if (decimal_is_null(x) || decimal_is_null(y)) {
        set_decimal_null(r);
        status = DecStatus::kOk;
        return true;
    }
    if ((detail::read_digit_words(x, a) | detail::read_digit_words(y, b)) != 0) {
        status = detail::not_a_number(r);
        return true;
    }
    return false;
}

// x + y, or x - y with negate_y.
[[gnu::always_inline]] inline DecStatus add_signed(DigitWords x, DigitWords y, bool negate_y,
                                                   decimal_t &r) noexcept {
    y.negative ^= negate_y && !detail::is_zero(y);
    const bool swap = detail::magnitude_less(x, y);
    DigitWords big;
    DigitWords small;
    big.hi = swap ? y.hi : x.hi;
    big.lo = swap ? y.lo : x.lo;
    big.exponent = swap ? y.exponent : x.exponent;
    big.negative = swap ? y.negative : x.negative;
    small.hi = swap ? x.hi : y.hi;
    small.lo = swap ? x.lo : y.lo;
    small.exponent = swap ? x.exponent : y.exponent;
    if (detail::is_zero(big)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    return add_magnitudes(big, small, x.negative != y.negative, big.negative, r);
}

// (hi:lo) += (bh:bl) modulo 2^128.
[[gnu::always_inline]] inline void add_words(uint64_t &hi, uint64_t &lo, uint64_t bh, uint64_t bl) noexcept {
#if defined(__x86_64__)
    unsigned long long h;
    unsigned long long l;
    _addcarry_u64(_addcarry_u64(0, lo, bl, &l), hi, bh, &h);
    hi = h;
    lo = l;
#else
    const u128 v = (static_cast<u128>(hi) << 64 | lo) + (static_cast<u128>(bh) << 64 | bl);
    hi = static_cast<uint64_t>(v >> 64);
    lo = static_cast<uint64_t>(v);
#endif
}

// No digit in use above 99 and first digits nonzero in both records, whose
// counts are 1 + lx and 1 + ly (0..15).
[[gnu::always_inline]] inline bool digits_usable(const decimal_t &x, uint64_t lx, const decimal_t &y,
                                                 uint64_t ly) noexcept {
#if defined(__SSE2__)
    // Both records at once in vector registers. 16 bytes of 99 and 16 of
    // 255: the 16 bytes from 15 - l are the largest digit allowed at each
    // place of a record with l + 1 digits (the places beyond them unused).
    alignas(16) static constexpr unsigned char kLargest[32] = {
        99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,  99,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x.digits));
    const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y.digits));
    // Nonzero bytes mark a digit above what its place allows in either
    // record, or a first digit 0 in either (1 - min, saturated, in the
    // first byte only).
    const __m128i over =
        _mm_or_si128(_mm_subs_epu8(vx, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLargest + 15 - lx))),
                     _mm_subs_epu8(vy, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLargest + 15 - ly))));
    const __m128i lead = _mm_subs_epu8(_mm_cvtsi32_si128(1), _mm_min_epu8(vx, vy));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(over, lead), _mm_setzero_si128())) == 0xFFFF;
#else
    const uint64_t xh = detail::load_word(x.digits) & detail::kDigitMasks.hi[lx + 1];
    const uint64_t xl = detail::load_word(x.digits + 8) & detail::kDigitMasks.lo[lx + 1];
    const uint64_t yh = detail::load_word(y.digits) & detail::kDigitMasks.hi[ly + 1];
    const uint64_t yl = detail::load_word(y.digits + 8) & detail::kDigitMasks.lo[ly + 1];
    const uint64_t bad = detail::invalid_lanes(xh) | detail::invalid_lanes(xl) | detail::invalid_lanes(yh) |
                         detail::invalid_lanes(yl);
    return bad == 0 && std::min(xh, yh) >= (1ULL << 56);
#endif
}

// Per kind of sum (0 a sum of magnitudes, 1 a difference): the complement
// mask for b, the lane bias, and what goes into position 17's lane beside
// its digit (50 + 156 for a sum, 50 + 1 for a difference).
struct SumKind {
    uint64_t flip;
    uint64_t bias;
    uint64_t lane17;
};

// Moving a digit string down by s = 0..17 bytes: (hi, lo) times m is the
// 192-bit string (x2, x1, x0), and three consecutive words of
// (-, 0, x2, x1, x0, 0) from word `at` (1..3) on are (hi, lo, 0) moved down.
// A multiplication does in one instruction per word what a double shift
// by a variable count does in several, and the words are picked by address
// rather than by a chain of selections. From 17 on nothing is left (m 0).
struct MoveDown {
    uint64_t m;
    uint64_t at;
};

// Everything the window sum looks up, behind one address: one copy for a
// sum of magnitudes, one for a difference.
struct SumTables {
    detail::DigitMasks masks;
    MoveDown moves[kSumWindow + 1];
    SumKind kind;
};
constexpr SumTables sum_tables(SumKind kind) noexcept {
    SumTables t{detail::kDigitMasks, {}, kind};
    t.moves[0] = {1, 3};
    for (int s = 1; s <= 16; ++s) t.moves[s] = {1ULL << (8 * ((16 - s) % 8)), s <= 8 ? 2ULL : 1ULL};
    t.moves[kSumWindow] = {0, 1};
    return t;
}
inline constexpr SumTables kSumTables[2] = {sum_tables({0, detail::kLaneBias, 206ULL << 56}),
                                            sum_tables({~0ULL, 0, 51ULL << 56})};

// The lanes of a + b or a - b over the window, a the operand with the
// larger key (exponent, digits; x when equal) and b moved down to it.
struct LaneSum {
    uint64_t hi;   // positions 1..8, biased: a lane below 156 carried
    uint64_t lo;   // positions 9..16
    uint64_t rh;   // the same lanes with the bias taken back
    uint64_t rl;
    uint64_t w17;  // the word whose first lane is position 17, plus lane17
    int64_t ea;    // a's exponent
    bool swap;     // y's key is the larger
    bool carry;    // out of position 1
};

// The window sum of two usable records (counts 1 + lx, 1 + ly; kind 0 a sum
// of magnitudes, 1 a difference): reads both, orders them by key, moves the
// smaller one down by the difference of the exponents, and adds.
// Selections, not branches: which operand is larger and how far apart they
// are is as likely as not, and the compiler turns a run of selections on
// one condition into a branch (and spills a dozen values around it), so on
// x86-64 the whole step is written out.
[[gnu::always_inline]] inline LaneSum sum_window(const decimal_t &x, uint64_t lx, const decimal_t &y, uint64_t ly,
                                                 unsigned kind) noexcept {
    LaneSum r;
    const SumTables &tab = kSumTables[kind];
#if defined(TW_SUM_WINDOW_ASM)
    int64_t p = x.exponent;
    int64_t q = y.exponent;
    uint64_t m = lx;
    uint64_t n = ly;
    uint64_t words[6];
    uint64_t ta;
    uint64_t td;
    bool swap;
    bool carry;
    static_assert(offsetof(decimal_t, digits) == 6);
    static_assert(sizeof(MoveDown) == 16);
    __asm__(
        // Digit words, zero beyond the counts.
        "mov 6(%[x]), %[xh]\n\t"
        "mov 14(%[x]), %[xl]\n\t"
        "mov 6(%[y]), %[yh]\n\t"
        "mov 14(%[y]), %[yl]\n\t"
        "bswap %[xh]\n\t"
        "bswap %[xl]\n\t"
        "bswap %[yh]\n\t"
        "bswap %[yl]\n\t"
        "and %c[hi]+8(%[tab],%[m],8), %[xh]\n\t"
        "and %c[lo]+8(%[tab],%[m],8), %[xl]\n\t"
        "and %c[hi]+8(%[tab],%[n],8), %[yh]\n\t"
        "and %c[lo]+8(%[tab],%[n],8), %[yl]\n\t"
        // a to (xh, xl), b to (yh, yl): by (exponent, hi, lo), signed.
        "cmp %[yl], %[xl]\n\t"
        "mov %[xh], %[m]\n\t"
        "sbb %[yh], %[m]\n\t"
        "mov %[p], %[m]\n\t"
        "sbb %[q], %[m]\n\t"
        "setl %[swap]\n\t"
        "mov %[xh], %[m]\n\t"
        "cmovl %[yh], %[xh]\n\t"
        "cmovl %[m], %[yh]\n\t"
        "mov %[xl], %[m]\n\t"
        "cmovl %[yl], %[xl]\n\t"
        "cmovl %[m], %[yl]\n\t"
        // The larger exponent to p; min(|ex - ey|, 17) picks the move.
        "mov %[p], %[m]\n\t"
        "sub %[q], %[m]\n\t"
        "cmovl %[q], %[p]\n\t"
        "mov %[m], %[n]\n\t"
        "neg %[n]\n\t"
        "cmovg %[n], %[m]\n\t"
        "mov $17, %k[n]\n\t"
        "cmp %[n], %[m]\n\t"
        "cmovg %[n], %[m]\n\t"
        "shl $4, %k[m]\n\t"
        "mov %c[moves](%[tab],%[m]), %[n]\n\t"
        "mov %c[moves]+8(%[tab],%[m]), %[m]\n\t"
        "mov %[yh], %[ta]\n\t"
        "mul %[n]\n\t"
        "mov %[ta], %[yh]\n\t"
        "mov %[td], %[q]\n\t"
        "mov %[yl], %[ta]\n\t"
        "mul %[n]\n\t"
        "or %[td], %[yh]\n\t"
        "lea %[words], %[td]\n\t"
        "movq $0, 8(%[td])\n\t"
        "mov %[q], 16(%[td])\n\t"
        "mov %[yh], 24(%[td])\n\t"
        "mov %[ta], 32(%[td])\n\t"
        "movq $0, 40(%[td])\n\t"
        "mov (%[td],%[m],8), %[yh]\n\t"
        "mov 8(%[td],%[m],8), %[yl]\n\t"
        "mov 16(%[td],%[m],8), %[n]\n\t"
        // Complement, bias and add; position 17 only for its carry.
        "xor %c[kind](%[tab]), %[yh]\n\t"
        "xor %c[kind](%[tab]), %[yl]\n\t"
        "xor %c[kind](%[tab]), %[n]\n\t"
        "add %c[kind]+8(%[tab]), %[xh]\n\t"
        "add %c[kind]+8(%[tab]), %[xl]\n\t"
        "add %c[kind]+16(%[tab]), %[n]\n\t"
        "adc %[yl], %[xl]\n\t"
        "adc %[yh], %[xh]\n\t"
        "setc %[carry]\n\t"
        // Lanes that did not carry give the 156 back.
        "movabs $0x0101010101010101, %[q]\n\t"
        "mov %[xh], %[yh]\n\t"
        "shr $7, %[yh]\n\t"
        "and %[q], %[yh]\n\t"
        "imul $-0x9c, %[yh], %[yh]\n\t"
        "add %[xh], %[yh]\n\t"
        "mov %[xl], %[yl]\n\t"
        "shr $7, %[yl]\n\t"
        "and %[q], %[yl]\n\t"
        "imul $-0x9c, %[yl], %[yl]\n\t"
        "add %[xl], %[yl]"
        : [p] "+r"(p), [q] "+r"(q), [m] "+r"(m), [n] "+r"(n), [xh] "=&r"(r.hi), [xl] "=&r"(r.lo),
          [yh] "=&r"(r.rh), [yl] "=&r"(r.rl), [ta] "=&a"(ta), [td] "=&d"(td), [swap] "=m"(swap),
          [carry] "=m"(carry), [words] "=m"(words)
        : [x] "r"(&x), [y] "r"(&y), [tab] "r"(&tab), [hi] "i"(offsetof(SumTables, masks.hi)), [lo] "i"(offsetof(SumTables, masks.lo)),
          [moves] "i"(offsetof(SumTables, moves)), [kind] "i"(offsetof(SumTables, kind))
        : "cc", "memory");
    r.swap = swap;
    r.carry = carry;
    r.ea = p;
    r.w17 = static_cast<uint64_t>(n);
#else
    const SumKind &k = tab.kind;
    const uint64_t xh = detail::load_word(x.digits) & tab.masks.hi[lx + 1];
    const uint64_t xl = detail::load_word(x.digits + 8) & tab.masks.lo[lx + 1];
    const uint64_t yh = detail::load_word(y.digits) & tab.masks.hi[ly + 1];
    const uint64_t yl = detail::load_word(y.digits + 8) & tab.masks.lo[ly + 1];
    const int64_t ex = x.exponent;
    const int64_t ey = y.exponent;
    const u128 vx = static_cast<u128>(xh) << 64 | xl;
    const u128 vy = static_cast<u128>(yh) << 64 | yl;
    r.swap = (ex < ey) | ((ex == ey) & (vx < vy));
    const u128 a = r.swap ? vy : vx;
    const u128 b = r.swap ? vx : vy;
    r.ea = ex > ey ? ex : ey;
    const int64_t d = ex > ey ? ex - ey : ey - ex;
    const MoveDown &move = tab.moves[d < kSumWindow ? d : kSumWindow];
    const u128 ph = (b >> 64) * move.m;
    const u128 pl = static_cast<uint64_t>(b) * static_cast<u128>(move.m);
    const uint64_t words[6] = {0, 0, static_cast<uint64_t>(ph >> 64),
                               static_cast<uint64_t>(ph) | static_cast<uint64_t>(pl >> 64), static_cast<uint64_t>(pl),
                               0};
    const uint64_t *u = words + move.at;
    const uint64_t w17 = (u[2] ^ k.flip) + k.lane17;
    uint64_t hi;
    uint64_t lo;
    const unsigned c9 =
        detail::add_with_carry(static_cast<uint64_t>(a) + k.bias, u[1] ^ k.flip, w17 < k.lane17, lo);
    r.carry = detail::add_with_carry(static_cast<uint64_t>(a >> 64) + k.bias, u[0] ^ k.flip, c9, hi) != 0;
    r.hi = hi;
    r.lo = lo;
    r.rh = hi - ((hi >> 7) & detail::kLaneOnes) * 0x9C;
    r.rl = lo - ((lo >> 7) & detail::kLaneOnes) * 0x9C;
    r.w17 = w17;
#endif
    return r;
}

// Digits of the 128-bit lane string (hi, lo), not zero, without trailing
// zero digits. A branch: whether the last eight digits are all zero
// follows the data's length, which runs alike from one value to the next.
[[gnu::always_inline]] inline int digit_count(uint64_t hi, uint64_t lo) noexcept {
    if (lo != 0) [[likely]] {
        return 16 - static_cast<int>(static_cast<unsigned>(std::countr_zero(lo)) >> 3);
    }
    return 8 - static_cast<int>(static_cast<unsigned>(std::countr_zero(hi)) >> 3);
}

// quick_sum's result when the sum carries out of position 1 (sh:sl the
// biased lanes with the rounding of position 17 in, round_add that
// rounding): the unrounded sum, 16 digits from the carry and rounding on
// position 16; or, without that carry, a rounding that ran through sixteen
// 99s. Out of line: it keeps the common way short.
[[gnu::noinline]] DecStatus carried_sum(uint64_t sh, uint64_t sl, unsigned round_add, int ea, bool negative,
                                        decimal_t &r) noexcept {
    add_words(sh, sl, 0 - static_cast<uint64_t>(round_add), 0 - static_cast<uint64_t>(round_add));
    const uint64_t qh = sh - ((sh & detail::kLaneHighs) >> 7) * 0x9C;
    const uint64_t ql = sl - ((sl & detail::kLaneHighs) >> 7) * 0x9C;
    if ((sh >> 63) != 0) return detail::store_rounded(qh, ql, round_add, ea, negative, r);
    return detail::store_rounded(1ULL << 56 | qh >> 8, qh << 56 | ql >> 8, (ql & 0xFF) >= 50, ea + 1, negative, r);
}

// The sum of two operands in normal form with 1..16 digits each and signs
// 0 or 1, as add_magnitudes computes it, without a branch on the data:
// which operand is larger, how far apart they are and whether the signs
// differ are as likely as not. Returns false, having written nothing, for
// operands outside its reach and for results it leaves to add_magnitudes (a
// first digit that cancels, an exponent out of range).
//
// The window is the larger operand a's 16 digits (positions 1..16) and one
// more (17). The smaller operand b moves down by whole bytes: its digits at
// positions 1..16 are a lane string u, the one at 17 a single digit x17.
// Lanes are biased so that a base-100 carry is a binary one: a sum adds a +
// 156 + u per lane, a difference a + (255 - u), which is a + 156 + (99 -
// u), the complement of b whose + 1 goes in at position 17. After the
// binary addition a lane below 156 carried; one above did not and gives
// the 156 back. Position 17 only decides the carry into 16, and brings the
// half-up rounding on it along: x17 + 50 (sum) or 99 - x17 + 1 + 50
// (difference) reaching 100. That rounding is right unless the first digit
// carries (then position 16 rounds instead) or cancels.
//
// rule: the result's sign is the larger operand's (flag: negate y), or
// (core; flag: subtract) a's, turned when b is larger and flag is given.
enum class SignRule { kLarger, kCore };
template <SignRule rule>
[[gnu::always_inline]] inline bool quick_sum(const decimal_t &x, const decimal_t &y, bool flag, decimal_t &r,
                                             DecStatus &status) noexcept {
    // Sign and count of each record in one word, the count less one: signs
    // 0 or 1 (other positive signs take the general way), counts 1..16.
    const uint32_t tx = (static_cast<uint32_t>(static_cast<uint16_t>(x.ndigits)) << 16 |
                         static_cast<uint16_t>(x.sign)) - 0x10000;
    const uint32_t ty = (static_cast<uint32_t>(static_cast<uint16_t>(y.ndigits)) << 16 |
                         static_cast<uint16_t>(y.sign)) - 0x10000;
    if (((tx | ty) & 0xFFF0FFFEu) != 0) return false;
    const uint64_t lx = tx >> 16;
    const uint64_t ly = ty >> 16;
    const unsigned sx = tx & 1;
    if (!digits_usable(x, lx, y, ly)) return false;
    unsigned subtract;
    if constexpr (rule == SignRule::kLarger) {
        subtract = (tx ^ ty ^ static_cast<unsigned>(flag)) & 1;
    } else {
        subtract = flag;
    }
    const LaneSum sum = sum_window(x, lx, y, ly, subtract);
    const unsigned positive = sx ^ (subtract & static_cast<unsigned>(sum.swap));
    const int ea = static_cast<int>(sum.ea);
    // The general way for: a first digit 0, or 1 followed by seven zeros
    // (the rounding may have carried into a first digit that was 0); an
    // exponent out of range.
    if (sum.rh <= (1ULL << 56)) [[unlikely]] return false;
    if (static_cast<unsigned>(ea + 64) > 126u) [[unlikely]] return false;
    if (static_cast<unsigned>(sum.carry) > subtract) [[unlikely]] {
        // A carry out of a sum's first digit.
        const unsigned round = ((sum.w17 - kSumTables[0].kind.lane17) >> 56) >= 50 ? 1 : 0;
        status = carried_sum(sum.hi, sum.lo, round, ea, positive == 0, r);
        return true;
    }
    r.exponent = static_cast<int16_t>(ea);
    r.sign = static_cast<int16_t>(positive);
    r.ndigits = static_cast<int16_t>(digit_count(sum.rh, sum.rl));
    detail::store_word(r.digits, sum.rh);
    detail::store_word(r.digits + 8, sum.rl);
    status = DecStatus::kOk;
    return true;
}

#if defined(TW_SUM_WINDOW_ASM)
// The whole-sum block's rare steps go to a section of their own where the
// object format has one; elsewhere the common step jumps over them.
#if defined(__ELF__)
#define TW_SUM_COLD_BEGIN ".pushsection .text.unlikely, \"ax\", @progbits\n"
#define TW_SUM_COLD_END ".popsection\n"
#else
#define TW_SUM_COLD_BEGIN "jmp 9f\n"
#define TW_SUM_COLD_END ""
#endif

// What the whole-sum block below looks up, behind one address. Vector
// entries are aligned for use as memory operands.
struct alignas(16) FastSumTables {
    unsigned char used[16][16];  // used[l]: 0xFF over the first l + 1 places
    unsigned char lead[16];      // 0xFF (-1) at the first place only
    unsigned char limit[16];     // 29 at the first place, 28 elsewhere
    uint64_t flip[2];            // per kind of sum (0 sum, 1 difference)
    uint64_t bias[2];
    uint64_t lane17[2];
    uint64_t move_m[kSumWindow + 1];  // by 17 - shift
    uint64_t minus17;
    uint64_t zero;
    uint64_t ones;
    uint64_t one56;
};
constexpr FastSumTables fast_sum_tables() noexcept {
    FastSumTables t{};
    for (int l = 0; l < 16; ++l) {
        for (int i = 0; i <= l; ++i) t.used[l][i] = 0xFF;
    }
    t.lead[0] = 0xFF;
    for (int i = 0; i < 16; ++i) t.limit[i] = i == 0 ? 29 : 28;
    for (int k = 0; k < 2; ++k) {
        t.flip[k] = kSumTables[k].kind.flip;
        t.bias[k] = kSumTables[k].kind.bias;
        t.lane17[k] = kSumTables[k].kind.lane17;
    }
    for (int s = 0; s <= kSumWindow; ++s) {
        t.move_m[kSumWindow - s] = kSumTables[0].moves[s].m;
    }
    t.minus17 = static_cast<uint64_t>(-kSumWindow);
    t.ones = detail::kLaneOnes;
    t.one56 = 1ULL << 56;
    return t;
}
constexpr FastSumTables kFastSum = fast_sum_tables();

// x + y (x - y with negate) for the operands and results quick_sum handles
// without its out-of-line step: both records with signs 0 or 1, 1..16
// digits of at most 99 and a nonzero first digit; a result whose first
// digit neither carries out nor cancels and whose exponent is in range.
// Everything else, and a carry out of the first digit, goes to `rest`
// with nothing written. The same steps as sum_window and quick_sum, in one
// block that keeps to the registers a call may clobber, so the function
// saves none: the operands' addresses are set aside in memory once the
// digits are read, and the record checks run in vector registers. Digits
// are read through the count masks, so nothing beyond a count matters;
// the result is written last, so it may be an operand.
template <bool kNegate>
[[gnu::always_inline]] inline DecStatus fast_sum(const decimal_t &x, const decimal_t &y, decimal_t &r,
                                                 DecStatus (*rest)(const decimal_t &, const decimal_t &,
                                                                   decimal_t &) noexcept) noexcept {
    const decimal_t *px = &x;
    const decimal_t *py = &y;
    decimal_t *pr = &r;
    int fallback;
    static_assert(offsetof(decimal_t, digits) == 6 && offsetof(decimal_t, sign) == 2 &&
                  offsetof(decimal_t, ndigits) == 4);
    static_assert(offsetof(FastSumTables, used) == 0);
    const decimal_t *keep[3];
    uint32_t head;
    __asm__(
        // Sign and count of each record less 0x10000: signs 0 or 1, counts
        // 1..16.
        "lea %[tab], %%r11\n\t"
        "mov 2(%%rdi), %%eax\n\t"
        "mov 2(%%rsi), %%ecx\n\t"
        "sub $0x10000, %%eax\n\t"
        "sub $0x10000, %%ecx\n\t"
        "mov %%eax, %%r8d\n\t"
        "or %%ecx, %%r8d\n\t"
        "test $0xFFF0FFFE, %%r8d\n\t"
        "jnz 7f\n\t"
        // r10: 1 when the magnitudes are subtracted.
        "mov %%eax, %%r10d\n\t"
        "xor %%ecx, %%r10d\n\t"
        ".if %c[neg]\n\t"
        "xor $1, %%r10d\n\t"
        ".endif\n\t"
        "and $1, %%r10d\n\t"
        // Count less one, times 16: the row of used places. A used place
        // above 99, or a first digit 0 (less one: 255), in either record
        // sets a high bit.
        "shr $12, %%eax\n\t"
        "shr $12, %%ecx\n\t"
        "movdqu 6(%%rdi), %%xmm0\n\t"
        "movdqu 6(%%rsi), %%xmm1\n\t"
        "pand (%%r11,%%rax), %%xmm0\n\t"
        "pand (%%r11,%%rcx), %%xmm1\n\t"
        "paddb %c[lead](%%r11), %%xmm0\n\t"
        "paddb %c[lead](%%r11), %%xmm1\n\t"
        "pmaxub %%xmm1, %%xmm0\n\t"
        "paddusb %c[limit](%%r11), %%xmm0\n\t"
        "pmovmskb %%xmm0, %%r8d\n\t"
        "test %%r8d, %%r8d\n\t"
        "jnz 7f\n\t"
        "mov %%rdi, %[keep_x]\n\t"
        "mov %%rsi, %[keep_y]\n\t"
        "mov %%rdx, %[keep_r]\n\t"
        // r8: ex - ey; r9: minus the shift, at least -17. Off the digits'
        // path, so the multiplier is ready when they are.
        "movswq (%%rdi), %%r8\n\t"
        "movswq (%%rsi), %%r9\n\t"
        "sub %%r9, %%r8\n\t"
        "mov %%r8, %%r9\n\t"
        "neg %%r9\n\t"
        "cmovg %%r8, %%r9\n\t"
        "cmp $-17, %%r9\n\t"
        "cmovl %c[minus17](%%r11), %%r9\n\t"
        // Digit words, zero beyond the counts: x to (rcx, rdi), y to
        // (rdx, rsi).
        "mov 6(%%rsi), %%rdx\n\t"
        "mov 14(%%rsi), %%rsi\n\t"
        "and (%%r11,%%rcx), %%rdx\n\t"
        "and 8(%%r11,%%rcx), %%rsi\n\t"
        "mov 6(%%rdi), %%rcx\n\t"
        "mov 14(%%rdi), %%rdi\n\t"
        "and (%%r11,%%rax), %%rcx\n\t"
        "and 8(%%r11,%%rax), %%rdi\n\t"
        "bswap %%rdx\n\t"
        "bswap %%rsi\n\t"
        "bswap %%rcx\n\t"
        "bswap %%rdi\n\t"
        // Order by (exponent, digits): a to (rcx, rdi), b to (rsi, rax).
        "cmp %%rsi, %%rdi\n\t"
        "mov %%rcx, %%rax\n\t"
        "sbb %%rdx, %%rax\n\t"
        "sbb $0, %%r8\n\t"
        "mov %%rsi, %%rax\n\t"
        "cmovl %%rdi, %%rax\n\t"
        "cmovl %%rsi, %%rdi\n\t"
        "mov %%rdx, %%rsi\n\t"
        "cmovl %%rcx, %%rsi\n\t"
        "cmovl %%rdx, %%rcx\n\t"
        // The result's exponent and sign: the larger record's (its sign
        // turned when it is a negated y); the exponent in range.
        "mov %[keep_x], %%rdx\n\t"
        "cmovl %[keep_y], %%rdx\n\t"
        ".if %c[neg]\n\t"
        "setl %%r8b\n\t"
        "movzbl %%r8b, %%r8d\n\t"
        "shl $16, %%r8d\n\t"
        "xor (%%rdx), %%r8d\n\t"
        ".else\n\t"
        "mov (%%rdx), %%r8d\n\t"
        ".endif\n\t"
        "mov %%r8d, %[head]\n\t"
        "movswl %%r8w, %%edx\n\t"
        "add $64, %%edx\n\t"
        "cmp $126, %%edx\n\t"
        "ja 8f\n\t"
        // b moved down: (rsi, rax) times m is (x2, x1, x0) in (rdx, rsi,
        // r8); the words at positions 1..8, 9..16 and 17.. (to rax, rdx,
        // rsi) are (0, x2, x1) for shifts from 9 on, (x2, x1, x0) for 1..8
        // and (x1, x0, 0) for 0.
        "mulq %c[move_m](%%r11,%%r9,8)\n\t"
        "mov %%rax, %%r8\n\t"
        "mov %%rsi, %%rax\n\t"
        "mov %%rdx, %%rsi\n\t"
        "mulq %c[move_m](%%r11,%%r9,8)\n\t"
        "or %%rax, %%rsi\n\t"
        "xor %%eax, %%eax\n\t"
        "cmp $-8, %%r9\n\t"
        "cmovge %%rdx, %%rax\n\t"
        "cmovge %%rsi, %%rdx\n\t"
        "cmovge %%r8, %%rsi\n\t"
        "test %%r9, %%r9\n\t"
        "cmovz %%rdx, %%rax\n\t"
        "cmovz %%rsi, %%rdx\n\t"
        "cmovz %c[zero](%%r11), %%rsi\n\t"
        // Complement, bias and add; position 17 only for its carry. r10
        // less the carry out is 0 unless a sum carries out of its first
        // digit (a difference always carries out).
        "xor %c[flip](%%r11,%%r10,8), %%rax\n\t"
        "xor %c[flip](%%r11,%%r10,8), %%rdx\n\t"
        "xor %c[flip](%%r11,%%r10,8), %%rsi\n\t"
        "add %c[bias](%%r11,%%r10,8), %%rcx\n\t"
        "add %c[bias](%%r11,%%r10,8), %%rdi\n\t"
        "add %c[lane17](%%r11,%%r10,8), %%rsi\n\t"
        "adc %%rdx, %%rdi\n\t"
        "adc %%rax, %%rcx\n\t"
        "sbb $0, %%r10d\n\t"
        "jnz 8f\n\t"
        // Lanes that did not carry give the 156 back; a first digit 0, or
        // 1 followed by seven zeros, takes the other way.
        "mov %%rcx, %%rax\n\t"
        "shr $7, %%rax\n\t"
        "and %c[ones](%%r11), %%rax\n\t"
        "imul $-156, %%rax, %%rax\n\t"
        "add %%rcx, %%rax\n\t"
        "cmp %c[one56](%%r11), %%rax\n\t"
        "jbe 8f\n\t"
        "mov %%rdi, %%rdx\n\t"
        "shr $7, %%rdx\n\t"
        "and %c[ones](%%r11), %%rdx\n\t"
        "imul $-156, %%rdx, %%rdx\n\t"
        "add %%rdi, %%rdx\n\t"
        // Back to memory order; the count from the last nonzero byte.
        "bswap %%rax\n\t"
        "bswap %%rdx\n\t"
        "bsr %%rdx, %%rcx\n\t"
        "jz 5f\n\t"
        "shr $3, %%ecx\n\t"
        "add $9, %%ecx\n\t"
        "6:\n\t"
        "mov %[keep_r], %%rdi\n\t"
        "mov %[head], %%esi\n\t"
        "mov %%esi, (%%rdi)\n\t"
        "mov %%cx, 4(%%rdi)\n\t"
        "mov %%rax, 6(%%rdi)\n\t"
        "mov %%rdx, 14(%%rdi)\n\t"
        "xor %%eax, %%eax\n\t"
        // The rare steps out of the way of the common one.
        TW_SUM_COLD_BEGIN
        "5:\n\t"
        "bsr %%rax, %%rcx\n\t"
        "shr $3, %%ecx\n\t"
        "add $1, %%ecx\n\t"
        "jmp 6b\n"
        "8:\n\t"
        "mov %[keep_x], %%rdi\n\t"
        "mov %[keep_y], %%rsi\n\t"
        "mov %[keep_r], %%rdx\n"
        "7:\n\t"
        "mov $1, %%eax\n\t"
        "jmp 9f\n" TW_SUM_COLD_END
        "9:"
        : "+D"(px), "+S"(py), "+d"(pr), "=a"(fallback), [keep_x] "=m"(keep[0]),
          [keep_y] "=m"(keep[1]), [keep_r] "=m"(keep[2]), [head] "=m"(head)
        : [tab] "m"(kFastSum), [neg] "i"(kNegate ? 1 : 0), [lead] "i"(offsetof(FastSumTables, lead)),
          [limit] "i"(offsetof(FastSumTables, limit)), [flip] "i"(offsetof(FastSumTables, flip)),
          [bias] "i"(offsetof(FastSumTables, bias)), [lane17] "i"(offsetof(FastSumTables, lane17)),
          [move_m] "i"(offsetof(FastSumTables, move_m) + 8 * kSumWindow),
          [zero] "i"(offsetof(FastSumTables, zero)),
          [minus17] "i"(offsetof(FastSumTables, minus17)), [ones] "i"(offsetof(FastSumTables, ones)),
          [one56] "i"(offsetof(FastSumTables, one56))
        : "rcx", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "cc", "memory");
    if (fallback != 0) [[unlikely]] return rest(*px, *py, *pr);
    return static_cast<DecStatus>(fallback);  // kOk
}

// decimal_add and decimal_sub beyond fast_sum: quick_sum (with its
// carry step), then the general way.
[[gnu::noinline]] DecStatus add_rest(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecStatus status;
    if (quick_sum<SignRule::kLarger>(x, y, false, r, status)) return status;
    return detail::sum_by_words(x, y, r, false);
}
[[gnu::noinline]] DecStatus sub_rest(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DecStatus status;
    if (quick_sum<SignRule::kLarger>(x, y, true, r, status)) return status;
    return detail::sum_by_words(x, y, r, true);
}
#endif

// The digits of a word-pair string read as an integer below 10^32.
u128 int_of(const DigitWords &w) noexcept {
    return static_cast<u128>(detail::word_value(w.hi)) * detail::kTen16 + detail::word_value(w.lo);
}

// A divisor of two 64-bit limbs (at least 2^64), normalised for Knuth's
// long division in base 2^64: shifted left until its top bit is set.
struct Divisor {
    uint64_t hi;
    uint64_t lo;
    int shift;
};

Divisor normalised(u128 d) noexcept {
    const int s = std::countl_zero(static_cast<uint64_t>(d >> 64));
    d <<= s;
    return {static_cast<uint64_t>(d >> 64), static_cast<uint64_t>(d), s};
}

// floor(n / d) and n mod d for a three-limb n = (n2:n1:n0) below d * 2^64,
// so that the quotient fits one limb. The quotient limb is estimated from
// the two leading limbs of the normalised divisor and is at most two too
// large before its correction.
uint64_t divide_step(uint64_t n2, uint64_t n1, uint64_t n0, const Divisor &d, u128 &rem) noexcept {
    const int s = d.shift;
    const uint64_t u2 = s == 0 ? n2 : n2 << s | n1 >> (64 - s);
    const uint64_t u1 = s == 0 ? n1 : n1 << s | n0 >> (64 - s);
    const uint64_t u0 = n0 << s;
    uint64_t qhat;
    uint64_t rhat;
    bool rhat_big = false;
    if (u2 >= d.hi) {
        qhat = ~0ULL;
        const u128 rh = (static_cast<u128>(u2) << 64 | u1) - static_cast<u128>(qhat) * d.hi;
        rhat_big = (rh >> 64) != 0;
        rhat = static_cast<uint64_t>(rh);
    } else {
        qhat = detail::divide_128_by_64(u2, u1, d.hi, rhat);
    }
    while (!rhat_big && static_cast<u128>(qhat) * d.lo > (static_cast<u128>(rhat) << 64 | u0)) {
        --qhat;
        const uint64_t before = rhat;
        rhat += d.hi;
        if (rhat < before) rhat_big = true;
    }
    // (u2:u1:u0) -= qhat * d; one more correction when that went below 0.
    const u128 p0 = static_cast<u128>(qhat) * d.lo;
    const u128 p1 = static_cast<u128>(qhat) * d.hi + static_cast<uint64_t>(p0 >> 64);
    uint64_t t0;
    uint64_t t1;
    uint64_t t2;
    const bool b0 = __builtin_sub_overflow(u0, static_cast<uint64_t>(p0), &t0);
    bool b1 = __builtin_sub_overflow(u1, static_cast<uint64_t>(p1), &t1);
    b1 |= __builtin_sub_overflow(t1, static_cast<uint64_t>(b0), &t1);
    bool b2 = __builtin_sub_overflow(u2, static_cast<uint64_t>(p1 >> 64), &t2);
    b2 |= __builtin_sub_overflow(t2, static_cast<uint64_t>(b1), &t2);
    if (b2) {
        --qhat;
        const bool c0 = __builtin_add_overflow(t0, d.lo, &t0);
        t1 += d.hi + static_cast<uint64_t>(c0);
    }
    rem = (static_cast<u128>(t1) << 64 | t0) >> s;
    return qhat;
}

// v * p for v below 2^128 and p below 2^64, as three limbs.
void multiply_limbs(u128 v, uint64_t p, uint64_t &n2, uint64_t &n1, uint64_t &n0) noexcept {
    const u128 lo = static_cast<u128>(static_cast<uint64_t>(v)) * p;
    const u128 hi = static_cast<u128>(static_cast<uint64_t>(v >> 64)) * p + static_cast<uint64_t>(lo >> 64);
    n0 = static_cast<uint64_t>(lo);
    n1 = static_cast<uint64_t>(hi);
    n2 = static_cast<uint64_t>(hi >> 64);
}

}  // namespace

namespace detail {

DecStatus add_sub_core_by_words(const decimal_t &a, const decimal_t &b, decimal_t &r, bool subtract) noexcept {
    DigitWords va;
    DigitWords vb;
    DecStatus status;
    if (read_operands(a, b, r, va, vb, status)) return status;
    // Magnitudes with a's sign. A larger b is taken as the caller meant it:
    // a + b, or a - b with the sign turned.
    if (detail::compare_words(va, vb) < 0) {
        return add_magnitudes(vb, va, subtract, subtract ? !va.negative : va.negative, r);
    }
    if (detail::is_zero(va)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    return add_magnitudes(va, vb, subtract, va.negative, r);
}

DecStatus sum_by_words(const decimal_t &x, const decimal_t &y, decimal_t &r, bool negate_y) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    return add_signed(a, b, negate_y, r);
}

}  // namespace detail

DecStatus decimal_add_sub_core(const decimal_t &a, const decimal_t &b, decimal_t &r,
                               bool subtract) noexcept {
    DecStatus status;
    if (quick_sum<SignRule::kCore>(a, b, subtract, r, status)) return status;
    return detail::add_sub_core_by_words(a, b, r, subtract);
}

DecStatus decimal_add(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
#if defined(TW_SUM_WINDOW_ASM)
    return fast_sum<false>(x, y, r, add_rest);
#else
    DecStatus status;
    if (quick_sum<SignRule::kLarger>(x, y, false, r, status)) return status;
    return detail::sum_by_words(x, y, r, false);
#endif
}

DecStatus decimal_sub(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
#if defined(TW_SUM_WINDOW_ASM)
    return fast_sum<true>(x, y, r, sub_rest);
#else
    DecStatus status;
    if (quick_sum<SignRule::kLarger>(x, y, true, r, status)) return status;
    return detail::sum_by_words(x, y, r, true);
#endif
}

DecStatus decimal_mul(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    if (detail::is_zero(a) || detail::is_zero(b)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    // Halves below 10^16; the product in four limbs of base 10^16, of which
    // the lowest can only hold digits beyond the 17th significant one (both
    // operands have a nonzero first digit, so the product is at least 10^60).
    const uint64_t ah = detail::word_value(a.hi);
    const uint64_t al = detail::word_value(a.lo);
    const uint64_t bh = detail::word_value(b.hi);
    const uint64_t bl = detail::word_value(b.lo);
    const u128 p2 = static_cast<u128>(ah) * bh;
    const u128 p1 = static_cast<u128>(ah) * bl + static_cast<u128>(al) * bh;
    const u128 p0 = static_cast<u128>(al) * bl;
    uint64_t rem0;
    uint64_t rem1;
    uint64_t rem2;
    const uint64_t q0 = detail::divide_128_by_64(static_cast<uint64_t>(p0 >> 64), static_cast<uint64_t>(p0),
                                                 detail::kTen16, rem0);
    const uint64_t q1 = detail::divide_128_by_64(static_cast<uint64_t>(p1 >> 64), static_cast<uint64_t>(p1),
                                                 detail::kTen16, rem1);
    const uint64_t q2 = detail::divide_128_by_64(static_cast<uint64_t>(p2 >> 64), static_cast<uint64_t>(p2),
                                                 detail::kTen16, rem2);
    uint64_t l1 = rem1 + q0;
    uint64_t carry = 0;
    if (l1 >= detail::kTen16) {
        l1 -= detail::kTen16;
        carry = 1;
    }
    uint64_t l2 = rem2 + q1 + carry;  // < 3 * 10^16
    carry = 0;
    while (l2 >= detail::kTen16) {
        l2 -= detail::kTen16;
        ++carry;
    }
    const uint64_t l3 = q2 + carry;
    return detail::finish_words(detail::value_word(l3), detail::value_word(l2), detail::value_word(l1), 0,
                                a.exponent + b.exponent, a.negative != b.negative, r);
}

DecStatus decimal_div(const decimal_t &x, const decimal_t &y, decimal_t &r) noexcept {
    DigitWords a;
    DigitWords b;
    DecStatus status;
    if (read_operands(x, y, r, a, b, status)) return status;
    if (detail::is_zero(b)) {
        set_decimal_zero(r);
        return DecStatus::kDivideByZero;
    }
    if (detail::is_zero(a)) {
        set_decimal_zero(r);
        return DecStatus::kOk;
    }
    // Both integers lie in [10^30, 10^32). The quotient is taken to 17
    // significant digits: K = floor(a * 100^k / b) in [100^16, 100^17), with
    // k = 16 when a >= b (the first quotient digit is nonzero) else 17.
    const u128 ai = int_of(a);
    const u128 bi = int_of(b);
    const bool small = ai < bi;
    // K = floor(a * 10^(2k) / b) in two quotient limbs of base 10^16: first
    // a * 10^16 (10^18 when k = 17) / b, below 10^18; then the remainder
    // times 10^16 / b, below 10^16.
    const Divisor d = normalised(bi);
    uint64_t n2;
    uint64_t n1;
    uint64_t n0;
    multiply_limbs(ai, small ? 100 * detail::kTen16 : detail::kTen16, n2, n1, n0);
    u128 rem;
    const uint64_t upper = divide_step(n2, n1, n0, d, rem);
    multiply_limbs(rem, detail::kTen16, n2, n1, n0);
    const uint64_t low = divide_step(n2, n1, n0, d, rem);
    // 17 digits: one, then two words of eight.
    const uint64_t first = upper / detail::kTen16;
    const uint64_t mid_word = detail::value_word(upper - first * detail::kTen16);
    const uint64_t low_word = detail::value_word(low);
    return detail::finish_words(first << 56 | mid_word >> 8, mid_word << 56 | low_word >> 8, low_word << 56, 0,
                                a.exponent - b.exponent + (small ? 0 : 1), a.negative != b.negative, r);
}

}  // namespace tarnwick::types
