#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "platform/i18n.h"
#include "platform/profile.h"
#include "platform/settings_file.h"
#include "shell/qt/cataloguemodel.h"
#include "shell/qt/cataloguewindow.h"
#include "shell/qt/collectionfoldersdialog.h"
#include "shell/qt/qtext.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/qt/test_application.h"
#include "tests/support/fake_trash.h"
#include "tests/support/file_contents.h"
#include "tests/support/language_guard.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Waits until the window shows the result of the latest find.
bool settled(const CatalogueWindow& window) {
    QElapsedTimer clock;
    clock.start();
    while (window.searching() && clock.elapsed() < 20'000) {
        QTest::qWait(2);
    }
    return !window.searching();
}

QStringList namesShown(const CatalogueWindow& window) {
    QStringList shown;
    const CatalogueModel& model = window.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.data(model.index(row, 0), Qt::DisplayRole).toString();
    }
    return shown;
}

QString cell(const CatalogueModel& model, int row, CatalogueColumn column) {
    return model.index(row, static_cast<int>(column)).data().toString();
}

QModelIndex indexOf(const CatalogueModel& model, int row, CatalogueColumn column) {
    return model.index(row, static_cast<int>(column));
}

// Edits a cell as a delegate does and waits until the catalogue kept the value or refused it;
// whether it kept it.
bool save(CatalogueModel& model, const QModelIndex& index, const QVariant& value) {
    QSignalSpy saved(&model, &CatalogueModel::saved);
    QSignalSpy failed(&model, &CatalogueModel::failed);
    if (!model.setData(index, value, Qt::EditRole)) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (saved.isEmpty() && failed.isEmpty() && clock.elapsed() < 20'000) {
        QTest::qWait(2);
    }
    return !saved.isEmpty();
}

// Opens the editor of a cell as the user does, with F2 on it; null when none opened.
template <typename Editor> Editor* openEditor(QTableView* table, const QModelIndex& index) {
    table->setFocus();
    table->setCurrentIndex(index);
    QTest::keyClick(table, Qt::Key_F2);
    return table->viewport()->findChild<Editor*>();
}

// The warnings Qt prints while it lives (the offscreen platform's own notes aside), such as an
// item view's complaint about an editor it does not know. They are still printed.
class QtWarnings {
  public:
    QtWarnings() {
        const std::lock_guard lock(mutex());
        caught().clear();
        previous() = qInstallMessageHandler(&QtWarnings::keep);
    }
    ~QtWarnings() { qInstallMessageHandler(previous()); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    QStringList messages() const {
        const std::lock_guard lock(mutex());
        return caught();
    }

  private:
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static QStringList& caught() {
        static QStringList shared;
        return shared;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler shared = nullptr;
        return shared;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !message.startsWith(QStringLiteral("This plugin does not support"))) {
            const std::lock_guard lock(mutex());
            caught() << message;
        }
        if (previous() != nullptr) {
            previous()(type, context, message);
        }
    }
};

// A catalogue of many maps, "Carte 0000" onwards, written straight into it: tilesets W, L and B
// in turn, 1 to 12 players in turn.
void writeManyMaps(const std::string& database, const fs::path& folder, int count) {
    constexpr std::array<const char*, 3> Tilesets = {"W", "L", "B"};
    Catalogue catalogue(database);
    Transaction transaction = catalogue.batch();
    for (int i = 0; i < count; ++i) {
        MapRecord map;
        char name[32];
        std::snprintf(name, sizeof name, "Carte %04d", i);
        map.path = (folder / (std::string(name) + ".w3x")).string();
        map.hash = std::to_string(i);
        map.facts.texts[InfoMapName] = name;
        map.facts.tileset = Tilesets[static_cast<size_t>(i) % Tilesets.size()];
        map.facts.maxPlayers = static_cast<uint32_t>(1 + i % 12);
        catalogue.putMap(map);
    }
    transaction.commit();
}

