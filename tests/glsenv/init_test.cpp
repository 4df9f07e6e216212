// Initialising the client locale with the installation's real locales and
// conversion files: the defaults, a named client locale, the database
// locale and its converters, failures and their numbers, DBNLS mode, the
// multibyte byleng rule, the engine callbacks and two threads racing the
// first call.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gls/cktable.h"
#include "gls/locale.h"
#include "glsenv/glsenv.h"
#include "support/fixture.h"
#include "tarnwick/env.h"
#include "tarnwick/errors.h"
#include "tarnwick/gls_util.h"
#include "tarnwick/glsenv.h"
#include "tarnwick/ospath.h"
#include "tarnwick/primitives.h"
#include "tarnwick/tcb.h"

namespace {

using namespace tarnwick::glsenv;

// Reads the default environment's settings through gls_env directly, not through whichever
// environment is current.
class ClientLocale : public ::testing::Test {
  protected:
    void SetUp() override { TARNWICK_REQUIRE_BUILT_DATA(); }
    const GlsSettings &settings() const { return *gls_env.settings; }
    // True when the defaulted bit for v is set in the settings.
    bool defaulted(GlsVar v) const { return (settings().defaulted & defaulted_bit(v)) != 0; }
    tarnwick::test::BuiltInstall install;
};

// With no variables set, the client locale defaults to en_US.8859-1 and is loaded from its file
// rather than taken from the built-in locale.
TEST_F(ClientLocale, DefaultsToEnglishInLatin1WithoutConverters) {
    ASSERT_NE(CheckOsInit(), nullptr);
    const GlsSettings &s = settings();
    // initialised_roles is a bit mask; only the client role's bit is set.
    EXPECT_EQ(s.initialised_roles, 1 << kRoleClient);
    ASSERT_STREQ(s.vars[kClientLocale], "en_US.8859-1");
    EXPECT_TRUE(defaulted(kClientLocale));
    EXPECT_EQ(s.explicit_flags, 0);
    EXPECT_EQ(s.vars[kDbLocale], nullptr);  // kept only for an explicit client locale
    ASSERT_NE(s.client_locale, nullptr);
    EXPECT_NE(s.client_locale, gl_get_default_locale());  // loaded from its file
    EXPECT_STREQ(s.client_locale->names[tarnwick::gls::category_slot(GL_LC_TIME)].file,
                 "en_us/0333.lco");
    EXPECT_EQ(gls_env.locale, s.client_locale);
    // Without DB_LOCALE the database locale is the same object as the client locale, so no
    // converters are needed.
    EXPECT_EQ(s.db_locale, s.client_locale);
    EXPECT_EQ(s.client_to_db, nullptr);
    EXPECT_EQ(s.db_to_client, nullptr);
    EXPECT_EQ(s.output_conv, nullptr);
    EXPECT_EQ(s.input_conv, nullptr);
    // Every category carries the name en_US.819 with kind 1, even though the client locale was
    // given as en_US.8859-1.
    for (int c = 0; c < kCategoryCount; ++c) {
        EXPECT_STREQ(s.category_names[c], "en_US.819");
        EXPECT_EQ(s.category_kinds[c], 1);
    }
    EXPECT_STREQ(s.date_format, "%m/%d/%iY");
    EXPECT_EQ(s.date_format_set, 1);
    EXPECT_EQ(s.dbdate_style, 1);
    // The order is month, day, year (2, 1, 3), matching "%m/%d/%iY".
    EXPECT_EQ(s.date_order[0], 2);
    EXPECT_EQ(s.date_order[1], 1);
    EXPECT_EQ(s.date_order[2], 3);
    EXPECT_EQ(s.era_kind, 0);
    EXPECT_EQ(s.gregorian, 1);
    ASSERT_NE(s.month_names, nullptr);
    ASSERT_NE(s.month_abbrevs, nullptr);
    EXPECT_STREQ(s.month_names[0], "january");
    EXPECT_STREQ(s.month_names[11], "december");
    // The month names end with a null entry after the twelfth; index 8 of the abbreviations is the
    // ninth month.
    EXPECT_EQ(s.month_names[12], nullptr);
    EXPECT_STREQ(s.month_abbrevs[8], "sep");
    EXPECT_EQ(s.era_names, nullptr);  // en_US has no eras
    EXPECT_STREQ(ggetenv("CLIENT_LOCALE"), "en_US.8859-1");
    // zdx_gl_init reports 0 once the initialisation has succeeded.
    EXPECT_EQ(zdx_gl_init(), 0);
}

TEST_F(ClientLocale, NamedLocaleIsExplicitAndNamesTheDatabaseLocale) {
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    ASSERT_NE(CheckOsInit(), nullptr);
    const GlsSettings &s = settings();
    EXPECT_STREQ(s.vars[kClientLocale], "de_DE.819");
    EXPECT_FALSE(defaulted(kClientLocale));
    // An explicit client locale sets bit 0 of explicit_flags and gives DB_LOCALE a defaulted copy
    // of the same name.
    EXPECT_EQ(s.explicit_flags & 1, 1);
    EXPECT_STREQ(s.vars[kDbLocale], "de_DE.819");
    EXPECT_TRUE(defaulted(kDbLocale));
    EXPECT_STREQ(s.category_names[0], "de_DE.819");
    EXPECT_EQ(s.client_to_db, nullptr);
    // Not an en_us time category: the locale's own date format.
    const auto &own = s.client_locale->time->formats[tarnwick::gls::kDateFormat];
    ASSERT_GT(own.len_bytes, 0u);
    EXPECT_STREQ(s.date_format, own.mb);
    EXPECT_EQ(s.dbdate_style, 0);
    // Names are lower-cased under the locale's case rules.
    ASSERT_NE(s.month_names, nullptr);
    EXPECT_STREQ(s.month_names[0], "januar");
    EXPECT_STREQ(s.month_names[2], "m\xe4rz");
}

TEST_F(ClientLocale, DbdateAndGlDateSettleTheFormat) {
    // DBDATE wins over GL_DATE at initialisation, and its raw text is kept.
    install.env.set("DBDATE", "Y4MD-");
    install.env.set("GL_DATE", "%d %B %Y");
    ASSERT_NE(CheckOsInit(), nullptr);
    EXPECT_STREQ(settings().date_format, "%iY-%m-%d");
    EXPECT_EQ(settings().dbdate_style, 1);
    EXPECT_STREQ(settings().vars[kDbdate], "Y4MD-");

    install.env.unset("DBDATE");
    // freegls is needed before chkglsinit so that the changed variables are read again.
    freegls();
    ASSERT_EQ(chkglsinit(), 0);
    EXPECT_STREQ(settings().date_format, "%d %B %Y");
    EXPECT_EQ(settings().dbdate_style, 0);
    EXPECT_EQ(settings().vars[kDbdate], nullptr);  // the earlier copy went

    install.env.set("DBDATE", "DMY");  // no year length
    freegls();
    // A DBDATE without a year length fails the whole initialisation with TW_E_DATEFMT.
    EXPECT_EQ(chkglsinit(), TW_E_DATEFMT);
}

// Engine failures and the library's numbers for them.
TEST_F(ClientLocale, FailuresMapToLibraryNumbers) {
    // A CLIENT_LOCALE value naming each category separately, with GL_COLLATE in utf8 and the other
    // categories in 819.
    const std::string mixed =
        "GL_CTYPE = en_US.819 ; GL_COLLATE = en_US.utf8 ; GL_NUMERIC = en_US.819 ; "
        "GL_MONETARY = en_US.819 ; GL_TIME = en_US.819 ; GL_MESSAGES = en_US.819 ; ";
    const struct {
        const char *client;
        const char *db;
        int error;
    } cases[] = {
        {"xx_YY.819", nullptr, TW_E_GLS_LOAD},         // no such locale file
        {"de_DE.nosuchset", nullptr, TW_E_GLS_LOAD},   // no specifier, no platform file
        {mixed.c_str(), nullptr, TW_E_GLS_MIXED},      // categories of two code sets
        {"en_US.819", "ja_JP.sjis", TW_E_GLS_NOCONV},  // no conversion file for the pair
    };
    // Each row starts from a fresh state. A failure leaves no initialised role and no converter,
    // stores its error for get_glserror, and makes zdx_gl_init report -1.
    for (const auto &c : cases) {
        install.env.set("CLIENT_LOCALE", c.client);
        if (c.db != nullptr) {
            install.env.set("DB_LOCALE", c.db);
        } else {
            install.env.unset("DB_LOCALE");
        }
        freegls();
        EXPECT_EQ(chkglsinit(), c.error) << c.client;
        EXPECT_EQ(get_glserror(), c.error) << c.client;
        EXPECT_EQ(settings().initialised_roles, 0) << c.client;
        EXPECT_EQ(settings().client_to_db, nullptr) << c.client;
        EXPECT_EQ(zdx_gl_init(), -1) << c.client;
    }
    // A locale name of 286 characters or more is refused before loading.
    gl_locale_t *loc = nullptr;
    // A name of 286 characters is refused with TW_E_GLS_LOAD; a normal name loads and has to be
    // released with gl_lc_unload.
    EXPECT_EQ(get_locale(&loc, std::string(286, 'a').c_str(), nullptr), TW_E_GLS_LOAD);
    EXPECT_EQ(get_locale(&loc, "en_US.819", nullptr), 0);
    gl_lc_unload(loc);
}

TEST_F(ClientLocale, FirstBlockCallFailsThenTheBlockIsThere) {
    install.env.set("CLIENT_LOCALE", "xx_YY.819");
    // The first call fails; the second returns the block even though the locale did not load.
    EXPECT_EQ(CheckOsInit(), nullptr);
    EXPECT_NE(CheckOsInit(), nullptr);
    // A failed load leaves the null locale, carrying the engine's code.
    EXPECT_EQ(zdx_get_gl_locale_thread(), gl_get_null_locale());
    EXPECT_EQ(gl_get_null_locale()->error, 8);
}

// A malformed locale file: engine code 11, which zdx_gl_init reports as 9.
TEST_F(ClientLocale, MalformedLocaleFileIsReportedAsBadArgument) {
    // GL_PATH points at a directory holding a copy of the built registry, so that xx_YY.819
    // resolves to files, while both its locale file and its platform file hold junk.
    tarnwick::test::TempDir dir;
    std::ifstream registry(tarnwick::test::built_data_dir() + "/gls/cm3/registry");
    std::stringstream text;
    text << registry.rdbuf();
    dir.write("registry", text.str());
    dir.write("xx_yy/0333.lco", "not a locale file\n");
    dir.write("os/xx_YY.819", "not a locale file either\n");
    install.env.set("GL_PATH", dir.path().string());
    install.env.set("CLIENT_LOCALE", "xx_YY.819");
    EXPECT_EQ(CheckOsInit(), nullptr);
    // Even so, the library reports the failure as a load error.
    EXPECT_EQ(get_glserror(), TW_E_GLS_LOAD);
    EXPECT_EQ(zdx_gl_init(), -1);
    EXPECT_EQ(gl_get_null_locale()->error, 9);
}

TEST_F(ClientLocale, GetiniterrMapsTheGlsError) {
    // getiniterr maps the stored GLS error to a library number and stores the mapped value back;
    // values outside the listed groups, such as -9, 7 and TW_E_GLS_ASCII, pass through unchanged.
    const struct {
        int stored;
        int mapped;
    } cases[] = {{8, TW_E_GLS_LOAD},
                 {9, TW_E_GLS_LOAD},
                 {11, TW_E_GLS_LOAD},
                 {21, TW_E_GLS_LOAD},
                 {12, TW_E_GLS_MIXED},
                 {58, TW_E_GLS_MIXED},
                 {3, TW_E_GLS_NOMEM},
                 {-2, TW_E_GLS_NOMEM},
                 {-1, TW_E_GLS_ENVVAR},
                 {-3, TW_E_GLS_ENVVAR},
                 {-8, TW_E_GLS_ENVVAR},
                 {-9, -9},
                 {7, 7},
                 {TW_E_GLS_ASCII, TW_E_GLS_ASCII}};
    for (const auto &c : cases) {
        set_glserror(c.stored);
        EXPECT_EQ(getiniterr(), c.mapped) << c.stored;
        EXPECT_EQ(get_glserror(), c.mapped) << c.stored;
    }
}

TEST_F(ClientLocale, InitFeLoadsAgainWithoutLeaking) {
    ASSERT_NE(CheckOsInit(), nullptr);
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    // init_fe loads again from the current CLIENT_LOCALE, replacing the categories loaded by
    // CheckOsInit.
    ASSERT_EQ(init_fe(), 0);
    EXPECT_STREQ(settings().category_names[0], "de_DE.819");
    EXPECT_EQ(settings().initialised_roles, 1 << kRoleClient);
    install.env.set("CLIENT_LOCALE", "xx_YY.819");
    // A failed reload returns -1, clears the client role, and leaves the engine's error unmapped.
    EXPECT_EQ(init_fe(), -1);
    EXPECT_EQ(get_glserror(), GL_LC_E_NOFILE);  // the engine's code, not yet mapped
    EXPECT_EQ(settings().initialised_roles, 0);
    install.env.unset("CLIENT_LOCALE");
    // thr_initgls(1) then loads the en_US default again, whose money state comes from DBMONEY, as
    // the conventions tests show for en_US.
    EXPECT_EQ(thr_initgls(1), 0);
    EXPECT_EQ(money_settings().state, kMoneyFromDbmoney);
}

TEST_F(ClientLocale, OnlyTheClientRoleInitialises) {
    // Only role 1 initialises; roles 2 and 0 return -1, load no locale and register no callbacks.
    EXPECT_EQ(initgls(2), -1);
    EXPECT_EQ(initgls(0), -1);
    EXPECT_EQ(settings().initialised_roles, 0);
    EXPECT_EQ(gls_env.locale, nullptr);
    EXPECT_EQ(_gl_get_ext_funcptr(TW_GL_EXT_GETENV), nullptr);  // nothing registered
    EXPECT_EQ(initgls(1), 0);
    EXPECT_EQ(settings().initialised_roles, 1 << kRoleClient);
    // A second call for the same role returns 0 and changes nothing.
    EXPECT_EQ(initgls(1), 0);  // once per role
}

TEST_F(ClientLocale, ConvertersBetweenClientAndDatabaseCodeSets) {
    install.env.set("CLIENT_LOCALE", "en_US.819");
    install.env.set("DB_LOCALE", "en_US.utf8");
    ASSERT_NE(CheckOsInit(), nullptr);
    const GlsSettings &s = settings();
    EXPECT_STREQ(s.vars[kDbLocale], "en_US.utf8");
    EXPECT_FALSE(defaulted(kDbLocale));
    // Different code sets on the client and database sides give a converter in each direction, but
    // no platform pair.
    ASSERT_NE(s.client_to_db, nullptr);
    ASSERT_NE(s.db_to_client, nullptr);
    EXPECT_EQ(s.output_conv, nullptr);  // the client role has no platform pair
    EXPECT_EQ(s.input_conv, nullptr);
    ASSERT_NE(s.db_locale, nullptr);
    EXPECT_NE(s.db_locale, s.client_locale);
    EXPECT_STREQ(s.db_locale->names[0].codeset, "utf8");

    // The converted copy is allocated and freed by the caller; the test data turns the one-byte
    // character into two bytes.
    char *converted = convert_client_to_db("caf\xe9");
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(converted, "caf\xc3\xa9");
    std::free(converted);
    // Values sent with a connection go in the database's code set.
    env_varlist_t list{};
    // The copied variable list carries its values in the database's code set and must be released
    // with _osfreevlist.
    ASSERT_EQ(_oscpevlist(&list, "/d\xe9"), 0);
    ASSERT_GE(list.count, 1);
    EXPECT_STREQ(list.values[0], "/d\xc3\xa9");
    _osfreevlist(&list);

    // A database locale whose code set nobody knows needs no converter.
    install.env.set("DB_LOCALE", "nonsense");
    freegls();
    ASSERT_EQ(chkglsinit(), 0);
    EXPECT_EQ(settings().client_to_db, nullptr);
    EXPECT_EQ(settings().db_locale, settings().client_locale);
}

TEST_F(ClientLocale, ConverterLoadedByName) {
    // cv starts as a non-null marker, so each case shows that the call overwrote it: 1 with a
    // loaded converter, 0 for the same code set, and -1 with GL_CV_E_NOFILE when no file exists.
    gl_conv_t *cv = reinterpret_cast<gl_conv_t *>(1);
    EXPECT_EQ(get_csc_desc(&cv, "en_US.utf8", "en_US.819"), 1);
    ASSERT_NE(cv, nullptr);
    gl_cv_unload(cv);
    EXPECT_EQ(get_csc_desc(&cv, "de_DE.819", "en_US.819"), 0);
    EXPECT_EQ(cv, nullptr);
    EXPECT_EQ(get_csc_desc(&cv, "ja_JP.sjis", "en_US.819"), -1);
    EXPECT_EQ(cv, nullptr);  // no sentinel is handed out
    EXPECT_EQ(get_glserror(), GL_CV_E_NOFILE);
}

TEST_F(ClientLocale, DbnlsModeTakesTheCategoriesFromTheLcVariables) {
    install.env.set("DBNLS", "1");
    // A platform locale name gives category kind 0 and is loaded from the "os" file, while generic
    // names such as de_DE.819 give kind 1.
    install.env.set("LC_CTYPE", "de_DE.ISO-8859-1");  // a platform name: the "os" files
    install.env.set("LC_COLLATE", "de_DE.819");
    install.env.set("LC_NUMERIC", "de_DE.819");
    install.env.set("LC_MONETARY", "de_DE.819");
    install.env.set("LC_TIME", "en_US.819");
    ASSERT_NE(CheckOsInit(), nullptr);
    const GlsSettings &s = settings();
    EXPECT_EQ(s.dbnls_mode, 1);
    EXPECT_EQ(s.explicit_flags, 0);
    EXPECT_EQ(s.category_kinds[0], 0);
    EXPECT_STREQ(s.category_names[0], "de_DE.819");  // the generic form
    EXPECT_EQ(s.category_kinds[1], 1);
    EXPECT_STREQ(s.category_names[4], "en_US.819");
    EXPECT_EQ(s.category_kinds[5], 0);  // MESSAGES follows CTYPE
    EXPECT_STREQ(s.client_locale->names[0].file, "os/de_DE.ISO-8859-1");
    EXPECT_STREQ(s.date_format, "%m/%d/%iY");  // an en_us time category
    // DBNLS mode takes the categories from the LC variables and keeps no CLIENT_LOCALE copy.
    EXPECT_EQ(s.vars[kClientLocale], nullptr);
    EXPECT_EQ(s.vars[kLcCtype], nullptr);  // copies only with an explicit client locale
}

TEST_F(ClientLocale, DbnlsModeWithExplicitClientLocaleKeepsCategoryCopies) {
    install.env.set("DBNLS", "2");
    install.env.set("CLIENT_LOCALE", "fr_FR.819");
    ASSERT_NE(CheckOsInit(), nullptr);
    const GlsSettings &s = settings();
    EXPECT_EQ(s.dbnls_mode, 2);
    // With an explicit client locale in DBNLS mode, each LC copy is filled from CLIENT_LOCALE and
    // marked as defaulted.
    for (GlsVar v : {kLcCtype, kLcCollate, kLcNumeric, kLcMonetary, kLcTime}) {
        EXPECT_STREQ(s.vars[v], "fr_FR.819") << kGlsVarNames[v];
        EXPECT_TRUE(defaulted(v)) << kGlsVarNames[v];
    }
    EXPECT_EQ(s.vars[kDbLocale], nullptr);  // not kept in DBNLS mode
}

TEST_F(ClientLocale, DbnlsModeNeedsEveryCategory) {
    // The variables were read before DBNLS mode was asked for, so the
    // categories it needs have no value.
    ASSERT_NE(CheckOsInit(), nullptr);
    install.env.set("DBNLS", "1");
    freegls();
    EXPECT_EQ(chkglsinit(), TW_E_GLS_DBNLS);
}

// A two-byte character table in which "A" leads: "AB" is one character.
TEST(AsciiCheck, MultibyteLocaleMustKeepAsciiLettersSingle) {
    using namespace tarnwick::gls;
    // Builds a two-byte character table: for each byte from 1 to 0x7f the key is that byte
    // followed by "B", one byte long except for "A", where it is two.
    unsigned char none[2] = {0, 0};
    CkTable *table = nullptr;
    ASSERT_EQ(create_cktable(2, 2, 1, 0, none, &table), kGlOk);
    unsigned char item[2] = {0, 0};
    for (unsigned b = 1; b < 0x80; ++b) {
        const unsigned char key[2] = {static_cast<unsigned char>(b), 'B'};
        const std::size_t len = b == 'A' ? 2 : 1;
        ASSERT_EQ(insert_key(*table, key, len, item), kGlOk);
    }
    // A key with a high lead byte makes the table multibyte.
    const unsigned char wide[2] = {0x81, 0x40};
    ASSERT_EQ(insert_key(*table, wide, 2, item), kGlOk);
    // Copies the null ctype and points it at the table; refresh_locale must run before keeps_ascii
    // reads the locale.
    CtypeData ctype = *null_ctype();
    ctype.chars = table;
    gl_locale *loc = nullptr;
    ASSERT_EQ(create_locale(&loc), kGlOk);
    loc->ctype = &ctype;
    ASSERT_EQ(refresh_locale(*loc), kGlOk);
    // "A" starts a two-byte character, so the locale fails the check, while the built-in default
    // passes.
    EXPECT_FALSE(keeps_ascii(loc));
    EXPECT_TRUE(keeps_ascii(default_locale()));
    // Points the locale back at the shared null ctype before destroy_locale; the table is freed
    // separately afterwards.
    loc->ctype = null_ctype();
    destroy_locale(loc);
    free_cktable(table);
}

TEST_F(ClientLocale, BylengFollowsAMultibyteClientLocale) {
    install.env.set("CLIENT_LOCALE", "ja_JP.utf8");
    ASSERT_NE(CheckOsInit(), nullptr);
    // byleng returns the field length without trailing blanks, where a blank is any blank of the
    // locale. In "ab" followed by the three-byte space and " ", both trailing blanks are dropped,
    // which gives 2.
    const std::string ideographic_space = "\xe3\x80\x80";
    const struct {
        std::string field;
        int expected;
    } cases[] = {
        {"ab   ", 2},
        {"", 0},
        {"   ", 0},
        {"ab" + ideographic_space + " ", 2},  // a blank of the locale, not only 0x20
        {"\xe6\x97\xa5" + ideographic_space, 3},
        {"ab\t", 3},       // a control blank ends no field
        {"a\xe3\x80", 1},  // a cut character ends the walk
        {"a \xff  ", 1},   // an invalid byte ends it: the open run counts
        {"a\xff b", 1},
    };
    // The remaining rows show that a tab is kept, and that a cut or invalid byte ends the walk at
    // the length counted so far.
    for (const auto &c : cases) {
        EXPECT_EQ(byleng(c.field.data(), static_cast<int>(c.field.size())), c.expected)
            << "[" << c.field << "]";
    }
    EXPECT_EQ(zdx_byleng("ab\xe3\x80\x80", 5), 5);  // the single-byte rule only
}

TEST_F(ClientLocale, BylengOfASingleByteLocaleTrimsOnlyBlanks) {
    install.env.set("CLIENT_LOCALE", "de_DE.819");
    ASSERT_NE(CheckOsInit(), nullptr);
    // Under this locale the byte 0xa0 is not trimmed, so "ab\xa0  " keeps 3 bytes.
    EXPECT_EQ(byleng("ab\xa0  ", 5), 3);
    EXPECT_EQ(byleng("ab  ", 4), 2);
}

TEST_F(ClientLocale, CharFieldsCompareUnderTheLocaleCollation) {
    gl_locale_t *latin1 = nullptr;
    gl_locale_t *utf8 = nullptr;
    ASSERT_EQ(get_locale(&latin1, "en_US.819", nullptr), 0);
    ASSERT_EQ(get_locale(&utf8, "ja_JP.utf8", nullptr), 0);
    // Each row compares two fields under a locale and gives the expected sign and error code; err
    // is written on each call.
    const struct {
        gl_locale_t *loc;
        std::string a;
        std::string b;
        int expected;
        int error;
    } cases[] = {
        {latin1, "a ", "B", -1, 0},                  // the collation, not the code order
        {latin1, "\xe9", "f", -1, 0},                // an accented letter beside its base
        {latin1, "ab  ", "ab", 0, 0},                // trailing blanks do not count
        {latin1, "  ", "   ", 0, 0},                 // all blanks are equal
        {latin1, "", "a", -1, 0},                    // an empty field first
        {latin1, "b", std::string("\0a", 2), 1, 0},  // a field starting with NUL first
        {latin1, std::string("ab\0x", 4), std::string("ab\0y", 4), 0, 0},  // text ends at a NUL
        {utf8, "\xe3\x81\x82", "\xe3\x81\x84", -1, 0},
        {utf8, "\xe3\x81\x84\xe3\x80\x80 ", "\xe3\x81\x84", 0, 0},
        {utf8, "a\xff", "a", 0, TW_E_BADCHAR},      // no character of the code set
        {gl_get_default_locale(), "a", "B", 1, 0},  // code-set order: as charcmp
        {nullptr, "ab", "ab  ", 0, 0},
    };
    // The default locale compares by code-set order, so "a" sorts after "B"; a null locale still
    // ignores trailing blanks.
    for (const auto &c : cases) {
        int err = 0;
        EXPECT_EQ(osglsbycmpr(c.loc, c.a.data(), static_cast<int>(c.a.size()), c.b.data(),
                              static_cast<int>(c.b.size()), &err),
                  c.expected)
            << "[" << c.a << "] [" << c.b << "]";
        EXPECT_EQ(err, c.error) << "[" << c.a << "] [" << c.b << "]";
    }
    gl_lc_unload(latin1);
    gl_lc_unload(utf8);
}

TEST_F(ClientLocale, PlatformPairConvertsValuesAndFileNames) {
    ASSERT_NE(CheckOsInit(), nullptr);
    // A platform that works in UTF-8 beside the Latin-1 library.
    ASSERT_EQ(initcscdesc(nullptr, "en_US.819", "en_US.utf8", "en_US.819"), 0);
    const GlsSettings &s = settings();
    ASSERT_NE(s.output_conv, nullptr);
    ASSERT_NE(s.input_conv, nullptr);
    EXPECT_EQ(s.client_to_db, nullptr);

    // convert_input turns a platform value into the library's code set; the caller frees the copy.
    char *value = convert_input("caf\xc3\xa9");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "caf\xe9");
    std::free(value);
    // Process values with 8-bit bytes come to the table lookups converted.
    install.env.set("DBPATH", "/d\xc3\xa9");
    // ggetenv2 applies the same conversion to process values that contain 8-bit bytes.
    EXPECT_STREQ(ggetenv2("DBPATH"), "/d\xe9");

