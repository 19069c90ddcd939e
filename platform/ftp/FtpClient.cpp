/*
 * Logs in to an FTP server, lists folders and downloads files through libcurl, keeping one control
 * connection open from one operation to the next. login builds the Handle and sets the options
 * that last; list, listName and retrieve need the connection it leaves and otherwise fail with
 * NoConnection. Each operation goes through FtpClient::perform, which sets the URL and clears the
 * last replies, and then Handle::perform, which runs libcurl's loop to the end. During that loop
 * libcurl calls back through FtpCallbacks: body bytes go to m_buffer or m_sink, protocol lines to
 * onDebug, which keeps the last reply and command for the error texts, and progress to the cancel
 * check.
 */
#include "platform/ftp/FtpClient.h"

#include <QIODevice>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

#include <sys/select.h>

namespace ftp {

namespace {

// A hostile server could answer LIST without end.
constexpr qsizetype kMaxListing = 64 * 1024 * 1024;

void globalInit()
{
    // Clients may be constructed in several threads at once; call_once lets one of them initialise
    // libcurl while the others wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString hostInUrl(const QString &host)
{
    // An IPv6 address needs brackets in a URL, or its colons would run into the one before the
    // port: "::1" becomes "[::1]".
    return host.contains(u':') ? u'[' + host + u']' : host;
}

// The folder of a "257" reply: a quoted name with doubled quotes, or the first absolute word.
QString pwdFolder(const QString &reply)
{
    // Skips the code and its separator. From 257 "/a""b" is current the loop below returns /a"b:
    // the doubled quote adds one quote, the single one ends the name.
    const QString rest = reply.mid(4);
    if (rest.startsWith(u'"')) {
        QString folder;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest[i] == u'"') {
                if (i + 1 < rest.size() && rest[i + 1] == u'"') {
                    folder += u'"';
                    ++i;
                    continue;
                }
                return folder;
            }
            folder += rest[i];
        }
        // The closing quote never came. The empty result makes login fall back on libcurl's own
        // entry path.
        return QString();
    }
    const QString word = rest.section(u' ', 0, 0);
    return word.startsWith(u'/') ? word : QString();
}

// The code of a reply line ("226 Transfer complete."); 0 for none.
int replyCode(const QString &line)
{
    // Accepts a bare "226", "226 text" and "226-text", the first line of a longer reply; "2265"
    // gives 0, because its fourth character is neither a blank nor a hyphen.
    if (line.size() < 3 || (line.size() > 3 && line[3] != u' ' && line[3] != u'-'))
        return 0;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    return ok ? code : 0;
}

Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_COULDNT_CONNECT:
        return Failure::NoConnection;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure::HostNotFound;
    case CURLE_LOGIN_DENIED:
        return Failure::LoginRefused;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return Failure::TimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return Failure::ConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Cancelled;
    // Also takes the write error that a short count from FtpCallbacks::write causes; retrieve
    // tells the listed-size case apart by m_tooLarge.
    default:
        return Failure::Other;
    }
}

} // namespace

struct FtpClient::Handle
{
    CURL *curl = nullptr;
    // Keeps the control connection between operations.
    CURLM *multi = nullptr;
    curl_slist *quote = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    ~Handle()
    {
        // The connection goes with the multi handle, which sends QUIT.
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
        // The easy handle keeps a pointer to this list, not a copy, so the list is freed after it.
        // A null list is fine here.
        curl_slist_free_all(quote);
    }

