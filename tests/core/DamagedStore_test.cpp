// A database with a page spoiled inside a table, as a bad block leaves it: the file opens and
// its schema reads, but every statement that reaches the page fails. What the user is told
// then is that the database is damaged, with its file, once, and not that a fetched file could
// not be read.

#include "core/DataKind.h"
#include "core/TNbDbShareMod.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Enough rows of the table, of the time of the import, that the page in the middle of its
// b-tree is one that the import's reading of the table reaches.
QString rowsOf(const QString &table, double now)
{
    constexpr int kRows = 1500;
    if (table.startsWith("Obs") || table.startsWith("Fcst"))
        return damageddb::stationRows(table, kRows, now);
    const QString typed = table == "Sat"             ? ", Type"
                          : table == "Charts"        ? ", Type"
                          : table.startsWith("Text") ? ", Regio"
                                                     : QString();
    const QString type = table == "Sat"             ? ", 10"
                         : table == "Charts"        ? ", 12"
                         : table.startsWith("Text") ? ", 2"
                                                    : QString();
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO %2 (InsertTime, FileTime, VersionNo, "
                          "FileName, InfoString%3) SELECT %4, %4, 2024031000, "
                          "printf('x%06d.png', i), 'eerder'%5 FROM n")
        .arg(kRows)
        .arg(table, typed)
        .arg(now, 0, 'f', 6)
        .arg(type);
}

// The importers that read the table they write (the ensemble importer finds its rows by an
// index and would not reach the page).
std::vector<Importer> readingImporters()
{
    std::vector<Importer> chosen;
    for (const Importer &importer : importers()) {
        if (QLatin1String(importer.table) != QLatin1String("Eps"))
            chosen.push_back(importer);
    }
    return chosen;
}

class DamagedStore : public ImportTest, public testing::WithParamInterface<Importer>
{
protected:
    // The rows put into the module's database and the page in the middle of table spoiled,
    // with no connection open on the file meanwhile.
    void spoil(const QString &table)
    {
        m_db.reset();
        m_module->NimbarDatabase.disconnect();
        QString error;
        ASSERT_TRUE(damageddb::execute(file(), {rowsOf(table, kNow)}, &error))
            << error.toStdString();
        ASSERT_TRUE(damageddb::spoilPageInside(file(), table, &error)) << error.toStdString();
    }
    QString file() const { return QFileInfo(db::Database::filePath(data())).absoluteFilePath(); }
    QString damagedBox() const
    {
        return "Fout| Database beschadigd; start FixTRVdb: dat maakt een nieuwe database en "
               "bewaart de beschadigde: (" +
               file() + ") ";
    }
};

} // namespace

// Every import into the spoiled table fails and changes nothing; the first one tells that the
// database is damaged, naming its file, and none blames the index file it was given.
TEST_P(DamagedStore, AnImportIntoTheSpoiledTableIsToldAsTheDatabaseDamagedOnce)
{
    ASSERT_NO_FATAL_FAILURE(spoil(GetParam().table));
    const damageddb::Bytes before = damageddb::bytesOf(file());

    for (int hour = 0; hour < 2; ++hour) {
        const QString index = put(GetParam().item(kNow + hour / 24.0));
        const db::Result imported = GetParam().import(*m_module, index, inbox());
        EXPECT_FALSE(imported.ok());
        EXPECT_TRUE(imported.damaged) << imported.error.toStdString();
        EXPECT_TRUE(imported.error.contains("database disk image is malformed"))
            << imported.error.toStdString();
    }

    EXPECT_EQ(m_recorder.boxes(), QStringList{damagedBox()});
    EXPECT_TRUE(m_module->NimbarDatabase.isDamaged());
    m_module->NimbarDatabase.disconnect();
    EXPECT_EQ(damageddb::bytesOf(file()), before);
}

INSTANTIATE_TEST_SUITE_P(Importers, DamagedStore, testing::ValuesIn(readingImporters()),
                         [](const auto &info) { return std::string(info.param.name); });

// The presentations' module meets the page when it reads: told the same way, once.
TEST_F(DamagedStore, AReadingOfTheSpoiledTableIsToldAsTheDatabaseDamaged)
{
    ASSERT_NO_FATAL_FAILURE(spoil("ObsRo"));
    TNimbarDbModule shown(data(), m_dir.path(), "NimbdCur");
    ASSERT_TRUE(shown.NimbarDatabase.isConnected());
    ASSERT_TRUE(shown.CheckTables(data(), false));
    EXPECT_EQ(m_recorder.boxes(), QStringList());

    for (int reading = 0; reading < 2; ++reading) {
        const auto query = shown.CreateQuery();
        shown.GetLastObservationTime(query.get(), DataKind::ObsRo, &m_sysInfo);
        EXPECT_TRUE(query->lastError().contains("malformed")) << query->lastError().toStdString();
    }
    EXPECT_EQ(m_recorder.boxes(), QStringList{damagedBox()});
}

// The shared database in the common folder, which FixTRVdb does not make, names its file alone.
TEST_F(DamagedStore, TheSharedDatabaseDamagedIsToldWithItsFile)
{
    const QString common = m_dir.filePath("common");
    ASSERT_TRUE(QDir().mkpath(common));
    const QString shared = QFileInfo(db::Database::filePath(common)).absoluteFilePath();
    QList<EnsembleWriter::Name> names;
    for (int id = 1; id <= 1500; ++id)
        names << EnsembleWriter::Name{id, 1, QStringLiteral("Station %1").arg(id)};
    const QString path = m_dir.filePath("wepsinfo.dat");
    ASSERT_TRUE(testsupport::writeFile(path, EnsembleWriter::wepsInfo(names)));
    {
        TNbDbShareMod share(common, m_dir.path(), "NimbdShare");
        ASSERT_TRUE(share.ImportEpsInfo(path, '|').ok());
    }
    QString error;
    ASSERT_TRUE(damageddb::spoilPageInside(shared, "EpsInfo", &error)) << error.toStdString();
    const QStringList before = m_recorder.boxes();

    TNbDbShareMod share(common, m_dir.path(), "NimbdShare");
    EXPECT_FALSE(share.ImportEpsInfo(path, '|').ok());
    EXPECT_FALSE(share.ImportEpsInfo(path, '|').ok());
    EXPECT_EQ(m_recorder.boxes(),
              before + QStringList{"Fout| Database beschadigd: (" + shared + ") "});
}
