/*
 * Lists the ppp interfaces and finds the peer of each by going from the interface's pid file to
 * that process's command line and the word after "call". A file that cannot be read counts as
 * empty, so it leads to a fallback value, not to an error.
 */
#include "platform/dialup/PppLinks.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int kPppType = 512; // ARPHRD_PPP
constexpr quint32 kInterfaceUp = 0x1;

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

} // namespace

PppLinks::PppLinks(QString interfaceFolder, QString runFolder, QString procFolder)
    : m_interfaces(std::move(interfaceFolder)), m_run(std::move(runFolder)),
      m_proc(std::move(procFolder))
{
}

std::vector<PppLinks::Link> PppLinks::read() const
{
    std::vector<Link> links;
    const QStringList names =
        QDir(m_interfaces).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString folder = m_interfaces + QLatin1Char('/') + name;
        bool ok = false;
        const int type = readSmall(folder + QStringLiteral("/type")).trimmed().toInt(&ok);
        // A readable type decides whatever the name: "wan0" with 512 stays, "ppp0" with 1 goes.
        // The name counts only without one.
        if (ok ? type != kPppType : !name.startsWith(QLatin1String("ppp")))
            continue;
        // Hexadecimal text: 0x10d1 has the lowest bit set and is up, 0x10d0 is not.
        const quint32 flags =
            readSmall(folder + QStringLiteral("/flags")).trimmed().toUInt(&ok, 16);
        links.push_back({name, peerOf(name), ok && (flags & kInterfaceUp)});
    }
    return links;
}

QString PppLinks::peerOf(const QString &interfaceName) const
{
    bool ok = false;
    const qint64 pid = readSmall(m_run + QLatin1Char('/') + interfaceName + QStringLiteral(".pid"))
                           .split('\n')
                           .value(0)
                           .trimmed()
                           .toLongLong(&ok);
    if (!ok || pid <= 0)
        return QString();
    const QList<QByteArray> arguments =
        readSmall(m_proc + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cmdline"))
            .split('\0');
    // Stops one short of the end, so that a word always follows "call".
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "call")
            return QFile::decodeName(arguments[i + 1]);
    }
    return QString();
}
