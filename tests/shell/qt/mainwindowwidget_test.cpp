#include "platform/i18n.h"
#include "platform/profile.h"
#include "presentation/numbers.h"
#include "shell/main_window.h"
#include "shell/map_search.h"
#include "shell/qt/dialogunits.h"
#include "shell/qt/mainwindowwidget.h"
#include "shell/qt/newfolderdialog.h"
#include "shell/qt/panelistview.h"
#include "shell/qt/qtwindowsystem.h"
#include "shell/qt/searchdialog.h"
#include "shell/qt/text_boxes.h"
#include "shell/qt/uitext.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_placement.h"
#include "tests/shell/qt/main_window_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/current_directory_guard.h"
#include "tests/support/fake_trash.h"
#include "tests/support/language_guard.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

// Readable QStrings in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// A map archive with the seven texts, a preview and one start location.
test::Bytes fixtureMap(const std::array<std::string, 7>& texts) {
    test::ArchiveBuilder builder;
    builder.add("war3map.w3i", test::buildW3i(25, texts));
    builder.add("war3mapMap.blp",
                test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256)));
    builder.add("war3map.mmp", test::buildMmp({test::MmpIcon{2, 100, 100, {0, 0, 255, 0}}}));
    return builder.bytes();
}

// What a message box showed before the test answered it.
struct SeenMessageBox {
    bool shown = false;
    QString text;
    QString caption;
    QWidget* owner = nullptr;
};

// The main window over the real shell and map logic, opened on a folder "Maps" that holds the
// folder "Sub" and the maps "Alpha.w3x" and "Beta.w3x"; the settings file lies beside "Maps".
class MainWindowWidgetTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        maps_ = temp_.path() / "Maps";
        fs::create_directories(maps_ / "Sub");
        test::writeArchiveFile(maps_, "Alpha.w3x",
                               fixtureMap({"Alpha Arena", "Ann", "A dry desert", "2 joueurs",
                                           "Alpha loading", "Alpha title", "Alpha subtitle"}));
        test::writeArchiveFile(maps_, "Beta.w3x",
                               fixtureMap({"Beta Valley", "Bob", "Green hills", "4 joueurs",
                                           "Beta loading", "Beta title", "Beta subtitle"}));
        fs::current_path(maps_);
        openWindow();
    }

    void TearDown() override {
        delete answerTimer_;
        MainWindowFixture::TearDown();
    }

    // A run of the window over a fresh shell state and the settings file beside "Maps".
    void openWindow() {
        state_ = ShellState{};
        state_.settingsPath = (temp_.path() / "Tolvane.ini").string();
        state_.trash = &trash_;
        MainWindowFixture::openWindow(state_);
    }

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

    // The open label editor of a list, or null.
    static QLineEdit* labelEditor(const PaneListView* list) {
        for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }

    // The minimap as the window paints it.
    QImage paintedMinimap() const { return window_->grab(window_->previewRect()).toImage(); }

    // Writes a map into "Maps" with the known minimap and the given "war3mapPreview.tga", and
    // lists it.
    void addMapWithCustomPreview(const std::string& name, const test::Bytes& customPreview) {
        test::ArchiveBuilder builder;
        builder.add("war3map.w3i",
                    test::buildW3i(25, {name, "", "", "", "", "", ""}, "", {'A', 64, 48}));
        builder.add("war3mapMap.blp",
                    test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256)));
        builder.add("war3mapPreview.tga", customPreview);
        test::writeArchiveFile(maps_, name + ".w3x", builder.bytes());
        QTest::keyClick(upper(), Qt::Key_F5);
    }

    // A 64 x 64 custom preview of one colour, with an alpha of 0 throughout as many previews
    // carry.
    static test::Bytes plainPreview(uint8_t red, uint8_t green, uint8_t blue) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 64 * 64; ++i) {
            rgba.insert(rgba.end(), {red, green, blue, 0});
        }
        return test::buildTga(rgba, 64, 64, {32, true, false});
    }

    QString storedPreviewChoice() const {
        return QString::fromStdString(
            getProfileString("_Prefs_", "Preview", "", 64, state_.settingsPath));
    }

    // Pixels of image far lighter than black: the note's text on the dark square.
    static int lightPixels(const QImage& image) {
        int light = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                light += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
            }
        }
        return light;
    }

    static int blackPixels(const QImage& image) {
        int black = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                black += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
            }
        }
        return black;
    }

    // Answers the next message box with button, recording what it showed.
    std::shared_ptr<SeenMessageBox> answerNextMessageBox(QMessageBox::StandardButton button) {
        return whenNextMessageBoxShows(
            [button](QMessageBox* box) { box->button(button)->click(); });
    }

    // Once the next message box shows, records what it shows and does what the user does.
    std::shared_ptr<SeenMessageBox>
    whenNextMessageBoxShows(const std::function<void(QMessageBox* box)>& act) {
        auto seen = std::make_shared<SeenMessageBox>();
        delete answerTimer_;
        answerTimer_ = new QTimer;
        answerTimer_->setInterval(5);
        QObject::connect(answerTimer_, &QTimer::timeout, [this, seen, act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            answerTimer_->stop();
            *seen = SeenMessageBox{true, box->text(), box->windowTitle(), box->parentWidget()};
            act(box);
        });
        answerTimer_->start();
        return seen;
    }

    template <typename Dialog> static Dialog* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    QString iniComment(const std::string& name) const {
        return QString::fromStdString(
            getProfileString(maps_.string(), name, "", 1024, state_.settingsPath));
    }

    test::TempDir temp_;
    test::CurrentDirectoryGuard directoryGuard_;
    test::FakeTrash trash_;
    fs::path maps_;
    ShellState state_;
    QTimer* answerTimer_ = nullptr;
};

