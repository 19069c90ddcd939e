// Searches every file the test processes left (ArtifactKeeper.h) for the canary markers and fails
// on any hit: a password in a settings file, a log, an error report, a dump or a captured mail.
// When there is none and every test process passed, it removes ROOT and the LINK to it: what is
// left holds folders open to all. A run with a failed or killed test keeps it as evidence.
// SEARCHED then holds what was searched, so that a check run again (ctest --repeat) or alone
// passes on a ROOT that a check before it removed; the preparing step removes it.
//     reliability_canary_check ROOT [LINK [SEARCHED]]
#include "tests/support/Canary.h"
#include "tests/support/CanaryScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// A test may have left a folder that even its owner cannot enter or empty.
bool removeTree(const std::filesystem::path &root, std::error_code &error)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->symlink_status(ignored).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    if (error)
        return false;
    fs::remove_all(root, error);
    return !error;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString root = app.arguments().value(1);
    const QString link = app.arguments().value(2);
    const QString searched = app.arguments().value(3);
    const QStringList processes =
        root.isEmpty() ? QStringList() : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (processes.isEmpty()) {
        if (!root.isEmpty() && !QFileInfo::exists(root) && !searched.isEmpty()) {
            QFile before(searched);
            if (before.open(QIODevice::ReadOnly)) {
                std::printf("%s searched and removed by the check before: %s", qPrintable(root),
                            before.readAll().constData());
                return 0;
            }
        }
        // Nothing was kept, so nothing could be searched: that must not pass for clean.
        std::fprintf(stderr, "no test process left its files in %s\n", qPrintable(root));
        return 2;
    }
    // What a check before this one searched is no longer all there is.
    if (!searched.isEmpty())
        QFile::remove(searched);
    QList<QByteArray> markers;
    for (const char *marker : canary::kAll)
        markers << QByteArray(marker);
    const CanaryScan scan(markers);

    qint64 files = 0;
    qint64 bytes = 0;
    int hits = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink() || path.endsWith(QLatin1String(canary::kPeerRecordSuffix)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        ++files;
        bytes += content.size();
        for (const CanaryScan::Hit &hit : scan.scan(content)) {
            std::fprintf(stderr, "%s: %s (%s)\n", qPrintable(path), hit.marker.constData(),
                         qPrintable(hit.form));
            ++hits;
        }
    }
    const QByteArray summary =
        QStringLiteral("%1 test processes, %2 files, %3 bytes searched: %4 canary hits\n")
            .arg(processes.size())
            .arg(files)
            .arg(bytes)
            .arg(hits)
            .toUtf8();
    std::fputs(summary.constData(), stdout);
    if (hits > 0)
        return 1;

    int unfinished = 0;
    for (const QString &process : processes)
        unfinished += QFile::exists(root + QLatin1Char('/') + process + "/unfinished") ? 1 : 0;
    if (unfinished > 0) {
        std::printf("%s kept: %d test processes did not pass\n", qPrintable(root), unfinished);
        return 0;
    }
    std::error_code error;
    if (!removeTree(QFile::encodeName(root).toStdString(), error)) {
        std::fprintf(stderr, "cannot remove %s: %s\n", qPrintable(root), error.message().c_str());
        return 1;
    }
    if (!link.isEmpty() && QFileInfo(link).isSymLink())
        QFile::remove(link);
    std::printf("%s removed\n", qPrintable(root));
    if (!searched.isEmpty()) {
        QSaveFile record(searched);
        if (!record.open(QIODevice::WriteOnly) || record.write(summary) != summary.size() ||
            !record.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(searched));
            return 1;
        }
    }
    return 0;
}
