/*
 * Lays out one line of text around the caret and scrolls a view over it. A change reaches it
 * through setPreedit, follow or startAtBeginning, which only record state; update then builds the
 * slice again if needed and always scrolls, and the drawing and position queries read the result.
 * They therefore need an update first, since the single line they use exists only once build has
 * run. Two coordinate systems meet here: positions in the whole text, and positions in the slice,
 * which also count the input method's text at the caret.
 */
#include "app/controls/EntrySlice.h"

#include <QPainter>
#include <QTextCharFormat>

#include "app/controls/log/LogStore.h"

namespace {

// The slice reaches this far on either side of the caret, and is laid out
// anew when the caret comes within kSliceMargin of an edge that is not an end
// of the text. A box shows some fifty characters; a few thousand cost a
// millisecond or two to lay out.
constexpr qsizetype kSliceReach = 2048;
constexpr qsizetype kSliceMargin = 512;

} // namespace

EntrySlice::EntrySlice(const EntryText &text)
    : m_text(text)
{
    m_layout.setCacheEnabled(true);
}

// Without a Cursor attribute the caret stands after the input method's text and is shown; a Cursor
// attribute of length 0 hides it. Clearing m_valid makes the next update build again, because the
// text's generation does not change for a preedit.
void EntrySlice::setPreedit(const QString &text, const QList<QInputMethodEvent::Attribute> &attributes)
{
    m_preedit = text;
    m_preeditAttributes.clear();
    m_preeditCursor = int(text.size());
    m_preeditCaretShown = true;
    for (const QInputMethodEvent::Attribute &attribute : attributes) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
            m_preeditCaretShown = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            m_preeditAttributes.append(attribute);
        }
    }
    m_valid = false;
}

void EntrySlice::startAtBeginning()
{
    m_edgePosition = 0;
    m_edgeOffset = 0;
}

// Has to see each edit before the next update, or the held edge would point at different
// characters. With the edge at 100, taking 10 characters out at 40 and putting 3 in gives 93;
// taking out 40 to 140 swallows the edge, which falls back to 40. An edit at the edge or after it
// leaves it alone.
void EntrySlice::follow(const EntryText::Change &change)
{
    if (change.position >= m_edgePosition)
        return;
    const qsizetype removedEnd = change.position + change.removed.size();
    m_edgePosition = m_edgePosition >= removedEnd ? m_edgePosition - change.removed.size() + change.inserted.size()
                                                  : change.position;
}

// Positions outside the slice land on its nearest end. The caret's own position stays before the
// preedit and only later ones are shifted: with m_start 1000, the caret at 1200 and a preedit of
// 3, 1200 gives 200 but 1201 gives 204.
int EntrySlice::toSlice(qsizetype position) const
{
    const qsizetype inSlice = std::clamp(position, m_start, m_end) - m_start;
    const bool afterPreedit = !m_preedit.isEmpty() && position > m_text.cursor();
    return int(inSlice + (afterPreedit ? m_preedit.size() : 0));
}

// The reverse of toSlice: places within the preedit or at its end have no text position of their
// own and become the caret's. In the same example 201 to 203 all give 1200, and 204 gives 1201.
qsizetype EntrySlice::fromSlice(int slicePosition) const
{
    qsizetype position = slicePosition;
    if (!m_preedit.isEmpty()) {
        const qsizetype preeditStart = m_text.cursor() - m_start;
        if (position > preeditStart + m_preedit.size())
            position -= m_preedit.size();
        else if (position > preeditStart)
            position = preeditStart;
    }
    return m_text.onCharacterStart(m_start + position);
}

int EntrySlice::caretInSlice() const { return toSlice(m_text.cursor()) + (m_preedit.isEmpty() ? 0 : m_preeditCursor); }

void EntrySlice::build(const QFont &font)
{
    const QString &text = m_text.text();
    const qsizetype cursor = m_text.cursor();
    const EntryText::Span slice = m_text.around(cursor, kSliceReach);
    m_start = slice.start;
    m_end = slice.end;
    // Shown as the chat log shows it: a control character as its picture.
    QString shown = text.mid(m_start, m_end - m_start);
    // Replaced one for one, so the shown string keeps the text's length and positions need no
    // mapping for it.
    for (QChar &c : shown)
        c = LogStore::shownCharacter(c);
    // Decided from the beginning of the whole text, not from the slice, so the direction cannot
    // flip as the caret moves through a long text.
    m_rightToLeft = m_text.readsFromRight();

    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_layout.clearLayout();
    m_layout.setFont(font);
    m_layout.setTextOption(option);
    m_layout.setText(shown);
    QList<QTextLayout::FormatRange> preeditFormats;
    const int preeditStart = int(cursor - m_start);
    // Position -1 removes the preedit area left by an earlier build. The attributes count from the
    // preedit's start, hence the shift below.
    m_layout.setPreeditArea(m_preedit.isEmpty() ? -1 : preeditStart, m_preedit);
    for (const QInputMethodEvent::Attribute &attribute : std::as_const(m_preeditAttributes)) {
        const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        if (format.isValid())
            preeditFormats.append({preeditStart + attribute.start, attribute.length, format});
    }
    m_layout.setFormats(preeditFormats);
    m_layout.beginLayout();
    m_layout.createLine();
    m_layout.endLayout();
    m_font = font;
    m_valid = true;
    m_generation = m_text.generation();
}

