/*
 * Turns the end of a client run into a failure with its texts, or into nothing, and collects the
 * error lines from the logs the run left. For the logs the order of calls matters: LogNames has to
 * be asked before the run starts, because ErrorLines knows the run's own files only by their
 * absence from that earlier list.
 */
#include "mainwindow/ClientRunOutcome.h"

#include "platform/files/FileHelpers.h"
#include "platform/text/Cp1252.h"

namespace {

// Has to open the line exactly like this, closing space included; a mark further on in a line does
// not count.
const QLatin1String kErrorMark("[ERROR] ");

} // namespace

std::optional<ClientRunOutcome::Failure> ClientRunOutcome::FailureOf(ChildProcess::Status status,
                                                                     int code)
{
    // A failure of the fetch itself: the status bar's words for it say it in the log too.
    const auto fetch = [](FetchFailure kind) { return Failure{kind, QString(), QString()}; };
    // What the client did, told of it.
    const auto client = [](const QString &what, const QString &more = QString()) {
        // what goes into both texts, more into the log's line alone. AlreadyRunning thus gives "de
        // client was al geopend" and "Fout : KDXClient was al geopend en heeft niets opgehaald".
        return Failure{FetchFailure::Other, QStringLiteral("de client ") + what,
                       QStringLiteral("Fout : KDXClient ") + what + more};
    };
    // Tested before the codes, because code is a signal number here: signal 15 would otherwise be
    // taken for TimedOut.
    if (status == ChildProcess::Status::Signalled)
        return client(QStringLiteral("werd afgebroken (signaal %1)").arg(code));
    // Collected elsewhere (-1): it ended, how is not known.
    if (status != ChildProcess::Status::Exited || code == Done || code == -1)
        return std::nullopt;
    switch (code) {
    case Failed:
        return client(QStringLiteral("meldde een fout"));
    case AlreadyRunning:
        return client(QStringLiteral("was al geopend"),
                      QStringLiteral(" en heeft niets opgehaald"));
    case NoConnection:
        return fetch(FetchFailure::NoConnection);
    case HostNotFound:
        return fetch(FetchFailure::HostNotFound);
    case LogInRefused:
        return fetch(FetchFailure::LoginRefused);
    case TimedOut:
        return fetch(FetchFailure::TimedOut);
    case NotStored:
        return client(QStringLiteral("kon opgehaalde bestanden niet opslaan"));
    case SettingsNotSaved: {
        Failure failure = client(QStringLiteral("kon zijn instellingen niet opslaan"));
        failure.fetchFailed = false;
        return failure;
    }
    // A code outside the agreed ones still counts as a failure and is told by its number: 1 gives
    // "eindigde met code 1".
    default:
        return client(QStringLiteral("eindigde met code %1").arg(code));
    }
}

ClientRunOutcome::Failure ClientRunOutcome::NotStarted()
{
    return {FetchFailure::Other, QStringLiteral("de client kon niet worden gestart"),
            QStringLiteral("Fout : KDXClient kon niet worden gestart")};
}

QStringList ClientRunOutcome::LogNames(const QString &folder)
{
    return files::entryNames(folder, files::Entries::Files);
}

QStringList ClientRunOutcome::ErrorLines(const QString &folder, const QStringList &before)
{
    QStringList written;
    for (const QString &name : LogNames(folder)) {
        if (!before.contains(name))
            written << name;
    }
    // Makes the order of the lines independent of the order in which the folder lists its files.
    written.sort();
    QStringList lines;
    for (const QString &name : std::as_const(written)) {
        const std::optional<QByteArray> bytes = files::readWhole(folder + u'/' + name);
        // A log that cannot be read is passed over, so that the other files still give their
        // lines.
        if (!bytes)
            continue;
        for (QString line : cp1252::decode(*bytes).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.startsWith(kErrorMark))
                lines << line.mid(kErrorMark.size()).trimmed();
        }
    }
    return lines;
}
