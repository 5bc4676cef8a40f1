/*
 * Drives the chat window through start-up, tab changes and role switches, and checks what is
 * shown, enabled and focused after them. Steps are strings such as "Option2" or "tab 1", which
 * perform() carries out, and the state expected afterwards is a Flags value. The panels() and
 * roles() pairs put the window and the Flags value into the same words, so a mismatch can be read
 * directly. Other tests check that start-up runs once, that the Tab key goes round in order, and
 * that switching leaves a connection, its status and its log alone. Each test opens its own
 * windows, so nothing carries over.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/TabStrip.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

// The flags that start-up, the tab change and the role switch set, each as
// the control's own flag (a box in a disabled group keeps its own).
struct Flags
{
    // The tables fill these by position. The first three stand for Frame1, Frame4 and Frame5,
    // clientRole for Frame2, Label2 and Text1, and serverRole for Frame3, Label3 and Text2. So
    // {true, false, false, true, false} means that Frame1 alone is shown and the client's controls
    // are on.
    bool connectionPanel, chatPanel, otherPanel, clientRole, serverRole;
};

const char *shown(bool on) { return on ? "shown" : "hidden"; }
const char *enabled(bool on) { return on ? "on" : "off"; }
// Asking only up to the parent leaves the parent's own state out. A box that is enabled inside a
// disabled group gives true here, while isEnabled() gives false.
bool ownEnabled(QWidget *control) { return control->isEnabledTo(control->parentWidget()); }

// The wording must stay the same as in the overload for the window, because the tests compare the
// two strings. The first three flags true, false, false give "Frame1 shown, Frame4 hidden, Frame5
// hidden".
QString panels(const Flags &f)
{
    return QStringLiteral("Frame1 %1, Frame4 %2, Frame5 %3")
        .arg(shown(f.connectionPanel), shown(f.chatPanel), shown(f.otherPanel));
}

QString panels(Form1 &w)
{
    // isHidden() reads the panel's own flag, where isVisible() would be false for each panel as
    // long as the window itself is not shown. The start-up row needs this, as it looks at the
    // panels before the first show.
    return QStringLiteral("Frame1 %1, Frame4 %2, Frame5 %3")
        .arg(shown(!w.Frame1->isHidden()), shown(!w.Frame4->isHidden()), shown(!w.Frame5->isHidden()));
}

QString roles(const Flags &f)
{
    // One flag is written out for three controls, so that the string from the window differs as
    // soon as one of the three does not follow the others.
    return QStringLiteral("Frame2/Label2/Text1 %1/%2/%3, Frame3/Label3/Text2 %4/%5/%6")
        .arg(enabled(f.clientRole), enabled(f.clientRole), enabled(f.clientRole))
        .arg(enabled(f.serverRole), enabled(f.serverRole), enabled(f.serverRole));
}

QString roles(Form1 &w)
{
    return QStringLiteral("Frame2/Label2/Text1 %1/%2/%3, Frame3/Label3/Text2 %4/%5/%6")
        .arg(enabled(ownEnabled(w.Frame2)), enabled(ownEnabled(w.Label2)), enabled(ownEnabled(w.Text1)))
        .arg(enabled(ownEnabled(w.Frame3)), enabled(ownEnabled(w.Label3)), enabled(ownEnabled(w.Text2)));
}

// Sets every flag of the table to the opposite of what f says.
void setOpposite(Form1 &w, const Flags &f)
{
    // Afterwards no flag holds the expected value by chance, so whatever the test finds right
    // later was set by the step itself. For a shown Frame1 and the client role this hides Frame1,
    // shows Frame4 and Frame5, and turns the client's controls off and the server's on.
    w.Frame1->setVisible(!f.connectionPanel);
    w.Frame4->setVisible(!f.chatPanel);
    w.Frame5->setVisible(!f.otherPanel);
    // The casts give the list one element type, which a loop over a braced list of different
    // widget classes needs.
    for (QWidget *control :
         {static_cast<QWidget *>(w.Frame2), static_cast<QWidget *>(w.Label2), static_cast<QWidget *>(w.Text1)})
        control->setEnabled(!f.clientRole);
    for (QWidget *control :
         {static_cast<QWidget *>(w.Frame3), static_cast<QWidget *>(w.Label3), static_cast<QWidget *>(w.Text2)})
        control->setEnabled(!f.serverRole);
}

// One step of the user: "Option1", "Option2", "tab 0", "tab 1".
void perform(Form1 &window, const QString &step)
{
    // A step with a misspelt name must not pass as a step that does nothing, so it fails the test.
    // That failure leaves only this function; the caller's loop goes on with its next step.
    if (step == QLatin1String("Option1"))
        click(window.Option1);
    else if (step == QLatin1String("Option2"))
        click(window.Option2);
    else if (step.startsWith(QLatin1String("tab ")))
        showTab(window, step.mid(4).toInt());
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// The control that has the focus, by name; the tab strip's focus sits on its
// tab bar.
QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("<none>");
    if (qobject_cast<QTabBar *>(focus) && focus->parentWidget())
        return focus->parentWidget()->objectName();
    return focus->objectName();
}

void activate(Form1 &window)
{
    // Qt reports a focused widget only while a window of the program is active, so the focus tests
    // must wait for this before they read the focus or send keys.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Lets a Flags value be a column of a test table. It stands outside the unnamed namespace, as the
// macro requires, and before the first use of the type in a table.
Q_DECLARE_METATYPE(Flags)

// Start-up, tab switching and the Client/Server role switch.
class WindowControlTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldSetFlagsAsTheTableSays_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<int>("tab");

        // Four states cover two tabs with two roles. A tab change swaps the first two flags and a
        // role change the last two; Frame5 is hidden in all of them.
        const Flags client{true, false, false, true, false};
        const Flags server{true, false, false, false, true};
        const Flags chatClient{false, true, false, true, false};
        const Flags chatServer{false, true, false, false, true};

        // With no steps this row checks what start-up alone leaves behind. The rows that repeat a
        // step or go back and forth check that the result depends on where the user ends, not on
        // the way there.
        QTest::newRow("after start-up") << QStringList{} << client << 0;
        QTest::newRow("Server") << QStringList{"Option2"} << server << 0;
        QTest::newRow("Server, then Client") << QStringList{"Option2", "Option1"} << client << 0;
        QTest::newRow("Client while Client") << QStringList{"Option1"} << client << 0;
        QTest::newRow("Server twice") << QStringList{"Option2", "Option2"} << server << 0;
        QTest::newRow("Client, Server, Client, Server")
            << QStringList{"Option1", "Option2", "Option1", "Option2"} << server << 0;
        QTest::newRow("Chat tab") << QStringList{"tab 1"} << chatClient << 1;
        QTest::newRow("Chat tab, back") << QStringList{"tab 1", "tab 0"} << client << 0;
        QTest::newRow("Connection tab while current") << QStringList{"tab 0"} << client << 0;
        QTest::newRow("Chat tab twice") << QStringList{"tab 1", "tab 1"} << chatClient << 1;
        QTest::newRow("Server, Chat tab") << QStringList{"Option2", "tab 1"} << chatServer << 1;
        QTest::newRow("Server, Chat tab, back") << QStringList{"Option2", "tab 1", "tab 0"} << server << 0;
        QTest::newRow("Server, back and forth, Client")
            << QStringList{"Option2", "tab 1", "tab 0", "tab 1", "tab 0", "Option1"} << client << 0;
    }

    void shouldSetFlagsAsTheTableSays()
    {
        QFETCH(QStringList, steps);
        QFETCH(Flags, flags);
        QFETCH(int, tab);

        auto window = openWindow();
        // The list is read as const so that the loop does not make a copy of its shared data.
        for (const QString &step : std::as_const(steps))
            perform(*window, step);

        QCOMPARE(window->SSTab1->currentIndex(), tab);
        QCOMPARE(panels(*window), panels(flags));
        QCOMPARE(roles(*window), roles(flags));
        // The role's own controls are out of the user's reach where disabled.
        QCOMPARE(window->Text1->isEnabled(), flags.clientRole);
        // Here isEnabled() is meant, unlike in roles(): what counts for the user is the control
        // together with its parents.
        QCOMPARE(window->Text2->isEnabled(), flags.serverRole);
        QCOMPARE(window->Option2->isChecked(), flags.serverRole);
        QCOMPARE(window->Option1->isChecked(), flags.clientRole);

        // Never touched by these handlers.
        for (QWidget *control : {static_cast<QWidget *>(window->Command1), static_cast<QWidget *>(window->Command2),
                                 static_cast<QWidget *>(window->Command3), static_cast<QWidget *>(window->Text4),
                                 static_cast<QWidget *>(window->Label5), static_cast<QWidget *>(window->Text3)})
            QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
        // None of the steps may change the starting texts, open a connection or write to the
        // status or the log.
        QCOMPARE(window->Text1->text(), QStringLiteral("1234"));
        QCOMPARE(window->Text2->text(), QStringLiteral("1234"));
        QCOMPARE(window->Text3->text(), QStringLiteral("Guest"));
        QCOMPARE(window->Text4->text(), SocketComponent::LocalIP());
        QVERIFY(window->Label7->text().isEmpty());
        QVERIFY(window->Text5->text().isEmpty());
        QVERIFY(!window->Winsock1->isListening() && !window->Winsock1->isConnected());
        QVERIFY(window->Text7->isHidden());
    }

    // Each handler sets every flag it owns, also those that already have the
    // value it gives them.
    void shouldSetItsFlagsWhateverTheyWere_data()
    {
        // The steps in "before" bring the window to a state, "step" is the one under test, and
        // "flags" is the state that goes with it. The row "start-up" is not a step that perform()
        // knows; the test handles it by showing the window for the first time.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("step");
        QTest::addColumn<Flags>("flags");

        QTest::newRow("start-up") << QStringList{} << "start-up" << Flags{true, false, false, true, false};
        QTest::newRow("Client while Client") << QStringList{} << "Option1" << Flags{true, false, false, true, false};
        QTest::newRow("Server while Server")
            << QStringList{"Option2"} << "Option2" << Flags{true, false, false, false, true};
        QTest::newRow("to Chat tab") << QStringList{} << "tab 1" << Flags{false, true, false, true, false};
        QTest::newRow("back to Connection tab")
            << QStringList{"tab 1"} << "tab 0" << Flags{true, false, false, true, false};
    }

    void shouldSetItsFlagsWhateverTheyWere()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, step);
        QFETCH(Flags, flags);

        const bool startUp = step == QLatin1String("start-up");
        const bool roleStep = step.startsWith(QLatin1String("Option"));
        // openWindow() gives a window that has been through start-up already. To upset the flags
        // before start-up, that row needs a window that has not been shown yet.
        auto window = startUp ? std::make_unique<Form1>() : openWindow();
        for (const QString &earlier : std::as_const(before))
            perform(*window, earlier);

        const QString panelsBefore = panels(*window);
        const QString rolesBefore = roles(*window);
        setOpposite(*window, flags);
        // Makes sure that the flags really were upset, or the checks below would prove little. On
        // the way to the Chat tab, for example, Frame1 and Frame4 already stand opposite to the
        // result, and only Frame5 changes the panels' string.
        QVERIFY(panels(*window) != panelsBefore && roles(*window) != rolesBefore);
        const QString scrambledPanels = panels(*window);
        const QString scrambledRoles = roles(*window);
        if (startUp) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        } else {
            perform(*window, step);
        }
        // A role click leaves the panels alone, a tab change the roles.
        QCOMPARE(panels(*window), roleStep ? scrambledPanels : panels(flags));
        // Start-up must put both strings right. After "Option1" the client's controls are on again
        // while the panels stay upset, with Frame1 hidden and Frame4 and Frame5 shown; after a tab
        // change it is the other way round.
        QCOMPARE(roles(*window), startUp || roleStep ? roles(flags) : scrambledRoles);
    }

    void shouldFillServerAddressWithLocalAddress()
    {
        // Built directly and not through openWindow(), so that the address from the design can be
        // seen before the first show replaces it with the machine's own.
        Form1 window;
        QCOMPARE(window.Text4->text(), QStringLiteral("127.0.0.1"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Text4->text(), SocketComponent::LocalIP());
    }

    void shouldRunStartUpOnceBeforeTheWindowFirstShows()
    {
        Form1 window;
        // Starts as true so that the check below also fails if the signal never comes.
        bool mappedAtLoad = true;
        QSignalSpy load(&window, &Form1::load);
        // The window may have no native handle yet at that moment, so the handle is tested before
        // it is asked. The slot runs while the signal is being sent and so records the state of
        // that very moment.
        connect(&window, &Form1::load, this,
                [&] { mappedAtLoad = window.windowHandle() && window.windowHandle()->isVisible(); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(load.count(), 1);
        QVERIFY(!mappedAtLoad);

        // Shown again later: start-up does not run again.
        showTab(window, 1);
        QCOMPARE(window.SSTab1->currentIndex(), 1);
        // A start-up that ran again would write the local address over this text and go back to
        // the first tab, so both would give it away.
        window.Text4->setText(QStringLiteral("peer.example"));
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(load.count(), 1);
        QVERIFY(window.Frame4->isVisible());
        QVERIFY(!window.Frame1->isVisible());
        QCOMPARE(window.Text4->text(), QStringLiteral("peer.example"));
    }

    void shouldVisitControlsInTabOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("order");

        // The tab strip comes first because the focus starts there. Of the two options only the
        // chosen one is a stop, and of the two port boxes only the one whose role is on, which is
        // why the Server row has Option2 and Text2 in their place.
        QTest::newRow("Connection Setup tab at start")
            << QStringList{}
            << QStringList{"SSTab1", "Option1", "Text1", "Text3", "Command1", "Command2", "Text4", "Command3"};
        QTest::newRow("Chat tab at start") << QStringList{"tab 1"} << QStringList{"SSTab1", "Text5", "Text6"};
        QTest::newRow("Connection Setup tab, Server role")
            << QStringList{"Option2"}
            << QStringList{"SSTab1", "Option2", "Text2", "Text3", "Command1", "Command2", "Text4", "Command3"};
    }

    void shouldVisitControlsInTabOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);

        auto window = openWindow();
        activate(*window);
        QCOMPARE(focusName(), QStringLiteral("SSTab1")); // the focus starts on the tab strip
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("tab 1")) {
                // The keyboard way: the arrow key on the focused tab strip.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
                QCOMPARE(window->SSTab1->currentIndex(), 1);
            } else {
                perform(*window, step);
                // The click may have moved the focus to the option, and the round has to start
                // from the tab strip.
                window->SSTab1->setFocus(Qt::TabFocusReason);
            }
        }
        QCOMPARE(focusName(), QStringLiteral("SSTab1"));

        // Round once forwards, back to the tab strip, and once backwards.
        QStringList visited{focusName()};
        // As many presses as there are stops lead back to the start: the three stops of the Chat
        // tab give four names, with SSTab1 first and last.
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focusName();
        }
        QCOMPARE(visited, order + QStringList{"SSTab1"});

        QStringList backwards{focusName()};
        for (int i = 0; i < order.size(); ++i) {
            // Shift goes with the key, as it does when a user presses Shift and Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backwards << focusName();
        }
        // Going backwards also begins and ends on the tab strip: SSTab1, Text5, Text6 becomes
        // SSTab1, Text6, Text5, SSTab1.
        QStringList reversed{"SSTab1"};
        for (qsizetype i = order.size() - 1; i >= 0; --i)
            reversed << order.at(i);
        QCOMPARE(backwards, reversed);
    }

    void shouldLeaveConnectionStatusAndLogAlone_data()
    {
        QTest::addColumn<QString>("side");

        QTest::newRow("listening") << "listening";
        QTest::newRow("server with a client") << "server";
        QTest::newRow("connected client") << "client";
    }

    // Takes down the state of one window, runs it through every kind of step and compares. The
    // expected values are read from the window and not written out, so the same checks serve a
    // listening window, a server and a client.
    void shouldLeaveConnectionStatusAndLogAlone()
    {
        QFETCH(QString, side);

        auto server = openWindow();
        auto client = openWindow();
        const quint16 port = freeTcpPort();
        QVERIFY(port != 0);
        if (side == QLatin1String("listening")) {
            listenThroughControls(*server, QString::number(port));
            QVERIFY(server->Winsock1->isListening());
        } else {
            QVERIFY(linkThroughControls(*server, *client, port));
            // The greeting must be in the server's log before the log is noted below; coming
            // later, it would look like a change made by the steps.
            QTRY_VERIFY_WITH_TIMEOUT(!server->Text5->text().isEmpty(), 20000); // the greeting
        }
        Form1 &window = side == QLatin1String("client") ? *client : *server;
        const bool listening = window.Winsock1->isListening();
        const bool connected = window.Winsock1->isConnected();
        const QString status = window.Label7->text();
        const QString log = window.Text5->text();
        const bool nameLocked = !window.Text3->isEnabled();
        const QString echoName = window.Text7->text();
        const QString connectPort = window.Text1->text();
        const QString listenPort = window.Text2->text();
        // Made once the connection stands, so it counts only what happens during the steps.
        QSignalSpy peerClosed(window.Winsock1, &SocketComponent::peerClosed);

        // Both options and both tabs come up more than once, and the round ends on the first tab
        // in the Client role, whichever side the window is on.
        for (const QString &step : QStringList{"Option1", "Option2", "tab 1", "tab 0", "Option1", "tab 1", "tab 0"})
            perform(window, step);

        QCOMPARE(window.Winsock1->isListening(), listening);
        QCOMPARE(window.Winsock1->isConnected(), connected);
        QCOMPARE(window.Label7->text(), status);
        QCOMPARE(window.Text5->text(), log);
        QCOMPARE(!window.Text3->isEnabled(), nameLocked);
        QCOMPARE(window.Text7->text(), echoName);
        QCOMPARE(window.Text1->text(), connectPort);
        QCOMPARE(window.Text2->text(), listenPort);
        QCOMPARE(peerClosed.count(), 0);

        // A window that only listens has no peer to send to, so this part is for the two linked
        // cases.
        if (connected) {
            // The connection still carries a line to the peer.
            Form1 &peer = &window == client.get() ? *server : *client;
            const QString before = peer.Text5->text();
            // The steps ended on the first tab, and the line is typed on the second.
            showTab(window, 1);
            window.Text6->setText(QStringLiteral("still here"));
            QTest::keyClick(window.Text6, Qt::Key_Return);
            // The start of the line holds the sender's name, so only its end is compared. The
            // check after it makes sure that the peer's earlier text is still in front and the
            // line was added to it.
            QTRY_VERIFY_WITH_TIMEOUT(peer.Text5->text().endsWith(QStringLiteral(">still here\r\n")), 20000);
            QVERIFY(peer.Text5->text().startsWith(before));
        }
    }
};

// Supplies the main function with a QApplication, which widgets need. The test class is declared
// in a source file, so the code that moc makes for it is included below.
QTEST_MAIN(WindowControlTest)
#include "tst_windowcontrol.moc"
