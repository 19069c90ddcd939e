#include "platform/ini/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const QByteArray kFile = "; written by hand\r\n"
                         "[Settings]\r\n"
                         "User = grower \r\n"
                         "Quoted=\" two blanks \"\r\n"
                         "Port=21abc\r\n"
                         "Unknown=kept\r\n"
                         "\r\n"
                         "[Locations]\r\n"
                         "Defaultpath25=Corvell, C:\\Tarvola\\InBox, replace\r\n";

} // namespace

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndTrimsValues)
{
    IniFile ini;
    ini.fromBytes(kFile);
    EXPECT_EQ(ini.readString("settings", "USER"), "grower");
    EXPECT_EQ(ini.readString("Settings", "Quoted"), " two blanks ");
    EXPECT_EQ(ini.readInteger("Settings", "Port", 0), 21);
    EXPECT_EQ(ini.readInteger("Settings", "Missing", 7), 7);
    EXPECT_EQ(ini.readString("Settings", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.keys("SETTINGS"), QStringList({"User", "Quoted", "Port", "Unknown"}));
    EXPECT_EQ(ini.sections(), QStringList({"Settings", "Locations"}));
    EXPECT_TRUE(ini.hasKey("locations", "defaultpath25"));
}

// Names and values lose what QString::trimmed() removes of their text: tabs, the no-break space
// (0xA0) and the other blanks, but neither the ellipsis (0x85) nor the undefined 0x81.
TEST(IniFile, NamesAndValuesAreTrimmedAsTheirText)
{
    IniFile ini;
    ini.fromBytes("\t[\xA0Sec\x0B]\xA0 rest\r\n"
                  "\xA0Key\t=\t\xA0value\x85\xA0\r\n"
                  "\x81Odd\x81= \x81\r\n"
                  "Quoted=\xA0\"\xA0kept\xA0\"\t\r\n"
                  "Half=\"open\r\n"
                  " ;Note=1\r\n"
                  "=nameless\r\n"
                  "\f[Open\r\n"
                  "k=\r\n");
    EXPECT_EQ(ini.sections(), QStringList({"Sec", "Open"}));
    const QString odd = QString::fromUtf8("\u0081Odd\u0081");
    EXPECT_EQ(ini.keys("sec"), QStringList({"Key", odd, "Quoted", "Half"}));
    EXPECT_EQ(ini.readString("Sec", "key"), QString::fromUtf8("value…"));
    EXPECT_EQ(ini.readString("Sec", odd.toUpper()), QString::fromUtf8("\u0081"));
    EXPECT_EQ(ini.readString("Sec", "Quoted"), QString::fromUtf8("\u00A0kept\u00A0"));
    EXPECT_EQ(ini.readString("Sec", "Half"), "\"open");
    EXPECT_TRUE(ini.hasKey("Open", "K"));
    EXPECT_EQ(ini.readString("Open", "k", "absent"), "");
    // Written again, a key keeps its own spelling and the line loses only its blanks.
    ASSERT_TRUE(ini.writeString("SEC", odd.toUpper(), QString::fromUtf8("€ ")));
    EXPECT_TRUE(ini.toBytes().contains("\r\n\x81Odd\x81=\"\x80 \"\r\n"));
}

// Beyond ASCII, names match as Qt folds each character: the Kelvin sign and the long s with
// their letters, but not the sharp s with "SS", which takes two.
TEST(IniFile, NamesMatchAsQtFoldsEachCharacter)
{
    IniFile ini;
    ini.fromBytes("[\xC9t\xE9]\r\nk=1\r\n\x9C=2\r\n\xFF=3\r\n\xDF=4\r\ns=5\r\n");
    const std::pair<const char *, const char *> lookups[] = {
        {"\u212A", "1"}, {"Œ", "2"}, {"Ÿ", "3"}, {"ß", "4"}, {"SS", "absent"}, {"\u017F", "5"}};
    for (const auto &[key, expected] : lookups)
        EXPECT_EQ(ini.readString(QString::fromUtf8("ÉTÉ"), QString::fromUtf8(key), "absent"),
                  expected)
            << key;
    EXPECT_FALSE(ini.hasSection(QString::fromUtf8("ETE")));
}

TEST(IniFile, WritesOneKeyAndKeepsEveryOtherByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kdxclient.ini");
    ASSERT_TRUE(writeFile(path, kFile));

    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("SETTINGS", "user", "other"));
    ASSERT_TRUE(ini.writeString("Settings", "New", "1"));
    ASSERT_TRUE(ini.writeString("Server", "Host", "127.0.0.1"));
    ASSERT_TRUE(ini.save());

    const QByteArray expected = "; written by hand\r\n"
                                "[Settings]\r\n"
                                "User=other\r\n"
                                "Quoted=\" two blanks \"\r\n"
                                "Port=21abc\r\n"
                                "Unknown=kept\r\n"
                                "New=1\r\n"
                                "\r\n"
                                "[Locations]\r\n"
                                "Defaultpath25=Corvell, C:\\Tarvola\\InBox, replace\r\n"
                                "\r\n"
                                "[Server]\r\n"
                                "Host=127.0.0.1\r\n";
    EXPECT_EQ(readFile(path), expected);

    IniFile unchanged(path);
    EXPECT_EQ(unchanged.toBytes(), expected);
}

