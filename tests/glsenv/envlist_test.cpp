// Several environments side by side: value sets, matching, reuse, creation,
// switching and releasing them all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "support/fixture.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/tcb.h"

namespace {

using namespace tarnwick::glsenv;

// Value sets returned by CreateGlsEnvLocale are released with free, so the Values pointer type
// uses this deleter.
struct ValuesFree {
    void operator()(gls_env_values_t *v) const { std::free(v); }
};
using Values = std::unique_ptr<gls_env_values_t, ValuesFree>;

// TearDown frees every environment that was created, so each test starts from the default
// environment alone.
class Environments : public ::testing::Test {
  protected:
    void SetUp() override { TARNWICK_REQUIRE_BUILT_DATA(); }
    void TearDown() override { FreeAllGlsEnv(); }
    tarnwick::test::BuiltInstall install;
};

// CreateGlsEnvLocale takes a snapshot of the process variables; variables that are not set stay
// null in the snapshot.
TEST_F(Environments, ValueSetHoldsTheCurrentValues) {
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    install.env.set("DBDATE", "DMY4.");
    Values v(CreateGlsEnvLocale());
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->values[TW_GLS_CLIENT_LOCALE], "de_DE.819");
    EXPECT_STREQ(v->values[TW_GLS_DBDATE], "DMY4.");
    EXPECT_EQ(v->values[TW_GLS_DB_LOCALE], nullptr);
    EXPECT_EQ(v->values[TW_GLS_GL_DATETIME], nullptr);
    // The default environment's copies are not current values.
    ASSERT_NE(CheckOsInit(), nullptr);
    install.env.unset("CLIENT_LOCALE");
    Values w(CreateGlsEnvLocale());
    EXPECT_EQ(w->values[TW_GLS_CLIENT_LOCALE], nullptr);
}

