/*
 * Sets a free busy flag; only the guard that set it clears it.
 */
#include "mainwindow/OpenerGuard.h"

OpenerGuard::OpenerGuard(bool &busy) : m_busy(busy), m_held(!busy)
{
    if (m_held)
        m_busy = true;
}

OpenerGuard::~OpenerGuard()
{
    if (m_held)
        m_busy = false;
}
