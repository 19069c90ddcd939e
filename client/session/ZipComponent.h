#pragma once

#include "platform/zip/ZipArchive.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The zip engine under the session's zip wrapper: runs one operation at a time on a thread of
// its own and reports through signals on the thread that owns it. The completion comes while
// CurrentOperation() still names the operation; it is idle once the completion has been seen.
class ZipComponent : public QObject
{
    Q_OBJECT

public:
    enum Operation : int {
        NoOperation = 0,
        ListOperation = 2,
        ZipOperation = 3,
        UnzipOperation = 4,
        TestOperation = 6,
    };
    // Results: 0 and 1 are success, everything else a failure.
    enum Result : int {
        Success = 0,
        ProcessStarted = 1,
        EmptyZipFile = 500,
        UnexpectedEnd = 502,
        ZipFileNotFound = 503,
        ReadError = 505,
        WriteError = 507,
        NothingToDo = 509,
        Busy = 516,
        Aborted = 518,
        NotAZipFile = 519,
        FilesSkipped = 527,
        InternalError = 999,
    };
    // What GetErrorDescription() describes.
    enum DescriptionKind : int { ResultCode = 0, WarningCode = 1, SkipReasonCode = 2 };

    explicit ZipComponent(QObject *parent = nullptr);
    ~ZipComponent() override;

    QString ZipFilename() const { return m_zipFilename; }
    void setZipFilename(const QString &path) { m_zipFilename = path; }
    QString UnzipToFolder() const { return m_unzipToFolder; }
    void setUnzipToFolder(const QString &folder) { m_unzipToFolder = folder; }
    int CompressionLevel() const { return m_compressionLevel; }
    void setCompressionLevel(int level) { m_compressionLevel = level; }
    const QStringList &FilesToProcess() const { return m_filesToProcess; }
    void AddFilesToProcess(const QString &path) { m_filesToProcess << path; }
    void ClearFilesToProcess() { m_filesToProcess.clear(); }

    // Starts the operation and returns at once: ProcessStarted, or why it did not start.
    int Start(int operation);
    int CurrentOperation() const { return m_currentOperation; }
    // True stops the running operation and every later one until it is withdrawn.
    void setAbort(bool abort) { m_abort = abort; }

    // For a caller that waits for the operation: blocks until its completion is waiting or the
    // time is up, then hands every waiting report to the signals, as the next delivery would.
    void DeliverReports(int waitMilliseconds);

    static QString GetErrorDescription(int kind, int value);
    // The zip layer's own words on what went wrong in the last operation (for a refused write,
    // the file and the disk's reason); empty when nothing did.
    QString LastMessage() const { return m_lastMessage; }
    // The names of the entries the last list, or test that read to the end, found.
    const QStringList &LastEntries() const { return m_lastEntries; }

signals:
    void FileStatus(const QString &fileName, int percentOfBytes);
    void GlobalStatus(int percentOfBytes);
    void ListingFile(const QString &fileName);
    void SkippingFile(const QString &fileName, int reason);
    void Warning(const QString &fileName, int warning);
    void ProcessCompleted(int filesTotal, int filesProcessed, int filesSkipped, qint64 bytesIn,
                          qint64 bytesOut, int compressionRatio, int result);

private:
    // What the worker runs next: its own copies of the settings at the start.
    struct Job
    {
        int operation = NoOperation;
        QString archive;
        QString folder;
        QStringList files;
        int level = 9;
    };
    // One report of the worker, told on the owner's thread at the next delivery: plain data,
    // as a report costs more than many a small archive's entry when it is an allocation.
    struct Report
    {
        enum Kind { FileStatus, GlobalStatus, Listing, Skipping, Warning, Completion };
        Kind kind;
        QString name;
        int value = 0;
        ziparchive::Result result; // of the completion
    };

    // The worker thread's loop: one job at a time until the component goes.
    void work();
    ziparchive::Result run(const Job &job);
    // Called on the worker thread.
    void post(Report report);
    void deliver();
    void tell(Report &report);
    void finish(int total, int processed, int skipped, qint64 bytesIn, qint64 bytesOut, int result);

    QString m_zipFilename;
    QString m_unzipToFolder;
    QStringList m_filesToProcess;
    int m_compressionLevel = 9;
    int m_currentOperation = NoOperation;
    QString m_lastMessage;
    QStringList m_lastEntries;
    std::atomic<bool> m_abort{false};
    std::mutex m_reportsLock;
    std::condition_variable m_reportWaiting;
    // The waiting reports from m_nextReport on; emptied, but kept, once all are told.
    std::vector<Report> m_reports;
    size_t m_nextReport = 0;
    int m_completions = 0; // among the waiting reports
    QTimer m_delivery;
    // One thread for the component's life: a thread per operation costs more than many a
    // small archive's whole operation.
    std::mutex m_jobLock;
    std::condition_variable m_jobWaiting;
    std::optional<Job> m_job;
    bool m_stopping = false;
    std::thread m_worker;
};
