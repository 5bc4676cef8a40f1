#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// The platform's own switch for accessibility events: without a screen
// reader on the bus nothing turns them on, and the log sends none.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <functional>

#include "app/Form1.h"
#include "app/controls/ChatLog.h"
#include "app/controls/LogScrollBar.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

QAccessibleTextInterface *textInterface(ChatLog &log)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&log);
    return face ? face->textInterface() : nullptr;
}

// A screen reader's copy of the log's text and caret, kept from the
// accessibility events alone, as a reader on the bus keeps it, and held
// after each event against what the log's accessible interface gives.
// Accessibility is on while it lives, turned on as a screen reader turns it on.
class ReaderCopy
{
public:
    explicit ReaderCopy(ChatLog &log)
        : m_log(log),
          m_platform(QGuiApplicationPrivate::platformIntegration()->accessibility())
    {
        m_wasActive = m_platform->isActive();
        m_platform->setActive(true);
        QAccessibleTextInterface *face = textInterface(log);
        m_text = face->text(0, face->characterCount());
        m_caret = face->cursorPosition();
        s_copy = this;
        m_previous = QAccessible::installUpdateHandler(&ReaderCopy::handle);
    }

    ~ReaderCopy()
    {
        QAccessible::installUpdateHandler(m_previous);
        s_copy = nullptr;
        m_platform->setActive(m_wasActive);
    }

    // How the copy first parted from the log, or empty while it never did.
    const QString &fault() const { return m_fault; }
    // The selection the reader was last told of; start and end alike for none.
    std::pair<int, int> selection() const { return m_selection; }

private:
    static void handle(QAccessibleEvent *event)
    {
        if (s_copy && event->object() == &s_copy->m_log)
            s_copy->take(event);
    }

    void take(QAccessibleEvent *event)
    {
        ++m_events;
        switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
            insert(inserted->changePosition(), inserted->textInserted());
            m_caret = inserted->cursorPosition();
            break;
        }
        case QAccessible::TextRemoved: {
            const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
            remove(removed->changePosition(), removed->textRemoved());
            m_caret = removed->cursorPosition();
            break;
        }
        case QAccessible::TextUpdated: {
            const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
            remove(updated->changePosition(), updated->textRemoved());
            insert(updated->changePosition(), updated->textInserted());
            m_caret = updated->cursorPosition();
            break;
        }
        case QAccessible::TextCaretMoved:
            m_caret = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            const auto *selected = static_cast<QAccessibleTextSelectionEvent *>(event);
            m_selection = {selected->selectionStart(), selected->selectionEnd()};
            m_caret = selected->cursorPosition();
            checkSelection();
            break;
        }
        default: return;
        }
        check();
    }

    void insert(int position, const QString &inserted)
    {
        if (position < 0 || position > m_text.size())
            fail(u"an insert at %1 into a text of %2"_s.arg(position).arg(m_text.size()));
        else
            m_text.insert(position, inserted);
    }

    void remove(int position, const QString &removed)
    {
        if (position < 0 || QStringView(m_text).mid(position, removed.size()) != removed)
            fail(u"a removal of %1 characters at %2 from a text of %3, not what it held there"_s.arg(removed.size())
                     .arg(position)
                     .arg(m_text.size()));
        else
            m_text.remove(position, removed.size());
    }

    void check()
    {
        QAccessibleTextInterface *face = textInterface(m_log);
        const QString shown = face->text(0, face->characterCount());
        if (shown != m_text) {
            qsizetype same = 0;
            while (same < std::min(shown.size(), m_text.size()) && shown[same] == m_text[same])
                ++same;
            fail(u"the copy has %1 characters, the log %2; they part at %3"_s.arg(m_text.size())
                     .arg(shown.size())
                     .arg(same));
        }
        if (m_caret != face->cursorPosition())
            fail(u"the caret told is at %1, the log's at %2"_s.arg(m_caret).arg(face->cursorPosition()));
    }

    void checkSelection()
    {
        QAccessibleTextInterface *face = textInterface(m_log);
        std::pair<int, int> selection{face->cursorPosition(), face->cursorPosition()};
        if (face->selectionCount() > 0)
            face->selection(0, &selection.first, &selection.second);
        const bool none = m_selection.first == m_selection.second;
        if (none ? face->selectionCount() != 0 : selection != m_selection)
            fail(u"the selection told is %1 to %2, the log's %3 to %4"_s.arg(m_selection.first)
                     .arg(m_selection.second)
                     .arg(selection.first)
                     .arg(selection.second));
    }

    void fail(const QString &what)
    {
        if (m_fault.isEmpty())
            m_fault = u"after event %1: "_s.arg(m_events) + what;
    }

    static inline ReaderCopy *s_copy = nullptr;
    ChatLog &m_log;
    QPlatformAccessibility *m_platform;
    bool m_wasActive = false;
    QAccessible::UpdateHandler m_previous = nullptr;
    QString m_text;
    int m_caret = 0;
    std::pair<int, int> m_selection{0, 0};
    int m_events = 0;
    QString m_fault;
};

} // namespace

