#pragma once

#include "platform/files/AccountStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Where the running client lives and what it was started with; tests build their own.
struct ClientEnvironment
{
    QString ProgramFolder;                             // without a trailing "/"
    QString ProgramName = QStringLiteral("kdxclient"); // the program file's name, no extension
    QString CommandLine;
    int VersionMajor = 0;
    int VersionMinor = 0;
    int VersionRevision = 0;
    QString MountTable = QStringLiteral("/proc/self/mounts");
    std::function<QDateTime()> Clock; // local time; empty: the system clock

    // The running program: its folder, file name, arguments and built-in version.
    static ClientEnvironment ForThisProgram();

    QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }
    // Today as "yyMMdd", as the names of the log files and the kept headers carry it.
    QString DateStamp() const;
    // The word anywhere in the upper-cased command line.
    bool CommandLineHas(const QString &word) const;
    // The title of the client's message boxes.
    QString ProgramTitle() const { return QStringLiteral("KDXClient"); }
    // "2.1.4"
    QString VersionText() const;
    // "2.01.0004", as error reports carry it.
    QString ReportVersion() const;
    // Where the client's own files lie (kdxclient.ini, In, Out, Task, Temp, log, Log.txt and the
    // ".err" report): the program folder where the account owns it, else the account's own
    // store; decided at the first call.
    const AccountStore &Store() const;
    QString FilesFolder() const { return Store().Folder(); }
    // FilesFolder() + "/" + name; a relative path refers to that folder, which start-up makes
    // the current folder.
    QString InFilesFolder(const QString &path) const;
    // The report file used before the run has a log file.
    QString ErrFile() const { return InFilesFolder(ProgramName + QStringLiteral(".err")); }

private:
    mutable std::optional<AccountStore> m_store;
};
