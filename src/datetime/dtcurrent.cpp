// The current time: the clock cache, the fixed time of rdtsetcurr, DBTODAY
// and USE_DTENV.
//
// The clock cache belongs to the calling thread (thread_local): the clock
// reading of its last full local-time breakdown and the fields it gave.
// Later readings within the same minute advance the cached fields instead
// of breaking the clock down again; a reading that would roll the minute
// over, one a minute or more later, or one before the cached reading, makes
// a new breakdown.
#include <time.h>

#include <atomic>

#include "base/tcb.h"
#include "datetime/dttext.h"
#include "datetime/dtvalue.h"
#include "tarnwick/env.h"

namespace tarnwick::datetime {
namespace {

void system_clock(int64_t &seconds, int32_t &micros) noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    seconds = ts.tv_sec;
    micros = static_cast<int32_t>(ts.tv_nsec / 1000);
}

// Process-wide test seam, set before concurrent use.
std::atomic<ClockReader> clock_reader{&system_clock};

struct ClockCache {
    bool valid = false;
    int64_t seconds = 0;  // clock reading of the breakdown
    Fields fields;        // YEAR TO SECOND of that reading
};
thread_local ClockCache clock_cache;

// The time fixed by rdtsetcurr; the block's pointer points here (both
// belong to the calling thread), so nothing is allocated or freed for it.
thread_local datetime_t fixed_time;

constexpr int kDbtodayBits =
    base::kSwitchDbtodayBusy | base::kSwitchDbtodayOffsetValid | base::kSwitchDbtodayInvalid;

}  // namespace

bool local_fields(int64_t seconds, Fields &out) noexcept {
    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    if (::localtime_r(&t, &local) == nullptr) return false;
    out = Fields{};
    out.at(kUnitYear) = int64_t{local.tm_year} + 1900;
    out.at(kUnitMonth) = local.tm_mon + 1;
    out.at(kUnitDay) = local.tm_mday;
    out.at(kUnitHour) = local.tm_hour;
    out.at(kUnitMinute) = local.tm_min;
    out.at(kUnitSecond) = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    return true;
}

int64_t clock_seconds() noexcept {
    int64_t seconds = 0;
    int32_t micros = 0;
    clock_reader.load(std::memory_order_acquire)(seconds, micros);
    return seconds;
}

namespace {

// YEAR TO FRACTION(5) fields of the clock, hundredths of a second.
bool clock_fields(Fields &out) {
    int64_t seconds = 0;
    int32_t micros = 0;
    clock_reader.load(std::memory_order_acquire)(seconds, micros);
    ClockCache &cache = clock_cache;
    const int64_t elapsed = seconds - cache.seconds;
    bool advanced = false;
    if (cache.valid && elapsed >= 0 && elapsed < 60) {
        out = cache.fields;
        int64_t second = out.at(kUnitSecond) + elapsed;
        if (second > 59) {
            second -= 60;
            out.at(kUnitMinute) += 1;
        }
        out.at(kUnitSecond) = second;
        advanced = out.at(kUnitMinute) < 60;
    }
    if (!advanced) {
        if (!local_fields(seconds, cache.fields)) return false;
        cache.seconds = seconds;
        cache.valid = true;
        out = cache.fields;
    }
    out.fraction = micros / 10000 * 1000;
    return true;
}

// The DBTODAY steps run once per block: its offset from the clock, or the
// mark that it is absent or unusable.
void read_dbtoday(gentcb &block) {
    block.switches &= ~kDbtodayBits;
    const char *value = idx_ggetenv("DBTODAY", TW_IDX_DBTODAY);
    if (value == nullptr || value[0] == '\0') {
        block.switches |= base::kSwitchDbtodayInvalid;
        return;
    }
    block.switches |= base::kSwitchDbtodayBusy;
    decimal_t moment{};
    decimal_t now{};
    decimal_t offset{};
    Fields clock;
    Qualifier difference;
    bool ok = read_standard_text(value, kYearToSecond, ValueKind::kDatetime, 0, moment) ==
                  DtStatus::kOk &&
              !is_null(moment) && current_fields(clock) == DtStatus::kOk;
    if (ok) {
        extend_fields(clock, kYearToFraction5, kYearToSecond, clock);
        pack_fields(clock, kYearToSecond, now);
        ok = subtract_datetimes(moment, kYearToSecond, now, kYearToSecond, offset, difference) ==
                 DtStatus::kOk &&
             copy_interval(offset, difference, kDayToSecond9, block.dbtoday_offset.dec) ==
                 DtStatus::kOk;
    }
    block.switches &= ~base::kSwitchDbtodayBusy;
    if (ok) {
        block.dbtoday_offset.qual = static_cast<int16_t>(kDayToSecond9.code());
        block.switches |= base::kSwitchDbtodayOffsetValid;
    } else {
        block.switches |= base::kSwitchDbtodayInvalid;
    }
}

}  // namespace

