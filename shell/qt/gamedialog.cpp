#include "shell/qt/gamedialog.h"

#include "play/play.h"
#include "shell/qt/qtext.h"
#include "shell/qt/uitext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace tolvane {
namespace {

// One item a line; blank lines are no items.
std::vector<std::string> itemsOf(const QPlainTextEdit* box) {
    std::vector<std::string> items;
    for (const QString& line : box->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            items.push_back(line.toStdString());
        }
    }
    return items;
}

QString linesOf(const std::vector<std::string>& items) {
    QStringList lines;
    for (const std::string& item : items) {
        lines << fromUtf8(item);
    }
    return lines.join(QLatin1Char('\n'));
}

QLabel* pathLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

GameDialog::GameDialog(const std::string& settingsPath, QWidget* parent)
    : QDialog(parent), settingsPath_(settingsPath), executable_(pathLabel(this)),
      prefix_(pathLabel(this)), problem_(pathLabel(this)), launcher_(new QPlainTextEdit(this)),
      arguments_(new QPlainTextEdit(this)) {
    setWindowTitle(uiText("Jeu"));
    const GameSettings settings = loadGameSettings(settingsPath_);
    for (QPlainTextEdit* box : {launcher_, arguments_}) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setTabChangesFocus(true);
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    }
    launcher_->setPlainText(linesOf(settings.launcher));
    launcher_->setPlaceholderText(QStringLiteral("wine"));
    arguments_->setPlainText(linesOf(settings.arguments));
    arguments_->setPlaceholderText(QStringLiteral("-window"));

    auto* found = new QFormLayout;
    found->addRow(uiText("Programme du jeu :"), executable_);
    found->addRow(uiText("Préfixe Wine :"), prefix_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText("Annuler"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(found);
    layout->addWidget(problem_);
    layout->addWidget(
        new QLabel(uiText("Commande de lancement, un argument par ligne (vide : wine) :"), this));
    layout->addWidget(launcher_);
    layout->addWidget(new QLabel(uiText("Arguments du jeu en plus, un par ligne :"), this));
    layout->addWidget(arguments_);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());

    connect(buttons, &QDialogButtonBox::accepted, this, &GameDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(launcher_, &QPlainTextEdit::textChanged, this, &GameDialog::showGame);
    showGame();
}

void GameDialog::showGame() {
    GameInstall game;
    PlayError error;
    std::string program;
    const bool installed = findGameInstall(game, error);
    executable_->setText(installed ? fromUtf8(game.executable) : uiText("introuvable"));
    prefix_->setText(game.prefix.empty() ? uiText("aucun") : fromUtf8(game.prefix));
    GameSettings settings;
    settings.launcher = itemsOf(launcher_);
    if (installed) {
        findGameRunner(settings, program, error);
    }
    problem_->setText(fromUtf8(playErrorMessage(error)));
    problem_->setVisible(error.failure != PlayFailure::None);
}

void GameDialog::save() {
    const GameSettings settings{itemsOf(launcher_), itemsOf(arguments_)};
    if (!saveGameSettings(settingsPath_, settings)) {
        QMessageBox::warning(
            this, uiText("Jeu"),
            uiFormat("Les réglages du jeu ne peuvent pas être enregistrés dans « %1$s ».",
                     settingsPath_));
        return;
    }
    accept();
}

} // namespace tolvane
