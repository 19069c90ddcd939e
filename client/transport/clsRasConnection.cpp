/*
 * Fills one connection item with the status and addresses the dial-up service gives for its
 * handle. The connection list raises RasListFilling, then sets the handle, which triggers both
 * reads at once; outside that time the setters change nothing.
 */
#include "client/transport/clsRasConnection.h"

#include "client/transport/clsRas.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"

void clsRasConnection::SethRasConn(quint32 handle)
{
    if (!ListFilling())
        return;
    m_handle = handle;
    fcnRasGetConnectionStatus();
    fcnRasGetProjectionInfo();
}

void clsRasConnection::SetEntryName(const QString &name)
{
    if (ListFilling())
        m_entryName = name;
}

void clsRasConnection::SetIndex(qint16 index)
{
    if (ListFilling())
        m_index = index;
}

// On failure the device texts become "Not Available", while m_state keeps its earlier value.
qint32 clsRasConnection::fcnRasGetConnectionStatus()
{
    DialupService::Status status;
    if (const qint32 failure = m_engine.Service()->status(m_handle, &status)) {
        m_deviceName = m_deviceType = clsRasPhoneEntry::NotAvailable();
        return Failed(failure);
    }
    m_state = status.state;
    m_deviceName = status.deviceName;
    m_deviceType = status.deviceType;
    return Succeeded();
}

// The results for the missing protocols are recorded as failures, then the address is read.
// Succeeded() resets only this object's result, so the engine's last error remains
// ProtocolNotConfigured even when an address was found.
qint32 clsRasConnection::fcnRasGetProjectionInfo()
{
    // A ppp link here carries IP only: there is no NetBIOS adapter, NetBIOS name or IPX
    // address to report.
    m_lana = 0;
    Failed(dialup::ProtocolNotConfigured);
    m_workstationName = clsRasPhoneEntry::NotAvailable();
    Failed(dialup::ProtocolNotConfigured);
    m_ipxAddress = clsRasPhoneEntry::NotAvailable();
    Failed(dialup::ProtocolNotConfigured);
    QString address;
    if (const qint32 failure = m_engine.Service()->ipAddress(m_handle, &address)) {
        m_ipAddress = clsRasPhoneEntry::NotAvailable();
        return Failed(failure);
    }
    m_ipAddress = address;
    return Succeeded();
}
