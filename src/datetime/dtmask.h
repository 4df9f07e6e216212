// DATETIME and INTERVAL format masks: "%" formats of the locale time engine,
// the format in force (caller, DBTIME, GL_DATETIME, the locale), the
// qualifier a format covers, and INTERVAL masks.
//
// Vocabulary:
//   directive   "%", flags, width, "." precision, an optional modifier
//               (E, O, i), a letter, and for F an optional digit;
//   DBTIME form a format as DBTIME and GL_DATETIME are written: a trailing
//               calendar suffix (C1, J1, J2) and no widths; converted before
//               use into the engine's form (widths, era year forms);
//   format qualifier  the DATETIME qualifier from the smallest to the
//               largest unit the directives of a format cover.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datetime/dtvalue.h"

struct gl_locale;

namespace tarnwick::datetime {

// A NUL-terminated text built in place: short texts stay in the object,
// longer ones move to the heap. Appends report a failed allocation.
class FormatText {
  public:
    FormatText() { local_[0] = '\0'; }
    ~FormatText();
    FormatText(const FormatText &) = delete;
    FormatText &operator=(const FormatText &) = delete;
    const char *c_str() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    [[nodiscard]] bool append(const char *s, std::size_t n);
    [[nodiscard]] bool append(const char *s);
    [[nodiscard]] bool append(char c) { return append(&c, 1); }
    [[nodiscard]] bool assign(const char *s) {
        clear();
        return append(s);
    }
    // A heap copy the caller frees; null without memory.
    char *release_copy() const;

  private:
    static constexpr std::size_t kLocal = 192;
    char local_[kLocal];
    char *data_ = local_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kLocal;
};

// One directive of a format.
struct Directive {
    const char *begin = nullptr;  // the "%"
    const char *end = nullptr;    // past the letter (and F's digit)
    bool left_adjust = false;
    int width = -1;
    int precision = -1;
    char modifier = 0;  // 'E', 'O', 'i' or 0
    char letter = 0;
    int fraction_digit = -1;  // the digit after F, when one follows
};

// Reads the directive at p (which points at "%"). False when the format
// ends inside it.
bool read_directive(const char *p, Directive &out) noexcept;

// Calls fn(directive) for every directive of format in order ("%%"
// included). fn answers 0 to go on or an error number to stop with; a
// format ending inside a directive stops with kDirective.
template <typename Fn>
int walk_directives(const char *format, Fn &&fn) {
    for (const char *p = format; *p != '\0';) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Directive d;
        if (!read_directive(p, d)) return to_int(DtStatus::kDirective);
        p = d.end;
        if (const int rc = fn(d); rc != 0) return rc;
    }
    return 0;
}

// The qualifier code of the units lo..hi met in a format: leading digits
// as given (0: a DATETIME's natural width); a fraction-only range is
// FRACTION TO its end. 0 when nothing was met (hi < 0).
int qualifier_of_units(int lo, int hi, int leading) noexcept;

// Units a directive covers, as a range of unit codes; false for none.
bool directive_units(const Directive &d, int &lo, int &hi) noexcept;

enum class FormatUse { kWriting, kReading };

// The DBTIME form converted for the engine. kDirective for a "%" at the
// end, kNoMemory.
DtStatus convert_dbtime_format(const char *format, FormatUse use, FormatText &out) noexcept;

// The text of the DATETIME format in force: the caller's, else DBTIME,
// else GL_DATETIME (all three in the DBTIME form), else the locale's
// date-and-time format, else "%iY-%m-%d %H:%M:%S".
struct FormatSource {
    const char *text;
    bool dbtime_form;  // to be converted before use
};
FormatSource format_source(const char *caller, gl_locale *loc) noexcept;
// The format in force, converted where it is in the DBTIME form.
DtStatus datetime_format_in_force(const char *caller, FormatUse use, gl_locale *loc,
                                  FormatText &out) noexcept;

// One step of a prepared numeric format (dtprepared.cpp).
struct FormatStep {
    enum Kind : uint8_t { kLiteral, kBlank, kNumber, kFraction };
    enum Transform : uint8_t { kAsIs, kFullYear, kYearOfCentury, kMonthNumber };
    Kind kind = kLiteral;
    char literal = 0;
    uint8_t field = 0;   // GL_TM_ index of the record
    uint8_t digits = 0;  // the directive's default number of digits
    Transform transform = kAsIs;
    int8_t width = -1;
    int8_t precision = -1;
    int8_t fraction_digits = -1;
    bool zero = false;
    bool left = false;
    // Digits written for any value below 10^fixed when no padding can
    // arise (no width beyond the least digits); 0 when that does not hold.
    int8_t fixed = 0;
};

