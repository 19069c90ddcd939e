#include "mainwindow/FetchStatus.h"

const QString FetchStatus::kNothingFetched = QStringLiteral("Geen bestanden opgehaald");
const QString FetchStatus::kFetchedAndImported = QStringLiteral("Klaar met ophalen en verwerken");

void FetchStatus::Started()
{
    m_failure.reset();
    m_lastFailure.reset();
    m_brokenOffAfter.reset();
}

void FetchStatus::BrokenOff(int fetched)
{
    m_brokenOffAfter = fetched;
}

std::optional<QString> FetchStatus::Failed(FetchFailure failure, const QString &text)
{
    m_lastFailure = Reason(failure, text);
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
    const bool ends = line == kNothingFetched || (m_brokenOffAfter && line == kFetchedAndImported);
    if (!m_failure || !ends)
        return line;
    if (!m_brokenOffAfter)
        return Told(*m_failure);
    // What broke the fetch off came last; a file refused before it did not end the fetch.
    const QString told = Told(*m_lastFailure);
    const int fetched = *m_brokenOffAfter;
    if (fetched <= 0)
        return told;
    return told + (fetched == 1 ? QStringLiteral(" (1 bestand opgehaald)")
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
