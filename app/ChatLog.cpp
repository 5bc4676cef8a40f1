#include "app/ChatLog.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// What is kept once the log has grown past its cap: dropping a quarter at a
// time keeps the cost of dropping in proportion to what was appended.
constexpr qsizetype kKeptAfterDrop = ChatLog::MaxLength - ChatLog::MaxLength / 4;
// The screen drops less at a time: removing lines costs in proportion to the
// lines removed, and a quarter of the cap at once would hold up the window.
constexpr qsizetype kShownKeptAfterDrop = ChatLog::MaxLength - ChatLog::MaxLength / 64;

// Characters that the text box would not show as themselves: control
// characters, and those the document keeps for its own structure.
bool isShownAsItself(char16_t u)
{
    return (u >= 0x20 || u == u'\t') && u != 0x7F && u != 0xFDD0 && u != 0xFDD1
        && u != QChar::ObjectReplacementCharacter;
}

// A character that is shown as itself and takes one place on its line; the
// others (line ends, the characters above, halves of surrogate pairs) are
// looked at one by one.
bool isPlainCharacter(char16_t u)
{
    return isShownAsItself(u) && u != QChar::LineSeparator && u != QChar::ParagraphSeparator
        && !QChar::isSurrogate(u);
}

} // namespace

bool ChatLog::endsLine(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The character shown in place of one that is not shown as itself.
QChar ChatLog::shownCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (isShownAsItself(u))
        return c;
    if (u < 0x20)
        return QChar(char16_t(0x2400 + u)); // control pictures: NUL shows as ␀
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(QChar::ReplacementCharacter);
}

ChatLog::ChatLog(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Locked, but reachable with the keyboard: the user can still scroll and
    // select, and Tab moves on instead of typing.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
}

void ChatLog::appendText(const QString &text)
{
    if (!text.isEmpty()) {
        m_text += text;
        if (m_text.size() > MaxLength)
            dropOldestText();

        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(shownForm(text));
        if (document()->characterCount() > MaxLength)
            dropOldestShownLines();
    }
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

QString ChatLog::shownForm(const QString &text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / MaxShownLineLength + 1);
    auto endLine = [&] {
        shown += QLatin1Char('\n');
        m_shownLineLength = 0;
    };
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Most text is a run of plain characters: copy it whole.
        qsizetype run = i;
        while (run < size && m_shownLineLength + (run - i) < MaxShownLineLength
               && isPlainCharacter(chars[run].unicode()))
            ++run;
        if (run > i) {
            shown.append(chars + i, run - i);
            m_shownLineLength += int(run - i);
            m_lastShownWasCR = false;
            i = run - 1;
            continue;
        }
        const QChar c = chars[i];
        const char16_t u = c.unicode();
        if (u == u'\n') {
            if (!m_lastShownWasCR)
                endLine();
            m_lastShownWasCR = false;
            continue;
        }
        m_lastShownWasCR = u == u'\r';
        if (endsLine(c)) {
            endLine();
            continue;
        }
        // A cut never falls between the two halves of a surrogate pair.
        const int width = c.isHighSurrogate() ? 2 : 1;
        if (!c.isLowSurrogate() && m_shownLineLength + width > MaxShownLineLength)
            endLine();
        shown += shownCharacter(c);
        ++m_shownLineLength;
    }
    return shown;
}

void ChatLog::dropOldestText()
{
    // Cut after the first line end past the point that leaves kKeptAfterDrop
    // characters; with no line end there, cut at that point itself.
    const qsizetype from = m_text.size() - kKeptAfterDrop;
    qsizetype cut = from;
    for (qsizetype i = from; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c == u'\n' || c == u'\r') {
            cut = i + 1;
            if (c == u'\r' && cut < m_text.size() && m_text.at(cut) == u'\n')
                ++cut;
            break;
        }
    }
    if (cut < m_text.size() && m_text.at(cut).isLowSurrogate())
        ++cut;
    m_text.remove(0, cut);
}

void ChatLog::dropOldestShownLines()
{
    const int from = document()->characterCount() - int(kShownKeptAfterDrop);
    const QTextBlock first = document()->findBlock(from).next();
    if (!first.isValid())
        return;
    QTextCursor oldest(document());
    oldest.setPosition(first.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}
