// Feeds arbitrary bytes, cut into arbitrary arrivals, through the stream
// decoder into the chat log's store, the way the socket component and the
// log do it.
//
// The store has small caps and a short cut of long lines, so that inputs of
// a hundred bytes reach them all: the same code as the log's, with smaller
// figures, and fast enough for millions of inputs a minute.
//
// Input: each arrival is one control byte followed by up to 127 bytes of the
// stream: its low seven bits give the length, and its high bit repeats those
// bytes 4 times within the arrival, so that long lines and the caps are
// reached quickly. Checked for every input:
// - the log's text is the decode of the whole stream in one arrival (its
//   newest part, past the caps), so the cuts between arrivals never change
//   what the user reads;
// - the lines on screen are those that a plain, character by character
//   reading of the appends gives (line ends, control pictures, the cut of
//   long lines, what each character shows within its bounds, the direction
//   marks each append leaves open closed after it), the newest of them past
//   the caps, and the shown text is those lines joined by "\n";
// - and, from the sanitizers, no crash, leak of bounds or undefined behaviour.

#include <QString>

#include <vector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/controls/log/GraphemeLimit.h"
#include "app/controls/log/LogStore.h"
#include "net/StreamDecoder.h"

namespace {

// Caps that the longest input passes: an arrival of 127 bytes four times is
// 508 characters at most. The cut well under half the length cap, as the
// log's is, and room on a line for more direction marks than it shows.
constexpr LogStore::Limits kLimits{256, 16, 24, 8};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Whether text holds right-to-left letters or direction marks.
bool turnsText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI: return true;
        default: break;
        }
    }
    return false;
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The lines on screen, read one character at a time as the appends come:
// all of them joined by "\n", and the length of each.
class PlainReading
{
public:
    QString shown;
    std::vector<int> lengths;

    void add(QStringView text);

private:
    void newLine();
    void noteMark(char16_t u);

    bool m_lineTurnsText = false; // the last line holds right-to-left letters or marks
    int m_textLength = 0; // characters of the text on the last line, without closing marks
    bool m_lastWasCR = false;
    GraphemeLimit m_limit{kLimits.directionMarks}; // what the last line shows
    int m_isolates = 0; // appends isolated on the last line
    QString m_held; // a first half of a pair that ended the last append, read with the next
    QString m_chars; // what is read of an append: the half held back, and the append
    QString m_open; // closers of the marks this append opened on its line, innermost first
    int m_ignored = 0;
};

void PlainReading::newLine()
{
    shown += QLatin1Char('\n');
    lengths.push_back(0);
    m_textLength = 0;
    m_limit = GraphemeLimit(kLimits.directionMarks);
    m_isolates = 0;
    m_open.truncate(0);
    m_ignored = 0;
}

void PlainReading::noteMark(char16_t u)
{
    const bool opens = (u >= 0x202A && u <= 0x202E && u != 0x202C) || (u >= 0x2066 && u <= 0x2068);
    if (opens) {
        if (m_open.size() < 125)
            m_open.prepend(QChar(u >= 0x2066 ? 0x2069 : 0x202C));
        else
            ++m_ignored;
    } else if ((u == 0x202C || u == 0x2069) && m_ignored > 0) {
        --m_ignored;
    } else if (u == 0x202C) {
        if (m_open.startsWith(QChar(0x202C)))
            m_open.remove(0, 1);
    } else if (u == 0x2069) {
        const qsizetype isolate = m_open.indexOf(QChar(0x2069));
        if (isolate >= 0)
            m_open.remove(0, isolate + 1);
    }
}

