/*
 * Lets the user pick regions by clicking places on a map, working directly on the edited user
 * settings. The event filter takes the presses meant for the paint box, the place found at the
 * point yields a region code, and ToggleRegion changes the list. The copy taken in the constructor
 * is the way back: the close query either restores it or carries the edited list over to the
 * current settings and writes them.
 */
#include "mainwindow/TfrmMapNlPresentatie.h"

#include "core/TCity.h"
#include "core/TInit.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TMainFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

constexpr std::uint16_t kNoRegion = 0xFFFF;

// The main window's commands belong to its children; this window is none of them.
class DetachedFrame : public TMainFrame
{
public:
    void DisableViewCommands() override {}
    void CheckNotStretched(bool) override {}
    void EnableZoomCommands(bool) override {}
    void EnableNotStretched(bool) override {}
    void EnableFilmCommands(bool) override {}
    void SetFilmPlaying(bool) override {}
    void SetFilmStepOnly(bool) override {}
    void EnablePrintCommands(bool) override {}
    // With no main window around the map, the available screen area stands in for the child area.
    // Without a primary screen both values are -1, the sides of a default QSize.
    int ChildAreaWidth() const override { return screenSize().width(); }
    int ChildAreaHeight() const override { return screenSize().height(); }

private:
    static QSize screenSize()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableSize() : QSize();
    }
};

TMainFrame &detachedFrame()
{
    // Built on the first call and kept until the program exits, so the reference handed to the
    // base constructor stays valid for the windows that share it.
    static DetachedFrame frame;
    return frame;
}

int countOf(const UserSettings &settings)
{
    // The stored count is not trusted as an index: -3 is read as 0 and 60 as 45, so loops over
    // Regions stay inside the array.
    return std::clamp<int>(settings.RegionCount, 0, UserSettings::kMaxRegions);
}

} // namespace

void ToggleRegion(UserSettings &settings, std::uint16_t region, bool add)
{
    if (region == kNoRegion)
        return;
    // A plain click empties the list first, so the search below finds nothing and the region is
    // appended as the only entry, even if it was chosen before.
    if (!add) {
        settings.Regions.fill(0);
        settings.RegionCount = 0;
    }
    const int count = countOf(settings);
    auto begin = settings.Regions.begin();
    auto end = begin + count;
    // Entries are signed but codes are unsigned: 40000 is stored as -25536 and matches only after
    // the cast back.
    auto found = std::find_if(
        begin, end, [region](std::int16_t entry) { return std::uint16_t(entry) == region; });
    if (found != end) {
        // Closes the gap and keeps the order of the rest: removing 7 from 5, 7, 9 leaves 5, 9, 0
        // with a count of 2.
        std::move(found + 1, end, found);
        *(end - 1) = 0;
        settings.RegionCount = count - 1;
    } else if (count < UserSettings::kMaxRegions) {
        settings.Regions[std::size_t(count)] = std::int16_t(region);
        settings.RegionCount = count + 1;
    }
}

TfrmMapNlPresentatie::TfrmMapNlPresentatie(bool autoStartFilm, int kind, const QString &caption,
                                           TNimbarDbModule *module,
                                           const MapWindowServices &services, QWidget *parent)
    : TfrmKaartNlPresentatie(detachedFrame(), autoStartFilm, kind, caption, module, services,
                             parent)
{
    setObjectName(QStringLiteral("frmMapNlPresentatie"));
    setWindowFlag(Qt::Window);
    if (const UserSettings *user = edited()) {
        SavedRegions = user->Regions;
        SavedRegionCount = user->RegionCount;
    }
    // In place of the map's own click, which only centres.
    PaintBox->installEventFilter(this);
}

UserSettings *TfrmMapNlPresentatie::edited() const
{
    TInit *store = m_services.Context.Settings;
    return store ? store->GetUserSettings(TInit::Edited) : nullptr;
}

bool TfrmMapNlPresentatie::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double click is a click as well.
    if (watched == PaintBox && (event->type() == QEvent::MouseButtonPress ||
                                event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        KaartNlPresentatiePaintBoxMouseDown(mouse->button(), mouse->modifiers(), point.x(),
                                            point.y());
        // Reporting the press as handled keeps it from the paint box, so the map's own click does
        // not run as well.
        return true;
    }
    return TfrmKaartNlPresentatie::eventFilter(watched, event);
}

void TfrmMapNlPresentatie::KaartNlPresentatiePaintBoxMouseDown(Qt::MouseButton button,
                                                               Qt::KeyboardModifiers shift, int x,
                                                               int y)
{
    TKaartNlController *controller = Controller();
    if (button != Qt::LeftButton || Closing || !controller)
        return;
    int index = -1;
    if (!controller->FindPlaceAt(x, y, index))
        return;
    const TCity *places = m_services.Context.Places;
    const std::optional<TCity::RegionCodes> codes =
        places ? places->GetRegion(index) : std::nullopt;
    if (!codes)
        return;
    // Set by the click itself, without comparing lists: two Ctrl clicks that cancel each other out
    // still lead to the question at closing.
    RegionsChanged = true;
    if (UserSettings *user = edited())
        ToggleRegion(*user, codes->Region, shift.testFlag(Qt::ControlModifier));
    GotoPlace(index);
}

bool TfrmMapNlPresentatie::FormCloseQuery()
{
    if (RegionsChanged) {
        RegionsChanged = false;
        // A close asked while the question is open is refused by the map's own query.
        InCloseQuery = true;
        const bool keep = ShowMessageBox(QStringLiteral("Wilt u de geselecteerde regio's bewaren?"),
                                         QStringLiteral("Bevestig"), true, 3);
        InCloseQuery = false;
        if (keep) {
            keepRegions();
        } else if (UserSettings *user = edited()) {
            user->Regions = SavedRegions;
            user->RegionCount = SavedRegionCount;
        }
    }
    return TRadarFilmWindow::FormCloseQuery();
}

void TfrmMapNlPresentatie::keepRegions()
{
    TInit *store = m_services.Context.Settings;
    const UserSettings *user = edited();
    if (!store || !user)
        return;
    // Only the regions: the rest of the edited copy may hold what the user cancelled elsewhere.
    UserSettings &current = *store->GetUserSettings(TInit::Current);
    current.Regions = user->Regions;
    // The clamped count is stored, so an out-of-range value in the edited copy does not reach the
    // current settings.
    current.RegionCount = countOf(*user);
    if (!store->WriteUserSettings(TInit::Current))
        ShowMessageBox(QStringLiteral(" Kan de instelling niet opslaan : (%1) ")
                           .arg(QDir::toNativeSeparators(
                               QDir(store->InitFolder()).filePath(UserSettings::kFileName))),
                       QStringLiteral("Fout"), false, 2);
}

void TfrmMapNlPresentatie::closeEvent(QCloseEvent *event)
{
    // FormClose runs only when the query agrees, and closed() is emitted only after both do.
    if (FormCloseQuery() && FormClose()) {
        event->accept();
        emit closed();
    } else {
        event->ignore();
    }
}

void TfrmMapNlPresentatie::showEvent(QShowEvent *event)
{
    TfrmKaartNlPresentatie::showEvent(event);
    // Centres on the first show only, so a window the user has moved keeps its place when shown
    // again.
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
