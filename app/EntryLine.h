#pragma once

#include <QLineEdit>

// A one-line box that tells of every typed character before it takes it.
class EntryLine : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    // The typed character's code: 13 for Enter.
    void keyPress(int characterCode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