// The chat log as a box on screen: it shows what its store keeps, follows
// the newest line, scrolls, selects and copies, ignores typing, wraps at its
// width, and gives its text, caret and character places to screen readers.
// The rules of what is shown are tested with the store (tst_logstore).
class ChatLogTest : public QObject
{
    Q_OBJECT

private:
    // A log of the design's size, shown and focused.
    static std::unique_ptr<ChatLog> shownLog()
    {
        auto log = std::make_unique<ChatLog>();
        log->resize(361, 391);
        log->show();
        log->activateWindow();
        log->setFocus();
        if (!QTest::qWaitForWindowExposed(log.get()))
            return nullptr;
        return log;
    }

    static QString allShown(const ChatLog &log) { return log.shownText(0, log.shownLength()); }

    // Waits until what the log has to draw is drawn: its frame and scroll
    // bar timers have run and the paint they asked for has been made.
    static bool drawingDone(ChatLog &log)
    {
        if (!QTest::qWaitFor([&] { return !log.isDrawingDue(); }, 10000))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // How many pixels of a column band of the viewport (from fromX to toX,
    // in its own coordinates) differ from the background.
    static int inkIn(ChatLog &log, int fromX, int toX)
    {
        const QImage image = log.viewport()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QRgb background = image.pixel(0, 0);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(0, int(fromX * scale)); x < std::min(image.width(), int(toX * scale)); ++x)
                ink += image.pixel(x, y) != background ? 1 : 0;
        return ink;
    }

    // What the log shows, as a screen reader reads it: one entry per line on screen.
    static QStringList linesOnScreen(ChatLog &log)
    {
        QAccessibleTextInterface *shown = QAccessible::queryAccessibleInterface(&log)->textInterface();
        QString text = shown->text(0, shown->characterCount());
        text.replace(QChar::ParagraphSeparator, u'\n');
        return text.split(u'\n');
    }

    // The screen's left edges of count characters from the first of text shown.
    static QList<int> leftEdgesOnScreen(ChatLog &log, const QString &text)
    {
        QAccessibleTextInterface *shown = QAccessible::queryAccessibleInterface(&log)->textInterface();
        const int at = shown->text(0, shown->characterCount()).indexOf(text);
        QList<int> edges;
        for (int i = 0; at >= 0 && i < text.size(); ++i)
            edges << shown->characterRect(at + i).left();
        return edges;
    }

    // Whether the text that textShown told, all of it in turn, ends in what
    // the log shows, as whole lines: every line on screen was told whole.
    static bool endsInWholeLines(const QString &told, const QString &shown)
    {
        if (!told.endsWith(shown))
            return false;
        return told.size() == shown.size() || told.at(told.size() - shown.size() - 1) == u'\n';
    }

    // An arrival of a random size, from a character to past the caps: text
    // with every kind of line end, control characters, direction marks and
    // right-to-left letters, pairs and lone halves of pairs, long runs
    // without a break; or line ends alone, past the line cap.
    static QString randomArrival(QRandomGenerator &random)
    {
        static const QStringList pieces{u"<Peer>"_s,
                                        u"a line"_s,
                                        u" "_s,
                                        u"\r\n"_s,
                                        u"\n"_s,
                                        u"\r"_s,
                                        u"\t"_s,
                                        QString(QChar(0)),
                                        u"\x01\x7f"_s,
                                        u"\u05e9\u05dc"_s,
                                        u"\u202e"_s,
                                        u"\u202c"_s,
                                        u"\u2067"_s,
                                        u"\u2069"_s,
                                        u"\u2028"_s,
                                        u"\u2029"_s,
                                        u"\U0001F600"_s,
                                        QString(QChar(0xD83D)),
                                        QString(QChar(0xDE00)),
                                        u"\ufffc"_s,
                                        QString(3000, u'w')};
        const int kind = int(random.bounded(100));
        if (kind == 99)
            return QString(random.bounded(70000, 140000), u'\n');
        const int size = kind < 60   ? random.bounded(1, 80)
                         : kind < 90 ? random.bounded(80, 20000)
                         : kind < 98 ? random.bounded(20000, 600000)
                                     : int(ChatLog::MaxLength) + random.bounded(0, 1000);
        QString arrival;
        arrival.reserve(size + 3000);
        while (arrival.size() < size)
            arrival += pieces.at(random.bounded(int(pieces.size())));
        return arrival;
    }

    static bool increases(const QList<int> &values)
    {
        return !values.isEmpty() && std::is_sorted(values.begin(), values.end(), std::less_equal<int>());
    }

private slots:
    void shouldShowWhatItKeeps()
    {
        ChatLog log;
        log.appendText(QStringLiteral("USER"));
        log.appendText(QStringLiteral("<Guest>hi\r"));
        log.appendText(QStringView(u"\n<b>x</b>\0", 10).toString());
        QCOMPARE(log.text(), QStringView(u"USER<Guest>hi\r\n<b>x</b>\0", 24).toString());
        QCOMPARE(shownLines(log), (QStringList{u"USER<Guest>hi"_s, u"<b>x</b>\u2400"_s}));
        QCOMPARE(allShown(log), u"USER<Guest>hi\n<b>x</b>\u2400"_s);
    }

    void shouldTellWhatEachAppendShows()
    {
        ChatLog log;
        QSignalSpy shownSpy(&log, &ChatLog::textShown);
        const QStringList arrivals{u"USER"_s, u"<Ann>one\r"_s, u"\n"_s, u"\u202etwo\x01"_s,
                                   u"\r\n"_s, QString(),       u"\n"_s};
        for (const QString &arrival : arrivals)
            log.appendText(arrival);
        QString told;
        for (const QList<QVariant> &arguments : std::as_const(shownSpy))
            told += arguments.at(0).toString();
        QCOMPARE(told, allShown(log));
        QCOMPARE(told, u"USER<Ann>one\n\u202etwo\u2401\u202c\n\n"_s);
        // Nothing shown, nothing told: the LF of a CR LF, an empty append.
        QCOMPARE(shownSpy.size(), 5);
    }

