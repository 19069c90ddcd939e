/*
 * Runs clsHPX_ScrollFrame against real Qt widgets laid out like a log window. The list is
 * registered under a name and given a container frame whose child controls serve as hidden
 * templates; Add copies the frame and those children for a new row. Rows are found through
 * ControlFamilies by family name and index, with index 0 for the template and 1 upwards for the
 * rows. Positions are in twips, and warnings are collected in run.boxes instead of appearing on
 * the screen. Most expectations follow from a row height of 280 and from the scroll bar's handler,
 * which moves the rows and the active row together.
 */
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"
#include "client/windows/clsHPX_ScrollFrame.h"
#include "tests/client/base/BaseTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace basetest;

namespace {

// Creates a control, names it, places it in twips and declares it to its family. Index 0 makes it
// a template; a control that skips the declaration belongs to no family and is not copied into
// rows.
template <typename T> T *place(QWidget *parent, const char *name, const QRect &twips, int index = 0)
{
    auto *control = new T(parent);
    control->setObjectName(name);
    FormControl::SetGeometry(control, twips);
    ControlFamilies::Declare(control, index);
    return control;
}

// The log viewer's list: a container, a scroll bar beside it and two labels per row, the file
// name stretched to the row's width.
class LogList : public testing::Test
{
protected:
    // Lays out the window and registers it as "Err". The container's height decides how many rows
    // fit and so whether the bar appears.
    void build(int containerHeight = 3675)
    {
        window = std::make_unique<QWidget>();
        window->setObjectName("frmLog");
        frameErr = place<QFrame>(window.get(), "frameErr", QRect(120, 300, 8175, containerHeight));
        vscErr = new QScrollBar(Qt::Vertical, window.get());
        vscErr->setObjectName("vscErr");
        FormControl::SetGeometry(vscErr, QRect(8400, 300, 255, containerHeight));
        lblDT = place<QLabel>(frameErr, "lblDT", QRect(0, 30, 2205, 195));
        lblFile = place<QLabel>(frameErr, "lblFile", QRect(2340, 30, 5190, 195));
        lblFile->setText("Bestandsnaam");
        // Any change of the bar's value, by a test or by the list itself, comes through here: the
        // rows are moved first, then the active row is set again.
        QObject::connect(vscErr, &QScrollBar::valueChanged, window.get(), [this] {
            list.VScroll("Err");
            list.SetActive("Err", list.Active("Err"));
        });
        window->show();
        // The name has to exist before the setters below, because a setter for an unknown name has
        // no effect.
        ASSERT_TRUE(list.AddFrame("Err"));
        list.SetColorActive("Err", true);
        list.SetFrame("Err", frameErr);
        list.SetVScrollBar("Err", vscErr);
        list.SetResizeObjects("Err", "lblFile");
    }
    // Adds rows as active, so the last one ends up active. The list must be empty at the start,
    // since Add has to return 1, 2, 3 and so on. Row 2 gets the text "tr24052.000".
    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            ASSERT_EQ(list.Add("Err", true, true), i);
            FormControl::SetText(element("lblFile", i), QString("tr2405%1.000").arg(i));
        }
    }
    // Row 0 gives the template; a row that does not exist gives null.
    QWidget *element(const char *family, int row)
    {
        return ControlFamilies::Of(window.get()).Element(family, row);
    }
    int top(int row) { return FormControl::Top(element("frameErr", row)); }
    QString text(int row) { return *FormControl::Text(element("lblFile", row)); }
    // A frame that was never painted has no colour and reads as 0 here.
    quint32 colour(int row) { return FormControl::BackColor(element("frameErr", row)).value_or(0); }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the list goes before the run it refers to, and
    // the run before its directory.
    ClientRun run{dir.path()};
    clsHPX_ScrollFrame list{run.main};
    std::unique_ptr<QWidget> window;
    QFrame *frameErr = nullptr;
    QScrollBar *vscErr = nullptr;
    QLabel *lblDT = nullptr;
    QLabel *lblFile = nullptr;
};

} // namespace

