/*
 * Connects the form's load, tab and radio button signals to handlers that show one frame or enable
 * one role's fields. The controls must exist before this object is constructed, because the
 * constructor connects to them directly. The form is also its parent, so m_form stays valid while
 * the handlers can run.
 */
#include "app/WindowControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Form1.h"
#include "app/controls/TabStrip.h"
#include "net/SocketComponent.h"

WindowControl::WindowControl(Form1 *form)
    : QObject(form),
      m_form(form)
{
    connect(form, &Form1::load, this, &WindowControl::onForm1Load);
    connect(form->SSTab1, &QTabWidget::currentChanged, this, &WindowControl::onSSTab1Click);
    connect(form->Option1, &QRadioButton::clicked, this, &WindowControl::onOption1Click);
    connect(form->Option2, &QRadioButton::clicked, this, &WindowControl::onOption2Click);
}

void WindowControl::onForm1Load()
{
    m_form->Frame4->setVisible(false);
    m_form->Frame1->setVisible(true);
    m_form->Text4->setText(SocketComponent::LocalIP());
    // Called directly because clicked() comes from user action, not from a button's checked state
    // set in code.
    enableRole(Client);
    m_form->Frame5->setVisible(false);
}

void WindowControl::onSSTab1Click()
{
    switch (m_form->SSTab1->currentIndex()) {
    case 0:
        m_form->Frame1->setVisible(true);
        m_form->Frame4->setVisible(false);
        m_form->Frame5->setVisible(false);
        break;
    case 1:
        m_form->Frame4->setVisible(true);
        m_form->Frame1->setVisible(false);
        m_form->Frame5->setVisible(false);
        break;
    // Any other index, such as the -1 Qt reports for no current tab, leaves the frames as they
    // are.
    default: break;
    }
}

void WindowControl::onOption1Click() { enableRole(Client); }

void WindowControl::onOption2Click() { enableRole(Server); }

void WindowControl::enableRole(Role role)
{
    // The client's port to connect to, or the server's to listen to.
    const bool client = role == Client;
    // Both sides are set on each call, so exactly one role's controls are enabled and repeating a
    // call changes nothing.
    m_form->Frame2->setEnabled(client);
    m_form->Frame3->setEnabled(!client);
    m_form->Label2->setEnabled(client);
    m_form->Text1->setEnabled(client);
    m_form->Label3->setEnabled(!client);
    m_form->Text2->setEnabled(!client);
}
