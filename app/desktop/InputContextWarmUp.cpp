#include "app/desktop/InputContextWarmUp.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

InputContextWarmUp::InputContextWarmUp(QObject *parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &InputContextWarmUp::focusObjectChanged);
}

void InputContextWarmUp::focusObjectChanged(QObject *focused)
{
    if (!focused)
        return;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focused, &query);
    // After the focus has settled, when nothing else is waiting.
    if (query.value(Qt::ImEnabled).toBool())
        QTimer::singleShot(0, this, &InputContextWarmUp::warmUp);
}

void InputContextWarmUp::warmUp()
{
    QPlatformInputContext *context = QGuiApplicationPrivate::platformIntegration()->inputContext();
    if (!context || !context->inputMethodAccepted())
        return;
    // A press of no key: the context gets ready for keys, and a key that is
    // no key starts no sequence and is not taken.
    const QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    context->filterEvent(&none);
    disconnect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &InputContextWarmUp::focusObjectChanged);
}
