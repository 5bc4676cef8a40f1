#pragma once

#include <QObject>
#include <QTimer>

// Qt's input context reads the desktop's compose table (the sequences of
// dead keys and the compose key) at the first key pressed in a box that takes
// typed text: several milliseconds, which that key waits for, whatever else
// the window is doing. This has it read once the focus first comes to such a
// box, in the idle moment after, before the user can type; once.
class InputContextWarmUp : public QObject
{
    Q_OBJECT

public:
    explicit InputContextWarmUp(QObject *parent = nullptr);

private:
    void focusObjectChanged(QObject *focused);
    void warmUp() const;

    QTimer m_settled;
};
