/*
 * Each override first logs its call as text and then sets the flags that stand for the commands'
 * states. Flags an override does not touch keep their value, so the outcome depends on call order:
 * EnableFilmCommands(true) followed by SetFilmPlaying(true) leaves stop on, with play and steps
 * off.
 */
#include "tests/support/FakeMainFrame.h"

namespace testsupport {

void FakeMainFrame::record(const char *name, bool value)
{
    calls << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(value ? 1 : 0);
}

void FakeMainFrame::DisableViewCommands()
{
    calls << QStringLiteral("DisableViewCommands()");
    zoom = notStretchedEnabled = notStretchedChecked = print = play = stop = steps = false;
}

void FakeMainFrame::CheckNotStretched(bool checked)
{
    record("CheckNotStretched", checked);
    notStretchedChecked = checked;
}

void FakeMainFrame::EnableZoomCommands(bool enabled)
{
    record("EnableZoomCommands", enabled);
    zoom = enabled;
}

void FakeMainFrame::EnableNotStretched(bool enabled)
{
    record("EnableNotStretched", enabled);
    notStretchedEnabled = enabled;
}

void FakeMainFrame::EnableFilmCommands(bool enabled)
{
    record("EnableFilmCommands", enabled);
    play = stop = steps = enabled;
}

void FakeMainFrame::SetFilmPlaying(bool playing)
{
    record("SetFilmPlaying", playing);
    play = !playing;
    stop = playing;
    steps = !playing;
}

void FakeMainFrame::SetFilmStepOnly(bool flag)
{
    record("SetFilmStepOnly", flag);
    // Play and stop go off for either value of flag; passing false gives back only the steps.
    play = stop = false;
    steps = !flag;
}

void FakeMainFrame::EnablePrintCommands(bool enabled)
{
    record("EnablePrintCommands", enabled);
    print = enabled;
}

} // namespace testsupport
