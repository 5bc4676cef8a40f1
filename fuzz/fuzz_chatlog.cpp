// Feeds arbitrary bytes, cut into arbitrary arrivals, through the stream
// decoder into the chat log's store, the way the socket component and the
// log do it.
//
// Input: each arrival is one control byte followed by up to 127 bytes of the
// stream: its low seven bits give the length, and its high bit repeats those
// bytes 100 times within the arrival, so that long lines and their cuts on
// screen, and the caps, are reached quickly. Checked for every input:
// - the log's text is the decode of the whole stream in one arrival (its
//   newest part, past the caps), so the cuts between arrivals never change
//   what the user reads;
// - the lines on screen are those that a plain, character by character
//   reading of that text gives (line ends, control pictures, the cut of long
//   lines), the newest of them past the caps, and the shown text is those
//   lines joined by "\n";
// - and, from the sanitizers, no crash, leak of bounds or undefined behaviour.

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/log/LogStore.h"
#include "net/StreamDecoder.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// The lines on screen, read one character at a time.
QStringList plainReading(const QString &text)
{
    QStringList lines{QString()};
    bool lastWasCR = false;
    bool lastWasHigh = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' && lastWasCR) {
            lastWasCR = false;
            continue;
        }
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) {
            lines.append(QString());
            lastWasCR = u == u'\r';
            lastWasHigh = false;
            continue;
        }
        lastWasCR = false;
        const int width = c.isLowSurrogate() && lastWasHigh ? 0 : c.isHighSurrogate() ? 2 : 1;
        if (width > 0 && lines.last().size() + width > LogStore::MaxShownLineLength)
            lines.append(QString());
        lines.last() += LogStore::shownCharacter(c);
        lastWasHigh = c.isHighSurrogate();
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    QByteArray stream;
    StreamDecoder decoder;
    LogStore store;

    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const int times = data[at] & 0x80 ? 100 : 1;
        const QByteArray arrival = QByteArray(bytes + at + 1, qsizetype(length)).repeated(times);
        at += 1 + length;
        stream += arrival;
        store.append(decoder.decode(arrival));
    }
    store.append(decoder.flush());

    StreamDecoder whole;
    QString expected = whole.decode(stream);
    expected += whole.flush();
    if (store.text().size() > LogStore::MaxLength || store.lineCount() > LogStore::MaxLines)
        fail("the store keeps more than its caps");
    if (!expected.endsWith(store.text()) || (store.firstLineNumber() == 0 && store.text() != expected))
        fail("the log's text differs from the decode of the whole stream");

    const QStringList lines = plainReading(expected);
    if (store.firstLineNumber() + store.lineCount() != lines.size())
        fail("the store shows a different number of lines");
    QStringList shown;
    for (qsizetype i = 0; i < store.lineCount(); ++i) {
        const QString line = store.shownLine(i);
        if (line.size() != store.shownLineLength(i))
            fail("a line's length differs from its text");
        // Lines go whole: the oldest kept one is whole too.
        if (line != lines.at(store.firstLineNumber() + i))
            fail("a line on screen differs from the plain reading");
        shown << line;
    }
    if (store.shownText(store.shownBase(), store.shownEnd()) != shown.join(QLatin1Char('\n')))
        fail("the shown text differs from its lines");
    return 0;
}
