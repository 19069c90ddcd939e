#include "tests/reliability/fuzz/FuzzScratch.h"

#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

std::map<std::string, FuzzEntry> &targets()
{
    static std::map<std::string, FuzzEntry> all;
    return all;
}

} // namespace

bool registerFuzzTarget(const char *name, FuzzEntry entry)
{
    targets()[name] = entry;
    return true;
}

FuzzEntry fuzzTarget(const char *name)
{
    const auto target = targets().find(name);
    return target == targets().end() ? nullptr : target->second;
}

#include <fcntl.h>
#include <unistd.h>

void fuzzCheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}

FuzzScratch &FuzzScratch::instance()
{
    static FuzzScratch scratch;
    return scratch;
}

FuzzScratch::FuzzScratch()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        fuzzCheckFailed("a scratch folder", __FILE__, __LINE__);
    m_folder = dir.path();
    // Nothing a reader does may reach the real user's folders or registry.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        ::setenv(name, QFile::encodeName(path).constData(), 1);
    }
    ::setenv("TARVOLA_REGISTRY", QFile::encodeName(m_folder + "/registry.ini").constData(), 1);
    // Without TZ the C library looks at the zone file again on every local time; naming the
    // same file keeps the zone and reads it once.
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
    // Readers that log or look up the user's folders find an application object.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

bool FuzzScratch::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_folder + QLatin1Char('/') + name;
    const QByteArray native = QFile::encodeName(path);
    // Most writes go to a folder that is there; looking first costs every one of them.
    if (replace(AT_FDCWD, native.constData(), bytes))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    return replace(AT_FDCWD, native.constData(), bytes);
}

bool FuzzScratch::replace(int folder, const char *path, const QByteArray &bytes)
{
    const int fd = ::openat(folder, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                         static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

QByteArray FuzzScratch::bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

FuzzScratch::Arrivals FuzzScratch::arrivals(const std::uint8_t *data, std::size_t size)
{
    Arrivals arrivals;
    if (size == 0)
        return arrivals;
    arrivals.pieceSize = 1 + data[0];
    arrivals.stream = bytes(data + 1, size - 1);
    for (qsizetype at = 0; at < arrivals.stream.size(); at += arrivals.pieceSize)
        arrivals.pieces << arrivals.stream.mid(at, arrivals.pieceSize);
    return arrivals;
}
