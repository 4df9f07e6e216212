// Reading, scanning and caching the code-set registry; name lookups.
#include "gls/registry.h"

#include <atomic>
#include <cstdio>

#include "gls/util.h"
#include "tarnwick/gls_util.h"

namespace tarnwick::gls {
namespace {

// The registry's own character classes (plain ASCII, independent of any
// locale): a name is a run of printable non-blank bytes.
bool is_name_char(int c) noexcept {
    return c > ' ' && c < 0x7F;
}
bool is_space(int c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_line_space(int c) noexcept {
    return is_space(c) && c != '\n';
}
bool is_digit(int c) noexcept {
    return c >= '0' && c <= '9';
}
char to_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

enum class NameToken { kName, kEnd, kMalformed };

// Skips white space and comment lines, then reads one entry's name into name
// (lowered, NUL-terminated). kMalformed for an entry that does not start with
// a name character or whose name is longer than kCodesetNameMax.
NameToken next_name(RegistrySource &source, char (&name)[kCodesetNameMax + 1]) noexcept {
    int c;
    for (;;) {
        c = source.get();
        if (c == EOF) return NameToken::kEnd;
        if (is_space(c)) continue;
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = source.get();
        if (c == EOF) return NameToken::kEnd;
    }
    std::size_t n = 0;
    while (is_name_char(c)) {
        if (n == kCodesetNameMax) return NameToken::kMalformed;
        name[n++] = to_lower(static_cast<char>(c));
        c = source.get();
    }
    if (n == 0) return NameToken::kMalformed;
    name[n] = '\0';
    if (c != EOF) source.unget(c);
    return NameToken::kName;
}

// Reads white space within the line and a decimal number, keeping the low 16
// bits at every step. The byte after the digits is consumed and returned in
// *following; false when there is no digit or the text ends right after them.
bool read_number(RegistrySource &source, std::uint16_t *number, int *following) noexcept {
    int c = source.get();
    while (is_line_space(c)) c = source.get();
    if (!is_digit(c)) return false;
    std::uint16_t value = 0;
    while (is_digit(c)) {
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
        c = source.get();
    }
    if (c == EOF) return false;
    *number = value;
    *following = c;
    return true;
}

// Consumes the rest of the line; false when the text ends before a newline.
bool skip_rest_of_line(RegistrySource &source) noexcept {
    for (;;) {
        int c = source.get();
        if (c == '\n') return true;
        if (c == EOF) return false;
    }
}

bool same_text(const char *a, const char *b) noexcept {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool same_name(const char *a, const LoweredName &b) noexcept {
    for (std::size_t i = 0; i < b.length; ++i) {
        if (a[i] != b.text[i]) return false;
    }
    return a[b.length] == '\0';
}

// The process-wide cache. One published snapshot at a time; lookups load it
// without locking. A snapshot replaced by another caching call is not freed
// at once (a concurrent lookup may still walk it) but kept on the retired
// stack until free_registry_cache, which callers run only when no lookup can.
struct CacheSnapshot {
    RegistryNode *list;  // null for a registry without entries
    CacheSnapshot *retired_next;
};
// Published instead of a list after a failed caching: lookups then use the
// built-in table. Never retired or freed.
CacheSnapshot g_canned_marker{nullptr, nullptr};
constinit std::atomic<CacheSnapshot *> g_current{nullptr};
constinit std::atomic<CacheSnapshot *> g_retired{nullptr};

void retire(CacheSnapshot *old) noexcept {
    if (old == nullptr || old == &g_canned_marker) return;
    CacheSnapshot *head = g_retired.load(std::memory_order_relaxed);
    do {
        old->retired_next = head;
    } while (!g_retired.compare_exchange_weak(head, old, std::memory_order_release,
                                              std::memory_order_relaxed));
}

void publish(CacheSnapshot *snapshot) noexcept {
    retire(g_current.exchange(snapshot, std::memory_order_acq_rel));
}

// The explicit path is opened as given (through the replaceable fopen);
// otherwise the engine's path search.
std::FILE *open_registry(void *err, const char *registry) noexcept {
    if (registry != nullptr) return _gl_ext_fopen(registry, "r");
    return path_search(err, "registry", "cm", "3");
}

// Value of an all-digit name below 65536; -1 otherwise.
long digit_name_value(const LoweredName &name) noexcept {
    if (name.length == 0) return -1;
    long value = 0;
    for (std::size_t i = 0; i < name.length; ++i) {
        if (!is_digit(name.text[i])) return -1;
        value = value * 10 + (name.text[i] - '0');
        if (value > 0xFFFF) return -1;
    }
    return value;
}

}  // namespace

int RegistrySource::get() noexcept {
    if (stream_ != nullptr) return stream_getc(stream_);
    if (pos_ >= text_.size()) return EOF;
    return static_cast<unsigned char>(text_[pos_++]);
}

void RegistrySource::unget(int c) noexcept {
    if (stream_ != nullptr) {
        stream_ungetc(c, stream_);
    } else if (pos_ > 0) {
        --pos_;
    }
}

LoweredName lower_codeset_name(std::string_view name) noexcept {
    LoweredName out{};
    out.length = name.size() < kCodesetNameMax ? name.size() : kCodesetNameMax;
    for (std::size_t i = 0; i < out.length; ++i) out.text[i] = to_lower(name[i]);
    out.text[out.length] = '\0';
    return out;
}

int read_registry_list(RegistrySource &source, RegistryNode **head) noexcept {
    *head = nullptr;
    RegistryNode *first = nullptr;
    RegistryNode **tail = &first;
    int error = 0;
    for (;;) {
        char name[kCodesetNameMax + 1];
        NameToken token = next_name(source, name);
        if (token == NameToken::kEnd) break;
        if (token == NameToken::kMalformed) {
            error = kRegistryBadEntry;
            break;
        }
        auto *node = static_cast<RegistryNode *>(alloc(sizeof(RegistryNode)));
        if (node == nullptr) {
            error = kRegistryNoMemory;
            break;
        }
        *node = RegistryNode{};
        std::size_t i = 0;
        do {
            node->name[i] = name[i];
        } while (name[i++] != '\0');
        *tail = node;
        tail = &node->next;
        std::uint16_t number;
        int following;
        if (!read_number(source, &number, &following)) {
            error = kRegistryBadEntry;
            break;
        }
        node->number = number;
        if (following != '\n' && !skip_rest_of_line(source)) break;  // last line: kept
    }
    if (error != 0) {
        free_registry_list(first);
        return error;
    }
    *head = first;
    return 0;
}

void free_registry_list(RegistryNode *head) noexcept {
    while (head != nullptr) {
        RegistryNode *next = head->next;
        release(head);
        head = next;
    }
}

RegistryMatch scan_registry(RegistrySource &source, const LoweredName &name) noexcept {
    for (;;) {
        char entry[kCodesetNameMax + 1];
        NameToken token = next_name(source, entry);
        if (token == NameToken::kEnd) return {kNoCodeset, kRegistryBadName};
        if (token == NameToken::kMalformed) return {kNoCodeset, kRegistryBadEntry};
        if (same_name(entry, name)) {
            std::uint16_t number;
            int following;
            if (!read_number(source, &number, &following)) return {kNoCodeset, kRegistryBadEntry};
            return {number, 0};
        }
        if (!skip_rest_of_line(source)) return {kNoCodeset, kRegistryBadEntry};
    }
}

std::uint16_t codeset_number(void *err, std::string_view name, const char *registry) noexcept {
    const LoweredName lowered = lower_codeset_name(name);
    const CacheSnapshot *cache = g_current.load(std::memory_order_acquire);
    if (cache == &g_canned_marker) {
        for (const CodesetName &row : canned_registry()) {
            if (same_name(row.name, lowered)) return row.number;
        }
    } else if (cache != nullptr) {
        for (const RegistryNode *node = cache->list; node != nullptr; node = node->next) {
            if (same_name(node->name, lowered)) return static_cast<std::uint16_t>(node->number);
        }
    } else {
        std::FILE *stream = open_registry(err, registry);
        if (stream == nullptr) {
            set_error(err, kRegistryCannotOpen);
            return kNoCodeset;
        }
        RegistrySource source(stream);
        RegistryMatch match = scan_registry(source, lowered);
        stream_close(stream);
        if (match.error == 0) return match.number;
        if (match.error != kRegistryBadName) {
            set_error(err, match.error);
            return kNoCodeset;
        }
    }
    long value = digit_name_value(lowered);
    if (value >= 0) return static_cast<std::uint16_t>(value);
    set_error(err, kRegistryBadName);
    return kNoCodeset;
}

void cache_registry(void *err, const char *registry) noexcept {
    if (registry != nullptr && *registry == '\0') registry = nullptr;
    std::FILE *stream = open_registry(err, registry);
    if (stream == nullptr) {
        set_error(err, kRegistryCannotOpen);
        publish(&g_canned_marker);
        return;
    }
    RegistrySource source(stream);
    RegistryNode *list = nullptr;
    int error = read_registry_list(source, &list);
    stream_close(stream);
    CacheSnapshot *snapshot = nullptr;
    if (error == 0) {
        snapshot = static_cast<CacheSnapshot *>(alloc(sizeof(CacheSnapshot)));
        if (snapshot == nullptr) {
            free_registry_list(list);
            error = kRegistryNoMemory;
        }
    }
    if (error != 0) {
        set_error(err, error);
        publish(&g_canned_marker);
        return;
    }
    *snapshot = CacheSnapshot{list, nullptr};
    publish(snapshot);
}

void free_registry_cache() noexcept {
    retire(g_current.exchange(nullptr, std::memory_order_acq_rel));
    CacheSnapshot *snapshot = g_retired.exchange(nullptr, std::memory_order_acquire);
    while (snapshot != nullptr) {
        CacheSnapshot *next = snapshot->retired_next;
        free_registry_list(snapshot->list);
        release(snapshot);
        snapshot = next;
    }
}

int write_registry(std::FILE *out) noexcept {
    bool ok = std::fputs(
                  "# Code-set registry: one name and its code-set number per line; text after\n"
                  "# the number is ignored. Names are compared in lower case; the first entry\n"
                  "# of a name wins. Code sets this installation has locale and conversion\n"
                  "# files for are marked \"shipped\".\n"
                  "#\n"
                  "# Generated by tarnwick_mkregistry from the built-in name table; do not "
                  "edit.\n",
                  out) >= 0;
    std::uint16_t previous = kNoCodeset;
    for (const CodesetName &row : canned_registry()) {
        bool shipped = false;
        for (const CodesetName &s : shipped_codesets()) {
            shipped = shipped || (s.number == row.number && same_text(s.name, row.name));
        }
        if (row.number != previous && ok) ok = std::fputc('\n', out) != EOF;
        previous = row.number;
        if (ok) {
            ok = std::fprintf(out, "%-21s %5u%s\n", row.name, static_cast<unsigned>(row.number),
                              shipped ? "  shipped" : "") > 0;
        }
    }
    return ok ? 0 : -1;
}

}  // namespace tarnwick::gls
