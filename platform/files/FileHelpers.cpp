#include "platform/files/FileHelpers.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace files {

QString toSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

std::optional<QString> safeJoin(const QString &folder, const QString &name)
{
    if (!isPlainFileName(name))
        return std::nullopt;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

namespace {

bool matchFrom(const QString &p, qsizetype pi, const QString &n, qsizetype ni)
{
    // Iterative matcher with one backtrack point for the last "*".
    qsizetype starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('?') ||
                              p[pi].toCaseFolded() == n[ni].toCaseFolded())) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*"))
        return !name.isEmpty();
    return matchFrom(pattern, 0, name, 0);
}

std::optional<QString> findEntry(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    // Not QDir::filePath: it takes a name that starts with ":" for a path of Qt's resources.
    const auto inFolder = [&](const QString &entry) {
        return dir.path().endsWith(QLatin1Char('/')) ? dir.path() + entry
                                                     : dir.path() + QLatin1Char('/') + entry;
    };
    const QString exact = inFolder(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return inFolder(entry);
    }
    return std::nullopt;
}

QString resolveCase(const QString &path)
{
    const QString clean = QDir::cleanPath(toSlashes(path));
    if (clean.isEmpty() || QFileInfo::exists(clean))
        return clean;
    QString current = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    bool exists = true;
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString name = part;
        if (exists && part != QLatin1String("..")) {
            const auto found = findEntry(current.isEmpty() ? QStringLiteral(".") : current, part);
            if (found)
                name = QFileInfo(*found).fileName();
            else
                exists = false;
        }
        if (current.isEmpty())
            current = name;
        else if (current.endsWith(QLatin1Char('/')))
            current += name;
        else
            current += QLatin1Char('/') + name;
    }
    return current;
}

QStringList matchingFiles(const QString &folder, const QString &pattern)
{
    QStringList out;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (wildcardMatch(pattern, entry))
            out << entry;
    }
    return out;
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdString());
}

QString fromPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

bool copyFileKeepTime(const QString &source, const QString &target, QString *error)
{
    if (!copyAtomically(source, target, error))
        return false;
    if (error)
        error->clear();
    return true;
}

} // namespace files
