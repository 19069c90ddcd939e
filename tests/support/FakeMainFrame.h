#pragma once

#include "core/widgets/TMainFrame.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// A main frame that keeps its command states as a user would see them and records every call
// in order ("EnableZoomCommands(1)"), for the tests of child windows.
class FakeMainFrame : public TMainFrame
{
public:
    void DisableViewCommands() override;
    void CheckNotStretched(bool checked) override;
    void EnableZoomCommands(bool enabled) override;
    void EnableNotStretched(bool enabled) override;
    void EnableFilmCommands(bool enabled) override;
    void SetFilmPlaying(bool playing) override;
    void SetFilmStepOnly(bool flag) override;
    void EnablePrintCommands(bool enabled) override;
    int ChildAreaWidth() const override { return areaWidth; }
    int ChildAreaHeight() const override { return areaHeight; }

    int areaWidth = 1000;
    int areaHeight = 700;

    bool zoom = true;
    bool notStretchedEnabled = true;
    bool notStretchedChecked = true;
    bool print = true;
    bool play = true;
    bool stop = true;
    bool steps = true;
    QStringList calls;

private:
    void record(const char *name, bool value);
};

} // namespace testsupport
