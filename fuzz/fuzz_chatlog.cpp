// Feeds arbitrary bytes, cut into arbitrary arrivals, through the stream
// decoder into the chat log, the way the socket component and the chat
// exchange do it.
//
// Input: each arrival is one control byte followed by up to 127 bytes of the
// stream: its low seven bits give the length, and its high bit repeats those
// bytes 100 times within the arrival, so that long lines and their cuts on
// screen are reached quickly. Checked for every input:
// - the log's text is the decode of the whole stream in one arrival, so the
//   cuts between arrivals never change what the user reads;
// - on screen no character is lost: besides the line breaks the shown text
//   has as many characters as the log's text has outside its line ends, and
//   no shown line is longer than the cut length;
// - and, from the sanitizers, no crash, leak of bounds or undefined behaviour.

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/ChatLog.h"
#include "net/StreamDecoder.h"

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QApplication app(*argc, *argv);
    // The first text laid out loads the fonts, once for the whole run.
    ChatLog warmUp;
    warmUp.appendText(QStringLiteral("<Guest>hello\r\n"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    QByteArray stream;
    StreamDecoder decoder;
    ChatLog log;

    for (size_t at = 0; at < size;) {
        const size_t length = std::min<size_t>(data[at] & 0x7F, size - at - 1);
        const int times = data[at] & 0x80 ? 100 : 1;
        const QByteArray arrival = QByteArray(bytes + at + 1, qsizetype(length)).repeated(times);
        at += 1 + length;
        stream += arrival;
        log.appendText(decoder.decode(arrival));
    }
    log.appendText(decoder.flush());

    StreamDecoder whole;
    QString expected = whole.decode(stream);
    expected += whole.flush();
    if (log.text() != expected)
        fail("the log's text differs from the decode of the whole stream");

    qsizetype textCharacters = 0;
    for (QChar c : expected)
        textCharacters += isLineEnd(c) ? 0 : 1;
    qsizetype shownCharacters = 0;
    for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next()) {
        const int length = b.length() - 1;
        if (length > ChatLog::MaxShownLineLength)
            fail("a shown line is longer than the cut length");
        shownCharacters += length;
    }
    if (shownCharacters != textCharacters)
        fail("the screen shows a different number of characters");
    if (log.textCursor().position() != log.document()->characterCount() - 1)
        fail("the caret is not at the end");
    return 0;
}
