#include "tests/reliability/fuzz/ClientFuzzRun.h"

#include "client/base/ClientEnvironment.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/support/ClientSessionSettings.h"

#include <QDir>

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
