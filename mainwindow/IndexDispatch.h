#pragma once

#include "platform/db/Result.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

class TNimbarDbModule;

// Which importer receives an index file, by the first two letters of its name.
class IndexDispatch
{
public:
    enum class Importer { Text, StationData, Radar, Satellite, Chart, Eps };

    struct Entry
    {
        const char *key;     // in lower case
        const char *logText; // followed by the base name and ")"
        Importer importer;
        int argument; // the DataKind or picture type; unused for Eps
    };

    // The entry of a name's first two letters in any case; null when the prefix has none.
    static const Entry *Find(const QString &baseName);
    // Imports the index file with the entry's importer; an exception the importer throws comes
    // back as its failure.
    static db::Result Run(const Entry &entry, TNimbarDbModule &module, const QString &indexPath,
                          const QString &folder);
    // "Geen aktie voor deze files: ".
    static const QString kNoAction;
    // The last line of an import the disk stopped, followed by the reason.
    static const QString kStopped;

    // Whether an error says the disk refused a write (full, over quota, or failing), after
    // which the index files that follow would fail as well.
    static bool DiskRefused(const QString &error);
    // Whether an importer's failure ends the import: the disk refused a write. A data file that
    // could not be read ends only its own index file.
    static bool Stops(const db::Result &imported);
    // Whether an importer's failure may pass (a read error, a full disk, a locked database), so
    // that its archive is left for the next fetch. A file refused for what it holds would be
    // refused again: its archive is taken.
    static bool MayPass(const db::Result &imported);

    // Whether the archive holds an index file of one of the names, which are in lower case: an
    // archive whose index file failed stays untaken, so that the next fetch takes it again.
    static bool Holds(const QString &archive, const QSet<QString> &indexNames);

    // A fetched archive's copy counts as taken when it has the time of the file it came from,
    // which it is given once its import is complete. Until then it has this time, which no
    // listing (whole minutes) and no fetched file (the same time) can have, whatever the clock
    // said when it arrived.
    static QDateTime UntakenTime(const QDateTime &fetched) { return fetched.addSecs(30); }
    // Whether an importer's failure is the database's damage, which no later try mends: the
    // archive waits for the new database that FixTRVdb makes, and is neither fetched again
    // meanwhile nor counted as taken.
    static bool WaitsForSoundDatabase(const db::Result &imported) { return imported.damaged; }
    // The time of a copy that waits so: the time of the file it came from and 20.5 seconds,
    // which neither the untaken time nor a copy taken from a file of whole seconds (a listing's,
    // the client's) can have, whichever road took it.
    static QDateTime WaitingTime(const QDateTime &fetched) { return fetched.addMSecs(20500); }
    // Whether the copy's time is, to the millisecond, the waiting time of the file's.
    static bool WaitsFor(const QDateTime &copy, const QDateTime &fetched)
    {
        return copy.isValid() && fetched.isValid() &&
               copy.toMSecsSinceEpoch() == WaitingTime(fetched).toMSecsSinceEpoch();
    }
    // The listing's time of a fetched copy that waits so, from its own; listings have whole
    // seconds.
    static std::optional<QDateTime> ListedOfWaiting(const QDateTime &copy);
    // Whether the copy's time is exactly (to the second) the time of the file it came from.
    static bool HasTimeOf(const QDateTime &copy, const QDateTime &fetched)
    {
        return copy.toSecsSinceEpoch() == fetched.toSecsSinceEpoch();
    }
    // Gives the file that modification time, on the disk when it returns: a cut afterwards
    // never finds the file with another mark. The system's reason with the path, or empty.
    static QString SetTime(const QString &path, const QDateTime &time);
    // The communication log's line on marking the copy at path taken, or failing to: one that
    // stays unmarked is imported again at every run.
    static QString MarkedLine(const QString &path, bool marked);
};
