#include "mainwindow/TKDXclient.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "mainwindow/ClientRunOutcome.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/IndexOrder.h"
#include "platform/files/AccountStore.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FolderIndex.h"
#include "platform/ini/IniFile.h"
#include "platform/process/ChildProcess.h"
#include "platform/registry/Registry.h"
#include "platform/zip/ZipArchive.h"
#include "setup/AccountSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <utility>

const QString TKDXclient::kProgramName = QStringLiteral("kdxclient");
const QString TKDXclient::kNotFoundText =
    QStringLiteral("Kan het programma 'KDXClient.exe' niet vinden. \n\n"
                   "Start de KDX Client handmatig en sluit hem daarna weer af \n"
                   "en probeer het nog eens.");
const QString TKDXclient::kAppPathsKey = QLatin1String(AccountSetup::kClientAppPathsKey);
const QString TKDXclient::kInBoxCommaText = QStringLiteral("De InBox-map mag geen komma bevatten ");

namespace {

const QString kLocations = QStringLiteral("Locations");

QString withoutTrailingSlash(QString folder)
{
    folder = files::toSlashes(folder);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

// ---- the reaper

TClientReaper::TClientReaper(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TClientReaper::Collect);
}

TClientReaper::~TClientReaper() = default;

void TClientReaper::Adopt(std::unique_ptr<ChildProcess> process)
{
    if (!process)
        return;
    m_processes.push_back(std::move(process));
    Collect();
}

void TClientReaper::Collect()
{
    std::erase_if(m_processes, [](const std::unique_ptr<ChildProcess> &process) {
        return process->poll() != ChildProcess::Status::Running;
    });
    if (m_processes.empty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

// ---- the channel

TKDXclient::TKDXclient(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    m_setup.tmpDataFolder = withoutTrailingSlash(m_setup.tmpDataFolder);
    m_setup.inBoxFolder = withoutTrailingSlash(m_setup.inBoxFolder);
    m_pollTimer.setInterval(kPollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &TKDXclient::PollClient);
    FindClient();
    if (m_clientFolder.isEmpty())
        return;
    UseStore();
}

void TKDXclient::UseStore()
{
    // The client's files lie beside it, or in the account's own store where its folder is the
    // installation's: the same ones the client finds.
    const AccountStore store(m_clientFolder);
    // Another account's store, or one open to it, would hand this account's task files and
    // password to it: the fetch is refused with why.
    if (store.Separate() && !store.Make()) {
        m_storeRefusal = store.Refusal();
        return;
    }
    m_storeRefusal.clear();
    m_clientFilesFolder = store.Folder();
    // An account set up before it had a store of its own would get its task folder only with
    // the client's first run, and its first fetch would find none.
    if (store.Separate()) {
        AccountSetup::Report made;
        AccountSetup::MakeClientFolders(store, made);
        if (m_setup.log) {
            for (const QString &failure : std::as_const(made.failures))
                m_setup.log(QStringLiteral("Fout : ") + failure);
        }
    }
    const QString settingsFile = store.File(QStringLiteral("kdxclient.ini"));
    WriteInBoxRow(settingsFile);
    const IniFile ini(settingsFile);
    m_taskDir = CleanTaskDir(
        ini.readString(kLocations, QStringLiteral("TaskDir"), QStringLiteral("Task\\")));
}

void TKDXclient::RetryRefusedStore()
{
    // The refusal tells the user how to have the folder taken away: the next fetch looks again.
    if (!m_storeRefusal.isEmpty())
        UseStore();
}

TKDXclient::~TKDXclient()
{
    *m_alive = false;
    m_pollTimer.stop();
    // A running client is left to run; the reaper collects it when it ends.
    Release(std::move(m_client));
    for (auto &run : m_settingsRuns)
        Release(std::move(run));
}

void TKDXclient::Release(std::unique_ptr<ChildProcess> process)
{
    if (!process)
        return;
    if (m_setup.reaper)
        m_setup.reaper->Adopt(std::move(process));
    else
        process->poll();
}

QDateTime TKDXclient::Now() const
{
    return m_setup.clock ? m_setup.clock() : QDateTime::currentDateTime();
}

QString TKDXclient::ProgramIn(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const auto path = files::findEntry(folder, kProgramName);
    if (!path)
        return QString();
    std::error_code ec;
    const QFileInfo info(*path);
    if (!std::filesystem::is_regular_file(files::toPath(*path), ec) || !info.isExecutable())
        return QString();
    return *path;
}

void TKDXclient::FindClient()
{
    // The client beside TRV first: the registry entry is anyone's to write.
    m_program = ProgramIn(m_setup.programFolder);
    if (!m_program.isEmpty()) {
        m_clientFolder = withoutTrailingSlash(m_setup.programFolder);
        return;
    }
    if (m_setup.registryPath.isEmpty())
        return;
    const QString folder = withoutTrailingSlash(
        Registry(m_setup.registryPath)
            .readString(Registry::Root::LocalMachine, kAppPathsKey, QStringLiteral("path"))
            .value_or(QString()));
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder.contains(u'\0'))
        return;
    m_program = ProgramIn(folder);
    if (!m_program.isEmpty())
        m_clientFolder = folder;
}

void TKDXclient::WriteInBoxRow(const QString &path)
{
    const QString inBox = m_setup.inBoxFolder;
    // The client splits the row at every comma.
    if (inBox.contains(u',')) {
        ShowLastError(kInBoxCommaText, inBox);
        return;
    }
    IniFile ini;
    // A file marked read-only stays as it is, also for a user whom the system would let write.
    const QFileInfo info(path);
    const bool readOnly =
        info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
    const bool written =
        !readOnly && ini.load(path) &&
        ini.writeString(kLocations, QStringLiteral("Defaultpath25"),
                        QStringLiteral("Corvell, ") + inBox + QStringLiteral("/, replace")) &&
        ini.save();
    // Unnoticed, the client would go on filling an old InBox.
    if (!written)
        ShowLastError(QStringLiteral("Kan het bestand niet opslaan"), path);
}

QString TKDXclient::CleanTaskDir(const QString &value)
{
    const QString fallback = QStringLiteral("Task/");
    QString dir = files::toSlashes(value.trimmed());
    if (dir.isEmpty() || dir.startsWith(u'/') || QDir::isAbsolutePath(dir) || dir.contains(u'\0') ||
        dir.contains(u':'))
        return fallback;
    const QStringList parts = dir.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return fallback;
    return parts.join(u'/') + u'/';
}

QString TKDXclient::TaskFolder() const
{
    if (m_clientFilesFolder.isEmpty())
        return QString();
    return files::resolveCase(m_clientFilesFolder + u'/' + m_taskDir);
}

QString TKDXclient::LogFolder() const
{
    if (m_clientFilesFolder.isEmpty())
        return QString();
    return files::resolveCase(m_clientFilesFolder + QStringLiteral("/log"));
}

int TKDXclient::ClientProcessId() const
{
    return m_client ? static_cast<int>(m_client->pid()) : -1;
}

// ---- task files

QString TKDXclient::OwnerWord(int ownerType)
{
    switch (ownerType) {
    case FetchOwner::NlRadar:
        return QStringLiteral("CVRADARNL");
    case FetchOwner::DlRadar:
        return QStringLiteral("CVRADARDL");
    case FetchOwner::GbRadar:
        return QStringLiteral("CVRADARGB");
    case FetchOwner::Satellite:
        return QStringLiteral("CVSAT");
    case FetchOwner::Charts:
        return QStringLiteral("CVCHARTS");
    case FetchOwner::NationalObservations:
        return OwnerWord(7);
    default:
        return QStringLiteral("CVNLDATA%1").arg(ownerType - 7, 2, 10, QLatin1Char('0'));
    }
}

bool TKDXclient::IsOwnTaskFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines read in pieces of at most 79 characters, as the files have always been read.
    while (!file.atEnd()) {
        const QByteArray piece = file.readLine(80).toUpper();
        if (piece.contains("DESCRIPTION") && piece.contains("CORVELL"))
            return true;
    }
    return false;
}

void TKDXclient::ClearOldTaskFiles()
{
    RetryRefusedStore();
    const QString folder = TaskFolder();
    if (!folder.isEmpty()) {
        for (const QString &name : files::matchingFiles(folder, QStringLiteral("*.Get"))) {
            const QString path = folder + u'/' + name;
            if (IsOwnTaskFile(path))
                QFile::remove(path);
        }
    }
    m_taskOwnerType = -1;
    m_unwritableTaskFiles.clear();
}

bool TKDXclient::AddTaskLine(int ownerType, const QString &name)
{
    // A line break would add keys of its own to the task.
    if (name.contains(u'\r') || name.contains(u'\n'))
        return false;
    const QString folder = TaskFolder();
    if (folder.isEmpty())
        return false;
    if (ownerType == FetchOwner::NationalObservations)
        ownerType = 7;
    if (ownerType != m_taskOwnerType) {
        m_taskOwnerType = ownerType;
        m_taskFileName = Now().toString(QStringLiteral("yyyyMMddHHmm")) +
                         QStringLiteral("_%1.Get").arg(ownerType, 2, 10, QLatin1Char('0'));
    }
    QFile file(folder + u'/' + m_taskFileName);
    const bool started = file.exists();
    QByteArray text;
    if (!started) {
        text += "owner = " + OwnerWord(ownerType).toLatin1() + "\r\n";
        text += "location = /\r\n";
        text += "description = Corvell\r\n";
    }
    text += "file = " + name.toLatin1() + "\r\n";
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) == text.size())
        return true;
    // Else the user learns only that the client fetched nothing. One line per file: the
    // builder adds many names to each.
    if (!m_unwritableTaskFiles.contains(file.fileName())) {
        m_unwritableTaskFiles << file.fileName();
        if (m_setup.log)
            m_setup.log(QStringLiteral("Fout : Kan het taakbestand niet schrijven: ") +
                        file.fileName() + QStringLiteral(" (") + file.errorString() + u')');
    }
    return false;
}

