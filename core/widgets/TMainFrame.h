#pragma once

// What a child window may ask of the main window: switching the frame's commands when it is
// activated or changes state, and the usable child area it sizes itself from when it is made.
// The main window hands itself to every child through this interface.
class TMainFrame
{
public:
    virtual ~TMainFrame() = default;

    // Zoom, keep-proportions, film and print commands off; keep-proportions unchecked.
    virtual void DisableViewCommands() = 0;
    // The check mark of "Verhoudingen behouden".
    virtual void CheckNotStretched(bool checked) = 0;
    // The zoom-in, zoom-out and full-view commands.
    virtual void EnableZoomCommands(bool enabled) = 0;
    // The item "Verhoudingen behouden".
    virtual void EnableNotStretched(bool enabled) = 0;
    // The six film items and buttons.
    virtual void EnableFilmCommands(bool enabled) = 0;
    // Play while stopped; stop while playing; the picture steps while stopped.
    virtual void SetFilmPlaying(bool playing) = 0;
    // Play and stop off; the picture steps enabled exactly when flag is false.
    virtual void SetFilmStepOnly(bool flag) = 0;
    // "Af&drukken..." and its button.
    virtual void EnablePrintCommands(bool enabled) = 0;

    virtual int ChildAreaWidth() const = 0;
    virtual int ChildAreaHeight() const = 0;
};
