// Arbitrary formats and records through the time formatter, in the default
// locale and in locales built in memory at start-up: a single-byte one with
// eras, alternative digits and thirteen months, a UTF-8-like one with
// three-byte names, eras and alternative digits, and Hebrew and Islamic
// calendar ones.
//
// Input: byte 0 picks the locale, byte 1 the output size (0..255), then 48
// bytes of record fields (any values), then the format. The output buffer
// is an exact-size heap block, so a write past the size shows. Checks: the
// result fits the size and is terminated, a failure leaves an empty text and
// a known code, the wide form agrees on success, and the measure of the
// format is never below what was written.
//
// ptime_fuzz.cpp includes this file for its locales (TIME_FUZZ_LOCALES_ONLY).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "gls/lco_write.h"
#include "gls/locale.h"
#include "tarnwick/gls_conv.h"
#include "tarnwick/gls_time.h"

namespace time_fuzz {

using namespace tarnwick::gls;

// Texts of the locales being built; they outlive the build.
inline std::deque<std::string> &texts() {
    static std::deque<std::string> t;
    return t;
}
inline LcString str(const std::string &s) {
    texts().push_back(s);
    texts().back().append(4, '\0');
    return LcString{texts().back().data(), static_cast<std::uint32_t>(s.size()), kLcEmptyString.wc,
                    0};
}
inline std::vector<LcString> *keep(std::vector<std::string> list) {
    static std::deque<std::vector<LcString>> lists;
    lists.emplace_back();
    for (const std::string &s : list) lists.back().push_back(str(s));
    return &lists.back();
}

inline void add(CkTable &t, const unsigned char *key, std::size_t n, unsigned value) {
    unsigned char item[2];
    set_item_u16(item, static_cast<std::uint16_t>(value));
    (void)insert_key(t, key, n, item);
}

struct Spec {
    int calendar = kGregorian;
    bool utf8 = false;
    std::vector<std::string> months, abmonths, eras, alt_digits, day;
    std::vector<std::string> formats;  // six time strings, when given
    std::vector<std::string> era_formats;
};

inline gl_locale_t *build(const Spec &spec) {
    const gl_locale &d = *default_locale();
    CtypeData ctype = *d.ctype;
    TimeData time = *d.time;
    static const LcClass classes[] = {{0, "full_width"}};
    CkTable *chars = nullptr;
    if (spec.utf8) {
        if (create_cktable(2, 3, 1, 0, nullptr, &chars) != kGlOk) std::abort();
        for (unsigned b = 0; b < 128; ++b) {
            const unsigned char k = static_cast<unsigned char>(b);
            add(*chars, &k, 1, item_u16(root_item(*d.ctype->chars, k)));
        }
        for (unsigned a = 0xC2; a <= 0xDF; ++a) {
            for (unsigned b = 0x80; b <= 0xBF; ++b) {
                const unsigned char k[2] = {static_cast<unsigned char>(a),
                                            static_cast<unsigned char>(b)};
                add(*chars, k, 2, 0x104);
            }
        }
        for (unsigned a = 0xE3; a <= 0xE9; ++a) {
            for (unsigned b = 0x80; b <= 0xBF; ++b) {
                for (unsigned c = 0x80; c <= 0xBF; ++c) {
                    const unsigned char k[3] = {static_cast<unsigned char>(a),
                                                static_cast<unsigned char>(b),
                                                static_cast<unsigned char>(c)};
                    add(*chars, k, 3, 0x904);
                }
            }
        }
        ctype.chars = chars;
        ctype.classes = classes;
        ctype.class_count = 1;
    }
    time.calendar = spec.calendar;
    if (!spec.months.empty()) {
        time.mon_count = static_cast<int>(spec.months.size());
        time.abmon_count = static_cast<int>(spec.abmonths.size());
        for (std::size_t i = 0; i < spec.months.size(); ++i) time.mon[i] = str(spec.months[i]);
        for (std::size_t i = 0; i < spec.abmonths.size(); ++i) time.abmon[i] = str(spec.abmonths[i]);
    }
    for (std::size_t i = 0; i < spec.day.size(); ++i) time.day[i] = time.abday[i] = str(spec.day[i]);
    for (std::size_t i = 0; i < spec.formats.size(); ++i) time.formats[i] = str(spec.formats[i]);
    for (std::size_t i = 0; i < spec.era_formats.size(); ++i) {
        time.era_formats[i] = str(spec.era_formats[i]);
    }
    std::vector<LcString> *eras = keep(spec.eras);
    time.eras = eras->data();
    time.era_count = static_cast<int>(eras->size());
    std::vector<LcString> *alt = keep(spec.alt_digits);
    time.alt_digits = alt->data();
    time.alt_digit_count = static_cast<int>(alt->size());

    LcoDescription desc = describe_locale(d);
    desc.codeset = spec.utf8 ? "utf8" : "8859-1";
    desc.ctype = &ctype;
    desc.time = &time;
    CkTextOut out;
    if (write_lco(desc, out) != kGlOk) std::abort();
    free_cktable(chars);
    gl_locale *loc = nullptr;
    if (create_locale(&loc) != kGlOk) std::abort();
    CkTextIn in(out.data(), out.size());
    if (read_locale_text(*loc, in, "fuzz.lco") != kGlOk) std::abort();
    return loc;
}

constexpr int kLocales = 5;

inline gl_locale_t *locale(int which) {
    static gl_locale_t *const all[kLocales] = {
        nullptr,
        build([] {
            Spec s;
            s.months = {"January", "February", "March", "April", "May", "June", "July",
                        "August", "September", "October", "November", "December", "Undecimber"};
            s.abmonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                          "Aug", "Sep", "Oct", "Nov", "Dec", "Und"};
            s.eras = {"+:2:2020/01/01:+*:Reiwa:%EC %Ey:R",
                      "+:1:2019/05/01:2019/12/31:Reiwa:%EC Gannen:R",
                      "+:1:1989/01/08:2019/04/30:Heisei:%EC%Ey%EY:H",
                      "-:1:1989/01/07:-*:Before:%Ey %EC:B",
                      "+:-5:-10/1/1:+*::%Ey"};
            s.alt_digits = {"zero", "one", "two", "three", "four", "five", "six", "seven"};
            s.era_formats = {"%EY/%m/%d", "%H.%M", "%Ex %EX %Ec"};
            return s;
        }()),
        build([] {
            Spec s;
            s.utf8 = true;
            for (const char *m : {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十",
                                  "十一", "十二"}) {
                s.months.push_back(std::string(m) + "月");
                s.abmonths.push_back(std::string(" ") + m + "月");
            }
            s.day = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
            s.eras = {"+:2:2020/01/01:+*:令和:%EC%Ey年", "+:1:2019/05/01:2019/12/31:令和:%EC元年",
                      "+:1:0001/01/01:2019/04/30:西暦:%EC%Ey年"};
            s.alt_digits = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一"};
            s.formats = {"%EY%m月%d日 %H時%M分%S秒", "%Y年%m月%d日", "%OH時%OM分%OS秒", "午前",
                         "午後", "%p%I時%M分%S秒"};
            s.era_formats = {"%EY%m月%d日", "%OH時", "%EC%Ey年"};
            return s;
        }()),
        build([] {
            Spec s;
            s.calendar = kHebrew;
            s.months = {"Tishrei", "Heshvan", "Kislev", "Tevet", "Shevat", "Adar", "Nisan",
                        "Iyar",    "Sivan",   "Tammuz", "Av",    "Elul",  "Adar I", "Adar II"};
            s.abmonths = s.months;
            return s;
        }()),
        build([] {
            Spec s;
            s.calendar = kIslamic;
            return s;
        }()),
    };
    return all[which % kLocales];
}

