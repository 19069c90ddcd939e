#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/IndexOrder.h"
#include "mainwindow/TBaseCommThread.h"
#include "platform/db/Database.h"
#include "platform/faults/FaultPoint.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/ZipWriter.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/mainwindow/UnpackingTemporaries.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ImportFaults.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace {

// 10 March 2024 12:00, the importers' clock; the clean-ups run on the real one.
const double kNoon = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

class ImportingChannel : public TBaseCommThread
{
public:
    using TBaseCommThread::TBaseCommThread;
    QStringList &fetched() { return m_fetchedNames; }
    void received(const QString &name, const QDateTime &listed) { ReceivedAt(name, listed); }
};

class FetchImport : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &folder : {data(), work(), copy(), common()})
            ASSERT_TRUE(QDir().mkpath(folder));
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        open();
    }

    // TRV's modules on the folders, the database module made.
    void open()
    {
        module->OpenDatabase(data(), "NimbdAkt");
        module->SetSysInfo(&sysInfo);
        share = std::make_unique<TNbDbShareMod>(common(), dir.path(), "NimbdShare");
        channel = std::make_unique<ImportingChannel>(&owner, module.get());
        channel->SetWorkFolder(work());
        channel->SetShareModule(share.get());
    }

    QString data() const { return dir.filePath("data"); }
    QString work() const { return dir.filePath("TmpData"); }
    QString copy() const { return dir.filePath("Kopie"); }
    QString common() const { return dir.filePath("common"); }

    // The archives written into the work folder as the fetch receives them, in lower case.
    void fetched(const QList<ProviderDataSet::Archive> &archives)
    {
        QString error;
        const QStringList names = ProviderDataSet::writeArchives(archives, work(), &error);
        ASSERT_EQ(error, "");
        for (const QString &name : names)
            channel->fetched() << name.toLower();
    }
    void import()
    {
        channel->ProcessDownloads();
        owner.deliver();
    }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    TSysInfo sysInfo{[] { return kNoon; }};
    BoxRecorder boxes;
    RecordingOwner owner;
    std::unique_ptr<TNimbarDbModule> module;
    std::unique_ptr<TNbDbShareMod> share;
    std::unique_ptr<ImportingChannel> channel;
};

// A fetch of every kind for two regions, issued at noon.
QList<ProviderDataSet::Archive> everyKind()
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNoon;
    shape.regions = {1, 2};
    shape.ensembleMembers = 4;
    return ProviderDataSet::fetch(shape);
}

// The base names between the last "(" and ")" of the "Verwerken ... (" lines.
QStringList dispatched(const QStringList &lines)
{
    QStringList bases;
    for (const QString &line : lines) {
        if (line.startsWith("Verwerken ") && line.endsWith(')') &&
            !line.startsWith("Verwerken epsinfo"))
            bases << line.mid(line.lastIndexOf('(') + 1).chopped(1);
    }
    return bases;
}

} // namespace

TEST_F(FetchImport, AFetchImportsEveryRowOfItsArchivesInOrder)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNoon;
    shape.regions = {1, 2};
    shape.ensembleMembers = 4;
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
    ASSERT_NO_FATAL_FAILURE(fetched(archives));
    const QStringList names = channel->fetched();

    import();

    const QStringList lines = owner.lines(0);
    QStringList expectedStart{"Klaar met ophalen", "Uitpakken bestanden..."};
    for (const QString &name : names)
        expectedStart << "Uitpakken: " + name;
    expectedStart << "Verwerken epsinfo bestand (wepsinfo)";
    ASSERT_GE(lines.size(), expectedStart.size());
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(lines.last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(lines.filter("Fout").join('\n'), "");

    QStringList indexes;
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items)
            indexes << item.indexName.section('.', 0, 0).toLower();
    }
    const QStringList bases = dispatched(lines);
    EXPECT_EQ(lines.size(), expectedStart.size() + indexes.size() + 1);
    QStringList sortedBases = bases;
    sortedBases.sort();
    indexes.sort();
    EXPECT_EQ(sortedBases, indexes);
    // Ensembles come last.
    const qsizetype ensembles = shape.regions.size();
    for (qsizetype i = 0; i < bases.size(); ++i)
        EXPECT_EQ(bases[i].startsWith("ep"), i >= bases.size() - ensembles) << i;

    Inspect db(data());
    for (const auto &[table, rows] : rowsByTable(*module, archives))
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    Inspect shared(common());
    EXPECT_EQ(shared.count("EpsInfo"), 2 * shape.stationsPerRegion + 4 + 1);
    // What the archives held is gone, the archives stay.
    QStringList archiveNames;
    for (const ProviderDataSet::Archive &archive : archives)
        archiveNames << archive.name;
    archiveNames.sort();
    EXPECT_EQ(filesIn(work()), archiveNames);
}

