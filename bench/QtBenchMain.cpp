/*
 * Runs the registered benchmarks inside a QApplication, then works through a last-in, first-out
 * list of release callbacks collected along the way.
 */
#include "bench/BenchRun.h"
#include "bench/QtBench.h"

#include <QApplication>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>> &releases()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

namespace bench {

void atBenchmarksEnd(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

} // namespace bench

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!bench::initialize(argc, argv))
        return 1;
    QApplication application(argc, argv);
    bench::run();
    // A callback leaves the list before it runs, so one that registers another release has it run
    // next.
    while (!releases().empty()) {
        const std::function<void()> release = std::move(releases().back());
        releases().pop_back();
        release();
    }
    // No event loop runs any more, so deletions queued with deleteLater are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
