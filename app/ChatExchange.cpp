/*
 * Connects the chat panel's controls to the socket and carries text both ways. Enter in the entry
 * line, a click on Image2 and the emoticon actions all end in send, which offers the line to the
 * socket first and writes the local copy only once it was taken. Arriving data runs from the
 * socket to the log, then to the notifier and the window alert.
 */
#include "app/ChatExchange.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

#include "app/Form1.h"
#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/desktop/DesktopNotifier.h"
#include "chat/ChatStream.h"
#include "net/SocketComponent.h"

ChatExchange::ChatExchange(Form1 *form)
    : QObject(form),
      m_form(form),
      m_notifier(new DesktopNotifier(form))
{
    connect(form->Text6, &EntryLine::keyPress, this, &ChatExchange::onText6KeyPress);
    connect(form->Image2, &PictureBox::clicked, this, &ChatExchange::onImage2Click);
    connect(form->Image4, &PictureBox::clicked, this, &ChatExchange::onImage4Click);
    connect(form->s1, &QAction::triggered, this, &ChatExchange::onS1Click);
    connect(form->s2, &QAction::triggered, this, &ChatExchange::onS2Click);
    connect(form->s3, &QAction::triggered, this, &ChatExchange::onS3Click);
    connect(form->s4, &QAction::triggered, this, &ChatExchange::onS4Click);
    connect(form->s5, &QAction::triggered, this, &ChatExchange::onS5Click);
    connect(form->s6, &QAction::triggered, this, &ChatExchange::onS6Click);
    connect(form->Winsock1, &SocketComponent::dataArrival, this, &ChatExchange::onWinsock1DataArrival);
    connect(form->Text6, &EntryLine::textRefused, this, &ChatExchange::onText6TextRefused);
}

void ChatExchange::onText6KeyPress(int characterCode)
{
    // 13 is the carriage return that Enter gives; other keys pass without effect.
    if (characterCode != 13)
        return;
    // The local copy carries the same name as the line sent, Text3. When send fails, the typed
    // text stays for another try.
    if (send(m_form->Text6->text(), m_form->Text3->text()))
        m_form->Text6->clear();
}

void ChatExchange::onImage2Click()
{
    // Unlike Enter, this labels the local copy with Text7, while the line that goes out still
    // carries Text3.
    if (send(m_form->Text6->text(), m_form->Text7->text()))
        m_form->Text6->clear();
}

void ChatExchange::onImage4Click() { m_form->mnuList->popup(QCursor::pos()); }

void ChatExchange::onS1Click() { sendEmoticon(ChatStream::Smile); }
void ChatExchange::onS2Click() { sendEmoticon(ChatStream::Frown); }
void ChatExchange::onS3Click() { sendEmoticon(ChatStream::Laughing); }
void ChatExchange::onS4Click() { sendEmoticon(ChatStream::Yelling); }
void ChatExchange::onS5Click() { sendEmoticon(ChatStream::Confused); }
void ChatExchange::onS6Click() { sendEmoticon(ChatStream::Cool); }

void ChatExchange::onWinsock1DataArrival()
{
    QString arrived;
    m_form->Winsock1->GetData(arrived);
    // Asked before the append, so that the log knows of a new stream before the first text of it
    // lands.
    if (m_form->Winsock1->startsStream())
        m_form->Text5->startStream();
    m_form->Text5->appendText(arrived);
    m_notifier->textArrived(arrived);
    // The notifier hears of each arrival, even an empty one, but the alert needs text and an
    // inactive window.
    if (!arrived.isEmpty() && !m_form->isActiveWindow())
        QApplication::alert(m_form);
}

void ChatExchange::onText6TextRefused()
{
    // The count passed to tr fills %Ln in the locale's number format and picks the plural form of
    // a translation.
    m_form->showMessageBox(
        tr("The entry line holds at most %Ln characters: the text was not taken.", nullptr, EntryLine::MaxLength),
        Form1::Title);
}

bool ChatExchange::send(const QString &body, const QString &localName)
{
    // A connection that has just failed takes nothing more: the same as none.
    if (!m_form->Winsock1->isConnected()
        || !m_form->Winsock1->SendData(ChatStream::chatLine(m_form->Text3->text(), body))) {
        // Still connected: the text that waits to go out is at its bound.
        m_form->showMessageBox(m_form->Winsock1->isConnected()
                                   ? tr("Too much text is still waiting to go out: nothing was sent.")
                                   : tr("Not connected: nothing was sent."),
                               Form1::Title);
        return false;
    }
    // Reached only after SendData took the line, so a refused one never appears in the log as if
    // it had gone out.
    m_form->Text5->appendText(ChatStream::chatLine(localName, body));
    return true;
}

void ChatExchange::sendEmoticon(const QString &code)
{
    // The entry line is emptied although its text was not sent.
    if (send(code, m_form->Text7->text()))
        m_form->Text6->clear();
}
