#include "app/WindowControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Form1.h"
#include "app/TabStrip.h"
#include "net/SocketComponent.h"

WindowControl::WindowControl(Form1 *form)
    : QObject(form), m_form(form)
{
    connect(form, &Form1::load, this, &WindowControl::onForm1Load);
    connect(form->SSTab1, &QTabWidget::currentChanged, this, &WindowControl::onSSTab1Click);
    connect(form->Option1, &QRadioButton::clicked, this, &WindowControl::onOption1Click);
    connect(form->Option2, &QRadioButton::clicked, this, &WindowControl::onOption2Click);
}

void WindowControl::onForm1Load()
{
    Form1 *f = m_form;
    f->Frame4->setVisible(false);
    f->Frame1->setVisible(true);
    f->Text4->setText(SocketComponent::LocalIP());
    f->Frame2->setEnabled(true);
    f->Frame3->setEnabled(false);
    f->Label2->setEnabled(true);
    f->Text1->setEnabled(true);
    f->Label3->setEnabled(false);
    f->Text2->setEnabled(false);
    f->Frame5->setVisible(false);
}

void WindowControl::onSSTab1Click()
{
    Form1 *f = m_form;
    switch (f->SSTab1->currentIndex()) {
    case 0:
        f->Frame1->setVisible(true);
        f->Frame4->setVisible(false);
        f->Frame5->setVisible(false);
        break;
    case 1:
        f->Frame4->setVisible(true);
        f->Frame1->setVisible(false);
        f->Frame5->setVisible(false);
        break;
    default:
        break;
    }
}

void WindowControl::onOption1Click()
{
    Form1 *f = m_form;
    f->Frame2->setEnabled(true);
    f->Frame3->setEnabled(false);
    f->Label2->setEnabled(true);
    f->Text1->setEnabled(true);
    f->Label3->setEnabled(false);
    f->Text2->setEnabled(false);
}

void WindowControl::onOption2Click()
{
    Form1 *f = m_form;
    f->Frame2->setEnabled(false);
    f->Frame3->setEnabled(true);
    f->Label2->setEnabled(false);
    f->Text1->setEnabled(false);
    f->Text2->setEnabled(true);
    f->Label3->setEnabled(true);
}
