#pragma once

#include <QFont>

// The font a print takes from a window's font: the same size in points, so that a font given in
// screen pixels keeps its size on a printer of any resolution.
QFont PrinterFont(const QFont &screenFont);
