// The locale compiler's middle end: builds the six categories of a locale
// object for one target code set from a POSIX locale source and the code
// set's charmap, as the category data that the .lco writer takes.
//
// Wide values are the engine's: a character's bytes read as a big-endian
// number, never its Unicode code point. Only characters the charmap holds
// (byte sequences of 1 to 4 bytes) take part; text the code set cannot hold
// is replaced by the source's transliteration, and every replacement, every
// time-format change and every approximation of the collation is recorded in
// the compiled locale's notes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "charmap.h"
#include "gls/lco_write.h"
#include "locale_source.h"
#include "timefmt.h"

namespace tarnwick::mklco {

struct TableDeleter {
    void operator()(gls::CkTable *table) const noexcept { gls::free_cktable(table); }
};
using TablePtr = std::unique_ptr<gls::CkTable, TableDeleter>;

// A time-format directive the translation changed, with the locale and the
// format it came from.
struct FormatChange {
    locsrc::TimeFormatChange change;
    std::string where;  // "de_DE t_fmt"
};

// Category data and everything it points into. Not copyable: the categories
// point into the object's own storage.
struct CompiledLocale {
    CompiledLocale() = default;
    CompiledLocale(const CompiledLocale &) = delete;
    CompiledLocale &operator=(const CompiledLocale &) = delete;

    std::string codeset;  // header code-set name
    std::vector<std::string> header;
    gls::CtypeData ctype{};
    gls::CollateData collate{};
    gls::NumericData numeric{};
    gls::MonetaryData monetary{};
    gls::TimeData time{};
    gls::MessagesData messages{};

    std::vector<std::string> notes;  // replacements and approximations, one line each
    std::vector<FormatChange> format_changes;

    // The description for the writer; valid while the object lives.
    gls::LcoDescription description();

    // Storage behind the categories.
    std::vector<TablePtr> tables;
    std::deque<std::string> texts;
    std::vector<gls::LcClass> classes;
    std::vector<gls::LcCasePair> pairs;
    std::vector<std::uint16_t> pass_flags;
    std::vector<std::uint16_t> weights;
    std::vector<gls::CollSequence> expansions;
    std::vector<gls::CollElement> elements;
    std::deque<std::vector<gl_wchar_t>> sequences;
    std::vector<gls::LcString> eras;
    std::vector<gls::LcString> alt_digits;
    std::vector<const char *> header_pointers;
};

// What to compile: the source's name and the target code set.
struct Target {
    std::string locale;      // POSIX source name, "de_DE"
    std::string codeset;     // header code-set name, "8859-1"
    bool thai_mode = false;  // COLLATE in the Thai mode instead of tables
};

// Compiles one locale. Throws std::runtime_error (or locsrc::SourceError)
// with the locale's name on anything it cannot build.
std::unique_ptr<CompiledLocale> compile_locale(const locsrc::LocaleSource &source,
                                               const locsrc::Charmap &charmap,
                                               const Target &target);

}  // namespace tarnwick::mklco
