#pragma once

#include "core/NlRadarColor.h"
#include "maps/NlColorScale.h"

#include <QFont>
#include <QFrame>

#include <cstdint>

class QLabel;
class QPainter;
class QToolButton;
class TframeColorPicker;

// The NL intensity scale: the radar values 60 to 254 in their palette colours with rain-rate
// labels. Editable (as built) the user selects a band with the right button, drags the markers
// and colours the selection; read-only it is the NL legend. It draws on its own paint box or,
// between two SetupScale calls, on a painter of the caller's (a printed map's legend).
class TframeRadarNlSelectColor : public QFrame
{
    Q_OBJECT

public:
    explicit TframeRadarNlSelectColor(QWidget *parent = nullptr);

    // canvas null: the paint box, its size and offsets 0. Resets the selection to the scale.
    void SetupScale(QPainter *canvas, int width, int height, int xOffset, int yOffset);
    // A legend: no markers, the mouse ignored, the buttons hidden.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    // Paints at once on the target.
    void Refresh();

    int ScaleValue(int x) const { return m_scale.ScaleValue(x); }
    QString ScaleLabel(int x, int adjustment) const { return m_scale.ScaleLabel(x, adjustment); }
    int SelStart() const { return m_scale.SelStart; }
    int SelEnd() const { return m_scale.SelEnd; }
    const NlColorScale &Scale() const { return m_scale; }
    // The turned label font the last SetupScale made.
    const QFont &LabelFont() const { return m_labelFont; }

    // The handlers, also called by the owners and the tests.
    void ptBoxPaint(QPainter &painter);
    void ptBoxMouseDown(Qt::MouseButton button, int x);
    void ptBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x);
    void clrPickerspbtnSelectClick();
    void spdtBtnNoColorClick();
    // sender: spdtBtnDefault7 or spdtBtnDefault12.
    void spdtBtnDefaultClick(QObject *sender);

    // Read and written directly by the owners.
    NlRadarPalette Palette{};

    QWidget *pnl1;
    QLabel *lblXstart;
    QLabel *lblXend;
    QToolButton *spdtBtnDefault7;
    QToolButton *spdtBtnDefault12;
    QWidget *pnlPaintBox;
    QWidget *ptBox;
    QWidget *pnlButtons;
    TframeColorPicker *clrPicker;
    QToolButton *spdtBtnNoColor;

    static constexpr std::uint32_t kStartMarkerColor = 255;
    static constexpr std::uint32_t kEndMarkerColor = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void DrawMarker(QPainter &painter, int x, std::uint32_t colour);
    // The rain rate over a marker, centred on it; hidden without one.
    void placeMarkerLabel(QLabel *label, int x, int adjustment);
    void placeMarkerLabels();
    void drawLabel(QPainter &painter, int x, const QString &text);

    NlColorScale m_scale;
    QPainter *m_canvas = nullptr;
    int m_xOffset = 0;
    int m_yOffset = 0;
    QFont m_labelFont;
    bool m_readOnly = false;
};
