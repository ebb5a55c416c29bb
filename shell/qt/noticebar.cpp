#include "shell/qt/noticebar.h"

#include "shell/qt/uitext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace tolvane {

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setForegroundRole(QPalette::ToolTipText);
    undo_ = new QToolButton(this);
    // TRANSLATORS: the notice's button that undoes the last file command (Ctrl+Z).
    undo_->setText(uiTextInContext("commande", "Annuler"));
    undo_->setToolTip(QStringLiteral("Ctrl+Z"));
    undo_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->addWidget(label_, 1);
    layout->addWidget(undo_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    connect(undo_, &QToolButton::clicked, this, &NoticeBar::undoRequested);
    hide();
}

void NoticeBar::showNotice(const QString& text, bool offersUndo) {
    label_->setText(text);
    undo_->setVisible(offersUndo);
    show();
    raise();
    timer_->start(ShownMilliseconds);
}

QString NoticeBar::text() const {
    return label_->text();
}

} // namespace tolvane
