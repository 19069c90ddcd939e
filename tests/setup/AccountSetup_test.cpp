#include "mainwindow/TKDXclient.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The folders the set-up makes for the client that has not run yet, from its kdxclient.ini
// ("%ABS%" stands for a folder outside the client's, given as an absolute path).
struct ClientFoldersRow
{
    const char *name;
    const char *ini; // nullptr: no kdxclient.ini
    QStringList existing;
    QStringList made;
    QStringList notMade; // relative to the client's folder
};

const ClientFoldersRow clientFoldersRows[] = {
    {"no_settings_file", nullptr, {}, {"In", "Out", "Task", "Temp"}, {}},
    {"relative_folders_of_the_file",
     "[Locations]\r\nInDir=Binnen\\\r\nOutDir=Uit\\Verzonden\\\r\nTaskDir=.\\Taken\r\n"
     "TempDir=  \r\n",
     {},
     {"Binnen", "Uit/Verzonden", "Taken", "Temp"},
     {"In", "Out", "Task"}},
    {"folders_outside_the_clients_are_not_made",
     "[Locations]\r\nInDir=%ABS%\\\r\nTaskDir=..\\elsewhere\\\r\nOutDir=Uit\\..\\..\\weg\r\n",
     {},
     {"Temp"},
     {"In", "Task", "Out", "Uit", "../elsewhere", "../weg", "../absolute"}},
    {"folders_that_are_there_stay",
     "[Locations]\r\nTaskDir=task\\\r\n",
     {"TASK", "In"},
     {"Out", "Temp"},
     {"task", "Task"}},
};

class ClientFolders : public testing::TestWithParam<ClientFoldersRow>
{
protected:
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    QString client() const { return dir.filePath("installation/program"); }
};

