/*
 * Turns a table definition into the SQLite statements that build it. createStatements() has
 * columnSql() make one clause per field and then adds one statement per index, so the table exists
 * before its indexes are made. Names pass through quoteIdentifier() on the way, which lets them
 * hold spaces or reserved words.
 */
#include "platform/db/TableDef.h"

namespace db {

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// STRICT tables know only a few column types, so the narrower ranges are kept by checks: 40000
// fits SQLite's INTEGER but fails the Smallint check. A NULL passes them, since a check refuses
// only a false result.
QString columnSql(const FieldDef &field)
{
    const QString name = quoteIdentifier(field.name);
    switch (field.type) {
    case FieldType::DateTime:
    case FieldType::Float:
        return name + QStringLiteral(" REAL");
    case FieldType::Integer:
        return name +
               QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(name);
    case FieldType::Smallint:
        return name + QStringLiteral(" INTEGER CHECK (%1 BETWEEN -32768 AND 32767)").arg(name);
    case FieldType::Boolean:
        return name + QStringLiteral(" INTEGER CHECK (%1 IN (0, 1))").arg(name);
    case FieldType::String:
        return name + QStringLiteral(" TEXT CHECK (length(%1) <= %2)").arg(name).arg(field.size);
    }
    // A type without a case yields a bare name, which a STRICT table does not accept.
    return name;
}

} // namespace

QString TableDef::tableName() const
{
    // Only the last extension goes: "a.b.DB" gives "a.b". A dot in first place starts no
    // extension, so ".DB" stays whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

int TableDef::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList TableDef::fieldNames() const
{
    QStringList names;
    for (const FieldDef &field : fields)
        names << field.name;
    return names;
}

QStringList TableDef::createStatements() const
{
    QStringList columns;
    for (const FieldDef &field : fields)
        columns << columnSql(field);
    // STRICT: a value of the wrong kind (text in a number column, 2.5 in an integer) is refused,
    // as the typed fields of the original tables refused it.
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (%2) STRICT")
            .arg(quoteIdentifier(tableName()), columns.join(QStringLiteral(", ")))};
    for (const IndexDef &index : indexes) {
        QStringList names;
        for (const QString &field : index.fields)
            names << quoteIdentifier(field);
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.isUnique() ? QStringLiteral("UNIQUE ") : QString(),
                               quoteIdentifier(index.name), quoteIdentifier(tableName()),
                               names.join(QStringLiteral(", ")));
    }
    return statements;
}

} // namespace db
