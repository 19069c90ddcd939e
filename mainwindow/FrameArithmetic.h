#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// The sums and texts behind the main window's frame, apart from any widget.
namespace frame {

// The sample text whose width sizes the date panel.
inline constexpr const char *kDatePanelSample = "  zo 30 dec 00:00  ";

struct PanelLayout
{
    int panel0 = 0, panel1 = 0, panel2 = 0;
    int barLeft = 0, barWidth = 0;
};

// sampleWidth of the 19-character sample in the status bar's font, or below 1 when it cannot be
// measured (then the font size stands for each character).
PanelLayout LayoutStatusPanels(int clientWidth, int sampleWidth, int fontSize);

struct ChildArea
{
    int width = 0, height = 0;
};
ChildArea ComputeChildArea(int clientWidth, int clientHeight, int statusBarHeight,
                           int toolBarHeight, bool toolBarVisible);

// A hint "Status | tooltip": the status-bar text and the tooltip, without the blanks around "|".
// A hint without "|" is both.
struct HintParts
{
    QString status, tooltip;
};
HintParts SplitHint(const QString &hint);

// A fetch-thread log line as the frame shows it: "hh:nn:ss " of the local time, then the text
// with tabs and line breaks as blanks and every other control character as "\x1b".
QString CommLogLine(double localTime, const QString &text);

// The caption of a new empty window while openEmptyWindows are open.
QString EmptyWindowCaption(int openEmptyWindows);

// Child-window rectangles in the area: a cascade stepping by step, and tilings that stack the
// windows one under the other (horizontal) or side by side.
QVector<QRect> CascadeRects(int count, const QSize &area, int step);
QVector<QRect> TileRects(int count, const QSize &area, bool horizontal);

} // namespace frame
