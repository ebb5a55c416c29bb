#include "shell/qt/cataloguemodel.h"

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_facts.h"
#include "shell/qt/qtext.h"
#include "shell/qt/uitext.h"

#include <algorithm>
#include <span>

namespace tolvane {
namespace {

// Pages kept at most; beyond, all but the one being read are dropped.
constexpr size_t MostPages = 64;

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool editable(int column) {
    return column >= 0 && static_cast<size_t>(column) < CatalogueColumnCount &&
           columnInfo(static_cast<CatalogueColumn>(column)).editable;
}

} // namespace

CatalogueModel::CatalogueModel(const std::string& databasePath, const DatabaseOptions& options,
                               QObject* parent)
    : QAbstractTableModel(parent), databasePath_(databasePath), options_(options),
      catalogue_(std::make_unique<Catalogue>(databasePath, DatabaseAccess::Write, options)) {}

CatalogueModel::~CatalogueModel() {
    // An edit the user made is kept even when the window goes right after it.
    writer_.waitUntilIdle();
}

void CatalogueModel::showMatches(FoundIds ids) {
    beginResetModel();
    ids_ = std::move(ids);
    pages_.clear();
    failedToRead_ = false;
    endResetModel();
}

const CatalogueModel::Page* CatalogueModel::page(size_t number) const {
    const auto cached = pages_.find(number);
    if (cached != pages_.end()) {
        return &cached->second;
    }
    const std::span<const int64_t> ids = ids_.slice(number * PageRows, PageRows);
    if (ids.empty()) {
        return nullptr;
    }
    std::vector<CatalogueRow> read;
    try {
        read = catalogue_->rowsWithIds(ids);
    } catch (const std::exception& error) {
        if (!failedToRead_) {
            failedToRead_ = true;
            emit failed(
                uiFormat("Les cartes ne peuvent pas être lues : %1$s.", workFailureText(error)));
        }
        return nullptr;
    }
    // A row removed since the find stays as a blank line.
    Page rows(ids.size());
    size_t next = 0;
    for (size_t i = 0; i < ids.size() && next < read.size(); ++i) {
        if (read[next].id == ids[i]) {
            rows[i] = std::move(read[next++]);
        }
    }
    if (pages_.size() >= MostPages) {
        pages_.clear();
    }
    return &pages_.emplace(number, std::move(rows)).first->second;
}

int CatalogueModel::rowWithPath(const std::string& path) const {
    // A map read again has a new id: it is found by its path.
    std::optional<CatalogueRow> map;
    try {
        map = catalogue_->mapAt(path);
    } catch (const std::exception&) {
        return -1;
    }
    const std::optional<size_t> place = map ? ids_.placeOf(map->id) : std::nullopt;
    return place ? static_cast<int>(*place) : -1;
}

const CatalogueRow* CatalogueModel::rowAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= ids_.size()) {
        return nullptr;
    }
    const Page* rows = page(static_cast<size_t>(row) / PageRows);
    const CatalogueRow* found =
        rows == nullptr ? nullptr : &(*rows)[static_cast<size_t>(row) % PageRows];
    return found != nullptr && found->id != 0 ? found : nullptr;
}

void CatalogueModel::write(std::function<void(Catalogue&)> write, std::function<void()> done,
                           QString (*failure)(const std::string& reason)) {
    writer_.post(
        [this, write = std::move(write), done = std::move(done)](std::stop_token) {
            if (!writing_) {
                writing_ =
                    std::make_unique<Catalogue>(databasePath_, DatabaseAccess::Write, options_);
            }
            write(*writing_);
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        },
        [this, failure](const std::string& reason) {
            QMetaObject::invokeMethod(
                this, [this, message = failure(reason)] { emit failed(message); },
                Qt::QueuedConnection);
        });
}