// The catalogue window offscreen over a catalogue of four maps in two folders, two of them
// copies of one content.
class CatalogueWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ensureApplication(); }

    void SetUp() override {
        fs::create_directories(maps() / "duels");
        test::writeMap(maps(), "Winter.w3x", test::sampleMap("Tempête d'hiver", "Zoé"));
        test::writeMap(maps() / "duels", "Duel.w3x", test::sampleMap("Duel au soleil", "Ann"));
        test::writeMap(maps() / "duels", "Duel copy.w3x", test::sampleMap("Duel au soleil", "Ann"));
        test::writeMap(maps() / "duels", "Arena.w3m", test::sampleMap("Arène", "Bob"));
        {
            Catalogue catalogue(database());
            catalogue.addRoot(catalogueFolderPath(maps().string()));
            indexCollection(catalogue, {});
        }
        openWindow({});
    }

    // Opens the window on the catalogue (again), its connections waiting as options say.
    void openWindow(const DatabaseOptions& options) {
        window_.reset();
        window_ =
            std::make_unique<CatalogueWindow>(database(), maps().string(), settings(), options);
        window_->show();
        ASSERT_TRUE(settled(*window_));
    }

    fs::path maps() const { return temp_.path() / "maps"; }
    std::string database() const { return (temp_.path() / "c.sqlite").string(); }
    std::string settings() const { return (temp_.path() / "Tolvane.ini").string(); }
    QStringList names() const { return namesShown(*window_); }

    test::TempDir temp_;
    std::unique_ptr<CatalogueWindow> window_;
};

TEST_F(CatalogueWindowTest, TheFilterBoxNarrowsAsTheUserTypesAndHeadersSort) {
    EXPECT_EQ(names(),
              QStringList({"Arène", "Duel au soleil", "Duel au soleil", "Tempête d'hiver"}));
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("4 cartes sur 4"));
    QTest::keyClicks(window_->filterBox(), "tempe");
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Tempête d'hiver"}));
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("1 carte sur 4"));
    window_->filterBox()->clear();
    QTest::keyClicks(window_->filterBox(), "ZOE HIV");
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Tempête d'hiver"}));
    window_->filterBox()->clear();
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names().size(), 4);

    // The author column, descending.
    QHeaderView* header = window_->table()->horizontalHeader();
    header->setSortIndicator(static_cast<int>(CatalogueColumn::Author), Qt::DescendingOrder);
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(),
              QStringList({"Tempête d'hiver", "Arène", "Duel au soleil", "Duel au soleil"}));

    // Copies only, and the file names that tell them apart.
    window_->copiesBox()->setChecked(true);
    ASSERT_TRUE(settled(*window_));
    const CatalogueModel& model = window_->model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(QStringList({cell(model, 0, CatalogueColumn::FileName),
                           cell(model, 1, CatalogueColumn::FileName)}),
              QStringList({"Duel copy.w3x", "Duel.w3x"}));
    EXPECT_EQ(cell(model, 0, CatalogueColumn::Copies), QStringLiteral("2"));

    // The thumbnail is shown whole, fitted into the row.
    const QPixmap thumbnail = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_LE(thumbnail.height(), window_->table()->rowHeight(0));
    EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), CatalogueModel::ThumbnailShown);
}

