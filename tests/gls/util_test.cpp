// The locale engine's utilities: the external function table, allocation,
// the search for engine files, the log, the name caches, the file readers
// and the arithmetic helpers.
//
// Each test case runs in a process of its own, so slots set by one case never
// reach another. Path searches are observed through a slot-7 hook that
// records every attempted path and opens only paths below the test's scratch
// directory, so nothing depends on what the machine has installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "tarnwick/gls_util.h"

namespace {

using tarnwick::test::ScopedEnv;
using tarnwick::test::TempDir;

// Renders a C string for failure messages, printing NULL for a null pointer so that an unset case
// in a table reads differently from an empty string.
std::string show(const char *s) {
    return s == nullptr ? "NULL" : '"' + std::string(s) + '"';
}

// Reads the whole file in binary mode; when nothing can be read, the result is an empty string.
std::string slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ---------------------------------------------------------------- hooks

// Slot 7: records every path; opens only those below allowed_prefix.
std::vector<std::string> attempts;
// PathSearch::SetUp replaces this with its scratch directory. The comparison is a plain prefix
// test over the prefix's length, so any path starting with these characters passes it.
std::string allowed_prefix = "/nonexistent-";

FILE *recording_fopen(const char *path, const char *mode) {
    // The path is recorded before the prefix check, so refused paths also appear in the attempt
    // list that the tests compare.
    attempts.emplace_back(path);
    if (std::strncmp(path, allowed_prefix.c_str(), allowed_prefix.size()) != 0) return nullptr;
    return std::fopen(path, mode);
}

// Slots 13 and 8: count calls; allocation fails for sizes of at least
// fail_from.
int mallocs = 0;
int frees = 0;
// SIZE_MAX lets every request through. A value of 1 fails every nonzero request, and 1024 fails
// only requests of 1024 bytes or more.
std::size_t fail_from = SIZE_MAX;

void *counting_malloc(std::size_t size) {
    // A refused request returns before the counter moves, so mallocs counts only allocations that
    // succeeded.
    if (size >= fail_from) return nullptr;
    ++mallocs;
    return std::malloc(size);
}

void counting_free(void *p) {
    // Every call is counted, whatever the pointer. The tests show the engine does not call this
    // slot for a null pointer.
    ++frees;
    std::free(p);
}

void route_allocation() {
    // Success leaves the error context untouched, so a local that is discarded afterwards is
    // enough.
    int err = 0;
    ASSERT_EQ(
        gl_setextfunc(&err, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(counting_malloc)), 0);
    ASSERT_EQ(gl_setextfunc(&err, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free)),
              0);
}

// A stream over an exactly sized heap copy of text (ASan sees over-reads).
class MemStream {
  public:
    // The buffer gets at least one byte so that fmemopen never receives a size of zero. For empty
    // text, that single byte is the '\0' written on the next line, and it is consumed straight
    // away so the stream starts at end of file.
    explicit MemStream(const std::string &text) : data_(new char[text.empty() ? 1 : text.size()]) {
        data_[0] = '\0';
        std::memcpy(data_.get(), text.data(), text.size());
        // The stream covers exactly text.size() bytes with no terminator after them, so a reader
        // that runs past the end touches memory outside the allocation, where ASan reports it.
        file_ = fmemopen(data_.get(), text.empty() ? 1 : text.size(), "r");
        if (text.empty() && file_ != nullptr) std::fgetc(file_);  // at end from the start
    }
    ~MemStream() {
        if (file_ != nullptr) std::fclose(file_);
    }
    MemStream(const MemStream &) = delete;
    MemStream &operator=(const MemStream &) = delete;
    FILE *get() const { return file_; }
    // What the stream still holds.
    std::string rest() const {
        // Reading the remainder consumes it, so each test calls this only after the code under
        // test is done with the stream.
        std::string out;
        int c;
        while ((c = std::fgetc(file_)) != EOF) out += static_cast<char>(c);
        return out;
    }

  private:
    std::unique_ptr<char[]> data_;
    FILE *file_ = nullptr;
};

// Runs a test in a scratch working directory, so gls.log lands there.
class InScratchDir {
  public:
    // The member dir is declared first, so it is built before old_ captures the current directory.
    // The body then moves into it.
    InScratchDir() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.path());
    }
    // The destructor body runs before the members are destroyed, so the process leaves the scratch
    // directory before TempDir removes it.
    ~InScratchDir() { std::filesystem::current_path(old_); }
    InScratchDir(const InScratchDir &) = delete;
    InScratchDir &operator=(const InScratchDir &) = delete;
    // An empty string here can mean either no log file or an empty one; has_log tells the two
    // apart.
    std::string log() const { return slurp(dir.path() / "gls.log"); }
    bool has_log() const { return std::filesystem::exists(dir.path() / "gls.log"); }
    TempDir dir;

  private:
    std::filesystem::path old_;
};

// ---------------------------------------------------------------- external functions

int *fixed_errno_slot(void *) {
    // The context argument is ignored, so error codes from every context, a null one included,
    // land in this one static.
    static int code = 0;
    return &code;
}

// Any name not listed returns null, so while this hook is installed every other variable reads as
// unset, whatever the process environment holds.
char *fake_getenv(const char *name) {
    static char on[] = "ON";
    static char empty[] = "";
    static char value[] = "from-hook";
    if (std::strcmp(name, "GLSLOG") == 0) return on;
    if (std::strcmp(name, "EMPTY") == 0) return empty;
    if (std::strcmp(name, "HOOKED") == 0) return value;
    return nullptr;
}

int zero_currtime(int tm[12]) {
    // Only the address of this function is stored and read back; the twelve ints are the record
    // size that _gl_ext_currtime fills.
    std::memset(tm, 0, 12 * sizeof(int));
    return 0;
}

