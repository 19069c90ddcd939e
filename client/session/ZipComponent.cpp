/*
 * Runs zip operations on a worker thread and hands their reports to the owner's thread through a
 * queue. Start() checks the settings and leaves a job for work(), whose run() turns the zip
 * layer's callbacks into post() calls. The delivery timer or a blocking DeliverReports() then
 * drains the queue through deliver(), and tell() emits one signal per report. The job and the
 * reports have a lock each, so a long operation holds up neither side. The completion is an
 * operation's last report: finish() resets the current operation, and until then Start() answers
 * Busy.
 */
#include "client/session/ZipComponent.h"

#include "platform/zip/ZipArchive.h"

#include <utility>

namespace {

using ziparchive::SkipReason;
using ziparchive::Status;

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later; a value without a case ends as InternalError.
int resultOf(Status status)
{
    switch (status) {
    case Status::Ok:
        return ZipComponent::Success;
    case Status::NotFound:
        return ZipComponent::ZipFileNotFound;
    case Status::NotAZip:
        return ZipComponent::NotAZipFile;
    case Status::Truncated:
        return ZipComponent::UnexpectedEnd;
    case Status::Corrupt:
        return ZipComponent::ReadError;
    case Status::Empty:
        return ZipComponent::EmptyZipFile;
    case Status::NothingToDo:
        return ZipComponent::NothingToDo;
    case Status::Skipped:
        return ZipComponent::FilesSkipped;
    case Status::WriteFailed:
        return ZipComponent::WriteError;
    case Status::Cancelled:
        return ZipComponent::Aborted;
    }
    return ZipComponent::InternalError;
}

// Skip reasons are numbered from 1 in the order of their declaration.
int reasonOf(SkipReason reason)
{
    // GetErrorDescription() tests these numbers as the literals 1 to 5, so a change to the values
    // of SkipReason has to be matched there.
    return static_cast<int>(reason) + 1;
}

} // namespace

ZipComponent::ZipComponent(QObject *parent) : QObject(parent)
{
    // The timer runs only from Start() to finish(), so an idle component costs no wake-ups.
    m_delivery.setInterval(1);
    connect(&m_delivery, &QTimer::timeout, this, &ZipComponent::deliver);
}

