#pragma once

// A loopback FTP server holding one 50 MB file of random bytes, started once per benchmark
// program, so that the download benchmarks measure against the same server and file.
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace benchsupport {

constexpr int kFileSize = 50 * 1024 * 1024;
// The folder "listing/" holds this many small files, for the listing benchmarks.
constexpr int kListedFiles = 2000;

struct LoopbackServer
{
    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir root;
    QTemporaryDir local;
    testsupport::PeerProcess server;
    bool ok = false;

    LoopbackServer()
    {
        static int argc = 1;
        static char name[] = "bench";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        if (!std::getenv("TARVOLA_SOURCE_DIR"))
            ::setenv("TARVOLA_SOURCE_DIR", TARVOLA_SOURCE_DIR, 1);
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(bytes.data()), kFileSize / 4);
        ok = QDir(root.path()).mkpath("listing");
        for (int i = 0; ok && i < kListedFiles; ++i)
            ok = testsupport::writeFile(
                root.filePath(QStringLiteral("listing/Wk%1aa.zip").arg(i, 4, 10, QLatin1Char('0'))),
                QByteArray::number(i));
        ok = ok && testsupport::writeFile(root.filePath("big.bin"), bytes) &&
             server.start(testsupport::PeerProcess::script("ftp_server.py"),
                          {"--root", root.path(), "--anonymous", "--quiet", "--lifetime", "900"});
    }
};

inline LoopbackServer &loopback()
{
    static LoopbackServer instance;
    return instance;
}

} // namespace benchsupport
