#pragma once

// Helpers shared by the tests: free ports, clicks on the window's controls,
// answering its message boxes, and two windows linked to each other.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>

#include <memory>

#include "app/Form1.h"

namespace ChatTesting {

// A TCP port on which nothing listens right now.
quint16 freeTcpPort();

// A window as the program opens it: shown, with its start-up done.
std::unique_ptr<Form1> openWindow();

// A left click in the middle of a widget, as the user makes it.
void click(QWidget *widget);

// Replaces a box's text as the user types it.
void typeInto(QLineEdit *box, const QString &text);

// Waits for the window's next message box; nullptr if none showed up.
QMessageBox *waitForMessageBox(Form1 &window, int timeoutMs = 10000);

// Answers the window's next message box with OK and gives its text and title.
struct AnsweredBox {
    bool shown = false;
    QString text;
    QString title;
    bool systemModal = false;
};
AnsweredBox answerMessageBox(Form1 &window, int timeoutMs = 10000);

// Two windows of the program in this process: one listens through its Listen
// button, the other connects to it through its Connect button.
struct LinkedWindows {
    std::unique_ptr<Form1> server = openWindow();
    std::unique_ptr<Form1> client = openWindow();
    quint16 port = 0;

    // Links the two and waits until the server holds the client's connection
    // and the client shows "Connected". Returns false when that fails.
    bool link();
};

} // namespace ChatTesting
