#pragma once

#include "platform/faults/FaultPoint.h"

#include <QByteArrayView>

// The system calls of a write whose every failure has to reach the caller, each of which a test
// can make refuse through its fault point.
namespace files {

// True, with errno set, when a test makes this call of kind refuse.
bool refused(faults::FaultKind kind);

// Writes all of bytes past interruptions and short writes; false with errno set.
bool writeAll(int fd, QByteArrayView bytes);

} // namespace files
