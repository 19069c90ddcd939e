// The built trv-setup as a user starts it, in a home of its own below a temporary folder.
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Row
{
    const char *name;
    QStringList arguments; // relative to the working folder
    int exitCode;
    const char *out;   // how the standard output starts; nothing when empty
    const char *error; // what the error output holds; nothing when empty
    bool setsUp = false;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

const char *const kUsage = "usage: trv-setup PROGRAM-FOLDER\n";

const Row rows[] = {
    {"help", {"--help"}, 0, kUsage, ""},
    {"h", {"-h"}, 0, kUsage, ""},
    {"no_argument", {}, 2, "", kUsage},
    {"two_arguments", {"program", "program"}, 2, "", kUsage},
    {"missing_folder", {"elsewhere"}, 2, "", "trv-setup: Map niet aanwezig: elsewhere\n"},
    {"a_file", {"notes.txt"}, 2, "", "trv-setup: Geen map: notes.txt\n"},
    {"folder_without_trv", {"empty"}, 2, "", "trv-setup: Geen programma trv in de map: empty\n"},
    {"trv_a_folder", {"nested"}, 2, "", "trv-setup: Geen programma trv in de map: nested\n"},
    {"program_folder", {"program"}, 0, "Data root: ", "", true},
};

class Command : public testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *folder :
             {"home", "runtime", "work/program", "work/empty", "work/nested/trv"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
        const auto ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QFile::setPermissions(dir.filePath("runtime"), ownerOnly);
        ASSERT_TRUE(testsupport::writeFile(work("notes.txt"), "notes\n"));
        ASSERT_TRUE(testsupport::writeFile(work("program/trv"), "#!/bin/sh\n"));
        QFile::setPermissions(work("program/trv"), ownerOnly);
    }

    QString work(const QString &relative) const { return dir.filePath("work/" + relative); }
    QString home(const QString &relative) const { return dir.filePath("home/" + relative); }

    QTemporaryDir dir;
};

TEST_P(Command, ChecksItsArgumentBeforeItChangesAnything)
{
    const Row &row = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home(""));
    env.insert("XDG_DATA_HOME", home(".local/share"));
    env.insert("XDG_CONFIG_HOME", home(".config"));
    env.insert("XDG_CACHE_HOME", home(".cache"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    env.insert("TARVOLA_REGISTRY", home(".config/Tarvola/registry.ini"));
    const QStringList before = testsupport::tree(dir.path());

    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.setWorkingDirectory(work(""));
    setup.start(QStringLiteral(TRV_SETUP_PROGRAM), row.arguments);
    ASSERT_TRUE(setup.waitForFinished(120000)) << setup.errorString().toStdString();
    const QString out = QString::fromLocal8Bit(setup.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(setup.readAllStandardError());

    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(setup.exitCode(), row.exitCode) << error.toStdString();
    if (*row.out)
        EXPECT_TRUE(out.startsWith(row.out)) << out.toStdString();
    else
        EXPECT_EQ(out, "");
    if (*row.error)
        EXPECT_TRUE(error.contains(row.error)) << error.toStdString();
    else
        EXPECT_EQ(error, "");
    if (!row.setsUp) {
        EXPECT_EQ(testsupport::tree(dir.path()), before);
        return;
    }
    // The one program folder is set up for the home given.
    EXPECT_TRUE(out.startsWith("Data root: " + home(".local/share/Corvell/Tarvola") + "\n"))
        << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home(".config/Tarvola/registry.ini")));
    EXPECT_TRUE(QFileInfo::exists(work("program/NlStat.dat")));
}

INSTANTIATE_TEST_SUITE_P(Setup, Command, testing::ValuesIn(rows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
