// The window in every language the program speaks: each caption, label,
// option, tab and status shows whole in its control at the designed size,
// every access key is there and distinct on its tab, and a right-to-left
// language mirrors the window while each chat line keeps its own direction.

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "app/Form1.h"
#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/TabStrip.h"
#include "app/desktop/Announcer.h"
#include "app/desktop/Translations.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

// The languages of the program's translations, and English, its own.
QStringList languages()
{
    // "en" goes in first and by hand, whatever files the resource folder holds. The menu test
    // relies on that place: it drops the first name with mid(1).
    QStringList names{QStringLiteral("en")};
    const QStringList files = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("kelvanto-chat_*.qm")});
    // The name is cut at the first "_" and then at the first ".": "kelvanto-chat_ar.qm" gives
    // "ar.qm" and then "ar". A further "_" stays in the name, so a "pt_BR" would come through
    // whole.
    for (const QString &file : files)
        names << file.section(u'_', 1).section(u'.', 0, 0);
    return names;
}

// One row for each language.
void addLanguageRows(const QStringList &names)
{
    QTest::addColumn<QString>("language");
    for (const QString &language : names)
        QTest::newRow(qPrintable(language)) << language;
}

// A window built in one language, as the program builds it once the user's
// language is installed.
struct LanguageWindow
{
    explicit LanguageWindow(const QString &language)
        : translations(QLocale(language))
    {
        // The language goes in before the window is built, so that the window already finds it
        // while it sets its captions and direction.
        translations.install();
        window = openWindow();
    }
    // Members are built in the order they are declared and destroyed in reverse. The window
    // therefore goes first, and this object is still there for as long as the window lives.
    Translations translations;
    std::unique_ptr<Form1> window;
};

// The text as it shows: an access key's "&" is not drawn.
QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The mark is skipped and the character after it is taken as it is: "&Send" gives "Send"
        // and "A && B" gives "A & B". A lone "&" at the very end has nothing to mark and stays.
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// The room a control gives its text, and the text: the place its style draws
// the text in, and what the text takes there, laid out as the style lays it.
struct TextRoom
{
    // Both rectangles use the coordinates of the widget that draws the text, so one can be tested
    // against the other. Left as they are built, they are invalid, which is how roomOf() reports a
    // control it cannot measure.
    QRect room;
    QRect text;
};

// The caller names the style's element, because a push button keeps room for its frame and a radio
// button for its indicator. The text is laid out around the middle of that room, so a text that is
// too wide sticks out at both ends: 100 px in a room of 80 px starts 10 px before it.
TextRoom buttonRoom(QAbstractButton *button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    // Takes over the button's size, state, font and direction. The direction counts here: in a
    // right-to-left window the indicator of a radio button is on the other side.
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    // With the mnemonic flag the "&" takes no width, as in the drawn caption. Without it the text
    // would measure wider than it shows.
    const QRect text = button->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, option.text);
    return {room, text};
}

TextRoom groupBoxRoom(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    // The style sizes the caption's place to its text: that place must lie
    // within the frame.
    const QRect caption = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The room is the whole box, since the style gives the caption's place in the coordinates of
    // the box.
    return {box->rect(), caption};
}

// A label that wraps is measured wrapped, so a long text shows up as too high, not as too wide. A
// single word wider than the label still sticks out at the side. The contents rectangle leaves out
// the label's own frame and margins.
TextRoom labelRoom(QLabel *label)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return {room, label->fontMetrics().boundingRect(room, flags, label->text())};
}

TextRoom tabRoom(QTabBar *tabs, int index)
{
    // A tab narrower than its caption and the style's space beside it elides it.
    const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    // Half of the style's space comes off at each end: a tab 120 px wide with a space of 24 px
    // leaves 96 px for its caption.
    const QRect room = tabs->tabRect(index).adjusted(space / 2, 0, -space / 2, 0);
    return {room, tabs->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, tabs->tabText(index))};
}

