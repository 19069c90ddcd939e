#pragma once

// What the FTP fetch thread asks of the dial-up window. The window belongs to the main thread;
// its implementation runs each call there and returns when it is done, so the worker may call
// these directly.
class TDialUpLink
{
public:
    enum class DialResult { AlreadyConnected, Dialled, Failed };

    virtual ~TDialUpLink() = default;
    virtual void PrepareDial() = 0;
    virtual DialResult Dial(int &connection) = 0;
    // Connected or not; the state bits 1 modem, 2 LAN, 4 proxy, 8 modem busy.
    virtual bool IsConnected(int &stateBits) = 0;
    virtual void OfferHangUp() = 0;
};
