// The code-set registry (reading, scanning, caching, the built-in table) and
// the locale specifier converters.
#include "gls/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gls/specifier.h"
#include "support/fixture.h"
#include "tarnwick/gls_names.h"
#include "tarnwick/gls_util.h"

namespace {

constexpr int kUntouched = -12345;  // an error context's value before a call
constexpr std::uint16_t kNone = GL_NO_CODESET;

// The installation's registry text, from the same writer as the build's.
std::string generated_registry() {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(tarnwick::gls::write_registry(out), 0);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// Names beyond the generated registry that the specifier tests need: a name of
// the longest allowed length, and one that only text after a short specifier
// can reach.
const std::string kExtraNames = "twenty-one-characters 819\n@tail 4242\n";

// A scratch installation with no registry unless a test writes one, and no
// engine variables from the developer's environment.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"GL_PATH", "GLSLOG", "GLSDEBUG"}) install_.env.unset(name);
        gl_free_registry_cache();
    }
    void TearDown() override { gl_free_registry_cache(); }

    // Writes the registry where the path search looks first; returns its path.
    std::string install_registry(const std::string &text, const char *dir = "cm3") {
        return write(std::string("inst/gls/") + dir + "/registry", text);
    }
    std::string write(const std::string &relative, const std::string &text) {
        return install_.dir.write(relative, text);
    }
    void remove(const std::string &path) { std::filesystem::remove(path); }

    tarnwick::test::IsolatedInstall install_;
};

// Looks a name up; the error context's value afterwards in *error.
std::uint16_t lookup(const char *name, const char *registry, int *error) {
    *error = kUntouched;
    return gl_cs_name2cs_num(error, name, registry);
}

// ------------------------------------------------------------- lookups

struct LookupCase {
    const char *name;
    std::uint16_t number;
    int error;  // kUntouched: success stores nothing
};

const LookupCase kLookupCases[] = {
    {"latin-1", 819, kUntouched},
    {"LATIN-1", 819, kUntouched},
    {"8859-1", 819, kUntouched},
    {"819", 819, kUntouched},
    {"posix", 819, kUntouched},
    {"c", 819, kUntouched},
    {"C", 819, kUntouched},
    {"utf8", 57372, kUntouched},
    {"Thai620", 57373, kUntouched},
    {"csid933", 933, kUntouched},
    {"qa-unix-big5", 57387, kUntouched},
    {"ebcdic-us", 37, kUntouched},
    // Unknown all-digit names stand for their value below 65536.
    {"1252", 1252, kUntouched},
    {"00819", 819, kUntouched},
    {"0", 0, kUntouched},
    {"65535", 65535, kUntouched},
    {"65536", kNone, 7},
    {"70000", kNone, 7},
    {"-1", kNone, 7},
    {"12a", kNone, 7},
    {"nosuch", kNone, 7},
    {"", kNone, 7},
    {"latin-1 ", kNone, 7},
};

enum class Mode { kSearch, kExplicitPath, kCachedList, kBuiltIn };

class LookupTest : public RegistryTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(LookupTest, NamesAndNumbers) {
    const std::string path = install_registry(generated_registry());
    const char *registry = nullptr;
    switch (GetParam()) {
        case Mode::kSearch:
            break;
        case Mode::kExplicitPath:
            // Somewhere the search would not look.
            std::filesystem::rename(path, install_.dir.path() / "elsewhere");
            break;
        case Mode::kCachedList: {
            int error = kUntouched;
            gl_cache_registry(&error, nullptr);
            ASSERT_EQ(error, kUntouched);
            remove(path);  // the cache answers now
            break;
        }
        case Mode::kBuiltIn: {
            remove(path);
            int error = kUntouched;
            gl_cache_registry(&error, nullptr);
            ASSERT_EQ(error, 15);
            break;
        }
    }
    const std::string elsewhere = (install_.dir.path() / "elsewhere").string();
    if (GetParam() == Mode::kExplicitPath) registry = elsewhere.c_str();
    for (const LookupCase &c : kLookupCases) {
        int error;
        EXPECT_EQ(lookup(c.name, registry, &error), c.number) << '"' << c.name << '"';
        EXPECT_EQ(error, c.error) << '"' << c.name << '"';
    }
}

