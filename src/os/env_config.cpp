// The configuration-file reader ($TARNWICKDIR/etc/tarnwick.rc, ~/.tarnwick)
// and the ignore list built from ENVIGNORE.
//
// Line syntax, read byte by byte:
//   - a line whose first byte is "#" is a comment; an empty line is skipped;
//   - any other line sets a variable: the name runs from the first byte to
//     the first white-space byte (class bit TW_CT_SPACE of _qxctype, so a
//     line starting with white space has an empty name and sets nothing);
//     the value follows the run of white space after the name and keeps
//     inner and trailing blanks; a name alone sets the empty value;
//   - a last line without a newline is not read.
// Lines are counted from 1, comments and empty lines included. Every byte of
// the file is taken as it comes: a NUL byte ends the line's text, other bytes
// are kept. A line may be of any length the memory allows.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/env.h"
#include "tarnwick/primitives.h"

namespace tarnwick::os {
namespace {

constexpr int kLineStep = 128;   // the line buffer starts at, and grows in, multiples of this
constexpr int kIgnoreStep = 16;  // the ignore list starts at, and grows by, this many names

bool is_white(unsigned char c) noexcept {
    return (_qxctype[c + 1] & TW_CT_SPACE) != 0;
}

// Grows the line buffer: by one step while small, then by its own size, so a
// very long line costs a logarithmic number of copies. Sizes stay multiples
// of the step when they started as one.
bool grow_line_buffer(char **buffer, int *size) noexcept {
    int step = *size < kLineStep ? kLineStep : (*size / kLineStep) * kLineStep;
    if (*size > INT_MAX - step) return false;
    int next = *size + step;
    auto *grown = static_cast<char *>(std::realloc(*buffer, static_cast<std::size_t>(next)));
    if (grown == nullptr) return false;
    *buffer = grown;
    *size = next;
    return true;
}

struct NlsName {
    const char *name;
    int bit;
};
// Variables whose lines also record that a file set them (the NLS flags).
constexpr NlsName kNlsNames[] = {
    {"DBNLS", TW_NLS_DBNLS},
    {"LANG", TW_NLS_LANG},
    {"LC_COLLATE", TW_NLS_LC_COLLATE},
    {"LC_CTYPE", TW_NLS_LC_CTYPE},
    {"LC_MONETARY", TW_NLS_LC_MONETARY},
    {"LC_NUMERIC", TW_NLS_LC_NUMERIC},
    {"LC_TIME", TW_NLS_LC_TIME},
};

int nls_bit(const char *name) noexcept {
    for (const NlsName &n : kNlsNames) {
        if (std::strcmp(name, n.name) == 0) return n.bit;
    }
    return 0;
}

bool is_ignored(const env_ignore_t *ignore, const char *name) noexcept {
    if (ignore == nullptr || ignore->names == nullptr) return false;
    for (int i = 0; i < ignore->count; ++i) {
        if (ignore->names[i] != nullptr && std::strcmp(ignore->names[i], name) == 0) return true;
    }
    return false;
}

EnvStatus add_ignored(env_ignore_t *list, const char *name, std::size_t len) noexcept {
    if (list->names == nullptr || list->count >= list->capacity) {
        int capacity = (list->names == nullptr ? 0 : list->capacity) + kIgnoreStep;
        auto *names = static_cast<char **>(
            std::realloc(list->names, static_cast<std::size_t>(capacity) * sizeof(char *)));
        if (names == nullptr) return EnvStatus::kNoMemory;
        if (list->names == nullptr) list->count = 0;
        list->names = names;
        list->capacity = capacity;
    }
    auto *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr) return EnvStatus::kNoMemory;
    std::memcpy(copy, name, len);
    copy[len] = '\0';
    list->names[list->count++] = copy;
    return EnvStatus::kOk;
}

// Splits a variable line in place into its name and value.
void split_line(char *line, char **name, char **value) noexcept {
    char *p = line;
    while (*p != '\0' && !is_white(static_cast<unsigned char>(*p))) ++p;
    *name = line;
    if (*p != '\0') {
        *p++ = '\0';
        while (*p != '\0' && is_white(static_cast<unsigned char>(*p))) ++p;
    }
    *value = p;
}

// Stores one line's variable: kOk, or the failure that ends the file.
EnvStatus store_line(const char *name, const char *value, int *nlsflags) noexcept {
    int bit = nls_bit(name);
    if (bit != 0 && value[0] == '\0') return EnvStatus::kOk;
    EnvStatus s = set_value(name, value, nullptr);
    if (s == EnvStatus::kUnknown) return EnvStatus::kOk;
    if (s != EnvStatus::kOk) return s;
    // DBNLS counts as set only with a value that turns the mode on.
    if (bit == TW_NLS_DBNLS && std::strcmp(value, "1") != 0 && std::strcmp(value, "2") != 0) {
        bit = 0;
    }
    *nlsflags |= bit;
    return EnvStatus::kOk;
}

// read_config_line with the stream locked by the caller.
int read_line_locked(std::FILE *stream, char **buffer, int *size, int *line) noexcept {
    if (*buffer == nullptr || *size < 1) {
        auto *fresh = static_cast<char *>(std::realloc(*buffer, kLineStep));
        if (fresh == nullptr) return to_int(EnvStatus::kNoMemory);
        *buffer = fresh;
        *size = kLineStep;
    }
    for (;;) {
        int c = getc_unlocked(stream);
        if (c == EOF) return 0;
        if (*line < INT_MAX) ++*line;
        if (c == '\n') continue;
        if (c == '#') {
            while (c != '\n') {
                c = getc_unlocked(stream);
                if (c == EOF) return 0;
            }
            continue;
        }
        int len = 0;
        while (c != '\n') {
            // Room for this byte and the terminating NUL.
            if (len + 1 >= *size && !grow_line_buffer(buffer, size)) {
                return to_int(EnvStatus::kNoMemory);
            }
            (*buffer)[len++] = static_cast<char>(c);
            c = getc_unlocked(stream);
            if (c == EOF) return 0;  // a last line without its newline is not read
        }
        (*buffer)[len] = '\0';
        return 1;
    }
}

}  // namespace

