#include "platform/i18n.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ResolveLanguage, FollowsTheUsersLocaleToItsCatalogueFrenchByDefaultEnglishOtherwise) {
    const std::vector<std::string> catalogued = {"en", "de", "es", "pl", "pt_BR"};
    struct Case {
        LanguageEnvironment environment;
        std::string expected;
    };
    // {TOLVANE_LANGUAGE, LANGUAGE, LC_ALL, LC_MESSAGES, LANG}
    const Case cases[] = {
        {{"", "", "", "", "fr_FR.UTF-8"}, "fr"},
        {{"", "", "", "", "fr_CA.UTF-8"}, "fr"},
        {{"", "", "", "", "fr_BE@euro"}, "fr"},
        {{"", "", "", "", "en_US.UTF-8"}, "en"},
        {{"", "", "", "", "en_GB"}, "en"},
        // A language with a catalogue, with whatever country, codeset and modifier.
        {{"", "", "", "", "de_DE.UTF-8"}, "de"},
        {{"", "", "", "", "de_AT@euro"}, "de"},
        {{"", "", "", "", "de"}, "de"},
        {{"", "", "", "", "es_ES.UTF-8"}, "es"},
        {{"", "", "", "", "es_MX.UTF-8"}, "es"},
        {{"", "", "", "", "pl_PL.UTF-8"}, "pl"},
        // A catalogue of one country serves that country only.
        {{"", "", "", "", "pt_BR.UTF-8"}, "pt_BR"},
        {{"", "", "", "", "pt_PT.UTF-8"}, "en"},
        {{"", "", "", "", "pt"}, "en"},
        // Any other language: English.
        {{"", "", "", "", "it_IT.UTF-8"}, "en"},
        {{"", "", "", "", "nl_NL"}, "en"},
        // No language: the sources' French.
        {{"", "", "", "", ""}, "fr"},
        {{"", "", "", "", "C"}, "fr"},
        {{"", "", "", "", "POSIX"}, "fr"},
        {{"", "", "", "", "C.UTF-8"}, "fr"},
        // LANGUAGE's first entry that has a catalogue or is French.
        {{"", "it:fr", "", "", "it_IT.UTF-8"}, "fr"},
        {{"", "it:en:fr", "", "", "fr_FR.UTF-8"}, "en"},
        {{"", "pt_PT:pl:de", "", "", "pt_PT.UTF-8"}, "pl"},
        {{"", "es_AR:es", "", "", "fr_FR.UTF-8"}, "es"},
        {{"", "en_US", "", "", "C.UTF-8"}, "en"},
        {{"", "it", "", "", "fr_FR.UTF-8"}, "fr"},
        {{"", "it", "", "", "de_DE.UTF-8"}, "de"},
        {{"", "it", "", "", "it_IT.UTF-8"}, "en"},
        // ... but not in the "C" locale, where gettext ignores it too.
        {{"", "en", "", "", "C"}, "fr"},
        {{"", "de", "", "", "C"}, "fr"},
        {{"", "en", "", "", ""}, "fr"},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"", "", "en_US.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"}, "en"},
        {{"", "", "", "fr_FR.UTF-8", "en_US.UTF-8"}, "fr"},
        {{"", "", "", "pl_PL.UTF-8", "de_DE.UTF-8"}, "pl"},
        {{"", "", "C", "", "en_US.UTF-8"}, "fr"},
        // Tolvane's own override, over everything else.
        {{"en", "fr", "fr_FR.UTF-8", "", ""}, "en"},
        {{"fr", "", "", "", "en_US.UTF-8"}, "fr"},
        {{"de", "", "", "", "fr_FR.UTF-8"}, "de"},
        {{"pt_BR", "", "", "", "C"}, "pt_BR"},
        {{"es_MX.UTF-8", "", "", "", "pl_PL.UTF-8"}, "es"},
        {{"pt", "", "", "", "fr_FR.UTF-8"}, "en"},
        {{"it", "", "", "", "fr_FR.UTF-8"}, "en"},
    };
    for (const Case& c : cases) {
        const LanguageEnvironment& e = c.environment;
        EXPECT_EQ(resolveLanguage(e, catalogued), c.expected)
            << "TOLVANE_LANGUAGE=" << e.tolvaneLanguage << " LANGUAGE=" << e.language
            << " LC_ALL=" << e.lcAll << " LC_MESSAGES=" << e.lcMessages << " LANG=" << e.lang;
    }
    // Without a catalogue of its own a language is English, as any other.
    EXPECT_EQ(resolveLanguage({"", "", "", "", "de_DE.UTF-8"}, {"en"}), "en");
}

