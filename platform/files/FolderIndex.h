#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace files {

// The entries of one folder by name without regard to case, listed once and then kept up to
// date with the changes its owner reports, so that a look-up lists nothing. Refresh lists the
// folder again when its modification time or identity shows a change the owner did not
// report. Meant for a folder that one writer changes, such as the folders the import fills.
class FolderIndex
{
public:
    explicit FolderIndex(const QString &folder);

    const QString &folder() const { return m_folder; }
    void Refresh();
    // The existing entry whose name equals name without regard to case, preferring an exact
    // match; its full path, or nothing. As findEntry, without listing.
    std::optional<QString> Find(const QString &name) const;
    // The same entry's name as it is on disk.
    std::optional<QString> NameOf(const QString &name) const;
    // The names of the entries that start with prefix (case as given).
    QStringList StartingWith(const QString &prefix) const;
    // The owner's own changes, by name as it is on disk, reported once each change is made.
    void Added(const QString &name);
    void Removed(const QString &name);
    // Between Hold and Release, the changes told take the folder's stamp once, at the release:
    // for an owner that makes several in a row. A Refresh in between lists again.
    void Hold() { ++m_holds; }
    void Release();

private:
    struct Stamp
    {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const Stamp &) const = default;
    };
    std::optional<Stamp> stamp() const;
    void changed();
    QString pathOf(const QString &name) const;

    QString m_folder;
    QMap<QString, QStringList> m_names; // by case-folded name, in order for the prefixes
    std::optional<Stamp> m_seen;        // the folder as listed or as the owner left it
    bool m_listed = false;
    int m_holds = 0;
    bool m_unstamped = false; // changes held since the stamp was taken
};

} // namespace files
