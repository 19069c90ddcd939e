/*
 * Builds rows by loading new elements of control families, stacks them in a container and shifts
 * them when the scroll bar's value changes. A public call looks up its list by name and then works
 * on that record, whose Count and Active must stay in step with the rows loaded. Scrolling runs in
 * a circle: Activate changes the bar, the window's handler calls VScroll, and VScroll places the
 * rows and may activate another one. The bar's tag is shared state: "1" or "0" tells whether the
 * rows overflow, and a third value marks an activation in progress. The container must be set
 * before rows can be added.
 */
#include "client/windows/clsHPX_ScrollFrame.h"

#include "client/base/ClientText.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

constexpr int kElementMissing = 340;
constexpr int kInvalidValue = 380;
// Held in the bar's tag while Activate scrolls. VScroll then leaves the active row alone, and a
// nested Activate does not scroll.
const QLatin1String kActivating("activate");

bool taller(const QString &tag)
{
    return clienttext::LeadingNumber(tag) != 0.0;
}

} // namespace

clsHPX_ScrollFrame::clsHPX_ScrollFrame(modMain &main) : m_main(main)
{
    // The placeholder: the empty name is always taken.
    m_lists.push_back(List{});
}

// The pointer is into m_lists, so it must not be kept across AddFrame, which may move the entries
// when the vector grows. The empty name finds nothing, which keeps the placeholder out of reach.
clsHPX_ScrollFrame::List *clsHPX_ScrollFrame::Find(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (List &list : m_lists) {
        if (list.Name == name)
            return &list;
    }
    return nullptr;
}

const clsHPX_ScrollFrame::List *clsHPX_ScrollFrame::Find(const QString &name) const
{
    return const_cast<clsHPX_ScrollFrame *>(this)->Find(name);
}

bool clsHPX_ScrollFrame::AddFrame(const QString &list)
{
    if (list.isEmpty() || Find(list))
        return false;
    List added;
    added.Name = list;
    m_lists.push_back(added);
    return true;
}

// Families are looked up per window, so a list needs its Parent first; callers test Ready or
// Parent before they come here.
ControlFamilies &clsHPX_ScrollFrame::Families(const List &list) const
{
    return ControlFamilies::Of(list.Parent);
}

QWidget *clsHPX_ScrollFrame::Row(const List &list, int row) const
{
    return Families(list).Element(list.FrameName, row);
}

QWidget *clsHPX_ScrollFrame::Element(const List &list, const QString &family, int row) const
{
    return Families(list).Element(family, row);
}

void clsHPX_ScrollFrame::Report(const List &list, const char *procedure, int number,
                                const QString &what)
{
    m_main.ReportError(QStringLiteral("clsHPX_ScrollFrame!") + QLatin1String(procedure) +
                           QStringLiteral(" (") + list.Name + QLatin1Char(')'),
                       ClientError::Raised(number, what));
}

// Row 0 holds the templates and never gets the focus. Without a chosen family, or when the row
// lacks that element, the focus stays where it is.
void clsHPX_ScrollFrame::Focus(const List &list, int row)
{
    if (list.ObjectFocus.isEmpty() || row < 1)
        return;
    if (QWidget *target = Element(list, list.ObjectFocus, row))
        target->setFocus();
}

// Tells the user about a wrong type in a message box; the two setters that call it then drop their
// reference, so the list counts as having no frame or no bar.
bool clsHPX_ScrollFrame::TypeIs(QWidget *control, const char *expected)
{
    const QString actual = FormControl::TypeName(control);
    if (actual.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0)
        return true;
    m_main.Boxes().Show(QStringLiteral("The object must be off type ") + QLatin1String(expected) +
                            QStringLiteral(".\n\nThe object you provided is off type ") + actual +
                            QLatin1Char('.'),
                        MessageBoxes::Exclamation, QString());
    return false;
}

// In this and the other getters an unknown list name gives null, an empty string, false or 0; the
// setters ignore such a name.
QWidget *clsHPX_ScrollFrame::Frame(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->Frame.data() : nullptr;
}