TEST_F(CatalogueWindowTest, TheFiltersAndTheSortAreTakenBackByTheNextWindow) {
    QTest::keyClicks(window_->filterBox(), "duel");
    window_->copiesBox()->setChecked(true);
    window_->table()->horizontalHeader()->setSortIndicator(
        static_cast<int>(CatalogueColumn::FileName), Qt::DescendingOrder);
    ASSERT_TRUE(settled(*window_));
    const QStringList shown = names();
    const CatalogueSession session = window_->session();
    EXPECT_TRUE(session.open);
    EXPECT_EQ(session.text, "duel");
    EXPECT_TRUE(session.copiesOnly);
    EXPECT_EQ(session.sortColumn, static_cast<int>(CatalogueColumn::FileName));
    EXPECT_TRUE(session.descending);
    ASSERT_TRUE(storeCatalogueSession(settings(), session));
    window_.reset();

    window_ = std::make_unique<CatalogueWindow>(database(), maps().string(), settings());
    window_->show();
    window_->resume(loadCatalogueSession(settings()));
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(window_->session(), session);
    EXPECT_EQ(names(), shown);
    EXPECT_EQ(window_->table()->horizontalHeader()->sortIndicatorSection(),
              static_cast<int>(CatalogueColumn::FileName));
    EXPECT_EQ(window_->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(CatalogueWindowTest, AnEditChangesEveryCopyInPlaceAndKeepsTheSelection) {
    const QtWarnings warnings;
    CatalogueModel& model = window_->model();
    const int duel = static_cast<int>(names().indexOf("Duel au soleil"));
    QTableView* table = window_->table();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The rating in a box of 0 to 5, saved by Enter.
    auto* stars = openEditor<QSpinBox>(table, indexOf(model, duel, CatalogueColumn::Rating));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->maximum(), 5);
    QTest::keyClicks(stars, "4");
    QTest::keyClick(stars, Qt::Key_Return);
    QTRY_COMPARE(cell(model, duel, CatalogueColumn::Rating), QStringLiteral("★★★★"));
    QTRY_COMPARE(table->viewport()->findChild<QSpinBox*>(), nullptr);

    // The tags one per line: Enter starts the next one, a comma belongs to the tag, Ctrl+Enter
    // saves them.
    auto* tags = openEditor<QPlainTextEdit>(table, indexOf(model, duel, CatalogueColumn::Tags));
    ASSERT_NE(tags, nullptr);
    QTest::keyClicks(tags, QStringLiteral("duel"));
    QTest::keyClick(tags, Qt::Key_Return);
    QTest::keyClicks(tags, QStringLiteral("soleil, ete"));
    EXPECT_EQ(cell(model, duel, CatalogueColumn::Tags), QString());
    QTest::keyClick(tags, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(table->viewport()->findChild<QPlainTextEdit*>(), nullptr);
    QTRY_COMPARE(cell(model, duel + 1, CatalogueColumn::Tags), QStringLiteral("duel\nsoleil, ete"));

    // Both copies show the change; nothing was reset, so the selection stays.
    for (const int row : {duel, duel + 1}) {
        EXPECT_EQ(cell(model, row, CatalogueColumn::Rating), QStringLiteral("★★★★"));
        EXPECT_EQ(cell(model, row, CatalogueColumn::Tags), QStringLiteral("duel\nsoleil, ete"));
    }
    EXPECT_THAT(Catalogue(database()).mapAt((maps() / "duels" / "Duel copy.w3x").string())->tags,
                ::testing::ElementsAre("duel", "soleil, ete"));
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(table->currentIndex().row(), duel);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(duel));
    // The new tag is offered by the tag filter at once.
    EXPECT_NE(window_->tagBox()->findData(QStringLiteral("soleil, ete")), -1);
    EXPECT_FALSE(model.setData(indexOf(model, duel, CatalogueColumn::Name), QStringLiteral("x"),
                               Qt::EditRole));
    EXPECT_EQ(openEditor<QLineEdit>(table, indexOf(model, duel, CatalogueColumn::Name)), nullptr);

    QSignalSpy activated(window_.get(), &CatalogueWindow::mapActivated);
    table->setCurrentIndex(model.index(duel + 1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toByteArray().toStdString(),
              (maps() / "duels" / "Duel.w3x").string());
    EXPECT_EQ(warnings.messages(), QStringList());
}

// Once the next message box shows, answers it with button; what it said is kept.
std::shared_ptr<QString> answerNextMessageBox(QMessageBox::StandardButton button) {
    auto said = std::make_shared<QString>();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, said, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            *said = box->text();
            timer->deleteLater();
            timer->stop();
            box->button(button)->click();
        }
    });
    timer->start();
    return said;
}

