// Environment resolution: the defaults table, the load order of the
// configuration files, the line syntax, ENVIGNORE, DBNLS mode, user-defined
// variables, over-long values and their warnings, the connection lists, the
// legacy NLS fields, and concurrent first lookups.
//
// Every test starts from an unloaded table and a scratch installation and
// home directory (IsolatedInstall), so no test reads the developer's files.
// Lookups of DBDATE, DBNLS and the LC_* variables go through ggetenv2, which
// skips the GLS environment's copies; the other lookups use ggetenv.
#include "tarnwick/env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/tcb.h"
#include "os/env.h"
#include "support/fixture.h"
#include "tarnwick/errors.h"

namespace {

using tarnwick::test::IsolatedInstall;

constexpr int kUnset = 12345;  // gerrno before a call, so the call must set it

std::string show(const char *s) {
    return s == nullptr ? "NULL" : '"' + std::string(s) + '"';
}

std::string read_stream(std::FILE *f) {
    std::string out;
    std::rewind(f);
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

class EnvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gFreeEVars();
        gsetudenv(nullptr);
        Qel_DBVars = {};
    }
    void TearDown() override {
        gFreeEVars();
        gsetudenv(nullptr);
    }
    // Forgets the loaded table so the next lookup reads the files again.
    static void reload() {
        gFreeEVars();
        ASSERT_EQ(greadenv(), 0);
    }
    IsolatedInstall inst;
};

// ---------------------------------------------------------------- the defaults table

TEST(EnvDefaultsTable, ListedRowsStandAtTheirIndices) {
    const std::pair<int, const char *> listed[] = {
        {TW_IDX_BLANK_STRINGS_NOT_NULL, "BLANK_STRINGS_NOT_NULL"},
        {TW_IDX_CLIENT_LOCALE, "CLIENT_LOCALE"},
        {TW_IDX_DBCENTURY, "DBCENTURY"},
        {TW_IDX_DBDATE, "DBDATE"},
        {TW_IDX_DBLANG, "DBLANG"},
        {TW_IDX_DBMONEY, "DBMONEY"},
        {TW_IDX_DBNLS, "DBNLS"},
        {TW_IDX_DBTIME, "DBTIME"},
        {TW_IDX_DBTODAY, "DBTODAY"},
        {TW_IDX_DB_LOCALE, "DB_LOCALE"},
        {TW_IDX_DHL_RDEFMTDATE, "DHL_RDEFMTDATE"},
        {TW_IDX_GLS8BITFSYS, "GLS8BITFSYS"},
        {TW_IDX_GL_DATE, "GL_DATE"},
        {TW_IDX_GL_DATETIME, "GL_DATETIME"},
        {TW_IDX_ZDX_FREE_FD, "ZDX_FREE_FD"},
        {TW_IDX_ZDX_NOZEROMDY, "ZDX_NOZEROMDY"},
        {TW_IDX_ZDX_USE_PREC_16, "ZDX_USE_PREC_16"},
        {TW_IDX_TARNWICKDIR, "TARNWICKDIR"},
        {TW_IDX_LANG, "LANG"},
        {TW_IDX_LC_COLLATE, "LC_COLLATE"},
        {TW_IDX_LC_CTYPE, "LC_CTYPE"},
        {TW_IDX_LC_MONETARY, "LC_MONETARY"},
        {TW_IDX_LC_NUMERIC, "LC_NUMERIC"},
        {TW_IDX_LC_TIME, "LC_TIME"},
        {TW_IDX_SERVER_LOCALE, "SERVER_LOCALE"},
        {TW_IDX_SQLIDEBUG, "SQLIDEBUG"},
        {TW_IDX_USE_DTENV, "USE_DTENV"},
    };
    const std::pair<int, int> expected_indices[] = {
        {TW_IDX_BLANK_STRINGS_NOT_NULL, 20},
        {TW_IDX_CLIENT_LOCALE, 66},
        {TW_IDX_DBCENTURY, 83},
        {TW_IDX_DBDATE, 89},
        {TW_IDX_DBLANG, 96},
        {TW_IDX_DBMONEY, 99},
        {TW_IDX_DBNLS, 100},
        {TW_IDX_DBTIME, 110},
        {TW_IDX_DBTODAY, 111},
        {TW_IDX_DB_LOCALE, 114},
        {TW_IDX_DHL_RDEFMTDATE, 121},
        {TW_IDX_GLS8BITFSYS, 138},
        {TW_IDX_GL_DATE, 142},
        {TW_IDX_GL_DATETIME, 143},
        {TW_IDX_ZDX_FREE_FD, 163},
        {TW_IDX_ZDX_NOZEROMDY, 171},
        {TW_IDX_ZDX_USE_PREC_16, 184},
        {TW_IDX_TARNWICKDIR, 197},
        {TW_IDX_LANG, 222},
        {TW_IDX_LC_COLLATE, 225},
        {TW_IDX_LC_CTYPE, 226},
        {TW_IDX_LC_MONETARY, 227},
        {TW_IDX_LC_NUMERIC, 228},
        {TW_IDX_LC_TIME, 229},
        {TW_IDX_SERVER_LOCALE, 284},
        {TW_IDX_SQLIDEBUG, 306},
        {TW_IDX_USE_DTENV, 334},
    };
    for (auto [macro, index] : expected_indices) EXPECT_EQ(macro, index);
    for (auto [index, name] : listed) {
        ASSERT_NE(Qel_DVals[index].name, nullptr) << index;
        EXPECT_STREQ(Qel_DVals[index].name, name) << "row " << index;
    }
}

TEST(EnvDefaultsTable, ShapeNamesAndReservedRows) {
    EXPECT_EQ(Num_DVals, 341);
    EXPECT_EQ(Qel_DVals[341].name, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < Num_DVals; ++i) {
        ASSERT_NE(Qel_DVals[i].name, nullptr) << i;
        EXPECT_TRUE(names.insert(Qel_DVals[i].name).second) << "duplicate " << Qel_DVals[i].name;
        std::string name = Qel_DVals[i].name;
        if (name.rfind("RESERVED_", 0) == 0) {
            char expected[16];
            std::snprintf(expected, sizeof expected, "RESERVED_%03d", i);
            EXPECT_EQ(name, expected);
            EXPECT_EQ(Qel_DVals[i].value, nullptr);
        }
    }
    // Every variable of the connection lists has a row.
    for (const char *n : Qel_MVarList) EXPECT_TRUE(names.count(n)) << n;
    for (const char *n : Qel_LVarList) EXPECT_TRUE(names.count(n)) << n;
    for (int i = 0; i < 61; ++i) EXPECT_TRUE(names.count(Qel_SVarList[i])) << Qel_SVarList[i];
    EXPECT_EQ(Qel_SVarList[61], nullptr);
}

