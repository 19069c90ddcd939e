#pragma once

#include <QColor>
#include <QWidget>

// A rectangle filled with its brush colour inside a one-pixel border in its pen colour; reports
// a press of any mouse button.
class TShape : public QWidget
{
    Q_OBJECT

public:
    explicit TShape(QWidget *parent = nullptr);

    // Brush and pen alike, so the swatch shows no border of another colour.
    void SetShapeColor(const QColor &colour);
    void SetBrushColor(const QColor &colour);
    void SetPenColor(const QColor &colour);
    QColor BrushColor() const { return m_brush; }
    QColor PenColor() const { return m_pen; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};