void EntrySlice::update(const QFont &font, qreal width)
{
    const qsizetype cursor = m_text.cursor();
    // An edge counts as near only if text goes on beyond it. In a text of 10000 with the caret at
    // 5000 the slice is 3048 to 7048, and it lasts until the caret goes below 3560 or above 6536.
    // A new width alone needs no build, as nothing wraps.
    const bool nearStart = m_start > 0 && cursor < m_start + kSliceMargin;
    const bool nearEnd = m_end < m_text.size() && cursor > m_end - kSliceMargin;
    if (!m_valid || m_generation != m_text.generation() || font != m_font || nearStart || nearEnd || !holds(cursor)) {
        build(font);
        // The text at the edge where the line starts stays where it was; if
        // the caret is out of view, the scrolling brings it back.
        const qsizetype edge = std::clamp(m_edgePosition, m_start, m_end);
        // Undoes the sum at the end of scroll: the held character gets back its old distance from
        // the edge, though its x in the new layout differs.
        m_scroll = line().cursorToX(toSlice(edge)) - m_edgeOffset - (m_rightToLeft ? width : 0);
    }
    scroll(width);
}

void EntrySlice::scroll(qreal width)
{
    const qreal used = line().naturalTextWidth();
    const qreal caret = line().cursorToX(caretInSlice());
    const bool wholeText = m_start == 0 && m_end == m_text.size();
    if (wholeText && used <= width) {
        // Text that fits ignores the caret. From the right, a width of 200 and 80 of text give
        // -120, which sets the text against the right edge.
        m_scroll = m_rightToLeft ? used - width : 0;
    } else {
        // The extra 1 keeps the caret inside the view: at x 350 with a width of 200, the scroll
        // becomes 151 and the caret shows at 199.
        if (caret - m_scroll >= width)
            m_scroll = caret - width + 1;
        else if (caret < m_scroll)
            m_scroll = caret;
        // The slice's first character is on the left or the right depending on direction. Only a
        // side where the text itself ends may pull the view back; at a cut edge there is more text
        // to come.
        const bool leftIsAnEnd = m_rightToLeft ? m_end == m_text.size() : m_start == 0;
        const bool rightIsAnEnd = m_rightToLeft ? m_start == 0 : m_end == m_text.size();
        if (rightIsAnEnd && used - m_scroll < width)
            m_scroll = used - width + 1;
        if (leftIsAnEnd && m_scroll < 0)
            m_scroll = 0;
    }
    const qreal edgeX = m_rightToLeft ? m_scroll + width : m_scroll;
    // Rounded to a character first and measured afterwards, so the offset holds the exact
    // remainder and repeated builds do not make the view drift.
    m_edgePosition = fromSlice(line().xToCursor(edgeX, QTextLine::CursorBetweenCharacters));
    m_edgeOffset = line().cursorToX(toSlice(m_edgePosition)) - edgeX;
}

qreal EntrySlice::caretX() const { return line().cursorToX(caretInSlice()) - m_scroll; }

qreal EntrySlice::xOf(qsizetype position) const { return line().cursorToX(toSlice(position)) - m_scroll; }

qsizetype EntrySlice::positionAt(qreal x) const
{
    return fromSlice(line().xToCursor(x + m_scroll, QTextLine::CursorBetweenCharacters));
}

void EntrySlice::draw(QPainter *painter, const QPointF &origin, const QTextCharFormat &selected,
                      const QRectF &clip) const
{
    QList<QTextLayout::FormatRange> selections;
    // Selection ends outside the slice are clamped to it, so a selection wholly outside comes out
    // empty and is not drawn.
    const int from = toSlice(m_text.selectionStart());
    const int to = toSlice(m_text.selectionEnd());
    if (to > from)
        selections.append({from, to - from, selected});
    m_layout.draw(painter, origin - QPointF(m_scroll, 0), selections, clip);
}

void EntrySlice::drawCaret(QPainter *painter, const QPointF &origin, int width) const
{
    m_layout.drawCursor(painter, origin - QPointF(m_scroll, 0), caretInSlice(), width);
}

void EntrySlice::drawCaretAt(QPainter *painter, const QPointF &origin, qsizetype position, int width) const
{
    // Without this check toSlice would clamp a far position and the caret would appear at the
    // slice's edge.
    if (holds(position))
        m_layout.drawCursor(painter, origin - QPointF(m_scroll, 0), toSlice(position), width);
}
