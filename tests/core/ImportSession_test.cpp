#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ImportSession.h"
#include "core/StagedFile.h"
#include "platform/db/Transaction.h"
#include "tests/core/ImportTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Item = ProviderDataSet::Item;

class TableProblems : public ImportTest, public testing::WithParamInterface<Importer>
{
};

class LeftOverCopies : public ImportTest, public testing::WithParamInterface<Importer>
{
};

class LockedDatabase : public ImportTest, public testing::WithParamInterface<Importer>
{
};

} // namespace

TEST_P(TableProblems, AMissingTableIsMadeAfterItsBox)
{
    ASSERT_TRUE(m_db->m_database.execute(QString("drop table ") + GetParam().table).ok());
    EXPECT_TRUE(GetParam().import(*m_module, put(GetParam().item(kNow)), inbox()).ok());
    EXPECT_EQ(m_recorder.boxes(), QStringList{"Fout| Tabel niet aanwezig : (" + data() + "/" +
                                              GetParam().table + ".DB) "});
    EXPECT_EQ(m_db->count(GetParam().table), 1);
    EXPECT_FALSE(m_module->TableOfKind(DataKind::RadarDl)->isOpen());
    EXPECT_FALSE(m_module->TableEps.isOpen());
}

TEST_P(TableProblems, ATableThatCannotBeOpenedReachesTheCaller)
{
    const QString table = GetParam().table;
    ASSERT_TRUE(m_db->m_database.execute("drop table " + table).ok());
    ASSERT_TRUE(m_db->m_database.execute("create table " + table + " (Other INTEGER)").ok());
    const db::Result result = GetParam().import(*m_module, put(GetParam().item(kNow)), inbox());
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(table + ".DB")) << result.error.toStdString();
    EXPECT_EQ(m_recorder.boxes(), QStringList());
    EXPECT_EQ(m_db->count(table), 0);
}

INSTANTIATE_TEST_SUITE_P(Importers, TableProblems, testing::ValuesIn(importers()),
                         [](const auto &info) { return std::string(info.param.name); });

// A copy cut off by a crash before it was moved into place goes at the next import into its
// folder; other hidden files stay.
TEST_P(LeftOverCopies, GoAtTheNextImportIntoTheirFolder)
{
    const Item item = GetParam().item(kNow);
    const QString folder = folderOf(item.dataKind);
    ASSERT_TRUE(
        testsupport::writeFile(folder + StagedFile::kPrefix + "a1B2c3", item.data.left(10)));
    ASSERT_TRUE(testsupport::writeFile(folder + ".keep", "x"));
    EXPECT_TRUE(GetParam().import(*m_module, put(item), inbox()).ok());
    EXPECT_EQ(filesIn(folder), (QStringList{".keep", item.record.fileName}));
}

// However a provider names its file, the clean-up of the next import into the folder never
// takes it for a copy left over: the row keeps its file.
TEST_P(LeftOverCopies, NeverTakeAProviderFile)
{
    for (const char *name : {".import-a1B2c3", ".import-"}) {
        SCOPED_TRACE(name);
        Item item = GetParam().item(kNow);
        item.record.fileName = name;
        const QString folder = folderOf(item.dataKind);
        ASSERT_TRUE(GetParam().import(*m_module, put(item), inbox()).ok());
        ASSERT_TRUE(QFileInfo::exists(folder + name));
        // Into the same folder, superseding nothing of the first.
        EXPECT_TRUE(GetParam().import(*m_module, put(GetParam().earlier(kNow)), inbox()).ok());
        EXPECT_TRUE(QFileInfo::exists(folder + name)) << filesIn(folder).join(' ').toStdString();
        EXPECT_EQ(m_db->column(QString("select count(*) from ") + GetParam().table +
                               " where FileName = '" + name + "'"),
                  QStringList{"1"});
    }
}