// ---- the client's runs

bool TKDXclient::StartFetchRun()
{
    if (m_client)
        return true;
    // The client would fill the InBox while the import takes from it, and the tick of its
    // end would start a second import inside this one.
    if (m_importing) {
        m_fetchAsked = true;
        return true;
    }
    RetryRefusedStore();
    m_runFailed = false;
    ShowStatus(QStringLiteral("Bezig met ophalen bestanden"));
    auto process = std::make_unique<ChildProcess>();
    ChildProcess::Options options;
    options.discardOutput = true;
    m_runEnd.reset();
    m_logsBefore = ClientRunOutcome::LogNames(LogFolder());
    m_inBoxBefore = FetchedInInBox();
    const bool started = m_storeRefusal.isEmpty() && !m_program.isEmpty() &&
                         process->start(m_program, {QStringLiteral("COMM")}, options) == 0;
    // Also after a failed start: the next tick imports what the InBox holds.
    m_pollTimer.start();
    if (!m_storeRefusal.isEmpty()) {
        // The status bar in short, the log why and what to do.
        Failed({FetchFailure::Other,
                QStringLiteral("uw eigen map voor de client wordt niet gebruikt"),
                QStringLiteral("Fout : ") + m_storeRefusal});
        return false;
    }
    if (!started) {
        if (m_setup.message)
            m_setup.message(kNotFoundText);
        Failed(ClientRunOutcome::NotStarted());
        return false;
    }
    m_client = std::move(process);
    return true;
}

