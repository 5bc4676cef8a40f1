#include "app/controls/log/LogStore.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Text is taken in pieces of at most this many characters, and the caps are
// kept after each piece, so even a huge append never holds more than this
// past them.
constexpr qsizetype kPieceLength = 64 * 1024;
// What a drop leaves at least: about half of each cap.
constexpr qsizetype kKeptLength = LogStore::MaxLength / 2;
constexpr qsizetype kKeptLines = LogStore::MaxLines / 2;

// The explicit direction marks that open an embedding, an override or an
// isolate, and the marks that close them.
constexpr char16_t kPopDirectionalFormatting = 0x202C;
bool opensDirection(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E && u != kPopDirectionalFormatting) || (u >= 0x2066 && u <= 0x2068);
}
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kFirstStrongIsolate = 0x2068;
// Deeper nesting has no effect in the bidirectional algorithm.
constexpr int kMaxDirectionDepth = 125;

// Whether text holds anything that can turn round the text beside it:
// right-to-left letters, direction marks.
bool affectsDirection(QStringView text)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // Below U+0590 nothing does; most text is passed over eight at a time.
    const __m128i highestPlain = _mm_set1_epi16(0x058F);
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= text.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.utf16() + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, highestPlain), zero)) != 0xFFFF)
            break;
        i += 8;
    }
