#pragma once

#include "catalogue/found_ids.h"
#include "platform/trash.h"
#include "presentation/catalogue_view.h"
#include "shell/session.h"

#include <QByteArray>
#include <QWidget>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QCloseEvent;
class QShowEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tolvane {

class CatalogueDelegate;
class CatalogueModel;
class CollectionFoldersDialog;
struct IndexProgress;

// The catalogue window (Ctrl+K): every catalogued map in one table, narrowed as the user types
// in the filter box and by the players, teams, tileset, tag, script, copies and problems filters
// and, when the game found in the Wine prefix states its version, the maps it loads; ranked by
// relevance to the words or sorted by any column. Finds run on a thread of their own, so that
// typing never waits for one; the table then reads the rows as it shows them. A find run again
// because the catalogue changed (an update, the main window's file commands) keeps the selected
// map and the scroll position, and waits while a cell is being edited. The rating and the tags
// are edited in place; a double click or Enter on a map asks the main window to show it.
// "Dossiers..." lists the collection's folders, to add and remove them; "Mettre à jour" brings
// every one of them up to date on a thread of its own, with a progress bar, while the window stays
// usable. A failure of the catalogue is told in the user's language and changes nothing.
class CatalogueWindow : public QWidget {
    Q_OBJECT

  public:
    // Opens the catalogue at databasePath (throws CatalogueError when it cannot be used); each
    // of the window's connections waits for another program's lock as databaseOptions say. The
    // folders dialog offers startFolder while the collection has no folder; an update reads
    // the maps' comments from the settings file at settingsPath (none when empty).
    CatalogueWindow(const std::string& databasePath, const std::string& startFolder,
                    const std::string& settingsPath, const DatabaseOptions& databaseOptions = {},
                    QWidget* parent = nullptr);
    ~CatalogueWindow() override;

