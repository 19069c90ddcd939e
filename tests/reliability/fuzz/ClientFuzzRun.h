#pragma once

#include "client/base/ClientSettings.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/clsZip.h"
#include "tests/reliability/fuzz/SilentBoxes.h"

#include <QString>

// The client for the targets that read the session's files: a program folder in the scratch
// folder with In, Out, Task and Temp, two owners (Meteo, and Corvell for the main program's
// files), a settings file that must never leave it, and the zip wrapper. Made once per process;
// reset() makes the program folder anew before each input.
class ClientFuzzRun
{
public:
    static ClientFuzzRun &instance();

    void reset();
    const QString &folder() const { return m_folder; }
    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

    // What the settings file beside the program holds; no archive may ever carry it.
    static const QByteArray kSettingsBytes;

private:
    ClientFuzzRun();
    ClientSettings defaults() const;

    QString m_folder;

public:
    ClientSettings settings;
    SilentBoxes boxes;
    modMain main;
    SessionState session;
    clsZip zip;
};
