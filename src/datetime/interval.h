// INTERVAL counts: an INTERVAL as one integer of its finest unit (months for
// year-month, tens of microseconds for day-time qualifiers), and the number
// forms built on it.
#pragma once

#include <cstdint>

#include "datetime/dtvalue.h"

namespace tarnwick::datetime {

// The fields of q up to unit end (later fields dropped) as one count. false
// when the leading field holds more digits than q gives it.
bool count_interval(const Fields &f, const Qualifier &q, int end, int64_t &total) noexcept;
// A count spread into the fields of q; kNoFit when the leading field cannot
// hold what is left.
DtStatus spread_interval(int64_t total, bool negative, const Qualifier &q, Fields &out) noexcept;

// rinvtodec: the value as a number of q's last unit up to SECOND, fraction
// digits after the point. rdectoinv: the reverse, cutting digits q lacks;
// NULL on failure.
DtStatus interval_to_number(const decimal_t &in, const Qualifier &q, decimal_t &out) noexcept;
DtStatus number_to_interval(const decimal_t &in, const Qualifier &q, decimal_t &out) noexcept;

}  // namespace tarnwick::datetime

namespace tarnwick::datetime {

// INTERVAL x or / a number into the qualifier r: the INTERVAL is first
// copied into r, the product spread through a nine-digit leading field at
// r's start, the quotient straight into r. NULL operands give NULL. Errors
// of the DECIMAL arithmetic come back as their numbers.
int scale_interval(const decimal_t &in, const Qualifier &from, const decimal_t &factor,
                   bool divide, const Qualifier &to, decimal_t &out) noexcept;
// a / b as a double, through a qualifier both fit in. A NULL operand gives
// the NULL double (eight 0xFF bytes).
int divide_intervals(const decimal_t &a, const Qualifier &aq, const decimal_t &b,
                     const Qualifier &bq, double &out) noexcept;

}  // namespace tarnwick::datetime
