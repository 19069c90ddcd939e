/*
 * Checks the text, number, colour and file helpers and the error sink, partly against tables of
 * cases. Slow or outside parts are swapped for local ones: lambdas stand in for waits and the
 * clock and log their calls, and a disk refusal makes copies fail on demand. The logged steps are
 * then compared as a list, which fixes their order as well as their number. The default locale and
 * the error sink outlive a test, so the tests that change them set them back at their end.
 */
#include "core/Errorhandling.h"
#include "core/Standard.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

struct FloatCase
{
    const char *name;
    const char *text;
    double value;
};

class TextToFloatCases : public testing::TestWithParam<FloatCase>
{
};

TEST_P(TextToFloatCases, ReadsThePointWhateverTheLocale)
{
    // Dutch writes the decimal sign as a comma, so a reader that followed the locale would take
    // "12,5" as 12.5 instead of 12.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_DOUBLE_EQ(TextToFloat(QString::fromUtf8(GetParam().text)), GetParam().value);
    QLocale::setDefault(QLocale::c());
}

// Blanks are dropped before reading, so "1 2.5" is 12.5. Reading stops at the first character that
// does not fit, so "7.5mm" is 7.5, and a text without a number gives 0. Nine digits are read
// whole, while the ten-digit text gives 9999.
const FloatCase floatCases[] = {
    {"blank_inside", "1 2.5", 12.5},
    {"comma_stops", "12,5", 12.0},
    {"ten_digits", "1234567890", 9999.0},
    {"trimmed_nine", "  123456789  ", 123456789.0},
    {"empty", "", 0.0},
    {"letters", "abc", 0.0},
    {"negative", "-3.25", -3.25},
    {"exponent", "1e3", 1000.0},
    {"trailing_text", "7.5mm", 7.5},
    {"lone_point", ".", 0.0},
};
INSTANTIATE_TEST_SUITE_P(Texts, TextToFloatCases, testing::ValuesIn(floatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Standard, TextToIntReadsTheLeadingInteger)
{
    EXPECT_EQ(TextToInt("  42 "), 42);
    EXPECT_EQ(TextToInt(""), 0);
    EXPECT_EQ(TextToInt("-7x"), -7);
    // A number too large for 32 bits stops at the maximum instead of wrapping round.
    EXPECT_EQ(TextToInt("99999999999"), INT32_MAX);
}

TEST(Standard, SmallConversions)
{
    // Nibbles count from the high half of the first byte: 0xAB holds numbers 0 and 1, as 10 and
    // 11.
    const std::uint8_t packed[] = {0xAB, 0xCD};
    EXPECT_EQ(GetNibble(packed, 0), 10);
    EXPECT_EQ(GetNibble(packed, 1), 11);
    EXPECT_EQ(GetNibble(packed, 2), 12);
    EXPECT_EQ(GetNibble(packed, 3), 13);

    // The third argument is the second colour's share in percent. Half of 255 is 127.5, which must
    // come out as 0x80 in both directions.
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 50), 0x808080u);
    EXPECT_EQ(BlendColors(0xFFFFFF, 0x000000, 50), 0x808080u);
    EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0), 0x0000FFu);
    EXPECT_EQ(BlendColors(0x102030, 0x102030, 37), 0x102030u);

    // The pair counts in base 26 from 1: 27 - 1 = 1 * 26 + 0 gives "ba", and 26 * 26 = 676 is the
    // last, "zz". A negative number gives capitals; 0 and 677 have no pair.
    EXPECT_EQ(NumberToLetterPair(1), "aa");
    EXPECT_EQ(NumberToLetterPair(27), "ba");
    EXPECT_EQ(NumberToLetterPair(676), "zz");
    EXPECT_EQ(NumberToLetterPair(-2), "AB");
    EXPECT_EQ(NumberToLetterPair(0), "??");
    EXPECT_EQ(NumberToLetterPair(677), "??");

    // The y after \xE9 is no hex digit, so the escape ends there. Lowering the case leaves that
    // byte alone, but blanking the control characters replaces it too.
    char text[] = "AbZ\r\n\tx\xE9y";
    LowerCaseAscii(text);
    EXPECT_STREQ(text, "abz\r\n\tx\xE9y");
    BlankControlChars(text);
    EXPECT_STREQ(text, "abz   x y");
}

