#include "tests/reliability/fuzz/ClientFuzzRun.h"

#include "client/base/ClientEnvironment.h"
#include "platform/zip/ZipArchive.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/support/ClientSessionSettings.h"

#include <QDir>
#include <QFile>

const QByteArray ClientFuzzRun::kSettingsBytes = "[Server]\r\nPassword=K=-:U=]YWCSOESGK6\r\n";

namespace {

ClientEnvironment environment(const QString &folder)
{
    ClientEnvironment env;
    env.ProgramFolder = folder;
    env.VersionMajor = 2;
    env.VersionMinor = 1;
    env.VersionRevision = 4;
    env.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7)); };
    return env;
}

} // namespace

ClientFuzzRun &ClientFuzzRun::instance()
{
    static ClientFuzzRun run;
    return run;
}

ClientFuzzRun::ClientFuzzRun()
    : m_folder(FuzzScratch::instance().folder() + QStringLiteral("/client")),
      main(environment(m_folder), settings, boxes), zip(main, session)
{
    // libzip draws on the crypto library, which frees a thread's share when the thread ends,
    // but not once its own clean-up at exit has run. Starting it before this object is made
    // puts that clean-up after this object's, which ends the zip engine's thread.
    const QString scratch = FuzzScratch::instance().folder();
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("start.txt"), "start") &&
               ziparchive::create(scratch + QStringLiteral("/start.zip"),
                                  {scratch + QStringLiteral("/start.txt")})
                   .ok());
    FUZZ_CHECK(QFile::remove(scratch + QStringLiteral("/start.zip")) &&
               QFile::remove(scratch + QStringLiteral("/start.txt")));
}

ClientSettings ClientFuzzRun::defaults() const
{
    ClientSettings s;
    clientsession::useFolders(s);
    s.DefaultPath[0] = {QStringLiteral("Meteo"), QStringLiteral("Meteo/"), QString()};
    s.DefaultPath[25] = {QStringLiteral("Corvell"), QStringLiteral("TrvInBox/"),
                         QStringLiteral("replace")};
    return s;
}

void ClientFuzzRun::reset()
{
    FUZZ_CHECK(QDir(m_folder).removeRecursively());
    for (const char *sub : {"In", "Out", "Task", "Temp", "Meteo", "TrvInBox"})
        FUZZ_CHECK(QDir().mkpath(path(QLatin1String(sub))));
    FUZZ_CHECK(
        FuzzScratch::instance().write(QStringLiteral("client/kdxclient.ini"), kSettingsBytes));
    settings = defaults();
    session = SessionState();
}
