/*
 * Fixes the height of the tab row and ties each added control's visibility to its tab.
 * addTabControl() records the pair and sets its first state; after that, currentChanged runs
 * showCurrentTabControls() over the list.
 */
#include "app/controls/TabStrip.h"

#include <QTabBar>

namespace {

// A tab bar whose row has the designed height.
class FixedHeightTabBar : public QTabBar
{
public:
    FixedHeightTabBar(int height, QWidget *parent)
        : QTabBar(parent),
          m_height(height)
    {
        setExpanding(false);
    }

protected:
    QSize tabSizeHint(int index) const override { return QSize(QTabBar::tabSizeHint(index).width(), m_height); }

private:
    int m_height;
};

} // namespace

TabStrip::TabStrip(int tabRowHeight, QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new FixedHeightTabBar(tabRowHeight, this));
    connect(this, &QTabWidget::currentChanged, this, &TabStrip::showCurrentTabControls);
}

void TabStrip::addTabControl(int tab, QWidget *control)
{
    control->setParent(this);
    m_tabControls.append({tab, control});
    control->setVisible(tab == currentIndex());
    // The control is a sibling of the stack that holds the pages, which could otherwise cover it.
    control->raise();
}

void TabStrip::showCurrentTabControls()
{
    for (const auto &[tab, control] : std::as_const(m_tabControls))
        control->setVisible(tab == currentIndex());
}
