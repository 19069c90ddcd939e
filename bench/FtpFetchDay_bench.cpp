// A whole day's fetch through TRV's own FTP fetch thread against a loopback server holding the
// provider's archives of the day, and the radar and satellite pictures of the week before it in
// their folders: what the server was asked for and sent, as counters. BM_FetchDay/pyftpdlib/
// outages:0 is one "Eenmalig ophalen"; /outages:3 is three that find the server gone, then one
// that finds it. BM_FetchDay/vsftpd/outages:0 is the one fetch against vsftpd, which answers a
// LIST of a name that is not there with an empty listing, where pyftpdlib refuses it; the
// pyftpdlib_names_* ones are that fetch against servers that answer LIST of any name with their
// folder, with 550, with 501 or with "total 0".
// Counters: requests (served by the cycle that connects), lists (of which name_lists asked for one
// name), listed_bytes, retrs, sent_bytes; the time is that cycle with its import.
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FetchSettings.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/TCommDataKind.h"
#include "mainwindow/TFtpCommThread.h"
#include "platform/db/Query.h"
#include "tests/fixtures/FetchChoices.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using testsupport::PeerProcess;

// 10 March 2024, five to midnight: the day's last pictures are the newest.
const double kDay = *EncodeDate(2024, 3, 10);
const double kNow = kDay + (23 * 60 + 55) / 1440.0;

ProviderDataSet::Shape dayShape()
{
    ProviderDataSet::Shape shape;
    shape.regions = {1, 2, 3, 4, 5, 6};
    shape.stationsPerRegion = 4;
    shape.nationalStations = 24;
    shape.ensembleMembers = 20;
    return shape;
}

// The server's tree: every archive in its kind's folder, stamped an hour before now.
struct ServerTree
{
    QTemporaryDir root;
    bool ok = false;

    ServerTree()
    {
        if (!std::getenv("TARVOLA_SOURCE_DIR"))
            ::setenv("TARVOLA_SOURCE_DIR", TARVOLA_SOURCE_DIR, 1);
        QList<ProviderDataSet::Archive> archives = ProviderDataSet::day(kDay, dayShape());
        ProviderDataSet::Shape pictures = dayShape();
        pictures.kinds = ProviderDataSet::RadarNl | ProviderDataSet::RadarDl |
                         ProviderDataSet::RadarGb | ProviderDataSet::Satellite;
        for (int d = 1; d <= 6; ++d)
            archives << ProviderDataSet::day(kDay - d, pictures);
        const RemoteFolderFlags all{true, true, true, true};
        const QDateTime when = QDateTime::currentDateTime().addSecs(-3600);
        ok = root.isValid();
        for (const ProviderDataSet::Archive &archive : archives) {
            const QString folder = root.filePath(
                CommDataKinds::FolderOf(CommDataKinds::Classify(archive.name), all).folder);
            QString error;
            ok = ok && QDir().mkpath(folder) &&
                 !ProviderDataSet::writeArchives({archive}, folder, &error).isEmpty();
            QFile file(folder + "/" + archive.name);
            ok = ok && file.open(QIODevice::ReadWrite) &&
                 file.setFileTime(when, QFileDevice::FileModificationTime);
        }
    }
};

const ServerTree &serverTree()
{
    static const ServerTree tree;
    return tree;
}

// What the user asks for: every kind, two regions, the radar of all three countries.
FetchSettings daySettings()
{
    FetchSettings f = FetchSettings::Defaults(kNow);
    FetchChoices::chooseEveryKind(f, true);
    f.bNlHighres = false;
    f.OphNslInterval = 15;
    f.OphNslRecentAantal = 6;
    f.OphTijdvak = false;
    return f;
}

enum class Peer { Pyftpdlib, Vsftpd };

UserSettings dayUser(Peer peer)
{
    UserSettings user = UserSettings::Defaults();
    user.CommMethod = 1;
    // vsftpd takes anonymous log-ins only.
    user.UserCode = peer == Peer::Vsftpd ? QStringLiteral("anonymous") : QStringLiteral("boer");
    user.PassWord = QStringLiteral("bench-password");
    user.isPassive = true;
    user.CableLanConnection = true;
    user.RegionCount = 2;
    user.Regions[0] = 1;
    user.Regions[1] = 2;
    return user;
}

// TRV's side: the current data, its work folder and the fetch thread.
struct Trv
{
    QTemporaryDir dir;
    TSysInfo clock{[] { return kNow; }};
    RecordingOwner owner;
    std::unique_ptr<TNimbarDbModule> module;
    std::unique_ptr<TFtpCommThread> thread;

