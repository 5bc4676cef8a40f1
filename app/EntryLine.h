#pragma once

#include <QClipboard>
#include <QLineEdit>

// A one-line box that tells of every typed character before it takes it.
//
// It holds at most MaxLength characters. Text that would make it longer, be
// it typed, pasted, dropped or given by an input method, is refused whole and
// told by textRefused: never cut short without a word.
class EntryLine : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 1024 * 1024;

    explicit EntryLine(QWidget *parent = nullptr);

signals:
    // The typed character's code: 13 for Enter.
    void keyPress(int characterCode);
    // Text that would have made the line longer than MaxLength was refused.
    void textRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Whether insertion, put in place of the selection, keeps the line within MaxLength.
    bool fits(qsizetype insertion) const;
    void pasteIfItFits(QClipboard::Mode mode);
};
