/*
 * Holds the destructor in finish() while a termination signal can still cut the connections.
 */
#include "app/desktop/DeliveryOnQuit.h"

#include "app/desktop/TerminationSignals.h"
#include "net/ClosingConnections.h"

DeliveryOnQuit::~DeliveryOnQuit()
{
    const QMetaObject::Connection cut =
        QObject::connect(&m_termination, &TerminationSignals::received, &m_closing, &ClosingConnections::cut);
    m_closing.finish(LimitMs);
    // Both objects outlive this one, so the connection would too.
    QObject::disconnect(cut);
}
