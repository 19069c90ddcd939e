// The element choice of the NL maps: the radar film's "&Weerselementen" entries and the
// observation map's tree with its clicks and keys.
#include "core/DateTimeHelpers.h"
#include "tests/maps/NlWindowFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WholeTexts.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
namespace {

using namespace filmtest;

// Tests here share one path: put rows in the database, open a window of kind 21 (radar film) or 19
// (observation map), act through its menu, tree or keys, then read the state of the window and its
// controller. The helpers translate between element numbers and tree nodes by position.
class Elements : public NlWindow
{
protected:
    void SetUp() override
    {
        NlWindow::SetUp();
        // The expected caption "Windsnelheid 10m (m/s)" rests on this unit, so it is set before a
        // test opens its window.
        display.WindSpeedUnit = 1;
        withCatalogue();
    }

    // Observations of the observation map's element on the days before 3 May 2024.
    void observationDays(int days)
    {
        // Day 0 is 3 May itself at 06:00 with value 150; observationDays(3) ends at 1 May with
        // 152. Every row has its own time, so the map gets one frame per day.
        for (int i = 0; i < days; ++i)
            observe("ObsLo", 1, AddDays(at(2024, 5, 3, 6, 0), -i), 45, 150 + i);
    }

    static QTreeWidgetItem *node(TfrmKaartNlPresentatie *w, int element)
    {
        // A node's place under the root equals its element's place in ObsMapElements, so the index
        // in the list picks the child. An element that the list lacks gives nullptr.
        const auto &list = TInit::ObsMapElements;
        const auto it = std::find(list.begin(), list.end(), element);
        return it == list.end() ? nullptr
                                : w->TreeView->topLevelItem(0)->child(int(it - list.begin()));
    }

    // The elements of the tree's nodes in state 2.
    static QList<int> chosen(TfrmKaartNlPresentatie *w)
    {
        // A list rather than a single number lets a test see that no node is chosen, or more than
        // one. Child i is read as ObsMapElements[i], so the tree may not hold more children than
        // the list has entries.
        QList<int> out;
        QTreeWidgetItem *root = w->TreeView->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (TfrmKaartNlPresentatie::NodeState(root->child(i)) == 2)
                out << TInit::ObsMapElements[std::size_t(i)];
        }
        return out;
    }

    static QPoint onLabel(TfrmKaartNlPresentatie *w, QTreeWidgetItem *item)
    {
        // The rectangle is in viewport coordinates, which is what click() needs. The point lies 30
        // pixels in from the left edge, at half the row's height.
        const QRect cell = w->TreeView->visualItemRect(item);
        return QPoint(cell.left() + 30, cell.center().y());
    }

    static void click(TfrmKaartNlPresentatie *w, QPoint point)
    {
        // An item view receives its mouse events on the viewport; sent to the tree widget itself,
        // the click would not reach an item.
        QTest::mouseClick(w->TreeView->viewport(), Qt::LeftButton, {}, point);
    }
};

TEST_F(Elements, RadarFilmOffersTheRadarElementsWithAUnitOnlyForWindSpeed)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    // Compared by index, so the order of the menu counts as well. The number is the tail of the
    // action's object name and the text its caption.
    const QList<QPair<int, QString>> expected = {
        {16, "Weertype"},
        {14, "Neerslag hoeveelheid"},
        {7, "Temperatuur 1,5m"},
        {48, "Temperatuur 10cm"},
        {8, "Dauwpunt 1,5m"},
        {9, "Relatieve vochtigheid"},
        {4, "Effektieve bewolking"},
        {57, "Globale straling"},
        {5, "Windrichting 10m"},
        {69, "Windsnelheid 10m (m/s)"},
        {78, "Maximale windstoot 10m"},
        {43, "Verzadigings deficiet"},
    };
    const QList<QAction *> entries = w->ElementkeuzeMenu->actions();
    // Stops the test on a different length, as the loop below uses one index for both lists.
    ASSERT_EQ(entries.size(), expected.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->objectName(),
                  QStringLiteral("KaartNlPresentatieShowElement%1").arg(expected[i].first));
        EXPECT_EQ(entries[i]->text(), expected[i].second);
        // The constructor marks 16.
        EXPECT_EQ(entries[i]->isChecked(), expected[i].first == 16)
            << entries[i]->objectName().toStdString();
    }
    EXPECT_EQ(w->Element, 16);
}

