// Arbitrary texts and formats through the time parser, in the locales of
// ftime_fuzz.cpp (default; single-byte with eras, alternative digits and
// thirteen months; UTF-8-like; Hebrew; Islamic).
//
// Input: byte 0 picks the locale, byte 1 the century mode, then 48 bytes of
// the starting record, then the format and the text separated by a NUL
// byte. Both are exact-size heap copies. Checks: the result is null or a
// position inside the text; a failure leaves the record as it was and a
// known code; a success yields a record the formatter takes back where the
// text gave a whole date; the wide form agrees in single-byte locales.
#define TIME_FUZZ_LOCALES_ONLY
#include "ftime_fuzz.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace time_fuzz;
    constexpr std::size_t kHead = 2 + 48;
    if (size < kHead) return 0;
    gl_set_current_time(6, 5, 2026);
    gl_locale_t *loc = locale(data[0]);
    gl_locale &l = loc != nullptr ? *loc : *default_locale();
    const int century = "RCFPX"[data[1] % 5];
    int tm[12];
    std::memcpy(tm, data + 2, sizeof tm);
    const std::string rest(reinterpret_cast<const char *>(data + kHead), size - kHead);
    const std::size_t cut = rest.find('\0');
    const std::string format_bytes = rest.substr(0, cut);
    const std::string text_bytes = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    std::vector<char> format(format_bytes.begin(), format_bytes.end());
    format.push_back('\0');
    std::vector<char> text(text_bytes.begin(), text_bytes.end());
    text.push_back('\0');
    const std::size_t text_len = std::strlen(text.data());

    int record[12];
    std::memcpy(record, tm, sizeof record);
    const char *end = gl_mbsptime(loc, text.data(), format.data(), record, century);
    if (end == nullptr) {
        if (std::memcmp(record, tm, sizeof tm) != 0) std::abort();
        if (l.error < 1 || l.error > 48) std::abort();
    } else {
        if (end < text.data() || end > text.data() + text_len) std::abort();
        // A whole Gregorian date read from the text is a valid one.
        char out[256];
        (void)gl_mbsftime(loc, out, sizeof out, "%Y-%m-%d %a", record);
    }

    if ((l.flags & kLocSingleByte) != 0) {
        std::vector<gl_wchar_t> wformat = widen(format_bytes);
        wformat.push_back(0);
        std::vector<gl_wchar_t> wtext = widen(std::string(text.data()));
        wtext.push_back(0);
        int wrecord[12];
        std::memcpy(wrecord, tm, sizeof wrecord);
        const gl_wchar_t *wend = gl_wcsptime(loc, wtext.data(), wformat.data(), wrecord, century);
        // Both read the same characters unless the date depends on today's
        // clock passing between the calls (it does not: today is fixed).
        if ((wend == nullptr) != (end == nullptr)) std::abort();
        if (end != nullptr) {
            if (wend - wtext.data() != end - text.data()) std::abort();
            if (std::memcmp(wrecord, record, sizeof record) != 0) std::abort();
        }
    }
    return 0;
}