void clsHPX_ScrollFrame::SetFrame(const QString &list, QWidget *frame)
{
    List *l = Find(list);
    if (!l)
        return;
    if (!TypeIs(frame, "Frame")) {
        l->Frame = nullptr;
        return;
    }
    l->Frame = frame;
    l->Parent = frame->window();
    // A frame that has no index in a family cannot be multiplied into rows, so it is not kept, and
    // Ready stays false for the list.
    if (!ControlFamilies::IndexOf(frame)) {
        l->Frame = nullptr;
    } else {
        l->FrameName = frame->objectName();
        GetObjects(*l);
    }
    // A bar that was set earlier is fitted again: it has to move into the new container and leave
    // the row families that GetObjects has just collected.
    if (l->VScrollBar)
        SetVScrollBar(list, l->VScrollBar);
}

// Finds the templates: the controls with index 0 whose container bears the frame's name. They are
// hidden, since only their copies are shown. The order of RowControls matters to Add, which hands
// out tab indexes and stacks the controls in that order.
void clsHPX_ScrollFrame::GetObjects(List &list)
{
    list.RowControls.clear();
    // Starts at 1 for the row's frame, which takes a tab index of its own; each template with a
    // tab index adds one.
    list.TabStopsPerRow = 1;
    if (!Ready(list))
        return;
    QStringList waiting;
    int lowest = INT_MAX;
    int highest = INT_MIN;
    for (QWidget *control : Families(list).Controls()) {
        const QWidget *container = control->parentWidget();
        if (!container || container->objectName() != list.FrameName)
            continue;
        FormControl::SetVisible(control, false);
        const auto index = ControlFamilies::IndexOf(control);
        if (!index || *index != 0)
            continue;
        const auto tab = FormControl::TabIndex(control);
        if (!tab) {
            list.RowControls << control->objectName();
            continue;
        }
        waiting << control->objectName();
        ++list.TabStopsPerRow;
        lowest = std::min(lowest, *tab);
        highest = std::max(highest, *tab);
    }
    // Sorts by walking through the tab indexes from lowest to highest. With nothing waiting,
    // lowest is still INT_MAX and highest INT_MIN, so the loop does not run.
    for (int tab = lowest; tab <= highest && !waiting.isEmpty(); ++tab) {
        for (qsizetype i = 0; i < waiting.size(); ++i) {
            if (FormControl::TabIndex(Element(list, waiting[i], 0)) == tab) {
                list.RowControls << waiting.takeAt(i);
                break;
            }
        }
    }
}

QScrollBar *clsHPX_ScrollFrame::VScrollBar(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->VScrollBar.data() : nullptr;
}

void clsHPX_ScrollFrame::SetVScrollBar(const QString &list, QWidget *control)
{
    List *l = Find(list);
    if (!l)
        return;
    if (!TypeIs(control, "VScrollBar")) {
        l->VScrollBar = nullptr;
        return;
    }
    auto *bar = qobject_cast<QScrollBar *>(control);
    l->VScrollBar = bar;
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // An empty range also forces the value to 0, so fitting the bar takes the list back to its
    // top.
    bar->setRange(0, 0);
    if (l->Frame) {
        FormControl::SetContainer(bar, l->Frame);
        FormControl::SetTop(bar, 0);
        FormControl::SetLeft(bar, FormControl::Width(l->Frame) - FormControl::Width(bar));
        FormControl::SetHeight(bar, FormControl::Height(l->Frame));
        // The whole rows that fit; one while there are no rows to measure.
        if (const QWidget *first = l->Parent ? Row(*l, 1) : nullptr) {
            const int rowHeight = FormControl::Height(first);
            if (rowHeight > 0) {
                // Subtracting 0.4999 before rounding drops a partly fitting row yet keeps an exact
                // fit. With rows of 300, a bar of 1100 gives 3.67 - 0.4999 = 3.17, so 3; a bar of
                // 900 gives 2.5001, also 3. Without a result the page step stays at the 1 set
                // above.
                const auto rows = clienttext::RoundToWhole(
                    double(FormControl::Height(bar)) / rowHeight - 0.4999, 1, INT_MAX);
                if (rows)
                    bar->setPageStep(static_cast<int>(*rows));
            }
        }
        // Provisional: SetScroll replaces it with a maximum that follows from the row count.
        bar->setMaximum(bar->pageStep());
    }
    // When the bar already lay in the container, GetObjects took it for a template; left in, it
    // would be copied into every row. A second call finds nothing to remove and so does not lower
    // the tab count again.
    if (l->RowControls.removeAll(bar->objectName()) > 0)
        --l->TabStopsPerRow;
}

