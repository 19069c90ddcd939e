#include "mainwindow/Situations.h"

#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/files/FileHelpers.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace situations {

namespace {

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
    const QString name = relative.toLower();
    const QString db = db::Database::kFileName.toLower();
    return name == db || name == db + QStringLiteral("-wal") ||
           name == db + QStringLiteral("-shm") || name == db + QStringLiteral("-journal");
}

} // namespace

QString WithSlash(const QString &folder)
{
    const QString path = files::toSlashes(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString FolderHolding(const QString &folder)
{
    const QString path = withoutSlash(folder);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

QString DataRootOf(const QString &chosen)
{
    const QString path = files::toSlashes(chosen);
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
    const QString a =
        withoutSlash(QFileInfo(files::resolveCase(withoutSlash(target))).absoluteFilePath());
    const QString b =
        withoutSlash(QFileInfo(files::resolveCase(withoutSlash(folder))).absoluteFilePath());
    const auto within = [](const QString &inner, const QString &outer) {
        return inner.compare(outer, Qt::CaseInsensitive) == 0 ||
               inner.startsWith(WithSlash(outer), Qt::CaseInsensitive);
    };
    return within(a, b) || within(b, a);
}

db::Result CreateDatabase(const QString &folder, const QString &sharedFolder,
                          const QString &programFolder)
{
    TNimbarDbModule module(folder, sharedFolder, QStringLiteral("NimbdNew"));
    const db::Result made = MakeEmptyDatabase(module, folder, programFolder);
    module.NimbarDatabase.disconnect();
    if (!made.ok())
        return made;
    if (!module.CheckTables(folder, true))
        return db::Result::failure(QStringLiteral("tables missing in %1").arg(folder));
    return {};
}

bool WriteDataRoot(Registry &registry, const QString &root)
{
    return registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                QStringLiteral("ReadWrite"), root);
}

CopyOutcome CopySituation(const QString &source, const QString &target,
                          const CopyProgress &progress)
{
    const QString from = withoutSlash(source);
    const QString to = withoutSlash(target);
    CopyOutcome outcome;
    const auto fail = [&](const QString &file, const QString &error) {
        outcome.ok = false;
        outcome.failedFile = file;
        outcome.error = error;
        return outcome;
    };
    if (!QDir().mkpath(to))
        return fail(to, QStringLiteral("cannot make the folder"));

    QDirIterator folders(from, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString copy = to + u'/' + QDir(from).relativeFilePath(folders.next());
        if (!QDir().mkpath(copy))
            return fail(copy, QStringLiteral("cannot make the folder"));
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
    const int total = static_cast<int>(relatives.size()) + 1;

    const QString database = db::Database::filePath(from);
    if (db::Database::fileExistsIn(from)) {
        if (const db::Result copied = db::Database::copyDatabase(from, to); !copied.ok())
            return fail(database, copied.error);
    }
    if (progress)
        progress(1, total, database);

    int done = 1;
    for (const QString &relative : std::as_const(relatives)) {
        const QString file = from + u'/' + relative;
        const QString copy = to + u'/' + relative;
        QString error;
        if (!files::copyFileKeepTime(file, copy, &error) && QFileInfo::exists(file))
            return fail(file, error);
        if (progress)
            progress(++done, total, file);
    }
    return outcome;
}

} // namespace situations
