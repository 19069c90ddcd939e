/*
 * Draws the NL colour scale as a band of one-pixel columns coloured from Palette, and lets the
 * user recolour a stretch of it between two markers. m_scale turns pixels into scale values and
 * keeps the marker positions, while Palette holds the colour of each value. Mouse input moves the
 * markers, the buttons write to Palette, and both end in Refresh, which places the marker labels
 * and paints. SetupScale has to run before any painting: it chooses between the frame's own paint
 * box and a painter handed in, and sets size, offset and font for it.
 */
#include "maps/TframeRadarNlSelectColor.h"

#include "core/widgets/TframeColorPicker.h"
#include "platform/colour/ColorRef.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolButton>

namespace {

// The paint box hands its painting and its mouse to the frame.
class ScalePaintBox : public QWidget
{
public:
    ScalePaintBox(TframeRadarNlSelectColor *frame, QWidget *parent)
        : QWidget(parent), m_frame(frame)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_frame->ptBoxPaint(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_frame->ptBoxMouseDown(event->button(), qRound(event->position().x()));
    }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held: the
    // frame sees drags, not hovering.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_frame->ptBoxMouseMove(event->buttons(), event->modifiers(),
                                qRound(event->position().x()));
    }

private:
    // Not owned: the frame is this box's grandparent in the widget tree and deletes it.
    TframeRadarNlSelectColor *m_frame;
};

constexpr int kTopPanelHeight = 34;
// Taken off the paint box's width for the buttons: a frame 522 wide leaves 480 for the scale.
constexpr int kButtonPanelWidth = 42;

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

// 7 points at the target's resolution, without smoothing.
QFont scaleFont(int dotsPerInch)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // Whole-number division: 96 dots an inch gives 672 / 72 = 9 pixels.
    font.setPixelSize(7 * dotsPerInch / 72);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

TframeRadarNlSelectColor::TframeRadarNlSelectColor(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frameRadarNlSelectColor"));

    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    lblXstart = new QLabel(pnl1);
    lblXstart->setObjectName(QStringLiteral("lblXstart"));
    lblXend = new QLabel(pnl1);
    lblXend->setObjectName(QStringLiteral("lblXend"));
    spdtBtnDefault7 = toolButton(pnl1, "spdtBtnDefault7", QStringLiteral("6"));
    spdtBtnDefault12 = toolButton(pnl1, "spdtBtnDefault12", QStringLiteral("11"));
    spdtBtnDefault7->hide();
    spdtBtnDefault12->hide();

    // Qt paints every widget through a back buffer, so a dragged marker does not flicker.
    pnlPaintBox = new QWidget(this);
    pnlPaintBox->setObjectName(QStringLiteral("pnlPaintBox"));
    ptBox = new ScalePaintBox(this, pnlPaintBox);
    ptBox->setObjectName(QStringLiteral("ptBox"));
    pnlButtons = new QWidget(pnlPaintBox);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    clrPicker = new TframeColorPicker(pnlButtons);
    clrPicker->setObjectName(QStringLiteral("clrPicker"));
    clrPicker->move(2, 0);
    spdtBtnNoColor = toolButton(pnlButtons, "spdtBtnNoColor", QStringLiteral("X"));
    spdtBtnNoColor->setGeometry(clrPicker->x(), clrPicker->y() + clrPicker->height(), 26, 26);

    spdtBtnDefault7->setToolTip(QStringLiteral("Standaard"));
    spdtBtnDefault12->setToolTip(QStringLiteral("Standaard"));
    spdtBtnNoColor->setToolTip(QStringLiteral("Geen kleur"));
    clrPicker->SetHint(QStringLiteral("Opvulkleur"));

    // palette() yields a copy, so the colour takes effect only through setPalette. Each label gets
    // the colour of its marker, which ties the two together on screen.
    QPalette startColour = lblXstart->palette();
    startColour.setColor(QPalette::WindowText, colorref::toQColor(kStartMarkerColor));
    lblXstart->setPalette(startColour);
    QPalette endColour = lblXend->palette();
    endColour.setColor(QPalette::WindowText, colorref::toQColor(kEndMarkerColor));
    lblXend->setPalette(endColour);

    connect(clrPicker->spbtnSelect, &QToolButton::clicked, this,
            &TframeRadarNlSelectColor::clrPickerspbtnSelectClick);
    connect(spdtBtnNoColor, &QToolButton::clicked, this,
            &TframeRadarNlSelectColor::spdtBtnNoColorClick);
    // The lambdas pass the button along, since clicked does not say who sent it and both share one
    // handler.
    connect(spdtBtnDefault7, &QToolButton::clicked, this,
            [this] { spdtBtnDefaultClick(spdtBtnDefault7); });
    connect(spdtBtnDefault12, &QToolButton::clicked, this,
            [this] { spdtBtnDefaultClick(spdtBtnDefault12); });

    NlColorScale::ApplyDefault(Palette, true);
    resize(522, 120);
    // Resizing a hidden widget puts off its resize event until it is shown, so the scale is set up
    // here with the paint box's size so far; resizeEvent repeats it after the real layout.
    SetupScale(nullptr, 0, 0, 0, 0);
}

