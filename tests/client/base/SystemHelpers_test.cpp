/*
 * Tests four independent helpers of the client: the check of an email address, the sort of a file
 * list, the reading of the network state and the naming of the operating system. The first two get
 * something to show message boxes with, and the tests look at the recorded boxes as well as at the
 * result. The last two get their input handed in, as a NetFixture or as an os-release file with a
 * kernel release, so the expected values do not depend on the machine; only the closing check
 * reads the running system.
 */
#include "client/base/CheckEmailAddress.h"
#include "client/base/HPX_SortArrayFile.h"
#include "client/base/clsHPX_OperatingSystem.h"
#include "client/base/modIsNetConnect.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace basetest;
using testsupport::writeFile;

struct EmailRow
{
    const char *name;
    const char *address;
    bool valid;
    const char *stored;
    const char *unsendable = ""; // the character the refusal names, when it names one
};

class EmailAddress : public testing::TestWithParam<EmailRow>
{
};

// The address is changed in place, also when it is refused, and the expected prompt is built from
// the changed text: JOSÉ typed in capitals is quoted back as josé. A valid address must show no
// box, a refused one exactly one.
TEST_P(EmailAddress, IsCheckedAndLowerCased)
{
    const EmailRow &row = GetParam();
    ScriptedBoxes boxes;
    QString address = QString::fromUtf8(row.address);
    EXPECT_EQ(CheckEmailAddress(boxes, address), row.valid);
    EXPECT_EQ(address, QString::fromUtf8(row.stored));
    if (row.valid) {
        EXPECT_TRUE(boxes.shown.empty());
    } else {
        // ASSERT rather than EXPECT, since the lines below index shown[0] and must not run on an
        // empty list.
        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString unsendable = QString::fromUtf8(row.unsendable);
        EXPECT_EQ(boxes.shown[0].prompt,
                  unsendable.isEmpty()
                      ? "Het emailadres '" + address +
                            "' is ongeldig.\n\nEen emailadres mag alleen cijfers, letters, '@', "
                            "'.', '-' en '_' bevatten."
                      : "Het emailadres '" + address + "' bevat het teken '" + unsendable +
                            "', dat niet verzonden kan worden.");
        EXPECT_EQ(boxes.shown[0].style, 48);
        EXPECT_EQ(boxes.shown[0].title, "");
    }
}

const EmailRow emailRows[] = {
    {"empty_accepted", "", true, ""},
    {"upper_case_lowered", "Boer.Jansen@Example.NL", true, "boer.jansen@example.nl"},
    {"five_characters_too_short", "a@b.c", false, "a@b.c"},
    {"six_characters", "ab@c.d", true, "ab@c.d"},
    {"dot_right_behind_at", "boer@.example", false, "boer@.example"},
    {"ends_with_dot", "boer@example.", false, "boer@example."},
    {"no_at", "boer.example.nl", false, "boer.example.nl"},
    {"at_first", "@example.nl", false, "@example.nl"},
    {"blank_inside", "boer @example.nl", false, "boer @example.nl"},
    // Letters all the same, but plain SMTP carries ASCII only.
    {"accented_letter", "jos\xc3\xa9@example.nl", false, "jos\xc3\xa9@example.nl", "\xc3\xa9"},
    {"accented_capital_lowered", "JOS\xc3\x89 @example.nl", false, "jos\xc3\xa9 @example.nl",
     "\xc3\xa9"},
    {"character_of_two_code_units", "boer\xf0\x9f\x8c\xbe@example.nl", false,
     "boer\xf0\x9f\x8c\xbe@example.nl", "\xf0\x9f\x8c\xbe"},
    // Lower case would add a combining dot the user never typed, or make ASCII of the sign.
    {"capital_i_with_dot", "\xc4\xb0nfo@example.nl", false, "i\xcc\x87nfo@example.nl", "\xc4\xb0"},
    {"kelvin_sign", "\xe2\x84\xaaoe@example.nl", false, "koe@example.nl", "\xe2\x84\xaa"},
    {"two_at_signs_pass", "a@b@example.nl", true, "a@b@example.nl"},
    {"digits_dash_underscore", "k_9-x@mail-1.example", true, "k_9-x@mail-1.example"},
};

INSTANTIATE_TEST_SUITE_P(Rows, EmailAddress, testing::ValuesIn(emailRows),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

FileListEntry entry(const QString &name, double time, const QString &primary = QString(),
                    qint32 number = 0)
{
    FileListEntry e;
    e.FileName = name;
    e.FileTime = time;
    e.PrimaryText = primary;
    e.SortNumber = number;
    return e;
}

QStringList names(const std::vector<FileListEntry> &list)
{
    QStringList out;
    for (const FileListEntry &e : list)
        out << e.FileName;
    return out;
}

} // namespace

