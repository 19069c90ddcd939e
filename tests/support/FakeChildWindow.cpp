/*
 * Stands in for a child window by writing the calls it gets to a list of texts, in order, so that
 * a test can compare them. Arguments that are recorded stand in parentheses, with flags as 1 or 0.
 * Film commands are recorded as the bare word from CommandWord, and closing runs a hook the test
 * may set.
 */
#include "tests/support/FakeChildWindow.h"

#include <QCloseEvent>

namespace testsupport {

FakeChildWindow::FakeChildWindow(TMainFrame &frame, ChildWindowClass windowClass, int code,
                                 QWidget *parent)
    : TChildWindow(frame, parent), m_class(windowClass), m_code(code)
{
    resize(320, 200);
}

QString FakeChildWindow::CommandWord(FilmCommand command)
{
    switch (command) {
    case FilmCommand::Speelfilm:
        return QStringLiteral("Speelfilm");
    case FilmCommand::Stopfilm:
        return QStringLiteral("Stopfilm");
    case FilmCommand::Volgendbeeld:
        return QStringLiteral("Volgendbeeld");
    case FilmCommand::Vorigbeeld:
        return QStringLiteral("Vorigbeeld");
    case FilmCommand::Nieuwstebeeld:
        return QStringLiteral("Nieuwstebeeld");
    case FilmCommand::Oudstebeeld:
        return QStringLiteral("Oudstebeeld");
    case FilmCommand::Inzoomen:
        return QStringLiteral("Inzoomen");
    case FilmCommand::Uitzoomen:
        return QStringLiteral("Uitzoomen");
    case FilmCommand::Herstellen:
        return QStringLiteral("Herstellen");
    case FilmCommand::NotStretched:
        return QStringLiteral("NotStretched");
    }
    // Reached only by a value outside the cases above; ControlFilm then records an empty text.
    return {};
}

void FakeChildWindow::Print()
{
    calls << QStringLiteral("Print");
}

void FakeChildWindow::ControlFilm(FilmCommand command)
{
    calls << CommandWord(command);
}

void FakeChildWindow::MinuteTick()
{
    calls << QStringLiteral("MinuteTick");
}

void FakeChildWindow::Activated()
{
    calls << QStringLiteral("Activated");
}

void FakeChildWindow::SettingsChanged()
{
    calls << QStringLiteral("SettingsChanged");
}

void FakeChildWindow::ApplyMapSettings(int mode)
{
    calls << QStringLiteral("ApplyMapSettings(%1)").arg(mode);
}

void FakeChildWindow::ApplyFilmSpeed()
{
    calls << QStringLiteral("ApplyFilmSpeed");
}

// Only the font's name is recorded, so a change of its other properties does not show.
void FakeChildWindow::ApplyFont(const FontRecord &font)
{
    calls << QStringLiteral("ApplyFont(%1)").arg(font.Name);
}

// Only the first element is recorded, along with the flag; differences further on in the list go
// unseen.
void FakeChildWindow::ApplyTableSettings(const PresentationSets::ElementList &elements,
                                         bool hasEntries)
{
    calls << QStringLiteral("ApplyTableSettings(%1,%2)").arg(elements[0]).arg(hasEntries ? 1 : 0);
}

void FakeChildWindow::UpdateCaption(int mode)
{
    calls << QStringLiteral("UpdateCaption(%1)").arg(mode);
    // A map window's own caption carries its number.
    setWindowTitle(QStringLiteral("Kaart (%1)").arg(WindowNumber()));
}

// The text recorded lacks the method's "Set": switching on gives "MinuteTickOn(1)".
void FakeChildWindow::SetMinuteTickOn(bool on)
{
    calls << QStringLiteral("MinuteTickOn(%1)").arg(on ? 1 : 0);
}

void FakeChildWindow::SetRadarLayer(bool on)
{
    calls << QStringLiteral("RadarLayer(%1)").arg(on ? 1 : 0);
}

// The hook runs before the base class handles the event. It is skipped when unset or while drawing
// is set, but the base class gets the event either way.
void FakeChildWindow::closeEvent(QCloseEvent *event)
{
    if (onClose && !drawing)
        onClose();
    TChildWindow::closeEvent(event);
}

} // namespace testsupport
