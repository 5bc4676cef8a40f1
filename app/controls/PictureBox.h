#pragma once

#include <QLabel>

// A picture shown at its own size; a click anywhere on it raises clicked(),
// once per click: the second press of a double click raises nothing more.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(const QString &resource, QWidget *parent = nullptr);

    // Whether anything handles a click on this picture.
    bool takesClicks() const;

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    bool m_clickedLast = false; // the last press was a click, and the window has stayed active since
};