bool TKDXclient::StartSettingsRun()
{
    std::erase_if(m_settingsRuns, [](const std::unique_ptr<ChildProcess> &run) {
        return run->poll() != ChildProcess::Status::Running;
    });
    auto process = std::make_unique<ChildProcess>();
    ChildProcess::Options options;
    options.discardOutput = true;
    if (m_program.isEmpty() || process->start(m_program, {}, options) != 0) {
        if (m_setup.message)
            m_setup.message(kNotFoundText);
        return false;
    }
    // Nothing waits for the settings window; the reaper collects it when it closes.
    if (m_setup.reaper)
        m_setup.reaper->Adopt(std::move(process));
    else
        m_settingsRuns.push_back(std::move(process));
    return true;
}

bool TKDXclient::IsClientRunning()
{
    if (m_client) {
        const ChildProcess::Status status = m_client->poll();
        if (status == ChildProcess::Status::Running)
            return true;
        m_runEnd = RunEnd{status, m_client->exitCode()};
    }
    m_client.reset();
    m_pollTimer.stop();
    return false;
}

void TKDXclient::PollClient()
{
    if (IsClientRunning())
        return;
    ReportRun();
    ProcessFetched();
}

void TKDXclient::ReportRun()
{
    const std::optional<RunEnd> end = std::exchange(m_runEnd, std::nullopt);
    if (!end)
        return;
    const auto failure = ClientRunOutcome::FailureOf(end->status, end->code);
    if (!failure)
        return;
    // The client that was open writes a log of its own, which is not this run's.
    const bool ownLog = !(end->status == ChildProcess::Status::Exited &&
                          end->code == ClientRunOutcome::AlreadyRunning);
    // Why first, in the system's words, then the client's own.
    Failed(*failure);
    if (m_setup.log && ownLog) {
        for (const QString &line : ClientRunOutcome::ErrorLines(LogFolder(), m_logsBefore))
            m_setup.log(QStringLiteral("KDXClient: ") + line);
    }
}