TEST_F(MainWindowWidgetTest, SelectingAMapShowsItsTextsPreviewAndComment) {
    ASSERT_TRUE(
        writeProfileString(maps_.string(), "Beta.w3x", "Nice map||two lines", state_.settingsPath));
    ASSERT_EQ(blackPixels(paintedMinimap()), MinimapWidth * MinimapHeight);

    clickItem(upper(), "Beta.w3x");

    EXPECT_EQ(shown(IdMapName), "Nom : Beta Valley");
    EXPECT_EQ(shown(IdAuthor), "Auteur : Bob");
    EXPECT_EQ(shown(IdDescription), "Description : Green hills");
    EXPECT_EQ(shown(IdPlayers), "Joueurs : 4 joueurs");
    EXPECT_EQ(shown(IdLoadingTitle), "Beta title");
    EXPECT_EQ(shown(IdLoadingSubtitle), "Beta subtitle");
    EXPECT_EQ(shown(IdLoadingText), "Beta loading");
    EXPECT_EQ(shown(IdCommentBox), "Nice map\ntwo lines");
    const QImage minimap = paintedMinimap();
    EXPECT_LT(blackPixels(minimap), MinimapWidth * MinimapHeight / 10);
    const QColor marker = minimap.pixelColor(100, 100);
    EXPECT_GT(marker.red(), 240) << "the start marker in its own colour";
    EXPECT_LT(marker.green() + marker.blue(), 16);
}

TEST_F(MainWindowWidgetTest, TheTitleNamesTheMapShownElseTheUpperPanesFolder) {
    test::writeArchiveFile(maps_, "Hero.w3x",
                           fixtureMap({"|cFFFF0000Hero|r Arena v2", "", "", "", "", "", ""}));
    test::writeArchiveFile(maps_, "Nameless.w3x", fixtureMap({"", "", "", "", "", "", ""}));
    QTest::keyClick(upper(), Qt::Key_F5);
    EXPECT_EQ(window_->windowTitle(), "Maps — Tolvane");

    clickItem(upper(), "Hero.w3x");
    EXPECT_EQ(window_->windowTitle(), "Hero Arena v2 — Tolvane");
    clickItem(upper(), "Nameless.w3x");
    EXPECT_EQ(window_->windowTitle(), "Nameless.w3x — Tolvane");
    clickItem(upper(), "Sub");
    EXPECT_EQ(window_->windowTitle(), "Maps — Tolvane");
    // The lower pane's folder is not the one the title names.
    clickItem(lower(), "Sub");
    QTest::keyClick(lower(), Qt::Key_Return);
    EXPECT_EQ(window_->windowTitle(), "Maps — Tolvane");
    clickItem(upper(), "Sub");
    QTest::keyClick(upper(), Qt::Key_Return);
    EXPECT_EQ(window_->windowTitle(), "Sub — Tolvane");
}

TEST_F(MainWindowWidgetTest, TheCustomPreviewSwitchesByClickAndF4WithACaptionUnderThePicture) {
    // Gamma holds a green custom preview, shown opaque although its alpha is 0.
    addMapWithCustomPreview("Gamma", plainPreview(0, 200, 0));
    clickItem(upper(), "Gamma.w3x");
    EXPECT_EQ(shown(IdMapFacts),
              "Décor : Orneval   Taille jouable : 64 x 48   Joueurs max : 1   Équipes : un joueur"
              "   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : oui");
    // The minimap first, with the caption.
    EXPECT_FALSE(window_->showingCustomPreview());
    EXPECT_EQ(window_->previewHint(), "Aperçu personnalisé : clic ou F4");
    const auto isGreen = [](const QColor& c) {
        return c.green() > 180 && c.red() < 30 && c.blue() < 30;
    };
    EXPECT_FALSE(isGreen(paintedMinimap().pixelColor(128, 100)));

    // The caption lies under the picture, inside the window and clear of every control (the
    // frame around the preview area holds it whole), and the picture's bottom rows show the
    // minimap itself (blue = x, green = y), not darkened by anything over them.
    const QRect picture = window_->previewRect();
    const QRect caption = window_->captionRect();
    EXPECT_FALSE(caption.intersects(picture));
    EXPECT_GE(caption.top(), picture.bottom());
    EXPECT_TRUE(window_->rect().contains(caption));
    for (const QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) {
            continue;
        }
        const QRect place = child->geometry();
        const bool aroundIt = qobject_cast<const QGroupBox*>(child) != nullptr &&
                              place.contains(caption) && place.contains(picture);
        EXPECT_TRUE(aroundIt || !place.intersects(caption))
            << child->metaObject()->className() << " over the caption";
    }
    const QImage minimap = paintedMinimap();
    for (const int y : {picture.height() - 12, picture.height() - 2}) {
        const QColor bottom = minimap.pixelColor(128, y);
        EXPECT_NEAR(bottom.blue(), 128, 12) << "row " << y;
        EXPECT_NEAR(bottom.green(), y, 12) << "row " << y;
    }
    const QImage captionShown = window_->grab(caption).toImage();
    const QRgb ground = window_->palette().color(QPalette::Window).rgb();
    int textPixels = 0;
    for (int y = 0; y < captionShown.height(); ++y) {
        for (int x = 0; x < captionShown.width(); ++x) {
            textPixels += captionShown.pixel(x, y) != ground ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 50) << "the caption's text";

    // A click on the picture or on its caption switches, and so does F4 from the list, where the
    // focus is.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, picture.center());
    EXPECT_TRUE(window_->showingCustomPreview());
    EXPECT_TRUE(isGreen(paintedMinimap().pixelColor(128, 100)));
    EXPECT_EQ(window_->previewHint(), "Minimap : clic ou F4");
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, caption.center());
    EXPECT_FALSE(window_->showingCustomPreview());
    QTest::keyClick(upper(), Qt::Key_F4);
    EXPECT_TRUE(window_->showingCustomPreview());

    // Without a custom preview nothing switches.
    clickItem(upper(), "Alpha.w3x");
    EXPECT_FALSE(window_->showingCustomPreview());
    EXPECT_EQ(window_->previewHint(), "");
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, picture.center());
    QTest::keyClick(upper(), Qt::Key_F4);
    EXPECT_FALSE(window_->showingCustomPreview());
    EXPECT_EQ(shown(IdMapFacts),
              "Décor : Lordaeron (été)   Taille jouable : 116 x 84   Joueurs max : 1   Équipes : "
              "un joueur   Format : extension   Jeu requis : 1.07   Aperçu personnalisé : non");
}

