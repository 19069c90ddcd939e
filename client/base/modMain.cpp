/*
 * Writes the run's log and error reports and looks after the client's folders on disk. LogMsg
 * settles the name of the log file on its first call, encodes each line in cp1252 and hands it to
 * appendLocked, which answers with an errno. A failure outside the retried kinds goes to
 * ReportError, which writes through WriteErrorFile and not through LogMsg, so a log that cannot be
 * written does not call itself again. Paths stay as the client spells them, relative ones
 * included, until LocalPath places them for the disk.
 */
#include "client/base/modMain.h"

#include "client/base/ClientText.h"
#include "client/base/LogEcho.h"
#include "client/base/MessageBoxes.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using clienttext::TrimBlanks;

namespace {

const QLatin1String kCrLf("\r\n");

// Appends bytes to the file, opened for writing only and locked against other writers while
// open; 0 or the errno of the failure.
// A line that does not fit whole is taken back, so that a full disk leaves no half line.
int appendLocked(const QString &path, const QByteArray &bytes)
{
    const files::NativePath native(path);
    if (const int refused = faults::faultPoint(faults::FaultKind::Open))
        return refused;
    // O_APPEND puts each write at the end the file has at that moment; the umask narrows 0666 when
    // the file is new.
    const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int result = 0;
    qsizetype done = 0;
    struct stat before
    {
    };
    // The lock is not waited for: a file held by another writer gives an errno at once, and the
    // caller decides on another try. The size is read under the lock, so it is the right length to
    // cut back to.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &before) != 0) {
        result = errno;
    } else if (const int refused = faults::faultPoint(faults::FaultKind::Write)) {
        result = refused;
    } else {
        // One write may take only part of the bytes, so the loop goes on from done; a call broken
        // off by a signal is simply repeated.
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result = errno;
                break;
            }
            done += n;
        }
        // Set before the cut below, so that a refusal at this point takes the whole line back as
        // well.
        if (result == 0)
            result = faults::faultPoint(faults::FaultKind::Close);
    }
    // With done at 0 nothing was added and nothing is cut, which leaves the file alone when
    // another writer holds the lock. The cut must come before close, as that lets go of the lock.
    if (result != 0 && done > 0 && ::ftruncate(fd, before.st_size) != 0)
        qWarning().noquote() << "A half line stays in" << path << ":" << std::strerror(errno);
    if (::close(fd) != 0 && result == 0)
        result = errno;
    return result;
}

// The numbers after which LogMsg tries again; with another number it reports and gives up.
bool isRetried(int number)
{
    return number == ClientError::FileAlreadyOpen || number == ClientError::PermissionDenied ||
           number == ClientError::PathFileAccess;
}

QString withoutTrailingSlash(QString folder)
{
    // The root "/" keeps its slash, since without it the path would be empty.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Octal escapes ("\040") of the mount table.
QString unescapeMountField(const QByteArray &field)
{
    // Bytes are gathered first and decoded at the end, because one character may be spread over
    // several escapes.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // "\040" gives 32, a blank; i then skips the three digits and the loop steps past the
            // rest. A value such as "\777" (511) fits no byte and stays as written.
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromLocal8Bit(out);
}

} // namespace

modMain::modMain(ClientEnvironment environment, ClientSettings &settings, MessageBoxes &boxes)
    : m_env(std::move(environment)), m_settings(settings), m_boxes(boxes)
{
}

QString modMain::ChooseLogFileName()
{
    // CheckDir also creates the folder, so the first append finds it there. The file itself is not
    // made here.
    const QString folder = LocalPath(CheckDir(m_env.InFilesFolder(QStringLiteral("log"))));
    const QString stem = QStringLiteral("tr") + m_env.DateStamp() + '.';
    // Names are compared without regard to case, as the folder may come from elsewhere.
    QSet<QString> taken;
    for (const QString &entry : files::entryNames(folder))
        taken.insert(entry.toLower());
    // At least three digits; QString::arg would ask the locale for them.
    const auto numbered = [&](int number) {
        return stem + QString::number(number).rightJustified(3, QLatin1Char('0'));
    };
    // Takes the lowest free number: with ".000" and ".001" present the name ends in ".002". After
    // ".999" comes ".1000", as the padding only lengthens.
    int number = 0;
    QString name = numbered(number);
    while (taken.contains(name.toLower()))
        name = numbered(++number);
    return folder + name;
}

