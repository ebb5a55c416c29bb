#pragma once

#include <QDialog>

class QLineEdit;

namespace tolvane {

// The new-folder dialog, "Création dossier": a name field with "&Valider" (the default
// button, also Enter) and "&Annuler" (also Escape). "&Valider" reports the name and closes the
// dialog. It has no close box and is not modal: the main window stays usable while it is open.
class NewFolderDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int NameFieldId = 1008;

    explicit NewFolderDialog(QWidget* parent = nullptr);

    QLineEdit* nameField() const { return nameField_; }

  signals:
    void validated(const QString& name);

  private:
    void validate();

    QLineEdit* nameField_;
};

} // namespace tolvane
