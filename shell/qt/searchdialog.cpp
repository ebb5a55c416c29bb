#include "shell/qt/searchdialog.h"

#include "shell/qt/dialogunits.h"
#include "shell/qt/uitext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace tolvane {

SearchDialog::SearchDialog(int initialField, SearchChoices initialChoices, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      searchText_(new QLineEdit(this)), fields_(new QButtonGroup(this)),
      subfolders_(new QCheckBox(uiText("&Sous-dossiers aussi"), this)),
      foldAllCase_(new QCheckBox(uiText("Casse ignorée pour toutes les &lettres (É, Ж…)"), this)) {
    setWindowTitle(uiText("Chercher..."));
    setFont(dialogFont());
    // The two check boxes below the search text; the rest as the dialog always was.
    setFixedSize(dialogSize(186, 108));

    // In the tab order.
    searchText_->setGeometry(dialogRect(5, 65, 175, 12));
    const char* const fieldTexts[FieldCount] = {
        translatableText("Par &titre"),       translatableText("Par &auteur"),
        translatableText("Par &description"), translatableText("Par &nombre de joueurs"),
        translatableText("Par &commentaire"),
    };
    for (int field = 0; field < FieldCount; ++field) {
        auto* radio = new QRadioButton(uiText(fieldTexts[field]), this);
        // A text wider than its room in the layout (a wider font than the one the layout was
        // drawn for) may run on towards the buttons rather than be cut.
        QRect rect = dialogRect(5, 5 + 10 * field, 95, 10);
        rect.setWidth(std::max(rect.width(), radio->sizeHint().width()));
        radio->setGeometry(rect);
        fields_->addButton(radio, field);
    }
    auto* okButton = new QPushButton(uiText("OK"), this);
    okButton->setGeometry(dialogRect(129, 7, 50, 14));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(uiText("Annuler"), this);
    cancelButton->setGeometry(dialogRect(129, 24, 50, 14));
    subfolders_->setGeometry(dialogRect(5, 82, 175, 10));
    subfolders_->setChecked(initialChoices.subfolders);
    foldAllCase_->setGeometry(dialogRect(5, 94, 175, 10));
    foldAllCase_->setChecked(initialChoices.foldAllCase);
    setTabOrder(cancelButton, subfolders_);
    setTabOrder(subfolders_, foldAllCase_);

    if (QAbstractButton* initial = fields_->button(initialField)) {
        initial->setChecked(true);
    } else {
        fields_->button(0)->setChecked(true);
    }
    // Choosing a field puts the focus back into the search text.
    connect(fields_, &QButtonGroup::idClicked, this, [this] { searchText_->setFocus(); });
    connect(okButton, &QPushButton::clicked, this,
            [this] { emit searchRequested(checkedField(), searchText_->text()); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    searchText_->setFocus();
}

int SearchDialog::checkedField() const {
    return std::max(fields_->checkedId(), 0);
}

SearchChoices SearchDialog::choices() const {
    return SearchChoices{subfolders_->isChecked(), foldAllCase_->isChecked()};
}

} // namespace tolvane