TEST(FormatText, PutsNumberedArgumentsWhereThePatternSays) {
    struct Case {
        std::string_view pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"%1$s de %2$s", "Carte de Auteur"},
        {"%2$s's %1$s", "Auteur's Carte"},
        {"%1$s, %1$s", "Carte, Carte"},
        {"%3$d joueurs", "12 joueurs"},
        {"100 %% lu", "100 % lu"},
        // Not a directive, or an argument that is not there: left as written.
        {"%4$s %0$s %1$x %s %", "%4$s %0$s %1$x %s %"},
        {"%99999999999999999999$s", "%99999999999999999999$s"},
        {"%1$", "%1$"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.pattern, {"Carte", std::string("Auteur"), 12}), c.expected)
            << c.pattern;
    }
}

TEST(Translations, FrenchPluralsCountZeroAsOne) {
    EXPECT_EQ(std::string(translatePlural("%1$s carte", "%1$s cartes", 0)), "%1$s carte");
    EXPECT_EQ(translatePluralFormat("%1$s carte", "%1$s cartes", 1, 1), "1 carte");
    EXPECT_EQ(translatePluralFormat("%1$s carte", "%1$s cartes", 2, 2), "2 cartes");
}

TEST(Translations, EachCatalogueChoosesThePluralFormsOfItsLanguage) {
    struct Case {
        const char* language;
        uint64_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"en", 0, "0 problems"},    {"en", 1, "1 problem"},       {"de", 0, "0 Probleme"},
        {"de", 1, "1 Problem"},     {"de", 2, "2 Probleme"},      {"es", 0, "0 problemas"},
        {"es", 1, "1 problema"},    {"es", 21, "21 problemas"},   {"pt_BR", 0, "0 problema"},
        {"pt_BR", 1, "1 problema"}, {"pt_BR", 2, "2 problemas"},  {"pl", 0, "0 problemów"},
        {"pl", 1, "1 problem"},     {"pl", 2, "2 problemy"},      {"pl", 4, "4 problemy"},
        {"pl", 5, "5 problemów"},   {"pl", 12, "12 problemów"},   {"pl", 22, "22 problemy"},
        {"pl", 25, "25 problemów"}, {"pl", 112, "112 problemów"}, {"pl", 1002, "1002 problemy"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(useLanguage(c.language)) << c.language;
        EXPECT_EQ(translatePluralFormat("%1$s problème", "%1$s problèmes", c.count, c.count),
                  c.expected)
            << c.language << ", " << c.count;
    }
    useLanguage("fr");
}

TEST(Translations, ALanguageIsUsedOnlyWithItsCatalogue) {
    const test::LanguageGuard restore;
    // The build tree holds the English catalogue, found from the test's executable.
    EXPECT_FALSE(catalogueFolder("en").empty());
    EXPECT_TRUE(useLanguage("en"));
    EXPECT_EQ(currentLanguage(), "en");
    // A text the catalogue does not hold stays as written.
    EXPECT_EQ(std::string(translate("Texte sans traduction")), "Texte sans traduction");

    // One French text, two meanings: each context has its own translation.
    EXPECT_EQ(std::string(translate("Annuler")), "Cancel");
    EXPECT_EQ(std::string(translateInContext("commande", "Annuler")), "Undo");
    EXPECT_EQ(std::string(translateInContext("commande", "Texte sans traduction")),
              "Texte sans traduction");

    EXPECT_FALSE(useLanguage("xx"));
    EXPECT_EQ(currentLanguage(), "fr");
    EXPECT_TRUE(useLanguage("fr"));
    EXPECT_EQ(currentLanguage(), "fr");
    EXPECT_EQ(std::string(translateInContext("commande", "Annuler")), "Annuler");
}

} // namespace
} // namespace tolvane
