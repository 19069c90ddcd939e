// Imports the kill test's data set into a data folder, counting the fault points it passes.
//   reliability_kill_child <data> <common> <inboxes> <journal> run
//   reliability_kill_child <data> <common> <inboxes> <journal> trace
//   reliability_kill_child <data> <common> <inboxes> <journal> kill <kind> <n>
//   reliability_kill_child <data> <common> <inboxes> <journal> clean
// run journals one line per index file whose import returned; trace writes the hash of every
// table's rows after each index file instead; kill raises SIGKILL on itself at the n-th point of
// kind (write, commit, committed, rename). At the end the counts of each kind go to standard
// output. clean only runs the clean-up that the next import starts with.
#include "platform/faults/FaultPoint.h"
#include "tests/reliability/kill/KillImport.h"
#include "tests/reliability/kill/StoreDump.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using faults::FaultKind;

constexpr std::array<const char *, 4> kKindNames{"write", "commit", "committed", "rename"};

struct Child
{
    QString data;
    QString common;
    bool trace = false;
    int killKind = -1;
    long killAt = 0;
    int journal = -1;
    std::array<long, 4> counts{};
};

Child g_child;

// A plain write is enough: the kill ends the process, not the machine, so whatever reached the
// kernel stays.
void journal(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (::write(g_child.journal, text.constData(), size_t(text.size())) != text.size())
        std::abort();
}

void onFaultPoint(FaultKind kind)
{
    const int index = int(kind);
    const long count = ++g_child.counts[size_t(index)];
    if (index == g_child.killKind && count == g_child.killAt)
        std::raise(SIGKILL);
}

void onIndexFileImported()
{
    if (!g_child.trace) {
        journal("c");
        return;
    }
    QString error;
    const QString rows =
        StoreDump::rows(g_child.data, &error) + StoreDump::rows(g_child.common, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "cannot read the rows: %s\n", qPrintable(error));
        std::abort();
    }
    journal(StoreDump::sha1(rows.toUtf8()).toHex());
}

int usage()
{
    std::fprintf(stderr, "usage: reliability_kill_child <data> <common> <inboxes> <journal> "
                         "run|trace|clean|kill [<kind> <n>]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return usage();
    g_child.data = args[1];
    g_child.common = args[2];
    const QString mode = args[5];
    g_child.trace = mode == QLatin1String("trace");
    if (mode == QLatin1String("clean")) {
        const QString error = KillImport::cleanUp(g_child.data, g_child.common);
        if (!error.isEmpty())
            std::fprintf(stderr, "clean-up failed: %s\n", qPrintable(error));
        return error.isEmpty() ? 0 : 1;
    }
    if (mode == QLatin1String("kill")) {
        if (args.size() != 8)
            return usage();
        for (size_t k = 0; k < kKindNames.size(); ++k) {
            if (args[6] == QLatin1String(kKindNames[k]))
                g_child.killKind = int(k);
        }
        g_child.killAt = args[7].toLong();
        if (g_child.killKind < 0 || g_child.killAt <= 0)
            return usage();
    } else if (mode != QLatin1String("run") && !g_child.trace) {
        return usage();
    }
    g_child.journal = ::open(QFile::encodeName(args[4]).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (g_child.journal < 0)
        return usage();

    faults::installFaultHook(&onFaultPoint);
    const QString error =
        KillImport::importAll(g_child.data, g_child.common, args[3], &onIndexFileImported);
    faults::installFaultHook(nullptr);
    ::close(g_child.journal);
    for (size_t k = 0; k < kKindNames.size(); ++k)
        std::printf("%s %ld\n", kKindNames[k], g_child.counts[k]);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
