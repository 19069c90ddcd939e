#include "core/StagedFile.h"

#include "platform/faults/FaultPoint.h"

#include <QFile>
#include <QRandomGenerator>

#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

const QString StagedFile::kPrefix = QStringLiteral(".import-");

namespace {

// A name for the copy that no file in the folder has yet.
QString freshName(const QString &folder)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + u'/' + StagedFile::kPrefix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return name;
}

QString errorText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // The error of the close, or 0.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Writes the rest of from (of size bytes) to to; 0 or the error.
int copyData(int from, int to, off_t size)
{
    off_t offset = 0;
    while (offset < size) {
        const ssize_t sent = ::sendfile(to, from, &offset, size_t(size - offset));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno;
        if (sent == 0)
            break; // the source got shorter
    }
    return 0;
}

// The bytes, mode and modification time of the source into to; 0 or the error.
int fill(int from, int to, const struct stat &info)
{
    if (const int error = copyData(from, to, info.st_size))
        return error;
    // The mode as the source has it, also where the umask took bits from it.
    if (::fchmod(to, info.st_mode & 07777) != 0)
        return errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    if (::futimens(to, times) != 0)
        return errno;
    return 0;
}

// A file without a name is named through its descriptor's entry under /proc.
bool canLink()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Gives the file without a name of fd the name path; 0 or the error (EEXIST when the name is
// taken).
int link(int fd, const QByteArray &path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

} // namespace

// By hand rather than with std::filesystem::copy_file and last_write_time: those look up both
// names again for each step and set the mode and time by path, twice the calls for each of the
// day's hundreds of pictures; QFile keeps times only to the millisecond. Here the source is
// looked at once through its descriptor and the copy gets its mode at creation.
StagedFile::StagedFile(const QString &source, const QString &target) : m_target(target)
{
    // Not blocking: the check that the source is a plain file comes after its opening.
    Descriptor from(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (from.get() < 0 || ::fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("%1 is missing").arg(source);
        return;
    }
    const mode_t mode = info.st_mode & 07777;
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : target.left(slash);
    // A file without a name where the folder's file system has them: nothing of it stays when
    // the copy fails or the process dies, and it gets its name in one step.
    if (Descriptor unnamed(canLink() ? ::open(QFile::encodeName(folder).constData(),
                                              O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                                     : -1);
        unnamed.get() >= 0) {
        if (const int error = fill(from.get(), unnamed.get(), info); error) {
            m_error = errorText(error);
            return;
        }
        m_unnamed = unnamed.release();
        faults::faultPoint(faults::FaultKind::Write);
        return;
    }
    // The copy makes its file, refusing one that exists: a file made empty first and then
    // truncated by the copy would be written out at once when closed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = freshName(folder);
        const QByteArray name = QFile::encodeName(temporary);
        Descriptor to(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (to.get() < 0 && errno == EEXIST)
            continue;
        if (to.get() < 0) {
            m_error = errorText(errno);
            return;
        }
        int error = fill(from.get(), to.get(), info);
        if (const int closed = to.close(); !error)
            error = closed;
        if (error) {
            m_error = errorText(error);
            ::unlink(name.constData());
            return;
        }
        m_temporary = temporary;
        faults::faultPoint(faults::FaultKind::Write);
        return;
    }
    m_error = errorText(EEXIST);
}

StagedFile::~StagedFile()
{
    if (m_unnamed >= 0)
        ::close(m_unnamed);
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool StagedFile::Commit()
{
    if (!copied())
        return false;
    faults::faultPoint(faults::FaultKind::Rename);
    if (m_unnamed >= 0)
        return commitUnnamed();
    return moveOver();
}

// A new name is given at once; over a file that is there the copy comes under a temporary name
// first and is moved over it, in one step as well.
bool StagedFile::commitUnnamed()
{
    Descriptor unnamed(m_unnamed);
    m_unnamed = -1;
    const QByteArray target = QFile::encodeName(m_target);
    int error = link(unnamed.get(), target);
    if (error == 0) {
        if (const int closed = unnamed.close(); closed != 0) {
            ::unlink(target.constData());
            m_error = errorText(closed);
            return false;
        }
        return true;
    }
    const qsizetype slash = m_target.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : m_target.left(slash);
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        const QString temporary = freshName(folder);
        error = link(unnamed.get(), QFile::encodeName(temporary));
        if (error == 0)
            m_temporary = temporary; // removed with the object unless moved
    }
    if (error == 0)
        error = unnamed.close();
    if (error != 0) {
        m_error = errorText(error);
        return false;
    }
    return moveOver();
}

bool StagedFile::moveOver()
{
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        m_error = errorText(errno);
        return false;
    }
    m_temporary.clear();
    return true;
}
