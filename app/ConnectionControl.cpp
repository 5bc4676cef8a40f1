#include "app/ConnectionControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

#include "app/Form1.h"
#include "app/controls/ChatLog.h"
#include "app/controls/PictureBox.h"
#include "app/desktop/Announcer.h"
#include "chat/ChatStream.h"
#include "net/SocketComponent.h"

namespace {

// The status line's texts.
QString listeningText(const QString &portText)
{
    return ConnectionControl::tr("Listening for a connection on port %1").arg(portText);
}
QString connectingText() { return ConnectionControl::tr("Connecting"); }
QString connectedText() { return ConnectionControl::tr("Connected"); }
QString closedText() { return ConnectionControl::tr("Connection Closed"); }
QString connectedWithText(const SocketComponent &socket)
{
    return ConnectionControl::tr("Connected with %1 port %2").arg(socket.peerAddress()).arg(socket.peerPort());
}
QString stillDeliveringText()
{
    return ConnectionControl::tr("The text sent before the close is still being delivered.");
}

} // namespace

ConnectionControl::ConnectionControl(Form1 *form)
    : QObject(form),
      m_form(form)
{
    connect(form->Command1, &QPushButton::clicked, this, &ConnectionControl::onCommand1Click);
    connect(form->Command2, &QPushButton::clicked, this, &ConnectionControl::onCommand2Click);
    connect(form->Command3, &QPushButton::clicked, this, &ConnectionControl::onCommand3Click);
    connect(form->Image3, &PictureBox::clicked, this, &ConnectionControl::onImage3Click);
    SocketComponent *socket = form->Winsock1;
    connect(socket, &SocketComponent::connectCompleted, this, &ConnectionControl::onWinsock1Connect);
    connect(socket, &SocketComponent::connectionRequest, this, &ConnectionControl::onWinsock1ConnectionRequest);
    connect(socket, &SocketComponent::peerClosed, this, &ConnectionControl::onWinsock1Close);
    connect(socket, &SocketComponent::connectFailed, this, &ConnectionControl::onWinsock1ConnectFailed);
    connect(socket, &SocketComponent::closeFinished, this, &ConnectionControl::onWinsock1CloseFinished);
}

void ConnectionControl::onCommand1Click()
{
    const QString portText = m_form->Text2->text();
    const quint16 port = SocketComponent::portFromText(portText);
    // A text that is no port number changes nothing: an open connection stays.
    if (port == 0) {
        m_form->showMessageBox(tr("%1 is not a port number from 1 to 65535.").arg(portText), Form1::Title);
        return;
    }
    showStatusDetail(QString());
    m_form->Winsock1->Close();
    m_form->Winsock1->setLocalPort(port);
    if (!m_form->Winsock1->Listen()) {
        showStatus(closedText());
        m_form->Text3->setEnabled(true);
        m_form->showMessageBox(tr("Cannot listen on port %1: %2.").arg(portText, m_form->Winsock1->errorString()),
                               Form1::Title);
        return;
    }
    showStatus(listeningText(portText));
    m_form->Text3->setEnabled(false);
}

void ConnectionControl::onCommand2Click()
{
    if (m_form->Text4->text().isEmpty()) {
        m_form->showMessageBox(tr("You must enter something for an ip address"), tr("Error"), true);
        return;
    }
    // From here on a failing step is not a reason to stop: its reason goes
    // into the status line's tool tip, and the next steps run all the same.
    showStatusDetail(QString());
    m_form->Winsock1->Close();
    // A refused request has already told its reason through connectFailed.
    (void)m_form->Winsock1->Connect(m_form->Text4->text(), m_form->Text1->text());
    showStatus(connectingText());
    m_form->Text7->setText(m_form->Text3->text());
    m_form->Text3->setEnabled(false);
}

void ConnectionControl::onCommand3Click()
{
    showStatusDetail(QString());
    m_form->Winsock1->Close();
    showStatus(closedText());
    showDelivery();
    m_form->Text3->setEnabled(true);
}

void ConnectionControl::onImage3Click()
{
    // The Close button's work, then a word to the user.
    onCommand3Click();
    m_form->showMessageBox(tr("Your connection has been closed!"), Form1::Title);
}

void ConnectionControl::onWinsock1Connect()
{
    showStatus(connectedText());
    tellStatusDetail(connectedWithText(*m_form->Winsock1));
    // A greeting that cannot go out means the connection is already gone,
    // and its close follows as an event of its own.
    (void)m_form->Winsock1->SendData(ChatStream::Greeting);
}

void ConnectionControl::onWinsock1ConnectionRequest(int requestId)
{
    m_form->Winsock1->Close();
    // The request comes straight from its event, so it is still there to take.
    (void)m_form->Winsock1->Accept(requestId);
    // The status line keeps its listening text; its tool tip names the client.
    tellStatusDetail(connectedWithText(*m_form->Winsock1));
}

void ConnectionControl::onWinsock1Close()
{
    // Whom we were connected with is over; what did not get through is told.
    showStatusDetail(QString());
    showStatus(closedText());
    if (const qint64 undelivered = m_form->Winsock1->undeliveredBytes(); undelivered > 0)
        tellUndelivered(undelivered);
}

void ConnectionControl::onWinsock1CloseFinished(qint64 undeliveredBytes)
{
    if (undeliveredBytes > 0)
        tellUndelivered(undeliveredBytes);
    else if (m_form->Label7->toolTip() == stillDeliveringText() && m_form->Winsock1->bytesStillGoingOut() == 0)
        showStatusDetail(QString());
}

void ConnectionControl::onWinsock1ConnectFailed(const QString &reason) { tellStatusDetail(reason); }

void ConnectionControl::showStatus(const QString &text)
{
    m_form->Label7->setText(text);
    m_form->announcer->announce(text);
}

void ConnectionControl::tellStatusDetail(const QString &detail)
{
    showStatusDetail(detail);
    m_form->announcer->announce(detail);
}

void ConnectionControl::showDelivery()
{
    if (m_form->Winsock1->bytesStillGoingOut() > 0)
        tellStatusDetail(stillDeliveringText());
}

void ConnectionControl::tellUndelivered(qint64 bytes)
{
    // No more than the queue and the system's buffers hold: within an int.
    static_assert(SocketComponent::MaxQueuedBytes < std::numeric_limits<int>::max() / 2);
    const QString notice = tr("%Ln bytes of the text sent did not reach the peer.", nullptr, int(bytes));
    // Not said here: its line in the log is.
    showStatusDetail(notice);
    // On a line of its own in the log, after whatever came last.
    const bool atLineStart = m_form->Text5->atLineStart();
    m_form->Text5->appendText((atLineStart ? QString() : QStringLiteral("\r\n")) + notice + QStringLiteral("\r\n"));
}

void ConnectionControl::showStatusDetail(const QString &reason)
{
    QLabel *status = m_form->Label7;
    Form1::setPlainToolTip(status, reason);
    status->setAccessibleDescription(reason.isEmpty() ? tr("Status") : tr("Status: %1").arg(reason));
}
