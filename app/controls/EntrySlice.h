#pragma once

#include <QFont>
#include <QInputMethodEvent>
#include <QTextLayout>

#include "app/controls/EntryText.h"

class QPainter;

// What the entry line lays out of its text, and where its view stands over
// it.
//
// However long the text, only a slice of a few thousand characters around the
// caret is laid out, with the input method's text at the caret; the slice is
// laid out anew when the text changes or the caret comes near one of its
// edges. The view scrolls over it as a line edit scrolls over its whole
// text: as little as keeps the caret in view, no room left empty beyond an
// end of the text, and the text at the edge where the line starts held still
// across edits, so what is typed shows at the caret.
//
// Places in the view are x from its left edge.
class EntrySlice
{
public:
    explicit EntrySlice(const EntryText &text);

    // The input method's text shown at the caret, with the formats and the
    // caret's place in it that its attributes give.
    void setPreedit(const QString &text, const QList<QInputMethodEvent::Attribute> &attributes);
    // Whether the caret is to be drawn: the input method may hide it.
    bool isCaretShown() const { return m_preedit.isEmpty() || m_preeditCaretShown; }

    // The whole text is new: the view goes back to its start.
    void startAtBeginning();
    // Text taken out or put in before the edge the view holds moves it.
    void follow(const EntryText::Change &change);

    // Brings the layout and the view up to date for a view width wide; cheap
    // when nothing has changed.
    void update(const QFont &font, qreal width);

    bool holds(qsizetype position) const { return position >= m_start && position <= m_end; }
    qreal caretX() const;
    qreal xOf(qsizetype position) const;
    qsizetype positionAt(qreal x) const;

    // Draws the text with the view's left edge at origin.x and the line's
    // top at origin.y, the selection in its format.
    void draw(QPainter *painter, const QPointF &origin, const QTextCharFormat &selected, const QRectF &clip) const;
    void drawCaret(QPainter *painter, const QPointF &origin, int width) const;
    void drawCaretAt(QPainter *painter, const QPointF &origin, qsizetype position, int width) const;

private:
    void build(const QFont &font);
    void scroll(qreal width);
    // Text position to the position in the laid out slice, and back.
    int toSlice(qsizetype position) const;
    qsizetype fromSlice(int slicePosition) const;
    int caretInSlice() const;
    QTextLine line() const { return m_layout.lineAt(0); }

    const EntryText &m_text;
    QTextLayout m_layout;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    bool m_valid = false;
    quint64 m_generation = 0;
    QFont m_font;
    bool m_rightToLeft = false;

    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    bool m_preeditCaretShown = true;

    // The line's x at the view's left edge.
    qreal m_scroll = 0;
    // The text position at the edge where the line starts (the left, or the
    // right in a text that reads from the right) and how far from the edge
    // it is: what keeps the view still when the slice is laid out anew.
    qsizetype m_edgePosition = 0;
    qreal m_edgeOffset = 0;
};
