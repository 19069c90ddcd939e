#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Hands the next modal window that matches to act, as soon as it is the active modal window
// (polled every 10 ms). A test failure when none appeared within timeoutMs: a backstop that a
// loaded machine must never reach, not a claim about speed.
void whenModalWidget(const std::function<bool(QWidget *)> &matches,
                     const std::function<void(QWidget *)> &act, int timeoutMs);

// The same for the next modal window of class T.
template <typename T> void whenModal(const std::function<void(T *)> &act, int timeoutMs = 60000)
{
    whenModalWidget([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                    [act](QWidget *w) { act(qobject_cast<T *>(w)); }, timeoutMs);
}

// While it lives, any message box that opens is closed and its text kept, so that a test sees
// what a user was told.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }

    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace testsupport
