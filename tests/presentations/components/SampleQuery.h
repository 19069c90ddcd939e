#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace testsupport {

// A real SQLite table Samples(FileTime, Station, Dtg, El16, El1, El2, cStation) in a folder of
// its own and a query over it, for the data set and the grids on it.
class SampleQuery
{
public:
    SampleQuery();

    // Values in the table's column order; null QVariants store empty columns.
    void insert(const QVariantList &values);
    // Opens "select * from Samples order by Dtg".
    db::Query &query() { return *m_query; }

private:
    QTemporaryDir m_dir;
    db::Database m_database{QStringLiteral("Samples")};
    std::unique_ptr<db::Query> m_query;
};

} // namespace testsupport
