#pragma once

#include "client/base/ClientEnvironment.h"
#include "client/base/ClientError.h"
#include "client/base/ClientSettings.h"

#include <QString>

class LogEcho;
class MessageBoxes;

// The client's main module: the run's log and error reports, its message box and the folder
// routines that the log and the session share. One object per run, handed to whoever logs.
class modMain
{
public:
    enum LogKind : int { Error = 1, Information = 2, FileOnly = 3 };

    modMain(ClientEnvironment environment, ClientSettings &settings, MessageBoxes &boxes);

    const ClientEnvironment &Environment() const { return m_env; }
    ClientSettings &Settings() const { return m_settings; }
    MessageBoxes &Boxes() const { return m_boxes; }
    // The session window's debug list while it is loaded; nothing otherwise.
    void SetLogEcho(LogEcho *echo) { m_echo = echo; }

    // Appends a line to the run's log file (chosen by the first call) and echoes it. quiet: a
    // log that cannot be written shows no box (the caller tells of the same trouble itself).
    void LogMsg(const QString &text, int kind, bool quiet = false);
    // Appends the report to the log file, or to the ".err" file before there is one, and shows
    // the error box unless quiet.
    void ReportError(const QString &sourceText, const ClientError &error, bool quiet = false);
    // Appends one report to fileName, or to the ".err" file when it is empty; never fails loudly.
    void WriteErrorFile(int number, const QString &description, const QString &errorSource,
                        const QString &sourceText, const QString &fileName);
    // The client's message box; with WATCH on the command line a log line and "Log.txt".
    int ShowMsg(const QString &prompt, int style, const QString &title = QString());

    // The folder without blanks around it, created when missing, ending with "/". Existing
    // parts are found without regard to case; a relative folder stays relative.
    QString CheckDir(const QString &folder);
    // Creates the folder with every missing level; reports the first failure.
    void MakeDir(const QString &path);
    // Moves a processed message header into the log folder of InDir or OutDir under a dated,
    // numbered name and gives that name (empty on failure).
    QString LogIncomingHeader(const QString &fileName);
    QString LogOutgoingHeader(const QString &fileName);
    // Deletes the folder's plain files last changed before midnight days days ago.
    void DeleteOldFiles(const QString &folder, qint16 days);
    // The same place under the mount point of a mounted network share, or empty.
    QString GetDriveFromUNC(const QString &path) const;
    // The text up to its first NUL, stripped of blanks unless keepBlanks.
    static QString TrimNull(const QString &text, bool keepBlanks);

    // Where a path of the client lies: a relative one in the folder of its own files.
    QString LocalPath(const QString &path) const { return m_env.InFilesFolder(path); }

private:
    QString ChooseLogFileName();
    QString KeepHeader(const QString &fileName, const QString &baseFolder, qint16 &counter,
                       const char *procedure);

    ClientEnvironment m_env;
    ClientSettings &m_settings;
    MessageBoxes &m_boxes;
    LogEcho *m_echo = nullptr;
};
