#pragma once

namespace faults {

// The moments at which a crash can leave something half done on disk, and the calls a test can
// make refuse.
enum class FaultKind {
    Write,     // a stored file or row is about to be written
    Commit,    // a change is about to be committed to the database
    Committed, // a commit has just returned
    Rename,    // a complete temporary file is about to replace its target
    Open,      // a file is about to be opened for writing
    Fsync,     // written bytes are about to be flushed to the disk
    Close,     // a written file is about to be closed
    Read,      // a file's bytes are about to be read
};

using FaultHook = void (*)(FaultKind);
// Returns the errno the call at that point fails with, or 0 to let it go on.
using ErrorHook = int (*)(FaultKind);

// Only tests install hooks: a fault hook to stop the process at a chosen moment (Write to
// Rename), an error hook to make the disk refuse there or at any call. Without them a fault
// point does nothing and returns 0.
void installFaultHook(FaultHook hook);
void installErrorHook(ErrorHook hook);
int faultPoint(FaultKind kind);

} // namespace faults
