/*
 * Builds separator lines and fits a bottom strip's contents to its current width, in twips.
 */
#include "client/windows/FormLayout.h"

#include <QFrame>

namespace formlayout {

namespace {

constexpr int kLineStep = 15;
constexpr int kCloseFromRight = 120;

} // namespace

QFrame *Line(QWidget *parent, const char *name)
{
    auto *line = Place<QFrame>(parent, name, QRect(0, 0, 0, kLineStep));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void FitBottomStrip(QWidget *strip, QWidget *line1, QWidget *line2, QWidget *close)
{
    const int width = FormControl::Width(strip);
    FormControl::SetLineEnds(line1, {0, 0, width, 0});
    FormControl::SetLineEnds(line2, {0, kLineStep, width, kLineStep});
    // With a strip 6000 wide and a button 1200 wide the button goes to 4680, so its width must be
    // set before.
    FormControl::SetLeft(close, width - kCloseFromRight - FormControl::Width(close));
}

} // namespace formlayout
