#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

class QTimer;

// A round 17 x 17 signal lamp in a chosen colour that can blink.
class TLed : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 17;
    // The lamp's own pictures: the green lamp (grey rim, white highlight, black around it) and
    // its mask (black where the lamp is, white around).
    static QImage GreenLamp();
    static QImage LampMask();

    explicit TLed(QWidget *owner = nullptr);
    ~TLed() override;

    // 0x00BBGGRR; only the lamp's pure green light takes the colour.
    void SetColor(std::uint32_t colour);
    std::uint32_t Color() const { return m_color; }
    // Milliseconds between showing and hiding; 0 keeps the lamp lit.
    void SetBlink(int ms);
    int Blink() const { return m_blink; }

    void tmrBlinkTimer();
    // The lamp in its colour, transparent outside the mask.
    const QImage &Lamp() const { return m_lamp; }

    QTimer *tmrBlink;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_mask;
    QImage m_lamp;
    std::uint32_t m_color = 0;
    int m_blink = 0;
};
