#include "app/gui/cataloguemodel.h"

#include "catalogue/catalogue.h"

namespace tolvane {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool editable(int column) {
    return column == static_cast<int>(CatalogueColumn::Rating) ||
           column == static_cast<int>(CatalogueColumn::Tags);
}

} // namespace

CatalogueModel::CatalogueModel(Catalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {
    refresh();
}

void CatalogueModel::setFilters(const CatalogueFilters& filters) {
    filters_ = filters;
    refresh();
}

void CatalogueModel::refresh() {
    beginResetModel();
    rows_ = catalogue_.find(catalogueQueryOf(filters_));
    endResetModel();
}

const CatalogueRow* CatalogueModel::rowAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)]
                                                               : nullptr;
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(CatalogueColumnCount);
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    const CatalogueRow* row = rowAt(index.row());
    if (row == nullptr) {
        return {};
    }
    const auto column = static_cast<CatalogueColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return fromUtf8(catalogueCell(*row, column));
    case Qt::EditRole:
        if (column == CatalogueColumn::Rating) {
            return row->rating;
        }
        return fromUtf8(catalogueCell(*row, column));
    case Qt::DecorationRole:
        return column == CatalogueColumn::Name ? QVariant(thumbnail(*row)) : QVariant();
    case Qt::ToolTipRole:
        return QString::fromLocal8Bit(row->path.data(), static_cast<qsizetype>(row->path.size()));
    default:
        return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        static_cast<size_t>(section) >= CatalogueColumnCount) {
        return {};
    }
    const std::string_view title = CatalogueColumnTitles[static_cast<size_t>(section)];
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return editable(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const CatalogueRow* row = rowAt(index.row());
    if (row == nullptr || role != Qt::EditRole || !editable(index.column())) {
        return false;
    }
    const std::string hash = row->hash;
    if (static_cast<CatalogueColumn>(index.column()) == CatalogueColumn::Rating) {
        const int rating = value.toInt();
        if (rating < 0 || rating > 5) {
            return false;
        }
        catalogue_.setRating(hash, rating);
    } else {
        catalogue_.setTags(hash, parseTags(value.toString().toStdString()));
    }
    // Every copy of the content changes with it.
    refresh();
    return true;
}

void CatalogueModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || static_cast<size_t>(column) >= CatalogueColumnCount) {
        return;
    }
    filters_.sortColumn = static_cast<CatalogueColumn>(column);
    filters_.descending = order == Qt::DescendingOrder;
    refresh();
}

QPixmap CatalogueModel::thumbnail(const CatalogueRow& row) const {
    const auto cached = thumbnails_.constFind(row.id);
    if (cached != thumbnails_.cend()) {
        return *cached;
    }
    // JPEG, or PNG in a catalogue written by an earlier version: the format is read from the
    // data's signature.
    const std::vector<uint8_t> encoded = catalogue_.thumbnail(row.id);
    QPixmap pixmap;
    pixmap.loadFromData(encoded.data(), static_cast<uint>(encoded.size()));
    thumbnails_.insert(row.id, pixmap);
    return pixmap;
}

} // namespace tolvane
