// DBDATE as an old-style lower-case mask (fmtstr), and a DBDATE value made
// from the platform's own date format (getdbdate).
#include "datetime/date.h"

#include <langinfo.h>

#include <cstring>
#include <mutex>

#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

constexpr const char *kDefaultDbdate = "MDY4/";

bool is_letter(char c, char upper) {
    return c == upper || c == upper - 'A' + 'a';
}

// One day letter, one month letter and one year letter directly followed by
// "2" or "4"; other characters are not looked at.
bool valid_for_mask(const char *v) {
    int days = 0;
    int months = 0;
    int years = 0;
    for (const char *p = v; *p != '\0'; ++p) {
        if (is_letter(*p, 'D')) ++days;
        if (is_letter(*p, 'M')) ++months;
        if (is_letter(*p, 'Y')) {
            if (p[1] != '2' && p[1] != '4') return false;
            ++years;
        }
    }
    return days == 1 && months == 1 && years == 1;
}

// The separator: the last of "/", "-", "." and "0" in the value ("0": none);
// without one, "/".
char mask_separator(const char *v) {
    const char *last = nullptr;
    for (const char *p = v; *p != '\0'; ++p) {
        if (std::strchr("/-.0", *p) != nullptr) last = p;
    }
    if (last == nullptr) return '/';
    return *last == '0' ? '\0' : *last;
}

// The era letter a trailing calendar suffix puts before the year: "g" for
// C1 and J1, "e" for J2; 0 for none. White space after the suffix is
// skipped.
char suffix_prefix(const char *v) {
    std::size_t n = std::strlen(v);
    while (n > 0 && (v[n - 1] == ' ' || (v[n - 1] >= '\t' && v[n - 1] <= '\r'))) --n;
    if (n < 2) return 0;
    const char c = v[n - 2];
    const char d = v[n - 1];
    if ((is_letter(c, 'C') || is_letter(c, 'J')) && d == '1') return 'g';
    if (is_letter(c, 'J') && d == '2') return 'e';
    return 0;
}

// Builds the mask of a valid value into out (room for kMaskSize bytes).
void build_mask(const char *v, char *out) {
    const char sep = mask_separator(v);
    const char calendar = suffix_prefix(v);
    char era = 0;
    int fields = 0;
    char *o = out;
    for (const char *p = v; *p != '\0' && fields < 3; ++p) {
        const char *text = nullptr;
        if (is_letter(*p, 'D')) {
            text = "dd";
        } else if (is_letter(*p, 'M')) {
            text = "mm";
        } else if (is_letter(*p, 'Y')) {
            const char prefix = era != 0 ? era : calendar;
            if (prefix != 0) *o++ = prefix;
            text = p[1] == '4' ? "yyyy" : "yy";
        } else if (is_letter(p[1], 'Y')) {
            if (is_letter(*p, 'E')) era = 'e';
            if (is_letter(*p, 'G') || *p == 'n') era = 'g';
        }
        if (text == nullptr) continue;
        for (; *text != '\0'; ++text) *o++ = *text;
        if (++fields < 3 && sep != '\0') *o++ = sep;
    }
    *o = '\0';
}

// The mask, built once per process from DBDATE. Guarded by mask_mutex.
std::mutex mask_mutex;
bool mask_built = false;
char process_mask[kMaskSize];

}  // namespace

DateStatus dbdate_mask(char *out) noexcept {
    {
        std::lock_guard<std::mutex> lock(mask_mutex);
        if (!mask_built) {
            const char *v = idx_ggetenv("DBDATE", TW_IDX_DBDATE);
            if (v == nullptr) v = kDefaultDbdate;
            process_mask[0] = '\0';
            if (valid_for_mask(v)) build_mask(v, process_mask);
            mask_built = true;
        }
        std::memcpy(out, process_mask, kMaskSize);
    }
    return out[0] != '\0' ? DateStatus::kOk : DateStatus::kBadFormat;
}

bool dbdate_from_platform(char *out) noexcept {
    const char *fmt = ::nl_langinfo(D_FMT);
    if (fmt == nullptr || std::strlen(fmt) < 3) return false;
    const char first = fmt[0];
    const char third = fmt[2];
    int kept = 0;
    char letters[3];
    for (const char *p = fmt; *p != '\0' && kept < 3; ++p) {
        if (*p != first && *p != third) letters[kept++] = *p;
    }
    if (kept < 3) return false;
    for (char c : letters) {
        if (std::strchr("DMYdmy", c) == nullptr) return false;
    }
    std::memcpy(out, letters, 3);
    out[3] = '4';
    out[4] = third;
    out[5] = '\0';
    return true;
}

}  // namespace tarnwick::datetime
