#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace ftp {

// The login sequences a proxy may need; 0 is a direct connection to the server.
enum class ProxyType : int {
    None = 0,
    // Proxy user and password, then the server's user and password.
    UserSite = 1,
    // Proxy user and password, SITE host, then the server's user and password.
    Site = 2,
    // Proxy user and password, OPEN host, then the server's user and password.
    Open = 3,
    // USER user@proxyuser@host, PASS password@proxypassword (or PASS password).
    UserPass = 4,
    // As UserSite.
    Transparent = 5,
};

// How long a server may send nothing before an operation ends as timed out, unless told.
inline constexpr int kStallTimeoutSeconds = 60;

struct ConnectionSettings
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = true;
    int proxyType = 0;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    int connectTimeoutMs = 10000;
    // A server that sends nothing for this long, on the data connection or with a reply, ends
    // the operation as timed out; 0 waits without end.
    int stallTimeoutSeconds = kStallTimeoutSeconds;
};

// What kept an operation from its end, as far as a caller tells its user.
enum class Failure {
    None,
    NoConnection, // nothing answered at the server's address
    HostNotFound, // the server's (or proxy's) name did not resolve
    LoginRefused, // the server refused the user name or password
    TimedOut,
    ConnectionLost, // the connection broke off during the operation
    Cancelled,      // the cancel check said so
    Other,
};

struct Result
{
    bool ok = false;
    QString error;
    // A download cut off because the server sent more than the listed size.
    bool tooLarge = false;
    Failure failure = Failure::None;
    // The code of the server's last reply where it refused or broke off the operation (400 and
    // up); 0 for none.
    int code = 0;
};

// One FTP control connection on libcurl, used by one thread. Each operation blocks until it
// is done; the cancel check is asked while it runs, and a true answer breaks it off.
class FtpClient
{
public:
    struct Observer
    {
        // Protocol lines without their line end; a sent PASS line arrives masked.
        std::function<void(const QString &)> sent;
        std::function<void(const QString &)> received;
        std::function<void(const QString &)> status;
        // Bytes of the current download so far, only when the count grew.
        std::function<void(std::int64_t)> work;
    };

    static constexpr const char *kPasswordMask = "PASS ********";

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    void setObserver(Observer observer);
    // Asked from inside libcurl's progress callback; may read flags other threads set.
    void setCancelCheck(std::function<bool()> cancelled);

    // Connects and logs in; the login folder (PWD) is then loginFolder(). A proxy type the
    // layer cannot build fails here, without a connection.
    Result login(const ConnectionSettings &settings);
    bool connected() const { return m_connected; }
    QString loginFolder() const { return m_loginFolder; }

    // How a LIST ended: in an absolute folder ("/" or "/data/text/"), of the folder or of one
    // name (a file name or a pattern), as far as the server narrows its answer to that name.
    struct Listing
    {
        // The data, where the server ended the transfer as complete.
        std::optional<QByteArray> reply;
        // The code of the reply that ended it, or of the refused change into the folder; 0 when
        // none came.
        int code = 0;
        // Without a reply, why not; a refusal names the command the server refused.
        QString error;
        Failure failure = Failure::None;
    };
    Listing list(const QString &folder);
    Listing listName(const QString &folder, const QByteArray &name);
    // Downloads folder + name (the name's bytes as listed) in binary into out. libcurl reads no
    // further than the size the server answers SIZE with; a transfer that passes the listed
    // size stops there too: out gets no byte past it and the result says tooLarge. That cut
    // ends the control connection, so the client logs in again for what follows.
    Result retrieve(const QString &folder, const QByteArray &name, QIODevice &out,
                    std::optional<std::int64_t> listedSize = std::nullopt);
    // QUIT and close; safe when not connected.
    void quit();

    // A sent line as it may be logged: "PASS " lines, in any case, lose their argument.
    static QString maskedSentLine(const QString &line);
    // The URL path of an absolute folder and a name, percent-encoded, absolute for libcurl.
    static QByteArray urlPath(const QString &folder, const QByteArray &name);

private:
    struct Handle;
    // LIST of a folder, or command in its place (LIST of one name).
    Listing listing(const QString &folder, const QByteArray &command);
    Result perform(const QByteArray &path, bool bodyless);
    void onDebug(int type, const char *data, size_t size);
    int onProgress(std::int64_t now);
    void reset();
    // Whether size more bytes still fit the listed size.
    bool fitsListedSize(size_t size);

    std::unique_ptr<Handle> m_handle;
    Observer m_observer;
    std::function<bool()> m_cancelled;
    ConnectionSettings m_settings;
    bool m_connected = false;
    QString m_loginFolder;
    QString m_lastPwdReply;
    // The last reply line of the operation under way, and the last command it sent.
    QString m_lastReply;
    QString m_lastSent;
    std::int64_t m_reportedBytes = 0;
    QIODevice *m_sink = nullptr;
    std::int64_t m_sinkBytes = 0;
    std::optional<std::int64_t> m_listedSize;
    bool m_tooLarge = false;
    QByteArray *m_buffer = nullptr;
    QByteArray m_incoming;
    int m_incomingType = -1;

    friend struct FtpCallbacks;
};

} // namespace ftp
