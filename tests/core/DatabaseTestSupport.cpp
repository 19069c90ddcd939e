/*
 * Captures error boxes by standing in for the error sink, reads a database file over a separate
 * connection, and adds up the rows that provider archives should yield. The query helpers both
 * build on rows(), which turns a statement that cannot be opened into a test failure. Their
 * callers then carry on with an empty result.
 */
#include "tests/core/DatabaseTestSupport.h"

#include "core/DataKind.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

BoxRecorder::BoxRecorder()
{
    m_previous = SetErrorSink([this](const QString &caption, const QString &message) {
        std::lock_guard lock(m_mutex);
        m_boxes << caption + QLatin1Char('|') + message;
    });
}

// The installed lambda points at this object, so the old sink has to be back before the members
// go. Recorders that overlap must end in reverse order of creation.
BoxRecorder::~BoxRecorder()
{
    SetErrorSink(m_previous);
}

QStringList BoxRecorder::boxes()
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

Inspect::Inspect(const QString &folder)
{
    m_database.setFolder(folder);
    m_database.connect();
}

QList<QVariantList> Inspect::rows(const QString &sql)
{
    db::Query query(m_database);
    query.setSql(sql);
    QList<QVariantList> out;
    if (!query.open().ok()) {
        ADD_FAILURE() << query.lastError().toStdString();
        return out;
    }
    for (query.first(); !query.eof(); query.next()) {
        QVariantList row;
        for (int c = 0; c < query.fieldCount(); ++c)
            row << query.value(c);
        out << row;
    }
    return out;
}

int Inspect::count(const QString &table)
{
    // On a failed query both value(0) calls fall back to defaults and the count is 0.
    return rows("select count(*) from " + table).value(0).value(0).toInt();
}

QStringList Inspect::column(const QString &sql)
{
    QStringList out;
    for (const QVariantList &row : rows(sql))
        out << (row.value(0).isNull() ? QStringLiteral("-") : row.value(0).toString());
    return out;
}

std::map<QString, int> rowsByTable(TNimbarDbModule &module,
                                   const QList<ProviderDataSet::Archive> &archives)
{
    // Items for the same table add up: 3 rows and 4 rows give 7.
    std::map<QString, int> rows;
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items) {
            const QString table = item.dataKind == DataKind::None
                                      ? QStringLiteral("Eps")
                                      : module.TableOfKind(item.dataKind)->sqlName();
            rows[table] += item.rows;
        }
    }
    return rows;
}
