#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class TMainFrame;
class TShape;

// The base of the small legends that tell which colour stands for which precipitation class
// on a radar map; the derived legends fill in the caption, the texts and the colours.
class TfrmRadarColors : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmRadarColors(TMainFrame &frame, QWidget *parent = nullptr);

    void SetShapeColor(TShape *shape, const QColor &colour);
    // The frame's view commands do not apply to a legend.
    void FormActivate();

    QLabel *frmRadarColorsL1;
    QLabel *frmRadarColorsL2;
    QLabel *frmRadarColorsL3;
    QLabel *frmRadarColorsL4;
    QLabel *frmRadarColorsL5;
    QLabel *frmRadarColorsL6;
    QLabel *frmRadarColorsL7;
    TShape *frmRadarColorsLevel1;
    TShape *frmRadarColorsLevel2;
    TShape *frmRadarColorsLevel3;
    TShape *frmRadarColorsLevel4;
    TShape *frmRadarColorsLevel5;
    TShape *frmRadarColorsLevel6;

protected:
    bool event(QEvent *event) override;

private:
    TMainFrame &m_frame;
};