// Decides whether the rows overflow the bar's height, shows or hides the bar to match, and then
// fits all rows to the width that remains. The tag has to be set before RowWidth is called,
// because RowWidth reads it.
void clsHPX_ScrollFrame::SetScroll(List &list)
{
    QScrollBar *bar = list.VScrollBar;
    if (bar) {
        int sum = 0;
        bool overflow = false;
        // Adding stops at the first row that passes the bar's height; the rest cannot change the
        // answer.
        for (int i = 1; i <= list.Count && !overflow; ++i) {
            if (const QWidget *row = Row(list, i)) {
                sum += FormControl::Height(row);
                overflow = sum > FormControl::Height(bar);
            }
        }
        FormControl::SetTag(bar, overflow ? QStringLiteral("1") : QStringLiteral("0"));
        FormControl::SetVisible(bar, overflow);
        // Value v puts row v + 1 at the top, so Count - 1 lets even the last row get there. An
        // empty list gives 0.
        bar->setMaximum(std::max(list.Count - 1, 0));
    }
    const int width = RowWidth(list);

    ControlFamilies &families = Families(list);
    // Runs from the family's lowest index, so the templates are stretched along with the rows.
    // Names that are empty or have no elements are skipped.
    for (const QString &name : list.ResizeObjects) {
        const auto lowest = families.Lowest(name);
        if (name.isEmpty() || !lowest)
            continue;
        for (int i = *lowest; i <= *families.Highest(name); ++i)
            Stretch(families.Element(name, i), width);
    }
    // Stops at 1: element 0 is the container, whose own width is the measure for the rows.
    for (int i = families.Highest(list.FrameName).value_or(0); i >= 1; --i) {
        if (QWidget *row = Row(list, i))
            FormControl::SetWidth(row, width);
    }
    list.StretchedTo = width;
}

void clsHPX_ScrollFrame::SetScrollAfterAdd(List &list, int row)
{
    // Until the rows overflow the bar may appear, which narrows every row; the rows that fit
    // are few.
    QScrollBar *bar = list.VScrollBar;
    if (bar && !taller(FormControl::Tag(bar))) {
        SetScroll(list);
        return;
    }
    // From then on a new row keeps the bar and the width: only the new row is stretched, so
    // that a long list fills in a time that grows with its length.
    if (bar)
        bar->setMaximum(std::max(list.Count - 1, 0));
    const int width = RowWidth(list);
    // A different width, for instance after the container was resized, means the older rows are
    // out of date too, so all of them are done again.
    if (!list.StretchedTo || *list.StretchedTo != width) {
        SetScroll(list);
        return;
    }
    ControlFamilies &families = Families(list);
    for (const QString &name : list.ResizeObjects) {
        if (!name.isEmpty())
            Stretch(families.Element(name, row), width);
    }
    if (QWidget *frame = Row(list, row))
        FormControl::SetWidth(frame, width);
}

// The container's width, less the bar and a gap of 50 twips while the rows overflow. A container
// of 6000 with a bar of 255 leaves 5695 for the rows.
int clsHPX_ScrollFrame::RowWidth(const List &list) const
{
    int width = FormControl::Width(list.Frame);
    const QScrollBar *bar = list.VScrollBar;
    if (bar && taller(FormControl::Tag(bar)))
        width -= FormControl::Width(bar) + 50;
    return width;
}

