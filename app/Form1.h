#pragma once

#include <QWidget>

class Announcer;
class ChatLog;
class ClosingConnections;
class EntryLine;
class PictureBox;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QRadioButton;
class SocketComponent;
class TabStrip;

// The program's one window, with every control in its designed state. Each
// control is a member named as in the design, with the same objectName.
// The handlers that bring it to life live in WindowControl, ConnectionControl
// and ChatExchange, which the window attaches to itself.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static const QString Title;

    // closing holds what Winsock1 closes until it has delivered, also after
    // the window is gone; without one it goes with the window.
    explicit Form1(ClosingConnections *closing = nullptr, QWidget *parent = nullptr);

    // A modal box with one OK button and no icon, its text shown as plain
    // text. It does not block: the caller's handler ends with it. A
    // system-modal box stays above the windows of all programs.
    QMessageBox *showMessageBox(const QString &text, const QString &title, bool systemModal = false);

    // A tool tip that shows its text as typed, never as markup.
    static void setPlainToolTip(QWidget *widget, const QString &text);

    TabStrip *SSTab1;
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4, *Frame5;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QRadioButton *Option1, *Option2;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text7;
    ChatLog *Text5;
    EntryLine *Text6;
    QPushButton *Command1, *Command2, *Command3;
    PictureBox *Image1, *Image2, *Image3, *Image4;
    QFrame *Line1, *Line2;
    QMenu *mnuList;
    QAction *s1, *s2, *s3, *s4, *s5, *s6;
    SocketComponent *Winsock1;
    // Not a control: tells a screen reader what changes where the focus is not.
    Announcer *announcer;

signals:
    // Once, after every control exists and before the window is first shown.
    void load();
    void messageBoxShown(QMessageBox *box);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildConnectionPanel();
    void buildChatPanel();
    void buildTabStrip();
    void buildEmoticonMenu();
    void setDesignedTabOrder();

    bool m_loaded = false;
};
