#include "client/base/ClientSettingsFile.h"
#include "client/base/modMain.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace basetest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The client in a program folder that another account installed (root's, shared by the
// machine's accounts), with the installation's settings file; this account never ran it.
class AnotherAccountsClient : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
        ASSERT_TRUE(writeFile(program() + "/kdxclient.ini",
                              "[Server]\r\nUrl=ftp.installatie.example\r\nPort=2121\r\n"
                              "[Locations]\r\nTaskDir=Taken\\\r\n"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(program()));
        installed = testsupport::tree(program());
        run = std::make_unique<ClientRun>(program(), "COMM WATCH");
    }

    QString program() const { return dir.filePath("program"); }
    // The account's own copy of the program folder.
    QString own() const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/VirtualStore" +
               QFileInfo(program()).canonicalFilePath();
    }
    QString registry() const { return dir.filePath("registry.ini"); }

    QTemporaryDir dir;
    QStringList installed;
    std::unique_ptr<ClientRun> run;
};

} // namespace

// What the user types into the settings, the folders, the log and the reports are the account's
// own, started from the installation's values; the program folder stays as installed.
TEST_F(AnotherAccountsClient, KeepsItsSettingsFoldersAndLogInTheAccountsOwnStore)
{
    ClientSettings &settings = run->settings;
    ClientSettingsFile(run->main, registry()).ReadIniFile();
    EXPECT_EQ(settings.Url, "ftp.installatie.example");
    EXPECT_EQ(settings.Port, 2121);
    EXPECT_EQ(settings.TaskDir, "Taken/");
    for (const char *folder : {"In", "Out", "Taken", "Temp"})
        EXPECT_TRUE(QFileInfo(own() + "/" + folder).isDir()) << folder;

    settings.Username = "boer";
    settings.Password = QLatin1String(canary::kClientPassword);
    ClientSettingsFile(run->main, registry()).WriteIniFile();
    run->main.ReportError("modMain!Test", ClientError::Raised(ClientError::InvalidCall, "vroeg"));
    run->main.LogMsg("regel", modMain::Information);
    run->main.ShowMsg("bericht", MessageBoxes::Information);
    EXPECT_EQ(run->boxes.Titles(), QStringList{"modMain!Test"});

    EXPECT_TRUE(readText(own() + "/kdxclient.err").contains("FoutOms  : vroeg\r\n"));
    EXPECT_EQ(settings.LogFileName, own() + "/log/tr240305.000");
    EXPECT_EQ(readText(settings.LogFileName), "regel\r\n[ERROR] FTP: bericht\r\n");
    EXPECT_EQ(readFile(own() + "/Log.txt"), "KDXServer down\r\n");

    // The next run reads back what was typed.
    ClientRun next(program());
    ClientSettingsFile(next.main, registry()).ReadIniFile();
    EXPECT_EQ(next.settings.Username, "boer");
    EXPECT_EQ(next.settings.Password, QLatin1String(canary::kClientPassword));
    EXPECT_EQ(next.settings.Url, "ftp.installatie.example");
    EXPECT_EQ(next.boxes.Titles(), QStringList());
    EXPECT_EQ(testsupport::tree(program()), installed);
}