void PlainReading::add(QStringView text)
{
    m_open.truncate(0);
    m_ignored = 0;
    // An append that goes on a line after another, where either turns text
    // round, is isolated, up to a bound on each line.
    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && !isLineEnd(text[firstEnd]))
        ++firstEnd;
    const bool firstTurns = turnsText(text.left(firstEnd));
    if (firstEnd > 0 && lengths.back() > 0 && (m_lineTurnsText || firstTurns)
        && m_isolates < kLimits.directionMarks / 2) {
        ++m_isolates;
        shown += QChar(0x2068);
        ++lengths.back();
        m_open += QChar(0x2069);
    }
    qsizetype lastStart = text.size();
    while (lastStart > 0 && !isLineEnd(text[lastStart - 1]))
        --lastStart;
    m_lineTurnsText = lastStart > 0 ? turnsText(text.mid(lastStart)) : m_lineTurnsText || firstTurns;
    m_chars = m_held;
    m_chars += text;
    m_held.truncate(0);
    for (qsizetype i = 0; i < m_chars.size();) {
        const QChar c = m_chars[i];
        const char16_t u = c.unicode();
        if (u == u'\n' && m_lastWasCR) {
            m_lastWasCR = false;
            ++i;
            continue;
        }
        if (isLineEnd(c)) {
            newLine();
            m_lastWasCR = u == u'\r';
            ++i;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 == m_chars.size()) {
            m_held = c;
            break;
        }
        m_lastWasCR = false;
        const bool pair = c.isHighSurrogate() && m_chars[i + 1].isLowSurrogate();
        const int width = pair ? 2 : 1;
        if (m_textLength + width > kLimits.shownLineLength)
            newLine();
        m_textLength += width;
        i += width;
        if (!m_limit.shows(pair ? QChar::surrogateToUcs4(c, m_chars[i - 1]) : char32_t(u)))
            continue;
        for (qsizetype k = i - width; k < i; ++k)
            shown += LogStore::shownCharacter(m_chars[k]);
        lengths.back() += width;
        noteMark(u);
    }
    shown += m_open;
    lengths.back() += int(m_open.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    // The whole stream; each arrival is a view of its part of it. It never
    // grows past this, so the views stay valid, and what the decoder holds
    // back of them too.
    QByteArray stream;
    stream.reserve(qsizetype(size) * 4);
    StreamDecoder decoder;
    LogStore store(kLimits);
    PlainReading reading;
    // Room for the whole stream's text (each byte one character at most),
    // and the marks around each append.
    reading.shown.reserve(stream.capacity() + 4 * qsizetype(size));
    reading.lengths.reserve(size_t(stream.capacity()) + 1);
    reading.lengths.push_back(0);
    const auto append = [&](const QString &text) {
        store.append(text);
        reading.add(text);
    };

    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const qsizetype start = stream.size();
        for (int times = data[at] & 0x80 ? 4 : 1; times > 0; --times)
            stream.append(bytes + at + 1, qsizetype(length));
        at += 1 + length;
        append(decoder.decode(QByteArray::fromRawData(stream.constData() + start, stream.size() - start)));
    }
    append(decoder.flush());

    StreamDecoder whole;
    QString expected = whole.decode(stream);
    expected += whole.flush();
    if (store.text().size() > kLimits.length || store.lineCount() > kLimits.lines)
        fail("the store keeps more than its caps");
    if (!expected.endsWith(store.text()) || (store.firstLineNumber() == 0 && store.text() != expected))
        fail("the log's text differs from the decode of the whole stream");

    const qint64 first = store.firstLineNumber();
    if (first + store.lineCount() != qint64(reading.lengths.size()))
        fail("the store shows a different number of lines");
    // Lines go whole: the oldest kept one is whole too.
    qsizetype keptShown = store.lineCount() - 1;
    for (qsizetype i = 0; i < store.lineCount(); ++i) {
        if (store.shownLineLength(i) != reading.lengths[size_t(first + i)])
            fail("a line on screen differs in length from the plain reading");
        keptShown += store.shownLineLength(i);
    }
    const QString shown = store.shownText(store.shownBase(), store.shownEnd());
    if (shown.size() != keptShown || QStringView(reading.shown).right(shown.size()) != shown
        || (first > 0 && reading.shown.at(reading.shown.size() - shown.size() - 1) != u'\n'))
        fail("the shown text differs from the plain reading");
    // A line on its own reads as its part of the whole.
    const qsizetype last = store.lineCount() - 1;
    if (store.shownLine(last) != shown.right(store.shownLineLength(last)))
        fail("the newest line differs from its part of the shown text");
    return 0;
}
