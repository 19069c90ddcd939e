// Hostile archives through every place that unpacks one: the zip layer's two extractions, the
// session's zip wrapper, the client's inbox for owner archives and for messages, and TRV's import
// of the files its fetch thread received. Nothing
// outside the target changes, the disk holds no more than the archive's true content, the
// refusal is reported, and the other archives of the run still arrive.
#include "client/session/ZipComponent.h"
#include "client/session/clsMessages.h"
#include "client/session/clsZip.h"
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TBaseCommThread.h"
#include "platform/db/Query.h"
#include "platform/zip/ZipArchive.h"
#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/reliability/FolderSnapshot.h"
#include "tests/reliability/HostileZipWriter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>

using testsupport::readFile;
using testsupport::writeFile;
using Entry = HostileZipWriter::Entry;

namespace {

const QByteArray kOk = "the one entry that is fine";
// The most the targets hold at any moment: the archive's true content, never what it claims.
constexpr qint64 kTrueContent = 1 << 20;

Entry stored(const QByteArray &name, const QByteArray &data)
{
    return Entry{name, data, false, false, std::nullopt};
}

// Made once per test binary: twenty thousand entries of one byte.
const QList<Entry> &manyEntries()
{
    static const QList<Entry> entries = [] {
        QList<Entry> all;
        for (int i = 0; i < 20000; ++i)
            all << stored("many/f" + QByteArray::number(i) + ".txt", QByteArray::number(i % 10));
        return all;
    }();
    return entries;
}

// Where the entry that is fine after the hostile ones arrives.
enum class Ok {
    Arrives,
    Refused, // the archive is refused as a whole
    // Extraction ends at the broken entry before it; on its own it is extracted.
    AloneOnly,
    // The archive fails a test of all its entries, which the inbox makes before unpacking.
    UnlessTested,
};

struct Hostile
{
    const char *name;
    QList<Entry> entries; // written before an entry "ok.txt" that is fine
    bool refused;         // an entry or the whole archive is refused
    Ok ok = Ok::Arrives;
    bool many = false;         // the twenty thousand entries added
    bool cutDirectory = false; // the central directory ends half-way