    void shouldDrawControlPicturesAsGlyphsNotBoxes_data()
    {
        QTest::addColumn<QString>("text");

        for (char16_t c = 0; c < 0x20; ++c) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                QTest::addRow("U+%04X", unsigned(c)) << QString(QChar(c));
        }
        QTest::newRow("U+007F") << QStringLiteral(u"\u007f");
    }

    void shouldDrawControlPicturesAsGlyphsNotBoxes()
    {
        QFETCH(QString, text);
        // The chat log as the window has it, with the window's font.
        Form1 window;
        auto render = [&](const QString &shown) {
            ChatLog log;
            log.setFont(window.Text5->font());
            log.resize(window.Text5->size());
            log.appendText(shown);
            return log.grab().toImage();
        };
        // A character that no font has: what the log draws for a missing glyph.
        const QImage missingGlyph = render(QString::fromUcs4(U"\U0010FFFD"));
        const QImage empty = render(QString());
        QVERIFY2(missingGlyph != empty, "the missing glyph draws nothing to compare with");

        const QImage shown = render(text);
        QVERIFY2(shown != empty, "the control picture draws nothing");
        QVERIFY2(shown != missingGlyph, "the control picture draws as an empty box");
    }

    void shouldAddEachAppendAtTheEndAndPutTheCaretThere()
    {
        ChatLog log;
        QString shown;
        for (int i = 0; i < 50; ++i) {
            log.appendText(QStringLiteral("<A>line %1\r\n").arg(i));
            // Only the new text was added, at the end; nothing before it changed.
            QVERIFY(allShown(log).startsWith(shown));
            shown = allShown(log);
            QCOMPARE(log.caretPosition(), log.shownLength());
        }
        QCOMPARE(shown, QStringList(shownLines(log)).join(QLatin1Char('\n')));
    }

    void shouldFollowTheNewestLineAndScrollBack()
    {
        auto log = shownLog();
        QVERIFY(log);
        for (int i = 0; i < 200; ++i)
            log->appendText(QStringLiteral("<Bob>line %1\r\n").arg(i));
        QScrollBar *bar = log->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Ctrl+Home, Page Down and the wheel move the view; the caret with the keys.
        QTest::keyClick(log.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(log->caretPosition(), 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(log.get(), Qt::Key_PageDown);
        QVERIFY(log->caretPosition() > 0);
        QVERIFY(bar->value() > 0 || log->characterRect(log->caretPosition()).isValid());
        const int afterPage = bar->value();
        QWheelEvent wheel(QPointF(50, 50), log->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(log->viewport(), &wheel);
        QVERIFY(bar->value() > afterPage);
        QVERIFY(bar->value() < bar->maximum());
        const int caret = log->caretPosition();

        // The next arrival brings caret and view back to the newest text.
        log->appendText(QStringLiteral("<Bob>newest\r\n"));
        QVERIFY(log->caretPosition() != caret);
        QCOMPARE(log->caretPosition(), log->shownLength());
        QCOMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(log->characterRect(log->shownLength() - 1).isValid());
        // And dragging the bar to its end follows again.
        bar->setValue(0);
        QVERIFY(!log->characterRect(log->shownLength() - 1).isValid());
        bar->setValue(bar->maximum());
        QVERIFY(log->characterRect(log->shownLength() - 1).isValid());
    }

    void shouldShowTheSameWhenOnlyTheNewLinesAreDrawn()
    {
        // Line by line, the view moves what it shows and draws only the new
        // line; what is on screen then is what a full drawing gives.
        auto log = shownLog();
        QVERIFY(log);
        for (int i = 0; i < 60; ++i) {
            log->appendText(QStringLiteral("<Bob>line %1 %2\r\n").arg(i).arg(QString(i % 7 * 9, QLatin1Char('w'))));
            QTest::qWait(i % 3 == 0 ? 20 : 1);
        }
        QVERIFY(drawingDone(*log));
        const QImage moved = log->screen()->grabWindow(log->winId()).toImage();
        log->viewport()->repaint();
        const QImage drawn = log->screen()->grabWindow(log->winId()).toImage();
        QVERIFY(!moved.isNull());
        QCOMPARE(moved, drawn);

        // A selection that an arrival ends leaves no trace, nor a caret
        // that the arrival brings back to the end.
        QTest::keyClick(log.get(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(log.get(), Qt::Key_Up);
        QTest::keyClick(log.get(), Qt::Key_Up, Qt::ShiftModifier);
        QVERIFY(drawingDone(*log));
        log->appendText(QStringLiteral("<Bob>the end\r\n"));
        QVERIFY(drawingDone(*log));
        const QImage after = log->screen()->grabWindow(log->winId()).toImage();
        log->viewport()->repaint();
        QCOMPARE(after, log->screen()->grabWindow(log->winId()).toImage());
    }

    void shouldDrawTheScrollBarAsAWholeDrawingWould_data()
    {
        // Each step: the bar's end, page step and value.
        QTest::addColumn<QList<QList<int>>>("steps");
        // The slider shrinks at the end, as lines come to a log that follows
        // the newest, until it stands still at its least length.
        QTest::newRow("growing at the end")
            << QList<QList<int>>{{0, 25, 0},     {1, 25, 1},     {6, 25, 6},       {40, 25, 40},    {41, 25, 41},
                                 {400, 25, 400}, {401, 25, 401}, {5000, 25, 5000}, {5001, 25, 5001}};
        QTest::newRow("growing at the top") << QList<QList<int>>{{10, 25, 0}, {11, 25, 0}, {400, 25, 0}, {401, 25, 0}};
        // Moved by the user, to an end and back, shrunk, to no range and back.
        QTest::newRow("moved") << QList<QList<int>>{{400, 25, 400}, {400, 25, 200}, {400, 25, 0}, {400, 25, 1},
                                                    {100, 25, 50},  {100, 10, 50},  {0, 25, 0},   {3, 25, 3}};
    }

    void shouldDrawTheScrollBarAsAWholeDrawingWould()
    {
        // A new span draws anew only the part of the bar that the slider
        // left or took; what is on screen then is what drawing it whole gives.
        QFETCH(QList<QList<int>>, steps);
        LogScrollBar bar;
        bar.resize(bar.sizeHint().width(), 389);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto onScreen = [&] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return bar.screen()->grabWindow(bar.winId()).toImage();
        };
        for (const QList<int> &step : std::as_const(steps)) {
            bar.setSpan(step.at(0), step.at(1), step.at(2));
            QCOMPARE(bar.maximum(), step.at(0));
            QCOMPARE(bar.value(), step.at(2));
            const QImage drawn = onScreen();
            bar.repaint();
            QCOMPARE(drawn, onScreen());
        }
    }

    void shouldLayOutAboutTheLinesInViewOnly_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        // Text comes while another tab is in front: nothing is painted.
        QTest::newRow("hidden") << false;
    }

    void shouldLayOutAboutTheLinesInViewOnly()
    {
        QFETCH(bool, shown);
        auto log = shown ? shownLog() : std::make_unique<ChatLog>();
        QVERIFY(log);
        log->resize(361, 391);
        for (int i = 0; i < 8000; ++i) {
            log->appendText(QStringLiteral("<Bob>line %1\r\n").arg(i));
            if (i % 100 == 0)
                QTest::qWait(20); // a frame
        }
        QVERIFY(drawingDone(*log));
        QVERIFY2(log->laidOutLines() <= 1024, qPrintable(QString::number(log->laidOutLines())));
    }

    void shouldLayOutNothingWhileHidden()
    {
        // Text comes while the Connection Setup tab is in front.
        auto window = openWindow();
        QVERIFY(window);
        ChatLog &log = *window->Text5;
        QVERIFY(!log.isVisible());
        for (int i = 0; i < 100; ++i)
            log.appendText(u"<Peer>a"_s + QString(500, QChar(0x0301)) + u" line %1\r\n"_s.arg(i));
        QVERIFY(drawingDone(log));
        QCOMPARE(log.laidOutLines(), 0);
        QVERIFY(!log.characterRect(log.shownLength() - 2).isValid());
        QCOMPARE(log.offsetAt(QPoint(10, 10)), -1);

        // Shown, it catches up: the newest line in view, the bar at its end.
        showTab(*window, 1);
        QTRY_VERIFY(log.characterRect(log.shownLength() - 2).isValid());
        QVERIFY(log.laidOutLines() > 0);
        QScrollBar *bar = log.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void shouldShowAFewMarksOnACharacterAndCopyThemAll()
    {
        auto log = shownLog();
        QVERIFY(log);
        const QString marks = QString(200, QChar(0x0301));
        log->appendText(u"<Peer>a"_s + marks + u"\r\n<Guest>hi\r\n"_s);
        QCOMPARE(log->text(), u"<Peer>a"_s + marks + u"\r\n<Guest>hi\r\n"_s);
        const QString shown = u"<Peer>a"_s + marks.left(4) + u"\n<Guest>hi\n"_s;
        QCOMPARE(allShown(*log), shown);
        // A screen reader reads what is shown.
        QAccessibleTextInterface *text = textInterface(*log);
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), shown);

        // What is copied is everything that came, in the form shown.
        QTest::keyClick(log.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"<Peer>a"_s + marks + u"\n<Guest>hi\n"_s);
        // The caret steps over the letter with its marks; selected, it
        // copies with all of them, and so does a selection across it.
        QTest::keyClick(log.get(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(log.get(), Qt::Key_Right);
        QTest::keyClick(log.get(), Qt::Key_Right, Qt::ShiftModifier);
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), u"a"_s + marks);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(log.get(), Qt::Key_Right, Qt::ShiftModifier);
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), u"a"_s + marks + u"\n<G"_s);
    }

    void shouldBreakAWordOnlyWhereItFitsOnNoRow()
    {
        // Tall enough to show every row of the line.
        ChatLog log;
        log.resize(361, 3000);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        const QString words = u"word "_s.repeated(40);
        const QString run = u"x"_s.repeated(3000);
        const QString line = words + run + u" "_s + words;
        log.appendText(line);
        QTRY_VERIFY(log.characterRect(0).isValid());
        QList<int> rowStarts;
        int top = -1;
        for (int i = 0; i < line.size(); ++i) {
            const QRect rect = log.characterRect(i);
            QVERIFY2(rect.isValid() && rect.right() <= log.viewport()->width(), qPrintable(QString::number(i)));
            if (rect.top() != top)
                rowStarts << i;
            top = rect.top();
        }
        rowStarts << int(line.size());
        const int runStart = int(words.size());
        const int runEnd = runStart + int(run.size());
        QVERIFY(rowStarts.contains(runStart)); // the run does not fit after the words
        QList<int> runRows;
        for (int row = 0; row + 1 < rowStarts.size(); ++row) {
            const int start = rowStarts.at(row);
            if (start >= runStart && start < runEnd)
                runRows << std::min(rowStarts.at(row + 1), runEnd) - start;
            else if (start > 0) // words wrap between words
                QVERIFY2(line.at(start - 1) == u' ', qPrintable(QString::number(start)));
        }
        // Within the run, every row but its last is full.
        QVERIFY(runRows.size() > 10);
        for (int row = 1; row + 1 < runRows.size(); ++row)
            QCOMPARE(runRows.at(row), runRows.first());
        QVERIFY(runRows.last() <= runRows.first());
    }

    void shouldSelectWithTheKeyboardAndCopy()
    {
        auto log = shownLog();
        QVERIFY(log);
        log->appendText(QStringLiteral("<Ann>first\r\n<Bob>second\x01\r\n"));
        QCOMPARE(log->caretPosition(), log->shownLength());

        QTest::keyClick(log.get(), Qt::Key_A, Qt::ControlModifier);
        int start = -1;
        int end = -1;
        log->selection(&start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, log->shownLength());
        QTest::keyClick(log.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(u"<Ann>first\n<Bob>second\u2401\n"));

        // Shift with the arrows selects from the caret.
        QTest::keyClick(log.get(), Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(!log->hasSelection());
        QTest::keyClick(log.get(), Qt::Key_Down);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(log.get(), Qt::Key_Right, Qt::ShiftModifier);
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<Bob>"));
        QTest::keyClick(log.get(), Qt::Key_End, Qt::ShiftModifier);
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(u"<Bob>second\u2401"));
        // Up from the end of the longer line: the end of the shorter one.
        QTest::keyClick(log.get(), Qt::Key_Up, Qt::ShiftModifier);
        log->selection(&start, &end);
        QCOMPARE(start, 10);
        QCOMPARE(end, 11);
    }

    void shouldSelectWithTheMouse()
    {
        auto log = shownLog();
        QVERIFY(log);
        log->appendText(QStringLiteral("<Ann>hello there\r\n<Bob>general kenobi\r\n"));
        QTRY_VERIFY(log->characterRect(0).isValid());
        const QRect first = log->characterRect(0);
        const QRect last = log->characterRect(log->shownLength() - 2);
        QTest::mousePress(log->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseMove(log->viewport(), last.center() + QPoint(last.width(), 0));
        QTest::mouseRelease(log->viewport(), Qt::LeftButton, Qt::NoModifier, last.center() + QPoint(last.width(), 0));
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<Ann>hello there\n<Bob>general kenobi"));

        // A double click takes a word.
        const int word = int(allShown(*log).indexOf(QLatin1String("there")));
        QTest::mouseDClick(log->viewport(), Qt::LeftButton, Qt::NoModifier, log->characterRect(word + 1).center());
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("there"));
    }

    void shouldTakeNoTypedText()
    {
        auto log = shownLog();
        QVERIFY(log);
        log->appendText(QStringLiteral("<Ann>hi\r\n"));
        QTest::keyClicks(log.get(), QStringLiteral("typed"));
        QTest::keyClick(log.get(), Qt::Key_Backspace);
        QTest::keyClick(log.get(), Qt::Key_Delete);
        QTest::keyClick(log.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(log->text(), QStringLiteral("<Ann>hi\r\n"));
        QVERIFY(log->isReadOnly());
    }

    void shouldWrapAtItsWidthAndDrawEachLineItsWay()
    {
        auto log = shownLog();
        QVERIFY(log);
        const QString words = QStringLiteral("word ").repeated(200);
        log->appendText(words + QStringLiteral("\r\n"));
        QTRY_VERIFY(log->characterRect(log->shownLength() - 2).isValid());
        // The one line takes many rows, none wider than the box.
        QList<int> rowTops;
        for (int i = 0; i < words.size(); ++i) {
            const QRect rect = log->characterRect(i);
            if (!rect.isValid())
                continue;
            QVERIFY2(rect.right() <= log->viewport()->width(), qPrintable(QString::number(i)));
            if (rowTops.isEmpty() || rowTops.last() != rect.top())
                rowTops << rect.top();
        }
        QVERIFY(rowTops.size() > 10);

        // A right-to-left line stands at the right, a left-to-right one at the left.
        const int half = log->viewport()->width() / 2;
        auto fresh = shownLog();
        QVERIFY(fresh);
        fresh->appendText(QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd"));
        QTRY_VERIFY(inkIn(*fresh, half, fresh->viewport()->width()) > 0);
        QCOMPARE(inkIn(*fresh, 0, half), 0);
        auto left = shownLog();
        QVERIFY(left);
        left->appendText(QStringLiteral("hello"));
        QTRY_VERIFY(inkIn(*left, 0, half) > 0);
        QCOMPARE(inkIn(*left, half, left->viewport()->width()), 0);
    }

    void shouldNeverTurnRoundTheOtherSendersText()
    {
        auto log = shownLog();
        QVERIFY(log);
        // The peer leaves a right-to-left override open; then our own line.
        log->appendText(u"<Peer>\u202eabc"_s);
        log->appendText(u"<Guest>hi there\r\n"_s);
        QCOMPARE(log->text(), u"<Peer>\u202eabc<Guest>hi there\r\n"_s);
        const int own = int(allShown(*log).indexOf(QLatin1String("<Guest>")));
        QTRY_VERIFY(log->characterRect(own).isValid());
        // Our text reads left to right: each character right of the one before.
        for (int i = own; i < own + 15; ++i)
            QVERIFY2(log->characterRect(i).x() < log->characterRect(i + 1).x(), qPrintable(QString::number(i - own)));
        // The peer's own text stays turned round, as it asked.
        const int peer = int(allShown(*log).indexOf(QLatin1String("abc")));
        QVERIFY(log->characterRect(peer + 1).x() > log->characterRect(peer + 2).x());
    }

    void shouldKeepEachSendersDirectionToItself_data()
    {
        QTest::addColumn<QString>("peersPiece");
        QTest::newRow("right-to-left override") << QStringLiteral(u"\u202Eabc");
        QTest::newRow("right-to-left embedding") << QStringLiteral(u"\u202Babc");
        QTest::newRow("right-to-left isolate") << QStringLiteral(u"\u2067abc");
        QTest::newRow("nested, one closed") << QStringLiteral(u"\u202E\u202Dab\u202Cc");
        QTest::newRow("hebrew letters") << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd");
    }

    void shouldKeepEachSendersDirectionToItself()
    {
        QFETCH(QString, peersPiece);
        ChatLog log;
        log.resize(400, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        // The peer's text has no line end; then our own line follows it.
        const QString ours = QStringLiteral("<Guest>hello\r\n");
        log.appendText(peersPiece);
        log.appendText(ours);
        QCOMPARE(log.text(), peersPiece + ours); // kept exactly as it came
        const QList<int> edges = leftEdgesOnScreen(log, QStringLiteral("<Guest>hello"));
        QStringList shownEdges;
        for (int edge : edges)
            shownEdges << QString::number(edge);
        QVERIFY2(increases(edges), qPrintable(QStringLiteral("our line's characters at ") + shownEdges.join(u' ')));
    }

    void shouldStillTurnTheSendersOwnTextRound()
    {
        ChatLog log;
        log.resize(400, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        log.appendText(QStringLiteral(u"<Peer>\u202Eabc\r\n"));
        // Within its own piece, the override does what its sender meant.
        QVERIFY(!increases(leftEdgesOnScreen(log, QStringLiteral("abc"))));
    }

    void shouldKeepTheNewestPartOfALineLongerThanTheCap_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("end");
        QTest::newRow("letters, then a line end") << QStringLiteral("x") << QStringLiteral("\r\n");
        QTest::newRow("letters, no line end") << QStringLiteral("y") << QString();
        QTest::newRow("surrogate pairs, then a line end") << QString::fromUcs4(U"\U0001F600") << QStringLiteral("\n");
    }

    void shouldKeepTheNewestPartOfALineLongerThanTheCap()
    {
        QFETCH(QString, unit);
        QFETCH(QString, end);
        ChatLog log;
        log.appendText(QStringLiteral("<Peer>before\r\n"));
        const QString line = unit.repeated(ChatLog::MaxLength / unit.size() + 1000) + end;
        log.appendText(line);
        const QString kept = log.text();
        QVERIFY(kept.size() <= ChatLog::MaxLength);
        QVERIFY(kept.size() >= ChatLog::MaxLength / 2);
        QVERIFY(line.endsWith(kept));
        QVERIFY(!kept.front().isLowSurrogate()); // cut at a character boundary
        QVERIFY(linesOnScreen(log).size() > 1);
        QVERIFY(!linesOnScreen(log).first().isEmpty());
    }

    void shouldBoundWhatAnyShapeOfStreamCosts_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("line feeds alone") << QStringLiteral("\n");
        QTest::newRow("carriage returns alone") << QStringLiteral("\r");
        QTest::newRow("empty lines") << QStringLiteral("\r\n");
        QTest::newRow("one endless line") << QStringLiteral("abcdefgh");
        QTest::newRow("short lines") << QStringLiteral("a\n");
        QTest::newRow("chat lines") << QStringLiteral("<Peer>a line of the flood, like many\r\n");
    }

    void shouldBoundWhatAnyShapeOfStreamCosts()
    {
        QFETCH(QString, unit);
        ChatLog log;
        log.resize(400, 300);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        // Three times the cap, in arrivals as big as the socket's read buffer.
        const QString arrival = unit.repeated(256 * 1024 / unit.size());
        QString all;
        for (int i = 0; all.size() < 3 * ChatLog::MaxLength; ++i) {
            const QString numbered = QString::number(i) + arrival;
            log.appendText(numbered);
            all += numbered;
        }
        const QString kept = log.text();
        QVERIFY(all.endsWith(kept));
        QVERIFY(kept.size() <= ChatLog::MaxLength);
        QVERIFY(kept.count(u'\n') + kept.count(u'\r') - kept.count(QStringLiteral("\r\n")) <= ChatLog::MaxLines);
        // The screen is bounded the same way: lines as well as characters.
        const QStringList shown = linesOnScreen(log);
        QVERIFY2(shown.size() <= ChatLog::MaxLines + ChatLog::MaxLength / ChatLog::MaxShownLineLength + 1,
                 qPrintable(QString::number(shown.size())));
        qsizetype shownCharacters = 0;
        for (const QString &line : shown)
            shownCharacters += line.size();
        QVERIFY(shownCharacters <= ChatLog::MaxLength);
        // The newest text is what shows at the end.
        QString lastShown;
        for (qsizetype i = shown.size() - 1; i >= 0 && lastShown.isEmpty(); --i)
            lastShown = shown.at(i);
        QString arrived = all;
        while (arrived.endsWith(u'\n') || arrived.endsWith(u'\r'))
            arrived.chop(1);
        QVERIFY(arrived.endsWith(lastShown));
    }

    void shouldStartLineEndsAfreshWithEachStream_data()
    {
        QTest::addColumn<bool>("newStream");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("same stream: CR and LF are one line end") << false << QStringList{"one", "two"};
        QTest::newRow("next stream: its LF is a line end of its own") << true << QStringList{"one", "", "two"};
    }

    void shouldStartLineEndsAfreshWithEachStream()
    {
        QFETCH(bool, newStream);
        QFETCH(QStringList, lines);
        ChatLog log;
        log.appendText(QStringLiteral("one\r"));
        if (newStream)
            log.startStream();
        log.appendText(QStringLiteral("\ntwo"));
        QCOMPARE(log.text(), QStringLiteral("one\r\ntwo"));
        QCOMPARE(linesOnScreen(log), lines);
    }

    void shouldGiveScreenReadersItsTextCaretAndPlaces()
    {
        auto log = shownLog();
        QVERIFY(log);
        log->setAccessibleName(QStringLiteral("Chat log"));
        for (int i = 0; i < 300; ++i)
            log->appendText(QStringLiteral("<Bob>line %1\r\n").arg(i));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(log.get());
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::EditableText);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Chat log"));
        QVERIFY(face->state().readOnly);
        QVERIFY(face->state().multiLine);
        QAccessibleTextInterface *text = textInterface(*log);
        QVERIFY(text);
        QCOMPARE(text->characterCount(), log->shownLength());
        QCOMPARE(text->text(0, text->characterCount()), allShown(*log));
        QCOMPARE(text->cursorPosition(), text->characterCount());

        int start = 0;
        int end = 0;
        const int inLine = int(allShown(*log).indexOf(QLatin1String("line 7\n"))) + 2;
        QCOMPARE(text->textAtOffset(inLine, QAccessible::LineBoundary, &start, &end), QStringLiteral("<Bob>line 7\n"));
        QCOMPARE(text->textAfterOffset(inLine, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("<Bob>line 8\n"));
        QCOMPARE(text->textBeforeOffset(inLine, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("<Bob>line 6\n"));
        QCOMPARE(text->textAtOffset(inLine, QAccessible::WordBoundary, &start, &end), QStringLiteral("line"));

        // The newest line is in view, on the screen where the box is; a line
        // far above the view has no place on screen.
        QTRY_VERIFY(text->characterRect(text->characterCount() - 3).isValid());
        const QRect rect = text->characterRect(text->characterCount() - 3);
        const QRect box(log->viewport()->mapToGlobal(QPoint(0, 0)), log->viewport()->size());
        QVERIFY2(box.contains(rect), qPrintable(QStringLiteral("%1,%2").arg(rect.x()).arg(rect.y())));
        QCOMPARE(text->offsetAtPoint(rect.center()), text->characterCount() - 3);
        QVERIFY(!text->characterRect(inLine).isValid());
        text->scrollToSubstring(inLine, inLine + 1);
        QVERIFY(text->characterRect(inLine).isValid());

        // Caret and selection set by a screen reader are the box's own.
        text->setSelection(0, 5, 11);
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(start, 5);
        QCOMPARE(end, 11);
        log->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 0"));
        text->setCursorPosition(3);
        QCOMPARE(log->caretPosition(), 3);
        QCOMPARE(text->selectionCount(), 0);
    }

    void shouldGiveScreenReadersWholeLinesWithTheirClosingMarks()
    {
        // A line cut at the longest length, whose append leaves direction
        // marks open: the marks that close them make it longer on screen.
        ChatLog log;
        const QString marks = QStringLiteral(u"\u202b\u202b\u202b");
        log.appendText(QString(ChatLog::MaxShownLineLength - marks.size(), QLatin1Char('a')) + marks);
        log.appendText(QStringLiteral("\r\nnext"));
        const QString first = log.shownLine(0);
        QVERIFY(first.size() > ChatLog::MaxShownLineLength);
        QAccessibleTextInterface *text = textInterface(log);
        QVERIFY(text);
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), first + u'\n');
        QCOMPARE(start, 0);
        QCOMPARE(end, first.size() + 1);
        const int next = int(first.size()) + 1;
        QCOMPARE(text->textBeforeOffset(next, QAccessible::LineBoundary, &start, &end), first + u'\n');
        QCOMPARE(start, 0);
        QCOMPARE(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QStringLiteral("next"));
        QCOMPARE(start, next);
    }

    void shouldTellScreenReadersExactlyWhatTheyHadAndHave_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        // Before the last arrival the reader selects a few characters of the
        // oldest line.
        QTest::addColumn<bool>("selectFirst");

        const QString upToTheLineCap = u"<Ann>a line\r\n"_s.repeated(ChatLog::MaxLines - 1);
        const int cut = ChatLog::MaxShownLineLength;
        QTest::newRow("small appends") << QStringList{u"USER"_s, u"<Ann>one\r\n"_s, u"<Bob>two"_s, u" and more\r\n"_s,
                                                      QString()}
                                       << false;
        QTest::newRow("an append that drops lines")
            << QStringList{upToTheLineCap, u"<Bob>past the cap\r\n"_s, u"<Bob>more"_s} << false;
        QTest::newRow("an append that drops the selected lines")
            << QStringList{upToTheLineCap, u"<Bob>past the cap\r\n"_s} << true;
        QTest::newRow("line ends past the cap in one arrival, after an open line")
            << QStringList{u"<Ann>hi th"_s, QString(100000, u'\n')} << false;
        QTest::newRow("lines past the cap in one arrival, after an ended line")
            << QStringList{u"<Ann>hello\r\n"_s, u"x\n"_s.repeated(100000), u"<Bob>after"_s} << true;
        QTest::newRow("characters past the cap in one arrival")
            << QStringList{u"<Ann>hello"_s, QString(ChatLog::MaxLength + 1000, u'x')} << true;
        QTest::newRow("CR and LF split across arrivals")
            << QStringList{u"one\r"_s, u"\ntwo\r"_s, u"\n"_s, u"\r"_s, u"\n\n"_s, u"\r"_s} << false;
        QTest::newRow("closing marks and isolates")
            << QStringList{u"<Peer>\u202eabc"_s, u"<Guest>hi there\r\n"_s, u"\u05e9\u05dc\u05d5\u05dd"_s,
                           u" ok\u2067\u202b"_s, u"\r\n"_s}
            << false;
        QTest::newRow("long lines cut on screen")
            << QStringList{QString(cut - 1, u'a'), u"bc"_s, QString(2 * cut + 5, u'd') + u"\u202b\u202b"_s,
                           u"\r\nnext"_s}
            << false;
        QTest::newRow("a pair split across arrivals and at the cut")
            << QStringList{u"a"_s + QChar(0xD83D), QChar(0xDE00) + u"b"_s, QString(cut - 3, u'c'),
                           u"\U0001F600\U0001F600"_s}
            << false;
        QTest::newRow("control characters shown as pictures")
            << QStringList{u"\x01\x02"_s, QStringView(u"\0\x7f\t", 3).toString(), u"\u2028x\u2029y"_s,
                           u"\ufdd0\ufffc"_s}
            << false;
    }

    void shouldTellScreenReadersExactlyWhatTheyHadAndHave()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(bool, selectFirst);
        ChatLog log;
        ReaderCopy reader(log);
        QString told;
        connect(&log, &ChatLog::textShown, &log, [&told](const QString &shown) { told += shown; });
        for (qsizetype i = 0; i < arrivals.size(); ++i) {
            if (selectFirst && i + 1 == arrivals.size())
                textInterface(log)->setSelection(0, 1, 4);
            log.appendText(arrivals.at(i));
            QVERIFY2(reader.fault().isEmpty(), qPrintable(u"arrival %1, "_s.arg(i) + reader.fault()));
            QVERIFY2(endsInWholeLines(told, allShown(log)), qPrintable(u"arrival %1"_s.arg(i)));
        }
        // An arrival ends the selection, and the reader is told.
        QCOMPARE(reader.selection().first, reader.selection().second);
    }

    void shouldTellScreenReadersExactlyWhateverArrives_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {20250611u, 7u, 424242u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void shouldTellScreenReadersExactlyWhateverArrives()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        ChatLog log;
        ReaderCopy reader(log);
        QString told;
        connect(&log, &ChatLog::textShown, &log, [&told](const QString &shown) { told += shown; });
        for (int i = 0; i < 200; ++i) {
            const int step = int(random.bounded(100));
            if (step < 5) {
                log.startStream();
            } else if (step < 15) {
                // The reader moves the caret or selects.
                QAccessibleTextInterface *text = textInterface(log);
                const int length = text->characterCount();
                text->setSelection(0, int(random.bounded(length + 1)), int(random.bounded(length + 1)));
            }
            log.appendText(randomArrival(random));
            QVERIFY2(reader.fault().isEmpty(), qPrintable(u"arrival %1, "_s.arg(i) + reader.fault()));
            QVERIFY2(endsInWholeLines(told, allShown(log)), qPrintable(u"arrival %1"_s.arg(i)));
        }
    }

    void shouldKeepCountingPlacesAfterOldLinesGo()
    {
        ChatLog log;
        const QString line = QString(1000, QLatin1Char('a')) + QStringLiteral("\r\n");
        for (int i = 0; i < 6000; ++i)
            log.appendText(line);
        log.appendText(QStringLiteral("<Me>last\r\n"));
        QVERIFY(log.text().endsWith(line + QStringLiteral("<Me>last\r\n")));
        QCOMPARE(log.shownLine(log.lineCount() - 2), QStringLiteral("<Me>last"));
        QCOMPARE(log.caretPosition(), log.shownLength());
        QVERIFY(log.shownLength() <= ChatLog::MaxLength + 1);
        QVERIFY(log.shownText(0, 4) == QStringLiteral("aaaa"));
    }
};

QTEST_MAIN(ChatLogTest)
#include "tst_chatlog.moc"
