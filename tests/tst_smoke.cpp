/*
 * Links two windows as server and client, types a line into the client's entry and checks the logs
 * at both ends.
 */
#include <QLabel>
#include <QTest>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

// The two windows link and a line crosses: the road every other test takes.
class SmokeTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCarryALineBetweenTwoLinkedWindows()
    {
        LinkedWindows pair;
        QVERIFY(pair.link());
        // The client's greeting has no line break, so the typed line follows it directly in the
        // server's log.
        QTRY_COMPARE(pair.server->Text5->text(), QStringLiteral("USER"));
        pair.client->Text6->setText(QStringLiteral("hello"));
        QTest::keyClick(pair.client->Text6, Qt::Key_Return);
        QTRY_COMPARE(pair.server->Text5->text(), QStringLiteral("USER<Guest>hello\r\n"));
        QCOMPARE(pair.client->Text5->text(), QStringLiteral("<Guest>hello\r\n"));
        QVERIFY(pair.client->Text6->text().isEmpty());
    }
};

QTEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
