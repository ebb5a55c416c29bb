#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace tolvane {

// The search dialog, "Chercher...": the search text, five radio buttons for the field to
// search (0 title, 1 author, 2 description, 3 players, 4 comment), "OK" (the default button,
// also Enter) and "Annuler" (also Escape). Each "OK" asks for a search and the dialog stays
// open. It has no close box and is not modal: the main window stays usable while it is open.
class SearchDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int FieldCount = 5;

    explicit SearchDialog(int initialField, QWidget* parent = nullptr);

    int checkedField() const;
    QLineEdit* searchField() const { return searchText_; }

  signals:
    void searchRequested(int field, const QString& text);

  private:
    QLineEdit* searchText_;
    QButtonGroup* fields_;
};

} // namespace tolvane
