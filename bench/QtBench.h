#pragma once

// For the benchmarks that need Qt's application object: QtBenchMain.cpp makes it in main, runs
// the benchmarks and then frees what they made once, before the application object goes. Qt
// objects left to the exit handlers would outlive it.
#include <functional>

namespace bench {

// Called by main after the last benchmark, the latest first, while the application lives.
void atBenchmarksEnd(std::function<void()> release);

// One T for the whole run, made at the first call and freed after the last benchmark.
template <typename T> T &made()
{
    static T *const one = [] {
        T *t = new T;
        atBenchmarksEnd([t] { delete t; });
        return t;
    }();
    return *one;
}

} // namespace bench
