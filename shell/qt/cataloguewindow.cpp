#include "shell/qt/cataloguewindow.h"

#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "mapinfo/lobby_facts.h"
#include "platform/utf8.h"
#include "presentation/fact_names.h"
#include "presentation/lobby_view.h"
#include "presentation/window_title.h"
#include "shell/catalogue_copies.h"
#include "shell/catalogue_worker.h"
#include "shell/play_map.h"
#include "shell/qt/cataloguedelegate.h"
#include "shell/qt/cataloguemodel.h"
#include "shell/qt/collectionfoldersdialog.h"
#include "shell/qt/qtext.h"
#include "shell/qt/uitext.h"
#include "shell/window_placement.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace tolvane {
namespace {

// The size the window opens at the first time, when the screen has room for it.
constexpr int FirstWidth = 1500;
constexpr int FirstHeight = 850;

// The width a column would have, before the table's width is shared among them.
int columnWidth(CatalogueColumn column) {
    switch (column) {
    case CatalogueColumn::Name:
        return 250;
    case CatalogueColumn::FileName:
        return 180;
    case CatalogueColumn::Author:
    case CatalogueColumn::Tileset:
    case CatalogueColumn::Date:
        return 130;
    case CatalogueColumn::Tags:
    case CatalogueColumn::Folder:
        return 160;
    case CatalogueColumn::Players:
    case CatalogueColumn::Copies:
        return 70;
    default:
        return 100;
    }
}

// The width a column keeps however narrow the table, beyond its header's.
int leastColumnWidth(CatalogueColumn column) {
    switch (column) {
    case CatalogueColumn::Name:
        return CatalogueModel::ThumbnailShown + 110;
    case CatalogueColumn::FileName:
        return 110;
    default:
        return 0;
    }
}

} // namespace

