#pragma once

#include <QString>

// The run's dial-up state, shared by the session and the dial-up classes.
struct RasState
{
    quint32 RasConnHandle = 0; // the session's dial-up connection, 0 when none
    bool RasDialling = false;  // an asynchronous dial started by the session runs
    bool RasHungUp = false;    // the connection was let go
    qint32 RasErrorNumber = 0; // the last failure the dial-up classes recorded
    QString RasErrorText;
    bool RasListFilling = false; // a list fills its items: the list-only setters take values
    qint32 WindowsVersion = 0;
};
