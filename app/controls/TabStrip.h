#pragma once

#include <QList>
#include <QTabWidget>

// The tab strip: tabs in one row along its top edge. Controls placed on a
// tab's page are shown only while that tab is current; the strip itself shows
// and hides them.
class TabStrip : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabStrip(int tabRowHeight, QWidget *parent = nullptr);

    // Places control on the page of tab, at a place measured from the strip's
    // own top-left corner.
    void addTabControl(int tab, QWidget *control);

private:
    void showCurrentTabControls();

    QList<QPair<int, QWidget *>> m_tabControls;
};