    tarnwick::test::TempDir dir;
    dir.write("caf\xc3\xa9", "x");
    const std::string library_name = dir.path().string() + "/caf\xe9";
    char buf[260];
    // The library name is turned into the platform's name, so _ofreadable finds the file written
    // with the UTF-8 name.
    EXPECT_EQ(convert_output_name(library_name.c_str(), buf, sizeof buf),
              NameConversion::kConverted);
    EXPECT_EQ(std::string(buf), dir.path().string() + "/caf\xc3\xa9");
    EXPECT_EQ(_ofreadable(library_name.c_str()), 1);
    // A converted name longer than the platform's area is not tried.
    const std::string long_name = "/" + std::string(150, '\xe9');
    EXPECT_EQ(convert_output_name(long_name.c_str(), buf, sizeof buf), NameConversion::kFailed);
    EXPECT_EQ(_ofreadable(long_name.c_str()), 0);

    // The same code set on both sides needs no pair.
    ASSERT_EQ(initcscdesc(nullptr, "en_US.819", "en_US.819", "en_US.819"), 0);
    EXPECT_EQ(settings().output_conv, nullptr);
    EXPECT_EQ(_ofreadable(library_name.c_str()), 0);  // the Latin-1 name is not there
}

TEST_F(ClientLocale, SavedLocaleAndConvertersComeBack) {
    ASSERT_NE(CheckOsInit(), nullptr);
    GlsSettings &s = *gls_env.settings;
    gl_locale_t *original = s.client_locale;
    gl_locale_t *other = nullptr;
    ASSERT_EQ(get_locale(&other, "de_DE.819", nullptr), 0);
    gl_conv_t *out = nullptr;
    gl_conv_t *in = nullptr;
    ASSERT_EQ(get_csc_desc(&out, "en_US.utf8", "en_US.819"), 1);
    ASSERT_EQ(get_csc_desc(&in, "en_US.819", "en_US.utf8"), 1);

    // A caller put another locale in place and set the first aside.
    EXPECT_EQ(restorelang(&gls_env), -1);  // nothing saved yet
    s.saved_locale = original;
    s.client_locale = other;
    gls_env.locale = other;
    EXPECT_EQ(restorelang(&gls_env), 0);
    EXPECT_EQ(gls_env.locale, original);
    EXPECT_EQ(s.client_locale, original);
    EXPECT_EQ(s.saved_locale, nullptr);

    s.saved_conv[0] = out;
    s.saved_conv[1] = in;
    EXPECT_EQ(restorelocsp(&gls_env), 0);
    EXPECT_EQ(s.output_conv, out);
    EXPECT_EQ(s.input_conv, in);
    EXPECT_EQ(restorelocsp(&gls_env), -1);

    s.saved_locale = other;
    s.saved_conv[0] = nullptr;
    s.saved_conv[1] = nullptr;
    // restoreploc restores the saved locale and both saved platform converters, here null.
    EXPECT_EQ(restoreploc(&gls_env), 0);  // the locale and an empty platform pair
    EXPECT_EQ(gls_env.locale, other);
    EXPECT_EQ(s.output_conv, nullptr);
    EXPECT_EQ(restoreploc(&gls_env), -1);
    EXPECT_EQ(restoreploc(nullptr), -1);

    // Puts the original locale back before the loaded objects are released.
    s.saved_locale = original;
    EXPECT_EQ(restorelang(&gls_env), 0);
    gl_lc_unload(other);
    gl_cv_unload(out);
    gl_cv_unload(in);
}