TEST_F(MainWindowWidgetTest, ThePreviewChoiceHoldsForTheNextMapsAndTheNextRun) {
    addMapWithCustomPreview("Gamma", plainPreview(0, 200, 0));
    addMapWithCustomPreview("Delta", plainPreview(200, 0, 0));
    const auto isRed = [](const QColor& c) {
        return c.red() > 180 && c.green() < 30 && c.blue() < 30;
    };
    clickItem(upper(), "Gamma.w3x");
    QTest::keyClick(upper(), Qt::Key_F4);
    ASSERT_TRUE(window_->showingCustomPreview());
    EXPECT_EQ(storedPreviewChoice(), "custom");

    // A map without one shows its minimap, and the choice stays for the next that has one.
    clickItem(upper(), "Alpha.w3x");
    EXPECT_FALSE(window_->showingCustomPreview());
    EXPECT_TRUE(window_->customPreviewChosen());
    clickItem(upper(), "Delta.w3x");
    EXPECT_TRUE(window_->showingCustomPreview());
    EXPECT_TRUE(isRed(paintedMinimap().pixelColor(128, 128)));

    // The next run starts with the choice of this one.
    closeWindow();
    openWindow();
    clickItem(upper(), "Delta.w3x");
    EXPECT_TRUE(window_->showingCustomPreview());
    EXPECT_TRUE(isRed(paintedMinimap().pixelColor(128, 128)));
    QTest::keyClick(upper(), Qt::Key_F4);
    EXPECT_EQ(storedPreviewChoice(), "minimap");
    closeWindow();
    openWindow();
    clickItem(upper(), "Delta.w3x");
    EXPECT_FALSE(window_->showingCustomPreview());
}

TEST_F(MainWindowWidgetTest, AnEmptyMinimapOrAnUndecodableCustomPreviewSaysSo) {
    // A minimap member that holds nothing: a black square with the note.
    test::ArchiveBuilder builder;
    builder.add("war3map.w3i", test::buildW3i(25, {"Empty", "", "", "", "", "", ""}));
    builder.add("war3mapMap.blp", test::Bytes{});
    test::writeArchiveFile(maps_, "Empty.w3x", builder.bytes());
    // A JPEG file stored under the custom preview's name, beside a good minimap.
    addMapWithCustomPreview("Jpeg", test::encodeJpeg4(test::knownPicture(), 256, 256));

    clickItem(upper(), "Empty.w3x");
    EXPECT_EQ(window_->previewNote(), "Aperçu absent");
    EXPECT_TRUE(shown(IdMapFacts).endsWith("Aperçu personnalisé : non"));
    const QImage empty = paintedMinimap();
    EXPECT_GT(lightPixels(empty), 20) << "the note's text";
    EXPECT_GT(blackPixels(empty), MinimapWidth * MinimapHeight * 9 / 10);

    clickItem(upper(), "Jpeg.w3x");
    EXPECT_TRUE(shown(IdMapFacts).endsWith("Aperçu personnalisé : illisible"))
        << shown(IdMapFacts).toStdString();
    EXPECT_EQ(window_->previewNote(), "");
    EXPECT_EQ(window_->previewHint(), "Aperçu personnalisé : clic ou F4");
    QTest::keyClick(upper(), Qt::Key_F4);
    EXPECT_TRUE(window_->showingCustomPreview());
    EXPECT_EQ(window_->previewNote(), "Aperçu illisible");
    const QImage unreadable = paintedMinimap();
    EXPECT_GT(lightPixels(unreadable), 20) << "the note's text";
    EXPECT_GT(blackPixels(unreadable), MinimapWidth * MinimapHeight * 9 / 10);
}

TEST_F(MainWindowWidgetTest, SelectingAFolderShowsThePlaceholders) {
    clickItem(upper(), "Alpha.w3x");
    ASSERT_EQ(shown(IdMapName), "Nom : Alpha Arena");
    QTest::keyClicks(window_->control(IdCommentBox), "unsaved");

    clickItem(upper(), "Sub");

    EXPECT_EQ(shown(IdMapName), "Nom : ?");
    EXPECT_EQ(shown(IdAuthor), "Auteur : ?");
    EXPECT_EQ(shown(IdDescription), "Description : ?");
    EXPECT_EQ(shown(IdPlayers), "Joueurs : ?");
    EXPECT_EQ(shown(IdLoadingTitle), "?");
    EXPECT_EQ(shown(IdLoadingSubtitle), "?");
    EXPECT_EQ(shown(IdLoadingText), "?");
    EXPECT_EQ(shown(IdCommentBox), "");
    EXPECT_EQ(blackPixels(paintedMinimap()), MinimapWidth * MinimapHeight);
}

TEST_F(MainWindowWidgetTest, EnterAndDoubleClickEnterFolders) {
    clickItem(upper(), "Alpha.w3x");
    QTest::keyClick(upper(), Qt::Key_Return);
    EXPECT_EQ(shown(IdUpperPathLine).toStdString(), maps_.string()) << "a map is not entered";

    clickItem(upper(), "Sub");
    QTest::keyClick(upper(), Qt::Key_Enter);
    EXPECT_EQ(shown(IdUpperPathLine).toStdString(), (maps_ / "Sub").string());
    EXPECT_EQ(itemTexts(upper()), QStringList{".."});

    clickItem(lower(), "Sub");
    QTest::mouseDClick(lower()->viewport(), Qt::LeftButton, {}, itemCentre(lower(), "Sub"));
    EXPECT_EQ(shown(IdLowerPathLine).toStdString(), (maps_ / "Sub").string());
    EXPECT_EQ(selectedText(lower()), "..");
}

TEST_F(MainWindowWidgetTest, BackspaceGoesUpAndSelectsTheFolderLeft) {
    clickItem(upper(), "Sub");
    QTest::keyClick(upper(), Qt::Key_Return);
    ASSERT_EQ(shown(IdUpperPathLine).toStdString(), (maps_ / "Sub").string());

    QTest::keyClick(upper(), Qt::Key_Backspace);

    EXPECT_EQ(shown(IdUpperPathLine).toStdString(), maps_.string());
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Alpha.w3x", "Beta.w3x"}));
    EXPECT_EQ(selectedText(upper()), "Sub");
}

