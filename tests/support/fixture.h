// Test helpers: environment variables restored on scope exit, and a scratch
// directory tree removed on scope exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "os/paths.h"

namespace tarnwick::test {

// Sets or unsets process variables; restores every touched one on exit.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    void set(const std::string &name, const std::string &value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string &name) {
        remember(name);
        ::unsetenv(name.c_str());
    }

  private:
    void remember(const std::string &name) {
        const char *old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh directory under the system's temporary directory.
class TempDir {
  public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &path() const { return path_; }
    // Writes a file below the directory (parents created); returns its path.
    std::string write(const std::string &relative, const std::string &contents) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
        return p.string();
    }

  private:
    std::filesystem::path path_;
};

// Points TARNWICKDIR and the user's home directory at a scratch tree and clears the variables that
// configuration tests read, so no test sees the developer's settings.
class IsolatedInstall {
  public:
    IsolatedInstall() {
        env.set("TARNWICKDIR", (dir.path() / "inst").string());
        env.set("HOME", (dir.path() / "home").string());
        std::filesystem::create_directories(dir.path() / "inst" / "etc");
        std::filesystem::create_directories(dir.path() / "home");
        tarnwick::os::set_home_override((dir.path() / "home").c_str());
        for (const char *name : {"ENVIGNORE", "DBNLS", "LANG", "LC_ALL", "LC_CTYPE", "LC_COLLATE",
                                 "LC_NUMERIC", "LC_MONETARY", "LC_TIME", "CLIENT_LOCALE",
                                 "DB_LOCALE", "DBDATE", "DBPATH", "DBMONEY", "SQLIDEBUG"}) {
            env.unset(name);
        }
    }
    ~IsolatedInstall() { tarnwick::os::set_home_override(nullptr); }
    IsolatedInstall(const IsolatedInstall &) = delete;
    IsolatedInstall &operator=(const IsolatedInstall &) = delete;
    std::string write_rc(const std::string &contents) const {
        return dir.write("inst/etc/tarnwick.rc", contents);
    }
    std::string write_user_rc(const std::string &contents) const {
        return dir.write("home/.tarnwick", contents);
    }
    TempDir dir;
    ScopedEnv env;
};

// The installation data (gls/) generated in the build tree, or empty when the
// data tools were not built.
inline std::string built_data_dir() {
#ifdef TARNWICK_DATA_DIR
    return TARNWICK_DATA_DIR;
#else
    return {};
#endif
}

// Like IsolatedInstall, but TARNWICKDIR is the build tree's generated data, so
// the real registry, locales and conversion files are found. The locale
// variables are cleared; GLS variables the tests do not set stay unset.
class BuiltInstall {
  public:
    BuiltInstall() {
        for (const char *name : {"ENVIGNORE", "DBNLS", "LANG", "LC_ALL", "LC_CTYPE", "LC_COLLATE",
                                 "LC_NUMERIC", "LC_MONETARY", "LC_TIME", "CLIENT_LOCALE",
                                 "DB_LOCALE", "DBDATE", "DBCENTURY", "DBTIME", "DBMONEY",
                                 "GL_DATE", "GL_DATETIME", "GL_PATH", "GLS8BITFSYS", "DBTODAY",
                                 "SQLIDEBUG", "USE_DTENV"}) {
            env.unset(name);
        }
        env.set("HOME", (dir.path() / "home").string());
        std::filesystem::create_directories(dir.path() / "home");
        tarnwick::os::set_home_override((dir.path() / "home").c_str());
        if (!built_data_dir().empty()) {
            env.set("TARNWICKDIR", built_data_dir());
        }
    }
    ~BuiltInstall() { tarnwick::os::set_home_override(nullptr); }
    BuiltInstall(const BuiltInstall &) = delete;
    BuiltInstall &operator=(const BuiltInstall &) = delete;
    bool has_data() const { return !built_data_dir().empty(); }
    TempDir dir;
    ScopedEnv env;
};

}  // namespace tarnwick::test

// Skips the current test when the build has no generated installation data.
#define TARNWICK_REQUIRE_BUILT_DATA()                                         \
    do {                                                                      \
        if (::tarnwick::test::built_data_dir().empty()) {                     \
            GTEST_SKIP() << "the data tools were not built";                  \
        }                                                                     \
    } while (0)