TEST_F(FetchImport, AnIndexThatCannotBeUsedEndsOnlyItselfAndTheNextIsImported)
{
    ProviderDataSet::Item bad = ProviderDataSet::text(DataKind::ShortTexts, 1, AddHours(kNoon, -1));
    bad.record.date = 20241310; // month 13
    const ProviderDataSet::Item good = ProviderDataSet::text(DataKind::ShortTexts, 1, kNoon);
    ASSERT_NE(bad.indexName, good.indexName);
    ASSERT_NO_FATAL_FAILURE(fetched({{"Wk1011aa.zip", {bad}, {}}, {"Wk1012aa.zip", {good}, {}}}));

    import();

    const QString badBase = bad.indexName.section('.', 0, 0).toLower();
    const QString goodBase = good.indexName.section('.', 0, 0).toLower();
    EXPECT_EQ(dispatched(owner.lines(0)), (QStringList{badBase, goodBase}));
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    const QStringList shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("Algemene leesfout") && shown[0].contains(bad.indexName))
        << shown[0].toStdString();
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::ShortTexts)->sqlName()), good.rows);
}

TEST_F(FetchImport, BrokenArchivesUnknownKindsAndOtherFilesLeaveTheRestToImport)
{
    const ProviderDataSet::Item text = ProviderDataSet::text(DataKind::LongTexts, 1, kNoon);
    ASSERT_TRUE(testsupport::writeFile(work() + "/bad.zip", "PK\x03\x04 no archive"));
    ASSERT_TRUE(testsupport::writeFile(work() + "/notes.txt", "not packed"));
    ASSERT_TRUE(
        ZipWriter::write(work() + "/xx1012aa.zip", {{"xx1012aa.inf", QByteArray(80, '\0'), {}}}));
    channel->fetched() << "bad.zip"
                       << "notes.txt"
                       << "xx1012aa.zip"
                       << "../escape.zip";
    ASSERT_NO_FATAL_FAILURE(fetched({{"Wl1012aa.zip", {text}, {}}}));

    import();

    const QStringList lines = owner.lines(0);
    EXPECT_TRUE(lines.contains("Uitpakken: notes.txt"));
    EXPECT_EQ(lines.filter("Fout : ").size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Fout : ../escape.zip"));
    EXPECT_TRUE(lines.contains("Geen aktie voor deze files: xx1012aa"));
    EXPECT_TRUE(lines.contains("Verwerken tekst lange termijn (" +
                               text.indexName.section('.', 0, 0).toLower() + ")"));
    EXPECT_EQ(lines.last(), "Klaar met ophalen en verwerken");
    // The broken archive is deleted; the unknown kind's files go with the final clean.
    EXPECT_FALSE(QFileInfo::exists(work() + "/bad.zip"));
    EXPECT_FALSE(QFileInfo::exists(work() + "/xx1012aa.inf"));
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::LongTexts)->sqlName()), text.rows);
}