// A control is named either by its object name or as "tab N", where N is the index on the tab
// strip: "tab 1" is read from its fifth character on as 1. A name that no widget has, or a widget
// of another kind, falls through the casts to an invalid room, and verifyTextFits() then fails
// with that name.
TextRoom roomOf(Form1 &window, const QString &control)
{
    if (control.startsWith(u"tab "))
        return tabRoom(window.SSTab1->tabBar(), control.mid(4).toInt());
    QWidget *widget = window.findChild<QWidget *>(control);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        return buttonRoom(button, QStyle::SE_PushButtonContents);
    if (auto *option = qobject_cast<QRadioButton *>(widget))
        return buttonRoom(option, QStyle::SE_RadioButtonContents);
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return groupBoxRoom(box);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return labelRoom(label);
    return {};
}

QString describe(const TextRoom &room, const QString &text)
{
    return QStringLiteral("%1 needs %2 x %3 px, its control gives %4 x %5 px at (%6, %7)")
        .arg(text)
        .arg(room.text.width())
        .arg(room.text.height())
        .arg(room.room.width())
        .arg(room.room.height())
        .arg(room.room.x())
        .arg(room.room.y());
}

// Takes the same names as roomOf() and must come after it. The last cast is used without a test,
// so the control has to exist and be a button, a group box or a label, which a valid room from
// roomOf() has already shown.
QString captionOf(Form1 &window, const QString &control)
{
    if (control.startsWith(u"tab "))
        return window.SSTab1->tabText(control.mid(4).toInt());
    QWidget *widget = window.findChild<QWidget *>(control);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    return qobject_cast<QLabel *>(widget)->text();
}

// The order of the checks matters: the control must be found before its caption is read, and an
// empty caption is reported as such, not as a text that does not fit. A failed check returns from
// this helper alone, so the calling test goes on, though it counts as failed.
void verifyTextFits(Form1 &window, const QString &control)
{
    const TextRoom room = roomOf(window, control);
    QVERIFY2(room.room.isValid(), qPrintable(control));
    const QString caption = shownCaption(captionOf(window, control));
    QVERIFY2(!caption.isEmpty(), qPrintable(control));
    QVERIFY2(room.room.contains(room.text), qPrintable(control + QStringLiteral(": ") + describe(room, caption)));
}

// The access key of a caption: Alt and the letter after "&", or none.
QKeySequence accessKey(const QString &caption) { return QKeySequence::mnemonic(caption); }

// The controls of the Connection Setup tab that take a key: its buttons and options.
QList<QAbstractButton *> connectionButtons(Form1 &window) { return window.Frame1->findChildren<QAbstractButton *>(); }

} // namespace

// Qt Test runs a test once for each row of the slot that has the same name with "_data" added; the
// chat line test alone has no such table. Each run builds windows of its own, so rows can be run
// singly and in any order.
class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldShowEveryCaptionWholeInItsControl_data();
    void shouldShowEveryCaptionWholeInItsControl();
    void shouldShowEveryStatusWholeInTheStatusLine_data();
    void shouldShowEveryStatusWholeInTheStatusLine();
    void shouldGiveEveryKeyedControlItsOwnAccessKey_data();
    void shouldGiveEveryKeyedControlItsOwnAccessKey();
    void shouldMirrorTheDesignedPlacesInARightToLeftLanguage_data();
    void shouldMirrorTheDesignedPlacesInARightToLeftLanguage();
    void shouldShowEachChatLineInItsOwnDirection();
    void shouldKeepTheDesignedDataInEveryLanguage_data();
    void shouldKeepTheDesignedDataInEveryLanguage();
    void shouldSumUpABurstInItsPluralForm_data();
    void shouldSumUpABurstInItsPluralForm();
    void shouldGiveTheEntryLinesMenuInQtsOwnWords_data();
    void shouldGiveTheEntryLinesMenuInQtsOwnWords();
};

