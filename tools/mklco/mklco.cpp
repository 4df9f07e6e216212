// Locale compiler: writes the installation's locale object files from the
// platform's POSIX locale sources and charmaps.
//
// Usage: tarnwick_mklco REGISTRY OUTPUT_DIR [REPORT]
//
// OUTPUT_DIR is the gls/lc11 directory. For each shipped locale it receives
// ll_tt/xxxx.lco (the name the engine derives from "ll_TT.<code set>"), and
// os/<source>.<charmap> with the same content, the platform's name for the
// locale, so that platform-style names load too. default.lco is en_US in
// 8859-1: the client's default locale. The report (stdout unless REPORT is
// given) lists every replaced text and collation approximation, and every
// time-format directive translated or dropped, with the formats it came from.
// One run compiles everything, so the shared collation sources are read once.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "charmap.h"
#include "gls/lco_write.h"
#include "locale_compiler.h"
#include "locale_source.h"
#include "tarnwick/gls_names.h"
#include "text_util.h"

namespace {

namespace fs = std::filesystem;
using namespace tarnwick;

struct Shipped {
    const char *locale;   // POSIX source
    const char *codeset;  // registry name, also the header's code-set name
    const char *charmap;  // platform charmap
    bool thai = false;
};

// The shipped locales. The code-set names are those of the registry's
// shipped list (registry_table.cpp).
const Shipped kShipped[] = {
    {"en_US", "8859-1", "ISO-8859-1"}, {"en_US", "cp1252", "CP1252"},
    {"en_US", "utf8", "UTF-8"},        {"de_DE", "8859-1", "ISO-8859-1"},
    {"de_DE", "utf8", "UTF-8"},        {"fr_FR", "8859-1", "ISO-8859-1"},
    {"fr_FR", "utf8", "UTF-8"},        {"es_ES", "8859-1", "ISO-8859-1"},
    {"es_ES", "utf8", "UTF-8"},        {"ja_JP", "sjis", "WINDOWS-31J"},
    {"ja_JP", "ujis", "EUC-JP"},       {"ja_JP", "utf8", "UTF-8"},
    {"zh_CN", "gb", "GB2312"},         {"zh_TW", "big5", "BIG5"},
    {"ko_KR", "ksc", "EUC-KR"},        {"ru_RU", "8859-5", "ISO-8859-5"},
    {"ru_RU", "koi-8", "KOI8-R"},      {"th_TH", "thai620", "TIS-620", true},
    {"he_IL", "8859-8", "ISO-8859-8"}, {"ar_SA", "cp1256", "CP1256"},
};

void write_file(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) throw std::runtime_error(temp.string() + ": write failed");
    }
    fs::rename(temp, path);
}

std::string lco_text(mklco::CompiledLocale &compiled, const std::string &what) {
    gls::CkTextOut out;
    if (const gls::GlError e = gls::write_lco(compiled.description(), out); e != gls::kGlOk) {
        throw std::runtime_error(what + ": the writer refused the locale (error " +
                                 std::to_string(static_cast<int>(e)) + ")");
    }
    return std::string(out.data(), out.size());
}

std::string engine_file_name(const std::string &spec, const std::string &registry) {
    char name[GL_LC_FNAME_SIZE(0)];
    int err = 0;
    if (gl_lc_spec2lc_fname(&err, spec.c_str(), name, registry.c_str(), nullptr) != 0) {
        throw std::runtime_error(spec + ": no file name (error " + std::to_string(err) + ")");
    }
    return name;
}

struct ChangeKey {
    std::string from;
    std::string to;
    std::string reason;
    auto operator<=>(const ChangeKey &) const = default;
};

void write_report(std::ostream &out, const std::vector<std::string> &notes,
                  const std::map<ChangeKey, std::set<std::string>> &changes) {
    out << "Time-format directives translated or dropped:\n";
    for (const auto &[key, where] : changes) {
        out << "  " << key.from << " -> " << (key.to.empty() ? "(dropped)" : key.to) << "  ["
            << key.reason << "]\n    in:";
        for (const std::string &w : where) out << ' ' << w << ';';
        out << '\n';
    }
    out << "Replaced texts and collation notes:\n";
    for (const std::string &n : notes) out << "  " << n << '\n';
}

int run(const std::string &registry, const fs::path &dir, const char *report_path) {
    const auto started = std::chrono::steady_clock::now();
    locsrc::LocaleSourceReader reader;
    std::map<std::string, locsrc::LocaleSource> sources;
    std::map<std::string, locsrc::Charmap> charmaps;
    std::vector<std::string> notes;
    std::map<ChangeKey, std::set<std::string>> changes;

    for (const Shipped &s : kShipped) {
        const std::string spec = std::string(s.locale) + "." + s.codeset;
        auto source = sources.find(s.locale);
        if (source == sources.end())
            source = sources.emplace(s.locale, reader.read(s.locale)).first;
        auto charmap = charmaps.find(s.charmap);
        if (charmap == charmaps.end()) {
            charmap = charmaps.emplace(s.charmap, locsrc::read_platform_charmap(s.charmap)).first;
        }
        std::unique_ptr<mklco::CompiledLocale> compiled = mklco::compile_locale(
            source->second, charmap->second, mklco::Target{s.locale, s.codeset, s.thai});
        const std::string text = lco_text(*compiled, spec);
        write_file(dir / engine_file_name(spec, registry), text);
        write_file(dir / "os" / (std::string(s.locale) + "." + s.charmap), text);
        if (spec == "en_US.8859-1") write_file(dir / "default.lco", text);

        for (const std::string &n : compiled->notes) notes.push_back(spec + ": " + n);
        for (const mklco::FormatChange &c : compiled->format_changes) {
            changes[{locsrc::to_utf8(c.change.from), locsrc::to_utf8(c.change.to), c.change.reason}]
                .insert(c.where);
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (report_path != nullptr) {
        std::ofstream report(report_path, std::ios::trunc);
        write_report(report, notes, changes);
        if (!report.flush()) throw std::runtime_error(std::string(report_path) + ": write failed");
    } else {
        write_report(std::cout, notes, changes);
    }
    std::printf("tarnwick_mklco: %zu locales in %.1f s\n", std::size(kShipped), seconds);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s REGISTRY OUTPUT_DIR [REPORT]\n",
                     argc > 0 ? argv[0] : "tarnwick_mklco");
        return 2;
    }
    try {
        return run(argv[1], argv[2], argc == 4 ? argv[3] : nullptr);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarnwick_mklco: %s\n", e.what());
        return 1;
    }
}
