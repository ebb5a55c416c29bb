#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "shell/catalogue_upkeep.h"
#include "shell/catalogue_watch.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/watch_clock.h"
#include "tests/support/language_guard.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using ::testing::ElementsAre;

// The collection is "maps" (a.w3x, tagged, and the empty folder sub), catalogued, with its
// folders watched on a clock the test moves.
class CatalogueWatchTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root / "maps" / "sub");
        writeMap(root / "maps", "a.w3x", sampleMap("Alpha"));
        Catalogue catalogue(database());
        catalogue.addRoot(path("maps"));
        indexCollection(catalogue, {});
        catalogue.addTags(catalogue.mapAt(path("maps/a.w3x"))->hash, {"gardée"});
    }

    std::string path(const fs::path& relative) const {
        return (root / relative).lexically_normal().string();
    }
    std::string database() const { return path("c.sqlite"); }
    // Lets the watch tell what changed, and the upkeep index it.
    void settle(CatalogueWatch& watch) {
        watch.sync();
        clock.advance(collectionWatchOptions().quiet);
        watch.sync();
        upkeep.waitUntilDone();
    }
    size_t mapCount() { return Catalogue(database()).mapCount(); }

    TempDir temp;
    fs::path root = fs::canonical(temp.path());
    ManualClock clock;
    CatalogueUpkeep upkeep{database(), ""};
};

TEST_F(CatalogueWatchTest, ABurstOfAThousandMapsIsCataloguedInOneUpdate) {
    CatalogueWatch watch(upkeep, clock.on(collectionWatchOptions()));
    watch.followCollection();
    upkeep.waitUntilDone();
    ASSERT_EQ(watch.coverage(), (WatchCoverage{2, {}}));

    for (int i = 0; i < 1000; ++i) {
        const fs::path folder = root / "maps" / (i < 500 ? "sub" : "new");
        fs::create_directories(folder);
        fs::copy_file(root / "maps" / "a.w3x", folder / ("m" + std::to_string(i) + ".w3x"));
    }
    settle(watch);
    EXPECT_EQ(upkeep.diskUpdates(), 1u);
    EXPECT_EQ(mapCount(), 1001u);

    // Maps removed and one moved: one more update, and the tag follows the map.
    for (int i = 500; i < 1000; ++i) {
        fs::remove(root / "maps" / "new" / ("m" + std::to_string(i) + ".w3x"));
    }
    fs::rename(root / "maps" / "a.w3x", root / "maps" / "sub" / "a.w3x");
    settle(watch);
    EXPECT_EQ(upkeep.diskUpdates(), 2u);
    EXPECT_EQ(mapCount(), 501u);
    Catalogue catalogue(database());
    EXPECT_FALSE(catalogue.mapAt(path("maps/a.w3x")));
    ASSERT_TRUE(catalogue.mapAt(path("maps/sub/a.w3x")));
    EXPECT_THAT(catalogue.mapAt(path("maps/sub/a.w3x"))->tags, ElementsAre("gardée"));

    // Other files, the catalogue's own among them, cause no update.
    fs::copy_file(database(), path("maps/c-copy.sqlite"));
    settle(watch);
    EXPECT_EQ(upkeep.diskUpdates(), 2u);
}

TEST_F(CatalogueWatchTest, AFolderTheSystemRefusesIsReadEveryPeriodAndSaidSo) {
    const LanguageGuard french("fr");
    FolderWatchOptions options = collectionWatchOptions();
    options.watchBudget = 1;
    CatalogueWatch watch(upkeep, clock.on(options));
    std::vector<WatchCoverage> told;
    watch.coverageChanged = [&](const WatchCoverage& coverage) { told.push_back(coverage); };
    watch.followCollection();
    upkeep.waitUntilDone();
    ASSERT_EQ(told, (std::vector<WatchCoverage>{{1, {path("maps/sub")}}}));
    EXPECT_EQ(coverageText(told.back(), options),
              "Le système refuse de surveiller 1 dossier : il est relu toutes les 30 s");
    EXPECT_EQ(coverageText(WatchCoverage{1, {}}, options), "");

    writeMap(root / "maps" / "sub", "s.w3x", sampleMap("Sigma"));
    settle(watch);
    EXPECT_EQ(mapCount(), 1u);
    clock.advance(options.pollPeriod);
    settle(watch);
    EXPECT_EQ(mapCount(), 2u);
    EXPECT_EQ(upkeep.diskUpdates(), 1u);
}

} // namespace
} // namespace tolvane::test