// Makes one row for each pair of language and control, so a failure names both. With 17 controls,
// two languages give 34 rows. Label7 is not in the list: it is empty after start-up, which
// verifyTextFits() refuses, and the status test measures it instead.
void TranslationsTest::shouldShowEveryCaptionWholeInItsControl_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("control");
    const char *controls[] = {"tab 0",   "tab 1",   "Frame1",   "Frame2",   "Frame3",  "Frame4",
                              "Label1",  "Label2",  "Label3",   "Label4",   "Label5",  "Label6",
                              "Option1", "Option2", "Command1", "Command2", "Command3"};
    for (const QString &language : languages()) {
        for (const char *control : controls)
            QTest::addRow("%s %s", qPrintable(language), control) << language << QString::fromLatin1(control);
    }
}

void TranslationsTest::shouldShowEveryCaptionWholeInItsControl()
{
    QFETCH(QString, language);
    QFETCH(QString, control);
    LanguageWindow shown(language);
    // Frame4 stays hidden until the second tab is chosen, so its tab is opened first and the box
    // is measured as the user sees it.
    if (control == u"Frame4")
        showTab(*shown.window, 1);
    verifyTextFits(*shown.window, control);
    // However long the captions, the tabs fit the strip without scrolling.
    if (control.startsWith(u"tab ")) {
        // The tab bar keeps its scroll arrows as tool button children and shows them when the tabs
        // do not fit.
        for (const QToolButton *scroll : shown.window->SSTab1->tabBar()->findChildren<QToolButton *>())
            QVERIFY(!scroll->isVisible());
    }
    // The window keeps its designed size.
    QCOMPARE(shown.window->size(), QSize(403, 531));
}

void TranslationsTest::shouldShowEveryStatusWholeInTheStatusLine_data() { addLanguageRows(languages()); }

// Takes one window through listening, connecting, connected and closed, and measures the status
// line in each state. The steps are told apart by the socket's state or by a change of the text,
// not by words, since the words differ with the language.
void TranslationsTest::shouldShowEveryStatusWholeInTheStatusLine()
{
    QFETCH(QString, language);
    LanguageWindow shown(language);
    Form1 &window = *shown.window;

    // A port of the system's own choice has five digits, as long as any.
    const quint16 port = freeTcpPort();
    // This also stops the test at a port of 0, and at a shorter number, which would make the
    // status shorter than the longest one the user can see.
    QVERIFY(port >= 10000);
    listenThroughControls(window, QString::number(port));
    QTRY_VERIFY(window.Winsock1->isListening());
    QVERIFY(window.Label7->text().contains(QString::number(port)));
    verifyTextFits(window, QStringLiteral("Label7"));

    RawPeer peer;
    const quint16 peerPort = peer.listen();
    QVERIFY(peerPort != 0);
    connectThroughControls(window, QStringLiteral("127.0.0.1"), QString::number(peerPort));
    // Kept so that the wait below can recognise the next status in any language: it is whatever
    // differs from this one.
    const QString connecting = window.Label7->text();
    verifyTextFits(window, QStringLiteral("Label7"));
    QVERIFY(peer.waitForClient());
    // The peer can have accepted the connection before the window's event loop has heard of it, so
    // the new status is waited for.
    QTRY_VERIFY(window.Label7->text() != connecting);
    QVERIFY(window.Winsock1->isConnected());
    verifyTextFits(window, QStringLiteral("Label7"));

    click(window.Command3);
    QTRY_VERIFY(!window.Winsock1->isConnected());
    verifyTextFits(window, QStringLiteral("Label7"));
}

void TranslationsTest::shouldGiveEveryKeyedControlItsOwnAccessKey_data() { addLanguageRows(languages()); }

