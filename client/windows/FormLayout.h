#pragma once

#include "client/windows/FormControl.h"

#include <QRect>
#include <QWidget>

class QFrame;

// Controls placed as the client's windows lay them out at design time: named, and in twips.
namespace formlayout {

template <typename T> T *Place(QWidget *parent, const char *name, const QRect &twips)
{
    auto *control = new T(parent);
    control->setObjectName(QLatin1String(name));
    FormControl::SetGeometry(control, twips);
    return control;
}

// A sunken separator line; its ends are set once the window knows its width.
QFrame *Line(QWidget *parent, const char *name);

// The bottom strip of a window: its two separator lines across its whole width, one below the
// other, and the close button 120 twips from its right edge.
void FitBottomStrip(QWidget *strip, QWidget *line1, QWidget *line2, QWidget *close);

} // namespace formlayout