TEST_F(Elements, TheCheckedEntrySwitchesTheLayerOffAndBackOnWithAFreshList)
{
    measured(3, last);
    TfrmKaartNlPresentatie *w = open(21);
    w->Timer->stop();
    TKaartNlController *c = w->Controller();
    QAction *weather = w->findChild<QAction *>("KaartNlPresentatieShowElement16");
    // Triggering the checked entry hides the symbols and clears the check, but the element number
    // and the three loaded frames stay.
    weather->trigger();
    EXPECT_FALSE(c->ShowSymbols);
    for (QAction *entry : w->ElementkeuzeMenu->actions())
        EXPECT_FALSE(entry->isChecked()) << entry->objectName().toStdString();
    EXPECT_EQ(w->Element, 16);
    EXPECT_EQ(c->Count(), 3);

    // Again: the same element, read afresh with the image that came meanwhile.
    radar(AddMinutes(last, 5), 100, "new.dat", rainFile());
    // The new image gets its own observation, so that the newest frame, entry 0, can have a layer
    // after the reload.
    observe("ObsRo", 1, AddMinutes(last, 5), 16, 61);
    weather->trigger();
    EXPECT_TRUE(c->ShowSymbols);
    EXPECT_TRUE(weather->isChecked());
    ASSERT_EQ(c->Count(), 4);
    EXPECT_NE(c->List->GetEntry(0)->Layer, nullptr);
    EXPECT_EQ(c->Element, 16);

    // Off once more, then another element: the layer comes back with that one.
    weather->trigger();
    // Choosing a different entry while the layer is off has to do two things: show the symbols
    // again and move the check from 16 to 7.
    QAction *temperature = w->findChild<QAction *>("KaartNlPresentatieShowElement7");
    temperature->trigger();
    EXPECT_TRUE(c->ShowSymbols);
    EXPECT_TRUE(temperature->isChecked());
    EXPECT_FALSE(weather->isChecked());
    EXPECT_EQ(w->Element, 7);
    EXPECT_EQ(c->Element, 7);
    EXPECT_EQ(c->Count(), 4);
}

TEST_F(Elements, AnotherElementWithTheFilmStoppedKeepsTheShownTimeOrShowsTheOldest)
{
    measured(12, last);
    TfrmKaartNlPresentatie *w = open(21);
    // Index 0 is the newest frame. Two steps back lead to index 2, which is 10 minutes before
    // last, and the new element must come up at that same place.
    w->NieuwstebeeldClick();
    w->VorigbeeldClick();
    w->VorigbeeldClick();
    const double shown = w->ShownFrameTime;
    const QString title = w->TitleText;
    TKaartNlController *c = w->Controller();

    w->findChild<QAction *>("KaartNlPresentatieShowElement7")->trigger();
    EXPECT_EQ(c->Element, 7);
    EXPECT_EQ(c->FrameIndex, 2);
    EXPECT_EQ(shownTime(w), shown);
    EXPECT_EQ(w->TitleText, title);

    // The oldest frame drops out of the list when a newer one arrives.
    w->OudstebeeldClick();
    // The oldest of the 12 frames is 55 minutes before last. The image at last + 5 makes 13, of
    // which 12 are kept, so the shown time is gone after the reload and index 11 now stands for
    // last - 50, which is oldest + 5 minutes.
    const double oldest = w->ShownFrameTime;
    radar(AddMinutes(last, 5), 100, "new.dat", rainFile());
    w->findChild<QAction *>("KaartNlPresentatieShowElement8")->trigger();
    EXPECT_EQ(c->Element, 8);
    ASSERT_EQ(c->Count(), 12);
    EXPECT_EQ(c->FrameIndex, 11);
    EXPECT_EQ(w->ShownFrameTime, AddMinutes(oldest, 5));
    EXPECT_EQ(w->TitleText, title);
}