TEST(ExtFunctions, SlotOutOfRangeIsErrorNine) {
    // TW_GL_EXT_SLOTS is the first index past the table. The public setter, the internal setter
    // and the getter all reject it, as they reject negative and large indices.
    for (int slot : {TW_GL_EXT_SLOTS, -1, 1000}) {
        int err = 0;
        EXPECT_EQ(gl_setextfunc(&err, slot, nullptr), -1) << slot;
        EXPECT_EQ(err, TW_GL_E_BADSLOT) << slot;
        EXPECT_EQ(_gl_set_ext_funcptr(slot, nullptr), -1) << slot;
        EXPECT_EQ(_gl_get_ext_funcptr(slot), nullptr) << slot;
    }
    // A null context still gets the -1 return; only the code has nowhere to go.
    EXPECT_EQ(gl_setextfunc(nullptr, TW_GL_EXT_SLOTS, nullptr), -1);  // no context: nothing stored
    int err = 0;
    // Every slot is stored under the one pointer type gl_extfunc_t, and the getter hands back
    // exactly the value that was stored.
    auto fn = reinterpret_cast<gl_extfunc_t>(zero_currtime);
    EXPECT_EQ(gl_setextfunc(&err, TW_GL_EXT_CURRTIME, fn), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(_gl_get_ext_funcptr(TW_GL_EXT_CURRTIME), fn);
}

TEST(ExtFunctions, WrappersCallTheSlotOnceSetAndTheDefaultOtherwise) {
    ScopedEnv env;
    // The default slot 0 reads the real process environment, which this sets.
    env.set("HOOKED", "from-process");
    EXPECT_STREQ(_gl_ext_getenv("HOOKED"), "from-process");
    ASSERT_EQ(_gl_set_ext_funcptr(TW_GL_EXT_GETENV, reinterpret_cast<gl_extfunc_t>(fake_getenv)),
              0);
    EXPECT_STREQ(_gl_ext_getenv("HOOKED"), "from-hook");
    // _gl_get_env_var goes through the same slot, so the hook's answer wins here too.
    EXPECT_STREQ(_gl_get_env_var("HOOKED"), "from-hook");
    EXPECT_EQ(_gl_get_env_var("EMPTY"), nullptr);  // empty counts as unset
    // Slots left null keep their defaults with the switch on.
    void *p = _gl_ext_malloc(8);
    // Slot 13 was never set, so this allocation comes from the default.
    EXPECT_NE(p, nullptr);
    _gl_ext_free(p);
    // Setting a slot back to null restores the default.
    ASSERT_EQ(_gl_set_ext_funcptr(TW_GL_EXT_GETENV, nullptr), 0);
    EXPECT_STREQ(_gl_ext_getenv("HOOKED"), "from-process");
}

TEST(ExtFunctions, ErrorSlotMapsEveryContextIncludingNone) {
    // The errno hook is installed with &mine as the context, but where codes go is decided only by
    // the hook.
    int mine = 0;
    ASSERT_EQ(
        gl_setextfunc(&mine, TW_GL_EXT_ERRNO, reinterpret_cast<gl_extfunc_t>(fixed_errno_slot)), 0);
    // No fopen hook is installed in this test, so the real fopen fails on this path and the error
    // is reported with a null context.
    EXPECT_EQ(gl_open_file(nullptr, "/nonexistent-dir/x"), nullptr);
    EXPECT_EQ(*fixed_errno_slot(nullptr), TW_GL_E_NOTFOUND);
    // Even a rejected set reports through the errno hook, because the hook installed above stays
    // in its slot.
    EXPECT_EQ(gl_setextfunc(&mine, 99, nullptr), -1);
    EXPECT_EQ(*fixed_errno_slot(nullptr), TW_GL_E_BADSLOT);
    EXPECT_EQ(mine, 0);  // the hook decided where the codes went
}

TEST(ExtFunctions, AllocationGoesThroughSlotsThirteenAndEight) {
    // Before any routing, a request for zero bytes already yields null.
    EXPECT_EQ(_gl_alloc_ptr(0), nullptr);
    route_allocation();
    void *p = _gl_alloc_ptr(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mallocs, 1);
    _gl_free_ptr(p);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(_gl_alloc_ptr(0), nullptr);  // size 0 never reaches the slot
    _gl_free_ptr(nullptr);                 // neither does freeing null
    gl_destroystring(nullptr);
    EXPECT_EQ(mallocs, 1);
    EXPECT_EQ(frees, 1);
    char *s = static_cast<char *>(_gl_alloc_ptr(4));
    gl_destroystring(s);
    EXPECT_EQ(frees, 2);

    // The engine's own allocations (here a name cache) take the same route.
    gl_mb_cache_t *cache = nullptr;
    // The two earlier counted allocations were the 16-byte and 4-byte blocks. The cache then adds
    // one record and one node per character, and names share nodes for a common prefix, so "june"
    // reuses the 'j' made for "january": 2 + 1 + 7 + 3 = 13.
    ASSERT_EQ(_gl_cache_mb_string(nullptr, &cache, "january", 1), 0);
    ASSERT_EQ(_gl_cache_mb_string(nullptr, &cache, "june", 6), 0);
    EXPECT_EQ(mallocs, 2 + 1 + 7 + 3);  // the record, seven nodes for january, u-n-e of june
    _gl_free_mb_cache(&cache);
    EXPECT_EQ(cache, nullptr);
    // Freeing the cache releases the record and every node: frees goes from 2 to 13 and matches
    // mallocs.
    EXPECT_EQ(frees, mallocs);
}

// Month, day and year in the same order that _gl_ext_currdate fills its array, as the clock checks
// below show.
int16_t fixed_date[3] = {2, 29, 2000};
int fixed_currdate(int16_t mdy[3]) {
    std::memcpy(mdy, fixed_date, sizeof fixed_date);
    return 0;
}

TEST(ExtFunctions, CurrentDateAndTimeComeFromTheLocalClockOrTheSlot) {
    // The time is taken before the engine reads the clock, so the date fields are compared only
    // when the day has not changed between the two reads.
    std::time_t before = std::time(nullptr);
    int16_t mdy[3] = {};
    int tm[12];
    // The 0x55 fill makes any field the engine skipped show up as nonzero, so the zeros expected
    // in fields 0, 10 and 11 must have been written by the engine.
    std::memset(tm, 0x55, sizeof tm);
    ASSERT_EQ(_gl_ext_currdate(mdy), 0);
    ASSERT_EQ(_gl_ext_currtime(tm), 0);
    std::tm now{};
    localtime_r(&before, &now);
    if (now.tm_mday == mdy[1]) {  // not across midnight
        EXPECT_EQ(mdy[0], now.tm_mon + 1);
        EXPECT_EQ(mdy[2], now.tm_year + 1900);
        // The record's fields sit one index past the struct tm fields of the same kind: 4 is the
        // day of the month, 5 the month from 0 to 11, 6 the year minus 1900, 7 the weekday and 8
        // the day of the year.
        EXPECT_EQ(tm[4], mdy[1]);
        EXPECT_EQ(tm[5], mdy[0] - 1);  // months 0..11 in the record
        EXPECT_EQ(tm[6], mdy[2] - 1900);
        EXPECT_EQ(tm[7], now.tm_wday);
        EXPECT_EQ(tm[8], now.tm_yday);
    }
    EXPECT_EQ(tm[0], 0);
    EXPECT_EQ(tm[10], 0);
    EXPECT_EQ(tm[11], 0);
    // Field 1 is checked like tm_sec, so 60 is allowed for a leap second. This holds whether or
    // not the day changed.
    EXPECT_GE(tm[1], 0);
    EXPECT_LE(tm[1], 60);

    ASSERT_EQ(
        _gl_set_ext_funcptr(TW_GL_EXT_CURRDATE, reinterpret_cast<gl_extfunc_t>(fixed_currdate)), 0);
    // Once slot 2 is hooked, the local clock is no longer read and the fixed leap day comes back
    // unchanged.
    ASSERT_EQ(_gl_ext_currdate(mdy), 0);
    EXPECT_EQ(mdy[0], 2);
    EXPECT_EQ(mdy[1], 29);
    EXPECT_EQ(mdy[2], 2000);
}

int getc_calls = 0;
int counting_fgetc(FILE *f) {
    ++getc_calls;
    return std::fgetc(f);
}
int ungetc_calls = 0;
int counting_ungetc(int c, FILE *f) {
    ++ungetc_calls;
    return std::ungetc(c, f);
}

TEST(ExtFunctions, ReadersGoThroughSlotsFiveAndFourteen) {
    // Both readers below go through these two slots, so the counts show the whitespace skip and
    // the digit reading together.
    ASSERT_EQ(_gl_set_ext_funcptr(TW_GL_EXT_FGETC, reinterpret_cast<gl_extfunc_t>(counting_fgetc)),
              0);
    ASSERT_EQ(
        _gl_set_ext_funcptr(TW_GL_EXT_UNGETC, reinterpret_cast<gl_extfunc_t>(counting_ungetc)), 0);
    MemStream in(" 42 x");
    EXPECT_EQ(_gl_get_int(in.get()), 42);
    // ' ', then '4' pushed back by the skip; '4', '2', ' ' pushed back.
    EXPECT_EQ(getc_calls, 5);
    EXPECT_EQ(ungetc_calls, 2);
    EXPECT_EQ(in.rest(), " x");
}

// ---------------------------------------------------------------- path search

class PathSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only files that this fixture writes can be opened through the hook. attempts is global,
        // so it is cleared for each test.
        allowed_prefix = dir.path().string();
        attempts.clear();
        ASSERT_EQ(
            _gl_set_ext_funcptr(TW_GL_EXT_FOPEN, reinterpret_cast<gl_extfunc_t>(recording_fopen)),
            0);
        // TARNWICKDIR points at the inst directory, under which the search builds
        // inst/gls/<kind><version>/<name>. Clearing GL_PATH and both log switches keeps the search
        // on that layout and keeps log output out of the way.
        inst = (dir.path() / "inst").string();
        env.set("TARNWICKDIR", inst);
        env.unset("GL_PATH");
        env.unset("GLSLOG");
        env.unset("GLSDEBUG");
    }
    // Opens through the search; the path's content is the path itself.
    std::string put(const std::string &relative) { return dir.write(relative, relative); }
    // Reading the content tells which candidate path opened, since put writes each file's relative
    // path as its text. The stream is closed here, so f must not be used again.
    static std::string content(FILE *f) {
        std::string out;
        int c;
        while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
        std::fclose(f);
        return out;
    }

    TempDir dir;
    ScopedEnv env;
    std::string inst;
};

