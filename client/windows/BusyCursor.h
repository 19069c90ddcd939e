#pragma once

// The hourglass pointer of a window while it works: set and restored once however often it is
// asked for, and restored when the window goes.
class BusyCursor
{
public:
    BusyCursor() = default;
    ~BusyCursor() { Set(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    void Set(bool busy);
    bool IsSet() const { return m_busy; }

private:
    bool m_busy = false;
};
