/*
 * Runs external commands to dial and hang up, and judges progress by watching the ppp interfaces
 * instead of the commands' output. dial() starts a command and records a Dial; advance() compares
 * that record with a fresh reading of the links and returns the states newly passed. A synchronous
 * dial calls advance() in its own loop, while asynchronous ones are driven by poll() on a timer,
 * which emits the events. finish() drops the record and, if asked, stops the command, which then
 * waits in m_ended until it has exited. Handles outlive the dials, as m_entryOf is never emptied.
 */
#include "platform/dialup/DialupService.h"

#include "platform/dialup/DialupError.h"
#include "platform/process/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <cerrno>

using namespace dialup;

namespace {

// The states a dial passes on its way up.
constexpr std::array<int, 9> kCourse = {OpenPort,        PortOpened,          ConnectDevice,
                                        DeviceConnected, AllDevicesConnected, Authenticate,
                                        Authenticated,   Projected,           Connected};
// These are positions in kCourse, not state numbers, and must move along when the course changes:
// position 5 holds Authenticate, position 8 Connected.
constexpr size_t kDialling = 2;    // ConnectDevice: the command runs
constexpr size_t kLinkSeen = 5;    // Authenticate: the interface exists
constexpr size_t kLinkUp = 8;      // Connected
constexpr int kPppAuthFailed = 19; // pppd's exit code when the peer refused our credentials

// Translates the errno of a failed start. ENOENT means that the program is not there; what is
// neither that nor a matter of permission counts as a device error.
int startFailure(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return FileNotFound;
    case EACCES:
    case EPERM:
        return AccessDenied;
    default:
        return DeviceError;
    }
}

