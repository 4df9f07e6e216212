// The number and money formatters' format parsing, with arbitrary formats,
// arguments and output sizes, and the readers (gl_mbspnum, gl_mbspmon,
// gl_mbstol, gl_mbstod) on arbitrary text, in two locales: the built-in
// default (single-byte) and a utf8-like locale written at start-up whose
// separators, signs, decimal points and currency symbols are multibyte and
// partly of double width.
//
// Input: byte 0 picks the locale and the operation, byte 1 the output size,
// bytes 2..9 the argument kinds and values; the rest is the format, then
// (after a NUL) the text. Outputs are exact-size heap buffers, so a write
// past the size shows; results are checked against the output.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "gls/numfmt.h"
#include "tarnwick/gls_fmt.h"

namespace {

using namespace tarnwick::gls;
namespace nf = tarnwick::gls::numfmt;

void add(CkTable &t, std::initializer_list<unsigned> key, unsigned value) {
    unsigned char k[4];
    std::size_t n = 0;
    for (unsigned b : key) k[n++] = static_cast<unsigned char>(b);
    unsigned char item[2];
    set_item_u16(item, static_cast<std::uint16_t>(value));
    (void)insert_key(t, k, n, item);
}

// A locale string of bytes, widened by the utf8-like table below.
struct Text {
    std::string mb;
    std::vector<gl_wchar_t> wc;
    LcString str() const {
        return LcString{mb.c_str(), static_cast<std::uint32_t>(mb.size()), wc.data(),
                        static_cast<std::uint32_t>(wc.size() - 1)};
    }
};
Text text(std::initializer_list<gl_wchar_t> chars) {
    Text t;
    for (gl_wchar_t c : chars) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto b = static_cast<unsigned char>(c >> shift);
            if (b != 0 || (shift == 0)) t.mb.push_back(static_cast<char>(b));
        }
        t.wc.push_back(c);
    }
    t.wc.push_back(0);
    return t;
}

gl_locale_t *utf8_like() {
    static const LcClass classes[] = {{0, "full_width"}};
    CkTable *chars = nullptr;
    (void)create_cktable(2, 3, 1, 0, nullptr, &chars);
    const gl_locale &def = *default_locale();
    for (unsigned b = 1; b < 128; ++b) add(*chars, {b}, def.sb_class[b]);
    for (unsigned a = 0xC2; a <= 0xDF; ++a) {
        for (unsigned b = 0x80; b <= 0xBF; ++b) add(*chars, {a, b}, a == 0xC2 ? 0x540 : 0x106);
    }
    for (unsigned c = 0x80; c <= 0xBF; ++c) add(*chars, {0xE3, 0x81, c}, 0x904);
    CkTable *cases = nullptr;  // no case pairs, but the file needs the table
    (void)create_cktable(2, 3, 1, 0, nullptr, &cases);
    CtypeData ct = *def.ctype;
    ct.chars = chars;
    ct.case_table = cases;
    ct.pair_count = 0;
    ct.class_count = 1;
    ct.classes = classes;

    static const Text point = text({0xC2B7});
    static const Text sep = text({0xE38180});
    static const Text plus = text({'+', 0xC2B1});
    static const Text minus = text({0xE38182});
    static const Text intl = text({'X', 'Y', 'Z', ' '});
    static const Text symbol = text({0xE38184, '$'});
    static const Text empty = text({});
    NumericData num = *def.numeric;
    num.decimal_point = point.str();
    num.thousands_sep = sep.str();
    num.grouping = LcGrouping{3, {3, 2, 0}};
    num.positive_sign = plus.str();
    num.negative_sign = minus.str();
    MonetaryData mon = *def.monetary;
    mon.int_curr_symbol = intl.str();
    mon.currency_symbol = symbol.str();
    mon.mon_decimal_point = point.str();
    mon.mon_thousands_sep = sep.str();
    mon.mon_grouping = LcGrouping{2, {4, -1}};
    mon.positive_sign = empty.str();
    mon.negative_sign = minus.str();
    const int values[] = {3, 2, 0, 2, 1, 1, 3, 0};
    std::memcpy(mon.values, values, sizeof values);

    LcoDescription d{};
    d.codeset = "utf8";
    d.ctype = &ct;
    d.numeric = &num;
    d.monetary = &mon;
    char dir[] = "/tmp/tarnwick-numfmtfuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    const std::string path = std::string(dir) + "/utf8.lco";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || write_lco(d, f) != kGlOk) std::abort();
    std::fclose(f);
    gl_locale_t *loc = nullptr;
    if (create_locale(&loc) != kGlOk) std::abort();
    const std::string prefix = std::string(dir) + "/";
    for (int category : {kLcCtype, kLcNumeric, kLcMonetary}) {
        if (load_category(*loc, category, "utf8.lco", prefix.c_str()) != kGlOk) std::abort();
    }
    if (refresh_locale(*loc) != kGlOk) std::abort();
    std::remove(path.c_str());
    ::rmdir(dir);
    free_cktable(chars);
    free_cktable(cases);
    return loc;
}

gl_locale_t *pick(int which) {
    static gl_locale_t *const utf8 = utf8_like();
    return which != 0 ? utf8 : gl_get_default_locale();
}