TEST(EnvDefaultsTable, DefaultsAndMaximumLengths) {
    struct Row {
        const char *name;
        const char *value;
        int maxlen;
    };
    const Row rows[] = {
        {"DBDELIMITER", "|", 0},
        {"DBPATH", ".", 0},
        {"DBPRINT", "lp -s", 0},
        {"DBTEMP", "/tmp", 0},
        {"TARNWICKDIR", "/usr/tarnwick", 256},
        {"TARNWICKTERM", "termcap", 0},
        {"LKNOTIFY", "yes", 0},
        {"LOCKDOWN", "no", 0},
        {"NODEFDAC", "no", 0},
        {"NON_M6_ATTRS_OK", "1", 0},
        {"SINGLELEVEL", "no", 0},
        {"SUBQCACHESZ", "10", 0},
        {"TERM", "dumb", 0},
        {"TERMCAP", "/etc/termcap", 0},
        {"TBCONFIG", "tbconfig", 0},
        {"TARNWICKSERVER", nullptr, 128},
        {"DBDATE", nullptr, 0},
        {"CLIENT_LOCALE", nullptr, 0},
    };
    int with_default = 0;
    for (int i = 0; i < Num_DVals; ++i) with_default += Qel_DVals[i].value != nullptr;
    EXPECT_EQ(with_default, 15);
    for (const Row &r : rows) {
        char *value = const_cast<char *>("untouched");
        EXPECT_EQ(gdefenv(r.name, &value), 0) << r.name;
        EXPECT_EQ(show(value), show(r.value)) << r.name;
        EXPECT_EQ(ggetmaxlenbyname(r.name), r.maxlen) << r.name;
    }
    char *value = nullptr;
    EXPECT_EQ(gdefenv("NO_SUCH_VARIABLE", &value), -1);
    EXPECT_EQ(gdefenv(nullptr, &value), -1);
    EXPECT_EQ(ggetmaxlenbyname("NO_SUCH_VARIABLE"), -1);
    EXPECT_EQ(ggetmaxlenbyname(nullptr), -1);
}

// ---------------------------------------------------------------- load order and lookups

TEST_F(EnvTest, ProcessOverridesUserFileOverridesInstallationFileOverridesDefaults) {
    inst.write_rc("DBPATH /from/rc\nDBDELIMITER ;\nDBPRINT rcprint\n");
    inst.write_user_rc("DBPATH /from/user\nDBTEMP /user/tmp\n");
    inst.env.set("DBPRINT", "procprint");
    const std::pair<const char *, const char *> cases[] = {
        {"DBPATH", "/from/user"},     // user's file over the installation's
        {"DBDELIMITER", ";"},         // installation's file over the default
        {"DBPRINT", "procprint"},     // process environment over both files
        {"DBTEMP", "/user/tmp"},      // user's file over the default
        {"TARNWICKTERM", "termcap"},  // the default
        {"SUBQCACHESZ", "10"},
    };
    for (auto [name, expected] : cases) {
        gerrno = kUnset;
        EXPECT_EQ(show(ggetenv(name)), show(expected)) << name;
        EXPECT_EQ(gerrno, 0) << name;
        EXPECT_EQ(show(getsesenv(name)), show(expected)) << name;
    }
    // The process value wins at lookup time, the files' value stays in the table.
    EXPECT_STREQ(search_evar("DBPRINT", Qel_EVars, Num_EVars)->value, "rcprint");
}

TEST_F(EnvTest, UnknownAndNullNames) {
    struct Case {
        const char *label;
        char *(*call)(const char *);
        const char *name;
        int status;
    };
    const Case cases[] = {
        {"ggetenv unknown", ggetenv, "NO_SUCH_VARIABLE_X", TW_ENV_UNKNOWN},
        {"ggetenv2 unknown", ggetenv2, "NO_SUCH_VARIABLE_X", TW_ENV_UNKNOWN},
        {"ggetenv NULL", ggetenv, nullptr, TW_ENV_NULLARG},
        {"getsesenv NULL", getsesenv, nullptr, TW_ENV_NULLARG},
        {"ggetenv2 NULL", ggetenv2, nullptr, TW_ENV_NULLARG},
        {"ggetenv_oledb NULL", ggetenv_oledb, nullptr, TW_ENV_NULLARG},
        {"idx_ggetenv NULL", [](const char *n) { return idx_ggetenv(n, TW_IDX_DBDATE); }, nullptr,
         TW_ENV_NULLARG},
        {"idx_ggetenv2 NULL", [](const char *n) { return idx_ggetenv2(n, TW_IDX_DBDATE); }, nullptr,
         TW_ENV_NULLARG},
    };
    for (const Case &c : cases) {
        gerrno = kUnset;
        EXPECT_EQ(c.call(c.name), nullptr) << c.label;
        EXPECT_EQ(gerrno, c.status) << c.label;
    }
    // A successful lookup clears the status again.
    EXPECT_STREQ(ggetenv("DBPATH"), ".");
    EXPECT_EQ(gerrno, 0);
    // A known variable without a value is NULL with status 0.
    gerrno = kUnset;
    EXPECT_EQ(ggetenv("DBANSIWARN"), nullptr);
    EXPECT_EQ(gerrno, 0);
}