void modMain::LogMsg(const QString &text, int kind, bool quiet)
{
    QString body = TrimBlanks(text);
    if (body.endsWith(kCrLf))
        body.chop(2);
    // Comes before the test for an empty line, so even a call that writes nothing settles the name
    // for the run.
    if (m_settings.LogFileName.isEmpty())
        m_settings.LogFileName = ChooseLogFileName();
    const QString marker = kind == Error ? QStringLiteral("[ERROR] ") : QString();
    if (marker.isEmpty() && body.isEmpty())
        return;

    if (!(kind == Information && m_settings.LogErrorsOnly)) {
        // The line with its end made in one go: every line of the session comes here.
        QString written;
        written.reserve(marker.size() + body.size() + 2);
        written += marker;
        written += body;
        written += kCrLf;
        const QByteArray bytes = cp1252::encode(written);
        // At most ten attempts; a line still refused after the last is left out of the file
        // without a report, but goes on to the echo below.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int failure = appendLocked(m_settings.LogFileName, bytes);
            if (failure == 0)
                break;
            const ClientError error = ClientError::FromErrno(failure, m_settings.LogFileName);
            if (!isRetried(error.Number)) {
                ReportError(QStringLiteral("modMain!LogMsg"), error, quiet);
                return;
            }
            // Lets waiting events run between two attempts; there is no other pause.
            QCoreApplication::processEvents();
        }
    }

    // The echo does not look at LogErrorsOnly, so information kept out of the file still shows
    // here. Line breaks inside the text become blanks, which keeps a message on one row.
    if (kind != FileOnly && m_echo) {
        QString line = marker + body;
        m_echo->InsertFirst(TrimBlanks(line.replace(kCrLf, QStringLiteral(" "))));
        // Newest first: once the list counts 100 after the insert, its last entry goes.
        if (m_echo->Count() >= 100)
            m_echo->RemoveLast();
    }
}

void modMain::WriteErrorFile(int number, const QString &description, const QString &errorSource,
                             const QString &sourceText, const QString &fileName)
{
    // Read once, so that the date and the time in the report belong to the same moment.
    const QDateTime now = m_env.Now();
    static const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    QString report = kCrLf;
    if (number != 0)
        report += QStringLiteral("Fout     : ") + QString::number(number) + kCrLf;
    report += QStringLiteral("FoutOms  : ") + description + kCrLf;
    report += QStringLiteral("Tijd     : ") +
              dutch.toString(now.date(), QStringLiteral("dddd d MMM yyyy")) + ';' +
              now.time().toString(QStringLiteral("HH:mm:ss")) + kCrLf;
    report += QStringLiteral("Bron     : ") + sourceText + ';' + errorSource + ';' +
              m_env.ReportVersion() + kCrLf;
    // The result is dropped on purpose of the contract: reporting it through ReportError would
    // lead straight back here.
    appendLocked(fileName.isEmpty() ? m_env.ErrFile() : fileName, cp1252::encode(report));
}

void modMain::ReportError(const QString &sourceText, const ClientError &error, bool quiet)
{
    // Written before the box and also when quiet. While LogFileName is still empty, as when the
    // log folder itself cannot be made, the report goes to the ".err" file.
    WriteErrorFile(error.Number, error.Description, error.Source, sourceText,
                   m_settings.LogFileName);
    if (quiet)
        return;
    // The blank takes the place of a minus sign: 75 becomes " 75" and -1 stays "-1".
    const QString number = error.Number >= 0 ? QLatin1Char(' ') + QString::number(error.Number)
                                             : QString::number(error.Number);
    m_boxes.Show(QStringLiteral("Fout # ") + number + QStringLiteral(" werd gegenereerd door ") +
                     error.Source + QStringLiteral(":\n\n") + error.Description,
                 MessageBoxes::Critical | MessageBoxes::SystemModal, sourceText);
}

int modMain::ShowMsg(const QString &prompt, int style, const QString &title)
{
    // No box is shown in this mode, so the caller gets NoButton. The kind Error gets the line into
    // the file even with LogErrorsOnly set.
    if (m_env.CommandLineHas(QStringLiteral("WATCH"))) {
        LogMsg(QStringLiteral("FTP: ") + prompt, Error);
        // Replaced whole, so that a disk that refuses leaves the earlier file as it was; the
        // run goes on either way.
        files::saveAtomically(m_env.InFilesFolder(QStringLiteral("Log.txt")),
                              QByteArrayLiteral("KDXServer down\r\n"));
        return MessageBoxes::NoButton;
    }
    return m_boxes.Show(prompt, style, title);
}

