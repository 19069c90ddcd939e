#pragma once

class QComboBox;

// The radar interval choices: " 5" (NL radar, data kind 24, only), "15", "30" and "60", each
// item carrying its minutes as its object.
void FillRadarIntervalCombo(QComboBox *combo, int dataKind);