TEST_F(EnvTest, IndexHintNeverAnswersForAnotherName) {
    inst.write_rc("DBDATE DMY4-\nDBPATH /p\n");
    // Matching hints, and hints of another row: the name decides.
    EXPECT_STREQ(idx_ggetenv2("DBDATE", TW_IDX_DBDATE), "DMY4-");
    EXPECT_STREQ(idx_ggetenv2("DBPATH", TW_IDX_DBDATE), "/p");
    EXPECT_STREQ(idx_ggetenv("DBPATH", TW_IDX_DBDATE), "/p");
    EXPECT_STREQ(idx_ggetenv("DBPATH", 100000), "/p");
    EXPECT_STREQ(idx_ggetenv2("DBPATH", -7), "/p");
    gerrno = kUnset;
    EXPECT_EQ(idx_ggetenv2("NO_SUCH_VARIABLE_X", TW_IDX_DBDATE), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_UNKNOWN);

    env_var_t *rec = search_evar_enum(TW_IDX_DBDATE, "DBPATH", Qel_EVars, Num_EVars);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "DBPATH");
    EXPECT_EQ(search_evar_enum(TW_IDX_DBDATE, "DBDATE", Qel_EVars, Num_EVars),
              &Qel_EVars[TW_IDX_DBDATE]);
    EXPECT_EQ(search_evar_enum(-1, "DBDATE", Qel_EVars, Num_EVars), nullptr);
    EXPECT_EQ(search_evar_enum(Num_EVars, "DBDATE", Qel_EVars, Num_EVars), nullptr);

    // The length check of a process value uses the row of the name too.
    inst.env.set("TARNWICKSERVER", std::string(129, 's'));
    gerrno = kUnset;
    EXPECT_EQ(idx_ggetenv("TARNWICKSERVER", TW_IDX_DBDATE), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_TOOLONG);
    inst.env.set("DBDATE", std::string(300, 'd'));
    EXPECT_EQ(idx_ggetenv("DBDATE", TW_IDX_TARNWICKDIR), std::getenv("DBDATE"));
}

TEST_F(EnvTest, SearchEvarOnForeignTables) {
    env_var_t table[] = {{const_cast<char *>("A"), nullptr, 0, 0},
                         {nullptr, nullptr, 1, 0},
                         {const_cast<char *>("B"), nullptr, 2, 0}};
    EXPECT_EQ(search_evar("A", table, 3), &table[0]);
    EXPECT_EQ(search_evar("B", table, 3), nullptr);  // the NULL name ends the search
    EXPECT_EQ(search_evar(nullptr, table, 3), nullptr);
    EXPECT_EQ(search_evar_enum(2, "B", table, 3), &table[2]);
    EXPECT_EQ(search_evar_enum(0, "B", table, 3), nullptr);
}

TEST_F(EnvTest, ExplicitLoadAndReload) {
    EXPECT_EQ(Qel_EVars, nullptr);
    EXPECT_EQ(greadenv(), 0);
    ASSERT_NE(Qel_EVars, nullptr);
    EXPECT_EQ(Num_EVars, 341);
    env_var_t *table = Qel_EVars;
    EXPECT_EQ(greadenv(), 0);
    EXPECT_EQ(Qel_EVars, table);  // built once
    for (int i = 0; i < Num_EVars; ++i) {
        EXPECT_EQ(Qel_EVars[i].index, i);
        EXPECT_STREQ(Qel_EVars[i].name, Qel_DVals[i].name);
    }
    inst.write_rc("DBPATH /second\n");
    EXPECT_STREQ(ggetenv("DBPATH"), ".");  // files are read only at the load
    gFreeEVars();
    EXPECT_EQ(Qel_EVars, nullptr);
    EXPECT_EQ(Num_EVars, 0);
    EXPECT_STREQ(ggetenv("DBPATH"), "/second");
}

TEST_F(EnvTest, EmptyTarnwickdirReadsTheDefaultInstallation) {
    inst.env.set("TARNWICKDIR", "");
    inst.write_user_rc("DBPATH /user\n");
    EXPECT_EQ(greadenv(), 0);
    EXPECT_STREQ(ggetenv2("DBPATH"), "/user");
}

TEST_F(EnvTest, MissingThreadBlockFailsTheLoad) {
    // A fresh thread has no block yet; its creation is made to fail.
    int load = 1;
    char *value = const_cast<char *>("untouched");
    int status = kUnset;
    std::thread([&] {
        tarnwick::base::fail_next_block_allocations(1);
        load = greadenv();
        tarnwick::base::fail_next_block_allocations(1);
        value = ggetenv2("DBPATH");
        status = gerrno;
        tarnwick::base::fail_next_block_allocations(0);
    }).join();
    EXPECT_EQ(load, TW_ENV_NOMEM);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(status, TW_ENV_NOMEM);
    EXPECT_EQ(Qel_EVars, nullptr);
}

TEST_F(EnvTest, OledbLookupSkipsTheTable) {
    inst.write_rc("DBPATH /rc\n");
    EXPECT_EQ(ggetenv_oledb("DBPATH"), nullptr);
    EXPECT_NE(Qel_EVars, nullptr);  // but it loads it
    inst.env.set("DBPATH", "/proc");
    EXPECT_STREQ(ggetenv_oledb("DBPATH"), "/proc");
}

// ---------------------------------------------------------------- line syntax

TEST_F(EnvTest, ConfigurationLineSyntax) {
    struct Case {
        const char *label;
        std::string file;
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {"two blanks", "DBDATE  DMY4-\n", "DBDATE", "DMY4-"},
        {"name alone", "DBPATH\n", "DBPATH", ""},
        {"leading blank: empty name", " DBDATE DMY4-\n", "DBDATE", nullptr},
        {"leading tab: empty name", "\tDBPATH /x\n", "DBPATH", "."},
        {"comment", "#DBDATE DMY4-\n", "DBDATE", nullptr},
        {"trailing blank kept", "DBDATE DMY4- \n", "DBDATE", "DMY4- "},
        {"inner blanks kept", "DBPRINT lp  -d  x \n", "DBPRINT", "lp  -d  x "},
        {"tabs separate", "DBPATH\t \t/x\n", "DBPATH", "/x"},
        {"carriage return kept", "DBPATH /x\r\n", "DBPATH", "/x\r"},
        {"no newline at the end", "DBPATH /x", "DBPATH", "."},
        {"last line unfinished", "DBPATH /x\nDBPATH /y", "DBPATH", "/x"},
        {"comments and empty lines", "\n\n# c\n#\nDBPATH /x\n\n", "DBPATH", "/x"},
        {"later line wins", "DBPATH /x\nDBPATH /y\n", "DBPATH", "/y"},
        {"unknown name skipped", "NO_SUCH_VARIABLE 1\nDBPATH /x\n", "DBPATH", "/x"},
        {"case matters", "dbpath /x\n", "DBPATH", "."},
        {"NUL ends the text", std::string("DBPATH /a\0b\n", 12), "DBPATH", "/a"},
        {"comment without newline", "DBPATH /x\n# end", "DBPATH", "/x"},
        {"high bytes kept", "DBPATH /\xe9t\xe9\n", "DBPATH", "/\xe9t\xe9"},
    };
    for (const Case &c : cases) {
        inst.write_rc(c.file);
        reload();
        EXPECT_EQ(show(ggetenv2(c.name)), show(c.expected)) << c.label;
    }
    inst.write_rc("DBPATH\n");
    reload();
    EXPECT_EQ(ggetenv2("DBPATH"), EnvEmptyVal);
}

