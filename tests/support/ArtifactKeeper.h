#pragma once

#include <QString>

namespace testsupport {

// Where a test process leaves what it wrote, for the check after the run that searches it for
// the canary markers (Canary.h). The root is TARVOLA_TEST_ARTIFACTS, else the build's own folder
// below /tmp; an empty TARVOLA_TEST_ARTIFACTS keeps nothing.
class ArtifactKeeper
{
public:
    // Makes ROOT/<pid>/tmp the process's temporary folder (TMPDIR) and, from then on, keeps every
    // file the process deletes inside it that holds a canary marker as a hard link in
    // ROOT/<pid>/kept under a number and its name; ROOT/<pid>/program names the program. Returns
    // the temporary folder, or nothing is changed and an empty text comes back.
    static QString start(const char *programPath);

    // Between the two, ROOT/<pid>/unfinished tells the check after the run that this process's
    // cases have not all passed (yet), so that a run with a failed or killed test keeps its files.
    static void markUnfinished();
    static void markPassed();
};

} // namespace testsupport
