#pragma once

#include <QString>

class QImage;
class QWidget;

namespace testsupport {

// Saves a picture of the widget as name.png in TARVOLA_SCREENSHOT_DIR when that is set (a run
// under a virtual display for the notes); a test failure when the widget gives no picture.
void keepScreenshot(QWidget *widget, const QString &name);
// The same for a picture drawn off the screen.
void keepScreenshot(const QImage &image, const QString &name);

} // namespace testsupport