TEST_F(LogList, NamesAreKeptOnceAndUnknownNamesGiveEmptyValues)
{
    build();
    EXPECT_FALSE(list.AddFrame("Err"));
    EXPECT_FALSE(list.AddFrame(""));
    EXPECT_EQ(list.Frame("Err"), frameErr);
    EXPECT_EQ(list.ResizeObjects("Err"), "lblFile");
    EXPECT_TRUE(list.ColorActive("Err"));

    EXPECT_TRUE(list.AddFrame("err")); // names are told apart by case
    EXPECT_EQ(list.Frame("err"), nullptr);
    // The name exists but has no frame yet, so there is nothing to copy.
    EXPECT_EQ(list.Add("err", false, true), -1);
    for (const char *name : {"", "Other"}) {
        EXPECT_EQ(list.Frame(name), nullptr);
        EXPECT_EQ(list.ListControls(name), "");
        EXPECT_FALSE(list.ColorActive(name));
        EXPECT_EQ(list.Add(name, false, true), -1);
        EXPECT_FALSE(list.Activate(name, 1));
        EXPECT_FALSE(list.Clear(name));
        EXPECT_FALSE(list.Refresh(name, true));
        EXPECT_FALSE(list.VScroll(name));
        // Setting a property must not create the unknown name: the value still reads false
        // afterwards.
        list.SetColorOdd(name, true);
        EXPECT_FALSE(list.ColorOdd(name));
    }
    // Unknown names are reported through return values only, without a message box.
    EXPECT_TRUE(run.boxes.shown.empty());
}

TEST_F(LogList, AWrongKindOfControlIsRefusedWithAWarning)
{
    build();
    // A refused control also drops the frame that build had set; the list does not fall back to
    // the earlier one.
    list.SetFrame("Err", lblDT);
    EXPECT_EQ(list.Frame("Err"), nullptr);
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].prompt, "The object must be off type Frame.\n\n"
                                         "The object you provided is off type Label.");
    EXPECT_EQ(run.boxes.shown[0].style, MessageBoxes::Exclamation);
    EXPECT_EQ(run.boxes.shown[0].title, "");

    auto *across = new QScrollBar(Qt::Horizontal, window.get());
    list.SetVScrollBar("Err", across);
    // The direction counts as part of the type: a horizontal bar is refused and the earlier
    // vertical one is dropped as well.
    EXPECT_EQ(list.VScrollBar("Err"), nullptr);
    ASSERT_EQ(run.boxes.shown.size(), 2u);
    EXPECT_TRUE(run.boxes.shown[1].prompt.endsWith("off type HScrollBar."));

    // A frame that belongs to no family cannot hold rows; no warning for it.
    auto *loose = new QFrame(window.get());
    list.SetFrame("Err", loose);
    EXPECT_EQ(list.Frame("Err"), nullptr);
    EXPECT_EQ(run.boxes.shown.size(), 2u);
    EXPECT_EQ(list.Add("Err", false, true), -1);
}

