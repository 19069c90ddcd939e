/*
 * Turns a widget or a ready picture into a PNG file; the null check comes before the folder check,
 * so an empty picture fails the test even when nothing is saved.
 */
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

void keepScreenshot(QWidget *widget, const QString &name)
{
    keepScreenshot(widget->grab().toImage(), name);
}

void keepScreenshot(const QImage &image, const QString &name)
{
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    const QString folder = qEnvironmentVariable("TARVOLA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