// A format in force made ready: its converted text and qualifier, and when
// fast, the steps that write and read it without the engine. Kept per
// thread for the format text, the use and the locale it was made for.
struct PreparedFormat {
    static constexpr int kMaxSteps = 32;
    bool ready = false;
    int pins = 0;       // callers using it; a pinned entry is never replaced
    FormatText source;  // the text as given (the key)
    bool dbtime_form = false;
    FormatUse use = FormatUse::kWriting;
    gl_locale *locale = nullptr;
    FormatText format;  // converted
    int qualifier = 0;  // format_qualifier of format (may be an error)
    bool fast = false;
    int step_count = 0;
    FormatStep steps[kMaxSteps];
};

// The prepared format in force for caller (null: DBTIME, GL_DATETIME, the
// locale's), pinned until the Pin goes out of scope (calls nested inside the
// locale engine prepare formats of their own).
class PreparedPin {
  public:
    PreparedPin() = default;
    PreparedPin(const PreparedPin &) = delete;
    PreparedPin &operator=(const PreparedPin &) = delete;
    ~PreparedPin() {
        if (entry_ != nullptr) --entry_->pins;
    }
    const PreparedFormat *get() const { return entry_; }
    void hold(PreparedFormat *e) {
        entry_ = e;
        ++e->pins;
    }

  private:
    PreparedFormat *entry_ = nullptr;
};
DtStatus prepare_format(const char *caller, FormatUse use, gl_locale *loc,
                        PreparedPin &out) noexcept;
// The fast steps: write tm into out[0..size) and answer true, or false
// (nothing written) when the engine must do it.
bool write_prepared(const PreparedFormat &f, const int tm[12], char *out, int size) noexcept;
// The fast steps: read text into tm and answer the position after it, or
// null (tm untouched) when the engine must do it.
const char *read_prepared(const PreparedFormat &f, const char *text, int tm[12]) noexcept;

// getfmtqual: the qualifier code, 0 for a format without units, or a
// negative error (kFractionCount, kDirective).
int format_qualifier(const char *format) noexcept;

// qualtofmt on a resolved format: composite directives expanded, the
// directives outside q dropped with the literals that lead to them.
DtStatus cut_format(const char *format, const Qualifier &q, gl_locale *loc,
                    FormatText &out) noexcept;

// ---- DATETIME through formats (dtmask.cpp) ----

// A failure of the mask functions: the library's error, and the locale
// engine's code when the engine reported it (0 otherwise).
struct MaskStatus {
    DtStatus status = DtStatus::kOk;
    int locale_code = 0;
    bool ok() const { return status == DtStatus::kOk; }
};

// The library error of an engine code of the time formatter or parser.
DtStatus status_of_time_code(int code) noexcept;

// dttofmtasc: d under q written through the format in force for fmt into
// out[0..size).
MaskStatus write_datetime_masked(const decimal_t &d, const Qualifier &q, const char *fmt,
                                 char *out, int size) noexcept;
// dtcvfmtasc: text read through the format in force for fmt; the fields
// under the format's qualifier (fq).
MaskStatus read_datetime_masked(const char *text, const char *fmt, int century, Fields &out,
                                Qualifier &fq) noexcept;

// The client locale object (the default locale when none is loaded).
gl_locale *client_locale() noexcept;

// Broken-down record and fields (tmtodtdec, dtdectotm). The day of week and
// of the year are left 0 unless asked for.
void fields_to_record(const Fields &f, const Qualifier &q, int tm[12],
                      bool with_weekday = true) noexcept;
void record_to_fields(const int tm[12], Fields &out) noexcept;

// GL_DATETIME set: the DATETIME writer goes through the format in force
// (dtenv.cpp).
bool gl_datetime_set() noexcept;
// chkglsinit, answering at once when the current environment is ready: 0,
// or its error (-23108 when it reports none).
int ready_locale() noexcept;

// USE_DTENV: text read through the format the environment keeps for q.
DtStatus read_datetime_env_format(const char *text, const Qualifier &q, int century,
                                  decimal_t &out) noexcept;

// ---- INTERVAL masks (interval_mask.cpp) ----

DtStatus write_interval_masked(const decimal_t &d, const Qualifier &q, const char *mask,
                               char *out, int size) noexcept;
DtStatus read_interval_masked(const char *text, const char *mask, const Qualifier &q,
                              decimal_t &out) noexcept;

// ---- Keyword formats (dtkeyword.cpp) ----

// zdx_to_gl_datetime without the locale initialisation: 0, -5853, -5854,
// -5855.
int keyword_format_to_locale(const char *format, gl_locale *loc, char *out, int size) noexcept;

}  // namespace tarnwick::datetime
