// MONEY text: the currency symbols and separators in force added to and
// removed from number text, and the decimal-point swaps.
#include "types/money_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "tarnwick/errors.h"
#include "types/money_conventions.h"

namespace tarnwick::types {
namespace {

// Work buffer of rdecstr for maxima below kSwapStackLimit.
constexpr int kSwapStackSize = 1028;
// Maxima at or above this take a heap buffer of max + 1 bytes instead of stack_work.
constexpr int kSwapStackLimit = 1029;

// An empty s matches nothing, so an empty from or drop leaves every character as it is; the sizes
// must be equal, so a multibyte character is matched only as a whole.
bool char_is(const char *p, std::size_t n, std::string_view s) noexcept {
    return !s.empty() && n == s.size() && std::memcmp(p, s.data(), n) == 0;
}

}  // namespace

int swap_decimal_point(std::string_view text, std::string_view from, std::string_view to,
                       std::string_view drop, char *out, std::size_t size, char stop) noexcept {
    if (size == 0) return TW_E_NOROOM;
    std::size_t in = 0;
    std::size_t used = 0;
    while (in < text.size() && text[in] != '\0' && (stop == '\0' || text[in] != stop)) {
        // The walk steps over whole client-locale characters, so a byte inside a multibyte
        // character is never taken for from or drop.
        const std::size_t n = char_length(text.data() + in, text.size() - in);
        std::string_view piece = text.substr(in, n);
        if (char_is(piece.data(), n, from)) {
            piece = to;
        } else if (char_is(piece.data(), n, drop)) {
            piece = {};
        }
        // The >= keeps one byte for the terminator: with size 4 and 3 bytes used, a 1-byte piece
        // gives 4 >= 4 and TW_E_NOROOM, leaving those 3 bytes terminated.
        if (used + piece.size() >= size) {
            out[used] = '\0';
            return TW_E_NOROOM;
        }
        if (!piece.empty()) std::memcpy(out + used, piece.data(), piece.size());
        used += piece.size();
        in += n;
    }
    out[used] = '\0';
    return 0;
}

int point_to_local(char *text, int max, bool keep_fraction) noexcept {
    if (max < 0) return TW_E_NOROOM;
    const NumericConventions &conv = number_conventions();
    const std::string_view point = decimal_point_of(conv);
    // With "." in force the text is left as it is, thousands separators included.
    if (point == ".") return 0;

    char stack_work[kSwapStackSize];
    std::unique_ptr<char[]> heap_work;
    char *work = stack_work;
    std::size_t work_size = sizeof stack_work;
    if (max >= kSwapStackLimit) {
        work_size = static_cast<std::size_t>(max) + 1;
        heap_work.reset(new (std::nothrow) char[work_size]);
        if (!heap_work) return TW_E_NOMEM;
        work = heap_work.get();
    }
    // "." is tested before drop, so a thousands separator that is itself "." becomes the local
    // point rather than being dropped.
    const bool failed =
        swap_decimal_point(text, ".", point, thousands_sep_of(conv), work, work_size) != 0;
    std::size_t length = std::strlen(work);
    // With a two-byte local point, "12345.67" and max 8 gives 9 bytes: without keep_fraction the
    // text is cut before the point to "12345"; with it TW_E_NOROOM is returned and text is
    // unchanged.
    if (failed || length > static_cast<std::size_t>(max)) {
        if (keep_fraction) return TW_E_NOROOM;
        const std::size_t cut = std::string_view(work, length).find(point);
        if (cut == std::string_view::npos) return TW_E_NOROOM;
        length = cut;
    }
    // The part before the point alone can still exceed max; text is then left unchanged.
    if (length > static_cast<std::size_t>(max)) return TW_E_NOROOM;
    std::memcpy(text, work, length);
    text[length] = '\0';
    return 0;
}

}  // namespace tarnwick::types
