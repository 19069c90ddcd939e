/*
 * Checks that settings survive a disk that refuses to write. A table of sites says how to change a
 * setting, save it and recognise it later; the parameterised test runs each site against each kind
 * of refusal and compares snapshots of the folder before and after. A second test does the same on
 * a mounted disk that is filled up. Both follow one order: save once for a known state, change,
 * fail to save, compare, then save again and open a new store to see the change arrive.
 */
#include "tests/core/SettingsFixture.h"
#include "tests/support/FullDisk.h"

#include <cstring>
#include <functional>

using namespace settingstest;

namespace {

// A place where TRV saves its settings: what the user changes, how it is saved, which files
// that writes, and how the next run shows the change arrived.
struct Site
{
    const char *name;
    // Names relative to the init folder; the test looks for each one in the snapshot and in the
    // reported errors.
    QStringList files;
    std::function<void(TInit &)> change;
    // Gives false on failure where the save can tell. Save() gives no result to pass on, so the
    // StoreGoing site returns true and its failure must show in the error box.
    std::function<bool(TInit &)> save;
    std::function<bool(TInit &)> changed;
};

const Site kSites[] = {
    {"UserSettings",
     {"user.ini"},
     [](TInit &s) { s.GetUserSettings(TInit::Current)->ProxyServerPort = 2121; },
     [](TInit &s) { return s.WriteUserSettings(); },
     [](TInit &s) { return s.GetUserSettings(TInit::Current)->ProxyServerPort == 2121; }},
    {"PresentationSets",
     {"presset.ini"},
     [](TInit &s) { s.GetPresentationSets().TablePrintFont.Size = 13; },
     [](TInit &s) { return s.SavePresentationSets(); },
     [](TInit &s) { return s.GetPresentationSets().TablePrintFont.Size == 13; }},
    {"StoreGoing",
     {"mappres.ini", "comm.ini", "program.ini", "presset.ini", "TRVinst.txt"},
     [](TInit &s) {
         // One change for each settings file this save writes, so that a file left out shows up in
         // the next run. TRVinst.txt is checked by its text, as it lists the values.
         s.GetMapSettings(TInit::Current)->Blocks[0].FilmSpeed = 7;
         s.GetFetchSettings(TInit::Current)->OphVerwachtingen = true;
         s.GetProgramSettings(TInit::Current)->VensterNieuwVenster = false;
         s.GetPresentationSets().TablePrintFont.Size = 14;
     },
     [](TInit &s) {
         s.Save();
         return true;
     },
     [](TInit &s) {
         return s.GetMapSettings(TInit::Current)->Blocks[0].FilmSpeed == 7 &&
                s.GetFetchSettings(TInit::Current)->OphVerwachtingen &&
                !s.GetProgramSettings(TInit::Current)->VensterNieuwVenster &&
                s.GetPresentationSets().TablePrintFont.Size == 14 &&
                readFile(s.InitFolder() + "/TRVinst.txt")
                    .contains("VensterNieuwVenster       = 0 [0/1]\n");
     }},
};

void PrintTo(const Site &site, std::ostream *out)
{
    *out << site.name;
}

class SettingsRefused : public Settings,
                        public testing::WithParamInterface<std::tuple<Site, fulldisk::Refusal>>
{
};

// Every call of the write refused in turn: each time the box tells of every file that its
// length is not right, the files hold what they held before and nothing else appears; once the disk
// takes writes again the change is saved and the next run reads it.
TEST_P(SettingsRefused, IsReportedKeepsTheOldFilesAndTheNextSaveWorks)
{
    const auto &[site, refusal] = GetParam();
    auto store = open();
    // The first saves create the files, so that there is old content to keep and the snapshot
    // holds each name.
    store->Save();
    ASSERT_TRUE(site.save(*store));
    ASSERT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    const auto before = fulldisk::snapshot(dir.path());
    for (const QString &name : site.files)
        ASSERT_TRUE(before.contains("init/" + name)) << name.toStdString();

    // Made once, before the loop: the store keeps the change in memory through the failed saves,
    // and the last save still has it to write.
    site.change(*store);
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal.error));
    for (const fulldisk::Call &call : fulldisk::kWriteCalls) {
        SCOPED_TRACE(call.name);
        reports.errors.clear();
        {
            fulldisk::RefuseCall refuse(call.kind, refusal.error);
            // Fails only when the save claims success and the box stays empty, which would be a
            // silent loss.
            EXPECT_FALSE(site.save(*store) && reports.errors.isEmpty());
            // Without a refused call the save never reached this kind of call, and the checks
            // below would prove nothing.
            EXPECT_GT(refuse.refused(), 0);
        }
        // The system's reason follows the path.
        for (const QString &name : site.files)
            EXPECT_TRUE(reports.errors.contains(
                LastErrorMessage("Filelengte niet OK  ", file(name) + ": " + reason)))
                << name.toStdString() << " in " << reports.errors.join('\n').toStdString();
        // Compared after the refusal has ended. Equality also rules out a half-written or
        // temporary file left beside the old ones.
        EXPECT_EQ(fulldisk::snapshot(dir.path()), before);
    }

    reports.errors.clear();
    EXPECT_TRUE(site.save(*store));
    EXPECT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    // The old store must be gone before the next one opens, because its going writes settings
    // files too.
    store.reset();
    EXPECT_TRUE(site.changed(*open()));
}

