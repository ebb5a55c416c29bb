#include "app/gui/cataloguemodel.h"
#include "app/gui/cataloguewindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "platform/profile.h"
#include "tests/app/gui/test_application.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The catalogue window offscreen over a catalogue of three maps in two folders.
class CatalogueWindowTest : public ::testing::Test {
  protected:
    // Widgets need a QApplication before the first of them is built, hence the call ahead of every
    // test of the suite.
    static void SetUpTestSuite() { test::ensureApplication(); }

    void SetUp() override {
        fs::create_directories(maps() / "duels");
        test::writeMap(maps(), "Winter.w3x", test::sampleMap("Tempête d'hiver", "Zoé"));
        test::writeMap(maps() / "duels", "Duel.w3x", test::sampleMap("Duel au soleil", "Ann"));
        test::writeMap(maps() / "duels", "Arena.w3m", test::sampleMap("Arène", "Bob"));
        {
            Catalogue catalogue(database());
            indexFolder(catalogue, maps().string(), {});
        }
        window_ = std::make_unique<CatalogueWindow>(database(), maps().string(), settings());
        window_->show();
    }

    fs::path maps() const { return temp_.path() / "maps"; }
    std::string database() const { return (temp_.path() / "c.sqlite").string(); }
    std::string settings() const { return (temp_.path() / "Tolvane.ini").string(); }

    QStringList names() const {
        QStringList shown;
        const CatalogueModel& model = window_->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            shown << model.data(model.index(row, 0), Qt::DisplayRole).toString();
        }
        return shown;
    }

    // Declared before the window, so it is destroyed after it: the database and the settings file
    // stay in place as long as the window lives.
    test::TempDir temp_;
    std::unique_ptr<CatalogueWindow> window_;
};

TEST_F(CatalogueWindowTest, TheFilterBoxNarrowsAsTheUserTypesAndHeadersSort) {
    EXPECT_EQ(names(), QStringList({"Arène", "Duel au soleil", "Tempête d'hiver"}));
    QTest::keyClicks(window_->filterBox(), "tempe");
    EXPECT_EQ(names(), QStringList({"Tempête d'hiver"}));
    window_->filterBox()->clear();
    QTest::keyClicks(window_->filterBox(), "ZOE HIV");
    EXPECT_EQ(names(), QStringList({"Tempête d'hiver"}));
    window_->filterBox()->clear();
    EXPECT_EQ(names().size(), 3);

    // The author column, descending.
    QHeaderView* header = window_->table()->horizontalHeader();
    header->setSortIndicator(static_cast<int>(CatalogueColumn::Author), Qt::DescendingOrder);
    EXPECT_EQ(names(), QStringList({"Tempête d'hiver", "Arène", "Duel au soleil"}));
    EXPECT_FALSE(window_->model().index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
}

TEST_F(CatalogueWindowTest, RatingAndTagsAreEditedInPlaceAndActivationNamesTheMap) {
    CatalogueModel& model = window_->model();
    const int duel = static_cast<int>(names().indexOf("Duel au soleil"));
    ASSERT_TRUE(model.setData(model.index(duel, static_cast<int>(CatalogueColumn::Rating)), 4,
                              Qt::EditRole));
    ASSERT_TRUE(model.setData(model.index(duel, static_cast<int>(CatalogueColumn::Tags)),
                              QStringLiteral("duel, soleil"), Qt::EditRole));
    EXPECT_EQ(model.index(duel, static_cast<int>(CatalogueColumn::Rating)).data().toString(),
              QStringLiteral("★★★★"));
    EXPECT_EQ(model.index(duel, static_cast<int>(CatalogueColumn::Tags)).data().toString(),
              QStringLiteral("duel, soleil"));
    EXPECT_FALSE(model.setData(model.index(duel, static_cast<int>(CatalogueColumn::Name)),
                               QStringLiteral("x"), Qt::EditRole));

    QSignalSpy activated(window_.get(), &CatalogueWindow::mapActivated);
    window_->table()->setFocus();
    window_->table()->setCurrentIndex(model.index(duel, 0));
    QTest::keyClick(window_->table(), Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toByteArray().toStdString(),
              (maps() / "duels" / "Duel.w3x").string());
}

TEST_F(CatalogueWindowTest, UpdateIndexesInTheBackgroundWithoutFreezingTheWindow) {
    ASSERT_TRUE(writeProfileString(maps().string(), "new0.w3x", "à rejouer", settings()));
    for (int i = 0; i < 30; ++i) {
        test::writeMap(maps(), "new" + std::to_string(i) + ".w3x",
                       test::sampleMap("Nouvelle " + std::to_string(i)));
    }
    QSignalSpy updated(window_.get(), &CatalogueWindow::updated);
    QTest::mouseClick(window_->updateButton(), Qt::LeftButton);
    EXPECT_TRUE(window_->updating());
    EXPECT_FALSE(window_->updateButton()->isEnabled());
    // The window keeps answering while the run goes on.
    QTest::keyClicks(window_->filterBox(), "arene");
    EXPECT_EQ(names(), QStringList({"Arène"}));
    ASSERT_TRUE(updated.wait(60'000));
    EXPECT_FALSE(window_->updating());
    window_->filterBox()->clear();
    EXPECT_EQ(names().size(), 33);
    // The comment of a map is found with its texts.
    QTest::keyClicks(window_->filterBox(), "rejouer");
    EXPECT_EQ(names(), QStringList({"Nouvelle 0"}));
}

} // namespace
} // namespace tolvane