    // One operation to its end, in place of curl_easy_perform: libcurl 7.88 leaves a passive
    // reply that came at once (a near server's) without its data connection until its next
    // call, which curl_easy_perform makes only after a second's wait on nothing. connected
    // says whether libcurl kept the control connection.
    CURLcode perform(bool &connected)
    {
        // On this early return connected keeps the value it had before the operation.
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLMcode state = CURLM_OK;
        int running = 1;
        bool again = false;
        while (state == CURLM_OK) {
            state = curl_multi_perform(multi, &running);
            if (state != CURLM_OK || running == 0)
                break;
            // No socket to wait on: the next call goes on, once, before a wait.
            int highest = -1;
            fd_set read, write, except;
            FD_ZERO(&read);
            FD_ZERO(&write);
            FD_ZERO(&except);
            if (!again && curl_multi_fdset(multi, &read, &write, &except, &highest) == CURLM_OK &&
                highest < 0) {
                // Allows one immediate extra call without a socket. If the next round still has
                // none, again is true, the test above fails and the loop polls, so it cannot spin.
                again = true;
                continue;
            }
            again = false;
            // Waits for socket activity, but at most 1000 ms, so curl_multi_perform, from which
            // libcurl calls the progress callback, runs again even when the server is silent.
            state = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // An error of the multi interface has no CURLcode of its own and becomes
        // CURLE_FAILED_INIT; the operation's own result, if there is one, replaces this value
        // below.
        CURLcode code = state == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            // The result is copied at once, because a message does not outlive the removal of its
            // handle below.
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                code = message->data.result;
        }
        // Read while the handle is in the multi handle, which holds the connection.
        curl_socket_t socket = CURL_SOCKET_BAD;
        connected = curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
                    socket != CURL_SOCKET_BAD;
        // Must happen after every operation, as a handle still added would be refused by the next
        // curl_multi_add_handle. The connection stays in the multi handle's cache and the options
        // stay on the easy handle.
        curl_multi_remove_handle(multi, curl);
        return code;
    }
};

// Static functions with the signatures libcurl's C interface needs; user is the FtpClient that
// login passed as callback data. The class befriends this struct so that they can reach its
// private members.
struct FtpCallbacks
{
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        static_cast<FtpClient *>(user)->onDebug(int(type), data, size);
        return 0;
    }
    static int progress(void *user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
    {
        // The third argument is the bytes downloaded so far. A nonzero return makes libcurl end
        // with CURLE_ABORTED_BY_CALLBACK, which failureOf turns into Cancelled.
        return static_cast<FtpClient *>(user)->onProgress(std::int64_t(now));
    }
    static size_t write(char *data, size_t, size_t size, void *user)
    {
        auto *client = static_cast<FtpClient *>(user);
        if (client->m_buffer) {
            // A listing of exactly kMaxListing bytes still passes. The chunk that would exceed it
            // is refused whole, and the short count ends the transfer with an error.
            if (client->m_buffer->size() + qsizetype(size) > kMaxListing)
                return 0;
            client->m_buffer->append(data, qsizetype(size));
            return size;
        }
        if (client->m_sink) {
            // A short count makes libcurl end the transfer.
            if (!client->fitsListedSize(size))
                return 0;
            const qint64 written = client->m_sink->write(data, qint64(size));
            if (written > 0)
                client->m_sinkBytes += written;
            // A negative count from the device means failure and becomes 0. Like a partial write,
            // that is short of size, so libcurl stops.
            return written < 0 ? 0 : size_t(written);
        }
        return 0;
    }
};

FtpClient::FtpClient()
{
    globalInit();
}

FtpClient::~FtpClient()
{
    // Closes the connection while all members are still alive. m_handle is declared first and so
    // destroyed last; left to that, libcurl's callbacks during the close would reach an m_incoming
    // and m_observer already gone.
    quit();
}

void FtpClient::setObserver(Observer observer)
{
    m_observer = std::move(observer);
}

void FtpClient::setCancelCheck(std::function<bool()> cancelled)
{
    m_cancelled = std::move(cancelled);
}

