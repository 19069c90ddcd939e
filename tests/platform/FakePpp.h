#pragma once

#include "platform/dialup/DialupConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A ppp world in a temporary folder for dial-up tests: a peers folder, the kernel's interface
// folder, pppd's pid files and process folder, and shell scripts standing in for the dial and
// hang-up commands. The dial script records its arguments and its standard input; how it ends
// is chosen per test. No modem, no root.
class FakePpp
{
public:
    enum class Dial {
        Up,       // brings the entry's link up and ends
        UpStays,  // brings the link up and goes on running, as a pppd that holds it
        Down,     // the link appears but does not come up; the dial command ends
        Fail,     // ends with an error before any link
        AuthFail, // ends as pppd does when the peer refuses the credentials
        Hang,     // never ends by itself, no link
    };

    FakePpp();

    QString root() const { return m_dir.path(); }
    QString peers() const { return root() + QStringLiteral("/peers"); }
    // Polls every 10 ms and gives up a dial after timeOutMs.
    DialupConfig config(Dial behaviour, int timeOutMs = 5000) const;
    // The dial script as a program path, for what looks for installed dial tools.
    QString dialScript(Dial behaviour) const;

    void addPeer(const QString &name, const QByteArray &options = QByteArray()) const;
    QByteArray peerFile(const QString &name) const;
    // A link as pppd leaves it: the interface, its pid file and pppd's command line.
    void addLink(const QString &interfaceName, const QString &peer, bool up) const;
    void dropLink(const QString &interfaceName) const;

    bool dialRan() const;
    QStringList dialArguments() const;
    QByteArray dialInput() const;
    qint64 dialPid() const;
    // One line per hang-up command run: its arguments joined by blanks. The hang-up command
    // ends the dial command, as poff ends pppd.
    QStringList hangUps() const;

    // Whether a process has ended (gone, or a zombie no one has collected yet).
    static bool ended(qint64 pid);

private:
    QString file(const QString &name) const { return root() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
};
