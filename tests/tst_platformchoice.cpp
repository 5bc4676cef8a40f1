/*
 * Feeds PlatformChoice::preferredPlatform() with made-up command lines and environments and
 * compares the platform string that it returns. The real session plays no part: a row brings its
 * own arguments and variables, and the test turns the variables into a QProcessEnvironment. An
 * empty result stands for no request.
 */
#include <QProcessEnvironment>
#include <QTest>

#include "app/desktop/PlatformChoice.h"

using namespace Qt::StringLiterals;

// The window system backend the program asks Qt for, by the session it
// starts in and what its user has chosen.
class PlatformChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldRunOnXwaylandOnlyInGnomeWaylandSessionsUnlessTheUserChose_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArray>("platform");

        const QStringList program{u"kelvanto-chat"_s};
        // The two rows after the first leave out WAYLAND_DISPLAY and expect the same answer, so
        // the choice must not depend on it.
        const QStringList gnomeWayland{u"XDG_SESSION_TYPE=wayland"_s, u"XDG_CURRENT_DESKTOP=GNOME"_s,
                                       u"WAYLAND_DISPLAY=wayland-0"_s, u"DISPLAY=:0"_s};
        // Qt tries the names in a list like this from left to right, so wayland is what remains if
        // xcb cannot start.
        const QByteArray x11 = "xcb;wayland";
        QTest::newRow("GNOME on Wayland") << program << gnomeWayland << x11;
        // XDG_CURRENT_DESKTOP is a list divided by colons, and GNOME counts here as its second
        // entry.
        QTest::newRow("Ubuntu's GNOME") << program
                                        << QStringList{u"XDG_SESSION_TYPE=wayland"_s,
                                                       u"XDG_CURRENT_DESKTOP=ubuntu:GNOME"_s, u"DISPLAY=:0"_s}
                                        << x11;
        QTest::newRow("GNOME Classic") << program
                                       << QStringList{u"XDG_SESSION_TYPE=wayland"_s,
                                                      u"XDG_CURRENT_DESKTOP=GNOME-Classic:GNOME"_s, u"DISPLAY=:0"_s}
                                       << x11;
        QTest::newRow("QT_QPA_PLATFORM chosen")
            << program << gnomeWayland + QStringList{u"QT_QPA_PLATFORM=wayland"_s} << QByteArray();
        QTest::newRow("-platform chosen")
            << program + QStringList{u"-platform"_s, u"wayland"_s} << gnomeWayland << QByteArray();
        // Qt takes its options with one dash or two, so both spellings count as the user's choice.
        QTest::newRow("--platform chosen")
            << program + QStringList{u"--platform"_s, u"wayland"_s} << gnomeWayland << QByteArray();
        QTest::newRow("GNOME on X11") << program
                                      << QStringList{u"XDG_SESSION_TYPE=x11"_s, u"XDG_CURRENT_DESKTOP=GNOME"_s,
                                                     u"DISPLAY=:0"_s}
                                      << QByteArray();
        // Without DISPLAY there is no X server to connect to, even though the rest fits.
        QTest::newRow("GNOME without Xwayland")
            << program
            << QStringList{u"XDG_SESSION_TYPE=wayland"_s, u"XDG_CURRENT_DESKTOP=GNOME"_s,
                           u"WAYLAND_DISPLAY=wayland-0"_s}
            << QByteArray();
        QTest::newRow("Plasma on Wayland")
            << program << QStringList{u"XDG_SESSION_TYPE=wayland"_s, u"XDG_CURRENT_DESKTOP=KDE"_s, u"DISPLAY=:0"_s}
            << QByteArray();
        // Holds the letters GNOME but not as an entry of its own, so a plain search within the
        // text would give the wrong answer.
        QTest::newRow("a desktop named like GNOME")
            << program << QStringList{u"XDG_SESSION_TYPE=wayland"_s, u"XDG_CURRENT_DESKTOP=NotGNOME"_s, u"DISPLAY=:0"_s}
            << QByteArray();
        QTest::newRow("no session") << program << QStringList{u"DISPLAY=:0"_s} << QByteArray();
    }

    void shouldRunOnXwaylandOnlyInGnomeWaylandSessionsUnlessTheUserChose()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, platform);
        QProcessEnvironment environment;
        // Cuts at the first equals sign and keeps the rest whole, so a value may contain more of
        // them.
        for (const QString &variable : std::as_const(variables))
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QCOMPARE(PlatformChoice::preferredPlatform(arguments, environment), platform);
    }
};

// Runs without a GUI application, so it needs no display.
QTEST_GUILESS_MAIN(PlatformChoiceTest)
#include "tst_platformchoice.moc"