TEST(EnvLineReader, CountsLinesAndGrowsTheBuffer) {
    std::string text = "# comment\n\nDBPATH /x\n" + std::string(300, 'v') + "\n\n#c\nA b\nlast";
    std::FILE *f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    char *buf = nullptr;
    int size = 0;
    int line = 0;
    ASSERT_EQ(_ggetcfline(f, &buf, &size, &line), 1);
    EXPECT_STREQ(buf, "DBPATH /x");
    EXPECT_EQ(line, 3);
    EXPECT_EQ(size, 128);
    ASSERT_EQ(_ggetcfline(f, &buf, &size, &line), 1);
    EXPECT_EQ(std::string(buf), std::string(300, 'v'));
    EXPECT_EQ(line, 4);
    EXPECT_GE(size, 301);
    EXPECT_EQ(size % 128, 0);
    ASSERT_EQ(_ggetcfline(f, &buf, &size, &line), 1);
    EXPECT_STREQ(buf, "A b");
    EXPECT_EQ(line, 7);
    EXPECT_EQ(_ggetcfline(f, &buf, &size, &line), 0);  // "last" has no newline
    EXPECT_EQ(_ggetcfline(f, &buf, &size, &line), 0);
    std::free(buf);
    std::fclose(f);

    int s = 0;
    EXPECT_EQ(_ggetcfline(nullptr, &buf, &s, &line), TW_ENV_NULLARG);
}

TEST(EnvLineReader, OneMegabyteLine) {
    std::string text = "DBPATH " + std::string(1 << 20, 'p') + "\n";
    std::FILE *f = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(f, nullptr);
    char *buf = nullptr;
    int size = 0;
    int line = 0;
    ASSERT_EQ(_ggetcfline(f, &buf, &size, &line), 1);
    EXPECT_EQ(std::strlen(buf), text.size() - 1);
    EXPECT_EQ(size % 128, 0);
    EXPECT_EQ(line, 1);
    std::free(buf);
    std::fclose(f);
}

TEST_F(EnvTest, MalformedFilesNeverBreakTheLoad) {
    std::string garbage;
    unsigned state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>(state >> 16));
    }
    struct Case {
        const char *label;
        std::string contents;
        std::string dbpath;
    };
    const std::string big(1 << 20, 'p');
    const Case cases[] = {
        {"binary garbage", garbage, "."},
        {"garbage then a line", garbage + "\nDBPATH /after\n", "/after"},
        {"1 MB line without newline", "DBPATH " + big, "."},
        {"1 MB value", "DBPATH " + big + "\n", big},
        {"only newlines", std::string(100000, '\n'), "."},
        {"only a comment", "#", "."},
    };
    for (const Case &c : cases) {
        inst.write_rc(c.contents);
        gFreeEVars();
        EXPECT_EQ(greadenv(), 0) << c.label;
        const char *dbpath = ggetenv2("DBPATH");
        ASSERT_NE(dbpath, nullptr) << c.label;
        EXPECT_TRUE(dbpath == c.dbpath) << c.label;
        EXPECT_STREQ(ggetenv2("TARNWICKTERM"), "termcap") << c.label;
    }

    // A directory where the file should be, and a file that is absent.
    std::filesystem::remove(inst.dir.path() / "inst/etc/tarnwick.rc");
    std::filesystem::create_directories(inst.dir.path() / "inst/etc/tarnwick.rc");
    reload();
    EXPECT_STREQ(ggetenv2("DBPATH"), ".");
    int line = -1;
    int flags = 0;
    EXPECT_EQ(ldcffile((inst.dir.path() / "absent").c_str(), nullptr, &line, &flags), 0);
    EXPECT_EQ(ldcffile(nullptr, nullptr, &line, &flags), TW_ENV_NULLARG);
}

// ---------------------------------------------------------------- ENVIGNORE

TEST_F(EnvTest, EnvignoreSkipsNamesInBothFiles) {
    inst.write_rc("DBDATE DMY4-\nDBPATH /rc\nDBPRINT rcprint\n");
    inst.write_user_rc("DBPATH /user\nDBDATE Y4MD-\nDBTEMP /ut\n");
    inst.env.set("ENVIGNORE", "DBDATE:DBPATH");
    EXPECT_EQ(ggetenv2("DBDATE"), nullptr);
    EXPECT_STREQ(ggetenv("DBPATH"), ".");
    EXPECT_STREQ(ggetenv("DBPRINT"), "rcprint");
    EXPECT_STREQ(ggetenv("DBTEMP"), "/ut");
    // The process environment is not subject to the list.
    inst.env.set("DBPATH", "/proc");
    EXPECT_STREQ(ggetenv("DBPATH"), "/proc");
}

TEST_F(EnvTest, IgnoreenvSplitsAtColonsAndGrows) {
    std::string list = "::A:";
    for (int i = 0; i < 20; ++i) list += "N" + std::to_string(i) + ":";
    inst.env.set("ENVIGNORE", list + ":B");
    env_ignore_t ignore{};
    EXPECT_EQ(ignoreenv(&ignore), 0);
    ASSERT_EQ(ignore.count, 22);
    EXPECT_EQ(ignore.capacity, 32);
    EXPECT_STREQ(ignore.names[0], "A");
    EXPECT_STREQ(ignore.names[20], "N19");
    EXPECT_STREQ(ignore.names[21], "B");
    for (int i = 0; i < ignore.count; ++i) std::free(ignore.names[i]);
    std::free(ignore.names);
}

// ---------------------------------------------------------------- over-long values

TEST_F(EnvTest, OverlongProcessValues) {
    struct Case {
        const char *name;
        std::size_t length;
        bool accepted;
    };
    const Case cases[] = {
        {"TARNWICKSERVER", 128, true}, {"TARNWICKSERVER", 129, false}, {"TARNWICKDIR", 256, true},
        {"TARNWICKDIR", 257, false},   {"DBPATH", 5000, true},  // no limit
    };
    for (const Case &c : cases) {
        inst.env.set(c.name, std::string(c.length, 'x'));
        for (auto *lookup : {ggetenv, ggetenv2}) {
            gerrno = kUnset;
            testing::internal::CaptureStderr();
            char *value = lookup(c.name);
            std::string err = testing::internal::GetCapturedStderr();
            if (c.accepted) {
                EXPECT_EQ(value, std::getenv(c.name)) << c.name << " " << c.length;
                EXPECT_EQ(gerrno, 0);
                EXPECT_EQ(err, "");
            } else {
                EXPECT_EQ(value, nullptr) << c.name << " " << c.length;
                EXPECT_EQ(gerrno, TW_ENV_TOOLONG) << c.name;
                EXPECT_EQ(err, "WARNING: \nEnvironment variable " + std::string(c.name) +
                                   " is too long (maximum is " +
                                   std::to_string(ggetmaxlenbyname(c.name)) + " characters).\n");
            }
        }
    }
}