// The journal of an import that died names the files it placed or superseded: those no row
// names go, a file a committed row names stays, and so does every file it does not name
// whole (a name cut off) or names outside the folder.
TEST_P(LeftOverCopies, JournalledFilesWithoutARowGoAtTheNextImport)
{
    const Item item = GetParam().item(kNow);
    const QString folder = folderOf(item.dataKind);
    const QString index = put(item);
    ASSERT_TRUE(GetParam().import(*m_module, index, inbox()).ok());
    for (const char *name : {"spare.gif", "spare2.gif", "cut.gif", "../outside.gif"})
        ASSERT_TRUE(testsupport::writeFile(folder + name, "x"));
    QByteArray journal;
    for (const QString &name : {QString("spare.gif"), QString("spare2.gif"), item.record.fileName,
                                QString("../outside.gif")})
        journal += name.toUtf8() + '\0';
    journal += "cut"; // its move had not begun
    ASSERT_TRUE(testsupport::writeFile(folder + ImportSession::kJournal, journal));

    EXPECT_TRUE(GetParam().import(*m_module, index, inbox()).ok());
    QStringList left = filesIn(folder);
    QStringList expected{"cut.gif", item.record.fileName};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFileInfo::exists(folder + "../outside.gif"));
    EXPECT_EQ(m_db->count(GetParam().table), 1);
}

// Another connection (another program on the folder) holding the write lock is waited for as
// long as the busy time-out allows; then the import fails to its caller and changes nothing.
TEST_P(LockedDatabase, IsWaitedForThenReportedAsAFailure)
{
    const QString index = put(GetParam().item(kNow));
    m_module->NimbarDatabase.setBusyTimeout(50);
    {
        db::Transaction other(m_db->m_database);
        ASSERT_TRUE(other.begun().ok()) << other.begun().error.toStdString();
        const db::Result result = GetParam().import(*m_module, index, inbox());
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains("locked")) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QString(GetParam().table) + ".DB"))
            << result.error.toStdString();
    }
    EXPECT_EQ(m_db->count(GetParam().table), 0);
    EXPECT_EQ(m_recorder.boxes(), QStringList());
    EXPECT_TRUE(GetParam().import(*m_module, index, inbox()).ok());
    EXPECT_EQ(m_db->count(GetParam().table), 1);
}

INSTANTIATE_TEST_SUITE_P(Importers, LockedDatabase, testing::ValuesIn(importers()),
                         [](const auto &info) { return std::string(info.param.name); });

// The importers that store files: radar, satellite, chart and text.
INSTANTIATE_TEST_SUITE_P(FileImporters, LeftOverCopies,
                         testing::ValuesIn(std::begin(importers()), std::begin(importers()) + 4),
                         [](const auto &info) { return std::string(info.param.name); });

// The fetch thread imports while the main thread reads the same folder; the boxes of the
// import reach the sink from the fetch thread.
TEST_F(ImportTest, ImportersRunOnTheFetchThread)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNow;
    shape.kinds = ProviderDataSet::ShortForecasts | ProviderDataSet::RadarNl;
    shape.regions = {1, 2};
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
    ASSERT_TRUE(ProviderDataSet::writeUnpacked(archives, inbox()));
    ASSERT_TRUE(m_db->m_database.execute("drop table FcstSrt").ok());

    std::atomic<bool> done{false};
    QStringList errors;
    std::thread fetch([&] {
        for (const ProviderDataSet::Archive &archive : archives) {
            for (const Item &item : archive.items) {
                const QString index = inbox() + item.indexName;
                const db::Result result =
                    item.dataKind == DataKind::RadarNl
                        ? m_module->ImportRadar(index, inbox(), item.dataKind)
                        : m_module->ImportStationData(index, inbox(), item.dataKind);
                if (!result.ok())
                    errors << result.error;
            }
        }
        done = true;
    });
    TNimbarDbModule cur(data(), m_dir.path(), "NimbdCur");
    auto query = cur.CreateQuery();
    query->setSql("select count(*) from NlRadar");
    int last = 0;
    bool wentBack = false;
    for (int round = 0; round < 100000 && !done; ++round) {
        if (query->open().ok()) {
            wentBack = wentBack || query->value(0).toInt() < last;
            last = query->value(0).toInt();
        }
    }
    fetch.join();
    EXPECT_EQ(errors, QStringList());
    EXPECT_FALSE(wentBack);
    EXPECT_EQ(m_db->count("NlRadar"), shape.radarPictures);
    EXPECT_EQ(m_db->count("FcstSrt"), 2 * shape.stationsPerRegion * shape.shortSteps);
    EXPECT_EQ(m_recorder.boxes().size(), 1);
    cur.FreeQuery(std::move(query));
}
