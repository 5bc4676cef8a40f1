/*
 * Runs DesktopNotifier against a private dbus-daemon, so a test can see exactly what reaches the
 * notification service. Before a test, init() starts the bus, shows two windows and builds the
 * notifier; a test that needs a service then calls startServer(). Text given to textArrived()
 * comes back as a Notify call, which NotificationServer records for the test to compare. Notifier
 * and server answer each other through the event loop, so tests wait with qWaitFor or QTRY macros
 * rather than check at once. Replies can be held back to freeze the notifier between a call and
 * its answer.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "app/desktop/DesktopNotifier.h"

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and an upper bound only: the waits return as soon as their condition holds.
constexpr int kWait = 20000;
const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;

// A session bus of the test's own, which starts no service by itself.
class PrivateBus
{
public:
    // The daemon picks a socket name inside the temporary directory and prints the resulting
    // address. Reading that line gives the address and also shows that the daemon is listening.
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(u"bus.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path())
                       .toUtf8());
        // Closing flushes the buffered text; the daemon could otherwise read an incomplete
        // configuration.
        file.close();
        // With --nofork the daemon stays the very process that QProcess started, so the
        // destructor's terminate() reaches it.
        m_daemon.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--nofork"_s, u"--print-address=1"_s});
        if (!m_daemon.waitForStarted(kWait) || !QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, kWait))
            return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }

    ~PrivateBus()
    {
        // Qt keeps named connections in a registry for the whole process until they are
        // disconnected by name. They go before the daemon does.
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(kWait);
    }

    // A connection of its own to this bus.
    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(address, name);
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QStringList m_names;
};

} // namespace

// A notification server of the test's own on the private bus: it answers as
// the freedesktop service does, and keeps every call made to it.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        // The id the server answered with. It equals replacesId if that notification was still
        // open, else it is a new one.
        uint id = 0;
    };

    QStringList capabilities{u"body"_s, u"actions"_s};
    QList<Notification> notified;
    // Holds only ids from CloseNotification calls; dismiss() adds nothing here.
    QList<uint> closed;
    bool holdReplies = false; // a slow server: answers only when released
    QList<QDBusMessage> heldReplies;

    // The object is registered before the name, so whoever sees the service appear can already
    // call it.
    bool start(const QDBusConnection &bus)
    {
        m_bus = bus;
        return m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && m_bus.registerService(kService);
    }

    // Holding is switched off first, so later calls are answered at once. With nothing held this
    // sends nothing, so calling it twice does no harm.
    void release()
    {
        holdReplies = false;
        for (const QDBusMessage &reply : std::as_const(heldReplies))
            m_bus.send(reply);
        heldReplies.clear();
    }

    // The argument's D-Bus type follows the type inside the QVariant: 2u goes out as an unsigned
    // integer, a QString as a string.
    void emitSignal(const QString &name, uint id, const QVariant &argument)
    {
        QDBusMessage message = QDBusMessage::createSignal(kPath, kService, name);
        message << id << argument;
        m_bus.send(message);
    }

public slots:
    QStringList GetCapabilities() { return capabilities; }

    // Qt D-Bus sends non-const reference parameters as further return values, so the caller gets
    // four strings, the returned name first.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = u"Kelvanto tests"_s;
        version = u"1"_s;
        specVersion = u"1.2"_s;
        return u"test server"_s;
    }

    // The trailing QDBusMessage is no part of the D-Bus signature: Qt fills it with the call being
    // handled, which is needed to answer it later.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout,
                const QDBusMessage &call)
    {
        Q_UNUSED(timeout);
        // A notification that has closed is not brought back: a new one shows.
        const uint id = m_open.contains(replacesId) ? replacesId : m_nextId++;
        m_open.insert(id);
        // Recorded before the reply, so a test can see a call has arrived while the notifier still
        // waits for its answer.
        notified << Notification{appName, replacesId, icon, summary, body, actions, hints, id};
        if (holdReplies) {
            // This stops Qt from sending the return value itself; the stored reply goes out in
            // release().
            call.setDelayedReply(true);
            heldReplies << call.createReply(id);
        }
        return id;
    }

    void CloseNotification(uint id)
    {
        closed << id;
        m_open.remove(id);
    }

public:
    // The user closes a notification on screen.
    void dismiss(uint id)
    {
        m_open.remove(id);
        emitSignal(u"NotificationClosed"_s, id, 2u);
    }

private:
    QSet<uint> m_open;
    // QDBusConnection has no default constructor. start() puts the real connection here, so
    // signals and held replies can go out only after it.
    QDBusConnection m_bus{QString()};
    // Ids start at 1, so 0 is never in m_open and a call that replaces nothing gets a new id.
    uint m_nextId = 1;
};

// What the desktop notification shows of lines that arrive in the
// background, told to a real notification service on a bus of the test's own.
class DesktopNotifierTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_otherWindow;
    // Owned by m_window, so valid only between init() and cleanup().
    DesktopNotifier *m_notifier = nullptr;
    QString m_programConnection; // the name of the notifier's connection
    // Never reset between tests, so each connection gets a name not used before in this process.
    int m_connections = 0;

    // The server on the bus, with capabilities of its own.
    bool startServer(const QStringList &capabilities = {u"body"_s, u"actions"_s})
    {
        m_server = std::make_unique<NotificationServer>();
        // Set before the server is on the bus, so the first GetCapabilities call already reads
        // these.
        m_server->capabilities = capabilities;
        return m_server->start(m_bus->connect(u"server%1"_s.arg(++m_connections)));
    }

    // Another window takes the focus: the program's is in the background.
    bool putWindowInBackground()
    {
        m_otherWindow->activateWindow();
        return QTest::qWaitFor([&] { return !m_window->isActiveWindow(); }, kWait);
    }

    bool activateWindow()
    {
        m_window->activateWindow();
        return QTest::qWaitFor([&] { return m_window->isActiveWindow(); }, kWait);
    }

    // The count is the total since the server started. Waiting for at least that many and then
    // comparing exactly makes a surplus notification fail the test.
    bool waitForNotifications(int count)
    {
        return QTest::qWaitFor([&] { return m_server->notified.size() >= count; }, kWait)
               && m_server->notified.size() == count;
    }

private slots:
    void init()
    {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(m_bus->start(), "no private bus: dbus-daemon is missing (make deps installs dbus-x11)");
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(u"program"_s);
        m_otherWindow = std::make_unique<QWidget>();
        m_otherWindow->setWindowTitle(u"another program"_s);
        m_window->show();
        m_otherWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_programConnection = u"program%1"_s.arg(++m_connections);
        // The function is only stored here; the notifier calls it when it needs the bus.
        m_notifier = new DesktopNotifier(m_window.get(), [this] { return m_bus->connect(m_programConnection); });
        QVERIFY(putWindowInBackground());
    }

    void cleanup()
    {
        // The order matters: notifier and server use connections of the bus, so the bus goes last.
        m_window.reset(); // the notifier with it
        m_otherWindow.reset();
        m_server.reset();
        m_bus.reset();
    }

    void shouldShowNewestLineOfWhatArrived_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("body");

        QTest::newRow("one line") << QStringList{u"<Bob>hello\r\n"_s} << u"<Bob>hello"_s;
        QTest::newRow("the last of several") << QStringList{u"one\r\ntwo\r\nthree\n"_s} << u"three"_s;
        QTest::newRow("a line not ended yet") << QStringList{u"one\ntwo"_s} << u"two"_s;
        QTest::newRow("a line in two pieces") << QStringList{u"<Bob>hel"_s, u"lo\r\n"_s} << u"<Bob>hello"_s;
        QTest::newRow("line ends after a line") << QStringList{u"<Bob>hi\r"_s, u"\n"_s, u"\r\n\r\n"_s} << u"<Bob>hi"_s;
        const QString a(150, u'a'), b(150, u'b');
        // The line has 450 characters, the expected body is made from the first 300. Both shorten
        // to the same text as long as LongestBody is below 300.
        QTest::newRow("a long line in pieces") << QStringList{a, b, b + u"\n"_s} << DesktopNotifier::shownBody(a + b);
        QTest::newRow("lone CR and separators") << QStringList{u"a\rb\u2028c\u2029d"_s} << u"d"_s;
        // Each control character is shown as its picture at U+2400 plus its code, so 0x1b gives
        // U+241B. DEL, 0x7f, has its picture at U+2421.
        QTest::newRow("control characters as on screen")
            << QStringList{u"bell \u0007, escape \u001b[0m, nul "_s + QChar(0) + u", del \u007f\n"_s}
            << u"bell \u2407, escape \u241b[0m, nul \u2400, del \u2421"_s;
    }

    void shouldShowNewestLineOfWhatArrived()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, body);
        QVERIFY(startServer());
        for (const QString &piece : std::as_const(pieces))
            m_notifier->textArrived(piece);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->notified.isEmpty(), kWait);
        // The pieces may take several notifications, so the last body is compared until it
        // settles.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.last().body, body, kWait);

        const NotificationServer::Notification &shown = m_server->notified.first();
        QCOMPARE(shown.appName, QGuiApplication::applicationDisplayName());
        QCOMPARE(shown.replacesId, 0u);
        QCOMPARE(shown.hints.value(u"category"_s).toString(), u"im.received"_s);
        QVERIFY(shown.actions.contains(u"default"_s));
    }

    void shouldShowBodyLiterallyWhateverTheServerReads_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");

        // The line already holds an entity: a server that reads markup must get its ampersand
        // escaped again, as &amp;amp;, to display it as typed.
        const QString line = u"<b>bold</b> & <a href=\"x\">link</a> &amp;"_s;
        QTest::newRow("plain text") << QStringList{u"body"_s} << line;
        QTest::newRow("markup") << QStringList{u"body"_s, u"body-markup"_s}
                                << u"&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=\"x\"&gt;link&lt;/a&gt; &amp;amp;"_s;
    }

    void shouldShowBodyLiterallyWhateverTheServerReads()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        QVERIFY(startServer(capabilities));
        m_notifier->textArrived(u"<b>bold</b> & <a href=\"x\">link</a> &amp;\r\n"_s);
        QVERIFY(waitForNotifications(1));
        QCOMPARE(m_server->notified.first().body, body);
    }

    void shouldUpdateOneNotificationInsteadOfStacking()
    {
        QVERIFY(startServer());
        m_notifier->textArrived(u"one\n"_s);
        QVERIFY(waitForNotifications(1));
        const uint id = m_server->notified.first().id;

        // Lines that come while the server has not answered yet wait for its
        // answer, and only the newest is shown.
        m_server->holdReplies = true;
        m_notifier->textArrived(u"two\n"_s);
        QVERIFY(waitForNotifications(2));
        m_notifier->textArrived(u"three\n"_s);
        m_notifier->textArrived(u"four\n"_s);
        m_server->release();
        // Three calls in all: "one", "two" and "four". "three" was overtaken while "two" was
        // unanswered.
        QVERIFY(waitForNotifications(3));
        for (const auto &update : m_server->notified.mid(1))
            QCOMPARE(update.replacesId, id);
        QCOMPARE(m_server->notified.last().body, u"four"_s);
    }

    void shouldStartAnewOnceTheUserHasClosedIt()
    {
        QVERIFY(startServer());
        m_notifier->textArrived(u"one\n"_s);
        QVERIFY(waitForNotifications(1));
        const uint dismissed = m_server->notified.first().id;
        m_server->dismiss(dismissed);
        // The next line pops up again, in a notification of its own.
        m_notifier->textArrived(u"two\n"_s);
        // The closing signal may not have reached the notifier yet. Even if it still asks to
        // replace id 1, the server no longer has that open and gives id 2.
        QVERIFY(waitForNotifications(2));
        QVERIFY(m_server->notified.last().id != dismissed);
        QCOMPARE(m_server->notified.last().body, u"two"_s);
        m_notifier->textArrived(u"three\n"_s);
        QVERIFY(waitForNotifications(3));
        QCOMPARE(m_server->notified.last().id, m_server->notified.at(1).id);
    }

    void shouldCloseItWhenTheWindowBecomesActive_data()
    {
        QTest::addColumn<bool>("answerFirst");

        QTest::newRow("shown") << true;
        QTest::newRow("not answered yet") << false;
    }

    void shouldCloseItWhenTheWindowBecomesActive()
    {
        QFETCH(bool, answerFirst);
        QVERIFY(startServer());
        m_notifier->textArrived(u"one\n"_s);
        QVERIFY(waitForNotifications(1));
        m_server->holdReplies = true;
        m_notifier->textArrived(u"two\n"_s);
        QVERIFY(waitForNotifications(2));
        if (answerFirst)
            m_server->release();
        QVERIFY(activateWindow());
        // In the "not answered yet" row the answer comes only now, with the window already active,
        // and the notifier must still close the notification. In the other row nothing is left to
        // release.
        m_server->release();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, QList<uint>{m_server->notified.first().id}, kWait);

        // While the window is active, nothing more is shown.
        m_notifier->textArrived(u"three\n"_s);
        QVERIFY(putWindowInBackground());
        m_notifier->textArrived(u"four\n"_s);
        // The calls are "one", "two" and "four"; a call for "three" would make the count wrong.
        QVERIFY(waitForNotifications(3));
        QCOMPARE(m_server->notified.last().body, u"four"_s);
        QCOMPARE(m_server->notified.last().replacesId, 0u);
    }

    void shouldBringWindowToFrontForItsDefaultAction()
    {
        QVERIFY(startServer());
        m_notifier->textArrived(u"look here\n"_s);
        QVERIFY(waitForNotifications(1));
        m_server->emitSignal(u"ActionInvoked"_s, m_server->notified.first().id, u"default"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->closed.size(), 1, kWait);
    }

    void shouldDoNothingAndSayNothingWithoutService()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        m_notifier->textArrived(u"anyone?\n"_s);
        m_notifier->textArrived(u"hello?\n"_s);
        // Once a service comes, and the program has heard of it, it is used.
        QVERIFY(startServer());
        // A line that comes before the notifier knows of the service is dropped, so the condition
        // sends a new one at each try.
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_notifier->textArrived(u"there you are\n"_s);
                return !m_server->notified.isEmpty();
            },
            kWait));
        // The first body shows that the two earlier lines were not kept for later.
        QCOMPARE(m_server->notified.first().body, u"there you are"_s);
    }

    void shouldConnectToTheBusOnlyWithSomethingToShow()
    {
        QVERIFY(startServer());
        // Looking a connection up by name does not open it, so the check cannot cause what it
        // tests.
        const auto programConnected = [&] { return QDBusConnection(m_programConnection).isConnected(); };
        QVERIFY(!programConnected()); // made with the window: the start does not wait for the bus
        QVERIFY(activateWindow());
        m_notifier->textArrived(u"seen in the window\n"_s);
        QVERIFY(!programConnected());
        QVERIFY(putWindowInBackground());
        m_notifier->textArrived(u"in the background\n"_s);
        // Checked with no wait between: the connection is made within textArrived().
        QVERIFY(programConnected());
        QVERIFY(waitForNotifications(1));
        QCOMPARE(m_server->notified.first().body, u"in the background"_s);
    }

    void shouldShortenLongLinesSensibly_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("body");

        const int longest = DesktopNotifier::LongestBody;
        const QString fits(longest, u'x');
        QTest::newRow("fits") << fits << fits;
        QTest::newRow("one too many") << fits + u'x' << QString(longest - 1, u'x') + u'…';
        // Words of five letters and a blank: the cut falls inside a word.
        const QString words = (u"words "_s).repeated(longest);
        // Were the bound 200, 199 / 6 gives 33 whole words, 197 characters once trimmed, and then
        // the ellipsis.
        QTest::newRow("at a blank") << words << (u"words "_s).repeated((longest - 1) / 6).trimmed() + u'…';
        // An emoji of two halves is never cut in the middle.
        QString emoji = QString(longest - 2, u'x') + QString::fromUcs4(U"\U0001F600\U0001F600");
        // Four halves follow longest - 2 letters. Cutting at longest - 1 would keep half an emoji,
        // so the cut moves one back and the body ends one short of the bound.
        QTest::newRow("pair of halves") << emoji << QString(longest - 2, u'x') + u'…';
    }

    void shouldShortenLongLinesSensibly()
    {
        QFETCH(QString, line);
        QFETCH(QString, body);
        const QString shown = DesktopNotifier::shownBody(line);
        QCOMPARE(shown, body);
        // The bound counts UTF-16 units and includes the ellipsis.
        QVERIFY(shown.size() <= DesktopNotifier::LongestBody);
    }
};

// The classes with Q_OBJECT are defined in a .cpp, so their moc output has to be included after
// them.
QTEST_MAIN(DesktopNotifierTest)
#include "tst_desktopnotifier.moc"