// Each byte as a character (of a single-byte locale).
inline std::vector<gl_wchar_t> widen(const std::string &s) {
    std::vector<gl_wchar_t> w;
    for (const char c : s) w.push_back(static_cast<unsigned char>(c));
    return w;
}

}  // namespace time_fuzz

#ifndef TIME_FUZZ_LOCALES_ONLY

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace time_fuzz;
    constexpr std::size_t kHead = 2 + 48;
    if (size < kHead) return 0;
    gl_locale_t *loc = locale(data[0]);
    const int out_size = data[1];
    int tm[12];
    std::memcpy(tm, data + 2, sizeof tm);
    // Half the inputs keep the fields near their ranges, so that most
    // directives get past their checks.
    if ((data[0] & 0x80) != 0) {
        const int span[12] = {1000000, 61, 61, 25, 33, 13, 8200, 8, 367, 2, 1 << 30, 1 << 30};
        for (int i = 0; i < 12; ++i) tm[i] = static_cast<int>(static_cast<unsigned>(tm[i]) % static_cast<unsigned>(span[i]));
        tm[GL_TM_YEAR] -= 100;
    }
    const std::string format(reinterpret_cast<const char *>(data + kHead), size - kHead);
    const char *fmt = format.c_str();  // ends at the first NUL byte

    gl_locale &l = loc != nullptr ? *loc : *default_locale();
    char *out = out_size > 0 ? static_cast<char *>(std::malloc(static_cast<std::size_t>(out_size)))
                             : nullptr;
    char dummy = 0;
    l.error = 0;  // an empty text is also a success
    const int n = gl_mbsftime(loc, out != nullptr ? out : &dummy, out_size, fmt, tm);
    if (n > 0) {
        if (n >= out_size || out[n] != '\0' || std::strlen(out) != static_cast<std::size_t>(n)) {
            std::abort();
        }
        const int most = gl_mbsfmtexpand(loc, 1, fmt);
        if (most < n) std::abort();
    } else {
        if (out_size > 0 && out[0] != '\0') std::abort();
        if (l.error < 0 || l.error > 48) std::abort();
    }

    // The wide form, on the format's bytes as characters (of the single-byte
    // locales), must agree with the multibyte one.
    const bool single = (l.flags & kLocSingleByte) != 0;
    std::vector<gl_wchar_t> wfmt = widen(std::string(fmt));
    wfmt.push_back(0);
    auto *wout = out_size > 0 ? static_cast<gl_wchar_t *>(
                                    std::malloc(static_cast<std::size_t>(out_size) * sizeof(gl_wchar_t)))
                              : nullptr;
    gl_wchar_t wdummy = 0;
    const int wn = gl_wcsftime(loc, wout != nullptr ? wout : &wdummy, out_size, wfmt.data(), tm);
    if (single && n > 0) {
        if (wn != n) std::abort();
        for (int i = 0; i < n; ++i) {
            if (wout[i] != static_cast<unsigned char>(out[i])) std::abort();
        }
    }
    if (wn > 0 && (wn >= out_size || wout[wn] != 0)) std::abort();
    (void)gl_wcsfmtexpand(loc, 1, wfmt.data());
    std::free(out);
    std::free(wout);
    return 0;
}

#endif
