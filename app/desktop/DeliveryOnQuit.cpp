#include "app/desktop/DeliveryOnQuit.h"

#include "app/desktop/TerminationSignals.h"
#include "net/SocketComponent.h"

DeliveryOnQuit::~DeliveryOnQuit()
{
    const QMetaObject::Connection cut =
        QObject::connect(&m_termination, &TerminationSignals::received, &SocketComponent::cutDeliveries);
    SocketComponent::finishDeliveries(LimitMs);
    QObject::disconnect(cut);
}
