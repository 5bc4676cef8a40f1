// Feeds arbitrary bytes, cut into arbitrary arrivals, through the stream
// decoder into the chat log's store, the way the socket component and the
// log do it.
//
// Input: each arrival is one control byte followed by up to 127 bytes of the
// stream: its low seven bits give the length, and its high bit repeats those
// bytes 25 times within the arrival, so that long lines and their cuts on
// screen, and the caps, are reached quickly. Checked for every input:
// - the log's text is the decode of the whole stream in one arrival (its
//   newest part, past the caps), so the cuts between arrivals never change
//   what the user reads;
// - the lines on screen are those that a plain, character by character
//   reading of the appends gives (line ends, control pictures, the cut of
//   long lines, what each character shows within its bounds, the direction
//   marks each append leaves open closed after it), the newest of them past
//   the caps, and the shown text is those lines joined by "\n";
// - and, from the sanitizers, no crash, leak of bounds or undefined behaviour.

#include <QStringList>

#include <vector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/controls/log/GraphemeLimit.h"
#include "app/controls/log/LogStore.h"
#include "net/StreamDecoder.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// The lines on screen, read one character at a time from the appends: all
// of them joined by "\n", and the length of each.
struct Reading
{
    QString shown;
    std::vector<int> lengths{0};
};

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

Reading plainReading(const QStringList &appends)
{
    Reading reading;
    bool lineTurnsText = false; // the last line holds right-to-left letters or marks
    int textLength = 0; // characters of the text on the last line, without closing marks
    bool lastWasCR = false;
    GraphemeLimit limit; // what the last line shows
    int isolates = 0; // appends isolated on the last line
    QString held; // a first half of a pair that ended the last append, read with the next
    for (const QString &text : appends) {
        QString open; // closers of the marks this append opened on its line, innermost first
        int ignored = 0;
        // An append that goes on a line after another, where either turns
        // text round, is isolated, up to a bound on each line.
        qsizetype firstEnd = 0;
        while (firstEnd < text.size() && !isLineEnd(text[firstEnd]))
            ++firstEnd;
        const bool firstTurns = turnsText(QStringView(text).left(firstEnd));
        if (firstEnd > 0 && reading.lengths.back() > 0 && (lineTurnsText || firstTurns)
            && isolates < LogStore::MostIsolatedAppends) {
            ++isolates;
            reading.shown += QChar(0x2068);
            ++reading.lengths.back();
            open += QChar(0x2069);
        }
        qsizetype lastStart = text.size();
        while (lastStart > 0 && !isLineEnd(text[lastStart - 1]))
            --lastStart;
        lineTurnsText = lastStart > 0 ? turnsText(QStringView(text).mid(lastStart)) : lineTurnsText || firstTurns;
        auto newLine = [&] {
            reading.shown += QLatin1Char('\n');
            reading.lengths.push_back(0);
            textLength = 0;
            limit = GraphemeLimit();
            isolates = 0;
            open.clear();
            ignored = 0;
        };
        const QString chars = held + text;
        held.clear();
        for (qsizetype i = 0; i < chars.size();) {
            const QChar c = chars[i];
            const char16_t u = c.unicode();
            if (u == u'\n' && lastWasCR) {
                lastWasCR = false;
                ++i;
                continue;
            }
            if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) {
                newLine();
                lastWasCR = u == u'\r';
                ++i;
                continue;
            }
            if (c.isHighSurrogate() && i + 1 == chars.size()) {
                held = c;
                break;
            }
            lastWasCR = false;
            const bool pair = c.isHighSurrogate() && chars[i + 1].isLowSurrogate();
            const int width = pair ? 2 : 1;
            if (textLength + width > LogStore::MaxShownLineLength)
                newLine();
            textLength += width;
            i += width;
            if (!limit.shows(pair ? QChar::surrogateToUcs4(c, chars[i - 1]) : char32_t(u)))
                continue;
            for (qsizetype k = i - width; k < i; ++k)
                reading.shown += LogStore::shownCharacter(chars[k]);
            reading.lengths.back() += width;
            const bool opens = (u >= 0x202A && u <= 0x202E && u != 0x202C) || (u >= 0x2066 && u <= 0x2068);
            if (opens) {
                if (open.size() < 125)
                    open.prepend(QChar(u >= 0x2066 ? 0x2069 : 0x202C));
                else
                    ++ignored;
            } else if ((u == 0x202C || u == 0x2069) && ignored > 0) {
                --ignored;
            } else if (u == 0x202C) {
                if (open.startsWith(QChar(0x202C)))
                    open.remove(0, 1);
            } else if (u == 0x2069) {
                const qsizetype isolate = open.indexOf(QChar(0x2069));
                if (isolate >= 0)
                    open.remove(0, isolate + 1);
            }
        }
        reading.shown += open;
        reading.lengths.back() += int(open.size());
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    QByteArray stream;
    QStringList appends;
    StreamDecoder decoder;
    LogStore store;

    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const int times = data[at] & 0x80 ? 25 : 1;
        const QByteArray arrival = QByteArray(bytes + at + 1, qsizetype(length)).repeated(times);
        at += 1 + length;
        stream += arrival;
        appends << decoder.decode(arrival);
        store.append(appends.last());
    }
    appends << decoder.flush();
    store.append(appends.last());

    StreamDecoder whole;
    QString expected = whole.decode(stream);
    expected += whole.flush();
    if (store.text().size() > LogStore::MaxLength || store.lineCount() > LogStore::MaxLines)
        fail("the store keeps more than its caps");
    if (!expected.endsWith(store.text()) || (store.firstLineNumber() == 0 && store.text() != expected))
        fail("the log's text differs from the decode of the whole stream");

    const Reading reading = plainReading(appends);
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