QString FtpClient::maskedSentLine(const QString &line)
{
    // The blank belongs to the match, so a bare "PASS" stays as it is. The mask has a fixed length
    // and does not show how long the password was.
    if (line.left(5).compare(QLatin1String("PASS "), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kPasswordMask);
    return line;
}

QByteArray FtpClient::urlPath(const QString &folder, const QByteArray &name)
{
    // "/data/text" splits into "", "data" and "text"; dropping the first and joining the rest
    // gives "%2Fdata/text/" before the name. "/" gives just "%2F", which needs no further slash.
    QStringList parts = folder.split(u'/');
    QByteArray path;
    if (!parts.isEmpty() && parts.first().isEmpty()) {
        // An absolute folder: libcurl takes a leading "%2F" as the root.
        path = "%2F";
        parts.removeFirst();
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        // Each part is encoded by itself, so characters such as "#", "?" or "%" in a folder name
        // cannot be taken for URL syntax, while the separators stay plain.
        path += QUrl::toPercentEncoding(parts[i]);
    }
    if (!path.isEmpty() && !path.endsWith('/') && path != "%2F")
        path += '/';
    return path + name.toPercentEncoding();
}

void FtpClient::reset()
{
    // unique_ptr sets m_handle to null before it destroys the old Handle, so lines libcurl reports
    // while closing find it null; onDebug tests for that before it touches the error buffer.
    m_handle.reset();
    m_connected = false;
}

Result FtpClient::login(const ConnectionSettings &settings)
{
    // The old connection goes first, so a login refused by the checks below also leaves the client
    // disconnected.
    quit();
    m_settings = settings;
    m_loginFolder.clear();
    m_lastPwdReply.clear();

    // The cast precedes the range check, but type is not used until the switch, which only values
    // from 0 to 5 reach.
    const auto type = ProxyType(settings.proxyType);
    const bool proxied = settings.proxyType != 0;
    if (settings.proxyType < 0 || settings.proxyType > 5)
        return {false, QStringLiteral("proxy type %1 is not supported").arg(settings.proxyType),
                false, Failure::Other};
    if (proxied && settings.proxyHost.isEmpty())
        return {false, QStringLiteral("no proxy host"), false, Failure::Other};

    m_handle = std::make_unique<Handle>();
    m_handle->curl = curl_easy_init();
    m_handle->multi = curl_multi_init();
    CURL *c = m_handle->curl;
    if (!c || !m_handle->multi) {
        m_handle.reset();
        return {false, QStringLiteral("cannot start libcurl"), false, Failure::Other};
    }

    // Protocol lines go to the debug callback only; nothing reaches the standard output.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &FtpCallbacks::debug);
    // libcurl stores this pointer for the life of the handle, so the client must stay at its
    // address; the deleted copy operations keep it there.
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    // Without this libcurl would not call the progress function, and neither the cancel check nor
    // the work observer would run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &FtpCallbacks::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &FtpCallbacks::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_handle->error);
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // not just this client's thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
    if (settings.stallTimeoutSeconds > 0) {
        // Less than 1 byte a second over the whole time means silence, so a slow transfer goes on.
        // This watches transfers; the response time-out below covers a reply that does not come.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(settings.stallTimeoutSeconds));
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(settings.stallTimeoutSeconds));
    }
    // One CWD with the whole path instead of one for each level.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // The host of a PASV reply may be anyone's; the data connection goes to the server's.
    curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    // A null port setting selects passive mode; "-" selects active mode on the local address
    // libcurl picks by default. With EPRT off above, active mode uses PORT.
    curl_easy_setopt(c, CURLOPT_FTPPORT, settings.passive ? nullptr : "-");

    QString user = settings.user;
    QString password = settings.password;
    QStringList after;
    // The default port is left out: "host" for 21, but "host:2121" for 2121.
    const QString serverName =
        settings.port == 21 ? settings.host : settings.host + u':' + QString::number(settings.port);
    switch (type) {
    case ProxyType::None:
        break;
    case ProxyType::UserPass:
        user = settings.user + u'@' + settings.proxyUser + u'@' + serverName;
        if (!settings.proxyPassword.isEmpty())
            password = settings.password + u'@' + settings.proxyPassword;
        break;
    case ProxyType::Site:
    case ProxyType::Open:
        // SITE or OPEN has to come before the server's USER and PASS, so these two types add it
        // first and fall through to the commands they share with the others.
        after << (type == ProxyType::Site ? QStringLiteral("SITE ") : QStringLiteral("OPEN ")) +
                     serverName;
        [[fallthrough]];
    case ProxyType::UserSite:
    case ProxyType::Transparent:
        // libcurl's own login uses the proxy's account; the server's account follows in the quoted
        // commands.
        user = settings.proxyUser;
        password = settings.proxyPassword;
        after << QStringLiteral("USER ") + settings.user;
        if (!settings.password.isEmpty())
            after << QStringLiteral("PASS ") + settings.password;
        // libcurl's own PWD comes before the quoted login. This one asks again afterwards, and
        // onDebug keeps the later 257 line, so the folder is the server's.
        after << QStringLiteral("PWD");
        break;
    }
    for (const QString &command : std::as_const(after))
        m_handle->quote = curl_slist_append(m_handle->quote, command.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_QUOTE, m_handle->quote);
    const QByteArray userBytes = user.toUtf8(), passwordBytes = password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, passwordBytes.constData());

    // An empty path without a body transfers nothing: it connects, logs in and runs the quoted
    // commands.
    const Result done = perform(QByteArray(), true);
    // Later operations send only their own commands.
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    if (!done.ok) {
        reset();
        return done;
    }
    m_loginFolder = pwdFolder(m_lastPwdReply);
    if (m_loginFolder.isEmpty()) {
        char *entry = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            m_loginFolder = QString::fromUtf8(entry);
    }
    // After a successful login the folder is thus never empty.
    if (m_loginFolder.isEmpty())
        m_loginFolder = QStringLiteral("/");
    return done;
}

