/*
 * Holds one file descriptor for the local side of a transfer. open hands back an owned object or
 * null with the error filled, and the other calls work on that descriptor. write goes to the
 * descriptor's current position, which seekToEnd moves, while readAt names its own offset and
 * leaves that position alone. The destructor only releases the descriptor, so a caller that wants
 * the bytes flushed, and failures reported, has to call close itself.
 */
#include "client/transport/FtpLocalFile.h"

#include "client/base/ClientError.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/DiskCalls.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FtpLocalFile::~FtpLocalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<FtpLocalFile> FtpLocalFile::open(const QString &path, bool create,
                                                 FtpErrorInfo &error)
{
    const QByteArray name = QFile::encodeName(path);
    // A nonzero fault is treated as the errno of a failed open. The temporary object with
    // descriptor -1 exists just to build the error with the path; its destructor closes nothing.
    if (const int refused = create ? faults::faultPoint(faults::FaultKind::Open) : 0) {
        error = FtpLocalFile(-1, path).systemError(refused);
        return nullptr;
    }
    int fd = -1;
    do {
        // Without O_TRUNC an existing file keeps its bytes, and writing starts at offset 0 unless
        // seekToEnd is called first.
        fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = FtpLocalFile(-1, path).systemError(errno);
        return nullptr;
    }
    return std::unique_ptr<FtpLocalFile>(new FtpLocalFile(fd, path));
}

qint64 FtpLocalFile::size() const
{
    struct stat info
    {
    };
    // A failed fstat also gives 0, so callers cannot tell it from an empty file.
    return ::fstat(m_fd, &info) == 0 ? static_cast<qint64>(info.st_size) : 0;
}

bool FtpLocalFile::seekToEnd(FtpErrorInfo &error)
{
    if (::lseek(m_fd, 0, SEEK_END) >= 0)
        return true;
    error = systemError(errno);
    return false;
}

bool FtpLocalFile::write(const QByteArray &bytes, FtpErrorInfo &error)
{
    if (const int refused = faults::faultPoint(faults::FaultKind::Write)) {
        error = systemError(refused);
        return false;
    }
    if (files::writeAll(m_fd, bytes))
        return true;
    error = systemError(errno);
    return false;
}

bool FtpLocalFile::close(FtpErrorInfo &error)
{
    // The first failure is the one reported, but the descriptor is closed whatever happened
    // before.
    int failure = faults::faultPoint(faults::FaultKind::Fsync);
    if (failure == 0 && ::fsync(m_fd) != 0)
        failure = errno;
    if (failure == 0)
        failure = faults::faultPoint(faults::FaultKind::Close);
    if (::close(m_fd) != 0 && failure == 0)
        failure = errno;
    // Cleared even after a failure, so that the destructor does not close a number the system may
    // have given to another file.
    m_fd = -1;
    if (failure == 0)
        return true;
    error = systemError(failure);
    return false;
}

bool FtpLocalFile::readAt(qint64 position, qint64 length, QByteArray &out, FtpErrorInfo &error)
{
    out.resize(length);
    qint64 done = 0;
    // pread may return less than asked, so the loop goes on until length is reached or 0 marks the
    // end of the file. Asking 100 bytes at 950 of a 1000-byte file leaves 50 in out.
    while (done < length) {
        const ssize_t n = ::pread(m_fd, out.data() + done, static_cast<size_t>(length - done),
                                  static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = systemError(errno);
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    out.resize(done);
    return true;
}

FtpErrorInfo FtpLocalFile::systemError(int errnoValue) const
{
    const ClientError e = ClientError::FromErrno(errnoValue, m_path);
    return FtpErrorInfo{e.Number, e.Description, e.Source, QString()};
}
