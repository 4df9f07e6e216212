// The reader of conversion files and the life cycle of conversion objects:
// loading from memory, a stream or the installation, freeing, and the three
// static sentinels that stand for failed loads.
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "gls/conv.h"

namespace tarnwick::gls {
namespace {

constexpr char kFileTypeLine[] = "FILE_TYPE=codeset_conversion_object";
constexpr char kVersionLine[] = "COMPILER_VERSION=9";
// Lines 1 and 3 fit in this many bytes; a longer line is no header line.
constexpr std::size_t kHeaderLineMax = 256;
// More header lines than this cannot be counted (nine digits).
constexpr int kMaxCountDigits = 9;

// The sentinels. Their error codes are the only state ever written, and only
// that of the names-and-files sentinel changes (to the code of the latest
// failed load it stands for); their tables and converters are null, and
// unload skips them.
constinit gl_conv no_memory_sentinel{.error = kGlNoMemory, .expansion = 1.0f};
constinit gl_conv bad_names_sentinel{.error = kGlNotFound, .expansion = 1.0f};
constinit gl_conv bad_specifier_sentinel{.error = kCvBadSpecifier, .expansion = 1.0f};

// Reads one line, without its newline, into buf (terminated). False when the
// input ends before a newline or the line does not fit.
bool read_line(CkTextIn &in, char *buf, std::size_t size, std::size_t &len) noexcept {
    len = 0;
    for (;;) {
        const int c = in.get();
        if (c == EOF) return false;
        if (c == '\n') {
            buf[len] = '\0';
            return true;
        }
        if (len + 1 >= size) return false;
        buf[len++] = static_cast<char>(c);
    }
}

bool is_line(const char *line, std::size_t len, const char *expected, std::size_t expected_len) {
    return len == expected_len && std::memcmp(line, expected, len) == 0;
}

bool skip_line(CkTextIn &in) noexcept {
    for (;;) {
        const int c = in.get();
        if (c == EOF) return false;
        if (c == '\n') return true;
    }
}

// Line 3, "name=n", gives the number of header lines; n must be 3 or more.
bool parse_count_line(const char *line, std::size_t len, int &count) noexcept {
    const void *eq = std::memchr(line, '=', len);
    if (eq == nullptr) return false;
    std::size_t pos = static_cast<std::size_t>(static_cast<const char *>(eq) - line) + 1;
    while (pos < len && line[pos] == ' ') ++pos;
    int value = 0;
    int digits = 0;
    for (; pos < len && line[pos] >= '0' && line[pos] <= '9'; ++pos, ++digits) {
        if (digits == kMaxCountDigits) return false;
        value = value * 10 + (line[pos] - '0');
    }
    while (pos < len && (line[pos] == ' ' || line[pos] == '\r')) ++pos;
    if (digits == 0 || pos != len || value < 3) return false;
    count = value;
    return true;
}

GlError read_header(CkTextIn &in) noexcept {
    char line[kHeaderLineMax];
    std::size_t len;
    if (!read_line(in, line, sizeof line, len) ||
        !is_line(line, len, kFileTypeLine, sizeof kFileTypeLine - 1)) {
        log_message("Invalid CVO file. Wrong FILE_TYPE.");
        return kGlNotFound;
    }
    if (!read_line(in, line, sizeof line, len) ||
        !is_line(line, len, kVersionLine, sizeof kVersionLine - 1)) {
        log_message("Invalid CVO file. Wrong Version.");
        return kGlNotFound;
    }
    int count;
    if (!read_line(in, line, sizeof line, len) || !parse_count_line(line, len, count)) {
        return kGlNotFound;
    }
    for (int i = 3; i < count; ++i) {
        if (!skip_line(in)) return kGlNotFound;
    }
    return kGlOk;
}

bool read_int(CkTextIn &in, int &value) noexcept {
    std::uint32_t v;
    if (!in.integer(v)) return false;
    value = static_cast<int>(v);  // integer() clamps to INT_MAX
    return true;
}

bool read_sequence(CkTextIn &in, CvShiftSequence &seq) noexcept {
    in.skip_space();
    std::uint32_t len;
    if (!in.hex(1, len) || len > kCvMaxSequenceLen) return false;
    for (std::uint32_t i = 0; i < len; ++i) {
        std::uint32_t byte;
        if (!in.hex(2, byte)) return false;
        seq.bytes[i] = static_cast<unsigned char>(byte);
    }
    seq.length = static_cast<int>(len);
    return true;
}

bool is_factor_char(int c) noexcept {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The expansion factor: the whole run of factor characters must be one
// number, finite and not negative. Read with from_chars, so the process
// locale's decimal point does not matter.
bool read_factor(CkTextIn &in, float &value) noexcept {
    in.skip_space();
    char text[kCvMaxFactorLen];
    std::size_t n = 0;
    int c = in.get();
    for (; is_factor_char(c); c = in.get()) {
        if (n == sizeof text) return false;
        text[n++] = static_cast<char>(c);
    }
    in.unget(c);
    const char *first = text;
    if (n > 0 && text[0] == '+') ++first;
    float v = 0;
    const auto [end, ec] = std::from_chars(first, text + n, v);
    if (first == text + n || ec != std::errc{} || end != text + n || !std::isfinite(v) || v < 0) {
        return false;
    }
    value = v;
    return true;
}

GlError read_fields(CkTextIn &in, gl_conv &cv) noexcept {
    if (!read_int(in, cv.source_stateful) || !read_int(in, cv.target_stateful)) return kGlBadFile;
    for (CvShiftSequence &seq : cv.shift) {
        if (!read_sequence(in, seq)) return kGlBadFile;
    }
    int *const ints[] = {&cv.target_min_len, &cv.target_max_len, &cv.further[0],   &cv.further[1],
                         &cv.source_min_len, &cv.source_max_len, &cv.sb_table_flag};
    for (int *field : ints) {
        if (!read_int(in, *field)) return kGlBadFile;
    }
    if (cv.target_max_len < 1 || cv.target_max_len > kCvMaxTargetLen) {
        log_message("cv->target_max_len should be in range 1..4");
        return kGlBadFile;
    }
    if (!read_factor(in, cv.expansion)) return kGlBadFile;
    return kGlOk;
}

GlError read_tables(CkTextIn &in, gl_conv &cv) noexcept {
    const auto item_size = static_cast<std::size_t>(cv.target_max_len) + 1;
    GlError e = read_cktable(in, item_size, kCkConversionItems, kCkFileKeyLimit, &cv.table);
    if (e == kGlOk && cv.source_stateful != 0) {
        e = read_cktable(in, item_size, kCkConversionItems, kCkFileKeyLimit, &cv.shifted_table);
    }
    if (e != kGlOk) {
        free_cktable(cv.table);
        cv.table = nullptr;
    }
    return e;
}

// A zeroed object in memory from alloc().
gl_conv *new_conv() noexcept {
    void *memory = alloc(sizeof(gl_conv));
    return memory == nullptr ? nullptr : new (memory) gl_conv{};
}

GlError load_with(CkTextIn &in, gl_conv **out) noexcept {
    *out = nullptr;
    gl_conv *cv = new_conv();
    if (cv == nullptr) return kGlNoMemory;
    const GlError e = read_cvo(in, *cv);
    if (e != kGlOk) {
        free_conv(cv);
        return e;
    }
    *out = cv;
    return kGlOk;
}

}  // namespace

GlError read_cvo(CkTextIn &in, gl_conv &cv) noexcept {
    GlError e = read_header(in);
    if (e == kGlOk) e = read_fields(in, cv);
    if (e == kGlOk) e = read_tables(in, cv);
    in.finish();
    if (e == kGlOk) e = choose_converter(cv);
    if (e != kGlOk) {
        free_cktable(cv.table);
        free_cktable(cv.shifted_table);
        cv.table = cv.shifted_table = nullptr;
        return e;
    }
    log_message("CVO file loaded successfully.");
    return kGlOk;
}

GlError load_cvo(const char *data, std::size_t size, gl_conv **out) noexcept {
    CkTextIn in(data, size);
    return load_with(in, out);
}

GlError load_cvo(std::FILE *stream, gl_conv **out) noexcept {
    CkTextIn in(stream);
    return load_with(in, out);
}

GlError load_cvo_file(const char *file, gl_conv **out) noexcept {
    *out = nullptr;
    int err = 0;
    std::FILE *stream = path_search(&err, file, kCvDirectory, kCvVersion);
    if (stream == nullptr) return err == kGlNoMemory ? kGlNoMemory : kGlNotFound;
    const GlError e = load_cvo(stream, out);
    stream_close(stream);
    return e;
}

void free_conv(gl_conv *cv) noexcept {
    if (cv == nullptr || is_sentinel(cv)) return;
    free_cktable(cv->table);
    free_cktable(cv->shifted_table);
    release(cv->lead_entries);
    release(cv->u8_entries);
    release(cv);
}

gl_conv *sentinel_for(GlError e) noexcept {
    if (e == kGlNoMemory) return &no_memory_sentinel;
    if (e == kCvBadSpecifier) return &bad_specifier_sentinel;
    set_error(&bad_names_sentinel, e);
    return &bad_names_sentinel;
}

bool is_sentinel(const gl_conv *cv) noexcept {
    return cv == &no_memory_sentinel || cv == &bad_names_sentinel || cv == &bad_specifier_sentinel;
}

CvoDescription describe_conv(const gl_conv &cv) noexcept {
    CvoDescription d{};
    d.source_stateful = cv.source_stateful;
    d.target_stateful = cv.target_stateful;
    for (int i = 0; i < kCvShiftSequences; ++i) d.shift[i] = cv.shift[i];
    d.target_min_len = cv.target_min_len;
    d.target_max_len = cv.target_max_len;
    d.further[0] = cv.further[0];
    d.further[1] = cv.further[1];
    d.source_min_len = cv.source_min_len;
    d.source_max_len = cv.source_max_len;
    d.sb_table_flag = cv.sb_table_flag;
    d.expansion = cv.expansion;
    d.table = cv.table;
    d.shifted_table = cv.shifted_table;
    return d;
}

}  // namespace tarnwick::gls
