/*
 * Checks what a chat window tells a screen reader. The tests put text into the log, send lines or
 * change the status, and record the announcer's signal with a spy that must exist before the event
 * it is to catch. Most expectations are retried while the event loop runs, since held lines are
 * said later; plain comparisons mark what must be said at once. Where a single window is used, the
 * test first waits until it is active, because the announcer is silent otherwise.
 */
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/controls/ChatLog.h"
#include "app/desktop/Announcer.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

// Milliseconds, as an upper limit: a retried check ends as soon as it holds.
constexpr int kWait = 20000;

// The texts the window has said so far.
QStringList said(const QSignalSpy &spy)
{
    QStringList texts;
    // The signal carries the announced text as its first argument.
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

// The most announcements a burst of the given length can give: its first
// lines, one at the end of each hold while it goes on (the hold doubles up
// to its longest), and the closing one once it is over.
int mostAnnouncementsWithin(qint64 ms)
{
    int holds = 0;
    qint64 held = 0;
    // Counts the holds that end within the time. Suppose a first hold of 100 and a longest of 400:
    // in 800 ms they end at 100, 300 and 700, the next would end at 1100, so three fit and the
    // result is 5. Both constants must be above zero, or the loop would not end.
    for (int hold = Announcer::FirstHoldMs; held + hold <= ms; hold = std::min(hold * 2, Announcer::LongestHoldMs)) {
        held += hold;
        ++holds;
    }
    return 1 + holds + 1;
}

// How many lines an announcement sums up.
qsizetype countedLines(const QString &text)
{
    // "2 new lines, the newest: three" is cut at 1 and gives 2. A text without the phrase is a
    // single line and counts as 1.
    const qsizetype cut = text.indexOf(QStringLiteral(" new lines, the newest: "));
    return cut < 0 ? 1 : text.first(cut).toLongLong();
}

} // namespace

