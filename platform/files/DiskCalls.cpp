#include "platform/files/DiskCalls.h"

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

} // namespace files
