/*
 * Reads and resets the last error kept in the engine's RasState; it holds no copy, so what
 * Record() stores there shows here at once.
 */
#include "client/transport/clsRasError.h"

#include "client/transport/RasState.h"
#include "platform/dialup/DialupError.h"

// Only the number is stored; RasErrorText stays as it was.
QString clsRasError::fcnRASErrorString(qint32 errorNumber)
{
    if (errorNumber != 0)
        m_state.RasErrorNumber = errorNumber;
    return dialup::errorText(m_state.RasErrorNumber);
}

qint32 clsRasError::ErrorNumber() const
{
    return m_state.RasErrorNumber;
}

QString clsRasError::Description() const
{
    return m_state.RasErrorText;
}

void clsRasError::Clear()
{
    m_state.RasErrorNumber = 0;
    m_state.RasErrorText.clear();
}
