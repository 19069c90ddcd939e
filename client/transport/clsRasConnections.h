#pragma once

#include "client/transport/clsRasObject.h"

#include <QString>

#include <memory>
#include <vector>

class clsRas;
class clsRasConnection;

// The active dial-up connections, indexed from 0; filled when created and after every dial.
class clsRasConnections : public clsRasObject
{
public:
    explicit clsRasConnections(clsRas &engine);

    qint16 Count() const { return static_cast<qint16>(m_items.size()); }
    void Refresh() { fcnRASEnumConnections(); }
    std::shared_ptr<clsRasConnection> Item(qint32 index) const;
    // Dials; the connection's handle, 0 when the dial failed at once. An asynchronous dial
    // raises RasDialling while it runs and reports its progress to the hooked window.
    quint32 Add(const QString &entryName, const QString &phoneNumber, const QString &callbackNumber,
                const QString &userName, const QString &password, const QString &domain,
                bool asynchronous);
    // Hangs up the connection at the index, then reads the list again.
    void Remove(qint32 index);

private:
    qint32 fcnRASEnumConnections();
    std::vector<std::shared_ptr<clsRasConnection>> m_items;
};
