/*
 * Checks a store of named values that keeps them either in an INI file or under a registry key
 * path, with SetSection choosing the group in both. The setters pick the place: a root or subkey
 * turns to the registry, an INI path turns back. INI calls read and write the file each time
 * unless HoldINI keeps the values in memory until SaveINI. The fixtures put the files in a
 * temporary folder, and the INI rules run in both modes against the same expected bytes.
 */
#include "client/base/clsHPX_RegistryINI.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::readFile;
using testsupport::writeFile;
using Store = clsHPX_RegistryINI;

namespace {

// Each test gets its own temporary folder, removed with the fixture, so no value passes from one
// test to another.
class ValueStore : public testing::Test
{
protected:
    Store store() const { return Store(dir.path(), "kdxclient", dir.filePath("registry.ini")); }
    Store registryStore(quint32 root, const QString &subKey) const
    {
        Store s = store();
        s.SethKey(root);
        s.SetSubKey(subKey);
        return s;
    }
    QTemporaryDir dir;
};

// Held or not, a store gives the same values and leaves the same bytes.
struct Mode
{
    const char *name;
    bool held;
};

class IniStore : public ValueStore, public testing::WithParamInterface<Mode>
{
protected:
    void hold(Store &s) const
    {
        if (GetParam().held)
            s.HoldINI();
    }
    // The file holds what was written only once a held store has saved.
    void save(Store &s, bool expected = true) const
    {
        if (GetParam().held) {
            EXPECT_EQ(s.SaveINI(), expected);
        }
    }
};

const Mode modes[] = {{"read_and_saved_per_call", false}, {"held", true}};

} // namespace

