// The main window's care of a collection as a user meets it: names that are no UTF-8, damaged
// downloads, the listing choices, the search's check boxes, a new folder, the catalogue's tags
// and rating beside the comment.

#include "catalogue/catalogue.h"
#include "catalogue/content_hash.h"
#include "catalogue/indexer.h"
#include "platform/profile.h"
#include "presentation/summary_texts.h"
#include "shell/qt/newfolderdialog.h"
#include "shell/qt/searchdialog.h"
#include "tests/mapinfo/map_fixture.h"
#include "tests/shell/qt/main_window_fixture.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// "Plünder" as an old editor wrote it, in Latin-1.
const std::string Latin1Name = "Pl\xfc"
                               "nder.w3x";

// The main window offscreen over a folder "Maps" with the map "Alpha.w3x", the Latin-1 map, a
// folder "Sub" holding "Deep.w3x"; the settings file lies beside "Maps".
class CollectionCareTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        root_ = fs::canonical(temp_.path());
        maps_ = root_ / "Maps";
        fs::create_directories(maps_ / "Sub");
        test::writeMap(maps_, "Alpha.w3x", test::sampleMap("Alpha Arena"));
        test::writeMap(maps_, Latin1Name, test::sampleMap("Pluender"));
        test::writeMap(maps_ / "Sub", "Deep.w3x", test::sampleMap("ÉTOILE Deep"));
        state_.settingsPath = (root_ / "Tolvane.ini").string();
        fs::current_path(maps_);
    }

    void open() { openWindow(state_); }

    static QStringList itemTexts(const PaneListView* list) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts << list->topLevelItem(i)->text(0);
        }
        return texts;
    }

    static QString selectedText(const PaneListView* list) {
        const int index = list->selectedEntry();
        return index < 0 ? QString() : list->topLevelItem(index)->text(0);
    }

    static int rowOf(const PaneListView* list, const QString& text) {
        return static_cast<int>(itemTexts(list).indexOf(text));
    }

    static QLineEdit* labelEditor(const PaneListView* list) {
        for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }

    template <typename Dialog> static Dialog* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Answers the next message box with OK and gives back its text once it has shown.
    std::shared_ptr<QString> acceptNextMessageBox() {
        auto text = std::make_shared<QString>();
        auto* timer = new QTimer(window_.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *text = box->text();
                timer->stop();
                box->accept();
            }
        });
        timer->start();
        return text;
    }

    // Types the text into the label editor of the selected upper entry, after keys.
    void editLabel(const std::function<void(QLineEdit*)>& keys) {
        QTest::keyClick(upper(), Qt::Key_F2);
        QLineEdit* editor = labelEditor(upper());
        ASSERT_NE(editor, nullptr);
        keys(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    test::CurrentDirectoryGuard directoryGuard_;
    test::TempDir temp_;
    fs::path root_;
    fs::path maps_;
    ShellState state_;
};

TEST_F(CollectionCareTest, EditingTheEndOfALatin1NameKeepsItsByte) {
    open();
    selectInUpperPane(QStringLiteral("Pl\\xFCnder.w3x"));
    editLabel([](QLineEdit* editor) {
        EXPECT_EQ(editor->text(), QStringLiteral("Pl\\xFCnder.w3x"));
        editor->end(false);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        }
        QTest::keyClicks(editor, " (2).w3x");
    });
    EXPECT_TRUE(fs::exists(maps_ / ("Pl\xfc"
                                    "nder (2).w3x")));
    EXPECT_FALSE(fs::exists(maps_ / "Pl\\xFCnder (2).w3x"));
    EXPECT_FALSE(fs::exists(maps_ / Latin1Name));
    EXPECT_EQ(selectedText(upper()), QStringLiteral("Pl\\xFCnder (2).w3x"));
}