// Lays out the children by hand. At 522 x 120 the top panel takes 34 rows, the paint box gets 480
// x 86 and the default buttons stand at x 470 and 496. pnlPaintBox goes first because its height
// sets that of its children, and ptBox must have its size before SetupScale reads it.
void TframeRadarNlSelectColor::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    pnl1->setGeometry(0, 0, width(), kTopPanelHeight);
    spdtBtnDefault7->setGeometry(width() - 2 * 26, 4, 26, 26);
    spdtBtnDefault12->setGeometry(width() - 26, 4, 26, 26);
    pnlPaintBox->setGeometry(0, kTopPanelHeight, width(), qMax(0, height() - kTopPanelHeight));
    pnlButtons->setGeometry(qMax(0, width() - kButtonPanelWidth), 0, kButtonPanelWidth,
                            pnlPaintBox->height());
    ptBox->setGeometry(0, 0, qMax(0, width() - kButtonPanelWidth), pnlPaintBox->height());
    // The paint box's size is the scale's while it is the target.
    if (!m_canvas)
        SetupScale(nullptr, 0, 0, 0, 0);
}

// A null canvas selects the paint box, and width and height are then ignored. A canvas is kept as
// a bare pointer that Refresh paints on, so it must stay valid until another call replaces it.
void TframeRadarNlSelectColor::SetupScale(QPainter *canvas, int width, int height, int xOffset,
                                          int yOffset)
{
    m_canvas = canvas;
    if (!canvas) {
        width = ptBox->width();
        height = ptBox->height();
    }
    m_scale.Setup(width, height);
    m_xOffset = xOffset;
    m_yOffset = yOffset;
    // Only the rows are fixed here; placeMarkerLabel sets x later and keeps y.
    lblXstart->move(lblXstart->x(), 15);
    lblXend->move(lblXend->x(), 2);
    // The paint box keeps 96 dots an inch on any screen, as the legend's layout was made for.
    m_labelFont = scaleFont(canvas && canvas->device() ? canvas->device()->logicalDpiY() : 96);
    placeMarkerLabels();
}

// Read-only hides the editing controls, the markers and their labels, and makes the mouse handlers
// return early; Palette stays as it is. The flag is set before Refresh because the drawing reads
// it. The default buttons stay hidden in either mode.
void TframeRadarNlSelectColor::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    spdtBtnDefault7->hide();
    spdtBtnDefault12->hide();
    spdtBtnNoColor->setVisible(!readOnly);
    clrPicker->setVisible(!readOnly);
    Refresh();
}

// Paints at once in both cases: straight onto the canvas, or through repaint(), which does not
// wait for the event loop as update() would.
void TframeRadarNlSelectColor::Refresh()
{
    placeMarkerLabels();
    if (m_canvas)
        ptBoxPaint(*m_canvas);
    else
        ptBox->repaint();
}

void TframeRadarNlSelectColor::drawLabel(QPainter &painter, int x, const QString &text)
{
    // Without the save and restore, the shift and the turn would carry over into the next label
    // and the markers.
    painter.save();
    painter.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont, painter.device());
    const int textHeight = metrics.height();
    painter.setPen(Qt::black);
    // The turned line extends leftward from this origin by its height, so three quarters of it,
    // rounded, lie right of the pixel: a height of 11 gives 35 / 4 = 8 to the right and 3 to the
    // left.
    painter.translate(x + (3 * textHeight + 2) / 4 + m_xOffset,
                      m_yOffset + m_scale.BandHeight() + 5);
    // Turned a quarter clockwise: the text runs downward, its top to the right.
    painter.rotate(90);
    // drawText counts from the baseline; moving down by the ascent puts the top of the line at the
    // origin.
    painter.drawText(QPoint(0, metrics.ascent()), text);
    painter.restore();
}