TEST_F(MainWindowWidgetTest, F2RenamesThroughTheLabelEditor) {
    clickItem(upper(), "Alpha.w3x");
    QTest::keyClick(upper(), Qt::Key_F2);
    QLineEdit* editor = labelEditor(upper());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), "Alpha.w3x");

    editor->selectAll();
    QTest::keyClicks(editor, "Gamma.w3x");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits once the key is handled

    EXPECT_TRUE(fs::exists(maps_ / "Gamma.w3x"));
    EXPECT_FALSE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Gamma.w3x", "Beta.w3x"}));

    // Escape leaves the entry as it was.
    QTest::keyClick(upper(), Qt::Key_F2);
    editor = labelEditor(upper());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Delta.w3x");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fs::exists(maps_ / "Gamma.w3x"));
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Gamma.w3x", "Beta.w3x"}));
    EXPECT_FALSE(window_->hasEnded()) << "Escape in the label editor closes only the editor";
}

TEST_F(MainWindowWidgetTest, DeleteAsksAndRemovesTheEntry) {
    clickItem(upper(), "Alpha.w3x");

    std::shared_ptr<SeenMessageBox> seen = answerNextMessageBox(QMessageBox::No);
    QTest::keyClick(upper(), Qt::Key_Delete);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Supprimer cet élément ?\nAlpha.w3x");
    EXPECT_EQ(seen->caption, "Suppression");
    EXPECT_TRUE(fs::exists(maps_ / "Alpha.w3x"));

    seen = answerNextMessageBox(QMessageBox::Yes);
    QTest::keyClick(upper(), Qt::Key_Delete);
    ASSERT_TRUE(seen->shown);
    EXPECT_FALSE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_EQ(trash_.taken, std::vector<std::string>{(maps_ / "Alpha.w3x").string()});
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Beta.w3x"}));
    EXPECT_EQ(selectedText(upper()), "Beta.w3x");
    EXPECT_EQ(shown(IdMapName), "Nom : Beta Valley");
}

TEST_F(MainWindowWidgetTest, TheSearchDialogMovingTheSelectionDuringTheQuestionDeletesNoOtherMap) {
    clickItem(upper(), "Alpha.w3x");
    QTest::keyClick(upper(), Qt::Key_F3);
    auto* dialog = openDialog<SearchDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->searchField(), "valley");

    std::shared_ptr<SeenMessageBox> seen = whenNextMessageBoxShows([&](QMessageBox* box) {
        // The dialog stays usable while the question is open: its search selects Beta.w3x.
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
        EXPECT_EQ(selectedText(upper()), "Beta.w3x");
        box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(upper(), Qt::Key_Delete);

    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Supprimer cet élément ?\nAlpha.w3x");
    EXPECT_FALSE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_TRUE(fs::exists(maps_ / "Beta.w3x"));
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Beta.w3x"}));
}

TEST_F(MainWindowWidgetTest, InsertCreatesAFolder) {
    QTest::keyClick(upper(), Qt::Key_Insert);
    auto* dialog = openDialog<NewFolderDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Création dossier");
    EXPECT_TRUE(window_->isEnabled()) << "the main window stays usable";

    QTest::keyClicks(dialog->nameField(), "Fresh");
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);

    EXPECT_TRUE(fs::is_directory(maps_ / "Fresh"));
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Fresh", "Sub", "Alpha.w3x", "Beta.w3x"}));
    EXPECT_TRUE(QTest::qWaitFor([] { return openDialog<NewFolderDialog>() == nullptr; }));
}

TEST_F(MainWindowWidgetTest, F3FindsAMapAndReportsAMiss) {
    QTest::keyClick(upper(), Qt::Key_F3);
    auto* dialog = openDialog<SearchDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChildren<QRadioButton*>().at(static_cast<int>(SearchField::Title))->click();

    QTest::keyClicks(dialog->searchField(), "valley");
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    EXPECT_EQ(selectedText(upper()), "Beta.w3x");
    EXPECT_EQ(shown(IdMapName), "Nom : Beta Valley");

    dialog->searchField()->clear();
    QTest::keyClicks(dialog->searchField(), "nowhere");
    std::shared_ptr<SeenMessageBox> seen = answerNextMessageBox(QMessageBox::Ok);
    QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Carte non trouvée !");
    EXPECT_EQ(seen->caption, "Recherche");
    EXPECT_EQ(seen->owner, dialog);
    EXPECT_EQ(selectedText(upper()), "Beta.w3x");
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
}

TEST_F(MainWindowWidgetTest, SaveButtonStoresTheCommentAndFocusesTheUpperPane) {
    clickItem(upper(), "Alpha.w3x");
    auto* comment = window_->control(IdCommentBox);
    QTest::mouseClick(comment, Qt::LeftButton);
    ASSERT_TRUE(comment->hasFocus());
    QTest::keyClicks(comment, "first");
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClicks(comment, "second");

    QTest::mouseClick(window_->control(IdSaveCommentButton), Qt::LeftButton);

    EXPECT_EQ(iniComment("Alpha.w3x"), "first||second");
    EXPECT_TRUE(upper()->hasFocus());
    EXPECT_EQ(state_.current, UpperPane);
}

