// "kdxclient.ini": whatever the file holds, the settings written from it read back the same.
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/modMain.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"
#include "tests/reliability/fuzz/SilentBoxes.h"

#include <QDir>

namespace {

struct Run
{
    explicit Run(const QString &folder) : main(environment(folder), settings, boxes) {}
    static ClientEnvironment environment(const QString &folder)
    {
        ClientEnvironment env;
        env.ProgramFolder = folder;
        return env;
    }
    ClientSettings settings;
    SilentBoxes boxes;
    modMain main;
};

ClientSettings readSettings(const QString &folder, const QString &registry, bool writeBack)
{
    Run run(folder);
    ClientSettingsFile file(run.main, registry);
    file.ReadIniFile();
    if (writeBack)
        file.WriteIniFile();
    return run.settings;
}

} // namespace

FUZZ_TARGET(kdxclient_ini)
{
    // The folders the file names are made when missing: only plain names inside the program
    // folder may be tried here.
    QByteArray bytes = FuzzScratch::bytes(data, size);
    bytes.replace('/', '_').replace('\\', '_');
    const QString folder = FuzzScratch::instance().folder() + QStringLiteral("/program");
    const QString registry = FuzzScratch::instance().folder() + QStringLiteral("/client.ini");
    QDir(folder).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder));
    FUZZ_CHECK(FuzzScratch::instance().write(QStringLiteral("program/kdxclient.ini"), bytes));

    const ClientSettings first = readSettings(folder, registry, true);
    const ClientSettings second = readSettings(folder, registry, false);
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