TEST_F(EnvTest, OverlongValueInAFileEndsThatFileOnly) {
    std::string rc =
        inst.write_rc("DBPATH /a\nTARNWICKSERVER " + std::string(129, 's') + "\nDBTEMP /t\n");
    inst.write_user_rc("DBPRINT userprint\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(greadenv(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "WARNING: \n"
              "Environment variable TARNWICKSERVER is too long (maximum is 128 characters).\n"
              "File: " +
                  rc + ", line: 2, status: -4.\n");
    EXPECT_STREQ(ggetenv("DBPATH"), "/a");
    EXPECT_EQ(ggetenv("TARNWICKSERVER"), nullptr);
    EXPECT_STREQ(ggetenv("DBTEMP"), "/tmp");        // the rest of that file is not read
    EXPECT_STREQ(ggetenv("DBPRINT"), "userprint");  // the user's file still is

    // Read directly: the result and the line where it stopped.
    int line = 0;
    int flags = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ldcffile(rc.c_str(), nullptr, &line, &flags), TW_ENV_TOOLONG);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(line, 2);
}

TEST(EnvWarnings, TextsOfTheOverlongWarning) {
    struct Case {
        const char *name;
        int index;
        int maxlen;
        const char *file;
        const char *expected;
    };
    const Case cases[] = {
        {"TARNWICKSERVER", -1, 128, "/etc/x",
         "WARNING: \nEnvironment variable TARNWICKSERVER is "
         "too long (maximum is 128 characters).\nFile: /etc/x, "
         "line: 7, status: -4.\n"},
        {"TARNWICKDIR", -1, 0, nullptr,
         "WARNING: \nEnvironment variable TARNWICKDIR is too long (maximum is 256 characters).\n"},
        {nullptr, TW_IDX_TARNWICKDIR, 0, nullptr,
         "WARNING: \nEnvironment variable (Unknown) is too long (maximum is 256 characters).\n"},
        {"TARNWICKSERVER", TW_IDX_TARNWICKDIR, -1, nullptr,
         "WARNING: \nEnvironment variable TARNWICKSERVER is too long (maximum is 128 "
         "characters).\n"},
        {"MY_VAR", 5000, 0, "f",
         "WARNING: \nEnvironment variable MY_VAR is too long (maximum is 0 characters).\nFile: f, "
         "line: 7, status: -4.\n"},
    };
    for (const Case &c : cases) {
        std::FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        zdx_log_envvar_error_fp(f, c.name, c.index, c.maxlen, c.file, 7, TW_ENV_TOOLONG);
        EXPECT_EQ(read_stream(f), c.expected) << show(c.name);
        std::fclose(f);
    }
    std::FILE *f = std::tmpfile();
    // Through a plain pointer: the compiler's format check would reject the
    // empty and the NULL format, which are documented no-ops.
    void (*log)(std::FILE *, const char *, ...) = zdx_log_error;
    log(f, "");
    log(f, nullptr);
    zdx_log_error(f, "%s-%d", "x", 3);
    EXPECT_EQ(read_stream(f), "x-3\n");
    std::fclose(f);

    testing::internal::CaptureStderr();
    zdx_log_envvar_error_mt_log("TARNWICKSERVER", -1, 0, "rc", 3, -4);
    zdx_log_error(nullptr, "to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: \nEnvironment variable TARNWICKSERVER is too long (maximum is 128 "
              "characters).\nFile: rc, line: 3, status: -4.\nto stderr\n");
}

// ---------------------------------------------------------------- setting values

TEST_F(EnvTest, GinsenvRules) {
    ASSERT_EQ(greadenv(), 0);
    EXPECT_EQ(ginsenv(nullptr, "x", nullptr), TW_ENV_NULLARG);
    EXPECT_EQ(ginsenv("NO_SUCH_VARIABLE", "x", nullptr), TW_ENV_UNKNOWN);

    EXPECT_EQ(ginsenv("TARNWICKSERVER", "srv", nullptr), 0);
    char *kept = ggetenv2("TARNWICKSERVER");
    EXPECT_STREQ(kept, "srv");
    EXPECT_EQ(ginsenv("TARNWICKSERVER", "srv", nullptr), 0);
    EXPECT_EQ(ggetenv2("TARNWICKSERVER"), kept);  // an equal value is kept
    EXPECT_EQ(ginsenv("TARNWICKSERVER", std::string(129, 'x').c_str(), nullptr), TW_ENV_TOOLONG);
    EXPECT_STREQ(ggetenv2("TARNWICKSERVER"), "srv");  // nothing changed
    EXPECT_EQ(ginsenv("TARNWICKSERVER", std::string(128, 'x').c_str(), nullptr), 0);
    EXPECT_EQ(ginsenv("TARNWICKSERVER", "", nullptr), 0);
    EXPECT_EQ(ggetenv2("TARNWICKSERVER"), EnvEmptyVal);
    EXPECT_EQ(ginsenv("TARNWICKSERVER", nullptr, nullptr), 0);
    EXPECT_EQ(ggetenv2("TARNWICKSERVER"), nullptr);
    EXPECT_EQ(gerrno, 0);

    // With a record of the caller's.
    env_var_t rec = {const_cast<char *>("X"), nullptr, -1, -1};
    EXPECT_EQ(ginsenv("X", "anything", &rec), 0);
    EXPECT_EQ(rec.value, EnvEmptyVal);  // maximum length -1: always the empty value
    rec.maxlen = 3;
    EXPECT_EQ(ginsenv("X", "abcd", &rec), TW_ENV_TOOLONG);
    EXPECT_EQ(ginsenv("X", "abc", &rec), 0);
    EXPECT_STREQ(rec.value, "abc");
    std::free(rec.value);
}