TEST_F(MainWindowWidgetTest, TheContextMenuActsOnTheClickedPane) {
    const QPoint sub = lower()->viewport()->mapTo(window_.get(), itemCentre(lower(), "Sub"));
    QTest::mouseClick(window_->windowHandle(), Qt::RightButton, {}, sub);
    QMenu* menu = window_->contextMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QStringList items;
    for (const QAction* action : menu->actions()) {
        items << (action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ(items, (QStringList{"&Créer un dossier\tINS", "&Renommer\tF2", "&Supprimer\tDEL",
                                  "Ra&fraîchir\tF5", "A&nnuler\tCtrl+Z", "-", "&Aller à",
                                  "Chemin du &dossier…\tCtrl+L", "-", "C&hercher...\tF3", "-",
                                  "T&ester la carte\tCtrl+F9", "-", "Trier les nom&bres par valeur",
                                  "&Masquer les éléments en « . »\tCtrl+H", "&Jeu…",
                                  "Écha&p ferme la fenêtre", "-", "Ca&talogue...\tCtrl+K"}));

    std::shared_ptr<SeenMessageBox> seen = answerNextMessageBox(QMessageBox::Yes);
    menu->actions().at(2)->trigger();
    menu->close();

    ASSERT_TRUE(seen->shown);
    EXPECT_FALSE(fs::exists(maps_ / "Sub"));
    EXPECT_EQ(itemTexts(lower()), QStringList{".."});
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Alpha.w3x", "Beta.w3x"}))
        << "the upper pane is not touched until it is listed again";
}

TEST_F(MainWindowWidgetTest, CtrlKAndTheMenuAskForTheCatalogue) {
    QSignalSpy requested(window_.get(), &MainWindowWidget::catalogueRequested);
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(requested.size(), 1);
    window_->contextMenu()->actions().back()->trigger();
    EXPECT_EQ(requested.size(), 2);
}

TEST_F(MainWindowWidgetTest, ClosingTheWindowWhileTheSearchReportsAMissEndsTheRunCleanly) {
    // As the program runs: the window's end quits the event loop, then the folder is stored.
    QObject::connect(window_.get(), &MainWindowWidget::ended, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    std::shared_ptr<SeenMessageBox> seen;
    QTimer::singleShot(0, window_.get(), [&] {
        QTest::keyClick(upper(), Qt::Key_F3);
        SearchDialog* dialog = openDialog<SearchDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->searchField(), "nowhere");
        seen = whenNextMessageBoxShows([this](QMessageBox*) { window_->close(); });
        // Runs until the message box's event loop ends with the program's.
        QTest::keyClick(dialog->searchField(), Qt::Key_Return);
    });

    EXPECT_EQ(QApplication::exec(), 0);

    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->text, "Carte non trouvée !");
    EXPECT_TRUE(window_->hasEnded());
    shutDown(state_);
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "", 4096, state_.settingsPath), maps_.string());
}

TEST_F(MainWindowWidgetTest, TheCloseBoxEndsTheWindow) {
    bool ended = false;
    QObject::connect(window_.get(), &MainWindowWidget::ended, [&ended] { ended = true; });

    window_->close();

    EXPECT_TRUE(ended);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowWidgetTest, DropOnTheLowerPaneMovesTheFile) {
    clickItem(lower(), "Sub");
    QTest::keyClick(lower(), Qt::Key_Return);
    ASSERT_EQ(shown(IdLowerPathLine).toStdString(), (maps_ / "Sub").string());
    clickItem(upper(), "Alpha.w3x");
    QTest::keyClicks(window_->control(IdCommentBox), "travels along");

    QWindow* handle = window_->windowHandle();
    const QPoint from = upper()->viewport()->mapTo(window_.get(), itemCentre(upper(), "Alpha.w3x"));
    const QPoint to = lower()->viewport()->mapTo(window_.get(), QPoint(40, 60));
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(0, 2 * QApplication::startDragDistance()));
    QTest::mouseMove(handle, to);
    QPointer<QLabel> dragImage;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible()) {
            dragImage = label;
        }
    }
    ASSERT_NE(dragImage, nullptr);
    EXPECT_EQ(dragImage->pos(), window_->mapToGlobal(to));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);

    EXPECT_TRUE(fs::exists(maps_ / "Sub" / "Alpha.w3x"));
    EXPECT_FALSE(fs::exists(maps_ / "Alpha.w3x"));
    EXPECT_EQ(itemTexts(upper()), (QStringList{"..", "Sub", "Beta.w3x"}));
    EXPECT_EQ(QString::fromStdString(getProfileString((maps_ / "Sub").string(), "Alpha.w3x", "",
                                                      1024, state_.settingsPath)),
              "travels along");
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(dragImage.isNull()) << "the drag image is gone";
}

// The share of a widget's pixels that are drawn in the colour of a selection.
double highlightedShare(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    const QRgb highlight = widget->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    qsizetype marked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            marked += image.pixel(x, y) == highlight ? 1 : 0;
        }
    }
    return static_cast<double>(marked) / static_cast<double>(image.width() * image.height());
}

TEST_F(MainWindowWidgetTest, TheLowerPathLineIsMarkedAsTheDestinationWhileTheDragIsOverItsPane) {
    fs::create_directories(maps_ / "Sub" / "Inner");
    clickItem(lower(), "Sub");
    QTest::keyClick(lower(), Qt::Key_Return);
    ASSERT_EQ(itemTexts(lower()), (QStringList{"..", "Inner"}));
    clickItem(upper(), "Alpha.w3x");
    QWidget* pathLine = window_->control(IdLowerPathLine);
    EXPECT_EQ(highlightedShare(pathLine), 0.0);
    const QImage lowerBefore = lower()->viewport()->grab().toImage();

    QWindow* handle = window_->windowHandle();
    const QPoint from = upper()->viewport()->mapTo(window_.get(), itemCentre(upper(), "Alpha.w3x"));
    const QPoint overInner =
        lower()->viewport()->mapTo(window_.get(), itemCentre(lower(), "Inner"));
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(0, 2 * QApplication::startDragDistance()));
    EXPECT_EQ(highlightedShare(pathLine), 0.0) << "over the upper pane";

    QTest::mouseMove(handle, overInner);
    EXPECT_GT(highlightedShare(pathLine), 0.5) << "over a folder row of the lower pane";
    EXPECT_EQ(lower()->viewport()->grab().toImage(), lowerBefore) << "no row is marked";

    QTest::mouseMove(handle, from);
    EXPECT_EQ(highlightedShare(pathLine), 0.0) << "the drag has left the lower pane";

    QTest::mouseMove(handle, overInner);
    EXPECT_GT(highlightedShare(pathLine), 0.5);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, overInner);
    EXPECT_EQ(highlightedShare(pathLine), 0.0) << "the drop has ended the drag";
    EXPECT_TRUE(fs::exists(maps_ / "Sub" / "Alpha.w3x"));
    EXPECT_FALSE(fs::exists(maps_ / "Sub" / "Inner" / "Alpha.w3x"));
}

