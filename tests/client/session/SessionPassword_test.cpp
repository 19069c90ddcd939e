// The session's password: its form, and the fixed parts from the installation's own file.
#include "client/session/SessionPassword.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The typed password and the session password it must give when the fixed parts are AB and CD.
struct FormRow
{
    const char *name;
    const char *password;
    const char *session;
};

// "geheim" gives "ge" + AB + "im" + CD. The first two and the last two characters may overlap:
// "abc" uses its b twice, and "a" stands in both places. Nothing is trimmed, so " a b " gives " a"
// and "b ".
const FormRow formRows[] = {
    {"first_two_and_last_two", "geheim", "geABimCD"},
    {"three_characters_share_one", "abc", "abABbcCD"},
    {"two_characters_twice", "xy", "xyABxyCD"},
    {"one_character_counts_twice", "a", "aABaCD"},
    {"empty_gives_the_parts", "", "ABCD"},
    {"blanks_are_kept", " a b ", " aABb CD"},
};

class Form : public testing::TestWithParam<FormRow>
{
};

TEST_P(Form, IsTwoCharactersAPartTwoCharactersAPart)
{
    EXPECT_EQ(SessionPassword::Build(GetParam().password, {"AB", "CD"}), GetParam().session);
}

INSTANTIATE_TEST_SUITE_P(Rows, Form, testing::ValuesIn(formRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The file as the installation has it, whether its contents or permissions must be reported, and
// the two parts the session must then use.
struct PartsRow
{
    const char *name;
    const char *contents; // nullptr: no file
    QFileDevice::Permissions permissions;
    bool reported;
    const char *first;
    const char *second;
};

constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A part that is not given falls back to its default alone, as in one_part_given. A file that is
// reported is dropped as a whole: in a_part_of_three the Part2 is in order, yet both defaults come
// back.
const PartsRow partsRows[] = {
    {"no_file_keeps_the_defaults", nullptr, kOwner, false, "kd", "xs"},
    {"the_owners_file", "[Session]\r\nPart1=Qz\r\nPart2=7!\r\n", kOwner, false, "Qz", "7!"},
    {"one_part_given", "[Session]\r\nPart2=Wy\r\n", kOwner, false, "kd", "Wy"},
    {"readable_by_the_group", "[Session]\r\nPart1=Qz\r\nPart2=7!\r\n",
     kOwner | QFileDevice::ReadGroup, true, "kd", "xs"},
    {"writable_by_others", "[Session]\r\nPart1=Qz\r\nPart2=7!\r\n",
     kOwner | QFileDevice::WriteOther, true, "kd", "xs"},
    {"a_part_of_three", "[Session]\r\nPart1=Qzq\r\nPart2=7!\r\n", kOwner, true, "kd", "xs"},
    {"a_part_with_a_blank", "[Session]\r\nPart1=\"Q \"\r\nPart2=7!\r\n", kOwner, true, "kd", "xs"},
};

class Parts : public testing::TestWithParam<PartsRow>
{
};

TEST_P(Parts, ComeFromTheInstallationsProtectedFileAndAreNeverShown)
{
    const PartsRow &row = GetParam();
    sessiontest::SessionRun run;
    const QString file = run.path("kdxserver.ini");
    if (row.contents) {
        // The permissions are set after the writing, since the file has to exist by then.
        ASSERT_TRUE(testsupport::writeFile(file, row.contents));
        ASSERT_TRUE(QFile::setPermissions(file, row.permissions));
    }
    const SessionPassword::Parts parts = SessionPassword::FromInstallation(run.main);
    EXPECT_EQ(parts.First, row.first);
    EXPECT_EQ(parts.Second, row.second);
    EXPECT_EQ(run.client.boxes.shown.size(), row.reported ? 1u : 0u);
    // Collects what the run wrote to disk, the error files and the log together. The same bytes
    // serve two checks: that a report was written, and that it gives no part away.
    QByteArray written;
    for (const QString &name : QDir(run.path("")).entryList({"*.err"}, QDir::Files))
        written += testsupport::readFile(run.path(name));
    if (!run.settings.LogFileName.isEmpty())
        written += testsupport::readFile(run.settings.LogFileName);
    // Holds in both directions: a refused file must leave a trace, and an accepted or absent one
    // must leave none.
    EXPECT_EQ(!written.isEmpty(), row.reported);
    // The temporary folder's random name may hold the letters of a secret.
    const QString folder = QDir(run.path("")).absolutePath();
    written.replace(QFile::encodeName(folder), "FOLDER");
    // All three values are looked for in each row, whether the row's file was taken or refused,
    // and in the boxes as well as on disk.
    for (const char *secret : {"Qz", "7!", "Wy"}) {
        EXPECT_FALSE(written.contains(secret)) << written.toStdString();
        for (const auto &box : run.client.boxes.shown) {
            const QString prompt = QString(box.prompt).replace(folder, "FOLDER");
            EXPECT_FALSE(prompt.contains(secret)) << prompt.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Parts, testing::ValuesIn(partsRows),
                         [](const auto &info) { return std::string(info.param.name); });