TEST_F(CollectionCareTest, ARenameToANameWithASlashSaysANameCannotHoldIt) {
    open();
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    const std::shared_ptr<QString> said = acceptNextMessageBox();
    editLabel([](QLineEdit* editor) {
        editor->selectAll();
        QTest::keyClicks(editor, "Sub/Alpha.w3x");
    });
    EXPECT_TRUE(said->contains(QStringLiteral("Un nom ne peut pas contenir « / »")))
        << said->toStdString();
    EXPECT_TRUE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_FALSE(fs::exists(maps_ / "Sub/Alpha.w3x"));
}

TEST_F(CollectionCareTest, DamagedDownloadsAreMarkedInTheListAndSaySoInTheSummary) {
    const std::string whole = test::readFile(maps_ / "Alpha.w3x");
    test::writeFile(maps_ / "Cut.w3x", whole.substr(0, 60));
    test::writeFile(maps_ / "Half.w3x", whole.substr(0, whole.size() / 2));
    test::writeFile(maps_ / "README.txt", "Have fun");
    open();

    const auto icon = [this](const QString& name) {
        return upper()->topLevelItem(rowOf(upper(), name))->icon(0).cacheKey();
    };
    EXPECT_EQ(icon("Half.w3x"), window_->listImage(ImageDamagedMap).cacheKey());
    EXPECT_EQ(icon("README.txt"), window_->listImage(ImagePlainFile).cacheKey());
    EXPECT_EQ(icon("Alpha.w3x"), window_->listImage(ImageFile).cacheKey());
    const QString cutShort =
        QString::fromStdString("Carte endommagée — coupée : " + groupedNumber(whole.size() / 2) +
                               " octets sur " + groupedNumber(whole.size()));
    EXPECT_EQ(upper()->entryToolTip(rowOf(upper(), "Half.w3x")), cutShort);
    EXPECT_EQ(upper()->entryToolTip(rowOf(upper(), "README.txt")), QString());
    // A file of 60 bytes holds no archive header: no map at all.
    EXPECT_TRUE(upper()->entryToolTip(rowOf(upper(), "Cut.w3x")).startsWith("Pas une carte"));

    selectInUpperPane(QStringLiteral("Half.w3x"));
    auto* facts = qobject_cast<QLineEdit*>(window_->control(IdMapFacts));
    EXPECT_TRUE(facts->text().startsWith(cutShort)) << facts->text().toStdString();
    EXPECT_EQ(window_->previewNote(), QStringLiteral("Carte coupée"));
    selectInUpperPane(QStringLiteral("README.txt"));
    EXPECT_EQ(window_->previewNote(), QStringLiteral("Pas une carte"));
    selectInUpperPane(QStringLiteral("Alpha.w3x")); // whole, only without a minimap
    EXPECT_EQ(window_->previewNote(), QStringLiteral("Aperçu absent"));
}

TEST_F(CollectionCareTest, CtrlHAndTheSortItemChangeTheListingAndAreKept) {
    test::writeMap(maps_, "(10)Big.w3x", test::sampleMap("Big"));
    test::writeMap(maps_, "(2)Small.w3x", test::sampleMap("Small"));
    test::writeFile(maps_ / ".notes", "mine");
    open();
    const QStringList byBytes{"..",     "Sub",       "(10)Big.w3x",    "(2)Small.w3x",
                              ".notes", "Alpha.w3x", "Pl\\xFCnder.w3x"};
    EXPECT_EQ(itemTexts(upper()), byBytes);
    QAction* sort = window_->menuAction(CmdSortNumbers);
    QAction* hide = window_->menuAction(CmdHideDotEntries);
    ASSERT_NE(sort, nullptr);
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(sort->isCheckable());
    EXPECT_FALSE(sort->isChecked());
    EXPECT_FALSE(hide->isChecked());

    QTest::keyClick(upper(), Qt::Key_H, Qt::ControlModifier);
    sort->trigger();
    const QStringList chosen{"..",          "Sub",       "(2)Small.w3x",
                             "(10)Big.w3x", "Alpha.w3x", "Pl\\xFCnder.w3x"};
    EXPECT_EQ(itemTexts(upper()), chosen);
    EXPECT_TRUE(sort->isChecked());
    EXPECT_TRUE(hide->isChecked());

    // The next run lists the same way.
    closeWindow();
    state_ = ShellState{};
    state_.settingsPath = (root_ / "Tolvane.ini").string();
    open();
    EXPECT_EQ(itemTexts(upper()), chosen);
    EXPECT_TRUE(window_->menuAction(CmdHideDotEntries)->isChecked());
    QTest::keyClick(upper(), Qt::Key_H, Qt::ControlModifier);
    window_->menuAction(CmdSortNumbers)->trigger();
    EXPECT_EQ(itemTexts(upper()), byBytes);
}

