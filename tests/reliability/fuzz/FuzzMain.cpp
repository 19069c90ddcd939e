// libFuzzer's program for every target: reliability_fuzz TARGET [libFuzzer's arguments]. The
// name is also handed down in the environment, for the processes that libFuzzer starts again
// from its own arguments (merging, minimising, several jobs).
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char kTargetVariable[] = "TARVOLA_FUZZ_TARGET";
FuzzEntry chosen = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (*argc > 1 && (chosen = fuzzTarget((*argv)[1]))) {
        ::setenv(kTargetVariable, (*argv)[1], 1);
        // The rest are libFuzzer's.
        for (int i = 1; i < *argc; ++i)
            (*argv)[i] = (*argv)[i + 1];
        --*argc;
    } else if (const char *name = std::getenv(kTargetVariable)) {
        chosen = fuzzTarget(name);
    }
    if (!chosen) {
        std::fprintf(stderr, "usage: %s TARGET [libFuzzer's arguments]: no such target\n",
                     (*argv)[0]);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return chosen(data, size);
}