TEST_F(CatalogueWindowTest, OneRowPerContentAndTheOtherCopiesGoToTheTrashAtOnce) {
    const QtWarnings warnings;
    const auto copyBytes = static_cast<int64_t>(fs::file_size(maps() / "duels" / "Duel.w3x"));
    const QString spare = fromUtf8(byteSizeText(copyBytes));
    EXPECT_EQ(window_->copiesSpaceLine()->text(),
              QStringLiteral("copies : ") + spare + QStringLiteral(" en trop"));
    window_->onePerContentBox()->click();
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Arène", "Duel au soleil", "Tempête d'hiver"}));
    CatalogueModel& model = window_->model();
    EXPECT_EQ(cell(model, 1, CatalogueColumn::Copies), QStringLiteral("2"));
    EXPECT_EQ(cell(model, 1, CatalogueColumn::CopiesSpace), spare);
    EXPECT_EQ(indexOf(model, 1, CatalogueColumn::Copies).data(Qt::ToolTipRole).toString(),
              QStringLiteral("2 copies, ") + spare + QStringLiteral(" en trop\n") +
                  QString::fromStdString((maps() / "duels").string()) + QStringLiteral(" (2)"));

    QTableView* table = window_->table();
    table->selectRow(0);
    EXPECT_FALSE(window_->trashCopiesAction()->isEnabled());
    table->selectRow(1);
    ASSERT_TRUE(window_->trashCopiesAction()->isEnabled());
    const std::string kept = model.rowAt(1)->path;
    const std::string other =
        (maps() / "duels" /
         (fs::path(kept).filename() == "Duel.w3x" ? "Duel copy.w3x" : "Duel.w3x"))
            .string();
    test::FakeTrash trash;
    window_->setTrash(trash);
    // No leaves everything as it was.
    std::shared_ptr<QString> asked = answerNextMessageBox(QMessageBox::No);
    window_->trashCopiesAction()->trigger();
    EXPECT_THAT(asked->toStdString(), ::testing::HasSubstr("1 autre copie de « Duel au soleil » (" +
                                                           spare.toStdString() + ")"));
    EXPECT_TRUE(trash.taken.empty());
    asked = answerNextMessageBox(QMessageBox::Yes);
    window_->trashCopiesAction()->trigger();
    EXPECT_EQ(trash.taken, std::vector<std::string>({other}));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(kept));
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(cell(model, 1, CatalogueColumn::Copies), QString());
    EXPECT_EQ(window_->copiesSpaceLine()->text(), QString());
    EXPECT_FALSE(window_->trashCopiesAction()->isEnabled());
    EXPECT_FALSE(Catalogue(database()).mapAt(other).has_value());
    EXPECT_EQ(warnings.messages(), QStringList());
}

TEST_F(CatalogueWindowTest, ItOpensAsItWasLeftAndFirstInTheMiddleWithEveryColumnInView) {
    // The first opening: in the middle of the screen, every column in the table's width.
    QTest::qWait(10);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window_->frameGeometry())) << screen.width();
    EXPECT_LE((window_->geometry().center() - screen.center()).manhattanLength(), 40);
    QTableView* table = window_->table();
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    for (int column = 0; column < window_->model().columnCount(); ++column) {
        EXPECT_LE(table->columnViewportPosition(column) + table->columnWidth(column),
                  table->viewport()->width())
            << column;
    }

    // Where and as large as it was left, then maximised.
    const QRect left(screen.x() + 10, screen.y() + 20, 760, 500);
    window_->setGeometry(left);
    QTest::qWait(10);
    window_->close();
    openWindow({});
    EXPECT_EQ(window_->geometry(), left);
    EXPECT_FALSE(window_->isMaximized());
    window_->showMaximized();
    QTest::qWait(10);
    window_.reset();
    ProfileEdit stored;
    ASSERT_TRUE(stored.load(settings()));
    EXPECT_EQ(stored.value(SettingsSection, "CatalogueWindowMaximized", NameMatch::Exact), "1");
    EXPECT_EQ(stored.value(SettingsSection, "CatalogueWindowWidth", NameMatch::Exact), "760");
    // The main window's own placement is left alone.
    EXPECT_FALSE(stored.value(SettingsSection, "WindowWidth", NameMatch::Exact).has_value());
    openWindow({});
    EXPECT_TRUE(window_->isMaximized());
}

