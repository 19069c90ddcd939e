#include "client/transport/clsRasConnections.h"

#include "client/transport/RasPrompts.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasConnection.h"
#include "platform/dialup/DialupError.h"
#include "platform/dialup/DialupService.h"

clsRasConnections::clsRasConnections(clsRas &engine) : clsRasObject(engine)
{
    fcnRASEnumConnections();
}

std::shared_ptr<clsRasConnection> clsRasConnections::Item(qint32 index) const
{
    return ItemAt(m_items, index, "clsRasConnections");
}

quint32 clsRasConnections::Add(const QString &entryName, const QString & /*phoneNumber*/,
                               const QString & /*callbackNumber*/, const QString & /*userName*/,
                               const QString &password, const QString & /*domain*/,
                               bool asynchronous)
{
    // The peer's own options hold its user name and what it dials; only the password goes to
    // the dial command.
    DialupService &service = *m_engine.Service();
    RasState &state = m_engine.State();
    // Raised before the dial starts and not followed by a turn of the event loop here, so that
    // no progress, the end included, can come before the caller sees the dial running.
    if (asynchronous)
        state.RasDialling = true;
    RasPrompts *prompts = asynchronous ? nullptr : m_engine.PromptsIfAny();
    if (prompts)
        prompts->DialStarting();
    int error = dialup::NoError;
    quint32 handle = service.dial(entryName, password,
                                  asynchronous ? DialupService::Mode::Asynchronous
                                               : DialupService::Mode::Synchronous,
                                  &error);
    if (prompts)
        prompts->DialEnded();
    if (error != dialup::NoError) {
        Failed(error);
        if (handle != 0)
            service.hangUp(handle);
        handle = 0;
        if (asynchronous)
            state.RasDialling = false;
    }
    fcnRASEnumConnections();
    return handle;
}

void clsRasConnections::Remove(qint32 index)
{
    const std::shared_ptr<clsRasConnection> connection = Item(index);
    if (!connection)
        return;
    const qint32 result = m_engine.Service()->hangUp(connection->hRasConn());
    if (result != dialup::NoError && result != dialup::InvalidHandle) {
        Failed(result);
        return;
    }
    fcnRASEnumConnections();
}

qint32 clsRasConnections::fcnRASEnumConnections()
{
    std::vector<std::shared_ptr<clsRasConnection>> items;
    RasState &state = m_engine.State();
    const std::vector<DialupService::Connection> found = m_engine.Service()->connections();
    for (size_t i = 0; i < found.size(); ++i) {
        auto connection = std::make_shared<clsRasConnection>(m_engine);
        state.RasListFilling = true;
        connection->SethRasConn(found[i].handle);
        connection->SetEntryName(found[i].entryName);
        connection->SetIndex(static_cast<qint16>(i));
        state.RasListFilling = false;
        items.push_back(std::move(connection));
    }
    m_items = std::move(items);
    return Succeeded();
}
