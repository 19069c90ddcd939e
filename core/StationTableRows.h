#pragma once

#include "core/KnownRows.h"

#include <optional>

// The row id, issue time, station and valid time of a station table's rows, for the station
// importer: the tables have no index on those columns.
struct StationRow
{
    qint64 rowid = 0;
    // The values of the columns that are numbers: a null, text or blob equals no number and is
    // less than none.
    std::optional<double> fileTime;
    std::optional<double> station;
    std::optional<double> dtg;
};

class StationTableRows final : public KnownRows<StationRow>
{
public:
    using Row = StationRow;

    // At the start of a file, inside its write transaction.
    bool Prepare(db::Query &query, const QString &table, const db::Database::WriteStamp &stamp);
};