// Every control of the window with its name, for the layout's failure messages.
std::vector<std::pair<const char*, QWidget*>> laidOutControls(const MainWindowWidget& window) {
    std::vector<std::pair<const char*, QWidget*>> controls = {
        {"upper path", window.control(IdUpperPathLine)},
        {"upper list", window.control(IdUpperList)},
        {"lower path", window.control(IdLowerPathLine)},
        {"lower list", window.control(IdLowerList)},
        {"comment", window.control(IdCommentBox)},
        {"save", window.control(IdSaveCommentButton)},
        {"name", window.control(IdMapName)},
        {"author", window.control(IdAuthor)},
        {"description", window.control(IdDescription)},
        {"players", window.control(IdPlayers)},
        {"loading title", window.control(IdLoadingTitle)},
        {"loading subtitle", window.control(IdLoadingSubtitle)},
        {"loading text", window.control(IdLoadingText)},
        {"facts", window.control(IdMapFacts)},
    };
    for (QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        controls.emplace_back("comment label", label);
    }
    return controls;
}

// A line of the box that its viewport shows only in part, as "top..bottom", or empty.
QString lineCutThrough(const QPlainTextEdit* box) {
    const QWidget* viewport = box->viewport();
    const int bottom = viewport->mask().isEmpty() ? viewport->height()
                                                  : viewport->mask().boundingRect().bottom() + 1;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        for (int i = 0; block.layout() != nullptr && i < block.layout()->lineCount(); ++i) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + block.layout()->lineAt(i).textStart());
            const QRect line = box->cursorRect(cursor);
            if (line.top() < bottom && line.bottom() >= bottom) {
                return QStringLiteral("%1..%2 of %3")
                    .arg(line.top())
                    .arg(line.bottom())
                    .arg(bottom);
            }
        }
    }
    return QString();
}

TEST_F(MainWindowWidgetTest, TheBaseLayoutIsTheSmallestWindowAndALargerOneGrowsItsBoxes) {
    const QSize smallest(798, 572);
    EXPECT_EQ(window_->minimumSize(), smallest);
    EXPECT_EQ(window_->size(), smallest);
    // At the smallest size the controls lie where the base layout puts them.
    const struct {
        int id;
        QRect rect;
    } baseLayout[] = {
        {IdUpperList, dialogRect(5, 15, 170, 225)},
        {IdLowerList, dialogRect(5, 255, 170, 80)},
        {IdMapName, dialogRect(365, 10, 155, 10)},
        {IdDescription, dialogRect(365, 35, 155, 50)},
        {IdPlayers, dialogRect(365, 85, 155, 10)},
        {IdLoadingTitle, dialogRect(365, 110, 155, 10)},
        {IdLoadingText, dialogRect(365, 134, 155, 150)},
        {IdSaveCommentButton, dialogRect(360, 300, 75, 35)},
        {IdMapFacts, dialogRect(5, 340, 520, 10)},
    };
    for (const auto& [id, rect] : baseLayout) {
        EXPECT_EQ(window_->control(id)->geometry(), rect) << "control " << id;
    }
    // The comment box starts below the preview's caption, and ends where the base layout says.
    const QRect comment = window_->control(IdCommentBox)->geometry();
    const QRect commentBase = dialogRect(180, 180, 175, 155);
    EXPECT_EQ(comment.left(), commentBase.left());
    EXPECT_EQ(comment.right(), commentBase.right());
    EXPECT_EQ(comment.bottom(), commentBase.bottom());
    EXPECT_GT(comment.top(), window_->captionRect().bottom());
    std::map<QWidget*, QRect> atSmallest;
    for (const auto& [name, widget] : laidOutControls(*window_)) {
        atSmallest[widget] = widget->geometry();
    }

    window_->resize(1280, 1024);
    ASSERT_EQ(window_->size(), QSize(1280, 1024));
    for (const int id : {IdUpperList, IdLowerList, IdCommentBox, IdDescription, IdLoadingText}) {
        const QRect was = atSmallest[window_->control(id)];
        const QRect now = window_->control(id)->geometry();
        EXPECT_GT(now.width(), was.width()) << "control " << id;
        EXPECT_GT(now.height(), was.height()) << "control " << id;
    }
    for (const int id : {IdMapName, IdAuthor, IdPlayers, IdLoadingTitle, IdMapFacts}) {
        EXPECT_GT(window_->control(id)->width(), atSmallest[window_->control(id)].width())
            << "control " << id;
    }
    // Nothing overlaps anything else or leaves the window.
    const auto controls = laidOutControls(*window_);
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRect rect = controls[i].second->geometry();
        EXPECT_TRUE(window_->rect().contains(rect)) << controls[i].first;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(rect.intersects(controls[j].second->geometry()))
                << controls[i].first << " and " << controls[j].first;
        }
    }

    // Smaller than the base layout is the base layout again.
    window_->resize(500, 300);
    EXPECT_EQ(window_->size(), smallest);
    for (const auto& [name, widget] : laidOutControls(*window_)) {
        EXPECT_EQ(widget->geometry(), atSmallest[widget]) << name;
    }
}

TEST_F(MainWindowWidgetTest, ThePreviewGrowsByWholeMultiplesWithoutSmoothing) {
    const QRect frame = window_->findChildren<QGroupBox*>().at(0)->geometry();
    EXPECT_EQ(window_->previewScale(), 1);
    EXPECT_EQ(window_->previewRect(), QRect(MinimapLeft, MinimapTop, 256, 256));
    EXPECT_TRUE(frame.contains(window_->previewRect()));

    for (const QSize size : {QSize(1000, 700), QSize(1280, 1024), QSize(1920, 1080),
                             QSize(2560, 1440), QSize(3840, 2160)}) {
        window_->resize(size);
        const int scale = window_->previewScale();
        const QRect preview = window_->previewRect();
        EXPECT_EQ(preview.size(), QSize(256 * scale, 256 * scale)) << size.width();
        EXPECT_TRUE(window_->findChildren<QGroupBox*>().at(0)->geometry().contains(preview))
            << size.width();
        EXPECT_LT(window_->captionRect().top(), preview.bottom() + 8) << "the caption follows";
        EXPECT_LT(window_->captionRect().bottom(),
                  window_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).at(0)->y())
            << size.width();
    }
    EXPECT_GE(window_->previewScale(), 4) << "a large screen shows the preview large";
    window_->resize(1280, 1024);
    ASSERT_EQ(window_->previewScale(), 2);

    // A checkerboard of single pixels: blending any two neighbours would show as grey.
    std::vector<uint8_t> pixels(MinimapWidth * MinimapHeight * 4);
    for (int y = 0; y < MinimapHeight; ++y) {
        for (int x = 0; x < MinimapWidth; ++x) {
            const uint8_t value = (x + y) % 2 == 0 ? 0xFF : 0x00;
            std::fill_n(pixels.begin() + (y * MinimapWidth + x) * 4, 3, value);
        }
    }
    window_->setMinimap(pixels.data());
    const QImage painted = window_->grab(window_->previewRect()).toImage();
    ASSERT_EQ(painted.size(), QSize(512, 512));
    // The frame's own shade lies lightly over the picture: white is nearly white.
    int wrong = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const int grey = qGray(painted.pixel(x, y));
            wrong += ((x / 2 + y / 2) % 2 == 0 ? grey < 0xF0 : grey > 0x10) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // The preview area is where a click switches to the custom preview.
    EXPECT_EQ(window_->previewHint(), "");
}

