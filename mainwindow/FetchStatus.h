#pragma once

#include <QString>

#include <optional>

// Why a fetch failed, as far as the grower is told; either fetch road reports these.
enum class FetchFailure {
    NoConnection,
    HostNotFound,
    LoginRefused,
    TimedOut,
    Other, // said by its own text
    ConnectionLost,
};

// What the status bar's fetch panel says of a fetch, on either road: the channel's lines as they
// come and, for a fetch that failed or was broken off, how it ended, instead of the line that
// says nothing was fetched.
class FetchStatus
{
public:
    static const QString kNothingFetched;
    static const QString kFetchedAndImported;
    static const QString kUserBrokeOff;
    // The end of a fetch whose files the database's damage refused: what came, then why its
    // processing failed.
    static QString DamagedDatabase(int fetched);

    // What broke a fetch off.
    enum class Breaker { Failure, User };

    // A fetch begins: the last one's failure no longer counts.
    void Started();
    // The first failure of a fetch is the one it ends on. For one with words of the system's
    // own, the line that says them in the communication log, before the failure's own text.
    std::optional<QString> Failed(FetchFailure failure, const QString &text);
    // The fetch was broken off after fetched files had come, by a failure (the last one told)
    // or by the user: it ends on that and their number, also where what did come was imported.
    void BrokenOff(int fetched, Breaker by = Breaker::Failure);
    // What the panel shows for a line of the channel; where it is not the line itself, the
    // communication log ends on it too.
    QString Shown(const QString &line) const;

    // The failure in the system's words; Other keeps its own text.
    static QString Reason(FetchFailure failure, const QString &text);

    // The steps of TRV's own FTP fetch, for a failure whose kind has no words of its own.
    enum class FtpStep {
        LogIn,
        Listing,       // a folder's listing was refused or broken off
        MissingFolder, // the server refused a folder that its login folder does not hold
        Download,
        Store, // what came could not be written into the work folder
    };
    // A few words for a failure of step: what the server refused, code the reply's (0 none),
    // or what the step could not do. folder: as the login folder holds it ("text/").
    static QString FtpReason(FtpStep step, int code, const QString &folder = QString());

private:
    // How the fetch ended, where its import's end line does not say it.
    std::optional<QString> End(bool imported) const;
    static QString Told(const QString &reason);

    std::optional<QString> m_failure;
    std::optional<QString> m_lastFailure;
    std::optional<int> m_brokenOffAfter;
    Breaker m_brokenBy = Breaker::Failure;
};