TEST_F(CollectionCareTest, TheSearchWalksSubfoldersAndFoldsCaseOnlyWhenAsked) {
    open();
    QTest::keyClick(upper(), Qt::Key_F3);
    auto* dialog = openDialog<SearchDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->subfoldersBox()->isChecked());
    EXPECT_FALSE(dialog->foldAllCaseBox()->isChecked());
    dialog->searchField()->setText(QStringLiteral("étoile"));

    // One folder, ASCII case alone: the map below is not found.
    std::shared_ptr<QString> said = acceptNextMessageBox();
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    EXPECT_EQ(*said, QStringLiteral("Carte non trouvée !"));
    dialog->subfoldersBox()->setChecked(true);
    said = acceptNextMessageBox();
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    EXPECT_EQ(*said, QStringLiteral("Carte non trouvée !"));

    dialog->foldAllCaseBox()->setChecked(true);
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    EXPECT_EQ(qobject_cast<QLineEdit*>(window_->control(IdUpperPathLine))->text().toStdString(),
              (maps_ / "Sub").string());
    EXPECT_EQ(selectedText(upper()), QStringLiteral("Deep.w3x"));
    dialog->reject();

    // The next dialog of the run opens with the boxes as they were left.
    QTest::keyClick(upper(), Qt::Key_F3);
    dialog = openDialog<SearchDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->subfoldersBox()->isChecked());
    EXPECT_TRUE(dialog->foldAllCaseBox()->isChecked());
    dialog->reject();
}

TEST_F(CollectionCareTest, ANewFolderIsSelectedOnceMade) {
    open();
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    QTest::keyClick(upper(), Qt::Key_Insert);
    auto* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->nameField(), "LAN Party 2024");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(fs::is_directory(maps_ / "LAN Party 2024"));
    EXPECT_EQ(selectedText(upper()), QStringLiteral("LAN Party 2024"));
}

TEST_F(CollectionCareTest, TheCataloguesTagsAndRatingShowBesideTheComment) {
    state_.cataloguePath = (root_ / "catalogue.sqlite").string();
    {
        Catalogue catalogue(state_.cataloguePath);
        indexFolder(catalogue, maps_.string(), {});
        const std::string hash = catalogue.mapAt((maps_ / "Alpha.w3x").string())->hash;
        catalogue.setRating(hash, 3);
        catalogue.addTags(hash, {"lan", "2v2, fast"});
    }
    open();
    auto* marks = qobject_cast<QLineEdit*>(window_->control(IdCatalogueFacts));
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->isReadOnly());
    selectInUpperPane(QStringLiteral("Alpha.w3x"));
    EXPECT_EQ(marks->text(), QStringLiteral("Note : ★★★   Étiquettes : 2v2, fast · lan"));
    EXPECT_TRUE(marks->isVisible());
    EXPECT_EQ(marks->toolTip(), marks->text()); // whole, where the row is too narrow
    // Neither rated nor tagged, or a folder: nothing.
    selectInUpperPane(QStringLiteral("Pl\\xFCnder.w3x"));
    EXPECT_EQ(marks->text(), QString());
    selectInUpperPane(QStringLiteral("Sub"));
    EXPECT_EQ(marks->text(), QString());
}

} // namespace
} // namespace tolvane