int read_config_line(std::FILE *stream, char **buffer, int *size, int *line) noexcept {
    if (stream == nullptr || buffer == nullptr || size == nullptr) {
        return to_int(EnvStatus::kNullName);
    }
    int local_line = 0;
    if (line == nullptr) line = &local_line;
    // One lock for the line instead of one per byte.
    flockfile(stream);
    int got = read_line_locked(stream, buffer, size, line);
    funlockfile(stream);
    return got;
}

EnvStatus load_config_file(const char *path, env_ignore_t *ignore, int *line,
                           int *nlsflags) noexcept {
    if (path == nullptr) return EnvStatus::kNullName;
    int local_line = 0;
    int local_flags = 0;
    if (line == nullptr) line = &local_line;
    if (nlsflags == nullptr) nlsflags = &local_flags;
    *line = 0;
    std::FILE *file = std::fopen(path, "r");
    if (file == nullptr) return EnvStatus::kOk;  // no file (or none this user may read)
    char *buffer = nullptr;
    int size = 0;
    EnvStatus result = EnvStatus::kOk;
    int got;
    while ((got = read_config_line(file, &buffer, &size, line)) == 1) {
        char *name;
        char *value;
        split_line(buffer, &name, &value);
        if (is_ignored(ignore, name)) continue;
        EnvStatus s = store_line(name, value, nlsflags);
        if (s == EnvStatus::kOk) continue;
        if (s == EnvStatus::kTooLong) {
            const env_var_t *rec = find_record(name, Qel_EVars, Num_EVars);
            log_too_long(nullptr, name, rec != nullptr ? rec->index : -1,
                         rec != nullptr ? rec->maxlen : 0, path, *line, to_int(s));
        }
        result = s;
        break;
    }
    if (got < 0) result = static_cast<EnvStatus>(got);
    std::free(buffer);
    std::fclose(file);
    return result;
}

EnvStatus init_ignore_list(env_ignore_t *list) noexcept {
    if (list == nullptr) return EnvStatus::kNullName;
    list->count = 0;
    list->capacity = 0;
    list->names = static_cast<char **>(std::malloc(kIgnoreStep * sizeof(char *)));
    if (list->names == nullptr) return EnvStatus::kNoMemory;
    list->capacity = kIgnoreStep;
    return EnvStatus::kOk;
}

void free_ignore_list(env_ignore_t *list) noexcept {
    if (list == nullptr || list->names == nullptr) return;
    for (int i = 0; i < list->count; ++i) std::free(list->names[i]);
    std::free(list->names);
    list->names = nullptr;
    list->count = 0;
    list->capacity = 0;
}

EnvStatus add_ignored_from_env(env_ignore_t *list) noexcept {
    if (list == nullptr) return EnvStatus::kNullName;
    const char *p = std::getenv("ENVIGNORE");
    if (p == nullptr) return EnvStatus::kOk;
    while (*p != '\0') {
        const char *end = std::strchr(p, ':');
        std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (len > 0) {
            EnvStatus s = add_ignored(list, p, len);
            if (s != EnvStatus::kOk) return s;
        }
        p += len;
        if (*p == ':') ++p;
    }
    return EnvStatus::kOk;
}

}  // namespace tarnwick::os
