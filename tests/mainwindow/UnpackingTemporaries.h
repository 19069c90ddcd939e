#pragma once

#include "platform/faults/FaultPoint.h"

#include <QDir>
#include <QString>
#include <QStringList>

// The names of the unpacking's temporary files in the work folder while it unpacks, seen as
// each is about to take its name: what a cut at that moment would leave.
class UnpackingTemporaries
{
public:
    explicit UnpackingTemporaries(const QString &work)
    {
        s_work = work;
        s_seen.clear();
        faults::installErrorHook(&hook);
    }
    ~UnpackingTemporaries() { faults::installErrorHook(nullptr); }
    UnpackingTemporaries(const UnpackingTemporaries &) = delete;
    UnpackingTemporaries &operator=(const UnpackingTemporaries &) = delete;

    QStringList seen() const { return s_seen; }

private:
    static int hook(faults::FaultKind kind)
    {
        if (kind != faults::FaultKind::Rename)
            return 0;
        for (const QString &name : QDir(s_work).entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith('.') && !s_seen.contains(name))
                s_seen << name;
        }
        return 0;
    }
    static inline QString s_work;
    static inline QStringList s_seen;
};