TEST_F(LogList, RowControlsAreTheContainersTemplatesOutsideTheTabOrderFirst)
{
    window = std::make_unique<QWidget>();
    auto *frame = place<QFrame>(window.get(), "frameRow", QRect(0, 0, 6000, 2000));
    auto *check = place<QCheckBox>(frame, "chkKeep", QRect(100, 60, 300, 240));
    auto *name = place<QLabel>(frame, "lblName", QRect(500, 90, 2000, 195));
    // A line of height 0 has no tab index set, which is why it leads the list expected below.
    place<QFrame>(frame, "linUnder", QRect(0, 400, 5000, 0))->setFrameShape(QFrame::HLine);
    auto *combo = place<QComboBox>(frame, "cboKind", QRect(2600, 40, 1200, 315));
    combo->addItems({"ja", "nee"});
    // Has no family, so it is missing from ListControls, yet it is hidden along with the
    // templates.
    auto *loose = new QLabel("no family", frame);
    FormControl::SetTabIndex(check, 7);
    FormControl::SetTabIndex(name, 2);
    FormControl::SetTabIndex(combo, 4);
    window->show();

    ASSERT_TRUE(list.AddFrame("Rows"));
    list.SetColorOdd("Rows", true);
    list.SetFrame("Rows", frame);
    // After the line the order follows the tab indexes 2, 4 and 7, not the order of creation.
    EXPECT_EQ(list.ListControls("Rows"), "linUnder;lblName;cboKind;chkKeep");
    for (QWidget *control : std::initializer_list<QWidget *>{check, name, combo, loose})
        EXPECT_FALSE(FormControl::Visible(control));

    // Without a scroll bar the list still grows; the row is as tall as its lowest control plus
    // the top margin and 25, a line counting by its end points.
    ASSERT_EQ(list.Add("Rows", false, true), 1);
    QWidget *row = ControlFamilies::Of(window.get()).Element("frameRow", 1);
    // The line at 400 is the lowest point, as the combo box ends at 40 + 315 = 355. The top margin
    // is the smallest top, 40, which makes 465.
    EXPECT_EQ(FormControl::Height(row), 400 + 40 + 25);
    EXPECT_EQ(FormControl::BackColor(row), clsHPX_ScrollFrame::OddColour);
    auto *copy = static_cast<QComboBox *>(ControlFamilies::Of(window.get()).Element("cboKind", 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parentWidget(), row);
    // The copy carries the template's items along, not just its size and place.
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(copy->itemText(1), "nee");
    EXPECT_TRUE(FormControl::Visible(copy));
    // Tab indexes run on from the row frame's own.
    EXPECT_EQ(FormControl::TabIndex(row), 4);
    EXPECT_EQ(FormControl::TabIndex(ControlFamilies::Of(window.get()).Element("lblName", 1)), 5);
    // The row's colour is painted on its controls too, not only on the frame.
    EXPECT_EQ(FormControl::BackColor(ControlFamilies::Of(window.get()).Element("chkKeep", 1)),
              clsHPX_ScrollFrame::OddColour);
}

TEST_F(LogList, RowsStackUnderEachOtherAndTheFileNameStretchesToTheRow)
{
    build();
    ASSERT_EQ(list.Add("Err", true, false), 1);
    EXPECT_EQ(list.Active("Err"), 1); // the first row becomes active anyway
    ASSERT_EQ(list.Add("Err", true, false), 2);
    ASSERT_EQ(list.Add("Err", false, false), 3);
    EXPECT_EQ(list.Active("Err"), 1);
    EXPECT_EQ(list.Count("Err"), 3);

    for (int row = 1; row <= 3; ++row) {
        QWidget *frame = element("frameErr", row);
        // The labels end at 30 + 195 = 225; the top margin of 30 and the fixed 25 bring that to
        // 280.
        EXPECT_EQ(FormControl::Height(frame), 280) << row;
        EXPECT_EQ(top(row), (row - 1) * 280);
        EXPECT_EQ(FormControl::Width(frame), 8175);
        // The stretched label starts at 2340 and stops 40 short of the row's right edge, giving
        // 5795 instead of the template's 5190.
        EXPECT_EQ(FormControl::Width(element("lblFile", row)), 8175 - 2340 - 40);
        EXPECT_EQ(element("lblFile", row)->parentWidget(), frame);
        EXPECT_EQ(text(row), "Bestandsnaam");
    }
    // Row 1 was added with true as second argument and its label stays hidden; row 3 was added
    // with false and its label shows.
    EXPECT_FALSE(FormControl::Visible(element("lblDT", 1)));
    EXPECT_TRUE(FormControl::Visible(element("lblDT", 3)));
    EXPECT_FALSE(FormControl::Visible(lblDT));
    // The bar's Tag records whether it is needed: three rows take 840 of the 3675 available, so it
    // is "0".
    EXPECT_EQ(FormControl::Tag(vscErr), "0");
    EXPECT_FALSE(FormControl::Visible(vscErr));
}

TEST_F(LogList, MoreRowsThanFitShowTheBarAndScrollingMovesTheActiveRowAlong)
{
    build(2600); // room for 9 whole rows of 280
    fill(20);
    EXPECT_EQ(list.Active("Err"), 20);
    EXPECT_EQ(FormControl::Tag(vscErr), "1");
    EXPECT_TRUE(FormControl::Visible(vscErr));
    EXPECT_EQ(vscErr->maximum(), 19);
    // With the bar in use a row gives up the bar's 255 and a gap of 50, leaving 7870.
    EXPECT_EQ(FormControl::Width(element("frameErr", 7)), 8175 - 255 - 50);
    EXPECT_EQ(FormControl::Width(element("lblFile", 7)), 8175 - 255 - 50 - 2340 - 40);
    // The list has moved the bar from the window into the container, against its right edge.
    EXPECT_EQ(vscErr->parentWidget(), frameErr);
    EXPECT_EQ(FormControl::Left(vscErr), 8175 - 255);

    ASSERT_TRUE(list.Refresh("Err", true));
    // 2600 / 280 leaves nine whole rows, and a page moves by that number.
    EXPECT_EQ(vscErr->pageStep(), 9);
    EXPECT_EQ(list.Active("Err"), 1);
    EXPECT_EQ(colour(1), clsHPX_ScrollFrame::ActiveColour);
    EXPECT_EQ(colour(2), FormControl::ButtonFace);

    vscErr->setValue(1);
    // Row 1 is placed its own height plus another 100 above the view, while row 2 takes the top
    // position. The bar's value is thus the number of rows scrolled past.
    EXPECT_EQ(top(1), -380);
    EXPECT_EQ(top(2), 0);
    EXPECT_EQ(top(3), 280);
    // The active row was 1 and has moved along with the view.
    EXPECT_EQ(list.Active("Err"), 2);
    EXPECT_EQ(colour(2), clsHPX_ScrollFrame::ActiveColour);
    EXPECT_EQ(colour(1), FormControl::ButtonFace);

    // Activating a row below the view scrolls it in, down to its bottom edge.
    ASSERT_TRUE(list.Activate("Err", 15));
    EXPECT_EQ(list.Active("Err"), 15);
    EXPECT_LE(top(15) + 280, 2600);
    EXPECT_GE(top(15), 0);
    // Six rows scrolled past put row 7 on top, so row 15 is the ninth in view: it starts at 8 *
    // 280 = 2240 and ends at 2520, within 2600.
    EXPECT_EQ(vscErr->value(), 6);
    EXPECT_EQ(FormControl::Tag(vscErr), "1");

    ASSERT_TRUE(list.Clear("Err"));
    EXPECT_EQ(list.Count("Err"), 0);
    EXPECT_EQ(list.Active("Err"), 0);
    EXPECT_EQ(FormControl::Tag(vscErr), "0");
    EXPECT_FALSE(FormControl::Visible(vscErr));
    // Clearing removes the copies but leaves the container visible and the templates hidden, ready
    // for new rows.
    EXPECT_TRUE(FormControl::Visible(frameErr));
    EXPECT_FALSE(FormControl::Visible(lblFile));
    EXPECT_EQ(element("frameErr", 1), nullptr);
    EXPECT_EQ(element("lblFile", 20), nullptr);
    // An already empty list has nothing to clear and answers false.
    EXPECT_FALSE(list.Clear("Err"));
    // The list fills again after clearing.
    fill(2);
    EXPECT_EQ(top(2), 280);
}

TEST_F(LogList, ActivateKeepsTheIndexInsideTheListAndPaintsOddAndActiveRows)
{
    build();
    EXPECT_FALSE(list.Activate("Err", 1));
    list.SetColorOdd("Err", true);
    auto *marker = place<QLabel>(frameErr, "lblPointer", QRect(0, 30, 100, 195));
    // The templates are collected when the frame is set, so it is set again to include the label
    // placed after build.
    list.SetFrame("Err", frameErr);
    list.SetRecordPointer("Err", "lblPointer");
    EXPECT_EQ(list.ListControls("Err"), "lblDT;lblFile;lblPointer");
    ASSERT_EQ(list.Add("Err", false, true), 1);
    ASSERT_EQ(list.Add("Err", false, false), 2);
    ASSERT_EQ(list.Add("Err", false, false), 3);
    // Add paints the odd colour only on rows added as active.
    EXPECT_EQ(FormControl::BackColor(element("frameErr", 1)), clsHPX_ScrollFrame::OddColour);
    EXPECT_EQ(FormControl::BackColor(element("frameErr", 3)), std::nullopt);

    // With rows present an index out of range is pulled inside: 0 becomes 1 and 99 becomes 3.
    ASSERT_TRUE(list.Activate("Err", 0));
    EXPECT_EQ(list.Active("Err"), 1);
    ASSERT_TRUE(list.Activate("Err", 99));
    EXPECT_EQ(list.Active("Err"), 3);
    EXPECT_EQ(colour(1), clsHPX_ScrollFrame::OddColour);
    EXPECT_EQ(colour(2), FormControl::ButtonFace);
    // Row 3 is odd as well, but the active colour takes precedence.
    EXPECT_EQ(colour(3), clsHPX_ScrollFrame::ActiveColour);
    // The record pointer is visible in the active row only.
    EXPECT_FALSE(FormControl::Visible(element("lblPointer", 1)));
    EXPECT_TRUE(FormControl::Visible(element("lblPointer", 3)));
    EXPECT_FALSE(FormControl::Visible(marker));
}

TEST_F(LogList, InsertAndRemoveMoveTheContentsAndKeepTheActiveRowInTheList)
{
    build();
    fill(3); // tr24051, tr24052, tr24053
    // With false the new row goes before row 2, and the old rows 2 and 3 become 3 and 4. The new
    // row becomes active.
    ASSERT_TRUE(list.Insert("Err", 2, false));
    EXPECT_EQ(list.Count("Err"), 4);
    EXPECT_EQ(list.Active("Err"), 2);
    FormControl::SetText(element("lblFile", 2), "new");
    EXPECT_EQ(QStringList({text(1), text(2), text(3), text(4)}),
              QStringList({"tr24051.000", "new", "tr24052.000", "tr24053.000"}));
    EXPECT_EQ(top(4), 3 * 280);

    // With true the new row goes after row 4, so it is row 5.
    ASSERT_TRUE(list.Insert("Err", 4, true));
    EXPECT_EQ(list.Active("Err"), 5);

    // The rows behind the removed one move up, so the frame that disappears is the last one, row
    // 5.
    ASSERT_TRUE(list.Remove("Err", 2));
    EXPECT_EQ(list.Count("Err"), 4);
    EXPECT_EQ(QStringList({text(1), text(2), text(3)}),
              QStringList({"tr24051.000", "tr24052.000", "tr24053.000"}));
    EXPECT_EQ(element("frameErr", 5), nullptr);
    // The active row was past the new end: it is the last row now.
    EXPECT_EQ(list.Active("Err"), 4);

    // Index 0 stands for the active row, here row 4; as the last row it leaves row 3 active.
    ASSERT_TRUE(list.Remove("Err", 0)); // the active row
    EXPECT_EQ(list.Active("Err"), 3);
    ASSERT_TRUE(list.Remove("Err", 1));
    EXPECT_EQ(text(1), "tr24052.000");
    EXPECT_EQ(list.Active("Err"), 2);
    // Unlike Activate, Remove does not pull an index inside the list: a row that does not exist is
    // refused.
    EXPECT_FALSE(list.Remove("Err", 9));
    ASSERT_TRUE(list.Remove("Err", 2));
    ASSERT_TRUE(list.Remove("Err", 1));
    EXPECT_EQ(list.Active("Err"), 0);
    // Nothing left: the templates are never touched.
    EXPECT_FALSE(list.Remove("Err", 0));
    EXPECT_FALSE(list.Remove("Err", 1));
    EXPECT_EQ(lblFile->text(), "Bestandsnaam");
    // Index 0 still exists, so the list can be filled again.
    EXPECT_NE(element("lblFile", 0), nullptr);
}

TEST_F(LogList, ARowThatCannotComeFullyIntoViewIsReportedAndTheBarKeepsItsState)
{
    build(200); // lower than one row
    fill(3);
    ASSERT_EQ(FormControl::Tag(vscErr), "1");
    // The row is 280 high and the view 200, so no scroll position can show it whole. Activate
    // answers false and reports once, with the list's name in the title.
    EXPECT_FALSE(list.Activate("Err", 3));
    ASSERT_EQ(run.boxes.shown.size(), 1u);
    EXPECT_EQ(run.boxes.shown[0].title, "clsHPX_ScrollFrame!Activate (Err)");
    EXPECT_TRUE(run.boxes.shown[0].prompt.startsWith("Fout #  380"));
    // The failure must not leave the Tag at "0" while the rows still overflow.
    EXPECT_EQ(FormControl::Tag(vscErr), "1");
}
