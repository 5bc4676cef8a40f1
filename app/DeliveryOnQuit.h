#pragma once

// The program's end, for the text on its way. Made before the window and so
// destroyed after it: the window is gone at once, and the program lives on
// until the text its connection still had to send has gone out, for at most
// LimitMs; what cannot go out by then is reset, so the peer sees the cut.
class DeliveryOnQuit
{
public:
    static constexpr int LimitMs = 60000;

    DeliveryOnQuit() = default;
    ~DeliveryOnQuit();

    DeliveryOnQuit(const DeliveryOnQuit &) = delete;
    DeliveryOnQuit &operator=(const DeliveryOnQuit &) = delete;
};