std::string mode_name(const ::testing::TestParamInfo<Mode> &param) {
    static const char *const kNames[] = {"Search", "ExplicitPath", "CachedList", "BuiltIn"};
    return kNames[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Registry, LookupTest,
                         ::testing::Values(Mode::kSearch, Mode::kExplicitPath, Mode::kCachedList,
                                           Mode::kBuiltIn),
                         mode_name);

TEST_F(RegistryTest, NamesAreCutToTwentyOneCharacters) {
    const std::string path = install_registry("abcdefghijklmnopqrstu 4242\n");
    int error;
    EXPECT_EQ(lookup("ABCDEFGHIJKLMNOPQRSTUVWXYZ", nullptr, &error), 4242);
    EXPECT_EQ(lookup("abcdefghijklmnopqrst", nullptr, &error), kNone);
    EXPECT_EQ(error, 7);
    // An all-digit name is cut before its value is taken.
    EXPECT_EQ(lookup("0000000000000000000081", nullptr, &error), 8);
    gl_cache_registry(&error, path.c_str());
    EXPECT_EQ(lookup("abcdefghijklmnopqrstuvwxyz", nullptr, &error), 4242);
}

TEST_F(RegistryTest, WithoutRegistryEveryLookupFailsUntilTheBuiltInTableIsInstalled) {
    int error;
    // Even an all-digit name: the file must be readable first.
    EXPECT_EQ(lookup("819", nullptr, &error), kNone);
    EXPECT_EQ(error, 15);
    EXPECT_EQ(lookup("819", "/nonexistent/registry", &error), kNone);
    EXPECT_EQ(error, 15);
    // A non-null path is opened as given, even an empty one.
    install_registry(generated_registry());
    EXPECT_EQ(lookup("utf8", "", &error), kNone);
    EXPECT_EQ(error, 15);
    // Caching treats an empty path as none and searches.
    error = kUntouched;
    gl_cache_registry(&error, "");
    EXPECT_EQ(error, kUntouched);
    EXPECT_EQ(lookup("utf8", nullptr, &error), 57372);

    gl_free_registry_cache();
    error = kUntouched;
    gl_cache_registry(&error, "/nonexistent/registry");
    EXPECT_EQ(error, 15);
    EXPECT_EQ(lookup("latin-1", nullptr, &error), 819);
    EXPECT_EQ(lookup("12345", nullptr, &error), 12345);
    EXPECT_EQ(lookup("nosuch", nullptr, &error), kNone);
    EXPECT_EQ(error, 7);
    // Freeing forgets the built-in table too.
    gl_free_registry_cache();
    remove((install_.dir.path() / "inst/gls/cm3/registry").string());
    EXPECT_EQ(lookup("latin-1", nullptr, &error), kNone);
    EXPECT_EQ(error, 15);
}

TEST_F(RegistryTest, SearchPrefersTheVersionedDirectoryAndFollowsGlPath) {
    install_registry("mine 1\n", "cm");
    int error;
    EXPECT_EQ(lookup("mine", nullptr, &error), 1);
    install_registry("mine 3\n", "cm3");
    EXPECT_EQ(lookup("mine", nullptr, &error), 3);
    write("elsewhere/registry", "mine 7\n");
    install_.env.set("GL_PATH", (install_.dir.path() / "elsewhere").string());
    EXPECT_EQ(lookup("mine", nullptr, &error), 7);
}

// ------------------------------------------------------ malformed files

struct FileCase {
    const char *label;
    std::string text;
    const char *name;
    std::uint16_t number;  // of an uncached lookup
    int error;             // of an uncached lookup (kUntouched: none)
    int cache_error;       // of caching the text (kUntouched: none)
};

std::vector<FileCase> file_cases() {
    const std::string generated = generated_registry();
    const std::string cut = generated.substr(0, generated.find("cp1252") + 6);
    return {
        {"plain", "utf8 57372\n", "utf8", 57372, kUntouched, kUntouched},
        {"tabs and trailing text", "utf8\t57372\tany text\n", "utf8", 57372, kUntouched,
         kUntouched},
        {"comments and blank lines", "# c\n\n \t \n  # indented\nutf8 57372\n", "utf8", 57372,
         kUntouched, kUntouched},
        {"comment ends the file", "utf8 57372\n# end", "utf8", 57372, kUntouched, kUntouched},
        {"upper-case name", "UTF8 57372\n", "utf8", 57372, kUntouched, kUntouched},
        {"CRLF lines", "a 1\r\nutf8 57372\r\n", "utf8", 57372, kUntouched, kUntouched},
        {"number kept to 16 bits", "big 70000\n", "big", 4464, kUntouched, kUntouched},
        {"first entry wins", "dup 1\nDUP 2\n", "dup", 1, kUntouched, kUntouched},
        {"empty file, digits", "", "819", 819, kUntouched, kUntouched},
        {"empty file, name", "", "utf8", kNone, 7, kUntouched},
        {"last line has text but no newline", "a 1\nutf8 57372 x", "utf8", 57372, kUntouched,
         kUntouched},
        {"skipping a line into the end", "a 1\nutf8 57372 x", "zz", kNone, 11, kUntouched},
        {"number ends the file", "a 1\nutf8 57372", "utf8", kNone, 11, 11},
        {"name ends the file", "a 1\nutf8", "utf8", kNone, 11, 11},
        {"no number", "utf8\n", "utf8", kNone, 11, 11},
        {"number on the next line", "utf8\n57372\n", "utf8", kNone, 11, 11},
        {"letters for a number", "utf8 x57372\n", "utf8", kNone, 11, 11},
        {"signed number", "utf8 +57372\n", "utf8", kNone, 11, 11},
        // Only the matching entry's number is read by a lookup.
        {"bad number elsewhere", "bad x\nutf8 57372\n", "utf8", 57372, kUntouched, 11},
        {"22-character name", "abcdefghijklmnopqrstuv 5\n", "abcdefghijklmnopqrstu", kNone, 11, 11},
        {"control bytes", "\x01\x02\x03\n", "utf8", kNone, 11, 11},
        {"byte above ASCII ends a name", "caf\xe9 5\n", "caf", kNone, 11, 11},
        {"NUL byte", std::string("utf8\0 5\n", 7), "utf8", kNone, 11, 11},
        {"truncated after a name", cut, "cp1252", kNone, 11, 11},
        {"truncated, earlier name", cut, "latin-1", 819, kUntouched, 11},
    };
}

TEST_F(RegistryTest, MalformedFiles) {
    for (const FileCase &c : file_cases()) {
        SCOPED_TRACE(c.label);
        gl_free_registry_cache();
        const std::string path = write("files/registry", c.text);
        int error;
        EXPECT_EQ(lookup(c.name, path.c_str(), &error), c.number);
        EXPECT_EQ(error, c.error);

        error = kUntouched;
        gl_cache_registry(&error, path.c_str());
        EXPECT_EQ(error, c.cache_error);
        if (c.cache_error != kUntouched) {
            // Nothing of the file survives: the built-in table answers.
            EXPECT_EQ(lookup("latin-1", nullptr, &error), 819);
            EXPECT_EQ(lookup("cp437", nullptr, &error), 437);
        } else if (c.error == kUntouched) {
            EXPECT_EQ(lookup(c.name, nullptr, &error), c.number);
            EXPECT_EQ(error, kUntouched);
        }
    }
}

TEST_F(RegistryTest, ListReaderKeepsFileOrderAndLowersNames) {
    const std::string text = "# x\nB 2\n a 1 rest\nb 3\nlast 9 no newline";
    tarnwick::gls::RegistrySource source(std::span<const char>(text.data(), text.size()));
    tarnwick::gls::RegistryNode *head = nullptr;
    ASSERT_EQ(tarnwick::gls::read_registry_list(source, &head), 0);
    std::string seen;
    for (auto *n = head; n != nullptr; n = n->next) {
        seen += std::string(n->name) + "=" + std::to_string(n->number) + ";";
    }
    EXPECT_EQ(seen, "b=2;a=1;b=3;last=9;");
    tarnwick::gls::free_registry_list(head);
}

TEST_F(RegistryTest, GeneratedRegistryHoldsTheBuiltInTableAndTheShippedCodeSets) {
    const std::string text = generated_registry();
    EXPECT_NE(text.find("do not edit"), std::string::npos);
    tarnwick::gls::RegistrySource source(std::span<const char>(text.data(), text.size()));
    tarnwick::gls::RegistryNode *head = nullptr;
    ASSERT_EQ(tarnwick::gls::read_registry_list(source, &head), 0);
    std::size_t i = 0;
    const auto canned = tarnwick::gls::canned_registry();
    for (auto *n = head; n != nullptr; n = n->next, ++i) {
        ASSERT_LT(i, canned.size());
        EXPECT_STREQ(n->name, canned[i].name);
        EXPECT_EQ(n->number, canned[i].number) << n->name;
    }
    EXPECT_EQ(i, canned.size());
    tarnwick::gls::free_registry_list(head);

    const std::string path = install_registry(text);
    const std::pair<const char *, std::uint16_t> shipped[] = {
        {"8859-1", 819},    {"cp1252", 1252}, {"cp437", 437},   {"pc-latin-1", 850},
        {"utf8", 57372},    {"sjis", 57350},  {"ujis", 57351},  {"gb", 57357},
        {"big5", 57352},    {"ksc", 57356},   {"8859-5", 915},  {"koi-8", 57382},
        {"thai620", 57373}, {"8859-8", 916},  {"cp1256", 1256},
    };
    ASSERT_EQ(std::size(shipped), tarnwick::gls::shipped_codesets().size());
    for (const auto &[name, number] : shipped) {
        int error;
        EXPECT_EQ(lookup(name, path.c_str(), &error), number) << name;
        // Marked on its own line of the file.
        std::istringstream lines(text);
        std::string line;
        bool marked = false;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string first, second, third;
            words >> first >> second >> third;
            marked =
                marked || (first == name && second == std::to_string(number) && third == "shipped");
        }
        EXPECT_TRUE(marked) << name;
    }
}

