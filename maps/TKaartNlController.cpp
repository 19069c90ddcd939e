#include "maps/TKaartNlController.h"

#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/UserSettings.h"

#include <algorithm>

TKaartNlController::TKaartNlController(TNimbarDbModule *module, int kind, int element,
                                       const RadarFilmContext &context)
    : NlRadarFilm(module, kind, element, RadarFilmTraits::Nl(), context)
{
}

void TKaartNlController::DrawSelectedRegions(MapCanvas &canvas, int size)
{
    if (!MapMaster || !m_context.Settings || !m_context.Places)
        return;
    const UserSettings *user = m_context.Settings->GetUserSettings(TInit::Edited);
    if (!user)
        return;
    const std::uint32_t colour = MapMaster->Block(TMapMaster::Nl).PlaceColor;
    // The count comes from a settings file: never more than the record holds.
    const int count = std::clamp<int>(user->RegionCount, 0, UserSettings::kMaxRegions);
    for (int r = 0; r < count; ++r) {
        // Codes are unsigned 16-bit in the place table and signed in the record.
        const std::uint16_t region = std::uint16_t(user->Regions[std::size_t(r)]);
        for (int i = 0;; ++i) {
            const std::optional<TCity::RegionCodes> codes = m_context.Places->GetRegion(i);
            if (!codes)
                break;
            if (codes->Region != region)
                continue;
            MapMaster->DrawPlace(float(codes->X - OffsetX), float(codes->Y - OffsetY), canvas,
                                 PlaceMarker{QString(), false, false, size, colour});
        }
    }
}

void TKaartNlController::drawBeforeFrame(MapCanvas &canvas, bool printing)
{
    if (Kind != 22 || printing || !MapMaster)
        return;
    DrawSelectedRegions(canvas, 1);
    MapMaster->DrawPlace(
        MarkerX, MarkerY, canvas,
        PlaceMarker{PlaceName, true, true, 1, MapMaster->Block(TMapMaster::Nl).PlaceColor});
}

bool TKaartNlController::drawInsteadOfFrame(MapCanvas &canvas, bool &drawn)
{
    if (Kind != 33)
        return false;
    if (SunLayer) {
        SunLayer(canvas, *this);
        drawn = true;
    }
    return true;
}
