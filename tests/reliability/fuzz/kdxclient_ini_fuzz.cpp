// "kdxclient.ini": whatever the file holds, the settings written from it read back the same.
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/modMain.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/SilentBoxes.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders every reading makes when they are missing; they are made once and kept. Nothing
// is ever made inside them, as no name read can hold a separator.
const char *const kFolders[] = {"In", "Out", "Task", "Temp"};

// One client for all inputs. Each input starts from a program folder that holds only the kept
// folders, empty, and the settings start empty as they do when the program starts.
class Client
{
public:
    static Client &instance()
    {
        static Client client;
        return client;
    }

    void reset(const QByteArray &bytes)
    {
        std::error_code error;
        std::vector<fs::path> left;
        size_t keptFolders = 0;
        for (const fs::directory_entry &entry : fs::directory_iterator(m_folder, error)) {
            if (kept(entry))
                ++keptFolders;
            else
                left.push_back(entry.path());
        }
        // Nothing a reading does removes a folder.
        FUZZ_CHECK(!error && keptFolders == std::size(kFolders));
        for (const fs::path &path : left) {
            fs::remove_all(path, error);
            FUZZ_CHECK(!error);
        }
        FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("program/kdxclient.ini"), bytes));
    }

    ClientSettings read(bool writeBack)
    {
        m_settings = ClientSettings();
        m_file.ReadIniFile();
        if (writeBack)
            m_file.WriteIniFile();
        return m_settings;
    }

private:
    Client()
        : m_programFolder(FuzzScratch::instance().folder() + QStringLiteral("/program")),
          m_folder(QFile::encodeName(m_programFolder).toStdString()),
          m_main(environment(m_programFolder), m_settings, m_boxes),
          m_file(m_main, FuzzScratch::instance().folder() + QStringLiteral("/client.ini"))
    {
        for (const char *name : kFolders)
            FUZZ_CHECK(QDir().mkpath(m_programFolder + QLatin1Char('/') + QLatin1String(name)));
    }

    static ClientEnvironment environment(const QString &folder)
    {
        ClientEnvironment env;
        env.ProgramFolder = folder;
        return env;
    }
    static bool kept(const fs::directory_entry &entry)
    {
        std::error_code error;
        for (const char *name : kFolders) {
            if (entry.path().filename() == name)
                return entry.is_directory(error);
        }
        return false;
    }

    QString m_programFolder;
    fs::path m_folder;
    ClientSettings m_settings;
    SilentBoxes m_boxes;
    modMain m_main;
    ClientSettingsFile m_file;
};

} // namespace

FUZZ_TARGET(kdxclient_ini)
{
    // The folders the file names are made when missing: only plain names inside the program
    // folder may be tried here.
    QByteArray bytes = FuzzScratch::bytes(data, size);
    bytes.replace('/', '_').replace('\\', '_');
    Client &client = Client::instance();
    client.reset(bytes);

    const ClientSettings first = client.read(true);
    const ClientSettings second = client.read(false);
    FUZZ_CHECK(second.CommInSystray == first.CommInSystray);
    FUZZ_CHECK(second.SMTPServer == first.SMTPServer);
    FUZZ_CHECK(second.Email == first.Email);
    FUZZ_CHECK(second.Url == first.Url);
    FUZZ_CHECK(second.Username == first.Username);
    FUZZ_CHECK(second.Password == first.Password);
    FUZZ_CHECK(second.TimeOut == first.TimeOut);
    FUZZ_CHECK(second.Passive == first.Passive);
    FUZZ_CHECK(second.InDir == first.InDir);
    FUZZ_CHECK(second.OutDir == first.OutDir);
    FUZZ_CHECK(second.TaskDir == first.TaskDir);
    FUZZ_CHECK(second.TempDir == first.TempDir);
    for (size_t row = 0; row < first.DefaultPath.size(); ++row) {
        const DefaultPathRow &a = first.DefaultPath[row];
        const DefaultPathRow &b = second.DefaultPath[row];
        if (a.Owner.isEmpty())
            continue;
        FUZZ_CHECK(b.Owner == a.Owner && b.Folder == a.Folder && b.Replace == a.Replace);
    }
    return 0;
}
