#include "mainwindow/FetchStatus.h"

const QString FetchStatus::kNothingFetched = QStringLiteral("Geen bestanden opgehaald");

void FetchStatus::Started()
{
    m_failure.reset();
}

std::optional<QString> FetchStatus::Failed(FetchFailure failure, const QString &text)
{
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
    if (m_failure && line == kNothingFetched)
        return Told(*m_failure);
    return line;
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
    case FetchFailure::Other:
        break;
    }
    return text;
}
