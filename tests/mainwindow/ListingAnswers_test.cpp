#include "mainwindow/ListingAnswers.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using Name = ListingAnswers::Name;
using Folder = ListingAnswers::Folder;

const QByteArray kLine = "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 Wl0108aa.zip\r\n";
const QByteArray kOtherLine =
    "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 Wk0108aa.zip\r\n";
// A line as a transfer cut short leaves it.
const QByteArray kCut = "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 Wl01";

struct NameCase
{
    const char *label;
    const char *argument; // as sent; the wanted name is its lower case
    int code;
    std::optional<QByteArray> data;
    QStringList names;
    Name proves;
    // Whether a name, and a pattern, are still worth asking for after it.
    bool asksNames;
    bool asksPatterns;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.label;
}

class NameAnswer : public testing::TestWithParam<NameCase>
{
};

const NameCase kNames[] = {
    {"Shown", "Wl0108aa.zip", 226, kLine, {"wl0108aa.zip"}, Name::Shown, true, true},
    {"ShownByPattern",
     "Wl????aa.*",
     226,
     kLine + kLine,
     {"wl0108aa.zip", "wl0109aa.zip"},
     Name::Shown,
     true,
     true},
    // A server that narrows its answer but holds the name in another case answers nothing.
    {"Empty", "Wl0108aa.zip", 226, QByteArray(), {}, Name::NotShown, true, true},
    {"TotalZero", "Wl0108aa.zip", 226, QByteArray("total 0\r\n"), {}, Name::NotShown, true, true},
    // Names that are paths become no files.
    {"ByPath",
     "Wl0108aa.zip",
     226,
     QByteArray("-rw-r--r-- 1 o g 1 Mar 03 10:15 text/Wl0108aa.zip\r\n"),
     {},
     Name::NotShown,
     true,
     true},
    {"CutShort", "Wl0108aa.zip", 226, kCut, {"wl01"}, Name::NotShown, true, true},
    // Other names: the server listed its folder, and will for any name.
    {"WholeFolder",
     "Wl0108aa.zip",
     226,
     kLine + kOtherLine,
     {"wl0108aa.zip", "wk0108aa.zip"},
     Name::Folder,
     false,
     false},
    {"WholeFolderWithout",
     "Wl0109aa.zip",
     226,
     kOtherLine,
     {"wk0108aa.zip"},
     Name::Folder,
     false,
     false},
    // Said of one name: no miss, and nothing of the server.
    {"Refused550", "Wl0108aa.zip", 550, std::nullopt, {}, Name::NotShown, true, true},
    {"Busy450", "Wl0108aa.zip", 450, std::nullopt, {}, Name::NotShown, true, true},
    {"BrokenOff426", "Wl0108aa.zip", 426, std::nullopt, {}, Name::NotShown, true, true},
    {"NoReply", "Wl0108aa.zip", 0, std::nullopt, {}, Name::NotShown, true, true},
    // A LIST that takes no argument.
    {"NameRefused500", "Wl0108aa.zip", 500, std::nullopt, {}, Name::NotShown, false, false},
    {"NameRefused501", "Wl0108aa.zip", 501, std::nullopt, {}, Name::NotShown, false, false},
    {"NameRefused502", "Wl0108aa.zip", 502, std::nullopt, {}, Name::NotShown, false, false},
    {"NameRefused504", "Wl0108aa.zip", 504, std::nullopt, {}, Name::NotShown, false, false},
    // Or no pattern: names are still taken.
    {"PatternRefused501", "Wl????aa.*", 501, std::nullopt, {}, Name::NotShown, true, false},
};

TEST_P(NameAnswer, ProvesWhatItShows)
{
    const NameCase &c = GetParam();
    ListingAnswers answers;
    const QString argument = c.argument;
    ASSERT_TRUE(answers.Asks(argument));
    EXPECT_EQ(answers.OfName(argument.toLower(), argument, {c.code, c.data, c.names}), c.proves);
    EXPECT_EQ(answers.Asks("Tk0112aa.zip"), c.asksNames);
    EXPECT_EQ(answers.Asks("Tk????aa.*"), c.asksPatterns);
}

INSTANTIATE_TEST_SUITE_P(Answers, NameAnswer, testing::ValuesIn(kNames),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(NameAnswer, OnlyPlainNamesArePut)
{
    const ListingAnswers answers;
    for (const char *argument : {"-la", "a b.zip", "text/Wl0108aa.zip", "Wl0108aa.zip;x", ""})
        EXPECT_FALSE(answers.Asks(argument)) << argument;
}

struct FolderCase
{
    const char *label;
    int code;
    std::optional<QByteArray> data;
    bool held;
    std::optional<QByteArray> cutBefore;
    Folder proves;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.label;
}

class FolderAnswer : public testing::TestWithParam<FolderCase>
{
};

const FolderCase kFolders[] = {
    {"Listed", 226, kLine + kOtherLine, true, std::nullopt, Folder::Listed},
    {"Empty", 226, QByteArray(), true, std::nullopt, Folder::Listed},
    {"BrokenOff426", 426, std::nullopt, true, std::nullopt, Folder::Broken},
    {"NoReply", 0, std::nullopt, true, std::nullopt, Folder::Broken},
    {"Refused450", 450, std::nullopt, true, std::nullopt, Folder::Broken},
    {"Refused550", 550, std::nullopt, true, std::nullopt, Folder::Broken},
    {"Refused450NotHeld", 450, std::nullopt, false, std::nullopt, Folder::Broken},
    // The folder change refused, of a folder the login folder does not list.
    {"NotThere", 550, std::nullopt, false, std::nullopt, Folder::Absent},
    {"CutShort", 226, kLine + kCut, true, std::nullopt, Folder::Broken},
    {"CutShortElsewhere", 226, kLine + kCut, true, kCut, Folder::Broken},
    // A server that ends its listings so.
    {"CutShortAtTheSameByte", 226, kLine + kCut, true, kLine + kCut, Folder::Listed},
};

TEST_P(FolderAnswer, ProvesWhatItShows)
{
    const FolderCase &c = GetParam();
    EXPECT_EQ(ListingAnswers::OfFolder({c.code, c.data, {}}, c.held, c.cutBefore), c.proves);
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderAnswer, testing::ValuesIn(kFolders),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
