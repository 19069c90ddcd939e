#pragma once

#include "client/base/ClientOutcome.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class clsAction;
class clsFTP;
struct ClientSettings;
struct FtpErrorInfo;

// The path parts and owner lookups that the session code shares.

// What follows the last "\" or "/" of the path; the whole path when it has none.
QString GetFileNamePart(const QString &path);
// The path up to and including its last "\" or "/", as written; empty when it has none.
QString GetFolderPart(const QString &path);

// The lines of a Windows-1252 text file without their line ends; nothing, with the reason in
// error, when it cannot be read.
std::optional<QStringList> ReadTextLines(const QString &path, QString *error = nullptr);

// The local folder of the first owner row that names the owner (without regard to case and
// surrounding blanks); InDir when none does.
QString OwnerPath(const ClientSettings &settings, const QString &owner);
// Whether that row's option is "replace" in any case; false when no row names the owner.
bool ReplaceFiles(const ClientSettings &settings, const QString &owner);

// name (ending in ".zip"), or the first of its forms with "-2", "-3"... before ".zip" that
// taken does not hold: an upload or an archive must not replace one of the same name.
QString UntakenZipName(const QString &name, const std::function<bool(const QString &)> &taken);

// Logged in, and the server has not closed the connection since.
bool SessionConnected(const clsFTP &session);

// The summary's entry for an operation that failed with the error number while the action ran
// (or none did): the number, the action's owner, mask and description, the operation's state.
QString FailedOperationEntry(int number, const clsAction *running, int operation);
// The summary's entry for an outbox file whose store failed: the number, the file and the name
// it was to have on the server, the upload's state.
QString FailedUploadEntry(int number, const QString &file, const QString &remoteName);

// What an FTP error of the operation says of the run: a download that the disk refused, or why
// the server could not be reached or logged in to; Failed for anything else.
ClientOutcome::Code FtpErrorOutcome(const FtpErrorInfo &error, int operation);
