/*
 * Refills a combo box with interval choices, storing the minutes as quintptr, the type
 * IndexOfObject reads item data as.
 */
#include "core/widgets/RadarIntervalCombo.h"

#include <QComboBox>

void FillRadarIntervalCombo(QComboBox *combo, int dataKind)
{
    combo->clear();
    const auto add = [combo](const char *text, quintptr minutes) {
        combo->addItem(QString::fromLatin1(text), QVariant::fromValue(minutes));
    };
    if (dataKind == 24)
        add(" 5", 5);
    add("15", 15);
    add("30", 30);
    add("60", 60);
}
