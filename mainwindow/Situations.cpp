/*
 * Makes, recognises and copies the folders that hold a weather database with its data files. The
 * path functions lead from a chosen folder to its data root and from a root to its current-data
 * folder, and CreateDatabase fills such a folder. CopySituation builds a copy in a staging folder
 * and then puts it in place. It treats the database apart from the other files at each stage: the
 * database goes through a backup, the others are copied and renamed. No state is kept between
 * calls.
 */
#include "mainwindow/Situations.h"

#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace situations {

namespace {

// Strips every closing slash but leaves a lone "/" standing, so the root folder does not turn into
// an empty path.
QString withoutSlash(QString folder)
{
    folder = files::toSlashes(folder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// An existing entry found without regard to case, else made in the given spelling.
QString folderBelow(const QString &parent, const QString &name)
{
    const QString folder = files::findEntry(parent, name).value_or(parent + u'/' + name);
    QDir().mkdir(folder);
    return folder;
}

// The database file and its journal, which only the backup may read.
bool isDatabaseFile(const QString &relative)
{
    // The whole relative path is compared, so only files directly in the situation folder match;
    // one of the same name in a subfolder is copied like any other file.
    const QString name = relative.toLower();
    const QString db = db::Database::kFileName.toLower();
    return name == db || name == db + QStringLiteral("-wal") ||
           name == db + QStringLiteral("-shm") || name == db + QStringLiteral("-journal");
}

// The rename of a whole copy into its place, which a test can make refuse.
bool renamed(const QString &from, const QString &to)
{
    // A refusal made by a test leaves its reason in errno just as the real rename does, so callers
    // report both in the same way.
    if (const int refused = faults::faultPoint(faults::FaultKind::Rename)) {
        errno = refused;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString WithSlash(const QString &folder)
{
    const QString path = files::toSlashes(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString FolderHolding(const QString &folder)
{
    // The closing slash has to go first, or the folder itself would be returned.
    // "/srv/data/Current/" becomes "/srv/data/Current", whose last slash is at 9, and the first 10
    // characters are "/srv/data/". A folder directly under the root gives "/".
    const QString path = withoutSlash(folder);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

QString DataRootOf(const QString &chosen)
{
    const QString path = files::toSlashes(chosen);
    // "/srv/Data/Current/x" has its match at 4 and gives "/srv".
    const qsizetype at = path.indexOf(QStringLiteral("/data/current"), 0, Qt::CaseInsensitive);
    return at >= 0 ? path.left(at) : withoutSlash(path);
}

QString MakeCurrentFolder(const QString &root)
{
    const QString data = folderBelow(withoutSlash(root), QStringLiteral("data"));
    return folderBelow(data, QStringLiteral("Current")) + QLatin1Char('/');
}

bool IsDatabaseFolder(TNimbarDbModule &module, const QString &folder)
{
    return module.CheckTables(folder, true);
}

bool Overlaps(const QString &target, const QString &folder)
{
    // Both paths are made absolute, in the spelling found on disk and without a closing slash, so
    // that two ways of writing one folder compare as equal.
    const QString a =
        withoutSlash(QFileInfo(files::resolveCase(withoutSlash(target))).absoluteFilePath());
    const QString b =
        withoutSlash(QFileInfo(files::resolveCase(withoutSlash(folder))).absoluteFilePath());
    // The slash added to the outer folder keeps neighbours apart: "/x/Current2" begins with
    // "/x/Current" but not with "/x/Current/".
    const auto within = [](const QString &inner, const QString &outer) {
        return inner.compare(outer, Qt::CaseInsensitive) == 0 ||
               inner.startsWith(WithSlash(outer), Qt::CaseInsensitive);
    };
    return within(a, b) || within(b, a);
}

db::Result CreateDatabase(const QString &folder, const QString &sharedFolder,
                          const QString &programFolder)
{
    // Must be asked before anything below can make the file. It decides whether a failed creation
    // may remove the database: one that was there before is kept.
    const bool existed = db::Database::fileExistsIn(folder);
    TNimbarDbModule module(folder, sharedFolder, QStringLiteral("NimbdNew"));
    db::Result made = MakeEmptyDatabase(module, folder, programFolder);
    // The connection is closed before the file may be removed below.
    module.NimbarDatabase.disconnect();
    if (made.ok() && !module.CheckTables(folder, true))
        made = db::Result::failure(QStringLiteral("tables missing in %1").arg(folder));
    // A database the disk stopped halfway would be taken as made at the next try, which only
    // adds the tables that are missing and fills none that are there.
    if (!made.ok() && !existed)
        db::Database::removeFileIn(folder);
    return made;
}

bool WriteDataRoot(Registry &registry, const QString &root)
{
    return registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                QStringLiteral("ReadWrite"), root);
}

// Source and target must not overlap, which callers can ask of Overlaps beforehand, as it is not
// checked here. With a target inside the source, the staging folder would lie in the source too
// and be listed as part of it.
CopyOutcome CopySituation(const QString &source, const QString &target,
                          const CopyProgress &progress)
{
    const QString from = withoutSlash(source);
    const QString to = withoutSlash(target);
    CopyOutcome outcome;
    // The copy is made in a hidden folder beside the target and only then put in its place, so
    // that a copy the disk refused midway never stands as a situation.
    const QFileInfo placed(to);
    const QString parent = placed.absolutePath();
    if (!QDir().mkpath(parent))
        return {false, parent, QStringLiteral("cannot make the folder")};
    // A rename works only within one file system, which a folder beside the target normally
    // shares. The random ending keeps the staging folders of two copies apart.
    const QString staging = parent + QStringLiteral("/.") + placed.fileName() +
                            QStringLiteral(".tmp") +
                            QString::number(QRandomGenerator::global()->generate(), 36);
    // Unlike mkpath, mkdir fails when the folder exists, so a staging folder left by another copy
    // is not taken over.
    if (!QDir().mkdir(staging))
        return {false, to, QStringLiteral("cannot make the folder")};
    // Each failure from here on goes through this, so that the staging folder is removed with it.
    const auto fail = [&](const QString &file, const QString &error) {
        QDir(staging).removeRecursively();
        outcome.ok = false;
        outcome.failedFile = file;
        outcome.error = error;
        return outcome;
    };

    // Folders are listed apart from the files so that empty ones are copied as well.
    QStringList folders;
    QDirIterator folderList(from, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    while (folderList.hasNext())
        folders << QDir(from).relativeFilePath(folderList.next());
    folders.sort();
    for (const QString &relative : std::as_const(folders)) {
        if (!QDir().mkpath(staging + u'/' + relative))
            return fail(to + u'/' + relative, QStringLiteral("cannot make the folder"));
    }

    QStringList relatives;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(from).relativeFilePath(it.next());
        if (!isDatabaseFile(relative))
            relatives << relative;
    }
    relatives.sort();
    // The extra step is the database, counted even when the source has none. Three other files
    // make a total of 4: the database reports 1 and the files 2 to 4.
    const int total = static_cast<int>(relatives.size()) + 1;

    const QString database = db::Database::filePath(from);
    if (db::Database::fileExistsIn(from)) {
        if (const db::Result copied = db::Database::copyDatabase(from, staging); !copied.ok())
            return fail(database, copied.error);
    }
    if (progress)
        progress(1, total, database);

    int done = 1;
    for (const QString &relative : std::as_const(relatives)) {
        const QString file = from + u'/' + relative;
        QString error;
        if (!files::copyAtomically(file, staging + u'/' + relative, &error) &&
            QFileInfo::exists(file))
            return fail(file, error);
        // A file that was passed over is counted too, so the steps still reach the total.
        if (progress)
            progress(++done, total, file);
    }

    // A new situation takes its place in one step; into an existing folder every file does.
    if (!QFileInfo::exists(to)) {
        if (!renamed(staging, to))
            return fail(to, QString::fromLocal8Bit(std::strerror(errno)));
        return outcome;
    }
    // A rename does not make missing folders, so they must all be there before the files move.
    // Files that only the target has are left where they are.
    for (const QString &relative : std::as_const(folders)) {
        if (!QDir().mkpath(to + u'/' + relative))
            return fail(to + u'/' + relative, QStringLiteral("cannot make the folder"));
    }
    // The database there may be open and has a journal of its own: it takes the copy by a
    // backup, which replaces it whole or not at all.
    if (db::Database::fileExistsIn(staging)) {
        if (const db::Result copied = db::Database::copyDatabase(staging, to); !copied.ok())
            return fail(database, copied.error);
    }
    QDirIterator copies(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (copies.hasNext()) {
        const QString copy = copies.next();
        const QString relative = QDir(staging).relativeFilePath(copy);
        // The backup above has already brought the database over. Renaming the staged file as well
        // would swap it under an open connection.
        if (isDatabaseFile(relative))
            continue;
        // The error names the file in the source, since the staged copy is gone by the time the
        // user reads it.
        if (!renamed(copy, to + u'/' + relative))
            return fail(from + u'/' + relative, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Only the staged database and emptied folders are left by now.
    QDir(staging).removeRecursively();
    return outcome;
}

} // namespace situations
