// The writer of conversion files: the exact text that read_cvo reads, from a
// description of the conversion. Used by the conversion compiler and by the
// tests to make fixtures. Also the helpers that build conversion tables.
#include <charconv>
#include <cmath>
#include <cstring>

#include "gls/conv.h"

namespace tarnwick::gls {
namespace {

// A table fits a conversion file when each item holds one flag-and-length byte plus target_max_len
// output bytes, and no key is longer than kCkFileKeyLimit, the limit the reader passes to
// read_cktable. For example, target_max_len 2 needs item_size 3.
bool is_conversion_table(const CkTable &table, int target_max_len) noexcept {
    if (table.item_size != static_cast<std::size_t>(target_max_len) + 1) return false;
    return table.longest_key <= kCkFileKeyLimit;
}

// Rejects a description whose text the reader would not accept back. put_int writes integers as
// unsigned, so negatives are refused. The table checks follow read_tables, which reads a second
// table only for a stateful source.
GlError check(const CvoDescription &d) noexcept {
    const int ints[] = {d.source_stateful, d.target_stateful, d.target_min_len,
                        d.target_max_len,  d.further[0],      d.further[1],
                        d.source_min_len,  d.source_max_len,  d.sb_table_flag};
    for (int v : ints) {
        if (v < 0) return kGlBadArgument;
    }
    if (d.target_max_len < 1 || d.target_max_len > kCvMaxTargetLen) return kGlBadArgument;
    for (const CvShiftSequence &seq : d.shift) {
        if (seq.length < 0 || seq.length > kCvMaxSequenceLen) return kGlBadArgument;
    }
    if (!std::isfinite(d.expansion) || d.expansion < 0) return kGlBadArgument;
    // A positive count with no array would be read through a null pointer in the loops below.
    if (d.header_line_count > 0 && d.header_lines == nullptr) return kGlBadArgument;
    for (std::size_t i = 0; i < d.header_line_count; ++i) {
        if (d.header_lines[i] == nullptr || std::strchr(d.header_lines[i], '\n') != nullptr) {
            return kGlBadArgument;
        }
    }
    if (d.table == nullptr || !is_conversion_table(*d.table, d.target_max_len)) {
        return kGlBadArgument;
    }
    // The shifted table must be present exactly when source_stateful is non-zero, because that
    // flag alone tells the reader whether a second table follows.
    if ((d.source_stateful != 0) != (d.shifted_table != nullptr)) return kGlBadArgument;
    if (d.shifted_table != nullptr && !is_conversion_table(*d.shifted_table, d.target_max_len)) {
        return kGlBadArgument;
    }
    return kGlOk;
}

// check has already ruled out negative values, so the unsigned cast keeps each number as it is.
void put_int(CkTextOut &out, int v, char after) noexcept {
    out.decimal(static_cast<std::uint32_t>(v));
    out.put(after);
}

}  // namespace

GlError write_cvo(const CvoDescription &d, CkTextOut &out) noexcept {
    if (const GlError e = check(d); e != kGlOk) return e;
    // The length of out before this call; every failure truncates back to it, so text already in
    // out survives and no partial file is left.
    const std::size_t mark = out.size();
    out.put("FILE_TYPE=codeset_conversion_object\n");
    out.put("COMPILER_VERSION=9\n");
    out.put(kCvoCountName);
    out.put('=');
    out.decimal(static_cast<std::uint32_t>(3 + d.header_line_count));
    out.put('\n');
    for (std::size_t i = 0; i < d.header_line_count; ++i) {
        out.put(d.header_lines[i]);
        out.put('\n');
    }
    put_int(out, d.source_stateful, ' ');
    put_int(out, d.target_stateful, '\n');
    for (const CvShiftSequence &seq : d.shift) {
        // One hex digit for the length, then two per byte, the layout read_sequence expects.
        out.hex(static_cast<std::uint32_t>(seq.length), 1);
        for (int i = 0; i < seq.length; ++i) out.hex(seq.bytes[i], 2);
        out.put('\n');
    }
    put_int(out, d.target_min_len, ' ');
    put_int(out, d.target_max_len, ' ');
    put_int(out, d.further[0], ' ');
    put_int(out, d.further[1], ' ');
    put_int(out, d.source_min_len, ' ');
    put_int(out, d.source_max_len, ' ');
    put_int(out, d.sb_table_flag, '\n');
    // The shortest text that reads back as the same float.
    char factor[32];
    const auto [end, ec] = std::to_chars(factor, factor + sizeof factor, d.expansion);
    // This fails only if 32 bytes cannot hold the float's text; what was written so far is
    // dropped.
    if (ec != std::errc{}) {
        out.truncate(mark);
        return kGlBadArgument;
    }
    out.put(factor, static_cast<std::size_t>(end - factor));
    out.put('\n');

    // A failure already recorded in out stops the tables from being written.
    GlError e = out.status();
    if (e == kGlOk) e = write_cktable(*d.table, kCkConversionItems, d.compressed, out);
    if (e == kGlOk && d.shifted_table != nullptr) {
        e = write_cktable(*d.shifted_table, kCkConversionItems, d.compressed, out);
    }
    if (e == kGlOk) e = out.status();
    if (e != kGlOk) out.truncate(mark);
    return e;
}

GlError write_cvo(const CvoDescription &d, std::FILE *file) noexcept {
    CkTextOut text;
    if (const GlError e = write_cvo(d, text); e != kGlOk) return e;
    // The whole file is built in memory first, so a description that fails check writes nothing to
    // the stream. A short write reports kCkWriteFailed.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return kCkWriteFailed;
    return kGlOk;
}

// Output is null until creation succeeds. The item size is target_max_len + 1, matching
// is_conversion_table, so the result can be passed to write_cvo.
GlError make_conversion_table(int target_max_len, int longest_key, int shortest_key,
                              CkTable **out) noexcept {
    *out = nullptr;
    if (target_max_len < 1 || target_max_len > kCvMaxTargetLen || longest_key > kCkFileKeyLimit) {
        return kGlBadArgument;
    }
    return create_cktable(static_cast<std::size_t>(target_max_len) + 1, longest_key, shortest_key,
                          0, nullptr, out);
}

GlError set_conversion(CkTable &table, const unsigned char *key, std::size_t key_len,
                       unsigned flags, const unsigned char *output,
                       std::size_t output_len) noexcept {
    // Byte 0 of an item is flags OR'd with the output length, so flags must stay inside
    // kCvMeaningBits and the length inside kCvLengthMask and the item's room. With item_size 3, at
    // most 2 output bytes fit.
    if ((flags & ~kCvMeaningBits) != 0 || output_len + 1 > table.item_size ||
        output_len > kCvLengthMask || (output_len > 0 && output == nullptr)) {
        return kGlBadArgument;
    }
    // The buffer is zeroed so output bytes past output_len are 0 in the stored item.
    unsigned char item[kCkMaxItemSize] = {};
    item[0] = static_cast<unsigned char>(flags | output_len);
    if (output_len > 0) std::memcpy(item + 1, output, output_len);
    return insert_key(table, key, key_len, item);
}

}  // namespace tarnwick::gls
