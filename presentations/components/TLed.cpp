/*
 * Draws one green lamp picture, derives a mask from its black pixels, and recolours the pure green
 * pixels to get the image that paintEvent shows centred in the widget. SetColor rebuilds that
 * image from the mask, so the mask has to exist first. Blinking does not touch the image: the
 * timer just toggles the widget's visibility.
 */
#include "presentations/components/TLed.h"

#include "platform/colour/ColorRef.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr QRgb kLight = 0xFF00FF00;
constexpr QRgb kRim = 0xFF808080;
constexpr QRgb kHighlight = 0xFFFFFFFF;

} // namespace

QImage TLed::GreenLamp()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // Smoothing would blend the edges, and the exact tests for pure green and pure black in
    // SetColor and LampMask would then miss those pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor::fromRgb(kRim));
    p.setBrush(QColor::fromRgb(kLight));
    p.drawEllipse(QRect(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(kHighlight));
    p.drawRect(QRect(5, 4, 3, 2));
    p.drawRect(QRect(4, 5, 1, 2));
    return image;
}

QImage TLed::LampMask()
{
    const QImage lamp = GreenLamp();
    QImage mask(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            mask.setPixel(x, y, lamp.pixel(x, y) == 0xFF000000 ? 0xFFFFFFFF : 0xFF000000);
    return mask;
}

TLed::TLed(QWidget *owner) : QWidget(owner)
{
    tmrBlink = new QTimer(this);
    tmrBlink->setObjectName(QStringLiteral("tmrBlink"));
    connect(tmrBlink, &QTimer::timeout, this, &TLed::tmrBlinkTimer);
    m_mask = LampMask();
    // m_color starts at 0, so this green counts as a change and the first lamp image is built.
    SetColor(colorref::make(0, 255, 0));
    SetBlink(0);
    setFixedSize(kSize, kSize);
}

TLed::~TLed()
{
    tmrBlink->stop();
}

void TLed::SetColor(std::uint32_t colour)
{
    if (colour == m_color)
        return;
    m_color = colour;
    const QRgb light = colorref::toQColor(colour).rgb();
    const QImage green = GreenLamp();
    m_lamp = QImage(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = green.pixel(x, y);
            if (m_mask.pixel(x, y) != 0xFF000000)
                m_lamp.setPixel(x, y, 0);
            else
                m_lamp.setPixel(x, y, pixel == kLight ? light : pixel);
        }
    }
    repaint();
}

void TLed::SetBlink(int ms)
{
    // Showing the lamp first matters when blinking stops in its hidden half: with the timer off
    // nothing else here would bring it back.
    m_blink = ms;
    // A lamp without a parent would become a window of its own.
    if (parentWidget())
        show();
    tmrBlink->setInterval(ms);
    if (ms != 0)
        tmrBlink->start();
    else
        tmrBlink->stop();
}

void TLed::tmrBlinkTimer()
{
    setVisible(isHidden());
}

void TLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint((width() - kSize) / 2, (height() - kSize) / 2), m_lamp);
}
