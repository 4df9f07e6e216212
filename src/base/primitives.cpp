// Byte, string and packed-form primitives. Everything here is stateless: the
// only process-wide data of the family are the class tables (ctype.cpp) and
// the constant fltnull below.
#include "base/primitives.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "gls/mb.h"
#include "tarnwick/primitives.h"

// The NULL image of SMALLFLOAT (its first four bytes) and of FLOAT.
extern "C" {
constinit const unsigned char fltnull[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

namespace tarnwick::base {

namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "stored floating-point images assume a plain little- or big-endian host");

constexpr char kBlank = ' ';

constexpr bool ends_word(char ch) noexcept {
    return ch == '\0' || ch == kBlank;
}

constexpr int three_way(int difference) noexcept {
    return (difference > 0) - (difference < 0);
}

// Copies an N-byte stored image into host order: a big-endian image is reversed
// on a little-endian host; the host's own order is taken as it is.
template <std::size_t N>
std::array<unsigned char, N> to_host_order(std::span<const unsigned char, N> stored,
                                           FloatOrder order) noexcept {
    std::array<unsigned char, N> image;
    std::copy(stored.begin(), stored.end(), image.begin());
    if (order == FloatOrder::kBigEndian && std::endian::native == std::endian::little) {
        std::reverse(image.begin(), image.end());
    }
    return image;
}

template <std::size_t N>
void from_host_order(const std::array<unsigned char, N> &image, std::span<unsigned char, N> stored,
                     FloatOrder order) noexcept {
    if (order == FloatOrder::kBigEndian && std::endian::native == std::endian::little) {
        std::reverse_copy(image.begin(), image.end(), stored.begin());
    } else {
        std::copy(image.begin(), image.end(), stored.begin());
    }
}

}  // namespace

// ---- C strings --------------------------------------------------------------

const char *find_signed_byte(const char *s, int c) noexcept {
    // strchr converts c to char, which would let 233 match the byte 0xE9 and
    // would find the terminator for 0; bytes are signed here, so neither may.
    if (c == 0 || c < SCHAR_MIN || c > SCHAR_MAX) return nullptr;
    return std::strchr(s, c);
}

int compare_cstrings(const char *a, const char *b) noexcept {
    // strcmp compares as unsigned char, which is the rule; only the magnitude
    // of its answer needs normalising.
    return three_way(std::strcmp(a, b));
}

int compare_cstrings_folded(const char *a, const char *b, const unsigned char *lower_map) noexcept {
    const auto *pa = reinterpret_cast<const unsigned char *>(a);
    const auto *pb = reinterpret_cast<const unsigned char *>(b);
    for (;; ++pa, ++pb) {
        const unsigned char ca = lower_map[*pa];
        const unsigned char cb = lower_map[*pb];
        if (ca != cb) return ca > cb ? 1 : -1;
        // The maps may be reloaded from the platform, so NUL is tested on the
        // raw bytes rather than on their images.
        if (*pa == 0 || *pb == 0) return three_way(int{*pa} - int{*pb});
    }
}

bool words_equal(const char *a, const char *b, int n) noexcept {
    for (int i = 0; i < n; ++i) {
        if (ends_word(a[i]) || ends_word(b[i])) return ends_word(a[i]) && ends_word(b[i]);
        if (a[i] != b[i]) return false;
    }
    return true;
}

uint32_t leading_decimal_value(const char *s) noexcept {
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10u + static_cast<uint32_t>(*s - '0');  // wraps modulo 2^32
    }
    return value;
}

// ---- Fields -------------------------------------------------------------------

int compare_bytes(const unsigned char *a, const unsigned char *b, std::size_t len) noexcept {
    return len == 0 ? 0 : three_way(std::memcmp(a, b, len));
}

namespace {

constexpr uint64_t kEightBlanks = 0x2020202020202020u;

// Number of blanks that start text. Padding runs are long, so they are
// skipped eight bytes at a time.
std::size_t leading_blanks(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (text.size() - pos >= sizeof kEightBlanks) {
        uint64_t word;
        std::memcpy(&word, text.data() + pos, sizeof word);
        if (word != kEightBlanks) break;
        pos += sizeof word;
    }
    while (pos < text.size() && text[pos] == kBlank) ++pos;
    return pos;
}

}  // namespace

int compare_char_fields(std::string_view a, std::string_view b) noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    const int head = compare_bytes(reinterpret_cast<const unsigned char *>(a.data()),
                                   reinterpret_cast<const unsigned char *>(b.data()), common);
    if (head != 0 || a.size() == b.size()) return head;

    const bool a_longer = a.size() > b.size();
    const std::string_view tail = (a_longer ? a : b).substr(common);
    const std::size_t pos = leading_blanks(tail);
    if (pos == tail.size()) return 0;
    // The shorter field is padded with blanks: the longer one wins when its
    // first non-blank byte sorts above the blank.
    const bool longer_is_greater = static_cast<unsigned char>(tail[pos]) > 0x20;
    return longer_is_greater == a_longer ? 1 : -1;
}

