// Arbitrary text as a DBDATE value (into a caller's buffer and into a new
// one) and as a DBMONEY value, under the built-in single-byte locale or a
// small UTF-8-like locale built in memory. The first input byte picks the
// locale; the rest is an exact-size heap copy with its terminator, so any
// read past the text shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gls/cktable.h"
#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "tarnwick/errors.h"
#include "tarnwick/glsenv.h"

namespace {

using namespace tarnwick::gls;

void add(CkTable &t, const unsigned char *key, std::size_t n) {
    unsigned char item[2];
    set_item_u16(item, 0);
    (void)insert_key(t, key, n, item);
}

// ASCII, the two-byte characters C3 80..BF and the euro sign E2 82 AC.
gl_locale *utf8_like() {
    static gl_locale *loc = [] {
        unsigned char none[2] = {0, 0};
        CkTable *t = nullptr;
        if (create_cktable(2, 3, 1, 0, none, &t) != kGlOk) std::abort();
        for (unsigned b = 0; b < 0x80; ++b) {
            const unsigned char k[1] = {static_cast<unsigned char>(b)};
            add(*t, k, 1);
        }
        for (unsigned b = 0x80; b < 0xC0; ++b) {
            const unsigned char k[2] = {0xC3, static_cast<unsigned char>(b)};
            add(*t, k, 2);
        }
        const unsigned char euro[3] = {0xE2, 0x82, 0xAC};
        add(*t, euro, 3);
        static CtypeData ctype = *null_ctype();
        ctype.chars = t;
        gl_locale *l = nullptr;
        if (create_locale(&l) != kGlOk) std::abort();
        l->ctype = &ctype;
        if (refresh_locale(*l) != kGlOk) std::abort();
        return l;
    }();
    return loc;
}

void check_dbdate(const char *text) {
    char buf[TW_GLS_DATEFMT_SIZE];
    char *format = nullptr;
    int era = -1;
    int order[3] = {-1, -1, -1};
    const int rc = dbdate_to_gl_date(text, &format, &era, order, buf);
    if (rc != 0) {
        if (rc != TW_E_DATEFMT && rc != TW_E_OUTOFMEM) std::abort();
        if (format != nullptr || era != -1 || order[0] != -1) std::abort();
        return;
    }
    if (format != buf || std::strlen(format) >= TW_GLS_DATEFMT_SIZE) std::abort();
    if (era < 0 || era > 3) std::abort();
    for (int f : order) {
        if (f < 0 || f > 3) std::abort();
    }
    // The same value into a new area gives the same format.
    char *fresh = nullptr;
    int era2 = -1;
    int order2[3];
    if (dbdate_to_gl_date(text, &fresh, &era2, order2, nullptr) != 0) std::abort();
    if (std::strcmp(fresh, buf) != 0 || era2 != era) std::abort();
    std::free(fresh);
}

void check_dbmoney(gl_locale *loc, const char *text) {
    NumericConventions c{};
    tarnwick::glsenv::MoneySettings m{};
    tarnwick::glsenv::parse_dbmoney(c, m, loc, text);
    if (std::strlen(m.front) > 28 || std::strlen(m.back) > 28) std::abort();
    if (c.decimal_point_len < 0 || c.decimal_point_len > 4) std::abort();
    if (std::strlen(c.decimal_point) != static_cast<std::size_t>(c.decimal_point_len)) std::abort();
    if (std::strlen(c.currency_symbol) > 64) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    gl_locale *loc = (data[0] & 1) != 0 ? utf8_like() : gl_get_default_locale();
    const std::size_t n = size - 1;
    auto *text = static_cast<char *>(std::malloc(n + 1));
    if (text == nullptr) return 0;
    if (n > 0) std::memcpy(text, data + 1, n);
    text[n] = '\0';
    check_dbdate(text);
    check_dbmoney(loc, text);
    std::free(text);
    return 0;
}
