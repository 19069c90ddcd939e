/*
 * Gathers the system's name and kernel version once, in the constructor, so that the getters only
 * return stored texts. The default constructor feeds the real os-release file and the uname
 * release into the other one, which does all the parsing and also accepts texts from elsewhere.
 */
#include "client/base/clsHPX_OperatingSystem.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {

QString kernelRelease()
{
    struct utsname names
    {
    };
    // When uname fails the release is empty, and Build becomes "0.00.0000".
    return ::uname(&names) == 0 ? QString::fromLocal8Bit(names.release) : QString();
}

QString prettyName(const QString &osReleaseFile)
{
    QFile file(osReleaseFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The first matching line decides, even if its value is empty.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        QString value = QString::fromUtf8(line.mid(12)).trimmed();
        // Quotes go only as a matching pair; the size test comes first because front and back need
        // a character, and a lone quote is no pair.
        if (value.size() >= 2 &&
            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

} // namespace

clsHPX_OperatingSystem::clsHPX_OperatingSystem()
    : clsHPX_OperatingSystem(QStringLiteral("/etc/os-release"), kernelRelease())
{
}

clsHPX_OperatingSystem::clsHPX_OperatingSystem(const QString &osReleaseFile, const QString &release)
{
    m_name = prettyName(osReleaseFile);
    // Covers a file that cannot be opened, one without the line and an empty value.
    if (m_name.isEmpty())
        m_name = QStringLiteral("Linux");
    m_suite = release;
    // Anything after the numbers is ignored, and a missing part counts as 0: "6.1.18-generic"
    // gives 6.01.0018, "6.8" gives 6.08.0000.
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(release);
    m_build = QStringLiteral("%1.%2.%3")
                  .arg(numbers.captured(1).toInt())
                  .arg(numbers.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                  .arg(numbers.captured(3).toInt(), 4, 10, QLatin1Char('0'));
}
