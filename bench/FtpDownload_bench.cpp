// Downloading 50 MB and listing 2,000 files from a loopback FTP server: the client's transport
// and TRV's platform/ftp against the curl command line, from the same server in the same run.
// Each download takes its real road to the disk: the client's local file and TRV's received
// file sync the bytes before the file takes its name, and so does the curl baseline.
#include "client/transport/clsFTPClient.h"

#include "bench/LoopbackFtpServer.h"
#include "platform/ftp/FtpClient.h"
#include "platform/ftp/ReceivedFile.h"

#include "bench/BenchRun.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace benchsupport;

namespace {

// Runs the event loop until the client reports the end of its operation.
int runUntil(clsFTPClient &client, void (clsFTPClient::*done)(int))
{
    // Stays -1 when the signal does not arrive in time, which callers see as a failure because
    // they accept only 0.
    int status = -1;
    QEventLoop loop;
    // The connection is made after the caller has started the operation, so the signal must come
    // from the event loop; one emitted inside the starting call would be missed. With the loop as
    // context the connection ends with it, so the lambda cannot touch these locals after the
    // return.
    QObject::connect(&client, done, &loop, [&](int s) {
        status = s;
        loop.quit();
    });
    // Gives up after two minutes, so that a silent server cannot hang the benchmark.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return status;
}

// Times a whole session of the client's transport: each iteration makes its own client, and each
// step is started and then waited for with runUntil before the next one begins.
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
        // The end of the session is waited for and so counted in the time, but its status is
        // ignored: the file has already been received.
        client.QuitSession();
        runUntil(client, &clsFTPClient::OnQuitSession);
    }
    // Compared after the loop, so that reading both files back does not count in the time.
    if (testsupport::readFile(target) != testsupport::readFile(peer.root.filePath("big.bin")))
        state.SkipWithError("the downloaded file differs");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
// Wall-clock time is used because much of the work is waiting and happens in the server's process,
// which this process's CPU time would leave out. One iteration per repetition makes each download
// a sample of its own, and the median of 21 is the 11th in order.
BENCHMARK(BM_ClientDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(21);

// The baseline for both download benchmarks. Starting the curl process, the sync and the rename
// are all part of its time.
void BM_CurlDownload(benchmark::State &state)
{
    LoopbackServer &peer = loopback();
    if (!peer.ok) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QString target = peer.local.filePath("curl.bin");
    const QString part = target + ".part";
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/big.bin").arg(peer.server.port());
    for (auto _ : state) {
        QProcess curl;
        // The options hide the progress meter but keep error messages. The bytes go to the part
        // name first, so the target appears only after the sync.
        curl.start("curl", {"--silent", "--show-error", "--output", part, url});
        // The wait returns false when curl could not be started or ran longer than two minutes;
        // the exit code is looked at only once it has finished.
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        // On the disk before it takes its name, as the products' downloads are.
        const int fd = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
        // Syncing through a newly opened descriptor also covers what curl wrote, since fsync works
        // on the file and not on one descriptor's writes.
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        // The rename is tried only after a successful sync. It replaces the target left by an
        // earlier repetition in one step.
        if (!synced || std::rename(QFile::encodeName(part).constData(),
                                   QFile::encodeName(target).constData()) != 0) {
            state.SkipWithError("the downloaded file cannot be synced");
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

// Anonymous log-in to the loopback server; only the port varies, as it is known once the server
// runs.
ftp::ConnectionSettings loopbackLogin(int port)
{
    ftp::ConnectionSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.user = "anonymous";
    s.password = "bench@example.org";
    return s;
}

// The same download through the platform's FTP client, whose calls return their result directly,
// so no event loop is run here.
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
        // The fetch thread's own road: a hidden file, synced, then given its name.
        ftp::ReceivedFile part(target + ".part");
        // The order matters and the chain stops at the first failure: the file is created, filled,
        // finished, and only then moved to its final name.
        if (!part.create() || !client.retrieve("/", "big.bin", part, kFileSize).ok ||
            !part.finish() || !part.moveTo(target)) {
            state.SkipWithError("download failed");
            return;
        }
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

// Times log-in, one listing and quit, with a new client for each iteration.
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
        // The reply is tested before it is read, as it may be absent. One line is expected per
        // file, so a listing with a line too few or too many fails the run.
        const ftp::FtpClient::Listing listing = client.list("/listing/");
        if (!listing.reply || listing.reply->count('\n') != kListedFiles) {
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
    // The slash at the end makes curl list the folder instead of fetching a file of that name.
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/listing/").arg(peer.server.port());
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"--silent", "--show-error", url});
        // The output is read and counted only after curl has ended with exit code 0, against the
        // same line count as the platform's listing.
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

// The pairs are joined with &&, so a later one is declared only if those before it returned true.
// Both download benchmarks share the one curl baseline.
const bool kPairs =
    bench::compare("BM_ClientDownload", "BM_CurlDownload", bench::Baseline::SameWork,
                   "curl's download of the same file, synced") &&
    bench::compare("BM_PlatformFtpDownload", "BM_CurlDownload", bench::Baseline::SameWork,
                   "curl's download of the same file, synced") &&
    bench::compare("BM_PlatformFtpList", "BM_CurlList", bench::Baseline::SameWork,
                   "curl's listing of the same folder");

} // namespace
