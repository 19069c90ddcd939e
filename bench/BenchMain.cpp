/*
 * Runs the benchmarks; returns 1 when the command line is rejected.
 */
#include "bench/BenchRun.h"

int main(int argc, char **argv)
{
    if (!bench::initialize(argc, argv))
        return 1;
    bench::run();
    return 0;
}
