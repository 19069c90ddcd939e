/*
 * Builds a small fixed-size window that stays on top, with seven labels and six colour shapes that
 * are left without text or colour here. Whenever the window becomes active, it switches off the
 * main frame's zoom, stretch, film and print commands.
 */
#include "core/widgets/TfrmRadarColors.h"

#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TShape.h"

#include <QEvent>
#include <QLabel>

// Keeps a reference to the frame and uses it at each activation, so the frame has to outlive the
// legend.
TfrmRadarColors::TfrmRadarColors(TMainFrame &frame, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_frame(frame)
{
    setObjectName(QStringLiteral("frmRadarColors"));
    setFixedSize(226, 166);
    // Addresses of the members, so that one loop can create the labels and still fill the named
    // pointers.
    QLabel **labels[] = {&frmRadarColorsL1, &frmRadarColorsL2, &frmRadarColorsL3, &frmRadarColorsL4,
                         &frmRadarColorsL5, &frmRadarColorsL6, &frmRadarColorsL7};
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("frmRadarColorsL%1").arg(i + 1));
        // The first label has no shape beside it and may be wider; the others end at 16 + 160 =
        // 176, just before the shapes at 182.
        label->setGeometry(16, 16 + 20 * i, i == 0 ? 200 : 160, 16);
        *labels[i] = label;
    }
    TShape **shapes[] = {&frmRadarColorsLevel1, &frmRadarColorsLevel2, &frmRadarColorsLevel3,
                         &frmRadarColorsLevel4, &frmRadarColorsLevel5, &frmRadarColorsLevel6};
    for (int i = 0; i < 6; ++i) {
        auto *shape = new TShape(this);
        shape->setObjectName(QStringLiteral("frmRadarColorsLevel%1").arg(i + 1));
        // The offset of 36 puts shape 1 beside label 2, whose top is 16 + 20, and so on down to
        // shape 6 beside label 7.
        shape->setGeometry(182, 36 + 20 * i, 20, 13);
        *shapes[i] = shape;
    }
    perioddialog::centre(this);
}

void TfrmRadarColors::SetShapeColor(TShape *shape, const QColor &colour)
{
    shape->SetShapeColor(colour);
}

bool TfrmRadarColors::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TfrmRadarColors::FormActivate()
{
    m_frame.EnableZoomCommands(false);
    m_frame.EnableNotStretched(false);
    m_frame.EnableFilmCommands(false);
    m_frame.CheckNotStretched(false);
    m_frame.EnablePrintCommands(false);
}
