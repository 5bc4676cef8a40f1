#pragma once

#include <QObject>

class DesktopNotifier;
class Form1;

// The working part of the Chat panel: sends typed lines and emoticons as chat
// lines, writes a local copy of each into the chat log, and appends whatever
// arrives, telling the desktop of it while the window is in the background.
// It keeps no data of its own.
class ChatExchange : public QObject
{
    Q_OBJECT

public:
    explicit ChatExchange(Form1 *form);

private:
    void onText6KeyPress(int characterCode);
    void onImage2Click();
    void onImage4Click();
    void onS1Click();
    void onS2Click();
    void onS3Click();
    void onS4Click();
    void onS5Click();
    void onS6Click();
    void onWinsock1DataArrival();
    void onText6TextRefused();

    // Sends a chat line under the screen name and writes its local copy under
    // localName. When it cannot be sent (no open connection), nothing is sent
    // or written, the user is told, and false comes back.
    bool send(const QString &body, const QString &localName);
    void sendEmoticon(const QString &code);

    Form1 *const m_form;
    DesktopNotifier *const m_notifier;
};
