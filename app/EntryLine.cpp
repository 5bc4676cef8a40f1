#include "app/EntryLine.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

EntryLine::EntryLine(QWidget *parent)
    : QLineEdit(parent)
{
    // The last guard only: every way in checks first, so nothing is cut here.
    setMaxLength(MaxLength);
}

bool EntryLine::fits(qsizetype insertion) const
{
    return text().size() - selectionLength() + insertion <= MaxLength;
}

void EntryLine::pasteIfItFits(QClipboard::Mode mode)
{
    const QString clip = QGuiApplication::clipboard()->text(mode);
    if (!fits(clip.size())) {
        emit textRefused();
        return;
    }
    if (mode == QClipboard::Clipboard)
        paste();
    else
        insert(clip);
}

void EntryLine::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1)
        emit keyPress(typed.at(0).unicode());
    else if (typed.isEmpty() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        emit keyPress(13);
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteIfItFits(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint() && !fits(typed.size())) {
        emit textRefused();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryLine::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection where the system has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()
        && !isReadOnly() && !fits(QGuiApplication::clipboard()->text(QClipboard::Selection).size())) {
        emit textRefused();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void EntryLine::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasText() && !fits(event->mimeData()->text().size())) {
        emit textRefused();
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void EntryLine::inputMethodEvent(QInputMethodEvent *event)
{
    if (!fits(event->commitString().size())) {
        emit textRefused();
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void EntryLine::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's Paste goes the same checked way as the paste key.
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this, [this] { pasteIfItFits(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