ZipComponent::~ZipComponent()
{
    // Raised first, so that a running operation that asks observer.cancelled can end early and the
    // join below need not wait for all its work.
    m_abort = true;
    {
        // The flag is set under the lock: otherwise the worker could test it, find it false and go
        // to sleep just after the notification.
        const std::lock_guard<std::mutex> lock(m_jobLock);
        m_stopping = true;
    }
    m_jobWaiting.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void ZipComponent::work()
{
    std::unique_lock<std::mutex> lock(m_jobLock);
    for (;;) {
        // The condition is tested before sleeping, so a job placed before the thread got here is
        // found although its notification came too early.
        m_jobWaiting.wait(lock, [this] { return m_job || m_stopping; });
        // A job still waiting at the stop is taken all the same; run() then finds m_abort raised
        // and returns Cancelled at once, and the next turn ends the loop.
        if (!m_job)
            return;
        // A plain move would leave m_job engaged and the same job would run again; the exchange
        // empties it.
        std::optional<Job> job = std::exchange(m_job, std::nullopt);
        // Released for the length of the operation, so that the destructor can take the lock
        // meanwhile.
        lock.unlock();
        Report completion{Report::Completion, {}, 0, run(*job)};
        // The job's copies go before its completion can be seen, as they went with its thread.
        job.reset();
        post(std::move(completion));
        lock.lock();
    }
}

ziparchive::Result ZipComponent::run(const Job &job)
{
    ziparchive::Observer observer;
    observer.fileStatus = [this](const QString &name, int percent) {
        post({Report::FileStatus, name, percent, {}});
    };
    observer.overallStatus = [this](int percent) { post({Report::GlobalStatus, {}, percent, {}}); };
    observer.listing = [this](const ziparchive::Entry &entry) {
        post({Report::Listing, entry.name, 0, {}});
    };
    observer.skipping = [this](const QString &name, SkipReason reason) {
        post({Report::Skipping, name, reasonOf(reason), {}});
    };
    observer.warning = [this](const QString &name, ziparchive::Warning warning) {
        post({Report::Warning, name, static_cast<int>(warning) + 1, {}});
    };
    observer.cancelled = [this] { return m_abort.load(); };

    ziparchive::Result result;
    // An abort that was not withdrawn ends the job before the archive is touched, yet the owner
    // still gets a completion.
    if (m_abort) {
        result.status = Status::Cancelled;
    } else if (job.operation == ListOperation) {
        result = ziparchive::list(job.archive, observer);
    } else if (job.operation == ZipOperation) {
        result = ziparchive::create(job.archive, job.files, job.level, observer);
    } else if (job.operation == UnzipOperation) {
        result = ziparchive::extractAll(job.archive, job.folder, observer);
    } else {
        // Only TestOperation is left here, as Start() lets no other value through.
        result = ziparchive::test(job.archive, observer);
    }
    return result;
}

int ZipComponent::Start(int operation)
{
    // Cleared before the checks, so a refused start, Busy included, also forgets the last
    // operation's message and entries.
    m_lastMessage.clear();
    m_lastEntries.clear();
    if (m_currentOperation != NoOperation)
        return Busy;
    if (operation != ListOperation && operation != ZipOperation && operation != UnzipOperation &&
        operation != TestOperation)
        return InternalError;
    if (m_zipFilename.isEmpty())
        return ZipFileNotFound;
    if (operation == ZipOperation && m_filesToProcess.isEmpty())
        return NothingToDo;
    // Set only once nothing can refuse the start any more; a refusal above leaves the component
    // idle.
    m_currentOperation = operation;

    // The timer needs the owner's event loop; a caller that blocks that loop has to call
    // DeliverReports() itself.
    m_delivery.start();
    {
        // The thread gets its own copies; everything it reports waits for the next delivery.
        const std::lock_guard<std::mutex> lock(m_jobLock);
        m_job =
            Job{operation, m_zipFilename, m_unzipToFolder, m_filesToProcess, m_compressionLevel};
    }
    m_jobWaiting.notify_all();
    // The thread is made at the first start and then kept. The job is already in place, so a new
    // worker finds it without having heard the notification.
    if (!m_worker.joinable())
        m_worker = std::thread(&ZipComponent::work, this);
    return ProcessStarted;
}

// Only the completion wakes a waiting owner: its wait ends at the latest when its time is up,
// and waking it for every progress report costs a short operation more than its work.
void ZipComponent::post(Report report)
{
    // Read now, because the report is moved into the queue below.
    const bool completion = report.kind == Report::Completion;
    {
        const std::lock_guard<std::mutex> lock(m_reportsLock);
        m_reports.push_back(std::move(report));
        if (completion)
            ++m_completions;
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    if (completion)
        m_reportWaiting.notify_all();
}

void ZipComponent::DeliverReports(int waitMilliseconds)
{
    {
        std::unique_lock<std::mutex> lock(m_reportsLock);
        // A completion already queued ends the wait at once. With no operation running the full
        // time passes, and reports that came in without a completion are still delivered
        // afterwards.
        m_reportWaiting.wait_for(lock, std::chrono::milliseconds(waitMilliseconds),
                                 [this] { return m_completions > 0; });
    }
    deliver();
}

// One report at a time, so that a handler that waits and delivers again keeps the order.
void ZipComponent::deliver()
{
    for (;;) {
        Report report{Report::Completion, {}, 0, {}};
        {
            const std::lock_guard<std::mutex> lock(m_reportsLock);
            // Covers the empty queue too, where both sides are 0.
            if (m_nextReport == m_reports.size())
                return;
            // Taken out and counted before it is told, so a nested delivery from a handler starts
            // with the report after this one.
            report = std::move(m_reports[m_nextReport]);
            // Slots already told stay in the vector until the last one is taken: with three
            // reports the index runs from 0 to 3, then vector and index are reset together.
            if (++m_nextReport == m_reports.size()) {
                m_reports.clear();
                m_nextReport = 0;
            }
            // Lowered on removal, so that the next DeliverReports() waits for a new completion and
            // not for this one.
            if (report.kind == Report::Completion)
                --m_completions;
        }
        // Told without the lock: the worker can go on posting, and a handler may call
        // DeliverReports() without locking the mutex twice.
        tell(report);
    }
}

void ZipComponent::tell(Report &report)
{
    switch (report.kind) {
    case Report::FileStatus:
        emit FileStatus(report.name, report.value);
        break;
    case Report::GlobalStatus:
        emit GlobalStatus(report.value);
        break;
    case Report::Listing:
        emit ListingFile(report.name);
        break;
    case Report::Skipping:
        emit SkippingFile(report.name, report.value);
        break;
    case Report::Warning:
        emit Warning(report.name, report.value);
        break;
    case Report::Completion: {
        const ziparchive::Result &result = report.result;
        // Message and entries are stored before finish() emits ProcessCompleted, so its handler
        // can already read them.
        m_lastMessage = result.message;
        m_lastEntries.clear();
        for (const ziparchive::Entry &entry : result.entries)
            m_lastEntries << entry.name;
        finish(result.total, result.processed, result.skipped, result.bytesIn, result.bytesOut,
               resultOf(result.status));
        break;
    }
    }
}

void ZipComponent::finish(int total, int processed, int skipped, qint64 bytesIn, qint64 bytesOut,
                          int result)
{
    // The percentage saved: 1000 bytes in and 250 out give 100 - 25 = 75. The division rounds
    // down, so 3 in and 1 out give 100 - 33 = 67. No input, or output that is not smaller, gives
    // 0, which also avoids a division by zero.
    const int ratio =
        bytesIn > 0 && bytesOut < bytesIn ? static_cast<int>(100 - bytesOut * 100 / bytesIn) : 0;
    // Emitted before the reset below, so a Start() from a directly called handler is answered with
    // Busy.
    emit ProcessCompleted(total, processed, skipped, bytesIn, bytesOut, ratio, result);
    m_delivery.stop();
    m_currentOperation = NoOperation;
}

QString ZipComponent::GetErrorDescription(int kind, int value)
{
    if (kind == WarningCode) {
        // The same shift by 1 as in run(), where the warnings are numbered.
        if (value == static_cast<int>(ziparchive::Warning::TimeNotSet) + 1)
            return QStringLiteral("The file's time could not be set");
        return QStringLiteral("Unknown warning ") + QString::number(value);
    }
    if (kind == SkipReasonCode) {
        switch (value) {
        case 1:
            return QStringLiteral("The name leads outside the target folder");
        case 2:
            return QStringLiteral("The entry is a link");
        case 3:
            return QStringLiteral("The entry is encrypted");
        case 4:
            return QStringLiteral("The file cannot be read");
        case 5:
            return QStringLiteral("The file cannot be written");
        default:
            return QStringLiteral("Unknown reason ") + QString::number(value);
        }
    }
    // Any kind other than the two above is read as a result code.
    switch (value) {
    case Success:
        return QStringLiteral("Success");
    case ProcessStarted:
        return QStringLiteral("Process started");
    case EmptyZipFile:
        return QStringLiteral("The zip file is empty");
    case UnexpectedEnd:
        return QStringLiteral("Unexpected end of the zip file");
    case ZipFileNotFound:
        return QStringLiteral("The zip file cannot be found or opened");
    case ReadError:
        return QStringLiteral("Error reading the zip file");
    case WriteError:
        return QStringLiteral("Error writing a file");
    case NothingToDo:
        return QStringLiteral("Nothing to do");
    case Busy:
        return QStringLiteral("A previous operation has not ended yet");
    case Aborted:
        return QStringLiteral("Aborted");
    case NotAZipFile:
        return QStringLiteral("The file is not a zip file");
    case FilesSkipped:
        return QStringLiteral("Files were skipped");
    case InternalError:
        return QStringLiteral("Internal error");
    default:
        return QStringLiteral("Unknown result ") + QString::number(value);
    }
}
