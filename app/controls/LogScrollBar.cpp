/*
 * Compares the bar as last painted with the bar as it stands now, and repaints just what differs.
 * Changes of range, value or step reach redrawChange() through sliderChange(), or once from
 * setSpan(), which holds back the separate ones. paintEvent() records the look that the next
 * comparison starts from.
 */
#include "app/controls/LogScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// How far a style may draw beyond the slider's rectangle: its outline, its
// shadow.
constexpr int kSliderBleed = 4;

} // namespace

LogScrollBar::LogScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{ }

LogScrollBar::Look LogScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void LogScrollBar::setSpan(int maximum, int pageStep, int value)
{
    m_settingSpan = true;
    // The range goes first because setValue() clamps to it: growing from 100 to 150 with value
    // 150, the other order would stop at 100.
    setRange(0, maximum);
    setPageStep(pageStep);
    setValue(value);
    m_settingSpan = false;
    redrawChange();
}

void LogScrollBar::sliderChange(SliderChange change)
{
    const bool moves = change == SliderRangeChange || change == SliderValueChange || change == SliderStepsChange;
    if (!moves)
        QScrollBar::sliderChange(change);
    else if (!m_settingSpan)
        redrawChange();
}

void LogScrollBar::redrawChange()
{
    // Before the first paint m_drawn holds only defaults, so there is nothing to compare with.
    if (!m_everDrawn) {
        update();
        return;
    }
    const Look now = look();
    if (now == m_drawn)
        return;
    if (now.atMinimum != m_drawn.atMinimum || now.atMaximum != m_drawn.atMaximum) {
        update();
        return;
    }
    // The groove between the two places of the slider changes too.
    update(now.slider.united(m_drawn.slider).adjusted(-kSliderBleed, -kSliderBleed, kSliderBleed, kSliderBleed));
}

void LogScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    m_drawn = look();
    m_everDrawn = true;
}