// ------------------------------------------------------------ caching

TEST_F(RegistryTest, CacheAnswersUntilReplacedOrFreed) {
    const std::string path = install_registry("mine 4242\nutf8 57372\n");
    int error = kUntouched;
    gl_cache_registry(&error, nullptr);
    ASSERT_EQ(error, kUntouched);
    remove(path);
    EXPECT_EQ(lookup("MINE", nullptr, &error), 4242);
    // Names the file does not list are not taken from the built-in table.
    EXPECT_EQ(lookup("latin-1", nullptr, &error), kNone);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(lookup("1252", nullptr, &error), 1252);

    install_registry("mine 17\n");
    gl_cache_registry(&error, nullptr);
    EXPECT_EQ(lookup("mine", nullptr, &error), 17);
    EXPECT_EQ(lookup("utf8", nullptr, &error), kNone);

    // A failed caching replaces a good one with the built-in table.
    install_registry("mine 17");
    error = kUntouched;
    gl_cache_registry(&error, nullptr);
    EXPECT_EQ(error, 11);
    EXPECT_EQ(lookup("mine", nullptr, &error), kNone);
    EXPECT_EQ(lookup("utf8", nullptr, &error), 57372);

    gl_free_registry_cache();
    install_registry("mine 5\n");
    EXPECT_EQ(lookup("mine", nullptr, &error), 5);  // read from the file again
    gl_free_registry_cache();                       // freeing twice is harmless
}

// Allocation through the replaceable functions: fails after a budget, and
// counts what is outstanding.
std::atomic<int> g_alloc_budget{1 << 30};
std::atomic<int> g_outstanding{0};
void *budget_malloc(std::size_t size) {
    if (g_alloc_budget.fetch_sub(1) <= 0) return nullptr;
    ++g_outstanding;
    return std::malloc(size);
}
void counting_free(void *p) {
    if (p != nullptr) --g_outstanding;
    std::free(p);
}

