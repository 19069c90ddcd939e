/*
 * Keeps entries and their keys in two parallel vectors, with a hash from the lower-cased key to
 * the shared position, so lookups ignore case while order and spelling stay.
 */
#include "client/transport/FtpFileList.h"

bool FtpFileList::add(const QString &key, const clsFTPFile &file)
{
    const QString folded = key.toLower();
    if (m_index.contains(folded))
        return false;
    m_index.insert(folded, count());
    m_files.push_back(file);
    m_keys.push_back(key);
    return true;
}

const clsFTPFile *FtpFileList::find(const QString &key) const
{
    const auto it = m_index.constFind(key.toLower());
    return it == m_index.constEnd() ? nullptr : &m_files[static_cast<size_t>(*it)];
}
