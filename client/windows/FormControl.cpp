/*
 * Reads and writes the controls of a window through one set of static functions, whatever Qt class
 * stands behind them. Twips, line ends, tag, colour number and tab index live in dynamic
 * properties on the widget itself, so the class keeps no state. TypeName sorts widgets by class
 * and content, and the line and tab rules build on its answer. The setters for one side read the
 * whole rectangle, change that part and store it again before showing it in pixels.
 */
#include "client/windows/FormControl.h"

#include "client/windows/Twips.h"
#include "platform/colour/ColorRef.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>

namespace {

const char *const kLeft = "TwipsLeft";
const char *const kTop = "TwipsTop";
const char *const kWidth = "TwipsWidth";
const char *const kHeight = "TwipsHeight";
// The order is fixed: LineEnds and SetLineEnds pick the names by position.
const char *const kEnds[] = {"X1", "Y1", "X2", "Y2"};
const char *const kTag = "Tag";
const char *const kBackColor = "BackColor";
const char *const kTabIndex = "TabIndex";

// Compares the exact class, because QLabel, QListWidget and the multi-line text edits also derive
// from QFrame.
bool isPlainFrame(const QWidget *control)
{
    return control->metaObject() == &QFrame::staticMetaObject;
}

// Tells a property that was never set from one set to 0, which the callers' fallbacks depend on.
std::optional<int> intProperty(const QWidget *control, const char *name)
{
    const QVariant value = control->property(name);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

// A value with the high bit set is looked up in the application's palette by its low byte:
// 0x8000000F gives 15, the button face. Numbers without a case fall back to the window colour.
QColor toQColor(quint32 colour)
{
    if (!(colour & 0x80000000u))
        return colorref::toQColor(colour);
    const QPalette palette = QApplication::palette();
    switch (colour & 0xFFu) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 8: // window text
        return palette.color(QPalette::Text);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    default:
        return palette.color(QPalette::Window);
    }
}

// Changes only the pixels; the stored twips keep their exact values, so a horizontal line can have
// height 0 there while it is drawn at least 2 pixels high.
void show(QWidget *control, const QRect &twips)
{
    QRect pixels = Twips::ToPixels(twips);
    if (FormControl::IsLine(control)) {
        // A line has no width of its own: give it room to be drawn.
        pixels.setWidth(std::max(pixels.width(), 2));
        pixels.setHeight(std::max(pixels.height(), 2));
    }
    control->setGeometry(pixels);
}

} // namespace

// The casts accept subclasses too. The answer can change while the program runs: a label is an
// Image as long as it has a picture, and a plain frame is a Line as long as its shape is one.
QString FormControl::TypeName(const QWidget *control)
{
    if (!control)
        return QStringLiteral("Nothing");
    if (const auto *bar = qobject_cast<const QScrollBar *>(control))
        return bar->orientation() == Qt::Vertical ? QStringLiteral("VScrollBar")
                                                  : QStringLiteral("HScrollBar");
    if (qobject_cast<const QComboBox *>(control))
        return QStringLiteral("ComboBox");
    if (qobject_cast<const QListWidget *>(control))
        return QStringLiteral("ListBox");
    if (qobject_cast<const QCheckBox *>(control))
        return QStringLiteral("CheckBox");
    if (qobject_cast<const QRadioButton *>(control))
        return QStringLiteral("OptionButton");
    if (qobject_cast<const QPushButton *>(control))
        return QStringLiteral("CommandButton");
    if (qobject_cast<const QLineEdit *>(control) || qobject_cast<const QPlainTextEdit *>(control) ||
        qobject_cast<const QTextEdit *>(control))
        return QStringLiteral("TextBox");
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->pixmap().isNull() ? QStringLiteral("Label") : QStringLiteral("Image");
    if (qobject_cast<const QGroupBox *>(control))
        return QStringLiteral("Frame");
    if (isPlainFrame(control)) {
        const auto shape = static_cast<const QFrame *>(control)->frameShape();
        return shape == QFrame::HLine || shape == QFrame::VLine ? QStringLiteral("Line")
                                                                : QStringLiteral("Frame");
    }
    // Other classes report their own name without a leading Q: a QSpinBox gives SpinBox.
    QString name = QLatin1String(control->metaObject()->className());
    if (name.startsWith(QLatin1Char('Q')))
        name.remove(0, 1);
    return name;
}