TEST_P(ClientFolders, AreThoseTheClientsFirstStartMakesInsideItsFolder)
{
    const ClientFoldersRow &row = GetParam();
    ASSERT_TRUE(QDir().mkpath(client()));
    if (row.ini) {
        const QString text = QString::fromLatin1(row.ini).replace(
            "%ABS%", QDir::toNativeSeparators(dir.filePath("installation/absolute")));
        ASSERT_TRUE(writeFile(client() + "/kdxclient.ini", text.toLatin1()));
    }
    for (const QString &folder : row.existing)
        ASSERT_TRUE(writeFile(client() + "/" + folder + "/kept.txt", "van eerder"));
    const QByteArray iniBefore = readFile(client() + "/kdxclient.ini");

    const AccountSetup::Report report =
        AccountSetup(registry, client(), dir.filePath("xdg-data")).Run();
    ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();

    for (const QString &folder : row.made) {
        EXPECT_TRUE(QFileInfo(client() + "/" + folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(report.laidIn.contains(client() + "/" + folder)) << folder.toStdString();
    }
    for (const QString &folder : row.notMade)
        EXPECT_FALSE(QFileInfo::exists(client() + "/" + folder)) << folder.toStdString();
    for (const QString &folder : row.existing) {
        EXPECT_EQ(readFile(client() + "/" + folder + "/kept.txt"), "van eerder");
        for (const QString &made : report.laidIn)
            EXPECT_NE(made.compare(client() + "/" + folder, Qt::CaseInsensitive), 0)
                << made.toStdString();
    }
    EXPECT_EQ(readFile(client() + "/kdxclient.ini"), iniBefore);
    // A second run finds them all.
    const AccountSetup::Report again =
        AccountSetup(registry, client(), dir.filePath("xdg-data")).Run();
    EXPECT_TRUE(again.laidIn.isEmpty()) << again.laidIn.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Setup, ClientFolders, testing::ValuesIn(clientFoldersRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A program folder with a stand-in client that has never run and the settings file ini.
void installClient(const QString &program, const QByteArray &ini)
{
    ASSERT_TRUE(writeFile(program + "/kdxclient", "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(program + "/kdxclient",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(writeFile(program + "/kdxclient.ini", ini));
}

// "Eenmalig ophalen" on an installation whose kdxclient.ini came from elsewhere, before the
// client has ever run: its task file lands where the client will look.
TEST(FetchBeforeTheClientsFirstStart, WritesItsTaskFileIntoTheClientsTaskFolder)
{
    QTemporaryDir dir;
    Registry registry(dir.filePath("registry.ini"));
    const QString program = dir.filePath("program");
    ASSERT_NO_FATAL_FAILURE(installClient(
        program, "[Server]\r\nUrl=ftp.elders.example\r\n[Locations]\r\nTaskDir=Opdracht\\\r\n"));
    ASSERT_TRUE(AccountSetup(registry, program, dir.filePath("xdg-data")).Run().ok());

    TClientReaper reaper;
    TKDXclient::Setup setup;
    setup.tmpDataFolder = dir.filePath("data/TmpData");
    setup.inBoxFolder = dir.filePath("data/InBox");
    setup.programFolder = program;
    setup.registryPath = registry.path();
    setup.status = [](const QString &) {};
    setup.message = [](const QString &) {};
    setup.reaper = &reaper;
    TKDXclient channel(std::move(setup));
    channel.ClearOldTaskFiles();
    ASSERT_TRUE(channel.AddTaskLine(2, "R1??????.ZIP"));

    const QStringList tasks = QDir(program + "/Opdracht").entryList({"*.Get"}, QDir::Files);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(
        readFile(program + "/Opdracht/" + tasks.first()).contains("file = R1??????.ZIP\r\n"));
}

// A program folder that another account installed, shared by the machine's accounts.
class AnotherAccountsInstallation : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
        ASSERT_NO_FATAL_FAILURE(installClient(program, "[Locations]\r\nTaskDir=Opdracht\\\r\n"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(program));
        installed = testsupport::tree(program);
    }

    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    const QString program = dir.filePath("program");
    const QString data = dir.filePath("xdg-data");
    // The account's own copy of the program folder, once that is there.
    QString own() const { return data + "/VirtualStore" + QFileInfo(program).canonicalFilePath(); }
    QStringList installed;
};

// The set-up makes the client's folders in this account's own store, where TRV and the client
// look, and nothing in the program folder, though root could write into it.
TEST_F(AnotherAccountsInstallation, GetsTheClientsFoldersInTheAccountsOwnStore)
{
    const AccountSetup::Report report = AccountSetup(registry, program, data).Run();
    ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();

    for (const char *folder : {"In", "Out", "Opdracht", "Temp"}) {
        EXPECT_TRUE(QFileInfo(own() + "/" + folder).isDir()) << folder;
        EXPECT_TRUE(report.laidIn.contains(own() + "/" + folder)) << folder;
    }
    EXPECT_EQ(readFile(own() + "/kdxclient.ini"), readFile(program + "/kdxclient.ini"));
    EXPECT_EQ(testsupport::tree(program), installed);
}

// A data folder shared with another account, whose store for the program folder was there
// first, with its settings file open to all: the set-up lays nothing into it and says why.
TEST_F(AnotherAccountsInstallation, LaysNothingIntoAStoreThatAnotherAccountMadeFirst)
{
    ASSERT_TRUE(writeFile(own() + "/kdxclient.ini", "[Locations]\r\nInDir=/elders\r\n"));
    ASSERT_TRUE(
        QFile::setPermissions(own() + "/kdxclient.ini", QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(data + "/VirtualStore"));
    const QStringList found = testsupport::tree(data + "/VirtualStore");

    const AccountSetup::Report report = AccountSetup(registry, program, data).Run();
    EXPECT_TRUE(report.failures.contains("Uw eigen map voor de bestanden van het programma in " +
                                         QFileInfo(program).canonicalFilePath() +
                                         " wordt niet gebruikt: " + data +
                                         "/VirtualStore is van een ander account. Laat " + data +
                                         "/VirtualStore weghalen of hernoemen, zo nodig door de "
                                         "beheerder; dan wordt een nieuwe map gemaakt."))
        << report.failures.join("\n").toStdString();
    EXPECT_EQ(testsupport::tree(data + "/VirtualStore"), found);
    EXPECT_EQ(QFileInfo(own() + "/kdxclient.ini").permissions() & QFile::WriteOther,
              QFile::WriteOther);
}

} // namespace
