// Polygon overlay files, whatever their header and heads promise.
#include "core/TPolygons.h"
#include "tests/reliability/fuzz/OverlayFuzzDraw.h"

FUZZ_TARGET(overlay_polygons)
{
    return fuzzOverlay<TPolygons>(data, size, "polygons.dat");
}
