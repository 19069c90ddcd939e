/*
 * Tests how ClientSettingsFile carries settings between kdxclient.ini and run.settings, using real
 * files in a temporary folder. A typical test puts a file in place, calls ReadIniFile and checks
 * the fields, or sets fields, calls WriteIniFile and compares the file's text or raw bytes.
 * ClientRun holds the settings and records message boxes, so a refusal is checked by its box as
 * well as by what stayed unchanged. Cipher settings and installation defaults come from
 * registry.ini in the same folder and must be written before the call that uses them. Two tables
 * drive the conversion rules and the installation defaults.
 */
#include "client/base/ClientSettingsFile.h"
#include "client/base/clsEncrypt.h"
#include "platform/text/Cp1252.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>

using namespace basetest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Keeps one client alive over several reads and writes. Calls on file work on run.settings, so a
// field set before WriteIniFile is what gets saved, and whatever a test leaves in a field is still
// there when ReadIniFile starts.
class SettingsFile : public testing::Test
{
protected:
    QString ini() const { return dir.filePath("kdxclient.ini"); }
    // Takes Unicode text and stores it as Windows-1252. A failed ASSERT in here marks the test as
    // failed but returns only from this helper, so the test body still runs on.
    void setIni(const QString &text) { ASSERT_TRUE(writeFile(ini(), cp1252::encode(text))); }
    QString iniText() const { return readText(ini()); }
    // Writes to the same registry.ini that file was given. It may be called again halfway through
    // a test: the next read or write then works with the new values, because they are not fixed
    // when file is constructed.
    void installCipher(const QString &alphabet, const QString &key)
    {
        Registry registry(dir.filePath("registry.ini"));
        ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine,
                                         ClientSettingsFile::InstallationKey, "CipherAlphabet",
                                         alphabet));
        ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine,
                                         ClientSettingsFile::InstallationKey, "CipherKey", key));
    }
    // Titles name the module and routine that reported, such as modMain!WriteIniFile. Comparing
    // the whole list therefore checks who reported, in which order, and that nobody else did.
    QStringList titles() const { return run.boxes.Titles(); }

    // The order of these three members matters: run needs the folder's path, and file needs
    // run.main. They are destroyed in reverse, so the folder is removed only after the objects
    // that work in it are gone.
    QTemporaryDir dir;
    ClientRun run{dir.path()};
    ClientSettingsFile file{run.main, dir.filePath("registry.ini")};
};

} // namespace