TEST_F(CatalogueWindowTest, WordsRunTogetherInAFileNameAreFoundAsTyped) {
    test::writeMap(maps(), "(4)LostTemple.w3x", test::sampleMap("Verlorener Tempel"));
    window_->bringUpToDate();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->updating(), 20'000);
    for (const char* typed : {"lost temple", "temple", "losttemple"}) {
        window_->filterBox()->setText(QString::fromUtf8(typed));
        ASSERT_TRUE(settled(*window_));
        EXPECT_EQ(names(), QStringList({"Verlorener Tempel"})) << typed;
    }
}

TEST_F(CatalogueWindowTest, AFindRunAgainWaitsForTheCellBeingEditedThenKeepsTheSelection) {
    const QtWarnings warnings;
    CatalogueModel& model = window_->model();
    QTableView* table = window_->table();
    const int arena = static_cast<int>(names().indexOf("Arène"));
    auto* tags = openEditor<QPlainTextEdit>(table, indexOf(model, arena, CatalogueColumn::Tags));
    ASSERT_NE(tags, nullptr);
    QTest::keyClicks(tags, QStringLiteral("a finir"));

    // The catalogue changed under the window (an update ended, a map was renamed).
    window_->refreshFind();
    QTRY_VERIFY(window_->resultWaiting());
    EXPECT_EQ(table->viewport()->findChild<QPlainTextEdit*>(), tags);
    EXPECT_EQ(tags->toPlainText(), QStringLiteral("a finir"));

    // Tab saves the tags; the find's result follows, with the row still selected.
    QTest::keyClick(tags, Qt::Key_Tab);
    ASSERT_TRUE(settled(*window_));
    EXPECT_FALSE(window_->resultWaiting());
    QTRY_COMPARE(cell(model, arena, CatalogueColumn::Tags), QStringLiteral("a finir"));
    EXPECT_EQ(table->currentIndex().row(), arena);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(arena));
    EXPECT_EQ(warnings.messages(), QStringList());
}

TEST_F(CatalogueWindowTest, TheChosenTagStaysChosenWhenNoMapHasItAnyMore) {
    CatalogueModel& model = window_->model();
    const int arena = static_cast<int>(names().indexOf("Arène"));
    ASSERT_TRUE(save(model, indexOf(model, arena, CatalogueColumn::Tags), QStringLiteral("rare")));
    QComboBox* tagBox = window_->tagBox();
    tagBox->setCurrentIndex(tagBox->findData(QStringLiteral("rare")));
    ASSERT_TRUE(settled(*window_));
    ASSERT_EQ(names(), QStringList({"Arène"}));

    // Its one map loses it: the box still says which tag the shown find asks for.
    ASSERT_TRUE(save(model, indexOf(model, 0, CatalogueColumn::Tags), QStringLiteral("commun")));
    EXPECT_EQ(tagBox->currentData().toString(), QStringLiteral("rare"));
    EXPECT_NE(tagBox->findData(QStringLiteral("commun")), -1);
    window_->refreshFind();
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList());
    EXPECT_EQ(tagBox->currentData().toString(), QStringLiteral("rare"));
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("0 carte sur 4"));

    tagBox->setCurrentIndex(0);
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names().size(), 4);
}

