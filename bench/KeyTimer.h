#pragma once

#include <QObject>

class QWidget;

// Times keys into a widget of a shown window as its user waits for them:
// from the key event until the window has drawn what the key changed and the
// X server has taken that drawing.
//
// The key goes to the widget as QTest sends it (the shortcut override first,
// then press and release). Then the posted events run, the window's update
// request among them, which paints and puts the drawing on the X server, and
// the event loop takes one turn for whatever the key left for later. Last
// comes one round trip to the X server: it handles requests in order, so
// once it answers, the drawing is on its screen.
class KeyTimer : public QObject
{
public:
    struct Timing
    {
        double ms = 0;
        // Whether the widget painted: a key that changes nothing draws nothing.
        bool drew = false;
    };

    explicit KeyTimer(QWidget *target);
    ~KeyTimer() override;

    Timing press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key that types the letter.
    Timing type(char letter);
    // Lets what the program changed draw, untimed, so that the next key
    // starts from a window at rest.
    void settle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename SendKey>
    Timing timed(SendKey sendKey);

    QWidget *m_target;
    int m_paints = 0;
};
