#pragma once

#include <QRect>
#include <QScrollBar>

// The chat log's scroll bar. While the log takes line after line, the bar's
// range grows with each, but its slider moves by a pixel now and then, and
// once the log is long not at all. So a new range, value or step draws anew
// only the part of the bar from where the slider was drawn to where it is
// now, and nothing when it stands where it was drawn; any other change
// draws the whole bar, as a scroll bar does.
class LogScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit LogScrollBar(QWidget *parent = nullptr);

    // Range (from 0), page step and value at once: what is drawn anew is
    // what the three together change, not what each would on its way.
    void setSpan(int maximum, int pageStep, int value);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What of the bar a change of range, value or step can alter: where the
    // slider stands, and whether it stands at an end or there is no range
    // (a style may draw the buttons at an end, or an empty bar, otherwise).
    struct Look
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &other) const
        {
            return slider == other.slider && atMinimum == other.atMinimum && atMaximum == other.atMaximum;
        }
    };
    Look look() const;
    void redrawChange();

    Look m_drawn;
    bool m_everDrawn = false;
    bool m_settingSpan = false;
};
