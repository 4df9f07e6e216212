// Paths, search lists, temporary names, file removal and renaming, and the
// account records.
#include "os/paths.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "os/accounts.h"
#include "support/fixture.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/ospath.h"

namespace {

// Starting from a value no call reports means a call that leaves gerrno untouched fails even the
// cases that expect status 0.
constexpr int kUnset = 12345;  // gerrno before each call, so a call must set it

// Takes ownership of a malloc'd result.
std::string take(char *s) {
    // A null result becomes the text "<null>", so an expected failure compares as a string;
    // std::free accepts null, so both results are released the same way.
    std::string out = s == nullptr ? std::string("<null>") : std::string(s);
    std::free(s);
    return out;
}

std::string show(const char *s) {
    // Quoting tells an empty string apart from a null pointer in failure messages, for example ""
    // versus NULL.
    return s == nullptr ? "NULL" : '"' + std::string(s) + '"';
}

// ---------------------------------------------------------------- building

struct BuildCase {
    const char *label;
    // Every call takes three parts, so the two-part joiners fit the same table through wrappers
    // that ignore the third.
    char *(*call)(const char *, const char *, const char *);
    const char *a, *b, *c;
    const char *expected;  // null: the call fails
    // The value gerrno must hold after the call; 0 for every successful case.
    int status;
};

char *bld(const char *a, const char *b, const char *c) {
    return gbldpath(a, b, c);
}
// Adapter: drops the third part so gcatfpath fits the three-part BuildCase signature.
char *catf(const char *a, const char *b, const char *) {
    return gcatfpath(a, b);
}
char *cats(const char *a, const char *b, const char *) {
    return gcatspath(a, b);
}

TEST(PathBuild, JoinsPartsAndReportsWhatIsMissing) {
    // gbldpath treats a null part like an empty one and fails with TW_PATH_NOTHING only when all
    // three are missing. A separator follows a directory even with no name ("d" gives "d/").
    // gcatfpath never fails here: with neither part it still yields "/". gcatspath joins with ':'
    // and rejects null or empty input.
    const BuildCase cases[] = {
        {"bld dir+name", bld, "/usr/tarnwick", "etc/tarnwick.rc", nullptr,
         "/usr/tarnwick/etc/tarnwick.rc", 0},
        {"bld all three", bld, "/d", "f", ".lco", "/d/f.lco", 0},
        {"bld no dir", bld, nullptr, "f", ".lco", "f.lco", 0},
        {"bld empty dir", bld, "", "f", nullptr, "f", 0},
        {"bld suffix only", bld, nullptr, nullptr, ".x", ".x", 0},
        {"bld dir only", bld, "d", nullptr, nullptr, "d/", 0},
        {"bld nothing", bld, nullptr, nullptr, nullptr, nullptr, TW_PATH_NOTHING},
        {"bld all empty", bld, "", "", "", nullptr, TW_PATH_NOTHING},
        {"catf both", catf, "a", "b", nullptr, "a/b", 0},
        {"catf no dir", catf, nullptr, "b", nullptr, "/b", 0},
        {"catf no name", catf, "a", nullptr, nullptr, "a/", 0},
        {"catf neither", catf, nullptr, nullptr, nullptr, "/", 0},
        {"cats both", cats, "/a:/b", "/c", nullptr, "/a:/b:/c", 0},
        {"cats null list", cats, nullptr, "/c", nullptr, nullptr, TW_ENV_NULLARG},
        {"cats null element", cats, "/a", nullptr, nullptr, nullptr, TW_ENV_NULLARG},
        {"cats empty list", cats, "", "/c", nullptr, nullptr, TW_ENV_EMPTYARG},
        {"cats empty element", cats, "/a", "", nullptr, nullptr, TW_ENV_EMPTYARG},
    };
    for (const BuildCase &c : cases) {
        gerrno = kUnset;
        char *got = c.call(c.a, c.b, c.c);
        EXPECT_EQ(gerrno, c.status) << c.label;
        // take frees the result before comparing, so nothing leaks even when an expectation fails.
        EXPECT_EQ(take(got), c.expected ? c.expected : "<null>") << c.label;
    }
}

TEST(PathBuild, AllocationFailureIsMinusTwo) {
    const char *list = "a:b";
    const char *pos = list;
    // Captureless lambdas convert to plain function pointers; the shared position argument lets
    // ggetpelm run through the same loop as the calls that ignore it.
    struct {
        const char *label;
        char *(*call)(const char **);
    } calls[] = {
        {"gbldpath", [](const char **) { return gbldpath("d", "n", nullptr); }},
        {"gcatspath", [](const char **) { return gcatspath("a", "b"); }},
        {"gbasename", [](const char **) { return gbasename("/a/b", nullptr); }},
        {"gpathname", [](const char **) { return gpathname("/a/b"); }},
        {"ggethomepath", [](const char **) { return ggethomepath(); }},
        {"ggetpelm", [](const char **p) { return ggetpelm(p); }},
    };
    for (const auto &c : calls) {
        // Arms exactly one allocation failure before each call, so every listed function meets a
        // failure on its own first allocation.
        tarnwick::os::fail_next_path_allocations(1);
        gerrno = kUnset;
        EXPECT_EQ(c.call(&pos), nullptr) << c.label;
        EXPECT_EQ(gerrno, TW_ENV_NOMEM) << c.label;
    }
    // Disarms the failure injection so later allocations in this and other tests succeed.
    tarnwick::os::fail_next_path_allocations(0);
    // pos was handed to the failing ggetpelm; it must still point at the list start.
    EXPECT_EQ(pos, list) << "a failed ggetpelm must not move the position";
    // With allocation working again, the same position yields the first element, proving the
    // failure left no partial state.
    EXPECT_EQ(take(ggetpelm(&pos)), "a");
}

// ---------------------------------------------------------------- splitting

TEST(PathSplit, SearchListElementsIncludingAnEmptyOne) {
    // Two adjacent colons hold an empty element, so the list splits into "a", "" and "b".
    const char *list = "a::b";
    const char *pos = list;
    for (const char *want : {"a", "", "b"}) {
        gerrno = kUnset;
        EXPECT_EQ(take(ggetpelm(&pos)), want);
        EXPECT_EQ(gerrno, 0);
    }
    // After the last element the position rests on the terminator (the string is four characters
    // long), not past it.
    EXPECT_EQ(pos, list + 4);
    gerrno = kUnset;
    // At the terminator there is nothing left: the call fails with TW_ENV_EMPTYARG and the
    // position stays where it is.
    EXPECT_EQ(ggetpelm(&pos), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_EMPTYARG);
    EXPECT_EQ(pos, list + 4);

    // Both a null list and a null position pointer are rejected with TW_ENV_NULLARG.
    const char *none = nullptr;
    gerrno = kUnset;
    EXPECT_EQ(ggetpelm(&none), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_NULLARG);
    gerrno = kUnset;
    EXPECT_EQ(ggetpelm(nullptr), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_NULLARG);
}

struct SplitCase {
    // Shared by the gbasename and gpathname tables; gpathname cases leave suffix null.
    const char *path;
    const char *suffix;    // gbasename only
    const char *expected;  // null: the call fails
    int status;
};

TEST(PathSplit, BaseName) {
    // The suffix is cut only when it ends the name and something remains. ".doc" and a suffix
    // longer than the name leave "file.txt" whole. A trailing slash, an empty path, or a name that
    // is entirely the suffix fails with TW_ENV_NOTFOUND.
    const SplitCase cases[] = {
        {"/x/y/file.txt", ".txt", "file", 0},
        {"/x/y/file.txt", nullptr, "file.txt", 0},
        {"/x/y/file.txt", "", "file.txt", 0},
        {"/x/y/file.txt", ".doc", "file.txt", 0},
        {"/x/y/file.txt", "longer-than-file.txt", "file.txt", 0},
        {"a.txt.txt", ".txt", "a.txt", 0},  // only the end is cut
        {"a.txt.gz", ".txt", "a.txt.gz", 0},
        {"file", nullptr, "file", 0},
        {"/x/y/", nullptr, nullptr, TW_ENV_NOTFOUND},
        {"/x/.txt", ".txt", nullptr, TW_ENV_NOTFOUND},  // all suffix
        {"", nullptr, nullptr, TW_ENV_NOTFOUND},
        {nullptr, nullptr, nullptr, TW_ENV_NULLARG},
    };
    for (const SplitCase &c : cases) {
        gerrno = kUnset;
        char *got = gbasename(c.path, c.suffix);
        EXPECT_EQ(gerrno, c.status) << show(c.path) << " " << show(c.suffix);
        EXPECT_EQ(take(got), c.expected ? c.expected : "<null>")
            << show(c.path) << " " << show(c.suffix);
    }
}

TEST(PathSplit, PathName) {
    // The result is everything before the last slash, except that a leading slash alone stays as
    // "/". "a//b" gives "a/" because only one slash is dropped. A path with no slash fails with
    // TW_ENV_NOTFOUND.
    const SplitCase cases[] = {
        {"/a", nullptr, "/", 0},
        {"/", nullptr, "/", 0},
        {"a/b", nullptr, "a", 0},
        {"/a/b", nullptr, "/a", 0},
        {"a/b/", nullptr, "a/b", 0},
        {"a//b", nullptr, "a/", 0},
        {"ab", nullptr, nullptr, TW_ENV_NOTFOUND},
        {"", nullptr, nullptr, TW_ENV_NOTFOUND},
        {nullptr, nullptr, nullptr, TW_ENV_NULLARG},
    };
    for (const SplitCase &c : cases) {
        gerrno = kUnset;
        char *got = gpathname(c.path);
        EXPECT_EQ(gerrno, c.status) << show(c.path);
        EXPECT_EQ(take(got), c.expected ? c.expected : "<null>") << show(c.path);
    }
}

// ---------------------------------------------------------------- home directory

// What ggethomepath must answer: the login name's entry, else the real user's.
std::string expected_home() {
    // A known login name is looked up by name with no fallback to the user number; only when there
    // is no login name is the real user id used.
    const char *login = getlogin();
    struct passwd *pw = login != nullptr ? getpwnam(login) : getpwuid(getuid());
    // ggethomepath returns at most 64 characters, so the expected value is cut the same way.
    return pw == nullptr ? "<null>" : std::string(pw->pw_dir).substr(0, 64);
}

TEST(PathHome, AccountEntryAndOverride) {
    gerrno = kUnset;
    std::string want = expected_home();
    EXPECT_EQ(take(ggethomepath()), want);
    // No account entry means a null result with TW_ENV_NOTFOUND; otherwise status 0.
    EXPECT_EQ(gerrno, want == "<null>" ? TW_ENV_NOTFOUND : 0);

    // An override wins over the account lookup. It is also cut to 64 characters: the 100-character
    // path returns only its first 64.
    tarnwick::os::set_home_override("/some/where");
    EXPECT_EQ(take(ggethomepath()), "/some/where");
    const std::string longer = "/" + std::string(99, 'h');
    tarnwick::os::set_home_override(longer.c_str());
    EXPECT_EQ(take(ggethomepath()), longer.substr(0, 64));

    // A null override clears it, so the account entry is answered again.
    tarnwick::os::set_home_override(nullptr);
    EXPECT_EQ(take(ggethomepath()), want);
}

// ---------------------------------------------------------------- temporary names

TEST(PathTemp, CounterAdvancesLastLetterFastestAndWraps) {
    const struct {
        const char *from, *to;
    } cases[] = {
        {"aaa", "aab"}, {"aaz", "aba"}, {"azz", "baa"},
        {"zzz", "aaa"}, {"mzy", "mzz"}, {"aa?", "aba"},  // a byte outside a..z carries like "z"
    };
    for (const auto &c : cases) {
        // Three letters plus the terminator; the memcpy of 4 bytes copies the terminator too, so
        // EXPECT_STREQ stays in bounds.
        char counter[4];
        std::memcpy(counter, c.from, 4);
        incpat(counter);
        EXPECT_STREQ(counter, c.to) << c.from;
    }

    // Every value once per cycle, back at the start after 26^3 steps.
    std::set<std::string> seen;
    char counter[4] = "aaa";
    // If any value repeated within the cycle, seen would hold fewer than kCounterCycle entries.
    for (int i = 0; i < tarnwick::os::kCounterCycle; ++i) {
        seen.insert(counter);
        incpat(counter);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(tarnwick::os::kCounterCycle));
    EXPECT_STREQ(counter, "aaa");
    incpat(nullptr);  // no effect, no crash
}

// Each test gets its own scratch directory, which TempDir removes when the fixture is destroyed.
class PathTempDir : public ::testing::Test {
  protected:
    std::string in_dir(const std::string &leaf) const { return (dir.path() / leaf).string(); }
    tarnwick::test::TempDir dir;
};

// The first run of NNN is replaced by the counter letters and the first run of XXXXX by the last
// five digits of the process number (1234567 gives "34567"). The counter advances after each use.
TEST_F(PathTempDir, ProcessDigitsAndCounterFillTheTemplate) {
    char counter[4] = "aaa";
    std::string t = in_dir("tmpNNNXXXXX");
    ASSERT_EQ(tarnwick::os::make_temp_name(t.data(), counter, 1234567),
              tarnwick::os::PathStatus::kOk);
    EXPECT_EQ(t, in_dir("tmpaaa34567"));
    EXPECT_STREQ(counter, "aab");

    t = in_dir("tmpNNNXXXXX");
    ASSERT_EQ(tarnwick::os::make_temp_name(t.data(), counter, 1234567),
              tarnwick::os::PathStatus::kOk);
    EXPECT_EQ(t, in_dir("tmpaab34567"));

    // A short process number is zero-filled; only the first run is replaced.
    t = in_dir("xNNNXXXXXyNNNXXXXX");
    ASSERT_EQ(tarnwick::os::make_temp_name(t.data(), counter, 42), tarnwick::os::PathStatus::kOk);
    EXPECT_EQ(t, in_dir("xaac00042yNNNXXXXX"));
}

TEST_F(PathTempDir, GmktempSkipsNamesThatExist) {
    char pid[16];
    // gmktemp uses the process number modulo 100000 as five digits, so the test builds the same
    // digits to predict the names.
    std::snprintf(pid, sizeof pid, "%05d", static_cast<int>(getpid() % 100000));
    dir.write(std::string("tmpaaa") + pid, "");
    dir.write(std::string("tmpaab") + pid, "");
    // A dangling link also holds its name.
    std::filesystem::create_symlink(dir.path() / "missing",
                                    dir.path() / ("tmpaac" + std::string(pid)));

    // numpat is process-wide state that other tests also advance; resetting it makes the first
    // candidate "tmpaaa".
    std::memcpy(numpat, "aaa", 4);
    std::string t = in_dir("tmpNNNXXXXX");
    gerrno = kUnset;
    EXPECT_EQ(gmktemp(t.data()), t.data());
    EXPECT_EQ(gerrno, 0);
    // The names from "aaa" to "aac" are taken, including the dangling link, so the first free name
    // is "aad". The template is filled in place and the same buffer is returned.
    EXPECT_EQ(t, in_dir("tmpaad" + std::string(pid)));
    // After use the counter has moved past the chosen name, to "aae".
    EXPECT_STREQ(numpat, "aae");

    // The next search starts where the last one left off, so no earlier candidate is tried again.
    t = in_dir("tmpNNNXXXXX");
    EXPECT_EQ(gmktemp(t.data()), t.data());
    EXPECT_EQ(t, in_dir("tmpaae" + std::string(pid)));
}

TEST_F(PathTempDir, GmktempWithoutTemplateOrFreeName) {
    std::memcpy(numpat, "aaa", 4);
    // Only four X follow the letters, so the template has no complete run to fill.
    char no_run[] = "tmpNNNXXXX";
    gerrno = kUnset;
    EXPECT_EQ(gmktemp(no_run), nullptr);
    // A template without a complete run fails with TW_PATH_NOTHING, leaves the buffer unchanged
    // and does not advance numpat.
    EXPECT_EQ(gerrno, TW_PATH_NOTHING);
    EXPECT_STREQ(no_run, "tmpNNNXXXX");
    gerrno = kUnset;
    EXPECT_EQ(gmktemp(nullptr), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_NULLARG);
    EXPECT_STREQ(numpat, "aaa");

    // A component longer than the platform allows can never be free, so every
    // one of the 26^3 names is taken: the search must end, not loop.
    std::string t = in_dir(std::string(300, 'x') + "NNNXXXXX");
    const std::string before = t;
    // Starting mid-cycle shows that an exhausted search advances the counter exactly 26^3 times,
    // so it ends where it began.
    std::memcpy(numpat, "kqz", 4);
    gerrno = kUnset;
    EXPECT_EQ(gmktemp(t.data()), nullptr);
    EXPECT_EQ(gerrno, TW_ENV_NOTFOUND);
    EXPECT_EQ(t, before) << "the template is restored";
    EXPECT_STREQ(numpat, "kqz") << "a full cycle leaves the counter where it was";
}

// ---------------------------------------------------------------- files

TEST_F(PathTempDir, RemoveFile) {
    std::string f = dir.write("f", "x");
    gerrno = kUnset;
    // Success is 0 with gerrno cleared to 0.
    EXPECT_EQ(grmfile(f.c_str()), 0);
    EXPECT_EQ(gerrno, 0);
    EXPECT_FALSE(std::filesystem::exists(f));

    const struct {
        const char *name;
        int status;
    } bad[] = {{nullptr, TW_ENV_NULLARG}, {"", TW_ENV_EMPTYARG}, {f.c_str(), ENOENT}};
    for (const auto &c : bad) {
        gerrno = kUnset;
        EXPECT_EQ(grmfile(c.name), -1) << show(c.name);
        EXPECT_EQ(gerrno, c.status) << show(c.name);
    }
    // A directory is not removed.
    std::filesystem::create_directory(dir.path() / "d");
    // A directory path fails with -1 and the directory stays.
    EXPECT_EQ(grmfile(in_dir("d").c_str()), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "d"));
}

