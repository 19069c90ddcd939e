#pragma once

#include <QList>

class QComboBox;
class QTabWidget;
class QTreeView;
class QWidget;

// Controls laid out in pixels for a smaller font than the one they are drawn in: the designed
// width is the least they take, and they grow to show their texts whole. Each keeps following
// its font, and a list its items; calling a fit again on the same control refits it.
namespace fittotext {

// The width at which the box's field shows its longest item whole.
int ComboBoxWidth(const QComboBox *box);
// The width at which the tree shows every name of its first column whole, with its frame and
// room for its scroll bar; only expanded branches count.
int TreeWidth(const QTreeView *tree);
// The width at which the tab widget shows all its tabs, hidden ones too, side by side.
int TabWidgetWidth(const QTabWidget *tabs);

// The control's width is fixed at the designed one or, when its texts need more, at that.
void FitComboBox(QComboBox *box, int designedWidth);
void FitTree(QTreeView *tree, int designedWidth);
// A panel of a designed fixed width: it grows to what its layout needs.
void FitPanel(QWidget *panel, int designedWidth);

// The tab bar shows every tab whole, without scroll buttons: the tab widget grows to its tabs,
// and a window of fixed size grows with it, moving the controls that stand right of the tabs.
void ShowEveryTab(QTabWidget *tabs, const QList<QWidget *> &rightOfTabs = {});

} // namespace fittotext
