#include "shell/qt/newfolderdialog.h"

#include "shell/qt/dialogunits.h"
#include "shell/qt/uitext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvane {

NewFolderDialog::NewFolderDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      nameField_(new QLineEdit(this)) {
    setWindowTitle(uiText("Création dossier"));
    setFont(dialogFont());
    setFixedSize(dialogSize(186, 47));

    // In the tab order.
    nameField_->setGeometry(dialogRect(5, 20, 110, 12));
    auto* validateButton = new QPushButton(uiText("&Valider"), this);
    validateButton->setGeometry(dialogRect(129, 7, 50, 14));
    validateButton->setDefault(true);
    auto* cancelButton = new QPushButton(uiText("&Annuler"), this);
    cancelButton->setGeometry(dialogRect(129, 24, 50, 14));
    auto* label = new QLabel(uiText("Nom du dossier à créer :"), this);
    label->setGeometry(dialogRect(5, 10, 110, 10));

    connect(validateButton, &QPushButton::clicked, this, &NewFolderDialog::validate);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    nameField_->setFocus();
}

void NewFolderDialog::validate() {
    emit validated(nameField_->text());
    accept();
}

} // namespace tolvane
