#pragma once

#include <QString>

#include <vector>

// The ppp links of the system, read from the kernel's interface folder. A link's peer is the
// entry its pppd was called for ("pppd call NAME", as pon starts it), found through pppd's pid
// file for the interface; empty when that cannot be told.
class PppLinks
{
public:
    struct Link
    {
        QString interfaceName;
        QString peer;
        bool up = false;
    };

    PppLinks(QString interfaceFolder, QString runFolder, QString procFolder);

    // The links in the order of their interface names.
    std::vector<Link> read() const;

private:
    QString peerOf(const QString &interfaceName) const;

    QString m_interfaces;
    QString m_run;
    QString m_proc;
};
