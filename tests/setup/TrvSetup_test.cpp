/*
 * Runs the set-up inside the test process against a registry file, program folder and user data
 * folder that all lie below one temporary folder, then reads the result back through the classes
 * that TRV itself uses for its folders, database, stations, maps and client. Tests that run it
 * twice rely on the second run meeting what the first left on disk. Errors that the loading
 * classes report go to a sink shared by the whole process, so tests that watch it put their own in
 * place and restore the previous one. The last tests need no set-up run: they check the built
 * programs' layout and the splash picture.
 */
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TCity.h"
#include "core/TMapMaster.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/TwwSymbol.h"
#include "core/Zonoponder.h"
#include "mainwindow/TKDXclient.h"
#include "platform/db/Database.h"
#include "platform/registry/Registry.h"
#include "setup/SplashPicture.h"
#include "setup/TrvSetup.h"
#include "tests/dbtool/DbtoolTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/support/RefusingVfs.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

class Setup : public testing::Test
{
protected:
    // Must stay declared before the registry, whose initialiser takes its path from this folder.
    // Members are destroyed in reverse order, so the folder is also removed after the registry
    // object has gone.
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    // Ends in a slash because the tests append file names to it directly, as in program() +
    // "Normalen.dat".
    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }

    // Each call builds a new TrvSetup over the same registry and folders, so a second call in one
    // test is a repeat on a machine already set up. Making the program folder again is harmless,
    // since mkpath also succeeds when it exists.
    TrvSetup::Report run()
    {
        QDir().mkpath(program());
        return TrvSetup(registry, program(), userData()).Run();
    }
};

TEST_F(Setup, FreshMachineGetsDataRootDatabaseAndSampleFiles)
{
    const TrvSetup::Report report = run();
    ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
    EXPECT_EQ(report.dataRoot, userData() + "/Corvell/Tarvola");

    // Built from the same registry and user data folder as the run, so it must arrive at the same
    // data root on its own.
    const TNbFolders folders(registry, userData());
    EXPECT_EQ(folders.DataRoot(), report.dataRoot);
    const QString current = folders.DataFolder() + "/Current";
    TNimbarDbModule module(current, folders.NetFileDir(), "NimbdAkt");
    EXPECT_TRUE(module.CheckTables(current, true));
    EXPECT_TRUE(db::Database::fileExistsIn(folders.CommonFolder()));

    // The installation files are what TRV's start-up reads.
    TStations stations(program());
    EXPECT_GT(stations.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(program() + "Normalen.dat"));
    EXPECT_EQ(QDir(program() + "WWsymbols").entryList(QDir::Files).size(), 118);
    QStringList boxes;
    // The constructors below report a file they cannot read through the sink, not through a return
    // value, so an empty list is the proof that they loaded. The sink holds a reference to the
    // list and is put back before the list goes out of scope.
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &message) { boxes << message; });
    const TCity nl(program(), "NlCity.dat", 1.0f, 1.3333334f);
    const TMapMaster maps(program(), nullptr);
    SetErrorSink(previous);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_GT(nl.Count(), 853);
    EXPECT_GT(maps.Block(TMapMaster::Gb).Land->Count(), 0);
    EXPECT_EQ(
        registry.readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, "FtpServer"),
        QString("kdxserver.example"));
}

TEST_F(Setup, SampleStationsHoldWhatTheSunAndObservationMapsName)
{
    ASSERT_TRUE(run().ok());
    const TStations stations(program());
    QList<int> named(Zonoponder::kStations.begin(), Zonoponder::kStations.end());
    named << ProviderDataSet::nationalStations(12);
    for (const int number : named) {
        const auto station = stations.Lookup(number);
        ASSERT_TRUE(station) << number;
        EXPECT_FALSE(station->Name.isEmpty()) << number;
        // Inside the Netherlands: 50 45' to 53 35' north, 3 20' to 7 15' east.
        EXPECT_GE(station->SecondNumber, 5045) << number;
        EXPECT_LE(station->SecondNumber, 5335) << number;
        // Longitudes count east as negative, with degrees times 100 plus minutes: 3 20' east is
        // -320 and 7 15' east is -715. The western border is therefore the upper limit here and
        // the eastern one the lower.
        EXPECT_LE(station->FirstNumber, -320) << number;
        EXPECT_GE(station->FirstNumber, -715) << number;
    }

    // The sun map writes a time at every one of its stations, each at a place of its own.
    const TSysInfo clock([] { return *EncodeDateTime(2026, 12, 16, 12, 0, 0, 0); });
    // Positions are cut to whole numbers, so two stations drawn at (10.2, 5.1) and (10.9, 5.8)
    // would share one entry. The number of calls shows that no station is skipped, and the size of
    // this set that none coincide.
    QSet<std::pair<int, int>> places;
    int times = 0;
    Zonoponder::DrawSunriseSunsetTimes(
        [&](float x, float y, const QString &text, std::uint32_t) {
            ++times;
            places.insert({int(x), int(y)});
            EXPECT_TRUE(text.contains(':')) << text.toStdString();
        },
        0, clock.Now(), 21, -88, stations, clock);
    EXPECT_EQ(times, int(Zonoponder::kStations.size()));
    EXPECT_EQ(places.size(), Zonoponder::kStations.size());
}

