/*
 * Places widths edge to edge from a centred start, rounding both halves up: 10 and 15 in a band of
 * 100 start at 37 and 47.
 */
#include "platform/report/CentredRun.h"

#include <numeric>

namespace report {

std::vector<int> centredRun(int bandWidth, const std::vector<int> &widths)
{
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    int left = (bandWidth + 1) / 2 - (total + 1) / 2;
    std::vector<int> lefts;
    lefts.reserve(widths.size());
    for (const int width : widths) {
        lefts.push_back(left);
        left += width;
    }
    return lefts;
}

} // namespace report
