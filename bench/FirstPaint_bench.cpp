// Start to first paint of the main window, against a bare QMainWindow holding a QMdiArea: both
// are made, shown and run until their first paint, in one run (compare BM_MainFrame/BM_Bare).
#include "bench/BenchRun.h"
#include "bench/QtBench.h"
#include "mainwindow/TfrmMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Quits the loop at the first paint of the window or of anything inside it.
class FirstPaint : public QObject
{
public:
    FirstPaint(QEventLoop &loop, QWidget *window) : m_loop(loop), m_window(window) {}
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType() &&
            static_cast<QWidget *>(receiver)->window() == m_window)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
    QWidget *m_window;
};

void untilFirstPaint(benchmark::State &state, const std::function<std::unique_ptr<QWidget>()> &make)
{
    for (auto _ : state) {
        QEventLoop loop;
        std::unique_ptr<QWidget> window = make();
        FirstPaint watch(loop, window.get());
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

void BM_Bare(benchmark::State &state)
{
    untilFirstPaint(state, [] {
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea(window.get()));
        return window;
    });
}

void BM_MainFrame(benchmark::State &state)
{
    untilFirstPaint(state, [] { return std::make_unique<TfrmMain>(); });
}

} // namespace

BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainFrame)->Unit(benchmark::kMillisecond);

namespace {

const bool kPairs =
    bench::compare("BM_MainFrame", "BM_Bare", bench::Baseline::Floor,
                   "a bare main window with an MDI area, without menus, toolbar or status bar");

} // namespace