void TKDXclient::Failed(const ClientRunOutcome::Failure &failure)
{
    m_runFailed = failure.fetchFailed;
    if (m_setup.log && !failure.told.isEmpty())
        m_setup.log(failure.told);
    // A fetch that worked ends on what it brought, also where the client failed at another task.
    if (m_setup.failed && failure.fetchFailed)
        m_setup.failed(failure.kind, failure.text);
}

void TKDXclient::ShowStatus(const QString &text, int)
{
    if (m_setup.status)
        m_setup.status(text);
}

// ---- the import

bool TKDXclient::IsFetchedArchive(const QString &name)
{
    static const QStringList prefixes = {"WK", "WL", "TK", "TM", "TL", "R1", "R8",
                                         "RD", "RG", "OB", "OL", "OR", "PP", "TN",
                                         "TX", "RR", "PR", "EI", "EV", "EP"};
    const QString file = QFileInfo(files::toSlashes(name)).fileName().toUpper();
    return file.size() == 12 && file.contains(QStringLiteral(".ZIP")) &&
           prefixes.contains(file.left(2));
}

void TKDXclient::DeleteFilesOlderThan(const QString &folder, const QString &pattern, int hours,
                                      const QDateTime &now, const QSet<QString> &kept)
{
    if (folder.isEmpty())
        return;
    QDateTime limit = now;
    while (hours > 23) {
        limit = limit.addDays(-1);
        hours -= 24;
    }
    limit = limit.addSecs(-3600LL * hours);
    for (const QString &name : files::matchingFiles(folder, pattern)) {
        const QString path = folder + u'/' + name;
        if (!kept.contains(name) && QFileInfo(path).lastModified() < limit)
            QFile::remove(path);
    }
}

bool TKDXclient::ProcessFetched()
{
    if (m_importing)
        return false;
    m_importing = true;
    const std::shared_ptr<bool> alive = m_alive;
    const bool handled = Import();
    if (!*alive)
        return handled;
    m_importing = false;
    if (std::exchange(m_fetchAsked, false))
        StartFetchRun();
    return handled;
}

namespace {

// The copy of an archive gets the archive's time, which marks it as taken, only once its import
// is complete; till then, also after a cut, it has a time the archive cannot have. A half copy
// goes at once.
bool copyForImport(const QString &source, const QString &target, QString &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path to = files::toPath(target);
    if (fs::copy_file(files::toPath(source), to, fs::copy_options::overwrite_existing, ec)) {
        error = IndexDispatch::SetTime(
            target, IndexDispatch::UntakenTime(QFileInfo(source).lastModified()));
        if (error.isEmpty())
            return true;
    } else {
        error = QString::fromStdString(ec.message()) + QStringLiteral(": ") + target;
    }
    std::error_code ignored;
    if (fs::is_regular_file(to, ignored))
        fs::remove(to, ignored);
    return false;
}

// What the copy in TmpData says of the InBox's archive it came from: the archive's own time once
// taken, the waiting time while it waits for a sound database, the untaken time otherwise.
enum class CopyMark { None, Taken, Waiting };

CopyMark markOf(const QFileInfo &copy, const QFileInfo &fetched)
{
    if (!copy.isFile() || !fetched.isFile() || copy.size() != fetched.size())
        return CopyMark::None;
    if (IndexDispatch::HasTimeOf(copy.lastModified(), fetched.lastModified()))
        return CopyMark::Taken;
    if (IndexDispatch::WaitsFor(copy.lastModified(), fetched.lastModified()))
        return CopyMark::Waiting;
    return CopyMark::None;
}

// The copy's mark: taken, or waiting for a sound database. False when it could not be marked.
bool mark(const QString &source, const QString &target, bool waiting)
{
    const QFileInfo fetched(source);
    if (!fetched.isFile())
        return true;
    const QDateTime time =
        waiting ? IndexDispatch::WaitingTime(fetched.lastModified()) : fetched.lastModified();
    return IndexDispatch::SetTime(target, time).isEmpty();
}

} // namespace

void TKDXclient::Report(const QString &text)
{
    ShowStatus(text);
    if (m_setup.log)
        m_setup.log(text);
}