// A translation may choose other letters, but it must have a key exactly where English has one.
// Buttons are paired by their place in the child list, which is the same in both windows because
// the same code builds them; the comparison of sizes guards the index.
void TranslationsTest::shouldGiveEveryKeyedControlItsOwnAccessKey()
{
    QFETCH(QString, language);
    // Built first, before the other language is installed, so that its captions are the English
    // ones to compare with.
    const LanguageWindow english(QStringLiteral("en"));
    const LanguageWindow translated(language);
    const QList<QAbstractButton *> designed = connectionButtons(*english.window);
    const QList<QAbstractButton *> buttons = connectionButtons(*translated.window);
    QCOMPARE(buttons.size(), designed.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QKeySequence key = accessKey(buttons[i]->text());
        QCOMPARE(key.isEmpty(), accessKey(designed[i]->text()).isEmpty());
        // Two controls share a key only where the design has them share one.
        for (qsizetype j = 0; j < i; ++j) {
            // Each pair is looked at once, with j below i. If English has Alt+G and Alt+S on two
            // buttons and a translation gives both Alt+S, the keys match here while the English
            // ones differ, and the test fails with both captions.
            if (!key.isEmpty() && key == accessKey(buttons[j]->text()))
                QVERIFY2(accessKey(designed[i]->text()) == accessKey(designed[j]->text()),
                         qPrintable(buttons[i]->text() + QStringLiteral(" and ") + buttons[j]->text()));
        }
    }
}

void TranslationsTest::shouldMirrorTheDesignedPlacesInARightToLeftLanguage_data() { addLanguageRows(languages()); }

// Controls are paired by object name, and each is compared within its own parent, so a control in
// a group box is mirrored inside that box. For a left-to-right language the places must equal the
// English ones exactly.
void TranslationsTest::shouldMirrorTheDesignedPlacesInARightToLeftLanguage()
{
    QFETCH(QString, language);
    const LanguageWindow english(QStringLiteral("en"));
    const LanguageWindow translated(language);
    const bool rightToLeft = QLocale(language).textDirection() == Qt::RightToLeft;
    QCOMPARE(translated.window->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Picks out the controls by name and a single digit, such as "Frame2", and passes over the
    // inner widgets that Qt makes for itself.
    const QRegularExpression designedName(QStringLiteral("^(SSTab|Frame|Label|Option|Text|Command|Image|Line)\\d$"));
    for (const QWidget *designed : english.window->findChildren<QWidget *>(designedName)) {
        const QWidget *control = translated.window->findChild<QWidget *>(designed->objectName());
        QVERIFY2(control, qPrintable(designed->objectName()));
        // Mirroring keeps the size and the distance from the edge: a control at x 10, 100 px wide,
        // in a parent of 400 px must stand at x 290.
        const QRect expected =
            rightToLeft ? QStyle::visualRect(Qt::RightToLeft, designed->parentWidget()->rect(), designed->geometry())
                        : designed->geometry();
        QCOMPARE(control->geometry(), expected);
    }
}

void TranslationsTest::shouldShowEachChatLineInItsOwnDirection()
{
    const LanguageWindow arabic(QStringLiteral("ar"));
    Form1 &window = *arabic.window;
    // The log is on the second tab; it has to be showing before its width and the places of its
    // characters mean anything.
    showTab(window, 1);
    const QString latin = QStringLiteral("<Guest>hello\r\n");
    window.Text5->appendText(latin + QStringLiteral("<ضيف>مرحبا\r\n"));
    const int middle = window.Text5->viewport()->width() / 2;
    // "<" opens each line: where it stands tells the line's direction.
    QTRY_VERIFY(!window.Text5->characterRect(0).isEmpty());
    QVERIFY(window.Text5->characterRect(0).right() < middle);
    // "<Guest>hello" fills positions 0 to 11 and its line end takes 12, so the Arabic line starts
    // at 13, while the string has 14 characters. The "<" has no direction of its own: the first
    // letter after it decides the line's.
    const int arabicStart = int(latin.size()) - 1; // one "\n" for the CR LF
    QVERIFY(window.Text5->characterRect(arabicStart).left() > middle);
}

void TranslationsTest::shouldKeepTheDesignedDataInEveryLanguage_data() { addLanguageRows(languages()); }

// These texts are data, not captions: the fields' starting values and the window's title must read
// the same in every language.
void TranslationsTest::shouldKeepTheDesignedDataInEveryLanguage()
{
    QFETCH(QString, language);
    const LanguageWindow shown(language);
    const Form1 &window = *shown.window;
    QCOMPARE(window.Text1->text(), QStringLiteral("1234"));
    QCOMPARE(window.Text2->text(), QStringLiteral("1234"));
    QCOMPARE(window.Text3->text(), QStringLiteral("Guest"));
    QCOMPARE(window.Text7->text(), QStringLiteral("USER"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kelvanto Chat"));
}

// The numbers are chosen to reach different plural forms. In Russian 21 takes the form of 1, 2 has
// another and 5 a third. In Arabic 2 has a form that needs no digit, and 3 and 11 differ from each
// other.
void TranslationsTest::shouldSumUpABurstInItsPluralForm_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("summary");
    QTest::newRow("ru, few") << "ru" << 2 << QStringLiteral("2 новые строки, последняя: line 2");
    QTest::newRow("ru, many") << "ru" << 5 << QStringLiteral("5 новых строк, последняя: line 5");
    QTest::newRow("ru, one") << "ru" << 21 << QStringLiteral("21 новая строка, последняя: line 21");
    QTest::newRow("ar, two") << "ar" << 2 << QStringLiteral("سطران جديدان، الأحدث: line 2");
    QTest::newRow("ar, few") << "ar" << 3 << QStringLiteral("3 أسطر جديدة، الأحدث: line 3");
    QTest::newRow("ar, many") << "ar" << 11 << QStringLiteral("11 سطرًا جديدًا، الأحدث: line 11");
    QTest::newRow("ja") << "ja" << 3 << QStringLiteral("新しい行が 3 行、最新の行: line 3");
    QTest::newRow("en") << "en" << 3 << QStringLiteral("3 new lines, the newest: line 3");
}

void TranslationsTest::shouldSumUpABurstInItsPluralForm()
{
    QFETCH(QString, language);
    QFETCH(int, lines);
    QFETCH(QString, summary);
    LanguageWindow shown(language);
    QVERIFY(QTest::qWaitForWindowActive(shown.window.get()));
    // The spy starts only when the window is active, so whatever was said before that is not
    // counted.
    QSignalSpy said(shown.window->announcer, &Announcer::announced);
    // One burst: its first line is said at once, the rest summed up.
    shown.window->Text5->appendText(QStringLiteral("first\n"));
    QString rest;
    for (int line = 1; line <= lines; ++line)
        rest += QStringLiteral("line %1\n").arg(line);
    shown.window->Text5->appendText(rest);
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), 2, 20000);
    QCOMPARE(said.at(1).at(0).toString(), summary);
}

