#include <QAccessible>
#include <QAccessibleInterface>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include "app/ChatLog.h"
#include "app/Form1.h"

// The chat log keeps exactly what was appended, shows every kind of line end
// as a line break, never reads text as markup, cuts endless lines on screen,
// and keeps only the newest text past its cap.
class ChatLogTest : public QObject
{
    Q_OBJECT

private:
    // The lines the log shows, one per text block.
    static QStringList shownLines(const ChatLog &log)
    {
        QStringList lines;
        for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }

    static int longestShownLine(const ChatLog &log)
    {
        int longest = 0;
        for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next())
            longest = std::max(longest, b.length() - 1);
        return longest;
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

    static bool increases(const QList<int> &values)
    {
        return !values.isEmpty() && std::is_sorted(values.begin(), values.end(), std::less_equal<int>());
    }

private slots:
    void shouldShowEveryLineEndAsALineBreak_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("cr lf") << QStringList{"<A>one\r\n<A>two\r\n"} << QStringList{"<A>one", "<A>two", ""};
        QTest::newRow("lone lf") << QStringList{"one\ntwo\n"} << QStringList{"one", "two", ""};
        QTest::newRow("lone cr") << QStringList{"one\rtwo\r"} << QStringList{"one", "two", ""};
        QTest::newRow("cr lf split over two arrivals")
            << QStringList{"one\r", "\ntwo"} << QStringList{"one", "two"};
        QTest::newRow("lf cr is two breaks") << QStringList{"one\n\rtwo"} << QStringList{"one", "", "two"};
        QTest::newRow("empty lines") << QStringList{"\r\n\r\n", "\n", "\r"} << QStringList{"", "", "", "", ""};
        QTest::newRow("greeting runs into the next line")
            << QStringList{"USER", "<Guest>hi\r\n"} << QStringList{"USER<Guest>hi", ""};
    }

    void shouldShowEveryLineEndAsALineBreak()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, lines);
        ChatLog log;
        QSignalSpy shownSpy(&log, &ChatLog::textShown);
        for (const QString &arrival : std::as_const(arrivals))
            log.appendText(arrival);
        QCOMPARE(shownLines(log), lines);
        QCOMPARE(log.text(), arrivals.join(QString()));
        // What the log says it shows, append by append, is what it shows.
        QString told;
        for (const QList<QVariant> &arguments : std::as_const(shownSpy))
            told += arguments.at(0).toString();
        QCOMPARE(told, lines.join(u'\n'));
    }

    void shouldKeepAndShowTextAsItsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("html") << QStringLiteral("<b>bold</b> <i>x</i> &amp; <br> <img src=x>")
                              << QStringLiteral("<b>bold</b> <i>x</i> &amp; <br> <img src=x>");
        QTest::newRow("rich text header") << QStringLiteral("<!DOCTYPE html><html><body><h1>T</h1>")
                                          << QStringLiteral("<!DOCTYPE html><html><body><h1>T</h1>");
        QTest::newRow("nul shows as a visible symbol")
            << QStringView(u"a\0b", 3).toString() << QStringLiteral(u"a\u2400b");
        QTest::newRow("right-to-left and combining")
            << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd e\u0301\u0302 \u202etxt")
            << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd e\u0301\u0302 \u202etxt");
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD")
                               << QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD");
    }

    void shouldKeepAndShowTextAsItsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ChatLog log;
        log.appendText(text);
        QCOMPARE(log.text(), text);
        QCOMPARE(shownLines(log), QStringList{shown});
        // No character took a format of its own, as it would if read as markup.
        const QTextBlock block = log.document()->begin();
        QCOMPARE(block.textFormats().size(), 1);
        QCOMPARE(log.document()->allFormats().size(), ChatLog().document()->allFormats().size());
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

    void shouldInsertEachAppendAtTheEndAndPutTheCaretThere()
    {
        ChatLog log;
        QSignalSpy changes(log.document(), &QTextDocument::contentsChange);
        int end = 0;
        for (int i = 0; i < 50; ++i) {
            const QString line = QStringLiteral("<A>line %1\r\n").arg(i);
            log.appendText(line);
            QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
            // Only the new text was added, at the end; nothing before it was redone.
            QCOMPARE(changes.size(), 1);
            const QList<QVariant> change = changes.takeFirst();
            QCOMPARE(change.at(0).toInt(), end);
            QCOMPARE(change.at(1).toInt(), 0);
            end = log.document()->characterCount() - 1;
        }
    }

    void shouldCutALineWithNoBreakIntoPiecesOnScreen()
    {
        ChatLog log;
        // 8 MB with no line break, arriving in small pieces; one emoji sits
        // right where a cut falls, and must not be torn apart.
        QString piece(4096, QLatin1Char('x'));
        piece.replace(ChatLog::MaxShownLineLength % 4096 - 1, 2, QString::fromUcs4(U"\U0001F600"));
        for (qsizetype sent = 0; sent < 8 * 1024 * 1024; sent += piece.size())
            log.appendText(piece);

        QVERIFY(longestShownLine(log) <= ChatLog::MaxShownLineLength);
        QVERIFY(log.document()->blockCount() > 1);
        for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.text().isEmpty() || !b.text().front().isLowSurrogate());
        // The text itself has no break added: it is the newest part of the line.
        QVERIFY(!log.text().contains(QLatin1Char('\n')));
        QVERIFY(log.text().size() <= ChatLog::MaxLength);
        QVERIFY(log.text().size() >= ChatLog::MaxLength / 2);
        QVERIFY(log.text().endsWith(piece));
    }

    void shouldDropTheOldestWholeLinesPastTheCap()
    {
        ChatLog log;
        QString all;
        int n = 0;
        while (all.size() < ChatLog::MaxLength + ChatLog::MaxLength / 2) {
            QString chunk;
            for (int i = 0; i < 500; ++i, ++n)
                chunk += QStringLiteral("<Peer>line number %1 of the flood\r\n").arg(n);
            log.appendText(chunk);
            all += chunk;
        }
        const QString kept = log.text();
        QVERIFY(kept.size() <= ChatLog::MaxLength);
        QVERIFY(kept.size() >= ChatLog::MaxLength / 2);
        QVERIFY(all.endsWith(kept));
        // It starts where a line starts.
        QVERIFY(kept.startsWith(QLatin1String("<Peer>line number ")));
        QVERIFY(all.at(all.size() - kept.size() - 1) == QLatin1Char('\n'));
        // The screen keeps the same bound and starts on a whole line too.
        QVERIFY(log.document()->characterCount() <= ChatLog::MaxLength + 1);
        QVERIFY(log.document()->begin().text().startsWith(QLatin1String("<Peer>line number ")));
        QCOMPARE(log.document()->lastBlock().previous().text(),
                 QStringLiteral("<Peer>line number %1 of the flood").arg(n - 1));
        QCOMPARE(log.textCursor().position(), log.document()->characterCount() - 1);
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

    void shouldStayAppendableAfterDropping()
    {
        ChatLog log;
        const QString line = QString(1000, QLatin1Char('a')) + QStringLiteral("\r\n");
        for (int i = 0; i < 6000; ++i)
            log.appendText(line);
        log.appendText(QStringLiteral("<Me>last\r\n"));
        QVERIFY(log.text().endsWith(line + QStringLiteral("<Me>last\r\n")));
        QCOMPARE(log.document()->lastBlock().previous().text(), QStringLiteral("<Me>last"));
    }
};

QTEST_MAIN(ChatLogTest)
#include "tst_chatlog.moc"
