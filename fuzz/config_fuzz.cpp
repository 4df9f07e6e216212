// Fuzzes the configuration-file reader: the input is read as a configuration
// file, line by line through _ggetcfline and as a whole through ldcffile into
// a loaded variable table.
//
// Properties: no crash or out-of-bounds access; _ggetcfline answers 1 or 0
// (memory permitting), its lines hold no newline and fit the buffer, and the
// line count never passes the number of lines in the input; ldcffile answers
// 0, -4 or -2, sets only NLS flag bits, and stores no value longer than its
// variable's maximum length.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/paths.h"
#include "tarnwick/env.h"

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "config_fuzz: %s\n", what);
    std::abort();
}

void check_line_reader(const char *data, std::size_t size) {
    if (size == 0) return;  // fmemopen refuses an empty buffer
    std::FILE *stream = fmemopen(const_cast<char *>(data), size, "r");
    if (stream == nullptr) return;
    std::size_t newlines = 0;
    for (std::size_t i = 0; i < size; ++i) newlines += data[i] == '\n';
    char *buffer = nullptr;
    int buffer_size = 0;
    int line = 0;
    int previous = 0;
    int got;
    while ((got = _ggetcfline(stream, &buffer, &buffer_size, &line)) == 1) {
        if (std::strlen(buffer) >= static_cast<std::size_t>(buffer_size)) fail("line overruns");
        if (std::strchr(buffer, '\n') != nullptr) fail("newline kept");
        if (line <= previous) fail("line count did not advance");
        if (static_cast<std::size_t>(line) > newlines) fail("line count past the input");
        previous = line;
    }
    if (got != 0 && got != -2) fail("unexpected reader result");
    std::free(buffer);
    std::fclose(stream);
}

void check_file_load(const char *data, std::size_t size) {
    int fd = memfd_create("config", 0);
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    gFreeEVars();
    if (greadenv() != 0) fail("load failed");
    env_ignore_t ignore{};
    if (ignoreenv(&ignore) != 0) fail("ignore list failed");
    int line = 0;
    int flags = 0;
    int rc = ldcffile(path, &ignore, &line, &flags);
    if (rc != 0 && rc != -4 && rc != -2) fail("unexpected file result");
    if ((flags & ~0x7F) != 0) fail("flag outside the NLS bits");
    for (int i = 0; i < Num_EVars; ++i) {
        const env_var_t &rec = Qel_EVars[i];
        if (rec.value != nullptr && rec.maxlen > 0 &&
            std::strlen(rec.value) > static_cast<std::size_t>(rec.maxlen)) {
            fail("value longer than its maximum");
        }
    }
    for (int i = 0; i < ignore.count; ++i) std::free(ignore.names[i]);
    std::free(ignore.names);
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Keep the fuzzer away from real configuration files.
    setenv("TARNWICKDIR", "/nonexistent/tarnwick-fuzz", 1);
    setenv("ENVIGNORE", "DBDATE:LC_TIME", 1);
    unsetenv("DBNLS");
    tarnwick::os::set_home_override("/nonexistent/tarnwick-fuzz-home");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // An exactly sized copy, so reading past the input is caught.
    char *copy = static_cast<char *>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) return 0;
    if (size > 0) std::memcpy(copy, data, size);
    check_line_reader(copy, size);
    check_file_load(copy, size);
    std::free(copy);
    return 0;
}
