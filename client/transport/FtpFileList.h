#pragma once

#include "client/transport/clsFTPFile.h"

#include <QHash>
#include <QString>

#include <vector>

// Listing entries in the order they were added, each under a key that is compared without regard
// to letter case.
class FtpFileList
{
public:
    // False (and nothing added) when the key is taken already.
    bool add(const QString &key, const clsFTPFile &file);
    bool contains(const QString &key) const { return m_index.contains(key.toLower()); }
    // The entry under key; nullptr when there is none.
    const clsFTPFile *find(const QString &key) const;

    int count() const { return static_cast<int>(m_files.size()); }
    bool isEmpty() const { return m_files.empty(); }
    const clsFTPFile &at(int i) const { return m_files[static_cast<size_t>(i)]; }
    QString keyAt(int i) const { return m_keys[static_cast<size_t>(i)]; }

    auto begin() const { return m_files.begin(); }
    auto end() const { return m_files.end(); }

private:
    std::vector<clsFTPFile> m_files;
    std::vector<QString> m_keys;
    QHash<QString, int> m_index;
};
