/*
 * Formats failure messages and hands them to one process-wide sink, which a mutex guards while it
 * is swapped or copied.
 */
#include "core/Errorhandling.h"

#include <QDebug>

#include <mutex>

namespace {

std::mutex sinkMutex;
ErrorSink currentSink;

} // namespace

ErrorSink SetErrorSink(ErrorSink sink)
{
    std::lock_guard lock(sinkMutex);
    ErrorSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

QString LastErrorMessage(const QString &text, const QString &argument)
{
    return QLatin1Char(' ') + text + QStringLiteral(": (") + argument + QStringLiteral(") ");
}

void ShowLastError(const QString &text, const QString &argument)
{
    // The sink is copied under the lock but called after its release, so a sink that itself calls
    // these functions cannot deadlock.
    ErrorSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    const QString message = LastErrorMessage(text, argument);
    if (sink)
        sink(QStringLiteral("Fout"), message);
    else
        qWarning().noquote() << "Fout:" << message;
}
