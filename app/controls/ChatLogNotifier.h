#pragma once

#include <QString>

class ChatLog;
class LogCursor;
class LogStore;

// The one place that tells what a change of the chat log's text does: screen
// readers get their accessibility events in the order it happened, and
// whoever watches the log gets textShown. Each step of an append is told
// with the text as it stands after that step, so readersEnd() is short of
// the store's end while an append is told.
class ChatLogNotifier
{
public:
    ChatLogNotifier(ChatLog *log, const LogStore &store);

    // Where the shown text ends for screen readers, as an absolute offset.
    qint64 readersEnd() const { return m_readersEnd; }

    // After an append that ended the shown text at oldEnd and dropped what
    // is in dropped (only gathered while accessibility is on): the oldest
    // lines go, the new text comes, and the cursor goes after it.
    // textWatched says whether anyone listens to the log's textShown.
    void appended(qint64 oldEnd, const QString &dropped, LogCursor &cursor, bool textWatched);
    void caretMoved() const;
    void selectionChanged() const;

private:
    ChatLog *m_log;
    const LogStore &m_store;
    qint64 m_readersEnd = 0;
};
