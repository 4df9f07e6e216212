// DBNLS mode with the platform's locales and CHAR comparison through the
// platform's collation.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "base/tcb.h"
#include "support/fixture.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_locale.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

class Nls : public ::testing::Test {
  protected:
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    tarnwick::test::IsolatedInstall install;
};

TEST_F(Nls, DbnlsIsOnlyExactlyOneOrTwo) {
    const struct {
        const char *value;
        int mode;
    } cases[] = {{"1", 1}, {"2", 2}, {"0", 0}, {"3", 0}, {"1 ", 0}, {"", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        if (c.value != nullptr) {
            install.env.set("DBNLS", c.value);
        } else {
            install.env.unset("DBNLS");
        }
        EXPECT_EQ(DBNLSset(), c.mode) << (c.value ? c.value : "unset");
    }
}

TEST_F(Nls, PlatformCategoriesFromTheLcVariables) {
    // The client locale is settled first: "C" names no locale of the engine.
    ASSERT_NE(CheckOsInit(), nullptr);
    install.env.set("DBNLS", "2");
    for (const char *name : {"LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"}) {
        install.env.set(name, "C");
    }
    EXPECT_EQ(_nlsinit(), 2);
    ostcb *block = tarnwick::base::current_ostcb();
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->nls_flags & tarnwick::base::kNlsActive, 0);

    // The first category the platform refuses, in the order of setting.
    const struct {
        const char *variable;
        int error;
    } cases[] = {{"LC_TIME", TW_E_NLS_TIME},
                 {"LC_NUMERIC", TW_E_NLS_NUMERIC},
                 {"LC_MONETARY", TW_E_NLS_MONETARY},
                 {"LC_CTYPE", TW_E_NLS_CTYPE},
                 {"LC_COLLATE", TW_E_NLS_COLLATE}};
    for (const auto &c : cases) {
        install.env.set(c.variable, "no_SUCH.locale");
        EXPECT_EQ(_nlsinit(), c.error) << c.variable;
    }
    EXPECT_EQ(_setnlslocale(GL_LC_MESSAGES, "C"), -1);  // not a DBNLS category
    EXPECT_EQ(_setnlslocale(GL_LC_TIME, "C"), 0);
}

TEST_F(Nls, OutsideDbnlsModeTheProcessLocaleIsSet) {
    install.env.unset("DBNLS");
    install.env.set("LC_ALL", "C");
    EXPECT_EQ(_nlsinit(), 0);
    EXPECT_EQ(tarnwick::base::current_ostcb() == nullptr ||
                  (tarnwick::base::current_ostcb()->nls_flags & tarnwick::base::kNlsActive) == 0,
              true);
    EXPECT_EQ(_setallocale(), 0);
}

TEST_F(Nls, CollationSetUpAppliesInDbnlsModeOnly) {
    EXPECT_EQ(_osetcollate("no_SUCH.locale"), 0);
    EXPECT_EQ(OS_setlang("LC_COLLATE", "no_SUCH.locale"), 0);
    EXPECT_STREQ(OS_getlangvar("LC_COLLATE"), "no_SUCH.locale");
    install.env.set("DBNLS", "1");
    EXPECT_EQ(_osetcollate("no_SUCH.locale"), TW_E_NLS_COLLATE);
    EXPECT_EQ(OS_setlang("LC_COLLATE", "other_BAD.locale"), TW_E_NLS_COLLATE);
    EXPECT_STREQ(OS_getlangvar("LC_COLLATE"), "no_SUCH.locale");  // kept on failure
    EXPECT_EQ(_osetcollate("C"), 0);
}

TEST_F(Nls, PlatformComparisonIgnoresTrailingBlanks) {
    std::setlocale(LC_COLLATE, "C");
    const struct {
        const char *a;
        const char *b;
        int len;
        int expected;
    } cases[] = {{"ab  ", "ab\0\0", 4, 0}, {"ab  ", "abc ", 4, -1}, {"b   ", "abcd", 4, 1},
                 {"    ", "    ", 4, 0},   {"a", "b", 0, 0},        {"ab\tx", "ab x", 4, -1}};
    for (const auto &c : cases) {
        int err = 0;
        EXPECT_EQ(_oncharcmp(c.a, c.b, c.len, &err), c.expected) << c.a << "|" << c.b;
        EXPECT_EQ(err, 0);
    }
    // Outside DBNLS mode nlsbycmpr compares as CHAR values.
    int err = 0;
    EXPECT_EQ(nlsbycmpr("ab\x01 ", "ab  ", 4, &err), -1);
    EXPECT_EQ(nlsbycmpr("abc ", "abc ", 4, &err), 0);
    EXPECT_EQ(err, 0);
}

}  // namespace