// Keeps 40 twips free at the right edge. In a row of 3000 an element at left 200 becomes 2760 wide
// and ends at 2960. A line is given by its end points, so its second end is moved instead.
void clsHPX_ScrollFrame::Stretch(QWidget *element, int width)
{
    if (!element)
        return;
    if (FormControl::IsLine(element)) {
        FormControl::Ends ends = FormControl::LineEnds(element);
        ends.X2 = width - 40;
        FormControl::SetLineEnds(element, ends);
    } else {
        FormControl::SetWidth(element, width - FormControl::Left(element) - 40);
    }
}

QString clsHPX_ScrollFrame::ResizeObjects(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->ResizeObjects.join(QLatin1Char(';')) : QString();
}

void clsHPX_ScrollFrame::SetResizeObjects(const QString &list, const QString &names)
{
    if (List *l = Find(list)) {
        // Splitting an empty string gives one empty name, which is why the loops over
        // ResizeObjects skip empty names.
        l->ResizeObjects = names.split(QLatin1Char(';'));
        l->ResizeObjectsCount = static_cast<qint16>(l->ResizeObjects.size());
    }
}

QString clsHPX_ScrollFrame::RecordPointer(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->RecordPointer : QString();
}

void clsHPX_ScrollFrame::SetRecordPointer(const QString &list, const QString &family)
{
    if (List *l = Find(list))
        l->RecordPointer = family;
}

QString clsHPX_ScrollFrame::ObjectFocus(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->ObjectFocus : QString();
}

void clsHPX_ScrollFrame::SetObjectFocus(const QString &list, const QString &family)
{
    if (List *l = Find(list))
        l->ObjectFocus = family;
}

bool clsHPX_ScrollFrame::ColorActive(const QString &list) const
{
    const List *l = Find(list);
    return l && l->ColorActive;
}

void clsHPX_ScrollFrame::SetColorActive(const QString &list, bool on)
{
    if (List *l = Find(list))
        l->ColorActive = on;
}

bool clsHPX_ScrollFrame::ColorOdd(const QString &list) const
{
    const List *l = Find(list);
    return l && l->ColorOdd;
}

void clsHPX_ScrollFrame::SetColorOdd(const QString &list, bool on)
{
    if (List *l = Find(list))
        l->ColorOdd = on;
}

QString clsHPX_ScrollFrame::ListControls(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->RowControls.join(QLatin1Char(';')) : QString();
}

qint32 clsHPX_ScrollFrame::Count(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->Count : 0;
}

qint32 clsHPX_ScrollFrame::Active(const QString &list) const
{
    const List *l = Find(list);
    return l ? l->Active : 0;
}

// Moves the focus only when the active row really changes, so a click on a control in the active
// row does not take the focus away from it.
void clsHPX_ScrollFrame::SetActive(const QString &list, qint32 row)
{
    List *l = Find(list);
    if (!l)
        return;
    const qint32 previous = l->Active;
    if (Activate(list, row) && l->Active != previous)
        Focus(*l, l->Active);
}

