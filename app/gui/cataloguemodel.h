#pragma once

#include "app/catalogue_view.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <vector>

namespace tolvane {

class Catalogue;

// The catalogue window's table: the rows of the find that the filters make (catalogueQueryOf),
// sorted by the catalogue itself when a column header is clicked. The name column carries the
// map's thumbnail; the rating and the tags can be edited in place, and are kept with the map's
// content.
class CatalogueModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit CatalogueModel(Catalogue& catalogue, QObject* parent = nullptr);

    const CatalogueFilters& filters() const { return filters_; }
    void setFilters(const CatalogueFilters& filters);
    // Runs the find again (after an index run, or an edit).
    void refresh();
    const CatalogueRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    QPixmap thumbnail(const CatalogueRow& row) const;

    Catalogue& catalogue_;
    CatalogueFilters filters_;
    std::vector<CatalogueRow> rows_;
    mutable QHash<qint64, QPixmap> thumbnails_; // by row id, loaded when first shown
};

} // namespace tolvane