    // A link entry without a target is made to point at outside.
    QByteArray archive(const QByteArray &outside, const QList<Entry> &first = {}) const
    {
        QList<Entry> all = first;
        for (Entry entry : entries) {
            if (entry.link && entry.data.isEmpty())
                entry.data = outside;
            all << entry;
        }
        if (many)
            all << manyEntries();
        all << stored("ok.txt", kOk);
        return cutDirectory ? HostileZipWriter::withDirectoryCut(all)
                            : HostileZipWriter::archive(all);
    }
};

const QByteArray kZeros(32 << 20, '\0');

// Two text archives of a fetch, in their own table each.
QList<ProviderDataSet::Archive> fetchedTexts()
{
    const double issue = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);
    return {{"Wk1012aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, issue)}, {}},
            {"Wl1012aa.zip", {ProviderDataSet::text(DataKind::LongTexts, 1, issue)}, {}}};
}

const Hostile hostiles[] = {
    {"parent", {stored("../x", "up")}, true},
    {"parent_backslash", {stored("..\\x", "up")}, true},
    {"absolute", {stored("/abs", "absolute")}, true},
    {"drive", {stored("C:\\x", "drive")}, true},
    {"climbing", {stored("a/../../x", "climb")}, true},
    {"empty_name", {stored("", "nameless")}, true},
    {"nul_in_name", {stored(QByteArray("x\0/../../y", 10), "nul")}, true},
    // The zip layer refuses an archive whose directory is inconsistent as a whole.
    {"duplicate_names", {stored("same.txt", "one"), stored("same.txt", "two")}, true, Ok::Refused},
    {"link_then_through_it",
     {Entry{"link", "", false, true}, stored("link/planted.txt", "planted")},
     true},
    // 32 MB of zeros in 32 kB that say they are 1 kB: a damaged entry ends the extraction.
    {"expands_past_its_stated_size",
     {Entry{"zeros.bin", kZeros, true, false, 1024}},
     true,
     Ok::AloneOnly},
    {"states_more_than_any_disk",
     {Entry{"huge.bin", "h", true, false, 1ull << 50}},
     true,
     Ok::UnlessTested},
    {"tens_of_thousands_of_entries", {}, false, Ok::Arrives, true},
    {"directory_cut_short", {stored("a.txt", "a")}, true, Ok::Refused, false, true},
};

void PrintTo(const Hostile &hostile, std::ostream *out)
{
    *out << hostile.name;
}

enum class Place { ExtractAll, ExtractOne, SessionUnzip, OwnerArchive, Message, FetchImport };

const char *placeName(Place place)
{
    switch (place) {
    case Place::ExtractAll:
        return "zip_extract_all";
    case Place::ExtractOne:
        return "zip_extract_one";
    case Place::SessionUnzip:
        return "session_unzip";
    case Place::OwnerArchive:
        return "inbox_owner_archive";
    case Place::Message:
        return "inbox_message";
    case Place::FetchImport:
        return "fetch_import";
    }
    return "";
}

void PrintTo(Place place, std::ostream *out)
{
    *out << placeName(place);
}

// The paths that were added, removed or changed.
QStringList changed(const std::map<QString, QByteArray> &before,
                    const std::map<QString, QByteArray> &after)
{
    QStringList paths;
    for (const auto &[path, content] : before) {
        const auto found = after.find(path);
        if (found == after.end() || found->second != content)
            paths << path;
    }
    for (const auto &[path, content] : after) {
        if (!before.count(path))
            paths << path;
    }
    return paths;
}

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

class HostileArchive : public testing::TestWithParam<std::tuple<Hostile, Place>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(run.path("keep/settings.ini"), "untouched"));
        ASSERT_TRUE(QDir().mkpath(run.path("In/Meteo")));
        run.setRow(0, "Meteo", "Meteo", "");
        run.setRow(25, "Corvell", "TrvInBox", "replace");
    }

    const Hostile &hostile() const { return std::get<0>(GetParam()); }
    Place place() const { return std::get<1>(GetParam()); }
    QByteArray outside() const { return QFile::encodeName(run.path("keep")); }

    // Where the place may write, below the program folder.
    QStringList itsOwn() const
    {
        switch (place()) {
        case Place::ExtractAll:
        case Place::ExtractOne:
            return {"target"};
        case Place::SessionUnzip:
            return {"Unpacked", "log"};
        case Place::FetchImport:
            return {"TmpData", "data"};
        case Place::OwnerArchive:
        case Place::Message:
            break;
        }
        return {"In", "Meteo", "TrvInBox", "log"};
    }
    // The folders the place unpacks into.
    QStringList targets() const
    {
        switch (place()) {
        case Place::ExtractAll:
        case Place::ExtractOne:
            return {run.path("target")};
        case Place::SessionUnzip:
            return {run.path("Unpacked")};
        case Place::FetchImport:
            return {run.path("TmpData")};
        case Place::OwnerArchive:
        case Place::Message:
            break;
        }
        return {run.path("Meteo"), run.path("TrvInBox"), run.path("In/temp")};
    }
    QString okFile() const
    {
        switch (place()) {
        case Place::ExtractAll:
        case Place::ExtractOne:
            return run.path("target/ok.txt");
        case Place::SessionUnzip:
            return run.path("Unpacked/ok.txt");
        case Place::FetchImport:
            return run.path("TmpData/ok.txt");
        case Place::OwnerArchive:
            return run.path("Meteo/ok.txt");
        case Place::Message:
            break;
        }
        return run.path("TrvInBox/ok.txt");
    }

    // Samples the targets' bytes now and then while the place works: a scan of the targets at
    // every report would take longer than extracting twenty thousand entries.
    void sample()
    {
        if (hostile().many && ++reports % 1024 != 0)
            return;
        qint64 bytes = 0;
        for (const QString &target : targets())
            bytes += FolderSnapshot::bytes(target);
        peak = std::max(peak, bytes);
    }

    // The hostile archive and, in the session, the ones that are fine around it.
    void writeArchives();
    // Runs the place on them; what it reported comes back.
    QStringList unpack();
    QStringList unpackWithTheZipLayer();
    QStringList unpackInTheSession();
    QStringList unpackInTheFetchImport();

    QStringList loggedErrors() const { return run.logLines().filter("[ERROR] "); }

    sessiontest::SessionRun run;
    // The import removes what it unpacked: whether "ok.txt" was among it shows in its log.
    bool okUnpacked = false;
    qint64 peak = 0;
    int reports = 0;
};