TEST_F(Setup, SecondRunChangesNothingItLaidIn)
{
    ASSERT_TRUE(run().ok());
    // The tree covers the registry file, the program folder and the data root together, since all
    // three lie below this folder.
    const QStringList before = testsupport::tree(dir.path());
    const TrvSetup::Report again = run();
    EXPECT_TRUE(again.ok());
    EXPECT_TRUE(again.laidIn.isEmpty()) << again.laidIn.join("; ").toStdString();
    EXPECT_EQ(testsupport::tree(dir.path()), before);
}

// A write of the weather database's normals that the disk refuses once: the run says so and
// leaves no database that the next run would take as made, and the next run makes all of it.
TEST_F(Setup, ARefusedNormalFailsTheRunAndTheNextRunMakesTheWholeDatabase)
{
    refusingvfs::RefusingVfs vfs;
    // An undisturbed set-up elsewhere, its writes counted at each commit, with the rows stored
    // before it.
    QTemporaryDir elsewhere;
    // A registry and folders of its own keep this measuring run from touching the fixture's, which
    // must still be fresh when the refused run starts.
    Registry otherRegistry(elsewhere.filePath("registry.ini"));
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("program/")));
    int normals = 0;
    normalswrites::CommitWrites normalsCommit;
    {
        normalswrites::WriteCounter counter;
        normalswrites::CommitWatch commits(counter);
        // The limit lets so many writes pass first that none is refused.
        vfs.refuse(refusingvfs::Call::Write, SQLITE_FULL, std::numeric_limits<int>::max());
        const TrvSetup::Report undisturbed =
            TrvSetup(otherRegistry, elsewhere.filePath("program/"), elsewhere.filePath("xdg-data"))
                .Run();
        vfs.allow();
        ASSERT_TRUE(undisturbed.ok()) << undisturbed.failures.join("; ").toStdString();
        const QString otherCurrent =
            TNbFolders(otherRegistry, elsewhere.filePath("xdg-data")).DataFolder() + "/Current";
        normals = FolderDb(otherCurrent).count("Normalen");
        ASSERT_GT(normals, 2);
        ASSERT_EQ(counter.counts.size(), 62 + normals);
        // The 62 is the number of rows that "Elements" holds, as the end of this test checks.
        // Together with the normals it selects the commit that has all those rows stored before
        // it.
        normalsCommit = commits.after(62 + normals);
        ASSERT_LT(normalsCommit.first, normalsCommit.end);
    }

    // Until the sink is restored at the end, only EXPECT checks are used: a failing ASSERT would
    // return early and leave the sink pointing at a list that no longer exists.
    QStringList boxes;
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &message) { boxes << message; });
    // Lets writes pass up to the middle of the normals' commit and then refuses one. With a range
    // from 10 to 14 the midpoint is 12; with 10 to 11 it is 10, still inside because the end is
    // excluded. The numbers were measured in the other folder, so they hold only while both runs
    // make the same writes up to that point.
    vfs.refuse(refusingvfs::Call::Write, SQLITE_FULL, (normalsCommit.first + normalsCommit.end) / 2,
               1);
    const TrvSetup::Report failed = run();
    vfs.allow();
    const QString current = TNbFolders(registry, userData()).DataFolder() + "/Current";
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.failures.join("; ").contains(current + ": "))
        << failed.failures.join("; ").toStdString();
    EXPECT_EQ(boxes, QStringList{" Algemene leesfout  : (" + program() + "Normalen.dat) "});
    EXPECT_FALSE(db::Database::fileExistsIn(current));

    boxes.clear();
    const TrvSetup::Report again = run();
    EXPECT_TRUE(again.ok()) << again.failures.join("; ").toStdString();
    EXPECT_EQ(boxes, QStringList());
    {
        // The block closes this module before the rows are counted through FolderDb.
        TNimbarDbModule module(current, current, "NimbdAkt");
        EXPECT_TRUE(module.CheckTables(current, true));
    }
    EXPECT_EQ(FolderDb(current).count("Normalen"), normals);
    EXPECT_EQ(FolderDb(current).count("Elements"), 62);
    SetErrorSink(previous);
}