// The markers come last so that they lie over the band and its labels.
void TframeRadarNlSelectColor::ptBoxPaint(QPainter &painter)
{
    const int w = m_scale.Width();
    const int m = NlColorScale::kMargin;
    const int h = m_scale.BandHeight();
    const int ox = m_xOffset;
    const int oy = m_yOffset;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);

    painter.setBrush(Qt::NoBrush);
    // A pen of width 0 is one pixel wide at any scale. drawRect with such a pen reaches one pixel
    // beyond the rectangle's size, hence the width w - 2 * m + 1 to end at w - m.
    painter.setPen(QPen(Qt::black, 0));
    // The outline covers m - 1 to w - m and oy + 10 to oy + h - 1.
    painter.drawRect(QRect(m + ox - 1, oy + 10, w - 2 * m + 1, h - 11));
    if (!m_scale.HasPixels())
        return;

    // One line per pixel; the pen changes only where the colour does.
    std::uint32_t current = Palette[NlColorScale::kMinValue];
    // The pen has to match current before the loop, which sets it only on a change.
    painter.setPen(QPen(colorref::toQColor(current), 0));
    for (int x = m_scale.FirstPixel(); x <= m_scale.LastPixel(); ++x) {
        const std::uint32_t c = Palette[static_cast<size_t>(m_scale.ScaleValue(x))];
        if (c != current) {
            painter.setPen(QPen(colorref::toQColor(c), 0));
            current = c;
        }
        // Columns without a colour keep the background. The others stay inside the outline, whose
        // rows are oy + 10 and oy + h - 1.
        if (c != NlNoColor)
            painter.drawLine(x + ox, oy + 11, x + ox, oy + h - 2);
    }
    for (const NlColorScale::Label &label : m_scale.Labels(Palette))
        drawLabel(painter, label.x, m_scale.ScaleLabel(label.x, label.adjustment));

    DrawMarker(painter, SelStart(), kStartMarkerColor);
    DrawMarker(painter, SelEnd(), kEndMarkerColor);
}

void TframeRadarNlSelectColor::DrawMarker(QPainter &painter, int x, std::uint32_t colour)
{
    // kNoMarker stands for a marker that has no position.
    if (x == NlColorScale::kNoMarker || m_readOnly)
        return;
    const int ox = m_xOffset;
    const int oy = m_yOffset;
    const QColor c = colorref::toQColor(colour);
    painter.setPen(QPen(c, 0));
    painter.setBrush(c);
    // The triangle's tip ends at row 8, above the outline at row 10; the line below runs on
    // through the whole band.
    painter.drawPolygon(
        QPolygon({QPoint(x + ox - 5, oy), QPoint(x + ox + 5, oy), QPoint(x + ox, oy + 8)}));
    painter.drawLine(x + ox, oy, x + ox, oy + m_scale.BandHeight() - 1);
    painter.setBrush(Qt::NoBrush);
}

void TframeRadarNlSelectColor::placeMarkerLabel(QLabel *label, int x, int adjustment)
{
    if (x == NlColorScale::kNoMarker || m_readOnly || !m_scale.HasPixels()) {
        label->hide();
        return;
    }
    label->setText(m_scale.ScaleLabel(x, adjustment));
    // The new text's width is needed for the centring: a label 31 wide starts 16 pixels left of
    // its marker.
    label->adjustSize();
    // Centred on its marker.
    label->move(x - (label->width() + 1) / 2 + m_xOffset, label->y());
    label->show();
}

// An unplaced start marker needs no test here, as placeMarkerLabel hides its label whatever the
// adjustment.
void TframeRadarNlSelectColor::placeMarkerLabels()
{
    const int start = SelStart();
    const bool atEnd = start == m_scale.FirstPixel() || start == m_scale.LastPixel();
    placeMarkerLabel(lblXstart, start, atEnd ? 0 : -1);
    placeMarkerLabel(lblXend, SelEnd(), 0);
}

// A right click selects the band under x. If there is none, nothing is redrawn; if the selection
// brings no colour, the picker keeps its own.
void TframeRadarNlSelectColor::ptBoxMouseDown(Qt::MouseButton button, int x)
{
    if (m_readOnly || button != Qt::RightButton)
        return;
    std::optional<std::uint32_t> colour;
    if (!m_scale.SelectBandAt(Palette, x, &colour))
        return;
    if (colour)
        clrPicker->SetColor(*colour);
    Refresh();
}

void TframeRadarNlSelectColor::ptBoxMouseMove(Qt::MouseButtons buttons,
                                              Qt::KeyboardModifiers modifiers, int x)
{
    // The held buttons are tested because a move event names no single button as its cause.
    if (m_readOnly || !(buttons & Qt::LeftButton))
        return;
    m_scale.DragMarker(x, modifiers & Qt::ShiftModifier);
    Refresh();
}

void TframeRadarNlSelectColor::clrPickerspbtnSelectClick()
{
    m_scale.ColourSelection(Palette, clrPicker->Color());
    Refresh();
}

void TframeRadarNlSelectColor::spdtBtnNoColorClick()
{
    // NlNoColor is stored in Palette like a colour, and ptBoxPaint then skips those columns.
    m_scale.ColourSelection(Palette, NlNoColor);
    Refresh();
}

// Only Palette is reset, m_scale and its markers are left alone; another sender causes just a
// repaint.
void TframeRadarNlSelectColor::spdtBtnDefaultClick(QObject *sender)
{
    if (sender == spdtBtnDefault7)
        NlColorScale::ApplyDefault(Palette, true);
    else if (sender == spdtBtnDefault12)
        NlColorScale::ApplyDefault(Palette, false);
    Refresh();
}