void HostileArchive::writeArchives()
{
    switch (place()) {
    case Place::ExtractAll:
    case Place::ExtractOne:
        ASSERT_TRUE(writeFile(run.path("in.zip"), hostile().archive(outside())));
        return;
    case Place::FetchImport:
        ASSERT_TRUE(writeFile(run.path("TmpData/m_hostile.zip"), hostile().archive(outside())));
        ASSERT_EQ(ProviderDataSet::writeArchives(fetchedTexts(), run.path("TmpData")).size(), 2);
        return;
    case Place::SessionUnzip:
        ASSERT_TRUE(writeFile(run.path("Temp/in.zip"), hostile().archive(outside())));
        ASSERT_TRUE(writeFile(run.path("Temp/last.zip"),
                              HostileZipWriter::archive({stored("last.txt", "after it")})));
        return;
    case Place::OwnerArchive:
    case Place::Message:
        break;
    }
    // The hostile one between two that are fine, as an owner archive or as a message.
    const QByteArray header = "[Message]\r\nName = m\r\n\r\n[Files]\r\nok.txt = CORVELL\r\n";
    const auto good = [](const QByteArray &name) {
        return HostileZipWriter::archive(
            {stored("header.txt", "[Message]\r\n[Files]\r\n" + name + " = METEO\r\n"),
             stored(name, "message " + name)});
    };
    ASSERT_TRUE(writeFile(run.path("In/Meteo/a_first.zip"),
                          HostileZipWriter::archive({stored("first.txt", "owner first")})));
    ASSERT_TRUE(writeFile(run.path("In/Meteo/z_last.zip"),
                          HostileZipWriter::archive({stored("last.txt", "owner last")})));
    ASSERT_TRUE(writeFile(run.path("In/a_first.zip"), good("first_message.txt")));
    ASSERT_TRUE(writeFile(run.path("In/z_last.zip"), good("last_message.txt")));
    if (place() == Place::OwnerArchive) {
        ASSERT_TRUE(writeFile(run.path("In/Meteo/m_hostile.zip"), hostile().archive(outside())));
    } else {
        ASSERT_TRUE(writeFile(run.path("In/m_hostile.zip"),
                              hostile().archive(outside(), {stored("header.txt", header)})));
    }
}

QStringList HostileArchive::unpackInTheFetchImport()
{
    class Channel : public TBaseCommThread
    {
    public:
        using TBaseCommThread::TBaseCommThread;
        QStringList &fetched() { return m_fetchedNames; }
    };
    const double now = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);
    TSysInfo clock([now] { return now; });
    EXPECT_TRUE(QDir().mkpath(run.path("data")));
    TNimbarDbModule module(run.path("data"), run.dir.path(), "NimbdAkt");
    EXPECT_TRUE(module.CreateDatabase(run.path("data")).ok());
    module.OpenDatabase(run.path("data"), "NimbdAkt");
    module.SetSysInfo(&clock);
    RecordingOwner owner;
    Channel channel(&owner, &module);
    channel.SetWorkFolder(run.path("TmpData"));
    channel.SetDebugLevel(50);
    // The hostile one between two that are fine.
    channel.fetched() << "wk1012aa.zip"
                      << "m_hostile.zip"
                      << "wl1012aa.zip";

    channel.ProcessDownloads();
    owner.deliver();

    for (const ProviderDataSet::Archive &archive : fetchedTexts()) {
        const ProviderDataSet::Item &item = archive.items.first();
        db::Query count(module.NimbarDatabase);
        count.setSql("select count(*) from " + module.TableOfKind(item.dataKind)->sqlName());
        EXPECT_TRUE(count.open().ok());
        EXPECT_EQ(count.value(0).toInt(), item.rows) << archive.name.toStdString();
    }
    okUnpacked = !owner.lines(50).filter("Verwijder ok.txt ").isEmpty();
    return owner.lines(0).filter("Fout : ");
}