    Trv()
    {
        QDir().mkpath(dir.filePath("data"));
        QDir().mkpath(dir.filePath("TmpData"));
        module = std::make_unique<TNimbarDbModule>(dir.filePath("data"), dir.path(), "NimbdAkt");
        module->CreateDatabase(dir.filePath("data"));
        module->OpenDatabase(dir.filePath("data"), "NimbdAkt");
        module->SetSysInfo(&clock);
        thread = std::make_unique<TFtpCommThread>(&owner, module.get());
        thread->SetClock([] { return kNow; });
        thread->SetDebugLevel(30);
        thread->SetWorkFolder(dir.filePath("TmpData"));
    }
    ~Trv() { thread->Stop(); }

    int ends() const
    {
        return int(owner.lines(0)
                       .filter(QRegularExpression(
                           "^(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                       .size());
    }

    // "Eenmalig ophalen": the job of the settings handed to the thread, up to the cycle's end.
    bool fetchNow(const QString &server, Peer peer)
    {
        const FetchSettings fetch = daySettings();
        const UserSettings user = dayUser(peer);
        std::unique_ptr<db::Query> query = module->CreateQuery();
        FetchRequestRouter router(thread.get(), nullptr);
        for (const WantedFile &file :
             FetchJobBuilder::Build(fetch, user, *module, query.get(), clock))
            router.QueueFetchRequest(file.ownerType, file.name, 1);
        module->FreeQuery(std::move(query));
        router.HandOver(FetchJobBuilder::ConnectionOf(user, server));
        const int before = ends();
        thread->Wake();
        return testsupport::waitFor(
            [&] {
                owner.deliver();
                return ends() > before;
            },
            600000);
    }
};

bool startServer(PeerProcess &server, Peer peer, const QStringList &options)
{
    if (peer == Peer::Vsftpd) {
        return server.start(PeerProcess::script("vsftpd_server.py"),
                            {"--root", serverTree().root.path(), "--commands", "--transfers",
                             "--quiet", "--lifetime", "900"});
    }
    return server.start(PeerProcess::script("ftp_server.py"),
                        QStringList{"--root", serverTree().root.path(), "--user",
                                    "boer:bench-password", "--commands", "--transfers", "--quiet",
                                    "--lifetime", "900"} +
                            options);
}

void count(benchmark::State &state, PeerProcess &server, int requests)
{
    double lists = 0, nameLists = 0, listed = 0, retrs = 0, sent = 0;
    for (const QString &line : server.lines()) {
        if (line.startsWith("CMD LIST")) {
            ++lists;
            nameLists += line.startsWith("CMD LIST ");
        } else if (line.startsWith("CMD RETR "))
            ++retrs;
        else if (line.startsWith("LISTED "))
            listed += line.mid(7).toDouble();
        else if (line.startsWith("SENT "))
            sent += line.mid(5).toDouble();
    }
    state.counters["requests"] = requests;
    state.counters["lists"] = lists;
    state.counters["name_lists"] = nameLists;
    state.counters["listed_bytes"] = listed;
    state.counters["retrs"] = retrs;
    state.counters["sent_bytes"] = sent;
}

// state.range(0): the fetches that find the server gone before the one that finds it; options:
// how a pyftpdlib server answers.
void BM_FetchDay(benchmark::State &state, Peer peer, const QStringList &options = {})
{
    if (!serverTree().ok) {
        state.SkipWithError("the server's tree could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto trv = std::make_unique<Trv>();
        const QString gone = QStringLiteral("127.0.0.1:%1").arg(PeerProcess::closedPort());
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            if (!trv->fetchNow(gone, peer)) {
                state.SkipWithError("a fetch without the server did not end");
                return;
            }
        }
        PeerProcess server;
        if (!startServer(server, peer, options)) {
            state.SkipWithError(server.error().toStdString().c_str());
            return;
        }
        state.ResumeTiming();
        if (!trv->fetchNow(QStringLiteral("127.0.0.1:%1").arg(server.port()), peer)) {
            state.SkipWithError("the fetch did not end");
            return;
        }
        state.PauseTiming();
        const int requests =
            int(trv->owner.lines(30).filter(QRegularExpression("^GetFile ")).size());
        count(state, server, requests);
        trv.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_FetchDay, pyftpdlib, Peer::Pyftpdlib)
    ->ArgName("outages")
    ->Arg(0)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FetchDay, vsftpd, Peer::Vsftpd)
    ->ArgName("outages")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FetchDay, pyftpdlib_names_folder, Peer::Pyftpdlib,
                  QStringList{"--list-names", "folder"})
    ->ArgName("outages")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FetchDay, pyftpdlib_names_550, Peer::Pyftpdlib,
                  QStringList{"--list-names", "refuse"})
    ->ArgName("outages")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FetchDay, pyftpdlib_names_501, Peer::Pyftpdlib,
                  QStringList{"--list-names", "refuse-501"})
    ->ArgName("outages")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FetchDay, pyftpdlib_names_total0, Peer::Pyftpdlib,
                  QStringList{"--list-names", "total-0"})
    ->ArgName("outages")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
