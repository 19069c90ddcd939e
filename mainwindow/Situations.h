#pragma once

#include "platform/db/Result.h"

#include <QString>

#include <functional>

class Registry;
class TNimbarDbModule;

// The file work behind the situation commands and the move of the current-data folder, apart
// from any window.
namespace situations {

// "/" appended when the folder does not end in one; "\" read as "/".
QString WithSlash(const QString &folder);

// The folder that holds the given one (the folder holding "Current"), ending in "/".
QString FolderHolding(const QString &folder);

// The data root of a chosen folder: the path before the first "/data/current" in it, found
// without regard to case; the whole path (without a closing "/") when it has none.
QString DataRootOf(const QString &chosen);

// root's "data" and its "Current", each an existing folder found without regard to case or
// else made in that spelling; the current-data folder, ending in "/". A folder that cannot be
// made is not reported: the database check that follows finds nothing there.
QString MakeCurrentFolder(const QString &root);

// A folder holds the weather database when all its tables are there (checked quietly).
bool IsDatabaseFolder(TNimbarDbModule &module, const QString &folder);

// True when target is folder, lies inside it or holds it.
bool Overlaps(const QString &target, const QString &folder);

// Makes the weather database in folder through a module of its own (the program's modules are
// never re-pointed), Normalen filled from programFolder; ok only when all tables are there
// afterwards. A database file it made for a creation that failed is removed again.
db::Result CreateDatabase(const QString &folder, const QString &sharedFolder,
                          const QString &programFolder);

// Writes the data root as "ReadWrite" of the Tarvola key.
bool WriteDataRoot(Registry &registry, const QString &root);

struct CopyOutcome
{
    bool ok = true;
    QString failedFile; // the file that could not be copied
    QString error;
};

// done of total steps and the file that was just copied.
using CopyProgress = std::function<void(int done, int total, const QString &file)>;

// A copy of the current data in target (made when missing): the database by an online backup
// first, then every other file, folders included, keeping modification times. A file that a
// running import removes meanwhile is passed over. Stops at the first failure, which leaves
// target as it was: the copy is made beside it and put in place only once it is whole.
CopyOutcome CopySituation(const QString &source, const QString &target,
                          const CopyProgress &progress = {});

} // namespace situations
