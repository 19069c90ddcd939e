// The processor time (user + system) the client's blocking FTP session spends on a 50 MB download
// from a loopback server, against the curl command line fetching the same file in the same run.
// A session that sleeps while nothing arrives costs little more than curl; one that wakes up to
// poll costs in proportion to the transfer's length.
#include "client/transport/clsFTP.h"

#include "bench/LoopbackFtpServer.h"

#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <sys/resource.h>

using namespace benchsupport;

namespace {

double seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User plus system seconds of this process, or of its ended and waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// curl's processor seconds per download, measured first; the session's figure is a ratio to it.
double g_curlSeconds = 0;

void BM_CurlDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString target = peer.local.filePath("curl.bin");
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(peer.server.port());
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"--silent", "--show-error", "--output", target, url});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    if (testsupport::readFile(target) != testsupport::readFile(peer.root.filePath("big.bin")))
        state.SkipWithError("the downloaded file differs");
    g_curlSeconds =
        (cpuSeconds(RUSAGE_CHILDREN) - before) / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = g_curlSeconds * 1000;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Like one curl run: log in, list, download, quit.
void BM_SessionDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const double before = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        clsFTP ftp;
        ftp.setRemoteServer(QStringLiteral("127.0.0.1"));
        ftp.setRemotePort(peer.server.port());
        ftp.setUserName(QStringLiteral("anonymous"));
        ftp.setPassword(QStringLiteral("bench@example.nl"));
        ftp.setPassiveMode(true);
        ftp.setLocalDir(peer.local.path());
        if (!ftp.Connect() || !ftp.DirectoryList(QStringLiteral("big.bin")) ||
            ftp.DirectoryFiles().count() != 1) {
            state.SkipWithError("log-in or listing failed");
            return;
        }
        if (!ftp.FileDownload(ftp.DirectoryFiles().at(0), QStringLiteral("session.bin"), true)) {
            state.SkipWithError("download failed");
            return;
        }
        ftp.Disconnect();
    }
    if (testsupport::readFile(peer.local.filePath("session.bin")) !=
        testsupport::readFile(peer.root.filePath("big.bin")))
        state.SkipWithError("the downloaded file differs");
    const double perDownload =
        (cpuSeconds(RUSAGE_SELF) - before) / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perDownload * 1000;
    if (g_curlSeconds > 0)
        state.counters["x_curl"] = perDownload / g_curlSeconds;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_SessionDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
