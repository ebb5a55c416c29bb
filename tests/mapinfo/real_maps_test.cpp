#include "mapinfo/summary.h"
#include "tests/support/test_paths.h"

#include <algorithm>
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
    const std::regex melee(R"(^\((\d+)\).*)");
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto image = std::make_unique<MinimapImage>();
        const MapSummary summary = readMapSummary(path.c_str(), *image);
        ASSERT_TRUE(summary.opened);
        const std::string& name = summary.shownTexts[InfoMapName];
        EXPECT_TRUE(name.starts_with("Nom : "));
        EXPECT_GT(name.size(), std::string_view("Nom : ").size());
        EXPECT_NE(name, "Nom : ?");
        EXPECT_EQ(name.find("TRIGSTR_"), std::string::npos) << name;
        const auto lit = std::count_if(image->pixels.begin(), image->pixels.end(),
                                       [](uint8_t b) { return b != 0; });
        EXPECT_GT(lit, 256 * 256) << "the preview is (nearly) black";

        std::smatch match;
        const std::string file = path.filename().string();
        if (std::regex_match(file, match, melee)) {
            const auto drawn =
                std::count_if(summary.startLocations.begin(), summary.startLocations.end(),
                              [](const StartLocation& s) { return s.drawn; });
            EXPECT_EQ(drawn, std::stol(match[1].str()));
        }
    }
}

} // namespace
} // namespace tolvane
