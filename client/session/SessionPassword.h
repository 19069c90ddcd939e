#pragma once

#include <QString>

class modMain;

// The password a session logs in with, in the form the data server expects: the first two
// characters of the configured password, the installation's first fixed part, the last two
// characters and the second fixed part. Kept only in the FTP session object; never logged.
class SessionPassword
{
public:
    struct Parts
    {
        QString First;
        QString Second;
    };

    // The installation's file beside the program that may hold the fixed parts.
    static QString FileName() { return QStringLiteral("kdxserver.ini"); }
    static Parts DefaultParts();

    // The fixed parts from the installation's file; without the file the defaults. A file that
    // others may read or write, one that cannot be read, or a part that is not two characters
    // is reported and the defaults hold.
    static Parts FromInstallation(modMain &main);

    // One character counts as both its first two and its last two; an empty password adds
    // nothing but the fixed parts.
    static QString Build(const QString &password, const Parts &parts);
};
