#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;
class QToolButton;

namespace tolvane {

// The short notice at the foot of the main window that says what a file command did ("Déplacé
// dans LAN Party 2024"), with its "Annuler" button when the command can be undone. It shows
// over the line of map facts and goes by itself after a few seconds, or when the next notice
// replaces it.
class NoticeBar : public QFrame {
    Q_OBJECT

  public:
    // How long a notice stays.
    static constexpr int ShownMilliseconds = 8000;

    explicit NoticeBar(QWidget* parent);

    void showNotice(const QString& text, bool offersUndo);
    QString text() const;
    QToolButton* undoButton() const { return undo_; }

  signals:
    void undoRequested();

  private:
    QLabel* label_ = nullptr;
    QToolButton* undo_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace tolvane