TEST_F(PathSearch, VersionDirectoryComesBeforeThePlainOne) {
    put("inst/gls/cm3/registry");
    put("inst/gls/cm/registry");
    int err = 0;
    // The version string is appended straight to the kind, so "cm" and "3" make the directory cm3.
    FILE *f = gl_path_search(&err, "registry", "cm", "3");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(content(f), "inst/gls/cm3/registry");
    // The first candidate opened, so the search stopped after a single attempt.
    EXPECT_EQ(attempts, (std::vector<std::string>{inst + "/gls/cm3/registry"}));
    EXPECT_EQ(err, 0);
}

TEST_F(PathSearch, PlainDirectoryIsTheFallback) {
    put("inst/gls/lc/en_us/0333.lco");
    int err = 0;
    FILE *f = gl_path_search(&err, "en_us/0333.lco", "lc", "11");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(content(f), "inst/gls/lc/en_us/0333.lco");
    // "lc" and "11" make lc11, which is tried first, then the plain lc directory.
    EXPECT_EQ(attempts, (std::vector<std::string>{inst + "/gls/lc11/en_us/0333.lco",
                                                  inst + "/gls/lc/en_us/0333.lco"}));
}

TEST_F(PathSearch, NothingFoundIsErrorEight) {
    int err = 0;
    EXPECT_EQ(gl_path_search(&err, "0333.cvo", "cv", "9"), nullptr);
    EXPECT_EQ(err, TW_GL_E_NOTFOUND);
    // Only the versioned and plain directories go through slot 7; the search makes no other
    // attempt through the hook.
    EXPECT_EQ(attempts.size(), 2u);
}