TEST_F(MainWindowWidgetTest, ALongNameIsCutInItsMiddleAndShownWholeInItsTooltip) {
    const QString longName =
        QStringLiteral("The Very Long Campaign of the Northern Kingdoms Remastered v2.31b.w3x");
    test::writeArchiveFile(maps_, longName.toStdString(),
                           fixtureMap({"Long", "", "", "", "", "", ""}));
    QTest::keyClick(upper(), Qt::Key_F5);
    const int longRow = static_cast<int>(itemTexts(upper()).indexOf(longName));
    const int shortRow = static_cast<int>(itemTexts(upper()).indexOf("Beta.w3x"));
    ASSERT_GE(longRow, 0);
    EXPECT_EQ(upper()->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(upper()->entryToolTip(longRow), longName);
    EXPECT_EQ(upper()->entryToolTip(shortRow), "");

    // The tooltip the view shows when the pointer rests on the item.
    const QPoint at = itemCentre(upper(), longName);
    QHelpEvent help(QEvent::ToolTip, at, upper()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(upper()->viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();

    // A wider window has room for the whole name.
    window_->resize(1600, 900);
    EXPECT_EQ(upper()->entryToolTip(longRow), "");
}

TEST_F(MainWindowWidgetTest,
       TheFactsLineTooLongForItsRoomEndsInAnEllipsisWithTheWholeInItsTooltip) {
    clickItem(upper(), "Alpha.w3x");
    auto* facts = qobject_cast<ElidingLine*>(window_->control(IdMapFacts));
    ASSERT_NE(facts, nullptr);
    ASSERT_FALSE(facts->text().isEmpty());
    const QString whole = facts->text();
    facts->resize(facts->fontMetrics().horizontalAdvance(whole) / 2, facts->height());
    EXPECT_TRUE(facts->isElided());
    EXPECT_EQ(facts->toolTip(), whole);
    // What it shows: the start of the text and an ellipsis, not the text cut through.
    QImage shown(facts->size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    facts->render(&shown);
    // Over the window's background, which render() fills in.
    QImage expected(facts->size(), QImage::Format_ARGB32);
    expected.fill(facts->palette().color(QPalette::Window));
    {
        QPainter painter(&expected);
        painter.setFont(facts->font());
        painter.setPen(facts->palette().color(QPalette::Text));
        painter.drawText(
            QRect(QPoint(), facts->size()).adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
            facts->fontMetrics().elidedText(whole, Qt::ElideRight, facts->width() - 4));
    }
    EXPECT_EQ(shown, expected);

    facts->resize(facts->fontMetrics().horizontalAdvance(whole) + 20, facts->height());
    EXPECT_FALSE(facts->isElided());
    EXPECT_EQ(facts->toolTip(), QString());
}

TEST_F(MainWindowWidgetTest, TextBoxesWrapAtWordsAndShowNoLineCutThrough) {
    QStringList words;
    for (int i = 0; words.join(' ').size() < 458; ++i) {
        words << QStringLiteral("word%1").arg(i);
    }
    const QString title = words.join(' ');
    QStringList lines;
    for (int i = 0; i < 12; ++i) {
        lines << QStringLiteral("Line %1").arg(i);
    }
    windowSystem_->setControlText(IdLoadingTitle, title.toStdString());
    windowSystem_->setControlText(IdDescription, lines.join("\r\n").toStdString());
    windowSystem_->setControlText(IdLoadingSubtitle, "Subtitle");
    QCoreApplication::processEvents();

    for (const QSize size : {QSize(798, 572), QSize(1280, 1024)}) {
        window_->resize(size);
        QCoreApplication::processEvents();
        auto* titleBox = qobject_cast<QPlainTextEdit*>(window_->control(IdLoadingTitle));
        const QTextLayout* titleLayout = titleBox->document()->firstBlock().layout();
        ASSERT_GT(titleLayout->lineCount(), 1) << size.width();
        for (int i = 1; i < titleLayout->lineCount(); ++i) {
            EXPECT_EQ(title.at(titleLayout->lineAt(i).textStart() - 1), ' ')
                << "line " << i << " starts inside a word";
        }
        // The title takes several lines of its frame and pushes the texts below it down.
        const int line = titleBox->fontMetrics().height();
        EXPECT_GE(titleBox->height(), 3 * line) << size.width();
        EXPECT_LE(titleBox->geometry().bottom(), window_->control(IdLoadingSubtitle)->y());
        for (const int id : {IdMapName, IdDescription, IdPlayers, IdLoadingTitle, IdLoadingSubtitle,
                             IdLoadingText, IdCommentBox}) {
            EXPECT_EQ(lineCutThrough(qobject_cast<QPlainTextEdit*>(window_->control(id))), "")
                << "control " << id << " at " << size.width();
        }
        // A short text is one line, centred, as before.
        EXPECT_EQ(window_->control(IdLoadingSubtitle)->height(), dialogRect(0, 0, 1, 10).height());
    }

    // A long loading text set after the title takes back the room the title had beyond its
    // first lines.
    window_->resize(798, 572);
    const int titleHeight = window_->control(IdLoadingTitle)->height();
    windowSystem_->setControlText(IdLoadingText,
                                  (lines + lines + lines).join("\r\n").toStdString());
    EXPECT_LT(window_->control(IdLoadingTitle)->height(), titleHeight);
    EXPECT_EQ(lineCutThrough(qobject_cast<QPlainTextEdit*>(window_->control(IdLoadingText))), "");
}

TEST_F(MainWindowWidgetTest, ThePlacementIsKeptInTheSettingsFileAndAPlaceOffTheScreensIsNot) {
    const std::string settings = (temp_.path() / "placement.ini").string();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect saved(screen.left() + 1, screen.top() + 10, 798, 580);
    ASSERT_TRUE(screen.contains(saved)) << "the offscreen screen is large enough";
    ASSERT_TRUE(saveWindowPlacement(
        settings, WindowPlacement{saved.x(), saved.y(), saved.width(), saved.height(), false}));
    {
        MainWindowWidget window;
        window.setPlacementFile(settings);
        window.open();
        EXPECT_EQ(window.geometry(), saved);
        window.move(screen.topLeft());
        window.resize(799, 590);
        const QRect moved = window.geometry();
        window.end();
        EXPECT_EQ(getProfileString("_Prefs_", "WindowWidth", "", 16, settings), "799");
        const std::optional<WindowPlacement> stored = loadWindowPlacement(settings);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, (WindowPlacement{moved.x(), moved.y(), 799, 590, false}));
    }
    {
        // Maximised, it keeps the place it goes back to.
        MainWindowWidget window;
        window.setPlacementFile(settings);
        window.showMaximized();
        ASSERT_TRUE(window.isMaximized());
        window.end();
        const std::optional<WindowPlacement> stored = loadWindowPlacement(settings);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->maximized);
        MainWindowWidget again;
        again.setPlacementFile(settings);
        again.open();
        EXPECT_TRUE(again.isMaximized());
        again.showNormal();
        EXPECT_EQ(again.size(), QSize(stored->width, stored->height));
    }
    {
        // A place on a screen that is gone: the first run's place, centred at the smallest size.
        ASSERT_TRUE(saveWindowPlacement(
            settings, WindowPlacement{screen.right() + 500, 40, 900, 600, false}));
        MainWindowWidget window;
        window.setPlacementFile(settings);
        window.open();
        EXPECT_EQ(window.size(), QSize(798, 572));
        EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 1);
    }
}

// The same window, with the language chosen before it opens as the program chooses it at start.
class MainWindowInALanguageTest : public MainWindowWidgetTest {
  protected:
    void openIn(const char* language) {
        language_.emplace(language);
        ASSERT_TRUE(language_->used());
        ASSERT_TRUE(useQtTranslations()) << "Qt's translations for " << language;
        MainWindowWidgetTest::SetUp();
    }
    void SetUp() override {}
    void TearDown() override {
        MainWindowWidgetTest::TearDown();
        language_.reset();
        useQtTranslations();
    }

    std::optional<test::LanguageGuard> language_;

    // The texts of the panes' menu, its questions' buttons, the summary and the new-folder
    // dialog, in the window's language.
    QStringList shownTexts() {
        QStringList texts;
        clickItem(upper(), "Alpha.w3x");
        texts << shown(IdMapName) << shown(IdMapFacts);
        for (QAction* action : window_->findChild<QMenu*>()->actions()) {
            texts << action->text();
        }
        std::shared_ptr<SeenMessageBox> seen = whenNextMessageBoxShows([&](QMessageBox* box) {
            texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        });
        QTest::keyClick(upper(), Qt::Key_Delete);
        EXPECT_TRUE(seen->shown);
        texts << seen->caption << seen->text;
        QTest::keyClick(upper(), Qt::Key_Insert);
        if (auto* dialog = openDialog<NewFolderDialog>()) {
            texts << dialog->windowTitle();
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                texts << label->text();
            }
            dialog->reject();
        }
        return texts;
    }
};

