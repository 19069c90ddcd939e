/*
 * Sets up a client in a temporary folder and reads back what a session left there: log lines,
 * folder names and archive contents. The constructor makes the folders first and then points the
 * settings at them. The free functions keep no state, so each call shows the disk as it is at that
 * moment.
 */
#include "tests/client/session/SessionHarness.h"

#include "tests/fixtures/UnzipProgram.h"
#include "tests/support/ClientSessionSettings.h"

#include <QDir>
#include <QFileInfo>

namespace sessiontest {

SessionRun::SessionRun(const QString &commandLine) : client(dir.path(), commandLine)
{
    for (const char *folder : {"In", "Out", "Task", "Temp"})
        QDir().mkpath(path(QLatin1String(folder)));
    clientsession::useFolders(settings);
}

void SessionRun::setRow(int row, const QString &owner, const QString &folder, const QString &option)
{
    QDir().mkpath(path(folder));
    settings.DefaultPath[static_cast<size_t>(row)] = {owner, folder + QLatin1Char('/'), option};
}

QStringList SessionRun::logLines() const
{
    if (settings.LogFileName.isEmpty())
        return {};
    QStringList lines = basetest::readText(settings.LogFileName).split(QStringLiteral("\r\n"));
    // The text after the last line end is an empty piece: "a\r\nb\r\n" splits into three and gives
    // two lines. Blank lines that were logged in between stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList folderContents(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QMap<QString, QString>> unzipped(const QString &archive)
{
    // The archive is tested as a whole first, so that a damaged one gives nothing rather than part
    // of its entries.
    if (UnzipProgram::run({QStringLiteral("-tq"), archive}).exitCode != 0)
        return std::nullopt;
    const UnzipProgram names = UnzipProgram::run({QStringLiteral("-Z1"), archive});
    if (names.exitCode != 0)
        return std::nullopt;
    QMap<QString, QString> entries;
    for (const QString &name : names.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const UnzipProgram entry = UnzipProgram::run({QStringLiteral("-p"), archive, name});
        if (entry.exitCode != 0)
            return std::nullopt;
        entries.insert(name, entry.output);
    }
    return entries;
}

} // namespace sessiontest
