#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "play/game.h"
#include "shell/main_window.h"
#include "shell/qt/cataloguemodel.h"
#include "shell/qt/cataloguewindow.h"
#include "shell/qt/gamedialog.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/qtwindowsystem.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/qt/main_window_fixture.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_game.h"
#include "tests/support/file_contents.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// The main window offscreen on a collection folder outside the game, a fake game installed in
// a Wine prefix with a fake "wine" on PATH.
class PlayMapTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        fs::create_directories(collection());
        test::writeMap(collection(), "Alpha.w3x", test::sampleMap("Alpha"));
        test::writeMap(collection(), "Beta.w3x", test::sampleMap("Beta"));
        state_.settingsPath = (game_.root() / "Tolvane.ini").string();
        fs::current_path(collection());
        openWindow(state_);
    }

    fs::path collection() const { return game_.root() / "collection"; }

    test::FakeGame game_;
    test::CurrentDirectoryGuard directoryGuard_;
    ShellState state_;
};

TEST_F(PlayMapTest, CtrlF9StartsTheGameOnTheSelectedMap) {
    selectInUpperPane(QStringLiteral("Beta.w3x"));
    QTest::keyClick(window_->listView(IdUpperList), Qt::Key_F9, Qt::ControlModifier);

    const std::vector<test::WineRun> runs = game_.waitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{(game_.gameFolder() / "Warcraft III.exe").string(),
                                        "-loadfile", "Maps\\Download\\Beta.w3x"}));
    EXPECT_EQ(runs[0].facts.at("WINEPREFIX"), game_.prefix().string());
    EXPECT_EQ(test::readFile(game_.download() / "Beta.w3x"),
              test::readFile(collection() / "Beta.w3x"));
    // The window says the game is on its way.
    auto* facts = qobject_cast<QLineEdit*>(window_->control(IdMapFacts));
    EXPECT_EQ(facts->text(), QStringLiteral("Le jeu démarre sur « Beta.w3x »…"));
}

TEST_F(PlayMapTest, AFileThatIsNoReadableMapIsRefusedBeforeAnythingIsCopied) {
    const std::string whole = test::readFile(collection() / "Alpha.w3x");
    test::writeFile(collection() / "Cut.w3x", whole.substr(0, whole.size() / 2));
    test::writeFile(collection() / "Empty.w3x", "");
    test::writeFile(collection() / "README.txt", "Have fun");
    QTest::keyClick(window_->listView(IdUpperList), Qt::Key_F5);
    for (const char* name : {"Cut.w3x", "Empty.w3x", "README.txt"}) {
        // The shortcut reaches the window once it is active again after the last message.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        selectInUpperPane(QString::fromUtf8(name));
        QString text;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        answer.start();
        QTest::keyClick(window_->listView(IdUpperList), Qt::Key_F9, Qt::ControlModifier);
        EXPECT_TRUE(text.startsWith(QStringLiteral("La carte n'est pas lancée : « ") +
                                    QString::fromUtf8(name) +
                                    QStringLiteral(" » n'est pas une carte lisible (")))
            << name << ": " << text.toStdString();
    }
    EXPECT_FALSE(fs::exists(game_.download()));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayMapTest, AGameThatCannotStartIsToldInAMessageBox) {
    fs::remove(game_.gameFolder() / "Warcraft III.exe");
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    QString caption;
    QString text;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    answer.start();
    QTest::keyClick(window_->listView(IdUpperList), Qt::Key_F9, Qt::ControlModifier);

    EXPECT_EQ(caption, QStringLiteral("Tester la carte"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Aucun programme du jeu dans « ") +
                                QString::fromStdString(game_.gameFolder().string())))
        << text.toStdString();
    EXPECT_FALSE(fs::exists(game_.download()));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayMapTest, CtrlF9InTheCatalogueStartsTheGameOnTheSelectedRow) {
    const std::string database = (game_.root() / "c.sqlite").string();
    {
        Catalogue catalogue(database);
        indexFolder(catalogue, collection().string(), {});
    }
    CatalogueWindow catalogue(database, collection().string(), state_.settingsPath);
    catalogue.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&catalogue));
    // The rows arrive from the window's find thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catalogue.searching(); }, 20'000));
    const CatalogueModel& model = catalogue.model();
    int alpha = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0), Qt::DisplayRole).toString() == "Alpha") {
            alpha = row;
        }
    }
    ASSERT_GE(alpha, 0);
    catalogue.table()->selectRow(alpha);
    QTest::keyClick(catalogue.table(), Qt::Key_F9, Qt::ControlModifier);

    const std::vector<test::WineRun> runs = game_.waitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments.back(), "Maps\\Download\\Alpha.w3x");
    EXPECT_EQ(test::readFile(game_.download() / "Alpha.w3x"),
              test::readFile(collection() / "Alpha.w3x"));
}

TEST_F(PlayMapTest, TheGameDialogShowsTheGameAndStoresBothLists) {
    ASSERT_TRUE(saveGameSettings(state_.settingsPath, GameSettings{{}, {"-window"}}));
    GameDialog dialog(state_.settingsPath);
    EXPECT_EQ(dialog.executableLabel()->text().toStdString(),
              (game_.gameFolder() / "Warcraft III.exe").string());
    EXPECT_EQ(dialog.prefixLabel()->text().toStdString(), game_.prefix().string());
    EXPECT_FALSE(dialog.problemLabel()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.argumentsBox()->toPlainText(), QStringLiteral("-window"));

    // A launcher that is not there is named at once.
    dialog.launcherBox()->setPlainText(QStringLiteral("no-such-runner\n--flag"));
    EXPECT_TRUE(dialog.problemLabel()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.problemLabel()->text().contains(QStringLiteral("« no-such-runner »")));
    dialog.argumentsBox()->setPlainText(QStringLiteral("-window\n\n-nativefullscr"));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(loadGameSettings(state_.settingsPath),
              (GameSettings{{"no-such-runner", "--flag"}, {"-window", "-nativefullscr"}}));
}

} // namespace
} // namespace tolvane
