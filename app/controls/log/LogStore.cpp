#include "app/controls/log/LogStore.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "simd/FirstMatch.h"

namespace {

// Text is taken in pieces of at most this many characters, and the caps are
// kept after each piece, so even a huge append never holds more than this
// past them.
constexpr qsizetype kPieceLength = 64 * 1024;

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
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x0590) // below it nothing does
            continue;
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

// Characters that need a look of their own while lines are split: line ends,
// the halves of surrogate pairs and direction marks.
bool isStructural(char16_t u)
{
    if (u < 0x20)
        return u == u'\n' || u == u'\r';
    return (u & 0xF800) == 0xD800 || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E)
           || (u >= 0x2066 && u <= 0x2069);
}

// Which UTF-16 units only make a line longer: not structural, and starting
// a character of their own on screen. Worked out once for all of them.
const std::bitset<0x10000> &plainUnits()
{
    static const std::bitset<0x10000> plain = [] {
        std::bitset<0x10000> units;
        for (char32_t c = 0; c < 0x10000; ++c)
            units[c] = !isStructural(char16_t(c)) && GraphemeLimit::startsAlone(c);
        return units;
    }();
    return plain;
}

// Where the next unit is, from i on, that does more than make the line
// longer; size if none. Most text is below U+0300, with no control
// characters, and is passed over a vector at a time; other scripts a unit at
// a time.
qsizetype nextSpecial(const char16_t *chars, qsizetype i, qsizetype size)
{
    const std::bitset<0x10000> &plain = plainUnits();
    for (;;) {
        while (i < size && chars[i] >= 0x300 && plain[chars[i]])
            ++i;
        if (i >= size || chars[i] >= 0x300)
            return i;
        i = simd::firstMatch(chars, i, size, [](auto u) { return (u < 0x20) | (u > 0x02FF) | (u == 0xAD); });
        // A control character or a soft hyphen.
        if (i < size && chars[i] < 0x300) {
            if (!plain[chars[i]])
                return i;
            ++i;
        }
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
    : LogStore(Limits{MaxLength, MaxLines, MaxShownLineLength, GraphemeLimit::MostDirectionMarks})
{ }

LogStore::LogStore(const Limits &limits)
    : m_limits(limits),
      m_limit(limits.directionMarks)
{
    m_lines.push_back({0, 0, 0, 0, 0});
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
    m_openMarks.truncate(0);
    m_ignoredOpeners = 0;
    const qint64 shownBefore = shownEnd();
    isolateIfSharingALine(text);
    for (qsizetype at = 0; at < text.size(); at += kPieceLength) {
        appendPiece(text.mid(at, std::min(kPieceLength, text.size() - at)));
        if (m_text.size() > m_limits.length || lineCount() > m_limits.lines)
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
    while ((firstEnd = nextSpecial(chars, firstEnd, text.size())) < text.size() && !endsLine(text[firstEnd]))
        ++firstEnd;
    const bool firstLineAffects = affectsDirection(text.left(firstEnd));
    Line &line = m_lines.back();
    if (firstEnd > 0 && line.shownLength > 0 && (m_lineAffectsDirection || firstLineAffects)
        && m_isolatesOnLine < m_limits.directionMarks / 2) {
        ++m_isolatesOnLine;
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
    if (!opensDirection(u) && u != kPopDirectionalFormatting && u != kPopDirectionalIsolate)
        return;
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
    m_openMarks.truncate(0);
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
        m_text.reserve(std::max(needed, m_limits.length + kPieceLength));
}

void LogStore::startLine(qint64 textStart)
{
    const Line &last = m_lines.back();
    m_lines.push_back({textStart, last.shownStart + last.shownLength + 1, 0, 0, 0});
    m_limit = GraphemeLimit(m_limits.directionMarks);
    m_isolatesOnLine = 0;
    // A line end closes every direction mark.
    m_openMarks.truncate(0);
    m_ignoredOpeners = 0;
}

void LogStore::appendPiece(QStringView piece)
{
    reserveFor(piece.size());
    m_text.append(piece);
    // A high surrogate that ended the last piece is read with its other half.
    const qsizetype start = m_text.size() - piece.size() - (m_pendingHighSurrogate ? 1 : 0);
    m_pendingHighSurrogate = false;
    const qint64 base = m_textBase + start;
    const char16_t *chars = QStringView(m_text).utf16() + start;
    const qsizetype size = m_text.size() - start;
    const std::bitset<0x10000> &plain = plainUnits();
    for (qsizetype i = 0; i < size;) {
        // Most text is a run of characters that only make the line longer.
        const bool special = m_limit.joinsNext() || !plain[chars[i]];
        const qsizetype run = special ? i : nextSpecial(chars, i, size);
        while (i < run) {
            Line &line = m_lines.back();
            const qsizetype room = m_limits.shownLineLength - line.length;
            const qsizetype taken = std::min(room, run - i);
            line.length += int(taken);
            line.shownLength += int(taken);
            i += taken;
            if (taken > 0) {
                m_lastWasCR = false;
                m_limit.passedRun();
            }
            if (i < run)
                startLine(base + i); // the cut of a line with no break
        }
        if (i == size)
            break;

        const char16_t u = chars[i];
        if (u == u'\n' && m_lastWasCR) {
            // The second half of a CR LF: the line the CR began starts after it.
            ++m_lines.back().textStart;
            m_lastWasCR = false;
            ++i;
        } else if (endsLine(QChar(u))) {
            startLine(base + i + 1);
            m_lastWasCR = u == u'\r';
            ++i;
        } else if (QChar::isHighSurrogate(u) && i + 1 == size) {
            m_pendingHighSurrogate = true; // its other half may come next
            break;
        } else {
            // One code point of its own: a surrogate pair, which is never
            // cut, a direction mark, or one that may join the one before.
            const bool pair = QChar::isHighSurrogate(u) && QChar::isLowSurrogate(chars[i + 1]);
            const int width = pair ? 2 : 1;
            if (m_lines.back().length + width > m_limits.shownLineLength)
                startLine(base + i);
            Line &line = m_lines.back();
            line.length += width;
            if (m_limit.shows(pair ? QChar::surrogateToUcs4(u, chars[i + 1]) : char32_t(u))) {
                line.shownLength += width;
                noteDirectionMark(u);
            } else {
                line.hidden += width;
            }
            m_lastWasCR = false;
            i += width;
        }
    }
}

void LogStore::dropOldest(QString *droppedShown, qint64 shownBefore)
{
    // The first line kept is the newest one that still leaves about half of
    // each cap: a line that starts at or before the text's end less half the
    // length cap, and no later than half the line cap from the end.
    const qint64 textEnd = m_textBase + m_text.size();
    const qint64 keptFrom = textEnd - m_limits.length / 2;
    const qsizetype after =
        firstNotBefore(m_lines, [keptFrom](const Line &line) { return line.textStart <= keptFrom; });
    qsizetype first = std::max<qsizetype>(0, after - 1);
    first = std::max(first, lineCount() - m_limits.lines / 2);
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

QString LogStore::lineText(qsizetype index, bool whole, std::vector<int> *places) const
{
    const Line &line = m_lines[size_t(index)];
    const QStringView text = QStringView(m_text).mid(qsizetype(line.textStart - m_textBase), line.length);
    QString result;
    result.reserve(line.shownLength + (whole ? line.hidden : 0));
    if (places)
        places->clear();
    qint64 shownAt = line.shownStart;
    qsizetype closers =
        firstNotBefore(m_closers, [shownAt](const Closers &closers) { return closers.shownAt < shownAt; });
    auto show = [&](QStringView shown) {
        for (qsizetype k = 0; places && k < shown.size(); ++k)
            places->push_back(int(result.size() + k));
        result += shown;
        shownAt += shown.size();
    };
    // The closing marks of a place go before what is shown there.
    auto showClosers = [&] {
        for (; closers < qsizetype(m_closers.size()) && m_closers[size_t(closers)].shownAt == shownAt; ++closers)
            show(m_closers[size_t(closers)].marks);
    };
    // Read again as the line was read when it came: a code point at a time.
    GraphemeLimit limit(m_limits.directionMarks);
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView codePoint = text.mid(i, pair ? 2 : 1);
        if (limit.shows(pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode()))) {
            showClosers();
            show(codePoint);
        } else if (whole) {
            result += codePoint;
        }
        i += codePoint.size();
    }
    showClosers();
    if (places)
        places->push_back(int(result.size()));
    return result;
}

// Puts the shown character in place of each one not shown as itself; most
// text has none, and is passed over a vector at a time.
static void showInPlace(QChar *chars, qsizetype size)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(chars);
    const auto maybeNotShown = [](auto u) { return (u < 0x20) | (u == 0x7F) | (u > 0xFDCF); };
    for (qsizetype i = simd::firstMatch(units, 0, size, maybeNotShown); i < size;
         i = simd::firstMatch(units, i + 1, size, maybeNotShown))
        chars[i] = LogStore::shownCharacter(chars[i]);
}

QString LogStore::textBetween(qint64 from, qint64 to, bool whole) const
{
    from = std::clamp(from, shownBase(), shownEnd());
    to = std::clamp(to, from, shownEnd());
    QString result;
    result.reserve(qsizetype(to - from));
    std::vector<int> places;
    for (qsizetype index = lineAt(from); index < lineCount(); ++index) {
        const Line &line = m_lines[size_t(index)];
        if (line.shownStart >= to)
            break;
        const qsizetype begin = qsizetype(std::max<qint64>(0, from - line.shownStart));
        const qsizetype end = qsizetype(std::min<qint64>(line.shownLength, to - line.shownStart));
        if (end > begin) {
            const qsizetype at = result.size();
            if (line.hidden == 0 && line.shownLength == line.length) {
                // Most lines show their text as it is.
                result += QStringView(m_text).mid(qsizetype(line.textStart - m_textBase) + begin, end - begin);
            } else if (whole && line.hidden > 0) {
                const QString text = lineText(index, true, &places);
                result += QStringView(text).mid(places[size_t(begin)], places[size_t(end)] - places[size_t(begin)]);
            } else {
                result += QStringView(lineText(index, false)).mid(begin, end - begin);
            }
            showInPlace(result.data() + at, result.size() - at);
        }
        // Each line but the last is followed by its "\n".
        const qint64 lineEnd = line.shownStart + line.shownLength;
        if (index + 1 < lineCount() && lineEnd >= from && lineEnd < to)
            result += QLatin1Char('\n');
    }
    Q_ASSERT(whole || result.size() == to - from);
    return result;
}
