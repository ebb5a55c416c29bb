#include "platform/i18n.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ResolveLanguage, FollowsTheUsersLocaleFrenchByDefaultEnglishOtherwise) {
    const std::vector<std::string> catalogued = {"en", "pt_BR"};
    struct Case {
        LanguageEnvironment environment;
        std::string expected;
    };
    // {TOLVANE_LANGUAGE, LANGUAGE, LC_ALL, LC_MESSAGES, LANG}
    const Case cases[] = {
        {{"", "", "", "", "fr_FR.UTF-8"}, "fr"},
        {{"", "", "", "", "fr_CA.UTF-8"}, "fr"},
        {{"", "", "", "", "fr_BE@euro"}, "fr"},
        {{"", "", "", "", "de_DE.UTF-8"}, "en"},
        {{"", "", "", "", "en_US.UTF-8"}, "en"},
        {{"", "", "", "", "en_GB"}, "en"},
        {{"", "", "", "", "pt_BR.UTF-8"}, "pt_BR"},
        {{"", "", "", "", "pt_PT.UTF-8"}, "en"},
        // No language: the sources' French.
        {{"", "", "", "", ""}, "fr"},
        {{"", "", "", "", "C"}, "fr"},
        {{"", "", "", "", "POSIX"}, "fr"},
        {{"", "", "", "", "C.UTF-8"}, "fr"},
        // LANGUAGE's first entry that has a catalogue or is French.
        {{"", "de:fr", "", "", "de_DE.UTF-8"}, "fr"},
        {{"", "de:en:fr", "", "", "fr_FR.UTF-8"}, "en"},
        {{"", "en_US", "", "", "C.UTF-8"}, "en"},
        {{"", "de", "", "", "fr_FR.UTF-8"}, "fr"},
        {{"", "de", "", "", "de_DE.UTF-8"}, "en"},
        // ... but not in the "C" locale, where gettext ignores it too.
        {{"", "en", "", "", "C"}, "fr"},
        {{"", "en", "", "", ""}, "fr"},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"", "", "en_US.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"}, "en"},
        {{"", "", "", "fr_FR.UTF-8", "en_US.UTF-8"}, "fr"},
        {{"", "", "C", "", "en_US.UTF-8"}, "fr"},
        // Tolvane's own override, over everything else.
        {{"en", "fr", "fr_FR.UTF-8", "", ""}, "en"},
        {{"fr", "", "", "", "en_US.UTF-8"}, "fr"},
        {{"de", "", "", "", "fr_FR.UTF-8"}, "en"},
    };
    for (const Case& c : cases) {
        const LanguageEnvironment& e = c.environment;
        EXPECT_EQ(resolveLanguage(e, catalogued), c.expected)
            << "TOLVANE_LANGUAGE=" << e.tolvaneLanguage << " LANGUAGE=" << e.language
            << " LC_ALL=" << e.lcAll << " LC_MESSAGES=" << e.lcMessages << " LANG=" << e.lang;
    }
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