TEST_F(ClientLocale, CallbacksServeTheEngine) {
    // initgls registers the library's callbacks in the engine's slot order, and the loop checks
    // each slot.
    ASSERT_EQ(initgls(1), 0);
    const gl_extfunc_t expected[TW_GL_EXT_SLOTS] = {
        reinterpret_cast<gl_extfunc_t>(&cl_ext_getenv),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_errno),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fclose),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_feof),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_ferror),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fgetc),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fgets),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fopen),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_free),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fseek),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_ftell),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_fwrite),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_getc),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_malloc),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_ungetc),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_putenv),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_currdate),
        reinterpret_cast<gl_extfunc_t>(&cl_ext_currtime)};
    for (int slot = 0; slot < TW_GL_EXT_SLOTS; ++slot) {
        EXPECT_EQ(_gl_get_ext_funcptr(slot), expected[slot]) << slot;
    }
    // The engine now reads variables through the library: the GLS copies too.
    EXPECT_STREQ(_gl_ext_getenv("CLIENT_LOCALE"), "en_US.8859-1");
    // A null context yields the library's own temperr; otherwise the context passed in comes back.
    EXPECT_EQ(_gl_ext_errno(nullptr), &temperr);
    int ctx = 0;
    EXPECT_EQ(_gl_ext_errno(&ctx), &ctx);

    char dbdate[] = "DBDATE=Y4MD-";
    // cl_ext_putenv sets the process variable. It refuses text without "=" and names of 81
    // characters, and accepts names of 80.
    EXPECT_EQ(cl_ext_putenv(dbdate), 0);
    EXPECT_STREQ(ggetenv("DBDATE"), "Y4MD-");
    char no_equals[] = "DBDATE";
    EXPECT_EQ(cl_ext_putenv(no_equals), -1);
    std::string long_name = std::string(81, 'N') + "=v";
    EXPECT_EQ(cl_ext_putenv(long_name.data()), -1);
    std::string longest = std::string(80, 'N') + "=v";
    EXPECT_EQ(cl_ext_putenv(longest.data()), 0);
    EXPECT_STREQ(std::getenv(std::string(80, 'N').c_str()), "v");
    install.env.unset(std::string(80, 'N'));
    install.env.unset("DBDATE");

    // The date comes back as month, day, year, with the month from 1 to 12.
    int16_t mdy[3] = {};
    ASSERT_EQ(cl_ext_currdate(mdy), 0);
    EXPECT_GE(mdy[0], 1);
    EXPECT_LE(mdy[0], 12);
    EXPECT_GE(mdy[2], 2024);
    int tm[12];
    // Filled with 0x55 first so that fields the call zeroes show as written; tm[5] holds the month
    // minus one.
    std::memset(tm, 0x55, sizeof tm);
    ASSERT_EQ(cl_ext_currtime(tm), 0);
    EXPECT_EQ(tm[0], 0);
    EXPECT_EQ(tm[10], 0);
    EXPECT_EQ(tm[11], 0);
    EXPECT_EQ(tm[5], mdy[0] - 1);
}

