/*
 * Checks the chat window's form against its design: geometry, texts, fonts, colours, pictures,
 * menu, window flags, accessible names and the few mouse and key actions tied to them. A function
 * ending in _data fills a table, and Qt Test runs its namesake once for each row, which QFETCH
 * reads by column name and type. Designed values are read from a bare Form1 that is not shown,
 * while anything about visibility, painting, hovering or input goes through openWindow() and
 * showTab(). The helpers at the top turn different widget kinds into comparable strings, so one
 * test body can serve a whole table of controls.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/controls/TabStrip.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

// The layout is drawn in twips, at 12 twips to the pixel.
int pixels(int twips) { return qRound(twips / 12.0); }

// What a control shows as its caption or text.
QString captionOf(QWidget *control)
{
    // The casts are tried in turn and the first kind that fits gives the text, so a new kind of
    // captioned control needs a branch here before its caption can be tested.
    if (auto *frame = qobject_cast<QGroupBox *>(control))
        return frame->title();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    // The common base covers push buttons and radio buttons alike. The text keeps its mnemonic
    // mark, so Command2 gives "&Connect" here, while its accessible name is plain "Connect".
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return box->text();
    if (auto *entry = qobject_cast<EntryLine *>(control))
        return entry->text();
    if (auto *log = qobject_cast<ChatLog *>(control))
        return log->text();
    // A control of none of these kinds gives a null string, which compares equal to the empty
    // caption in the table.
    return QString();
}

QString accessibleText(QWidget *widget, QAccessible::Text which)
{
    // The toolkit keeps the interface in its own cache and owns it, so the pointer must not be
    // deleted here.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QStringLiteral("<no accessible interface>");
}

// The tool tip label that is showing right now, if any.
QLabel *toolTipLabel()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A closed tip can linger as a hidden widget until the event loop deletes it, so the name
        // alone is not enough. The name is the one Qt gives its own tip label, whose class is
        // private.
        if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
            return qobject_cast<QLabel *>(window);
    }
    return nullptr;
}

// Hovers over a control long enough for its tool tip, as the toolkit asks.
void hover(QWidget *control)
{
    const QPoint at = control->rect().center();
    // The event carries the point twice: in the control's coordinates, and on the screen, where
    // the tip is placed.
    QHelpEvent event(QEvent::ToolTip, at, control->mapToGlobal(at));
    // Sending the event directly skips the wake-up delay of a real hover, and the control has
    // handled it when the call returns. A control without a tip leaves the event ignored, and Qt
    // then offers it to the parents, so a tip on a panel would show for its children too.
    QApplication::sendEvent(control, &event);
}

} // namespace

// The window as its designer left it: controls, texts, looks, pictures and
// the window's own settings.
class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row as well as after each plain test, so a tip raised by one
    // hover is told to go before the next window opens.
    void cleanup() { QToolTip::hideText(); }

    void shouldPlaceEveryControlAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("container");
        // The rectangle stays in design units here and is turned into pixels only when compared,
        // so the table can be read against the design.
        QTest::addColumn<QRect>("twips");

        // Left and top count from the container, not from the window, just as a widget's geometry
        // counts from its parent.
        auto row = [](const char *name, const char *kind, const char *container, int left, int top, int width,
                      int height) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                                << QString::fromLatin1(container) << QRect(left, top, width, height);
        };
        // The strip and the three panels are siblings under the form. Since the panels are not
        // pages of the strip, the strip's own page switching does not show or hide them.
        row("SSTab1", "TabStrip", "Form1", 0, 0, 4848, 6372);
        row("Frame5", "QGroupBox", "Form1", 120, 1440, 4575, 3615);
        row("Frame4", "QGroupBox", "Form1", 120, 360, 4575, 5772);
        row("Frame1", "QGroupBox", "Form1", 120, 2280, 4575, 3615);
        // A top of 5760 twips is pixel 480 in a panel 481 pixels high, so all but the first row of
        // this box lies below the panel's edge.
        row("Text7", "QLineEdit", "Frame4", 2640, 5760, 1812, 336);
        row("Text6", "EntryLine", "Frame4", 120, 4968, 4335, 276);
        row("Text5", "ChatLog", "Frame4", 120, 240, 4335, 4692);
        row("Image4", "PictureBox", "Frame4", 3840, 5400, 288, 264);
        row("Image3", "PictureBox", "Frame4", 3360, 5400, 288, 264);
        row("Image2", "PictureBox", "Frame4", 4200, 5400, 288, 264);
        // The two lines run from (x, 5400) to (x, 5640), one pixel wide.
        row("Line2", "QFrame", "Frame4", 3240, 5400, 12, 240);
        row("Line1", "QFrame", "Frame4", 3720, 5400, 12, 240);
        row("Command3", "QPushButton", "Frame1", 3120, 2760, 1335, 255);
        row("Text4", "QLineEdit", "Frame1", 2280, 3240, 2175, 285);
        row("Command2", "QPushButton", "Frame1", 120, 2760, 1455, 255);
        row("Command1", "QPushButton", "Frame1", 1680, 2760, 1335, 255);
        row("Text3", "QLineEdit", "Frame1", 3240, 2280, 1215, 276);
        row("Frame3", "QGroupBox", "Frame1", 2400, 840, 2055, 1215);
        row("Text2", "QLineEdit", "Frame3", 120, 720, 1815, 288);
        row("Label3", "QLabel", "Frame3", 240, 360, 1695, 255);
        row("Frame2", "QGroupBox", "Frame1", 120, 840, 2055, 1215);
        row("Text1", "QLineEdit", "Frame2", 120, 720, 1815, 276);
        row("Label2", "QLabel", "Frame2", 120, 360, 1815, 255);
        row("Option2", "QRadioButton", "Frame1", 3600, 360, 855, 255);
        row("Option1", "QRadioButton", "Frame1", 2520, 360, 975, 255);
        row("Label5", "QLabel", "Frame1", 240, 3240, 1935, 255);
        row("Label4", "QLabel", "Frame1", 120, 2280, 3015, 375);
        row("Label1", "QLabel", "Frame1", 120, 240, 2415, 495);
        // 3300 by 1464 twips is 275 by 122 pixels, the logo's own size, so the picture needs no
        // scaling. The three small pictures work out the same way: 288 by 264 twips is 24 by 22
        // pixels.
        row("Image1", "PictureBox", "SSTab1", 720, 600, 3300, 1464);
        row("Label7", "QLabel", "SSTab1", 720, 6000, 3852, 252);
        row("Label6", "QLabel", "SSTab1", 120, 6000, 732, 252);
    }

    void shouldPlaceEveryControlAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, container);
        QFETCH(QRect, twips);

        auto window = openWindow();
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY(control);
        // This names the exact class, where a cast would also accept a subclass. A control swapped
        // for a derived type therefore fails here until its row is changed.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        // QVERIFY leaves the function on failure, so the parent's name below is never read through
        // a null pointer.
        QVERIFY(control->parentWidget());
        QCOMPARE(control->parentWidget()->objectName(), container);
        // Each of the four numbers is rounded by itself. Frame5, at 120, 1440 with 4575 by 3615
        // twips, must be at 10, 120 with 381 by 301 pixels, as 381.25 and 301.25 round down.
        QCOMPARE(control->geometry(),
                 QRect(pixels(twips.left()), pixels(twips.top()), pixels(twips.width()), pixels(twips.height())));
    }

    void shouldShowDesignedTextsAndToolTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");

        // The tip defaults to empty, so a row that names none asserts that the control has no tool
        // tip. The misspellings in some texts are part of what is compared, so correcting one in
        // the form means changing its row too.
        auto row = [](const char *name, const char *caption, const char *toolTip = "") {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                                << QString::fromLatin1(toolTip);
        };
        row("Frame1", "Connection");
        row("Label1", "Are you going to be a client or a server?");
        row("Option1", "Client");
        row("Option2", "Server");
        row("Frame2", "Client");
        row("Label2", "Port to connect to:");
        row("Text1", "1234");
        row("Frame3", "Server");
        row("Label3", "Port to listen to:");
        row("Text2", "1234");
        row("Label4", "What is your nickname or your handle?");
        row("Text3", "Guest", "Enter a screen name to use in chat");
        row("Command2", "&Connect");
        row("Command1", "&Listen");
        row("Command3", "&Close");
        row("Label5", "IP Address to connet to:");
        row("Text4", "127.0.0.1", "Enter the IP Adress of the server you want to connect to");
        row("Frame4", "Chat");
        row("Text5", "");
        row("Text6", "", "Enter textt to send to chat");
        row("Image3", "", "Close connection");
        row("Image4", "");
        row("Image2", "", "Send text to chat");
        row("Text7", "USER");
        row("Frame5", "Other");
        row("Image1", "");
        row("Label6", "Status:");
        row("Label7", "");
    }

    void shouldShowDesignedTextsAndToolTips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);

        // Designed, before start-up replaces the server address.
        Form1 window;
        auto *control = window.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(captionOf(control), caption);
        QCOMPARE(control->toolTip(), toolTip);
    }

    void shouldShowToolTipOnHover_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");

        QTest::newRow("send picture") << "Image2"
                                      << "Send text to chat";
        QTest::newRow("close picture") << "Image3"
                                       << "Close connection";
        QTest::newRow("emoticon picture") << "Image4"
                                          << "";
        QTest::newRow("entry line") << "Text6"
                                    << "Enter textt to send to chat";
        QTest::newRow("screen name") << "Text3"
                                     << "Enter a screen name to use in chat";
        QTest::newRow("server address") << "Text4"
                                        << "Enter the IP Adress of the server you want to connect to";
    }

    void shouldShowToolTipOnHover()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);

        auto window = openWindow();
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY(control);
        // The window opens on the connection tab, so only the controls inside the chat panel need
        // the switch. Text3 and Text4 are hovered where they are.
        if (window->Frame4->isAncestorOf(control)) {
            showTab(*window, 1);
            QCOMPARE(window->SSTab1->currentIndex(), 1);
        }
        QVERIFY(control->isVisible());
        hover(control);
        // An empty expectation means that no tip may appear. There is nothing to wait for in that
        // case, since the hover has already been handled, so the check is made once and the row
        // ends.
        if (shown.isEmpty()) {
            QVERIFY(!toolTipLabel());
            return;
        }
        // A tip that should show is polled for, as the label may take a moment to become visible.
        QTRY_VERIFY(toolTipLabel());
        QCOMPARE(accessibleText(toolTipLabel(), QAccessible::Name), shown);
    }

    void shouldUseDesignedFonts_data()
    {
        QTest::addColumn<QString>("name");
        // Frame5, the hidden Text7, the pictures and the separators are not in this list, so their
        // fonts are free to differ.
        for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4",   "Label1",   "Label2",  "Label3", "Label4",
                                 "Label5", "Label6", "Label7", "Option1",  "Option2",  "Text1",   "Text2",  "Text3",
                                 "Text4",  "Text5",  "Text6",  "Command1", "Command2", "Command3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shouldUseDesignedFonts()
    {
        QFETCH(QString, name);

        Form1 window;
        auto *control = window.findChild<QWidget *>(name);
        QVERIFY(control);
        // This is the font asked for, not the one found on the machine. QFontInfo further down
        // tells which family really draws the text.
        const QFont font = control->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        // A font set in points reports -1 here, so the size has to be given in pixels. That keeps
        // the text the same height whatever the screen's resolution.
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
        // Where Arial is missing, fontconfig stands in its metric twin.
        const QString shownFamily = QFontInfo(font).family();
        QVERIFY2(shownFamily == QLatin1String("Arial") || shownFamily == QLatin1String("Liberation Sans"),
                 qPrintable(shownFamily));
    }

    void shouldShowTwoBoldTabsWithConnectionSetupCurrent()
    {
        auto window = openWindow();
        QTabBar *bar = window->SSTab1->tabBar();
        QCOMPARE(bar->count(), 2);
        QCOMPARE(bar->tabText(0), QStringLiteral("Connection Setup"));
        QCOMPARE(bar->tabText(1), QStringLiteral("Chat"));
        QCOMPARE(window->SSTab1->currentIndex(), 0);
        QCOMPARE(window->SSTab1->tabPosition(), QTabWidget::North);
        // A tab whose colour was never set reports an invalid colour, which is not equal to black.
        // Both tabs must therefore be given black explicitly rather than inherit it from the
        // palette.
        QCOMPARE(bar->tabTextColor(0), QColor(Qt::black));
        QCOMPARE(bar->tabTextColor(1), QColor(Qt::black));
        const QFont font = bar->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pixelSize(), 17);
        QCOMPARE(font.weight(), QFont::Bold);
        // 295 twips high: the Chat panel starts just below the row.
        QCOMPARE(bar->tabRect(0).height(), pixels(295));
        // The bar's rectangle counts from the strip and the panel's from the window. They can be
        // compared directly only because the strip sits at 0, 0; the panel's top is 360 twips, or
        // pixel 30.
        QVERIFY(bar->geometry().bottom() < window->Frame4->geometry().top());
        QCOMPARE(window->SSTab1->palette().color(QPalette::Window), QColor(192, 192, 192));
    }

    void shouldShowTabZeroControlsOnlyOnTabZero()
    {
        auto window = openWindow();
        // The text is set before the tabs change so that the end of the test can show that hiding
        // and showing the label did not lose it.
        window->Label7->setText(Status::Connected);
        // These three are children of the strip itself and not of one of its pages, so changing
        // the page alone would leave them showing on both tabs.
        const QList<QWidget *> tabZero = {window->Image1, window->Label6, window->Label7};
        for (QWidget *control : tabZero)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        showTab(*window, 1);
        QCOMPARE(window->SSTab1->currentIndex(), 1);
        for (QWidget *control : tabZero)
            QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
        // Going back matters as much as leaving: a control that was hidden and never shown again
        // would pass the check above and fail the one below.
        showTab(*window, 0);
        QCOMPARE(window->SSTab1->currentIndex(), 0);
        for (QWidget *control : tabZero)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        QCOMPARE(window->Label7->text(), Status::Connected);
        // They lie in front of the tab strip's page, not behind it.
        QCOMPARE(window->SSTab1->childAt(window->Label7->geometry().center()), window->Label7);
    }

    void shouldHaveDesignedLooks()
    {
        Form1 window;
        QVERIFY(window.Option1->isChecked());
        QVERIFY(!window.Option2->isChecked());
        QCOMPARE(window.Text7->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(window.Frame5->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        // The panel is an empty frame, and a child widget added to it would fail here.
        QVERIFY(window.Frame5->findChildren<QWidget *>().isEmpty());
        QVERIFY(!window.Label6->autoFillBackground()); // transparent
        QVERIFY(window.Label7->autoFillBackground()); // opaque
        // All seven labels must wrap, including those whose present text fits on one line.
        for (QLabel *label :
             {window.Label1, window.Label2, window.Label3, window.Label4, window.Label5, window.Label6, window.Label7})
            QVERIFY2(label->wordWrap(), qPrintable(label->objectName()));

        // The chat log: locked, multi-line, word-wrapped, with a vertical
        // scroll bar.
        QVERIFY(window.Text5->isReadOnly());
        // Read-only, wrapping and the scroll bar are set independently of each other, so each is
        // checked by itself.
        QVERIFY(window.Text5->wrapsAtWidth());
        QCOMPARE(window.Text5->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // The separators are thin solid lines.
        for (QFrame *line : {window.Line1, window.Line2}) {
            // The shape makes it a vertical line and the plain shadow draws it flat, without the
            // light and dark edges of a sunken or raised one.
            QCOMPARE(line->frameShape(), QFrame::VLine);
            QCOMPARE(line->frameShadow(), QFrame::Plain);
        }
    }

    void shouldDrawStatusLineOnItsOwnBackground()
    {
        auto window = openWindow();
        // The grab paints the strip with its children, in the strip's coordinates. Both labels are
        // its direct children, so their geometry can index the image as it is, given one image
        // pixel to each widget pixel.
        const QImage tabStrip = window->SSTab1->grab().toImage();
        // A corner that no letter reaches: the status line is empty.
        const QColor statusLine = tabStrip.pixelColor(window->Label7->geometry().topLeft() + QPoint(2, 2));
        const QColor underStatus = tabStrip.pixelColor(window->Label6->geometry().topLeft() + QPoint(1, 1));
        QCOMPARE(underStatus, QColor(192, 192, 192)); // "Status:" is see-through
        // The status line fills itself with the application's window colour and not with the grey
        // that the strip's palette holds.
        QCOMPARE(statusLine, QApplication::palette().color(QPalette::Window));
        // This guards the test itself: if the application's window colour were the same grey, the
        // two comparisons above could not tell an opaque label from a see-through one.
        QVERIFY(statusLine != underStatus);
    }

    void shouldShowPicturesAtTheirOwnSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");

        QTest::newRow("logo") << "Image1" << QSize(275, 122);
        QTest::newRow("send") << "Image2" << QSize(24, 22);
        QTest::newRow("close") << "Image3" << QSize(24, 22);
        QTest::newRow("emoticon") << "Image4" << QSize(24, 22);
    }

    void shouldShowPicturesAtTheirOwnSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);

        Form1 window;
        auto *picture = window.findChild<PictureBox *>(name);
        QVERIFY(picture);
        // The picture and its widget must both have the size in the row, and scaling must be off.
        // An image file of another size therefore fails here instead of being stretched or cut.
        QCOMPARE(picture->pixmap().size(), size);
        QCOMPARE(picture->size(), size);
        QVERIFY(!picture->hasScaledContents());
    }

    void shouldClickPictureOnlyForLeftClickInside_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("clicks");

        QTest::newRow("middle") << Qt::LeftButton << QPoint(12, 11) << QPoint(12, 11) << 1;
        QTest::newRow("top left corner") << Qt::LeftButton << QPoint(0, 0) << QPoint(0, 0) << 1;
        // The picture is 24 by 22 pixels, so 23, 21 is the last pixel that still belongs to it.
        QTest::newRow("bottom right corner") << Qt::LeftButton << QPoint(23, 21) << QPoint(23, 21) << 1;
        // Pixel 40 is past the picture's right edge at 23 but still inside the holder, which is
        // 100 wide.
        QTest::newRow("released outside") << Qt::LeftButton << QPoint(12, 11) << QPoint(40, 11) << 0;
        QTest::newRow("right button") << Qt::RightButton << QPoint(12, 11) << QPoint(12, 11) << 0;
    }

    void shouldClickPictureOnlyForLeftClickInside()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, clicks);

        QWidget holder;
        holder.resize(100, 50);
        // The holder owns the picture and deletes it at the end of the row.
        auto *picture = new PictureBox(QStringLiteral(":/pictures/send.bmp"), &holder);
        picture->setGeometry(0, 0, 24, 22);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QSignalSpy clicked(picture, &PictureBox::clicked);
        QTest::mousePress(picture, button, Qt::NoModifier, press);
        // The release is handed to the picture even when its point lies outside, as happens on a
        // real desktop while a button is held. The picture itself has to notice that the point is
        // out of bounds.
        QTest::mouseRelease(picture, button, Qt::NoModifier, release);
        QCOMPARE(clicked.count(), clicks);
    }

    void shouldClickPictureOncePerClick_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("clicks");

        for (const char *name : {"Image2", "Image3", "Image4"}) {
            // A double click counts as one click, so its second press must not start another,
            // while two separate clicks count as two.
            QTest::addRow("%s, double click", name) << name << true << 1;
            QTest::addRow("%s, two clicks", name) << name << false << 2;
        }
    }

    void shouldClickPictureOncePerClick()
    {
        QFETCH(QString, name);
        QFETCH(bool, doubleClick);
        QFETCH(int, clicks);

        auto window = openWindow();
        showTab(*window, 1);
        auto *picture = window->findChild<PictureBox *>(name);
        QVERIFY(picture && picture->isVisible());
        // Only the picture is under test: its handler's box or menu would
        // take the next press for itself.
        QVERIFY(disconnect(picture, &PictureBox::clicked, nullptr, nullptr));
        // The spy has to come after the disconnect, which drops every connection of the signal and
        // would cut the spy off too. The disconnect also returns false when nothing was connected,
        // so it proves that each picture had a handler.
        QSignalSpy clicked(picture, &PictureBox::clicked);
        // Through the window, as the window system delivers them: a double
        // click is a press, a release, a second press with its double click,
        // and a release.
        QWindow *screenWindow = window->windowHandle();
        // Events sent to the native window need window coordinates, so the picture's centre is
        // mapped up through its panel.
        const QPoint middle = picture->mapTo(window.get(), picture->rect().center());
        if (doubleClick) {
            QTest::mouseDClick(screenWindow, Qt::LeftButton, Qt::NoModifier, middle);
        } else {
            // Qt Test spaces the time stamps of separate clicks wider than the double-click
            // interval, so these two are not merged into a double click.
            QTest::mouseClick(screenWindow, Qt::LeftButton, Qt::NoModifier, middle);
            QTest::mouseClick(screenWindow, Qt::LeftButton, Qt::NoModifier, middle);
        }
        QCOMPARE(clicked.count(), clicks);
    }

    void shouldHaveDesignedWindowSettings()
    {
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvanto Chat"));
        QCOMPARE(window->size(), QSize(403, 531));
        // Equal minimum and maximum sizes are what keep the window from being resized. The strip,
        // at 4848 twips or 404 pixels, is one pixel wider than the window's 403.
        QCOMPARE(window->minimumSize(), QSize(403, 531));
        QCOMPARE(window->maximumSize(), QSize(403, 531));

        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::Tool)); // closing it must still end the program

        const QList<QSize> iconSizes = window->windowIcon().availableSizes();
        QVERIFY2(iconSizes.contains(QSize(16, 16)), "no 16 x 16 icon");
        QVERIFY2(iconSizes.contains(QSize(32, 32)), "no 32 x 32 icon");

        // Centred, give or take the frame that the desktop draws round it.
        const QPoint offCentre = window->geometry().center() - window->screen()->availableGeometry().center();
        // The difference is what the desktop adds around the client area. Without a frame it is
        // zero, and the tolerance below shrinks to the one pixel that halving odd sizes can cost.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        QVERIFY2(qAbs(offCentre.x()) <= frame.width() + 1 && qAbs(offCentre.y()) <= frame.height() + 1,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    }

    void shouldShowNoMenuBar()
    {
        auto window = openWindow();
        QVERIFY(window->findChildren<QMenuBar *>().isEmpty());
        // A menu bar without a parent would not be found among the window's children, so the
        // top-level widgets are searched as well.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *topLevel : windows)
            QVERIFY2(!qobject_cast<QMenuBar *>(topLevel) || !topLevel->isVisible(), "a menu bar shows");
        // The tab strip starts right at the top of the client area.
        QCOMPARE(window->SSTab1->y(), 0);
        QVERIFY(!window->mnuList->isVisible());
    }

    void shouldHaveHiddenEmoticonMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("number");

        QTest::newRow("s1") << "s1"
                            << "Smile" << 0;
        QTest::newRow("s2") << "s2"
                            << "Frown" << 1;
        QTest::newRow("s3") << "s3"
                            << "Laughing" << 2;
        QTest::newRow("s4") << "s4"
                            << "Yelling" << 3;
        QTest::newRow("s5") << "s5"
                            << "Confused" << 4;
        QTest::newRow("s6") << "s6"
                            << "Cool" << 5;
    }

    void shouldHaveHiddenEmoticonMenu()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, number);

        Form1 window;
        QCOMPARE(window.mnuList->objectName(), QStringLiteral("mnuList"));
        QCOMPARE(window.mnuList->title(), QStringLiteral("mnuList"));
        QVERIFY(window.mnuList->isHidden());
        // The order of the actions counts: the number in each row is both the entry's place in the
        // menu and the value stored in its data, so reordering entries without renumbering them
        // fails.
        const QList<QAction *> entries = window.mnuList->actions();
        QCOMPARE(entries.size(), 6);
        QAction *entry = entries.at(number);
        QCOMPARE(entry->objectName(), name);
        // The entry at that place and the one found by name must be the same object, which rules
        // out a second action with the same caption.
        QCOMPARE(entry, window.findChild<QAction *>(name));
        QCOMPARE(entry->text(), caption);
        QCOMPARE(entry->data().toInt(), number);
        QVERIFY(entry->isEnabled() && entry->isVisible());
        QVERIFY(!entry->isCheckable());
        QVERIFY(entry->shortcut().isEmpty());
    }

    void shouldNeverShowEchoNameBox_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");

        QTest::newRow("connection tab") << 0 << "USER";
        QTest::newRow("chat tab") << 1 << "USER";
        QTest::newRow("chat tab, other name") << 1 << "Guest";
        QTest::newRow("connection tab, empty name") << 0 << "";
    }

    void shouldNeverShowEchoNameBox()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);

        auto window = openWindow();
        window->Text7->setText(text);
        showTab(*window, tab);
        QCOMPARE(window->SSTab1->currentIndex(), tab);
        // This asks whether the box was hidden on its own account. On the connection tab the whole
        // chat panel is hidden, so isVisible() would be false even for a box that nobody had
        // hidden.
        QVERIFY(window->Text7->isHidden());
        QVERIFY(!window->Text7->isVisible());
        // Back and forth: showing the Chat panel again must not show it.
        showTab(*window, 1 - tab);
        // The two tabs are numbered 0 and 1, so one minus the tab is the other one: from 1 it goes
        // to 0 and then back to 1.
        QCOMPARE(window->SSTab1->currentIndex(), 1 - tab);
        showTab(*window, tab);
        QCOMPARE(window->SSTab1->currentIndex(), tab);
        QVERIFY(!window->Text7->isVisible());
        // Hiding the box must not touch its contents: it still holds the name, even an empty one.
        QCOMPARE(window->Text7->text(), text);
    }

    void shouldHaveDesignedFlagsBeforeStartUp()
    {
        Form1 window; // not shown: start-up has not run
        // In a window that was never shown nothing is visible, so the test asks for the hidden
        // flag, which stays off for a child until something hides it.
        for (QWidget *panel : {window.Frame1, window.Frame4, window.Frame5})
            QVERIFY2(!panel->isHidden(), qPrintable(panel->objectName()));
        // Every designed control (not the toolkit's own parts, nor the menu,
        // which is hidden until it pops up).
        const QRegularExpression designed(QStringLiteral("^(Frame|Label|Text|Command|Option|Image|Line|SSTab)\\d$"));
        const auto controls = window.findChildren<QWidget *>(designed);
        // The sum runs in the order frames, labels, text boxes, command buttons, option buttons,
        // pictures, lines and tab strip, 31 in all. The placement table has a row for each, so a
        // new control has to be added in both places.
        QCOMPARE(controls.size(), 5 + 7 + 7 + 3 + 2 + 4 + 2 + 1);
        for (QWidget *control : controls) {
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
            // Comparing two booleans checks both directions at once: Text7 must be hidden, and no
            // other control may be.
            QCOMPARE(control->isHidden(), control == window.Text7);
        }
        QVERIFY(window.Label7->text().isEmpty());
        QVERIFY(window.Text5->text().isEmpty());
        QCOMPARE(window.Text4->text(), QStringLiteral("127.0.0.1"));
    }

    void shouldShowEveryTextAsPlainText_data()
    {
        QTest::addColumn<QString>("text");

        // The tag is never closed, yet it is enough for Qt's automatic format detection to take
        // the text for markup.
        QTest::newRow("bold tag") << "<b>1234";
        QTest::newRow("closed tags") << "<b>bold</b> and <i>italic</i>";
        QTest::newRow("entity") << "&lt;not a tag&gt; &amp;";
        QTest::newRow("html document") << "<html><body><h1>Hi</h1></body></html>";
        QTest::newRow("comparison") << "a < b && c > d";
        // HTML would fold the two blanks into one, so this row also catches a text that was
        // escaped but is still laid out as markup.
        QTest::newRow("markup and blanks") << "<b>  two blanks";
    }

    void shouldShowEveryTextAsPlainText()
    {
        QFETCH(QString, text);

        auto window = openWindow();
        for (QLabel *label : {window->Label1, window->Label2, window->Label3, window->Label4, window->Label5,
                              window->Label6, window->Label7}) {
            // The format is checked apart from the text, because a label left on automatic
            // detection would pass for any text without tags.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            label->setText(text);
            QCOMPARE(accessibleText(label, QAccessible::Name), text);
        }

        // A tool tip shows its text as given, never as markup.
        Form1::setPlainToolTip(window->Label7, text);
        // Qt has no format setting for tool tips and decides by the text whether it is markup.
        // That is why the tip is set through the form's helper, and why the result is read from
        // the label that pops up.
        hover(window->Label7);
        QTRY_VERIFY(toolTipLabel());
        QCOMPARE(accessibleText(toolTipLabel(), QAccessible::Name), text);

        // The call returns while the box is still open, which lets the checks below read it. The
        // guarded pointer turns null if the box is deleted.
        QPointer<QMessageBox> box = window->showMessageBox(text, Form1::Title);
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->windowTitle(), Form1::Title);
        // Answering comes last, since the box's properties can only be read while it is there.
        QCOMPARE(answerMessageBox(*window).text, text);
    }

    void shouldShowMessageBoxWithPlainOkButton()
    {
        // As the styles of some desktops do: an icon on each standard button.
        class ButtonIconsStyle : public QProxyStyle
        {
        public:
            ButtonIconsStyle()
                : QProxyStyle(QStringLiteral("Fusion"))
            { }
            int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const override
            {
                // Only this one hint is forced on; every other question goes to Fusion, so the
                // rest of the window looks as usual.
                if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                    return 1;
                return QProxyStyle::styleHint(hint, option, widget, returnData);
            }
        };
        // The style has to be in place before the window and its box are built. The application
        // takes ownership of it and deletes it when another style is set.
        QApplication::setStyle(new ButtonIconsStyle);
        // The guard also runs when a check fails and leaves the function early, so later tests do
        // not inherit this style. It is declared before the window, so the window is destroyed
        // first.
        auto restoreStyle = qScopeGuard([] { QApplication::setStyle(QStringLiteral("Fusion")); });

        auto window = openWindow();
        QPointer<QMessageBox> box = window->showMessageBox(QStringLiteral("text"), Form1::Title);
        QVERIFY(box);
        const QList<QAbstractButton *> buttons = box->buttons();
        QCOMPARE(buttons.size(), 1);
        // With exactly one button in the box, matching its text to the standard Ok button shows
        // that it is that button.
        QCOMPARE(buttons.first()->text(), box->button(QMessageBox::Ok)->text());
        QVERIFY(!box->button(QMessageBox::Ok)->text().isEmpty());
        // The style asks for icons on standard buttons, so a null icon means that the box has
        // overruled it.
        QVERIFY(buttons.first()->icon().isNull());
        QVERIFY(box->iconPixmap().isNull());
        QVERIFY(answerMessageBox(*window).shown);
    }

    void shouldGiveEveryControlItsAccessibleName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");

        auto row = [](const char *name, const char *accessibleName) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(accessibleName);
        };
        // Edit fields have no caption of their own, so their names must be set by hand. These
        // differ from the labels beside them, for instance in having no colon.
        row("Text1", "Port to connect to");
        row("Text2", "Port to listen to");
        row("Text3", "Screen name");
        row("Text4", "Server address");
        row("Text5", "Chat log");
        row("Text6", "Entry line");
        // Pictures carry no text either. Here and for Image3 the name is the same as the tool tip,
        // while Image4 has a name but no tip.
        row("Image2", "Send text to chat");
        row("Image3", "Close connection");
        row("Image4", "Emoticons");
        row("Text7", "Echo name"); // never shown, but in the tree: not named after its panel
        // Captioned controls: their caption without the "&".
        row("Command1", "Listen");
        row("Command2", "Connect");
        row("Command3", "Close");
        row("Option1", "Client");
        row("Option2", "Server");
        row("Frame1", "Connection");
        row("Frame2", "Client");
        row("Frame3", "Server");
        row("Frame4", "Chat");
        row("Label1", "Are you going to be a client or a server?");
        row("Label2", "Port to connect to:");
        row("Label3", "Port to listen to:");
        row("Label4", "What is your nickname or your handle?");
        row("Label5", "IP Address to connet to:");
        row("Label6", "Status:");
    }

    void shouldGiveEveryControlItsAccessibleName()
    {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);

        Form1 window;
        auto *control = window.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(accessibleText(control, QAccessible::Name), accessibleName);
    }

    void shouldReadStatusLineAsItsTextWithStatusDescription()
    {
        auto window = openWindow();
        QCOMPARE(accessibleText(window->Label7, QAccessible::Description), QStringLiteral("Status"));
        // Changing the text must change the name and leave the description alone, so a screen
        // reader can tell both what the line says and what it is for.
        window->Label7->setText(Status::Closed);
        QCOMPARE(accessibleText(window->Label7, QAccessible::Name), Status::Closed);
        QCOMPARE(accessibleText(window->Label7, QAccessible::Description), QStringLiteral("Status"));
    }

    void shouldClickListenWithAltLOnlyWhileConnectionPanelShows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("clicks");

        QTest::newRow("connection tab") << 0 << 1;
        QTest::newRow("chat tab") << 1 << 0;
    }

    void shouldClickListenWithAltLOnlyWhileConnectionPanelShows()
    {
        QFETCH(int, tab);
        QFETCH(int, clicks);

        auto window = openWindow();
        window->activateWindow();
        // Shortcuts work only in the active window, so the key must not be sent before the desktop
        // has made it active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The click really starts listening, so the port has to be free; the designed 1234 might
        // be taken on this machine.
        window->Text2->setText(QString::number(freeTcpPort()));
        showTab(*window, tab);
        QCOMPARE(window->SSTab1->currentIndex(), tab);
        QSignalSpy listen(window->Command1, &QPushButton::clicked);
        // Keys normally go to the widget with the focus. When nothing has it, the window takes the
        // key, and the shortcut is looked up from there.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_L, Qt::AltModifier);
        // The key presses the button at once and releases it a moment later.
        QCOMPARE(window->Command1->isDown(), clicks == 1);
        // With one click expected, this waits up to ten seconds for the release. With none it
        // passes at once, and the check above has already shown that no press had begun.
        QTRY_COMPARE_WITH_TIMEOUT(listen.count(), clicks, 10000);
        // The effect must agree with the click count: the socket listens after the one click and
        // stays idle on the chat tab, where the button's panel is hidden and its mnemonic asleep.
        QCOMPARE(window->Winsock1->isListening(), clicks == 1);
        if (clicks == 1)
            QVERIFY(window->Label7->text().startsWith(Status::Listening));
        // Closing gives the port back before the next row; on the chat tab nothing was opened.
        window->Winsock1->Close();
    }
};

// QTEST_MAIN creates the full application object that widgets, styles and tool tips need. The
// class is declared in a source file, so the generated meta-object code has to be included after
// it.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
