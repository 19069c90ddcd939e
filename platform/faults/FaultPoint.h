#pragma once

namespace faults {

// The moments at which a crash can leave something half done on disk.
enum class FaultKind {
    Write,     // a stored file or row is about to be written
    Commit,    // a change is about to be committed to the database
    Committed, // a commit has just returned
    Rename,    // a complete temporary file is about to replace its target
};

using FaultHook = void (*)(FaultKind);

// Only tests install a hook, to stop the process at a chosen point; without one a fault point
// does nothing.
void installFaultHook(FaultHook hook);
void faultPoint(FaultKind kind);

} // namespace faults