// The file is compared as a whole after a read and a write, so a lost comment, a moved section or
// a respelled key would show up as well as a wrong value.
TEST_F(SettingsFile, RowTwentyFiveAsTrvWritesItAndUnknownKeysComeBackUnchanged)
{
    // An absolute path that does not exist yet. The trailing slash is already there, so reading
    // adds nothing and the row can come back byte for byte.
    const QString inbox = dir.filePath("TRV/InBox/");
    // Several lines are here because a save must not touch them: the hand-written comment, the
    // unknown Theme and Anything keys, and DefaultPath7, which is no valid row. Port and
    // LogErrorsOnly are read but not added to a fresh file, so they too must survive.
    // Defaultpath25 has a small p: it is still read as row 25 and keeps its spelling when written.
    const QString original = QString::fromUtf8("[Defaults]\r\n"
                                               "LogErrorsOnly=False\r\n"
                                               "; edited by hand\r\n"
                                               "[Settings]\r\n"
                                               "CommInSystray=0\r\n"
                                               "SMTPServer=smtp.example\r\n"
                                               "Email=boer@example.nl\r\n"
                                               "Theme=Blauw\r\n"
                                               "\r\n"
                                               "[Server]\r\n"
                                               "Url=kdx.example\r\n"
                                               "Username=boer\r\n"
                                               "Password=K=-IJ|'[eCSOëi\r\n"
                                               "Port=21\r\n"
                                               "TimeOut=60\r\n"
                                               "Passive=1\r\n"
                                               "\r\n"
                                               "[Locations]\r\n"
                                               "InDir=In/\r\n"
                                               "OutDir=Out/\r\n"
                                               "TaskDir=Task/\r\n"
                                               "TempDir=Temp/\r\n"
                                               "DefaultPath0=Meteo, Meteo/\r\n"
                                               "DefaultPath7=not a row\r\n"
                                               "Defaultpath25=Corvell, ") +
                             inbox +
                             QString::fromUtf8(", replace\r\n"
                                               "\r\n"
                                               "[Connection]\r\n"
                                               "ConnectionType=-1\r\n"
                                               "KDXConnection=KDX Inbellen\r\n"
                                               "RasAutoDisconnect=True\r\n"
                                               "RasNoCheckDisconnect=False\r\n"
                                               "\r\n"
                                               "[Extra]\r\n"
                                               "Anything=kept\r\n");
    setIni(original);
    file.ReadIniFile();
    const ClientSettings &s = run.settings;
    EXPECT_EQ(s.DefaultPath[25].Owner, "Corvell");
    EXPECT_EQ(s.DefaultPath[25].Folder, inbox);
    EXPECT_EQ(s.DefaultPath[25].Replace, "replace");
    // Reading the row also created its folder, including the missing TRV level above it.
    EXPECT_TRUE(QFileInfo(inbox).isDir());
    EXPECT_EQ(s.DefaultPath[0].Folder, "Meteo/");
    EXPECT_TRUE(s.DefaultPath[7].IsEmpty());
    // No cipher was installed in the registry, so this also checks that a password can be
    // deciphered without those two values.
    EXPECT_EQ(s.Password, QLatin1String(canary::kStoredClientPassword));
    EXPECT_EQ(s.Username, "boer");

    file.WriteIniFile();
    // Nothing changed between the read and the write, so the password must encipher to the same
    // text again and the row without a third part must not gain a comma.
    EXPECT_EQ(iniText(), original);
    EXPECT_EQ(readFile(ini()).count('\xeb'), 1); // Windows-1252, one byte for the "ë"
    namespace fs = std::filesystem;
    // Only the owner may read or write the saved file, which holds the password. The comparison is
    // exact, so one extra bit for group or others fails it.
    EXPECT_EQ(fs::status(ini().toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    run.settings.Username = "boerin";
    file.WriteIniFile();
    // One changed field may alter one line and nothing else.
    EXPECT_EQ(iniText(), QString(original).replace("Username=boer\r\n", "Username=boerin\r\n"));
    EXPECT_TRUE(run.boxes.shown.empty());
}

namespace {

// What the system saw happen to one file of a folder: how often it was opened (every load, as
// a save writes a file beside it) and how often a new one was renamed into its place.
class FileWatch
{
public:
    // Counts since the previous take(). The defaulted comparison lets a test check both numbers in
    // one EXPECT_EQ.
    struct Seen
    {
        int opened = 0;
        int replaced = 0;
        bool operator==(const Seen &) const = default;
    };
    // The folder is watched rather than the file, because a save renames a new file into place and
    // a watch on the old file would not follow the name. IN_NONBLOCK lets take() stop when the
    // queue is empty instead of waiting for the next event.
    FileWatch(const QString &folder, const QString &name)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(QFile::encodeName(name))
    {
        // The system merges an event into an unread one just like it, so the closes that part
        // two opens are watched too.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_OPEN | IN_CLOSE | IN_MOVED_TO);
    }
    ~FileWatch() { ::close(m_fd); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;
    bool watching() const { return m_fd >= 0; }

    // What happened since the last call; the events are queued by the calls themselves.
    Seen take()
    {
        Seen seen;
        // The bytes are read in place as inotify_event records, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        // Ends on the first read that yields nothing: with an empty queue the non-blocking read
        // returns -1. One read can deliver many events, hence the inner loop.
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Events on the folder itself carry no name and have len 0. Other files, such as
                // the one a save writes beside the real one, fail the name comparison and are not
                // counted.
                if (event->len > 0 && m_name == event->name) {
                    seen.opened += (event->mask & IN_OPEN) ? 1 : 0;
                    seen.replaced += (event->mask & IN_MOVED_TO) ? 1 : 0;
                }
                // Records vary in size: len counts the name with its padding, so the next record
                // starts right after it.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int m_fd;
    QByteArray m_name;
};

// GoogleTest finds this by argument lookup and prints both counts when a comparison fails, so it
// must stay in the same namespace as FileWatch.
void PrintTo(const FileWatch::Seen &seen, std::ostream *out)
{
    *out << "opened " << seen.opened << ", replaced " << seen.replaced;
}

} // namespace

// A save from the settings dialog waited for a load and an fsync per key.
TEST_F(SettingsFile, AReadOpensTheFileOnceAndAWriteSavesItOnce)
{
    // Two owner rows far apart add to the number of keys, so a load or save per key would push the
    // counts well above one.
    run.settings.DefaultPath[0] = {"Meteo", "Meteo/", "replace"};
    run.settings.DefaultPath[25] = {"Corvell", "InBox/", "replace"};
    file.WriteIniFile();
    // Created after the first save, so that save's events are not in the queue.
    FileWatch watch(dir.path(), "kdxclient.ini");
    ASSERT_TRUE(watch.watching()) << std::strerror(errno);

    // No take() is needed before this, but the one after it is: it empties the queue, so the later
    // count covers the second save alone.
    file.ReadIniFile();
    // The load that reads it also tells whether it could be read.
    EXPECT_EQ(watch.take(), (FileWatch::Seen{1, 0}));
    EXPECT_EQ(run.settings.DefaultPath[25].Owner, "Corvell");

    run.settings.Username = "boerin";
    file.WriteIniFile();
    // A save loads the current file once, which is how unknown lines survive, and then puts one
    // new file in its place.
    EXPECT_EQ(watch.take(), (FileWatch::Seen{1, 1}));
    EXPECT_TRUE(iniText().contains("Username=boerin\r\n"));
    EXPECT_TRUE(run.boxes.shown.empty());
}

// The expected text fixes the order of sections and keys and the two ways of writing a flag:
// CommInSystray and Passive as 0 or 1, the two Ras keys as True or False. Owner rows are absent
// because no row has an owner.
TEST_F(SettingsFile, AFreshFileHoldsEveryWrittenKeyWithItsDefault)
{
    file.ReadIniFile();
    file.WriteIniFile();
    EXPECT_EQ(iniText(), "[Settings]\r\n"
                         "CommInSystray=0\r\n"
                         "SMTPServer=\r\n"
                         "Email=\r\n"
                         "\r\n"
                         "[Server]\r\n"
                         "Url=kdxserver.example\r\n"
                         "Username=\r\n"
                         "Password=\r\n"
                         "TimeOut=60\r\n"
                         "Passive=1\r\n"
                         "\r\n"
                         "[Locations]\r\n"
                         "InDir=In/\r\n"
                         "OutDir=Out/\r\n"
                         "TaskDir=Task/\r\n"
                         "TempDir=Temp/\r\n"
                         "\r\n"
                         "[Connection]\r\n"
                         "ConnectionType=-1\r\n"
                         "KDXConnection=KDX Inbellen\r\n"
                         "RasAutoDisconnect=True\r\n"
                         "RasNoCheckDisconnect=False\r\n");
    // Port and LogErrorsOnly have their defaults in the settings although the file just written
    // does not mention them.
    EXPECT_EQ(run.settings.Port, 21);
    EXPECT_FALSE(run.settings.LogErrorsOnly);
    for (const char *folder : {"In", "Out", "Task", "Temp"})
        EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;
    // An empty password is written as a bare key. Reading that back must give an empty password
    // again, not a deciphering error.
    file.ReadIniFile();
    EXPECT_EQ(run.settings.Password, "");
}

// One key in one section, with the text the file holds and the text fieldOf must return for it.
// The name becomes part of the test's name.
struct ReadingRow
{
    const char *name;
    const char *section;
    const char *key;
    const char *value; // nullptr: the key is missing
    const char *expected;
};

class Readings : public testing::TestWithParam<ReadingRow>
{
};

QString flag(bool value)
{
    return value ? "true" : "false";
}

// The field a key fills, as text.
QString fieldOf(const ClientSettings &s, const QString &key)
{
    // Numbers and flags are turned into text so that one table can cover fields of different
    // types. A new key in readingRows needs an entry here.
    const std::pair<const char *, QString> fields[] = {
        {"Port", QString::number(s.Port)},
        {"TimeOut", QString::number(s.TimeOut)},
        {"Passive", flag(s.Passive)},
        {"CommInSystray", flag(s.CommInSystray)},
        {"LogErrorsOnly", flag(s.LogErrorsOnly)},
        {"RasAutoDisconnect", flag(s.RasAutoDisconnect)},
        {"RasNoCheckDisconnect", flag(s.RasNoCheckDisconnect)},
        {"ConnectionType", QString::number(s.ConnectionType)},
        {"Url", s.Url},
        {"KDXConnection", s.KDXConnection},
        {"Email", s.Email},
        {"InDir", s.InDir},
        {"TaskDir", s.TaskDir},
    };
    for (const auto &[name, value] : fields) {
        if (key == QLatin1String(name))
            return value;
    }
    // Fails the test outright, so a mistyped key cannot pass by matching an empty expected text.
    ADD_FAILURE() << "no field for " << key.toStdString();
    return QString();
}

TEST_P(Readings, ConvertEachKeyByItsRule)
{
    const ReadingRow &row = GetParam();
    QTemporaryDir dir;
    QString text = QStringLiteral("[%1]\r\n").arg(row.section);
    // A missing key leaves just the section header. That differs from an empty value, which still
    // writes the line with nothing after the equals sign.
    if (row.value)
        text += QStringLiteral("%1=%2\r\n").arg(row.key, QString::fromUtf8(row.value));
    ASSERT_TRUE(writeFile(dir.filePath("kdxclient.ini"), cp1252::encode(text)));
    ClientRun run(dir.path());
    // The reader is a temporary, but the values it read stay in run.settings.
    ClientSettingsFile(run.main, dir.filePath("registry.ini")).ReadIniFile();
    EXPECT_EQ(fieldOf(run.settings, row.key), QString::fromUtf8(row.expected));
    EXPECT_TRUE(run.boxes.shown.empty());
}

// Port and TimeOut convert differently. Port needs the whole text to be a number: 21x fails and
// the field keeps the 0 a new run starts with, while a missing key gives 21. TimeOut takes the
// leading number, skips blanks and accepts d as an exponent mark, so 1.5d+1 gives 15 and 45a gives
// 45; the result is then held between 10 and 200. Passive goes by its number, so the word True
// counts as 0, whereas LogErrorsOnly accepts either the word or a number.
const ReadingRow readingRows[] = {
    {"port_missing", "Server", "Port", nullptr, "21"},
    {"port_with_blanks", "Server", "Port", " 2121 ", "2121"},
    {"port_letters_keep_zero", "Server", "Port", "ftp", "0"},
    {"port_trailing_letter_keeps_zero", "Server", "Port", "21x", "0"},
    {"timeout_trailing_letter", "Server", "TimeOut", "45a", "45"},
    {"timeout_empty_is_default", "Server", "TimeOut", "", "60"},
    {"timeout_half_to_even", "Server", "TimeOut", "12.5", "12"},
    {"timeout_blanks_inside_skipped", "Server", "TimeOut", "1 2", "12"},
    {"timeout_exponent", "Server", "TimeOut", "1.5d+1", "15"},
    {"timeout_exponent_mark_alone", "Server", "TimeOut", "44e-x", "44"},
    // A hand-edited file is held to what the settings dialog takes: 0 would never time out.
    {"timeout_zero_is_lowest", "Server", "TimeOut", "0", "10"},
    {"timeout_negative_is_lowest", "Server", "TimeOut", "-30", "10"},
    {"timeout_above_the_range_is_highest", "Server", "TimeOut", "201", "200"},
    {"timeout_beyond_the_field_is_highest", "Server", "TimeOut", "40000", "200"},
    {"timeout_highest_kept", "Server", "TimeOut", "200", "200"},
    {"port_exponent", "Server", "Port", "2.1E3", "2100"},
    {"port_exponent_mark_alone_keeps_zero", "Server", "Port", "21e", "0"},
    {"passive_true_text_is_false", "Server", "Passive", "True", "false"},
    {"passive_two_is_true", "Server", "Passive", "2", "true"},
    {"passive_missing_is_true", "Server", "Passive", nullptr, "true"},
    {"systray_fraction_is_true", "Settings", "CommInSystray", "0.5", "true"},
    {"log_errors_yes_keeps_false", "Defaults", "LogErrorsOnly", "yes", "false"},
    {"log_errors_any_case", "Defaults", "LogErrorsOnly", "tRUE", "true"},
    {"log_errors_number", "Defaults", "LogErrorsOnly", "-1", "true"},
    {"ras_auto_missing_is_true", "Connection", "RasAutoDisconnect", nullptr, "true"},
    {"ras_auto_zero", "Connection", "RasAutoDisconnect", "0", "false"},
    {"ras_no_check_text", "Connection", "RasNoCheckDisconnect", "true", "true"},
    {"connection_missing_detects", "Connection", "ConnectionType", nullptr, "-1"},
    {"connection_rounded", "Connection", "ConnectionType", "0.6", "1"},
    {"url_missing_is_installation_default", "Server", "Url", nullptr, "kdxserver.example"},
    {"dial_entry_missing", "Connection", "KDXConnection", nullptr, "KDX Inbellen"},
    {"text_as_is", "Settings", "Email", "Boer@Example.nl", "Boer@Example.nl"},
    {"folder_without_blanks", "Locations", "InDir", "  Data  ", "Data/"},
    {"folder_empty_is_default", "Locations", "InDir", "", "In/"},
    {"folder_backslashes_read", "Locations", "TaskDir", "Data\\Task\\", "Data/Task/"},
};

// GoogleTest requires these names to be unique and made of letters, digits and underscores, so a
// new row's name has to follow that.
INSTANTIATE_TEST_SUITE_P(Rows, Readings, testing::ValuesIn(readingRows),
                         [](const auto &info) { return std::string(info.param.name); });

struct InstallationRow
{
    const char *name;
    const char *value; // of Url and KDXConnection in the file; nullptr: neither is there
    // True expects the file's own value in both settings, false expects the registry's. A row with
    // a null value must have false here, because the value is used as text when this is true.
    bool ownKept;
};

class InstallationDefaults : public testing::TestWithParam<InstallationRow>
{
};

// The installation's address and dial entry stand in only where the file has none of its own.
TEST_P(InstallationDefaults, FillWhatTheFileLeavesEmpty)
{
    const InstallationRow &row = GetParam();
    QTemporaryDir dir;
    Registry registry(dir.filePath("registry.ini"));
    // Both defaults are stored before the settings are read, and they differ from each other, so a
    // mix-up of the two keys would be noticed.
    for (const auto &[name, value] : {std::pair{"DefaultUrl", "install.example"},
                                      std::pair{"DefaultConnection", "Inbellen installatie"}})
        ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine,
                                         ClientSettingsFile::InstallationKey, name, value));
    // The %1 stays open here and is filled once per key below: for the row "own" this gives
    // Url=eigen.example and KDXConnection=eigen.example. For a null value the line is empty and
    // both sections have only their header.
    const QString line = row.value ? QStringLiteral("%1=") + row.value + "\r\n" : QString();
    ASSERT_TRUE(writeFile(dir.filePath("kdxclient.ini"), "[Server]\r\n" + line.arg("Url").toUtf8() +
                                                             "[Connection]\r\n" +
                                                             line.arg("KDXConnection").toUtf8()));
    ClientRun run(dir.path());
    ClientSettingsFile(run.main, dir.filePath("registry.ini")).ReadIniFile();
    EXPECT_EQ(run.settings.Url, row.ownKept ? row.value : "install.example");
    EXPECT_EQ(run.settings.KDXConnection, row.ownKept ? row.value : "Inbellen installatie");
}

// An empty value counts as none, so the first two rows expect the same result.
const InstallationRow installationRows[] = {
    {"missing", nullptr, false},
    {"empty", "", false},
    {"own", "eigen.example", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, InstallationDefaults, testing::ValuesIn(installationRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The first read fills the fields with values that differ from the defaults. Without that, a field
// that was kept could not be told from one that was reset.
TEST_F(SettingsFile, AValueThatDoesNotConvertKeepsWhatTheFieldHeld)
{
    setIni("[Defaults]\r\nLogErrorsOnly=True\r\n[Server]\r\nPort=2121\r\n"
           "[Connection]\r\nConnectionType=1\r\n");
    file.ReadIniFile();
    // 3e9 is a proper number but too large for the field, and it is treated like text that is no
    // number at all.
    setIni("[Defaults]\r\nLogErrorsOnly=yes\r\n[Server]\r\nPort=abc\r\n"
           "[Connection]\r\nConnectionType=3e9\r\n");
    file.ReadIniFile();
    EXPECT_TRUE(run.settings.LogErrorsOnly);
    EXPECT_EQ(run.settings.Port, 2121);
    EXPECT_EQ(run.settings.ConnectionType, 1);
}

// A row is owner, folder and an optional third part, separated by commas. Row 5 shows the
// clean-up: blanks around the parts go, backslashes become slashes and the fourth part is dropped.
TEST_F(SettingsFile, OwnerRowsAreReadByTheRowRuleAndWrittenInRowForm)
{
    setIni("[Locations]\r\n"
           "DefaultPath3=no comma\r\n"
           "DefaultPath4=Meteo, Sat\r\n"
           "DefaultPath5=  Radar ,  Radar\\NL\\ ,  REPLACE , extra\r\n"
           "DefaultPath6=Leeg, \r\n"
           "DefaultPath9=, Zonder\r\n");
    // Row 12 has no key in the file, so what is set here can only disappear if the read clears it.
    run.settings.DefaultPath[12] = {"Stale", "Stale/", ""};
    file.ReadIniFile();
    const auto &rows = run.settings.DefaultPath;
    EXPECT_TRUE(rows[3].IsEmpty());
    EXPECT_TRUE(rows[12].IsEmpty()); // every row is emptied first
    EXPECT_EQ(rows[4].Owner, "Meteo");
    EXPECT_EQ(rows[4].Folder, "Sat/");
    EXPECT_EQ(rows[4].Replace, "");
    EXPECT_TRUE(QFileInfo(dir.filePath("Sat")).isDir());
    EXPECT_EQ(rows[5].Owner, "Radar");
    EXPECT_EQ(rows[5].Folder, "Radar/NL/");
    EXPECT_EQ(rows[5].Replace, "REPLACE");
    EXPECT_EQ(rows[6].Folder, dir.path() + "/"); // an empty folder is the program folder
    EXPECT_EQ(rows[9].Owner, "");

    file.WriteIniFile();
    // Rows with an owner are rewritten in their cleaned form, so Sat becomes Sat/ and the empty
    // folder of row 6 becomes the full path. Row 3 was read as empty, yet its key is left alone
    // rather than removed.
    const QString text = iniText();
    EXPECT_TRUE(text.contains("DefaultPath3=no comma\r\n"));
    EXPECT_TRUE(text.contains("DefaultPath4=Meteo, Sat/\r\n"));
    EXPECT_TRUE(text.contains("DefaultPath5=Radar, Radar/NL/, REPLACE\r\n"));
    EXPECT_TRUE(text.contains("DefaultPath6=Leeg, " + dir.path() + "/\r\n"));
    EXPECT_TRUE(text.contains("DefaultPath9=, Zonder\r\n")); // no owner: the key stays as it was
}

TEST_F(SettingsFile, ThePasswordIsStoredEncipheredAndBlanksSurviveTheFile)
{
    installCipher(asciiOrder(), "AB");
    // The stored texts are what the alphabet and key installed above produce. Text with a blank at
    // either end is put in quotes, and text that already has a pair of quotes gets a second pair,
    // so reading can take one pair off and keep the rest. The third literal is split because the b
    // after \xeb would otherwise be read as another hex digit.
    struct Case
    {
        const char *password;
        const char *stored;
    } cases[] = {
        {"AxA", "Password=\" K \""},   // blanks at both ends
        {"?x?", "Password=\"\"K\"\""}, // a pair of quotes of its own
        {"Cab", "Password=\xeb"
                "b`"},
        {"", "Password="},
    };
    for (const Case &c : cases) {
        run.settings.Password = QString::fromUtf8(c.password);
        file.WriteIniFile();
        // Compares raw bytes, since the file is Windows-1252 and the third case contains a byte
        // above ASCII.
        EXPECT_TRUE(readFile(ini()).contains(QByteArray(c.stored) + "\r\n")) << c.password;
        // Overwrites the field, so the comparison after the read can only succeed with what came
        // from the file.
        run.settings.Password = QLatin1String(canary::kPlaceholderPassword);
        file.ReadIniFile();
        EXPECT_EQ(run.settings.Password, QString::fromUtf8(c.password));
    }
    EXPECT_TRUE(run.boxes.shown.empty());
}

// A refused password must not hold up the other settings: the new user name is saved while the
// Password line stays as it was.
TEST_F(SettingsFile, APasswordOutsideTheAlphabetIsRefusedAndTheStoredOneKept)
{
    run.settings.Username = "boer";
    run.settings.Password = QLatin1String(canary::kClientPassword);
    file.WriteIniFile();
    const QByteArray stored = readFile(ini());

    run.settings.Username = "boerin";
    // The euro sign is what falls outside the alphabet.
    run.settings.Password = QLatin1String(canary::kRefusedPassword) + QString::fromUtf8("€10");
    file.WriteIniFile();
    ASSERT_EQ(titles(), QStringList({"modMain!WriteIniFile"}));
    EXPECT_TRUE(run.boxes.shown[0].prompt.endsWith(ClientSettingsFile::RefusedPasswordText()));
    const QByteArray now = readFile(ini());
    EXPECT_TRUE(now.contains("Username=boerin\r\n"));
    // Cuts out the text from the key up to the carriage return, so the changed Username line does
    // not affect the comparison.
    const auto passwordLine = [](const QByteArray &text) {
        const qsizetype at = text.indexOf("Password=");
        return text.mid(at, text.indexOf('\r', at) - at);
    };
    EXPECT_EQ(passwordLine(now), passwordLine(stored));
    // The report also goes to the error log, and the password itself must not end up there.
    EXPECT_FALSE(readText(run.file("kdxclient.err")).contains(canary::kRefusedPassword));

    file.ReadIniFile();
    EXPECT_EQ(run.settings.Password, QLatin1String(canary::kClientPassword));
}

TEST_F(SettingsFile, AStoredPasswordThatCannotBeDecipheredReadsAsEmpty)
{
    setIni(QString::fromUtf8("[Server]\r\nPassword=caf\xc3\xa9\r\n"));
    // Set beforehand to show that a failed deciphering empties the field instead of leaving the
    // old password in it.
    run.settings.Password = QLatin1String(canary::kPlaceholderPassword);
    file.ReadIniFile();
    EXPECT_EQ(run.settings.Password, "");
    EXPECT_EQ(titles(), QStringList({"clEncrypt!Encrypt"}));
}

// With a bad cipher setting the whole read or write is dropped, not just the password: even Url,
// which needs no cipher, does not move in either direction.
TEST_F(SettingsFile, AnInvalidCipherSettingLeavesFileAndSettingsAlone)
{
    setIni("[Server]\r\nUrl=from.file\r\n");
    run.settings.Url = "before";
    installCipher(asciiOrder().left(96), "AB");
    file.ReadIniFile();
    EXPECT_EQ(run.settings.Url, "before");
    // The alphabet is complete again here, so only the tab in the key can cause the second
    // refusal. The text of the second box is checked to name the key.
    installCipher(asciiOrder(), QString::fromUtf8("sleutel\tmet tab"));
    file.WriteIniFile();
    EXPECT_EQ(iniText(), "[Server]\r\nUrl=from.file\r\n");
    EXPECT_EQ(titles(), QStringList({"modMain!ReadIniFile", "modMain!WriteIniFile"}));
    EXPECT_TRUE(run.boxes.shown[1].prompt.contains("sleutel van de wachtwoordversleuteling"));
}

TEST_F(SettingsFile, ALineBreakInAValueIsRefusedSoNoKeyIsAdded)
{
    setIni("[Settings]\r\nEmail=boer@example.nl\r\n");
    // Written as it stands, this value would end the Email line and start a Password line of its
    // own. The old address has to stay and the box has to name the key.
    run.settings.Email = "x@example.nl\r\nPassword=clear";
    file.WriteIniFile();
    EXPECT_TRUE(iniText().contains("Email=boer@example.nl\r\n"));
    EXPECT_FALSE(iniText().contains("clear"));
    ASSERT_EQ(titles(), QStringList({"modMain!WriteIniFile"}));
    EXPECT_TRUE(run.boxes.shown[0].prompt.contains("De waarde van Email bevat"));
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedAndNotReplaced)
{
    // A folder with the file's name cannot be opened as a file. Unlike a file without read
    // permission, this also fails when the tests run as root.
    ASSERT_TRUE(QDir().mkpath(ini()));
    file.ReadIniFile();
    // The failed read still leaves the defaults in the settings.
    EXPECT_EQ(run.settings.Port, 21);
    file.WriteIniFile();
    EXPECT_TRUE(QFileInfo(ini()).isDir());
    ASSERT_EQ(titles(), QStringList({"modMain!ReadIniFile", "modMain!WriteIniFile"}));
    // The message names CommInSystray, the first key a save writes.
    EXPECT_TRUE(run.boxes.shown[1].prompt.contains("niet opgeslagen: CommInSystray"));
}