// Makes a row active: brings it into view, then repaints all rows and their markers. It leaves the
// focus to the caller. A row number outside the list is moved to the nearest row.
bool clsHPX_ScrollFrame::Activate(const QString &list, qint32 row)
{
    List *l = Find(list);
    if (!l || !Ready(*l))
        return false;
    const int lowest = Families(*l).Lowest(l->FrameName).value_or(0);
    // The lower bound is applied first, so that an empty list ends below it. With 5 rows, 0
    // becomes 1 and 9 becomes 5; with no rows, 0 becomes 1, then 0, and the call fails.
    if (row <= lowest)
        row = lowest + 1;
    if (row > l->Count)
        row = l->Count;
    if (row < lowest + 1)
        return false;
    QWidget *target = Row(*l, row);
    if (!target) {
        Report(*l, "Activate", kElementMissing,
               QStringLiteral("Element ") + QString::number(row) + QStringLiteral(" van ") +
                   l->FrameName + QStringLiteral(" bestaat niet"));
        return false;
    }

    QScrollBar *bar = l->VScrollBar;
    // Only the outermost activation scrolls: one started by the window's handler of the bar's
    // own change would pull the bar back to the row that was active before.
    if (bar && FormControl::Tag(bar) != kActivating) {
        const QString tag = FormControl::Tag(bar);
        FormControl::SetTag(bar, kActivating);
        const int containerHeight = FormControl::Height(l->Frame);
        // Setting the value signals the window at once, and its handler calls VScroll, which moves
        // the rows. The loops below therefore read the target's top anew after each step. If no
        // handler moves the rows, the steps run to the end of the range and the activation fails.
        auto step = [&](int by) {
            const int value = bar->value() + by;
            if (value < bar->minimum() || value > bar->maximum())
                return false;
            bar->setValue(value);
            return true;
        };
        bool inRange = true;
        while (inRange && FormControl::Top(target) < 0)
            inRange = step(-bar->singleStep());
        while (inRange && FormControl::Top(target) + FormControl::Height(target) > containerHeight)
            inRange = step(bar->singleStep());
        // Put back before either way out, since RowWidth and SetScrollAfterAdd read the overflow
        // mark from this tag.
        FormControl::SetTag(bar, tag);
        if (!inRange) {
            Report(*l, "Activate", kInvalidValue, QStringLiteral("Ongeldige eigenschapswaarde"));
            return false;
        }
    }

    for (int i = l->Count; i >= lowest + 1; --i) {
        QWidget *frame = Row(*l, i);
        if (!frame)
            continue;
        // The active colour wins over the odd one. With both switched on, row 3 is E0E0E0 while
        // active and goes back to E3E3E3 when row 4 takes over.
        const quint32 base = (i % 2 == 1 && l->ColorOdd) ? OddColour : FormControl::ButtonFace;
        const quint32 colour = (i == row && l->ColorActive) ? ActiveColour : base;
        FormControl::SetBackColor(frame, colour);
        if (!l->RecordPointer.isEmpty()) {
            if (QWidget *pointer = Element(*l, l->RecordPointer, i))
                FormControl::SetVisible(pointer, i == row);
        }
        // Check boxes have a background of their own, so they must follow the row's colour.
        for (const QString &name : l->RowControls) {
            QWidget *control = Element(*l, name, i);
            if (control && FormControl::TypeName(control) == QLatin1String("CheckBox"))
                FormControl::SetBackColor(control, colour);
        }
    }
    l->Active = row;
    return true;
}

