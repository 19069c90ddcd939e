#include "core/StagedFile.h"

#include "platform/files/DiskCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// A provider's file comes in only under a plain file name, which never holds a "\": no name
// of this form can be a provider's.
const QString StagedFile::kPrefix = QStringLiteral(".import\\");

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

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// A link that cannot be made here, where a copy still can: another file system, one without
// links, a file the system will not link for us, no /proc.
bool linkRefusedForCopy(int error)
{
    return error == EXDEV || error == EPERM || error == EACCES || error == EMLINK ||
           error == ENOENT || error == EOPNOTSUPP || error == ENOSYS;
}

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
    // The copy makes its file, refusing one that exists: a file made empty first and then
    // truncated by the copy would be written out at once when closed.
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : target.left(slash);
    // From here on a failure is the disk's, not the source's.
    m_refused = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = freshName(folder);
        const QByteArray name = QFile::encodeName(temporary);
        // A second name for the very file opened and checked above: no data copied, no new
        // file made, nothing to flush. It makes the staged name, as the copy's open would, and
        // ends where the copy's last write would. Another file system takes the copy.
        if (!files::refused(faults::FaultKind::Open) &&
            ::linkat(AT_FDCWD, procPath(from.get()).constData(), AT_FDCWD, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            // The unpacking wrote the bytes without putting them on the disk; the row that
            // names the file must not be committed before them.
            if (files::refused(faults::FaultKind::Write) ||
                files::refused(faults::FaultKind::Fsync) || ::fsync(from.get()) != 0) {
                m_error = QStringLiteral("%1: %2").arg(temporary, errorText(errno));
                ::unlink(name.constData());
                return;
            }
            m_temporary = temporary;
            m_linked = true;
            m_refused = false;
            return;
        }
        if (errno == EEXIST)
            continue;
        if (!linkRefusedForCopy(errno)) {
            m_error = QStringLiteral("%1: %2").arg(temporary, errorText(errno));
            return;
        }
        Descriptor to(
            files::refused(faults::FaultKind::Open)
                ? -1
                : ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (to.get() < 0 && errno == EEXIST)
            continue;
        if (to.get() < 0) {
            m_error = QStringLiteral("%1: %2").arg(temporary, errorText(errno));
            return;
        }
        // Its fault point comes after the bytes, as a write that fails at its end.
        int error = copyData(from.get(), to.get(), info.st_size);
        if (!error && files::refused(faults::FaultKind::Write))
            error = errno;
        // The mode as the source has it, also where the umask took bits from it.
        if (!error && ::fchmod(to.get(), mode) != 0)
            error = errno;
        const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
        if (!error && ::futimens(to.get(), times) != 0)
            error = errno;
        // On the disk before its row can be committed; a write the disk could not keep is
        // learnt of only here.
        if (!error && (files::refused(faults::FaultKind::Fsync) || ::fsync(to.get()) != 0))
            error = errno;
        if (!error && files::refused(faults::FaultKind::Close))
            error = errno;
        if (const int closed = to.close(); !error)
            error = closed;
        if (error) {
            m_error = QStringLiteral("%1: %2").arg(temporary, errorText(error));
            ::unlink(name.constData());
            return;
        }
        m_temporary = temporary;
        m_refused = false;
        return;
    }
    m_error = errorText(EEXIST);
}

StagedFile::~StagedFile()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool StagedFile::Commit()
{
    if (m_temporary.isEmpty())
        return false;
    if (files::refused(faults::FaultKind::Rename) ||
        ::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        m_error = QStringLiteral("%1: %2").arg(m_target, errorText(errno));
        m_refused = true;
        return false;
    }
    // Where the target already was the source's file, the rename did nothing.
    if (m_linked)
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
    // The new name is on the disk only once its folder is; a folder the disk cannot keep fails
    // the file, which is there but must not be named by a committed row.
    const qsizetype slash = m_target.lastIndexOf(u'/');
    if (const int code =
            files::flushFolder(slash < 0 ? QStringLiteral(".") : m_target.left(slash + 1))) {
        m_error = QStringLiteral("%1: %2").arg(m_target, errorText(code));
        m_refused = true;
        return false;
    }
    return true;
}