TEST_F(EnvTest, UserDefinedVariables) {
    static const env_default_t kVars[] = {
        {"MY_VAR", "dflt", 0},   {"MY_ALWAYS_EMPTY", "x", -1}, {"MY_SHORT", "abc", 5},
        {"MY_NONE", nullptr, 0}, {nullptr, nullptr, 0},
    };
    inst.write_rc("MY_ALWAYS_EMPTY full\nMY_SHORT toolong\nMY_NONE after\n");
    inst.write_user_rc("MY_VAR fromuser\n");
    gsetudenv(kVars);
    testing::internal::CaptureStderr();
    EXPECT_EQ(greadenv(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Environment variable MY_SHORT is too long (maximum is 5 characters)."),
              std::string::npos)
        << err;
    ASSERT_EQ(Num_EVars, 341 + 4);
    EXPECT_EQ(Qel_EVars[341].index, -1);
    EXPECT_EQ(Qel_EVars[341].name, kVars[0].name);  // not copied
    EXPECT_STREQ(ggetenv("MY_VAR"), "fromuser");
    EXPECT_EQ(ggetenv("MY_ALWAYS_EMPTY"), EnvEmptyVal);
    EXPECT_STREQ(ggetenv("MY_SHORT"), "abc");
    EXPECT_EQ(ggetenv("MY_NONE"), nullptr);  // after the over-long line: not read
    EXPECT_EQ(gerrno, 0);

    // Registered after a load: seen from the next load on.
    static const env_default_t kLater[] = {{"MY_LATER", "l", 0}, {nullptr, nullptr, 0}};
    gsetudenv(kLater);
    EXPECT_EQ(ggetenv("MY_LATER"), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_UNKNOWN);
    reload();
    EXPECT_STREQ(ggetenv("MY_LATER"), "l");
    EXPECT_EQ(ggetenv("MY_VAR"), nullptr);
}

TEST_F(EnvTest, UserDefinedDefaultTooLongFailsTheFirstLookup) {
    static const env_default_t kVars[] = {{"MY_BAD", "toolong", 2}, {nullptr, nullptr, 0}};
    // The thread's first block initialises the client locale, which looks
    // variables up itself; made beforehand, the load below is this lookup's.
    ASSERT_NE(CheckOsInit(), nullptr);
    gFreeEVars();
    gsetudenv(kVars);
    gerrno = kUnset;
    EXPECT_EQ(ggetenv2("DBPATH"), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_TOOLONG);
    EXPECT_STREQ(ggetenv2("DBPATH"), ".");  // the table exists from then on
    EXPECT_EQ(greadenv(), 0);
}

TEST_F(EnvTest, PutenvFunctions) {
    EXPECT_EQ(gputenv("DBPATH", "/put"), 0);
    EXPECT_STREQ(std::getenv("DBPATH"), "/put");
    EXPECT_STREQ(ggetenv("DBPATH"), "/put");
    EXPECT_EQ(gfeputenv("DBPATH", nullptr), 0);
    EXPECT_STREQ(std::getenv("DBPATH"), "");
    EXPECT_EQ(gfeputenv("DBPATH", "/fe"), 0);
    EXPECT_STREQ(std::getenv("DBPATH"), "/fe");
    EXPECT_EQ(gputenv("DBPATH", ""), 0);
    EXPECT_STREQ(std::getenv("DBPATH"), "");
    EXPECT_EQ(gputenv(nullptr, "x"), TW_ENV_NULLARG);
    EXPECT_EQ(gfeputenv(nullptr, "x"), TW_ENV_NULLARG);
}

TEST_F(EnvTest, ValuesWithHighBytesPassUnchangedWithoutAConverter) {
    inst.env.set("DBPATH", "/d\xe9j\xe0");
    EXPECT_EQ(ggetenv2("DBPATH"), std::getenv("DBPATH"));
    EXPECT_EQ(idx_ggetenv2("DBPATH", -1), std::getenv("DBPATH"));
}

// ---------------------------------------------------------------- DBNLS mode

TEST_F(EnvTest, DbnlsMode) {
    struct Case {
        const char *label;
        std::string rc;
        std::vector<std::pair<const char *, const char *>> process;
        std::vector<std::pair<const char *, const char *>> expected;  // through ggetenv2
    };
    const Case cases[] = {
        {"DBNLS 3 in a file: stored, mode off",
         "DBNLS 3\n",
         {},
         {{"DBNLS", "3"}, {"LC_CTYPE", nullptr}, {"LC_COLLATE", nullptr}}},
        {"DBNLS 1 in a file: categories default",
         "DBNLS 1\n",
         {},
         {{"DBNLS", "1"},
          {"LC_COLLATE", "en_US.819"},
          {"LC_CTYPE", "en_US.819"},
          {"LC_MONETARY", "en_US.819"},
          {"LC_NUMERIC", "en_US.819"},
          {"LC_TIME", "en_US.819"}}},
        {"DBNLS 2 in the process: LANG of the process",
         "",
         {{"DBNLS", "2"}, {"LANG", "fr_FR.8859-1"}},
         {{"LC_CTYPE", "fr_FR.8859-1"}, {"LC_TIME", "fr_FR.8859-1"}}},
        {"DBNLS 11 in the process: mode off", "", {{"DBNLS", "11"}}, {{"LC_CTYPE", nullptr}}},
        {"file categories stand, LANG of a file fills the others",
         "DBNLS 1\nLANG de_DE.819\nLC_CTYPE xx_YY.1\n",
         {},
         {{"LC_CTYPE", "xx_YY.1"}, {"LC_COLLATE", "de_DE.819"}, {"LANG", "de_DE.819"}}},
        {"LANG of the process over LANG of a file",
         "DBNLS 1\nLANG de_DE.819\n",
         {{"LANG", "it_IT.819"}},
         {{"LC_NUMERIC", "it_IT.819"}}},
        {"empty process LANG: the file's",
         "DBNLS 1\nLANG de_DE.819\n",
         {{"LANG", ""}},
         {{"LC_NUMERIC", "de_DE.819"}}},
        {"empty NLS line skipped", "DBNLS 1\nLC_CTYPE\n", {}, {{"LC_CTYPE", "en_US.819"}}},
        {"a file category under a process value: the table takes LANG",
         "DBNLS 1\nLC_CTYPE xx_YY.1\n",
         {{"LC_CTYPE", "pp_PP.2"}, {"LANG", "la_LA.3"}},
         {{"LC_CTYPE", "pp_PP.2"}}},
        {"ignored DBNLS line: mode off",
         "DBNLS 1\n",
         {{"ENVIGNORE", "DBNLS"}},
         {{"DBNLS", nullptr}, {"LC_CTYPE", nullptr}}},
    };
    for (const Case &c : cases) {
        tarnwick::test::ScopedEnv env;
        for (auto [name, value] : c.process) env.set(name, value);
        inst.write_rc(c.rc);
        reload();
        for (auto [name, expected] : c.expected) {
            EXPECT_EQ(show(ggetenv2(name)), show(expected)) << c.label << ": " << name;
        }
    }
    // The table's own value under a process value (the last case's shape).
    tarnwick::test::ScopedEnv env;
    env.set("LC_CTYPE", "pp_PP.2");
    env.set("LANG", "la_LA.3");
    inst.write_rc("DBNLS 1\nLC_CTYPE xx_YY.1\n");
    reload();
    EXPECT_STREQ(search_evar("LC_CTYPE", Qel_EVars, Num_EVars)->value, "la_LA.3");
}

TEST_F(EnvTest, DbnlsModeWritesSetButEmptyCategoriesBack) {
    inst.env.set("DBNLS", "1");
    inst.env.set("LC_CTYPE", "");
    inst.env.set("LC_TIME", "");
    inst.write_rc("LC_TIME tt_TT.1\n");
    EXPECT_EQ(greadenv(), 0);
    EXPECT_STREQ(std::getenv("LC_CTYPE"), "en_US.819");
    EXPECT_STREQ(std::getenv("LC_TIME"), "tt_TT.1");
    EXPECT_EQ(std::getenv("LC_NUMERIC"), nullptr);  // unset stays unset
}

TEST_F(EnvTest, NlsHelpers) {
    inst.write_rc("LANG file_LANG\n");
    ASSERT_EQ(greadenv(), 0);
    int empty = kUnset;
    EXPECT_EQ(gnlsevar("LC_TIME", &empty), nullptr);
    EXPECT_EQ(empty, 0);
    inst.env.set("LC_TIME", "");
    EXPECT_EQ(gnlsevar("LC_TIME", &empty), nullptr);
    EXPECT_EQ(empty, 1);
    inst.env.set("LC_TIME", "t");
    EXPECT_STREQ(gnlsevar("LC_TIME", &empty), "t");
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(gnlsevar(nullptr, &empty), nullptr);
    EXPECT_EQ(gnlsevar("LC_TIME", nullptr), std::getenv("LC_TIME"));

    EXPECT_EQ(glangevar(0), nullptr);
    EXPECT_STREQ(glangevar(TW_NLS_LANG), "file_LANG");
    inst.env.set("LANG", "");
    EXPECT_STREQ(glangevar(TW_NLS_LANG), "file_LANG");
    inst.env.set("LANG", "proc_LANG");
    EXPECT_STREQ(glangevar(0), "proc_LANG");

    EXPECT_EQ(gnlsenv(0, TW_NLS_LC_MONETARY, nullptr, "x"), TW_ENV_NULLARG);
    EXPECT_EQ(gnlsenv(0, TW_NLS_LC_MONETARY, "LC_MONETARY", nullptr), 0);
    EXPECT_STREQ(ggetenv2("LC_MONETARY"), "en_US.819");
    EXPECT_EQ(gnlsenv(TW_NLS_LC_MONETARY, TW_NLS_LC_MONETARY, "LC_MONETARY", "m"), 0);
    EXPECT_STREQ(ggetenv2("LC_MONETARY"), "en_US.819");  // set by "a file": kept
    EXPECT_EQ(gnlsenv(0, TW_NLS_LC_MONETARY, "LC_MONETARY", "m"), 0);
    EXPECT_STREQ(ggetenv2("LC_MONETARY"), "m");
}

// ---------------------------------------------------------------- legacy NLS fields

TEST_F(EnvTest, LegacyNlsFields) {
    EXPECT_EQ(OS_IsDbEnvSet(), 0);
    EXPECT_EQ(OS_setlang("DBNLS", "12345"), 0);
    EXPECT_STREQ(OS_getlangvar("DBNLS"), "1234");
    EXPECT_EQ(OS_setlang("LC_COLLATE", std::string(70, 'c').c_str()), 0);
    EXPECT_EQ(std::string(OS_getlangvar("LC_COLLATE")), std::string(64, 'c'));
    EXPECT_EQ(OS_setlang("LC_COLLATE", nullptr), 0);
    EXPECT_STREQ(OS_getlangvar("LC_COLLATE"), "");
    EXPECT_EQ(OS_setlang("LANG", "x"), 0);
    EXPECT_EQ(OS_setlang(nullptr, "x"), 0);
    EXPECT_EQ(OS_getlangvar("LANG"), nullptr);
    EXPECT_EQ(OS_getlangvar(nullptr), nullptr);

    EXPECT_EQ(OS_setlang("LC_CTYPE", "C"), 0);
    EXPECT_STREQ(OS_getlangvar("LC_CTYPE"), "C");
    EXPECT_EQ(OS_IsDbEnvSet(), 1);
    EXPECT_EQ(OS_setlang("LC_CTYPE", "no_SUCH.locale"), TW_E_NLS_CTYPE);
    EXPECT_STREQ(OS_getlangvar("LC_CTYPE"), "no_SUCH.locale");

    // Refresh from the variables.
    inst.env.set("LC_COLLATE", "C");
    EXPECT_EQ(OS_resetlang(0), 0);
    EXPECT_STREQ(OS_getlangvar("DBNLS"), "0");
    EXPECT_STREQ(OS_getlangvar("LC_CTYPE"), "");
    EXPECT_STREQ(OS_getlangvar("LC_COLLATE"), "C");
    EXPECT_EQ(OS_IsDbEnvSet(), 0);
    inst.env.set("DBNLS", "1");
    inst.env.set("LC_CTYPE", "C");
    EXPECT_EQ(OS_resetlang(1), 0);
    EXPECT_STREQ(OS_getlangvar("DBNLS"), "1");
    EXPECT_STREQ(OS_getlangvar("LC_CTYPE"), "C");
    inst.env.set("LC_CTYPE", "no_SUCH.locale");
    EXPECT_EQ(OS_resetlang(1), TW_E_NLS_CTYPE);  // a changed value is reloaded
    EXPECT_EQ(OS_resetlang(1), 0);               // an unchanged one is not
    EXPECT_EQ(OS_setlang("LC_CTYPE", "C"), 0);
}

TEST_F(EnvTest, ClearEnvWritesTheLegacyDefaults) {
    inst.env.set("DBDATE", "Y4MD-");
    _os_clr_env();
    const std::pair<const char *, const char *> expected[] = {
        {"DBNLS", "0"}, {"DBMONEY", "$."}, {"DBDATE", "MDY4/"}, {"DBPATH", "."}};
    for (auto [name, value] : expected) EXPECT_STREQ(std::getenv(name), value) << name;
    _os_clr_env();
    EXPECT_STREQ(std::getenv("DBDATE"), "MDY4/");
}

// ---------------------------------------------------------------- connection lists

std::vector<std::pair<std::string, std::string>> entries(const env_varlist_t &list) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < list.count; ++i) out.emplace_back(list.names[i], list.values[i]);
    return out;
}

