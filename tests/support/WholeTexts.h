#pragma once

#include <gtest/gtest.h>

class QComboBox;
class QLabel;
class QTabWidget;
class QTreeView;
class QWidget;

// Whether a user reads a control's texts whole, judged from where its style draws them in the
// font in use; a failure names what is cut off or out of view.
namespace testsupport {

// The control lies inside every one of its parents up to its window: nothing of it is clipped.
testing::AssertionResult InsideItsWindow(const QWidget *control);
// Every item of the box fits the field it is drawn in, and the box lies inside its window.
testing::AssertionResult ShowsEveryItemWhole(const QComboBox *box);
// The label's text fits the label, which lies inside its window.
testing::AssertionResult ShowsItsTextWhole(const QLabel *label);
// Every name of the tree's first column fits the room its row gives the text.
testing::AssertionResult ShowsEveryNameWhole(const QTreeView *tree);
// Every shown tab is drawn whole inside the bar, without scroll buttons, and the bar lies
// inside its window.
testing::AssertionResult ShowsEveryTab(const QTabWidget *tabs);

} // namespace testsupport
