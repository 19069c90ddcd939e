/*
 * Runs the benchmarks and prints, after the library's own table, how fast the measured products
 * are against their baselines. compare stores the pairs, initialize puts defaults into the command
 * line, and run attaches a reporter that collects times in ReportRuns and prints the ratios in
 * Finalize. Pairs have to be stored before Finalize is reached, and initialize has to come before
 * run.
 */
#include "bench/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

struct Pair
{
    std::string product;
    std::string baseline;
    Baseline kind;
    std::string what;
};

// Built on first use, so compare can be called while other static objects are still being set up,
// in whatever order.
std::vector<Pair> &pairs()
{
    static std::vector<Pair> list;
    return list;
}

// The console's rows, and the median (or single) time per iteration of each benchmark and
// argument set, in seconds.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            Time &time = m_times[{run.run_name.function_name, run.run_name.args}];
            // A single run counts only where no repetitions gave a median.
            if (median || !time.median) {
                // The multiplier is the number of units in a second, so 1500 ns becomes 1500 / 1e9
                // = 0.0000015 s and runs in different units can be compared.
                const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
                time.real = run.GetAdjustedRealTime() / multiplier;
                time.median = median;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const Pair &pair : pairs()) {
            for (const auto &[key, product] : m_times) {
                if (std::get<0>(key) != pair.product)
                    continue;
                // A pair is matched for equal arguments only: a product run with 64 needs a
                // baseline run with 64, and without one the line is left out.
                const auto baseline = m_times.find({pair.baseline, std::get<1>(key)});
                if (baseline == m_times.end() || product.real <= 0)
                    continue;
                if (!header) {
                    std::printf("\nSpeed against the baseline (the baseline's median wall time "
                                "over the product's):\n");
                    header = true;
                }
                const std::string args = std::get<1>(key).empty() ? "" : "/" + std::get<1>(key);
                // Above 1 the product is faster: 3 ms for the baseline against 1.5 ms gives 2.00x.
                std::printf("  %s%s vs %s: %.2fx; %s: %s\n", pair.product.c_str(), args.c_str(),
                            pair.baseline.c_str(), baseline->second.real / product.real,
                            pair.kind == Baseline::Floor ? "a floor" : "the same work",
                            pair.what.c_str());
            }
        }
        std::fflush(stdout);
    }

private:
    struct Time
    {
        double real = 0;
        bool median = false;
    };
    std::map<std::tuple<std::string, std::string>, Time> m_times;
};

// Compares only the start of an argument, so --benchmark_repetitions also finds
// --benchmark_repetitions=10.
bool given(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    }
    return false;
}

bool otherFormat = false;

} // namespace

bool compare(const std::string &product, const std::string &baseline, Baseline kind,
             const std::string &what)
{
    pairs().push_back({product, baseline, kind, what});
    return true;
}

bool initialize(int argc, char **argv)
{
    // Static because the library is given pointers into this list and to the two texts below;
    // those are char arrays since argv entries are not const.
    static std::vector<char *> args;
    // Another format asked for is the library's own, without the ratios.
    otherFormat =
        given(argc, argv, "--benchmark_format") && !given(argc, argv, "--benchmark_format=console");
    args.assign(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repeat[] = "--benchmark_repetitions=5";
    // The user's own choice comes later and wins.
    if (!given(argc, argv, "--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleave);
    if (!given(argc, argv, "--benchmark_repetitions"))
        args.insert(args.begin() + 1, repeat);
    int count = int(args.size());
    // Closes the list with a null like a normal argv; count was taken before, so the null is not
    // counted.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

void run()
{
    if (otherFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                     : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
}

} // namespace bench
