// DATETIME and INTERVAL text, arithmetic and format masks: arbitrary text
// and formats under every qualifier, valid or not, into small buffers.
//
// Input: byte 0 picks the function (and a century mode), byte 1 an output
// size (0..63), bytes 2-3 and 4-5 two qualifiers (any 16-bit values); the
// rest is a format, a NUL, then a text (no NUL: the whole rest is the text,
// and the format too). Texts and formats are exact-size heap copies and
// output buffers exact-size heap blocks, so a read or a write past either
// shows. A "|" in the text splits it into a DATETIME and an INTERVAL for the
// arithmetic.
// Properties: every result is 0 or one of the family's error numbers; a
// value read from standard text passes the field check and survives a round
// trip through the writer; whatever a writer reports as written is
// terminated inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tarnwick/datetime.h"
#include "tarnwick/errors.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool allowed(int rc) {
    switch (rc) {
        case 0:
        case TW_E_OVERFLOW:
        case TW_E_UNDERFLOW:
        case TW_E_DIVZERO:
        case TW_E_BADYEAR:
        case TW_E_BADMONTH:
        case TW_E_BADDAY:
        case TW_E_DATERANGE:
        case TW_E_OUTOFMEM:
        case TW_E_DATETEXT:
        case TW_E_NOTFINITE:
        case TW_E_ERAYEAR:
        case TW_E_NOERA:
        case TW_E_DTLEADING:
        case TW_E_DTFIELD:
        case TW_E_TIMEFIELD:
        case TW_E_DTTRAILING:
        case TW_E_INVFIT:
        case TW_E_QUALMIX:
        case TW_E_DTRESULT:
        case TW_E_BADQUAL:
        case TW_E_FRACTION:
        case TW_E_EMPTYTEXT:
        case TW_E_NOROOM:
        case TW_E_FRACDIGITS:
        case TW_E_FMTDIRECTIVE:
        case TW_E_NOMATCH:
        case TW_E_NOLOCALE:
        case TW_E_KWNOEQUIV:
        case TW_E_KWUNKNOWN:
        case TW_E_KWNOROOM:
            return true;
        default:
            return false;
    }
}

char *heap_copy(const uint8_t *data, size_t size) {
    auto *text = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = '\0';
    return text;
}

bool same(const decimal_t &a, const decimal_t &b) {
    return a.sign == b.sign && a.ndigits == b.ndigits &&
           (a.sign == -1 || a.ndigits == 0 ||
            (a.exponent == b.exponent &&
             std::memcmp(a.digits, b.digits, static_cast<size_t>(a.ndigits)) == 0));
}

// The writer's text read back gives the value again.
void round_trip(const decimal_t &value, int16_t qual, bool datetime) {
    auto *out = static_cast<char *>(std::malloc(TW_DT_TEXTSIZE));
    const int rc = datetime ? rdtimestr(&value, qual, out) : rinvstr(&value, qual, out);
    check(rc == 0);
    check(std::strlen(out) < TW_DT_TEXTSIZE);
    decimal_t back{};
    check((datetime ? rstrdtime(out, &back, qual) : rstrinv(out, &back, qual)) == 0);
    check(same(back, value));
    std::free(out);
}

void arithmetic(const datetime_t &d, const interval_t &i, int16_t other) {
    datetime_t r{};
    check(allowed(dtaddinv(&d, &i, &r)));
    check(allowed(dtsubinv(&d, &i, &r)));
    interval_t diff{};
    diff.qual = other;
    check(allowed(dtsub(&d, &d, &diff)));
    datetime_t wide{};
    wide.qual = other;
    check(allowed(dtextend(&d, &wide)));
    interval_t copy{};
    copy.qual = other;
    check(allowed(invextend(&i, &copy)));
    check(allowed(invmuldbl(&i, 2.5, &copy)));
    check(allowed(invdivdbl(&i, -0.3, &copy)));
    double q = 0;
    check(allowed(invdivinv(&i, &i, &q)));
    decimal_t n{};
    if (rinvtodec(&i.dec, i.qual, &n) == 0) check(allowed(rdectoinv(&n, &copy.dec, other)));
}