TEST_F(FetchImport, TheArchivesOfAFetchReplaceEachOthersFilesInAnyLetterCase)
{
    const QByteArray junk(80, '\0');
    // The server's spelling on disk; the fetch lists the name in lower case.
    ASSERT_TRUE(ZipWriter::write(work() + "/XX1012AA.ZIP",
                                 {{"Xx1012aa.inf", junk, {}}, {"Xx1012aa.txt", "first", {}}}));
    ASSERT_TRUE(ZipWriter::write(work() + "/xx1013aa.zip", {{"XX1012AA.TXT", "second", {}}}));
    ASSERT_TRUE(testsupport::writeFile(work() + "/BAD.ZIP", "PK\x03\x04 no archive"));
    channel->fetched() << "xx1012aa.zip"
                       << "bad.zip"
                       << "xx1013aa.zip";

    channel->UnpackFetched();
    owner.deliver();

    const QStringList lines = owner.lines(0);
    EXPECT_EQ(lines.filter("Fout : ").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(filesIn(work()),
              (QStringList{"XX1012AA.ZIP", "Xx1012aa.inf", "Xx1012aa.txt", "xx1013aa.zip"}));
    EXPECT_EQ(testsupport::readFile(work() + "/Xx1012aa.txt"), "second");
}

TEST_F(FetchImport, TheCopyFolderKeepsTimesAndHoldsOneTextPerRegion)
{
    channel->SetCopyFolder(copy());
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime hourAgo = now.addSecs(-3600);
    for (const char *name : {"wk0508aa.zip", "wk0508aa.txt", "wk0508bb.zip", "tk0508aa.zip",
                             "ob0202aa.zip", ".wk0508aa.zip"})
        ASSERT_TRUE(SampleFiles::make(copy() + "/" + name, "oud", hourAgo));
    ASSERT_TRUE(SampleFiles::make(copy() + "/ob0101aa.zip", "oud", now.addDays(-8)));
    ASSERT_TRUE(SampleFiles::make(copy() + "/ob0303aa.zip", "oud", now.addDays(-6)));

    const ProviderDataSet::Item text = ProviderDataSet::text(DataKind::ShortTexts, 1, kNoon);
    ASSERT_NO_FATAL_FAILURE(fetched({{"Wk1012aa.zip", {text}, {}}}));
    const QDateTime served = now.addSecs(-7200).addMSecs(-now.time().msec());
    ASSERT_TRUE(SampleFiles::setModified(work() + "/Wk1012aa.zip", served));

    import();

    EXPECT_EQ(filesIn(copy()), (QStringList{".wk0508aa.zip", "ob0202aa.zip", "ob0303aa.zip",
                                            "tk0508aa.zip", "wk0508bb.zip", "wk1012aa.zip"}));
    EXPECT_EQ(QFileInfo(copy() + "/wk1012aa.zip").lastModified(), served);
    EXPECT_EQ(testsupport::readFile(copy() + "/wk1012aa.zip"),
              testsupport::readFile(work() + "/Wk1012aa.zip"));
    EXPECT_EQ(owner.lines(0).filter("Error").join('\n'), "");
}

TEST_F(FetchImport, ANameWhoseRegionIsNoCodeCleansNothing)
{
    channel->SetCopyFolder(copy());
    channel->SetDebugLevel(5);
    ASSERT_TRUE(SampleFiles::make(copy() + "/wk0508aa.txt", "oud",
                                  QDateTime::currentDateTime().addSecs(-3600)));
    ASSERT_TRUE(ZipWriter::write(work() + "/wk1012*a.zip", {{"note.txt", "x", {}}}));
    channel->fetched() << "wk1012*a.zip";

    import();

    EXPECT_TRUE(QFileInfo::exists(copy() + "/wk0508aa.txt"));
    EXPECT_TRUE(QFileInfo::exists(copy() + "/wk1012*a.zip"));
    EXPECT_EQ(owner.lines(5).filter("Clean").size(), 1);
    EXPECT_EQ(owner.lines(5).filter("Clean: ").size(), 0);
}

TEST_F(FetchImport, ACycleWithoutFilesKeepsOnlyArchivesOfTheLastDay)
{
    channel->SetDebugLevel(50);
    // A system whose date and time formats differ from "dd-mm-yyyy hh:nn:ss" in every way.
    const testsupport::ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *name;
        qint64 secondsAgo;
        bool stays;
    } files[] = {
        {"r1101150.zip", 22 * 3600, true}, {"R1091150.ZIP", 26 * 3600, false},
        {"wmessage.zip", 48 * 3600, true}, {"wk1012aa.inf", 60, false},
        {"wk1012aa.txt", 60, false},       {".hidden", 48 * 3600, true},
    };
    for (const auto &file : files)
        ASSERT_TRUE(
            SampleFiles::make(work() + "/" + file.name, "x", now.addSecs(-file.secondsAgo)));
    ASSERT_TRUE(QDir().mkpath(work() + "/folder.txt"));

    import();

    EXPECT_EQ(owner.lines(0), (QStringList{"Klaar met ophalen", "Geen bestanden opgehaald"}));
    for (const auto &file : files)
        EXPECT_EQ(QFileInfo::exists(work() + "/" + file.name), file.stays) << file.name;
    EXPECT_TRUE(QFileInfo(work() + "/folder.txt").isDir());
    const QStringList removals = owner.lines(50).filter("Verwijder ");
    EXPECT_EQ(removals.size(), 3);
    // Named in lower case, with its time as the system writes a date and a time.
    static const QRegularExpression usTime(
        "^Verwijder r1091150\\.zip \\d{1,2}/\\d{1,2}/\\d\\d \\d{1,2}:\\d\\d:\\d\\d [AP]M \\S+$");
    EXPECT_EQ(removals.filter(usTime).size(), 1) << removals.join('\n').toStdString();
    EXPECT_EQ(owner.lines(50).filter("DelrelEx: " + work() + "/.zip 0").size(), 2);
    EXPECT_EQ(owner.lines(50).filter("DelrelEx: " + work() + "/wmessage.zip 24").size(), 1);
}