std::size_t trimmed_length(std::string_view field) noexcept {
    // Wide CHAR columns hold mostly padding, so blanks are skipped eight at a
    // time before the byte loop finds the exact end.
    std::size_t len = field.size();
    while (len >= sizeof kEightBlanks) {
        uint64_t word;
        std::memcpy(&word, field.data() + len - sizeof word, sizeof word);
        if (word != kEightBlanks) break;
        len -= sizeof word;
    }
    while (len > 0 && field[len - 1] == kBlank) --len;
    return len;
}

std::size_t field_length(std::string_view field, const gl_locale_t *client_locale) noexcept {
    if (client_locale == nullptr || gls::mb::single_byte(*client_locale)) {
        return trimmed_length(field);
    }
    // A multibyte client code set: walk the field character by character (at
    // most 4 bytes each). The trailing run is made of characters of the blank
    // class that are not controls; an invalid or cut sequence ends the walk.
    const gl_locale &loc = *client_locale;
    const auto *bytes = reinterpret_cast<const unsigned char *>(field.data());
    constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
    constexpr unsigned kBlankClass = gls::mb::kClassBlank;
    constexpr unsigned kControlClass = gls::mb::kClassCntrl;
    std::size_t run_start = kNoRun;
    std::size_t pos = 0;
    while (pos < field.size()) {
        gl_wchar_t value = 0;
        const unsigned char *item = nullptr;
        const std::size_t room = std::min<std::size_t>(4, field.size() - pos);
        const int len = gls::mb::walk(*loc.ctype->chars, bytes + pos, room, value, &item);
        if (len < 0) break;
        const unsigned classes = item != nullptr ? gls::item_u16(item) : 0;
        if ((classes & kBlankClass) != 0 && (classes & kControlClass) == 0) {
            if (run_start == kNoRun) run_start = pos;
        } else {
            run_start = kNoRun;
        }
        pos += static_cast<std::size_t>(len);
    }
    return run_start != kNoRun ? run_start : pos;
}

bool range_filled(std::string_view bytes, int c) noexcept {
    if (bytes.empty()) return true;
    if (c < SCHAR_MIN || c > SCHAR_MAX) return false;  // no signed byte holds it
    const char wanted = static_cast<char>(c);
    return std::all_of(bytes.begin(), bytes.end(), [wanted](char b) { return b == wanted; });
}

void store_char_field(const char *src, std::span<char> field) noexcept {
    const std::size_t len = src == nullptr ? 0 : ::strnlen(src, field.size());
    if (len > 0) std::memmove(field.data(), src, len);
    std::memset(field.data() + len, kBlank, field.size() - len);
}

void store_varchar(const char *src, char *dst, std::size_t width) noexcept {
    if (src == nullptr) {
        dst[0] = 1;
        dst[1] = 0;
        return;
    }
    const std::size_t stored = ::strnlen(src, width);
    // The characters go first so that a src overlapping dst is read before the
    // length byte is written over it.
    store_char_field(src, std::span<char>(dst + 1, width));
    dst[0] = static_cast<char>(static_cast<unsigned char>(stored & 0xFFu));
}

// ---- Packed numbers -----------------------------------------------------------

int32_t load_int32_be(std::span<const unsigned char, 4> src) noexcept {
    const uint32_t bits =
        uint32_t{src[0]} << 24 | uint32_t{src[1]} << 16 | uint32_t{src[2]} << 8 | uint32_t{src[3]};
    return static_cast<int32_t>(bits);
}

void store_int32_be(int32_t value, std::span<unsigned char, 4> dst) noexcept {
    const auto bits = static_cast<uint32_t>(value);
    dst[0] = static_cast<unsigned char>(bits >> 24);
    dst[1] = static_cast<unsigned char>(bits >> 16);
    dst[2] = static_cast<unsigned char>(bits >> 8);
    dst[3] = static_cast<unsigned char>(bits);
}

void store_int16_host(uint16_t value, std::span<unsigned char, 2> dst) noexcept {
    std::memcpy(dst.data(), &value, sizeof value);
}

float load_single(std::span<const unsigned char, 4> src, FloatOrder order) noexcept {
    return std::bit_cast<float>(to_host_order(src, order));
}

void store_single(float value, std::span<unsigned char, 4> dst, FloatOrder order) noexcept {
    from_host_order(std::bit_cast<std::array<unsigned char, 4>>(value), dst, order);
}

double load_double(std::span<const unsigned char, 8> src, FloatOrder order) noexcept {
    return std::bit_cast<double>(to_host_order(src, order));
}

void store_double(double value, std::span<unsigned char, 8> dst, FloatOrder order) noexcept {
    from_host_order(std::bit_cast<std::array<unsigned char, 8>>(value), dst, order);
}

bool is_float_null(std::span<const unsigned char> image) noexcept {
    return std::all_of(image.begin(), image.end(), [](unsigned char b) { return b == 0xFF; });
}

}  // namespace tarnwick::base
