#pragma once

#include "client/transport/clsRasObject.h"

#include <QString>

class clsRas;

// One active dial-up connection with its status and network data; "Not Available" where there
// is none.
class clsRasConnection : public clsRasObject
{
public:
    explicit clsRasConnection(clsRas &engine) : clsRasObject(engine) {}

    quint32 hRasConn() const { return m_handle; }
    void SethRasConn(quint32 handle); // list only; reads status and network data
    QString EntryName() const { return m_entryName; }
    void SetEntryName(const QString &name); // list only
    qint16 Index() const { return m_index; }
    void SetIndex(qint16 index); // list only

    qint32 State() const { return m_state; }
    QString DeviceType() const { return m_deviceType; }
    QString DeviceName() const { return m_deviceName; }
    quint8 LANA() const { return m_lana; }
    QString WorkstationName() const { return m_workstationName; }
    QString IPXAddress() const { return m_ipxAddress; }
    QString IPAddress() const { return m_ipAddress; }

private:
    qint32 fcnRasGetProjectionInfo();
    qint32 fcnRasGetConnectionStatus();

    quint32 m_handle = 0;
    QString m_entryName;
    qint16 m_index = 0;
    qint32 m_state = 0;
    QString m_deviceType;
    QString m_deviceName;
    quint8 m_lana = 0;
    QString m_workstationName;
    QString m_ipxAddress;
    QString m_ipAddress;
};
