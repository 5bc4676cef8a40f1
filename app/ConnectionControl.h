#pragma once

#include <QObject>

class Form1;

// Turns the user's connection commands into operations on the window's
// socket component, and tells in the status line what became of the
// connection. It keeps no state: the connection's state is the component's,
// the rest lives in the window's controls.
class ConnectionControl : public QObject
{
    Q_OBJECT

public:
    explicit ConnectionControl(Form1 *form);

private:
    void onCommand1Click();
    void onCommand2Click();
    void onCommand3Click();
    void onImage3Click();
    void onWinsock1Connect();
    void onWinsock1ConnectionRequest(int requestId);
    void onWinsock1Close();
    void onWinsock1ConnectFailed(const QString &reason);
    void onWinsock1CloseFinished(qint64 undeliveredBytes);

    // A new text in the status line, also said to a screen reader.
    void showStatus(const QString &text);
    // Why the last connection attempt failed, whom we are connected with, or
    // what became of sent text: the status line's tool tip and description.
    void showStatusDetail(const QString &reason);
    // The same, also said to a screen reader.
    void tellStatusDetail(const QString &detail);
    // After a Close: tells when text sent before it is still going out.
    void showDelivery();
    // Tells, in the status line's tool tip and in the chat log, how much
    // sent text never reached the peer.
    void tellUndelivered(qint64 bytes);

    Form1 *const m_form;
};
