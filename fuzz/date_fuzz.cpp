// DATE text and masks: the readers under every kind of date settings (field
// orders, era kinds, locale formats, century modes), masks converted and
// read, and dates written through masks and formats into small buffers.
//
// Input: byte 0 picks the settings and the century mode, byte 1 the output
// size; the rest is a mask or format, a NUL, then the text (a missing NUL
// makes the whole rest the text). Properties: every result is 0 or one of
// the family's error numbers; a date read is in range or NULL, and a date
// read with a four-digit year survives a round trip through the numeric
// writer; writers stay inside their buffers (exactly sized heap blocks)
// and terminate what they write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datetime/date.h"
#include "tarnwick/date.h"
#include "tarnwick/errors.h"

namespace {

namespace dt = tarnwick::datetime;

char *kMonths[] = {
    const_cast<char *>("january"), const_cast<char *>("february"), const_cast<char *>("march"),
    const_cast<char *>("april"),   const_cast<char *>("may"),      const_cast<char *>("june"),
    const_cast<char *>("july"),    const_cast<char *>("august"),   const_cast<char *>("september"),
    const_cast<char *>("october"), const_cast<char *>("november"), const_cast<char *>("december")};
char *kAbbrevs[] = {
    const_cast<char *>("jan"), const_cast<char *>("feb"), const_cast<char *>("mar"),
    const_cast<char *>("apr"), const_cast<char *>("may"), const_cast<char *>("jun"),
    const_cast<char *>("jul"), const_cast<char *>("aug"), const_cast<char *>("sep"),
    const_cast<char *>("oct"), const_cast<char *>("nov"), const_cast<char *>("dec")};
char *kEras[] = {const_cast<char *>("heisei"), const_cast<char *>("reiwa")};
char *kEraAbbrevs[] = {const_cast<char *>("h"), const_cast<char *>("")};

constexpr const char *kFormats[] = {
    "%m/%d/%iY", "%iY-%m-%d", "%d.%m.%iy", "%Eg%02.2Ey/%m/%d", "%EC%04.4Ey.%m.%d", "%d %b %Y",
};
constexpr int kOrders[6][3] = {{2, 1, 3}, {1, 2, 3}, {3, 2, 1}, {3, 1, 2}, {1, 3, 2}, {2, 3, 1}};
constexpr char kModes[] = {'R', 'C', 'F', 'P', 0, 'x'};

bool allowed(int rc) {
    switch (rc) {
        case 0:
        case TW_E_BADYEAR:
        case TW_E_BADMONTH:
        case TW_E_BADDAY:
        case TW_E_DATERANGE:
        case TW_E_OUTOFMEM:
        case TW_E_DATEFMT:
        case TW_E_DATETEXT:
        case TW_E_ERAYEAR:
        case TW_E_NOERA:
        case TW_E_TIMEFIELD:
        case TW_E_NOROOM:
        case TW_E_FMTDIRECTIVE:
        case TW_E_NOLOCALE:
            return true;
        default:
            return false;
    }
}

void check(bool ok) {
    if (!ok) std::abort();
}

void check_date(int rc, int32_t date) {
    check(allowed(rc));
    if (rc == 0) check(date == TW_DATE_NULL || dt::in_date_range(date));
}

// A date read back through the numeric writer and the fast reader.
void round_trip(int32_t date) {
    if (!dt::in_date_range(date)) return;
    char text[16];
    check(dt::write_numeric_date(date, "%m/%d/%iY", text, sizeof text) == 10);
    const int order[3] = {2, 1, 3};
    int32_t back = 0;
    check(dt::read_numeric_date(text, order, dt::ReadMode::kStrict, 'R', back) ==
          dt::DateStatus::kOk);
    check(back == date);
}

// Writes through a heap block of exactly size bytes; a sentinel block after
// it is not needed, AddressSanitizer watches the edge.
void write_small(int32_t date, const char *format, const dt::DateSettings &settings,
                 std::size_t size) {
    char *out = static_cast<char *>(std::malloc(size));
    const int rc =
        dt::to_int(dt::write_formatted_date(date, format, settings, out, static_cast<int>(size)));
    check(allowed(rc));
    check(std::memchr(out, '\0', size) != nullptr);
    if (rc == 0) check(std::strlen(out) < size);
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const uint8_t pick = data[0];
    const std::size_t out_size = 1 + data[1] % 40;
    const std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
    const std::size_t nul = rest.find('\0');
    const std::string pattern = nul == std::string::npos ? std::string() : rest.substr(0, nul);
    const std::string text = nul == std::string::npos ? rest : rest.substr(nul + 1);

    dt::DateSettings s;
    const int *order = kOrders[pick % 6];
    for (int i = 0; i < 3; ++i) s.order[i] = order[i];
    s.era_kind = (pick / 6) % 4;
    s.dbdate_style = (pick / 24) % 2;
    s.gregorian = (pick / 48) % 2 == 0;
    s.format = kFormats[(pick / 96 + pick) % 6];
    s.months = {kMonths, 12};
    s.month_abbrevs = {kAbbrevs, 12};
    if (s.era_kind != 0) {
        s.eras = {kEras, 2};
        s.era_abbrevs = {kEraAbbrevs, 2};
    }
    const char century = kModes[(pick >> 2) % 6];

    // Exactly sized copies, so that reads past either end are seen.
    char *text_copy = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(text_copy, text.c_str(), text.size() + 1);
    char *pattern_copy = static_cast<char *>(std::malloc(pattern.size() + 1));
    std::memcpy(pattern_copy, pattern.c_str(), pattern.size() + 1);

    // The text under the settings (rstrdate), and the two readers alone.
    int32_t date = 0;
    int rc = dt::to_int(dt::read_date(text_copy, s, century, date));
    check_date(rc, date);
    if (rc == 0 && s.dbdate_style == 1 && s.era_kind == 0 && s.gregorian) round_trip(date);
    for (dt::ReadMode mode : {dt::ReadMode::kStrict, dt::ReadMode::kLenient}) {
        date = 0;
        rc = dt::to_int(dt::read_numeric_date(std::string_view(text_copy, text.size()), s.order,
                                              mode, century, date));
        check(rc == 0 || rc == TW_E_DATEFMT || allowed(rc));
        if (rc == 0) round_trip(date);
        date = 0;
        rc = dt::to_int(dt::scan_date(std::string_view(text_copy, text.size()), s.order, s.era_kind,
                                      mode, s, century, date));
        check_date(rc, date);
    }

    // The pattern as a locale format (dcvfmtasc, dtofmtasc) and as a mask
    // (rdefmtdate, rfmtdate).
    date = 0;
    rc = dt::to_int(dt::read_formatted_date(text_copy, pattern_copy, s, century, date));
    check_date(rc, date);
    const int32_t when = rc == 0 && date != TW_DATE_NULL ? date : 36524;
    write_small(when, pattern_copy, s, out_size);

    dt::MaskInfo info;
    const std::size_t len = dt::convert_mask(pattern, s, info, nullptr);
    char *format = static_cast<char *>(std::malloc(len + 1));
    dt::MaskInfo again;
    check(dt::convert_mask(pattern, s, again, format) == len);
    check(std::strlen(format) == len);
    write_small(when, format, s, out_size);
    std::free(format);

    date = 0;
    rc = dt::to_int(
        dt::read_with_mask(std::string_view(text_copy, text.size()), pattern, s, century, date));
    check_date(rc, date);
    char *out = static_cast<char *>(std::malloc(dt::kDateTextSize));
    rc = dt::to_int(dt::write_with_mask(when, pattern, s, out, dt::kDateTextSize));
    check(allowed(rc));
    std::free(out);

    // The public readers over the process's own environment.
    date = 0;
    rc = zdx_strdate(text_copy, &date, century);
    check(rc <= 0);
    date = 0;
    rc = zdx_defmtdate(&date, pattern_copy, text_copy, century);
    check(rc <= 0);
    date = 0;
    rc = dcvfmtasc(&date, pattern_copy, text_copy);
    check(rc <= 0);

    std::free(text_copy);
    std::free(pattern_copy);
    return 0;
}
