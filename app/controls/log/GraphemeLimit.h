#pragma once

#include <QtGlobal>

// Decides which characters of a line are drawn on screen, read one code
// point after the other from the line's start: what one character on screen
// may cost is bounded, the way a terminal keeps only a few combining marks in
// a cell.
//
// A character with what joins it (combining marks; format characters such
// as joiners, variation selectors and tags; emoji modifiers; whatever follows
// a zero width joiner; the jamo of one Hangul syllable) shows at most
// MostMarks marks and MostCodePoints code points in all, and a line at most
// MostDirectionMarks embeddings, overrides, isolates and their closes. What
// is past a bound is left out of the line on screen, and only there.
//
// Shaping one cluster of glyphs, or a row of characters that take no room,
// costs more than its length: no script needs more than these bounds, and
// within them a line costs what plain text of its length costs.
class GraphemeLimit
{
public:
    static constexpr int MostMarks = 4;
    static constexpr int MostCodePoints = 16;
    static constexpr int MostDirectionMarks = 256;

    GraphemeLimit() = default;
    // A line that shows fewer direction marks, so that a fuzzer reaches the
    // bound with a short line.
    explicit GraphemeLimit(int mostDirectionMarks)
        : m_mostDirectionMarks(mostDirectionMarks)
    { }

    // Whether the code point, the next one of the line, shows.
    bool shows(char32_t c);

    // Whether a code point shows and starts a character of its own whatever
    // came before it but a zero width joiner, and the next one can join it
    // only as a mark or a format character would. Most do: a run of them
    // may be passed over at once, and passedRun() called after it.
    static bool startsAlone(char32_t c);
    bool joinsNext() const { return m_last == ZeroWidthJoiner; }
    void passedRun()
    {
        m_codePoints = 1;
        m_marks = 0;
        m_last = 0;
    }

private:
    static constexpr char32_t ZeroWidthJoiner = 0x200D;

    int m_mostDirectionMarks = MostDirectionMarks;
    int m_codePoints = 0; // of the character on screen so far
    int m_marks = 0; // of the same
    int m_directionMarks = 0; // of the line so far
    char32_t m_last = 0; // the last code point, direction marks left aside
};