// With TARNWICKDIR unset or empty, /usr/tarnwick takes its place in the same two-step layout.
TEST_F(PathSearch, DefaultInstallationWhenTarnwickdirIsUnsetOrEmpty) {
    const std::vector<std::string> expected = {"/usr/tarnwick/gls/cm3/registry",
                                               "/usr/tarnwick/gls/cm/registry"};
    for (bool empty : {false, true}) {
        if (empty) {
            env.set("TARNWICKDIR", "");
        } else {
            env.unset("TARNWICKDIR");
        }
        attempts.clear();
        int err = 0;
        EXPECT_EQ(gl_path_search(&err, "registry", "cm", "3"), nullptr);
        EXPECT_EQ(attempts, expected) << "empty " << empty;
        EXPECT_EQ(err, TW_GL_E_NOTFOUND);
    }
}

// GL_PATH entries are joined directly with the name, with no gls/<kind><version> part and no
// version step. Empty entries between colons are skipped, and the first entry that opens ends the
// search, so "p2:/a" never tries /a.
TEST_F(PathSearch, GlPathReplacesTheInstallationDirectory) {
    put("inst/gls/cm3/registry");
    put("p2/registry");
    const std::string p2 = (dir.path() / "p2").string();
    struct Case {
        std::string gl_path;
        std::vector<std::string> attempted;
        bool opens;
    } cases[] = {
        {"/a:/b", {"/a/registry", "/b/registry"}, false},
        {"::/a::" + p2 + ":", {"/a/registry", p2 + "/registry"}, true},
        {p2 + ":/a", {p2 + "/registry"}, true},
        {"", {inst + "/gls/cm3/registry"}, true},  // empty: as if unset
    };
    for (const Case &c : cases) {
        env.set("GL_PATH", c.gl_path);
        attempts.clear();
        int err = 0;
        FILE *f = gl_path_search(&err, "registry", "cm", "3");
        EXPECT_EQ(f != nullptr, c.opens) << c.gl_path;
        EXPECT_EQ(attempts, c.attempted) << c.gl_path;
        EXPECT_EQ(err, c.opens ? 0 : TW_GL_E_NOTFOUND) << c.gl_path;
        if (f != nullptr) std::fclose(f);
    }
}

