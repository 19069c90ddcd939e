#pragma once

// What every benchmark program's main shares: pairs of a product benchmark and the baseline it
// is measured against, run interleaved, and their ratios printed at the end.
#include <string>

namespace bench {

// Whether a baseline does the same work barely, or only a part of it (a floor): a ratio to a
// floor says how far the product is above what no implementation can go below, not how well it
// does the work.
enum class Baseline { SameWork, Floor };

// Declares that product is judged against baseline (benchmark function names); what says in a
// few words what the baseline does. Returns true, for use in a namespace-scope initialiser.
bool compare(const std::string &product, const std::string &baseline, Baseline kind,
             const std::string &what);

// Reads the command line. Unless it says otherwise, each benchmark is repeated and the
// repetitions of all of them are run in random order, so that the machine's load falls on both
// sides of a pair alike. False when the line holds an argument that no benchmark takes.
bool initialize(int argc, char **argv);
// Runs the benchmarks the command line selects and, on the console, the ratios of the medians.
void run();

} // namespace bench
