#include "app/controls/ChatLogNotifier.h"

#include <QAccessible>

#include <algorithm>

#include "app/controls/ChatLog.h"
#include "app/controls/LogCursor.h"

ChatLogNotifier::ChatLogNotifier(ChatLog *log, const LogStore &store)
    : m_log(log),
      m_store(store)
{ }

void ChatLogNotifier::appended(qint64 oldEnd, const QString &dropped, LogCursor &cursor, bool textWatched)
{
    const qint64 base = m_store.shownBase();
    const qint64 end = m_store.shownEnd();
    // The new text that stays: all after the old end, or all that is kept
    // when the caps took every line shown before and some of the new ones.
    const qint64 from = std::max(oldEnd, base);
    const bool accessible = QAccessible::isActive();
    // Made once for all who are told of it.
    const QString added = end > from && (accessible || textWatched) ? m_store.shownText(from, end) : QString();
    const bool hadSelection = cursor.hasSelection();

    // Screen readers are told step by step, and each step finds the text as
    // it stands after it. First the oldest lines go; a caret or selection
    // in them comes to the start of what stays.
    m_readersEnd = from;
    cursor.keepWithin(base, from);
    if (accessible && !dropped.isEmpty()) {
        QAccessibleTextRemoveEvent removed(m_log, 0, dropped);
        removed.setCursorPosition(m_log->caretPosition());
        QAccessible::updateAccessibility(&removed);
    }
    // Then the new text comes at the end, and the caret goes after it.
    m_readersEnd = end;
    cursor.moveCaret(end, false);
    if (accessible && !added.isEmpty()) {
        QAccessibleTextInsertEvent inserted(m_log, m_store.keptOffset(from), added);
        QAccessible::updateAccessibility(&inserted);
    }
    if (hadSelection)
        selectionChanged();
    caretMoved();

    // Of lines that the caps took before they were ever shown, only their
    // last line end is told: the line that was open before them has ended.
    if (textWatched && from > oldEnd)
        emit m_log->textShown(u'\n' + added);
    else if (textWatched && !added.isEmpty())
        emit m_log->textShown(added);
}

void ChatLogNotifier::caretMoved() const
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(m_log, m_log->caretPosition());
    QAccessible::updateAccessibility(&moved);
}

void ChatLogNotifier::selectionChanged() const
{
    if (!QAccessible::isActive())
        return;
    int start = 0;
    int end = 0;
    m_log->selection(&start, &end);
    QAccessibleTextSelectionEvent selected(m_log, start, end);
    selected.setCursorPosition(m_log->caretPosition());
    QAccessible::updateAccessibility(&selected);
}