TEST_F(PathTempDir, RenameFile) {
    std::string a = dir.write("a", "contents");
    std::string b = in_dir("b");
    gerrno = kUnset;
    EXPECT_EQ(grenfile(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(gerrno, 0);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(std::filesystem::file_size(b), 8u);

    // The target exists: nothing moves, both files keep their contents.
    std::string c = dir.write("c", "other");
    gerrno = kUnset;
    EXPECT_EQ(grenfile(b.c_str(), c.c_str()), -1);
    // Unlike a plain platform rename, grenfile refuses an existing target: it returns -1 with
    // EEXIST and neither file changes size.
    EXPECT_EQ(gerrno, EEXIST);
    EXPECT_EQ(std::filesystem::file_size(b), 8u);
    EXPECT_EQ(std::filesystem::file_size(c), 5u);

    const std::string z = in_dir("z");
    const struct {
        const char *from, *to;
        int status;
    } bad[] = {
        {nullptr, "x", TW_ENV_NULLARG}, {"x", nullptr, TW_ENV_NULLARG},
        {"", "x", TW_ENV_EMPTYARG},     {b.c_str(), "", TW_ENV_EMPTYARG},
        {a.c_str(), z.c_str(), ENOENT},
    };
    for (const auto &r : bad) {
        gerrno = kUnset;
        EXPECT_EQ(grenfile(r.from, r.to), -1) << show(r.from) << " -> " << show(r.to);
        EXPECT_EQ(gerrno, r.status) << show(r.from) << " -> " << show(r.to);
    }
    EXPECT_TRUE(std::filesystem::exists(b));
}

TEST_F(PathTempDir, RenameUndoesTheLinkWhenTheOldNameStays) {
    // Skipped for the superuser, who can remove entries from a directory even without write
    // permission.
    if (geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind the superuser";
    // The old name sits in a directory we may not write: the link succeeds,
    // the removal of the old name does not.
    std::string old = dir.write("locked/old", "x");
    std::string renamed = in_dir("new");
    ASSERT_EQ(chmod(in_dir("locked").c_str(), 0555), 0);
    gerrno = kUnset;
    // The new name is created but the old name cannot be removed from the locked directory.
    // grenfile then removes the new name again, so the old file alone remains and EACCES is
    // reported.
    EXPECT_EQ(grenfile(old.c_str(), renamed.c_str()), -1);
    EXPECT_EQ(gerrno, EACCES);
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(renamed));
    // Write permission is restored so TempDir can remove the tree afterwards.
    chmod(in_dir("locked").c_str(), 0755);
}

TEST_F(PathTempDir, Readable) {
    std::string f = dir.write("f", "x");
    // 1 means readable. A missing file or a file without permission gives 0, with the platform's
    // errno in gerrno.
    EXPECT_EQ(_ofreadable(f.c_str()), 1);
    EXPECT_EQ(gerrno, 0);
    EXPECT_EQ(_ofreadable(in_dir("missing").c_str()), 0);
    EXPECT_EQ(gerrno, ENOENT);
    EXPECT_EQ(_ofreadable(nullptr), 0);
    EXPECT_EQ(_ofreadable(""), 0);
    if (geteuid() != 0) {  // permissions do not bind the superuser
        ASSERT_EQ(chmod(f.c_str(), 0), 0);
        EXPECT_EQ(_ofreadable(f.c_str()), 0);
        EXPECT_EQ(gerrno, EACCES);
    }
}

TEST_F(PathTempDir, PlatformWrappersPassThrough) {
    std::string f = in_dir("w");
    // A zero mask lets the requested 0640 reach the file unchanged; the old mask is restored right
    // after.
    mode_t old_mask = umask(0);
    int fd = zdx_open(f.c_str(), O_CREAT | O_EXCL | O_RDWR, 0640);
    umask(old_mask);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the mode argument reaches the platform";

    EXPECT_EQ(zdx_write(fd, "hello", 5), 5);
    // Seeking to offset 1 leaves four of the five bytes to read. buf starts zeroed, so the short
    // read still ends in a terminator.
    EXPECT_EQ(zdx_lseek(fd, 1, SEEK_SET), 1);
    char buf[8] = {};
    EXPECT_EQ(zdx_read(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(zdx_close(fd), 0);
    EXPECT_EQ(zdx_open(f.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600), -1);
    // The wrapper leaves the failure in errno, not in gerrno.
    EXPECT_EQ(errno, EEXIST);

    int fd2 = zdx_creat(in_dir("c").c_str(), 0600);
    EXPECT_GE(fd2, 0);
    EXPECT_EQ(zdx_close(fd2), 0);
    EXPECT_EQ(zdx_close(-1), -1);
}

// ---------------------------------------------------------------- accounts

void expect_user_matches(const os_user_t &u, const struct passwd &pw, const char *label) {
    EXPECT_STREQ(u.ou_name, pw.pw_name) << label;
    EXPECT_STREQ(u.ou_passwd, pw.pw_passwd) << label;
    EXPECT_EQ(u.ou_uid, static_cast<int32_t>(pw.pw_uid)) << label;
    EXPECT_EQ(u.ou_gid, static_cast<int32_t>(pw.pw_gid)) << label;
    // The record holds at most 63 home characters and 127 shell characters, so long platform
    // values are compared after the same cut.
    EXPECT_EQ(std::string(u.ou_home), std::string(pw.pw_dir).substr(0, 63)) << label;
    EXPECT_EQ(std::string(u.ou_shell), std::string(pw.pw_shell).substr(0, 127)) << label;
}

TEST(AccountUser, CurrentUserByNumberAndName) {
    struct passwd *p = getpwuid(getuid());
    ASSERT_NE(p, nullptr) << "the test needs an account entry for its own user";
    // The platform's entry buffer is reused by later lookups; the name is copied into a
    // std::string for that reason.
    const struct passwd pw = *p;  // strings stay valid until the next platform lookup
    const std::string name = pw.pw_name;

    const struct {
        const char *label;
        int (*by_uid)(uid_t, os_user_t *);
        int (*by_name)(const char *, os_user_t *);
    } spellings[] = {{"single", _osgetpwuid, _osgetpwnam}, {"double", __osgetpwuid, __osgetpwnam}};
    for (const auto &s : spellings) {
        os_user_t u;
        // Filling the record with a pattern first shows that the call really writes each compared
        // field.
        std::memset(&u, 0x7f, sizeof u);
        ASSERT_EQ(s.by_uid(getuid(), &u), 0) << s.label;
        // The entry is fetched again after the call, because pw's string pointers may already
        // point into storage a later lookup reused.
        struct passwd *again = getpwuid(getuid());
        expect_user_matches(u, *again, s.label);

        std::memset(&u, 0x7f, sizeof u);
        ASSERT_EQ(s.by_name(name.c_str(), &u), 0) << s.label;
        expect_user_matches(u, *getpwnam(name.c_str()), s.label);

        os_user_t untouched;
        // Unknown names, a null name and a null output all return -1; the copy must still equal
        // the 0x5a pattern byte for byte.
        std::memset(&untouched, 0x5a, sizeof untouched);
        os_user_t copy = untouched;
        EXPECT_EQ(s.by_name("no-such-user-tarnwick", &copy), -1) << s.label;
        EXPECT_EQ(s.by_name(nullptr, &copy), -1) << s.label;
        EXPECT_EQ(s.by_name(name.c_str(), nullptr), -1) << s.label;
        EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof copy), 0) << s.label;
    }

    ASSERT_NE(zdx_getpwuid(getuid()), nullptr);
    EXPECT_EQ(zdx_getpwuid(getuid())->pw_uid, getuid());
    ASSERT_NE(zdx_getpwnam(name.c_str()), nullptr);
    EXPECT_EQ(zdx_getpwnam("no-such-user-tarnwick"), nullptr);
    EXPECT_EQ(zdx_getpwnam(nullptr), nullptr);
}

TEST(AccountUser, LongFieldsAreCutAndTerminated) {
    // Each text is longer than its field: the name keeps 31 characters, the password 511, the home
    // 63 and the shell 127, each followed by a terminator.
    std::string name(100, 'n'), secret(600, 'p'), home(100, 'h'), shell(200, 's');
    struct passwd pw {};
    pw.pw_name = name.data();
    pw.pw_passwd = secret.data();
    pw.pw_uid = 4000000000u;  // beyond int32_t: kept as the same 32 bits
    pw.pw_gid = 7;
    pw.pw_dir = home.data();
    pw.pw_shell = shell.data();

    os_user_t u;
    std::memset(&u, 0x7f, sizeof u);
    tarnwick::os::copy_user(pw, &u);
    EXPECT_EQ(std::string(u.ou_name), name.substr(0, 31));
    EXPECT_EQ(std::string(u.ou_passwd), secret.substr(0, 511));
    EXPECT_EQ(std::string(u.ou_home), home.substr(0, 63));
    EXPECT_EQ(std::string(u.ou_shell), shell.substr(0, 127));
    // The 32 bits are stored unchanged, so the value can be read back through uint32_t.
    EXPECT_EQ(static_cast<uint32_t>(u.ou_uid), 4000000000u);
    EXPECT_EQ(u.ou_gid, 7);

    // Short and missing texts leave the rest of each field zero.
    pw.pw_name = const_cast<char *>("al");
    pw.pw_passwd = nullptr;
    tarnwick::os::copy_user(pw, &u);
    EXPECT_STREQ(u.ou_name, "al");
    EXPECT_STREQ(u.ou_passwd, "");
    for (std::size_t i = 2; i < sizeof u.ou_name; ++i) EXPECT_EQ(u.ou_name[i], '\0') << i;
}

TEST(AccountGroup, MemberSlotsEndWithAnEmptySlot) {
    std::string long_member(40, 'm');
    char *members[] = {const_cast<char *>("alice"), long_member.data(), nullptr};
    struct group gr {};
    gr.gr_name = const_cast<char *>("staff");
    gr.gr_passwd = const_cast<char *>("x");
    gr.gr_gid = 50;
    gr.gr_mem = members;

    os_group_t g;
    // og_members is one allocation of 32-byte slots that the caller releases with std::free. Each
    // name is cut to 31 characters, and the list ends with an all-zero slot.
    ASSERT_EQ(tarnwick::os::copy_group(gr, &g), tarnwick::os::AccountStatus::kFound);
    EXPECT_STREQ(g.og_name, "staff");
    EXPECT_STREQ(g.og_passwd, "x");
    EXPECT_EQ(g.og_gid, 50);
    EXPECT_STREQ(g.og_members[0], "alice");
    EXPECT_EQ(std::string(g.og_members[1]), long_member.substr(0, 31));
    const char empty[32] = {};
    EXPECT_EQ(std::memcmp(g.og_members[2], empty, 32), 0);
    std::free(g.og_members);

    // No members at all (and a null list): just the empty slot.
    for (char **list : {static_cast<char **>(nullptr), members + 2}) {
        // A null list and an empty list both give a single all-zero slot.
        gr.gr_mem = list;
        ASSERT_EQ(tarnwick::os::copy_group(gr, &g), tarnwick::os::AccountStatus::kFound);
        EXPECT_EQ(std::memcmp(g.og_members[0], empty, 32), 0);
        std::free(g.og_members);
    }
}

std::vector<std::string> member_names(const os_group_t &g) {
    std::vector<std::string> out;
    // Stops at the first slot whose first byte is zero, so it relies on copy_group's closing empty
    // slot.
    for (int i = 0; g.og_members[i][0] != '\0'; ++i) out.emplace_back(g.og_members[i]);
    return out;
}

TEST(AccountGroup, PlatformGroupByNumber) {
    struct group *p = getgrgid(getgid());
    ASSERT_NE(p, nullptr) << "the test needs a group entry for its own group";
    const std::string name = p->gr_name;
    std::vector<std::string> want;
    // The expected member names are cut to 31 characters, as the record stores them.
    for (char **m = p->gr_mem; *m != nullptr; ++m) want.emplace_back(std::string(*m).substr(0, 31));

    os_group_t *g = _osgetgrgid(getgid());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::string(g->og_name), name.substr(0, 31));
    EXPECT_EQ(g->og_gid, static_cast<int32_t>(getgid()));
    EXPECT_EQ(member_names(*g), want);
    // _osgetgrgid returns a record that _osfreegroup releases; a null pointer is also accepted
    // there.
    _osfreegroup(g);
    _osfreegroup(nullptr);

    os_group_t rec;
    ASSERT_EQ(__osgetgrgid(getgid(), &rec), 0);
    EXPECT_EQ(member_names(rec), want);
    // __osgetgrgid fills a caller's record, but its member slots are still allocated and must be
    // freed with std::free.
    std::free(rec.og_members);

    // The search walks upward from 60000 to the first number the platform does not know, to test a
    // miss.
    gid_t unused = 60000;
    while (getgrgid(unused) != nullptr) ++unused;
    EXPECT_EQ(_osgetgrgid(unused), nullptr);
    EXPECT_EQ(__osgetgrgid(unused, &rec), -1);
    EXPECT_EQ(__osgetgrgid(getgid(), nullptr), -1);
}

// A fixed list of groups for append_member_groups.
struct FakeGroups {
    std::vector<struct group> groups;
    std::size_t next = 0;
    // A step callback that hands out the stored groups in order and then null; ctx must point at
    // the FakeGroups, and next must be reset before each use.
    static const struct group *step(void *ctx) noexcept {
        auto *self = static_cast<FakeGroups *>(ctx);
        return self->next < self->groups.size() ? &self->groups[self->next++] : nullptr;
    }
};

TEST(AccountGroup, MemberGroupsStopAtEight) {
    char *with_alice[] = {const_cast<char *>("bob"), const_cast<char *>("alice"), nullptr};
    char *without[] = {const_cast<char *>("alicia"), nullptr};
    FakeGroups all;
    for (gid_t gid = 100; gid < 112; ++gid) {
        struct group gr {};
        gr.gr_name = const_cast<char *>("g");
        gr.gr_gid = gid;
        // Groups 102, 105, 108 and 111 list only "alicia", so a match must be exact, not a prefix.
        // That leaves eight groups naming alice.
        gr.gr_mem = gid % 3 == 0 ? without : with_alice;  // 102, 105, 108, 111 lack alice
        all.groups.push_back(gr);
    }

    const struct {
        const char *label;
        std::vector<int32_t> start;
        std::vector<int32_t> appended;
    } cases[] = {
        {"from empty", {}, {100, 101, 103, 104, 106, 107, 109, 110}},
        {"from six", {1, 2, 3, 4, 5, 6}, {100, 101}},
        {"known numbers skipped", {101, 100}, {103, 104, 106, 107, 109, 110}},
        {"already full", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const auto &c : cases) {
        int32_t gids[10];
        std::fill(std::begin(gids), std::end(gids), -99);  // slots 8 and 9 must survive
        std::copy(c.start.begin(), c.start.end(), gids);
        int count = static_cast<int>(c.start.size());
        // Rewinds the fake enumeration so each case sees all twelve groups.
        all.next = 0;
        ASSERT_EQ(tarnwick::os::append_member_groups("alice", &count, gids, FakeGroups::step, &all),
                  0)
            << c.label;
        std::vector<int32_t> want = c.start;
        want.insert(want.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(std::vector<int32_t>(gids, gids + count), want) << c.label;
        EXPECT_EQ(gids[8], -99) << c.label;
        EXPECT_EQ(gids[9], -99) << c.label;
    }

    int32_t gids[8];
    // A negative starting count is rejected with -1.
    int count = -1;
    EXPECT_EQ(tarnwick::os::append_member_groups("alice", &count, gids, FakeGroups::step, &all),
              -1);
    count = 0;
    // A null name, count or output array each fail with -1.
    EXPECT_EQ(__osgetsgrpids(nullptr, &count, gids), -1);
    EXPECT_EQ(__osgetsgrpids("alice", nullptr, gids), -1);
    EXPECT_EQ(__osgetsgrpids("alice", &count, nullptr), -1);
}

TEST(AccountGroup, MemberGroupsFromThePlatform) {
    // Every user named as a member somewhere, with the groups that name it.
    std::vector<std::pair<std::string, std::vector<int32_t>>> users;
    setgrent();
    while (struct group *gr = getgrent()) {
        for (char **m = gr->gr_mem; *m != nullptr; ++m) {
            auto it = std::find_if(users.begin(), users.end(),
                                   [&](const auto &u) { return u.first == *m; });
            if (it == users.end()) it = users.insert(users.end(), {*m, {}});
            auto gid = static_cast<int32_t>(gr->gr_gid);
            if (it->second.size() < 8 &&
                std::find(it->second.begin(), it->second.end(), gid) == it->second.end()) {
                it->second.push_back(gid);
            }
        }
    }
    endgrent();
    // A user named in no group must still succeed, with zero groups.
    users.push_back({"no-such-user-tarnwick", {}});

    for (const auto &[user, want] : users) {
        int32_t gids[9];
        // A sentinel just past the eighth slot shows that nothing is written beyond eight numbers.
        gids[8] = -99;
        int count = 0;
        ASSERT_EQ(__osgetsgrpids(user.c_str(), &count, gids), 0) << user;
        EXPECT_EQ(std::vector<int32_t>(gids, gids + count), want) << user;
        EXPECT_EQ(gids[8], -99) << user;
    }
}

TEST(AccountShadow, NoProtectedEntryAndAgingRules) {
    os_user_t u;
    std::memset(&u, 0x5a, sizeof u);
    std::strcpy(u.ou_name, "root");
    os_user_t before = u;
    // Both spellings return -1 for "root" and leave the record unchanged.
    EXPECT_EQ(_osgetspnam(&u), -1);
    EXPECT_EQ(__osgetspnam(&u), -1);
    EXPECT_EQ(std::memcmp(&u, &before, sizeof u), 0);

    EXPECT_EQ(zdx_getspnam(nullptr), nullptr);
    EXPECT_EQ(zdx_getspnam("no-such-user-tarnwick"), nullptr);

    const struct {
        long lstchg, max, today;
        bool usable;
    } cases[] = {
        {0, 99999, 100, false},  // a change is forced
        {100, 10, 110, true},    // the last day of the maximum
        {100, 10, 111, false},   // one day past it
        {100, 0, 101, false},
        {100, -1, 1000000, true},  // no maximum
        {-1, 10, 1000000, true},   // no last change recorded
        {100, 0x7fffffffffffffffL, 1000000, true},
    };
    for (const auto &c : cases) {
        struct spwd sp {};
        sp.sp_lstchg = c.lstchg;
        sp.sp_max = c.max;
        EXPECT_EQ(tarnwick::os::shadow_usable(sp, c.today), c.usable)
            << c.lstchg << " " << c.max << " " << c.today;
    }
}

}  // namespace
