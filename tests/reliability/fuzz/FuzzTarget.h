#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz target per file, written as
//     FUZZ_TARGET(name) { ... use data and size ... return 0; }
// Every target registers itself by its name. The sanitizer build links them all into
// libFuzzer's program, which runs the one named by its first argument; every build links them
// into one program that replays the committed inputs, so that a fixed finding stays fixed.
// A target aborts (FUZZ_CHECK) when what the reader gives breaks a promise of its header.

using FuzzEntry = int (*)(const std::uint8_t *data, std::size_t size);

bool registerFuzzTarget(const char *name, FuzzEntry entry);
// The target of that name; nullptr when there is none.
FuzzEntry fuzzTarget(const char *name);

#define FUZZ_TARGET(name)                                                                          \
    static int fuzz_##name(const std::uint8_t *data, std::size_t size);                            \
    [[maybe_unused]] static const bool fuzz_registered_##name =                                    \
        registerFuzzTarget(#name, fuzz_##name);                                                    \
    static int fuzz_##name(const std::uint8_t *data, std::size_t size)

[[noreturn]] void fuzzCheckFailed(const char *condition, const char *file, int line);
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzCheckFailed(#condition, __FILE__, __LINE__);                                       \
    } while (false)
