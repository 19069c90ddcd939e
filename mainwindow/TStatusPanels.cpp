/*
 * Draws a row of four text panels and reports which one was double-clicked. Painting, hit testing
 * and text cutting all take their geometry from ItemRect, which adds up PanelWidth from the left,
 * so what is drawn and what is clicked stay in step. Setters only store and ask for a repaint.
 */
#include "mainwindow/TStatusPanels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
constexpr int kBorder = 2;
}

TStatusPanels::TStatusPanels(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::SetPanelWidths(int panel0, int panel1, int panel2)
{
    // Negative widths count as 0, so a panel never pulls the next one to the left.
    m_widths = {std::max(panel0, 0), std::max(panel1, 0), std::max(panel2, 0)};
    update();
}

int TStatusPanels::PanelWidth(int panel) const
{
    if (panel < 3)
        return m_widths[panel];
    // With three widths of 100 a bar of 500 leaves 200 for the last panel, and a bar of 250 leaves
    // 0.
    return std::max(width() - m_widths[0] - m_widths[1] - m_widths[2], 0);
}

void TStatusPanels::SetText(int panel, const QString &text)
{
    if (m_texts.at(panel) == text)
        return;
    m_texts.at(panel) = text;
    update();
}

QRect TStatusPanels::ItemRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += PanelWidth(i);
    return QRect(left, kBorder, PanelWidth(panel), height() - 2 * kBorder);
}

QString TStatusPanels::ShownText(int panel) const
{
    // Must stay within the text area of paintEvent: an item of 100 has a frame of 98 and a text
    // area of 93, and the text is cut at 92.
    return fontMetrics().elidedText(m_texts.at(panel), Qt::ElideRight,
                                    ItemRect(panel).width() - kBorder - 6);
}

QSize TStatusPanels::sizeHint() const
{
    return QSize(400, fontMetrics().height() + 4 * kBorder);
}

void TStatusPanels::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < kPanels; ++i) {
        const QRect item = ItemRect(i);
        const QRect panel = item.adjusted(0, 0, -kBorder, 0);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = panel;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, this);
        painter.drawText(panel.adjusted(kBorder + 1, 0, -kBorder, 0),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, ShownText(i));
    }
}

void TStatusPanels::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    for (int i = 0; i < kPanels; ++i) {
        const QRect item = ItemRect(i);
        // right() is left + width - 1, so neighbours share no pixel and a panel of width 0 is
        // never hit.
        if (x >= item.left() && x <= item.right()) {
            emit PanelDoubleClicked(i);
            return;
        }
    }
}
