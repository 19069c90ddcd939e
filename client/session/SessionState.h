#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class clsAction;

// The state of one session that the session window shares with the classes it drives.
struct SessionState
{
    // Raised by the quit button and at the end; every wait and handler of a session tests it.
    bool AbortSession = false;
    // One entry per failed file, task or request; element 0 is always empty.
    QStringList FailedFiles{QString()};
    // The download action that is running, read by the handler of FTP errors.
    std::shared_ptr<clsAction> RunningAction;
};
