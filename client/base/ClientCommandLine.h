#pragma once

#include <QString>

struct ClientEnvironment;

// The words of the client's command line. Each counts when it stands anywhere in the
// upper-cased text, also inside a longer word or behind a slash.
struct ClientCommandLine
{
    bool Comm = false;  // one unattended session, then end
    bool Setup = false; // the settings at once; closing them ends the run
    bool OnTop = false; // the session window stays on top and never hides in the tray
    bool Debug = false; // the session window's debug list, error numbers on FTP lines
    bool Watch = false; // messages go to the log and "Log.txt" instead of a box

    static ClientCommandLine Read(const ClientEnvironment &environment);
};
