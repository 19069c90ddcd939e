/*
 * Turns the command line into independent flags by asking the environment for one word at a time,
 * so a single command line can set several of them.
 */
#include "client/base/ClientCommandLine.h"

#include "client/base/ClientEnvironment.h"

ClientCommandLine ClientCommandLine::Read(const ClientEnvironment &environment)
{
    ClientCommandLine words;
    words.Comm = environment.CommandLineHas(QStringLiteral("COMM"));
    words.Setup = environment.CommandLineHas(QStringLiteral("SETUP"));
    words.OnTop = environment.CommandLineHas(QStringLiteral("ONTOP"));
    words.Debug = environment.CommandLineHas(QStringLiteral("DEBUG"));
    words.Watch = environment.CommandLineHas(QStringLiteral("WATCH"));
    return words;
}
