#pragma once

// Holds the openers' busy flag for as long as it lives, when the flag was free at its making; a
// flag left set would lock every opener for the rest of the run, so it is freed on every way out.
class OpenerGuard
{
public:
    explicit OpenerGuard(bool &busy);
    ~OpenerGuard();
    OpenerGuard(const OpenerGuard &) = delete;
    OpenerGuard &operator=(const OpenerGuard &) = delete;

    // False when another opener held the flag already: the caller returns at once.
    explicit operator bool() const { return m_held; }

private:
    bool &m_busy;
    bool m_held;
};
