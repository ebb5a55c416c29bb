#include "catalogue/indexer.h"
#include "shell/catalogue_copies.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/fake_trash.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Three copies of one map in two folders, and a map of its own, catalogued.
class OtherCopiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(maps() / "old");
        writeMap(maps(), "Duel a.w3x", sampleMap("Duel"));
        writeMap(maps(), "Duel b.w3x", sampleMap("Duel"));
        writeMap(maps() / "old", "Duel c.w3x", sampleMap("Duel"));
        writeMap(maps(), "Alone.w3x", sampleMap("Alone"));
        catalogue_.addRoot(catalogueFolderPath(maps().string()));
        indexCollection(catalogue_, {});
    }

    fs::path maps() const { return temp_.path() / "maps"; }
    CatalogueRow row(const fs::path& file) { return *catalogue_.mapAt(file.string()); }

    TempDir temp_;
    Catalogue catalogue_{(temp_.path() / "c.sqlite").string()};
    FakeTrash trash_;
};

TEST_F(OtherCopiesTest, EveryCopyButTheKeptOneGoesAndLeavesTheCatalogue) {
    const std::vector<fs::path> duels = {maps() / "Duel b.w3x", maps() / "Duel a.w3x",
                                         maps() / "old" / "Duel c.w3x"};
    const CatalogueRow kept = row(duels[0]);
    const OtherCopies copies = otherCopiesOf(catalogue_, kept);
    ASSERT_EQ(copies.others.size(), 2u);
    EXPECT_EQ(copies.spareBytes, 2 * kept.size);
    EXPECT_EQ(catalogue_.spaceOfCopies(), 2 * kept.size);
    EXPECT_THAT(otherCopiesOf(catalogue_, row(maps() / "Alone.w3x")).others, IsEmpty());

    const TrashedCopies done = trashOtherCopies(catalogue_, trash_, copies);
    EXPECT_THAT(done.problems, IsEmpty());
    EXPECT_EQ(done.trashed.size(), 2u);
    EXPECT_EQ(trash_.taken, done.trashed);
    EXPECT_TRUE(fs::exists(duels[0]));
    EXPECT_EQ(catalogue_.mapAt(duels[0].string())->copies, 1);
    EXPECT_EQ(catalogue_.mapCount(), 2u);
    EXPECT_EQ(catalogue_.spaceOfCopies(), 0);
}

TEST_F(OtherCopiesTest, TheLastCopyNeverGoesAndAChangedOneStays) {
    std::vector<CatalogueRow> duels = catalogue_.copiesOf(row(maps() / "Alone.w3x").hash);
    ASSERT_EQ(duels.size(), 1u);
    duels = catalogue_.copiesOf(catalogue_.sameContent().at(0).key);
    ASSERT_EQ(duels.size(), 3u);
    const OtherCopies copies = otherCopiesOf(catalogue_, duels[0]);

    // The kept file is gone since the update: it may be the last copy, so none goes.
    const fs::path moved = temp_.path() / "elsewhere.w3x";
    fs::rename(duels[0].path, moved);
    TrashedCopies done = trashOtherCopies(catalogue_, trash_, copies);
    EXPECT_THAT(done.trashed, IsEmpty());
    EXPECT_THAT(done.problems, ElementsAre(HasSubstr("aucune copie")));
    EXPECT_THAT(trash_.taken, IsEmpty());
    fs::rename(moved, duels[0].path);

    // A copy written over since the update is no longer a copy: it stays.
    writeMap(fs::path(duels[1].path).parent_path(), fs::path(duels[1].path).filename().string(),
             sampleMap("Another map"));
    done = trashOtherCopies(catalogue_, trash_, copies);
    EXPECT_THAT(done.trashed, ElementsAre(duels[2].path));
    EXPECT_THAT(done.problems, ElementsAre(HasSubstr(duels[1].path)));
    EXPECT_TRUE(fs::exists(duels[1].path));

    // No trash: nothing is deleted for good.
    trash_.available = false;
    done = trashOtherCopies(catalogue_, trash_, otherCopiesOf(catalogue_, duels[0]));
    EXPECT_THAT(done.trashed, IsEmpty());
}

} // namespace
} // namespace tolvane::test