// A cut while an archive was unpacked leaves the unpacking's temporary files; the next import
// removes them and nothing else that is hidden.
TEST_F(FetchImport, TheTemporariesOfAnUnpackingThatWasCutOffGoAtTheNextImport)
{
    const ProviderDataSet::Item text = ProviderDataSet::text(DataKind::ShortTexts, 1, kNoon);
    ASSERT_NO_FATAL_FAILURE(fetched({{"Wk1012aa.zip", {text}, {}}}));
    QStringList left;
    {
        UnpackingTemporaries watch(work());
        import();
        left = watch.seen();
    }
    ASSERT_FALSE(left.isEmpty());
    const QStringList others = {".unzip-.tmp", ".unzip-0badf00d.tmp.part", ".unzip-nothex.tmp",
                                ".wk1012aa.zip.part", ".hidden"};
    for (const QString &name : left + others)
        ASSERT_TRUE(
            SampleFiles::make(work() + "/" + name, "cut off", QDateTime::currentDateTime()));

    owner.posted.clear();
    import();

    QStringList hidden = filesIn(work()).filter(QRegularExpression("^\\."));
    hidden.sort();
    QStringList kept = others;
    kept.sort();
    EXPECT_EQ(hidden.join(' ').toStdString(), kept.join(' ').toStdString())
        << left.join(' ').toStdString();
}

namespace {

// A fetch as the FTP thread hands it over: the archives received now, each with the listing's
// time it gets once its data are in the database.
class RefusedImport : public FetchImport
{
protected:
    void SetUp() override
    {
        FetchImport::SetUp();
        ProviderDataSet::Shape shape;
        shape.issueTime = kNoon;
        shape.ensembleMembers = 4;
        shape.kinds = ProviderDataSet::ShortTexts | ProviderDataSet::ShortForecasts |
                      ProviderDataSet::HourlyObservations | ProviderDataSet::Ensembles;
        archives = ProviderDataSet::fetch(shape);
        listed = QDateTime::currentDateTime().addSecs(-3600);
        listed.setTime(QTime(listed.time().hour(), listed.time().minute()));
    }

    void fetchInto(const QString &folder)
    {
        QString error;
        names = ProviderDataSet::writeArchives(archives, folder, &error);
        ASSERT_EQ(error, "");
        for (const QString &name : names) {
            channel->fetched() << name.toLower();
            channel->received(name.toLower(), listed);
        }
    }

    // The database damaged where the hourly observations go, as a bad block leaves it, and the
    // archives received as the download leaves them; the database's file.
    void fetchIntoDamagedDatabase(QString *file)
    {
        module->NimbarDatabase.disconnect();
        *file = QFileInfo(db::Database::filePath(data())).absoluteFilePath();
        QString error;
        ASSERT_TRUE(damageddb::spoilStationTable(*file, "ObsRo", 1500, kNoon, &error))
            << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(fetchInto(work()));
        for (const QString &name : names)
            ASSERT_TRUE(
                SampleFiles::setModified(work() + "/" + name, IndexDispatch::UntakenTime(listed)));
    }

    // FixTRVdb run on the data folder, as the box says.
    void runFixTRVdb()
    {
        TNimbarDbModule fixer(" ", dir.path(), "NimbdAkt");
        ASSERT_TRUE(MakeEmptyDatabase(fixer, data() + "/", dir.path()).ok());
    }
    // The import that lines tell imported the whole fetch and marked every archive taken.
    void expectEverythingTaken(const QStringList &lines)
    {
        EXPECT_EQ(lines.filter("Fout").join('\n').toStdString(), "");
        EXPECT_EQ(lines.last(), "Klaar met ophalen en verwerken");
        expectEverythingImported();
        expectOnlyTheArchives(work(), true);
    }