TEST_F(RegistryTest, CachingOutOfMemoryKeepsNothing) {
    const std::string path = install_registry(generated_registry());
    int error = kUntouched;
    ASSERT_EQ(
        gl_setextfunc(&error, TW_GL_EXT_MALLOC, reinterpret_cast<gl_extfunc_t>(budget_malloc)), 0);
    ASSERT_EQ(gl_setextfunc(&error, TW_GL_EXT_FREE, reinterpret_cast<gl_extfunc_t>(counting_free)),
              0);
    const int entries = static_cast<int>(tarnwick::gls::canned_registry().size());
    for (int budget : {0, 1, 2, entries / 2, entries, entries + 1}) {
        SCOPED_TRACE(budget);
        gl_free_registry_cache();
        g_outstanding = 0;
        g_alloc_budget = budget;
        error = kUntouched;
        gl_cache_registry(&error, path.c_str());
        g_alloc_budget = 1 << 30;
        if (budget <= entries) {
            EXPECT_EQ(error, 3);
            EXPECT_EQ(g_outstanding, 0);
        } else {
            EXPECT_EQ(error, kUntouched);
        }
        EXPECT_EQ(lookup("latin-1", nullptr, &error), 819);
        gl_free_registry_cache();
        EXPECT_EQ(g_outstanding, 0);
    }
}

TEST_F(RegistryTest, ConcurrentFirstCachingAndLookups) {
    install_registry(generated_registry());
    for (int round = 0; round < 20; ++round) {
        std::latch start(3);
        std::atomic<int> wrong{0};
        auto cache_then_look_up = [&] {
            start.arrive_and_wait();
            int error = kUntouched;
            gl_cache_registry(&error, nullptr);
            if (error != kUntouched) ++wrong;
            for (int i = 0; i < 200; ++i) {
                if (gl_cs_name2cs_num(&error, "latin-1", nullptr) != 819) ++wrong;
                if (gl_cs_name2cs_num(&error, "UTF8", nullptr) != 57372) ++wrong;
                if (gl_cs_name2cs_num(&error, "qa-unix-big5", nullptr) != 57387) ++wrong;
            }
        };
        // A third thread only looks up while the others cache: it sees the
        // file, then a cache, never a half-built list.
        auto look_up = [&] {
            start.arrive_and_wait();
            int error;
            for (int i = 0; i < 200; ++i) {
                if (gl_cs_name2cs_num(&error, "8859-1", nullptr) != 819) ++wrong;
            }
        };
        std::thread a(cache_then_look_up), b(cache_then_look_up), c(look_up);
        a.join();
        b.join();
        c.join();
        ASSERT_EQ(wrong, 0) << "round " << round;
        gl_free_registry_cache();
    }
}

// ---------------------------------------------------------- specifiers

// A scratch installation whose cached registry is the generated one plus the
// extra names.
class SpecifierTest : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        registry_path_ = install_registry(generated_registry() + kExtraNames);
        int error = kUntouched;
        gl_cache_registry(&error, nullptr);
        ASSERT_EQ(error, kUntouched);
    }
    std::string registry_path_;
};

constexpr char kCanary = '\x5A';
constexpr std::size_t kGuard = 16;

// An output buffer of a documented size with guard bytes behind it.
class Output {
  public:
    explicit Output(std::size_t size) : size_(size), bytes_(size + kGuard, kCanary) {}
    char *data() { return bytes_.data(); }
    std::string text() const { return std::string(bytes_.data()); }
    // Nothing written at all.
    bool untouched() const {
        return std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return c == kCanary; });
    }
    // Nothing written past the documented size.
    bool guard_intact() const {
        return std::all_of(bytes_.begin() + static_cast<long>(size_), bytes_.end(),
                           [](char c) { return c == kCanary; });
    }

  private:
    std::size_t size_;
    std::vector<char> bytes_;
};

// Checks one converter call: on success the text, on failure -1, the error
// and an untouched buffer; never a write past the documented size.
void check_call(const char *label, int rc, const Output &out, int error, const char *expected,
                int expected_error = 7) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(out.guard_intact());
    if (expected != nullptr) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out.text(), expected);
        EXPECT_EQ(error, kUntouched);
    } else {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(error, expected_error);
        EXPECT_TRUE(out.untouched());
    }
}

struct FileNameCase {
    const char *spec;
    const char *dir;
    const char *expected;  // null: not a specifier (error 7)
};

