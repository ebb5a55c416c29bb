#pragma once

#include "shell/windowsystem.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace tolvane {

// The search dialog, "Chercher...": the search text, five radio buttons for the field to
// search (0 title, 1 author, 2 description, 3 players, 4 comment), two check boxes
// ("sous-dossiers aussi", and case ignored beyond ASCII letters), "OK" (the default button,
// also Enter) and "Annuler" (also Escape). Each "OK" asks for a search and the dialog stays
// open. It has no close box and is not modal: the main window stays usable while it is open.
class SearchDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int FieldCount = 5;

    explicit SearchDialog(int initialField, SearchChoices initialChoices = {},
                          QWidget* parent = nullptr);

    int checkedField() const;
    SearchChoices choices() const;
    QCheckBox* subfoldersBox() const { return subfolders_; }
    QCheckBox* foldAllCaseBox() const { return foldAllCase_; }
    QLineEdit* searchField() const { return searchText_; }

  signals:
    void searchRequested(int field, const QString& text);

  private:
    QLineEdit* searchText_;
    QButtonGroup* fields_;
    QCheckBox* subfolders_;
    QCheckBox* foldAllCase_;
};

} // namespace tolvane
