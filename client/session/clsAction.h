#pragma once

#include <QString>

#include <memory>

class clsFTP;
class clsFTPFile;
class modMain;
struct SessionState;

// One download action: in the remote folder of an owner, fetch every listed file that matches
// the mask and is new or changed into the owner's local folder.
class clsAction : public std::enable_shared_from_this<clsAction>
{
public:
    clsAction(modMain &main, SessionState &session);

    // Runs the action on the logged-in session; the key is not used. Deletes the task file the
    // action came from once it has run.
    void Execute(clsFTP &session, const QString &key = QString());

    QString Owner() const { return m_owner; }
    void setOwner(const QString &value) { m_owner = value; }
    // Listed file times as days since 1899-12-30; 0 sets no bound.
    double MaxDate() const { return m_maxDate; }
    void setMaxDate(double value) { m_maxDate = value; }
    double MinDate() const { return m_minDate; }
    void setMinDate(double value) { m_minDate = value; }
    // The files are archives to unpack later: they go to InDir + the local key.
    bool Unzip() const { return m_unzip; }
    void setUnzip(bool value) { m_unzip = value; }
    qint32 Command() const { return m_command; }
    void setCommand(qint32 value) { m_command = value; }
    // Masks of the remote listing, separated by ";"; empty lists everything.
    QString File() const { return m_file; }
    void setFile(const QString &value) { m_file = value; }
    // Remote folder below the owner, with "/" separators and a closing "/".
    QString Location() const { return m_location; }
    void setLocation(const QString &value);
    QString Key() const { return m_key; }
    void setKey(const QString &value) { m_key = value; }
    // Remote folder that every handled file is moved into.
    QString BackupDir() const { return m_backupDir; }
    void setBackupDir(const QString &value) { m_backupDir = value; }
    // Delete every handled file on the server.
    bool RemoveFile() const { return m_removeFile; }
    void setRemoveFile(bool value) { m_removeFile = value; }
    QString Description() const { return m_description; }
    void setDescription(const QString &value) { m_description = value.toLower(); }
    // The owner row that chooses the local folder, when not blank.
    QString FileTypePath() const { return m_fileTypePath; }
    void setFileTypePath(const QString &value) { m_fileTypePath = value; }
    // The task file the action came from; empty for an action made in code.
    QString SourceFile() const { return m_sourceFile; }
    void setSourceFile(const QString &value) { m_sourceFile = value; }

private:
    QString RemoteFolder() const;
    // Fetches the entry to target through a temporary file beside it; true once it is there.
    bool Fetch(clsFTP &session, const clsFTPFile &entry, const QString &folder,
               const QString &target);

    modMain &m_main;
    SessionState &m_session;
    QString m_owner;
    double m_maxDate = 0;
    double m_minDate = 0;
    bool m_unzip = false;
    qint32 m_command = 0;
    QString m_file;
    QString m_location;
    QString m_key;
    QString m_backupDir;
    bool m_removeFile = false;
    QString m_description;
    QString m_fileTypePath;
    QString m_sourceFile;
};