// The third argument sets the direction, 1 for descending and 0 for ascending, and the fourth the
// key: 0 PrimaryText, 1 FileName, 2 SortNumber, 3 FileTime. Each call sorts the list in place, so
// a later step starts from the order the previous one left.
TEST(HPX_SortArrayFile, SortsStablyByEachKey)
{
    QTemporaryDir dir;
    ClientRun run(dir.path());
    std::vector<FileListEntry> list = {entry("tr1", 3), entry("b", 1), entry("tr2", 3),
                                       entry("a", 2)};
    ASSERT_TRUE(HPX_SortArrayFile(run.main, list, 1, 3)); // newest first, equal times in order
    EXPECT_EQ(names(list), QStringList({"tr1", "tr2", "a", "b"}));
    ASSERT_TRUE(HPX_SortArrayFile(run.main, list, 0, 1));
    EXPECT_EQ(names(list), QStringList({"a", "b", "tr1", "tr2"}));
    ASSERT_TRUE(HPX_SortArrayFile(run.main, list, 0, 7)); // no such key: order kept
    EXPECT_EQ(names(list), QStringList({"a", "b", "tr1", "tr2"}));

    std::vector<FileListEntry> byText = {entry("y", 0, "Beta"), entry("x", 0, "alpha"),
                                         entry("b", 0, "BETA"), entry("a", 0, "Alpha", 5)};
    // The name has to decide between equal texts here: keeping the input order would give x, a, y,
    // b instead of a, x, b, y.
    ASSERT_TRUE(HPX_SortArrayFile(run.main, byText, 0, 0));
    EXPECT_EQ(names(byText), QStringList({"a", "x", "b", "y"})); // case ignored, then name
    // Only the entry named a has a number other than 0, so descending order must put it first; the
    // order of the three that tie is not checked.
    ASSERT_TRUE(HPX_SortArrayFile(run.main, byText, 1, 2));
    EXPECT_EQ(names(byText).first(), "a");

    std::vector<FileListEntry> one = {entry("only", 1)};
    EXPECT_TRUE(HPX_SortArrayFile(run.main, one, 0, 3));
    EXPECT_TRUE(run.boxes.shown.empty());

    std::vector<FileListEntry> none;
    // An empty list is a failure with a box, whereas the single entry above succeeds silently.
    // Callers that may have no files must test for that first if the user should see no message.
    EXPECT_FALSE(HPX_SortArrayFile(run.main, none, 0, 3));
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt,
              "De door u opgegeven array is ongeldig of bevat geen gegevens.");
}

TEST(HPX_SortArrayFile, LongListsMatchAStableSort)
{
    QTemporaryDir dir;
    ClientRun run(dir.path());
    std::vector<FileListEntry> list;
    // The division is on integers, so neighbours share a time: 8, 9 and 10 all get 230. They must
    // stay in that order, while a tie broken by name would put 10 first. Every seventh entry is
    // moved 50 up, which breaks the even descent.
    for (int i = 0; i < 700; ++i) // mostly reversed, with runs of equal times
        list.push_back(entry(QString::number(i), (700 - i) / 3 + (i % 7 == 0 ? 50 : 0)));
    std::vector<FileListEntry> expected = list;
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const FileListEntry &a, const FileListEntry &b) { return a.FileTime < b.FileTime; });
    ASSERT_TRUE(HPX_SortArrayFile(run.main, list, 0, 3));
    EXPECT_EQ(names(list), names(expected));
}

TEST(modIsNetConnect, ReadsTheConnectionFromRoutesAndInterfaces)
{
    struct Case
    {
        const char *name;
        NetFixture fixture;
        bool online, lan, modem, ras;
    };
    // The last three cases each have a single interface and must all be offline, for different
    // reasons: no default route, a link that is down, or an interface that is not up. The first of
    // them still expects NetRasInstalled to be true, so that answer does not depend on being
    // online.
    Case cases[] = {
        {"lan", NetFixture::Lan(), true, true, false, false},
        {"modem", NetFixture::Modem(), true, false, true, true},
        {"no_default_route", NetFixture({{"eth0", 1, "0x1003", "up", false}}, true), false, false,
         false, true},
        {"route_over_a_down_link", NetFixture({{"eth0", 1, "0x1003", "down", true}}, false), false,
         false, false, false},
        {"interface_not_up", NetFixture({{"eth0", 1, "0x1002", "unknown", true}}, false), false,
         false, false, false},
    };
    for (const Case &c : cases) {
        const modIsNetConnect net(c.fixture.sources);
        EXPECT_EQ(net.NetOnline(), c.online) << c.name;
        EXPECT_EQ(net.NetViaLan(), c.lan) << c.name;
        EXPECT_EQ(net.NetViaModem(), c.modem) << c.name;
        EXPECT_EQ(net.NetRasInstalled(), c.ras) << c.name;
    }
}

TEST(clsHPX_OperatingSystem, NamesTheDistributionAndTheKernel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("os-release"),
                          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                          "(bookworm)\"\nID=debian\n"));
    const clsHPX_OperatingSystem os(dir.filePath("os-release"), "6.1.76-1-amd64");
    EXPECT_EQ(os.OS(), 0);
    EXPECT_EQ(os.Name(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os.Suite(), "6.1.76-1-amd64");
    EXPECT_EQ(os.Description(), "Debian GNU/Linux 12 (bookworm) 6.1.76-1-amd64");
    // The release is cut to its three leading numbers and padded to one, two and four digits: 6, 1
    // and 76 become 6.01.0076.
    EXPECT_EQ(os.Build(), "6.01.0076");

    // Without a file the name falls back to Linux, and an empty release adds no trailing blank to
    // the description and gives zeros for the build.
    const clsHPX_OperatingSystem bare(dir.filePath("missing"), "");
    EXPECT_EQ(bare.Name(), "Linux");
    EXPECT_EQ(bare.Description(), "Linux");
    EXPECT_EQ(bare.Build(), "0.00.0000");

    const clsHPX_OperatingSystem running;
    // Only the shape can be checked, as the kernel differs per machine; the last part may be
    // longer than four digits because padding never shortens a number.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d\\d\\.\\d{4,}$").match(running.Build()).hasMatch())
        << running.Build().toStdString();
}
