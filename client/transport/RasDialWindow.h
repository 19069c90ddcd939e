#pragma once

#include <QString>

class QObject;

// The window that shows the progress of the session's dial and whose step timer waits for it.
class RasDialWindow
{
public:
    virtual ~RasDialWindow() = default;
    // The window's object: the progress stops reaching it when it goes.
    virtual QObject *DialEventContext() = 0;
    virtual void ShowDialStatus(const QString &text) = 0;
    virtual void SetStepTimerEnabled(bool enabled) = 0;
    virtual bool AbortSession() const = 0;
};
