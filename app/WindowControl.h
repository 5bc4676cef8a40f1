#pragma once

#include <QObject>

class Form1;

// Start-up, tab switching and the Client/Server role switch. Apart from the
// server address set at start, these handlers change only the visible and
// enabled flags of controls; the role is stored nowhere else.
class WindowControl : public QObject
{
    Q_OBJECT

public:
    explicit WindowControl(Form1 *form);

private:
    void onForm1Load();
    void onSSTab1Click();
    void onOption1Click();
    void onOption2Click();

    enum Role { Client, Server };
    void enableRole(Role role);

    Form1 *const m_form;
};