    void expectNothingImported()
    {
        Inspect db(data());
        for (const auto &[table, rows] : rowsByTable(*module, archives))
            EXPECT_EQ(db.count(table), 0) << table.toStdString();
    }
    void expectEverythingImported()
    {
        Inspect db(data());
        for (const auto &[table, rows] : rowsByTable(*module, archives))
            EXPECT_EQ(db.count(table), rows) << table.toStdString();
    }
    // The archives, and nothing else, in folder; whether they carry the listing's time.
    void expectOnlyTheArchives(const QString &folder, bool marked)
    {
        QStringList sorted = names;
        sorted.sort();
        QStringList held = filesIn(folder);
        held.removeAll(".filler");
        EXPECT_EQ(held, sorted);
        for (const QString &name : names)
            EXPECT_EQ(QFileInfo(folder + "/" + name).lastModified() == listed, marked)
                << name.toStdString();
    }

    QList<ProviderDataSet::Archive> archives;
    QStringList names;
    QDateTime listed;
};

class RefusedUnpack
    : public RefusedImport,
      public testing::WithParamInterface<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

} // namespace

// A refused unpack is no broken archive: the import stops and says why, the archives stay
// without the listing's time (so the next fetch takes them again), and that fetch imports them.
TEST_P(RefusedUnpack, StopsKeepsTheArchivesAndTheNextFetchImportsThem)
{
    const auto &[call, refusal] = GetParam();
    ASSERT_NO_FATAL_FAILURE(fetchInto(work()));
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        import();
    }
    const QStringList lines = owner.lines(0);
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal.error));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Verwerken gestopt: ") && lines.last().endsWith(reason))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Fout : ").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Uitpakken: ").size(), 1);
    expectNothingImported();
    expectOnlyTheArchives(work(), false);

    owner.posted.clear();
    ASSERT_NO_FATAL_FAILURE(fetchInto(work()));
    import();
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(owner.lines(0).filter("Fout").join('\n'), "");
    expectEverythingImported();
    expectOnlyTheArchives(work(), true);
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedUnpack,
                         testing::Combine(testing::ValuesIn(fulldisk::kUnflushedWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// A data file whose read meets a bad block once: the box and the log name that file with the
// system's reason, the other archives are imported and marked, and the one that held the file
// stays without the listing's time, so the next fetch takes it again and imports it whole.
TEST_F(RefusedImport, AReadErrorInADataFileLeavesOnlyItsArchiveForTheNextFetch)
{
    ASSERT_NO_FATAL_FAILURE(fetchInto(work()));
    {
        importfaults::ReadErrorOnceImporting badBlock;
        import();
        ASSERT_EQ(badBlock.refused(), 1);
    }

    const QStringList lines = owner.lines(0);
    const QStringList failures = lines.filter("Fout");
    ASSERT_EQ(failures.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "Klaar met ophalen en verwerken");
    const importfaults::UnreadDataFile unread = importfaults::unreadDataFile(failures[0], archives);
    ASSERT_NE(unread.item, nullptr) << failures[0].toStdString();
    const QString &path = unread.path;
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(work() + "/" + unread.item->record.fileName).canonicalFilePath());
    // (The shared database's table is made at its first use, with a box of its own.)
    EXPECT_EQ(boxes.boxes().filter("Algemene leesfout"),
              QStringList{"Fout|" + LastErrorMessage("Algemene leesfout  ", path)});
    for (const QString &name : names) {
        const bool held = name.compare(unread.archive->name, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(QFileInfo(work() + "/" + name).lastModified() == listed, !held)
            << name.toStdString();
    }
    const QString table = unread.item->dataKind == DataKind::None
                              ? QStringLiteral("Eps")
                              : module->TableOfKind(unread.item->dataKind)->sqlName();
    Inspect db(data());
    EXPECT_EQ(db.count(table), rowsByTable(*module, archives)[table] - unread.item->rows);

    // The next fetch receives only the archive without the listing's time.
    owner.posted.clear();
    QString error;
    ASSERT_EQ(ProviderDataSet::writeArchives({*unread.archive}, work(), &error).size(), 1)
        << error.toStdString();
    channel->fetched() << unread.archive->name.toLower();
    channel->received(unread.archive->name.toLower(), listed);
    import();
    EXPECT_EQ(owner.lines(0).filter("Fout").join('\n'), "");
    expectEverythingImported();
    expectOnlyTheArchives(work(), true);
}

// A file the importer refuses for what it holds would be refused again: its archive is taken,
// with the listing's time, and the refusal is logged; the good one beside it is imported.
TEST_F(RefusedImport, AFileRefusedForWhatItHoldsIsTakenAndLogged)
{
    ProviderDataSet::Item bad = ProviderDataSet::text(DataKind::ShortTexts, 1, AddHours(kNoon, -1));
    bad.record.date = 20241310; // month 13
    const ProviderDataSet::Item good = ProviderDataSet::text(DataKind::ShortTexts, 1, kNoon);
    archives = {{"Wk1011aa.zip", {bad}, {}}, {"Wk1012aa.zip", {good}, {}}};
    ASSERT_NO_FATAL_FAILURE(fetchInto(work()));

    import();

    const QStringList lines = owner.lines(0);
    EXPECT_EQ(lines.last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(lines.filter("Fout").join('\n').toStdString(), "");
    const QStringList shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Fout| Algemene leesfout  : (" + work() + "/" + bad.indexName + ") ");
    expectOnlyTheArchives(work(), true);
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::ShortTexts)->sqlName()), good.rows);

    // The next fetch brings a new archive: the refused file is not read again.
    owner.posted.clear();
    const ProviderDataSet::Item next = ProviderDataSet::text(DataKind::LongTexts, 1, kNoon);
    archives = {{"Wl1012aa.zip", {next}, {}}};
    const QStringList taken = names;
    ASSERT_NO_FATAL_FAILURE(fetchInto(work()));
    import();
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(boxes.boxes(), shown);
    EXPECT_EQ(dispatched(owner.lines(0)), QStringList{next.indexName.section('.', 0, 0).toLower()});
    for (const QString &name : taken)
        EXPECT_EQ(QFileInfo(work() + "/" + name).lastModified(), listed) << name.toStdString();
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::LongTexts)->sqlName()), next.rows);
}