CatalogueWindow::CatalogueWindow(const std::string& databasePath, const std::string& startFolder,
                                 const std::string& settingsPath,
                                 const DatabaseOptions& databaseOptions, QWidget* parent)
    : QWidget(parent, Qt::Window), databasePath_(databasePath), startFolder_(startFolder),
      settingsPath_(settingsPath), databaseOptions_(databaseOptions) {
    setWindowTitle(fromUtf8(tolvane::windowTitle(translate("Catalogue"))));

    model_ = new CatalogueModel(databasePath, databaseOptions, this);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(uiText("Filtrer : nom, auteur, description, fichier..."));
    filter_->setClearButtonEnabled(true);
    players_ = new QLineEdit(this);
    players_->setPlaceholderText(uiText("Joueurs : 4, 2-4, 8+"));
    players_->setClearButtonEnabled(true);
    players_->setMaximumWidth(160);
    tileset_ = new QComboBox(this);
    tag_ = new QComboBox(this);
    teams_ = new QComboBox(this);
    script_ = new QComboBox(this);
    script_->addItem(uiText("Script : tous"));
    script_->addItem(QStringLiteral("JASS"), QStringLiteral("jass"));
    script_->addItem(QStringLiteral("Lua"), QStringLiteral("lua"));
    playable_ = new QCheckBox(uiText("jouables avec mon jeu"), this);
    copies_ = new QCheckBox(uiText("copies seulement"), this);
    problems_ = new QCheckBox(uiText("avec problèmes seulement"), this);
    onePerContent_ = new QCheckBox(uiText("une ligne par contenu"), this);
    onePerContent_->setToolTip(
        uiText("Les copies d'une carte sur une seule ligne, qui les compte"));
    folders_ = new QPushButton(uiText("Dossiers..."), this);
    update_ = new QPushButton(uiText("Mettre à jour"), this);
    progress_ = new QProgressBar(this);
    progress_->hide();
    status_ = new QLabel(this);
    watchNote_ = new QLabel(this);
    watchNote_->hide();
    copiesSpace_ = new QLabel(this);

    table_ = new QTableView(this);
    table_->setModel(model_);
    delegate_ = new CatalogueDelegate(table_);
    table_->setItemDelegate(delegate_);
    // No column chosen: by relevance to the words, by name without words.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->horizontalHeader()->setSortIndicatorClearable(true);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setIconSize(QSize(CatalogueModel::ThumbnailShown, CatalogueModel::ThumbnailShown));
    table_->verticalHeader()->setDefaultSectionSize(CatalogueModel::ThumbnailShown + 4);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The words and the filters on top, what narrows the list and the collection's commands
    // below them.
    auto* filters = new QHBoxLayout;
    filters->addWidget(filter_, 1);
    filters->addWidget(players_);
    filters->addWidget(teams_);
    filters->addWidget(tileset_);
    filters->addWidget(tag_);
    filters->addWidget(script_);
    auto* options = new QHBoxLayout;
    options->addWidget(playable_);
    options->addWidget(copies_);
    options->addWidget(problems_);
    options->addWidget(onePerContent_);
    options->addStretch(1);
    // The commands on the collection sit beside its status, so that the rows above fit a small
    // screen (800 pixels) in every language.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(watchNote_);
    bottom->addWidget(copiesSpace_);
    bottom->addWidget(progress_);
    bottom->addWidget(folders_);
    bottom->addWidget(update_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(options);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    fillFilterLists();
    connect(filter_, &QLineEdit::textChanged, this, &CatalogueWindow::applyFilters);
    connect(players_, &QLineEdit::textChanged, this, &CatalogueWindow::applyFilters);
    for (QComboBox* box : {tileset_, tag_, teams_, script_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &CatalogueWindow::applyFilters);
    }
    for (QCheckBox* box : {playable_, copies_, problems_, onePerContent_}) {
        connect(box, &QCheckBox::toggled, this, &CatalogueWindow::applyFilters);
    }
    connect(table_, &QTableView::activated, this, &CatalogueWindow::activate);
    // The selected map in the game: the table's menu, or Ctrl+F9 anywhere in the window.
    auto* play = new QAction(fromUtf8(playCaption()), table_);
    play->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    table_->addAction(play);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(play, &QAction::triggered, this, &CatalogueWindow::playSelectedMap);
    trashCopies_ = new QAction(uiText("Mettre les autres copies à la corbeille..."), table_);
    table_->addAction(trashCopies_);
    connect(trashCopies_, &QAction::triggered, this, &CatalogueWindow::trashOtherCopies);
    // Only a map with copies has others to send away.
    const auto offerTrash = [this] {
        const QModelIndexList selected = table_->selectionModel()->selectedRows();
        const CatalogueRow* row =
            selected.isEmpty() ? nullptr : model_->rowAt(selected.first().row());
        trashCopies_->setEnabled(row != nullptr && row->copies > 1);
    };
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, offerTrash);
    connect(model_, &QAbstractItemModel::modelReset, this, offerTrash);
    offerTrash();
    connect(update_, &QPushButton::clicked, this, &CatalogueWindow::startUpdate);
    connect(folders_, &QPushButton::clicked, this, &CatalogueWindow::openFolders);
    connect(model_, &CatalogueModel::sortRequested, this, &CatalogueWindow::sortBy);
    connect(model_, &CatalogueModel::failed, this, &CatalogueWindow::tell, Qt::QueuedConnection);
    connect(model_, &CatalogueModel::tagsEdited, this, &CatalogueWindow::fillFilterLists);
    connect(model_, &CatalogueModel::forgotten, this, [this](const QByteArray& path) {
        tell(uiFormat("La carte « %1$s » n'existe plus ; elle est retirée du catalogue.",
                      QString::fromLocal8Bit(path)));
    });
    // An edit that goes through after one was refused: the refusal no longer holds.
    connect(
        model_, &CatalogueModel::saved, this,
        [this] {
            if (status_->text() == toldText_) {
                status_->setText(countText_);
            }
        },
        Qt::QueuedConnection);
    // A result held back while a cell was edited is shown once the editor is gone.
    connect(
        delegate_, &CatalogueDelegate::editingEnded, this,
        [this] {
            if (waitingFound_) {
                Found found = std::move(*waitingFound_);
                waitingFound_.reset();
                showFound(std::move(found));
            }
        },
        Qt::QueuedConnection);
    for (size_t column = 0; column < CatalogueColumnCount; ++column) {
        table_->setColumnWidth(static_cast<int>(column),
                               columnWidth(static_cast<CatalogueColumn>(column)));
    }
    placeWindow();
    finder_ = std::jthread([this](std::stop_token stop) { findOnThread(std::move(stop)); });
    applyFilters();
}