#endif
    for (; i < text.size(); ++i) {
        if (text[i].unicode() < 0x0590)
            continue;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        switch (QChar::direction(c)) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirLRE:
        case QChar::DirLRO: case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Characters that need a look of their own while lines are split: line ends,
// the halves of surrogate pairs and direction marks. Everything else only
// makes a line longer.
bool isStructural(char16_t u)
{
    if (u < 0x20)
        return u == u'\n' || u == u'\r';
    return (u & 0xF800) == 0xD800 || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

// Where the next structural character is, from i on; size if none. Most
// characters are below U+2000 and no control characters, so they are passed
// over eight (or four) at a time, and only the others are looked at one by one.
qsizetype nextStructural(const char16_t *chars, qsizetype i, qsizetype size)
{
    for (;;) {
#ifdef __SSE2__
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i high = _mm_set1_epi16(0x1FFF);
        while (i + 8 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
            // Compared as signed: U+8000 and above count as below a space.
            const __m128i odd = _mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpgt_epi16(v, high));
            const int mask = _mm_movemask_epi8(odd);
            if (mask != 0) {
                i += qCountTrailingZeroBits(quint32(mask)) / 2;
                break;
            }
            i += 8;
        }
#endif
        while (i + 4 <= size) {
            quint64 word;
            std::memcpy(&word, chars + i, sizeof word);
            constexpr quint64 highBits = 0xE000E000E000E000ULL;
            constexpr quint64 belowSpace = 0x0020002000200020ULL;
            constexpr quint64 signs = 0x8000800080008000ULL;
            if ((word & highBits) != 0 || ((word - belowSpace) & ~word & signs) != 0)
                break;
            i += 4;
        }
        if (i >= size || isStructural(chars[i]))
            return std::min(i, size);
        ++i;
    }
}

bool isShownAsItself(char16_t u)
{
    return (u >= 0x20 || u == u'\t') && u != 0x7F && u != 0xFDD0 && u != 0xFDD1
        && u != QChar::ObjectReplacementCharacter;
}

// The first item of a ring for which before(item) is false; the items are in
// order, so that before holds for a run at the front only.
template <typename T, typename Before>
qsizetype firstNotBefore(const Ring<T> &ring, Before before)
{
    qsizetype low = 0;
    qsizetype high = qsizetype(ring.size());
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (before(ring[size_t(middle)]))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

LogStore::LogStore()
{
    m_lines.push_back({0, 0, 0, 0});
}

QChar LogStore::shownCharacter(QChar c)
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

void LogStore::append(QStringView text, QString *droppedShown)
{
    m_openMarks.clear();
    m_ignoredOpeners = 0;
    const qint64 shownBefore = shownEnd();
    isolateIfSharingALine(text);
    for (qsizetype at = 0; at < text.size(); at += kPieceLength) {
        appendPiece(text.mid(at, std::min(kPieceLength, text.size() - at)));
        if (m_text.size() > MaxLength || lineCount() > MaxLines)
            dropOldest(droppedShown, shownBefore);
    }
    closeOpenMarks();
}

void LogStore::isolateIfSharingALine(QStringView text)
{
    if (text.isEmpty())
        return;
    const char16_t *chars = text.utf16();
    qsizetype firstEnd = 0;
    while ((firstEnd = nextStructural(chars, firstEnd, text.size())) < text.size() && !endsLine(text[firstEnd]))
        ++firstEnd;
    const bool firstLineAffects = affectsDirection(text.left(firstEnd));
    Line &line = m_lines.back();
    if (firstEnd > 0 && line.shownLength > 0 && (m_lineAffectsDirection || firstLineAffects)) {
        m_closers.push_back({line.shownStart + line.shownLength, QString(QChar(kFirstStrongIsolate))});
        ++line.shownLength;
        m_openMarks += QChar(kPopDirectionalIsolate);
    }
    // What the line that this text leaves open holds, for the next append.
    if (firstEnd == text.size()) {
        m_lineAffectsDirection = m_lineAffectsDirection || firstLineAffects;
        return;
    }
    qsizetype lastStart = text.size();
    while (!endsLine(text[lastStart - 1]))
        --lastStart;
    m_lineAffectsDirection = affectsDirection(text.mid(lastStart));
}

void LogStore::noteDirectionMark(char16_t u)
{
    if (opensDirection(u)) {
        if (m_openMarks.size() < kMaxDirectionDepth)
            m_openMarks += QChar(u >= 0x2066 ? kPopDirectionalIsolate : kPopDirectionalFormatting);
        else
            ++m_ignoredOpeners;
    } else if (m_ignoredOpeners > 0) {
        --m_ignoredOpeners;
    } else if (u == kPopDirectionalFormatting) {
        if (m_openMarks.endsWith(QChar(kPopDirectionalFormatting)))
            m_openMarks.chop(1);
    } else if (u == kPopDirectionalIsolate) {
        // An isolate's close also closes what was opened inside it.
        const qsizetype isolate = m_openMarks.lastIndexOf(QChar(kPopDirectionalIsolate));
        if (isolate >= 0)
            m_openMarks.truncate(isolate);
    }
}

void LogStore::closeOpenMarks()
{
    if (m_openMarks.isEmpty())
        return;
    // Innermost first.
    std::reverse(m_openMarks.begin(), m_openMarks.end());
    Line &line = m_lines.back();
    m_closers.push_back({line.shownStart + line.shownLength, m_openMarks});
    line.shownLength += int(m_openMarks.size());
    m_openMarks.clear();
}

void LogStore::reserveFor(qsizetype more)
{
    // A short log grows as strings do. Past a few pieces its buffer is taken
    // at the cap and a piece, once: the text never grows past that, and
    // pages of the buffer that were never written to take no memory.
    const qsizetype needed = m_text.size() + more;
    if (needed <= m_text.capacity())
        return;
    if (needed <= 4 * kPieceLength)
        m_text.reserve(std::max(needed, 2 * m_text.capacity()));
    else
        m_text.reserve(std::max(needed, MaxLength + kPieceLength));
}

void LogStore::startLine(qint64 textStart)
{
    const Line &last = m_lines.back();
    m_lines.push_back({textStart, last.shownStart + last.shownLength + 1, 0, 0});
    m_lastWasHighSurrogate = false;
    // A line end closes every direction mark.
    m_openMarks.clear();
    m_ignoredOpeners = 0;
}

void LogStore::appendPiece(QStringView piece)
{
    reserveFor(piece.size());
    const qint64 pieceStart = m_textBase + m_text.size();
    m_text.append(piece);

    const char16_t *chars = piece.utf16();
    const qsizetype size = piece.size();
    for (qsizetype i = 0; i < size;) {
        // Most text is a run of characters that only make the line longer.
        const qsizetype run = nextStructural(chars, i, size);
        while (i < run) {
            Line &line = m_lines.back();
            const qsizetype room = MaxShownLineLength - line.length;
            const qsizetype taken = std::min(room, run - i);
            line.length += int(taken);
            line.shownLength += int(taken);
            i += taken;
            if (taken > 0) {
                m_lastWasCR = false;
                m_lastWasHighSurrogate = false;
            }
            if (i < run)
                startLine(pieceStart + i); // the cut of a line with no break
        }
        if (i == size)
            break;

        const char16_t u = chars[i];
        if (u == u'\n' && m_lastWasCR) {
            // The second half of a CR LF: the line the CR began starts after it.
            ++m_lines.back().textStart;
            m_lastWasCR = false;
        } else if (endsLine(QChar(u))) {
            startLine(pieceStart + i + 1);
            m_lastWasCR = u == u'\r';
        } else {
            // A half of a surrogate pair or a direction mark. The second half
            // of a pair always stays with the first; anything else may start
            // a cut.
            const bool secondHalf = QChar::isLowSurrogate(u) && m_lastWasHighSurrogate;
            const int width = secondHalf ? 0 : QChar::isHighSurrogate(u) ? 2 : 1;
            if (width > 0 && m_lines.back().length + width > MaxShownLineLength)
                startLine(pieceStart + i);
            ++m_lines.back().length;
            ++m_lines.back().shownLength;
            m_lastWasHighSurrogate = QChar::isHighSurrogate(u);
            m_lastWasCR = false;
            if (!QChar::isSurrogate(u))
                noteDirectionMark(u);
        }
        ++i;
    }
}

void LogStore::dropOldest(QString *droppedShown, qint64 shownBefore)
{
    // The first line kept is the newest one that still leaves about half of
    // each cap: a line that starts at or before the text's end less
    // kKeptLength, and no later than kKeptLines lines from the end.
    const qint64 textEnd = m_textBase + m_text.size();
    const qint64 keptFrom = textEnd - kKeptLength;
    const qsizetype after = firstNotBefore(m_lines, [keptFrom](const Line &line) { return line.textStart <= keptFrom; });
    qsizetype first = std::max<qsizetype>(0, after - 1);
    first = std::max(first, lineCount() - kKeptLines);
    first = std::min(first, lineCount() - 1);
    if (first == 0)
        return;

    if (droppedShown)
        *droppedShown += shownText(shownBase(), std::min(m_lines[size_t(first)].shownStart, shownBefore));
    const qsizetype cut = qsizetype(m_lines[size_t(first)].textStart - m_textBase);
    // Moved by hand rather than removed: the buffer keeps its size, so the
    // next appends need no new one.
    QChar *data = m_text.data();
    std::memmove(data, data + cut, size_t(m_text.size() - cut) * sizeof(QChar));
    m_text.truncate(m_text.size() - cut);
    m_textBase += cut;
    m_lines.pop_front(size_t(first));
    m_droppedLines += first;
    while (!m_closers.empty() && m_closers.front().shownAt < shownBase())
        m_closers.pop_front(1);
}

qsizetype LogStore::lineAt(qint64 shownOffset) const
{
    const qsizetype after =
        firstNotBefore(m_lines, [shownOffset](const Line &line) { return line.shownStart <= shownOffset; });
    return std::max<qsizetype>(0, after - 1);
}

QString LogStore::shownLine(qsizetype index) const
{
    const Line &line = m_lines[size_t(index)];
    return shownText(line.shownStart, line.shownStart + line.shownLength);
}

QString LogStore::lineWithMarks(qsizetype index) const
{
    const Line &line = m_lines[size_t(index)];
    const QStringView text = QStringView(m_text).mid(qsizetype(line.textStart - m_textBase), line.length);
    QString whole;
    whole.reserve(line.shownLength);
    const qint64 lineStart = line.shownStart;
    const qsizetype firstOnLine =
        firstNotBefore(m_closers, [lineStart](const Closers &closers) { return closers.shownAt < lineStart; });
    qsizetype taken = 0;
    qsizetype marks = 0;
    for (qsizetype c = firstOnLine; c < qsizetype(m_closers.size()); ++c) {
        const Closers &closers = m_closers[size_t(c)];
        if (closers.shownAt > line.shownStart + line.shownLength)
            break;
        const qsizetype textBefore = qsizetype(closers.shownAt - line.shownStart) - marks;
        whole += text.mid(taken, textBefore - taken);
        taken = textBefore;
        whole += closers.marks;
        marks += closers.marks.size();
    }
    whole += text.mid(taken);
    return whole;
}

// Puts the shown character in place of each one not shown as itself; most
// text has none, and is passed over eight characters at a time.
static void showInPlace(QChar *chars, qsizetype size)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i del = _mm_set1_epi16(0x7F);
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        // Compared as signed: U+8000 and above count as below a space.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpeq_epi16(v, del))) == 0)
            continue;
        for (qsizetype k = i; k < i + 8; ++k) {
            if (!isShownAsItself(chars[k].unicode()))
                chars[k] = LogStore::shownCharacter(chars[k]);
        }
    }
#endif
    for (; i < size; ++i) {
        if (!isShownAsItself(chars[i].unicode()))
            chars[i] = LogStore::shownCharacter(chars[i]);
    }
}

