/*
 * Puts the token in the process-wide environment on Wayland, otherwise on the window itself.
 */
#include "app/desktop/ActivationToken.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include "app/desktop/X11Connection.h"

void useActivationToken(QWidget *window, const QString &token)
{
    // An empty token changes neither, so an earlier value is not overwritten.
    if (token.isEmpty())
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    else
        setTextProperty(window, "_NET_STARTUP_ID", token.toUtf8());
}
