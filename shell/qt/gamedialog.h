#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace tolvane {

// The game's dialog, "Jeu" (the panes' menu, "Jeu…"): what Tolvane found of the game (its
// program and the Wine prefix, or why it found none) and the two settings of those who start it
// otherwise, one item a line: the launcher command and the game's extra arguments. "OK" stores
// them in the settings file; "Annuler" leaves them as they were.
class GameDialog : public QDialog {
    Q_OBJECT

  public:
    explicit GameDialog(const std::string& settingsPath, QWidget* parent = nullptr);

    QLabel* executableLabel() const { return executable_; }
    QLabel* prefixLabel() const { return prefix_; }
    QLabel* problemLabel() const { return problem_; }
    QPlainTextEdit* launcherBox() const { return launcher_; }
    QPlainTextEdit* argumentsBox() const { return arguments_; }

  private:
    // Shows what is found with the settings as they stand in the boxes.
    void showGame();
    void save();

    std::string settingsPath_;
    QLabel* executable_;
    QLabel* prefix_;
    QLabel* problem_;
    QPlainTextEdit* launcher_;
    QPlainTextEdit* arguments_;
};

} // namespace tolvane
