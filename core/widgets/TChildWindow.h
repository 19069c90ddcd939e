#pragma once

#include "core/FontRecord.h"
#include "core/PresentationSets.h"

#include <QString>
#include <QWidget>

class TMainFrame;

// The window classes the main window tells apart when it routes, counts and replaces children.
enum class ChildWindowClass {
    Empty,
    Text,
    Table,
    Graph,
    Eps,
    PictureFilm,
    MapNl,
    MapDl,
    MapGb,
    ToepVentileren,
    ToepBespuiten,
    ToepLuchtvochtig,
    ToepBodem,
    ToepOpkomst,
    ToepGras,
    ToepZon,
};

// The ten commands of "Beeld" that the main window hands to the active child, each named by the
// word of its handler.
enum class FilmCommand {
    Speelfilm,
    Stopfilm,
    Volgendbeeld,
    Vorigbeeld,
    Nieuwstebeeld,
    Oudstebeeld,
    Inzoomen,
    Uitzoomen,
    Herstellen,
    NotStretched,
};

// A presentation or application window inside the main window's child area. The main window
// wraps it in a sub-window that frees it when closed; everything it calls on a child is here,
// with a default that does nothing for the windows that have no use for it.
class TChildWindow : public QWidget
{
    Q_OBJECT

public:
    // The number of the settings-changed message the main window posts to every child.
    static constexpr int WM_SETTINGS_CHANGED = 0x0400 + 11;

    TChildWindow(TMainFrame &frame, QWidget *parent = nullptr);

    TMainFrame &Frame() const { return *m_frame; }

    virtual ChildWindowClass WindowClass() const = 0;
    // The presentation type the window was made for (always read together with the class).
    virtual int PresentationType() const = 0;

    // The main window's print command on this window as its active child.
    virtual void Print() {}
    virtual void ControlFilm(FilmCommand) {}
    // Once a minute from the main timer.
    virtual void MinuteTick() {}
    // A window that draws for a long time lets messages through meanwhile; the main window's
    // shut-down closes no child while it draws, and the window refuses its close meanwhile.
    virtual bool BusyDrawing() const { return false; }
    // The main window activated this child: it switches the frame's commands for itself.
    virtual void Activated() {}

    // The number among the open windows of its kind, given by the opener after every opening.
    int WindowNumber() const { return m_windowNumber; }
    virtual void SetWindowNumber(int number) { m_windowNumber = number; }
    // The opener's caption; windows that draw their own caption bar override it.
    virtual void SetCaption(const QString &caption) { setWindowTitle(caption); }
    const QString &PrintTitle() const { return m_printTitle; }
    virtual void SetPrintTitle(const QString &title) { m_printTitle = title; }
    // Map windows build their caption themselves from their window number (mode 2 numbered).
    virtual void UpdateCaption(int) {}
    // Picture-film windows look for new pictures in their minute tick only once switched on.
    virtual void SetMinuteTickOn(bool) {}
    // Map windows: whether the radar pictures are drawn over the map.
    virtual void SetRadarLayer(bool) {}

    // The settings-changed message: table, ensemble and map windows rebuild themselves.
    virtual void SettingsChanged() {}

    // What the settings commands push into the open windows after their OK.
    // Map windows: the map settings record (mode 1 from the map settings command).
    virtual void ApplyMapSettings(int) {}
    // Picture-film windows of satellite pictures: the film speed of the map settings.
    virtual void ApplyFilmSpeed() {}
    // Text windows: the store's text-window font.
    virtual void ApplyFont(const FontRecord &) {}
    // Table windows of the edited type: the element list, and whether it has any entry.
    virtual void ApplyTableSettings(const PresentationSets::ElementList &, bool) {}

protected:
    bool event(QEvent *event) override;
    // Refuses while BusyDrawing().
    void closeEvent(QCloseEvent *event) override;

    // The sub-window the frame wrapped this child in, or the window itself when it has none
    // (a child shown on its own): what to close, resize or restore.
    QWidget *Outer();
    // Closes the sub-window once the event loop runs again, after what runs now.
    void PostClose();
    // Resizes the sub-window so that this child gets size.
    void SetClientSize(const QSize &size);
    // Out of its maximised state, if it is.
    void RestoreNormal();
    // The frame's commands for a window that only prints: no zoom, no film, no stretch toggle.
    void EnablePrintOnlyCommands();
    // The base close check; when the close goes ahead the frame's view commands go off with the
    // window. Tells whether it goes ahead, for the window's own clean-up.
    bool AcceptClose(QCloseEvent *event);

private:
    TMainFrame *m_frame;
    int m_windowNumber = 0;
    QString m_printTitle;
};