bool TKDXclient::Import()
{
    const QString work = m_setup.tmpDataFolder;
    const QString inBox = m_setup.inBoxFolder;
    m_archiveList.clear();
    // Those that wait for a sound database are taken again once it is.
    const bool sound = !m_setup.module || m_setup.module->TakesImports();
    // A new database holds nothing of what earlier runs imported into the one it replaced.
    const bool refill = sound && m_setup.module && m_setup.module->IsNewDatabase();
    if (refill)
        WaitForNewDatabase();
    if (!work.isEmpty() && !inBox.isEmpty()) {
        for (const QString &name : files::matchingFiles(inBox, QStringLiteral("*.zip"))) {
            if (!IsFetchedArchive(name))
                continue;
            const CopyMark copy =
                markOf(QFileInfo(work + u'/' + name), QFileInfo(inBox + u'/' + name));
            if (copy == CopyMark::Taken || (!sound && copy == CopyMark::Waiting))
                continue;
            m_archiveList << name;
        }
    }
    if (m_archiveList.isEmpty()) {
        if (refill)
            m_setup.module->NewDatabaseFilled();
        EndRun(false);
        return false;
    }
    // A refusal of the disk stops the import; what it did not finish stays for the next run.
    QString stopped;
    QStringList copied;
    for (const QString &name : std::as_const(m_archiveList)) {
        QString error;
        if (copyForImport(inBox + u'/' + name, work + u'/' + name, error)) {
            copied << name;
            continue;
        }
        // An archive that did not arrive whole is left for the next run.
        Report(QStringLiteral("Fout : ") + error);
        if (IndexDispatch::DiskRefused(error)) {
            stopped = error;
            break;
        }
    }
    m_archiveList = stopped.isEmpty() ? copied : QStringList();
    const QDateTime now = Now();
    const std::shared_ptr<bool> alive = m_alive;
    bool handled = false;
    if (stopped.isEmpty()) {
        // A switch of situations may have closed the connection; it keeps its folder.
        if (m_setup.module && !m_setup.module->NimbarDatabase.isConnected())
            m_setup.module->NimbarDatabase.connect();
        for (const char *pattern : {"*.inf", "*.bin", "*.txt", "*.shw", "*.jpg"})
            DeleteFilesOlderThan(work, QLatin1String(pattern), 0, now);
        // What an unpacking that was cut off was writing.
        ziparchive::removeLeftTemporaries(work);
    }

    // Listed once; the extraction tells it every file it writes.
    files::FolderIndex folder(work);
    if (stopped.isEmpty())
        folder.Refresh();
    while (!m_archiveList.isEmpty()) {
        const QString name = m_archiveList.takeFirst();
        ShowStatus(QStringLiteral("Uitpakken: ") + name);
        if (name.mid(name.lastIndexOf(u'.')).toUpper() == QLatin1String(".ZIP")) {
            const ziparchive::Result result = ziparchive::extractAll(work + u'/' + name, folder);
            if (result.status == ziparchive::Status::WriteFailed) {
                Report(QStringLiteral("Fout : ") + result.message);
                stopped = result.message;
                m_archiveList.clear();
            }
        }
        QCoreApplication::processEvents();
        if (!*alive)
            return false;
    }

    QSet<QString> failed;
    QSet<QString> waiting;
    if (stopped.isEmpty()) {
        QStringList indexFiles;
        for (const QString &name : files::matchingFiles(work, QStringLiteral("*.inf"))) {
            if (QFileInfo(work + u'/' + name).size() != 0)
                indexFiles << name;
        }
        IndexOrder::Order(indexFiles, ImportRoad::Client);
        handled = Dispatch(indexFiles, folder, stopped, failed, waiting);
        if (!*alive)
            return handled;
    }
    if (!stopped.isEmpty()) {
        Report(IndexDispatch::kStopped + stopped);
        return handled;
    }

    // An archive whose index file failed is taken again at the next run, one that the
    // database's damage refused once the database is sound.
    for (const QString &name : std::as_const(copied)) {
        const QString copy = work + u'/' + name;
        const bool waits = IndexDispatch::Holds(copy, waiting);
        if ((waits || !IndexDispatch::Holds(copy, failed)) &&
            !mark(inBox + u'/' + name, copy, waits) && m_setup.log)
            m_setup.log(IndexDispatch::MarkedLine(copy, false));
    }
    // Whatever did not go in still waits with its own mark.
    if (refill)
        m_setup.module->NewDatabaseFilled();
    // However old, those that wait stay, with the InBox's archive whose time they keep.
    const QSet<QString> kept = Waiting();
    DeleteFilesOlderThan(work, QStringLiteral("*.zip"), 24, now, kept);
    DeleteFilesOlderThan(inBox, QStringLiteral("*.zip"), 24, now, kept);
    EndRun(true, !waiting.isEmpty());
    return handled;
}