// A name with a slash is taken as a path and must be an executable file; a bare name is looked up
// in PATH. An empty command counts as not found.
bool programFound(const QStringList &command)
{
    if (command.isEmpty())
        return false;
    const QString &program = command.first();
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

// One dial being followed. It lives in m_dials from the start of its command until finish(), and
// there is at most one per handle.
struct DialupService::Dial
{
    quint32 handle = 0;
    QString entry;
    std::unique_ptr<ChildProcess> process;
    QDeadlineTimer deadline;
    bool synchronous = false;
    int reached = -1; // index into kCourse of the last state reported
    // Tells an interface that has vanished from one that has not appeared yet.
    bool sawLink = false;
    bool done = false;

    int state() const { return reached < 0 ? OpenPort : kCourse[static_cast<size_t>(reached)]; }
};

// The phonebook and the links are built from m_config, not from the moved-from parameter, so
// m_config must stay declared before them. The timer is only set up here; it starts when there is
// something to follow.
DialupService::DialupService(DialupConfig config, SecretStore *passwords, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_phonebook(m_config.peersFolder, passwords),
      m_links(m_config.interfaceFolder, m_config.runFolder, m_config.procFolder)
{
    m_timer.setInterval(m_config.pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DialupService::poll);
}

// Dial and hang-up commands still running are left to run: whether a line is given up is not
// this object's choice.
DialupService::~DialupService() = default;

int DialupService::available() const
{
    return programFound(m_config.dialCommand) && programFound(m_config.hangUpCommand)
               ? NoError
               : FileNotFound;
}

// Searches by entry before giving out a new number, so an entry dialled twice keeps its handle.
// Numbering starts at 1, which leaves 0 free to mean that nothing was started.
quint32 DialupService::handleFor(const QString &entry)
{
    for (auto it = m_entryOf.cbegin(); it != m_entryOf.cend(); ++it) {
        if (it.value() == entry)
            return it.key();
    }
    const quint32 handle = m_nextHandle++;
    m_entryOf.insert(handle, entry);
    return handle;
}

// The pointer holds until finish() removes the dial. Code that has emitted a signal in between
// must look the dial up again.
DialupService::Dial *DialupService::findDial(quint32 handle) const
{
    for (const auto &dial : m_dials) {
        if (dial->handle == handle)
            return dial.get();
    }
    return nullptr;
}

// A link without a known peer is matched by its interface name, the same name connections() lists
// it under. The result points into links, so that vector must outlive it.
const PppLinks::Link *DialupService::linkOf(const QString &entry,
                                            const std::vector<PppLinks::Link> &links) const
{
    for (const PppLinks::Link &link : links) {
        if ((link.peer.isEmpty() ? link.interfaceName : link.peer) == entry)
            return &link;
    }
    return nullptr;
}

// The checks come before the command starts, so a 0 result leaves no dial behind. A handle may
// already have been assigned by then, which does no harm because it is reused for the entry.
quint32 DialupService::dial(const QString &entry, const QString &password, Mode mode, int *error)
{
    *error = NoError;
    if (!m_phonebook.isEntry(entry)) {
        *error = EntryNotFound;
        return 0;
    }
    const quint32 handle = handleFor(entry);
    if (findDial(handle)) {
        *error = PortAlreadyOpen;
        return 0;
    }
    QStringList words = DialupConfig::forEntry(m_config.dialCommand, entry);
    if (words.isEmpty()) {
        *error = FileNotFound;
        return 0;
    }
    const QString program = words.takeFirst();
    auto process = std::make_unique<ChildProcess>();
    ChildProcess::Options options;
    options.input = password.toUtf8();
    options.discardOutput = true;
    // start() gives 0 on success and otherwise an errno value.
    if (const int failure = process->start(program, words, options)) {
        *error = startFailure(failure);
        return 0;
    }

    auto dial = std::make_unique<Dial>();
    dial->handle = handle;
    dial->entry = entry;
    dial->process = std::move(process);
    dial->deadline = QDeadlineTimer(m_config.dialTimeOutMs);
    dial->synchronous = mode == Mode::Synchronous;
    Dial &running = *dial;
    m_dials.push_back(std::move(dial));

    if (mode == Mode::Synchronous) {
        Event last{OpenPort, NoError};
        // Blocks the calling thread until advance() marks the dial done; no events are emitted.
        // The deadline bounds the loop, since advance() fails the dial once it has expired.
        for (;;) {
            const std::vector<Event> events = advance(running, m_links.read());
            if (!events.empty())
                last = events.back();
            if (running.done)
                break;
            QThread::msleep(static_cast<unsigned long>(m_config.pollIntervalMs));
        }
        // The command is stopped only after a failure. The record goes in both cases, so the entry
        // can be dialled again.
        finish(handle, last.error != NoError);
        *error = last.error;
        return handle;
    }
    if (!m_timer.isActive())
        m_timer.start();
    // The first states are reported without waiting a full interval, but from the event loop, so
    // the caller has its handle before the first event arrives.
    QTimer::singleShot(0, this, &DialupService::poll);
    return handle;
}

// Moves a dial on by one reading of the links and returns what is new, in order. States that went
// by between two readings are filled in: a dial at ConnectDevice whose link is found up yields six
// events, DeviceConnected through Connected. A failure adds one event with the state reached so
// far. Once done is set, the caller must call finish().
std::vector<DialupService::Event> DialupService::advance(Dial &dial,
                                                         const std::vector<PppLinks::Link> &links)
{
    std::vector<Event> events;
    const auto reach = [&](size_t target) {
        while (dial.reached < static_cast<int>(target)) {
            ++dial.reached;
            events.push_back({dial.state(), NoError});
        }
    };
    const auto fail = [&](int error) {
        events.push_back({dial.state(), error});
        dial.done = true;
    };

    reach(kDialling);
    // Looked at before the command and the deadline, so a link that is up counts as success even
    // if the time has just run out.
    if (const PppLinks::Link *link = linkOf(dial.entry, links)) {
        dial.sawLink = true;
        reach(link->up ? kLinkUp : kLinkSeen);
        if (link->up) {
            dial.done = true;
            return events;
        }
    } else if (dial.sawLink) {
        fail(PortDisconnected);
        return events;
    }
    // Exit code 0 is no failure and no success either: the command may return while the link is
    // still being built, and the dial then goes on until the link is up or the deadline passes.
    const ChildProcess::Status status = dial.process->poll();
    if (status == ChildProcess::Status::Signalled ||
        (status == ChildProcess::Status::Exited && dial.process->exitCode() != 0)) {
        fail(status == ChildProcess::Status::Exited && dial.process->exitCode() == kPppAuthFailed
                 ? AuthenticationFailure
                 : DeviceError);
    } else if (dial.deadline.hasExpired()) {
        fail(RequestTimeout);
    }
    return events;
}

void DialupService::finish(quint32 handle, bool stopCommand)
{
    for (auto it = m_dials.begin(); it != m_dials.end(); ++it) {
        if ((*it)->handle != handle)
            continue;
        // Taken out before the erase, which destroys the Dial and would destroy the process object
        // with it.
        std::unique_ptr<ChildProcess> process = std::move((*it)->process);
        m_dials.erase(it);
        // A dial command that still runs once the link is up may be what holds the link.
        if (stopCommand && process->poll() == ChildProcess::Status::Running) {
            process->terminate();
            m_ended.push_back(std::move(process));
            if (!m_timer.isActive())
                m_timer.start();
        }
        return;
    }
}

// Polls each stopped command and lets go of those that no longer run. Commands still running stay
// for the next round.
void DialupService::reapEnded()
{
    std::erase_if(m_ended, [](const std::unique_ptr<ChildProcess> &process) {
        return process->poll() != ChildProcess::Status::Running;
    });
}

// One round of the timer: collects stopped commands, then advances each asynchronous dial against
// a single reading of the links. Synchronous dials are left to the loop in dial().
void DialupService::poll()
{
    // A handler that shows a modal box runs the event loop; the dials wait for it to return.
    if (m_polling)
        return;
    m_polling = true;
    reapEnded();
    const std::vector<PppLinks::Link> links = m_links.read();
    // Handles are gathered first because handlers may dial or hang up, which changes m_dials and
    // would upset a loop over it.
    std::vector<quint32> handles;
    for (const auto &dial : m_dials) {
        if (!dial->synchronous)
            handles.push_back(dial->handle);
    }
    for (const quint32 handle : handles) {
        // A handler called for an earlier dial may have hung this one up.
        Dial *dial = findDial(handle);
        if (!dial)
            continue;
        const std::vector<Event> events = advance(*dial, links);
        const bool done = dial->done;
        // The record goes before the events are sent, so a handler told of a failure can dial the
        // same entry again at once. That also makes dial dangling, which is why done was copied.
        if (done)
            finish(handle, events.back().error != NoError);
        for (const Event &event : events) {
            emit dialEvent(handle, event.state, event.error);
            // A dial hung up by a handler reports no more of its course.
            if (!done && !findDial(handle))
                break;
        }
    }
    m_polling = false;
    if (m_dials.empty() && m_ended.empty())
        m_timer.stop();
}

// Links that this object did not dial get a handle too, so they can be queried and hung up like
// the others.
std::vector<DialupService::Connection> DialupService::connections()
{
    std::vector<Connection> found;
    QStringList linked;
    for (const PppLinks::Link &link : m_links.read()) {
        const QString entry = link.peer.isEmpty() ? link.interfaceName : link.peer;
        found.push_back({handleFor(entry), entry});
        linked << entry;
    }
    // Dials whose interface does not exist yet are added; those already listed by their link are
    // skipped, so an entry is not named twice.
    for (const auto &dial : m_dials) {
        if (!linked.contains(dial->entry))
            found.push_back({dial->handle, dial->entry});
    }
    return found;
}

// Returns a copy, because the vector that the found link points into ends with this call.
std::optional<PppLinks::Link> DialupService::currentLink(const QString &entry) const
{
    const std::vector<PppLinks::Link> links = m_links.read();
    const PppLinks::Link *link = linkOf(entry, links);
    return link ? std::optional(*link) : std::nullopt;
}

// A dial in progress answers with its own state. Otherwise the link decides: up is Connected,
// present but not up is Authenticate, and a known handle with neither dial nor link gives
// InvalidHandle.
int DialupService::status(quint32 handle, Status *status) const
{
    const auto entry = m_entryOf.constFind(handle);
    if (entry == m_entryOf.cend())
        return InvalidHandle;
    const std::optional<PppLinks::Link> link = currentLink(*entry);
    status->deviceType = QStringLiteral("ppp");
    status->deviceName = link ? link->interfaceName : *entry;
    if (const Dial *dial = findDial(handle)) {
        status->state = dial->state();
        return NoError;
    }
    if (!link)
        return InvalidHandle;
    status->state = link->up ? Connected : Authenticate;
    return NoError;
}

// Gives the interface's first IPv4 address. A link that has none yet gives ProtocolNotConfigured
// and leaves address untouched.
int DialupService::ipAddress(quint32 handle, QString *address) const
{
    const auto entry = m_entryOf.constFind(handle);
    const std::optional<PppLinks::Link> link =
        entry == m_entryOf.cend() ? std::nullopt : currentLink(*entry);
    if (!link)
        return InvalidHandle;
    const QNetworkInterface interface = QNetworkInterface::interfaceFromName(link->interfaceName);
    for (const QNetworkAddressEntry &entryAddress : interface.addressEntries()) {
        if (entryAddress.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            *address = entryAddress.ip().toString();
            return NoError;
        }
    }
    return ProtocolNotConfigured;
}

// Stops following the dial, if there is one, and then runs the hang-up command even when no dial
// was in progress, as the link may have been up for long.
int DialupService::hangUp(quint32 handle)
{
    const auto known = m_entryOf.constFind(handle);
    if (known == m_entryOf.cend())
        return InvalidHandle;
    const QString entry = *known;
    if (Dial *dial = findDial(handle)) {
        // Read before finish(), which destroys the dial.
        const bool reports = !dial->synchronous;
        const int state = dial->state();
        finish(handle, true);
        if (reports) {
            // Queued, so handlers run from the event loop and not inside hangUp(). The state is
            // the one the dial had reached.
            QMetaObject::invokeMethod(
                this, [this, handle, state] { emit dialEvent(handle, state, UserDisconnected); },
                Qt::QueuedConnection);
        }
    }
    // A link known only by its interface name stops here unless the phonebook has an entry of that
    // name.
    if (!m_phonebook.isEntry(entry))
        return EntryNotFound;
    QStringList words = DialupConfig::forEntry(m_config.hangUpCommand, entry);
    if (words.isEmpty())
        return FileNotFound;
    const QString program = words.takeFirst();
    auto process = std::make_unique<ChildProcess>();
    ChildProcess::Options options;
    options.discardOutput = true;
    if (const int failure = process->start(program, words, options))
        return startFailure(failure);
    if (!process->waitForExit(m_config.hangUpTimeOutMs)) {
        // The stopped command is handed to m_ended, and the timer must run for it to be collected.
        process->terminate();
        m_ended.push_back(std::move(process));
        if (!m_timer.isActive())
            m_timer.start();
        return RequestTimeout;
    }
    if (process->poll() == ChildProcess::Status::Exited && process->exitCode() == 0)
        return NoError;
    // A command that fails because nothing is up has had nothing to hang up.
    return currentLink(entry) ? DeviceError : NoError;
}
