#pragma once

// Open to first paint of a window, for the benchmarks that set a window against a bare Qt view
// of the same data.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <utility>

namespace bench {

// The window to show and the widget whose first paint ends the measurement.
using WindowAndView = std::pair<std::unique_ptr<QWidget>, QWidget *>;

// Quits the loop at the first paint of the watched view.
class FirstPaint : public QObject
{
public:
    FirstPaint(QEventLoop &loop, QWidget *view) : m_loop(loop), m_view(view) {}
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver == m_view)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
    QWidget *m_view;
};

// Each iteration makes the window, shows it at 1200 × 800 and runs until its view's first
// paint (5 s at most); freeing it is not timed.
inline void untilFirstPaint(benchmark::State &state, const std::function<WindowAndView()> &make)
{
    for (auto _ : state) {
        QEventLoop loop;
        auto [window, view] = make();
        FirstPaint watch(loop, view);
        qApp->installEventFilter(&watch);
        window->resize(1200, 800);
        window->show();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        state.PauseTiming();
        qApp->removeEventFilter(&watch);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The same after prepare, which makes what the windows share before the first timed iteration.
inline void untilFirstPaint(benchmark::State &state, const std::function<void()> &prepare,
                            const std::function<WindowAndView()> &make)
{
    prepare();
    untilFirstPaint(state, make);
}

} // namespace bench
