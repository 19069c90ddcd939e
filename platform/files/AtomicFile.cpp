#include "platform/files/AtomicFile.h"

#include "platform/faults/FaultPoint.h"

#include <QSaveFile>

namespace files {

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error,
                    std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (permissions && !file.setPermissions(*permissions)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    faults::faultPoint(faults::FaultKind::Rename);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace files