void TKDXclient::WaitForNewDatabase()
{
    const QString work = m_setup.tmpDataFolder;
    const QString inBox = m_setup.inBoxFolder;
    if (work.isEmpty() || inBox.isEmpty())
        return;
    // Marked before anything is taken, so that what a cut leaves is taken at the next run.
    for (const QString &name : files::matchingFiles(inBox, QStringLiteral("*.zip"))) {
        const QString copy = work + u'/' + name;
        if (IsFetchedArchive(name) &&
            markOf(QFileInfo(copy), QFileInfo(inBox + u'/' + name)) == CopyMark::Taken &&
            !mark(inBox + u'/' + name, copy, true) && m_setup.log)
            m_setup.log(IndexDispatch::MarkedLine(copy, false));
    }
}

TKDXclient::InBoxArchives TKDXclient::FetchedInInBox() const
{
    InBoxArchives archives;
    const QString inBox = m_setup.inBoxFolder;
    if (inBox.isEmpty())
        return archives;
    for (const QString &name : files::matchingFiles(inBox, QStringLiteral("*.zip"))) {
        const QFileInfo file(inBox + u'/' + name);
        if (IsFetchedArchive(name) && file.isFile())
            archives.insert(name, {file.size(), file.lastModified()});
    }
    return archives;
}

int TKDXclient::CameWithRun() const
{
    int came = 0;
    const InBoxArchives now = FetchedInInBox();
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (m_inBoxBefore.value(it.key()) != it.value())
            ++came;
    }
    return came;
}

void TKDXclient::EndRun(bool imported, bool damaged)
{
    if (!std::exchange(m_runFailed, false)) {
        if (damaged)
            Report(FetchStatus::DamagedDatabase(CameWithRun()));
        else
            ShowStatus(imported ? FetchStatus::kFetchedAndImported : FetchStatus::kNothingFetched);
        return;
    }
    // The status bar ends on why the run failed, with what it brought; the archives an earlier
    // run left are not the failed run's.
    if (m_setup.brokenOff)
        m_setup.brokenOff(CameWithRun());
    ShowStatus(FetchStatus::kNothingFetched);
}

QSet<QString> TKDXclient::Waiting() const
{
    QSet<QString> names;
    const QString work = m_setup.tmpDataFolder;
    if (work.isEmpty())
        return names;
    for (const QString &name : files::matchingFiles(work, QStringLiteral("*.zip"))) {
        if (markOf(QFileInfo(work + u'/' + name), QFileInfo(m_setup.inBoxFolder + u'/' + name)) ==
            CopyMark::Waiting)
            names.insert(name);
    }
    return names;
}

bool TKDXclient::Dispatch(QStringList &indexFiles, const files::FolderIndex &folder,
                          QString &stopped, QSet<QString> &failed, QSet<QString> &waiting)
{
    const QString work = m_setup.tmpDataFolder;
    const std::shared_ptr<bool> alive = m_alive;
    bool handled = false;
    while (!indexFiles.isEmpty()) {
        const QString name = indexFiles.takeFirst();
        const QString base = name.left(name.indexOf(u'.'));
        handled = true;
        ShowStatus(QStringLiteral("Verwerken: ") + base);
        const IndexDispatch::Entry *entry = IndexDispatch::Find(base);
        if (!entry) {
            ShowStatus(IndexDispatch::kNoAction + base);
        } else {
            ShowStatus(QLatin1String(entry->logText) + base + u')');
            if (m_setup.module) {
                const QString index =
                    folder.Find(base + QStringLiteral(".INF"))
                        .value_or(work + QStringLiteral("/") + base + QStringLiteral(".INF"));
                const db::Result imported =
                    IndexDispatch::Run(*entry, *m_setup.module, index, work + u'/');
                if (!imported.ok()) {
                    Report(QStringLiteral("Fout : ") + imported.error);
                    // The index files after it would meet the same disk.
                    if (IndexDispatch::Stops(imported)) {
                        stopped = imported.error;
                        return handled;
                    }
                    const QString indexName = QFileInfo(index).fileName().toLower();
                    if (IndexDispatch::WaitsForSoundDatabase(imported))
                        waiting.insert(indexName);
                    else if (IndexDispatch::MayPass(imported))
                        failed.insert(indexName);
                }
            }
        }
        QCoreApplication::processEvents();
        if (!*alive)
            return handled;
    }
    return handled;
}
