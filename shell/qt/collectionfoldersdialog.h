#pragma once

#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace tolvane {

class Catalogue;

// The folders that make up the collection, as the catalogue keeps them: the user adds one
// ("Ajouter..."), or the start folder while the list is empty, and removes the one selected
// ("Retirer"), whose maps then leave the catalogue (their tags and ratings stay with their
// content). A failure of the catalogue is told and changes nothing.
class CollectionFoldersDialog : public QDialog {
    Q_OBJECT

  public:
    CollectionFoldersDialog(Catalogue& catalogue, const std::string& startFolder,
                            QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* addStartButton() const { return addStart_; }
    // Adds folder (as typed or chosen) to the collection. False when the catalogue refused.
    bool addFolder(const std::string& folder);
    // Removes the selected folder from the collection, once the user agreed when ask is set.
    bool removeSelected(bool ask = true);

  signals:
    // The list of folders changed.
    void foldersChanged();
    // A folder joined the collection (after foldersChanged).
    void folderAdded();

  private:
    void fill();
    void chooseFolder();

    Catalogue& catalogue_;
    std::string startFolder_;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* addStart_ = nullptr;
    QPushButton* remove_ = nullptr;
};

} // namespace tolvane
