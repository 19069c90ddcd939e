/*
 * Gathers what the running program knows about itself and derives dates, versions and file paths
 * from it. Paths go through an account store made from ProgramFolder on first use and kept from
 * then on, so that folder must be set before anything asks for a path. Dates go through Now, which
 * lets a supplied clock replace the system's.
 */
#include "client/base/ClientEnvironment.h"

#include "platform/files/FileHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

ClientEnvironment ClientEnvironment::ForThisProgram()
{
    ClientEnvironment env;
    env.ProgramFolder = QCoreApplication::applicationDirPath();
    env.ProgramName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program itself; left in, a folder named "setup" would count as the
    // word SETUP.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    env.CommandLine = arguments.join(QLatin1Char(' '));
#ifdef KDXCLIENT_VERSION_MAJOR
    env.VersionMajor = KDXCLIENT_VERSION_MAJOR;
    env.VersionMinor = KDXCLIENT_VERSION_MINOR;
    env.VersionRevision = KDXCLIENT_VERSION_PATCH;
#endif
    return env;
}

QString ClientEnvironment::DateStamp() const
{
    const QDate today = Now().date();
    // QDate::toString sets up a formatter for every call; the digits of a date of our era need
    // none.
    if (!today.isValid() || today.year() < 0)
        return today.toString(QStringLiteral("yyMMdd"));
    // 7 March 2025 gives 25, 3 and 7, written as "250307"; the division supplies the leading
    // zeros.
    const int parts[] = {today.year() % 100, today.month(), today.day()};
    char16_t digits[6];
    for (int i = 0; i < 3; ++i) {
        digits[2 * i] = char16_t(u'0' + parts[i] / 10);
        digits[2 * i + 1] = char16_t(u'0' + parts[i] % 10);
    }
    return QString(reinterpret_cast<const QChar *>(digits), 6);
}

bool ClientEnvironment::CommandLineHas(const QString &word) const
{
    return CommandLine.toUpper().contains(word.toUpper());
}

QString ClientEnvironment::VersionText() const
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString ClientEnvironment::ReportVersion() const
{
    return QStringLiteral("%1.%2.%3")
        .arg(VersionMajor)
        .arg(VersionMinor, 2, 10, QLatin1Char('0'))
        .arg(VersionRevision, 4, 10, QLatin1Char('0'));
}

const AccountStore &ClientEnvironment::Store() const
{
    if (!m_store)
        m_store.emplace(ProgramFolder);
    return *m_store;
}

QString ClientEnvironment::InFilesFolder(const QString &path) const
{
    // An absolute path returns before the store is needed, so it does not cause one to be made.
    if (files::isAbsoluteOnDisk(path))
        return path;
    const QString &folder = Store().Folder();
    if (path.isEmpty())
        return folder;
    // Made in one allocation: every file the session touches has its path made here.
    QString full;
    full.reserve(folder.size() + 1 + path.size());
    full += folder;
    full += QLatin1Char('/');
    full += path;
    return full;
}
