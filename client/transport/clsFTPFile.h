#pragma once

#include <QString>

#include <cstdint>

// One entry of a remote or local folder listing; the listing parser and the session fill it.
class clsFTPFile
{
public:
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &value) { m_fileName = value; }

    // Days since 1899-12-30, the fraction the time of day; 0 when no date could be read.
    double LastWriteTime() const { return m_lastWriteTime; }
    void setLastWriteTime(double value) { m_lastWriteTime = value; }

    std::int64_t FileSize() const { return m_fileSize; }
    void setFileSize(std::int64_t value) { m_fileSize = value; }

    bool IsDirectory() const { return m_isDirectory; }
    void setIsDirectory(bool value) { m_isDirectory = value; }

    // A symbolic link's target; the session puts the entry's folder here.
    QString FilePath() const { return m_filePath; }
    void setFilePath(const QString &value) { m_filePath = value; }

    QString Permissions() const { return m_permissions; }
    void setPermissions(const QString &value) { m_permissions = value; }
    // A symbolic link: the size and time listed are the link's own, not those of its file.
    bool IsLink() const { return m_permissions.startsWith(QLatin1Char('l')); }

    QString Owner() const { return m_owner; }
    void setOwner(const QString &value) { m_owner = value; }

    QString Group() const { return m_group; }
    void setGroup(const QString &value) { m_group = value; }

    // The listing line the entry came from, without CR.
    QString DirectoryListItem() const { return m_directoryListItem; }
    void setDirectoryListItem(const QString &value) { m_directoryListItem = value; }

private:
    QString m_fileName;
    double m_lastWriteTime = 0;
    std::int64_t m_fileSize = 0;
    bool m_isDirectory = false;
    QString m_filePath;
    QString m_permissions;
    QString m_owner;
    QString m_group;
    QString m_directoryListItem;
};