void TranslationsTest::shouldGiveTheEntryLinesMenuInQtsOwnWords_data()
{
    // English must not have a row: the test asks each entry to differ from the English one, which
    // English itself cannot do.
    addLanguageRows(languages().mid(1)); // all but English
}

void TranslationsTest::shouldGiveTheEntryLinesMenuInQtsOwnWords()
{
    QFETCH(QString, language);
    // The window lives only as long as one call, so the English one and its language object are
    // gone before the translated one is built. The texts are copied out before that.
    const auto captions = [](const QString &language) {
        LanguageWindow shown(language);
        EntryLine *line = shown.window->Text6;
        QContextMenuEvent ask(QContextMenuEvent::Keyboard, line->rect().center(),
                              line->mapToGlobal(line->rect().center()));
        QApplication::sendEvent(line, &ask);
        QStringList texts;
        const QMenu *menu = line->findChild<QMenu *>();
        // Without a menu the list stays empty, and the checks on the lists below fail instead of a
        // null pointer being used.
        if (!menu)
            return texts;
        for (const QAction *entry : menu->actions()) {
            // Separators have no words to translate, so they would count as equal in both
            // languages and fail the comparison.
            if (!entry->isSeparator())
                texts << entry->text();
        }
        return texts;
    };
    const QStringList english = captions(QStringLiteral("en"));
    const QStringList translated = captions(language);
    QVERIFY(!english.isEmpty());
    // With equal sizes the entries can be compared place by place, the same command on both sides.
    QCOMPARE(translated.size(), english.size());
    for (qsizetype i = 0; i < english.size(); ++i)
        QVERIFY2(translated[i] != english[i], qPrintable(translated[i]));
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