const FileNameCase kFileNameCases[] = {
    {"en_US.8859-1", nullptr, "en_us/0333.lco"},
    {"EN_us.819", nullptr, "en_us/0333.lco"},
    {"en_us.latin-1", nullptr, "en_us/0333.lco"},
    {"de_DE.819@euro", nullptr, "de_de/0333euro.lco"},
    {"ja_jp.SJIS", nullptr, "ja_jp/e006.lco"},
    {"en_us.utf8", nullptr, "en_us/e01c.lco"},
    {"en_us.1252", nullptr, "en_us/04e4.lco"},
    {"en_us.0", nullptr, "en_us/0000.lco"},
    {"en_us.819@", nullptr, "en_us/0333.lco"},
    {"en_us.819@A1b2", nullptr, "en_us/0333A1b2.lco"},
    {"en_us.twenty-one-characters", nullptr, "en_us/0333.lco"},
    {"en_us.819", "/opt/x", "en_us/0333.lco"},  // a short specifier takes no mark
    {"en_US", nullptr, nullptr},
    {"en_USA.819", nullptr, nullptr},
    {"e_US.819", nullptr, nullptr},
    {"en-us.819", nullptr, nullptr},
    {"en_u1.819", nullptr, nullptr},
    {"en_us819", nullptr, nullptr},
    {"en_us.", nullptr, nullptr},
    {"en_us.#819", nullptr, nullptr},
    {"en_us.nosuch", nullptr, nullptr},
    {"en_us.57344", nullptr, nullptr},  // the no-code-set number
    {"en_us.70000", nullptr, nullptr},
    {"en_us.twenty-one-charactersx", nullptr, nullptr},
    {"en_us.819@abcde", nullptr, nullptr},
    {"en_us.819@eu-x", nullptr, nullptr},
    {"en_us.819 ", nullptr, nullptr},
    {"en_us.819;", nullptr, nullptr},
    {"", nullptr, nullptr},
    {"8859-1", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ; GL_COLLATE = en_us.8859-1", nullptr,
     "GL_CTYPE = en_us/0333.lco ; GL_COLLATE = en_us/0333.lco"},
    {"GL_CTYPE = en_us.819 ; ", nullptr, "GL_CTYPE = en_us/0333.lco ; "},
    {"GL_TIME = en_us.819 ; GL_CTYPE = de_de.819@euro", "/d",
     "GL_TIME = /d\xFF"
     "en_us/0333.lco ; GL_CTYPE = /d\xFF"
     "de_de/0333euro.lco"},
    {"GL_MESSAGES = en_us.819", "", "GL_MESSAGES = en_us/0333.lco"},
    {"GL_CTYPE = en_us.819 ; GL_CTYPE = en_us.819", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ; GL_TIME = en_us.1252", nullptr, nullptr},
    {"GL_CTYPE=en_us.819", nullptr, nullptr},
    {"GL_CTYPE = en_us.819; GL_TIME = en_us.819", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ;  GL_TIME = en_us.819", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ; ; ", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ; junk", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 junk", nullptr, nullptr},
    {"GL_CTYPES = en_us.819", nullptr, nullptr},
    {"gl_ctype = en_us.819", nullptr, nullptr},
    {"GL_CTYPE = ", nullptr, nullptr},
    {"GL_CTYPE = en_us.819 ; GL_ALL = en_us.819", nullptr, nullptr},
};

TEST_F(SpecifierTest, FileNames) {
    for (const FileNameCase &c : kFileNameCases) {
        const std::size_t dir_len = c.dir == nullptr ? 0 : std::strlen(c.dir);
        Output out(GL_LC_FNAME_SIZE(dir_len));
        int error = kUntouched;
        int rc = gl_lc_spec2lc_fname(&error, c.spec, out.data(), nullptr, c.dir);
        check_call(c.spec, rc, out, error, c.expected);
    }
}

TEST_F(SpecifierTest, ExplicitRegistryPathReachesTheLookups) {
    gl_free_registry_cache();
    const std::string other = write("other/registry", "private-set 4660\n");
    Output out(GL_LC_FNAME_SIZE(0));
    int error = kUntouched;
    ASSERT_EQ(gl_lc_spec2lc_fname(&error, "en_us.private-set", out.data(), other.c_str(), nullptr),
              0);
    EXPECT_EQ(out.text(), "en_us/1234.lco");
    EXPECT_EQ(gl_lc_spec2cs_num(&error, "private-set", other.c_str()), 4660);
    EXPECT_EQ(gl_lc_spec2cs_num(&error, "private-set", nullptr), kNone);
}

struct NormCase {
    const char *spec;
    const char *expected;
};

constexpr char kSixEntries[] =
    "GL_CTYPE = EN_us.8859-1 ; GL_COLLATE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
    "GL_MONETARY = en_us.819@euro ; GL_TIME = de_de.latin-1 ; GL_MESSAGES = en_us.819 ; ";

const NormCase kNormCases[] = {
    {"EN_us.8859-1@euro", "en_US.819@euro"},
    {"en_us.utf8", "en_US.57372"},
    {"ja_JP.sjis@", "ja_JP.57350"},
    {"en_us.0", "en_US.0"},
    {kSixEntries,
     "GL_CTYPE = en_US.819 ; GL_COLLATE = en_US.819 ; GL_NUMERIC = en_US.819 ; "
     "GL_MONETARY = en_US.819@euro ; GL_TIME = de_DE.819 ; GL_MESSAGES = en_US.819 ; "},
    // Entries keep their given order; reading stops after the sixth.
    {"GL_MESSAGES = en_us.819 ; GL_TIME = en_us.819 ; GL_MONETARY = en_us.819 ; "
     "GL_NUMERIC = en_us.819 ; GL_COLLATE = en_us.819 ; GL_CTYPE = en_us.819 ; anything",
     "GL_MESSAGES = en_US.819 ; GL_TIME = en_US.819 ; GL_MONETARY = en_US.819 ; "
     "GL_NUMERIC = en_US.819 ; GL_COLLATE = en_US.819 ; GL_CTYPE = en_US.819 ; "},
    {"GL_CTYPE = en_us.819 ; GL_COLLATE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
     "GL_MONETARY = en_us.819 ; GL_TIME = en_us.819 ; ",
     nullptr},  // five entries
    {"GL_CTYPE = en_us.819 ; GL_COLLATE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
     "GL_MONETARY = en_us.819 ; GL_TIME = en_us.819 ; GL_MESSAGES = en_us.819",
     nullptr},  // no separator after the sixth
    {"GL_CTYPE = en_us.819 ; GL_COLLATE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
     "GL_MONETARY = en_us.819 ; GL_TIME = en_us.819 ; GL_MESSAGES = en_us.1252 ; ",
     nullptr},  // code sets differ
    {"GL_CTYPE = en_us.819 ; GL_CTYPE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
     "GL_MONETARY = en_us.819 ; GL_TIME = en_us.819 ; GL_MESSAGES = en_us.819 ; ",
     nullptr},  // repeated category
    {"en_us", nullptr},
    {"utf8", nullptr},
};

TEST_F(SpecifierTest, NormalisedForms) {
    for (const NormCase &c : kNormCases) {
        Output out(GL_LC_NORM_SIZE);
        int error = kUntouched;
        int rc = gl_lc_spec2lc_norm(&error, c.spec, out.data(), nullptr);
        check_call(c.spec, rc, out, error, c.expected);
    }
}

struct CodesetCase {
    const char *spec;
    std::uint16_t number;
    int error;
};

TEST_F(SpecifierTest, CodesetOfSpecifiersAndNames) {
    const std::string over_long = "819" + std::string(300, ' ');
    const CodesetCase cases[] = {
        {"en_us.819", 819, kUntouched},
        {"de_DE.latin-1@euro", 819, kUntouched},
        {"8859-1", 819, kUntouched},
        {"819", 819, kUntouched},
        {"LATIN-1", 819, kUntouched},
        {"1252", 1252, kUntouched},
        {"GL_CTYPE = en_us.utf8 ; GL_TIME = ja_jp.utf8 ; ", 57372, kUntouched},
        {kSixEntries, 819, kUntouched},
        // The long form needs " ; " after its last entry here.
        {"GL_CTYPE = en_us.utf8", kNone, 7},
        {"GL_CTYPE = en_us.utf8 ; GL_TIME = ja_jp.819 ; ", kNone, 7},
        // Text after a short specifier is a code-set name of its own.
        {"en_us.819@@tail", 4242, kUntouched},
        {"en_us.819 utf8", kNone, 7},
        {"en_us", kNone, 7},
        {"", kNone, 7},
        {over_long.c_str(), kNone, 7},
    };
    for (const CodesetCase &c : cases) {
        int error = kUntouched;
        EXPECT_EQ(gl_lc_spec2cs_num(&error, c.spec, nullptr), c.number) << c.spec;
        EXPECT_EQ(error, c.error) << c.spec;
    }
    EXPECT_EQ(gl_lc_spec2cs_num(nullptr, "en_us.nosuch", nullptr), kNone);
    EXPECT_EQ(gl_lc_spec2cs_num(nullptr, "en_us.819", nullptr), 819);
}

TEST_F(SpecifierTest, MessageDirectories) {
    const NormCase cases[] = {
        {"de_DE.819@euro", "de_de/0333"},
        {"en_us.utf8", "en_us/e01c"},
        {"GL_CTYPE = en_us.819 ; GL_MESSAGES = de_de.8859-1@euro ; GL_TIME = fr_fr.819",
         "de_de/0333"},
        {"GL_CTYPE = en_us.819 ; GL_TIME = fr_fr.819", nullptr},
        {"de_DE", nullptr},
    };
    for (const NormCase &c : cases) {
        for (const char *dir : {static_cast<const char *>(nullptr), "/some/prefix"}) {
            Output out(GL_LC_MSG_DNAME_SIZE);
            int error = kUntouched;
            int rc = gl_lc_spec2msg_dname(&error, c.spec, out.data(), nullptr, dir);
            check_call(c.spec, rc, out, error, c.expected);
        }
    }
}

TEST_F(SpecifierTest, ConversionFileNames) {
    struct Case {
        std::uint16_t source, target;
        const char *dir;
        const char *expected;
    } cases[] = {
        {819, 1252, nullptr, "033304e4.cvo"},
        {819, 57372, "", "0333e01c.cvo"},
        {0, 65535, "/x/y",
         "/x/y\xFF"
         "0000ffff.cvo"},
    };
    for (const Case &c : cases) {
        const std::size_t dir_len = c.dir == nullptr ? 0 : std::strlen(c.dir);
        Output out(GL_CV_FNAME_SIZE(dir_len));
        int error = kUntouched;
        int rc = gl_cs_nums2cv_fname(&error, c.source, c.target, out.data(), c.dir);
        check_call(c.expected, rc, out, error, c.expected);
    }
}

TEST_F(SpecifierTest, FileNamePieces) {
    struct Case {
        const char *file;
        const char *lang_terr, *codeset, *modifier;  // null: error 7
    } cases[] = {
        {"en_us/0333.lco", "en_US", "819", ""},
        {"de_de/0333euro.lco", "de_DE", "819", "euro"},
        {"EN_US\\E01C", "en_US", "57372", ""},
        {"en_us/1.lco", "en_US", "1", ""},
        {"en_us/ffff.lco", "en_US", "65535", ""},
        {"en_us/0333eurox.lco", nullptr, nullptr, nullptr},
        {"en_us/0333eu-o.lco", nullptr, nullptr, nullptr},
        {"en_us/.lco", nullptr, nullptr, nullptr},
        {"en_us/xyz.lco", nullptr, nullptr, nullptr},
        {"en_us0333.lco", nullptr, nullptr, nullptr},
        {"e_us/0333.lco", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        Output lang_terr(GL_LC_LANGTERR_SIZE), codeset(GL_LC_CODESET_SIZE),
            modifier(GL_LC_MODIFIER_SIZE);
        int error = kUntouched;
        int rc = gl_lc_fname2lc_pieces(&error, c.file, lang_terr.data(), codeset.data(),
                                       modifier.data());
        check_call(c.file, rc, lang_terr, error, c.lang_terr);
        check_call(c.file, rc, codeset, error, c.codeset);
        check_call(c.file, rc, modifier, error, c.modifier);
    }
}

TEST_F(SpecifierTest, JoiningPieces) {
    struct Case {
        const char *lang_terr, *codeset, *modifier;
        const char *expected;
    } cases[] = {
        {"en_US", "819", "", "en_US.819"},
        {"en_US", "819", nullptr, "en_US.819"},
        {"de_DE", "819", "euro", "de_DE.819@euro"},
        {"xx_YY", "57372", "a1", "xx_YY.57372@a1"},
        {"en_US", "e01c", "", "en_US.e01c"},  // hex-digit characters pass
        {"en_US", "573721", "", nullptr},
        {"en_US", "", "", nullptr},
        {"en_US", "81g", "", nullptr},
        {"en_US", "819", "eurox", nullptr},
        {"en_US", "819", "eu-o", nullptr},
        {"enUS", "819", "", nullptr},
        {"en_U5", "819", "", nullptr},
    };
    for (const Case &c : cases) {
        Output out(GL_LC_PIECES_SPEC_SIZE);
        int error = kUntouched;
        int rc = gl_lc_pieces2lc_spec(&error, c.lang_terr, c.codeset, c.modifier, out.data());
        check_call(c.codeset, rc, out, error, c.expected);
    }
    Output out(GL_LC_PIECES_SPEC_SIZE);
    EXPECT_EQ(gl_lc_pieces2lc_spec(nullptr, "en_US", "nope", nullptr, out.data()), -1);
}

// File name, then pieces, then joined: the normalised form, for every
// shipped code set.
TEST_F(SpecifierTest, PiecesRoundTripToTheNormalisedForm) {
    for (const auto &set : tarnwick::gls::shipped_codesets()) {
        const std::string spec = std::string("Ab_cD.") + set.name + "@m1";
        char file[GL_LC_FNAME_SIZE(0)], lang_terr[6], codeset[6], modifier[5];
        char joined[GL_LC_PIECES_SPEC_SIZE], norm[GL_LC_NORM_SIZE];
        int error = kUntouched;
        ASSERT_EQ(gl_lc_spec2lc_fname(&error, spec.c_str(), file, nullptr, nullptr), 0) << spec;
        ASSERT_EQ(gl_lc_fname2lc_pieces(&error, file, lang_terr, codeset, modifier), 0) << file;
        ASSERT_EQ(gl_lc_pieces2lc_spec(&error, lang_terr, codeset, modifier, joined), 0);
        ASSERT_EQ(gl_lc_spec2lc_norm(&error, spec.c_str(), norm, nullptr), 0);
        EXPECT_STREQ(joined, norm);
        EXPECT_EQ(std::string(norm), "ab_CD." + std::to_string(set.number) + "@m1");
    }
}

TEST_F(SpecifierTest, LongAndShortForms) {
    constexpr char kLong[] =
        "GL_CTYPE = en_us.819 ; GL_COLLATE = en_us.819 ; GL_NUMERIC = en_us.819 ; "
        "GL_MONETARY = en_us.819 ; GL_TIME = en_us.819 ; GL_MESSAGES = en_us.819";
    {
        Output out(GL_LC_LONG_SIZE);
        int error = kUntouched;
        int rc = gl_lc_short2lc_long(&error, "en_us.819", out.data(), nullptr);
        check_call("short to long", rc, out, error, kLong);
    }
    for (const char *bad : {"GL_CTYPE = en_us.819", "en_us.nosuch", "819"}) {
        Output out(GL_LC_LONG_SIZE);
        int error = kUntouched;
        int rc = gl_lc_short2lc_long(&error, bad, out.data(), nullptr);
        check_call(bad, rc, out, error, nullptr);
    }
    // The produced long form reads back, where trailing " ; " is optional.
    const NormCase to_short[] = {
        {kLong, "en_us.819"},
        {"de_de.819@euro", "de_de.819@euro"},
        {"GL_CTYPE = en_us.latin-1 ; GL_TIME = EN_US.819 ; ", "en_us.latin-1"},
        {"GL_CTYPE = en_us.819 ; GL_TIME = de_de.819", nullptr},
        {"GL_CTYPE = en_us.819 ; GL_TIME = en_us.819@euro", nullptr},
        {"en_us", nullptr},
    };
    for (const NormCase &c : to_short) {
        Output out(GL_LC_SHORT_SIZE);
        int error = kUntouched;
        int rc = gl_lc_spec2lc_short(&error, c.spec, out.data(), nullptr);
        check_call(c.spec, rc, out, error, c.expected);
    }
    int error = kUntouched;
    EXPECT_EQ(gl_lc_spec2cs_num(&error, kLong, nullptr), kNone);
    EXPECT_EQ(gl_lc_spec2cs_num(&error, (std::string(kLong) + " ; ").c_str(), nullptr), 819);

    struct Validity {
        const char *text;
        int valid;
    } validity[] = {
        {"en_us.819", 1}, {kLong, 1}, {"GL_CTYPE = en_us.819 ; ", 1},
        {"en_US", 0},     {"819", 0}, {"GL_CTYPE = en_us.819 ; GL_CTYPE = en_us.819", 0},
    };
    for (const Validity &v : validity) {
        error = kUntouched;
        EXPECT_EQ(gl_is_lc_spec(&error, v.text), v.valid) << v.text;
        EXPECT_EQ(error, v.valid ? kUntouched : 7) << v.text;
    }
}

TEST_F(SpecifierTest, CategoryEntries) {
    constexpr char kMixed[] = "GL_CTYPE = en_us.819 ; GL_TIME = de_de.819@euro ; ";
    struct Case {
        const char *spec;
        int category;
        const char *expected;
        int error;  // when expected is null
    } cases[] = {
        {kMixed, 2, "en_us.819", 7},
        {kMixed, 6, "de_de.819@euro", 7},
        {kMixed, 7, nullptr, 7},  // not listed
        {kMixed, 1, nullptr, 7},  // entries differ
        {"GL_CTYPE = en_us.819 ; GL_TIME = en_us.1252", 6, nullptr, 7},
        {"fr_fr.8859-1", 4, "fr_fr.8859-1", 7},
        {"fr_fr.8859-1", 1, "fr_fr.8859-1", 7},
        {"fr_fr.8859-1", 0, nullptr, 9},
        {"fr_fr.8859-1", 8, nullptr, 9},
    };
    for (const Case &c : cases) {
        Output out(GL_LC_SHORT_SIZE);
        int error = kUntouched;
        int rc = gl_lc_spec2category(&error, c.spec, c.category, out.data(), nullptr);
        check_call((std::string(c.spec) + " / " + std::to_string(c.category)).c_str(), rc, out,
                   error, c.expected, c.error);
    }
}

TEST_F(SpecifierTest, SpecifierOfALocaleFile) {
    write("inst/gls/lc11/en_us/0333.lco", "");
    const std::string absolute = write("data/lc/de_de/e01ceuro.lco", "");
    const NormCase cases[] = {
        {"en_us/0333.lco", "en_US.819"},
        {absolute.c_str(), "de_DE.57372@euro"},
    };
    for (const NormCase &c : cases) {
        Output out(GL_LC_PIECES_SPEC_SIZE);
        int error = kUntouched;
        int rc = gl_lc_fname2lc_spec(&error, c.spec, out.data());
        check_call(c.spec, rc, out, error, c.expected);
    }
    Output out(GL_LC_PIECES_SPEC_SIZE);
    int error = kUntouched;
    int rc = gl_lc_fname2lc_spec(&error, "fr_fr/0333.lco", out.data());
    check_call("missing", rc, out, error, nullptr, 8);
}

// The longest texts: outputs fill their documented buffers exactly, and one
// character more is no specifier.
TEST_F(SpecifierTest, LongestTextsFillTheDocumentedBuffers) {
    const std::string longest_short = "ab_cd.twenty-one-characters@wxyz";
    ASSERT_EQ(longest_short.size(), tarnwick::gls::kShortSpecMax);
    std::string longest;
    for (const char *keyword :
         {"GL_CTYPE", "GL_COLLATE", "GL_NUMERIC", "GL_MONETARY", "GL_TIME", "GL_MESSAGES"}) {
        longest += std::string(keyword) + " = " + longest_short + " ; ";
    }
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(GL_LC_SPEC_MAX));

    for (std::size_t dir_len : {0u, 1u, 40u}) {
        const std::string dir(dir_len, 'd');
        Output out(GL_LC_FNAME_SIZE(dir_len));
        int error = kUntouched;
        ASSERT_EQ(gl_lc_spec2lc_fname(&error, longest.c_str(), out.data(), nullptr, dir.c_str()),
                  0);
        EXPECT_EQ(out.text().size(), GL_LC_FNAME_SIZE(dir_len) - 1 - (dir_len == 0 ? 6 : 0));
        EXPECT_TRUE(out.guard_intact());
    }
    {
        Output out(GL_LC_LONG_SIZE);
        int error = kUntouched;
        ASSERT_EQ(gl_lc_short2lc_long(&error, longest_short.c_str(), out.data(), nullptr), 0);
        EXPECT_EQ(out.text().size(), static_cast<std::size_t>(GL_LC_LONG_SIZE - 1));
        EXPECT_TRUE(out.guard_intact());
    }
    {
        Output out(GL_LC_SHORT_SIZE);
        int error = kUntouched;
        ASSERT_EQ(gl_lc_spec2category(&error, longest.c_str(), 7, out.data(), nullptr), 0);
        EXPECT_EQ(out.text(), longest_short);
        EXPECT_TRUE(out.guard_intact());
    }
    {
        // The longest normalised entry needs a five-digit number.
        std::string spec;
        for (const char *keyword :
             {"GL_CTYPE", "GL_COLLATE", "GL_NUMERIC", "GL_MONETARY", "GL_TIME", "GL_MESSAGES"}) {
            spec += std::string(keyword) + " = ab_cd.utf8@wxyz ; ";
        }
        Output out(GL_LC_NORM_SIZE);
        int error = kUntouched;
        ASSERT_EQ(gl_lc_spec2lc_norm(&error, spec.c_str(), out.data(), nullptr), 0);
        EXPECT_EQ(out.text().size(), static_cast<std::size_t>(GL_LC_NORM_SIZE - 1));
        EXPECT_TRUE(out.guard_intact());
    }
    const std::string too_long = longest + " ";
    Output out(GL_LC_FNAME_SIZE(0));
    int error = kUntouched;
    int rc = gl_lc_spec2lc_fname(&error, too_long.c_str(), out.data(), nullptr, nullptr);
    check_call("286 characters", rc, out, error, nullptr);
    error = kUntouched;
    EXPECT_EQ(gl_is_lc_spec(&error, too_long.c_str()), 0);
    EXPECT_EQ(gl_is_lc_spec(&error, longest.c_str()), 1);
}

TEST_F(SpecifierTest, NullArguments) {
    char out[GL_LC_FNAME_SIZE(0)];
    int error = kUntouched;
    EXPECT_EQ(gl_lc_spec2lc_fname(&error, nullptr, out, nullptr, nullptr), -1);
    EXPECT_EQ(error, 7);
    error = kUntouched;
    EXPECT_EQ(gl_lc_spec2lc_fname(&error, "en_us.819", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(error, 9);
    EXPECT_EQ(gl_cs_name2cs_num(nullptr, nullptr, nullptr), kNone);
    EXPECT_EQ(gl_is_lc_spec(nullptr, nullptr), 0);
    EXPECT_EQ(gl_lc_fname2lc_pieces(nullptr, "en_us/0333.lco", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(gl_lc_fname2lc_spec(nullptr, nullptr, out), -1);
}

}  // namespace
