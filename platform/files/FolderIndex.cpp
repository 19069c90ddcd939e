#include "platform/files/FolderIndex.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace files {

FolderIndex::FolderIndex(const QString &folder) : m_folder(folder) {}

std::optional<FolderIndex::Stamp> FolderIndex::stamp() const
{
    struct stat info;
    if (::stat(QFile::encodeName(m_folder).constData(), &info) != 0)
        return std::nullopt;
    return Stamp{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_mtim.tv_sec),
                 qint64(info.st_mtim.tv_nsec)};
}

QString FolderIndex::pathOf(const QString &name) const
{
    // Not QDir::filePath: it takes a name that starts with ":" for a path of Qt's resources.
    return m_folder.endsWith(QLatin1Char('/')) ? m_folder + name
                                               : m_folder + QLatin1Char('/') + name;
}

void FolderIndex::Refresh()
{
    const std::optional<Stamp> now = stamp();
    if (m_listed && now && now == m_seen)
        return;
    m_names.clear();
    const QStringList entries = QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        m_names[entry.toCaseFolded()] << entry;
    m_seen = now;
    m_listed = true;
}

std::optional<QString> FolderIndex::Find(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const auto it = m_names.constFind(name.toCaseFolded());
    if (it == m_names.constEnd() || it->isEmpty())
        return std::nullopt;
    return pathOf(it->contains(name) ? name : it->first());
}

QStringList FolderIndex::StartingWith(const QString &prefix) const
{
    QStringList out;
    for (const QStringList &names : m_names) {
        for (const QString &name : names) {
            if (name.startsWith(prefix))
                out << name;
        }
    }
    return out;
}

void FolderIndex::Added(const QString &name)
{
    QStringList &names = m_names[name.toCaseFolded()];
    if (!names.contains(name))
        names << name;
    m_seen = stamp();
}

void FolderIndex::Removed(const QString &name)
{
    const auto it = m_names.find(name.toCaseFolded());
    if (it != m_names.end()) {
        it->removeAll(name);
        if (it->isEmpty())
            m_names.erase(it);
    }
    m_seen = stamp();
}

} // namespace files
