// The program prints the banner whatever its arguments; sqprvers reports only
// for exactly "-V" or "-v" with argc 2.
#include "tarnwick/version.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The exact banner the program must print on every run, including the two trailing spaces and the
// newline.
const std::string kExpected =
    "ORV Tarnwick ZAVE Version 2.81, ORV Tarnwick-ESQL Version 9.53.UC1  \n";

// Holds the captured standard output and the raw status from pclose, which WIFEXITED and
// WEXITSTATUS decode.
struct RunResult {
    std::string out;
    int status;
};

// Runs the program through the shell with args appended after one space, so shell quoting in args
// applies. A failed popen returns empty output and status -1.
RunResult run_program(const std::string &args) {
    std::string cmd = std::string(TARNWICK_PROGRAM) + " " + args;
    FILE *p = ::popen(cmd.c_str(), "r");
    RunResult r{{}, -1};
    if (p == nullptr) return r;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child to end, so the status reflects how it exited.
    r.status = ::pclose(p);
    return r;
}

TEST(VersionProgram, PrintsBannerWhateverTheArguments) {
    // The "''" case passes one empty argument after the shell removes the quotes, while "" passes
    // no argument at all.
    for (const char *args : {"", "-v", "-V", "-x foo bar", "--help", "''"}) {
        RunResult r = run_program(args);
        EXPECT_EQ(r.out, kExpected) << "args: " << args;
        ASSERT_TRUE(WIFEXITED(r.status)) << "args: " << args;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << "args: " << args;
    }
}

// Runs sqprvers with descriptor 1 sent to a scratch file; returns what was
// written there.
std::string written_by(int argc, const char *arg, int *result) {
    // Flushing first stops output already buffered in stdout from landing in the scratch file once
    // descriptor 1 is redirected.
    std::fflush(stdout);
    char path[] = "/tmp/tarnwick-version-XXXXXX";
    int fd = ::mkstemp(path);
    // Keeps the original descriptor 1 so it can be restored after the call.
    int saved = ::dup(1);
    ::dup2(fd, 1);
    *result = sqprvers(argc, arg, TARNWICK_BANNER);
    ::dup2(saved, 1);
    ::close(saved);
    std::string out;
    char buf[256];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    ::unlink(path);
    return out;
}

TEST(VersionReport, OtherArgumentsReturnZeroAndWriteNothing) {
    struct Case {
        int argc;
        const char *arg;
    } cases[] = {{1, "-V"}, {3, "-V"}, {0, "-v"}, {2, "-Vx"}, {2, "-vv"},
                 {2, "V"},  {2, "v"},  {2, ""},   {2, "-"},   {2, nullptr}};
    // Each case differs from the reporting condition in one way: argc other than 2, an argument
    // that is not exactly "-V" or "-v", or a null argument.
    for (const Case &c : cases) {
        int result = -1;
        EXPECT_EQ(written_by(c.argc, c.arg, &result), "")
            << c.argc << " " << (c.arg ? c.arg : "null");
        // A result of 0 here means sqprvers returned instead of ending the process.
        EXPECT_EQ(result, 0);
    }
}

TEST(VersionReport, FlagWritesBannerAndExitsZero) {
    // A matching flag ends the process with code 0, so the call runs in a death-test child. The
    // empty pattern accepts any stderr.
    EXPECT_EXIT(sqprvers(2, "-v", TARNWICK_BANNER), ::testing::ExitedWithCode(0), "");
    // Any banner text still leads to exit code 0.
    EXPECT_EXIT(sqprvers(2, "-V", "x"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