// Each side is taken by itself from its stored twips, or from the pixels if none were stored.
// Stored values win, so a widget moved directly in Qt still reports its old twips.
QRect FormControl::Geometry(const QWidget *control)
{
    const QRect pixels = control->geometry();
    auto twips = [&](const char *name, int fromPixels) {
        return intProperty(control, name).value_or(Twips::FromPixels(fromPixels));
    };
    return QRect(twips(kLeft, pixels.x()), twips(kTop, pixels.y()), twips(kWidth, pixels.width()),
                 twips(kHeight, pixels.height()));
}

// Twips go into the properties unrounded and the pixels are derived from them, so reading back
// gives exactly what was set.
void FormControl::SetGeometry(QWidget *control, const QRect &twips)
{
    control->setProperty(kLeft, twips.x());
    control->setProperty(kTop, twips.y());
    control->setProperty(kWidth, twips.width());
    control->setProperty(kHeight, twips.height());
    show(control, twips);
}

// The move keeps the size, and going through SetGeometry also stores twips for the other sides of
// a widget that had only pixels.
void FormControl::SetLeft(QWidget *control, int twips)
{
    QRect r = Geometry(control);
    r.moveLeft(twips);
    SetGeometry(control, r);
}

void FormControl::SetTop(QWidget *control, int twips)
{
    QRect r = Geometry(control);
    r.moveTop(twips);
    SetGeometry(control, r);
}

void FormControl::SetWidth(QWidget *control, int twips)
{
    QRect r = Geometry(control);
    r.setWidth(twips);
    SetGeometry(control, r);
}

void FormControl::SetHeight(QWidget *control, int twips)
{
    QRect r = Geometry(control);
    r.setHeight(twips);
    SetGeometry(control, r);
}

// The line must be a QFrame, as the cast is unchecked. Ends that were never stored are taken from
// the middle of the rectangle: a horizontal line at 100, 200 of size 600 by 30 runs from 100, 215
// to 700, 215.
FormControl::Ends FormControl::LineEnds(const QWidget *line)
{
    const QRect r = Geometry(line);
    const bool vertical = static_cast<const QFrame *>(line)->frameShape() == QFrame::VLine;
    const int midX = r.x() + r.width() / 2;
    const int midY = r.y() + r.height() / 2;
    // Adds the width because QRect's right() is one less than x plus width.
    const Ends drawn = vertical ? Ends{midX, r.y(), midX, r.y() + r.height()}
                                : Ends{r.x(), midY, r.x() + r.width(), midY};
    return {intProperty(line, kEnds[0]).value_or(drawn.X1),
            intProperty(line, kEnds[1]).value_or(drawn.Y1),
            intProperty(line, kEnds[2]).value_or(drawn.X2),
            intProperty(line, kEnds[3]).value_or(drawn.Y2)};
}

// The ends keep the line's direction, the rectangle only its extent: from 900, 0 to 300, 15 the
// box is at 300, 0 with size 600 by 15.
void FormControl::SetLineEnds(QWidget *line, const Ends &ends)
{
    line->setProperty(kEnds[0], ends.X1);
    line->setProperty(kEnds[1], ends.Y1);
    line->setProperty(kEnds[2], ends.X2);
    line->setProperty(kEnds[3], ends.Y2);
    const int left = std::min(ends.X1, ends.X2);
    const int top = std::min(ends.Y1, ends.Y2);
    const QRect box(left, top, std::abs(ends.X2 - ends.X1), std::abs(ends.Y2 - ends.Y1));
    line->setProperty(kLeft, box.x());
    line->setProperty(kTop, box.y());
    line->setProperty(kWidth, box.width());
    line->setProperty(kHeight, box.height());
    show(line, box);
}

// Asks relative to the parent, so a control that was not hidden itself counts as visible before
// its window is shown; a top-level widget has only its actual state.
bool FormControl::Visible(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    return parent ? control->isVisibleTo(parent) : control->isVisible();
}

void FormControl::SetVisible(QWidget *control, bool visible)
{
    control->setVisible(visible);
}

void FormControl::SetContainer(QWidget *control, QWidget *container)
{
    if (control->parentWidget() == container)
        return;
    // Read before the move, because setParent hides the widget.
    const bool visible = Visible(control);
    control->setParent(container);
    control->setVisible(visible);
}

QString FormControl::Tag(const QWidget *control)
{
    return control->property(kTag).toString();
}

void FormControl::SetTag(QWidget *control, const QString &tag)
{
    control->setProperty(kTag, tag);
}

std::optional<quint32> FormControl::BackColor(const QWidget *control)
{
    const QVariant value = control->property(kBackColor);
    if (!value.isValid())
        return std::nullopt;
    return value.toUInt();
}