// Appends a row below the last one and makes it as tall as its contents need. With hideControls
// the copies stay hidden, as Insert wants, because CopyRow then sets their visibility from the
// source row.
qint32 clsHPX_ScrollFrame::Add(const QString &list, bool hideControls, bool makeActive)
{
    List *l = Find(list);
    if (!l || !Ready(*l))
        return -1;
    ControlFamilies &families = Families(*l);
    const int n = l->Count + 1;
    // The first row becomes active even when the caller did not ask, so that a filled list has an
    // active row.
    if (!makeActive && l->Active == 0)
        makeActive = true;
    const bool paintOdd = n % 2 == 1 && makeActive && l->ColorOdd;

    // The first row has no row above it and takes its tab index from the container instead.
    QWidget *previous = n == 1 ? l->Frame.data() : Row(*l, n - 1);
    QWidget *frame = families.Load(l->FrameName, n).Element;
    if (!previous || !frame) {
        Report(*l, "Add", kElementMissing,
               QStringLiteral("Rij ") + QString::number(n) + QStringLiteral(" van ") +
                   l->FrameName + QStringLiteral(" kan niet worden gemaakt"));
        return -1;
    }
    FormControl::SetContainer(frame, l->Frame);
    // Leaves room for the row above and its controls. With the container at tab index 5 and two
    // tab stops beside the frame, TabStopsPerRow is 3: row 1 gets 8, its controls 9 and 10, and
    // row 2 gets 11.
    FormControl::SetTabIndex(frame,
                             FormControl::TabIndex(previous).value_or(0) + l->TabStopsPerRow);
    FormControl::SetLeft(frame, 0);
    FormControl::SetTop(frame,
                        n == 1 ? 0 : FormControl::Top(previous) + FormControl::Height(previous));
    FormControl::SetVisible(frame, true);
    if (paintOdd)
        FormControl::SetBackColor(frame, OddColour);
    l->Count = n;
    if (makeActive)
        l->Active = n;

    int nextTab = FormControl::TabIndex(frame).value_or(0) + 1;
    std::optional<int> top;
    int bottom = 0;
    for (const QString &name : l->RowControls) {
        QWidget *control = families.Load(name, n).Element;
        if (!control) {
            Report(*l, "Add", kElementMissing,
                   QStringLiteral("Element ") + QString::number(n) + QStringLiteral(" van ") +
                       name + QStringLiteral(" kan niet worden gemaakt"));
            return -1;
        }
        FormControl::SetContainer(control, frame);
        // A control that takes no tab index uses up no number.
        if (FormControl::SetTabIndex(control, nextTab))
            ++nextTab;
        int controlTop;
        int controlBottom;
        // A line may run upwards, so its top and bottom are the smaller and larger of its two Y
        // values.
        if (FormControl::IsLine(control)) {
            const auto ends = FormControl::LineEnds(control);
            controlTop = std::min(ends.Y1, ends.Y2);
            controlBottom = std::max(ends.Y1, ends.Y2);
        } else {
            controlTop = FormControl::Top(control);
            controlBottom = controlTop + FormControl::Height(control);
        }
        bottom = std::max(bottom, controlBottom);
        top = top ? std::min(*top, controlTop) : controlTop;
        const QString kind = FormControl::TypeName(control);
        if (paintOdd && kind == QLatin1String("CheckBox"))
            FormControl::SetBackColor(control, OddColour);
        if (kind == QLatin1String("ComboBox")) {
            // For row 1 this is the template, so a list filled in once is passed on from row to
            // row.
            const QWidget *above = Element(*l, name, n - 1);
            FormControl::SetItemList(control,
                                     above ? FormControl::ItemList(above) : FormControl::Items{});
        }
        FormControl::SetVisible(control, !hideControls);
        control->raise();
    }
    // The top margin again below the lowest control, and a little more.
    FormControl::SetHeight(frame, bottom + top.value_or(0) + 25);

    if (makeActive) {
        if (!l->RecordPointer.isEmpty()) {
            for (int k = 1; k <= n; ++k) {
                if (QWidget *pointer = Element(*l, l->RecordPointer, k))
                    FormControl::SetVisible(pointer, k == n);
            }
        }
        Focus(*l, n);
    }
    // Comes after the row's height is set, because the overflow test adds up the heights.
    SetScrollAfterAdd(*l, n);
    FormControl::SetVisible(frame, true);
    return n;
}

// Copies contents and state between two existing rows; the frames keep their place and size.
// Properties that a kind of control lacks come back empty and are skipped.
void clsHPX_ScrollFrame::CopyRow(const List &list, int from, int to)
{
    for (const QString &name : list.RowControls) {
        const QWidget *source = Element(list, name, from);
        QWidget *target = Element(list, name, to);
        if (!source || !target)
            continue;
        FormControl::SetTag(target, FormControl::Tag(source));
        // The items go first, since the selected index refers to them.
        if (FormControl::HasItems(source)) {
            FormControl::SetItemList(target, FormControl::ItemList(source));
            FormControl::SetListIndex(target, FormControl::ListIndex(source));
        }
        if (const auto text = FormControl::Text(source))
            FormControl::SetText(target, *text);
        if (const auto value = FormControl::Value(source))
            FormControl::SetValue(target, *value);
        if (const auto colour = FormControl::BackColor(source))
            FormControl::SetBackColor(target, *colour);
        if (const auto locked = FormControl::Locked(source))
            FormControl::SetLocked(target, *locked);
        target->setEnabled(source->isEnabled());
        target->setToolTip(source->toolTip());
        FormControl::SetVisible(target, FormControl::Visible(source));
        target->raise();
    }
}