QString LogStore::shownText(qint64 from, qint64 to) const
{
    from = std::clamp(from, shownBase(), shownEnd());
    to = std::clamp(to, from, shownEnd());
    // Written in place: its length is known, and most lines are a copy of
    // their text.
    QString shown(qsizetype(to - from), Qt::Uninitialized);
    QChar *out = shown.data();
    for (qsizetype index = lineAt(from); index < lineCount(); ++index) {
        const Line &line = m_lines[size_t(index)];
        if (line.shownStart >= to)
            break;
        const qsizetype begin = qsizetype(std::max<qint64>(0, from - line.shownStart));
        const qsizetype end = qsizetype(std::min<qint64>(line.shownLength, to - line.shownStart));
        if (end > begin) {
            QString withMarks;
            const QChar *source = m_text.constData() + (line.textStart - m_textBase);
            if (line.shownLength != line.length) {
                withMarks = lineWithMarks(index);
                source = withMarks.constData();
            }
            std::memcpy(out, source + begin, size_t(end - begin) * sizeof(QChar));
            showInPlace(out, end - begin);
            out += end - begin;
        }
        // Each line but the last is followed by its "\n".
        const qint64 lineEnd = line.shownStart + line.shownLength;
        if (index + 1 < lineCount() && lineEnd >= from && lineEnd < to)
            *out++ = QLatin1Char('\n');
    }
    Q_ASSERT(out == shown.constData() + shown.size());
    return shown;
}
