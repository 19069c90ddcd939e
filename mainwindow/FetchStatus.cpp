#include "mainwindow/FetchStatus.h"

const QString FetchStatus::kNothingFetched = QStringLiteral("Geen bestanden opgehaald");

void FetchStatus::Started()
{
    m_failure.reset();
}

void FetchStatus::Failed(FetchFailure failure, const QString &text)
{
    if (!m_failure)
        m_failure = Reason(failure, text);
}

QString FetchStatus::Shown(const QString &line) const
{
    if (m_failure && line == kNothingFetched)
        return QStringLiteral("Ophalen mislukt: ") + *m_failure;
    return line;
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