// Readers get one slot per directive; the harness keeps their formats
// within that: at most kSlots "%", no numbered or starred arguments and
// widths of one digit (a string slot holds 9 characters and a terminator).
constexpr int kSlots = 24;
bool reader_format_ok(const std::string &f) {
    int percents = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%') ++percents;
        if (f[i] == '$' || f[i] == '*') return false;
        if (i > 0 && f[i] >= '0' && f[i] <= '9' && f[i - 1] >= '0' && f[i - 1] <= '9') return false;
    }
    return percents <= kSlots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 10) return 0;
    gl_locale_t *loc = pick(data[0] & 1);
    const int op = (data[0] >> 1) % 6;
    const int out_size = data[1];
    const std::uint8_t *argb = data + 2;
    const std::string rest(reinterpret_cast<const char *>(data + 10), size - 10);
    const std::size_t nul = rest.find('\0');
    const std::string format = rest.substr(0, nul);
    const std::string txt = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    std::vector<char> fmt_heap(format.begin(), format.end());
    fmt_heap.push_back('\0');
    std::vector<char> txt_heap(txt.begin(), txt.end());
    txt_heap.push_back('\0');
    std::vector<char> out(static_cast<std::size_t>(out_size));
    char *const out_ptr = out_size > 0 ? out.data() : nullptr;

    static const char kString[] = "str\xc2\xb7\xe3\x81\x81x";
    static const gl_wchar_t kWide[] = {'w', 0xE38181, 0};
    switch (op) {
        case 0: {  // number formatter, multibyte
            nf::Arg args[8];
            for (int i = 0; i < 8; ++i) {
                const std::uint8_t b = argb[i];
                switch (b % 4) {
                    case 0:
                        args[i] = nf::Arg::of(static_cast<std::int64_t>(static_cast<std::int8_t>(b))
                                              << (b % 50));
                        break;
                    case 1:
                        args[i] = nf::Arg::of((b - 128.0) * 1e3 / (1 + b % 7) *
                                              ((b & 32) != 0 ? 1e300 : 1));
                        break;
                    case 2:
                        args[i] = nf::Arg::of(kString);
                        break;
                    default:
                        args[i] = nf::Arg::of_unsigned(~std::uint64_t{0} >> (b % 64));
                        break;
                }
            }
            const int r = nf::format_number(*loc, out_ptr, out_size, fmt_heap.data(), args, 8);
            // "%c" may write a NUL of its own: check where the terminator is.
            if (r >= 0 && (r >= out_size || out_ptr[r] != '\0')) std::abort();
            break;
        }
        case 1: {  // number formatter, wide
            std::vector<gl_wchar_t> wfmt;
            for (unsigned char c : format) wfmt.push_back(c);
            wfmt.push_back(0);
            std::vector<gl_wchar_t> wout(static_cast<std::size_t>(out_size));
            const nf::Arg args[] = {nf::Arg::of(std::int64_t{argb[0]} - 100),
                                    nf::Arg::of(argb[1] / 7.0), nf::Arg::of(kWide),
                                    nf::Arg::of_unsigned(argb[2])};
            const int r = nf::format_number(*loc, out_size > 0 ? wout.data() : nullptr, out_size,
                                            wfmt.data(), args, 4);
            if (r >= out_size && r >= 0) std::abort();
            break;
        }
        case 2: {  // money formatter
            double amounts[4];
            for (int i = 0; i < 4; ++i) {
                amounts[i] = (argb[i] - 128.0) * (1 + argb[i + 4]) / 8.0;
                if (argb[i + 4] == 255) amounts[i] = -1e300;
            }
            const int r = nf::format_money(*loc, out_ptr, out_size, fmt_heap.data(), amounts, 4);
            // "%c" may write a NUL of its own: check where the terminator is.
            if (r >= 0 && (r >= out_size || out_ptr[r] != '\0')) std::abort();
            break;
        }
        case 3: {  // number reader
            if (!reader_format_ok(format)) break;
            alignas(8) static unsigned char slots[kSlots][16];
            void *p[kSlots];
            for (int i = 0; i < kSlots; ++i) p[i] = slots[i];
            const int r =
                gl_mbspnum(loc, txt_heap.data(), fmt_heap.data(), p[0], p[1], p[2], p[3], p[4],
                           p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15],
                           p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23]);
            if (r < -1 || r > kSlots) std::abort();
            break;
        }
        case 4: {  // money reader
            if (!reader_format_ok(format)) break;
            double v[kSlots];
            const int r = gl_mbspmon(loc, txt_heap.data(), fmt_heap.data(), &v[0], &v[1], &v[2],
                                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                     &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18],
                                     &v[19], &v[20], &v[21], &v[22], &v[23]);
            if (r < -1 || r > kSlots) std::abort();
            break;
        }
        default: {  // string to number, on the whole rest as text
            std::vector<char> all(rest.begin(), rest.end());
            all.push_back('\0');
            const int base = static_cast<int>(argb[0] % 40) - 2;
            const int grouping = argb[1] & 1;
            char *end = nullptr;
            (void)gl_mbstol(loc, all.data(), &end, base, grouping);
            if (end != nullptr && (end < all.data() || end > all.data() + all.size() - 1))
                std::abort();
            (void)gl_mbstoul(loc, all.data(), &end, base, grouping);
            if (end != nullptr && (end < all.data() || end > all.data() + all.size() - 1))
                std::abort();
            (void)gl_mbstod(loc, all.data(), &end);
            if (end < all.data() || end > all.data() + all.size() - 1) std::abort();
            break;
        }
    }
    return 0;
}
