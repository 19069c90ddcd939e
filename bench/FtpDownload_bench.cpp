// Downloading 50 MB and listing 2,000 files from a loopback FTP server: the client's transport
// and TRV's platform/ftp against the curl command line, from the same server in the same run.
// Run interleaved: bench_ftp_download --benchmark_enable_random_interleaving=true
#include "client/transport/clsFTPClient.h"

#include "bench/LoopbackFtpServer.h"
#include "platform/ftp/FtpClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace benchsupport;

namespace {

// Runs the event loop until the client reports the end of its operation.
int runUntil(clsFTPClient &client, void (clsFTPClient::*done)(int))
{
    int status = -1;
    QEventLoop loop;
    QObject::connect(&client, done, &loop, [&](int s) {
        status = s;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return status;
}

void BM_ClientDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString target = peer.local.filePath("client.bin");
    // Like one curl run: log in, download, quit.
    for (auto _ : state) {
        clsFTPClient client;
        client.setFtpServer("127.0.0.1");
        client.setRemotePort(peer.server.port());
        client.setPassiveMode(true);
        client.Connect();
        if (runUntil(client, &clsFTPClient::OnConnect) != 0) {
            state.SkipWithError("log-in failed");
            return;
        }
        client.DownloadFile("big.bin", target, true);
        if (runUntil(client, &clsFTPClient::OnDownloadFile) != 0) {
            state.SkipWithError("download failed");
            return;
        }
        client.QuitSession();
        runUntil(client, &clsFTPClient::OnQuitSession);
    }
    if (testsupport::readFile(target) != testsupport::readFile(peer.root.filePath("big.bin")))
        state.SkipWithError("the downloaded file differs");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ClientDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

void BM_CurlDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString target = peer.local.filePath("curl.bin");
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(peer.server.port());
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
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_CurlDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

ftp::ConnectionSettings loopbackLogin(int port)
{
    ftp::ConnectionSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.user = "anonymous";
    s.password = "bench@example.org";
    return s;
}

void BM_PlatformFtpDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString target = peer.local.filePath("platform.bin");
    for (auto _ : state) {
        ftp::FtpClient client;
        if (!client.login(loopbackLogin(peer.server.port())).ok) {
            state.SkipWithError("log-in failed");
            return;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !client.retrieve("/", "big.bin", out).ok) {
            state.SkipWithError("download failed");
            return;
        }
        out.close();
        client.quit();
    }
    if (testsupport::readFile(target) != testsupport::readFile(peer.root.filePath("big.bin")))
        state.SkipWithError("the downloaded file differs");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_PlatformFtpDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

void BM_PlatformFtpList(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    for (auto _ : state) {
        ftp::FtpClient client;
        if (!client.login(loopbackLogin(peer.server.port())).ok) {
            state.SkipWithError("log-in failed");
            return;
        }
        QString error;
        const auto listing = client.list("/listing/", &error);
        if (!listing || listing->count('\n') != kListedFiles) {
            state.SkipWithError("listing failed");
            return;
        }
        client.quit();
    }
}
BENCHMARK(BM_PlatformFtpList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

void BM_CurlList(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/listing/").arg(peer.server.port());
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"--silent", "--show-error", url});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0 ||
            curl.readAllStandardOutput().count('\n') != kListedFiles) {
            state.SkipWithError("curl failed");
            return;
        }
    }
}
BENCHMARK(BM_CurlList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

} // namespace
