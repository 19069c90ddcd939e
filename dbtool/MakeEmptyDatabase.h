#pragma once

#include "platform/db/Result.h"

#include <QString>

class TNimbarDbModule;
namespace db {
class Table;
}

// Makes the weather database's missing tables in targetFolder from the module's definitions,
// fills Elements with its built-in rows and Normalen from programFolder's "Normalen.dat" when
// they are new, then the data folder tree. Tables that exist keep their rows. Stops at the
// first table that cannot be opened or made, before the folders.
db::Result MakeEmptyDatabase(TNimbarDbModule &module, const QString &targetFolder,
                             const QString &programFolder);

// Appends a row to the open table for every whole 20-byte record of programFolder's
// "Normalen.dat"; a missing file adds nothing and shows nothing, a failure shows
// "Algemene leesfout  " with the file's path and keeps the rows written before.
void ImportNormalen(TNimbarDbModule &module, db::Table &table, const QString &programFolder);
