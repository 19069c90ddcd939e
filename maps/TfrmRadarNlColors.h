#pragma once

#include <QWidget>

class QLabel;
class TInit;
class TframeRadarNlSelectColor;

// The NL legend: the colour scale of the current map settings, read-only. Made once at start;
// closing it only hides it.
class TfrmRadarNlColors : public QWidget
{
    Q_OBJECT

public:
    // settings may be null: the legend then keeps the six-colour scale it starts with.
    explicit TfrmRadarNlColors(TInit *settings, QWidget *parent = nullptr);

    void SetCaptions();
    // The NL palette of the current map settings.
    void LoadColors();

    QLabel *frmRadarColorsL1;
    TframeRadarNlSelectColor *frameRadarNlSelectColor;

private:
    TInit *m_settings;
};

extern TfrmRadarNlColors *frmRadarNlColors;
