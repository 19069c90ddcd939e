/*
 * Does the integer sums for laying out the main window and its child windows, and words its hints,
 * captions and log lines. The functions share no state and do not call each other. Divisions drop
 * the remainder, so the order of multiplying and dividing affects the result.
 */
#include "mainwindow/FrameArithmetic.h"

#include "core/FormatDateTime.h"

namespace frame {

PanelLayout LayoutStatusPanels(int clientWidth, int sampleWidth, int fontSize)
{
    // The margin is three average characters of the sample: 114 gives 114 + 18 = 132. In a client
    // width of 1000 that makes panel0 401, panel1 335 and barLeft 738.
    const int w = sampleWidth > 0 ? sampleWidth + 3 * sampleWidth / 19 : fontSize * 19;
    PanelLayout layout;
    layout.panel0 = (clientWidth - (3 * w + 1) / 2) / 2;
    layout.panel1 = layout.panel0 - (w + 1) / 2;
    layout.panel2 = w;
    layout.barLeft = layout.panel0 + layout.panel1 + 2;
    layout.barWidth = w - 2;
    return layout;
}

ChildArea ComputeChildArea(int clientWidth, int clientHeight, int statusBarHeight,
                           int toolBarHeight, bool toolBarVisible)
{
    ChildArea area;
    area.width = clientWidth - 4;
    area.height = clientHeight - (statusBarHeight + 4) - (toolBarVisible ? toolBarHeight : 0);
    return area;
}

HintParts SplitHint(const QString &hint)
{
    // Only the first bar splits; later ones stay in the tooltip.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {hint.trimmed(), hint.trimmed()};
    return {hint.left(bar).trimmed(), hint.mid(bar + 1).trimmed()};
}

QString CommLogLine(double localTime, const QString &text)
{
    // Server names and replies reach the lines as sent: a saved log must not carry a terminal's
    // escape sequences.
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r')
            shown += QLatin1Char(' ');
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return FormatDateTime(QStringLiteral("hh:nn:ss "), localTime) + shown;
}

QString EmptyWindowCaption(int openEmptyWindows)
{
    return QStringLiteral("Nieuwe Presentatie (%1) ").arg(openEmptyWindows + 1);
}

QVector<QRect> CascadeRects(int count, const QSize &area, int step)
{
    QVector<QRect> rects;
    const QSize size(std::max(area.width() * 3 / 4, 1), std::max(area.height() * 3 / 4, 1));
    const int room =
        std::max(std::min(area.width() - size.width(), area.height() - size.height()), 0);
    // An area of 800 by 600 gives windows of 600 by 450 and room 150; with step 20 the offsets run
    // from 0 to 140 and the ninth window starts at 0 again.
    const int perRun = step > 0 ? room / step + 1 : 1;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % perRun) * step;
        rects << QRect(QPoint(offset, offset), size);
    }
    return rects;
}

QVector<QRect> TileRects(int count, const QSize &area, bool horizontal)
{
    QVector<QRect> rects;
    if (count <= 0)
        return rects;
    const int length = horizontal ? area.height() : area.width();
    for (int i = 0; i < count; ++i) {
        // Both edges come from the full length, so neighbours meet without gaps: 100 over 3 splits
        // at 33 and 66, and the last window gets 34.
        const int from = length * i / count;
        const int to = length * (i + 1) / count;
        rects << (horizontal ? QRect(0, from, area.width(), to - from)
                             : QRect(from, 0, to - from, area.height()));
    }
    return rects;
}

} // namespace frame
