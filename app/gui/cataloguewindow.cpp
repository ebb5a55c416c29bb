#include "app/gui/cataloguewindow.h"

#include "app/fact_names.h"
#include "app/gui/cataloguemodel.h"
#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "mapinfo/map_facts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int ThumbnailShown = 32;
constexpr uint32_t MostPlayers = 24;

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CatalogueWindow::CatalogueWindow(const std::string& databasePath, const std::string& root,
                                 const std::string& settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window), databasePath_(databasePath), root_(root),
      settingsPath_(settingsPath), catalogue_(std::make_unique<Catalogue>(databasePath)) {
    setWindowTitle(QStringLiteral("Catalogue"));
    resize(1000, 600);

    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(QStringLiteral("Filtrer : nom, auteur, description, fichier..."));
    filter_->setClearButtonEnabled(true);
    players_ = new QComboBox(this);
    players_->addItem(QStringLiteral("Joueurs : tous"));
    for (uint32_t n = 1; n <= MostPlayers; ++n) {
        players_->addItem(QStringLiteral("%1 joueurs").arg(n), n);
    }
    tileset_ = new QComboBox(this);
    tag_ = new QComboBox(this);
    update_ = new QPushButton(QStringLiteral("Mettre à jour"), this);
    progress_ = new QProgressBar(this);
    progress_->hide();
    status_ = new QLabel(this);

    model_ = new CatalogueModel(*catalogue_, this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(static_cast<int>(CatalogueColumn::Name), Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setIconSize(QSize(ThumbnailShown, ThumbnailShown));
    table_->verticalHeader()->setDefaultSectionSize(ThumbnailShown + 4);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(static_cast<int>(CatalogueColumn::Name), 260);

    auto* filters = new QHBoxLayout;
    filters->addWidget(filter_, 1);
    filters->addWidget(players_);
    filters->addWidget(tileset_);
    filters->addWidget(tag_);
    filters->addWidget(update_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    fillFilterLists();
    connect(filter_, &QLineEdit::textChanged, this, &CatalogueWindow::applyFilters);
    for (QComboBox* box : {players_, tileset_, tag_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &CatalogueWindow::applyFilters);
    }
    connect(table_, &QTableView::activated, this, &CatalogueWindow::activate);
    connect(update_, &QPushButton::clicked, this, &CatalogueWindow::startUpdate);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        status_->setText(
            QStringLiteral("%1 cartes sur %2").arg(model_->rowCount()).arg(catalogue_->mapCount()));
    });
    applyFilters();
}

CatalogueWindow::~CatalogueWindow() {
    cancel_ = true;
    if (indexer_.joinable()) {
        indexer_.join();
    }
}

void CatalogueWindow::applyFilters() {
    CatalogueFilters filters = model_->filters();
    filters.text = filter_->text().toStdString();
    const QVariant players = players_->currentData();
    filters.players = players.isValid() ? std::optional<uint32_t>(players.toUInt()) : std::nullopt;
    filters.tileset = tileset_->currentData().toString().toStdString();
    filters.tag = tag_->currentData().toString().toStdString();
    model_->setFilters(filters);
}

void CatalogueWindow::fillFilterLists() {
    const QSignalBlocker blockTileset(tileset_);
    const QSignalBlocker blockTag(tag_);
    const QString tileset = tileset_->currentData().toString();
    const QString tag = tag_->currentData().toString();
    tileset_->clear();
    tileset_->addItem(QStringLiteral("Tileset : tous"));
    for (const std::string& letter : catalogue_->allTilesets()) {
        const std::string_view name = tilesetName(letter[0]);
        tileset_->addItem(fromUtf8(name.empty() ? letter : name), fromUtf8(letter));
    }
    tag_->clear();
    tag_->addItem(QStringLiteral("Étiquette : toutes"));
    for (const std::string& each : catalogue_->allTags()) {
        tag_->addItem(fromUtf8(each), fromUtf8(each));
    }
    tileset_->setCurrentIndex(std::max(0, tileset_->findData(tileset)));
    tag_->setCurrentIndex(std::max(0, tag_->findData(tag)));
}

void CatalogueWindow::activate(const QModelIndex& index) {
    if (const CatalogueRow* row = model_->rowAt(index.row())) {
        emit mapActivated(QByteArray(row->path.data(), static_cast<qsizetype>(row->path.size())));
    }
}

void CatalogueWindow::startUpdate() {
    if (indexer_.joinable() || root_.empty()) {
        return;
    }
    update_->setEnabled(false);
    progress_->setRange(0, 0);
    progress_->show();
    status_->setText(QStringLiteral("Mise à jour..."));
    // The run has a database connection of its own; the window's stays on this thread. The
    // window waits for the run before it goes, so the run may post to it.
    indexer_ = std::thread([this] {
        QString message;
        try {
            Catalogue catalogue(databasePath_);
            IndexOptions options;
            options.cancel = &cancel_;
            options.settingsPath = settingsPath_;
            options.progress = [this](const IndexProgress& progress) {
                QMetaObject::invokeMethod(
                    this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
            };
            const IndexReport report = indexFolder(catalogue, root_, options);
            message = QStringLiteral("%1 cartes lues, %2 inchangées, %3 retirées, %4 avec "
                                     "problèmes")
                          .arg(report.read)
                          .arg(report.unchanged)
                          .arg(report.removed)
                          .arg(report.withProblems);
        } catch (const CatalogueError& error) {
            message = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            this, [this, message] { finishUpdate(message); }, Qt::QueuedConnection);
    });
}

void CatalogueWindow::showProgress(const IndexProgress& progress) {
    progress_->setRange(0, static_cast<int>(progress.total));
    progress_->setValue(static_cast<int>(progress.done));
}

void CatalogueWindow::finishUpdate(const QString& message) {
    if (indexer_.joinable()) {
        indexer_.join();
    }
    progress_->hide();
    update_->setEnabled(true);
    fillFilterLists();
    model_->refresh();
    status_->setText(message + QStringLiteral(" — ") + status_->text());
    emit updated();
}

} // namespace tolvane
