#pragma once

#include <QBrush>
#include <QLineEdit>
#include <QString>

class QCompleter;

namespace tolvane {

// A pane's path line: it shows the pane's folder, cut at its start when too long for the line
// so that the folder's own name stays in view (the whole path in its tooltip), and becomes an
// entry for a typed or pasted folder on a click or startEditing (Ctrl+L), with completion of
// the folders on the disk. Enter hands the text over (folderTyped); Escape, or the focus going
// elsewhere, gives up and shows the pane's folder again.
class PathEntry : public QLineEdit {
    Q_OBJECT

  public:
    explicit PathEntry(QWidget* parent);

    // The folder shown, whole.
    void setPath(const QString& path);
    const QString& path() const { return path_; }
    // The text shown while not editing: the path, cut at its start when it does not fit.
    QString shownText() const { return text(); }

    void startEditing();
    void stopEditing();
    bool editing() const { return editing_; }

  signals:
    void folderTyped(const QString& text);
    // A right click asks for the panes' menu, with its "Aller à".
    void menuRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void showPath();
    // The background: the window's while it shows the path, an entry's while editing.
    void setBase(const QBrush& brush);

    QString path_;
    bool editing_ = false;
    QCompleter* completer_ = nullptr; // made at the first editing
    QBrush editingBase_;
};

} // namespace tolvane
