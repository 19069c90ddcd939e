/*
 * Computes where two equally wide lists and the panel between them go, and how large the frame and
 * its owner become.
 */
#include "presentations/components/DragDropLayout.h"

#include <algorithm>

DragDropLayout DragDropLayout::Compute(int widest, int wishedWidth, int wishedHeight, QSize panel,
                                       int listTop)
{
    DragDropLayout l;
    const int needed = panel.width() + 2 * widest + 70;
    int spare = 0;
    // Half the missing width goes to each list, rounded up: needed 300 and wished 401 give spare
    // 51 and an owner width of 402.
    if (wishedWidth != -1 && needed < wishedWidth)
        spare = (wishedWidth - needed + 1) / 2;
    l.ownerClientWidth = needed + 2 * spare;
    l.frameWidth = l.ownerClientWidth - 10;
    l.frameHeight = std::max(wishedHeight, kMinHeight);
    const int listHeight = l.frameHeight - 56;
    const int listWidth = widest + spare;
    l.source = QRect(10, listTop, listWidth, listHeight);
    const int panelTop = listTop + (listHeight + 1) / 2 - (panel.height() + 1) / 2;
    // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap of 20.
    l.panel = QRect(QPoint(l.source.right() + 1 + 20, panelTop), panel);
    l.dest = QRect(l.panel.right() + 1 + 20, listTop, listWidth, listHeight);
    return l;
}
