/*
 * Turns the failures and the break-off of one fetch into the line it ends on. Started clears the
 * state, Failed and BrokenOff fill it, and Shown reads it when one of the two end lines passes,
 * leaving other lines as they are. The first failure and the last are kept apart: a fetch that was
 * not broken off reports the first, one broken off by a failure reports the last.
 */
#include "mainwindow/FetchStatus.h"

const QString FetchStatus::kNothingFetched = QStringLiteral("Geen bestanden opgehaald");
const QString FetchStatus::kFetchedAndImported = QStringLiteral("Klaar met ophalen en verwerken");
const QString FetchStatus::kUserBrokeOff = QStringLiteral("Verbinding verbroken door gebruiker");

QString FetchStatus::DamagedDatabase(int fetched)
{
    const QString why = QStringLiteral("database beschadigd, start FixTRVdb");
    if (fetched <= 0)
        return QStringLiteral("Verwerken mislukt: ") + why;
    const QString came =
        fetched == 1 ? QStringLiteral("1 bestand") : QStringLiteral("%1 bestanden").arg(fetched);
    return came + QStringLiteral(" opgehaald; verwerken mislukt: ") + why;
}

void FetchStatus::Started()
{
    // A failure left from the previous fetch would make Failed take the first new one for a repeat
    // and return nothing.
    m_failure.reset();
    m_lastFailure.reset();
    m_brokenOffAfter.reset();
    m_brokenBy = Breaker::Failure;
}

void FetchStatus::BrokenOff(int fetched, Breaker by)
{
    // Set even for 0 files, since End takes an empty value to mean that the fetch was not broken
    // off.
    m_brokenOffAfter = fetched;
    m_brokenBy = by;
}

std::optional<QString> FetchStatus::Failed(FetchFailure failure, const QString &text)
{
    m_lastFailure = Reason(failure, text);
    // Later failures only move m_lastFailure; the line for the log is given at most once per
    // fetch.
    if (m_failure)
        return std::nullopt;
    m_failure = Reason(failure, text);
    // Without words of its own the failure's text, which its own line says, is all there is.
    if (failure == FetchFailure::Other)
        return std::nullopt;
    return Told(*m_failure);
}

QString FetchStatus::Shown(const QString &line) const
{
    if (line != kNothingFetched && line != kFetchedAndImported)
        return line;
    return End(line == kFetchedAndImported).value_or(line);
}

std::optional<QString> FetchStatus::End(bool imported) const
{
    // An import outweighs a failure here: after a refused file kFetchedAndImported stays as it is,
    // while kNothingFetched gives way to the first failure.
    if (!m_brokenOffAfter)
        return m_failure && !imported ? std::optional(Told(*m_failure)) : std::nullopt;
    QString words;
    if (m_brokenBy == Breaker::User)
        words = kUserBrokeOff;
    // What broke the fetch off came last; a file refused before it did not end the fetch.
    else if (m_lastFailure)
        words = Told(*m_lastFailure);
    else
        return std::nullopt;
    const int fetched = *m_brokenOffAfter;
    if (fetched <= 0)
        return words;
    // A time-out that breaks off the fetch after 3 files gives "Ophalen mislukt: time-out (3
    // bestanden opgehaald)".
    return words + (fetched == 1 ? QStringLiteral(" (1 bestand opgehaald)")
                                 : QStringLiteral(" (%1 bestanden opgehaald)").arg(fetched));
}

QString FetchStatus::Told(const QString &reason)
{
    return QStringLiteral("Ophalen mislukt: ") + reason;
}

QString FetchStatus::Reason(FetchFailure failure, const QString &text)
{
    switch (failure) {
    case FetchFailure::NoConnection:
        return QStringLiteral("geen verbinding");
    case FetchFailure::HostNotFound:
        return QStringLiteral("server niet gevonden");
    case FetchFailure::LoginRefused:
        return QStringLiteral("aanmelden geweigerd");
    case FetchFailure::TimedOut:
        return QStringLiteral("time-out");
    case FetchFailure::ConnectionLost:
        return QStringLiteral("verbinding verbroken");
    case FetchFailure::Other:
        break;
    }
    return text;
}

QString FetchStatus::FtpReason(FtpStep step, int code, const QString &folder)
{
    // The server closes the connection on a 421, whatever it was asked.
    if (code == 421)
        return QStringLiteral("server niet beschikbaar");
    // Code 0, no reply, counts as not refused, so a log-in without an answer reads "verbinden
    // mislukt".
    const bool refused = code >= 400;
    switch (step) {
    case FtpStep::LogIn:
        return refused ? QStringLiteral("server weigert verbinding")
                       : QStringLiteral("verbinden mislukt");
    case FtpStep::Listing:
        return QStringLiteral("map %1 niet te lezen").arg(folder);
    case FtpStep::MissingFolder:
        return QStringLiteral("map %1 niet aanwezig").arg(folder);
    case FtpStep::Download:
        // 425 and 426: the data connection did not come or broke, the file was not refused.
        return refused && code != 425 && code != 426
                   ? QStringLiteral("server weigert bestand")
                   : QStringLiteral("bestand niet goed ontvangen");
    case FtpStep::Store:
        return QStringLiteral("bestand kon niet worden opgeslagen");
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return QString();
}