TEST(IniFile, ValuesReadBackAsWritten)
{
    IniFile ini;
    for (const QString &value : {QString(" lead"), QString("trail "), QString("\"q\""),
                                 QString("'s'"), QString(""), QString::fromUtf8("é€")}) {
        ASSERT_TRUE(ini.writeString("S", "K", value));
        IniFile again;
        again.fromBytes(ini.toBytes());
        EXPECT_EQ(again.readString("S", "K"), value) << value.toStdString();
    }
    EXPECT_EQ(ini.toBytes(), QByteArray("[S]\r\nK=\xE9\x80\r\n"));
}

struct Utf8Row
{
    const char *name;
    const char *value; // UTF-8 here
    const char *line;  // as the file holds it
};

class IniUtf8 : public testing::TestWithParam<Utf8Row>
{
};

// What Windows-1252 cannot hold goes as UTF-8 behind the byte order mark, and only that.
TEST_P(IniUtf8, ValuesWindows1252CannotHoldReadBackUnchanged)
{
    const Utf8Row &row = GetParam();
    // QString::fromUtf8 would drop a leading byte order mark.
    const QString value =
        QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(row.value);
    IniFile ini;
    ini.fromBytes("[Locations]\r\nTaskDir=Task\\\r\n");
    ASSERT_TRUE(ini.writeString("Locations", "Defaultpath25", value));
    EXPECT_EQ(ini.toBytes(), QByteArray("[Locations]\r\nTaskDir=Task\\\r\n") + row.line + "\r\n");
    IniFile reread;
    reread.fromBytes(ini.toBytes());
    EXPECT_EQ(reread.readString("Locations", "defaultpath25"), value);
    EXPECT_EQ(reread.readString("Locations", "TaskDir"), "Task\\");
}

