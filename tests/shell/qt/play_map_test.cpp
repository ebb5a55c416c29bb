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
#include "tests/support/language_guard.h"
#include "tests/support/map_members.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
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

// A map the game of 1.31.1 cannot load: format 31 (1.32), two forces of named slots.
class RecentMapTest : public PlayMapTest {
  protected:
    void SetUp() override {
        test::W3iFields fields;
        fields.mapFlags = MapFlagCustomForces;
        fields.playerSlots = {test::W3iSlot{0, 1, 1, 1, "Ana <b>"}, test::W3iSlot{5, 1, 0, 1, ""},
                              test::W3iSlot{11, 2, 2, 1, "Creeps"}};
        fields.forces = {test::W3iForce{0, 0x001, "West"}, test::W3iForce{0, 0x820, "East"}};
        test::MapContents recent = test::sampleMap("Recent");
        recent.info = test::buildW3i(31, {"Recent", "", "", "", "", "", ""}, "", fields);
        fs::create_directories(collection());
        test::writeMap(collection(), "Recent.w3x", recent);
        game_.setProgramVersion({1, 31, 1, 12173});
        PlayMapTest::SetUp();
    }

    // Answers the next message box with button, noting its text.
    void answerWith(QMessageBox::StandardButton button) {
        answer_.setInterval(5);
        QObject::connect(&answer_, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked_ = box->text();
                box->button(button)->click();
            }
        });
        answer_.start();
    }

    QTimer answer_;
    QString asked_;
};

TEST_F(RecentMapTest, TheFactsLineSaysTheGameCannotLoadItAndItsTooltipListsTheForces) {
    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        const test::LanguageGuard guard(language);
        selectInUpperPane(QStringLiteral("Beta.w3x"));
        selectInUpperPane(QStringLiteral("Recent.w3x"));
        QWidget* facts = window_->control(IdMapFacts);
        const bool french = std::string_view(language) == "fr";
        EXPECT_TRUE(shown(IdMapFacts)
                        .startsWith(french ? QStringLiteral("Demande 1.32 ; votre jeu : 1.31.1   ")
                                           : QStringLiteral("Needs 1.32; your game: 1.31.1   ")))
            << shown(IdMapFacts).toStdString();
        // Hovering the line shows the tooltip: every fact on a line, then each force and its
        // slots with their colours, the names escaped.
        QHelpEvent hover(QEvent::ToolTip, QPoint(10, 5), facts->mapToGlobal(QPoint(10, 5)));
        QApplication::sendEvent(facts, &hover);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2'000));
        const QString tip = QToolTip::text();
        for (const QString& part :
             {french ? QStringLiteral("Équipes : 1v1 + 1 ordinateur<br>")
                     : QStringLiteral("Teams: 1v1 + 1 computer<br>"),
              QStringLiteral("<b>West</b>"), QStringLiteral("<b>East</b>"),
              QStringLiteral("<td bgcolor=\"#ff0303\" width=\"14\">&nbsp;</td><td>Ana "
                             "&lt;b&gt;</td><td>%1</td><td>%2</td>")
                  .arg(french ? "Utilisateur" : "User", french ? "Humain" : "Human"),
              QStringLiteral("<td bgcolor=\"#fe8a0e\" width=\"14\">&nbsp;</td><td>%1</td>")
                  .arg(french ? "Joueur 6" : "Player 6"),
              QStringLiteral("<td>Creeps</td><td>%1</td><td>Orc</td>")
                  .arg(french ? "Ordinateur" : "Computer")}) {
            EXPECT_TRUE(tip.contains(part)) << part.toStdString() << "\n" << tip.toStdString();
        }
        QToolTip::hideText();
    }
    // The next map's tooltip is its own.
    selectInUpperPane(QStringLiteral("Beta.w3x"));
    const QString beta = window_->control(IdMapFacts)->toolTip();
    EXPECT_TRUE(beta.contains(QStringLiteral("Aperçu personnalisé : non"))) << beta.toStdString();
    EXPECT_FALSE(beta.contains(QStringLiteral("West")));
}

TEST_F(RecentMapTest, TesterLaCarteAsksBeforeStartingTheGameOnAMapItCannotLoad) {
    selectInUpperPane(QStringLiteral("Recent.w3x"));
    answerWith(QMessageBox::No);
    QTest::keyClick(upper(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(asked_.startsWith(QStringLiteral("Cette carte demande le jeu en version 1.32, et "
                                                 "le vôtre est en version 1.31.1")))
        << asked_.toStdString();
    EXPECT_TRUE(game_.runs().empty());
    EXPECT_FALSE(fs::exists(game_.download() / "Recent.w3x"));

    answer_.disconnect();
    asked_.clear();
    // The shortcut goes to the active window, which the box took away.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    answerWith(QMessageBox::Yes);
    QTest::keyClick(upper(), Qt::Key_F9, Qt::ControlModifier);
    ASSERT_EQ(game_.waitForRuns().size(), 1u);

    // A map it loads (format 28: 1.31) starts without a question.
    EXPECT_FALSE(asked_.isEmpty());
    asked_.clear();
    // The shortcut goes to the active window, which the box took away.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    QTest::keyClick(upper(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(game_.waitForRuns(2).size(), 2u);
    EXPECT_TRUE(asked_.isEmpty());
}

TEST_F(RecentMapTest, TheCatalogueFiltersByTeamsAndByTheMapsTheGameLoads) {
    const std::string database = (game_.root() / "c.sqlite").string();
    {
        Catalogue catalogue(database);
        indexFolder(catalogue, collection().string(), {});
    }
    CatalogueWindow catalogue(database, collection().string(), state_.settingsPath);
    catalogue.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&catalogue));
    const auto names = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !catalogue.searching(); }, 20'000));
        QStringList shown;
        const CatalogueModel& model = catalogue.model();
        for (int row = 0; row < model.rowCount(); ++row) {
            shown << model.data(model.index(row, 0), Qt::DisplayRole).toString();
        }
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Recent"}));
    QComboBox* teams = catalogue.teamsBox();
    QStringList layouts;
    for (int i = 0; i < teams->count(); ++i) {
        layouts << teams->itemText(i);
    }
    EXPECT_EQ(layouts, (QStringList{"Équipes : toutes", "un joueur", "1v1"}));
    teams->setCurrentIndex(2);
    EXPECT_EQ(names(), QStringList{"Recent"});
    teams->setCurrentIndex(0);
    ASSERT_TRUE(catalogue.playableBox()->isEnabled());
    catalogue.playableBox()->setChecked(true);
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta"}));

    // Tester la carte asks there too; No starts nothing.
    catalogue.playableBox()->setChecked(false);
    ASSERT_EQ(names().size(), 3);
    catalogue.table()->selectRow(2);
    answerWith(QMessageBox::No);
    QTest::keyClick(catalogue.table(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_TRUE(asked_.startsWith(QStringLiteral("Cette carte demande le jeu en version 1.32")));
    EXPECT_TRUE(game_.runs().empty());
}

TEST_F(PlayMapTest, WithoutAGameWhoseVersionIsKnownNoMapIsClaimedPlayable) {
    // The fake game's program is an empty file: it states no version.
    const std::string database = (game_.root() / "c.sqlite").string();
    {
        Catalogue catalogue(database);
        indexFolder(catalogue, collection().string(), {});
    }
    CatalogueWindow catalogue(database, collection().string(), state_.settingsPath);
    EXPECT_FALSE(catalogue.playableBox()->isEnabled());
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    EXPECT_TRUE(shown(IdMapFacts).contains(QStringLiteral("   Jeu requis : 1.31   ")));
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
