#include "app/controls/PictureBox.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// A picture that takes clicks offers them to screen readers as its press
// action too, since it is not in the tab order and no key reaches it.
class PictureBoxAccessible : public QAccessibleWidget
{
public:
    explicit PictureBoxAccessible(PictureBox *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    { }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (picture()->takesClicks())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && picture()->takesClicks())
            emit picture()->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    PictureBox *picture() const { return static_cast<PictureBox *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PictureBox") && object && object->isWidgetType())
        return new PictureBoxAccessible(static_cast<PictureBox *>(object));
    return nullptr;
}

} // namespace

PictureBox::PictureBox(const QString &resource, QWidget *parent)
    : QLabel(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    // Naming the format spares the reader from asking every image plugin.
    setPixmap(QPixmap(resource, QFileInfo(resource).suffix().toLatin1().constData()));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

bool PictureBox::takesClicks() const { return isSignalConnected(QMetaMethod::fromSignal(&PictureBox::clicked)); }

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        m_clickedLast = true;
        emit clicked();
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: its release is no click of its
    // own. But when the click before it took the user elsewhere (a message
    // box came up and was answered), this press is a click of its own.
    // (QWidget would take the event as one more press.)
    if (m_clickedLast)
        m_pressed = false;
    else
        m_pressed = event->button() == Qt::LeftButton;
    m_clickedLast = false;
    event->accept();
}

bool PictureBox::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        m_clickedLast = false;
    return QLabel::event(event);
}
