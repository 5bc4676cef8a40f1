#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a TCP stream into text, one arrival at a time.
//
// Bytes are read as UTF-8. A sequence cut off at the end of an arrival is kept
// for the next one, so a character split between two arrivals shows whole.
// Bytes that do not make valid UTF-8 (stray continuation bytes, a sequence
// broken off by the byte after it or by the stream's end, overlong forms,
// encoded surrogates, values past U+10FFFF) are read one by one as
// Windows-1252, the usual fallback of plain-text chat, so nothing that arrives
// is dropped or shown as a replacement box.
class StreamDecoder
{
public:
    // Decodes one arrival; an incomplete sequence at its end is held back.
    QString decode(const QByteArray &bytes);
    // Gives out whatever is held back, as Windows-1252: the stream has ended.
    QString flush();
    bool hasPendingBytes() const { return !m_pending.isEmpty(); }

    // The Windows-1252 character of one byte.
    static QChar windows1252(unsigned char byte);

private:
    QByteArray m_pending;
};
