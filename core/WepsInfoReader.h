#pragma once

#include "platform/db/Query.h"
#include "platform/db/Result.h"

#include <QByteArrayView>
#include <QString>

class TNbDbShareMod;

// Stores "wepsinfo.dat", the names of the ensemble identifiers, in the shared table EpsInfo:
// lines of id, type and name, each field ended by the separator; a line replaces the row of
// the same id and type.
class WepsInfoReader
{
public:
    explicit WepsInfoReader(TNbDbShareMod &module);

    // Stores the file in one transaction and returns the errors of opening EpsInfo, of a write
    // the disk or the database refused and of the commit, changing nothing then; a file that
    // cannot be used is shown as "Algemene leesfout  " with its path and changes nothing. A
    // line that cannot be stored is passed over.
    db::Result ImportEpsInfo(const QString &path, char separator);

private:
    // Only a refusal of the disk or the database counts: a line the table does not take is
    // passed over.
    db::Result storeLine(db::Query &insert, db::Query &remove, QByteArrayView line, char separator);

    TNbDbShareMod &m_module;
};
