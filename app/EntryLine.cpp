#include "app/EntryLine.h"

#include <QKeyEvent>

void EntryLine::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1)
        emit keyPress(typed.at(0).unicode());
    else if (typed.isEmpty() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        emit keyPress(13);
    QLineEdit::keyPressEvent(event);
}
