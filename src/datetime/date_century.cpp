// DBCENTURY: the process's rule for the century of two-digit years.
#include <atomic>

#include "datetime/date.h"
#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

// The process's century mode, read once from DBCENTURY; 0 while unset or
// when the value was no mode. mode_read tells the two apart. Process-wide;
// a race between two first reads stores the same answer twice.
std::atomic<char> process_mode{0};
std::atomic<bool> mode_read{false};

char read_dbcentury() noexcept {
    const char *v = idx_ggetenv("DBCENTURY", TW_IDX_DBCENTURY);
    if (v == nullptr) return 'R';
    if (v[0] != '\0' && v[1] == '\0' && is_century_mode(v[0])) return v[0];
    return 0;
}

}  // namespace

char century_mode() noexcept {
    if (!mode_read.load(std::memory_order_acquire)) {
        process_mode.store(read_dbcentury(), std::memory_order_relaxed);
        mode_read.store(true, std::memory_order_release);
    }
    return process_mode.load(std::memory_order_relaxed);
}

char call_century_mode(int requested) noexcept {
    return is_century_mode(requested) ? static_cast<char>(requested) : century_mode();
}

}  // namespace tarnwick::datetime
