#pragma once

#include "client/session/SessionState.h"
#include "tests/client/base/BaseTestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

// Readable failure messages for the texts the tests compare.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (const QString &text : texts)
        *os << "\n  \"" << text.toStdString() << '"';
    *os << " }";
}

namespace sessiontest {

// A client in a temporary program folder with its In, Out, Task and Temp folders and one
// session's state.
class SessionRun
{
public:
    explicit SessionRun(const QString &commandLine = QString());

    QTemporaryDir dir;
    basetest::ClientRun client;
    ClientSettings &settings = client.settings;
    modMain &main = client.main;
    SessionState session;

    // A path below the program folder.
    QString path(const QString &relative) const { return dir.filePath(relative); }
    // Sets owner row n: owner, folder below the program folder, option.
    void setRow(int row, const QString &owner, const QString &folder, const QString &option);
    // The lines of the run's log so far.
    QStringList logLines() const;
};

// The names in a folder, hidden ones included, sorted.
QStringList folderContents(const QString &folder);

// The entries of an archive by name, as the unzip program reads them; nothing when the program
// does not find it sound.
std::optional<QMap<QString, QString>> unzipped(const QString &archive);

} // namespace sessiontest