    CatalogueModel& model() const { return *model_; }
    QLineEdit* filterBox() const { return filter_; }
    QLineEdit* playersBox() const { return players_; }
    QComboBox* tilesetBox() const { return tileset_; }
    QComboBox* tagBox() const { return tag_; }
    QComboBox* teamsBox() const { return teams_; }
    QComboBox* scriptBox() const { return script_; }
    QCheckBox* playableBox() const { return playable_; }
    QCheckBox* copiesBox() const { return copies_; }
    QCheckBox* onePerContentBox() const { return onePerContent_; }
    // The table's menu entry that sends the selected map's other copies to the trash.
    QAction* trashCopiesAction() const { return trashCopies_; }
    // Where the other copies go; the desktop's trash unless a test gives another.
    void setTrash(Trash& trash) { trash_ = &trash; }
    QTableView* table() const { return table_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* foldersButton() const { return folders_; }
    QLabel* statusLine() const { return status_; }
    // The status line's total of the space that copies take beyond one file of each content.
    QLabel* copiesSpaceLine() const { return copiesSpace_; }
    bool updating() const { return indexer_.joinable(); }
    // Whether a find asked for has not been shown yet.
    bool searching() const { return shownGeneration_ != askedGeneration_; }
    // Whether a find's result is held back until the cell being edited is left.
    bool resultWaiting() const { return waitingFound_.has_value(); }

    // Brings the maps under the collection's folders that changed up to date, on a thread, as
    // "Mettre à jour" does; nothing when the collection has no folder or a run is on.
    void bringUpToDate();
    // Runs the shown find again (the catalogue changed under it), keeping the selected map and
    // the scroll position.
    void refreshFind() { search(Place::Kept); }
    // The filters and the sort as the user set them, and whether the window is shown: what
    // the next start takes back (resume).
    CatalogueSession session() const;
    // Sets the filters and the sort of an earlier session; a tileset or tag no map has any more
    // stays chosen, as in fillFilterLists.
    void resume(const CatalogueSession& session);
    // Asks whether to send every copy of the selected map's content but it to the trash, naming
    // how many and the space they take; on Yes sends them and takes them out of the catalogue.
    // Nothing when the selected map has no copy.
    void trashOtherCopies();
    // Opens the dialog of the collection's folders, non-modal; it goes when closed.
    CollectionFoldersDialog* openFolders();
    // What the status line says of the watch on the collection's folders (empty while it says
    // nothing), with the folders it names in its tooltip.
    void setWatchNote(const QString& note, const QString& folders);
    QLabel* watchNote() const { return watchNote_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  signals:
    // The user asked to see the map at path (bytes as on disk) in the main window.
    void mapActivated(const QByteArray& path);
    // The result of the latest find is shown.
    void resultShown();
    // An index run ended; the table shows its result.
    void updated();
    // The user changed the collection's folders.
    void foldersChanged();

  private:
    // What the find thread hands back.
    struct Found {
        uint64_t generation = 0;
        FoundIds ids;
        int64_t total = 0;
        int64_t spareBytes = 0; // what copies take beyond one file of each content
        bool noFolder = false;  // the collection has no folder yet
        std::string failure;    // why the find failed, translated; empty when it did not
    };
    // Where a find's result is shown: from the top (the user changed the find), or where the
    // table stands (the same find run again).
    enum class Place { Top, Kept };
    // Where the table stands: the selected map and the scroll position.
    struct TablePlace {
        std::string selectedPath; // none when empty
        int column = 0;
        int scroll = 0;
    };

    // Places and sizes the window as it was left (kept in the settings file, maximised or
    // not), or, the first time and when no screen shows that place any more, in the middle of
    // the screen, as large as most of it.
    void placeWindow();
    // Keeps where the window is and how large, and whether it is maximised.
    void storePlacement() const;
    // Shares the table's width among its columns, so that every column is in view.
    void fitColumns();
    void applyFilters();
    void sortBy(int column, bool descending);
    void search(Place place = Place::Top);
    void findOnThread(std::stop_token stop);
    void showFound(Found found);
    TablePlace tablePlace() const;
    void restorePlace(const TablePlace& place);
    void fillFilterLists();
    void activate(const QModelIndex& index);
    // Starts the game on the selected map; a failure is told in a message box.
    void playSelectedMap();
    void startUpdate();
    void showProgress(const IndexProgress& progress);
    void finishUpdate(const QString& message);
    void tell(const QString& message);

    // Declared before the threads, which read them.
    const std::string databasePath_;
    const std::string startFolder_;
    const std::string settingsPath_;
    const DatabaseOptions databaseOptions_;

    CatalogueModel* model_ = nullptr;
    CatalogueDelegate* delegate_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QLineEdit* players_ = nullptr;
    QComboBox* tileset_ = nullptr;
    QComboBox* tag_ = nullptr;
    QComboBox* teams_ = nullptr;
    QComboBox* script_ = nullptr;
    QCheckBox* playable_ = nullptr;
    QCheckBox* copies_ = nullptr;
    QCheckBox* problems_ = nullptr;
    QCheckBox* onePerContent_ = nullptr;
    QAction* trashCopies_ = nullptr;
    QPushButton* folders_ = nullptr;
    QPushButton* update_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* watchNote_ = nullptr;
    QLabel* copiesSpace_ = nullptr;
    QTableView* table_ = nullptr;

    DesktopTrash desktopTrash_;
    Trash* trash_ = &desktopTrash_;

    CatalogueFilters filters_;
    QString countText_; // the status line's count of the shown find
    QString toldText_;  // the last message told in a box, kept in the status line until replaced
    // The find asked for, waiting for the find thread; the newest replaces an older one.
    std::mutex findMutex_;
    std::condition_variable_any findAsked_;
    std::optional<std::pair<uint64_t, CatalogueFilters>> pendingFind_;
    uint64_t askedGeneration_ = 0;
    uint64_t shownGeneration_ = 0;
    bool keepPlace_ = false;            // the find asked for is shown where the table stands
    bool fitColumnsOnShow_ = false;     // the first opening: the columns take the table's width
    bool updateAgain_ = false;          // a folder was added during an update: one more follows
    std::optional<Found> waitingFound_; // the answer held back while a cell is edited

    // Last, so that they stop and are joined before anything they use goes.
    std::jthread indexer_; // the index run, while there is one; asked to stop when the window goes
    std::jthread finder_;  // runs the finds
};

} // namespace tolvane