FtpClient::Listing FtpClient::list(const QString &folder)
{
    return listing(folder, QByteArray());
}

FtpClient::Listing FtpClient::listName(const QString &folder, const QByteArray &name)
{
    // The folder goes into the URL, so libcurl changes into it first and name is relative to it.
    // The name's bytes are sent as they are, without percent-encoding.
    return listing(folder, "LIST " + name);
}

FtpClient::Listing FtpClient::listing(const QString &folder, const QByteArray &command)
{
    Listing out;
    // Also guards the use of m_handle below: m_connected is true only while a Handle exists, since
    // reset clears both.
    if (!m_connected) {
        out.error = QStringLiteral("not connected");
        out.failure = Failure::NoConnection;
        return out;
    }
    QByteArray reply;
    // Points at a local, so it has to be null again before this function returns. While set, it
    // takes the data ahead of m_sink.
    m_buffer = &reply;
    CURL *c = m_handle->curl;
    // The option stays on the handle, so listing and retrieve each set the mode they need.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 1L);
    if (!command.isEmpty())
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.constData());
    const Result done = perform(urlPath(folder, QByteArray()), false);
    if (!command.isEmpty())
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    m_buffer = nullptr;
    out.code = replyCode(m_lastReply);
    // libcurl ends a 450 to LIST as an empty listing, and names RETR for a refused LIST.
    if (out.code >= 400) {
        // A refused CWD already carries its folder, while a plain LIST gets it added, as in "LIST
        // /data: 450 No files".
        QString refused = m_lastSent;
        if (refused == QLatin1String("LIST"))
            refused += u' ' + folder;
        out.error = refused + QStringLiteral(": ") + m_lastReply;
        out.failure = done.ok ? Failure::Other : done.failure;
        return out;
    }
    if (!done.ok) {
        out.error = done.error;
        out.failure = done.failure;
        return out;
    }
    // An empty folder gives a reply that is set but has no bytes, unlike a failure, which leaves
    // it unset.
    out.reply = reply;
    return out;
}

bool FtpClient::fitsListedSize(size_t size)
{
    // With 100 bytes listed and 90 written, a chunk of 10 fits. A chunk of 11 is refused whole, so
    // the device ends with 90 bytes.
    if (!m_listedSize || m_sinkBytes + std::int64_t(size) <= *m_listedSize)
        return true;
    m_tooLarge = true;
    return false;
}

Result FtpClient::retrieve(const QString &folder, const QByteArray &name, QIODevice &out,
                           std::optional<std::int64_t> listedSize)
{
    if (!m_connected)
        return {false, QStringLiteral("not connected"), false, Failure::NoConnection};
    m_sink = &out;
    m_sinkBytes = 0;
    m_listedSize = listedSize;
    m_tooLarge = false;
    m_reportedBytes = 0;
    curl_easy_setopt(m_handle->curl, CURLOPT_TRANSFERTEXT, 0L);
    Result done = perform(urlPath(folder, name), false);
    m_sink = nullptr;
    if (m_tooLarge) {
        // Replaces libcurl's write error, which would not tell this from a failing device.
        // m_listedSize has a value here, since only a set size can raise m_tooLarge.
        done = {false,
                QStringLiteral("more than the listed %1 bytes").arg(QString::number(*m_listedSize)),
                true, Failure::Other};
        // libcurl closes a connection whose transfer was broken off.
        if (!m_connected) {
            // login assigns its argument to m_settings; the copy keeps the two apart. If the new
            // login fails, its error is appended and the result still says tooLarge.
            const ConnectionSettings settings = m_settings;
            const Result again = login(settings);
            if (!again.ok)
                done.error += QStringLiteral("; ") + again.error;
        }
    }
    return done;
}

