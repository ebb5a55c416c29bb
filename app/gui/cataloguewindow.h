#pragma once

#include <QByteArray>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tolvane {

class Catalogue;
class CatalogueModel;
struct IndexProgress;
struct IndexReport;

// The catalogue window (Ctrl+K): every catalogued map in one table, narrowed as the user types
// in the filter box and by the players, tileset and tag filters, sorted by any column. The
// rating and the tags are edited in place; a double click or Enter on a map asks the main
// window to show it. "Mettre à jour" indexes the collection's folder on a thread of its own,
// with a progress bar, while the window stays usable.
class CatalogueWindow : public QWidget {
    Q_OBJECT

  public:
    // Opens the catalogue at databasePath (throws CatalogueError when it cannot be used);
    // "Mettre à jour" indexes root, with the maps' comments from the settings file at
    // settingsPath (none when empty).
    CatalogueWindow(const std::string& databasePath, const std::string& root,
                    const std::string& settingsPath, QWidget* parent = nullptr);
    ~CatalogueWindow() override;

    CatalogueModel& model() const { return *model_; }
    QLineEdit* filterBox() const { return filter_; }
    QTableView* table() const { return table_; }
    QPushButton* updateButton() const { return update_; }
    bool updating() const { return indexer_.joinable(); }

  signals:
    // The user asked to see the map at path (bytes as on disk) in the main window.
    void mapActivated(const QByteArray& path);
    // An index run ended; the table shows its result.
    void updated();

  private:
    void applyFilters();
    void fillFilterLists();
    void activate(const QModelIndex& index);
    void startUpdate();
    void showProgress(const IndexProgress& progress);
    void finishUpdate(const QString& message);

    std::string databasePath_;
    std::string root_;
    std::string settingsPath_;
    std::unique_ptr<Catalogue> catalogue_;
    CatalogueModel* model_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QComboBox* players_ = nullptr;
    QComboBox* tileset_ = nullptr;
    QComboBox* tag_ = nullptr;
    QPushButton* update_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableView* table_ = nullptr;
    std::thread indexer_;             // the index run, while there is one
    std::atomic<bool> cancel_{false}; // asks the index run to stop (the window closes)
};

} // namespace tolvane
