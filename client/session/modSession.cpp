/*
 * Holds the stateless helpers of the session code: splitting paths, reading text lines, finding an
 * owner's settings, choosing free archive names and wording or classifying failures. The owner
 * lookups share ownerRow, so folder and replace option come from the same row. The path functions
 * share lastSeparator, so folder part and name part together give the path back unchanged.
 */
#include "client/session/modSession.h"

#include "client/base/ClientError.h"
#include "client/base/ClientSettings.h"
#include "client/base/ClientText.h"
#include "client/session/clsAction.h"
#include "client/transport/clsFTP.h"
#include "client/transport/clsFTPClient.h"
#include "platform/files/FileHelpers.h"
#include "platform/socket/FtpErrorInfo.h"
#include "platform/text/Cp1252.h"

#include <QFile>

#include <algorithm>

using clienttext::TrimBlanks;

namespace {

qsizetype lastSeparator(const QString &path)
{
    // Gives -1 when there is no separator, which the callers' + 1 turns into 0: the whole path is
    // then the name and the folder is empty. In "in\a/b.txt" the later separator, at 4, wins and
    // the name is "b.txt".
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

const DefaultPathRow *ownerRow(const ClientSettings &settings, const QString &owner)
{
    const QString wanted = TrimBlanks(owner);
    for (const DefaultPathRow &row : settings.DefaultPath) {
        // Rows without an owner are passed over, or a blank owner would match them. The returned
        // pointer goes into settings.DefaultPath and holds as long as that list is not changed.
        if (!row.Owner.isEmpty() && row.Owner.compare(wanted, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

QString GetFileNamePart(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString GetFolderPart(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

std::optional<QStringList> ReadTextLines(const QString &path, QString *error)
{
    std::optional<QByteArray> bytes = files::readWhole(path);
    if (!bytes) {
        // QFile says why the file cannot be read.
        QFile file(path);
        // If this second attempt does open the file, its bytes are used and no error is reported.
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        bytes = file.readAll();
    }
    QStringList lines = cp1252::decode(*bytes).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The text "a\r\nb\r\n" splits into "a", "b" and an empty rest, which is dropped. Just one is
    // dropped, so blank lines before it stay; an empty file gives an empty list, not a failure.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString UntakenZipName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    // Cuts off ".zip", so the name must have at least four characters. With "a.zip" and "a-2.zip"
    // taken, the result is "a-3.zip".
    const QString stem = name.chopped(4);
    QString candidate = name;
    for (int n = 2; taken(candidate); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".zip");
    return candidate;
}

QString OwnerPath(const ClientSettings &settings, const QString &owner)
{
    const DefaultPathRow *row = ownerRow(settings, owner);
    return row ? row->Folder : settings.InDir;
}

bool ReplaceFiles(const ClientSettings &settings, const QString &owner)
{
    const DefaultPathRow *row = ownerRow(settings, owner);
    return row && row->Replace.toLower() == QLatin1String("replace");
}

bool SessionConnected(const clsFTP &session)
{
    // The session state 1 is a closed control connection.
    return session.Connected() && session.SessionState() != clsFTPClient::StateDisconnected;
}

QString FailedOperationEntry(int number, const clsAction *running, int operation)
{
    const QString state = clsFTP::SessionStateName(operation);
    if (!running)
        return QString::number(number) + QStringLiteral(": ") + state;
    return QString::number(number) + QLatin1Char(' ') + running->Owner() + QStringLiteral(": ") +
           running->File() + QStringLiteral(" (") + running->Description() + QStringLiteral(") ") +
           state;
}

QString FailedUploadEntry(int number, const QString &file, const QString &remoteName)
{
    return QString::number(number) + QLatin1Char(' ') + file + QStringLiteral(" (") + remoteName +
           QStringLiteral("): ") + clsFTP::SessionStateName(clsFTP::ActionFileUpload);
}

ClientOutcome::Code FtpErrorOutcome(const FtpErrorInfo &error, int operation)
{
    // The client's own errors in a download are those of its local file.
    if (operation == clsFTP::ActionFileDownload && error.source == ClientError::ProjectName())
        return ClientOutcome::NotStored;
    switch (error.number) {
    case 11001: // host not found
        return ClientOutcome::HostNotFound;
    case 10060: // timed out
        return ClientOutcome::TimedOut;
    case 10050: // network down
    case 10054: // reset by the peer
    case 10061: // refused
        return ClientOutcome::NoConnection;
    case 16530: // not logged in
        // The same number during another operation, such as an upload, gives Failed.
        return operation == clsFTP::ActionLogIn || operation == clsFTP::ActionConnect
                   ? ClientOutcome::LogInRefused
                   : ClientOutcome::Failed;
    default:
        return ClientOutcome::Failed;
    }
}
