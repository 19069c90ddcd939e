#include "core/Errorhandling.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvStartUp.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "setup/SplashPicture.h"
#include "setup/TrvSetup.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ScopedEnv;

const QString kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KDXClient.exe";

// The names in a folder, as a check that a run left nothing there.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// TRV installed by another account of the machine: its program folder holds trv's files and
// the client, and this account's registry (the test main's, in its temporary home) is new.
class SecondAccount : public testing::Test
{
protected:
    void SetUp() override
    {
        // Everything the run writes for the account lies in this case's temporary home.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TARVOLA_REGISTRY"})
            ASSERT_TRUE(qEnvironmentVariable(name).startsWith(QDir::tempPath() + "/")) << name;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("home")));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("work")));
        ASSERT_TRUE(QDir::setCurrent(dir.filePath("work")));
        ASSERT_TRUE(QDir().mkpath(program()));

        Registry installer(dir.filePath("installer/registry.ini"));
        const TrvSetup::Report installed =
            TrvSetup(installer, program(), dir.filePath("installer/xdg-data")).Run();
        ASSERT_TRUE(installed.ok()) << installed.failures.join("; ").toStdString();
        ASSERT_TRUE(DrawSplashPicture().save(program() + "TARVOLA.bmp", "BMP"));
        ASSERT_TRUE(testsupport::writeFile(program() + "kdxclient", "#!/bin/sh\n"));
        ASSERT_TRUE(QFile::setPermissions(program() + "kdxclient",
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_FALSE(Registry().keyExists(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey));
        m_outside = outside();
    }

    // TRV's own start-up up to the end of its message loop: every box is noted and answered,
    // and the frame is closed once it is shown.
    void runTrv()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        ASSERT_NE(app, nullptr);
        const ErrorSink previous = SetErrorSink(nullptr);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->windowTitle() + ": " + box->text();
                box->accept();
            } else if (frmMain && frmMain->isVisible() && !frameShown) {
                frameShown = true;
                frmMain->close();
            }
        });
        user.start(20);
        // A backstop that a loaded machine never reaches.
        QTimer backstop;
        backstop.setSingleShot(true);
        QObject::connect(&backstop, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        backstop.start(120000);
        EXPECT_EQ(TrvStartUp(program()).Run(*app), 0);
        SetErrorSink(previous);
    }

    void TearDown() override { QDir::setCurrent(m_previousCurrent); }

    // Where a folder made from an empty text would lie: "/" and the working folder.
    QMap<QString, QStringList> outside() const
    {
        QMap<QString, QStringList> folders;
        for (const QString &folder : {QStringLiteral("/"), QDir::currentPath()})
            folders[folder] = entriesOf(folder);
        return folders;
    }

    QString program() const { return dir.filePath("program/"); }

    QTemporaryDir dir;
    const QString m_previousCurrent = QDir::currentPath();
    ScopedEnv home{"HOME", dir.filePath("home")};
    QMap<QString, QStringList> m_outside;
    QStringList boxes;
    bool frameShown = false;
};

TEST_F(SecondAccount, TrvPreparesTheAccountAndComesUpWorking)
{
    ASSERT_NO_FATAL_FAILURE(runTrv());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_TRUE(frameShown);

    const Registry registry;
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + "/Corvell/Tarvola";
    EXPECT_EQ(TNbFolders::RegisteredDataRoot(registry), root);
    const TNbFolders folders(registry);
    const QString current = folders.DataFolder() + "/Current";
    {
        TNimbarDbModule module(current, folders.NetFileDir(), "NimbdAkt");
        EXPECT_TRUE(module.CheckTables(current, true));
    }
    EXPECT_EQ(db::Database::tablesIn(folders.CommonFolder()), QStringList{"EpsInfo"});
    EXPECT_EQ(registry.readString(Registry::Root::LocalMachine, kAppPaths, "path"),
              dir.filePath("program"));
    // The frame's client channel told the client where TRV's InBox is.
    EXPECT_EQ(IniFile(program() + "kdxclient.ini").readString("Locations", "Defaultpath25"),
              "Corvell, " + folders.InBoxFolder() + "/, replace");
    EXPECT_TRUE(QFileInfo(program() + "Task").isDir());
    // The settings went to the account's own init folder.
    EXPECT_TRUE(QFileInfo::exists(folders.InitFolder() + "/program.ini"));
    EXPECT_EQ(outside(), m_outside);
}

// An account whose registry or data folder cannot take what it needs: TRV says what failed and
// takes no other folder in their place.
struct BlockedRow
{
    const char *name;
    const char *variable; // pointed at a path below a file
    const char *failure;  // in the box
};

const BlockedRow blockedRows[] = {
    {"registry", "TARVOLA_REGISTRY", "Kan niet schrijven: "},
    {"user_data_folder", "XDG_DATA_HOME", "Map niet bruikbaar: "},
};

class UnpreparableAccount : public SecondAccount, public testing::WithParamInterface<BlockedRow>
{
};

TEST_P(UnpreparableAccount, IsToldWhatFailedAndNothingLandsElsewhere)
{
    const BlockedRow &row = GetParam();
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("in-the-way"), "een bestand"));
    const ScopedEnv blocked(row.variable, dir.filePath("in-the-way/blocked"));
    ASSERT_NO_FATAL_FAILURE(runTrv());

    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith("Fout: " + TrvStartUp::kAccountFailedText + "\n"))
        << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(row.failure)) << boxes.first().toStdString();
    // With the file and the reason on a line of their own where there is a data folder.
    EXPECT_FALSE(boxes.filter(QRegularExpression("^Fout: Kan de databse niet initialiseren(\n|$)"))
                     .isEmpty())
        << boxes.join("\n").toStdString();
    // The client is sent to no InBox outside the account's folders ("/" with none).
    const QString inBox =
        IniFile(program() + "kdxclient.ini").readString("Locations", "Defaultpath25");
    EXPECT_TRUE(inBox.isEmpty() || inBox.startsWith("Corvell, " + dir.path() + "/"))
        << inBox.toStdString();
    EXPECT_EQ(outside(), m_outside);
    QDirIterator made(dir.filePath("home"), QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(made.hasNext()) << made.next().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, UnpreparableAccount, testing::ValuesIn(blockedRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
