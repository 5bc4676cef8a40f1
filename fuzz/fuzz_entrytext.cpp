// Drives the entry line's text model with arbitrary edits, caret moves,
// selections, moves of the selection, undo and redo, each as the entry line
// makes it, and checks the model after every step against a plain reference
// written apart (PlainEntryText). Checked after every step:
// - the text, the caret, the anchor and whether there is something to undo
//   and to redo are the reference's;
// - what the step told it changed, replayed on the text before it, gives the
//   text after it, as the view and screen readers follow the line by it;
// - a step of one character goes where a finder reading the whole text finds
//   the next character; a character longer than the reach the model looks
//   within may stop at that reach, but still moves, and never splits a pair;
// - word steps stay in the text, move the right way and never split a pair;
// - and, from the sanitizers, no crash, leak, access out of bounds or
//   undefined behaviour.
//
// Input: a step is a byte that says what (its low four bits) with which piece
// of text (its high four), followed by the bytes of its places, as many as it
// needs. The line holds at most kMaxLength characters, as the entry line
// refuses what would pass its bound; an edit past it is left out. So the
// undo steps of an input never come near the cap on what they keep, which
// the reference does not have.

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/controls/EntryText.h"
#include "fuzz/PlainEntryText.h"

namespace {

constexpr qsizetype kMaxLength = 600;
// How far around the caret the model looks for a character.
constexpr qsizetype kCharacterReach = 64;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Pieces of text that edits put in: letters, blanks, marks alone and on
// letters, pairs, halves of pairs alone, right-to-left letters, line ends,
// characters of several pairs, and a long word.
const QString &piece(int index)
{
    static const QString pieces[16] = {
        QStringLiteral(u"a"),
        QStringLiteral(u"b"),
        QStringLiteral(u" "),
        QStringLiteral(u"e\u0301"),
        QStringLiteral(u"\u0301"),
        QStringLiteral(u"\U0001F600"),
        QString(QChar(0xD83D)),
        QString(QChar(0xDE00)),
        QStringLiteral(u"\u05E9\u05DC"),
        QStringLiteral(u"\r\n"),
        QStringLiteral(u"hello world"),
        QStringLiteral(u"\U0001F44D\U0001F3FD"),
        QStringLiteral(u"\U0001F1E9\U0001F1EA"),
        QStringLiteral(u"\u1100\u1161\u11A8"),
        QString(),
        QString(70, QLatin1Char('w')),
    };
    return pieces[index];
}

std::u16string plain(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
}

PlainEntryText::Kind plainKind(EntryText::Kind kind)
{
    switch (kind) {
    case EntryText::Kind::Typing: return PlainEntryText::Kind::Typing;
    case EntryText::Kind::DeletingBack: return PlainEntryText::Kind::DeletingBack;
    case EntryText::Kind::DeletingForward: return PlainEntryText::Kind::DeletingForward;
    case EntryText::Kind::Other: break;
    }
    return PlainEntryText::Kind::Other;
}

bool insidePair(const QString &text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
           && text.at(position - 1).isHighSurrogate();
}

// The line's model and its reference, driven together.
class Driver
{
public:
    explicit Driver(const uint8_t *data, size_t size)
        : m_data(data),
          m_size(size)
    { }

    void run();

private:
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A place from one byte: anywhere from just before the text to just past it.
    qsizetype place() { return qsizetype(next()) * (m_model.size() + 3) / 256 - 1; }
    bool fits(qsizetype removed, qsizetype inserted) const { return m_model.size() - removed + inserted <= kMaxLength; }

    void replace(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind);
    void replaceSelection(const QString &text, EntryText::Kind kind);
    void type(const QString &text);
    void backspace();
    void deleteForward();
    void stepByCharacter(bool forward, bool keepAnchor);
    void stepByWord(int how);
    void setCursor(qsizetype position, bool keepAnchor);

    void told(const EntryText::Change &change);
    void told(const QList<EntryText::Change> &changes);
    void check();

    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
    EntryText m_model;
    PlainEntryText m_plain;
    // The text as the changes the model told make it.
    QString m_told;
};

void Driver::told(const EntryText::Change &change)
{
    if (QStringView(m_told).mid(change.position, change.removed.size()) != change.removed)
        fail("a change tells of removed text that was not there");
    m_told.replace(change.position, change.removed.size(), change.inserted);
}

void Driver::told(const QList<EntryText::Change> &changes)
{
    for (const EntryText::Change &change : changes)
        told(change);
}

void Driver::replace(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind)
{
    const qsizetype start = std::clamp<qsizetype>(from, 0, m_model.size());
    if (!fits(std::clamp<qsizetype>(to, start, m_model.size()) - start, text.size()))
        return;
    told(m_model.replace(from, to, text, kind));
    m_plain.replace(long(from), long(to), plain(text), plainKind(kind));
}

void Driver::replaceSelection(const QString &text, EntryText::Kind kind)
{
    if (!fits(m_model.selectionEnd() - m_model.selectionStart(), text.size()))
        return;
    told(m_model.replaceSelection(text, kind));
    m_plain.replaceSelection(plain(text), plainKind(kind));
}

void Driver::type(const QString &text)
{
    // One key a character: a pair whole, anything else one code unit.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        replaceSelection(text.mid(i, length), EntryText::Kind::Typing);
        i += length;
    }
}

