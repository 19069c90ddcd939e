/*
 * Checks that texts in Qt widgets are not cut off, by comparing the width a text needs in the
 * widget's font with the room the style or layout leaves for it. Each check stops at the first
 * text that does not fit and reports its measured sizes. When the texts fit, the check ends in
 * InsideItsWindow, since a text that fits its control is still cut where the control reaches out
 * of a parent. The widgets need their final size and font beforehand, as the geometry is read as
 * it stands.
 */
#include "tests/support/WholeTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace testsupport {

namespace {

QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

std::string rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Every index of the model below parent that the tree shows, depth first.
void shownIndexes(const QTreeView *tree, const QModelIndex &parent, QList<QModelIndex> *out)
{
    const QAbstractItemModel *model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Skipping a hidden row skips its children too, even if it is still marked expanded.
        if (tree->isRowHidden(row, parent))
            continue;
        out->push_back(index);
        if (tree->isExpanded(index))
            shownIndexes(tree, index, out);
    }
}

} // namespace

testing::AssertionResult InsideItsWindow(const QWidget *control)
{
    // The area starts in the control's own coordinates and is moved into those of one parent after
    // another. A control of 80x20 at 30,5 in a parent of 100x40 becomes 30,5 80x20; its right edge
    // is 109, past the parent's 99, so the check fails.
    QRect area = control->rect();
    const QWidget *child = control;
    // The walk ends at the window, even one with a parent such as a dialog: a window's position is
    // not relative to its parent widget, so comparing the two would mean nothing.
    for (const QWidget *parent = control->parentWidget(); parent && !child->isWindow();
         parent = parent->parentWidget()) {
        area.translate(child->pos());
        if (!parent->rect().contains(area)) {
            return testing::AssertionFailure()
                   << nameOf(control).toStdString() << " at " << rectText(area)
                   << " reaches out of " << nameOf(parent).toStdString() << " "
                   << rectText(parent->rect());
        }
        child = parent;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ShowsEveryItemWhole(const QComboBox *box)
{
    // Without this an empty box would pass, as the loop below would have nothing to measure.
    if (box->count() == 0)
        return testing::AssertionFailure() << nameOf(box).toStdString() << " has no items";
    QStyleOptionComboBox option;
    // initFrom fills in only what all widgets share; the frame and editable state are set by hand
    // because the style may lay out the edit field by them.
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    // The label is drawn a pixel in from either side of the field.
    const int room = field.width() - 2;
    const QFontMetrics metrics = box->fontMetrics();
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        // Every item is measured, not just the current one, so a later choice fits as well. A
        // field 102 pixels wide leaves 100, and a text of exactly 100 passes.
        if (metrics.horizontalAdvance(text) > room) {
            return testing::AssertionFailure()
                   << nameOf(box).toStdString() << ": \"" << text.toStdString() << "\" needs "
                   << metrics.horizontalAdvance(text) << " pixels, its field gives " << room;
        }
    }
    return InsideItsWindow(box);
}

testing::AssertionResult ShowsItsTextWhole(const QLabel *label)
{
    // The text is measured as a single line, so a label that wraps has to fit its whole text in
    // one row to pass. The margin counts on both sides: contents of 100 pixels with a margin of 4
    // leave 92.
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    const int room = label->contentsRect().width() - 2 * label->margin();
    if (needed > room) {
        return testing::AssertionFailure()
               << nameOf(label).toStdString() << ": \"" << label->text().toStdString()
               << "\" needs " << needed << " pixels, the label gives " << room;
    }
    return InsideItsWindow(label);
}

testing::AssertionResult ShowsEveryNameWhole(const QTreeView *tree)
{
    QList<QModelIndex> indexes;
    // Only rows reachable through expanded parents are measured, so a test must expand what it
    // wants checked.
    shownIndexes(tree, tree->rootIndex(), &indexes);
    if (indexes.isEmpty())
        return testing::AssertionFailure() << nameOf(tree).toStdString() << " shows no names";
    const QStyle *style = tree->style();
    // Qt's common style keeps this metric plus one pixel free on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    // A view with no icon size of its own has an invalid one, and the style's small icon size
    // takes its place.
    const int icon = tree->iconSize().isValid()
                         ? tree->iconSize().width()
                         : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    const QFontMetrics metrics = tree->fontMetrics();
    for (const QModelIndex &index : indexes) {
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.widget = tree;
        option.rect = tree->visualRect(index);
        option.text = index.data().toString();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.decorationSize = QSize(icon, icon);
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // An icon takes width from the text, so the flag must be set before the style is asked for
        // the text's rectangle.
        if (index.data(Qt::DecorationRole).isValid())
            option.features |= QStyleOptionViewItem::HasDecoration;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
        // The text is drawn inside the item's margins, and what lies right of the viewport
        // is not seen.
        const int room =
            std::min(text.right(), tree->viewport()->width() - 1) - text.left() + 1 - 2 * margin;
        // For text from x 40 to 239, a viewport 200 wide and a margin of 3, the room is 199 - 40 +
        // 1 - 6 = 154.
        if (metrics.horizontalAdvance(option.text) > room) {
            return testing::AssertionFailure()
                   << nameOf(tree).toStdString() << ": \"" << option.text.toStdString()
                   << "\" needs " << metrics.horizontalAdvance(option.text)
                   << " pixels, its row gives " << room;
        }
    }
    return InsideItsWindow(tree);
}

testing::AssertionResult ShowsEveryTab(const QTabWidget *tabs)
{
    const QTabBar *bar = tabs->tabBar();
    // A tab bar shows its scroll buttons when the tabs do not fit side by side. isVisible also
    // needs the window to be shown, so show it before this check.
    for (const QToolButton *button : bar->findChildren<QToolButton *>()) {
        if (button->isVisible())
            return testing::AssertionFailure()
                   << nameOf(tabs).toStdString() << " shows the scroll button "
                   << nameOf(button).toStdString();
    }
    const QFontMetrics metrics = bar->fontMetrics();
    for (int i = 0; i < bar->count(); ++i) {
        // A hidden tab takes no room in the bar and has nothing to show.
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        if (!bar->rect().contains(tab)) {
            return testing::AssertionFailure()
                   << nameOf(tabs).toStdString() << ": the tab \"" << bar->tabText(i).toStdString()
                   << "\" at " << rectText(tab) << " lies outside the bar "
                   << rectText(bar->rect());
        }
        if (metrics.horizontalAdvance(bar->tabText(i)) > tab.width()) {
            return testing::AssertionFailure()
                   << nameOf(tabs).toStdString() << ": the tab \"" << bar->tabText(i).toStdString()
                   << "\" is " << tab.width() << " pixels wide";
        }
    }
    // Starting from the bar takes the tab widget in as well, as one of the bar's parents.
    return InsideItsWindow(bar);
}

} // namespace testsupport
