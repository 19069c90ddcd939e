#pragma once

#include "platform/db/FieldDef.h"
#include "platform/db/IndexDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// The stored definition of a table: its designed file name ("Elements.DB"), its fields in
// column order and its indexes. The table inside the folder's database is named after the file
// without its extension.
struct TableDef
{
    QString fileName;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    QString tableName() const;
    // -1 when the table has no such field; names compare without regard to case.
    int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;

    // The statements that create the table and then each of its indexes.
    QStringList createStatements() const;
};

// Quotes an identifier for SQL.
QString quoteIdentifier(const QString &name);

} // namespace db
