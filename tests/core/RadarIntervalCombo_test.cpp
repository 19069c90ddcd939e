/*
 * Fills one combo box twice, for station 24 and then 25, and checks that the earlier items are
 * gone and that 24 alone puts a 5 minute entry first.
 */
#include "core/widgets/RadarIntervalCombo.h"
#include "core/widgets/StandardWidgets.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(RadarIntervalCombo, FiveMinutesOnlyForTheNlRadar)
{
    QComboBox combo;
    combo.addItem("oud");
    FillRadarIntervalCombo(&combo, 24);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), " 5");
    EXPECT_EQ(IndexOfObject(&combo, reinterpret_cast<const void *>(quintptr(30))), 2);

    FillRadarIntervalCombo(&combo, 25);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "15");
    EXPECT_EQ(IndexOfObject(&combo, reinterpret_cast<const void *>(quintptr(60))), 2);
}