TEST_F(PathSearch, AbsoluteAndMarkedNamesAreOpenedDirectly) {
    // put returns the file's full path, which serves as an absolute name here.
    const std::string abs = put("elsewhere/x.lco");
    env.set("GL_PATH", "/a");  // not consulted for either form
    int err = 0;
    FILE *f = gl_path_search(&err, abs.c_str(), "lc", "11");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // An absolute name is tried once as it stands, with no directory layout and no GL_PATH.
    EXPECT_EQ(attempts, std::vector<std::string>{abs});

    // A prefix joined with the directory mark: every mark becomes "/".
    put("marked/en_us/0333.lco");
    // The escape is kept in its own literal because hex digits after it, such as 'e' or '0', would
    // otherwise be read as part of the same escape.
    std::string marked = (dir.path() / "marked").string() + "\xff" + "en_us\xff" + "0333.lco";
    attempts.clear();
    f = gl_path_search(&err, marked.c_str(), "lc", "11");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(content(f), "marked/en_us/0333.lco");
    EXPECT_EQ(attempts, std::vector<std::string>{(dir.path() / "marked/en_us/0333.lco").string()});
    EXPECT_EQ(err, 0);

    // The same through gl_open_file, and a marked name that does not exist.
    f = gl_open_file(&err, marked.c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::string missing = (dir.path() / "marked").string() + "\xff" + "none.lco";
    // A marked name that does not exist fails with the not-found code, and the attempt is still
    // recorded with its marks turned into '/'.
    EXPECT_EQ(gl_open_file(&err, missing.c_str()), nullptr);
    EXPECT_EQ(err, TW_GL_E_NOTFOUND);
    EXPECT_EQ(attempts.back(), (dir.path() / "marked/none.lco").string());
}

TEST_F(PathSearch, OverlongTarnwickdirFailsEverySearch) {
    put("inst/gls/cm3/registry");
    const std::string abs = put("elsewhere/x.lco");
    // 256 characters are allowed (the directory does not exist, so the
    // search fails, but it is made).
    env.set("TARNWICKDIR", "/" + std::string(255, 'd'));
    int err = 0;
    EXPECT_EQ(gl_path_search(&err, "registry", "cm", "3"), nullptr);
    EXPECT_EQ(attempts.size(), 2u);

    // At 257 characters every search fails before any open is tried, even for an absolute name
    // that TARNWICKDIR plays no part in, and the reported code is the not-found one.
    env.set("TARNWICKDIR", "/" + std::string(256, 'd'));
    for (const char *name : {"registry", abs.c_str()}) {
        attempts.clear();
        err = 0;
        EXPECT_EQ(gl_path_search(&err, name, "cm", "3"), nullptr) << name;
        EXPECT_EQ(err, TW_GL_E_NOTFOUND) << name;
        EXPECT_TRUE(attempts.empty()) << name;
    }
}

TEST_F(PathSearch, LongPathsAreAllocatedAndTheirFailureIsErrorThree) {
    route_allocation();
    // entry + "/" + "registry" is 1023 bytes: fits the fixed buffer with its
    // terminator; one more byte needs an allocation.
    const std::string file = "registry";
    // fits is "/" plus 1013 'p's, 1014 characters. Adding "/registry" makes 1023, which fits the
    // 1024-byte buffer with its terminator. over has 1015 characters, so its path is 1024 and
    // needs one allocation, freed after the attempt.
    const std::string fits = "/" + std::string(1023 - 1 - 1 - file.size(), 'p');
    const std::string over = fits + "q";
    int err = 0;
    env.set("GL_PATH", fits);
    EXPECT_EQ(gl_path_search(&err, file.c_str(), "cm", "3"), nullptr);
    // With GL_PATH set there is one attempt per entry, so the last attempt is this entry's path.
    EXPECT_EQ(attempts.back().size(), 1023u);
    EXPECT_EQ(mallocs, 0);

    env.set("GL_PATH", over);
    EXPECT_EQ(gl_path_search(&err, file.c_str(), "cm", "3"), nullptr);
    EXPECT_EQ(attempts.back(), over + "/" + file);
    EXPECT_EQ(mallocs, 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(err, TW_GL_E_NOTFOUND);

    // A request for the 1024-character path with its terminator is at least 1024 bytes, so it now
    // fails, while fits still uses the fixed buffer and allocates nothing.
    fail_from = 1024;
    attempts.clear();
    env.set("GL_PATH", fits + ":" + over + ":" + fits);
    // err still holds the not-found code from the previous search, so the out-of-memory check
    // shows that the failure overwrote it.
    EXPECT_EQ(gl_path_search(&err, file.c_str(), "cm", "3"), nullptr);
    EXPECT_EQ(err, TW_GL_E_NOMEM);
    // Only the first fits entry was tried. Allocation failed on over, so the third entry was never
    // reached.
    EXPECT_EQ(attempts.size(), 1u);  // the search ends at the failure
}

TEST_F(PathSearch, NoExtVariantOpensWithoutSlotSeven) {
    put("inst/gls/cm/registry");
    int err = 0;
    // cm3 does not exist and the plain cm file still opens, through the real fopen rather than the
    // hook.
    FILE *f = gl_path_search_no_ext(&err, "registry", "cm", "3");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(content(f), "inst/gls/cm/registry");
    EXPECT_TRUE(attempts.empty());
}

// ---------------------------------------------------------------- log

TEST(Log, GlslogStartingWithOnInAnyCaseEnablesTheFile) {
    // The log is created in the scratch working directory, so every case can check for it there.
    InScratchDir cwd;
    ScopedEnv env;
    env.unset("GLSDEBUG");
    struct Case {
        const char *value;  // null: unset
        bool logs;
    } cases[] = {{"On", true},  {"ON", true},  {"on", true},   {"oN", true},
                 {"one", true}, {"of", false}, {"off", false}, {"o", false},
                 {"", false},   {"1", false},  {" on", false}, {nullptr, false}};
    for (const Case &c : cases) {
        if (c.value != nullptr) {
            env.set("GLSLOG", c.value);
        } else {
            env.unset("GLSLOG");
        }
        // Ending the utilities drops the switch values read earlier, so each case reads GLSLOG
        // again. Removing the file makes has_log reflect only this case.
        _gl_exit_utilities();
        std::filesystem::remove(cwd.dir.path() / "gls.log");
        gl_message("hello %d", 7);
        EXPECT_EQ(cwd.has_log(), c.logs) << show(c.value);
    }
}

TEST(Log, FileHasHeaderThenOneLinePerMessage) {
    InScratchDir cwd;
    ScopedEnv env;
    env.set("GLSLOG", "on");
    env.unset("GLSDEBUG");
    gl_message("first %s", "message");
    gl_message("second");
    std::string log = cwd.log();
    // The header is a rule line, the start text with ctime's date, then another rule. Each message
    // follows on its own line with a newline added.
    const std::string head = "----\nGLS log started ";
    ASSERT_EQ(log.compare(0, head.size(), head), 0) << log;
    // ctime's text: "Www Mmm dd hh:mm:ss yyyy\n".
    std::size_t eol = log.find('\n', head.size());
    ASSERT_NE(eol, std::string::npos);
    // ctime's text without its newline is 24 characters.
    EXPECT_EQ(eol - head.size(), 24u) << log;
    EXPECT_EQ(log.substr(eol + 1), "----\nfirst message\nsecond\n");

    // Ending the utilities makes the next message start a new header.
    _gl_exit_utilities();
    gl_message("third");
    log = cwd.log();
    // "----\nthird\n" is 11 characters, so the file now ends with a new header's closing rule
    // followed by the message.
    EXPECT_EQ(log.rfind("----\nthird\n"), log.size() - 11);
    // The search starts past the first header line. Finding a second header there shows the file
    // was appended to rather than started over.
    EXPECT_NE(log.find("GLS log started", eol), std::string::npos);
}

TEST(Log, SwitchesAreReadOnceThroughSlotZero) {
    InScratchDir cwd;
    ScopedEnv env;
    env.unset("GLSLOG");
    env.unset("GLSDEBUG");
    // The switches are read at the first message, while GLSLOG is unset. Setting it afterwards
    // changes nothing until the utilities are ended.
    gl_message("not logged");
    env.set("GLSLOG", "on");
    gl_message("still not logged");
    EXPECT_FALSE(cwd.has_log());

    // The hook answers GLSLOG=ON; the process environment is not asked.
    env.unset("GLSLOG");
    ASSERT_EQ(_gl_set_ext_funcptr(TW_GL_EXT_GETENV, reinterpret_cast<gl_extfunc_t>(fake_getenv)),
              0);
    _gl_exit_utilities();
    // gl_init_debug reads the switches at once through slot 0 and creates the file before any
    // message is written.
    gl_init_debug();
    EXPECT_TRUE(cwd.has_log());
    gl_message("logged");
    EXPECT_NE(cwd.log().find("----\nlogged\n"), std::string::npos);
}

TEST(Log, GlsdebugWritesToStandardOutputAndTheFile) {
    InScratchDir cwd;
    ScopedEnv env;
    env.unset("GLSLOG");
    env.set("GLSDEBUG", "ON");
    // A value of 301 characters is over the 256 limit, which makes the search log this message.
    env.set("TARNWICKDIR", "/" + std::string(300, 'x'));
    testing::internal::CaptureStdout();
    int err = 0;
    EXPECT_EQ(gl_path_search(&err, "registry", "cm", "3"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string line =
        "Environment variable TARNWICKDIR cannot be greater than 256 characters";
    // GLSDEBUG alone sends each message to standard output with a "GLS: " prefix and also writes
    // it to the file, even though GLSLOG is unset.
    EXPECT_EQ(out, "GLS: " + line + "\n");
    std::string log = cwd.log();
    EXPECT_EQ(log.substr(log.size() - line.size() - 1), line + "\n");
}

TEST(Log, SearchAttemptsAreLogged) {
    InScratchDir cwd;
    ScopedEnv env;
    env.set("GLSLOG", "on");
    env.unset("GLSDEBUG");
    env.unset("GL_PATH");
    const std::string inst = (cwd.dir.path() / "inst").string();
    env.set("TARNWICKDIR", inst);
    // Only the plain directory holds the file, so the first search logs one failure and then one
    // success.
    cwd.dir.write("inst/gls/cm/registry", "x");
    int err = 0;
    FILE *f = gl_path_search(&err, "registry", "cm", "3");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(gl_path_search(&err, "none", "cm", "3"), nullptr);
    std::string log = cwd.log();
    // The failed search logs both directory attempts and then a final attempt with the bare name.
    // All lines sit at the end of the log, after the header.
    std::string expected = "Could not open: " + inst + "/gls/cm3/registry\n" + "Opened: " + inst +
                           "/gls/cm/registry\n" + "Could not open: " + inst + "/gls/cm3/none\n" +
                           "Could not open: " + inst + "/gls/cm/none\n" + "Could not open: none\n";
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

// ---------------------------------------------------------------- readers

TEST(Readers, SkipWhitespace) {
    // All six C white-space characters are skipped; the first other character is returned and also
    // left in the stream.
    MemStream in(" \t\n\v\f\rX ");
    EXPECT_EQ(_gl_skip_whitespace(in.get()), 'X');
    EXPECT_EQ(in.rest(), "X ");
    MemStream blank(" \n ");
    // Input holding only white space is consumed entirely and gives EOF.
    EXPECT_EQ(_gl_skip_whitespace(blank.get()), EOF);
}

TEST(Readers, Integers) {
    // Leading white space is skipped and the digit run is read whole. Only the first 39 digits
    // count, and the value saturates at INT_MAX. The first character that is not a digit is pushed
    // back.
    const std::string zeros39(39, '0');
    struct Case {
        std::string text;
        int value;
        std::string rest;
    } cases[] = {
        {"  123 x", 123, " x"},
        {"\n7\n", 7, "\n"},
        {"0042", 42, ""},
        {"2147483647", INT_MAX, ""},
        {"2147483648", INT_MAX, ""},  // saturates
        {std::string(60, '9') + ",", INT_MAX, ","},
        {zeros39 + "7" + "8 z", 0, " z"},  // digits past 39 are read and dropped
        {"12" + zeros39 + "5.", INT_MAX, "."},
        {"-5", 0, "-5"},  // no sign in the files
        {"  x", 0, "x"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        MemStream in(c.text);
        EXPECT_EQ(_gl_get_int(in.get()), c.value) << show(c.text.c_str());
        EXPECT_EQ(in.rest(), c.rest) << show(c.text.c_str());
    }
}

TEST(Readers, Doubles) {
    // The reader takes characters that can appear in a number, at most 79, and hands them to
    // strtod. Whatever strtod leaves unused is not returned to the stream.
    struct Case {
        std::string text;
        double value;
        std::string rest;
    } cases[] = {
        {"  4.0\n", 4.0, "\n"},
        {"1.5e3,", 1500.0, ","},
        {"+2.5E-1 ", 0.25, " "},
        {"-.5x", -0.5, "x"},
        {"1.2.3", 1.2, ""},  // all of it is read; strtod takes the prefix
        {"e+-", 0.0, ""},
        {"abc", 0.0, "abc"},
        {std::string(79, '1') + "23", std::strtod(std::string(79, '1').c_str(), nullptr),
         "23"},  // 79 characters at most
    };
    for (const Case &c : cases) {
        MemStream in(c.text);
        EXPECT_DOUBLE_EQ(_gl_get_dbl(in.get()), c.value) << show(c.text.c_str());
        EXPECT_EQ(in.rest(), c.rest) << show(c.text.c_str());
    }
}

TEST(Readers, HexFields) {
    // The value is written only on success, so this marker shows which calls left it alone.
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    struct Case {
        const char *text;
        int n;
        int result;
        uint32_t value;
        const char *rest;
    } cases[] = {
        {"1aF", 3, 0, 0x1AF, ""},
        {"00ff  ", 4, 0, 0xFF, "  "},
        {"0123456789", 10, 0, 0x01234567, "89"},  // at most 8 digits
        {"ffffffff", 8, 0, 0xFFFFFFFF, ""},
        {"abc", 0, 0, 0, "abc"},
        {"abc", -3, 0, 0, "abc"},
        {"1g23", 4, -1, kUntouched, "23"},  // stops after the bad character
        {" 12", 2, -1, kUntouched, "12"},   // no white space skipped
        {"12", 4, -1, kUntouched, ""},      // input ends early
    };
    for (const Case &c : cases) {
        MemStream in(c.text);
        uint32_t value = kUntouched;
        EXPECT_EQ(_gl_get_hex(in.get(), c.n, &value), c.result) << c.text << " " << c.n;
        EXPECT_EQ(value, c.value) << c.text << " " << c.n;
        EXPECT_EQ(in.rest(), c.rest) << c.text << " " << c.n;
    }
}

TEST(Readers, HexDigitsAndBytes) {
    // Each call consumes one character and returns its value from 0 to 15. A character that is not
    // a hex digit is consumed and gives -1, and so does end of input.
    MemStream digits("0aFgZ");
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), 0);
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), 10);
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), 15);
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), -1);
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), -1);
    EXPECT_EQ(_gl_get_hex_digit(digits.get()), -1);  // end of input

    // A byte is two hex digits. A bad first digit ends the call, so the 'x' is consumed and the
    // next call starts at "0f".
    MemStream bytes("ff7Ax0fe");
    EXPECT_EQ(_gl_get_hex_byte(bytes.get()), 255);
    EXPECT_EQ(_gl_get_hex_byte(bytes.get()), 0x7A);
    EXPECT_EQ(_gl_get_hex_byte(bytes.get()), -1);  // "x": stops after it
    EXPECT_EQ(_gl_get_hex_byte(bytes.get()), 0x0F);
    EXPECT_EQ(_gl_get_hex_byte(bytes.get()), -1);  // "e" then the end
}

