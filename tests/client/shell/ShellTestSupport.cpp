/*
 * Starts a client without a user: fixed version numbers, a settable clock and scripted message
 * boxes go into modMain, and the text helpers let tests compare files and characters.
 */
#include "tests/client/shell/ShellTestSupport.h"

#include "platform/text/Cp1252.h"
#include "tests/support/TestSupport.h"

namespace shelltest {

int ScriptedBoxes::Show(const QString &prompt, int style, const QString &title)
{
    shown.push_back({prompt, style, title});
    // The box is recorded first, so the size is its one-based number: the first box runs
    // answers[0].
    if (shown.size() <= answers.size())
        return answers[shown.size() - 1]();
    return MessageBoxes::Ok;
}

namespace {

ClientEnvironment environment(const QString &programFolder, const QString &commandLine,
                              QDateTime *now)
{
    ClientEnvironment env;
    env.ProgramFolder = programFolder;
    env.CommandLine = commandLine;
    env.VersionMajor = 2;
    env.VersionMinor = 1;
    env.VersionRevision = 4;
    // Reads through the pointer at each call, so a test that changes ClientRun::now moves the
    // client's clock too.
    env.Clock = [now] { return *now; };
    return env;
}

} // namespace

ClientRun::ClientRun(const QString &programFolder, const QString &commandLine)
    : main(environment(programFolder, commandLine, &now), settings, boxes)
{
}

QString ClientRun::file(const QString &relative) const
{
    return main.Environment().ProgramFolder + QLatin1Char('/') + relative;
}

QString asciiOrder()
{
    QString alphabet;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        alphabet += QChar(c);
    return alphabet + QChar(0xeb) + QChar(0xef);
}

QString readText(const QString &path)
{
    return cp1252::decode(testsupport::readFile(path));
}

} // namespace shelltest
