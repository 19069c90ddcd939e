#pragma once

#include <QRect>

// Where the two-list chooser puts its lists, labels and buttons for the widest text: both
// lists equally wide, the surplus of a wished width shared between them.
struct DragDropLayout
{
    static constexpr int kMinHeight = 233;

    int ownerClientWidth = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    QRect source;
    QRect panel;
    QRect dest;

    // widest: the widest measured text plus 40; wishedWidth -1 for no wish. The panel keeps
    // its size; the lists start at the given top.
    static DragDropLayout Compute(int widest, int wishedWidth, int wishedHeight, QSize panel,
                                  int listTop);
};
