#pragma once

#include <QString>
#include <QStringList>

namespace db {

// An index over fields of one table; a primary index is always unique.
struct IndexDef
{
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;

    bool isUnique() const { return primary || unique; }
};

} // namespace db
