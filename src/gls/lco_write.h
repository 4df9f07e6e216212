// Writer of locale object files: the text that the reader in lco_read.cpp
// reads (format described there), from category data of the kinds the reader
// fills (locale.h).
//
// A locale compiler builds the category data itself: tables with
// create_cktable and insert_key (2-byte items, keys of 1 to 4 bytes), texts
// as LcString with mb and len_bytes set (the wide copy is not written and
// may be left as kLcEmptyString), arrays in its own memory. refs and arena
// are not used. Time strings, era formats and messages keep file order; the
// roles are those of TimeFormat, EraFormat and MessageString.
#pragma once

#include <cstddef>
#include <cstdio>

#include "gls/cktable.h"
#include "gls/locale.h"

namespace tarnwick::gls {

// What a locale object file holds. A whole-locale file has all six
// categories; a file for single categories may leave others null (their
// sections are then not written).
struct LcoDescription {
    // Header lines after the count line (each without a newline); may be
    // null when the count is 0.
    const char *const *header_lines;
    std::size_t header_line_count;
    // The code-set name of the header: 1 to 19 characters (the reader keeps
    // at most 19), not starting with white space, no newline.
    const char *codeset;
    const CtypeData *ctype;
    const CollateData *collate;
    const NumericData *numeric;
    const MonetaryData *monetary;
    const TimeData *time;  // the calendar line is the kind's name
    const MessagesData *messages;
    bool compressed;  // the tables' text form
};

// The name of the header count line.
inline constexpr const char *kLcoCountName = "HEADER_LINES";

// Appends the file text of d to out; on failure out is as it was. Errors:
// kGlBadArgument for anything the reader would refuse or read back
// differently: a code-set name or header line as above; a missing table;
// tables with items other than 2 bytes or keys longer than 4; classes beyond
// 64 or bits outside 0..4, class names of 0 or over 127 characters or with
// white space; case indexes beyond the pair count, over 65535 pairs; an
// expansion that is not finite and positive; a collation mode other than
// table or Thai, counts or rows beyond the reader's limits, sequences of 0 or
// over 15 characters, element rows or row-table items above the highest row,
// expansion references past the list; strings over 65535 bytes; groupings of
// more than 15 sizes; group sizes and monetary integers outside -128..127;
// a calendar other than Gregorian, Hebrew or Islamic; month lists of more
// than 20; more than 1024 eras or alternative digits. kGlNoMemory.
[[nodiscard]] GlError write_lco(const LcoDescription &d, CkTextOut &out) noexcept;
// As above, to a file in one write; kCkWriteFailed when the write fails.
[[nodiscard]] GlError write_lco(const LcoDescription &d, std::FILE *file) noexcept;

// The description of a loaded object (its data borrowed, no header lines,
// uncompressed; null categories left out; the code-set name of CTYPE, else
// of the first category that has one), so that it can be written again.
LcoDescription describe_locale(const gl_locale &loc) noexcept;

}  // namespace tarnwick::gls
