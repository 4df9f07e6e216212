// Names of time units and qualifiers as text ("year to fraction(3)").
#include <cstring>

#include "datetime/dtvalue.h"
#include "datetime/qualifier.h"

namespace tarnwick::datetime {

const char *unit_name(int unit) noexcept {
    // Odd codes below FRACTION(1) are no units; they are named "fraction".
    constexpr const char *kNames[6] = {"year", "month", "day", "hour", "minute", "second"};
    // Codes outside 0..kUnitFraction5 have no name and give null, which callers must check before
    // using the text.
    if (unit < 0 || unit > kUnitFraction5) return nullptr;
    if (unit % 2 != 0 || unit > kUnitSecond) return "fraction";
    // Even codes up to kUnitSecond index the table by half: 0 is "year", 2 "month", 4 "day".
    return kNames[unit / 2];
}

int describe_qualifier(int code, ValueKind kind, char *out, int size) noexcept {
    if (!valid_qualifier(code, kind) || out == nullptr || size < 0) return -1;
    const Qualifier q = Qualifier::decode(code);
    char text[48];
    int n = 0;
    auto put = [&](const char *s) {
        const auto len = std::strlen(s);
        std::memcpy(text + n, s, len);
        n += static_cast<int>(len);
    };
    auto put_width = [&](int width) {
        text[n++] = '(';
        text[n++] = static_cast<char>('0' + width);
        text[n++] = ')';
    };
    put(unit_name(q.start));
    if (kind == ValueKind::kInterval && !q.fraction_start()) {
        // The leading-digit count is written only for an interval whose start is not a fraction,
        // and only when it differs from the start's natural width: 4 for year, 2 for the rest.
        const int natural = q.start == kUnitYear ? 4 : 2;
        if (q.leading_digits() != natural) put_width(q.leading_digits());
    }
    put(" to ");
    put(unit_name(q.end));
    // The fraction's digit count is the end's distance past kUnitSecond, so FRACTION(3) is written
    // "fraction(3)".
    if (q.end > kUnitSecond) put_width(q.end - kUnitSecond);
    // The text is built whole in the local buffer, then cut to size bytes; size 0 writes nothing
    // and returns 0.
    const int written = n < size ? n : size;
    std::memcpy(out, text, static_cast<size_t>(written));
    return written;
}

}  // namespace tarnwick::datetime
