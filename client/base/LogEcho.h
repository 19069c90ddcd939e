#pragma once

#include <QString>

// The session window's debug list as the log writer fills it, newest line first.
class LogEcho
{
public:
    virtual ~LogEcho() = default;
    virtual void InsertFirst(const QString &line) = 0;
    virtual int Count() const = 0;
    virtual void RemoveLast() = 0;
};