// A written text is terminated inside the buffer.
void check_written(int rc, const char *out, size_t size) {
    if (rc == 0 && size > 0) check(std::memchr(out, '\0', size) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 6) return 0;
    const uint8_t selector = data[0];
    const size_t out_size = data[1] % 64;
    const auto q1 = static_cast<int16_t>(data[2] << 8 | data[3]);
    const auto q2 = static_cast<int16_t>(data[4] << 8 | data[5]);
    const uint8_t *rest = data + 6;
    const size_t rest_size = size - 6;
    const auto *nul = static_cast<const uint8_t *>(std::memchr(rest, '\0', rest_size));
    const size_t format_size = nul != nullptr ? static_cast<size_t>(nul - rest) : rest_size;
    char *format = heap_copy(rest, format_size);
    char *text = nul != nullptr ? heap_copy(nul + 1, rest_size - format_size - 1)
                                : heap_copy(rest, rest_size);
    auto *out = static_cast<char *>(std::malloc(out_size == 0 ? 1 : out_size));
    constexpr char kModes[] = {0, 'R', 'C', 'F', 'P', 'x'};
    const int mode = kModes[(selector >> 4) % sizeof kModes];
    const char *fmt = (selector & 0x08) != 0 ? nullptr : format;

    // A fixed instant, so the fields taken from "now" do not vary.
    static const bool fixed = [] {
        datetime_t now{};
        now.qual = TW_DTQUAL(TW_TU_YEAR, TW_TU_F5);
        const unsigned char bytes[10] = {20, 26, 6, 5, 12, 34, 56, 78, 0, 0};
        return dtpack(bytes, now.qual, 1, &now.dec) == 0 && rdtsetcurr(&now) == 0;
    }();
    check(fixed);

    switch (selector % 11) {
        case 0: {
            datetime_t d{};
            d.qual = q1;
            const int rc = zdx_dtcvasc(text, &d, mode);
            check(allowed(rc));
            if (rc == 0 && d.dec.sign != -1) {
                check(chk_dtinv(&d.dec, q1, 1) == 0);
                round_trip(d.dec, q1, true);
            }
            break;
        }
        case 1: {
            interval_t i{};
            i.qual = q1;
            const int rc = incvasc(text, &i);
            check(allowed(rc));
            if (rc == 0 && i.dec.sign != -1) {
                check(chk_dtinv(&i.dec, q1, 0) == 0);
                round_trip(i.dec, q1, false);
            }
            break;
        }
        case 2: {
            char *bar = std::strchr(text, '|');
            if (bar == nullptr) break;
            *bar = '\0';
            datetime_t d{};
            d.qual = q1;
            interval_t i{};
            i.qual = q2;
            if (dtcvasc(text, &d) == 0 && incvasc(bar + 1, &i) == 0) {
                arithmetic(d, i, (selector & 0x80) != 0 ? q1 : q2);
            }
            break;
        }
        case 3: {
            datetime_t d{};
            d.qual = q1;
            check(allowed(zdx_dtcvfmtasc(text, fmt, &d, mode)));
            break;
        }
        case 4: {
            interval_t i{};
            i.qual = q1;
            check(allowed(incvfmtasc(text, fmt, &i)));
            break;
        }
        case 5: {
            datetime_t d{};
            d.qual = q1;
            if (dtcurrent(&d) == 0) {
                const int rc = dttofmtasc(&d, out, static_cast<int>(out_size), fmt);
                check(allowed(rc));
                check_written(rc, out, out_size);
            }
            break;
        }
        case 6: {
            interval_t i{};
            i.qual = q1;
            if (incvasc(text, &i) == 0) {
                const int rc = intofmtasc(&i, out, static_cast<int>(out_size), fmt);
                check(allowed(rc));
                check_written(rc, out, out_size);
            }
            break;
        }
        case 7: {
            const int rc = zdx_to_gl_datetime(format, out, static_cast<int>(out_size));
            check(allowed(rc));
            check_written(rc, out, out_size);
            break;
        }
        case 8: {
            const int rc = getfmtqual(format);
            check(rc >= 0 || allowed(rc));
            std::free(qualtofmt(q1, fmt));
            break;
        }
        case 9: {
            datetime_t d{};
            if (zdx_gl_convert_datetime(&d, text, fmt) == 0) {
                const int rc = zdx_gl_format_datetime(out, static_cast<int>(out_size), &d, fmt);
                check(rc == 0 || rc == -1);
                check_written(rc, out, out_size);
            }
            break;
        }
        default: {
            datetime_t d{};
            d.qual = q1;
            if (dtcurrent(&d) == 0) {
                auto *standard = static_cast<char *>(std::malloc(TW_DT_TEXTSIZE));
                check(allowed(dttoasc(&d, standard)));
                std::free(standard);
            }
            break;
        }
    }
    std::free(out);
    std::free(text);
    std::free(format);
    return 0;
}