CatalogueWindow::~CatalogueWindow() {
    indexer_.request_stop();
    if (isVisible()) {
        storePlacement();
    }
}

void CatalogueWindow::placeWindow() {
    const std::optional<WindowPlacement> placement =
        settingsPath_.empty() ? std::nullopt
                              : loadWindowPlacement(settingsPath_, CatalogueWindowKeys);
    if (placement) {
        const QRect rect(placement->x, placement->y, placement->width, placement->height);
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
                return screen->availableGeometry().contains(rect);
            })) {
            setGeometry(rect);
            if (placement->maximized) {
                setWindowState(windowState() | Qt::WindowMaximized);
            }
            return;
        }
    }
    // The first opening, or a screen that has gone or shrunk since.
    fitColumnsOnShow_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(FirstWidth, FirstHeight);
        return;
    }
    const QRect available = screen->availableGeometry();
    resize(std::min(FirstWidth, available.width() * 9 / 10),
           std::min(FirstHeight, available.height() * 9 / 10));
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void CatalogueWindow::storePlacement() const {
    if (settingsPath_.empty()) {
        return;
    }
    // A maximised window keeps the place it goes back to.
    const bool maximized = isMaximized();
    const QRect rect = maximized || isMinimized() ? normalGeometry() : geometry();
    saveWindowPlacement(settingsPath_,
                        WindowPlacement{rect.x(), rect.y(), rect.width(), rect.height(), maximized},
                        CatalogueWindowKeys);
}

void CatalogueWindow::fitColumns() {
    layout()->activate();
    const int available = table_->viewport()->width();
    // Each column keeps at least its header's width (the name its thumbnail and some text), and
    // takes its share of the rest as the
    // width it would have beyond its header asks.
    std::array<int, CatalogueColumnCount> least{};
    std::array<int, CatalogueColumnCount> extra{};
    int leastSum = 0;
    int extraSum = 0;
    for (size_t column = 0; column < CatalogueColumnCount; ++column) {
        least[column] =
            std::max(table_->horizontalHeader()->sectionSizeHint(static_cast<int>(column)),
                     leastColumnWidth(static_cast<CatalogueColumn>(column)));
        extra[column] =
            std::max(0, columnWidth(static_cast<CatalogueColumn>(column)) - least[column]);
        leastSum += least[column];
        extraSum += extra[column];
    }
    if (available <= 0 || leastSum + extraSum <= available) {
        return;
    }
    // A screen too narrow even for the headers shares the width as the headers ask.
    const bool narrow = leastSum > available;
    const int room = std::max(0, available - leastSum);
    for (size_t column = 0; column < CatalogueColumnCount; ++column) {
        const int width =
            narrow
                ? static_cast<int>(int64_t{least[column]} * available / leastSum)
                : least[column] +
                      (extraSum == 0 ? 0
                                     : static_cast<int>(int64_t{extra[column]} * room / extraSum));
        table_->setColumnWidth(static_cast<int>(column), width);
    }
}

void CatalogueWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (fitColumnsOnShow_) {
        fitColumnsOnShow_ = false;
        fitColumns();
    }
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
    storePlacement();
    QWidget::closeEvent(event);
}

