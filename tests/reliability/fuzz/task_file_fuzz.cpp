// Task files ("*.Get"): whatever a task file says, every action it makes names its owner and its
// folder by a plain name, and reading it changes nothing but the task folder and the logs.
#include "client/session/clsAction.h"
#include "client/session/clsActions.h"
#include "platform/files/FileHelpers.h"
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
    run.prepare();
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("client/Task/trv_02.Get"),
                                             FuzzScratch::bytes(data, size)));

    clsActions actions(run.main, run.session);
    actions.setTaskDir(run.settings.TaskDir);
    actions.LoadTasks();
    for (const auto &action : actions) {
        FUZZ_CHECK(plainOrEmpty(action->Owner()));
        FUZZ_CHECK(plainOrEmpty(action->FileTypePath()));
    }
    // A task file that cannot be used is set aside in the inbox's log folder.
    FUZZ_CHECK(run.settle({QStringLiteral("client/Task"), QStringLiteral("client/log"),
                           QStringLiteral("client/In/log")}));
    return 0;
}
