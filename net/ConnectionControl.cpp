/*
 * Turns clicks on the form into calls on its one socket and shows the socket's state in Label7 and
 * Text3. A click that is carried out clears the last failure reason, calls Close to leave whatever
 * state the socket was in, and only then listens, connects or stays closed. Text3 is locked while
 * listening or connecting and unlocked by a close from this side or a failed Listen. The socket's
 * signals come back to the handlers lower down.
 */
#include "net/ConnectionControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Form1.h"
#include "app/PictureBox.h"
#include "chat/ChatStream.h"
#include "net/SocketComponent.h"

const QString ConnectionControl::ListeningText = QStringLiteral("Listening for a connection on port ");
const QString ConnectionControl::ConnectingText = QStringLiteral("Connecting");
const QString ConnectionControl::ConnectedText = QStringLiteral("Connected");
const QString ConnectionControl::ClosedText = QStringLiteral("Connection Closed");

ConnectionControl::ConnectionControl(Form1 *form)
    : QObject(form), m_form(form)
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
}

void ConnectionControl::onCommand1Click()
{
    Form1 *f = m_form;
    const QString portText = f->Text2->text();
    const quint16 port = SocketComponent::portFromText(portText);
    // A text that is no port number changes nothing: an open connection stays.
    if (port == 0) {
        f->showMessageBox(tr("%1 is not a port number from 1 to 65535.").arg(portText), Form1::Title);
        return;
    }
    showFailureReason(QString());
    // Listen alone would stop the old servers but keep an open connection, so Close has to come
    // first.
    f->Winsock1->Close();
    f->Winsock1->setLocalPort(port);
    if (!f->Winsock1->Listen()) {
        f->Label7->setText(ClosedText);
        f->Text3->setEnabled(true);
        f->showMessageBox(tr("Cannot listen on port %1: %2.").arg(portText, f->Winsock1->errorString()),
                          Form1::Title);
        return;
    }
    f->Label7->setText(ListeningText + portText);
    f->Text3->setEnabled(false);
}

void ConnectionControl::onCommand2Click()
{
    Form1 *f = m_form;
    if (f->Text4->text().isEmpty()) {
        f->showMessageBox(tr("You must enter something for an ip address"), tr("Error"), true);
        return;
    }
    // From here on a failing step is not a reason to stop: its reason goes
    // into the status line's tool tip, and the next steps run all the same.
    showFailureReason(QString());
    f->Winsock1->Close();
    // The result is not looked at: a refused port emits connectFailed inside this call, so the
    // tool tip already holds the reason when the next line sets the status text. Clearing the
    // reason after this call would lose it.
    f->Winsock1->Connect(f->Text4->text(), f->Text1->text());
    f->Label7->setText(ConnectingText);
    f->Text7->setText(f->Text3->text());
    f->Text3->setEnabled(false);
}

void ConnectionControl::onCommand3Click()
{
    Form1 *f = m_form;
    showFailureReason(QString());
    f->Winsock1->Close();
    f->Label7->setText(ClosedText);
    f->Text3->setEnabled(true);
}

void ConnectionControl::onImage3Click()
{
    Form1 *f = m_form;
    showFailureReason(QString());
    f->Winsock1->Close();
    f->Label7->setText(ClosedText);
    f->Text3->setEnabled(true);
    f->showMessageBox(tr("Your connection has been closed!"), Form1::Title);
}

void ConnectionControl::onWinsock1Connect()
{
    m_form->Label7->setText(ConnectedText);
    // The connection is adopted before connectCompleted is emitted, so SendData can already be
    // used here.
    m_form->Winsock1->SendData(ChatStream::Greeting);
}

void ConnectionControl::onWinsock1ConnectionRequest(int requestId)
{
    // Ends listening, so no further client is taken while this one is served. The announced
    // request survives Close, which does not touch the table of requests, and Accept still finds
    // it by its id.
    m_form->Winsock1->Close();
    m_form->Winsock1->Accept(requestId);
}

void ConnectionControl::onWinsock1Close()
{
    m_form->Label7->setText(ClosedText);
}

void ConnectionControl::onWinsock1ConnectFailed(const QString &reason)
{
    showFailureReason(reason);
}

void ConnectionControl::showFailureReason(const QString &reason)
{
    QLabel *status = m_form->Label7;
    Form1::setPlainToolTip(status, reason);
    // Gives the same reason to assistive tools: "Timed out" is read as "Status: Timed out", and an
    // empty reason leaves plain "Status".
    status->setAccessibleDescription(reason.isEmpty() ? tr("Status") : tr("Status: ") + reason);
}