const Utf8Row utf8Rows[] = {
    {"home_folder", "Corvell, /home/łukasz/Tarvola/InBox/, replace",
     "Defaultpath25=\xEF\xBB\xBF"
     "Corvell, /home/\xC5\x82ukasz/Tarvola/InBox/, replace"},
    {"windows_1252_stays_single_bytes", "Corvell, /home/jürgen/InBox/, replace",
     "Defaultpath25=Corvell, /home/j\xFCrgen/InBox/, replace"},
    {"blanks_around_kept_behind_the_mark", " ł ", "Defaultpath25=\"\xEF\xBB\xBF \xC5\x82 \""},
    {"last_byte_a_blank_of_windows_1252", "łà", "Defaultpath25=\"\xEF\xBB\xBF\xC5\x82\xC3\xA0\""},
    {"quotes_inside", "\"Ωmega\"", "Defaultpath25=\xEF\xBB\xBF\"\xCE\xA9mega\""},
    {"windows_1252_text_that_begins_like_the_mark", "ï»¿abc",
     "Defaultpath25=\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF"
     "abc"},
    {"byte_order_mark_of_its_own", "\xEF\xBB\xBFx", "Defaultpath25=\xEF\xBB\xBF\xEF\xBB\xBFx"},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniUtf8, testing::ValuesIn(utf8Rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IniFile, BytesBehindTheMarkThatAreNoUtf8AreWindows1252)
{
    IniFile ini;
    ini.fromBytes("[S]\r\nK=\xEF\xBB\xBF\xC3\r\n");
    EXPECT_EQ(ini.readString("S", "K"), QString::fromUtf8("ï»¿Ã"));
    // A lone surrogate has no UTF-8: refused rather than written as another character.
    EXPECT_FALSE(ini.writeString("S", "K", QString(QChar(0xD800))));
    EXPECT_EQ(ini.toBytes(), QByteArray("[S]\r\nK=\xEF\xBB\xBF\xC3\r\n"));
}

TEST(IniFile, RefusesValuesThatWouldAddKeys)
{
    IniFile ini;
    ini.fromBytes("[S]\nK=v\n");
    for (const QString &value : {QString("x\r\nPassword=1"), QString("x\rP=1"), QString("x\nP=1"),
                                 QString("a") + QChar(0) + "b"}) {
        EXPECT_TRUE(IniFile::breaksLine(value));
        EXPECT_FALSE(ini.writeString("S", "K", value));
    }
    EXPECT_FALSE(IniFile::breaksLine("x\tP=1"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[S]\nK=v\n"));
}

TEST(IniFile, DeletesKeysAndSections)
{
    IniFile ini;
    ini.fromBytes(kFile);
    ini.deleteKey("settings", "port");
    ini.eraseSection("LOCATIONS");
    EXPECT_FALSE(ini.hasKey("Settings", "Port"));
    EXPECT_FALSE(ini.hasSection("Locations"));
    EXPECT_TRUE(ini.hasKey("Settings", "Unknown"));
}

// Where a name stands twice the first section and, in it, the first key are the ones meant; that
// holds while lines come and go before and between them, a key that reads as a section included.
TEST(IniFile, TheFirstOfTwoNamesIsMeantWhileLinesComeAndGo)
{
    IniFile ini;
    ini.fromBytes("; head\n[A]\nk=1\n[b]\nx=1\nx=0\n[a]\nk=2\nj=2\n[B]\ny=2\n");
    EXPECT_EQ(ini.readString("a", "K"), "1");
    EXPECT_EQ(ini.readString("A", "j", "absent"), "absent");
    EXPECT_EQ(ini.keys("B"), QStringList({"x", "x"}));

    ASSERT_TRUE(ini.writeString("A", "new", "n"));
    ASSERT_TRUE(ini.writeString("A", "[C", "v"));
    EXPECT_EQ(ini.sections(), QStringList({"A", "C=v", "b", "a", "B"}));
    EXPECT_EQ(ini.keys("a"), QStringList({"k", "new"}));
    EXPECT_EQ(ini.readString("B", "X"), "1");

    ini.deleteKey("A", "k");
    EXPECT_EQ(ini.readString("A", "k", "absent"), "absent");
    ini.deleteKey("b", "x");
    EXPECT_EQ(ini.readString("b", "x"), "0");
    ini.eraseSection("b");
    EXPECT_EQ(ini.readString("b", "y"), "2");
    ini.eraseSection("c=v");
    ini.eraseSection("A");
    EXPECT_EQ(ini.readString("A", "k"), "2");
    ASSERT_TRUE(ini.writeString("a", "j", "3"));
    ASSERT_TRUE(ini.writeString("b", "z", "3"));
    EXPECT_EQ(ini.toBytes(), QByteArray("; head\n[a]\nk=2\nj=3\n[B]\ny=2\nz=3\n"));
}

// A section or key written anew has the name that reading the file back gives it, whatever it
// was spelt with, and is found again by that name.
TEST(IniFile, ANewNameIsTheOneTheFileGivesBack)
{
    for (const QString &name :
         {QString("Plain"), QString(" padded "), QString("a=b"), QString("[x"), QString(";x"),
          QString("a]b"), QString(""), QString::fromUtf8("é"), QString::fromUtf8("Ω€")}) {
        IniFile ini;
        ini.fromBytes("[S]\r\nk=1\r\n");
        ASSERT_TRUE(ini.writeString(name, name, "v"));
        ASSERT_TRUE(ini.writeString("S", name, "w"));
        IniFile reread;
        reread.fromBytes(ini.toBytes());
        EXPECT_EQ(ini.sections(), reread.sections()) << name.toStdString();
        for (const QString &section : reread.sections()) {
            EXPECT_EQ(ini.keys(section), reread.keys(section)) << name.toStdString();
            for (const QString &key : reread.keys(section))
                EXPECT_EQ(ini.value(section, key), reread.value(section, key))
                    << name.toStdString();
        }
    }
}

struct LoadRow
{
    const char *name;
    const char *path; // below a folder with "file.ini", "folder/" and "dangling" to nothing
    bool loads;
    int sections;
};

class IniLoad : public testing::TestWithParam<LoadRow>
{
};

// What is not there loads as empty; what is there but cannot be read fails.
TEST_P(IniLoad, TellsMissingFromUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("file.ini"), "[A]\r\nk=v\r\n[B]\r\n"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dir.filePath("dangling")));
    IniFile ini;
    EXPECT_EQ(ini.load(dir.filePath(GetParam().path)), GetParam().loads);
    EXPECT_EQ(ini.sections().size(), GetParam().sections);
}

const LoadRow loadRows[] = {
    {"file", "file.ini", true, 2},
    {"missing", "none.ini", true, 0},
    {"below_a_file", "file.ini/x.ini", true, 0},
    {"dangling_link", "dangling", true, 0},
    {"folder", "folder", false, 0},
};
INSTANTIATE_TEST_SUITE_P(Paths, IniLoad, testing::ValuesIn(loadRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A file that gives its size as 0, as the kernel's own do, is read to its end all the same.
TEST(IniFile, AFileWithoutASizeIsReadWhole)
{
    QFile file("/proc/version");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();
    ASSERT_GT(expected.size(), 1);
    IniFile ini;
    ASSERT_TRUE(ini.load("/proc/version"));
    EXPECT_EQ(ini.toBytes(), expected);
}