// Archives of two days ago, and the database damaged where the hourly observations go: the
// archive it refused waits in the work folder with a mark of its own, also past the day after
// which the taken ones go, until the database is sound.
TEST_F(RefusedImport, AnArchiveThatWaitsForASoundDatabaseOutlivesTheDaysClean)
{
    listed = listed.addDays(-2);
    QString file;
    ASSERT_NO_FATAL_FAILURE(fetchIntoDamagedDatabase(&file));
    const QStringList waiting =
        names.filter(QRegularExpression("^Ob", QRegularExpression::CaseInsensitiveOption));
    ASSERT_EQ(waiting.size(), 1) << names.join(' ').toStdString();
    const QString copy = work() + "/" + waiting[0];

    for (int cycle = 0; cycle < 2; ++cycle) {
        owner.posted.clear();
        import();
        EXPECT_EQ(filesIn(work()).filter(QRegularExpression("\\.zip$")), waiting)
            << owner.lines().join('\n').toStdString();
        // Never taken for imported.
        EXPECT_NE(QFileInfo(copy).lastModified(), listed);
    }
    EXPECT_EQ(boxes.boxes().filter("Database beschadigd").size(), 1);
}

// A fetch of every kind meets the database damaged where the hourly observations go: all but
// those go into the damaged file, and the fetch ends on what came and why its processing
// failed. FixTRVdb sets the file aside for a new one; the next fetch, which brings nothing new,
// imports everything the work folder keeps into it, in the import's own order, and marks it
// taken.
TEST_F(RefusedImport, TheDatabaseMadeInPlaceOfADamagedOneGetsEverythingTheWorkFolderKeeps)
{
    archives = everyKind();
    QString file;
    ASSERT_NO_FATAL_FAILURE(fetchIntoDamagedDatabase(&file));

    import();
    EXPECT_EQ(owner.lines(0).last(),
              QStringLiteral("%1 bestanden opgehaald; verwerken mislukt: database beschadigd, "
                             "start FixTRVdb")
                  .arg(names.size()));
    EXPECT_EQ(boxes.boxes().filter("Database beschadigd").size(), 1);

    ASSERT_NO_FATAL_FAILURE(runFixTRVdb());
    owner.posted.clear();
    import();

    const QStringList lines = owner.lines(0);
    expectEverythingTaken(lines);
    QStringList indexes;
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items)
            indexes << item.indexName.toLower();
    }
    IndexOrder::Order(indexes, ImportRoad::Ftp);
    for (QString &index : indexes)
        index = index.section('.', 0, 0);
    EXPECT_EQ(dispatched(lines), indexes);
    EXPECT_EQ(boxes.boxes().filter("Database beschadigd").size(), 1);

    // Taken: the next fetch imports nothing again.
    owner.posted.clear();
    import();
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
}