void clsHPX_ScrollFrame::Rescroll(List &list)
{
    // Rows that fit again after a change need the bar measured afresh.
    QScrollBar *bar = list.VScrollBar;
    const QString tag = bar ? FormControl::Tag(bar) : QString();
    SetScroll(list);
    // The bar has just gone from needed to not needed. Refresh sets its range and value back to 0,
    // so that rows scrolled out above can return; otherwise they would stay out of sight with no
    // bar to fetch them.
    if (bar && FormControl::Tag(bar) != tag && FormControl::Tag(bar) == QLatin1String("0"))
        Refresh(list.Name, false);
}

// Makes room by doubling a row: the given row's contents end up both there and one below, and
// after chooses which of the two becomes active. With A, B, C and row 2 the list becomes A, B, B,
// C, and row 2 or row 3 is active.
bool clsHPX_ScrollFrame::Insert(const QString &list, qint32 row, bool after)
{
    List *l = Find(list);
    if (!l || !Ready(*l))
        return false;
    if (Add(list, true, false) < 0)
        return false;
    // Works from the bottom up, so that each row is copied before it is overwritten.
    for (int i = l->Count - 1; i >= row; --i)
        CopyRow(*l, i, i + 1);
    Rescroll(*l);
    const qint32 target = after ? row + 1 : row;
    Activate(list, target);
    Focus(*l, target);
    return true;
}

// Moves the contents below one row up and then unloads the last row. A row number under 1 means
// the active row. Removing row 2 from A, B, C, D leaves A, C, D, and if row 2 was active it stays
// so, now with C.
bool clsHPX_ScrollFrame::Remove(const QString &list, qint32 row)
{
    List *l = Find(list);
    if (!l || !Ready(*l))
        return false;
    if (row < 1)
        row = l->Active;
    // Nothing to remove: the steps below would act on the templates.
    if (row < 1 || row > l->Count)
        return false;
    for (int i = row; i < l->Count; ++i)
        CopyRow(*l, i + 1, i);

    ControlFamilies &families = Families(*l);
    if (QWidget *last = Row(*l, l->Count))
        FormControl::SetVisible(last, false);
    // The controls go before the frame that contains them, and both before Count drops, since
    // Count is still the index of the row to unload.
    for (const QString &name : l->RowControls)
        families.Unload(name, l->Count);
    families.Unload(l->FrameName, l->Count);
    --l->Count;
    // A removed last row takes the active mark to the row above; so does any removal that
    // leaves the active row past the end.
    if (l->Count < row || l->Active > l->Count)
        l->Active = l->Count;

    if (!l->RecordPointer.isEmpty()) {
        for (int k = 1; k <= l->Count; ++k) {
            if (QWidget *pointer = Element(*l, l->RecordPointer, k))
                FormControl::SetVisible(pointer, k == l->Active);
        }
    }
    Focus(*l, l->Active);

    Rescroll(*l);
    return true;
}

bool clsHPX_ScrollFrame::Refresh(const QString &list, bool activateFirstRow)
{
    List *l = Find(list);
    if (!l || !Ready(*l))
        return false;
    // Fitted again because the page step needs the height of row 1, which does not exist while the
    // list is empty. SetScroll must follow, as this step leaves a provisional maximum.
    if (l->VScrollBar)
        SetVScrollBar(list, l->VScrollBar);
    SetScroll(*l);
    if (activateFirstRow && l->Count > 0)
        SetActive(list, 1);
    return true;
}

