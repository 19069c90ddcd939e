/*
 * Packs outgoing requests into message archives and delivers arrived archives to the folders of
 * their owners, all through one shared clsZip. ProcessOutBox hands each "*.put" file to
 * PackRequest, which gathers recipients and files, writes a header.txt and zips them into the out
 * box. ProcessInBox first unpacks the archives in the owners' inbox folders, then takes each
 * message of the inbox through a temp folder, where its header says which file goes to whom. The
 * zip object keeps its file list, archive and target folder between calls, so they must be set or
 * reset for each job.
 */
#include "client/session/clsMessages.h"

#include "client/base/ClientError.h"
#include "client/base/ClientText.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/ZipComponent.h"
#include "client/session/clsAction.h"
#include "client/session/clsZip.h"
#include "client/session/modSession.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FolderEntries.h"
#include "platform/files/FolderIndex.h"
#include "platform/files/NativePath.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using clienttext::TrimBlanks;

namespace {

// The header is written with these line ends whatever the platform.
const QLatin1String kCrLf("\r\n");
const QString kHeaderName = QStringLiteral("header.txt");

// What tells one folder from another whatever the path that leads to it.
std::optional<std::pair<dev_t, ino_t>> identity(const QString &path)
{
    struct stat info;
    // stat follows links, so a link to a folder and the folder itself give the same pair. A path
    // that is not there gives nothing, which must not count as equal to another nothing.
    if (::stat(files::NativePath(path).c_str(), &info) != 0)
        return std::nullopt;
    return std::pair(info.st_dev, info.st_ino);
}

// The entry of the index's folder by its name in any case, preferring the exact name, which
// needs no listing.
std::optional<QString> entryIn(files::FolderIndex &index, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString &folder = index.folder();
    const auto exact = [&] {
        return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    };
    // The path is only made for a name that is there.
    if (files::leftToQt(folder) ? QFileInfo::exists(exact())
                                : ::access(files::NativePath(folder, name).c_str(), F_OK) == 0)
        return exact();
    // Reached only when the exact name is missing, for instance when "Report.PDF" is asked for and
    // the folder holds "report.pdf".
    index.Refresh();
    return index.Find(name);
}

// The counter of the file at index among count files.
QString counterText(qsizetype index, qsizetype count)
{
    // The index starts at 0 and the text at 1: index 0 of 5 shows "Bestand 1 van 5".
    return QStringLiteral("Bestand ") + QString::number(index + 1) + QStringLiteral(" van ") +
           QString::number(count);
}

// Every entry but folders and links to folders; a broken link goes too.
void removeFiles(const QString &folder)
{
    // A folder that is not there or cannot be opened counts as having nothing to remove. Entries
    // are then reached through this descriptor, not by a path built for each.
    const int dir = ::open(files::NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    files::eachEntry(dir, [dir](const char *name, unsigned char type) {
        struct stat info;
        // Some file systems report DT_UNKNOWN instead of a type, so those entries need the stat
        // below just as links do.
        const bool mayLeadToFolder = type == DT_LNK || type == DT_UNKNOWN;
        // fstatat follows the link here, so a link to a folder shows as a folder and stays. For a
        // broken link it fails, which lets unlinkat run; that removes the link itself, not what it
        // points to.
        if (type != DT_DIR &&
            !(mayLeadToFolder && ::fstatat(dir, name, &info, 0) == 0 && S_ISDIR(info.st_mode)))
            ::unlinkat(dir, name, 0);
    });
    ::close(dir);
}

// Copies the file into the folder under its name, replacing a file of that name in any case;
// the copy is complete before it takes the name. Why not, when it is not.
std::optional<ClientError> deliver(const QString &source, const QString &folder,
                                   const QString &name)
{
    if (!files::makePath(folder))
        return ClientError::Raised(ClientError::PathNotFound);
    // Taking over the existing spelling keeps "Report.pdf" and "report.pdf" from lying side by
    // side on a file system that minds case.
    const auto existing = files::findEntry(folder, name);
    const QString target = existing ? *existing : folder + QLatin1Char('/') + name;
    // errno has to be read straight after the failed copy, before another call can change it.
    if (!files::copyAtomically(source, target))
        return ClientError::FromErrno(errno, target);
    return std::nullopt;
}

} // namespace

clsMessages::clsMessages(modMain &main, SessionState &session, clsZip &zip)
    : m_main(main), m_session(session), m_zip(zip)
{
}

void clsMessages::ShowCounter(const QString &text)
{
    // Without a callback the counter is simply not shown.
    if (m_counter)
        m_counter(text);
}

// The text is only made for a window that shows it.
void clsMessages::ShowCounter(qsizetype index, qsizetype count)
{
    if (m_counter)
        m_counter(counterText(index, count));
}

// ---- out box

void clsMessages::ProcessOutBox()
{
    // A blank action stands as the running one while requests are packed. It must be cleared
    // again, so the loop below leaves by break and not by return.
    m_session.RunningAction = std::make_shared<clsAction>(m_main, m_session);
    const ClientSettings &settings = m_main.Settings();
    const QStringList names = files::matchingFiles(m_main.LocalPath(settings.TaskDir), "*.put");
    for (qsizetype n = 0; n < names.size(); ++n) {
        ShowCounter(n, names.size());
        // A request that failed after its files were added, for instance while saving the header,
        // would otherwise leave them for the next archive.
        m_zip.ResetFilesToProcess();
        const QString requestPath = settings.TaskDir + names[n];
        QString error;
        const auto lines = ReadTextLines(m_main.LocalPath(requestPath), &error);
        if (!lines) {
            // The rest waits for the next session.
            m_main.ReportError(QStringLiteral("frmFeedback!ProcessOutBox"),
                               ClientError::Raised(ClientError::PathFileAccess,
                                                   requestPath + QStringLiteral(": ") + error));
            break;
        }
        PackRequest(requestPath, *lines);
    }
    m_session.RunningAction.reset();
}

void clsMessages::PackRequest(const QString &requestPath, const QStringList &lines)
{
    const ClientSettings &settings = m_main.Settings();
    // Local to one request, so recipients, attachments and folder listings do not carry over to
    // the next.
    Request request;
    qsizetype line = 0;
    for (; line < lines.size(); ++line) {
        const QString &text = lines[line];
        // Only lines with exactly one "=" are read as settings: "SUBJECT = a=b" is ignored. TO may
        // be repeated and adds a recipient each time, while a later SUBJECT replaces the earlier
        // one.
        if (text.count(QLatin1Char('=')) == 1) {
            const qsizetype equals = text.indexOf(QLatin1Char('='));
            const QString key = TrimBlanks(text.left(equals));
            const QString value = TrimBlanks(text.mid(equals + 1));
            if (key.compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0)
                request.recipients << value;
            else if (key.compare(QLatin1String("SUBJECT"), Qt::CaseInsensitive) == 0)
                request.subject = value;
        }
        // The marker may stand anywhere in the line and in any case. Stepping past it makes the
        // second loop start at the first file line; without a marker that loop has nothing to read
        // and the request is rejected for lack of attachments.
        if (text.contains(QLatin1String("[FILES]"), Qt::CaseInsensitive)) {
            ++line;
            break;
        }
    }
    // Tested before the file lines are looked at, so a request without a recipient costs no folder
    // listing and puts nothing in the zip list.
    if (request.recipients.isEmpty()) {
        RejectRequest(requestPath, " has no recipient, file saved as ",
                      " heeft geen geadresseerde");
        return;
    }
    for (; line < lines.size(); ++line) {
        if (!TrimBlanks(lines[line]).isEmpty())
            AttachReferences(requestPath, lines[line], request);
    }
    // References that match nothing are logged and skipped one by one; the request fails only when
    // none at all is left.
    if (request.attachments.isEmpty()) {
        RejectRequest(requestPath, " has no (valid) attachments, file saved as ",
                      " heeft geen gekoppelde bestanden");
        return;
    }

    // The message name ends at the first point: "order.v2.put" becomes "order", and its archive
    // "order.zip" if that is free.
    const QString fileName = GetFileNamePart(requestPath);
    const QString baseName = fileName.left(fileName.indexOf(QLatin1Char('.')));
    const QString header = settings.TempDir + kHeaderName;
    QString error;
    // The header can only be written now, because it lists the attachments found above. If it
    // cannot be saved, the request file stays for another run.
    if (!files::saveAtomically(m_main.LocalPath(header), Header(baseName, request), &error)) {
        m_main.ReportError(QStringLiteral("frmFeedback!ProcessOutBox"),
                           ClientError::Raised(ClientError::PathFileAccess,
                                               header + QStringLiteral(": ") + error));
        return;
    }
    m_zip.AddFileToZip(header);
    const QString archive = settings.OutDir + FreeArchiveName(baseName);
    m_zip.setZipfile(archive);
    m_zip.Zip();
    const bool packed = m_zip.LastResult() == ZipComponent::Success;
    // The header is logged whether or not the packing worked, and only after Zip, which needs the
    // file.
    m_main.LogOutgoingHeader(header);
    // A request goes only once its message exists.
    if (packed) {
        files::removeFile(m_main.LocalPath(requestPath));
    } else {
        m_main.LogMsg(QStringLiteral("Put file: ") + requestPath +
                          QStringLiteral(" could not be packed into ") + archive +
                          QStringLiteral(", file kept"),
                      modMain::Error);
    }
}

void clsMessages::AttachReferences(const QString &requestPath, const QString &line,
                                   Request &request)
{
    // A line is "reference" or "reference = owner". With more than one "=" the first part is still
    // the reference, but no owner is taken.
    const QStringList parts = line.split(QLatin1Char('='));
    const QString reference = TrimBlanks(parts[0]);
    const QString owner = parts.size() == 2 ? TrimBlanks(parts[1]) : QString();
    const QString path = files::toSlashes(reference);
    const QString folder = m_main.LocalPath(GetFolderPart(path));
    const auto skipped = [&](const char *why) {
        // The log may lie in a folder listed.
        request.listings.clear();
        m_main.LogMsg(QStringLiteral("Put file ") + requestPath +
                          QStringLiteral(" references file ") + reference + QLatin1String(why),
                      modMain::Error);
    };

    // Each folder is listed once per request, however many lines refer to it, until skipped
    // empties the map.
    auto listed = request.listings.find(folder);
    if (listed == request.listings.end())
        listed = request.listings.emplace(folder, files::matchingFiles(folder, "*")).first;
    const QString pattern = GetFileNamePart(path);
    QStringList matches;
    for (const QString &name : listed->second) {
        if (files::wildcardMatch(pattern, name))
            matches << name;
    }
    if (matches.isEmpty()) {
        // This clears the map that listed points into, so listed must not be used afterwards.
        skipped(" which does not exist, file skipped");
        return;
    }
    for (const QString &match : matches) {
        // The header gets the bare name with the owner, as in "a.pdf = X", while the zip needs the
        // full path.
        request.attachments << (owner.isEmpty() ? match : match + QStringLiteral(" = ") + owner);
        m_zip.AddFileToZip(QDir(folder).filePath(match));
    }
}

// A message that waits in the out box is sent as it was: zipping into it would replace its
// header and add to its files.
QString clsMessages::FreeArchiveName(const QString &baseName) const
{
    const QString outbox = m_main.LocalPath(m_main.Settings().OutDir);
    // The test ignores case, so a waiting "Order.ZIP" also makes "order.zip" taken.
    return UntakenZipName(baseName + QStringLiteral(".zip"), [&outbox](const QString &name) {
        return files::findEntry(outbox, name).has_value();
    });
}

QByteArray clsMessages::Header(const QString &baseName, const Request &request) const
{
    const ClientSettings &settings = m_main.Settings();
    QString text = QStringLiteral("[Message]") + kCrLf;
    text += QStringLiteral("Name = ") + baseName + kCrLf;
    // One line for each recipient, in the order of the request.
    for (const QString &recipient : request.recipients)
        text += QStringLiteral("To = ") + recipient + kCrLf;
    text += QStringLiteral("From = ") + settings.Username + kCrLf;
    text += QStringLiteral("Subject = ") + request.subject + kCrLf;
    text += QStringLiteral("Protocol = ") + settings.VersionText + kCrLf;
    text += QStringLiteral("Date = ") +
            m_main.Environment().Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + kCrLf;
    text += kCrLf;
    // DeliverUnpacked looks for this marker on a line of its own and reads the lines after it as
    // files, so nothing else may follow the attachments.
    text += QStringLiteral("[Files]") + kCrLf;
    for (const QString &attachment : request.attachments)
        text += attachment + kCrLf;
    // The header leaves as Windows-1252 bytes, not as UTF-8.
    return cp1252::encode(text);
}

void clsMessages::RejectRequest(const QString &requestPath, const char *reason, const char *entry)
{
    // The name it was saved under completes the log line, so this call comes first. The session's
    // list gets the original path with the Dutch text.
    const QString saved = m_main.LogOutgoingHeader(requestPath);
    m_main.LogMsg(QStringLiteral("Put file: ") + requestPath + QLatin1String(reason) + saved,
                  modMain::Error);
    m_session.FailedFiles << QStringLiteral("Putfile ") + requestPath + QLatin1String(entry);
}

// ---- inbox

void clsMessages::ProcessInBox()
{
    // The order matters: DeliverMessages lists the inbox afresh, so a message that an owner's
    // archive unpacks into the inbox is delivered in the same run.
    UnpackOwnerArchives();
    DeliverMessages();
}

void clsMessages::InboxError(const QString &description)
{
    m_main.LogMsg(QStringLiteral("Error processing inbox ") + description, modMain::Error);
}

void clsMessages::UnpackOwnerArchives()
{
    const ClientSettings &settings = m_main.Settings();
    m_zip.ResetFilesToProcess();
    // Listed at most once for all rows, and again after an owner's archives were unpacked,
    // which may have written to it.
    const QString inboxPath = m_main.LocalPath(settings.InDir);
    files::FolderIndex inbox(inboxPath);
    for (const DefaultPathRow &row : settings.DefaultPath) {
        if (row.Owner.isEmpty())
            continue;
        // The owner is joined to the inbox path below, so a name that leads elsewhere must not get
        // through. Only this row is dropped.
        if (!files::isPlainFileName(row.Owner)) {
            InboxError(QStringLiteral("(the owner ") + row.Owner +
                       QStringLiteral(" names no folder of the inbox)"));
            continue;
        }
        const auto found = entryIn(inbox, row.Owner);
        // The spelling on disk is used for the paths below: a row for "ACME" may find the folder
        // "Acme". Without a folder the row's own name only serves the log line.
        const QString folderName = found ? files::fileName(*found) : row.Owner;
        const QStringList archives = found ? files::matchingFiles(*found, "*.zip") : QStringList();
        m_main.LogMsg(QString::number(archives.size()) + QStringLiteral(" zipfiles in ") +
                          settings.InDir + folderName,
                      modMain::Information);
        m_zip.setDestDir(row.Folder);
        // Replaced before the unpacking, which is early enough: the new index is listed only when
        // a later row needs it.
        if (!archives.isEmpty())
            inbox = files::FolderIndex(inboxPath);
        for (qsizetype k = 0; k < archives.size(); ++k) {
            ShowCounter(k, archives.size());
            const QString archive = settings.InDir + folderName + QLatin1Char('/') + archives[k];
            m_zip.setZipfile(archive);
            // An archive that fails the test is logged and falls through to the removal below,
            // since another run could not unpack it either.
            if (m_zip.TestZip() != 0) {
                m_main.LogMsg(archive + QStringLiteral(" is not a valid zipfile, file deleted"),
                              modMain::Error);
            } else {
                m_zip.Unzip();
                // What could not be unpacked is tried again; refused entries never will be.
                const int result = m_zip.LastResult();
                // FilesSkipped with nothing unwritten counts as done and the archive goes. Success
                // with a file unwritten does not, and the archive stays.
                if ((result != ZipComponent::Success && result != ZipComponent::FilesSkipped) ||
                    m_zip.FilesUnwritten()) {
                    m_main.LogMsg(archive + QStringLiteral(" could not be unpacked, file kept"),
                                  modMain::Error);
                    // Jumps over the removal at the end of the loop.
                    continue;
                }
            }
            files::removeFile(m_main.LocalPath(archive));
        }
    }
    ShowCounter(QString());
}

void clsMessages::DeliverMessages()
{
    const ClientSettings &settings = m_main.Settings();
    const QString tempFolder = settings.InDir + QStringLiteral("temp");
    // Replaces the folder of the last owner row; from here on each message unpacks into temp.
    m_zip.setDestDir(tempFolder);
    m_zip.ResetFilesToProcess();
    const QStringList archives = files::matchingFiles(m_main.LocalPath(settings.InDir), "*.zip");
    m_main.LogMsg(QString::number(archives.size()) + QStringLiteral(" zipfiles in inbox"),
                  modMain::Information);
    for (qsizetype k = 0; k < archives.size(); ++k) {
        ShowCounter(k, archives.size());
        // Lets the window redraw and take input between two archives.
        QCoreApplication::processEvents();
        const QString archive = settings.InDir + archives[k];
        m_zip.setZipfile(archive);
        if (m_zip.TestZip() != 0) {
            files::removeFile(m_main.LocalPath(archive));
            m_main.LogMsg(archive + QStringLiteral(" is not a valid zipfile, file is deleted"),
                          modMain::Error);
        } else if (!m_zip.FileInZip(kHeaderName)) {
            // Such an archive may be meant for something else, so it is left in the inbox, and
            // each later run that finds it there logs it again.
            m_main.LogMsg(archive + QStringLiteral(" is not a message file (contains no "
                                                   "header.txt), file skipped"),
                          modMain::Error);
        } else {
            DeliverMessage(archive, tempFolder);
        }
        // The file list must be empty again before the next archive is set.
        m_zip.ResetFilesToProcess();
    }
}

void clsMessages::DeliverMessage(const QString &archive, const QString &tempFolder)
{
    // Nothing of an earlier message may be taken for part of this one.
    removeFiles(m_main.LocalPath(tempFolder));
    m_zip.Unzip();
    // Refused entries will never unpack, but what failed to be written may later.
    const int result = m_zip.LastResult();
    Unpacked unpacked;
    // Both conditions are needed, as FilesSkipped alone still counts as complete. An incomplete
    // message is delivered as far as it goes, but its archive is kept.
    unpacked.complete = (result == ZipComponent::Success || result == ZipComponent::FilesSkipped) &&
                        !m_zip.FilesUnwritten();
    // Where the unpacking itself stopped, its reason (a disk that refused) says why.
    if (!unpacked.complete)
        unpacked.error = m_zip.LastMessage();
    DeliverUnpacked(archive, tempFolder, unpacked);
}

void clsMessages::DeliverUnpacked(const QString &archive, const QString &tempFolder,
                                  const Unpacked &unpacked)
{
    const ClientSettings &settings = m_main.Settings();
    const QString temp = m_main.LocalPath(tempFolder);
    // What failed to be copied may arrive later, too.
    bool complete = unpacked.complete;
    const QString &unpackError = unpacked.error;
    const auto header = files::findEntry(temp, kHeaderName);
    // The text for a missing header. When the header is there but cannot be read, ReadTextLines
    // puts its own reason in its place.
    QString error =
        unpackError.isEmpty() ? QStringLiteral("no header.txt was unpacked") : unpackError;
    const auto lines = header ? ReadTextLines(*header, &error) : std::nullopt;
    if (!lines) {
        // The message stays in the inbox for a later try.
        InboxError(QStringLiteral("(") + archive + QStringLiteral(": ") + error +
                   QStringLiteral(")"));
        // The temp folder is emptied on this way out too, so no files of an undelivered message
        // stay behind.
        removeFiles(temp);
        return;
    }
    // Upper case is never shorter, so a longer line is no "[Files]" and needs no copy.
    const auto isFilesLine = [](const QString &text) {
        const QString trimmed = TrimBlanks(text);
        return trimmed.size() <= 7 && trimmed.toUpper() == QLatin1String("[FILES]");
    };
    // The search starts at the second line, as the first is the "[Message]" heading.
    qsizetype line = 1;
    while (line < lines->size() && !isFilesLine(lines->at(line)))
        ++line;
    // Without a "[Files]" line the loop stops at the size, and mid past the end gives an empty
    // list.
    const QStringList listed = lines->mid(line + 1);
    // Must come before the loop and the clean-up, which can take the header out of the temp
    // folder. The returned name is what the log lines below refer to.
    const QString saved =
        m_main.LogIncomingHeader(tempFolder + QLatin1Char('/') + files::fileName(*header));

    // Listed at most once for all the header's lines: only this message changes the folder.
    files::FolderIndex unpackedFiles(temp);
    // Taken once, as the temp folder stays the same throughout. If it cannot be read, the
    // comparison below is left out.
    const auto tempIdentity = identity(temp);
    for (const QString &entry : listed) {
        if (TrimBlanks(entry).isEmpty())
            continue;
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0) {
            InboxError(QStringLiteral("(the line ") + entry + QStringLiteral(" of ") + saved +
                       QStringLiteral(" names no owner)"));
            continue;
        }
        // Any folder in front of the name is dropped, since files are looked up directly in the
        // temp folder.
        const QString file = GetFileNamePart(TrimBlanks(entry.left(equals)));
        const QString owner = entry.mid(equals + 1);
        const auto source =
            files::isPlainFileName(file) ? entryIn(unpackedFiles, file) : std::nullopt;
        // A folder of that name does not count as the file. The complete flag is left alone: if
        // unpacking failed, it is false already.
        if (!source || !files::isFile(*source)) {
            m_main.LogMsg(file + QStringLiteral(" specified in header file ") + saved +
                              QStringLiteral(" was not found in the message, file skipped"),
                          modMain::Error);
            continue;
        }
        const QString folder = OwnerPath(settings, owner);
        const QString target = m_main.LocalPath(folder);
        // The file gets the spelling of the header, unless the owner's folder already has the name
        // in another case.
        const auto failure = deliver(*source, target, file);
        // An owner whose folder is this one has changed it.
        if (tempIdentity && identity(target) == tempIdentity)
            unpackedFiles = files::FolderIndex(temp);
        if (failure) {
            InboxError(QStringLiteral("(") + file + QStringLiteral(" could not be copied to ") +
                       folder + QStringLiteral(": ") + failure->Description + QStringLiteral(")"));
            // The remaining files are still delivered. On the next run the kept archive delivers
            // them all again, replacing the copies made now.
            complete = false;
            continue;
        }
        // The index is told of the removal, which saves a new listing for the next line.
        if (files::removeFile(*source))
            unpackedFiles.Removed(files::fileName(*source));
    }
    // Files that no header line named are dropped here as well.
    removeFiles(temp);
    if (!complete) {
        m_main.LogMsg(archive + QStringLiteral(" could not be delivered completely, file kept") +
                          (unpackError.isEmpty()
                               ? QString()
                               : QStringLiteral(" (") + unpackError + QLatin1Char(')')),
                      modMain::Error);
        return;
    }
    // Reached only when everything was unpacked and no copy failed.
    files::removeFile(m_main.LocalPath(archive));
}
