// The engine's diagnostic log: "gls.log" in the current directory and, for
// GLSDEBUG, standard output.
//
// The switches are process state owned here: read once (through slot 0) by
// the first message, under a lock so that the header is written exactly once
// and before any message; after that every message reads them with one
// atomic load. Either switch enables the log file; GLSDEBUG adds standard
// output. The file is opened with the C library (not slot 7) and closed after
// every message, so the log never holds a stream a client might see, and a
// crash loses nothing already logged.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "gls/util.h"

namespace tarnwick::gls {
namespace {

constexpr const char *kLogFile = "gls.log";

// log_state bits; 0 means the switches have not been read.
constexpr int kSettled = 1;
constexpr int kLogOn = 2;
constexpr int kDebugOn = 4;

constinit std::atomic<int> log_state{0};
std::mutex settle_mutex;
// Set while this thread reads the switches: a slot-0 hook that logs gets
// nothing logged instead of a deadlock.
constinit thread_local bool settling = false;

// A value starting with "on" in any letter case.
bool is_on(const char *value) noexcept {
    return value != nullptr && (value[0] == 'o' || value[0] == 'O') &&
           (value[1] == 'n' || value[1] == 'N');
}

void write_header() noexcept {
    std::FILE *f = std::fopen(kLogFile, "a");
    if (f == nullptr) return;
    char when[64] = "\n";
    std::time_t now = std::time(nullptr);
    if (ctime_r(&now, when) == nullptr) {
        when[0] = '\n';
        when[1] = '\0';
    }
    std::fprintf(f, "----\nGLS log started %s----\n", when);
    std::fclose(f);
}

// The switches, read when not read yet.
int settled_state() noexcept {
    int state = log_state.load(std::memory_order_acquire);
    if (state != 0) return state;
    if (settling) return kSettled;
    std::lock_guard<std::mutex> lock(settle_mutex);
    state = log_state.load(std::memory_order_relaxed);
    if (state != 0) return state;
    settling = true;
    state = kSettled;
    if (is_on(env_var("GLSLOG"))) state |= kLogOn;
    if (is_on(env_var("GLSDEBUG"))) state |= kDebugOn;
    settling = false;
    if ((state & (kLogOn | kDebugOn)) != 0) write_header();
    log_state.store(state, std::memory_order_release);
    return state;
}

}  // namespace

namespace util {

void log_init() noexcept {
    settled_state();
}

void log_vmessage(const char *format, std::va_list ap) noexcept {
    int state = settled_state();
    if ((state & (kLogOn | kDebugOn)) == 0 || format == nullptr) return;
    if (std::FILE *f = std::fopen(kLogFile, "a"); f != nullptr) {
        std::va_list copy;
        va_copy(copy, ap);
        std::vfprintf(f, format, copy);
        va_end(copy);
        std::fputc('\n', f);
        std::fclose(f);
    }
    if ((state & kDebugOn) != 0) {
        // One line per message even when threads log together.
        flockfile(stdout);
        std::fputs("GLS: ", stdout);
        std::vfprintf(stdout, format, ap);
        std::fputc('\n', stdout);
        funlockfile(stdout);
        std::fflush(stdout);
    }
}

void log_reset() noexcept {
    std::lock_guard<std::mutex> lock(settle_mutex);
    log_state.store(0, std::memory_order_release);
}

}  // namespace util

void log_message(const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    util::log_vmessage(format, ap);
    va_end(ap);
}

}  // namespace tarnwick::gls

extern "C" {

TARNWICK_API void gl_init_debug(void) noexcept {
    tarnwick::gls::util::log_init();
}

TARNWICK_API void gl_message(const char *format, ...) noexcept {
    std::va_list ap;
    va_start(ap, format);
    tarnwick::gls::util::log_vmessage(format, ap);
    va_end(ap);
}

TARNWICK_API void _gl_exit_utilities(void) noexcept {
    tarnwick::gls::util::log_reset();
}

}  // extern "C"