TEST_F(ClientLocale, Gls8bitfsysSetsTheFlagOnlyFor0And1) {
    const struct {
        const char *value;
        int before;
        int after;
    } cases[] = {{"0", 1, 0}, {"1", 0, 1}, {"2", 1, 1}, {"2", 0, 0}, {nullptr, 0, 0}};
    // GLS8BITFSYS set to "0" or "1" sets the flag to that value; any other value, or none, leaves
    // the flag as it was.
    for (const auto &c : cases) {
        if (c.value != nullptr) {
            install.env.set("GLS8BITFSYS", c.value);
        } else {
            install.env.unset("GLS8BITFSYS");
        }
        _8bitfsys = c.before;
        set8bitfsys();
        EXPECT_EQ(_8bitfsys, c.after) << (c.value ? c.value : "unset");
    }
}

TEST(Aliases, LegacyCodeSetNames) {
    const struct {
        const char *alias;
        const char *locale;
    } cases[] = {{"ksc", "ko_KR.ksc"},
                 {"ascii", "en_US.8859-1"},
                 {"8859-1", "en_US.8859-1"},
                 {"gb2312", "zh_CN.gb"},
                 {"jis208", "ja_JP.ujis"},
                 {"sjis", "ja_JP.sjis"},
                 {"cccii", "zh_TW.cccii"},
                 {"sbig5", "zh_TW.sbig5"},
                 {"KSC", nullptr},
                 {"utf8", nullptr},
                 {"", nullptr},
                 {nullptr, nullptr}};
    // Aliases are matched in lower case only; "KSC", unknown names, the empty string and null give
    // null.
    for (const auto &c : cases) {
        const char *got = getalsloc(c.alias);
        if (c.locale == nullptr) {
            EXPECT_EQ(got, nullptr) << (c.alias ? c.alias : "null");
        } else {
            EXPECT_STREQ(got, c.locale) << c.alias;
        }
    }
}

TEST_F(ClientLocale, TwoThreadsRacingTheFirstCallInitialiseOnce) {
    install.env.set("CLIENT_LOCALE", "ja_JP.ujis");
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    std::vector<ostcb *> blocks(kThreads);
    std::vector<gl_locale_t *> locales(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread counts itself in, then spins until all four have started, so that the first
        // CheckOsInit calls overlap.
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            blocks[i] = CheckOsInit();
            locales[i] = zdx_get_gl_locale_thread();
        });
    }
    for (auto &t : threads) t.join();
    // Every thread gets a block and the same locale object, and the client role is initialised
    // once.
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_NE(blocks[i], nullptr) << i;
        EXPECT_EQ(locales[i], locales[0]) << i;
    }
    ASSERT_NE(locales[0], nullptr);
    EXPECT_EQ(settings().initialised_roles, 1 << kRoleClient);
    EXPECT_STREQ(locales[0]->names[0].codeset, "ujis");
    EXPECT_STREQ(settings().vars[kClientLocale], "ja_JP.ujis");
}

}  // namespace
