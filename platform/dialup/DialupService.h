#pragma once

#include "platform/dialup/DialupConfig.h"
#include "platform/dialup/PeerPhonebook.h"
#include "platform/dialup/PppLinks.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class ChildProcess;
class SecretStore;

// Dial-up networking over ppp: dials and hangs up the entries of the peers folder by running
// the configured commands, and follows a dial on the entry's ppp interface. A connection is
// known by a handle that stays the same for an entry for the life of the object. Every
// operation gives 0 or a dialup::Error. Destroying the object hangs nothing up.
class DialupService : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Asynchronous, Synchronous };

    struct Connection
    {
        quint32 handle = 0;
        QString entryName; // the interface's name when its entry cannot be told
    };

    struct Status
    {
        int state = 0;
        QString deviceType;
        QString deviceName;
    };

    DialupService(DialupConfig config, SecretStore *passwords, QObject *parent = nullptr);
    ~DialupService() override;

    const DialupConfig &config() const { return m_config; }
    PeerPhonebook &phonebook() { return m_phonebook; }

    // Whether the dial and hang-up programs can be found.
    int available() const;

    // Starts dialling the entry, handing the password to the dial command on its standard
    // input. Gives the connection's handle, 0 when nothing was started; error tells why. An
    // asynchronous dial reports through dialEvent; a synchronous one returns when the link is
    // up or the dial failed (error then set and the handle still to be hung up).
    quint32 dial(const QString &entry, const QString &password, Mode mode, int *error);

    // The links of the system and the dials in progress.
    std::vector<Connection> connections();
    int status(quint32 handle, Status *status) const;
    int ipAddress(quint32 handle, QString *address) const;

    // Ends a dial in progress (which then reports UserDisconnected) and runs the hang-up
    // command for the entry, waiting for it a bounded time.
    int hangUp(quint32 handle);

signals:
    // The progress of an asynchronous dial: its states in order, ending with Connected or with
    // the state it had reached and an error.
    void dialEvent(quint32 handle, int state, int error);

private:
    struct Dial;
    struct Event
    {
        int state;
        int error;
    };

    quint32 handleFor(const QString &entry);
    Dial *findDial(quint32 handle) const;
    std::vector<Event> advance(Dial &dial, const std::vector<PppLinks::Link> &links);
    // Ends following the dial; stopCommand ends its dial command too.
    void finish(quint32 handle, bool stopCommand);
    void poll();
    void reapEnded();
    const PppLinks::Link *linkOf(const QString &entry,
                                 const std::vector<PppLinks::Link> &links) const;
    std::optional<PppLinks::Link> currentLink(const QString &entry) const;

    DialupConfig m_config;
    PeerPhonebook m_phonebook;
    PppLinks m_links;
    QTimer m_timer;
    bool m_polling = false;
    std::vector<std::unique_ptr<Dial>> m_dials;
    // Dial commands that were stopped, collected once they have ended.
    std::vector<std::unique_ptr<ChildProcess>> m_ended;
    QMap<quint32, QString> m_entryOf;
    quint32 m_nextHandle = 1;
};
