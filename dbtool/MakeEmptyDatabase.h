#pragma once

#include "platform/db/Result.h"

#include <QString>

class TNimbarDbModule;
namespace db {
class Table;
}

// Makes the weather database's missing tables in targetFolder from the module's definitions,
// fills Elements with its built-in rows and Normalen from programFolder's "Normalen.dat" when
// they are new, then the data folder tree. Tables that exist keep their rows; a database file
// that SQLite's check finds damaged is first set aside under a new name with its journals
// (Database::setAsideFileIn), and setAside, when given, gets the path it now has; the new file
// is marked first (TNimbarDbModule::MarkNewDatabase), so that TRV fills it from its work folder.
// Stops at the first table that cannot be opened, made or filled, before the folders. A table it
// made but could not fill goes again, and so does the database file when the run found no table in
// it: a half database would be taken for a made one, and the next run would fill nothing that is
// there. failureShown, when given, tells whether the user has already seen the failure.
db::Result MakeEmptyDatabase(TNimbarDbModule &module, const QString &targetFolder,
                             const QString &programFolder, bool *failureShown = nullptr,
                             QString *setAside = nullptr);

// Appends a row to the open table for every whole 20-byte record of programFolder's
// "Normalen.dat", all in one write transaction; a missing file adds nothing and shows nothing.
// A record that cannot be read or stored, or a commit that fails, is shown as
// "Algemene leesfout  " with the file's path and ends the import with that failure, adding no
// row.
db::Result ImportNormalen(TNimbarDbModule &module, db::Table &table, const QString &programFolder);
