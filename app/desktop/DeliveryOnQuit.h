#pragma once

class ClosingConnections;
class TerminationSignals;

// The program's end, for the text on its way. Made before the window and so
// destroyed after it: the window is gone at once, and the program lives on
// until the text its connection still had to send has gone out, for at most
// LimitMs; what cannot go out by then is reset, so the peer sees the cut.
// A termination signal in that time (a second Ctrl+C, the session's end)
// cuts it the same way at once.
class DeliveryOnQuit
{
public:
    static constexpr int LimitMs = 60000;

    // The signals and the connections' holder must outlive this object.
    DeliveryOnQuit(TerminationSignals &termination, ClosingConnections &closing)
        : m_termination(termination),
          m_closing(closing)
    { }
    ~DeliveryOnQuit();

    DeliveryOnQuit(const DeliveryOnQuit &) = delete;
    DeliveryOnQuit &operator=(const DeliveryOnQuit &) = delete;

private:
    TerminationSignals &m_termination;
    ClosingConnections &m_closing;
};
