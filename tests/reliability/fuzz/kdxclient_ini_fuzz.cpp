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

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Plain system calls: the library's directory classes cost more than the reading itself.
    void reset(const QByteArray &bytes)
    {
        // Listed from the start again, as it is now.
        ::rewinddir(m_entries);
        const int dir = ::dirfd(m_entries);
        std::vector<std::pair<std::string, unsigned char>> left;
        size_t keptFolders = 0;
        while (const dirent *entry = ::readdir(m_entries)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (kept(dir, name, entry->d_type))
                ++keptFolders;
            else
                left.emplace_back(name, entry->d_type);
        }
        // Nothing a reading does removes a folder.
        FUZZ_CHECK(keptFolders == std::size(kFolders));
        for (const auto &[name, type] : left) {
            // The folders a reading makes are empty; anything else is removed whole. The
            // listing's type saves a refused try where it tells a folder.
            if (::unlinkat(dir, name.c_str(), type == DT_DIR ? AT_REMOVEDIR : 0) == 0 ||
                (errno == EISDIR && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0))
                continue;
            std::error_code error;
            fs::remove_all(m_folder / name, error);
            FUZZ_CHECK(!error);
        }
        // Made anew, so that what a writing set on the last one does not carry over.
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        FUZZ_CHECK(fd >= 0);
        const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                             static_cast<ssize_t>(bytes.size());
        FUZZ_CHECK(::close(fd) == 0 && written);
    }

    // The settings start empty: the last reading took its own with it.
    ClientSettings read(bool writeBack)
    {
        // A relative name belongs to the program folder: what is taken for one of the working
        // folder shows in a folder of its own that nothing may change.
        FUZZ_CHECK(::fchdir(m_working) == 0);
        m_settingsFile.ReadIniFile();
        if (writeBack)
            m_settingsFile.WriteIniFile();
        FUZZ_CHECK(::fchdir(m_caller) == 0);
        FUZZ_CHECK(stamp(m_working) == m_workingStamp);
        // Nothing of this input stays behind for the next to free: libFuzzer runs an input
        // that allocates more than it frees a second time, to look for a leak.
        return std::exchange(m_settings, ClientSettings());
    }

private:
    Client()
        : m_programFolder(FuzzScratch::instance().folder() + QStringLiteral("/program")),
          m_folder(QFile::encodeName(m_programFolder).toStdString()),
          m_file(m_folder / "kdxclient.ini"),
          m_main(environment(m_programFolder), m_settings, m_boxes),
          m_settingsFile(m_main, FuzzScratch::instance().folder() + QStringLiteral("/client.ini"))
    {
        for (const char *name : kFolders)
            FUZZ_CHECK(QDir().mkpath(m_programFolder + QLatin1Char('/') + QLatin1String(name)));
        const QString working = FuzzScratch::instance().folder() + QStringLiteral("/working");
        FUZZ_CHECK(QDir().mkpath(working));
        m_working =
            ::open(QFile::encodeName(working).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_caller = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_entries = ::opendir(m_folder.c_str());
        FUZZ_CHECK(m_working >= 0 && m_caller >= 0 && m_entries);
        m_workingStamp = stamp(m_working);
    }
    ~Client()
    {
        ::close(m_working);
        ::close(m_caller);
        ::closedir(m_entries);
    }

    static ClientEnvironment environment(const QString &folder)
    {
        ClientEnvironment env;
        env.ProgramFolder = folder;
        return env;
    }
    // Every entry made or removed in the folder moves its times.
    static std::pair<long long, long long> stamp(int dir)
    {
        struct stat info
        {
        };
        FUZZ_CHECK(::fstat(dir, &info) == 0);
        return {info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
    }
    // The listing's own type where it gives one: a look-up per folder and input costs more.
    static bool kept(int dir, const std::string &name, unsigned char type)
    {
        struct stat info
        {
        };
        for (const char *folder : kFolders) {
            if (name != folder)
                continue;
            if (type != DT_UNKNOWN && type != DT_LNK)
                return type == DT_DIR;
            return ::fstatat(dir, name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        return false;
    }

    QString m_programFolder;
    fs::path m_folder;
    fs::path m_file;
    ClientSettings m_settings;
    SilentBoxes m_boxes;
    modMain m_main;
    ClientSettingsFile m_settingsFile;
    int m_working = -1;
    int m_caller = -1;
    DIR *m_entries = nullptr;
    std::pair<long long, long long> m_workingStamp;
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
