// The character-class and case tables and their loaders.
//
// _qxctype[c + 1] holds the TW_CT_* flags of byte c (index 0 is end-of-file,
// index 257 a spare, both 0); _qx2lowmap[c] and _qx2upmap[c] hold the case
// images of byte c (index 256 is 0). The static contents are built at compile
// time from the rules in static_flags, static_lower and static_upper; the
// tests walk the whole tables against the same rules written as ranges.
#include "base/ctype.h"

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstring>
#include <mutex>

#include "tarnwick/env.h"
#include "tarnwick/primitives.h"
#include "tarnwick/tcb.h"

namespace {

// Flags of byte c before any loading: ASCII classes in which only A-F and a-f
// count as hexadecimal digits, 0x80-0xAC lower-case letters and 0xAD-0xFF
// punctuation (the same high half that rld8bitarr restores).
constexpr unsigned char static_flags(int c) {
    if (c >= 0x80) return c <= 0xAC ? TW_CT_LOWER : TW_CT_PUNCT;
    if (c < 0x20 || c == 0x7F) {
        return c >= 0x09 && c <= 0x0D ? TW_CT_CNTRL | TW_CT_SPACE : TW_CT_CNTRL;
    }
    if (c == ' ') return TW_CT_SPACE | TW_CT_BLANK;
    if (c >= '0' && c <= '9') return TW_CT_DIGIT;
    if (c >= 'A' && c <= 'Z') return c <= 'F' ? TW_CT_UPPER | TW_CT_XDIGIT : TW_CT_UPPER;
    if (c >= 'a' && c <= 'z') return c <= 'f' ? TW_CT_LOWER | TW_CT_XDIGIT : TW_CT_LOWER;
    return TW_CT_PUNCT;
}

constexpr unsigned char static_lower(int c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

constexpr unsigned char static_upper(int c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

static_assert(static_flags(0x09) == 40 && static_flags(' ') == 136 && static_flags('A') == 65 &&
              static_flags('a') == 66 && static_flags('G') == 1 && static_flags(0xAD) == 16);

}  // namespace

// The tables are arrays with C linkage, so their initialisers are spelled out
// as 256 calls of a constexpr rule, sixteen to a row.
#define TW_CLASS_ROW(rule, hi)                                                          \
    rule(hi + 0x0), rule(hi + 0x1), rule(hi + 0x2), rule(hi + 0x3), rule(hi + 0x4),     \
        rule(hi + 0x5), rule(hi + 0x6), rule(hi + 0x7), rule(hi + 0x8), rule(hi + 0x9), \
        rule(hi + 0xA), rule(hi + 0xB), rule(hi + 0xC), rule(hi + 0xD), rule(hi + 0xE), \
        rule(hi + 0xF)
#define TW_CLASS_TABLE(rule)                                                          \
    TW_CLASS_ROW(rule, 0x00), TW_CLASS_ROW(rule, 0x10), TW_CLASS_ROW(rule, 0x20),     \
        TW_CLASS_ROW(rule, 0x30), TW_CLASS_ROW(rule, 0x40), TW_CLASS_ROW(rule, 0x50), \
        TW_CLASS_ROW(rule, 0x60), TW_CLASS_ROW(rule, 0x70), TW_CLASS_ROW(rule, 0x80), \
        TW_CLASS_ROW(rule, 0x90), TW_CLASS_ROW(rule, 0xA0), TW_CLASS_ROW(rule, 0xB0), \
        TW_CLASS_ROW(rule, 0xC0), TW_CLASS_ROW(rule, 0xD0), TW_CLASS_ROW(rule, 0xE0), \
        TW_CLASS_ROW(rule, 0xF0)

// Process-wide and writable by design: the loaders below replace the contents
// at start-up, before threads use them; every reader indexes them directly.
extern "C" {
constinit unsigned char _qxctype[258] = {0, TW_CLASS_TABLE(static_flags), 0};
constinit unsigned char _qx2lowmap[257] = {TW_CLASS_TABLE(static_lower), 0};
constinit unsigned char _qx2upmap[257] = {TW_CLASS_TABLE(static_upper), 0};
}

#undef TW_CLASS_TABLE
#undef TW_CLASS_ROW

namespace tarnwick::base {

namespace {

constexpr int kFirstHighByte = 0x80;
constexpr int kLastHighLetter = 0xAC;

// rldctype's once-flag, owned by load_classes_once. claimed is set under the
// mutex by the caller that does the load; done is published after the tables
// are filled, so a caller that sees it reads complete tables. The mutex is
// recursive because the process's first CheckOsInit (reached from the load)
// initialises the client locale, which may ask for the classes again: that
// nested call finds claimed set and answers at once, like any later call.
std::recursive_mutex g_once_mutex;
bool g_once_claimed = false;
std::atomic<bool> g_once_done{false};

bool is_dbnls_mode(const char *dbnls) noexcept {
    return dbnls != nullptr && (std::strcmp(dbnls, "1") == 0 || std::strcmp(dbnls, "2") == 0);
}

ClassLoadStatus load_classes_from_dbnls() noexcept {
    if (!is_dbnls_mode(idx_ggetenv("DBNLS", TW_IDX_DBNLS))) {
        load_fixed_high_classes();
        return ClassLoadStatus::kOk;
    }
    // The tables are filled even when the platform refuses the environment's
    // locale (they then follow the locale it keeps); the refusal is reported.
    const bool accepted = std::setlocale(LC_CTYPE, "") != nullptr;
    const ClassLoadStatus filled = load_platform_classes();
    return accepted && filled == ClassLoadStatus::kOk ? ClassLoadStatus::kOk
                                                      : ClassLoadStatus::kFailed;
}

unsigned char platform_flags(int c) noexcept {
    unsigned flags = 0;
    if (std::isupper(c)) flags |= TW_CT_UPPER;
    if (std::islower(c)) flags |= TW_CT_LOWER;
    if (std::isdigit(c)) flags |= TW_CT_DIGIT;
    if (std::isspace(c)) flags |= TW_CT_SPACE;
    if (std::ispunct(c)) flags |= TW_CT_PUNCT;
    if (std::iscntrl(c)) flags |= TW_CT_CNTRL;
    if (std::isxdigit(c)) flags |= TW_CT_XDIGIT;
    if (std::isblank(c)) flags |= TW_CT_BLANK;
    return static_cast<unsigned char>(flags);
}

}  // namespace

ClassLoadStatus load_classes_once() noexcept {
    if (g_once_done.load(std::memory_order_acquire)) return ClassLoadStatus::kOk;
    std::lock_guard<std::recursive_mutex> lock(g_once_mutex);
    if (g_once_claimed) return ClassLoadStatus::kOk;
    g_once_claimed = true;
    const ClassLoadStatus status = load_classes_from_dbnls();
    g_once_done.store(true, std::memory_order_release);
    return status;
}

ClassLoadStatus load_classes_for_locale(const char *locale_name) noexcept {
    if (std::setlocale(LC_CTYPE, locale_name) == nullptr) return ClassLoadStatus::kLocaleRejected;
    return load_platform_classes() == ClassLoadStatus::kOk ? ClassLoadStatus::kOk
                                                           : ClassLoadStatus::kNoMemory;
}

ClassLoadStatus load_platform_classes() noexcept {
    if (CheckOsInit() == nullptr) return ClassLoadStatus::kFailed;
    std::memset(_qxctype, 0, sizeof _qxctype);
    for (int c = 0; c <= 0xFF; ++c) {
        _qxctype[c + 1] = platform_flags(c);
        _qx2lowmap[c] = static_cast<unsigned char>(std::tolower(c));
        _qx2upmap[c] = static_cast<unsigned char>(std::toupper(c));
    }
    return ClassLoadStatus::kOk;
}

void load_fixed_high_classes() noexcept {
    for (int c = kFirstHighByte; c <= 0xFF; ++c) {
        _qxctype[c + 1] = c <= kLastHighLetter ? TW_CT_LOWER : TW_CT_PUNCT;
    }
}

}  // namespace tarnwick::base
