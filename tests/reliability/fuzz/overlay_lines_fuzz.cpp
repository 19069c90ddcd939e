// Line overlay files: whole 8-byte records are the layer; a remainder is ignored.
#include "core/TLines.h"
#include "tests/reliability/fuzz/OverlayFuzzDraw.h"

FUZZ_TARGET(overlay_lines)
{
    return fuzzOverlay<TLines>(data, size, "lines.dat");
}