TEST_F(Elements, ObservationTreeListsTheElementsWithTheChosenOneMarked)
{
    observationDays(3);
    TfrmKaartNlPresentatie *w = open(19);
    ASSERT_NE(w->TreeView, nullptr);
    EXPECT_EQ(w->TreeView->objectName(), "TreeView");
    EXPECT_EQ(w->TreeView->parentWidget(), w->TreePanel);
    EXPECT_EQ(w->TreeView->geometry(), w->TreePanel->rect());
    EXPECT_EQ(w->TreeView->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(w->TreeView->topLevelItemCount(), 1);
    QTreeWidgetItem *root = w->TreeView->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Landelijke waarnemingen");
    EXPECT_EQ(TfrmKaartNlPresentatie::NodeState(root), 2);
    EXPECT_TRUE(root->isExpanded());
    // These follow the order of ObsMapElements: child 2 is the maximum temperature, element 45,
    // and child 3 the minimum, element 46. The icon checks below count on those two places.
    const QStringList captions = {
        "Effektieve bewolking",     "Referentie verdamping",   "Maximum temperatuur 1,5m",
        "Minimum temperatuur 1,5m", "Zonneschijnduur",         "Minimum temperatuur 10cm",
        "Minimale vochtigheid",     "Maximale verz. deficiet", "Neerslag hoeveelheid",
        "Dagsom globale straling",  "Dauwpunt bij Tmax",       "Gemiddelde windsnelheid",
        "Gemiddelde windrichting"};
    ASSERT_EQ(root->childCount(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(root->child(i)->text(0), captions[i]);
    EXPECT_EQ(chosen(w), QList<int>{45});
    // The two marks are drawn and differ.
    const QImage open = w->ElementCheckedImage[1].pixmap(16, 16).toImage();
    // The images are indexed by node state, 1 for open and 2 for chosen. They must differ, or the
    // icon comparisons below would prove nothing. From the line above on, the name open means the
    // image and hides the fixture's method.
    const QImage ticked = w->ElementCheckedImage[2].pixmap(16, 16).toImage();
    EXPECT_FALSE(open.isNull());
    EXPECT_NE(open, ticked);
    EXPECT_EQ(root->child(2)->icon(0).pixmap(16, 16).toImage(), ticked);
    EXPECT_EQ(root->child(3)->icon(0).pixmap(16, 16).toImage(), open);
    EXPECT_TRUE(w->windowTitle().startsWith("Waarnemingen -Maximum temperatuur 1,5m"))
        << w->windowTitle().toStdString();
    testsupport::keepScreenshot(w, "nl-observation-map-tree");
}

TEST_F(Elements, ObservationTreeTellsEveryElementApart)
{
    observationDays(1);
    TfrmKaartNlPresentatie *w = open(19);
    ASSERT_NE(w->TreeView, nullptr);
    // Lets pending layout work finish before widths are measured.
    QApplication::processEvents();
    EXPECT_TRUE(testsupport::ShowsEveryNameWhole(w->TreeView));
    // The map keeps its whole width beside the wider tree.
    EXPECT_EQ(w->ScrollBox->x(), w->TreePanel->width());
}

TEST_F(Elements, TreeClicksChooseOnTheItemOnlyAndUncheckingKeepsTheMap)
{
    observationDays(2);
    TfrmKaartNlPresentatie *w = open(19);
    TKaartNlController *c = w->Controller();
    ASSERT_EQ(c->Count(), 2);
    QTreeWidgetItem *root = w->TreeView->topLevelItem(0);
    QTreeWidgetItem *minimum = node(w, 46);
    QTreeWidgetItem *maximum = node(w, 45);
    ASSERT_TRUE(minimum && maximum);
    // Beside the short label of the sunshine duration.
    const QRect beside = w->TreeView->visualItemRect(node(w, 56));

    // One click and the state expected after it; the rows run in order on the same window, so each
    // starts from what the one before left.
    struct Click
    {
        const char *what;
        QPoint point;
        QList<int> chosen;
        int element;
        int count; // after a new day of observations was added before the click
    };
    const Click clicks[] = {
        {"the root", onLabel(w, root), {45}, 45, 2},
        {"beside the item", QPoint(beside.right() - 5, beside.center().y()), {45}, 45, 2},
        {"minimum temperature", onLabel(w, minimum), {46}, 46, 5},
        {"minimum temperature again", onLabel(w, minimum), {}, 46, 5},
        {"maximum temperature", onLabel(w, maximum), {45}, 45, 7},
    };
    int day = 0;
    for (const Click &k : clicks) {
        // A new time would show in a reload.
        ++day;
        // Click 1 adds 2 May 18:00, click 2 adds 1 May, and so on. The count shows which clicks
        // reload: it stays 2 for the first two, becomes 2 + 3 = 5 at the third, stays 5 when the
        // item is unchecked, and becomes 2 + 5 = 7 at the last.
        observe("ObsLo", 2, AddDays(at(2024, 5, 3, 18, 0), -day), 45, 150);
        click(w, k.point);
        EXPECT_EQ(chosen(w), k.chosen) << k.what;
        EXPECT_EQ(TfrmKaartNlPresentatie::NodeState(root), 2) << k.what;
        EXPECT_EQ(w->Element, k.element) << k.what;
        EXPECT_EQ(c->Element, k.element) << k.what;
        EXPECT_EQ(c->Count(), k.count) << k.what;
    }
    EXPECT_TRUE(w->windowTitle().startsWith("Waarnemingen -Maximum temperatuur 1,5m"));
}

TEST_F(Elements, EveryKeyInTheTreeIsSwallowedAndOnlyLeftAndRightStep)
{
    observationDays(3);
    TfrmKaartNlPresentatie *w = open(19);
    TKaartNlController *c = w->Controller();
    ASSERT_EQ(c->FrameIndex, 0);
    QTreeWidgetItem *root = w->TreeView->topLevelItem(0);
    // Child 3 has neighbours above and below, so a Down, Up or Home that got through to the tree
    // would move the current item.
    w->TreeView->setCurrentItem(root->child(3));
    struct Key
    {
        Qt::Key key;
        int frame;
    };
    // Left goes to an older frame and Right to a newer one: 0, 1, 2, then back to 1. The other
    // keys must leave the index where it was.
    const Key keys[] = {{Qt::Key_Left, 1},  {Qt::Key_Left, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 2},
                        {Qt::Key_Right, 1}, {Qt::Key_Home, 1}, {Qt::Key_Space, 1}};
    for (const Key &k : keys) {
        QTest::keyClick(w->TreeView, k.key);
        EXPECT_EQ(c->FrameIndex, k.frame) << k.key;
        EXPECT_EQ(w->TreeView->currentItem(), root->child(3)) << k.key;
    }
    EXPECT_EQ(chosen(w), QList<int>{45});
    EXPECT_FALSE(w->Timer->isActive());
}

} // namespace
