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
    m_settled.setSingleShot(true);
    connect(&m_settled, &QTimer::timeout, this, &InputContextWarmUp::warmUp);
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
        m_settled.start(0);
}

void InputContextWarmUp::warmUp() const
{
    QPlatformInputContext *context = QGuiApplicationPrivate::platformIntegration()->inputContext();
    // The focus has gone on again: the next box that takes text will do.
    if (context && !context->inputMethodAccepted())
        return;
    // Once, and only for Qt's own compose context, which reads its table at
    // its first key; an input method such as IBus would pass even this key on
    // to its daemon.
    disconnect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &InputContextWarmUp::focusObjectChanged);
    if (!context || context->objectName() != QLatin1String("QComposeInputContext"))
        return;
    // A press of no key: the context gets ready for keys, and a key that is
    // no key starts no sequence and is not taken.
    const QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    context->filterEvent(&none);
}