// A system colour is resolved now, for the palette; a later change of the application's palette
// does not reach the control. BackColor still gives back the number as it was set.
void FormControl::SetBackColor(QWidget *control, quint32 colour)
{
    control->setProperty(kBackColor, colour);
    control->setAutoFillBackground(true);
    QPalette palette = control->palette();
    palette.setColor(control->backgroundRole(), toQColor(colour));
    control->setPalette(palette);
}

// The kind is checked first, so a label that was given an index and later a picture reports none.
std::optional<int> FormControl::TabIndex(const QWidget *control)
{
    const QString kind = TypeName(control);
    if (kind == QLatin1String("Line") || kind == QLatin1String("Image"))
        return std::nullopt;
    return intProperty(control, kTabIndex);
}

// Only records the number on the widget; Qt's own focus order is not touched here.
bool FormControl::SetTabIndex(QWidget *control, int index)
{
    const QString kind = TypeName(control);
    if (kind == QLatin1String("Line") || kind == QLatin1String("Image"))
        return false;
    control->setProperty(kTabIndex, index);
    return true;
}

// The button case covers push buttons, check boxes and option buttons through their common base. A
// list, scroll bar or plain frame has no text.
std::optional<QString> FormControl::Text(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->toPlainText();
    if (const auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return std::nullopt;
}

// Setting the text of a label clears its picture, so an Image becomes a Label. A combo box takes
// text only if it is editable, though Text reads either sort.
bool FormControl::SetText(QWidget *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable())
        combo->setEditText(text);
    else
        return false;
    return true;
}

std::optional<int> FormControl::Value(const QWidget *control)
{
    if (const auto *check = qobject_cast<const QCheckBox *>(control))
        return static_cast<int>(check->checkState());
    if (const auto *option = qobject_cast<const QRadioButton *>(control))
        return option->isChecked() ? 1 : 0;
    if (const auto *bar = qobject_cast<const QScrollBar *>(control))
        return bar->value();
    return std::nullopt;
}

// Out-of-range numbers are tolerated: a check box takes 5 as 2 and -1 as 0, an option button takes
// any value but 0 as on, and Qt holds a scroll bar within its range.
bool FormControl::SetValue(QWidget *control, int value)
{
    if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setCheckState(static_cast<Qt::CheckState>(std::clamp(value, 0, 2)));
    else if (auto *option = qobject_cast<QRadioButton *>(control))
        option->setChecked(value != 0);
    else if (auto *bar = qobject_cast<QScrollBar *>(control))
        bar->setValue(value);
    else
        return false;
    return true;
}

std::optional<bool> FormControl::Locked(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->isReadOnly();
    return std::nullopt;
}

bool FormControl::SetLocked(QWidget *control, bool locked)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setReadOnly(locked);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setReadOnly(locked);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setReadOnly(locked);
    else
        return false;
    return true;
}

bool FormControl::HasItems(const QWidget *control)
{
    return qobject_cast<const QComboBox *>(control) || qobject_cast<const QListWidget *>(control);
}

// An item without a number gives 0. Both kinds keep it under Qt::UserRole, the default role of a
// combo box's itemData, which SetItemList writes as well.
FormControl::Items FormControl::ItemList(const QWidget *control)
{
    Items items;
    if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        for (int i = 0; i < combo->count(); ++i)
            items.emplace_back(combo->itemText(i), combo->itemData(i).toInt());
    } else if (const auto *list = qobject_cast<const QListWidget *>(control)) {
        for (int i = 0; i < list->count(); ++i)
            items.emplace_back(list->item(i)->text(), list->item(i)->data(Qt::UserRole).toInt());
    }
    return items;
}

// Replaces the whole list, which drops the selection; a caller that needs it must read ListIndex
// before and call SetListIndex afterwards.
void FormControl::SetItemList(QWidget *control, const Items &items)
{
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->clear();
        for (const auto &[text, data] : items)
            combo->addItem(text, data);
    } else if (auto *list = qobject_cast<QListWidget *>(control)) {
        list->clear();
        for (const auto &[text, data] : items) {
            // Giving the list as parent appends the item and hands it over to the list.
            auto *item = new QListWidgetItem(text, list);
            item->setData(Qt::UserRole, data);
        }
    }
}

// Also -1 for a control without a list, so HasItems has to tell the two cases apart.
int FormControl::ListIndex(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentIndex();
    if (const auto *list = qobject_cast<const QListWidget *>(control))
        return list->currentRow();
    return -1;
}

void FormControl::SetListIndex(QWidget *control, int index)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(index);
    else if (auto *list = qobject_cast<QListWidget *>(control))
        list->setCurrentRow(index);
}