namespace {

// Where TRV is closed during the import into the new database: not at all, or right after
// so many of its commits.
struct RefillRow
{
    const char *name;
    int closedAfter;
};

const RefillRow kRefillRows[] = {
    {"Whole", 0}, {"ClosedAfterTheFirstCommit", 1}, {"ClosedMidway", 5}};

// TRV closed at a commit's return, as a power cut there leaves the folders.
struct CloseAtCommit
{
    static void hook(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Committed && ++commits == closedAfter && channel)
            channel->Stop();
    }
    static inline TBaseCommThread *channel = nullptr;
    static inline int closedAfter = 0;
    static inline int commits = 0;
};

class RefillAfterRestart : public RefusedImport, public testing::WithParamInterface<RefillRow>
{
protected:
    void TearDown() override
    {
        faults::installFaultHook(nullptr);
        CloseAtCommit::channel = nullptr;
        RefusedImport::TearDown();
    }
    // TRV closed: its modules go.
    void closeTrv()
    {
        channel.reset();
        share.reset();
        module.reset();
    }
    // TRV started on the same folders.
    void startTrv()
    {
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        open();
    }
    bool marked() const { return QFileInfo::exists(TNimbarDbModule::NewDatabaseMarkIn(data())); }
};

} // namespace

// A fetch of every kind meets the database damaged; the grower closes TRV, runs FixTRVdb and
// starts TRV again. Its first fetch, which brings nothing new, imports everything the work
// folder keeps into the new database, and only once that import has gone in whole does the
// database lose the mark that FixTRVdb left on it: TRV closed during the import leaves it, and
// the fetch after the next start imports everything.
TEST_P(RefillAfterRestart, TheFirstFetchFillsTheNewDatabaseFromTheWorkFolder)
{
    archives = everyKind();
    QString file;
    ASSERT_NO_FATAL_FAILURE(fetchIntoDamagedDatabase(&file));
    import();
    ASSERT_EQ(boxes.boxes().filter("Database beschadigd").size(), 1);

    closeTrv();
    ASSERT_NO_FATAL_FAILURE(runFixTRVdb());
    EXPECT_TRUE(marked());
    startTrv();
    owner.posted.clear();
    if (const int after = GetParam().closedAfter) {
        CloseAtCommit::channel = channel.get();
        CloseAtCommit::closedAfter = after;
        CloseAtCommit::commits = 0;
        faults::installFaultHook(&CloseAtCommit::hook);
        import();
        faults::installFaultHook(nullptr);
        CloseAtCommit::channel = nullptr;
        ASSERT_GE(CloseAtCommit::commits, after);
        qsizetype indexes = 0;
        for (const ProviderDataSet::Archive &archive : archives)
            indexes += archive.items.size();
        EXPECT_LT(dispatched(owner.lines(0)).size(), indexes);
        EXPECT_TRUE(marked());
        closeTrv();
        startTrv();
        owner.posted.clear();
    }
    import();

    const QStringList lines = owner.lines(0);
    expectEverythingTaken(lines);
    EXPECT_FALSE(marked());
    EXPECT_EQ(boxes.boxes().filter("Database beschadigd").size(), 1);

    // Taken: neither this run nor the next start imports anything again.
    owner.posted.clear();
    import();
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
    closeTrv();
    startTrv();
    owner.posted.clear();
    import();
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
}

INSTANTIATE_TEST_SUITE_P(Closes, RefillAfterRestart, testing::ValuesIn(kRefillRows),
                         [](const testing::TestParamInfo<RefillRow> &row) {
                             return std::string(row.param.name);
                         });

// The client's road marks a taken copy with the time of the client's file, in whole seconds;
// after a switch to TRV's own road, one whose time falls 20 seconds past a minute is no copy
// that waits for a sound database, and the next cycle imports nothing.
TEST_F(RefusedImport, ACopyTheClientsRoadTookIsNotTakenForOneThatWaits)
{
    QString error;
    names = ProviderDataSet::writeArchives(archives, work(), &error);
    ASSERT_EQ(error, "");
    const QDateTime taken = listed.addSecs(20);
    for (const QString &name : names)
        ASSERT_TRUE(SampleFiles::setModified(work() + "/" + name, taken));

    import();

    EXPECT_EQ(owner.lines(0).filter("Uitpakken").join('\n').toStdString(), "");
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
    expectNothingImported();
    for (const QString &name : names)
        EXPECT_EQ(QFileInfo(work() + "/" + name).lastModified(), taken) << name.toStdString();
}