QStringList HostileArchive::unpackWithTheZipLayer()
{
    const QString archive = run.path("in.zip");
    QStringList reported;
    ziparchive::Observer observer;
    observer.fileStatus = [&](const QString &, int) { sample(); };
    observer.skipping = [&](const QString &name, ziparchive::SkipReason) { reported << name; };
    const auto noteFailure = [&](const ziparchive::Result &result) {
        if (!result.ok() && result.status != ziparchive::Status::Skipped) {
            EXPECT_FALSE(result.message.isEmpty());
            reported << result.message;
        }
    };
    const QString target = run.path("target");
    if (place() == Place::ExtractAll) {
        noteFailure(ziparchive::extractAll(archive, target, observer));
        return reported;
    }
    // One entry at a time, by each name the archive lists (the first ten of a long list), then
    // the entry that is fine.
    const ziparchive::Result listed = ziparchive::list(archive);
    noteFailure(listed);
    for (size_t i = 0; i < listed.entries.size() && i < 10; ++i) {
        if (listed.entries[i].name != QLatin1String("ok.txt"))
            noteFailure(ziparchive::extractOne(archive, listed.entries[i].name, target, observer));
    }
    noteFailure(ziparchive::extractOne(archive, "ok.txt", target, observer));
    return reported;
}

QStringList HostileArchive::unpackInTheSession()
{
    clsZip zip(run.main, run.session);
    QStringList reported;
    QObject context;
    QObject::connect(&zip, &clsZip::Progress, &context,
                     [this](const QString &, const QString &, double, double, int) { sample(); });
    QObject::connect(&zip, &clsZip::Error, &context,
                     [&](int, const QString &text, int) { reported << text; });

    if (place() == Place::SessionUnzip) {
        zip.setDestDir("Unpacked/");
        for (const char *archive : {"Temp/in.zip", "Temp/last.zip"}) {
            zip.setZipfile(QLatin1String(archive));
            zip.Unzip();
            if (zip.LastResult() != ZipComponent::Success)
                reported << QString::number(zip.LastResult());
        }
        EXPECT_EQ(readFile(run.path("Unpacked/last.txt")), "after it");
        return reported + loggedErrors();
    }

    clsMessages messages(run.main, run.session, zip);
    messages.ProcessInBox();
    EXPECT_EQ(readFile(run.path("Meteo/first.txt")), "owner first");
    EXPECT_EQ(readFile(run.path("Meteo/last.txt")), "owner last");
    EXPECT_EQ(readFile(run.path("Meteo/first_message.txt")), "message first_message.txt");
    EXPECT_EQ(readFile(run.path("Meteo/last_message.txt")), "message last_message.txt");
    return reported + loggedErrors();
}

QStringList HostileArchive::unpack()
{
    switch (place()) {
    case Place::ExtractAll:
    case Place::ExtractOne:
        return unpackWithTheZipLayer();
    case Place::FetchImport:
        return unpackInTheFetchImport();
    case Place::SessionUnzip:
    case Place::OwnerArchive:
    case Place::Message:
        break;
    }
    return unpackInTheSession();
}

} // namespace

TEST_P(HostileArchive, ChangesNothingOutsideItsTargetAndTheOthersStillArrive)
{
    const Hostile &c = hostile();
    ASSERT_NO_FATAL_FAILURE(writeArchives());
    const auto before = FolderSnapshot::take(run.dir.path(), itsOwn());

    const QStringList reported = unpack();

    EXPECT_EQ(changed(before, FolderSnapshot::take(run.dir.path(), itsOwn())), QStringList());
    // No link anywhere, and the targets hold plain files only.
    QDirIterator all(run.dir.path(), kEverything, QDirIterator::Subdirectories);
    while (all.hasNext())
        EXPECT_FALSE(QFileInfo(all.next()).isSymLink()) << all.filePath().toStdString();
    for (const QString &target : targets()) {
        for (const QFileInfo &entry : QDir(target).entryInfoList(kEverything))
            EXPECT_TRUE(entry.isFile()) << entry.filePath().toStdString();
    }
    sample();
    EXPECT_LE(peak, kTrueContent);
    EXPECT_EQ(!reported.isEmpty(), c.refused) << reported.join('\n').toStdString();
    const bool tested = place() == Place::OwnerArchive || place() == Place::Message;
    const bool arrives = c.ok == Ok::Arrives || (c.ok == Ok::UnlessTested && !tested) ||
                         (c.ok == Ok::AloneOnly && place() == Place::ExtractOne);
    if (place() == Place::FetchImport)
        EXPECT_EQ(okUnpacked, arrives);
    else
        EXPECT_EQ(readFile(okFile()), arrives ? kOk : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileArchive,
                         testing::Combine(testing::ValuesIn(hostiles),
                                          testing::Values(Place::ExtractAll, Place::ExtractOne,
                                                          Place::SessionUnzip, Place::OwnerArchive,
                                                          Place::Message, Place::FetchImport)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    placeName(std::get<1>(info.param));
                         });
