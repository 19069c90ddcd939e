#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <optional>

class modMain;
class ZipComponent;
struct SessionState;

// Blocking zip operations for the session: each starts the zip engine and processes events until
// it has finished or the session is aborted, so the session window keeps running meanwhile.
class clsZip : public QObject
{
    Q_OBJECT

public:
    // The operation codes, which the Progress signal passes on.
    enum Action : int {
        NoAction = 0,
        ActionList = 2,
        ActionZip = 3,
        ActionUnzip = 4,
        ActionTest = 6
    };

    clsZip(modMain &main, const SessionState &session, QObject *parent = nullptr);
    ~clsZip() override;

    void Unzip();
    // Whether the archive holds an entry of this file name, ignoring folders, case and blanks.
    bool FileInZip(const QString &name);
    // The archive to work on; a relative path lies in the program folder.
    QString Zipfile() const { return m_zipfile; }
    void setZipfile(const QString &path);
    QString DestDir() const { return m_destDir; }
    void setDestDir(const QString &folder);
    // A file or a pattern of file names, packed by the next Zip().
    void AddFileToZip(const QString &path);
    void Zip();
    void DoAction(int code);
    void ResetFilesToProcess();
    void AbortAllActions(bool abort);
    // 0 for a sound archive; any other value for one that is not, or whose test did not run
    // to its end.
    int TestZip();
    void CheckIdle();

    // The result of the last operation: its completion's, why it did not start, or 999 when
    // it ended without a completion.
    int LastResult() const { return m_lastResult; }
    // The last operation left out a file that could not be written (a full disk, a failing
    // one): unlike a refused entry, it may go through later.
    bool FilesUnwritten() const { return m_unwritten; }
    // What the zip layer said went wrong in the last operation; empty when nothing did.
    QString LastMessage() const;
    bool Busy() const { return m_busy; }

signals:
    void Progress(const QString &CurZipFile, const QString &CurFileProcessed, double PercTotal,
                  double PercThisFile, int Action);
    void Error(int Action, const QString &Description, int Result);
    void sMsg(const QString &Message);

private:
    void pvtZip_FileStatus(const QString &fileName, int percent);
    void pvtZip_GlobalStatus(int percent);
    void pvtzip_ListingFile(const QString &fileName);
    void pvtZip_ProcessCompleted(int filesTotal, int filesProcessed, int filesSkipped,
                                 qint64 bytesIn, qint64 bytesOut, int compressionRatio, int result);
    void pvtZip_SkippingFile(const QString &fileName, int reason);
    void pvtZip_Warning(const QString &fileName, int warning);
    void pumpEvents();

    // What tells a file changed: its identity, size and times.
    struct Stamp
    {
        dev_t device;
        ino_t inode;
        off_t size;
        long long modified;
        long long changed;
        bool operator==(const Stamp &) const = default;
    };
    static std::optional<Stamp> stampOf(const QString &path);

    modMain &m_main;
    const SessionState &m_session;
    QString m_zipfile;
    QString m_destDir;
    QString m_currentFile;
    int m_currentFilePercent = 0;
    int m_lastResult = 0;
    QString m_soughtName;
    bool m_found = false;
    bool m_busy = false;
    bool m_unwritten = false;
    // The last operation was a passing test: the archive, as it was then, and its entries.
    struct Tested
    {
        QString archive;
        std::optional<Stamp> stamp;
        QStringList entries;
    };
    std::optional<Tested> m_tested;
    std::unique_ptr<ZipComponent> pvtZip;
};