TEST(Readers, WordsFitTheirBuffer) {
    // The reader skips white space, copies at most size-1 non-space characters, terminates the
    // buffer and returns the count. White space after the word is left in the stream.
    struct Case {
        std::string text;
        int size;
        int result;
        std::string word;
        std::string rest;
    } cases[] = {
        {"  upper 1", 10, 5, "upper", " 1"}, {"abcdef", 7, 6, "abcdef", ""},
        {"abcdef", 6, 5, "abcde", "f"},  // size-1 characters at most
        {"abcdef", 1, 0, "", "abcdef"},      {"\n\n", 4, 0, "", ""},
    };
    for (const Case &c : cases) {
        MemStream in(c.text);
        // Exactly size bytes, so a write past them is caught.
        std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(c.size)]);
        EXPECT_EQ(_gl_get_str(in.get(), buf.get(), c.size), c.result) << c.text << c.size;
        // The buffer is terminated in every case, including when no word was read.
        EXPECT_EQ(std::string(buf.get()), c.word) << c.text << c.size;
        EXPECT_EQ(in.rest(), c.rest) << c.text << c.size;
    }
    MemStream in("abc");
    char sentinel = 'S';
    // A size of zero or a null buffer returns -1 before anything is read or written.
    EXPECT_EQ(_gl_get_str(in.get(), &sentinel, 0), -1);
    EXPECT_EQ(sentinel, 'S');
    EXPECT_EQ(_gl_get_str(in.get(), nullptr, 5), -1);
    EXPECT_EQ(in.rest(), "abc");
}

