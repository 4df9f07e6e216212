// Civil dates and DATE values, and "today" for the calling thread.
#include <atomic>
#include <cstdlib>
#include <ctime>

#include "base/tcb.h"
#include "datetime/date.h"
#include "datetime/dtvalue.h"
#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

std::time_t system_clock_seconds() noexcept {
    return std::time(nullptr);
}

// Process-wide seams, set before concurrent use (tests fix the clock; the
// DBTODAY reader is the DATETIME family's, named here so that a static
// link always carries it).
std::atomic<ClockFn> clock_fn{&system_clock_seconds};
std::atomic<DbtodayReader> dbtoday_reader{&dbtoday_date};

constexpr std::time_t kQuarterSeconds = 900;

// ZDX_NOZEROMDY read as an integer is 1.
bool zero_triple_refused() noexcept {
    const char *v = idx_ggetenv("ZDX_NOZEROMDY", TW_IDX_ZDX_NOZEROMDY);
    return v != nullptr && std::atoi(v) == 1;
}

}  // namespace

DateStatus date_of_zero_triple(std::int32_t &date) noexcept {
    if (zero_triple_refused()) return DateStatus::kBadDay;
    date = kNullDate;
    return DateStatus::kOk;
}

void fill_time_record(const CivilDate &c, int tm[12]) noexcept {
    for (int i = 0; i < 12; ++i) tm[i] = 0;
    tm[4] = c.day;
    tm[5] = c.month - 1;
    tm[6] = c.year - 1900;
    tm[7] = day_of_week(days_from_civil(c.year, c.month, c.day));
    tm[8] = days_before_month(c.year, c.month) + c.day - 1;
}

void set_clock(ClockFn clock) noexcept {
    clock_fn.store(clock != nullptr ? clock : &system_clock_seconds, std::memory_order_release);
}

void set_dbtoday_reader(DbtodayReader reader) noexcept {
    dbtoday_reader.store(reader, std::memory_order_release);
}

bool today(std::int32_t &out) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return false;
    if ((block->switches & base::kSwitchTodayFixed) != 0) {
        out = block->today;
        return true;
    }
    if (DbtodayReader reader = dbtoday_reader.load(std::memory_order_acquire)) {
        if (reader(*block, out)) return true;
    }
    const std::time_t now = clock_fn.load(std::memory_order_acquire)();
    const auto stamp = static_cast<std::int32_t>(now / kQuarterSeconds);
    if (stamp != block->quarter_stamp) {
        std::tm local{};
        std::int32_t date = 0;
        if (::localtime_r(&now, &local) == nullptr ||
            date_from_mdy(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, date) !=
                DateStatus::kOk) {
            return false;
        }
        block->today = date;
        block->quarter_stamp = stamp;
    }
    out = block->today;
    return true;
}

}  // namespace tarnwick::datetime
