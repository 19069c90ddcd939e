/*
 * Answers look-ups in one folder from a map of case-folded names to the spellings on disk, without
 * a system call. Refresh fills the map and has to run before look-ups can see what was already
 * there; it lists again when the folder's stamp is not the one last seen. Added and Removed change
 * the map and take the new stamp, so that the owner's own changes cause no listing.
 */
#include "platform/files/FolderIndex.h"

#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <algorithm>

#include <sys/stat.h>

namespace files {

FolderIndex::FolderIndex(const QString &folder) : m_folder(folder) {}

std::optional<FolderIndex::Stamp> FolderIndex::stamp() const
{
    struct stat info;
    if (::stat(NativePath(m_folder).c_str(), &info) != 0)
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
    // Taken before the listing, so that a change made during it can still show as a newer stamp at
    // the next Refresh; a stamp taken afterwards would hide it.
    const std::optional<Stamp> now = stamp();
    // A folder that cannot be looked at has no stamp and is listed again each time.
    if (m_listed && !m_unstamped && now && now == m_seen)
        return;
    m_names.clear();
    for (const QString &entry : entryNames(m_folder))
        m_names[entry.toCaseFolded()] << entry;
    // Names that differ in case alone, in the order findEntry prefers them.
    for (QStringList &names : m_names) {
        if (names.size() > 1)
            std::sort(names.begin(), names.end(), isPreferred);
    }
    m_seen = now;
    m_listed = true;
    m_unstamped = false;
}

std::optional<QString> FolderIndex::NameOf(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const auto it = m_names.constFind(name.toCaseFolded());
    if (it == m_names.constEnd() || it->isEmpty())
        return std::nullopt;
    return it->contains(name) ? name : it->first();
}

std::optional<QString> FolderIndex::Find(const QString &name) const
{
    const std::optional<QString> found = NameOf(name);
    if (!found)
        return std::nullopt;
    return pathOf(*found);
}

QStringList FolderIndex::StartingWith(const QString &prefix) const
{
    // A name that starts with prefix has a case-folded form that starts with the folded prefix.
    const QString folded = prefix.toCaseFolded();
    QStringList out;
    // Keys that share a prefix are neighbours in the sorted map: for "ab" among "aa", "ab1", "abc"
    // and "b", the walk starts at "ab1" and stops at "b".
    for (auto it = m_names.lowerBound(folded); it != m_names.cend() && it.key().startsWith(folded);
         ++it) {
        for (const QString &name : *it) {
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
    changed();
}

void FolderIndex::Removed(const QString &name)
{
    const auto it = m_names.find(name.toCaseFolded());
    if (it != m_names.end()) {
        it->removeAll(name);
        // An empty list would leave a key behind for a name that is gone.
        if (it->isEmpty())
            m_names.erase(it);
    }
    changed();
}

void FolderIndex::changed()
{
    if (m_holds > 0)
        m_unstamped = true;
    else
        m_seen = stamp();
}

void FolderIndex::Release()
{
    // Holds nest, and the stamp is taken when the last one ends. If a Refresh in between has
    // cleared m_unstamped, its stamp stands.
    if (m_holds > 0 && --m_holds == 0 && m_unstamped) {
        m_seen = stamp();
        m_unstamped = false;
    }
}

} // namespace files
