/*
 * Shows a composed image inside a scroll area and reports by signal when a part without image is
 * exposed. CopyImage stores the image and asks for a repaint; paintEvent draws it later from that
 * stored copy.
 */
#include "core/widgets/TScrollPaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>

namespace {

constexpr QRgb kEmptyColour = 0xFFC0C0C0;

} // namespace

TScrollPaintBox::TScrollPaintBox(QScrollArea &area, bool reportEmpty)
    : QWidget(nullptr), m_area(area), m_reportEmpty(reportEmpty)
{
    // Every pixel comes from the composed image: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScrollPaintBox::SetSize(const QSize &size)
{
    resize(size);
}

void TScrollPaintBox::SetFillParent(bool on)
{
    // From here on the scroll area keeps the box at viewport size; the resize below makes that
    // size hold at once.
    m_area.setWidgetResizable(on);
    if (on)
        resize(m_area.viewport()->size());
}

bool TScrollPaintBox::FillsParent() const
{
    return m_area.widgetResizable();
}

QSize TScrollPaintBox::ParentClientSize() const
{
    return m_area.viewport()->size();
}

QPoint TScrollPaintBox::VisibleTopLeft() const
{
    // Scrolling moves the box to negative positions: pos() -30,-120 means that 30,120 is the first
    // visible point.
    return -pos();
}

void TScrollPaintBox::CopyImage(const QImage &image, const QRect &source, const QRect &target)
{
    // A whole image is shared without copying its pixels; only a part is copied out.
    m_image = source == image.rect() ? image : image.copy(source);
    m_target = target;
    update(target);
}

void TScrollPaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (m_image.isNull()) {
        painter.fillRect(exposed, QColor::fromRgb(kEmptyColour));
        // Without an image the signal depends on reportEmpty; exposure outside the target is
        // always reported.
        if (m_reportEmpty)
            emit exposedUncomposed();
        return;
    }
    painter.drawImage(m_target, m_image);
    if (!m_target.contains(exposed)) {
        // With nothing erased beforehand, the area beside the target has to be filled here or
        // stale pixels would stay.
        for (const QRect &r : QRegion(exposed).subtracted(m_target))
            painter.fillRect(r, QColor::fromRgb(kEmptyColour));
        emit exposedUncomposed();
    }
}

void TScrollPaintBox::mousePressEvent(QMouseEvent *event)
{
    // The position is in the box's own coordinates, so it includes the scrolled-off part.
    emit pressed(event->position().toPoint(), event->button());
}
