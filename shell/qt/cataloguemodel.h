#pragma once

#include "catalogue/found_ids.h"
#include "presentation/catalogue_view.h"
#include "shell/catalogue_worker.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tolvane {

class Catalogue;

// The catalogue window's table, a window on a find: it holds the ids of every match, put in
// order as far as the view has gone (FoundIds), and reads the rows a page at a time, as the view
// shows them, so that a result of any size is there whole with no wait for rows nobody looks at.
// The name column carries the map's thumbnail, fitted into the row; the rating and the tags can be
// edited in place, and are kept with the map's content. What the model writes is written on a
// thread of its own, so that the window never waits for another program writing the catalogue: a
// cell shows its new value once it is kept. A failure of the catalogue never leaves the model: it
// is told by failed(), and the cell keeps what it showed.
class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Rows read at once.
    static constexpr int PageRows = 128;
    // The side of the square a thumbnail is fitted into.
    static constexpr int ThumbnailShown = 48;

    // Opens the window's own connection to the catalogue at databasePath (throws
    // CatalogueError when it cannot be used); it and the writer's wait as options say.
    explicit CatalogueModel(const std::string& databasePath, const DatabaseOptions& options = {},
                            QObject* parent = nullptr);
    ~CatalogueModel() override;

    Catalogue& catalogue() const { return *catalogue_; }

    // Shows the matches of a find; the view starts at the top.
    void showMatches(FoundIds ids);
    // How many maps the shown find matched.
    int64_t matchCount() const { return static_cast<int64_t>(ids_.size()); }
    // The row of the map file at path (bytes as on disk); -1 when the find does not hold it or
    // the catalogue cannot say.
    int rowWithPath(const std::string& path) const;
    // The row, read when needed; null when it is no longer catalogued or cannot be read. Valid
    // until the model is next called.
    const CatalogueRow* rowAt(int row) const;
    // Takes the row's map out of the catalogue, then out of the table (its file is gone), and
    // emits forgotten(); failed() says why the catalogue refused. False when there is no such
    // row.
    bool forgetRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sends a rating or tags to be kept; saved() or failed() follows. False for a value that
    // cannot be kept there.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

  signals:
    // A header was clicked: column, or none (-1) for relevance; the window runs the find again.
    void sortRequested(int column, bool descending);
    // The catalogue refused; message says what was not done and why, translated.
    void failed(const QString& message) const;
    // The tags of a map were changed.
    void tagsEdited();
    // An edit of a cell was kept in the catalogue.
    void saved();
    // The map at path (bytes as on disk) has left the catalogue and the table.
    void forgotten(const QByteArray& path);

  private:
    using Page = std::vector<CatalogueRow>;
    const Page* page(size_t number) const;
    // Reads again the shown rows of the content hash and tells the view.
    void reloadContent(const std::string& hash);
    QPixmap thumbnail(const CatalogueRow& row) const;
    // Runs write on the writer's thread, over its own connection; then done, or failed() with
    // the message failure makes of the reason, on the window's thread.
    void write(std::function<void(Catalogue&)> write, std::function<void()> done,
               QString (*failure)(const std::string& reason));

    const std::string databasePath_;
    const DatabaseOptions options_;
    std::unique_ptr<Catalogue> catalogue_;
    mutable FoundIds ids_;                           // ordered further as the view reads on
    mutable std::unordered_map<size_t, Page> pages_; // by page number, read when first shown
    mutable QHash<QByteArray, QPixmap> thumbnails_;  // by content hash
    mutable bool failedToRead_ = false;              // told once per find
    std::unique_ptr<Catalogue> writing_; // the writer's connection, used on its thread only
    // Last, so that it stops before what it uses goes.
    CatalogueWorker writer_;
};

} // namespace tolvane
