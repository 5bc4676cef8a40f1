/*
 * Shows a pixmap unscaled in the top left corner and emits clicked() when a left press is followed
 * by a left release inside the label's bounds.
 */
#include "app/PictureBox.h"

#include <QMouseEvent>
#include <QPixmap>

PictureBox::PictureBox(const QString &resource, QWidget *parent)
    : QLabel(parent)
{
    setPixmap(QPixmap(resource));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, when m_pressed is already cleared and the base class has handled the release.
    if (click)
        emit clicked();
}