INSTANTIATE_TEST_SUITE_P(Sites, SettingsRefused,
                         testing::Combine(testing::ValuesIn(kSites),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

// A really full disk, where the machine lets the test mount one.
TEST_F(Settings, AFullDiskKeepsEveryOldSettingsFileAndTheNextSaveWorks)
{
    FULLDISK_MOUNT_OR_SKIP(disk, 128);
    const QString folder = disk.filePath("init");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Built by hand because open() uses the temporary folder. The init folder lies on the small
    // disk, while the data folder and the password store stay outside it.
    auto store = std::make_unique<TInit>(folder, data(), sysInfo, &passwords);
    store->Save();
    ASSERT_TRUE(store->WriteUserSettings());
    ASSERT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    const auto before = fulldisk::snapshot(disk.path());

    // One change for each way of saving: WriteUserSettings() writes user.ini and Save() the other
    // five files listed below.
    store->GetUserSettings(TInit::Current)->ProxyServerPort = 2121;
    store->GetMapSettings(TInit::Current)->Blocks[0].FilmSpeed = 7;
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(store->WriteUserSettings());
    store->Save();
    const QStringList written = {"user.ini",    "mappres.ini", "comm.ini",
                                 "program.ini", "presset.ini", "TRVinst.txt"};
    for (const QString &name : written)
        EXPECT_TRUE(reports.errors.contains(LastErrorMessage(
            "Filelengte niet OK  ", folder + "/" + name + ": No space left on device")))
            << name.toStdString() << " in " << reports.errors.join('\n').toStdString();
    EXPECT_EQ(fulldisk::snapshot(disk.path()), before);

    disk.release();
    reports.errors.clear();
    EXPECT_TRUE(store->WriteUserSettings());
    // Letting the store go is what saves the map settings here, so the errors are checked after it
    // and not before.
    store.reset();
    EXPECT_TRUE(reports.errors.isEmpty()) << reports.errors.join('\n').toStdString();
    const auto again = std::make_unique<TInit>(folder, data(), sysInfo, &passwords);
    EXPECT_EQ(again->GetUserSettings(TInit::Current)->ProxyServerPort, 2121);
    EXPECT_EQ(again->GetMapSettings(TInit::Current)->Blocks[0].FilmSpeed, 7);
    EXPECT_TRUE(readFile(folder + "/TRVinst.txt").contains("ProxyServerPort        = 2121 \n"));
}

} // namespace