TEST_F(MainWindowInALanguageTest, InEnglish) {
    openIn("en");
    const QStringList texts = shownTexts();
    for (const char* expected :
         {"Name: Alpha Arena", "Format: expansion", "&New Folder\tIns", "Re&fresh\tF5",
          "&Undo\tCtrl+Z", "G&o to", "Escape closes the &window", "Ca&talogue...\tCtrl+K", "&Yes",
          "&No", "Delete", "Delete this item?\nAlpha.w3x", "New Folder",
          "Name of the folder to create:"}) {
        EXPECT_TRUE(texts.join(" | ").contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(" | ").toStdString();
    }
}

TEST_F(MainWindowInALanguageTest, InFrenchWithQtsFrenchButtons) {
    openIn("fr");
    const QStringList texts = shownTexts();
    for (const char* expected :
         {"Nom : Alpha Arena", "Format : extension", "&Créer un dossier\tINS", "Ra&fraîchir\tF5",
          "&Oui", "&Non", "Suppression", "Supprimer cet élément ?\nAlpha.w3x", "Création dossier",
          "Nom du dossier à créer :"}) {
        EXPECT_TRUE(texts.join(" | ").contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(" | ").toStdString();
    }
}

// What Qt formats itself (QLocale's default) groups digits as the texts below the window do.
TEST(QtNumberForms, FollowTheLanguageInUse) {
    for (const char* language : {"fr", "en"}) {
        test::LanguageGuard guard(language);
        ASSERT_TRUE(guard.used()) << language;
        useQtTranslations();
        EXPECT_EQ(QLocale().toString(1000525), QString::fromStdString(groupedNumber(1000525)))
            << language;
    }
    useQtTranslations();
}

// The table of number forms agrees with Qt's locale data for each language (but where Qt 6.4
// leaves a single leading digit ungrouped in Spanish and Polish, "1000.525": the Unicode rule
// of two digits at least counts the whole number's, "1.000.525").
TEST(QtNumberForms, AgreeWithQtsForEachLanguage) {
    for (const char* language : {"fr", "en", "de", "es", "pt_BR", "pl", "ru", "zh_CN", "ko"}) {
        const QLocale locale(QString::fromUtf8(language));
        for (const uint64_t number : {1234u, 12345u, 123456789u}) {
            EXPECT_EQ(locale.toString(qulonglong(number)),
                      QString::fromStdString(groupedNumber(number, language)))
                << language << " " << number;
        }
    }
}

} // namespace
} // namespace tolvane
