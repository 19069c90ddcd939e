#pragma once

#include "platform/faults/FaultPoint.h"

#include <QByteArrayView>
#include <QString>

// The system calls of a write whose every failure has to reach the caller, each of which a test
// can make refuse through its fault point.
namespace files {

// True, with errno set, when a test makes this call of kind refuse.
bool refused(faults::FaultKind kind);

// Writes all of bytes past interruptions and short writes; false with errno set.
bool writeAll(int fd, QByteArrayView bytes);

// 0 when what the folder's entries now are is on the disk (a name made or renamed there
// survives a crash), errno otherwise.
int flushFolder(const QString &folder);

} // namespace files
