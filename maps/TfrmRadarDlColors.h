#pragma once

#include "core/widgets/TfrmRadarColors.h"

class TInit;

// The legends of the Germany and Great Britain radar images: six class texts with the colours
// of entries 1 to 6 of their map's palette. Made once at start; closing one only hides it.
class TfrmRadarDlColors : public TfrmRadarColors
{
    Q_OBJECT

public:
    // settings may be null: the swatches then keep their colours.
    TfrmRadarDlColors(TMainFrame &frame, TInit *settings, QWidget *parent = nullptr);

    void SetCaptions();
    void LoadColors();

private:
    TInit *m_settings;
};

class TfrmRadarGbColors : public TfrmRadarColors
{
    Q_OBJECT

public:
    TfrmRadarGbColors(TMainFrame &frame, TInit *settings, QWidget *parent = nullptr);

    void SetCaptions();
    void LoadColors();

private:
    TInit *m_settings;
};

extern TfrmRadarDlColors *frmRadarDlColors;
extern TfrmRadarGbColors *frmRadarGbColors;