TEST_F(Environments, SameValuesFindTheFirstAndAChangedDbdateMakesAnother) {
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    install.env.set("DBDATE", "DMY4.");
    Values v(CreateGlsEnvLocale());
    gls_env_t *first = nullptr;
    gls_env_t *second = nullptr;
    // Equal values still create a new environment on each call. With flag 1 the newest one becomes
    // current, and the count reaches 3.
    ASSERT_EQ(CreateGlsEnv(v.get(), &first, 1), 0);
    ASSERT_EQ(CreateGlsEnv(v.get(), &second, 1), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(glsenv_count, 3);  // the default and two
    EXPECT_EQ(CheckGlsEnv(), second);
    gls_env_t *found = nullptr;
    // CheckExistingGlsEnv returns 0 and the first match in list order, which is the older of the
    // two equal environments.
    ASSERT_EQ(CheckExistingGlsEnv(v.get(), &found), 0);
    EXPECT_EQ(found, first);

    install.env.set("DBDATE", "Y4MD-");
    Values changed(CreateGlsEnvLocale());
    // -1 means no environment matches; here only DBDATE differs.
    EXPECT_EQ(CheckExistingGlsEnv(changed.get(), &found), -1);
    gls_env_t *third = nullptr;
    ASSERT_EQ(CreateGlsEnv(changed.get(), &third, 1), 0);
    // Each environment keeps its own settings, so the date format derived for the third one leaves
    // the first one's unchanged.
    EXPECT_STREQ(third->settings->date_format, "%iY-%m-%d");
    EXPECT_STREQ(first->settings->date_format, "%d.%m.%iY");
    EXPECT_EQ(CheckExistingGlsEnv(changed.get(), &found), 0);
    EXPECT_EQ(found, third);

    // Switching environments switches the settings everything reads.
    SetGlsEnv(first);
    EXPECT_STREQ(ggetglsenv("DBDATE"), "DMY4.");
    SetGlsEnv(third);
    EXPECT_STREQ(ggetglsenv("DBDATE"), "Y4MD-");
    EXPECT_EQ(zdx_get_gl_locale_thread(), third->locale);
}

TEST_F(Environments, CreatedEnvironmentsFollowTheirOwnValues) {
    // Values written straight into the snapshot must outlive the CreateGlsEnv call, which the
    // local strings do.
    Values v(CreateGlsEnvLocale());
    std::string client = "ja_JP.ujis", money = ".YEN";
    v->values[TW_GLS_CLIENT_LOCALE] = client.data();
    v->values[TW_GLS_DBMONEY] = money.data();
    gls_env_t *env = nullptr;
    ASSERT_EQ(CreateGlsEnv(v.get(), &env, 1), 0);
    EXPECT_STREQ(env->locale->names[0].codeset, "ujis");
    // Under flag 1 the new environment is current, so money_settings() reflects its DBMONEY:
    // ".YEN" leaves the front symbol empty and gives the back symbol "YEN".
    EXPECT_STREQ(money_settings().back, "YEN");
    // A null value set with flag 0 creates an environment that is neither initialised nor made
    // current.
    ASSERT_EQ(CreateGlsEnv(nullptr, &env, 0), 0);  // not initialised, not current
    EXPECT_EQ(env->settings->initialised_roles, 0);
    EXPECT_NE(CheckGlsEnv(), env);
}

TEST_F(Environments, CompareLocaleRules) {
    // calloc gives a value set with every variable null.
    Values empty(static_cast<gls_env_values_t *>(std::calloc(1, sizeof(gls_env_values_t))));
    gls_env_t *env = nullptr;
    ASSERT_EQ(CreateGlsEnv(empty.get(), &env, 1), 0);
    // A defaulted CLIENT_LOCALE copy matches a value set without one.
    EXPECT_STREQ(env->settings->vars[TW_GLS_CLIENT_LOCALE], "en_US.8859-1");
    EXPECT_EQ(CompareLocaleField(env, empty.get(), TW_GLS_CLIENT_LOCALE), 0);
    EXPECT_EQ(CompareLocale(env, empty.get()), 0);

    Values v(static_cast<gls_env_values_t *>(std::calloc(1, sizeof(gls_env_values_t))));
    std::string upper = "EN_us.8859-1", other = "de_DE.819", dbdate = "DMY4-", gldate = "%d";
    v->values[TW_GLS_CLIENT_LOCALE] = upper.data();  // letter case does not count
    EXPECT_EQ(CompareLocale(env, v.get()), 0);
    // A different client locale fails both the field comparison and the whole comparison with -1.
    v->values[TW_GLS_CLIENT_LOCALE] = other.data();
    EXPECT_EQ(CompareLocaleField(env, v.get(), TW_GLS_CLIENT_LOCALE), -1);
    EXPECT_EQ(CompareLocale(env, v.get()), -1);
    v->values[TW_GLS_CLIENT_LOCALE] = nullptr;
    // GL_DATE counts only while neither side has DBDATE.
    v->values[TW_GLS_GL_DATE] = gldate.data();
    // The environment has no GL_DATE and the value set has one, so they differ.
    EXPECT_EQ(CompareLocale(env, v.get()), -1);
    v->values[TW_GLS_DBDATE] = dbdate.data();
    EXPECT_EQ(CompareLocaleField(env, v.get(), TW_GLS_DBDATE), -1);  // nothing stored
    EXPECT_EQ(CompareLocale(env, v.get()), -1);
    // The DBNLS variables count only when both sides have DBNLS.
    v->values[TW_GLS_DBDATE] = nullptr;
    v->values[TW_GLS_GL_DATE] = nullptr;
    std::string lang = "fr_FR.819";
    // LC_TIME is set on one side only, yet the whole comparison still matches because neither side
    // has DBNLS; the field comparison alone reports -1.
    v->values[TW_GLS_LC_TIME] = lang.data();
    EXPECT_EQ(CompareLocale(env, v.get()), 0);
    EXPECT_EQ(CompareLocaleField(env, v.get(), TW_GLS_LC_TIME), -1);
    // An index past the last variable, or a null environment, compares as -1.
    EXPECT_EQ(CompareLocaleField(env, v.get(), TW_GLS_VAR_COUNT), -1);
    EXPECT_EQ(CompareLocaleField(nullptr, v.get(), 0), -1);
}

TEST_F(Environments, FailedInitialisationKeepsThePreviousEnvironment) {
    ASSERT_NE(CheckOsInit(), nullptr);
    Values v(CreateGlsEnvLocale());
    std::string bad = "xx_YY.819";
    v->values[TW_GLS_CLIENT_LOCALE] = bad.data();
    // The address of a local string marks the out-parameter so the test can see that the call
    // leaves it alone; the pointer is never dereferenced.
    gls_env_t *env = reinterpret_cast<gls_env_t *>(&bad);
    // An unloadable client locale fails with TW_E_GLS_LOAD; the default environment stays current
    // and the count stays 1.
    EXPECT_EQ(CreateGlsEnv(v.get(), &env, 1), TW_E_GLS_LOAD);
    EXPECT_EQ(env, reinterpret_cast<gls_env_t *>(&bad));  // nothing handed out
    EXPECT_EQ(CheckGlsEnv(), &gls_env);
    EXPECT_EQ(glsenv_count, 1);
    EXPECT_EQ(CheckExistingGlsEnv(v.get(), &env), -1);
    // The default environment can still be initialised afterwards.
    EXPECT_EQ(chkglsinit(), 0);

    // InitGlsEnv on a listed environment restores the previous current one,
    // giving it a CLIENT_LOCALE copy when it had none.
    gls_env_t *created = nullptr;
    // Created under flag 0, and again after FreeAllGlsEnv, so that the default environment has no
    // CLIENT_LOCALE copy when InitGlsEnv runs.
    ASSERT_EQ(CreateGlsEnv(v.get(), &created, 0), 0);
    FreeAllGlsEnv();
    ASSERT_EQ(CreateGlsEnv(v.get(), &created, 0), 0);
    EXPECT_EQ(gls_env.settings->vars[TW_GLS_CLIENT_LOCALE], nullptr);
    // The load fails, the default environment becomes current again, and it receives the defaulted
    // CLIENT_LOCALE copy.
    EXPECT_EQ(InitGlsEnv(created), TW_E_GLS_LOAD);
    EXPECT_EQ(CheckGlsEnv(), &gls_env);
    EXPECT_STREQ(gls_env.settings->vars[TW_GLS_CLIENT_LOCALE], "en_US.8859-1");
}

TEST_F(Environments, FreeAllReturnsToTheDefault) {
    Values v(CreateGlsEnvLocale());
    gls_env_t *env = nullptr;
    ASSERT_EQ(CreateGlsEnv(v.get(), &env, 1), 0);
    ASSERT_EQ(CheckGlsEnv(), env);
    // Frees the environments that were created: the default becomes current again with no locale,
    // no initialised roles, no copies, and an empty list.
    FreeAllGlsEnv();
    EXPECT_EQ(CheckGlsEnv(), &gls_env);
    EXPECT_EQ(glsenv_count, 1);
    EXPECT_EQ(gls_env.locale, nullptr);
    EXPECT_EQ(gls_env.settings->initialised_roles, 0);
    EXPECT_EQ(gls_env.settings->vars[TW_GLS_CLIENT_LOCALE], nullptr);
    EXPECT_EQ(CheckExistingGlsEnv(v.get(), &env), -1);
    // The default is initialised again on its next use.
    install.env.set("CLIENT_LOCALE", "fr_FR.819");
    // chkglsinit reads the process variables again, so it picks up the CLIENT_LOCALE set after the
    // reset.
    EXPECT_EQ(chkglsinit(), 0);
    EXPECT_STREQ(gls_env.settings->category_names[0], "fr_FR.819");
}

}  // namespace
