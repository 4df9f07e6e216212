// The weekday and month names of the message catalogs, which the DATETIME
// masks write: messages 1200 (7 weekday names, Sunday first), 1201 (12
// month names), 1206 and 1207 (the long month names, January to June and
// July to December), each a list of names separated by "|".
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "datetime/date.h"

namespace tarnwick::datetime {
namespace {

// The library has no message catalogs of its own yet: every lookup fails as
// for a catalog file that cannot be opened.
int no_catalog(int, char *buf, int size, int *length) noexcept {
    if (buf != nullptr && size > 0) buf[0] = '\0';
    if (length != nullptr) *length = 0;
    return kNoCatalogFile;
}

constexpr int kShortTextSize = 120;

struct Message {
    int number;
    int names;          // how many it holds
    const char **into;  // where its names go
};

// Process-wide, guarded by tables_mutex; the texts stay for the process's
// lifetime once loaded (the tables point into them).
std::atomic<MessageReader> reader{&no_catalog};
std::mutex tables_mutex;
NameTables tables;
std::atomic<bool> tables_loaded{false};
char short_texts[4][kShortTextSize];
char *long_texts[4];

// Reads message number into slot i: the 120-byte text, or a buffer of the
// text's own size when it did not fit.
int fetch(MessageReader read, int i, int number, char *&text) {
    int length = 0;
    int rc = read(number, short_texts[i], kShortTextSize, &length);
    text = short_texts[i];
    if (rc == kMessageCut && length >= kShortTextSize) {
        auto *big =
            static_cast<char *>(std::realloc(long_texts[i], static_cast<std::size_t>(length) + 1));
        if (big == nullptr) return TW_E_OUTOFMEM;
        long_texts[i] = big;
        rc = read(number, big, length + 1, &length);
        text = big;
    }
    return rc;
}

// Splits text at "|" in place into count names; a line end after the last
// name is dropped. False when the text holds fewer names.
bool split(char *text, int count, const char **names) {
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
    char *p = text;
    for (int i = 0; i < count; ++i) {
        if (p == nullptr) return false;
        names[i] = p;
        char *bar = std::strchr(p, '|');
        if (bar != nullptr) *bar = '\0';
        p = bar != nullptr ? bar + 1 : nullptr;
    }
    return true;
}

}  // namespace

void set_message_reader(MessageReader read) noexcept {
    reader.store(read != nullptr ? read : &no_catalog, std::memory_order_release);
    std::lock_guard<std::mutex> lock(tables_mutex);
    tables_loaded.store(false, std::memory_order_release);
}

int load_name_tables() noexcept {
    if (tables_loaded.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> lock(tables_mutex);
    if (tables_loaded.load(std::memory_order_relaxed)) return 0;
    NameTables loaded{};
    const Message messages[] = {
        {1200, 7, loaded.weekdays},
        {1201, 12, loaded.months},
        {1206, 6, loaded.long_months},
        {1207, 6, loaded.long_months + 6},
    };
    const MessageReader read = reader.load(std::memory_order_acquire);
    for (int i = 0; i < 4; ++i) {
        char *text = nullptr;
        if (int rc = fetch(read, i, messages[i].number, text); rc != 0) return rc;
        if (!split(text, messages[i].names, messages[i].into)) return TW_E_DATETEXT;
    }
    tables = loaded;
    tables_loaded.store(true, std::memory_order_release);
    return 0;
}

const NameTables *name_tables() noexcept {
    return tables_loaded.load(std::memory_order_acquire) ? &tables : nullptr;
}

}  // namespace tarnwick::datetime