void Driver::backspace()
{
    if (m_model.hasSelection()) {
        replaceSelection(QString(), EntryText::Kind::Other);
        return;
    }
    // One code point back, a pair whole.
    const qsizetype cursor = m_model.cursor();
    qsizetype from = cursor - 1;
    if (from > 0 && m_model.text().at(from).isLowSurrogate() && m_model.text().at(from - 1).isHighSurrogate())
        --from;
    if (from >= 0)
        replace(from, cursor, QString(), EntryText::Kind::DeletingBack);
}

void Driver::deleteForward()
{
    if (m_model.hasSelection()) {
        replaceSelection(QString(), EntryText::Kind::Other);
        return;
    }
    const qsizetype cursor = m_model.cursor();
    const qsizetype to = m_model.nextCharacter(cursor);
    if (to != cursor)
        replace(cursor, to, QString(), EntryText::Kind::DeletingForward);
}

void Driver::setCursor(qsizetype position, bool keepAnchor)
{
    m_model.setCursor(position, keepAnchor);
    m_plain.setCursor(long(position), keepAnchor);
}

void Driver::stepByCharacter(bool forward, bool keepAnchor)
{
    const QString &text = m_model.text();
    const qsizetype cursor = m_model.cursor();
    const qsizetype step = forward ? m_model.nextCharacter(cursor) : m_model.previousCharacter(cursor);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(cursor);
    qsizetype whole = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (whole < 0)
        whole = forward ? text.size() : 0;
    if (step != whole) {
        const bool beyondReach = std::abs(whole - cursor) > kCharacterReach;
        const bool moved = forward ? step > cursor && step < whole : step < cursor && step > whole;
        if (!beyondReach || !moved || insidePair(text, step))
            fail("a step of one character goes elsewhere than a reading of the whole text");
    }
    setCursor(step, keepAnchor);
}

void Driver::stepByWord(int how)
{
    const QString &text = m_model.text();
    const qsizetype cursor = m_model.cursor();
    qsizetype from = cursor;
    qsizetype to = cursor;
    switch (how % 3) {
    case 0: to = m_model.nextWordStart(cursor); break;
    case 1: from = m_model.previousWordStart(cursor); break;
    default:
        m_model.wordAround(cursor, &from, &to);
        // At the end, the word is the one of the last character.
        const qsizetype at = cursor < text.size() ? cursor : m_model.previousCharacter(cursor);
        if (text.isEmpty() ? from != 0 || to != 0 : from > at || to <= at)
            fail("the word around the caret is not around it");
        break;
    }
    if (from < 0 || to > text.size() || from > to || insidePair(text, from) || insidePair(text, to))
        fail("a word step leaves the text or splits a pair");
    if (how & 4) {
        if (from != to)
            replace(from, to, QString(), EntryText::Kind::Other); // deleting a word
    } else if (how % 3 == 2) {
        m_model.select(from, to);
        m_plain.select(long(from), long(to));
    } else {
        setCursor(how % 3 == 0 ? to : from, how & 8);
    }
}

void Driver::check()
{
    const PlainEntryText::State &expected = m_plain.state();
    if (QStringView(m_model.text()) != QStringView(expected.text.data(), qsizetype(expected.text.size())))
        fail("the text differs from the reference's");
    if (m_model.cursor() != qsizetype(expected.cursor) || m_model.anchor() != qsizetype(expected.anchor))
        fail("the caret or the selection differs from the reference's");
    if (m_model.canUndo() != m_plain.canUndo() || m_model.canRedo() != m_plain.canRedo())
        fail("what can be undone or redone differs from the reference's");
    if (m_told != m_model.text())
        fail("the changes told do not make the text");
}

void Driver::run()
{
    while (m_at < m_size) {
        const uint8_t what = next();
        const int choice = what >> 4;
        switch (what & 0x0F) {
        case 0: type(piece(choice)); break;
        case 1: // a paste
            replaceSelection(piece(choice), EntryText::Kind::Other);
            break;
        case 2: // an input method's commit
            replaceSelection(piece(choice), EntryText::Kind::Typing);
            break;
        case 3: { // a screen reader's or the program's edit
            const qsizetype from = place();
            replace(from, place(), piece(choice), EntryText::Kind::Other);
            break;
        }
        case 4: backspace(); break;
        case 5: deleteForward(); break;
        case 6: setCursor(place(), choice & 1); break;
        case 7: {
            const qsizetype anchor = place();
            const qsizetype cursor = place();
            m_model.select(anchor, cursor);
            m_plain.select(long(anchor), long(cursor));
            break;
        }
        case 8: { // a drag within the line
            const qsizetype at = place();
            told(m_model.moveSelection(at));
            m_plain.moveSelection(long(at));
            break;
        }
        case 9:
            told(m_model.undo());
            m_plain.undo();
            break;
        case 10:
            told(m_model.redo());
            m_plain.redo();
            break;
        case 11:
            m_model.closeUndoStep();
            m_plain.closeUndoStep();
            break;
        case 12: stepByCharacter(choice & 1, choice & 2); break;
        case 13: stepByWord(choice); break;
        case 14:
            told(m_model.setText(piece(choice)));
            m_plain.setText(plain(piece(choice)));
            break;
        case 15: { // a piece put in many times over, as a long paste
            const QString text = piece(choice).repeated(1 + next() % 16);
            replaceSelection(text, EntryText::Kind::Other);
            break;
        }
        }
        check();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Driver(data, size).run();
    return 0;
}
