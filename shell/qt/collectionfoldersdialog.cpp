#include "shell/qt/collectionfoldersdialog.h"

#include "catalogue/catalogue.h"
#include "catalogue/indexer.h"
#include "presentation/catalogue_view.h"
#include "shell/catalogue_worker.h"
#include "shell/qt/uitext.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {
namespace {

QString localPath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

} // namespace

CollectionFoldersDialog::CollectionFoldersDialog(Catalogue& catalogue,
                                                 const std::string& startFolder, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), startFolder_(startFolder) {
    setWindowTitle(uiText("Dossiers de la collection"));
    resize(560, 320);
    auto* explanation =
        new QLabel(uiText("Le catalogue tient les cartes de ces dossiers et de leurs "
                          "sous-dossiers. « Mettre à jour » les relit tous."),
                   this);
    explanation->setWordWrap(true);
    list_ = new QListWidget(this);
    add_ = new QPushButton(uiText("&Ajouter..."), this);
    addStart_ = new QPushButton(
        uiFormat("Ajouter le dossier de &départ (%1$s)", localPath(startFolder)), this);
    remove_ = new QPushButton(uiText("&Retirer"), this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(middle, 1);
    layout->addWidget(addStart_);
    layout->addWidget(close);

    connect(add_, &QPushButton::clicked, this, &CollectionFoldersDialog::chooseFolder);
    connect(addStart_, &QPushButton::clicked, this, [this] { addFolder(startFolder_); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { remove_->setEnabled(row >= 0); });
    fill();
}

void CollectionFoldersDialog::fill() {
    std::vector<std::string> roots;
    try {
        roots = catalogue_.roots();
    } catch (const std::exception& error) {
        QMessageBox::warning(
            this, windowTitle(),
            uiFormat("Les dossiers ne peuvent pas être lus : %1$s.", workFailureText(error)));
    }
    list_->clear();
    for (const std::string& root : roots) {
        auto* item = new QListWidgetItem(localPath(root), list_);
        item->setData(Qt::UserRole, QByteArray(root.data(), static_cast<qsizetype>(root.size())));
    }
    // The start folder is offered while the collection has none.
    addStart_->setVisible(roots.empty() && !startFolder_.empty());
    remove_->setEnabled(list_->currentRow() >= 0);
}

void CollectionFoldersDialog::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, uiText("Ajouter un dossier à la collection"), localPath(startFolder_));
    if (!folder.isEmpty()) {
        addFolder(folder.toLocal8Bit().toStdString());
    }
}

bool CollectionFoldersDialog::addFolder(const std::string& folder) {
    try {
        // The folder's path may fail too (the current folder gone).
        catalogue_.addRoot(catalogueFolderPath(folder));
    } catch (const std::exception& error) {
        QMessageBox::warning(
            this, windowTitle(),
            uiFormat("Le dossier n'a pas été ajouté : %1$s.", workFailureText(error)));
        return false;
    }
    fill();
    emit foldersChanged();
    emit folderAdded();
    return true;
}

bool CollectionFoldersDialog::removeSelected(bool ask) {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return false;
    }
    const QByteArray root = item->data(Qt::UserRole).toByteArray();
    if (ask && QMessageBox::question(
                   this, windowTitle(),
                   uiFormat("Retirer « %1$s » de la collection ?\nSes cartes quittent le "
                            "catalogue ; leurs étiquettes et leurs notes restent.",
                            item->text())) != QMessageBox::Yes) {
        return false;
    }
    try {
        catalogue_.removeRoot(root.toStdString());
    } catch (const std::exception& error) {
        QMessageBox::warning(
            this, windowTitle(),
            uiFormat("Le dossier n'a pas été retiré : %1$s.", workFailureText(error)));
        return false;
    }
    fill();
    emit foldersChanged();
    return true;
}

} // namespace tolvane