TEST(Standard, VersionSplitsAtTheLastPoint)
{
    QString leading, last;
    ASSERT_TRUE(GetFileVersionString(&leading, &last));
    EXPECT_FALSE(leading.isEmpty());
    EXPECT_FALSE(last.contains('.'));
}

TEST(Standard, CopiesKeepTimesAndFindSizesByPattern)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("src/a.zip"), "12345"));
    ASSERT_TRUE(writeFile(dir.filePath("src/sub/b.txt"), "b"));
    // The pattern matches without regard to case, so *.ZIP finds a.zip and its 5 bytes; no match
    // gives 0.
    EXPECT_EQ(GetFileSizeByName(dir.path() + "/src/*.ZIP"), 5u);
    EXPECT_EQ(GetFileSizeByName(dir.path() + "/src/*.none"), 0u);

    // The folder dst does not exist yet: the copy has to make it, and sub inside it.
    CopyFolderContents(dir.path() + "/src/", dir.filePath("dst"), true);
    EXPECT_EQ(readFile(dir.filePath("dst/a.zip")), "12345");
    EXPECT_EQ(readFile(dir.filePath("dst/sub/b.txt")), "b");
    EXPECT_EQ(QFileInfo(dir.filePath("dst/a.zip")).lastModified(),
              QFileInfo(dir.filePath("src/a.zip")).lastModified());

    ASSERT_TRUE(QDir().mkpath(dir.filePath("one")));
    EXPECT_TRUE(ShellCopy(dir.filePath("src/a.zip"), dir.filePath("one"), true));
    EXPECT_EQ(readFile(dir.filePath("one/a.zip")), "12345");

    // Starts non-empty to show that a copy that works clears an old error.
    QString error = "stale";
    EXPECT_TRUE(CopyFileWithRetry(dir.filePath("src/a.zip"), dir.filePath("c.zip"), 3, 1, &error));
    EXPECT_TRUE(error.isEmpty());
}

// Each failed try is followed by a wait of the given seconds; a source that turns up during a
// wait is copied by the next try.
TEST(Standard, CopyFileWithRetryWaitsAfterEachFailedTry)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("late.zip");
    std::vector<std::string> steps;
    const auto wait = [&](int seconds) {
        steps.push_back("wait " + std::to_string(seconds));
        // The source appears during the second wait, so two tries fail and the third of the four
        // copies it.
        if (steps.size() == 2)
            writeFile(source, "late");
    };
    QString error;
    EXPECT_TRUE(CopyFileWithRetry(source, dir.filePath("copy.zip"), 4, 7, &error, wait));
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 7", "wait 7"}));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("copy.zip")), "late");

    steps.clear();
    EXPECT_FALSE(CopyFileWithRetry(
        dir.filePath("missing"), dir.filePath("x"), 3, 1, &error,
        [&](int seconds) { steps.push_back("wait " + std::to_string(seconds)); }));
    // The last failed try is waited for as well, though no try follows it.
    EXPECT_EQ(steps, (std::vector<std::string>{"wait 1", "wait 1", "wait 1"}));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

// A disk that refuses the copy's first calls, and what CopyFileWithRetry (5 tries, 5 s apart)
// then does.
struct CopyRefusal
{
    const char *name;
    int error;
    // How many opens are refused at most; a copy that gives up early leaves some unused.
    int refusals;
    bool copied;
    // The refusals the copy really ran into.
    int refusedTries;
    int waits;
};

class CopyFileWithRetryRefused : public testing::TestWithParam<CopyRefusal>
{
};

