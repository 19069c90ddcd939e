#pragma once

#include <QIODevice>
#include <QString>

namespace ftp {

// A download's file, written with the system calls themselves: a buffered writer may report
// success while the disk refused its last flush. Every refusal (open, write, fsync, close,
// rename) reaches the caller with its reason, and only a complete file that reached the disk
// takes its final name. An unfinished file is removed when the object goes.
class ReceivedFile : public QIODevice
{
public:
    explicit ReceivedFile(QString path);
    ~ReceivedFile() override;
    ReceivedFile(const ReceivedFile &) = delete;
    ReceivedFile &operator=(const ReceivedFile &) = delete;

    // Creates the file, which must not exist yet, and opens the device for writing.
    bool create();
    // Flushes the bytes to the disk and closes the file.
    bool finish();
    // Gives the finished file the target's name, replacing what has it.
    bool moveTo(const QString &target);
    // Closes and removes the file.
    void discard();

    QString path() const { return m_path; }
    qint64 written() const { return m_written; }
    // The first refusal: the system's text and the file's path; empty when there was none.
    QString error() const { return m_error; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int code);
    void closeDescriptor();

    QString m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_finished = false;
    bool m_moved = false;
    qint64 m_written = 0;
    QString m_error;
};

} // namespace ftp
