/*
 * Holds up the program's exit until the sockets' remaining text is delivered.
 */
#include "app/DeliveryOnQuit.h"

#include "net/SocketComponent.h"

DeliveryOnQuit::~DeliveryOnQuit()
{
    SocketComponent::finishDeliveries(LimitMs);
}
