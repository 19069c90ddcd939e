#pragma once

#include <vector>

namespace report {

// The left edges of items set one after another without gaps as a group centred on a band:
// the group starts at (band width + 1) / 2 - (sum of widths + 1) / 2, in integers.
std::vector<int> centredRun(int bandWidth, const std::vector<int> &widths);

} // namespace report