// ---------------------------------------------------------------- arithmetic

TEST(Arithmetic, DigitCounts) {
    // The sign is ignored and 0 counts as one digit. INT_MIN is counted without overflow, giving
    // 10 digits in base 10 and 32 in base 2. Any base below 2 gives -1.
    struct Case {
        int value;
        int base;
        int digits;
    } cases[] = {
        {0, 10, 1},     {9, 10, 1},        {10, 10, 2},       {-10, 10, 2},
        {99999, 10, 5}, {INT_MAX, 10, 10}, {INT_MIN, 10, 10}, {INT_MIN, 2, 32},
        {255, 16, 2},   {256, 16, 3},      {1, 2, 1},         {7, 2, 3},
        {8, 2, 4},      {5, 1, -1},        {5, 0, -1},        {5, -10, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_gl_digits(c.value, c.base), c.digits) << c.value << " base " << c.base;
    }
    EXPECT_EQ(_gl_udigits(UINT32_MAX, 10), 10);
    EXPECT_EQ(_gl_udigits(UINT32_MAX, 16), 8);
    EXPECT_EQ(_gl_udigits(UINT32_MAX, 2), 32);
    // 254 × 254 = 64516 needs three base-254 digits; one less, 64515, needs two.
    EXPECT_EQ(_gl_udigits(0, 254), 1);
    EXPECT_EQ(_gl_udigits(254u * 254u, 254), 3);
    EXPECT_EQ(_gl_udigits(254u * 254u - 1, 254), 2);
    EXPECT_EQ(_gl_udigits(7, 1), -1);
}

TEST(Arithmetic, Powers) {
    // Results wrap like 32-bit arithmetic: 2^31 gives INT_MIN and 2^32 gives 0. With a negative
    // exponent, only 1 and -1 give a nonzero result, with the sign following the exponent's
    // parity; every other base gives 0, 0^-1 included. 0^0 is 1.
    struct Case {
        int base;
        int exponent;
        int power;
    } cases[] = {
        {2, 10, 1024}, {10, 0, 1},          {0, 0, 1},        {0, 5, 0},  {-3, 3, -27},
        {-2, 4, 16},   {10, 9, 1000000000}, {2, 31, INT_MIN}, {2, 32, 0}, {2, -1, 0},
        {1, -5, 1},    {-1, -3, -1},        {-1, -4, 1},      {0, -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_gl_ipow(c.base, c.exponent), c.power) << c.base << "^" << c.exponent;
    }
    // The floating form takes negative exponents as reciprocals: 2^-2 = 0.25.
    EXPECT_DOUBLE_EQ(_gl_fpow(2.0, -2), 0.25);
    EXPECT_DOUBLE_EQ(_gl_fpow(10.0, 3), 1000.0);
    EXPECT_DOUBLE_EQ(_gl_fpow(0.5, 0), 1.0);
    EXPECT_DOUBLE_EQ(_gl_fpow(-2.0, 3), -8.0);
}

// ---------------------------------------------------------------- name caches

std::vector<gl_wchar_t> wide(const std::string &s) {
    // Each byte is widened through unsigned char, so bytes of 0x80 and above stay positive, and a
    // 0 terminator is appended.
    std::vector<gl_wchar_t> out;
    for (char c : s) out.push_back(static_cast<unsigned char>(c));
    out.push_back(0);
    return out;
}

struct Named {
    const char *name;
    int value;
};

struct MatchCase {
    // A name to add and the value that a match on it returns.
    const char *text;
    int length;  // -1: no match
    int value;
};

