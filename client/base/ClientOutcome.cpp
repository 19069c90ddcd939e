/*
 * Folds a run's results into one code: Failed, HostNotFound, TimedOut leaves HostNotFound.
 */
#include "client/base/ClientOutcome.h"

void ClientOutcome::Record(Code code)
{
    if (code == Done)
        return;
    if (m_code == Done || (m_code == Failed && code != Failed))
        m_code = code;
}
