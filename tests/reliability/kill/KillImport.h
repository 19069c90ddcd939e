#pragma once

#include "tests/fixtures/ProviderDataSet.h"

#include <QList>
#include <QString>

#include <functional>

class TSysInfo;

// The import a kill interrupts: two fetches six hours apart of one small region with every kind
// of data, so that pictures and texts are replaced and runs superseded, imported in the order
// of the fetch thread (wepsinfo.dat first, ensembles last).
class KillImport
{
public:
    static const QList<QList<ProviderDataSet::Archive>> &fetches();
    // Each fetch unpacked into inboxRoot/<number>/, with the index files in the order of their
    // import beside it (inboxRoot/<number>.list), so that an import needs no data set of its own.
    static bool writeInboxes(const QString &inboxRoot);
    // The empty weather database in dataFolder and the shared one in commonFolder.
    static QString makeStore(const QString &dataFolder, const QString &commonFolder);
    // The inboxes of writeInboxes imported. The first error an importer returned; empty when all
    // went through. afterEach runs each time the import of one index file (or wepsinfo.dat) has
    // returned.
    static QString importAll(const QString &dataFolder, const QString &commonFolder,
                             const QString &inboxRoot, const std::function<void()> &afterEach = {});
    static QString inboxOf(const QString &inboxRoot, int fetch);
    // What the next import does first in each picture and text folder: the clean-up of what an
    // import that died left there. The first error; empty when all went through.
    static QString cleanUp(const QString &dataFolder, const QString &commonFolder);
};
