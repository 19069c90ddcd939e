/*
 * Makes a test's fault look like a system failure in errno, writes a buffer out in full and
 * flushes a folder's entries.
 */
#include "platform/files/DiskCalls.h"

#include "platform/files/Descriptor.h"
#include "platform/files/NativePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace files {

bool refused(faults::FaultKind kind)
{
    if (const int code = faults::faultPoint(kind)) {
        errno = code;
        return true;
    }
    return false;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO stands in for the reason.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

int flushFolder(const QString &folder)
{
    const Descriptor handle(::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle)
        return errno;
    // The return value is read from errno before handle closes its descriptor, so that close
    // cannot change it.
    if (refused(faults::FaultKind::Fsync) || ::fsync(handle.get()) != 0)
        return errno;
    return 0;
}

} // namespace files
