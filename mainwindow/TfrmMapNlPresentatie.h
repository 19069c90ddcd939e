#pragma once

#include "core/UserSettings.h"
#include "maps/TfrmKaartNlPresentatie.h"

#include <array>
#include <cstdint>

class TInit;

// The region selection of the fetch settings: the NL map (kind 22) as a window of its own, on
// which a click chooses the forecast regions of the edited user settings and the close asks
// whether to keep them. OK of that question makes the regions current and saves "user.ini".
class TfrmMapNlPresentatie : public TfrmKaartNlPresentatie
{
    Q_OBJECT

public:
    // A top-level window, centred on the screen when first shown. It switches no commands of
    // the main window: it is none of its children.
    TfrmMapNlPresentatie(bool autoStartFilm, int kind, const QString &caption,
                         TNimbarDbModule *module, const MapWindowServices &services,
                         QWidget *parent = nullptr);

    // Left button only: the region of the place nearest to (x, y) becomes the only one chosen,
    // or with Ctrl is added or taken away; then the map centres on that place.
    void KaartNlPresentatiePaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                             int x, int y);
    // After a click: keep the regions (OK) or put back those held at opening (Cancel); then the
    // map's own close query decides.
    bool FormCloseQuery();

    bool RegionsChanged = false;
    std::array<std::int16_t, UserSettings::kMaxRegions> SavedRegions{};
    std::int32_t SavedRegionCount = 0;

signals:
    // The close was accepted; the window is hidden and may be freed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserSettings *edited() const;
    void keepRegions();

    bool m_centred = false;
};

// The regions of a user settings record as a click changes them. The count is read within 0 to
// 45 and the numbers compared as unsigned 16-bit codes; 65535 is no region and changes nothing.
// With 45 chosen, adding one more changes nothing.
void ToggleRegion(UserSettings &settings, std::uint16_t region, bool add);