// Waiting mends a file in use, so that is tried again; it does not mend a full or failing disk,
// which gives up at the first try with the system's reason.
TEST_P(CopyFileWithRetryRefused, TriesAgainOnlyWhatWaitingCanMend)
{
    const CopyRefusal &row = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath("wk1012aa.zip");
    const QString target = dir.filePath("copy.zip");
    ASSERT_TRUE(writeFile(source, "new"));
    ASSERT_TRUE(writeFile(target, "old"));
    std::vector<int> waits;
    QString error;
    {
        // DiskFull uses one of its five refusals, so four are left when the copy returns. The
        // block ends them before the target is read below.
        fulldisk::RefuseCall refuse(faults::FaultKind::Open, row.error, 0, row.refusals);
        EXPECT_EQ(CopyFileWithRetry(source, target, 5, 5, &error,
                                    [&](int seconds) { waits.push_back(seconds); }),
                  row.copied);
        EXPECT_EQ(refuse.refused(), row.refusedTries);
    }
    EXPECT_EQ(waits, std::vector<int>(static_cast<size_t>(row.waits), 5));
    EXPECT_EQ(error, row.copied ? QString() : QString::fromLocal8Bit(std::strerror(row.error)));
    // A failed copy must leave the old target whole, and no extra file may stay in the folder.
    EXPECT_EQ(readFile(target), row.copied ? "new" : "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"copy.zip", "wk1012aa.zip"}));
}

// InUseTwice: tries one and two are refused and each is followed by a wait, then the third copies,
// hence 2 and 2. InUseThroughout uses up the five tries and waits after each. The disk errors stop
// at one refusal without a wait.
const CopyRefusal copyRefusals[] = {
    {"DiskFull", ENOSPC, 5, false, 1, 0},       {"QuotaFull", EDQUOT, 5, false, 1, 0},
    {"IoError", EIO, 5, false, 1, 0},           {"InUseTwice", EBUSY, 2, true, 2, 2},
    {"InUseThroughout", EBUSY, 5, false, 5, 5},
};
INSTANTIATE_TEST_SUITE_P(Refusals, CopyFileWithRetryRefused, testing::ValuesIn(copyRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The wait ends at the first reading of the clock more than the seconds past the start, and the
// event queue flows meanwhile.
TEST(Standard, WaitSecondsWaitsForTheClockAndKeepsEventsFlowing)
{
    std::vector<std::string> steps;
    // The first 500 is the start. 501 is just 1 second past it, not more, so the wait goes on; 502
    // ends it and 503 is never read.
    const qint64 readings[] = {500, 500, 501, 501, 502, 503};
    size_t next = 0;
    const auto clock = [&] {
        // Reading past the end repeats 503, which keeps the index in range.
        const qint64 now = readings[std::min(next++, std::size(readings) - 1)];
        steps.push_back("clock " + std::to_string(now));
        return now;
    };
    // Queued, so it runs only when the wait handles events; its place between the readings shows
    // that it did.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { steps.push_back("event"); }, Qt::QueuedConnection);
    WaitSeconds(1, clock);
    EXPECT_EQ(steps, (std::vector<std::string>{"clock 500", "clock 500", "event", "clock 501",
                                               "clock 501", "clock 502"}));
}

TEST(Errorhandling, MessageAndSinkFromAnyThread)
{
    // The blanks at the end of the text are kept in front of the colon.
    EXPECT_EQ(LastErrorMessage("Filelengte niet OK  ", "/init/user.ini"),
              " Filelengte niet OK  : (/init/user.ini) ");
    EXPECT_EQ(LastErrorMessage("", "x"), " : (x) ");

    std::vector<std::pair<QString, QString>> shown;
    std::mutex m;
    const ErrorSink old = SetErrorSink([&](const QString &caption, const QString &message) {
        // The sink is also called for the second thread's error, so the list is locked.
        std::lock_guard lock(m);
        shown.emplace_back(caption, message);
    });
    ShowLastError("Tabel niet aanwezig ", "NlRadar");
    // After the join the message has to be in the list already, as no events are run here.
    std::thread([] { ShowLastError("", "thread"); }).join();
    SetErrorSink(old);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "Fout");
    EXPECT_EQ(shown[0].second, " Tabel niet aanwezig : (NlRadar) ");
    EXPECT_EQ(shown[1].second, " : (thread) ");
}
