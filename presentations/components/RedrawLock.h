#pragma once

class QWidget;

// A window's nesting redraw lock: the first lock shows the busy cursor and stops the window's
// drawing, the last unlock brings both back and repaints the window with its children.
class RedrawLock
{
public:
    explicit RedrawLock(QWidget *window) : m_window(window) {}
    ~RedrawLock();
    RedrawLock(const RedrawLock &) = delete;
    RedrawLock &operator=(const RedrawLock &) = delete;

    void Lock();
    // Never below 0.
    void Unlock();
    int Depth() const { return m_depth; }

private:
    QWidget *m_window;
    int m_depth = 0;
};