void set_clock_reader(ClockReader reader) noexcept {
    clock_reader.store(reader != nullptr ? reader : &system_clock, std::memory_order_release);
    clock_cache.valid = false;
}

DtStatus current_fields(Fields &out) noexcept {
    gentcb *block = CheckGenInit();
    if (block != nullptr && (block->switches & kDbtodayBits) == 0) read_dbtoday(*block);
    if (block != nullptr && block->fixed_current != nullptr) {
        unpack_fields(block->fixed_current->dec, kYearToFraction5, out);
        return DtStatus::kOk;
    }
    if (!clock_fields(out)) return DtStatus::kFieldRange;
    if (block != nullptr && (block->switches & kDbtodayBits) == base::kSwitchDbtodayOffsetValid) {
        decimal_t now{};
        decimal_t shifted{};
        pack_fields(out, kYearToFraction5, now);
        const Qualifier offset_q = Qualifier::decode(block->dbtoday_offset.qual);
        if (DtStatus s = add_interval(now, kYearToFraction5, block->dbtoday_offset.dec, offset_q,
                                      false, shifted);
            s != DtStatus::kOk) {
            return s;
        }
        unpack_fields(shifted, kYearToFraction5, out);
    }
    return DtStatus::kOk;
}

int current_mdy(int16_t mdy[3]) noexcept {
    Fields now;
    if (current_fields(now) != DtStatus::kOk) return -1;
    mdy[0] = static_cast<int16_t>(now.at(kUnitMonth));
    mdy[1] = static_cast<int16_t>(now.at(kUnitDay));
    mdy[2] = static_cast<int16_t>(now.at(kUnitYear));
    return 0;
}

bool dbtoday_date(gentcb &block, int32_t &today) noexcept {
    if ((block.switches & base::kSwitchDbtodayOffsetValid) == 0) {
        if ((block.switches & (base::kSwitchDbtodayInvalid | base::kSwitchDbtodayBusy)) != 0) {
            return false;
        }
        read_dbtoday(block);
        if ((block.switches & base::kSwitchDbtodayOffsetValid) == 0) return false;
    }
    Fields now;
    int32_t date = 0;
    if (current_fields(now) != DtStatus::kOk ||
        date_of_fields(now, kYearToFraction5, date) != DtStatus::kOk) {
        return false;
    }
    block.dbtoday_date = date;
    block.today = date;
    today = date;
    return true;
}

bool use_dtenv() noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return false;
    if ((block->switches & base::kSwitchDtenvRead) == 0) {
        const char *v = idx_ggetenv("USE_DTENV", TW_IDX_USE_DTENV);
        if (v != nullptr && v[0] == '1' && v[1] == '\0') block->switches |= base::kSwitchDtenvOn;
        block->switches |= base::kSwitchDtenvRead;
    }
    return (block->switches & base::kSwitchDtenvOn) != 0;
}

DtStatus set_fixed_current(const datetime_t *d) noexcept {
    gentcb *block = CheckGenInit();
    if (block == nullptr) return DtStatus::kNoMemory;
    if (d == nullptr) {
        block->fixed_current = nullptr;
        return DtStatus::kOk;
    }
    const Qualifier q = Qualifier::decode(d->qual);
    if (!valid_qualifier(d->qual, ValueKind::kDatetime)) return DtStatus::kBadQualifier;
    Fields f;
    unpack_fields(d->dec, q, f);
    if (is_null(d->dec) || !digits_in_range(d->dec) ||
        check_fields(f, q, ValueKind::kDatetime) != DtStatus::kOk) {
        return DtStatus::kFieldRange;
    }
    // Missing leading fields come from the time in force before this call.
    extend_fields(f, q, kYearToFraction5, f);
    datetime_t *fixed = &fixed_time;
    fixed->qual = static_cast<int16_t>(kYearToFraction5.code());
    pack_fields(f, kYearToFraction5, fixed->dec);
    block->fixed_current = fixed;
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
