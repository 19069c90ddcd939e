#pragma once

#include "client/base/ClientSettings.h"

#include <QString>

namespace clientsession {

// The settings of a client test session: its In, Out, Task and Temp folders below the program
// folder, and a user and version for the requests. Header only: the fuzz build links none of the
// test-support libraries.
inline void useFolders(ClientSettings &settings)
{
    settings.InDir = QStringLiteral("In/");
    settings.OutDir = QStringLiteral("Out/");
    settings.TaskDir = QStringLiteral("Task/");
    settings.TempDir = QStringLiteral("Temp/");
    settings.Username = QStringLiteral("bob@example.nl");
    settings.VersionText = QStringLiteral("2.1.4");
}

} // namespace clientsession