TEST_F(EnvTest, ConnectionListOutsideDbnlsMode) {
    inst.write_rc("DBMONEY DM\nSKALL 1\n");
    inst.env.set("CLIENT_LOCALE", "en_US.819");
    inst.env.set("DB_LOCALE", "de_DE.819");
    inst.env.set("DBDATE", "DMY4.");
    inst.env.set("LC_CTYPE", "xx");  // a legacy variable: sent only in DBNLS mode
    env_varlist_t list{};
    ASSERT_EQ(_oscpevlist(&list, "/db/path"), 0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"DBPATH", "/db/path"}, {"DBDATE", "DMY4."},
        {"DBMONEY", "DM"},      {"CLIENT_LOCALE", "en_US.819"},
        {"SINGLELEVEL", "no"},  {"LKNOTIFY", "yes"},
        {"LOCKDOWN", "no"},     {"NODEFDAC", "no"},
        {"SKALL", "1"},         {"DB_LOCALE", "de_DE.819"},
    };
    EXPECT_EQ(entries(list), expected);
    EXPECT_EQ(list.names[0], std::string("DBPATH"));
    EXPECT_EQ(list.names[2], Qel_MVarList[1]);  // names are the list's own texts
    _osfreevlist(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.names, nullptr);
    EXPECT_EQ(list.values, nullptr);

    // No DBPATH value: nothing sent for it.
    ASSERT_EQ(_oscpevlist(&list, nullptr), 0);
    EXPECT_EQ(entries(list).front().first, "DBDATE");
    _osfreevlist(&list);
    EXPECT_EQ(_oscpevlist(nullptr, "/x"), -1);
}