void FtpClient::quit()
{
    // libcurl sends QUIT when it closes a connection it still holds.
    reset();
}

Result FtpClient::perform(const QByteArray &path, bool bodyless)
{
    CURL *c = m_handle->curl;
    // Behind a proxy the URL names the proxy; the server's name reaches it in the login commands.
    // The slash before path is URL syntax, so an absolute folder needs the "%2F" from urlPath.
    const QByteArray url =
        "ftp://" +
        hostInUrl(m_settings.proxyType != 0 ? m_settings.proxyHost : m_settings.host).toUtf8() +
        ':' +
        QByteArray::number(m_settings.proxyType != 0 ? m_settings.proxyPort : m_settings.port) +
        '/' + path;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, bodyless ? 1L : 0L);
    // libcurl may fail without writing a text, and an older operation's would then be appended to
    // the message below.
    m_handle->error[0] = 0;
    m_incoming.clear();
    m_lastReply.clear();
    m_lastSent.clear();
    const CURLcode code = m_handle->perform(m_connected);
    if (code == CURLE_OK)
        return {true, QString()};
    QString message = QString::fromUtf8(curl_easy_strerror(code));
    if (m_handle->error[0])
        message += QStringLiteral(": ") + QString::fromUtf8(m_handle->error).trimmed();
    // After "550 No such file" the result carries 550; after "150 Opening data connection" it
    // carries 0, because that reply refused nothing.
    const int replied = replyCode(m_lastReply);
    const int refusal = replied >= 400 ? replied : 0;
    // libcurl ends on a 421 ("service not available") as on a time-out; the server said why.
    if (code == CURLE_OPERATION_TIMEDOUT && refusal == 421)
        return {false, m_lastReply, false, Failure::Other, refusal};
    return {false, message, false, failureOf(code), refusal};
}

void FtpClient::onDebug(int type, const char *data, size_t size)
{
    const auto infoType = curl_infotype(type);
    if (infoType != CURLINFO_TEXT && infoType != CURLINFO_HEADER_IN &&
        infoType != CURLINFO_HEADER_OUT)
        return;
    // A callback may hold part of a line, or several.
    if (infoType != m_incomingType)
        m_incoming.clear();
    m_incomingType = type;
    m_incoming.append(data, qsizetype(size));
    qsizetype end;
    // "226 Transfer" followed by " complete" and a line end comes out as one line; what follows
    // the last line end waits in m_incoming for the next call.
    while ((end = m_incoming.indexOf('\n')) >= 0) {
        QByteArray raw = m_incoming.left(end);
        m_incoming.remove(0, end + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (infoType == CURLINFO_HEADER_OUT) {
            // libcurl keeps only an operation's first error, also one of a step that went on
            // (in active mode every data connection's): after a next command it tells nothing
            // of what fails. The QUIT that closes after a failure is no next step.
            if (m_handle && !line.startsWith(QLatin1String("QUIT")))
                m_handle->error[0] = 0;
            // Stored masked, because listing puts this line into its error text.
            m_lastSent = maskedSentLine(line);
            if (m_observer.sent)
                m_observer.sent(maskedSentLine(line));
        } else if (infoType == CURLINFO_HEADER_IN) {
            if (line.startsWith(QLatin1String("257")))
                m_lastPwdReply = line;
            // In a reply of several lines each replaces the one before, so the final line, with
            // the code that counts, remains.
            m_lastReply = line;
            if (m_observer.received)
                m_observer.received(line);
        } else if (m_observer.status && !line.isEmpty()) {
            m_observer.status(line);
        }
    }
    // A text without a line end is a whole message too.
    if (infoType == CURLINFO_TEXT && !m_incoming.isEmpty()) {
        if (m_observer.status)
            m_observer.status(QString::fromUtf8(m_incoming));
        m_incoming.clear();
    }
}

int FtpClient::onProgress(std::int64_t now)
{
    if (m_cancelled && m_cancelled())
        return 1;
    // m_sink is set only during a download, so logins and listings report no work. Counts of 0,
    // 4096, 4096 and 8192 reach the observer as 4096 and 8192.
    if (m_sink && now > m_reportedBytes) {
        m_reportedBytes = now;
        if (m_observer.work)
            m_observer.work(now);
    }
    return 0;
}

} // namespace ftp
