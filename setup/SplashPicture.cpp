/*
 * Paints the start-up picture in memory, back to front: each later shape covers what lies under
 * it, so the order of the drawing calls is part of the result. The caller gets the finished image
 * and saves it.
 */
#include "setup/SplashPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage DrawSplashPicture()
{
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(0x3A, 0x7B, 0xC8));
    // Two stops this close make a hard horizon near y = 250 instead of a blend of sky into field.
    sky.setColorAt(0.62, QColor(0xBF, 0xDD, 0xF5));
    sky.setColorAt(0.63, QColor(0x6D, 0xA8, 0x3C));
    sky.setColorAt(1, QColor(0x3F, 0x74, 0x1F));
    painter.fillRect(image.rect(), sky);

    // Sun behind a cloud over the fields.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD2, 0x3F));
    painter.drawEllipse(QPointF(275, 110), 52, 52);
    painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    QPainterPath cloud;
    cloud.addEllipse(QPointF(180, 150), 48, 34);
    cloud.addEllipse(QPointF(235, 140), 40, 32);
    cloud.addEllipse(QPointF(135, 160), 34, 24);
    cloud.addRoundedRect(QRectF(110, 150, 160, 36), 18, 18);
    // Merged first: a path fills odd-even by default, which would leave holes where the shapes
    // overlap.
    painter.drawPath(cloud.simplified());
    painter.setPen(QPen(QColor(0x58, 0x8F, 0x2B), 3));
    // Furrows fan out from the horizon; ends outside the image are clipped.
    for (int x = -200; x < 600; x += 36)
        painter.drawLine(QPointF(200, 250), QPointF(x, 400));

    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x10, 0x2A, 0x50));
    painter.drawText(QRect(0, 262, 400, 60), Qt::AlignCenter, QStringLiteral("Tarvola Pro"));
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 330, 400, 30), Qt::AlignCenter, QStringLiteral("Corvell"));
    return image;
}
