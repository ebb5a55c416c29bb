#include "mapinfo/summary.h"
#include "presentation/summary_texts.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace tolvane {
namespace {

TEST(RealMaps, ShowANameAPreviewAndTheirStartLocations) {
    const auto files = test::sharedMapFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    // Matches names that begin with a number in brackets: "(2)BootyBay.w3m" gives 2. Other names
    // don't match and skip the marker count.
    const std::regex melee(R"(^\((\d+)\).*)");
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image, windowTextPrefixes());
        ASSERT_TRUE(summary.opened);
        const std::string& name = summary.shownTexts[InfoMapName];
        EXPECT_TRUE(name.starts_with("Nom : "));
        // The prefix is there even when no name was found, so the text must be longer than it,
        // must not be the "?" form, and must not still contain a TRIGSTR_ reference to the map's
        // string table.
        EXPECT_GT(name.size(), std::string_view("Nom : ").size());
        EXPECT_NE(name, "Nom : ?");
        EXPECT_EQ(name.find("TRIGSTR_"), std::string::npos) << name;
        const auto lit = std::count_if(image->pixels.begin(), image->pixels.end(),
                                       [](uint8_t b) { return b != 0; });
        // Counts bytes, not pixels: more than 65536 of the 262144 must be non-zero, a quarter of
        // the image.
        EXPECT_GT(lit, 256 * 256) << "the preview is (nearly) black";

        std::smatch match;
        // Kept in a variable because the match refers into this string and is read after the call.
        const std::string file = path.filename().string();
        if (std::regex_match(file, match, melee)) {
            const auto drawn =
                std::count_if(summary.startLocations.begin(), summary.startLocations.end(),
                              [](const StartLocation& s) { return s.drawn; });
            // Locations that were found but fell outside the drawing limits don't count here.
            EXPECT_EQ(drawn, std::stol(match[1].str()));
        }
    }
}

// What the game's map list shows of each real map, as read by hand from the files.
TEST(RealMaps, ShowTheirFactsAndNoProblems) {
    if (test::sharedMapFiles().empty()) {
        GTEST_SKIP() << "no real maps";
    }
    struct Known {
        const char* file;
        const char* facts;
    };
    const Known known[] = {
        {"(2)BootyBay.w3m",
         "Décor : Lordaeron (été)   Taille jouable : 160 x 72   Joueurs max : 2   Équipes : "
         "équipes libres (2)   Format : jeu d'origine   Jeu requis : 1.00   Aperçu personnalisé : "
         "non"},
        {"(8)Battleground.w3m",
         "Décor : Lordaeron (hiver)   Taille jouable : 128 x 128   Joueurs max : 8   Équipes : "
         "équipes libres (8)   Format : jeu d'origine   Jeu requis : 1.00   Aperçu personnalisé : "
         "non"},
        {"Capture The Flag Arena v1.3.w3x",
         "Décor : Orneval   Taille jouable : 64 x 64   Joueurs max : 10   Équipes : 5v5 + 2 "
         "ordinateurs   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : non"},
        {"Mini TD v3.3B Protected.w3x",
         "Décor : Norfendre   Taille jouable : 49 x 52   Joueurs max : 10   Équipes : coop à 10 + "
         "1 ordinateur   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : non"},
        {"WorldEditTestMap.w3x",
         "Décor : Lordaeron (été)   Taille jouable : 20 x 52   Joueurs max : 1   Équipes : un "
         "joueur + 1 ordinateur   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : "
         "non"},
        {"heldenkämpfe-pvp.w3x",
         "Décor : Tarides   Taille jouable : 52 x 52   Joueurs max : 1   Équipes : un joueur + 1 "
         "ordinateur   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : non"},
    };
    for (const Known& map : known) {
        const auto path = test::sharedMapsDir() / map.file;
        if (!std::filesystem::exists(path)) {
            continue;
        }
        SCOPED_TRACE(map.file);
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        EXPECT_EQ(factsLine(summary), map.facts);
        for (const MemberProblem& problem : summary.problems) {
            ADD_FAILURE() << problem.member << ": " << problem.detail;
        }
    }
}

} // namespace
} // namespace tolvane
