#pragma once

#include <QWidget>

// The arrow pair beside a masked edit: the upper half reports +1, the lower half -1, at each
// press. It keeps no position of its own.
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    explicit TUpDown(QWidget *parent = nullptr);

    QSize sizeHint() const override;

signals:
    void clicked(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect upperHalf() const;
    QRect lowerHalf() const;

    int m_pressed = 0;
};