TEST_F(ValueStore, StartsInIniModeOnTheProgramsOwnFile)
{
    Store s = store();
    EXPECT_TRUE(s.UseINI());
    EXPECT_EQ(s.INIPath(), dir.filePath("kdxclient.ini"));
    EXPECT_EQ(s.SubKey(), "Software\\Hpx\\kdxclient");
    EXPECT_EQ(s.hKey(), Store::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(s.Section(), "");
    EXPECT_EQ(s.LastReturnCode(), 0);
    ASSERT_TRUE(writeFile(dir.filePath("kdxclient.ini"), "[Server]\r\nPort=2121\r\n"));
    // Section and key names are found in any case. The return code of this read is the length of
    // the value, 4 for "2121".
    s.SetSection("server");
    EXPECT_EQ(s.Value("PORT"), "2121");
    EXPECT_EQ(s.LastReturnCode(), 4);
}

TEST_F(ValueStore, RootAndSubKeySwitchToTheRegistryAndIniPathBack)
{
    Store s = store();
    s.SetINIPath(dir.filePath("other.ini"));
    s.SethKey(Store::HKEY_CURRENT_USER);
    EXPECT_TRUE(s.UseRegistry());
    // An empty path means the program's own file again, and still counts as a choice for INI mode.
    s.SetINIPath("");
    EXPECT_TRUE(s.UseINI());
    EXPECT_EQ(s.INIPath(), dir.filePath("kdxclient.ini"));
    s.SetSection("Locations");
    EXPECT_TRUE(s.UseINI());
    // Blanks and the closing slash are stripped. The root set before the return to INI mode is
    // still in force.
    s.SetSubKey("  Software\\Corvell/ ");
    EXPECT_TRUE(s.UseRegistry());
    EXPECT_EQ(s.SubKey(), "Software\\Corvell");
    EXPECT_EQ(s.RegistryKey(), "HKEY_CURRENT_USER\\Software\\Corvell\\Locations");
    s.SetSubKey("   ");
    EXPECT_EQ(s.SubKey(), "Software\\Hpx\\kdxclient");
    s.SetUseINI(true);
    EXPECT_FALSE(s.UseRegistry());

    s.SethKey(Store::HKEY_LOCAL_MACHINE);
    s.SetSubKey("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    s.SetSection("KDXclient.exe");
    EXPECT_EQ(s.RegistryKey(),
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
              "Paths\\KDXclient.exe");
    // An unknown root is accepted here and comes to light at the read, as an empty value and
    // ERROR_INVALID_HANDLE.
    s.SethKey(42);
    EXPECT_EQ(s.RegistryKey().left(16), "[not specified]\\");
    EXPECT_EQ(s.Value("x"), "");
    EXPECT_EQ(s.LastReturnCode(), Store::ERROR_INVALID_HANDLE);
}

TEST_P(IniStore, ValuesFollowTheIniRulesAndKeepTheRestOfTheFile)
{
    const QString path = dir.filePath("kdxclient.ini");
    ASSERT_TRUE(writeFile(path, "; made by hand\r\n"
                                "[Server]\r\n"
                                "Url =  ftp.example  \r\n"
                                "Empty=\r\n"
                                "Quoted=\" two blanks  \"\r\n"
                                "Unknown=kept\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "X=1\r\n"));
    Store s = store();
    s.SetINIPath(path);
    hold(s);
    s.SetSection("SERVER");
    // The default stands in for an empty value as well as a missing one. Quotes keep the outer
    // blanks that a bare value loses.
    s.SetDefault("fallback");
    EXPECT_EQ(s.Value("url"), "ftp.example");
    EXPECT_EQ(s.Value("Empty"), "fallback");
    EXPECT_EQ(s.Value("Missing"), "fallback");
    EXPECT_EQ(s.Value("Quoted"), " two blanks  ");

    // Changing a value keeps its line's place and the spelling "Url" from the file, whatever case
    // the caller uses.
    s.SetValue("URL", "new.example");
    s.SetValue("Added", QString("a") + QChar(0) + "b");
    EXPECT_EQ(s.LastReturnCode(), 1);
    // A line break would turn the rest of the value into a line of its own, here a key Password,
    // so the write is refused and the code is 0.
    s.SetValue("Bad", "x\r\nPassword=y");
    EXPECT_EQ(s.LastReturnCode(), 0);
    s.SetLongValue("TimeOut", -45);
    s.SetSection("New");
    s.SetValue("Key", " blank at the start");
    EXPECT_EQ(s.Value("Key"), " blank at the start");
    s.SetSection("Other");
    // In INI mode deleting a key that is not there succeeds; the registry test below expects false
    // for that.
    EXPECT_TRUE(s.DeleteKey("Gone"));
    EXPECT_TRUE(s.DeleteKey("X"));
    EXPECT_EQ(s.SectionKeyNameEnum(";"), "");
    save(s);
    // Added keys join the end of their section, before its blank line, and a new section goes to
    // the end of the file. An emptied section keeps its header.
    EXPECT_EQ(readFile(path), "; made by hand\r\n"
                              "[Server]\r\n"
                              "Url=new.example\r\n"
                              "Empty=\r\n"
                              "Quoted=\" two blanks  \"\r\n"
                              "Unknown=kept\r\n"
                              "Added=ab\r\n"
                              "TimeOut=-45\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "\r\n"
                              "[New]\r\n"
                              "Key=\" blank at the start\"\r\n");
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(path.toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    s.SetSection("Server");
    EXPECT_EQ(s.LongValue("TimeOut"), -45);
    // LongValue reads the leading digits of the default, so "77 seconds" counts as 77.
    s.SetDefault("77 seconds");
    EXPECT_EQ(s.LongValue("NoSuchKey"), 77);
}

// A failed read must not be taken for an empty file, or the next write would put a new file in its
// place. So reads give the default, while writes, deletes and saves report failure.
TEST_P(IniStore, AnUnreadableFileIsNeverReplaced)
{
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kdxclient.ini")));
    Store s = store();
    hold(s);
    s.SetSection("Server");
    s.SetDefault("d");
    EXPECT_EQ(s.Value("Url"), "d");
    s.SetValue("Url", "x");
    EXPECT_EQ(s.LastReturnCode(), 0);
    EXPECT_FALSE(s.DeleteKey("Url"));
    save(s, false);
    EXPECT_EQ(s.LastReturnCode(), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("kdxclient.ini")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Modes, IniStore, testing::ValuesIn(modes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ValueStore, AHeldFileIsWrittenOnlyBySaveAndLetGoOfByANewPath)
{
    const QString path = dir.filePath("kdxclient.ini");
    ASSERT_TRUE(writeFile(path, "[Server]\r\nUrl=old\r\n"));
    Store s = store();
    s.SetSection("Server");
    s.HoldINI();
    s.SetValue("Url", "held");
    ASSERT_TRUE(writeFile(path, "[Server]\r\nUrl=outside\r\n"));
    EXPECT_EQ(s.Value("Url"), "held");
    // Setting a path, even the same one, drops the held values unsaved. SaveINI then has nothing
    // to write but still gives true.
    s.SetINIPath(path);
    EXPECT_EQ(s.Value("Url"), "outside");
    EXPECT_TRUE(s.SaveINI());
    EXPECT_EQ(readFile(path), "[Server]\r\nUrl=outside\r\n");

    s.HoldINI();
    s.SetValue("Url", "new");
    EXPECT_EQ(readFile(path), "[Server]\r\nUrl=outside\r\n");
    EXPECT_TRUE(s.SaveINI());
    EXPECT_EQ(readFile(path), "[Server]\r\nUrl=new\r\n");
    // Let go of: the store reads the file again.
    ASSERT_TRUE(writeFile(path, "[Server]\r\nUrl=later\r\n"));
    EXPECT_EQ(s.Value("Url"), "later");
}

TEST_F(ValueStore, RegistryValuesUnderAKeyPath)
{
    Store s = registryStore(Store::HKEY_LOCAL_MACHINE, "Software\\Corvell");
    s.SetSection("KDXClient");
    s.SetDefault("standaard");
    EXPECT_EQ(s.Value("Missing"), ""); // the key path does not exist: no default
    EXPECT_EQ(s.LastReturnCode(), Store::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(s.LongValue("Missing"), 0);

    // The first write makes the key path, so from here on the default applies to missing and empty
    // values.
    s.SetValue("path", QString("/opt/kdx") + QChar(0) + "/bin");
    EXPECT_EQ(s.LastReturnCode(), Store::ERROR_SUCCESS);
    // The empty name is a value of the key itself; the listings below leave it out.
    s.SetValue("", "/opt/kdx/bin/kdxclient");
    s.SetValue("Empty", "");
    // The number reads back as unsigned 32 bits: -2 becomes 4294967296 - 2 = 4294967294 as text,
    // and LongValue turns it into -2 again.
    s.SetLongValue("Count", -2);
    EXPECT_EQ(s.Value("PATH"), "/opt/kdx/bin");
    EXPECT_EQ(s.Value(""), "/opt/kdx/bin/kdxclient");
    EXPECT_EQ(s.Value("Missing"), "standaard");
    EXPECT_EQ(s.Value("Empty"), "standaard");
    EXPECT_EQ(s.Value("Count"), "4294967294");
    EXPECT_EQ(s.LongValue("Count"), -2);
    s.SetDefault("12abc");
    EXPECT_EQ(s.LongValue("path"), 12); // not a number value: the default

    // Entries come in the order written, each followed by the delimiter, the last one too. An
    // empty delimiter means NUL.
    EXPECT_EQ(s.SectionKeyNameEnum(";"), "path;Empty;Count;");
    EXPECT_EQ(s.SectionKeyValueEnum(";"), "path=/opt/kdx/bin;Empty=;Count=4294967294;");
    EXPECT_EQ(s.SectionKeyNameEnum(""),
              QString("path") + QChar(0) + "Empty" + QChar(0) + "Count" + QChar(0));

    EXPECT_TRUE(s.DeleteKey("Count"));
    EXPECT_FALSE(s.DeleteKey("Count"));
    EXPECT_EQ(s.Value("Count"), "12abc");
}

TEST_F(ValueStore, SubkeysAreListedAndSectionsRemoved)
{
    Store s = registryStore(Store::HKEY_CURRENT_USER, "Software\\Mail\\Accounts");
    for (const char *account : {"00000001", "00000002"}) {
        s.SetSection(account);
        s.SetValue("SMTP Server", QStringLiteral("smtp.%1.example").arg(account));
    }
    // With no section the subkey itself is the place asked about, so its accounts are listed.
    s.SetSection("");
    EXPECT_EQ(s.SectionKeyEnum("|"), "00000001|00000002|");
    s.SetSection("00000001");
    EXPECT_TRUE(s.DeleteSection());
    s.SetSection("");
    EXPECT_EQ(s.SectionKeyEnum("|"), "00000002|");
    EXPECT_FALSE(s.DeleteSection());

    // INI sections do not nest, hence the empty list of subkeys. DeleteSection takes the header
    // along with the keys left in it.
    Store ini = store();
    ASSERT_TRUE(writeFile(ini.INIPath(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"));
    ini.SetSection("a");
    EXPECT_EQ(ini.SectionKeyEnum(";"), "");
    EXPECT_EQ(ini.SectionKeyNameEnum(";"), "x;y;");
    EXPECT_EQ(ini.SectionKeyValueEnum(","), "x=1,y=2,");
    EXPECT_TRUE(ini.DeleteKey("X"));
    EXPECT_TRUE(ini.DeleteSection());
    EXPECT_EQ(readFile(ini.INIPath()), "[B]\r\nz=3\r\n");
}

struct ListRow
{
    const char *name;
    const char *list;
    const char *key;
    const char *delimiter;
    const char *value;
};

class ValueFromList : public testing::TestWithParam<ListRow>
{
};

TEST_P(ValueFromList, TakesTheValueOfTheWholeName)
{
    const ListRow &row = GetParam();
    QString list = QString::fromUtf8(row.list);
    // A C string would end at a NUL, so the rows write "~" for it.
    list.replace('~', QChar(0));
    EXPECT_EQ(Store::ValueFromKeyValueEnum(list, row.key, row.delimiter), row.value);
}

// A name must fill the whole part before the first "=": "Port" passes over "Portable", and "a=b"
// stays whole as a value. A missing name and an empty value both give "", so the caller cannot
// tell them apart.
const ListRow listRows[] = {
    {"longer_name_first_is_skipped", "Portable=1;Port=21", "Port", ";", "21"},
    {"longer_name_itself", "Portable=1;Port=21", "portable", ";", "1"},
    {"name_in_any_case", "Server=smtp.example;Port=25;", "SERVER", ";", "smtp.example"},
    {"list_starting_with_delimiter", ";A=1;B=2;", "B", ";", "2"},
    {"entry_ending_with_equals", "A=;B=2", "A", ";", ""},
    {"missing_name", "A=1;B=2", "C", ";", ""},
    {"value_with_equals", "Cmd=a=b;X=1", "Cmd", ";", "a=b"},
    {"nul_delimiter", "A=1~B=2~", "B", "", "2"},
    {"longer_delimiter", "A=1||B=2", "B", "||", "2"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ValueFromList, testing::ValuesIn(listRows),
                         [](const auto &info) { return std::string(info.param.name); });