void CatalogueWindow::applyFilters() {
    filters_.text = filter_->text().toStdString();
    const std::optional<PlayersRange> players = parsePlayersFilter(players_->text().toStdString());
    players_->setStyleSheet(players ? QString() : QStringLiteral("color: red"));
    if (!players) {
        // The table keeps the last find that could be made; the status line says why.
        const QString hint = uiText("Un nombre de joueurs (4), un intervalle (2-4) ou un "
                                    "minimum (8+), de 1 à 24");
        players_->setToolTip(hint);
        status_->setText(hint);
        return;
    }
    players_->setToolTip({});
    filters_.players = *players;
    filters_.tileset = tileset_->currentData().toString().toStdString();
    filters_.tag = tag_->currentData().toString().toStdString();
    filters_.layout = teams_->currentData().toString().toStdString();
    filters_.script = script_->currentData().toString().toStdString();
    filters_.playableOnly = playable_->isChecked();
    filters_.copiesOnly = copies_->isChecked();
    filters_.problemsOnly = problems_->isChecked();
    filters_.onePerContent = onePerContent_->isChecked();
    search();
}

void CatalogueWindow::sortBy(int column, bool descending) {
    filters_.sortColumn =
        column < 0 ? std::nullopt : std::optional(static_cast<CatalogueColumn>(column));
    filters_.descending = descending;
    search();
}

void CatalogueWindow::search(Place place) {
    // A find the user changed, asked before and not shown yet, still starts at the top.
    keepPlace_ = place == Place::Kept && (keepPlace_ || !searching());
    {
        const std::lock_guard lock(findMutex_);
        pendingFind_.emplace(++askedGeneration_, filters_);
    }
    findAsked_.notify_one();
}

void CatalogueWindow::findOnThread(std::stop_token stop) {
    // The thread's own connection, opened on its first find.
    std::unique_ptr<Catalogue> catalogue;
    for (;;) {
        std::pair<uint64_t, CatalogueFilters> asked;
        {
            std::unique_lock lock(findMutex_);
            if (!findAsked_.wait(lock, stop, [this] { return pendingFind_.has_value(); })) {
                return;
            }
            asked = std::move(*pendingFind_);
            pendingFind_.reset();
        }
        Found found;
        found.generation = asked.first;
        try {
            if (!catalogue) {
                catalogue = std::make_unique<Catalogue>(databasePath_, DatabaseAccess::Write,
                                                        databaseOptions_);
            }
            found.ids = catalogue->findMatches(catalogueQueryOf(asked.second));
            found.total = static_cast<int64_t>(catalogue->mapCount());
            found.spareBytes = catalogue->spaceOfCopies();
            found.noFolder = found.total == 0 && catalogue->roots().empty();
        } catch (const std::exception& error) {
            found.failure =
                translateFormat("La recherche a échoué : %1$s.", workFailureText(error));
        }
        // Handed over, not copied: the ids of a broad find are many.
        auto handed = std::make_shared<Found>(std::move(found));
        QMetaObject::invokeMethod(
            this, [this, handed] { showFound(std::move(*handed)); }, Qt::QueuedConnection);
    }
}

void CatalogueWindow::showFound(Found found) {
    // An older find answered after a newer one was asked: the newer one follows.
    if (found.generation != askedGeneration_) {
        return;
    }
    // A new result would take the cell being edited away: it waits until the editor is gone.
    if (delegate_->editing()) {
        waitingFound_ = std::move(found);
        return;
    }
    shownGeneration_ = found.generation;
    if (!found.failure.empty()) {
        tell(fromUtf8(found.failure));
    } else {
        const std::optional<TablePlace> place =
            keepPlace_ ? std::optional(tablePlace()) : std::nullopt;
        model_->showMatches(std::move(found.ids));
        if (place) {
            restorePlace(*place);
        } else {
            table_->scrollToTop();
        }
        // A new user is told where to start.
        countText_ = found.noFolder
                         ? uiText("La collection n'a encore aucun dossier : « Dossiers... » ou "
                                  "« Mettre à jour » pour en choisir.")
                         : fromUtf8(catalogueCountText(model_->matchCount(), found.total));
        copiesSpace_->setText(fromUtf8(copiesSpaceText(found.spareBytes)));
        status_->setText(countText_);
    }
    emit resultShown();
}

