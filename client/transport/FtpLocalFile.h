#pragma once

#include "platform/socket/FtpErrorInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The local file of a transfer, opened for binary reading and writing. Failures come back as the
// client's run-time error for the system's error.
class FtpLocalFile
{
public:
    ~FtpLocalFile();
    FtpLocalFile(const FtpLocalFile &) = delete;
    FtpLocalFile &operator=(const FtpLocalFile &) = delete;

    // create: make the file when it is missing (downloads); otherwise it must exist (uploads).
    static std::unique_ptr<FtpLocalFile> open(const QString &path, bool create,
                                              FtpErrorInfo &error);

    qint64 size() const;
    bool seekToEnd(FtpErrorInfo &error);
    // Writes all bytes at the current position.
    bool write(const QByteArray &bytes, FtpErrorInfo &error);
    // Flushes what was written to the disk and closes the file: only then is a download whole.
    bool close(FtpErrorInfo &error);
    // Reads length bytes from position; fewer only at the end of the file.
    bool readAt(qint64 position, qint64 length, QByteArray &out, FtpErrorInfo &error);

private:
    FtpLocalFile(int fd, const QString &path) : m_fd(fd), m_path(path) {}
    FtpErrorInfo systemError(int errnoValue) const;

    int m_fd;
    QString m_path;
};
