#include "app/controls/log/GraphemeLimit.h"

#include <QChar>

#include <array>

namespace {

constexpr char32_t kSoftHyphen = 0x00AD;
// Below this, only the soft hyphen joins anything or takes no room.
constexpr char32_t kFirstCombiningMark = 0x0300;

// Qt's category of a code point, looked up once for each of the Basic
// Multilingual Plane: a line of marks asks for it at every one of them.
QChar::Category categoryOf(char32_t c)
{
    static const std::array<quint8, 0x10000> categories = [] {
        std::array<quint8, 0x10000> all{};
        for (char32_t u = 0; u < 0x10000; ++u)
            all[u] = quint8(QChar::category(u));
        return all;
    }();
    return c < 0x10000 ? QChar::Category(categories[c]) : QChar::category(c);
}

bool isDirectionMark(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// What joins the character before it without being a mark.
bool joinsAsOther(char32_t c, QChar::Category category)
{
    return category == QChar::Other_Format || (c >= 0x1F3FB && c <= 0x1F3FF) // emoji modifiers (skin tones)
           || c == 0xFF9E || c == 0xFF9F // halfwidth katakana sound marks
           || c == 0x0E33 || c == 0x0EB3; // Thai and Lao sara am
}

// Hangul jamo and syllables, by the part of a syllable they are.
enum class Hangul { None, Leading, Vowel, Trailing, LeadingVowel, Whole };

Hangul hangulOf(char32_t c)
{
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C))
        return Hangul::Leading;
    if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6))
        return Hangul::Vowel;
    if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB))
        return Hangul::Trailing;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? Hangul::LeadingVowel : Hangul::Whole;
    return Hangul::None;
}

// Whether a Hangul code point goes on the syllable of the one before it.
bool joinsSyllable(Hangul before, Hangul after)
{
    switch (before) {
    case Hangul::Leading: return after != Hangul::None && after != Hangul::Trailing;
    case Hangul::Vowel:
    case Hangul::LeadingVowel: return after == Hangul::Vowel || after == Hangul::Trailing;
    case Hangul::Trailing:
    case Hangul::Whole: return after == Hangul::Trailing;
    case Hangul::None: break;
    }
    return false;
}

} // namespace

bool GraphemeLimit::startsAlone(char32_t c)
{
    if (c < kFirstCombiningMark)
        return c != kSoftHyphen;
    if (isDirectionMark(c) || hangulOf(c) != Hangul::None)
        return false;
    const QChar::Category category = categoryOf(c);
    return !isMark(category) && !joinsAsOther(c, category);
}

bool GraphemeLimit::shows(char32_t c)
{
    if (isDirectionMark(c))
        return ++m_directionMarks <= m_mostDirectionMarks;
    const Hangul hangul = hangulOf(c);
    const QChar::Category category = hangul == Hangul::None ? categoryOf(c) : QChar::Letter_Other;
    const bool mark = isMark(category);
    const bool joins =
        m_codePoints > 0
        && (mark || joinsAsOther(c, category) || m_last == ZeroWidthJoiner || joinsSyllable(hangulOf(m_last), hangul));
    m_last = c;
    if (!joins) {
        m_codePoints = 1;
        m_marks = mark ? 1 : 0;
        return true;
    }
    if (m_codePoints == MostCodePoints || (mark && m_marks == MostMarks))
        return false;
    ++m_codePoints;
    m_marks += mark ? 1 : 0;
    return true;
}
