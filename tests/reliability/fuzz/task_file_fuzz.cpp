// Task files ("*.Get"): whatever a task file says, every action it makes names its owner and its
// folder by a plain name, and reading it changes nothing but the task folder and the logs.
#include "client/session/clsAction.h"
#include "client/session/clsActions.h"
#include "platform/files/FileHelpers.h"
#include "tests/reliability/FolderSnapshot.h"
#include "tests/reliability/fuzz/ClientFuzzRun.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

namespace {

bool plainOrEmpty(const QString &name)
{
    return name.isEmpty() || files::isPlainFileName(name);
}

} // namespace

FUZZ_TARGET(task_file)
{
    ClientFuzzRun &run = ClientFuzzRun::instance();
    run.reset();
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("client/Task/trv_02.Get"),
                                             FuzzScratch::bytes(data, size)));
    // A task file that cannot be used is set aside in the inbox's log folder.
    const QStringList itsOwn = {QStringLiteral("client/Task"), QStringLiteral("client/log"),
                                QStringLiteral("client/In/log")};
    // reset() makes the same tree before every input: what must stay as it is is taken once.
    static const auto outside = FolderSnapshot::take(FuzzScratch::instance().folder(), itsOwn);

    clsActions actions(run.main, run.session);
    actions.setTaskDir(run.settings.TaskDir);
    actions.LoadTasks();
    for (const auto &action : actions) {
        FUZZ_CHECK(plainOrEmpty(action->Owner()));
        FUZZ_CHECK(plainOrEmpty(action->FileTypePath()));
    }

    FUZZ_CHECK(FolderSnapshot::take(FuzzScratch::instance().folder(), itsOwn) == outside);
    return 0;
}