bool CatalogueModel::forgetRow(int row) {
    const CatalogueRow* shown = rowAt(row);
    if (shown == nullptr) {
        return false;
    }
    const std::string path = shown->path;
    const int64_t id = shown->id;
    write([path](Catalogue& catalogue) { catalogue.removeMap(path); },
          [this, path, id] {
              // The table may have changed meanwhile: the row goes where it is now.
              if (const std::optional<size_t> place = ids_.placeOf(id)) {
                  const int at = static_cast<int>(*place);
                  beginRemoveRows({}, at, at);
                  ids_.erase(*place);
                  pages_.clear();
                  endRemoveRows();
              }
              emit forgotten(bytesOf(path));
          },
          [](const std::string& reason) {
              return uiFormat("La carte n'a pas été retirée du catalogue : %1$s.", reason);
          });
    return true;
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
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
        if (column == CatalogueColumn::Problems && !row->facts.problems.empty()) {
            QStringList lines;
            for (const std::string& problem : row->facts.problems) {
                lines << fromUtf8(shownCatalogueProblem(problem));
            }
            return lines.join(QLatin1Char('\n'));
        }
        // The copies' folders, and what they take beyond one.
        if ((column == CatalogueColumn::Copies || column == CatalogueColumn::CopiesSpace) &&
            row->copies > 1) {
            try {
                return fromUtf8(copiesTooltipText(catalogue_->copiesOf(row->hash)));
            } catch (const std::exception&) {
                return {};
            }
        }
        // Every tag, one a line, where the cell has no room for them all.
        if (column == CatalogueColumn::Tags && !row->tags.empty()) {
            return fromUtf8(catalogueCell(*row, column));
        }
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
    return uiText(columnInfo(static_cast<CatalogueColumn>(section)).title.data());
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const CatalogueRow* row = editable(index.column()) ? rowAt(index.row()) : nullptr;
    // A map that could not be read has no content to keep a tag or a rating with.
    return row != nullptr && !row->hash.empty() ? flags | Qt::ItemIsEditable : flags;
}

bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const CatalogueRow* row = rowAt(index.row());
    if (row == nullptr || row->hash.empty() || role != Qt::EditRole || !editable(index.column())) {
        return false;
    }
    const std::string hash = row->hash;
    if (static_cast<CatalogueColumn>(index.column()) == CatalogueColumn::Rating) {
        bool number = false;
        const int stars = value.toInt(&number);
        if (!number || stars < 0 || stars > 5) {
            return false;
        }
        write([hash, stars](Catalogue& catalogue) { catalogue.setRating(hash, stars); },
              [this, hash] {
                  reloadContent(hash);
                  emit saved();
              },
              [](const std::string& reason) {
                  return uiFormat("La note n'a pas été enregistrée : %1$s.", reason);
              });
        return true;
    }
    write([hash, tags = parseTags(value.toString().toStdString())](
              Catalogue& catalogue) { catalogue.setTags(hash, tags); },
          [this, hash] {
              reloadContent(hash);
              emit tagsEdited();
              emit saved();
          },
          [](const std::string& reason) {
              return uiFormat("Les étiquettes n'ont pas été enregistrées : %1$s.", reason);
          });
    return true;
}

void CatalogueModel::reloadContent(const std::string& hash) {
    // Every shown copy of the content changes with it; the rows stay where they are.
    std::vector<std::pair<int, int64_t>> changed;
    for (const auto& [number, rows] : pages_) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id != 0 && rows[i].hash == hash) {
                changed.emplace_back(static_cast<int>(number * PageRows + i), rows[i].id);
            }
        }
    }
    std::vector<int64_t> ids;
    for (const auto& each : changed) {
        ids.push_back(each.second);
    }
    std::vector<CatalogueRow> read;
    try {
        read = catalogue_->rowsWithIds(ids);
    } catch (const std::exception&) {
        // Shown as they were; they are read again when the pages are.
        pages_.clear();
    }
    for (const auto& [row, id] : changed) {
        const auto fresh = std::find_if(read.begin(), read.end(),
                                        [id = id](const CatalogueRow& r) { return r.id == id; });
        const auto cached = pages_.find(static_cast<size_t>(row) / PageRows);
        if (fresh != read.end() && cached != pages_.end()) {
            cached->second[static_cast<size_t>(row) % PageRows] = *fresh;
        }
        emit dataChanged(index(row, 0), index(row, static_cast<int>(CatalogueColumnCount) - 1));
    }
}

void CatalogueModel::sort(int column, Qt::SortOrder order) {
    const bool known = column >= 0 && static_cast<size_t>(column) < CatalogueColumnCount;
    emit sortRequested(known ? column : -1, order == Qt::DescendingOrder);
}

QPixmap CatalogueModel::thumbnail(const CatalogueRow& row) const {
    // A map that could not be read has no picture.
    if (row.hash.empty()) {
        return {};
    }
    const QByteArray key = bytesOf(row.hash);
    const auto cached = thumbnails_.constFind(key);
    if (cached != thumbnails_.cend()) {
        return *cached;
    }
    std::vector<uint8_t> encoded;
    try {
        encoded = catalogue_->thumbnail(row.hash);
    } catch (const std::exception&) {
        return {};
    }
    // JPEG, or PNG in a catalogue written by an earlier version: the format is read from the
    // data's signature.
    QPixmap pixmap;
    pixmap.loadFromData(encoded.data(), static_cast<uint>(encoded.size()));
    if (!pixmap.isNull()) {
        pixmap = pixmap.scaled(ThumbnailShown, ThumbnailShown, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    }
    thumbnails_.insert(key, pixmap);
    return pixmap;
}

} // namespace tolvane
