#include "net/StreamDecoder.h"

#include "simd/FirstMatch.h"

namespace {

// Copies the plain ASCII that bytes start with to out, one code unit each,
// and gives how many bytes that was. Most text is plain ASCII: its end is
// looked for a vector at a time.
qsizetype copyAscii(const unsigned char *bytes, qsizetype size, char16_t *out)
{
    const qsizetype ascii = simd::firstMatch(bytes, 0, size, [](auto b) { return b > 0x7F; });
    for (qsizetype i = 0; i < ascii; ++i)
        out[i] = bytes[i];
    return ascii;
}

// The characters of bytes 0x80 to 0x9F in Windows-1252. The five bytes that
// code page leaves undefined keep their Latin-1 (C1 control) values.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence that lead byte b starts, 0 if b can never lead one.
int sequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Whether the second byte of a sequence is allowed after its lead byte: this
// is where overlong forms, surrogates and values past U+10FFFF are refused.
bool secondByteFits(unsigned char lead, unsigned char second)
{
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return isContinuation(second);
    }
}

enum class Scan { Valid, Invalid, Incomplete };

// Checks the sequence at data[i]; on Valid, length holds its size.
Scan scanSequence(const unsigned char *data, qsizetype size, qsizetype i, int &length)
{
    length = sequenceLength(data[i]);
    if (length == 0)
        return Scan::Invalid;
    for (int k = 1; k < length; ++k) {
        if (i + k >= size)
            return Scan::Incomplete;
        const bool fits = k == 1 ? secondByteFits(data[i], data[i + k]) : isContinuation(data[i + k]);
        if (!fits)
            return Scan::Invalid;
    }
    return Scan::Valid;
}

// Writes the character of a sequence that scanSequence found valid, as one
// code unit or a surrogate pair. Every character is kept, a byte-order mark
// too: it is text like any other in the middle of a stream.
char16_t *appendCharacter(char16_t *out, const unsigned char *sequence, int length)
{
    char32_t c = sequence[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (sequence[k] & 0x3F);
    if (c < 0x10000) {
        *out++ = char16_t(c);
    } else {
        *out++ = QChar::highSurrogate(c);
        *out++ = QChar::lowSurrogate(c);
    }
    return out;
}

} // namespace

QChar StreamDecoder::windows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(byte);
}

QString StreamDecoder::decode(const QByteArray &bytes)
{
    const QByteArray input = m_pending.isEmpty() ? bytes : m_pending + bytes;
    m_pending.clear();
    const auto *data = reinterpret_cast<const unsigned char *>(input.constData());
    const qsizetype size = input.size();

    // Written in place: a byte never gives more than one UTF-16 code unit.
    QString text(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            const qsizetype ascii = copyAscii(data + i, size - i, out);
            out += ascii;
            i += ascii;
            continue;
        }
        int length = 0;
        const Scan scan = scanSequence(data, size, i, length);
        if (scan == Scan::Incomplete) {
            m_pending = input.mid(i);
            break;
        }
        if (scan == Scan::Valid) {
            out = appendCharacter(out, data + i, length);
            i += length;
        } else {
            *out++ = windows1252(data[i]).unicode();
            ++i;
        }
    }
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

QString StreamDecoder::flush()
{
    QString text;
    for (char byte : std::as_const(m_pending))
        text += windows1252(static_cast<unsigned char>(byte));
    m_pending.clear();
    return text;
}