QString modMain::CheckDir(const QString &folder)
{
    QString path = files::toSlashes(TrimBlanks(folder));
    if (path.isEmpty())
        path = m_env.FilesFolder();
    path = withoutTrailingSlash(path);
    const QString local = LocalPath(path);
    if (!files::existsOnDisk(local)) {
        // An existing folder spelt in another case is used, not made a second time.
        const QString resolved = files::resolveCase(local);
        // An absolute path takes the spelling found on disk as it is. A relative one takes only
        // what follows the base folder, so that it stays relative; a result outside that folder
        // leaves the path unchanged.
        if (files::isAbsoluteOnDisk(path)) {
            path = resolved;
        } else {
            const QString base = QDir::cleanPath(m_env.FilesFolder()) + QLatin1Char('/');
            if (resolved.startsWith(base))
                path = resolved.mid(base.size());
        }
        // Where no part was found in another case, the folder is still not there.
        if (resolved == QDir::cleanPath(files::toSlashes(local)) ||
            !files::existsOnDisk(LocalPath(path)))
            MakeDir(path);
    }
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void modMain::MakeDir(const QString &path)
{
    const QString clean = files::toSlashes(TrimBlanks(path));
    auto make = [&](const QString &part) {
        const QString local = LocalPath(part);
        if (files::isFolder(local))
            return true;
        if (::mkdir(files::NativePath(local).c_str(), 0777) == 0)
            return true;
        ReportError(QStringLiteral("modMain!MakeDir(") + path + QLatin1Char(')'),
                    ClientError::FromErrno(errno, local));
        return false;
    };
    // The search starts at 1 to pass over the slash of an absolute path. "/a/b" makes "/a" in the
    // loop and "/a/b" after it. The first level that fails ends the work, since the deeper ones
    // could not be made either.
    for (qsizetype i = clean.indexOf(QLatin1Char('/'), 1); i > 0;
         i = clean.indexOf(QLatin1Char('/'), i + 1)) {
        if (!make(clean.left(i)))
            return;
    }
    if (!clean.isEmpty())
        make(clean);
}

QString modMain::KeepHeader(const QString &fileName, const QString &baseFolder, qint16 &counter,
                            const char *procedure)
{
    // The base is joined to "log" as it stands, so it must bring its own slash: "in/" gives
    // "in/log/".
    const QString folder = CheckDir(baseFolder + QStringLiteral("log"));
    const QString stem = folder + QStringLiteral("hd") + m_env.DateStamp() + '.';
    const QString localFolder = LocalPath(folder);
    QString name;
    // The counter is the caller's own and moves past each name tried, so the next header starts
    // after the number used here.
    do {
        name = stem + QString::number(counter);
        ++counter;
    } while (files::findEntry(localFolder, files::fileName(name)));

    const QString source = LocalPath(fileName);
    if (!files::moveAtomically(source, LocalPath(name))) {
        // Saved at once, because building the message below may change errno.
        const int code = errno;
        ReportError(QStringLiteral("modMain!") + QLatin1String(procedure) + QLatin1Char('(') +
                        fileName + QLatin1Char(')'),
                    ClientError::FromErrno(code, source));
        return QString();
    }
    return name;
}

QString modMain::LogIncomingHeader(const QString &fileName)
{
    return KeepHeader(fileName, m_settings.InDir, m_settings.HeaderCount.Incoming,
                      "LogIncomingHeader");
}

QString modMain::LogOutgoingHeader(const QString &fileName)
{
    return KeepHeader(fileName, m_settings.OutDir, m_settings.HeaderCount.Outgoing,
                      "LogOutgoingHeader");
}

void modMain::DeleteOldFiles(const QString &folder, qint16 days)
{
    // Whole days count, not hours: with days at 0 the limit is last midnight, so yesterday's files
    // go and today's stay.
    const QDateTime limit(m_env.Now().date().addDays(-days), QTime(0, 0));
    const QDir dir(LocalPath(files::toSlashes(folder)));
    // Hidden files are not listed and therefore stay.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // The first file that cannot be removed ends the run; the ones after it are kept.
        if (entry.lastModified() < limit && !QFile::remove(entry.absoluteFilePath()))
            return;
    }
}

QString modMain::GetDriveFromUNC(const QString &path) const
{
    QFile table(m_env.MountTable);
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    const QString wanted = files::toSlashes(path);
    for (const QByteArray &row : table.readAll().split('\n')) {
        // Split before unescaping, as a blank within a name is still written as an escape here.
        const QList<QByteArray> fields = row.simplified().split(' ');
        if (fields.size() < 2 || !fields[0].startsWith("//"))
            continue;
        const QString share = files::toSlashes(unescapeMountField(fields[0]));
        QString root = unescapeMountField(fields[1]);
        // The slash keeps "//srv/data" from matching "//srv/data2/x". A path that names just the
        // share, with nothing after it, finds no row.
        if (!wanted.startsWith(share + QLatin1Char('/'), Qt::CaseInsensitive))
            continue;
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        // With "//srv/data" mounted on "/mnt/d", the path "//srv/data/in/a" gives "/mnt/d/in/a".
        // The first row that fits decides.
        return root + wanted.mid(share.size() + 1);
    }
    return QString();
}

QString modMain::TrimNull(const QString &text, bool keepBlanks)
{
    const qsizetype nul = text.indexOf(QChar(0));
    const QString head = nul < 0 ? text : text.left(nul);
    return keepBlanks ? head : TrimBlanks(head);
}