TEST_F(CatalogueWindowTest, AnEditWhileAnotherProgramWritesNeverFreezesTheWindow) {
    // A busy timeout of 2 s: past the time the first edit waits below while the filter is typed
    // and found, short of the default, which the refusal would otherwise take.
    openWindow(DatabaseOptions{std::chrono::milliseconds(2000)});
    CatalogueModel& model = window_->model();
    const int duel = static_cast<int>(names().indexOf("Duel au soleil"));
    const QModelIndex rating = indexOf(model, duel, CatalogueColumn::Rating);
    const QModelIndex tags = indexOf(model, duel, CatalogueColumn::Tags);
    ASSERT_TRUE(save(model, rating, 2));
    // Another program holds the write lock, then lets it go: the edit is back in the event
    // loop at once, the window answers meanwhile, and the cell changes once the tags are kept.
    QSignalSpy saved(&model, &CatalogueModel::saved);
    Database other(database(), DatabaseAccess::Write);
    other.execute("BEGIN IMMEDIATE");
    EXPECT_TRUE(model.setData(tags, QStringLiteral("plus tard"), Qt::EditRole));
    EXPECT_EQ(tags.data().toString(), QString());
    QTest::keyClicks(window_->filterBox(), "duel");
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Duel au soleil", "Duel au soleil"}));
    EXPECT_TRUE(saved.isEmpty());
    other.execute("ROLLBACK");
    ASSERT_TRUE(saved.wait(20'000));
    EXPECT_EQ(tags.data().toString(), QStringLiteral("plus tard"));

    // Held past the busy timeout: refused with a message, the cell keeps its value.
    other.execute("BEGIN IMMEDIATE");
    EXPECT_TRUE(model.setData(rating, 5, Qt::EditRole));
    QTRY_COMPARE_WITH_TIMEOUT(window_->statusLine()->text(),
                              QStringLiteral("La note n'a pas été enregistrée : le catalogue est "
                                             "occupé par une autre opération ; réessayez dans un "
                                             "instant."),
                              30'000);
    other.execute("ROLLBACK");
    EXPECT_EQ(rating.data().toString(), QStringLiteral("★★"));
    // The window goes on working once the lock is gone, and the refusal leaves the status line.
    EXPECT_TRUE(save(model, rating, 5));
    EXPECT_EQ(rating.data().toString(), QStringLiteral("★★★★★"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->statusLine()->text(), QStringLiteral("2 cartes sur 4"));

    // An edit made just before the window goes is kept all the same.
    const std::string path = model.rowAt(duel)->path;
    EXPECT_TRUE(model.setData(tags, QStringLiteral("dernier"), Qt::EditRole));
    window_.reset();
    EXPECT_THAT(Catalogue(database()).mapAt(path)->tags, ::testing::ElementsAre("dernier"));
}

TEST_F(CatalogueWindowTest, AMapWhoseFileIsGoneLeavesTheCatalogueWhenShown) {
    const int arena = static_cast<int>(names().indexOf("Arène"));
    fs::remove(maps() / "duels" / "Arena.w3m");
    QSignalSpy activated(window_.get(), &CatalogueWindow::mapActivated);
    QTableView* table = window_->table();
    table->setFocus();
    table->setCurrentIndex(window_->model().index(arena, 0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(activated.size(), 0);
    QTRY_VERIFY(!names().contains("Arène"));
    EXPECT_FALSE(Catalogue(database()).mapAt((maps() / "duels" / "Arena.w3m").string()));
    QTRY_VERIFY(window_->statusLine()->text().contains(QStringLiteral("n'existe plus")));
}

TEST_F(CatalogueWindowTest, ItsTextsAndAMapsProblemsAreInTheWindowsLanguage) {
    test::writeFile(maps() / "notes.w3x", "not a map");
    {
        Catalogue catalogue(database());
        indexCollection(catalogue, {});
    }
    struct Case {
        const char* language;
        const char* count;
        const char* header;
        const char* copiesOnly;
        const char* problem;
    };
    const Case cases[] = {
        {"fr", "5 cartes sur 5", "Nom", "copies seulement", "ce n'est pas une archive MPQ lisible"},
        {"en", "5 maps of 5", "Name", "copies only", "not a readable MPQ archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const test::LanguageGuard language(c.language);
        ASSERT_TRUE(language.used());
        CatalogueWindow window(database(), maps().string(), settings());
        window.show();
        ASSERT_TRUE(settled(window));
        EXPECT_EQ(window.windowTitle(), "Catalogue — Tolvane");
        EXPECT_EQ(window.statusLine()->text(), QString::fromUtf8(c.count));
        const CatalogueModel& model = window.model();
        EXPECT_EQ(model.headerData(static_cast<int>(CatalogueColumn::Name), Qt::Horizontal,
                                   Qt::DisplayRole),
                  QString::fromUtf8(c.header));
        EXPECT_EQ(window.copiesBox()->text(), QString::fromUtf8(c.copiesOnly));
        const int notes =
            static_cast<int>(model
                                 .match(model.index(0, static_cast<int>(CatalogueColumn::FileName)),
                                        Qt::DisplayRole, "notes.w3x")
                                 .value(0)
                                 .row());
        EXPECT_EQ(
            model.index(notes, static_cast<int>(CatalogueColumn::Problems)).data(Qt::ToolTipRole),
            QString::fromUtf8(c.problem));
    }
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
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Arène"}));
    // The run may have ended while the filter settled.
    ASSERT_TRUE(!updated.isEmpty() || updated.wait(60'000));
    EXPECT_FALSE(window_->updating());
    window_->filterBox()->clear();
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names().size(), 34);
    // The comment of a map is found with its texts.
    QTest::keyClicks(window_->filterBox(), "rejouer");
    ASSERT_TRUE(settled(*window_));
    EXPECT_EQ(names(), QStringList({"Nouvelle 0"}));
}

// A new user: an empty catalogue, two folders of maps and a start folder.
TEST(CatalogueWindowFoldersTest, TheFoldersChosenInTheWindowMakeTheCollection) {
    test::ensureApplication();
    test::TempDir temp;
    const fs::path first = temp.path() / "first";
    const fs::path second = temp.path() / "second";
    fs::create_directories(first / "deep");
    fs::create_directories(second);
    test::writeMap(first, "One.w3x", test::sampleMap("Un"));
    test::writeMap(first / "deep", "Two.w3x", test::sampleMap("Deux"));
    test::writeMap(second, "Three.w3x", test::sampleMap("Trois"));
    CatalogueWindow window((temp.path() / "c.sqlite").string(), first.string(), "");
    window.show();
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(window.statusLine()->text(),
              QStringLiteral("La collection n'a encore aucun dossier : « Dossiers... » ou "
                             "« Mettre à jour » pour en choisir."));

    // Nothing to update yet: the button asks for the folders, offering the start folder.
    QTest::mouseClick(window.updateButton(), Qt::LeftButton);
    EXPECT_FALSE(window.updating());
    auto* dialog = window.findChild<CollectionFoldersDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->addStartButton()->isVisible());
    // A folder added is read at once; one added during that update by one more update.
    QSignalSpy updated(&window, &CatalogueWindow::updated);
    QTest::mouseClick(dialog->addStartButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->addStartButton()->isVisible());
    EXPECT_TRUE(window.updating());
    ASSERT_TRUE(dialog->addFolder(second.string()));
    ASSERT_TRUE(dialog->addFolder(second.string() + "/")); // the same folder
    ASSERT_EQ(dialog->list()->count(), 2);
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(updated.size() == 2 && !window.updating(), 60'000);
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(namesShown(window), QStringList({"Deux", "Trois", "Un"}));

    QTest::mouseClick(window.updateButton(), Qt::LeftButton);
    ASSERT_TRUE(updated.size() == 3 || updated.wait(60'000));
    ASSERT_TRUE(settled(window));
    EXPECT_TRUE(window.statusLine()->text().startsWith(QStringLiteral("0 carte lue, 3 inchangées")))
        << window.statusLine()->text().toStdString();

    // A folder removed takes its maps out.
    dialog = window.openFolders();
    dialog->list()->setCurrentRow(1);
    ASSERT_TRUE(dialog->removeSelected(false));
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(namesShown(window), QStringList({"Deux", "Un"}));
}

// More maps than a page, written straight into the catalogue.
TEST(CatalogueWindowLargeTest, EveryRowIsReachedByScrollingAndFiltersUseFrenchNames) {
    test::ensureApplication();
    test::TempDir temp;
    const std::string database = (temp.path() / "c.sqlite").string();
    constexpr int Maps = 1500;
    writeManyMaps(database, temp.path() / "maps", Maps);
    CatalogueWindow window(database, temp.path().string(), "");
    window.show();
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("1\u202f500 cartes sur 1\u202f500"));
    ASSERT_EQ(window.model().rowCount(), Maps);

    QTableView* table = window.table();
    table->setFocus();
    table->setCurrentIndex(window.model().index(0, 0));
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), Maps - 1);
    EXPECT_EQ(table->currentIndex().siblingAtColumn(0).data().toString(),
              QStringLiteral("Carte 1499"));
    EXPECT_EQ(table->indexAt(QPoint(2, table->viewport()->height() - 2)).row(), Maps - 1);

    // Tilesets listed by their French names in alphabetical order, accents aside.
    QStringList tilesets;
    for (int i = 0; i < window.tilesetBox()->count(); ++i) {
        tilesets << window.tilesetBox()->itemText(i);
    }
    EXPECT_EQ(tilesets,
              QStringList({"Décor : tous", "Lordaeron (été)", "Lordaeron (hiver)", "Tarides"}));

    // Players by range: 2 to 4 and 11 or more of 1 to 12 in turn.
    QTest::keyClicks(window.playersBox(), "2-4");
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(window.model().rowCount(), 375);
    window.playersBox()->clear();
    QTest::keyClicks(window.playersBox(), "11+");
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(window.model().rowCount(), 250);
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("250 cartes sur 1\u202f500"));
}

TEST(CatalogueWindowLargeTest, AFindRunAgainKeepsTheSelectedMapAndTheScrollPosition) {
    test::ensureApplication();
    test::TempDir temp;
    const std::string database = (temp.path() / "c.sqlite").string();
    writeManyMaps(database, temp.path() / "maps", 1500);
    CatalogueWindow window(database, temp.path().string(), "");
    window.show();
    ASSERT_TRUE(settled(window));
    CatalogueModel& model = window.model();
    QTableView* table = window.table();
    table->setFocus();
    table->setCurrentIndex(model.index(700, 0));
    table->scrollTo(model.index(700, 0), QAbstractItemView::PositionAtCenter);
    const int scroll = table->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // A map above it leaves the catalogue, as when the main window deletes it, and the selected
    // one is read again, as an update does when its file changed.
    {
        Catalogue catalogue(database);
        catalogue.removeMap(model.rowAt(0)->path);
        const CatalogueRow selected = *catalogue.mapAt(model.rowAt(700)->path);
        MapRecord again;
        again.path = selected.path;
        again.hash = selected.hash;
        again.facts = selected.facts;
        again.mtimeNs = selected.mtimeNs + 1;
        catalogue.putMap(again);
    }
    window.refreshFind();
    ASSERT_TRUE(settled(window));
    ASSERT_EQ(model.rowCount(), 1499);
    EXPECT_EQ(table->currentIndex().row(), 699);
    EXPECT_EQ(cell(model, 699, CatalogueColumn::Name), QStringLiteral("Carte 0700"));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(699));
    EXPECT_EQ(table->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(window.statusLine()->text(), QStringLiteral("1\u202f499 cartes sur 1\u202f499"));

    // A find the user changes starts at the top.
    QTest::keyClicks(window.filterBox(), "carte");
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(table->selectionModel()->hasSelection());
}

} // namespace
} // namespace tolvane
