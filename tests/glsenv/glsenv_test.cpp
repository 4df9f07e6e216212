// The current GLS environment, its variable copies, and the client locale
// check made by the first operating-system block call in an installation
// without locale files.
#include "glsenv/glsenv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/fixture.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

using tarnwick::glsenv::defaulted_bit;
using tarnwick::glsenv::kClientLocale;

class GlsEnvironment : public ::testing::Test {
  protected:
    tarnwick::test::IsolatedInstall install;
};

TEST_F(GlsEnvironment, CurrentEnvironmentDefaultsToTheStaticOne) {
    EXPECT_EQ(zdx_get_glsenv_thread(), &gls_env);
    EXPECT_EQ(gls_env_global, nullptr);
    EXPECT_EQ(CheckGlsEnv(), &gls_env);
    EXPECT_EQ(gls_env_global, &gls_env);
    EXPECT_EQ(glsenv_count, 1);
    EXPECT_EQ(zdx_get_gl_locale_thread(), nullptr);
}

TEST_F(GlsEnvironment, SetGlsEnvKeepsTheCurrentOneForTheOnlyDefault) {
    gls_env_t other = {nullptr, nullptr, nullptr};
    CheckGlsEnv();
    SetGlsEnv(&other);  // not the default: always current
    EXPECT_EQ(gls_env_global, &other);
    SetGlsEnv(&gls_env);  // one environment, the default: the current one stays
    EXPECT_EQ(gls_env_global, &other);
    glsenv_count = 2;
    SetGlsEnv(&gls_env);
    EXPECT_EQ(gls_env_global, &gls_env);
    glsenv_count = 1;
}

// Without locale files the default client locale is the engine's built-in
// one; the environment is otherwise set up as usual.
TEST_F(GlsEnvironment, NoLocaleFilesGiveTheBuiltInDefault) {
    ASSERT_NE(CheckOsInit(), nullptr);
    const auto *s = gls_env.settings;
    ASSERT_STREQ(s->vars[kClientLocale], "en_US.8859-1");
    EXPECT_NE(s->defaulted & defaulted_bit(kClientLocale), 0);
    EXPECT_EQ(zdx_get_gl_locale_thread(), gl_get_default_locale());
    EXPECT_STREQ(ggetglsenv("client_locale"), "en_US.8859-1");
    EXPECT_STREQ(s->date_format, "%m/%d/%iY");
    EXPECT_EQ(s->dbdate_style, 1);
    ASSERT_NE(s->month_names, nullptr);
    EXPECT_STREQ(s->month_names[0], "january");
    EXPECT_EQ(chkglsinit(), 0);
}

// A named locale that cannot be loaded fails the first block call; the
// block exists all the same, and the variables still resolve.
TEST_F(GlsEnvironment, NamedLocaleWithoutFilesFailsTheFirstBlockCall) {
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    install.write_rc("DBPATH /from/rc\n");
    EXPECT_EQ(CheckOsInit(), nullptr);
    EXPECT_NE(CheckOsInit(), nullptr);
    EXPECT_EQ(chkglsinit(), TW_E_GLS_LOAD);
    EXPECT_EQ(get_glserror(), TW_E_GLS_LOAD);
    EXPECT_STREQ(gls_env.settings->vars[kClientLocale], "de_DE.819");
    EXPECT_EQ(gls_env.settings->defaulted & defaulted_bit(kClientLocale), 0);
    EXPECT_STREQ(ggetenv("DBPATH"), "/from/rc");
}

TEST_F(GlsEnvironment, ValueCopiesAnsweredByName) {
    auto *s = gls_env.settings;
    char lang[] = "fr_FR", dbdate[] = "DMY4-";
    s->vars[tarnwick::glsenv::kLang] = lang;
    s->vars[tarnwick::glsenv::kDbdate] = dbdate;
    EXPECT_STREQ(ggetglsenv("DBDATE"), "DMY4-");
    EXPECT_STREQ(ggetglsenv("dbDate"), "DMY4-");
    EXPECT_EQ(ggetglsenv("LANG"), nullptr);  // kept, never answered
    EXPECT_EQ(ggetglsenv("DBPATH"), nullptr);
    EXPECT_EQ(ggetglsenv(nullptr), nullptr);
    EXPECT_EQ(ggetglsenv("GL_DATETIME"), nullptr);
    s->vars[tarnwick::glsenv::kLang] = nullptr;
    s->vars[tarnwick::glsenv::kDbdate] = nullptr;
}

TEST_F(GlsEnvironment, NoConverterPassesValuesUnchanged) {
    ASSERT_NE(CheckOsInit(), nullptr);
    EXPECT_FALSE(tarnwick::glsenv::has_input_converter());
    EXPECT_FALSE(tarnwick::glsenv::has_client_to_db_converter());
    EXPECT_EQ(tarnwick::glsenv::convert_input("caf\xe9"), nullptr);
    EXPECT_EQ(tarnwick::glsenv::convert_client_to_db("caf\xe9"), nullptr);
    char buf[16];
    EXPECT_EQ(tarnwick::glsenv::convert_output_name("caf\xe9", buf, sizeof buf),
              tarnwick::glsenv::NameConversion::kUnchanged);
}

}  // namespace
