#pragma once

#include "core/widgets/TChildWindow.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class TMainFrame;
class TNimbarDbModule;
class TfrmMain;

// What a command asks to open: the window class, the code the window is made with and the base
// its caption is built from.
struct PresentationKind
{
    ChildWindowClass windowClass;
    int code;
    QString captionBase;
};

// The frame's presentation commands, one per handler.
enum class Opener {
    Tekst,
    Tabel,
    WeerGraph,
    Sat,
    Chart,
    Eps,
    WrwrKaart,
    Ventileren,
    Bespuiten,
    Luchtvochtigheid,
    Bodem,
    Opkomst,
    Gras,
    ZonGrafiek,
};

// Opens presentation windows for the main window's commands: finds the kind from the command's
// sender, replaces the active child when it may, makes the window through the factory of its
// class on the shown situation's module and renumbers the windows of its kind.
class TPresentationOpeners
{
public:
    // Makes the window (which shows itself) or throws; the frame is its main frame.
    using Factory = std::function<TChildWindow *(TMainFrame &frame, const PresentationKind &kind,
                                                 TNimbarDbModule *module)>;

    explicit TPresentationOpeners(TfrmMain &main);

    // The window of a class, filled in as the window lands; without one the command says that
    // it is not available yet.
    void SetFactory(ChildWindowClass windowClass, Factory factory);

    // The kind of the opener's command by its sender's object name; none for another sender.
    static std::optional<PresentationKind> KindOf(Opener opener, const QString &sender);

    void Open(Opener opener, const QString &sender);

    // Closes the active child when a new presentation may take its place, with its position.
    bool ReplaceActiveChild(int *left, int *top);

    // The children by index: the active one first, then by how recently they were active.
    QList<TChildWindow *> IndexOrder() const;

    // Numbers the captions (and print titles, and map window numbers) of the kind's windows.
    void Renumber(const PresentationKind &kind);

    // The print title of a text or table window of the code.
    static QString PrintTitleOf(int code);

private:
    void open(const Factory &factory, const PresentationKind &kind);

    TfrmMain &m_main;
    std::map<ChildWindowClass, Factory> m_factories;
};