// The window says each new line of its chat log and each new status to a
// screen reader, as notifications, and sums up bursts instead of queueing.
class AnnouncerTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldSayEachNewLineAsTheLogShowsIt_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("announcements");

        QTest::newRow("one line") << QStringList{"<Bob>hello there\r\n"} << QStringList{"<Bob>hello there"};
        // A control character is said as 0x2400 plus its code, while 0x7F has a picture of its own
        // at 0x2421. The characters are added as QChar because a zero inside a plain literal would
        // end the string.
        QTest::newRow("control characters as their pictures")
            << QStringList{"a" + QString(QChar(0x01)) + "b" + QChar(0x7F) + QChar(0x00) + "c\r\n"}
            << QStringList{"a" + QString(QChar(0x2401)) + "b" + QChar(0x2421) + QChar(0x2400) + "c"};
        QTest::newRow("a line split over two arrivals")
            << QStringList{"<Bob>hel", "lo there\r\n"} << QStringList{"<Bob>hello there"};
        // The cr ends the line by itself, and the lf that follows in the next arrival must not
        // count as another, empty line.
        QTest::newRow("cr and lf in two arrivals end one line")
            << QStringList{"one\r", "\ntwo\r\n"} << QStringList{"one", "two"};
        QTest::newRow("a burst: the first at once, then the rest summed up")
            << QStringList{"one\n", "two\n", "three\n"} << QStringList{"one", "2 new lines, the newest: three"};
        // Both lines come in a single arrival, so even the first announcement is a sum, and the
        // blank lines add nothing to its count.
        QTest::newRow("empty lines are not counted")
            << QStringList{"\r\n\r\none\r\n\r\ntwo\r\n\r\n"} << QStringList{"2 new lines, the newest: two"};
        QTest::newRow("a line without an end, once no more came") << QStringList{"USER"} << QStringList{"USER"};
        QTest::newRow("a greeting that runs into the next line")
            << QStringList{"USER", "<Guest>hi\r\n"} << QStringList{"USER<Guest>hi"};
        // Two full pieces and a rest of seven characters make three lines, of which the last is
        // read out.
        QTest::newRow("an endless line in the pieces it is shown in")
            << QStringList{QString(ChatLog::MaxShownLineLength * 2 + 7, u'x') + "\r\n"}
            << QStringList{"3 new lines, the newest: xxxxxxx"};
    }

    void shouldSayEachNewLineAsTheLogShowsIt()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, announcements);
        auto window = openWindow();
        // Without an active window the announcer drops what arrives, and the comparison below
        // would wait in vain.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        // All in one go, as one burst.
        for (const QString &arrival : std::as_const(arrivals))
            window->Text5->appendText(arrival);
        QTRY_COMPARE_WITH_TIMEOUT(said(spy), announcements, kWait);
        // After an arrival without a line end, "later" would run on in the same line, so the check
        // below does not fit those rows.
        if (!arrivals.last().endsWith(u'\n'))
            return;
        // Nothing more comes of the burst: the next line is said alone.
        QSignalSpy moreSpy(window->announcer, &Announcer::announced);
        window->Text5->appendText(QStringLiteral("later\n"));
        // The new spy shows that "later" comes by itself; the older one then shows that nothing
        // else was said in between.
        QTRY_COMPARE_WITH_TIMEOUT(said(moreSpy), QStringList{"later"}, kWait);
        QCOMPARE(said(spy), announcements + QStringList{"later"});
    }

    void shouldSayOwnLinesWhenTheyGoOutAndThePeersWhenTheyCome()
    {
        LinkedWindows windows;
        QVERIFY(windows.link());
        // Made after linking, so announcements from the linking itself are not recorded. The
        // checks look for the line anywhere in the list, so others may stand beside it.
        QSignalSpy serverSaid(windows.server->announcer, &Announcer::announced);
        QSignalSpy clientSaid(windows.client->announcer, &Announcer::announced);
        sendLine(*windows.client, QStringLiteral("my reply"));
        QTRY_VERIFY_WITH_TIMEOUT(said(clientSaid).contains("<Guest>my reply"), kWait);
        // The greeting shows at the start of the server's first line.
        QTRY_VERIFY_WITH_TIMEOUT(said(serverSaid).contains("USER<Guest>my reply"), kWait);
    }

    void shouldSumUpAFloodInAFewAnnouncements()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        constexpr int kLines = 50000;
        QElapsedTimer flood;
        flood.start();
        for (int i = 0; i < kLines; ++i) {
            window->Text5->appendText(QStringLiteral("<Bob>line %1\r\n").arg(i));
            // Lets the event loop run now and then during the flood, so that holds can end while
            // lines are still coming. Otherwise the sums in between would not be tested.
            if (i % 500 == 0)
                QCoreApplication::processEvents();
        }
        // Taken before the wait below, so that the limit on announcements is worked out from the
        // flood's own length.
        const qint64 floodMs = flood.elapsed();
        const QString newest = QStringLiteral("<Bob>line %1").arg(kLines - 1);
        // The check for an empty spy comes first because last() must not be called on an empty
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && said(spy).last().endsWith(newest), kWait);
        const QStringList texts = said(spy);
        QVERIFY2(texts.size() <= mostAnnouncementsWithin(floodMs),
                 qPrintable(QStringLiteral("%1 announcements in %2 ms").arg(texts.size()).arg(floodMs)));
        // The first lines, then how many came after them: so far, and in all.
        qsizetype soFar = 0;
        for (const QString &text : texts.mid(1)) {
            // Each sum covers all lines since the first announcement, not just those since the
            // previous sum, so the numbers may not fall.
            QVERIFY2(countedLines(text) >= soFar, qPrintable(texts.join(u'|')));
            soFar = countedLines(text);
        }
        // If the first announcement held one line, the last must count 49999: no line is lost or
        // counted twice.
        QCOMPARE(countedLines(texts.first()) + countedLines(texts.last()), kLines);
    }

    void shouldSayAStatusAfterTheLinesThatCameBeforeIt()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        window->Text5->appendText(QStringLiteral("one\r\n"));
        window->Text5->appendText(QStringLiteral("two\r\nthree\r\n"));
        // The first line was said at once and two are still held. The status must push them out
        // before itself, or the user would hear that the chat closed before its last lines.
        window->announcer->announce(Status::Closed);
        QTRY_COMPARE_WITH_TIMEOUT(said(spy), (QStringList{"one", "2 new lines, the newest: three", Status::Closed}),
                                  kWait);
        // With no lines waiting, a status is said at once.
        window->announcer->announce(Status::Connecting);
        // Compared without a retry, so the announcement has to happen within the call.
        QCOMPARE(said(spy).last(), Status::Connecting);
    }

    void shouldSayEachNewStatusInBothRoles()
    {
        LinkedWindows windows;
        // The spies are set up before linking because the listening and connecting statuses are
        // said during it.
        QSignalSpy serverSaid(windows.server->announcer, &Announcer::announced);
        QSignalSpy clientSaid(windows.client->announcer, &Announcer::announced);
        QVERIFY(windows.link());
        // Each side also hears whom it is linked with, as its tool tip says.
        QTRY_COMPARE_WITH_TIMEOUT(
            said(serverSaid).mid(0, 2),
            (QStringList{Status::Listening + QString::number(windows.port), shownToolTip(windows.server->Label7)}),
            kWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            said(clientSaid).mid(0, 3),
            (QStringList{Status::Connecting, Status::Connected,
                         Status::ConnectedWith + "127.0.0.1 port " + QString::number(windows.port)}),
            kWait);
        // The comparison above would also pass with a wrong tool tip on both sides, so its
        // beginning is checked separately.
        QVERIFY(said(serverSaid).at(1).startsWith(Status::ConnectedWith));
        click(windows.client->Command3);
        // The closing side speaks at once, whereas the other side learns of it over the connection
        // and is given time.
        QCOMPARE(said(clientSaid).last(), Status::Closed);
        QTRY_VERIFY_WITH_TIMEOUT(said(serverSaid).contains(Status::Closed), kWait);
    }

    void shouldSayWhyAConnectionFailed()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        connectThroughControls(*window, QStringLiteral("127.0.0.1"), QString::number(freeTcpPort()));
        QTRY_VERIFY_WITH_TIMEOUT(!shownToolTip(window->Label7).isEmpty(), kWait);
        QCOMPARE(said(spy), (QStringList{Status::Connecting, shownToolTip(window->Label7)}));
        // A reason that looks like markup is said as it reads.
        spy.clear();
        // The spy was emptied, so its first entry belongs to this attempt. value(0) gives an empty
        // string while there is none, where at(0) would not be allowed.
        connectThroughControls(*window, QStringLiteral("127.0.0.1"), QStringLiteral("<b>1234"));
        QTRY_COMPARE_WITH_TIMEOUT(said(spy).value(0), QStringLiteral("<b>1234 is not a port number from 1 to 65535"),
                                  kWait);
    }

    void shouldShowEachAnnouncementAsANotificationOfItsOwn()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        window->announcer->announce(QStringLiteral("first"));
        window->announcer->announce(QStringLiteral("second"));
        // The screen reader reads the first after the second was shown: it
        // must still have its own text.
        QStringList shown;
        // Widgets are found by object name, including hidden ones. Role and focus policy must be
        // right for all of them: a notification that took the focus would pull the user out of the
        // entry line. Only visible ones count as shown.
        for (QWidget *speaker : window->findChildren<QWidget *>(QStringLiteral("announcement"))) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(speaker);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Notification);
            QCOMPARE(speaker->focusPolicy(), Qt::NoFocus);
            if (speaker->isVisible())
                shown << accessible->text(QAccessible::Name);
        }
        // The order of the child widgets need not be the order of speaking, so the texts are
        // sorted; the spy checks the order.
        shown.sort();
        QCOMPARE(shown, (QStringList{"first", "second"}));
        QCOMPARE(said(spy), (QStringList{"first", "second"}));
    }

    void shouldSayNothingWhileNoWindowOfTheProgramIsActive()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy spy(window->announcer, &Announcer::announced);
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), kWait);
        // Tries both sources, a log line and a direct announcement, while no window is active.
        window->Text5->appendText(QStringLiteral("unheard\n"));
        window->announcer->announce(QStringLiteral("unheard"));
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow(), kWait);
        window->announcer->announce(QStringLiteral("heard"));
        // Neither text may come once the window is active again: they are dropped, not saved up.
        QCOMPARE(said(spy), QStringList{"heard"});
    }
};

// The include after it is needed because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(AnnouncerTest)
#include "tst_announcer.moc"
