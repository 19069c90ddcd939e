/*
 * Fills the KnownRows base with a station table's row ids, issue times, stations and valid times
 * by giving it a select and a function that converts one result row.
 */
#include "core/StationTableRows.h"

namespace {

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    // A null or text must not turn into 0, which could equal a real number.
    default:
        return std::nullopt;
    }
}

} // namespace

bool StationTableRows::Prepare(db::Query &query, const QString &table,
                               const db::Database::WriteStamp &stamp)
{
    return KnownRows::Prepare(
        query, QStringLiteral("select rowid, FileTime, Station, Dtg from %1").arg(table), stamp,
        [](const db::Query &row) -> std::optional<Row> {
            return Row{row.value(0).toLongLong(), number(row.value(1)), number(row.value(2)),
                       number(row.value(3))};
        });
}
