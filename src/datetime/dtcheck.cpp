// Month lengths for DATETIME fields and the range check of values that
// arrive from outside.
#include "datetime/date.h"
#include "datetime/dtvalue.h"

namespace tarnwick::datetime {

int month_length(int month, int year) noexcept {
    if (month < 1 || month > 12) return 0;
    // Without a year February may hold the 29th.
    if (year <= 0) return month == 2 ? 29 : days_in_month(2000, month);
    return days_in_month(year, month);
}

DtStatus check_fields(const Fields &f, const Qualifier &q, ValueKind kind) noexcept {
    constexpr int64_t kUnitLimit[6] = {0, 12, 0, 24, 60, 60};  // later fields: 0..limit-1
    const int first_later = q.fraction_start() ? kUnitSecond + 2 : q.start + 2;
    if (kind == ValueKind::kInterval) {
        for (int u = first_later; u <= q.last_whole_unit(); u += 2) {
            if (f.at(u) < 0 || f.at(u) >= kUnitLimit[u / 2]) return DtStatus::kFieldRange;
        }
        return DtStatus::kOk;
    }
    if (f.negative) return DtStatus::kFieldRange;
    auto has = [&](int u) { return !q.fraction_start() && u >= q.start && u <= q.last_whole_unit(); };
    if (has(kUnitYear) && (f.at(kUnitYear) < 1 || f.at(kUnitYear) > 9999)) {
        return DtStatus::kFieldRange;
    }
    if (has(kUnitMonth) && (f.at(kUnitMonth) < 1 || f.at(kUnitMonth) > 12)) {
        return DtStatus::kFieldRange;
    }
    if (has(kUnitDay)) {
        // Without a month any day up to 31 may exist.
        const int limit = has(kUnitMonth) ? month_length(static_cast<int>(f.at(kUnitMonth)),
                                                         has(kUnitYear) ? static_cast<int>(f.at(kUnitYear)) : 0)
                                          : 31;
        if (f.at(kUnitDay) < 1 || f.at(kUnitDay) > limit) return DtStatus::kFieldRange;
    }
    for (int u = kUnitHour; u <= kUnitSecond; u += 2) {
        if (has(u) && (f.at(u) < 0 || f.at(u) >= kUnitLimit[u / 2])) return DtStatus::kFieldRange;
    }
    return DtStatus::kOk;
}

}  // namespace tarnwick::datetime