TEST_F(EnvTest, ConnectionListInDbnlsMode) {
    inst.env.set("CLIENT_LOCALE", "en_US.819");
    inst.env.set("DBNLS", "1");
    inst.env.set("LC_CTYPE", "ct_CT.1");
    env_varlist_t list{};
    ASSERT_EQ(_oscpevlist(&list, "."), 0);
    auto got = entries(list);
    ASSERT_GE(got.size(), 6u);
    // DB_LOCALE has no value; the six others come from the process or the table.
    const std::vector<std::pair<std::string, std::string>> tail = {{"DBNLS", "1"},
                                                                   {"LC_CTYPE", "ct_CT.1"},
                                                                   {"LC_COLLATE", "en_US.819"},
                                                                   {"LC_NUMERIC", "en_US.819"},
                                                                   {"LC_MONETARY", "en_US.819"},
                                                                   {"LC_TIME", "en_US.819"}};
    EXPECT_EQ(std::vector(got.end() - 6, got.end()), tail);
    for (auto &[name, value] : got) EXPECT_NE(name, "DB_LOCALE");
    _osfreevlist(&list);
}

TEST_F(EnvTest, SessionList) {
    inst.write_rc("DBTIME %H\nZDX_IMPLICIT_TRANSACTION on\nFET_BUF_SIZE 100\n");
    inst.env.set("W2", "w2");
    env_varlist_t list{};
    ASSERT_EQ(_oscsevlist(&list), 0);
    ASSERT_LE(list.count, 61);
    // In list order, exactly the listed variables that have a value.
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 61; ++i) {
        if (const char *v = ggetenv(Qel_SVarList[i])) expected.emplace_back(Qel_SVarList[i], v);
    }
    auto got = entries(list);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.front(), (std::pair<std::string, std::string>{"DBTIME", "%H"}));
    EXPECT_EQ(got.back(), (std::pair<std::string, std::string>{"ZDX_IMPLICIT_TRANSACTION", "on"}));
    for (auto &[name, value] : got) EXPECT_NE(name, "FET_BUF_SIZE");
    EXPECT_NE(std::find(got.begin(), got.end(), std::pair<std::string, std::string>{"W2", "w2"}),
              got.end());
    _osfreevlist(&list);
}

TEST_F(EnvTest, ListAppenders) {
    const char *names[4] = {};
    char *values[4] = {};
    int count = 0;
    EXPECT_EQ(setevloc(names, values, &count, "loc", 7), -1);
    EXPECT_EQ(setevloc(names, values, &count, "loc", -1), -1);
    EXPECT_EQ(setevloc(names, values, &count, nullptr, 0), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(setevloc(names, values, &count, "loc", 2), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], Qel_LVarList[2]);
    EXPECT_STREQ(values[0], "loc");

    const char *const wanted[] = {"DBPATH", nullptr, "NO_SUCH_VARIABLE", "DBANSIWARN", "TBCONFIG"};
    EXPECT_EQ(setevlist(names, values, wanted, 5, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(values[1], ".");
    EXPECT_STREQ(names[2], "TBCONFIG");
    EXPECT_STREQ(values[2], "tbconfig");
    EXPECT_NE(values[1], ggetenv("DBPATH"));  // an owned copy
    EXPECT_EQ(setevlist(nullptr, values, wanted, 5, &count), -1);
    for (int i = 0; i < count; ++i) std::free(values[i]);
    _osfreevlist(nullptr);
}

// ---------------------------------------------------------------- threads

TEST_F(EnvTest, ConcurrentFirstLookupsLoadOnce) {
    inst.write_rc("DBPATH /shared\nDBDATE Y4MD-\n");
    constexpr int kThreads = 4;
    const int dbpath_row = tarnwick::os::find_default_row("DBPATH");
    ASSERT_GE(dbpath_row, 0);
    for (int round = 0; round < 25; ++round) {
        gFreeEVars();
        std::latch start(kThreads);
        char *got[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                got[t] = t % 2 == 0 ? ggetenv2("DBPATH") : idx_ggetenv2("DBPATH", dbpath_row);
            });
        }
        for (auto &th : threads) th.join();
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_STREQ(got[t], "/shared") << "round " << round;
            // One table: every thread saw the same record's value.
            EXPECT_EQ(got[t], got[0]) << "round " << round;
        }
        EXPECT_EQ(Num_EVars, 341);
        EXPECT_STREQ(ggetenv2("DBDATE"), "Y4MD-");
    }
}

}  // namespace