// Unloads all rows and keeps the templates. An empty list gives false and is left as it is.
bool clsHPX_ScrollFrame::Clear(const QString &list)
{
    List *l = Find(list);
    if (!l || !Ready(*l) || l->Count == 0)
        return false;
    // The bar is reset while the rows still exist, because a change of its value can make the
    // window call VScroll, which works on them.
    if (QScrollBar *bar = l->VScrollBar) {
        FormControl::SetTag(bar, QStringLiteral("0"));
        FormControl::SetVisible(bar, false);
        bar->setMaximum(0);
        bar->setSingleStep(1);
        bar->setPageStep(bar->singleStep());
        bar->setValue(0);
    }
    ControlFamilies &families = Families(*l);
    // Counted from the family rather than from Count, so that a row Add could not complete is
    // removed as well.
    const int highestRow = families.Highest(l->FrameName).value_or(0);
    // Goes down to the container itself, which hides the whole list while it is taken apart; it is
    // shown again at the end.
    for (int i = highestRow; i >= families.Lowest(l->FrameName).value_or(0); --i) {
        if (QWidget *frame = Row(*l, i))
            FormControl::SetVisible(frame, false);
    }
    l->Parent->update();
    for (auto name = l->RowControls.crbegin(); name != l->RowControls.crend(); ++name) {
        if (QWidget *templ = Element(*l, *name, 0))
            FormControl::SetVisible(templ, false);
        for (int i = families.Highest(*name).value_or(0); i >= 1; --i)
            families.Unload(*name, i);
    }
    for (int i = highestRow; i >= 1; --i)
        families.Unload(l->FrameName, i);
    FormControl::SetVisible(l->Frame, true);
    // Both are zeroed before Refresh, which would otherwise measure rows that are gone.
    l->Active = 0;
    l->Count = 0;
    Refresh(list, false);
    return true;
}

// Places the rows for the bar's present value, with row value + 1 at the top, and then keeps the
// active row within view.
bool clsHPX_ScrollFrame::VScroll(const QString &list)
{
    List *l = Find(list);
    if (!l || !l->Frame || !l->VScrollBar || !l->Parent)
        return false;
    QScrollBar *bar = l->VScrollBar;
    const int containerHeight = FormControl::Height(l->Frame);
    const int first = std::max(bar->value() + 1, 1);
    // Two rows more than a page are laid out, to fill the space left when rows are lower than the
    // first. Value 4 with page step 3 gives rows 5 to 9, if the list has that many.
    const int last = std::min(first + bar->pageStep() + 1, l->Count);

    for (int i = 1; i < first && i <= l->Count; ++i) {
        if (QWidget *row = Row(*l, i)) {
            FormControl::SetVisible(row, true);
            // A negative top tells Activate that the row lies above the view and that it has to
            // scroll back.
            FormControl::SetTop(row, -FormControl::Height(row) - 100);
        }
    }
    int top = 0;
    int fullyShown = 0;
    for (int i = first; i <= last; ++i) {
        if (QWidget *row = Row(*l, i)) {
            FormControl::SetVisible(row, true);
            FormControl::SetTop(row, top);
            top += FormControl::Height(row);
            // A row that ends exactly on the container's lower edge does not count as fully shown.
            if (top < containerHeight)
                ++fullyShown;
        }
    }
    for (int i = last + 1; i <= l->Count; ++i) {
        if (QWidget *row = Row(*l, i)) {
            FormControl::SetVisible(row, true);
            // Below the lower edge, so that Activate sees it has to scroll forward to reach the
            // row.
            FormControl::SetTop(row, containerHeight + 100);
        }
    }
    // When the user scrolls, the active row moves to the nearest fully shown one. With rows 5 to 7
    // in full view, active row 2 becomes 5 and active row 9 becomes 7. During an activation this
    // would undo the row being chosen.
    if (FormControl::Tag(bar) != kActivating) {
        if (l->Active < first)
            SetActive(list, first);
        else if (l->Active > first + fullyShown - 1)
            SetActive(list, first + fullyShown - 1);
    }
    return true;
}