CatalogueWindow::TablePlace CatalogueWindow::tablePlace() const {
    TablePlace place;
    const QModelIndex current = table_->currentIndex();
    const CatalogueRow* selected =
        current.isValid() && table_->selectionModel()->isRowSelected(current.row())
            ? model_->rowAt(current.row())
            : nullptr;
    if (selected != nullptr) {
        place.selectedPath = selected->path;
        place.column = current.column();
    }
    place.scroll = table_->verticalScrollBar()->value();
    return place;
}

void CatalogueWindow::restorePlace(const TablePlace& place) {
    // The scroll bar takes the new number of rows first.
    table_->doItemsLayout();
    const int row = place.selectedPath.empty() ? -1 : model_->rowWithPath(place.selectedPath);
    if (row >= 0) {
        table_->selectionModel()->setCurrentIndex(model_->index(row, place.column),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    }
    table_->verticalScrollBar()->setValue(place.scroll);
}

CatalogueSession CatalogueWindow::session() const {
    CatalogueSession session;
    session.open = isVisible();
    session.text = filter_->text().toStdString();
    session.players = players_->text().toStdString();
    session.tileset = tileset_->currentData().toString().toStdString();
    session.tag = tag_->currentData().toString().toStdString();
    session.copiesOnly = copies_->isChecked();
    session.problemsOnly = problems_->isChecked();
    session.sortColumn = filters_.sortColumn ? static_cast<int>(*filters_.sortColumn) : -1;
    session.descending = filters_.descending;
    return session;
}

void CatalogueWindow::resume(const CatalogueSession& session) {
    {
        // One find for the whole session, not one per filter.
        const QSignalBlocker blocks[] = {QSignalBlocker(filter_),  QSignalBlocker(players_),
                                         QSignalBlocker(tileset_), QSignalBlocker(tag_),
                                         QSignalBlocker(copies_),  QSignalBlocker(problems_)};
        filter_->setText(fromUtf8(session.text));
        players_->setText(fromUtf8(session.players));
        const auto choose = [](QComboBox* box, const std::string& value) {
            const QString choice = fromUtf8(value);
            int at = box->findData(choice);
            if (at < 0 && !value.empty()) {
                box->addItem(choice, choice);
                at = box->count() - 1;
            }
            box->setCurrentIndex(std::max(0, at));
        };
        choose(tileset_, session.tileset);
        choose(tag_, session.tag);
        copies_->setChecked(session.copiesOnly);
        problems_->setChecked(session.problemsOnly);
    }
    const bool known =
        session.sortColumn >= 0 && static_cast<size_t>(session.sortColumn) < CatalogueColumnCount;
    filters_.sortColumn =
        known ? std::optional(static_cast<CatalogueColumn>(session.sortColumn)) : std::nullopt;
    filters_.descending = session.descending;
    {
        const QSignalBlocker block(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(known ? session.sortColumn : -1,
                                                     session.descending ? Qt::DescendingOrder
                                                                        : Qt::AscendingOrder);
    }
    applyFilters();
}

void CatalogueWindow::fillFilterLists() {
    // The game may have been installed or updated since the last look: "jouables avec mon jeu"
    // claims nothing without a game whose version is known.
    filters_.game = installedGame();
    playable_->setEnabled(filters_.game.has_value());
    playable_->setToolTip(filters_.game
                              ? uiFormat("Les cartes que charge votre jeu, version %1$s",
                                         fromUtf8(gameVersionText(*filters_.game)))
                              : uiText("Aucun jeu dont la version se lit n'est trouvé dans le "
                                       "préfixe Wine"));
    std::vector<std::string> tilesets;
    std::vector<std::string> tags;
    std::vector<std::string> layouts;
    try {
        tilesets = model_->catalogue().allTilesets();
        tags = model_->catalogue().allTags();
        layouts = model_->catalogue().allLayouts();
    } catch (const std::exception& error) {
        tell(uiFormat("Les filtres ne peuvent pas être lus : %1$s.", workFailureText(error)));
        return;
    }
    const QSignalBlocker blockTileset(tileset_);
    const QSignalBlocker blockTag(tag_);
    const QSignalBlocker blockTeams(teams_);
    // What is chosen stays chosen, even when no map has it any more: the box shows the find.
    const std::pair<QString, QString> tileset = {tileset_->currentText(),
                                                 tileset_->currentData().toString()};
    const std::pair<QString, QString> tag = {tag_->currentText(), tag_->currentData().toString()};
    const std::pair<QString, QString> layout = {teams_->currentText(),
                                                teams_->currentData().toString()};
    const auto keepChoice = [](QComboBox* box, const std::pair<QString, QString>& choice) {
        int at = box->findData(choice.second);
        if (at < 0 && !choice.second.isEmpty()) {
            box->addItem(choice.first, choice.second);
            at = box->count() - 1;
        }
        box->setCurrentIndex(std::max(0, at));
    };
    // Tilesets by their names, in alphabetical order.
    std::vector<std::pair<QString, QString>> named;
    for (const std::string& letter : tilesets) {
        const std::string_view name = tilesetName(letter[0]);
        named.emplace_back(name.empty() ? fromUtf8(letter) : uiText(name.data()), fromUtf8(letter));
    }
    // In the alphabetical order of the language shown, whatever the process's locale.
    const QCollator collator{QLocale(fromUtf8(currentLanguage()))};
    std::sort(named.begin(), named.end(),
              [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    tileset_->clear();
    tileset_->addItem(uiText("Décor : tous"));
    for (const auto& [name, letter] : named) {
        tileset_->addItem(name, letter);
    }
    tag_->clear();
    tag_->addItem(uiText("Étiquette : toutes"));
    for (const std::string& each : tags) {
        tag_->addItem(fromUtf8(each), fromUtf8(each));
    }
    teams_->clear();
    teams_->addItem(uiText("Équipes : toutes"));
    for (const std::string& key : layouts) {
        teams_->addItem(fromUtf8(shownLayoutOfKey(key, 0)), fromUtf8(key));
    }
    keepChoice(tileset_, tileset);
    keepChoice(tag_, tag);
    keepChoice(teams_, layout);
}

void CatalogueWindow::activate(const QModelIndex& index) {
    const CatalogueRow* row = model_->rowAt(index.row());
    if (row == nullptr) {
        return;
    }
    const std::string path = row->path;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Gone since the last update: it leaves the catalogue now (forgotten() tells it).
        model_->forgetRow(index.row());
        return;
    }
    emit mapActivated(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

void CatalogueWindow::playSelectedMap() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const CatalogueRow* row = selected.isEmpty() ? nullptr : model_->rowAt(selected.first().row());
    if (row == nullptr) {
        return;
    }
    const std::string path = row->path;
    if (const std::string question = playQuestion(path);
        !question.empty() && QMessageBox::question(this, fromUtf8(playCaption()),
                                                   fromUtf8(question)) != QMessageBox::Yes) {
        return;
    }
    const std::string message = playMapFile(path, settingsPath_);
    if (!message.empty()) {
        tell(fromUtf8(message));
    }
}

void CatalogueWindow::trashOtherCopies() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const CatalogueRow* row = selected.isEmpty() ? nullptr : model_->rowAt(selected.first().row());
    if (row == nullptr) {
        return;
    }
    OtherCopies copies;
    try {
        copies = otherCopiesOf(model_->catalogue(), *row);
    } catch (const std::exception& error) {
        tell(uiFormat("Les copies ne peuvent pas être lues : %1$s.", workFailureText(error)));
        return;
    }
    if (copies.others.empty()) {
        return;
    }
    const auto count = static_cast<uint64_t>(copies.others.size());
    const QString question = fromUtf8(translatePluralFormat(
        "Mettre à la corbeille %1$s autre copie de « %2$s » (%3$s) ? « %4$s » est gardée.",
        "Mettre à la corbeille les %1$s autres copies de « %2$s » (%3$s) ? « %4$s » est gardée.",
        count, count,
        row->facts.texts[InfoMapName].empty() ? row->fileName : row->facts.texts[InfoMapName],
        byteSizeText(copies.spareBytes), toWellFormedUtf8(row->path)));
    if (QMessageBox::question(this, uiText("Catalogue"), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    TrashedCopies done;
    try {
        done = tolvane::trashOtherCopies(model_->catalogue(), *trash_, copies);
    } catch (const std::exception& error) {
        done.problems.push_back(
            uiFormat("Le catalogue n'a pas été mis à jour : %1$s.", workFailureText(error))
                .toStdString());
    }
    search(Place::Kept);
    if (!done.problems.empty()) {
        QStringList lines;
        for (const std::string& problem : done.problems) {
            lines << fromUtf8(problem);
        }
        tell(lines.join(QLatin1Char('\n')));
    }
}

CollectionFoldersDialog* CatalogueWindow::openFolders() {
    auto* dialog = new CollectionFoldersDialog(model_->catalogue(), startFolder_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CollectionFoldersDialog::foldersChanged, this, [this] {
        fillFilterLists();
        search(Place::Kept);
        emit foldersChanged();
    });
    // A folder added is read at once; during an update, by one more once it ends.
    connect(dialog, &CollectionFoldersDialog::folderAdded, this, [this] {
        if (updating()) {
            updateAgain_ = true;
        } else {
            bringUpToDate();
        }
    });
    dialog->open();
    return dialog;
}

void CatalogueWindow::setWatchNote(const QString& note, const QString& folders) {
    watchNote_->setText(note);
    watchNote_->setToolTip(folders);
    watchNote_->setVisible(!note.isEmpty());
}

void CatalogueWindow::startUpdate() {
    bool noFolder = false;
    try {
        noFolder = model_->catalogue().roots().empty();
    } catch (const std::exception& error) {
        tell(uiFormat("La mise à jour a échoué : %1$s.", workFailureText(error)));
        return;
    }
    // Nothing to update yet: the user first says which folders make the collection.
    if (noFolder) {
        openFolders();
        return;
    }
    bringUpToDate();
}

void CatalogueWindow::bringUpToDate() {
    if (indexer_.joinable()) {
        return;
    }
    try {
        if (model_->catalogue().roots().empty()) {
            return;
        }
    } catch (const std::exception& error) {
        tell(uiFormat("La mise à jour a échoué : %1$s.", workFailureText(error)));
        return;
    }
    update_->setEnabled(false);
    progress_->setRange(0, 0);
    progress_->show();
    status_->setText(uiText("Mise à jour..."));
    // The run has a database connection of its own; the window's stays on this thread. The
    // window waits for the run before it goes, so the run may post to it.
    auto run = [this](std::stop_token stop) {
        QString message;
        try {
            Catalogue catalogue(databasePath_, DatabaseAccess::Write, databaseOptions_);
            IndexOptions options;
            options.stop = std::move(stop);
            options.settingsPath = settingsPath_;
            options.progress = [this](const IndexProgress& progress) {
                QMetaObject::invokeMethod(
                    this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
            };
            message = fromUtf8(indexReportText(indexCollection(catalogue, options)));
        } catch (const std::exception& error) {
            message = uiFormat("La mise à jour a échoué : %1$s.", workFailureText(error));
        }
        QMetaObject::invokeMethod(
            this, [this, message] { finishUpdate(message); }, Qt::QueuedConnection);
    };
    try {
        indexer_ = std::jthread(std::move(run));
    } catch (const std::system_error& error) {
        finishUpdate(uiFormat("La mise à jour a échoué : %1$s.", workFailureText(error)));
    }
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
    // The count follows once the find has run again.
    countText_.clear();
    search(Place::Kept);
    connect(
        this, &CatalogueWindow::resultShown, this,
        [this, message] { status_->setText(message + QStringLiteral(" — ") + countText_); },
        Qt::SingleShotConnection);
    emit updated();
    if (std::exchange(updateAgain_, false)) {
        bringUpToDate();
    }
}

void CatalogueWindow::tell(const QString& message) {
    toldText_ = message;
    status_->setText(message);
    auto* box =
        new QMessageBox(QMessageBox::Warning, uiText("Catalogue"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace tolvane