// The same names and texts through both forms of the cache.
void check_both_forms(const std::vector<Named> &names, const std::vector<MatchCase> &cases) {
    // The return value is the number of characters matched, or -1. The value is written only on a
    // match, which the -77 marker checks. Freeing through the pointer's address also sets it to
    // null.
    gl_mb_cache_t *mb = nullptr;
    gl_wc_cache_t *wc = nullptr;
    for (const Named &n : names) {
        ASSERT_EQ(_gl_cache_mb_string(nullptr, &mb, n.name, n.value), 0) << n.name;
        ASSERT_EQ(_gl_cache_wc_string(nullptr, &wc, wide(n.name).data(), n.value), 0) << n.name;
    }
    for (const MatchCase &c : cases) {
        int value = -77;
        EXPECT_EQ(_gl_validate_mb_string(nullptr, mb, c.text, &value), c.length) << c.text;
        EXPECT_EQ(value, c.length < 0 ? -77 : c.value) << c.text;
        value = -77;
        EXPECT_EQ(_gl_validate_wc_string(nullptr, wc, wide(c.text).data(), &value), c.length)
            << "wide " << c.text;
        EXPECT_EQ(value, c.length < 0 ? -77 : c.value) << "wide " << c.text;
    }
    _gl_free_mb_cache(&mb);
    _gl_free_wc_cache(&wc);
    EXPECT_EQ(mb, nullptr);
    EXPECT_EQ(wc, nullptr);
}

TEST(NameCache, ShortestCachedPrefixWinsCaseInsensitively) {
    // Among cached names that begin the text, the shortest wins whatever the order they were
    // added: "march 5" matches "mar" with length 3, and "June" matches "jun" with value 60, not
    // "june".
    check_both_forms({{"March", 30}, {"mar", 3}, {"MAY", 5}, {"june", 6}, {"jun", 60}},
                     {
                         {"march 5", 3, 3},  // "mar" ends first, though "march" came first
                         {"MARCH", 3, 3},
                         {"Mar", 3, 3},
                         {"mayday", 3, 5},
                         {"June", 3, 60},
                         {"ma", -1, 0},  // a prefix of names, not a name
                         {"mat", -1, 0},
                         {"", -1, 0},
                         {"xmar", -1, 0},
                     });
}

TEST(NameCache, EmptyNameMatchesWhenNothingElseDoes) {
    // The empty name matches with length 0 whenever no other name begins the text, as "a" shows:
    // it starts "am" but is not all of it.
    check_both_forms({{"am", 1}, {"", 99}, {"pm", 2}},
                     {{"AM", 2, 1}, {"pmx", 2, 2}, {"a", 0, 99}, {"xyz", 0, 99}, {"", 0, 99}});
}

TEST(NameCache, AddingANameAgainReplacesItsValue) {
    // Names that differ only in case are one entry, so "MON" replaces the value of "Mon". Adding
    // the empty name a second time also replaces its value, from 1 to 8.
    check_both_forms({{"Mon", 1}, {"MON", 7}, {"", 1}, {"", 8}}, {{"monday", 3, 7}, {"x", 0, 8}});
}

TEST(NameCache, OnlyAsciiLettersFoldInWideNames) {
    // Until locales supply their case mapping, wide characters outside A-Z
    // are taken as they are; bytes follow the library's case table.
    gl_wc_cache_t *wc = nullptr;
    const gl_wchar_t lower_a_umlaut[] = {0xE4, 'b', 0};
    const gl_wchar_t upper_a_umlaut[] = {0xC4, 'B', 0};
    const gl_wchar_t lower[] = {0xE4, 'b', 0};
    ASSERT_EQ(_gl_cache_wc_string(nullptr, &wc, upper_a_umlaut, 1), 0);
    int value = 0;
    // Only the upper form is cached and 0xE4 is not folded, so the lower form does not match,
    // while 'b' and 'B' do fold.
    EXPECT_EQ(_gl_validate_wc_string(nullptr, wc, lower_a_umlaut, &value), -1);
    EXPECT_EQ(_gl_validate_wc_string(nullptr, wc, upper_a_umlaut, &value), 2);
    EXPECT_EQ(value, 1);
    // The lower form becomes an entry of its own, with its own value.
    ASSERT_EQ(_gl_cache_wc_string(nullptr, &wc, lower, 2), 0);
    EXPECT_EQ(_gl_validate_wc_string(nullptr, wc, lower_a_umlaut, &value), 2);
    EXPECT_EQ(value, 2);
    _gl_free_wc_cache(&wc);

    gl_mb_cache_t *mb = nullptr;
    ASSERT_EQ(_gl_cache_mb_string(nullptr, &mb,
                                  "\xc4"
                                  "B",
                                  1),
              0);
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb,
                                     "\xc4"
                                     "b",
                                     &value),
              2);
    // The first bytes differ and do not fold to each other here, so this text does not match.
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb,
                                     "\xe4"
                                     "b",
                                     &value),
              -1);
    _gl_free_mb_cache(&mb);
}

TEST(NameCache, NullArgumentsAndOutOfMemory) {
    gl_mb_cache_t *mb = nullptr;
    int value = 5;
    // A null cache, a null cache pointer or a null text each give -1.
    EXPECT_EQ(_gl_validate_mb_string(nullptr, nullptr, "abc", &value), -1);
    EXPECT_EQ(_gl_cache_mb_string(nullptr, nullptr, "abc", 1), -1);
    EXPECT_EQ(_gl_cache_mb_string(nullptr, &mb, nullptr, 1), -1);
    ASSERT_EQ(_gl_cache_mb_string(nullptr, &mb, "abc", 1), 0);
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb, nullptr, &value), -1);
    // A null value pointer is allowed: the length is still returned and nothing is stored.
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb, "ABC", nullptr), 3);  // value not wanted
    EXPECT_EQ(value, 5);
    // Freeing through a null pointer returns without effect.
    _gl_free_mb_cache(nullptr);

    // A failed add keeps the names added before and matches nothing new.
    route_allocation();
    // Every nonzero allocation now fails. "abd" shares "ab" with "abc", so the failed add left the
    // existing nodes as they were, and "abc" still matches with its value of 1.
    fail_from = 1;
    EXPECT_EQ(_gl_cache_mb_string(nullptr, &mb, "abd", 2), -1);
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb, "abd", &value), -1);
    EXPECT_EQ(_gl_validate_mb_string(nullptr, mb, "abc", &value), 3);
    EXPECT_EQ(value, 1);
    fail_from = SIZE_MAX;
    _gl_free_mb_cache(&mb);
    EXPECT_EQ(mb, nullptr);
}

}  // namespace