TEST_F(Setup, RealInstallationFilesAndAnExistingRootStay)
{
    const QString ownRoot = dir.filePath("own-root");
    // A root already named in the registry must win over the one the run would derive from the
    // user data folder.
    ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                     "ReadWrite", ownRoot));
    QDir().mkpath(program());
    QFile real(program() + "NlStat.dat");
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write(QByteArray(76, 'x'));
    // Closing flushes QFile's buffer, so the run finds all 76 bytes on disk.
    real.close();

    ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                     "FtpServer", "ftp.eigen.example:2121"));

    const TrvSetup::Report report = run();
    EXPECT_EQ(report.dataRoot, ownRoot);
    EXPECT_EQ(
        registry.readString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, "FtpServer"),
        QString("ftp.eigen.example:2121"));
    EXPECT_EQ(QFileInfo(program() + "NlStat.dat").size(), 76);
    EXPECT_FALSE(report.laidIn.contains(program() + "NlStat.dat"));
    EXPECT_TRUE(db::Database::fileExistsIn(ownRoot + "/data/Current"));
}

const QString kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KDXClient.exe";

// Where TRV's client launcher finds the client, as TRV makes it from its program folder and
// the registry.
QString clientFoundFrom(const QString &trvFolder, const QString &registryPath,
                        const QString &scratch)
{
    // The client gets only a pointer to the reaper, so the reaper is declared first and outlives
    // the temporary TKDXclient in the return statement.
    TClientReaper reaper;
    TKDXclient::Setup setup;
    setup.tmpDataFolder = scratch + "/TmpData/";
    setup.inBoxFolder = scratch + "/InBox/";
    setup.programFolder = trvFolder;
    setup.registryPath = registryPath;
    setup.status = [](const QString &) {};
    setup.message = [](const QString &) {};
    setup.reaper = &reaper;
    return TKDXclient(std::move(setup)).ClientProgram();
}

// The permissions are set only once the file has been written; false means that either step
// failed. The owner's execute right makes the stub count as a program.
bool writeProgram(const QString &path)
{
    return testsupport::writeFile(path, "#!/bin/sh\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Setup, RegistersTheClientBesideTrvSoThatTrvFindsItBeforeItsFirstStart)
{
    QDir().mkpath(program());
    ASSERT_TRUE(writeProgram(program() + "kdxclient"));
    const TrvSetup::Report report = run();
    ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
    // Without the closing slash of program(), because the registry entry is expected to hold the
    // bare folder.
    const QString folder = dir.filePath("program");
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, "path"), folder);
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, ""),
              folder + "/kdxclient");
    EXPECT_TRUE(
        report.laidIn.contains("register: App Paths KDXClient.exe = " + folder + "/kdxclient"))
        << report.laidIn.join("; ").toStdString();

    // A TRV that is not beside the client finds it through the entry.
    QDir().mkpath(dir.filePath("elsewhere"));
    EXPECT_EQ(clientFoundFrom(dir.filePath("elsewhere"), registry.path(), dir.path()),
              folder + "/kdxclient");
}

TEST_F(Setup, AClientEntryThatIsThereStays)
{
    ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, kAppPaths, "path", "/opt/kdx"));
    const TrvSetup::Report report = run();
    ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, "path"),
              QString("/opt/kdx"));
    // Checks the names as well as the value, so that a run which kept "path" but added another
    // value beside it would fail.
    EXPECT_EQ(registry.valueNames(Registry::Root::LocalMachine, kAppPaths), QStringList{"path"});
    EXPECT_TRUE(report.laidIn.filter("App Paths").isEmpty());
}

// The build lays the programs out as an installation does: the client in TRV's folder.
TEST(BuiltPrograms, TheClientStandsInTrvsFolderWhereTrvFindsIt)
{
    const QFileInfo trv(QStringLiteral(TRV_PROGRAM));
    const QFileInfo client(QStringLiteral(KDXCLIENT_PROGRAM));
    EXPECT_EQ(client.absolutePath(), trv.absolutePath());
    QTemporaryDir scratch;
    EXPECT_EQ(clientFoundFrom(trv.absolutePath(), QString(), scratch.path()),
              client.absoluteFilePath());
}

TEST(SplashPicture, IsFourHundredSquare)
{
    const QImage picture = DrawSplashPicture();
    EXPECT_EQ(picture.size(), QSize(400, 400));
    QTemporaryDir dir;
    // Saved and loaded again so that the size is also checked in the BMP file, not just in the
    // picture in memory.
    ASSERT_TRUE(picture.save(dir.filePath("TARVOLA.bmp"), "BMP"));
    EXPECT_EQ(QImage(dir.filePath("TARVOLA.bmp")).size(), QSize(400, 400));
}

} // namespace