// The same on a real full disk under the work folder.
TEST_F(RefusedImport, AWorkFolderOnAFullDiskKeepsTheArchivesForTheNextFetch)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 1024);
    channel->SetWorkFolder(disk.path());
    ASSERT_NO_FATAL_FAILURE(fetchInto(disk.path()));
    ASSERT_TRUE(disk.fill());

    import();
    EXPECT_TRUE(owner.lines(0).last().startsWith("Verwerken gestopt: "))
        << owner.lines(0).join('\n').toStdString();
    expectNothingImported();
    expectOnlyTheArchives(disk.path(), false);

    disk.release();
    owner.posted.clear();
    ASSERT_NO_FATAL_FAILURE(fetchInto(disk.path()));
    import();
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    expectEverythingImported();
    expectOnlyTheArchives(disk.path(), true);
}

namespace {

// A fetched archive whose earlier copy sits in the copy folder; large enough that a copy
// written in place would be cut short on a full disk.
class RefusedCopy : public FetchImport
{
protected:
    void SetUp() override
    {
        FetchImport::SetUp();
        QRandomGenerator noise(64);
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        noise.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        archive = {"ob1012aa.zip",
                   {ProviderDataSet::text(DataKind::ShortTexts, 1, kNoon)},
                   {{"noise.bin", bytes}}};
    }

    void copyInto(const QString &folder)
    {
        channel->SetCopyFolder(folder);
        earlier = folder + "/ob1012aa.zip";
        ASSERT_TRUE(SampleFiles::make(earlier, "oud", QDateTime::currentDateTime().addSecs(-3600)));
    }
    // The copy failed once with reason, the import went on and the earlier copy is whole.
    void expectRefused(const QString &reason)
    {
        const QStringList lines = owner.lines(0);
        EXPECT_EQ(lines.filter("Error ").join('\n').toStdString(),
                  ("Error " + reason).toStdString());
        EXPECT_EQ(lines.last().toStdString(), "Klaar met ophalen en verwerken");
        EXPECT_EQ(testsupport::readFile(earlier), QByteArray("oud"));
    }
    // The next fetch, with room again, copies the archive whole.
    void expectTheNextFetchCopies()
    {
        owner.posted.clear();
        ASSERT_NO_FATAL_FAILURE(fetched({archive}));
        import();
        EXPECT_EQ(owner.lines(0).filter("Error").join('\n').toStdString(), "");
        EXPECT_TRUE(testsupport::readFile(earlier) ==
                    testsupport::readFile(work() + "/ob1012aa.zip"));
    }

    ProviderDataSet::Archive archive;
    QString earlier;
};

class RefusedCopyCall : public RefusedCopy, public testing::WithParamInterface<fulldisk::Refusal>
{
};

} // namespace

// The copy's is the first flushed write of the import, so a refused first flush is the copy's.
// Waiting would not mend it: it is tried once, not five times 5 s apart (a second try would
// replace the earlier copy).
TEST_P(RefusedCopyCall, IsTriedOnceLoggedAndTheImportGoesOn)
{
    const fulldisk::Refusal refusal = GetParam();
    ASSERT_NO_FATAL_FAILURE(copyInto(copy()));
    ASSERT_NO_FATAL_FAILURE(fetched({archive}));
    {
        fulldisk::RefuseCall refuse(faults::FaultKind::Fsync, refusal.error, 0, 1);
        import();
        EXPECT_EQ(refuse.refused(), 1);
    }
    expectRefused(QString::fromLocal8Bit(std::strerror(refusal.error)));
    EXPECT_EQ(filesIn(copy()), QStringList{"ob1012aa.zip"});
    expectTheNextFetchCopies();
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedCopyCall, testing::ValuesIn(fulldisk::kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RefusedCopy, ACopyFolderOnAFullDiskKeepsTheEarlierCopyWhole)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 256);
    ASSERT_NO_FATAL_FAILURE(copyInto(disk.path()));
    ASSERT_NO_FATAL_FAILURE(fetched({archive}));
    ASSERT_TRUE(disk.fill());

    import();
    expectRefused(QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(filesIn(disk.path()), (QStringList{".filler", "ob1012aa.zip"}));

    disk.release();
    expectTheNextFetchCopies();
}
