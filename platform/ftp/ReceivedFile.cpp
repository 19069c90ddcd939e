/*
 * Writes received bytes straight to a new file descriptor, then syncs, closes and renames the
 * file. The calls go in order: create(), writes through QIODevice, finish(), moveTo(). The first
 * failure stays in m_error and makes later writes and finish() fail. Until the rename succeeds,
 * discard() or destruction unlinks what create() made.
 */
#include "platform/ftp/ReceivedFile.h"

#include "platform/faults/FaultPoint.h"
#include "platform/files/DiskCalls.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ftp {

namespace {

// The errno a test makes the call at this point fail with; 0 lets it go on.
int refusal(faults::FaultKind kind)
{
    return faults::faultPoint(kind);
}

} // namespace

ReceivedFile::ReceivedFile(QString path) : m_path(std::move(path)) {}

ReceivedFile::~ReceivedFile()
{
    discard();
}

bool ReceivedFile::fail(int code)
{
    // The first reason stays: after a write fails with ENOSPC, finish() passes EBADF here but the
    // text still tells of the full disk.
    if (m_error.isEmpty())
        m_error = QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(": ") + m_path;
    return false;
}

void ReceivedFile::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (isOpen())
        QIODevice::close();
}

bool ReceivedFile::create()
{
    if (const int code = refusal(faults::FaultKind::Open))
        return fail(code);
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
    if (m_fd < 0)
        return fail(errno);
    // Set only once O_EXCL has succeeded, so discard() never unlinks a file that stood there
    // before.
    m_created = true;
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ReceivedFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_error.isEmpty())
        return -1;
    if (const int code = refusal(faults::FaultKind::Write)) {
        fail(code);
        return -1;
    }
    if (!files::writeAll(m_fd, QByteArrayView(data, size))) {
        fail(errno);
        return -1;
    }
    m_written += size;
    return size;
}

bool ReceivedFile::finish()
{
    if (m_fd < 0 || !m_error.isEmpty())
        return fail(EBADF);
    if (const int code = refusal(faults::FaultKind::Fsync))
        return fail(code);
    if (::fsync(m_fd) != 0)
        return fail(errno);
    // Asked before the real close, which runs either way, so a forced failure leaks no descriptor.
    const int refused = refusal(faults::FaultKind::Close);
    const int closed = ::close(m_fd);
    // Saved before QIODevice::close(), which may change errno.
    const int code = errno;
    // Cleared even when close failed, as discard() would otherwise close a number that may by then
    // be another file's.
    m_fd = -1;
    QIODevice::close();
    if (refused)
        return fail(refused);
    if (closed != 0)
        return fail(code);
    m_finished = true;
    return true;
}

bool ReceivedFile::moveTo(const QString &target)
{
    if (!m_finished)
        return fail(EBADF);
    if (const int code = refusal(faults::FaultKind::Rename))
        return fail(code);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno);
    // Keeps discard() from unlinking whatever may later stand at the old name.
    m_moved = true;
    return true;
}

void ReceivedFile::discard()
{
    closeDescriptor();
    if (m_created && !m_moved)
        ::unlink(QFile::encodeName(m_path).constData());
}

} // namespace ftp
