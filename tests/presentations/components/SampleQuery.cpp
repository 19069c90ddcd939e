/*
 * Creates the sample table in a temporary folder, prepares the sorted query over it and adds rows
 * by column position.
 */
#include "tests/presentations/components/SampleQuery.h"

#include <gtest/gtest.h>

namespace testsupport {

SampleQuery::SampleQuery()
{
    m_database.setFolder(m_dir.path());
    // ASSERT macros return a void value, which a constructor may not do, so failures are recorded
    // with EXPECT.
    EXPECT_TRUE(m_database.connect().ok()) << m_database.lastError().toStdString();
    EXPECT_TRUE(m_database
                    .execute(QStringLiteral("create table Samples (FileTime real, Station integer,"
                                            " Dtg real, El16 integer, El1 real, El2 integer,"
                                            " cStation text)"))
                    .ok());
    m_query = std::make_unique<db::Query>(m_database);
    m_query->setSql(QStringLiteral("select * from Samples order by Dtg"));
}

void SampleQuery::insert(const QVariantList &values)
{
    db::Query insert(m_database);
    insert.setSql(QStringLiteral("insert into Samples values (?, ?, ?, ?, ?, ?, ?)"));
    // Values are bound by position to the seven placeholders, so the list needs one for each
    // column, with a null QVariant for an empty one.
    for (int i = 0; i < values.size(); ++i)
        insert.setParam(i, values[i]);
    const db::Result result = insert.exec();
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
}

} // namespace testsupport
